/*
 * Runs jobs one at a time from a single queue, on a worker thread or inside Finish on the
 * caller's. Whoever sets a job's `started` under the worker's mutex has claimed it, which keeps it
 * from running twice; `done` is set under the same mutex once it has run. The work itself runs
 * with the mutex free, so posting goes on meanwhile.
 */
#include "engine/resources/LoadingThread.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace engine {

class LoadingThread::Job {
 public:
  std::function<void()> work;
  bool started = false, done = false;
  std::vector<LogHold::Line> log;

  // No exception leaves here: one that did would end the process on the worker thread, or leave
  // `done` unset for a Finish that waits on it.
  void Run() {
    LogHold hold;
    try {
      work();
    } catch (const std::exception& e) {
      Log::Error(std::string("Loading ahead failed: ") + e.what());
    } catch (...) {
      Log::Error("Loading ahead failed");
    }
    // For Release this is the whole job: the captured share is let go here, on the thread that ran
    // it.
    work = nullptr;  // what it captured goes now
    log = std::move(hold.lines);
  }
};

namespace {

#if defined(__EMSCRIPTEN__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif

class Worker {
 public:
  ~Worker() { Stop(); }

  void Post(const std::shared_ptr<LoadingThread::Job>& job, bool first) {
    std::lock_guard lock(mutex);
    if (first)
      queue.push_front(job);
    else
      queue.push_back(job);
    // True at the first Post and again after Stop has joined the thread, so `stopping` is put back
    // before a new one starts.
    if (!thread.joinable()) {
      stopping = false;
      thread = std::thread([this] { Run(); });
    }
    wake.notify_one();
  }

  void Finish(const std::shared_ptr<LoadingThread::Job>& job) {
    std::unique_lock lock(mutex);
    // Also the way for a job that Stop took out of the queue: it is still unstarted, so it runs
    // here.
    if (!job->started) {
      job->started = true;
      queue.erase(std::remove(queue.begin(), queue.end(), job), queue.end());
      lock.unlock();
      job->Run();
      lock.lock();
      job->done = true;
      return;
    }
    finished.wait(lock, [&] { return job->done; });
  }

  void Drop(const std::shared_ptr<LoadingThread::Job>& job) {
    std::lock_guard lock(mutex);
    if (job->started) return;
    // Marked done although it never ran, so that a later Finish returns at once.
    job->started = job->done = true;
    job->work = nullptr;
    queue.erase(std::remove(queue.begin(), queue.end(), job), queue.end());
  }

  void Stop() {
    {
      std::lock_guard lock(mutex);
      queue.clear();
      stopping = true;
    }
    wake.notify_all();
    // Joined with the mutex free, because the worker needs it to mark its last job done before it
    // can leave.
    if (thread.joinable()) thread.join();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stopping || !queue.empty(); });
      if (stopping) return;
      std::shared_ptr<LoadingThread::Job> job = queue.front();
      queue.pop_front();
      job->started = true;
      lock.unlock();
      job->Run();
      lock.lock();
      job->done = true;
      // Wakes every waiter, as each may be waiting for a different job.
      finished.notify_all();
    }
  }

  std::mutex mutex;
  std::condition_variable wake, finished;
  std::deque<std::shared_ptr<LoadingThread::Job>> queue;
  std::thread thread;
  bool stopping = false;
};

Worker& TheWorker() {
  static Worker worker;
  return worker;
}

// Work for the thread, at the back of its queue or (`first`) at the front.
std::shared_ptr<LoadingThread::Job> Queue(std::function<void()> work, bool first) {
  if (!kThreads || !work) return nullptr;
  auto job = std::make_shared<LoadingThread::Job>();
  job->work = std::move(work);
  TheWorker().Post(job, first);
  return job;
}

}  // namespace

std::shared_ptr<LoadingThread::Job> LoadingThread::Post(std::function<void()> work) {
  return Queue(std::move(work), false);
}

std::vector<LogHold::Line> LoadingThread::Finish(const std::shared_ptr<Job>& job) {
  if (!job) return {};
  TheWorker().Finish(job);
  // The lines are moved out, so a second Finish of the same job gives none.
  return std::move(job->log);
}

void LoadingThread::Release(std::shared_ptr<const void> share) {
  // Ahead of the work waiting: memory let go is not held while the next
  // pictures are decoded. Without threads it goes here.
  if (share) (void)Queue([share = std::move(share)] {}, true);
}

void LoadingThread::Drop(const std::shared_ptr<Job>& job) {
  if (job) TheWorker().Drop(job);
}

void LoadingThread::Stop() {
  if (kThreads) TheWorker().Stop();
}

}  // namespace engine

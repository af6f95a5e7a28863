#pragma once
// The loading thread: work a screen will need soon (its pictures decoded,
// halved), done while the screen before it moves. One thread, started when
// first given work: what it does is a screen's worth of pictures.
//
// What a caller may rely on:
// - Work given to Post runs once: on the loading thread, or on the caller's
//   thread inside Finish when the thread had not started it (or when it was
//   dropped by Stop). Finish returns only once it has run (at once for work
//   given up by Drop).
// - Work runs with the log held (LogHold): Finish hands back what it logged,
//   for the caller to write (LogHold::Replay) or leave out.
// - Stop drops the work not started and waits for the work under way; the
//   thread starts again with the next Post. The process's end stops it.
// - Drop gives up work not started: it never runs (work under way or done
//   is left as it is).
// - Release lets go of a share of something big (a decoded picture nobody
//   draws any more) on the loading thread, ahead of the work waiting there:
//   giving its memory back takes milliseconds a frame should not spend, and
//   it is not held while the next pictures decode.
// - In a build without threads (the browser) Post gives nothing: the caller
//   does the work itself when it needs it.

#include <functional>
#include <memory>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

class LoadingThread {
 public:
  class Job;
  [[nodiscard]] static std::shared_ptr<Job> Post(std::function<void()> work);
  static std::vector<LogHold::Line> Finish(const std::shared_ptr<Job>& job);
  static void Stop();
  static void Drop(const std::shared_ptr<Job>& job);
  static void Release(std::shared_ptr<const void> share);
};

}  // namespace engine

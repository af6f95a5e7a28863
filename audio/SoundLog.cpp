/*
 * Keeps one process-wide output stream and one subscription to Sound::onStarted; Open sets up
 * both, the subscribed handler writes through the stream, and Close drops both.
 */
#include "audio/SoundLog.h"

#include <fstream>
#include <memory>
#include <system_error>

#include "audio/AudioServicesDump.h"
#include "audio/Sound.h"
#include "engine/log/Log.h"

namespace lw {

namespace {

struct LogState {
  std::unique_ptr<std::ofstream> out;
  engine::EventHandle subscription = 0;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

std::string SoundLog::Line(const Sound& sound) {
  return sound.name + '\t' + AssetsPathName(sound.assetsPath) + '\t' + SoundLanguageCode(sound) + '\t' +
         std::to_string(sound.unique);
}

bool SoundLog::Open(const std::filesystem::path& file) {
  // Also ends a log already open, even if the new file then fails; two live subscriptions would
  // write each line twice.
  Close();
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // Binary mode keeps '\n' a single byte on Windows too.
  auto out = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
  if (!*out) {
    engine::Log::Error("Sound log: cannot write " + file.string());
    return false;
  }
  State().out = std::move(out);
  State().subscription = Sound::onStarted.Subscribe([](const Sound& sound) {
    std::ofstream* log = State().out.get();
    if (!log) return;
    *log << Line(sound) << '\n';
    log->flush();
  });
  return true;
}

void SoundLog::Close() {
  LogState& s = State();
  // Handle 0 means not subscribed, so Close may run twice or before any Open.
  if (s.subscription) Sound::onStarted.Unsubscribe(s.subscription);
  s.subscription = 0;
  s.out.reset();
}

bool SoundLog::isOpen() { return State().out != nullptr; }

}  // namespace lw

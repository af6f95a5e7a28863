#pragma once
// The sound log for automated runs (--sound-log FILE): one line for each
// sound that starts from its beginning, as it starts, written through at
// once so the file is whole even if the run is cut short. A line is the
// sound's name, folder, language and unique id, separated by tabs:
//   animals/cat<TAB>ThemePacksAudioLoc<TAB>en<TAB>-1
// A resume after a pause or an interruption is not a start.

#include <filesystem>
#include <string>

namespace lw {

class Sound;

class SoundLog {
 public:
  // Starts writing to `file` (made anew; its folder is made if needed).
  // False, with an error line, when it cannot be written.
  static bool Open(const std::filesystem::path& file);
  static void Close();
  static bool isOpen();

  static std::string Line(const Sound& sound);
};

}  // namespace lw

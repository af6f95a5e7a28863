#pragma once
// Small makings for the own packs' tests: pictures drawn here, clips taken
// from the packaged store, the bytes of files and of whole folders.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/archive/ZipArchive.h"
#include "engine/log/Log.h"

namespace testsupport {

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A PNG of one colour with a darker square in its middle.
inline std::vector<std::uint8_t> MakePng(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, 255));
  SDL_Rect middle{w / 4, h / 4, w / 2, h / 2};
  SDL_FillRect(s, &middle, SDL_MapRGBA(s->format, r / 2, g / 2, b / 2, 255));
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(w) * h * 5 + 4096);
  SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  IMG_SavePNG_RW(s, rw, 0);
  buffer.resize(static_cast<std::size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  return buffer;
}

// A clip of the packaged store ("ThemePacks/audio/en/animals/cat").
inline std::vector<std::uint8_t> StoreClip(const std::string& path) {
  return ReadBytes(std::filesystem::path(LW_RESOURCES_DIR) / (path + ".ogg"));
}
inline std::vector<std::uint8_t> ShortClip() { return StoreClip("Audio/fx_tap"); }
inline std::vector<std::uint8_t> WordClip() { return StoreClip("ThemePacks/audio/en/animals/cat"); }
inline std::vector<std::uint8_t> LongClip() { return StoreClip("Audio/music_menu"); }  // 15 s

// Every file under `dir` with its bytes, by relative path.
inline std::map<std::string, std::vector<std::uint8_t>> Snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) files[it->path().lexically_relative(dir).generic_string()] = ReadBytes(it->path());
  return files;
}

// Every line a capture holds, one a line (for failure messages).
inline std::string Lines(const engine::LogCapture& log) {
  std::string out;
  for (const engine::LogEntry& entry : log.Entries()) out += entry.text + "\n";
  return out;
}

}  // namespace testsupport

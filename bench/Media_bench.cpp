// A family's own words in the pack editor: how long a grown-up waits for a
// phone photo to open (a 12-megapixel JPEG), for the chosen square to become
// the stored 512 px PNG, and for a 5 s voice take to be trimmed, normalised
// and encoded once it ends.
#include <benchmark/benchmark.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/media/PhotoPicture.h"
#include "engine/media/VoiceProcessing.h"

namespace {

using engine::media::MediaError;
using engine::media::PhotoPicture;

constexpr int kPhotoW = 4000, kPhotoH = 3000;

// A smooth picture with some detail, as a photo is: gradients and rings.
const std::vector<uint8_t>& PhotoJpeg() {
  static const std::vector<uint8_t> jpeg = [] {
    std::vector<uint8_t> rgb(size_t(kPhotoW) * kPhotoH * 3);
    for (int y = 0; y < kPhotoH; ++y)
      for (int x = 0; x < kPhotoW; ++x) {
        uint8_t* p = &rgb[(size_t(y) * kPhotoW + x) * 3];
        p[0] = uint8_t(x * 255 / kPhotoW);
        p[1] = uint8_t(y * 255 / kPhotoH);
        p[2] = uint8_t(128 + 127 * std::sin((x * x + y * y) * 1e-4));
      }
    std::vector<uint8_t> out;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
          auto* bytes = static_cast<std::vector<uint8_t>*>(context);
          bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, kPhotoW, kPhotoH, 3, rgb.data(), 85);
    return out;
  }();
  return jpeg;
}

void BM_PhotoOpens(benchmark::State& state) {
  const auto& jpeg = PhotoJpeg();
  for (auto _ : state) {
    MediaError error;
    auto picture = PhotoPicture::Decode(jpeg.data(), jpeg.size(), "photo", error);
    benchmark::DoNotOptimize(picture);
  }
  state.counters["megapixels"] = kPhotoW * kPhotoH / 1e6;
}
BENCHMARK(BM_PhotoOpens)->Unit(benchmark::kMillisecond);

void BM_PhotoSquareStoredAsPng(benchmark::State& state) {
  const auto& jpeg = PhotoJpeg();
  MediaError error;
  const auto picture = PhotoPicture::Decode(jpeg.data(), jpeg.size(), "photo", error);
  for (auto _ : state) {
    auto png = picture->EncodePng({0.4f, 0.5f, 1.2f}, error);
    benchmark::DoNotOptimize(png.data());
  }
}
BENCHMARK(BM_PhotoSquareStoredAsPng)->Unit(benchmark::kMillisecond);

void BM_VoiceTakeProcessed(benchmark::State& state) {
  // A 5 s take at a browser's 48 kHz: half a second of quiet, a word, quiet.
  constexpr int kRate = 48000;
  std::vector<float> take(size_t(kRate) * 5, 0.0f);
  for (int i = kRate / 2; i < kRate * 4; ++i) take[size_t(i)] = 0.3f * float(std::sin(i * 0.05) * std::sin(i * 0.0007));
  for (auto _ : state) {
    MediaError error;
    auto clip = engine::media::ProcessTake(take, kRate, "voice", error);
    benchmark::DoNotOptimize(clip);
  }
}
BENCHMARK(BM_VoiceTakeProcessed)->Unit(benchmark::kMillisecond);

}  // namespace

#pragma once
// What the memory game's tests share: the game's own screen and card
// templates on a store of the test's own, with packs of 20, 10, 4, 2 and 1
// words (and one whose word has no picture), a small picture of its own
// colour for every word, a short clip for every word in English, the match
// sound and the praise; the app root with its audio service on the headless
// device, the screen manager, and a sound log. On a fixed step of 1/60 s,
// with a fixed seed.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "audio/AudioServiceTestSupport.h"
#include "audio/SoundLog.h"
#include "engine/audio/AudioDevice.h"
#include "engine/render/Sprite.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "games/GameMemory.h"
#include "games/MemoryGamePart.h"
#include "ui/UiFrameworkSupport.h"

using namespace lw;

namespace testsupport {

// The game's own templates, as written in content/.
inline std::filesystem::path ContentFile(const std::string& relative) {
  return std::filesystem::path(LW_TEST_FIXTURES) / ".." / ".." / "content" / relative;
}

// A w x h PNG of one colour, as file bytes.
inline std::string SolidPng(engine::Color32 c, int w = 4, int h = 4) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
  const auto file = std::filesystem::temp_directory_path() / ("lw-png-" + std::to_string(::getpid()) + ".png");
  IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
  std::string bytes = ReadFile(file);
  std::filesystem::remove(file);
  return bytes;
}

struct FixturePack {
  std::string id;
  int words;
  bool pictures = true;
};

inline std::string PacksXml(const std::vector<FixturePack>& packs) {
  static const char* kLanguages[] = {"pt", "en", "es", "de", "fr", "it", "ja", "zh", "zh-Hans", "zh-Hant"};
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ThemePackList>\n";
  for (const FixturePack& p : packs) {
    xml += "  <ThemePack id=\"" + p.id + "\"";
    for (const char* l : kLanguages) xml += std::string(" ") + l + "=\"" + p.id + "\"";
    xml += ">\n";
    for (int i = 0; i < p.words; ++i) {
      const std::string id = "w" + std::to_string(i);
      xml += "    <Word id=\"" + id + "\">";
      for (const char* l : kLanguages) xml += std::string("<") + l + ">" + p.id + id + "</" + l + ">";
      xml += "</Word>\n";
    }
    xml += "  </ThemePack>\n";
  }
  return xml + "</ThemePackList>\n";
}

class MemoryTest : public UiFrameworkTest {
 protected:
  static inline const std::vector<FixturePack> kPacks{{"twenty", 20}, {"ten", 10}, {"four", 4},
                                                      {"two", 2},     {"one", 1},  {"bare", 1, false}};

  void SetUp() override {
    MemoryGamePart::ResetStaticsForTests();
    engine::AudioDevice::OpenHeadless();
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::English);
    statics.resources.Put("ThemePacks/packs.xml", PacksXml(kPacks));
    for (const char* t : {"Objects/MemoryGamePart.json", "Screens/GameMemory.json"})
      statics.resources.Put(t, ReadFile(ContentFile(t)));
    for (const char* t : {"cardback1", "cardback2", "cardback3", "cardface", "button_round", "icon_home", "icon_plus",
                          "icon_minus", "confetti", "star_particle"})
      statics.resources.Put(std::string("Textures/") + t + ".png", SolidPng({255, 255, 255, 255}));
    int n = 0;
    for (const FixturePack& p : kPacks)
      for (int i = 0; i < p.words; ++i, ++n) {
        const std::string name = p.id + "/w" + std::to_string(i);
        if (p.pictures)
          statics.resources.Put(
              "ThemePacks/assets/" + name + ".png",
              SolidPng({static_cast<uint8_t>(40 + n * 9 % 200), static_cast<uint8_t>(200 - n * 7 % 180),
                        static_cast<uint8_t>(90 + n * 13 % 160), 255}));
        statics.resources.Put("ThemePacks/audio/en/" + name + ".wav", ConstantWav(4800));
      }
    statics.resources.Put("Audio/fx_memoryMatch.wav", ConstantWav(4800));
    statics.resources.Put("Localization/en/Audio/very_good.wav", ConstantWav(4800));
    SoundLog::Open(scratch.path() / "sounds.log");
    BuildAppRoot(engine, {});
    Settings::SetLearningLanguage("en");
    BuildScene();
    Step();
  }
  void TearDown() override {
    SoundLog::Close();
    engine::AudioDevice::Close();
    MemoryGamePart::ResetStaticsForTests();
  }

  // Opens the memory screen on `selection`; its word list is read and the
  // first board dealt in the frame after.
  GameMemory* Open(const std::string& selection) {
    GameSettings::selectedPacks = selection;
    manager->ChangeScreen("GameMemory", 0);
    Step();
    return GameMemory::memory();
  }
  // Lets the cards wait out their delay and fly in.
  void Settle() { Seconds(1.2f); }

  std::vector<MemoryGamePart*> Cards(const GameMemory& game) const {
    std::vector<MemoryGamePart*> out;
    for (const auto& c : game.parts)
      if (c && !c->IsDestroying()) out.push_back(c.Get());
    return out;
  }
  // Every card dealt in the scene, leaving ones included (not the sleeping
  // model the cards are copied from).
  int CardsInScene() const {
    int n = 0;
    for (const MemoryGamePart* c : engine.FindObjectsOfType<MemoryGamePart>(true)) n += c->part >= 0 ? 1 : 0;
    return n;
  }
  int ObjectsInScene() const {
    int n = 0;
    std::function<void(const engine::GameObject&)> count = [&](const engine::GameObject& o) {
      ++n;
      for (const auto& c : o.Children()) count(*c);
    };
    for (const auto& root : engine.Roots()) count(*root);
    return n;
  }
  // The card of another word than `card`'s, and the one of the same word.
  static MemoryGamePart* Other(const std::vector<MemoryGamePart*>& cards, const MemoryGamePart* card, bool sameWord) {
    for (MemoryGamePart* c : cards)
      if (c != card && (c->part == card->part) == sameWord) return c;
    return nullptr;
  }
  // Turns a card as a tap does, then lets a frame pass.
  void Tap(MemoryGamePart* card) {
    card->Turn();
    Step();
  }
  // Steps until the card has finished its turn (at most 2 s).
  void UntilLanded(const MemoryGamePart* card) {
    for (int i = 0; i < 120 && card->turning; ++i) Step();
  }
  // Turns both cards of a pair face up, the second once the first landed.
  void MatchPair(const std::vector<MemoryGamePart*>& cards, MemoryGamePart* first) {
    MemoryGamePart* second = Other(cards, first, true);
    ASSERT_TRUE(second);
    Tap(first);
    UntilLanded(first);
    Tap(second);
    UntilLanded(second);
  }
  void WinBoard(GameMemory& game) {
    std::vector<MemoryGamePart*> cards = Cards(game);
    std::vector<bool> done(cards.size());
    for (size_t i = 0; i < cards.size(); ++i) {
      if (done[i]) continue;
      MemoryGamePart* second = Other(cards, cards[i], true);
      done[i] = true;
      done[static_cast<size_t>(std::find(cards.begin(), cards.end(), second) - cards.begin())] = true;
      MatchPair(cards, cards[i]);
    }
  }

  std::vector<std::string> Sounds() const {
    std::ifstream in(scratch.path() / "sounds.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find('\t')));
    return lines;
  }
  int SoundCount(const std::string& name) const {
    const auto s = Sounds();
    return static_cast<int>(std::count(s.begin(), s.end(), name));
  }

  ScratchDir scratch;
};

}  // namespace testsupport

#pragma once
// What the letter-match tests share: the UI framework's scene on a fixed
// step, the game's own templates and tile pictures from the packaged store,
// letter clips and the stamp sound, and a word list written by the test
// (learning language French on a Portuguese device, so the slots spell the
// French text and the page shows the Portuguese and English ones).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/AudioServiceTestSupport.h"
#include "audio/Sound.h"
#include "audio/SoundLog.h"
#include "core/Settings.h"
#include "engine/audio/AudioDevice.h"
#include "engine/scene/Transform.h"
#include "engine/templates/Template.h"
#include "engine/ui/Canvas.h"
#include "games/GameSettings.h"
#include "games/MatchGamePart.h"
#include "games/MatchLetterController.h"
#include "games/MatchPinController.h"
#include "ui/UiFrameworkSupport.h"

using namespace lw;

namespace testsupport {

// A word with the same text in every language but the learning one.
inline Word MatchWord(const std::string& id, const std::string& learning, const std::string& others = "") {
  Word w;
  w.id = id;
  w.en = w.pt = w.es = w.de = w.it = w.ja = w.zh = w.zhHans = w.zhHant = others.empty() ? id : others;
  w.fr = learning;
  return w;
}

// A game that only keeps the list and counts how often it was moved on.
class ListGame : public GameSettings {
 public:
  int nextParts = 0;
  void NextPart() override {
    ++nextParts;
    GameSettings::NextPart();
  }
};

class MatchTest : public UiFrameworkTest {
 protected:
  void SetUp() override {
    engine::AudioDevice::OpenHeadless();
    engine::Platform::SetSystemLanguageOverride(engine::SystemLanguage::Portuguese);
    const std::filesystem::path store(LW_RESOURCES_DIR);
    for (const char* file : {"Objects/MatchGamePart.json", "Objects/MatchLetter.json", "Objects/MatchPin.json",
                             "Objects/Stars.json", "Screens/GameMatch.json", "Textures/tile_pin.png",
                             "Textures/tile_slot.png", "Textures/star_particle.png", "Textures/stain1.png"})
      statics.resources.Put(file, ReadFile(store / file));
    for (const char* letter : {"a", "b", "c", "e", "h", "i", "n", "ns", "o", "t"})
      statics.resources.Put(std::string("Localization/fr/Audio/alphabet/") + letter + ".wav", ConstantWav(4800));
    statics.resources.Put("Audio/fx_letterMatch.wav", ConstantWav(4800));
    for (const char* word : {"ThemePacks/audio/fr/test/w0", "ThemePacks/audio/fr/test/w1",
                             "ThemePacks/audio/fr/animals/cat", "ThemePacks/audio/fr/animals/dog"})
      statics.resources.Put(std::string(word) + ".wav", ConstantWav(4800));
    SoundLog::Open(scratch.path() / "sounds.log");
    BuildAppRoot(engine, {});
    Settings::SetLearningLanguage("fr");
    BuildScene();
    Step();
  }
  void TearDown() override {
    SoundLog::Close();
    engine::AudioDevice::Close();
  }

  // Every sound started so far, as "name<TAB>language", in order.
  std::vector<std::string> SoundLines() const {
    std::vector<std::string> out;
    std::ifstream in(scratch.path() / "sounds.log");
    for (std::string line; std::getline(in, line);) {
      const size_t name = line.find('\t'), folder = line.find('\t', name + 1), language = line.find('\t', folder + 1);
      out.push_back(line.substr(0, name) + "\t" + line.substr(folder + 1, language - folder - 1));
    }
    return out;
  }
  int Count(const std::string& soundLine) const {
    int n = 0;
    for (const auto& line : SoundLines()) n += line == soundLine;
    return n;
  }
  // Sounds of that name, in any language.
  int CountNamed(const std::string& name) const {
    int n = 0;
    for (const auto& line : SoundLines()) n += line.substr(0, line.find('\t')) == name;
    return n;
  }

  // The game with these learning-language texts, ready, on the whole canvas.
  ListGame* MakeGame(const std::vector<std::string>& texts) {
    auto* object = engine::GameObject::CreateUI("Game", canvasObject);
    object->rectTransform()->Stretch();
    auto* game = object->AddComponent<ListGame>();
    for (size_t i = 0; i < texts.size(); ++i)
      game->gameParts.emplace_back("w" + std::to_string(i), "test", MatchWord("w" + std::to_string(i), texts[i]));
    game->objectParts.resize(game->gameParts.size());
    game->languageOrder = GameSettings::BuildLanguageOrder("fr", "pt");
    GameSettings::hasInit = true;
    Step();  // the canvas lays the game's rectangle out
    return game;
  }
  // A page of the game's template for word `index`, filling the game.
  MatchGamePart* MakePage(GameSettings* game, int index = 0) {
    const auto source = MatchGamePart::LoadObject("MatchGamePart");
    EXPECT_TRUE(source);
    if (!source) return nullptr;
    engine::GameObject* page = engine::Instantiate(*source, game->gameObject());
    page->rectTransform()->Stretch();
    auto* part = page->GetComponent<MatchGamePart>();
    part->Set(index, game);
    return part;
  }

  static std::vector<std::string> PinLetters(const MatchGamePart* page) {
    std::vector<std::string> out;
    for (const auto& pin : page->pinController->pins) out.push_back(pin.letter);
    return out;
  }
  static engine::Vector3 World(const engine::GameObject* o) { return o->transform()->position(); }
  // Puts a pin at a world point and lets go of it there.
  static void DropAt(MatchGamePart* page, int pinIndex, engine::Vector3 world) {
    engine::GameObject* pin = page->pinController->pins[static_cast<size_t>(pinIndex)].object.Get();
    ASSERT_TRUE(pin);
    pin->transform()->SetPosition(world);
    page->OnReleasePin(pin->rectTransform(), page->pinController->pins[static_cast<size_t>(pinIndex)].letter);
  }
  // The index of the first pin of `letter` still free.
  static int PinFor(const MatchGamePart* page, const std::string& letter) {
    const auto& pins = page->pinController->pins;
    for (size_t i = 0; i < pins.size(); ++i)
      if (pins[i].letter == letter && !pins[i].placed) return static_cast<int>(i);
    return -1;
  }

  ScratchDir scratch;
};

}  // namespace testsupport

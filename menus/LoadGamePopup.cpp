#include "menus/LoadGamePopup.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "core/ResourcesManager.h"
#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/templates/Template.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "packs/ThemePackGrid.h"
#include "ui/ScreenManager.h"
#include "ui/UIScreen.h"

namespace lw {

float LoadGamePopup::pauseLongest = LoadGamePopup::kLongestPause;
bool LoadGamePopup::invert = false;

namespace {

// The cover moves by this much progress per second: closed in 1 s, open
// again in 1 s.
constexpr float kSpeed = 0.5f;
constexpr float kClosed = 0.5f;
constexpr float kOpen = 1.0f;
// Sixty frames of 1/60 s add up to a hair under a second in floats: within
// this much a limit counts as reached.
constexpr float kRounding = 1e-4f;
constexpr const char* kPackMenu = "PackMenu";

ScreenManager* LiveManager() {
  ScreenManager* manager = ScreenManager::instance.Get();
  return engine::IsLive(manager) ? manager : nullptr;
}

std::string CurrentScreenName(const ScreenManager& manager) {
  const UIScreen* screen = manager.currentScreen.Get();
  return engine::IsLive(screen) ? screen->gameObject()->name : "";
}

bool IsGameScreen(const std::string& name) {
  for (int mode = 1; mode <= 3; ++mode)
    if (name == LoadGamePopup::GameScreenName(mode)) return true;
  return false;
}

// Swaps to `name` at once; true when the new screen is shown.
bool SwapTo(ScreenManager& manager, const std::string& name) {
  if (manager.transitioning) {
    engine::Log::Warning("LoadGamePopup: a screen change is under way; '" + name + "' is not opened");
    return false;
  }
  const engine::Ref<UIScreen> before = manager.currentScreen;
  manager.ChangeScreenForced(name, 0);
  const UIScreen* after = manager.currentScreen.Get();
  return engine::IsLive(after) && !(manager.currentScreen == before) && after->gameObject()->name == name;
}

}  // namespace

LoadGamePopup* LoadGamePopup::instance() {
  ScreenManager* manager = LiveManager();
  if (!manager || !manager->loadGamePopupExists()) return nullptr;
  return manager->loadGamePopup->GetComponent<LoadGamePopup>();
}

void LoadGamePopup::HoldCover(engine::GameObject* holder, float seconds) {
  ScreenManager::HoldLoadPopup(holder, seconds);
}

void LoadGamePopup::ResetStaticsForTests() {
  pauseIfExists.Reset();
  ScreenManager::loadPopupHoldSeconds = -1;
  pauseLongest = kLongestPause;
  invert = false;
}

std::string LoadGamePopup::GameScreenName(int mode) {
  switch (mode) {
    case 1:
      return "GameFlashcards";
    case 2:
      return "GameMatch";
    case 3:
      return "GameMemory";
    default:
      return "";
  }
}

engine::RectTransform* LoadGamePopup::rect() const { return rectTransform(); }

void LoadGamePopup::Awake() {
  if (ScreenManager* manager = LiveManager()) {
    if (manager->loadGamePopupExists() && manager->loadGamePopup.Get() != gameObject()) {
      engine::Log::Warning("LoadGamePopup: a load popup is already up; this one goes");
      engine::Destroy(gameObject());
      return;
    }
    manager->loadGamePopup = gameObject();
    // The pictures of the screen the cover opens on decode while it closes:
    // the grid's covers back from a game, the game screen's on the way to one.
    const std::string game = GameScreenName(manager->selectedGameMode);
    if (IsGameScreen(CurrentScreenName(*manager)))
      ThemePackGrid::LoadCoversAhead();
    else if (const auto path = ResourcesManager::FullPath(AssetsPath::Screens, game); path && !game.empty())
      engine::Template::LoadPicturesAhead(*path);
  }
  if (!image) image = GetComponent<engine::Image>();
  if (engine::Image* cover = image.Get()) imageColor = cover->color;
  stage = 1;
  paused = 0;
  fetchWaited = 0;
}

bool LoadGamePopup::HeldByPause() {
  engine::GameObject* holder = pauseIfExists.Get();
  const float said = ScreenManager::loadPopupHoldSeconds;
  pauseLongest = said >= 0 ? said + kPauseGrace : kLongestPause;
  if (!engine::IsLive(holder)) {
    pauseLongest = kLongestPause;
    ScreenManager::loadPopupHoldSeconds = -1;
    return false;
  }
  paused += engine::Time::deltaTime;
  if (paused <= pauseLongest) return true;
  engine::Log::Warning("LoadGamePopup: '" + holder->Path() + "' held the cover for " +
                       std::to_string(static_cast<int>(pauseLongest)) + " s; it goes on");
  pauseIfExists.Reset();
  ScreenManager::loadPopupHoldSeconds = -1;
  pauseLongest = kLongestPause;
  return false;
}

bool LoadGamePopup::HeldByFetching() {
  if (stage != 2 || fetchWaited > kLongestFetch || !ResourcesManager::fetching()) return false;
  fetchWaited += engine::Time::unscaledDeltaTime;
  if (fetchWaited <= kLongestFetch) return true;
  engine::Log::Warning("LoadGamePopup: files still on their way after " +
                       std::to_string(static_cast<int>(kLongestFetch)) + " s; the game opens without them");
  return false;
}

void LoadGamePopup::Advance(float& alpha, float limit, int nextStage) {
  alpha += kSpeed * engine::Time::deltaTime;
  if (alpha < limit - kRounding) return;
  alpha = limit;
  stage = nextStage;
}

void LoadGamePopup::Update() {
  if (HeldByPause() || HeldByFetching()) return;
  engine::Image* cover = image.Get();
  if (engine::IsLive(cover)) imageColor = cover->color;
  float alpha = imageColor.a;
  switch (stage) {
    case 1:
      Advance(alpha, kClosed, 2);
      break;
    case 2:
      SwapScreens();
      break;
    case 3:
      stage = 4;
      if (alpha >= kOpen) stage = 5;
      break;
    case 4:
      Advance(alpha, kOpen, 5);
      break;
    default:
      break;
  }
  imageColor.a = alpha;
  if (engine::IsLive(cover) && !(cover->color == imageColor)) cover->color = imageColor;
  if (stage == 5) engine::Destroy(gameObject());
}

void LoadGamePopup::LateUpdate() {
  // A screen added during the frame goes to the end of the manager's
  // children: the cover stays drawn, and hit, above it.
  if (engine::RectTransform* own = rect()) own->SetAsLastSibling();
}

void LoadGamePopup::SwapScreens() {
  stage = 3;
  ScreenManager* manager = LiveManager();
  if (manager) {
    // The screen under the cover settles the direction when it is one the
    // cover knows, so no earlier refusal can send the child the wrong way.
    const std::string under = CurrentScreenName(*manager);
    if (under == kPackMenu) invert = false;
    if (IsGameScreen(under)) invert = true;
  }
  if (invert) {
    if (manager && SwapTo(*manager, kPackMenu)) {
      AudioManager::ChangeBGM(0);
      invert = false;
    }
  } else {
    const int mode = manager ? manager->selectedGameMode : 0;
    const std::string game = GameScreenName(mode);
    if (game.empty()) engine::Log::Warning("LoadGamePopup: game mode " + std::to_string(mode) + " has no game screen");
    if (manager && !game.empty() && SwapTo(*manager, game)) {
      invert = true;
    } else {
      // Still on the menus: their music again.
      AudioManager::ChangeBGM(0);
    }
  }
  ResourcesManager::Clear();
}

LW_REGISTER_COMPONENT(LoadGamePopup) {
  type.Field("image", &LoadGamePopup::image)
      .Field("stage", &LoadGamePopup::stage)
      .Field("imageColor", &LoadGamePopup::imageColor)
      .Field("paused", &LoadGamePopup::paused)
      .Field("fetchWaited", &LoadGamePopup::fetchWaited)
      .Action("SwapScreens", &LoadGamePopup::SwapScreens);
}

LW_STATIC_RESET("LoadGamePopup", Game, [] { LoadGamePopup::ResetStaticsForTests(); })

}  // namespace lw

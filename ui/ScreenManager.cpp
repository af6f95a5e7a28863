#include "ui/ScreenManager.h"

#include "core/ResourcesManager.h"
#include "core/Settings.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/platform/StaticState.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/templates/Template.h"
#include "tween/ScreenMover.h"
#include "ui/ScreenDimmer.h"
#include "ui/UIBackground.h"
#include "ui/UIPopup.h"
#include "ui/UIScreen.h"

namespace lw {

engine::Ref<ScreenManager> ScreenManager::instance;
engine::Ref<engine::GameObject> ScreenManager::loadPopupHold;
float ScreenManager::loadPopupHoldSeconds = -1;

namespace {

// Builds the template `name` of `folder` under `parent`; null (with a
// warning from the template loader) when there is none.
engine::GameObject* InstantiateFrom(AssetsPath folder, const std::string& name, engine::GameObject* parent) {
  const auto path = ResourcesManager::FullPath(folder, name);
  if (!path) return nullptr;
  auto source = engine::Template::Load(*path);
  if (!source) return nullptr;
  return engine::Instantiate(*source, parent);
}

}  // namespace

void ScreenManager::ResetStaticsForTests() {
  instance.Reset();
  loadPopupHold.Reset();
  loadPopupHoldSeconds = -1;
}

engine::RectTransform* ScreenManager::rect() const { return rectTransform(); }

void ScreenManager::LoadFirstScreensAhead(const std::string& startingScreen, const std::string& learningLanguage) {
  std::vector<std::pair<AssetsPath, std::string>> first = {{AssetsPath::Screens, startingScreen},
                                                           {AssetsPath::Utils, "ScreenDimmer"}};
  if (learningLanguage == "null") first.emplace_back(AssetsPath::Popups, "LanguagePopup");
  for (const auto& [folder, name] : first)
    if (const auto path = ResourcesManager::FullPath(folder, name)) engine::Template::LoadPicturesAhead(*path);
}

void ScreenManager::Awake() {
  instance = this;
  // Nothing when the template it came from asked them ahead already.
  LoadFirstScreensAhead(startingScreenName, Settings::learningLanguage());
}

void ScreenManager::OnDestroy() {
  if (instance == this) instance.Reset();
}

void ScreenManager::Start() {
  // Screens and popups left in the scene make way for the starting screen.
  for (UIScreenBase* left : engine::Engine::Current().FindObjectsOfType<UIScreenBase>())
    engine::Destroy(left->gameObject());
  CreateDimmer();
  transitioning = false;
  ChangeScreen(startingScreenName, 0);
  if (Settings::learningLanguage() == "null") CreatePopup("LanguagePopup");
}

void ScreenManager::Update() {
  if (transitioning || loadGamePopupExists()) return;
  if (!engine::Input::GetKeyDown(engine::Key::Back)) return;
  if (popupsCount > 0 && !popups.empty()) {
    if (UIPopup* newest = popups.front().Get(); engine::IsLive(newest)) newest->ExecuteBack();
  } else if (UIScreen* screen = currentScreen.Get(); engine::IsLive(screen)) {
    screen->ExecuteBack();
  }
}

void ScreenManager::CreateDimmer() {
  engine::GameObject* object = InstantiateFrom(AssetsPath::Utils, "ScreenDimmer", gameObject());
  if (!object) return;
  object->name = "ScreenDimmer";
  ScreenDimmer* found = object->GetComponent<ScreenDimmer>();
  if (!found) {
    engine::Log::Warning("ScreenManager: the template 'Utils/ScreenDimmer' has no ScreenDimmer");
    engine::Destroy(object);
    return;
  }
  dimmer = found;
  SetParent(object->rectTransform(), rect());
}

void ScreenManager::SetParent(engine::RectTransform* rt, engine::RectTransform* par) {
  if (!rt || !par) return;
  rt->gameObject()->SetParent(par->gameObject());
  rt->SetLocalScale({1, 1, 1});
  rt->SetAnchorMin({0, 0});
  rt->SetAnchorMax({1, 1});
  rt->SetOffsetMin({0, 0});
  rt->SetOffsetMax({0, 0});
  rt->SetAsLastSibling();
}

void ScreenManager::ChangeScreen(const std::string& name, int direction) {
  if (transitioning || popupsCount != 0 || loadGamePopupExists()) return;
  BeginChange(name, direction);
}

void ScreenManager::ChangeScreenForced(const std::string& name, int direction) {
  if (transitioning) return;
  BeginChange(name, direction);
}

void ScreenManager::BeginChange(const std::string& name, int direction) {
  transitioning = true;
  changeFailed = false;
  StartRoutine(ChangeScreenProcess(name, direction));
  if (changeFailed) return;  // the old screen stays, and so does the background
  if (UIBackground* background = UIBackground::instance.Get(); engine::IsLive(background))
    background->Move(static_cast<float>(direction), transitionTime, transitionCurve);
}

void ScreenManager::AbandonChange() {
  changeFailed = true;
  transitioning = false;
  // The screen that asked for the change (a mode button turns input off
  // before the slide) takes input again.
  if (UIScreen* screen = currentScreen.Get(); engine::IsLive(screen)) screen->SetAllowInput(true);
}

namespace {

// Ends a change that did not finish (a screen that failed to build, a
// routine that threw or was stopped): the manager stays usable. Cut short
// during the slide, the slide ends at once: the new screen in place, the old
// one gone.
struct ChangeGuard {
  engine::Ref<ScreenManager> manager;
  engine::Ref<UIScreen> old, next;
  engine::Ref<ScreenMover> mover;
  bool finished = false;
  ~ChangeGuard() {
    if (finished) return;
    ScreenManager* m = manager.Get();
    if (!engine::IsLive(m)) return;
    if (ScreenMover* slide = mover.Get(); engine::IsLive(slide)) {
      if (UIScreen* n = next.Get(); engine::IsLive(n)) n->rect()->SetAnchoredPosition(slide->nEndPoint);
      engine::Destroy(slide);
    }
    if (UIScreen* o = old.Get(); engine::IsLive(o)) o->EndExit();
    m->AbandonChange();
  }
};

}  // namespace

engine::Routine ScreenManager::ChangeScreenProcess(std::string nextScreen, int direction) {
  ChangeGuard guard;
  guard.manager = this;
  engine::GameObject* object = InstantiateFrom(AssetsPath::Screens, nextScreen, gameObject());
  if (!object) co_return;
  object->name = nextScreen;
  UIScreen* screen = object->GetComponent<UIScreen>();
  if (!screen) {
    if (!object->IsDestroying())
      engine::Log::Warning("ScreenManager: the screen template '" + nextScreen + "' has no UIScreen");
    engine::Destroy(object);
    co_return;
  }
  SetParent(object->rectTransform(), rect());
  engine::Ref<UIScreen> old = currentScreen;
  currentScreen = screen;
  engine::Ref<UIScreen> next = screen;
  guard.old = old;
  guard.next = next;

  if (engine::IsLive(old.Get())) {
    old->BeginExit();
    if (direction == 0) {
      old->EndExit();
    } else {
      const float width = rect()->rect().width;
      engine::Ref<ScreenMover> mover = gameObject()->AddComponent<ScreenMover>();
      guard.mover = mover;
      mover->Init(screen->rect(), old->rect(), direction, width, transitionTime, transitionCurve);
      while (mover && !mover->done) co_await engine::EndOfFrame{};
      if (mover) engine::Destroy(mover.Get());
    }
    if (engine::IsLive(old.Get())) old->EndExit();
  }
  guard.finished = true;
  transitioning = false;
  if (engine::IsLive(next.Get())) next->onLoaded.Invoke();
}

UIPopup* ScreenManager::CreatePopup(const std::string& popupName) {
  if (loadGamePopupExists()) {
    engine::Log::Message("ScreenManager: the popup '" + popupName + "' does not open under the load popup");
    return nullptr;
  }
  engine::GameObject* object = InstantiateFrom(AssetsPath::Popups, popupName, gameObject());
  if (!object) return nullptr;
  object->name = popupName;
  UIPopup* popup = object->GetComponent<UIPopup>();
  // A popup closes itself at once during a screen change; its component is
  // then already on its way out, so ask the object first.
  if (!popup || object->IsDestroying()) {
    if (object->IsDestroying())
      engine::Log::Message("ScreenManager: the popup '" + popupName + "' does not open during a screen change");
    else
      engine::Log::Warning("ScreenManager: the popup template '" + popupName + "' has no UIPopup");
    engine::Destroy(object);
    return nullptr;
  }
  SetParent(object->rectTransform(), rect());
  object->transform()->SetLocalScale({0, 0, 1});
  return popup;
}

void ScreenManager::LoadPopup(const std::string& popupName) { CreatePopup(popupName); }

bool ScreenManager::loadGamePopupExists() const { return engine::IsLive(loadGamePopup.Get()); }

void ScreenManager::ShowLoadGamePopup() {
  if (loadGamePopupExists()) return;
  engine::GameObject* object = InstantiateFrom(AssetsPath::Popups, "LoadGamePopup", gameObject());
  if (!object) return;
  object->name = "LoadGamePopup";
  // The load popup registers itself in its creation step. A template without
  // one would cover the screen for good: it opens nothing.
  if (loadGamePopup.Get() != object) {
    engine::Log::Warning("ScreenManager: the popup template 'LoadGamePopup' has no LoadGamePopup");
    engine::Destroy(object);
    return;
  }
  SetParent(object->rectTransform(), rect());
}

LW_REGISTER_COMPONENT(ScreenManager) {
  // A scene asking its pictures ahead asks the first screens' before its own:
  // they are built in the first frame, the scene's as it is instantiated,
  // which waits for its pictures anyway.
  type.AsksAhead([](const nlohmann::json& entry) {
        const auto named = entry.find("startingScreenName");
        const bool given = named != entry.end() && named->is_string();
        ScreenManager::LoadFirstScreensAhead(given ? named->get<std::string>() : ScreenManager::kStartingScreen,
                                             Settings::storedLearningLanguage());
      })
      .Field("startingScreenName", &ScreenManager::startingScreenName)
      .Field("currentScreen", &ScreenManager::currentScreen)
      .Field("selectedGameMode", &ScreenManager::selectedGameMode)
      .Field("transitionTime", &ScreenManager::transitionTime)
      .Field("transitionCurve", &ScreenManager::transitionCurve)
      .Field("popupsCount", &ScreenManager::popupsCount)
      .Field("popups", &ScreenManager::popups)
      .Field("dimmer", &ScreenManager::dimmer)
      .Field("transitioning", &ScreenManager::transitioning)
      .Action("ChangeScreen", &ScreenManager::ChangeScreen)
      .Action("ChangeScreenForced", &ScreenManager::ChangeScreenForced)
      .Action("CreatePopup", &ScreenManager::CreatePopup)
      .Action("LoadPopup", &ScreenManager::LoadPopup)
      .Action("ShowLoadGamePopup", &ScreenManager::ShowLoadGamePopup)
      .Action("CreateDimmer", &ScreenManager::CreateDimmer);
}

LW_STATIC_RESET("ScreenManager", Game, [] { ScreenManager::ResetStaticsForTests(); })

}  // namespace lw

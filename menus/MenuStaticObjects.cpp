/*
 * Slides a set of pictures up into place or down out of sight, and moves their own object along
 * with a UI rectangle. TurnOn and Hide start a glide by clearing one of two done flags and
 * stamping lastAwake; Update then moves the pictures until MenuMotion::Glide reports 1. The
 * pictures and their rest positions are gathered once, by whichever entry point runs first.
 */
#include "menus/MenuStaticObjects.h"

#include "engine/platform/StaticState.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/SpriteRenderer.h"
#include "menus/MenuMotion.h"

namespace lw {

engine::Ref<MenuStaticObjects> MenuStaticObjects::instance;

void MenuStaticObjects::ResetStaticsForTests() { instance.Reset(); }

void MenuStaticObjects::Awake() { instance = this; }

void MenuStaticObjects::Start() {
  instance = this;
  EnsureInit();
}

void MenuStaticObjects::OnDestroy() {
  // A newer object may have taken the slot since, and it must keep it.
  if (instance == this) instance.Reset();
}

void MenuStaticObjects::EnsureInit() {
  if (initialised) return;
  initialised = true;
  MenuMotion::CollectPictures(*gameObject(), rends, startingPos);
}

void MenuStaticObjects::TurnOn() {
  EnsureInit();
  // This also cancels the turn-off a recent Hide left pending, which would otherwise switch the
  // risen pictures off again.
  TurnOff();
  doneInit = false;
  doneEnd = true;
  lastAwake = engine::Time::time;
  for (size_t i = 0; i < rends.size(); ++i) {
    engine::SpriteRenderer* renderer = rends[i].Get();
    // rends and startingPos match by index, so a picture that is gone is skipped here and not
    // removed from the list.
    if (!renderer || renderer->IsDestroying()) continue;
    renderer->gameObject()->SetActive(true);
    const engine::Vector3 rest = startingPos[i];
    renderer->transform()->SetLocalPosition({rest.x, rest.y - MenuMotion::kSinkDepth, rest.z});
  }
}

void MenuStaticObjects::Hide() {
  EnsureInit();
  StopAllRoutines();
  doneInit = true;
  doneEnd = false;
  lastAwake = engine::Time::time;
  // A second Hide restarts the two-second wait and leaves no earlier turn-off pending.
  CancelInvoke("TurnOff");
  Invoke("TurnOff", 2, [this] { TurnOff(); });
}

void MenuStaticObjects::TurnOff() {
  CancelInvoke("TurnOff");
  for (auto& ref : rends)
    if (ref && !ref->IsDestroying()) ref->gameObject()->SetActive(false);
}

void MenuStaticObjects::SetObjToFollow(engine::GameObject* obj) { objectToFollow = obj; }

void MenuStaticObjects::Update() {
  EnsureInit();
  if (!doneInit && MenuMotion::Glide(rends, startingPos, 0, lastAwake) >= 1) doneInit = true;
  if (!doneEnd && MenuMotion::Glide(rends, startingPos, -MenuMotion::kSinkDepth, lastAwake) >= 1) doneEnd = true;
  engine::GameObject* followed = objectToFollow.Get();
  if (!followed || followed->IsDestroying()) return;
  const engine::RectTransform* rect = followed->rectTransform();
  if (!rect) return;
  const engine::Vector2 anchored = rect->anchoredPosition();
  const engine::Vector3 now = transform()->position();
  // The anchored position is taken as world x and y, while z stays the object's own so its depth
  // does not change.
  const engine::Vector3 next{anchored.x, anchored.y, now.z};
  if (!(next == now)) transform()->SetPosition(next);
}

LW_REGISTER_COMPONENT(MenuStaticObjects) {
  // Its pictures are kept at the size they are drawn (MenuMotion::CollectPictures).
  type.ReducesPictures()
      .Field("startingPos", &MenuStaticObjects::startingPos)
      .Field("doneInit", &MenuStaticObjects::doneInit)
      .Field("doneEnd", &MenuStaticObjects::doneEnd)
      .Field("lastAwake", &MenuStaticObjects::lastAwake)
      .Field("objectToFollow", &MenuStaticObjects::objectToFollow)
      .Action("Show", &MenuStaticObjects::Show)
      .Action("Hide", &MenuStaticObjects::Hide)
      .Action("TurnOn", &MenuStaticObjects::TurnOn)
      .Action("TurnOff", &MenuStaticObjects::TurnOff)
      .Action("SetObjToFollow", &MenuStaticObjects::SetObjToFollow);
}

LW_STATIC_RESET("MenuStaticObjects", Game, [] { MenuStaticObjects::ResetStaticsForTests(); })

}  // namespace lw

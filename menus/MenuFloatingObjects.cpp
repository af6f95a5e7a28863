/*
 * Update drives the toys: TurnOn and Hide only set flags and a start time, and the glide then
 * moves the pictures until doneInit or doneEnd is set. A touch that begins on a picture passes
 * from Update to CreateDrag, which gives it a body, a dragger and a hinge, and on to the
 * DragObject routine, which carries the drag through release and flight. The lists rends and
 * startingPos run in parallel and are filled once by EnsureInit. Hide can arrive during any of
 * this, so it stops the routines before it takes the bodies away.
 */
#include "menus/MenuFloatingObjects.h"

#include "engine/platform/StaticState.h"

// Sections:
//   [SECTION] start-up      pictures, sprites from the catalogue, tilt
//   [SECTION] show and hide
//   [SECTION] each frame    rise, sink, walls, new touches
//   [SECTION] drags         grabbing, the drag routine, the fling

#include <algorithm>
#include <cmath>
#include <string>

#include "core/ResourcesManager.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "engine/ui/Camera.h"
#include "engine/ui/SpriteRenderer.h"
#include "menus/MenuMotion.h"
#include "packs/ThemePackController.h"
#include "ui/ScreenManager.h"

namespace lw {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

engine::Ref<MenuFloatingObjects> MenuFloatingObjects::instance;

namespace {

// The fling: a push of this many times the dragger's decaying speed.
constexpr float kFlingForce = 200;
// How much the dragger's lag grows per world unit it trails the finger, each
// frame. The physics world reads 100 units as one metre; the lag grows by
// 0.0005 per metre of it, slowly enough that a picture follows the finger
// for as long as a child drags it (per unit it would stop following after
// two seconds of quick dragging).
constexpr float kLagPerUnit = 0.0005f / 100;
// Damping while a picture is held. DragObject puts lower values back before the fling, because a
// linear drag of 100 would swallow the push almost at once.
constexpr float kGrabbedDrag = 100;
constexpr float kGrabbedAngularDrag = 5;
// Depth matters here: the thicker the wall, the less chance a fast fling has of crossing it
// between two physics steps.
constexpr float kWallThickness = 400;

// The world point under a screen point (window pixels), at depth 0.
Vector3 WorldAt(Vector2 windowPoint) {
  const int w = engine::Screen::width(), h = engine::Screen::height();
  const Vector2 pixel = engine::Screen::WindowToPixels(windowPoint);
  Vector3 p = engine::Camera::MainView(w, h).ScreenToWorld({pixel.x, pixel.y, 0}, w, h);
  // With the depth dropped, the distance to the dragger, itself placed at z 0, is measured in the
  // plane of the pictures alone.
  p.z = 0;
  return p;
}

// Returns a pointer into the engine's own touch list, so DragObject looks the finger up again
// after each wait instead of keeping the pointer. Null means the finger is gone, which counts as
// letting go.
const engine::Touch* TouchOf(int fingerId) {
  for (const engine::Touch& t : engine::Input::touches())
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

// Without a live screen manager the answer is no, so the toys stay playable.
bool PopupOpen() {
  const ScreenManager* manager = ScreenManager::instance.Get();
  return engine::IsLive(manager) && manager->popupsCount > 0;
}

}  // namespace

void MenuFloatingObjects::ResetStaticsForTests() { instance.Reset(); }

// [SECTION] start-up -----------------------------------------------------------------------

void MenuFloatingObjects::Awake() {
  // Set at creation, not at the first frame: the menu that shows in the same
  // frame must find the pictures.
  instance = this;
}

void MenuFloatingObjects::Start() {
  instance = this;
  EnsureInit();
}

// Called from Start, TurnOn, Hide and Update, whichever comes first, and works once. The resting
// places must be read before TurnOn lowers the pictures, or the lowered places would be taken for
// the resting ones.
void MenuFloatingObjects::EnsureInit() {
  if (initialised) return;
  initialised = true;
  MenuMotion::CollectPictures(*gameObject(), rends, startingPos);
  holderRest = transform()->localPosition();
  if (ThemePackController::hasInit) {
    ChooseSprites();
  } else {
    // A nonzero handle means the callback is still awaited. OnDestroy then unsubscribes it, since
    // the lambda captures this and must not run on a destroyed component.
    catalogueHandle = ThemePackController::onControllerInit.Subscribe([this] {
      catalogueHandle = 0;
      ChooseSprites();
    });
  }
}

void MenuFloatingObjects::OnDestroy() {
  if (catalogueHandle) ThemePackController::onControllerInit.Unsubscribe(catalogueHandle);
  for (auto& wall : walls)
    if (wall) engine::Destroy(wall.Get());
  // Cleared only if it still points here, so that destroying an older component does not hide a
  // newer one that has taken its place.
  if (instance == this) instance.Reset();
}

void MenuFloatingObjects::ChooseSprites() {
  if (spritesChosen) return;
  spritesChosen = true;
  std::vector<const ThemePack*> candidates;
  if (const ThemePackController* catalogue = ThemePackController::instance.Get(); engine::IsLive(catalogue))
    for (auto it = catalogue->packList.rbegin(); it != catalogue->packList.rend(); ++it)
      if (!it->own) candidates.push_back(&*it);  // the toys are the shipped art's numbered thumbnails
  if (candidates.empty()) engine::Log::Warning("MenuFloatingObjects: the catalogue is empty; the toys show nothing");

  // Every toy's thumbnail is chosen first and decoded on the loading thread
  // while the next is chosen; the second pass only takes them.
  std::vector<std::string> thumbs(rends.size());
  for (size_t i = 0; i < rends.size(); ++i) {
    engine::SpriteRenderer* renderer = rends[i].Get();
    if (!engine::IsLive(renderer)) continue;
    Tilt(*renderer->gameObject());
    // Dropped up front, so a picture that finds no thumbnail below draws nothing instead of
    // keeping its earlier sprite.
    renderer->sprite.reset();
    if (candidates.empty()) continue;
    const ThemePack& pack =
        *candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
    // The integer range leaves out its upper end: a pack of 12 words calls Range(1, 13) and gets 1
    // to 12.
    const int n = engine::Random::Range(1, static_cast<int>(pack.words.size()) + 1);
    thumbs[i] = pack.id + "/" + std::to_string(n) + "_thumb";
    ResourcesManager::LoadAhead(AssetsPath::ThemePacksAssets, thumbs[i], false);
  }
  for (size_t i = 0; i < rends.size(); ++i) {
    engine::SpriteRenderer* renderer = rends[i].Get();
    if (!engine::IsLive(renderer)) continue;
    GameObject& picture = *renderer->gameObject();
    if (const std::string& thumb = thumbs[i]; !thumb.empty()) {
      auto sprite = ResourcesManager::Load<engine::Sprite>(AssetsPath::ThemePacksAssets, thumb);
      const auto path = ResourcesManager::FullPath(AssetsPath::ThemePacksAssets, thumb);
      if (sprite && !sprite->missing())
        renderer->sprite = sprite;
      else if (!path || !engine::ResourceStore::Exists(engine::AssetKind::Sprite, *path))
        // A damaged file has been named by its decoder; a missing one is named
        // once, however often the menu shows.
        engine::Log::WarningOnce("menu-thumbnail:" + thumb, "MenuFloatingObjects: no thumbnail " + thumb +
                                                                "; the picture '" + picture.name + "' shows nothing");
    }
    // The old collider goes in every case and a new one comes only with a sprite, so an empty
    // picture cannot be hit by CreateDrag's query.
    if (auto* old = picture.GetComponent<engine::CircleCollider2D>()) engine::Destroy(old);
    if (renderer->sprite) {
      auto* circle = picture.AddComponent<engine::CircleCollider2D>();
      // The catalogue may become ready while the toys are hidden or still rising. The collider
      // then starts switched off, and Update enables it when the rise ends.
      circle->SetEnabled(state && doneInit);
    }
  }
}

// Sets an absolute angle, so whatever turn a fling left behind is discarded at the next TurnOn. A
// draw of 12 becomes 12 or -12 degrees with even chances.
void MenuFloatingObjects::Tilt(GameObject& picture) {
  float r = engine::Random::Range(0.0f, 20.0f);
  if (r >= 20) r = 0;  // [0, 20)
  if (engine::Random::value() < 0.5f) r = -r;
  picture.transform()->SetLocalEulerAngles({0, 0, r});
}

// [SECTION] show and hide -------------------------------------------------------------------

void MenuFloatingObjects::TurnOn() {
  EnsureInit();
  // A second call while the toys are shown must not restart the rise, which would throw the
  // pictures back below the view.
  if (state) return;
  CancelInvoke("TurnOff");
  // Ending the slide makes Offset() return 0, so FollowLeaving puts the holder back at holderRest
  // before the pictures rise.
  leaving.End();
  FollowLeaving();
  state = true;
  // The two flags are set as a pair, here and the other way round in Hide, so that just one of
  // Update's two glides runs. With both running, the pictures would be pulled up and down at once.
  doneInit = false;
  doneEnd = true;
  lastAwake = engine::Time::time;
  for (size_t i = 0; i < rends.size(); ++i) {
    engine::SpriteRenderer* renderer = rends[i].Get();
    if (!engine::IsLive(renderer)) continue;
    GameObject& picture = *renderer->gameObject();
    picture.SetActive(true);
    const Vector3 rest = startingPos[i];
    // Starts straight below the resting place, even if the picture was last flung elsewhere: a
    // rest at y 100 and a draw of 800 give -700. The depths differ but the glide's clock is
    // shared, so the pictures still land together.
    picture.transform()->SetLocalPosition({rest.x, rest.y - engine::Random::Range(500.0f, 2000.0f), rest.z});
    Tilt(picture);
  }
}

// Has no early return, unlike TurnOn: a repeated call restarts both the sinking clock and the wait
// for TurnOff.
void MenuFloatingObjects::Hide() {
  EnsureInit();
  EndDrags();
  state = false;
  doneInit = true;
  doneEnd = false;
  lastAwake = engine::Time::time;
  SetColliders(false);
  // A body left in place would let the physics go on moving a picture that the glide is sinking.
  RemoveBodies();
  CancelInvoke("TurnOff");
  Invoke("TurnOff", 2, [this] { TurnOff(); });
}

// The slide moves the holder while the sinking moves the pictures within it, so the two motions
// add up and neither overwrites the other.
void MenuFloatingObjects::HideWith(engine::GameObject* screen) {
  Hide();
  leaving.Begin(screen);
}

void MenuFloatingObjects::FollowLeaving() {
  const float dx = leaving.Offset();
  if (dx == leftBy) return;
  leftBy = dx;
  // Measured from holderRest and not from the current place, so nothing accumulates: with a rest
  // at x 0, a screen that has slid by -300 puts the holder at -300.
  transform()->SetLocalPosition({holderRest.x + dx, holderRest.y, holderRest.z});
}

void MenuFloatingObjects::TurnOff() {
  // TurnOff is also a registered action. A direct call cancels the timer left by Hide, so it does
  // not fire a second time.
  CancelInvoke("TurnOff");
  leaving.End();
  FollowLeaving();
  for (auto& ref : rends)
    if (engine::IsLive(ref.Get())) ref->gameObject()->SetActive(false);
}

void MenuFloatingObjects::SetColliders(bool enabled) {
  for (auto& ref : rends)
    if (engine::IsLive(ref.Get()))
      if (auto* circle = ref->GetComponent<engine::CircleCollider2D>()) circle->SetEnabled(enabled);
}

void MenuFloatingObjects::RemoveBodies() {
  for (auto& ref : rends)
    if (engine::IsLive(ref.Get()))
      if (auto* body = ref->GetComponent<engine::Rigidbody2D>()) {
        // Turned kinematic first, so that forces and collisions no longer move the picture while
        // the body is waiting to be removed.
        body->bodyType = engine::RigidbodyType2D::Kinematic;
        engine::Destroy(body);
      }
}

// Stopping the routines also skips DragObject's own clean-up, for held and flying pictures alike.
// The draggers are therefore destroyed here, and Hide calls RemoveBodies for the bodies.
void MenuFloatingObjects::EndDrags() {
  StopAllRoutines();
  for (auto& drag : activeDrags)
    if (GameObject* dragger = drag->dragger.Get(); engine::IsLive(dragger)) engine::Destroy(dragger);
  activeDrags.clear();
}

// [SECTION] each frame ------------------------------------------------------------------------

void MenuFloatingObjects::Update() {
  EnsureInit();
  if (!doneInit) {
    const float a = MenuMotion::Glide(rends, startingPos, 0, lastAwake);
    if (a >= 1) {
      // Colliders come on only now that the glide has landed; a picture grabbed earlier would be
      // pulled by the glide and the finger together.
      doneInit = true;
      SetColliders(true);
    }
  }
  if (!doneEnd && MenuMotion::Glide(rends, startingPos, -MenuMotion::kSinkDepth, lastAwake) >= 1) doneEnd = true;
  FollowLeaving();
  if (keepInside) UpdateWalls();
  // Only new grabs stop here. The glides and walls above go on under a popup, and a drag already
  // running continues, since DragObject looks at state and not at popups.
  if (!state || PopupOpen()) return;
  const engine::EventSystem* events = engine::EventSystem::current();
  // Loops over a copy, so it does not depend on the engine's list staying unchanged while
  // CreateDrag runs.
  for (const engine::Touch& touch : std::vector<engine::Touch>(engine::Input::touches())) {
    if (touch.phase != engine::TouchPhase::Began) continue;
    // The interface is drawn over the pictures: a finger on a button presses
    // the button, not a picture behind it.
    if (events && events->RaycastTop(touch.canvasPosition)) continue;
    CreateDrag(touch.position, touch.fingerId);
  }
}

void MenuFloatingObjects::UpdateWalls() {
  const engine::CameraView view = engine::Camera::MainView(engine::Screen::width(), engine::Screen::height());
  // Runs every frame, so an unchanged view returns early. Exact comparison of the floats is
  // enough, because the stored values are copies of what the same view gave before.
  if (walls.size() == 4 &&
      std::all_of(walls.begin(), walls.end(), [](const auto& w) { return engine::IsLive(w.Get()); }) &&
      view.halfWidth == wallsHalfWidth && view.halfHeight == wallsHalfHeight && view.center == wallsCentre)
    return;
  if (walls.size() != 4) {
    for (auto& wall : walls)
      if (engine::IsLive(wall.Get())) engine::Destroy(wall.Get());
    walls.clear();
    for (int i = 0; i < 4; ++i) {
      GameObject* wall = GameObject::Create("Wall", gameObject());
      wall->AddComponent<engine::BoxCollider2D>()->bounciness = 0.35f;
      walls.emplace_back(wall);
    }
  }
  wallsHalfWidth = view.halfWidth;
  wallsHalfHeight = view.halfHeight;
  wallsCentre = view.center;
  const float w = view.halfWidth, h = view.halfHeight, t = kWallThickness;
  // Each inner face lies on the edge of the view, and the extra length closes the corners. With
  // half sizes 960 and 540, the left wall is centred at x -1160, covers -1360 to -960 and is 1880
  // high.
  const struct {
    Vector2 at, size;
  } place[4] = {{{-w - t / 2, 0}, {t, 2 * (h + t)}},
                {{w + t / 2, 0}, {t, 2 * (h + t)}},
                {{0, -h - t / 2}, {2 * (w + t), t}},
                {{0, h + t / 2}, {2 * (w + t), t}}};
  for (int i = 0; i < 4; ++i) {
    GameObject* wall = walls[static_cast<size_t>(i)].Get();
    if (!engine::IsLive(wall)) continue;
    // Placed in world terms, because the walls are children of the holder and its own position and
    // rotation must not shift them.
    wall->transform()->SetPosition({view.center.x + place[i].at.x, view.center.y + place[i].at.y, 0});
    wall->transform()->SetRotation(engine::Quaternion::identity());
    wall->GetComponent<engine::BoxCollider2D>()->size = place[i].size;
  }
}

// [SECTION] drags ----------------------------------------------------------------------------

void MenuFloatingObjects::CreateDrag(Vector2 screenPosition, int fingerId) {
  const Vector3 w = WorldAt(screenPosition);
  const engine::PointHit hit = engine::PhysicsWorld::QueryPoint({w.x, w.y}, layerMask);
  if (!hit) return;
  GameObject* picture = hit.collider->gameObject();
  engine::Rigidbody2D* body = picture->GetComponent<engine::Rigidbody2D>();
  if (!body) {
    body = picture->AddComponent<engine::Rigidbody2D>();
    body->angularDrag = toyAngularDrag;
  } else {
    // A body is already there when the picture is still flying or held by another finger. It is
    // reused, and its old speed is cancelled so that the picture stops under the new finger.
    body->SetVelocity({0, 0});
  }
  // Without gravity a released picture drifts to a stop where the fling takes it instead of
  // falling to the bottom wall.
  body->gravityScale = 0;

  GameObject* dragger = GameObject::Create("Dragger", gameObject());
  dragger->transform()->SetPosition({hit.point.x, hit.point.y, 0});
  // Kinematic, so the dragger goes exactly where DragObject puts it: it pulls the picture through
  // the hinge but is not pulled back.
  dragger->AddComponent<engine::Rigidbody2D>()->bodyType = engine::RigidbodyType2D::Kinematic;
  auto* joint = dragger->AddComponent<engine::HingeJoint2D>();
  joint->autoConfigureConnectedAnchor = false;
  joint->connectedBody = body;
  // A toy scaled to nothing (it cannot be hit, but be safe) is held at its middle.
  const Vector3 local =
      hit.collider->transform()->InverseTransformPoint({hit.point.x, hit.point.y, 0}).value_or(Vector3{});
  // The anchor is the touched point in the picture's own space, so the picture hangs and turns
  // from where it was grabbed. An unscaled, unrotated picture at (100, 50) touched at (120, 60)
  // gets (20, 10).
  joint->connectedAnchor = {local.x, local.y};

  auto drag = std::make_shared<Drag>();
  drag->body = body;
  drag->dragger = dragger;
  drag->joint = joint;
  drag->fingerId = fingerId;
  // Listed before the routine starts, so that the routine's own removal at release finds the entry
  // however soon it comes.
  activeDrags.push_back(drag);
  StartRoutine(DragObject(drag));
}

// Tells a routine whose picture is flying that another finger has caught it. Without this, the
// older routine could remove the body from under the newer drag.
bool MenuFloatingObjects::HeldByADrag(const engine::Rigidbody2D* body) const {
  return std::any_of(activeDrags.begin(), activeDrags.end(),
                     [body](const auto& d) { return d->holding && d->body == body; });
}

// The shared pointer is taken by value: the coroutine must keep the Drag alive through the flight,
// after it has been erased from activeDrags.
engine::Routine MenuFloatingObjects::DragObject(std::shared_ptr<Drag> drag) {
  engine::Rigidbody2D* body = drag->body.Get();
  body->bodyType = engine::RigidbodyType2D::Dynamic;
  // A fixed value instead of the body's own, which may be the grabbed 100 if another finger
  // already holds the picture.
  drag->oldDrag = 2;
  drag->oldAngularDrag = body->angularDrag;
  body->drag = kGrabbedDrag;
  body->angularDrag = kGrabbedAngularDrag;
  drag->deltaTravel = 1;
  drag->storedSpeed = {};
  drag->oldPos = drag->dragger->transform()->position();

  while (true) {
    const engine::Touch* touch = TouchOf(drag->fingerId);
    if (!touch || !state || touch->phase == engine::TouchPhase::Ended || touch->phase == engine::TouchPhase::Canceled)
      break;
    GameObject* dragger = drag->dragger.Get();
    if (!engine::IsLive(dragger)) break;
    // The orthographic camera's ray starts under the finger.
    const Vector3 t = WorldAt(touch->position);
    Vector3 at = dragger->transform()->position();
    const Vector3 d = t - at;
    drag->deltaTravel *= 1 + kLagPerUnit * d.Magnitude();
    // The dragger covers 1/deltaTravel of the gap. With a gap of 100, deltaTravel goes from 1 to
    // 1.0005 in the first frame, so the dragger moves about 99.95. The lag never shrinks during a
    // drag.
    at = at + d * engine::Mathf::Clamp01(1 / drag->deltaTravel);
    dragger->transform()->SetPosition(at);
    // A fading sum of the steps per frame: a steady 10 units a frame builds up towards 100, while
    // a finger held still for 22 frames leaves under a tenth. Pausing before release therefore
    // gives a gentle fling.
    drag->storedSpeed = drag->storedSpeed * 0.9f + (at - drag->oldPos);
    drag->oldPos = at;
    co_await engine::EndOfFrame{};
  }

  // Let go.
  drag->holding = false;
  activeDrags.erase(std::remove(activeDrags.begin(), activeDrags.end(), drag), activeDrags.end());
  engine::Rigidbody2D* held = drag->body.Get();
  if (engine::IsLive(held)) {
    held->drag = drag->oldDrag;
    held->angularDrag = drag->oldAngularDrag;
  }
  // The dragger goes before the push, since its hinge would hold the picture back.
  if (GameObject* dragger = drag->dragger.Get(); engine::IsLive(dragger)) engine::Destroy(dragger);
  if (engine::IsLive(held)) held->AddForce({kFlingForce * drag->storedSpeed.x, kFlingForce * drag->storedSpeed.y});

  // Flying: the picture keeps its body until it has come to rest.
  while (true) {
    held = drag->body.Get();
    // The body may be gone already: two routines can be waiting on the same picture after a catch
    // in flight, and the first to see it asleep removes the body.
    if (!engine::IsLive(held)) co_return;
    if (!held->IsAwake() && !HeldByADrag(held)) break;
    co_await engine::EndOfFrame{};
  }
  held->bodyType = engine::RigidbodyType2D::Kinematic;
  // The collider stays, so the resting picture can be grabbed again; CreateDrag then adds a new
  // body.
  engine::Destroy(held);
}

Vector2 MenuFloatingObjects::CanvasPosition(const GameObject& object) {
  const int w = engine::Screen::width(), h = engine::Screen::height();
  const Vector3 p = engine::Camera::MainView(w, h).WorldToScreen(object.transform()->position(), w, h);
  const float scale = engine::Screen::canvasScale();
  // Screen y runs downwards and canvas y upwards, hence the subtraction. With a scale of 2 and a
  // canvas height of 1080, the screen point (400, 600) becomes (200, 780).
  return {p.x / scale, engine::Screen::canvasHeight() - p.y / scale};
}

LW_REGISTER_COMPONENT(MenuFloatingObjects) {
  // Its pictures are kept at the size they are drawn (MenuMotion::CollectPictures).
  type.ReducesPictures()
      .Field("layerMask", &MenuFloatingObjects::layerMask)
      .Field("keepInside", &MenuFloatingObjects::keepInside)
      .Field("toyAngularDrag", &MenuFloatingObjects::toyAngularDrag)
      .Field("startingPos", &MenuFloatingObjects::startingPos)
      .Field("state", &MenuFloatingObjects::state)
      .Field("doneInit", &MenuFloatingObjects::doneInit)
      .Field("doneEnd", &MenuFloatingObjects::doneEnd)
      .Field("lastAwake", &MenuFloatingObjects::lastAwake)
      .Action("Show", &MenuFloatingObjects::Show)
      .Action("Hide", &MenuFloatingObjects::Hide)
      .Action("TurnOn", &MenuFloatingObjects::TurnOn)
      .Action("TurnOff", &MenuFloatingObjects::TurnOff);
}

LW_STATIC_RESET("MenuFloatingObjects", Game, [] { MenuFloatingObjects::ResetStaticsForTests(); })

}  // namespace lw

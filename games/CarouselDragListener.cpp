/*
 * Pointer presses, drags and a decaying fling become changes of the game's currTransValue. A drag
 * goes through ApplyDrag, which places the pages at once and reports whether it was taken; the
 * fling adds to currTransValue directly and leaves the placing to the game's paging step. The
 * relay keeps the listener that took its press, so later drags and releases reach the same one.
 */
#include "games/CarouselDragListener.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"
#include "games/CarouselGame.h"

namespace lw {

namespace {

constexpr float kMaxEnergy = 0.08f;
constexpr float kEnergyFloor = 0.00001f;

}  // namespace

// [SECTION] The listener -------------------------------------------------------------------

float CarouselDragListener::DragPages(float screenDeltaX, float screenWidth, float spawnDistance) {
  // A zero distance or width yields 0 instead of a division by zero. The minus sign below makes a
  // leftward drag positive: -256 px on a 1024 px window gives 512 units, or 0.25 page at a
  // spawnDistance of 2048.
  if (screenWidth <= 0 || spawnDistance == 0) return 0;
  const float d = screenDeltaX / screenWidth * -2048.0f;
  return d / spawnDistance;
}

CarouselGame* CarouselDragListener::Game() {
  if (!game) game = GetComponentInParent<CarouselGame>();
  return game.Get();
}

void CarouselDragListener::Start() {
  if (CarouselGame* g = Game(); g && !g->dragListener) g->dragListener = this;
}

void CarouselDragListener::OnPointerDown(engine::PointerEvent&) {
  ++pressed;
  if (CarouselGame* g = Game()) g->inSwipe = true;
}

void CarouselDragListener::OnPointerUp(engine::PointerEvent&) {
  pressed = std::max(0, pressed - 1);
  // With two pointers down, the first release leaves pressed at 1 and the carousel still held.
  if (pressed == 0)
    if (CarouselGame* g = Game()) g->inSwipe = false;
}

void CarouselDragListener::ReleaseAll() {
  if (pressed == 0) return;
  pressed = 0;
  if (CarouselGame* g = game.Get()) g->inSwipe = false;
}

void CarouselDragListener::OnDrag(engine::PointerEvent& event) {
  CarouselGame* g = Game();
  if (!g || g->inTransition) return;
  const float pages =
      DragPages(event.screenDelta.x, static_cast<float>(engine::Input::screenWidth()), g->spawnDistance());
  if (g->ApplyDrag(pages)) storedEnergy += pages;
}

void CarouselDragListener::FlingStep(float dt) {
  if (storedEnergy == 0) return;
  CarouselGame* g = Game();
  storedEnergy = std::clamp(storedEnergy, -kMaxEnergy, kMaxEnergy);
  if (!g || g->inTransition) {
    // A turn under way takes over: the fling is spent.
    storedEnergy = 0;
    return;
  }
  // At dt 0.025 and energy 0.08, x is 0.08 * 0.8 = 0.064: t moves by 0.256 and the energy falls by
  // 0.0384 to 0.0416. While a pointer is down the energy still drains but t stays, so holding
  // still before letting go weakens the fling.
  const float x = storedEnergy * (1 - engine::Mathf::Clamp01(8 * dt));
  if (pressed == 0) g->currTransValue += 4 * x;
  storedEnergy -= 0.6f * x;
  if (std::fabs(storedEnergy) < kEnergyFloor) storedEnergy = 0;
}

void CarouselDragListener::Update() { FlingStep(engine::Time::deltaTime); }

void CarouselDragListener::OnDisable() {
  ReleaseAll();
  storedEnergy = 0;
}

LW_REGISTER_COMPONENT(CarouselDragListener) {
  type.Field("game", &CarouselDragListener::game)
      .Field("pressed", &CarouselDragListener::pressed)
      .Field("storedEnergy", &CarouselDragListener::storedEnergy);
}

// [SECTION] The relay ------------------------------------------------------------------------

CarouselDragListener* CarouselDragRelay::Listener() const {
  CarouselGame* g = GetComponentInParent<CarouselGame>();
  return g ? g->dragListener.Get() : nullptr;
}

void CarouselDragRelay::OnPointerDown(engine::PointerEvent& event) {
  CarouselDragListener* listener = Listener();
  if (!listener) return;
  handedTo = listener;
  ++holding;
  listener->OnPointerDown(event);
}

void CarouselDragRelay::OnPointerUp(engine::PointerEvent& event) {
  if (holding == 0) return;
  --holding;
  if (CarouselDragListener* listener = handedTo.Get()) listener->OnPointerUp(event);
}

void CarouselDragRelay::OnDrag(engine::PointerEvent& event) {
  if (holding == 0) return;
  if (CarouselDragListener* listener = handedTo.Get()) listener->OnDrag(event);
}

void CarouselDragRelay::OnDisable() {
  // Each pass lowers holding by one, so the loop ends with one release passed on per press still
  // held.
  engine::PointerEvent none;
  while (holding > 0) OnPointerUp(none);
}

LW_REGISTER_COMPONENT(CarouselDragRelay) { type.Field("holding", &CarouselDragRelay::holding); }

}  // namespace lw

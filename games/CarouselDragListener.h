#pragma once
// CarouselDragListener: the swipe area of a carousel game. It turns pointer
// drags into carousel movement and keeps a short fling going after the
// release; GameFlashcardsDragListener and GameMatchDragListener are this
// listener bound to their game. CarouselDragRelay, on something tappable
// that lies over the swipe area (a flashcard's letters), hands its presses,
// releases and drags to the game's listener, so a swipe may start anywhere.
//
// What a caller may rely on:
// - Drags are measured in window pixels: a drag over the whole window width
//   moves exactly one page on every window size; dragging to the left moves
//   toward the next word. A drag during an automatic turn, or without event
//   data, is ignored.
// - `pressed` counts the pointers down (never below 0); the game's `inSwipe`
//   is true while it is above 0. A listener or relay that is disabled or
//   destroyed while pressed lets its pointers go, so the carousel never
//   stays held.
// - `storedEnergy` (pages) follows each applied drag. Each frame (Update,
//   before the game's paging step) it is clamped to +-0.08, and
//   x = energy x (1 - clamp01(8 dt)) is taken from it by 0.6 x; once no
//   pointer is down, the game's t is pushed by 4 x. The energy is dropped
//   during an automatic turn, and below 0.00001 it is 0.
// - With no game set, the listener takes the first carousel game above it.

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/PointerEvents.h"

namespace lw {

class CarouselGame;

class CarouselDragListener : public engine::Component,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler,
                             public engine::IDragHandler {
 public:
  engine::Ref<CarouselGame> game;
  int pressed = 0;
  float storedEnergy = 0;

  // Pages of carousel movement for a horizontal drag of `screenDeltaX`
  // window pixels on a window `screenWidth` pixels wide.
  static float DragPages(float screenDeltaX, float screenWidth, float spawnDistance);

  void OnPointerDown(engine::PointerEvent& event) override;
  void OnPointerUp(engine::PointerEvent& event) override;
  void OnDrag(engine::PointerEvent& event) override;
  // The per-frame fling step (Update runs it with the frame time).
  void FlingStep(float dt);
  // Every pointer let go at once.
  void ReleaseAll();

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  CarouselGame* Game();
};

class CarouselDragRelay : public engine::Component,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IDragHandler {
 public:
  // Presses handed on and not yet released.
  int holding = 0;

  void OnPointerDown(engine::PointerEvent& event) override;
  void OnPointerUp(engine::PointerEvent& event) override;
  void OnDrag(engine::PointerEvent& event) override;

 protected:
  void OnDisable() override;

 private:
  CarouselDragListener* Listener() const;
  engine::Ref<CarouselDragListener> handedTo;
};

}  // namespace lw

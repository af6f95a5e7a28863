#pragma once
// ParticleBurst: each time its object becomes active (and whenever Play is
// called) it throws out `count` particles from the middle of its rect, in
// random directions within `spread` degrees around `direction`, at speeds
// between speedMin and speedMax (canvas units per second), each in one of
// `colors`. Particles fall by `gravity`, spin, shrink from startSize to
// endSize and fade out over `lifetime` seconds of scaled game time. With a
// sprite they are drawn as that sprite, otherwise as coloured squares.
// It takes no pointer by default. Its randomness is its own, so a burst
// never changes the game's random sequence.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class ParticleBurst : public Graphic {
 public:
  ParticleBurst();
  ParticleBurst(const ParticleBurst& other);

  int count = 24;
  float lifetime = 0.8f;
  float speedMin = 300, speedMax = 800;
  float direction = 90;   // degrees, counter-clockwise from +x
  float spread = 360;     // degrees
  float gravity = -1200;  // canvas units per second squared, along y
  float startSize = 28, endSize = 4;
  float spin = 360;  // largest turn speed, degrees per second
  std::vector<Color> colors;
  std::shared_ptr<Sprite> sprite;
  bool playOnEnable = true;

  void Play();
  bool isPlaying() const { return !particles.empty(); }
  int aliveCount() const { return static_cast<int>(particles.size()); }

 protected:
  void OnEnable() override;
  void Update() override;
  void BuildMesh(Mesh& mesh) override;
  void WriteMeshKey(MeshKey& key) const override;

 private:
  struct Particle {
    Vector2 position, velocity;
    float age, angle, turn;
    Color color;
  };
  float Next();  // 0..1

  std::vector<Particle> particles;
  std::uint32_t rng;
  std::uint64_t step = 0;  // raised every update while playing
};

}  // namespace engine

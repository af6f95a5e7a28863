/*
 * Throws out a handful of coloured squares that fly, spin, change size and fade. Play fills the
 * particle list with random starts, Update moves the particles and removes expired ones, and
 * BuildMesh turns the survivors into quads. Both Play and Update raise step, which is part of the
 * mesh key, so the mesh follows the simulation and rests once the list is empty.
 */
#include "engine/ui/ParticleBurst.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
std::uint32_t NextSeed() {
  static std::uint32_t seeds = 0x9E3779B9u;
  seeds = seeds * 1664525u + 1013904223u;
  // Setting the lowest bit keeps the seed from being zero, a state the shifts and xors in Next
  // could not leave.
  return seeds | 1u;
}
}  // namespace

ParticleBurst::ParticleBurst() : rng(NextSeed()) {
  raycastTarget = false;
  colors = {Color{1.0f, 0.82f, 0.2f}, Color{0.98f, 0.45f, 0.36f}, Color{0.4f, 0.78f, 0.96f}, Color{0.55f, 0.86f, 0.42f},
            Color{0.96f, 0.6f, 0.9f}};
}

// Copies the settings but not the live particles, and takes a new seed so that a copy doesn't
// repeat the original's random sequence.
ParticleBurst::ParticleBurst(const ParticleBurst& other)
    : Graphic(other),
      count(other.count),
      lifetime(other.lifetime),
      speedMin(other.speedMin),
      speedMax(other.speedMax),
      direction(other.direction),
      spread(other.spread),
      gravity(other.gravity),
      startSize(other.startSize),
      endSize(other.endSize),
      spin(other.spin),
      colors(other.colors),
      sprite(other.sprite),
      playOnEnable(other.playOnEnable),
      rng(NextSeed()) {}

float ParticleBurst::Next() {
  rng ^= rng << 13;
  rng ^= rng >> 17;
  rng ^= rng << 5;
  // Uses the upper 24 bits, which a float holds exactly, so the result is at least 0 and below 1.
  return static_cast<float>(rng >> 8) / static_cast<float>(1u << 24);
}

void ParticleBurst::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleBurst::Play() {
  // Playing again drops whatever is still flying from the last burst.
  particles.clear();
  for (int i = 0; i < count; ++i) {
    // The spread is centred on the direction: 90 with a spread of 60 gives angles from 60 to 120
    // degrees.
    float angle = (direction + (Next() - 0.5f) * spread) * Mathf::Deg2Rad;
    float speed = speedMin + (speedMax - speedMin) * Next();
    Particle p;
    p.position = {0, 0};  // from the rect's middle
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.age = 0;
    p.angle = Next() * 360;
    // Maps the random value to -spin up to spin, so particles turn either way.
    p.turn = (Next() * 2 - 1) * spin;
    p.color = colors.empty() ? color
                             : colors[static_cast<size_t>(Next() * static_cast<float>(colors.size())) % colors.size()];
    particles.push_back(p);
  }
  ++step;
}

void ParticleBurst::Update() {
  // An empty list leaves step alone, so a finished burst costs no rebuilds. The update that
  // removes the last particle still raises it, and the mesh is then rebuilt empty.
  if (particles.empty()) return;
  const float dt = Time::deltaTime;
  for (Particle& p : particles) {
    p.age += dt;
    // Velocity changes before position, so the move uses the new speed: from rest with gravity
    // -100 and dt 0.1, the velocity becomes -10 and the particle moves by -1.
    p.velocity.y += gravity * dt;
    p.position += p.velocity * dt;
    p.angle += p.turn * dt;
  }
  std::erase_if(particles, [this](const Particle& p) { return p.age >= lifetime; });
  ++step;
}

void ParticleBurst::WriteMeshKey(MeshKey& key) const {
  // One counter stands in for the positions, ages and angles of all particles.
  key.Add(step);
  key.Add(sprite ? sprite->id() : std::uint64_t{0});
}

void ParticleBurst::BuildMesh(Mesh& mesh) {
  if (sprite && (sprite->missing() || !sprite->surface())) return;
  std::uint16_t tex = mesh.TextureIndex(sprite.get());
  const RectTransform* rt = rectTransform();
  const Vector2 origin = rt ? rt->rect().center() : Vector2{};
  for (const Particle& particle : particles) {
    // Works on a copy, since stored positions stay relative to the rect's middle; adding the
    // origin to the stored ones would pile up with each build.
    Particle p = particle;
    p.position += origin;
    // A lifetime of zero or less counts as fully aged, which avoids the division.
    float t = lifetime > 0 ? Mathf::Clamp01(p.age / lifetime) : 1;
    float half = Mathf::LerpUnclamped(startSize, endSize, t) * 0.5f;
    if (half <= 0) continue;
    Color c = p.color * color;
    // Fades slowly at first and faster towards the end: at half its life a particle keeps 0.75 of
    // its alpha, at the end 0.
    c.a *= 1 - t * t;
    Color32 c32 = Color32::From(c);
    // Both values already include half the side length; at angle 0, s is 0 and k is half, which
    // gives an upright square.
    float s = std::sin(p.angle * Mathf::Deg2Rad) * half, k = std::cos(p.angle * Mathf::Deg2Rad) * half;
    // Corners of a square turned by the particle's angle.
    Vector2 bl = p.position + Vector2{-k + s, -s - k}, tl = p.position + Vector2{-k - s, -s + k};
    Vector2 tr = p.position + Vector2{k - s, s + k}, br = p.position + Vector2{k + s, s - k};
    UIVertex v0{{bl.x, bl.y, 0}, c32, {0, 1}, tex}, v1{{tl.x, tl.y, 0}, c32, {0, 0}, tex};
    UIVertex v2{{tr.x, tr.y, 0}, c32, {1, 0}, tex}, v3{{br.x, br.y, 0}, c32, {1, 1}, tex};
    // Two triangles share the diagonal from v0 to v2. Later particles are appended after earlier
    // ones and so are drawn over them.
    mesh.vertices.insert(mesh.vertices.end(), {v0, v1, v2, v2, v3, v0});
  }
}

LW_REGISTER_COMPONENT(ParticleBurst) {
  type.Base("Graphic")
      .Field("count", &ParticleBurst::count)
      .Field("lifetime", &ParticleBurst::lifetime)
      .Field("speedMin", &ParticleBurst::speedMin)
      .Field("speedMax", &ParticleBurst::speedMax)
      .Field("direction", &ParticleBurst::direction)
      .Field("spread", &ParticleBurst::spread)
      .Field("gravity", &ParticleBurst::gravity)
      .Field("startSize", &ParticleBurst::startSize)
      .Field("endSize", &ParticleBurst::endSize)
      .Field("spin", &ParticleBurst::spin)
      .Field("colors", &ParticleBurst::colors)
      .Field("sprite", &ParticleBurst::sprite)
      .Field("playOnEnable", &ParticleBurst::playOnEnable)
      .Action("Play", &ParticleBurst::Play);
}

}  // namespace engine

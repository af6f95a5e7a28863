// Particle bursts play when their object is activated and fade away; they
// keep their randomness to themselves.
#include "engine/ui/ParticleBurst.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Random.h"
#include "engine/time/Time.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

// Drives a burst through frames of simulated time. Each test gets its burst on an object that is
// still inactive and switches it on itself.
class ParticleBurstTest : public testsupport::UiTest {
 protected:
  // The object is deactivated before the component is added, so adding the burst cannot start it.
  engine::ParticleBurst* MakeBurst() {
    engine::GameObject* o = testsupport::MakeRect("Stars", canvasObject, {});
    o->SetActive(false);
    auto* burst = o->AddComponent<engine::ParticleBurst>();
    burst->count = 12;
    burst->lifetime = 0.5f;
    return burst;
  }
  // Counts 60 frames to the second: Run(0.6f) is 36 frames, which outlasts the 0.5 s lifetime.
  void Run(float seconds) {
    for (long i = 0; i < std::lround(seconds * 60); ++i) Frame();
  }
};

TEST_F(ParticleBurstTest, EachActivationPlaysABurstThatFadesOut) {
  auto* burst = MakeBurst();
  Frame();
  EXPECT_FALSE(burst->isPlaying()) << "nothing until activated";
  burst->gameObject()->SetActive(true);
  EXPECT_EQ(burst->aliveCount(), 12);
  Frame();
  Frame();
  // Two triangles, or six vertices, for each of the 12 particles: 72 in all.
  EXPECT_EQ(burst->GetMesh().vertices.size(), 12u * 6);
  Run(0.6f);
  EXPECT_FALSE(burst->isPlaying());
  EXPECT_TRUE(burst->GetMesh().vertices.empty());
  burst->gameObject()->SetActive(false);
  burst->gameObject()->SetActive(true);
  EXPECT_EQ(burst->aliveCount(), 12) << "again on the next activation";
}

TEST_F(ParticleBurstTest, ParticlesMoveAndFadeWithGameTime) {
  auto* burst = MakeBurst();
  burst->gameObject()->SetActive(true);
  Frame();
  Frame();
  auto before = burst->GetMesh().vertices;
  engine::Time::timeScale = 0;
  // Sixty frames are twice the lifetime, so particles that aged by unscaled time would be gone by
  // now.
  Run(1);
  engine::Time::timeScale = 1;
  EXPECT_EQ(burst->aliveCount(), 12) << "paused time keeps them";
  Frame();
  auto after = burst->GetMesh().vertices;
  ASSERT_EQ(after.size(), before.size());
  EXPECT_NE(after[0].position.x, before[0].position.x);
  EXPECT_LT(after[0].color.a, before[0].color.a);
}

TEST_F(ParticleBurstTest, ABurstLeavesTheGamesRandomSequenceAlone) {
  engine::Random::InitState(42);
  float expected = engine::Random::value();
  // The same seed again rewinds the sequence, so the draw at the end must repeat the first one
  // although two bursts, one by activation and one by Play, ran in between.
  engine::Random::InitState(42);
  auto* burst = MakeBurst();
  burst->gameObject()->SetActive(true);
  burst->Play();
  Frame();
  EXPECT_EQ(engine::Random::value(), expected);
}

}  // namespace

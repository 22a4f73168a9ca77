// The breath effect on figures given by a test source: when puffs show and
// how they fade, the spawn conditions, the emitter at release, the record's
// life and the cold-weather switch.
#include <gtest/gtest.h>

#include "graphics/data/breath.h"
#include "match/core/environment.h"
#include "match/motion/motion_table.h"
#include "core/memory_area.h"

using namespace plat;

namespace {

BreathFigure g_figure;
MotionRecord g_motion;

bool test_figure(int slot, BreathFigure* out) {
  if (slot != 3) return false;
  *out = g_figure;
  return true;
}

class Breath : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    breath_free_all();
    set_breath_figure_source(test_figure);
    saved_environment_ = g_match_environment;
    g_match_environment.temperature = 0.0f;  // very cold
    g_motion = MotionRecord{};
    g_figure = BreathFigure{};
    g_figure.motion_active = g_figure.model_built = g_figure.has_morphs = true;
    g_figure.motion = &g_motion;
    g_figure.face[0] = 0.5f;  // mouth open
    D3DXMatrixTranslation(&g_figure.head, 100.0f, 0.0f, 0.0f);
    set_breath_clock(0.0f);
  }
  void TearDown() override {
    breath_free_all();
    set_breath_figure_source(nullptr);
    g_match_environment = saved_environment_;
  }
  MatchEnvironment saved_environment_;
};

}  // namespace

TEST_F(Breath, PuffsShowOneAfterAnotherAndFade) {
  BreathRecord r;
  // Puff k shows from age 5k to 5k + 40 and peaks at alpha 40 at 20 + 5k.
  for (int k = 0; k < kBreathPuffs; ++k) {
    BreathPuff p;
    const float start = 5.0f * k;
    EXPECT_FALSE(breath_puff(r, k, start - 0.5f, &p)) << k;
    EXPECT_TRUE(breath_puff(r, k, start, &p)) << k;
    EXPECT_TRUE(breath_puff(r, k, start + 20.0f, &p)) << k;
    EXPECT_EQ(p.alpha, 40) << k;
    EXPECT_EQ(p.size, 10.0f) << k;  // (20 + 5) x 0.5 capped at 10
    EXPECT_TRUE(breath_puff(r, k, start + 40.0f, &p)) << k;
    EXPECT_EQ(p.alpha, 0) << k;
    EXPECT_FALSE(breath_puff(r, k, start + 40.5f, &p)) << k;
  }
  BreathPuff p;
  ASSERT_TRUE(breath_puff(r, 4, 30.0f, &p));
  EXPECT_EQ(p.alpha, 20);
  EXPECT_EQ(p.size, 7.5f);
}

TEST_F(Breath, SpawnsAtTheMouthAndReleasesAtAge20) {
  breath_step();
  BreathRecord* r = g_breath.records[3];
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->spawn_point[0], 150.0f);  // (50, -10, 0, 1) moved by the head
  EXPECT_EQ(r->spawn_point[1], -10.0f);
  EXPECT_EQ(r->release_age, 100.0f);
  // Puff velocities: the base direction (5, 0, 0) scaled 1.0 .. 0.2, plus
  // jitter below 0.1.
  EXPECT_GE(r->velocities[0][0], 5.0f);
  EXPECT_LT(r->velocities[0][0], 5.1f);
  EXPECT_GE(r->velocities[4][0], 1.0f);
  EXPECT_LT(r->velocities[4][0], 1.1f);
  // The head moves; at age 20 the release point is taken and the emitter is
  // the anchor (the mouth at age 19) plus the drift.
  for (int t = 1; t <= 20; ++t) {
    D3DXMatrixTranslation(&g_figure.head, 100.0f + t, 0.0f, 0.0f);
    set_breath_clock(static_cast<float>(t));
    breath_step();
  }
  EXPECT_EQ(r->release_age, 20.0f);
  EXPECT_EQ(r->release_point[0], 170.0f);
  EXPECT_EQ(r->anchor[0], 169.0f);
  EXPECT_FLOAT_EQ(r->emitter[0], 169.0f + 2.0f);
  // Later the emitter moves off the anchor by the mouth's travel since spawn.
  set_breath_clock(40.0f);
  breath_step();
  EXPECT_GT(r->emitter[0], 169.0f + 4.0f);
  EXPECT_EQ(r->release_age, 20.0f);
}

TEST_F(Breath, SpawnConditions) {
  struct Case {
    const char* what;
    void (*change)();
    bool breathes;
  };
  const Case cases[] = {
      {"open face", [] {}, true},
      {"closed mouth, word 1 ignored",
       [] {
         g_figure.face[0] = 0.1f, g_figure.face[1] = 5.0f, g_figure.face[2] = 0.5f, g_figure.face[3] = 0.5f;
       },
       false},
      {"word 3 open", [] { g_figure.face[0] = 0.1f, g_figure.face[2] = 0.5f, g_figure.face[3] = 0.6f; }, true},
      {"motion byte 13 halved 2", [] { g_motion.bytes[13] = 5; }, true},
      {"motion byte 13 halved 3", [] { g_motion.bytes[13] = 6; }, false},
      {"motion byte 13 halved 23", [] { g_motion.bytes[13] = 47; }, false},
      {"motion byte 13 halved 24", [] { g_motion.bytes[13] = 48; }, true},
      {"no motion record", [] { g_figure.motion = nullptr; }, false},
      {"culled", [] { g_figure.culled = true; }, false},
      {"level of detail 1", [] { g_figure.lod = 1; }, false},
      {"model not built", [] { g_figure.model_built = false; }, false},
      {"no morph array", [] { g_figure.has_morphs = false; }, false},
      {"motion stopped", [] { g_figure.motion_active = false; }, false},
      {"mild weather", [] { g_match_environment.temperature = 10.0f; }, false},
  };
  for (const Case& c : cases) {
    SetUp();
    c.change();
    breath_step();
    EXPECT_EQ(g_breath.records[3] != nullptr, c.breathes) << c.what;
    TearDown();
  }
}

TEST_F(Breath, RecordLivesUntilItsAgeLeaves0To160) {
  breath_step();
  ASSERT_NE(g_breath.records[3], nullptr);
  // While it is mild the record is neither updated nor freed.
  g_match_environment.temperature = 10.0f;
  set_breath_clock(500.0f);
  breath_step();
  ASSERT_NE(g_breath.records[3], nullptr);
  g_match_environment.temperature = 0.0f;
  set_breath_clock(160.0f);
  breath_step();
  ASSERT_NE(g_breath.records[3], nullptr);
  set_breath_clock(161.0f);
  breath_step();
  EXPECT_EQ(g_breath.records[3], nullptr);
  // The next step spawns again; a clock that runs backwards frees it.
  breath_step();
  ASSERT_NE(g_breath.records[3], nullptr);
  set_breath_clock(100.0f);
  breath_step();
  EXPECT_EQ(g_breath.records[3], nullptr);
  breath_step();
  breath_free_all();
  EXPECT_EQ(g_breath.records[3], nullptr);
  breath_draw();  // nothing to draw, no device needed
}

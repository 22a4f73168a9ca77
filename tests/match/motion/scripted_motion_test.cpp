// Scripted motion movement: the turn rows over their windows, mirrored and
// at another rate, and the prediction of a motion's end with a stop frame
// and with a rate of 0.
#include <gtest/gtest.h>

#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/scripted_motion.h"
#include "motion_fixture.h"
#include "movement_world.h"

namespace {

MatchPlayer& scripted_figure(std::uint16_t motion, float frame, float rate, bool mirror) {
  kvtest::reset_movement_world(0);
  MatchPlayer& p = kvtest::standing_figure(5, 0.0f, 0.0f, 0);
  MotionPlayer* mp = motion_player_of(p);
  mp->motion_id = motion;
  mp->frame = frame;
  mp->rate = rate;
  mp->mirror = mirror ? 1 : 0;
  return p;
}

TEST(ScriptedMotion, TurnRowsStepAsTheirWindowsSay) {
  struct Case {
    std::uint16_t motion;
    float frame, rate;
    bool mirror;
    std::int32_t turn;
  };
  // 1008 turns toward the wanted angle over frames 44..108; 1012 turns by
  // 90 degrees over 72..124 (52 frames).
  for (const Case& c : {Case{1008, 98.0f, 1.0f, false, 0x199}, Case{1008, 98.0f, 1.0f, true, -0x199},
                        Case{1008, 108.0f, 1.0f, false, 0}, Case{1008, 44.0f, 1.0f, false, 0x1000 / 64},
                        Case{1012, 80.0f, 1.0f, false, 315}, Case{1012, 80.0f, 1.2f, false, 378},
                        Case{1012, 124.0f, 1.0f, false, 0}, Case{1012, 72.0f, 1.0f, true, -315},
                        Case{1050, 80.0f, 1.0f, false, 0}}) {
    MatchPlayer& p = scripted_figure(c.motion, c.frame, c.rate, c.mirror);
    p.facing = 0;
    p.wanted_angle = 0x1000;
    scripted_motion_step(&p);
    EXPECT_EQ(static_cast<std::int16_t>(p.facing), c.turn) << c.motion << " at " << c.frame;
  }
}

TEST(ScriptedMotion, PredictionStopsAtTheStopFrameAndPutsEverythingBack) {
  // A D row whose motion the catalogue authors long enough for its window.
  struct DRow {
    std::uint16_t id;
    int start, end, degrees;
  };
  MatchPlayer& p = scripted_figure(1012, 0.0f, 1.0f, false);
  const DRow* row = nullptr;
  static constexpr DRow kRows[] = {{1012, 72, 124, 90},    {1066, 32, 36, -90},    {1165, 0, 60, -60},
                                   {1181, 268, 280, -10}, {1401, 240, 312, 135}, {1219, 260, 300, -65},
                                   {1218, 112, 180, -135}};
  for (const DRow& r : kRows)
    if (motion_length(r.id) > r.end + 2) {
      row = &r;
      break;
    }
  ASSERT_NE(row, nullptr) << "the catalogue holds none of the turn rows' motions";
  MotionPlayer* mp = motion_player_of(p);
  set_motion(mp, row->id, 0);
  mp->rate = 1.0f;
  p.facing = 0x2000;
  const int stop = row->start + (row->end - row->start) / 2;
  const auto step = static_cast<std::int32_t>(static_cast<float>(row->degrees) * 182.04445f /
                                              static_cast<float>(row->end - row->start));
  float x = 0.0f, z = 0.0f;
  std::uint16_t facing = 0;
  predict_motion_end(&p, x, z, facing, static_cast<std::uint16_t>(stop));
  EXPECT_EQ(facing, static_cast<std::uint16_t>(0x2000 + (stop - row->start) * step));
  // Everything is put back.
  EXPECT_EQ(p.facing, 0x2000);
  EXPECT_EQ(mp->frame, 0.0f);
  EXPECT_EQ(mp->motion_id, row->id);
  EXPECT_EQ(p.x, 0.0f);
  // Played to its end the whole window is turned.
  predict_motion_end(&p, x, z, facing, 0);
  EXPECT_EQ(facing, static_cast<std::uint16_t>(0x2000 + (row->end - row->start) * step));
  // A rate of 0 never finishes: the prediction still returns.
  mp->rate = 0.0f;
  predict_motion_end(&p, x, z, facing, 0);
  EXPECT_EQ(mp->rate, 0.0f);
}

}  // namespace

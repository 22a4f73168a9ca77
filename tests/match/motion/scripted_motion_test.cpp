// Scripted motion movement: the turn rows over their windows, mirrored and
// at another rate, and the prediction of a motion's end with a stop frame
// and with a rate of 0.
#include <gtest/gtest.h>

#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"
#include "match/scenes/player_table.h"
#include "graphics/characters/motion_banks.h"
#include "core/memory_area.h"
#include "writers/demo_motions.h"

#include <cstring>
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

TEST(ScriptedMotion, TurnStepWindowsReleasesAndJumps) {
  struct Case {
    const char* what;
    std::uint16_t motion;
    float frame;
    bool mirror;
    std::int32_t turn;
  } cases[] = {
      {"1075 plus window", 1075, 30.0f, false, 100},   {"1075 minus window", 1075, 110.0f, false, -100},
      {"1075 mirrored", 1075, 30.0f, true, -100},      {"1075 between windows", 1075, 100.0f, false, 0},
      {"1078 minus below 40", 1078, 0.0f, false, -100}, {"1415 from 28", 1415, 28.0f, false, 100},
      {"1415 not at 64", 1415, 64.0f, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatchPlayer& p = scripted_figure(c.motion, c.frame, 1.0f, c.mirror);
    p.facing = 0;
    p.turn_step = 100;
    scripted_motion_step(&p);
    EXPECT_EQ(static_cast<std::int16_t>(p.facing), c.turn);
  }

  // 1263 turns by 55 degrees over 44..72, then releases the figure toward
  // its control direction while limit 1 lies ahead of the frame.
  MatchPlayer& p = scripted_figure(1263, 50.0f, 1.0f, false);
  g_player_controls.limits.limit[0] = 60.0f;
  player_entry(&p).control->slot_direction = 0x3000;
  p.facing = 0;
  p.move_speed = 2550;
  EXPECT_EQ(scripted_motion_step(&p), 1);
  EXPECT_EQ(p.facing, static_cast<std::uint16_t>(55.0f * 182.04445f / 28.0f));
  EXPECT_EQ(p.move_angle, 0x3000);
  EXPECT_EQ(p.move_speed, 2550) << "the release keeps the move speed";
  EXPECT_EQ(p.speed, motion_travel_step(1263, 50).speed_fraction * 10);
  // Past the limit the travel block runs.
  g_player_controls.limits.limit[0] = 50.0f;
  EXPECT_EQ(scripted_motion_step(&p), 0);
  EXPECT_EQ(p.move_speed, special_motion_speed(1263));
  // 1267 takes its limit from the scene's table.
  MatchPlayer& q = scripted_figure(1267, 10.0f, 1.0f, false);
  g_player_controls.limits.table[2] = 20.0f;
  g_player_controls.limits.pick = 2;
  EXPECT_EQ(scripted_motion_step(&q), 1);
  g_player_controls.limits.pick = 0;
  EXPECT_EQ(scripted_motion_step(&q), 0);

  // 1109 skips from frame 32 to 68 when the fourth state byte is 0.
  for (std::uint8_t byte : {0, 1}) {
    MatchPlayer& j = scripted_figure(1109, 0.0f, 1.0f, false);
    MotionPlayer* mp = motion_player_of(j);
    set_motion(mp, 1109, 32);
    mp->rate = 1.0f;
    j.state_bytes[3] = byte;
    scripted_motion_step(&j);
    EXPECT_EQ(static_cast<int>(mp->frame), byte == 0 ? 68 : 32);
  }
  // An unlisted id does nothing at all.
  MatchPlayer& u = scripted_figure(1400, 10.0f, 1.0f, false);
  u.speed = 77;
  u.facing = 5;
  EXPECT_EQ(scripted_motion_step(&u), 0);
  EXPECT_EQ(u.speed, 77);
  EXPECT_EQ(u.facing, 5);
}

// Loads the generated scene set of a key position into the scene-set bank.
bool load_scene_set(int position) {
  set_motion_key_table(kMotionSetKeyTable.data());
  const std::vector<std::uint8_t> bytes = writers::write_motion_set_file(position);
  void* block = heap_malloc_in(1, bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  set_motion_bank_file(5, motion_key(position));
  return motion_bank_register(5, block, static_cast<std::uint32_t>(bytes.size()));
}

TEST(ScriptedMotion, CompositeMotionsFollowTheBaseTheyStandFor) {
  // No set loaded: a composite id does not move the figure.
  MatchPlayer& p = scripted_figure(1434, 800.0f, 1.0f, false);
  p.speed = 99;
  EXPECT_EQ(scripted_motion_step(&p), 0);
  EXPECT_EQ(p.speed, 99);
  EXPECT_EQ(p.facing, 0);
  // Set 0: 1434 stands for 365, a turn of 180 degrees over 796..882.
  MatchPlayer& q = scripted_figure(1434, 800.0f, 1.0f, false);
  ASSERT_TRUE(load_scene_set(0));
  ASSERT_EQ(scene_base_motion(1434), 365);
  scripted_motion_step(&q);
  EXPECT_EQ(q.facing, static_cast<std::uint16_t>(180.0f * 182.04445f / 86.0f));
  EXPECT_EQ(q.move_speed, composite_motion_speed(1434));
  // Set 1 holds 38, a base that does not move.
  MatchPlayer& r = scripted_figure(1441, 10.0f, 1.0f, false);
  ASSERT_TRUE(load_scene_set(1));
  ASSERT_EQ(scene_base_motion(1441), 38);
  r.speed = 99;
  scripted_motion_step(&r);
  EXPECT_EQ(r.speed, 99);
  EXPECT_EQ(composite_end_frame(&r), 0);
  // The line-up turn of a composite standing for 28 begins at 180 - rate.
  for (int pos = 0; pos < kMotionKeyCount; ++pos) {
    const auto list = motion_variant_list(pos);
    if (std::find(list.begin(), list.end(), 28) == list.end()) continue;
    MatchPlayer& t = scripted_figure(0, 0.0f, 1.0f, false);
    ASSERT_TRUE(load_scene_set(pos));
    motion_player_of(t)->motion_id = pick_motion_variant(28);
    EXPECT_EQ(composite_end_frame(&t), 179);
    motion_player_of(t)->rate = 0.5f;
    EXPECT_EQ(composite_end_frame(&t), 179);
    break;
  }
  free_motion_bank(5);
}

}  // namespace


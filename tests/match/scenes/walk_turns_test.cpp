// Turn motions of the scripted walks: the turn out of a reaction motion,
// the gait turns drawn by scene part, the facing a turn aims at, and the
// walk that turns a player to a spot.
#include <set>

#include <gtest/gtest.h>

#include "core/random.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/scenes/gait_requests.h"
#include "match/scenes/scene_fields.h"
#include "match/scenes/walk_turns.h"

namespace {

struct MotionWorldCleanup {
  ~MotionWorldCleanup() { kvtest::reset_motion_world(); }
};

void reset_turn_world() {
  reset_random_streams();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  kvtest::reset_match_world(77, 0);
}

TEST(WalkTurns, TurnClassMirrorAndTheTurnOutOfAReaction) {
  const struct {
    std::uint16_t facing, wanted;
    int cls;
    std::uint8_t mirror;
  } classes[] = {
      {0, 9102, 0, 0},      {0, 9103, 1, 0},     {0, 20024, 1, 0},  {0, 20025, 2, 0},
      {9101, 0, 0, 1},      {0x8000, 0, 2, 1},   {0, 0x8000, 2, 1}, {0x1000, 0xf000, 0, 1},
  };
  for (const auto& c : classes) {
    EXPECT_EQ(turn_class(c.facing, c.wanted), c.cls) << c.facing << " " << c.wanted;
    EXPECT_EQ(turn_mirror(c.facing, c.wanted), c.mirror) << c.facing << " " << c.wanted;
  }
  const struct {
    std::uint16_t motion;
    int cls;
    bool with_mirror;
    std::int32_t speed;
    std::uint16_t turn;
  } turns[] = {
      {595, 0, true, 0, 1229},     {595, 1, false, 0, 1229},   {595, 2, true, 0, 1227},
      {596, 1, true, 0, 1228},     {596, 2, true, 0, 1226},    {596, 0, false, 0, 1309},
      {596, 2, false, 0, 1308},    {901, 0, true, 0, 1287},    {901, 2, true, 0, 1286},
      {1208, 0, true, 1664, 1211}, {1208, 0, true, 1665, 1212}, {1208, 2, true, 1664, 1209},
      {1208, 2, false, 3000, 1210}, {447, 2, true, 0, 0},      {1090, 0, true, 0, 0},
  };
  for (const auto& t : turns)
    EXPECT_EQ(turn_motion_after_reaction(t.motion, t.cls, t.with_mirror, t.speed), t.turn)
        << t.motion << " class " << t.cls << " speed " << t.speed;
}

// The draws a table row allows, over many draws, by part, gait, class and
// the speed band of gait 2; parts 3 and 4 have no medium turn and give
// none for about one small turn in five.
TEST(WalkTurns, GaitTurnsByScenePart) {
  const MotionWorldCleanup cleanup;
  reset_turn_world();
  MatchPlayer& p = kvtest::place_player(4, 0.0f, 0.0f);
  const PlayerTableEntry e = get_player(4);
  using Set = std::set<std::uint16_t>;
  const struct {
    const char* name;
    int part, gait, cls, band;
    float x;
    std::uint32_t flags;
    Set allowed;
  } rows[] = {
      {"A gait 2 mid-pitch", 1, 2, 0, 1, 0.0f, 0, {1361}},
      {"A gait 2 near the goal line", 1, 2, 1, 1, -12185.0f, 0, {1225, 1250}},
      {"A gait 2 wide", 1, 2, 2, 1, 0.0f, 0, {1249}},
      {"A gait 3 mid-pitch", 1, 3, 0, 1, 0.0f, 0, {1258, 1259, 1347}},
      {"A gait 6 with bit 5", 1, 6, 2, 1, 0.0f, 1u << 5, {1414, 1404, 1410}},
      {"A gait 6", 1, 6, 0, 1, 0.0f, 0, {1403}},
      {"part 1 list when not at walking speed", 1, 2, 0, 0, 0.0f, 0, {1233}},
      {"part 1 list gait 3 wide", 1, 3, 2, 2, 0.0f, 0, {1222, 1232, 1255, 1242}},
      {"part 1 gait 1 none", 1, 1, 0, 1, 0.0f, 0, {0}},
      {"B gait 3", 2, 3, 1, 1, 0.0f, 0, {1251, 1289}},
      {"B gaits 4-6 wide", 2, 5, 2, 1, 0.0f, 0, {1223}},
      {"part 2 gait 1 wide", 2, 1, 2, 1, 0.0f, 0, {1027, 1246, 1247}},
      {"part 2 gait 2 small", 2, 2, 0, 0, 0.0f, 0, {1238, 1297, 1298, 1299, 1300}},
      {"part 2 gait 2 medium", 2, 2, 1, 0, 0.0f, 0, {1023}},
      {"part 2 gait 4 medium", 2, 4, 1, 2, 0.0f, 0, {1233, 1224, 1239, 1285}},
      {"part 3 gait 2 medium none", 3, 2, 1, 1, 0.0f, 0, {0}},
      {"part 4 gait 5 medium none", 4, 5, 1, 0, 0.0f, 0, {0}},
      {"part 4 gait 3 wide", 4, 3, 2, 0, 0.0f, 0, {1243}},
      {"part 3 gait 2 wide", 3, 2, 2, 0, 0.0f, 0, {1274, 1240, 1243}},
      {"part 5 none", 5, 2, 0, 1, 0.0f, 0, {0}},
  };
  for (const auto& row : rows) {
    p.x = row.x;
    e.control->request.control_flags = row.flags;
    Set seen;
    for (int i = 0; i < 64; ++i) seen.insert(pick_gait_turn_motion(e, row.part, row.gait, row.cls, row.band));
    EXPECT_EQ(seen, row.allowed) << row.name;
  }
  e.control->request.control_flags = 0;
  int none = 0;
  Set seen;
  for (int i = 0; i < 1000; ++i) {
    const std::uint16_t m = pick_gait_turn_motion(e, 3, 3, 0, 1);
    seen.insert(m);
    none += m == 0;
  }
  EXPECT_EQ(seen, (Set{0, 1297, 1298, 1299, 1300}));
  EXPECT_GT(none, 140);
  EXPECT_LT(none, 260);
}

// The turns that step off aim from 1280 ahead along the move angle; the
// others keep the target facing.
TEST(WalkTurns, TurnFacingOfTheTurnsThatStepOff) {
  const MotionWorldCleanup cleanup;
  reset_turn_world();
  MatchPlayer& p = kvtest::place_player(6, 0.0f, 0.0f, 0x4000);
  p.move_angle = 0x4000;
  const PlayerTableEntry e = get_player(6);
  scene_fields::target_facing(&p) = 0x1234;
  const float tx = 2000.0f, tz = 3000.0f;
  const float ax = static_cast<float>(dir_step_x(0x4000, 1280)), az = static_cast<float>(dir_step_z(0x4000, 1280));
  for (const std::uint16_t m : {1258, 1259, 1347, 1361})
    EXPECT_EQ(turn_motion_facing(m, e, tx, tz), angle_to_point(ax, az, tx, tz)) << m;
  for (const std::uint16_t m : {1225, 1229, 1403}) EXPECT_EQ(turn_motion_facing(m, e, tx, tz), 0x1234) << m;
}

// Stepping off: below walking speed standing still gives gait 0 and a
// stand; at walking speed gait 2; the old gait waits as the pending one and
// is taken once he is at the gait's speed.
TEST(WalkTurns, StepOffRequestsAndTakesThePendingGait) {
  const MotionWorldCleanup cleanup;
  reset_turn_world();
  MatchPlayer& p = kvtest::place_player(7, 0.0f, 0.0f);
  MotionPlayer* mp = motion_player_of(p);
  ASSERT_NE(mp, nullptr);
  const PlayerTableEntry e = get_player(7);
  PlayerRequest& r = e.control->request;
  set_motion(mp, 447, 0);
  r.gait = 3;
  r.request_phase = kPhaseAtSpeed;
  p.speed = 500;
  start_gait_from_turn(e);
  EXPECT_EQ(r.gait, 0);
  EXPECT_EQ(p.speed, 0);
  EXPECT_EQ(r.pending_gait, 3);
  EXPECT_EQ(r.request_phase, kPhaseStarting);

  r.gait = 4;
  r.request_phase = kPhaseAtSpeed;
  p.speed = gait_speed(2);
  start_gait_from_turn(e);
  EXPECT_EQ(r.gait, 2);
  EXPECT_EQ(p.speed, gait_speed(2));
  EXPECT_EQ(r.pending_gait, 4);
  // At the gait's speed the step ends and the pending gait is taken.
  EXPECT_TRUE(walk_step_to_target(e));
  EXPECT_EQ(r.gait, 4);
  EXPECT_EQ(r.pending_gait, kNoGait);
  EXPECT_EQ(r.request_phase, kPhaseStarting);
}

// Already facing the spot he ends the walk on the next frame without
// moving; playing a reaction he turns out of it first and ends when the
// turn has played out, facing where it turned him; standing, he steps off
// and turns with a gait turn of his scene part.
TEST(WalkTurns, WalkToSpotEndsAtOnceOrAfterHisTurn) {
  const MotionWorldCleanup cleanup;
  reset_turn_world();
  MatchPlayer& p = kvtest::place_player(8, 1000.0f, 500.0f, 0);
  MotionPlayer* mp = motion_player_of(p);
  ASSERT_NE(mp, nullptr);
  const PlayerTableEntry e = get_player(8);
  PlayerRequest& r = e.control->request;
  set_motion(mp, 447, 0);
  r.control_flags = 1u << 4;
  scene_fields::request_work(&p) = 9;
  const float sx = 1000.0f + 3000.0f, sz = 500.0f + 100.0f;  // ahead, within 0x1000
  EXPECT_FALSE(walk_to_spot(e, sx, sz));
  EXPECT_TRUE(walk_to_spot(e, sx, sz));
  EXPECT_EQ(p.x, 1000.0f);
  EXPECT_EQ(p.z, 500.0f);
  EXPECT_EQ(r.control_flags & (1u << 4), 0u);
  EXPECT_EQ(scene_fields::request_work(&p), 0);
  EXPECT_EQ(r.step_frames, 0);

  // Out of reaction 595 with the spot behind him: the wide turn 1227.
  set_motion(mp, 595, 0);
  p.facing = 0;
  bool ended = walk_to_spot(e, 1000.0f - 3000.0f, 500.0f);
  EXPECT_FALSE(ended);
  EXPECT_EQ(mp->motion_id, 1227);
  int frames = 1;
  for (; !ended && frames < 600; ++frames) {
    advance_motion(mp);
    ended = walk_to_spot(e, 1000.0f - 3000.0f, 500.0f);
  }
  EXPECT_TRUE(ended);
  EXPECT_LT(frames, 600);
  EXPECT_EQ(p.move_angle, p.facing);

  // Standing with the spot behind him and no reaction to turn out of: a
  // part-3 walker steps off, takes his gait back and turns with a wide
  // gait turn of his part.
  e.control->scene_part = 3;
  set_motion(mp, 447, 0);
  p.facing = 0;
  p.speed = 0;
  r.gait = 2;
  r.request_phase = kPhaseAtSpeed;
  EXPECT_FALSE(walk_to_spot(e, 1000.0f - 3000.0f, 500.0f));
  EXPECT_EQ(r.gait, 2);
  EXPECT_TRUE(mp->motion_id == 1274 || mp->motion_id == 1240 || mp->motion_id == 1243) << mp->motion_id;
  EXPECT_EQ(r.step_frames, 7);
  ended = false;
  for (frames = 0; !ended && frames < 600; ++frames) {
    advance_motion(mp);
    ended = walk_to_spot(e, 1000.0f - 3000.0f, 500.0f);
  }
  EXPECT_TRUE(ended);
}

// A gait turn of a part-3 walker with the spot behind him: a wide turn from
// his part's list, started at speed / 512 while he walks slowly, mirrored by
// the side of the turn; part 6 has none. Ending a turn plays the follow-up
// of the turns that carry one into the next motion and leaves the others.
TEST(WalkTurns, GaitTurnStartsAtItsFrameAndTheFollowUpIsHeld) {
  const MotionWorldCleanup cleanup;
  reset_turn_world();
  MatchPlayer& p = kvtest::place_player(9, 0.0f, 0.0f, 0x4000);
  MotionPlayer* mp = motion_player_of(p);
  ASSERT_NE(mp, nullptr);
  const PlayerTableEntry e = get_player(9);
  e.control->scene_part = 3;
  e.control->request.gait = 2;
  // Behind him (0xc000) and a little to one side.
  const float bx = static_cast<float>(dir_step_x(0xc000, 3000)), bz = static_cast<float>(dir_step_z(0xc000, 3000));
  const float sx = static_cast<float>(dir_step_x(0xc400, 3000)), sz = static_cast<float>(dir_step_z(0xc400, 3000));
  const struct {
    std::int32_t speed;
    float tx, tz;
    int frame;
  } cases[] = {{1024, bx, bz, 2}, {1664, bx, bz, 3}, {1665, sx, sz, 0}};
  for (const auto& c : cases) {
    set_motion(mp, 447, 0);
    p.facing = 0x4000;
    p.speed = c.speed;
    ASSERT_TRUE(start_gait_turn_motion(e, c.tx, c.tz)) << c.speed;
    EXPECT_TRUE(mp->motion_id == 1274 || mp->motion_id == 1240 || mp->motion_id == 1243) << mp->motion_id;
    EXPECT_EQ(static_cast<int>(mp->frame), c.frame) << c.speed;
    EXPECT_EQ(scene_fields::target_facing(&p), angle_to_point(0.0f, 0.0f, c.tx, c.tz));
    EXPECT_EQ(mp->mirror, turn_mirror(0x4000, scene_fields::target_facing(&p))) << c.speed;
  }
  e.control->scene_part = 6;
  set_motion(mp, 447, 0);
  EXPECT_FALSE(start_gait_turn_motion(e, bx, bz));
  EXPECT_EQ(mp->motion_id, 447);

  PlayerRequest& r = e.control->request;
  r.held_motion = 0;
  set_motion(mp, 1229, 0);
  end_special_motion(e);
  EXPECT_EQ(mp->motion_id, 1229);
  EXPECT_EQ(r.held_motion, 0);
  set_motion(mp, 1413, 0);
  const std::uint16_t follow = record_follow_motion(motion_record(1413));
  end_special_motion(e);
  EXPECT_EQ(r.held_motion, follow);
  EXPECT_EQ(mp->motion_id, follow);
}

}  // namespace

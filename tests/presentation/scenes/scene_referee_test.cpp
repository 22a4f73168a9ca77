// The referee's part in the event scenes: where each slot's set-up puts
// him, the walk of the officials' scene at both scene rates, and which
// slots put him out of view again.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/characters/motion_banks.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "modes/team_records.h"
#include "core/memory_area.h"
#include "writers/demo_motions.h"
#include <cstring>
#include <vector>
#include "match/motion/motion_player.h"
#include "modes/match_sequence.h"
#include "presentation/scenes/event_scenes.h"
#include "core/random.h"
#include "match/harness/match_harness.h"

namespace {

class SceneReferee : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_match_world();
    g_sequence = SequenceState{};
    reset_event_scenes();
    reset_random_streams();
  }
  MatchPlayer& ref() { return g_match_players.slots[0]; }
  MotionPlayer& mp() { return *motion_player_of(ref()); }
};

TEST_F(SceneReferee, EachSlotStagesHimInItsPlace) {
  struct Case {
    int slot, flags;
    float x_min, x_max, z;
    std::uint16_t facing;
  };
  const Case cases[] = {
      {12, 0, 0.0f, 0.0f, -3421.6667f, 0xC000},         // the centre, facing the camera side
      {7, 1, 0.0f, 0.0f, 4364.5f, 0xC000},              // at the end of the team line
      {1, 4, -24.0f, 25.0f, 631.4f, 16380},             // between the two rows
      {1, 8 | 4, 12.0f - 23.0f + 118.3f, 12.0f + 118.3f, 531.4f, 16380},  // bit 3 places him last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot * 100 + c.flags);
    mp().active = 0;
    mp().model_visible = 0;
    scene_event_setup(c.slot, c.flags);
    EXPECT_EQ(mp().active, 1);
    EXPECT_EQ(mp().model_visible, 1);
    EXPECT_GE(ref().x, c.x_min);
    EXPECT_LE(ref().x, c.x_max);
    EXPECT_FLOAT_EQ(ref().z, c.z);
    EXPECT_EQ(ref().facing, c.facing);
  }
  // Slot 1 without a place for him: out of view.
  scene_event_setup(1, 1);
  EXPECT_EQ(mp().model_visible, 0);
}

// The officials' scene: he walks from the corner's diagonal along his
// facing, the same ground each second at the full and the half rate.
TEST_F(SceneReferee, TheOfficialsWalkCoversTheSameGroundAtBothRates) {
  float travelled[2] = {};
  for (int half = 0; half < 2; ++half) {
    g_sequence.flags = half ? seqflag::kHalfWindow : 0;
    scene_event_setup(4, 1);
    const OfficialSpot b = official_spot_b(0);
    EXPECT_FLOAT_EQ(ref().x, b.x);
    EXPECT_FLOAT_EQ(ref().z, b.z);
    EXPECT_EQ(ref().facing, 5504);
    EXPECT_EQ(ref().speed, half ? 3008 : 1504);
    const int frames = half ? 30 : 60;  // one second
    for (int i = 0; i < frames; ++i) update_scene_figures();
    travelled[half] = std::hypot(ref().x - b.x, ref().z - b.z);
  }
  EXPECT_GT(travelled[0], 200.0f);
  EXPECT_NEAR(travelled[0], travelled[1], 2.0f);
  // Put out of view at the scene's end, he keeps no speed for the match.
  scene_referee_hide(4);
  EXPECT_EQ(ref().speed, 0);
  // End-on staging: spot A on the halfway line; without the officials' bit
  // he stands there.
  g_sequence.flags = seqflag::kDaylight;
  scene_event_setup(4, 0);
  EXPECT_FLOAT_EQ(ref().x, 128.0f);
  EXPECT_FLOAT_EQ(ref().z, 8441.0f);
  update_scene_figures();
  EXPECT_FLOAT_EQ(ref().x, 128.0f);
}

TEST_F(SceneReferee, OnlyTheSlotsThatStageHimPutHimOutOfView) {
  for (int slot = 1; slot <= 16; ++slot) {
    mp().active = 1;
    mp().model_visible = 1;
    scene_referee_hide(slot);
    const bool hides = slot == 1 || slot == 4 || slot == 7 || slot == 12 || slot == 14 || slot == 16;
    EXPECT_EQ(mp().model_visible, hides ? 0 : 1) << slot;
  }
}

// The kick-off takers' scene puts the two side-0 players of highest role at
// the centre spot in their rows (codes 29 and 30 passed over) and shows
// seven players a side.
TEST_F(SceneReferee, TheKickOffTakersAreTheSideZeroPlayersOfHighestRole) {
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = static_cast<std::uint8_t>(id % 8);
  g_match_players.slots[7].role = 29;  // passed over
  g_match_players.slots[4].role = 20;
  g_match_players.slots[9].role = 20;  // equal to 4: the earlier slot first
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 11; ++i) {
      const std::uint8_t slot = static_cast<std::uint8_t>(i);
      g_team_data.sheets[side].line_up[static_cast<std::size_t>(i)] = slot;
      g_team_data.squads[side][slot].on_sheet = 1;
      g_team_data.squads[side][slot].absent = 0;
    }
  // The line-up order presents the two highest roles second and third.
  const std::uint8_t cast0[11] = {1, 4, 9, 2, 3, 5, 6, 7, 8, 10, 11};
  for (int i = 0; i < 11; ++i) {
    g_sequence.lineup[0][i] = cast0[i];
    g_sequence.lineup[1][i] = static_cast<std::uint8_t>(12 + i);
  }
  reset_scene_players();  // as the scene's gate does
  scene_script_setup(16, 27, 0);
  EXPECT_FLOAT_EQ(g_match_players.slots[4].x, -101.5f);
  EXPECT_FLOAT_EQ(g_match_players.slots[4].z, -28.5f);
  EXPECT_FLOAT_EQ(g_match_players.slots[9].x, 0.0f);
  EXPECT_FLOAT_EQ(g_match_players.slots[9].z, -400.0f);
  EXPECT_EQ(g_match_players.slots[9].facing, 57330);
  int shown[2] = {};
  for (int id = 1; id <= 22; ++id) shown[id > 11] += motion_player_of(g_match_players.slots[id])->model_visible;
  EXPECT_EQ(shown[0], 7);
  EXPECT_EQ(shown[1], 7);
}

TEST(ScenePickWeighted, ZeroWeightsAreNeverDrawn) {
  const std::uint8_t weights[] = {20, 20, 15, 15, 0, 0, 15, 100};
  const MotionId values[] = {1, 2, 3, 4, 5, 6, 7, 8};
  reset_random_streams();
  int seen[9] = {};
  for (int i = 0; i < 2000; ++i) ++seen[pick_weighted(weights, values, 8)];
  EXPECT_EQ(seen[5], 0);
  EXPECT_EQ(seen[6], 0);
  EXPECT_EQ(seen[8], 0) << "a weight of 100 ends the list";
  EXPECT_GT(seen[0], 0) << "draws past the last weight give none";
  for (int v : {1, 2, 3, 4, 7}) EXPECT_GT(seen[v], 0) << v;
}

// The scene motions loop in the windows of the file in bank slot 5, and a
// script's motion takes the file's rate.
TEST_F(SceneReferee, SceneMotionsLoopInTheirFilesWindowsAndTakeTheirRates) {
  MotionBankSlot& bank = g_motion_banks.slots[5];
  const MotionBankSlot kept = bank;
  static std::uint8_t placeholder;
  bank.data = &placeholder;  // the file counts as loaded; no motion is read from it
  auto with_file = [&](FileId file) { bank.file = file; };
  MatchPlayer& p = g_match_players.slots[3];
  MotionPlayer& m = *motion_player_of(p);
  struct Case {
    FileId file;
    MotionId motion;
    float frame, after;
  };
  const Case cases[] = {
      {65702, 1437, 64.0f, 0.0f},     {65702, 1437, 200.0f, 154.0f}, {65702, 1437, 120.0f, 120.0f},
      {65702, 1434, 70.0f, 0.0f},     {65702, 1442, 93.0f, 93.0f},   {65702, 1442, 94.0f, 30.0f},
      {65709, 1443, 168.0f, 18.0f},   {65709, 1447, 262.0f, 0.0f},   {65707, 1448, 270.0f, 30.0f},
      {65697, 1446, 270.0f, 30.0f},   {65705, 1457, 310.0f, 20.0f},  {65705, 1457, 309.0f, 309.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " motion " << c.motion << " frame " << c.frame);
    with_file(c.file);
    m = MotionPlayer{};
    m.motion_id = c.motion;
    m.rate = 1.0f;
    m.frame = c.frame;
    loop_scene_motion(&p);
    EXPECT_FLOAT_EQ(m.frame, c.after);
    EXPECT_EQ(m.motion_id, c.motion);
  }
  // The stands' files keep the figures on the ground.
  with_file(65699);
  p.y = -40.0f;
  m = MotionPlayer{};
  m.motion_id = 1434;
  m.frame = 10.0f;
  m.rate = 1.0f;
  loop_scene_motion(&p);
  EXPECT_EQ(p.y, 0.0f);

  // Rates: half rate doubles; file 65700 slows its first motions; file
  // 65709 draws for every motion and slows some by 0.3 + 0.1 r.
  auto rate_of = [&](FileId file, MotionId motion, bool half) {
    with_file(file);
    g_sequence.flags = half ? seqflag::kHalfWindow : 0;
    m = MotionPlayer{};
    m.motion_id = motion;
    m.rate = 1.0f;
    scale_scene_motion_rate(&m);
    return m.rate;
  };
  EXPECT_FLOAT_EQ(rate_of(65702, 1434, true), 2.0f);
  EXPECT_FLOAT_EQ(rate_of(65700, 1434, false), 0.35f);
  EXPECT_FLOAT_EQ(rate_of(65700, 1445, false), 1.0f);
  EXPECT_FLOAT_EQ(rate_of(65701, 1455, true), 1.0f);
  EXPECT_FLOAT_EQ(rate_of(65706, 1440, false), 0.8f);
  reset_random_streams();
  const int first = random_below(3);
  random_below(3);
  const int third = random_below(3);
  reset_random_streams();
  EXPECT_NEAR(rate_of(65709, 1438, false), 0.3f + 0.1f * static_cast<float>(first), 1e-6f);
  EXPECT_FLOAT_EQ(rate_of(65709, 1440, false), 1.0f) << "drawn, not slowed";
  EXPECT_NEAR(rate_of(65709, 1447, false), 0.3f + 0.1f * static_cast<float>(third), 1e-6f);
  g_sequence.flags = 0;
  bank = kept;
}

// The ring of one side (slot 10) and the group of both (slot 14): each
// present player on his table row, at its place, facing and motion.
TEST_F(SceneReferee, RingAndGroupTablesPoseTheirPlayers) {
  // The scene motions, as a scene's motion file brings them.
  const std::vector<std::uint8_t> bank = writers::write_catalogue_bank(1434, 48);
  init_memory_areas();
  switch_current_area(1);
  void* block = heap_malloc_in(1, bank.size());
  std::memcpy(block, bank.data(), bank.size());
  ASSERT_TRUE(motion_bank_register(5, block, static_cast<std::uint32_t>(bank.size())));
  struct Case {
    TeamId team;
    MotionId first_motion;
  };
  for (const Case& c : {Case{53, 1434}, Case{52, 1445}}) {
    SCOPED_TRACE(c.team);
    match_team_ids()[1] = c.team;
    reset_scene_players();
    scene_script_setup(10, 2, 0);
    const MatchPlayer& first = g_match_players.slots[12];  // side 1, first present
    EXPECT_EQ(motion_player_of(first)->motion_id, c.first_motion);
    EXPECT_EQ(motion_player_of(g_match_players.slots[22])->motion_id, c.first_motion + 10);
    EXPECT_EQ(motion_player_of(g_match_players.slots[1])->active, 0) << "side 0 is not in side 1's ring";
  }
  // Table 1 row 0: (0.212, -2.623) m from (1280, 2304), -5 degrees turned
  // by -90: 265 degrees.
  const MatchPlayer& p = g_match_players.slots[12];
  EXPECT_FLOAT_EQ(p.x, 1280.0f + 21.2f);
  EXPECT_FLOAT_EQ(p.z, 2304.0f - 262.3f);
  EXPECT_EQ(p.facing, 265 * 182);
  EXPECT_EQ(motion_player_of(ref())->model_visible, 0) << "the referee is not in the ring";

  // The group of p2 2: six of side 0, then seven of side 1.
  reset_scene_players();
  scene_script_setup(14, 0, 2);
  int shown[2] = {};
  for (int id = 1; id <= 22; ++id) shown[id > 11] += motion_player_of(g_match_players.slots[id])->active;
  EXPECT_EQ(shown[0], 6);
  EXPECT_EQ(shown[1], 7);
  const MatchPlayer& lead = g_match_players.slots[1];
  EXPECT_FLOAT_EQ(lead.x, 0.0f);
  EXPECT_FLOAT_EQ(lead.z, 5819.3335f);
  EXPECT_EQ(lead.facing, 270 * 182);
  const MatchPlayer& back = g_match_players.slots[12];  // row 6: (2.318, 2.872), 180 degrees
  EXPECT_FLOAT_EQ(back.x, 231.8f);
  EXPECT_FLOAT_EQ(back.z, 287.2f + 5819.3335f);
  EXPECT_EQ(back.facing, 180 * 182);
  EXPECT_EQ(motion_player_of(back)->motion_id, 1440);
  free_motion_bank(5);
}

// The team lines: the club line (slot 7) with its fixed motions along the
// line, and the line with a player stepping out (slot 8), which with a
// player missing still sends the last present player out.
TEST_F(SceneReferee, TeamLinesPlaceTheirPlayersAndStepOneOut) {
  const std::vector<std::uint8_t> bank = writers::write_catalogue_bank(1434, 48);
  init_memory_areas();
  switch_current_area(1);
  void* block = heap_malloc_in(1, bank.size());
  std::memcpy(block, bank.data(), bank.size());
  ASSERT_TRUE(motion_bank_register(5, block, static_cast<std::uint32_t>(bank.size())));
  reset_scene_players();
  scene_script_setup(7, 1, 0);
  const MotionId club_line[3] = {1456, 1438, 1459};
  for (int j = 0; j < 3; ++j) {
    const MatchPlayer& p = g_match_players.slots[1 + j];
    EXPECT_EQ(motion_player_of(p)->motion_id, club_line[j]) << j;
    EXPECT_GE(p.x, -208.0f * static_cast<float>(j) - 512.0f) << j;
    EXPECT_LE(p.x, -208.0f * static_cast<float>(j) - 512.0f + 7.0f) << j;
    EXPECT_LE(std::fabs(p.z - 4364.5f), 7.0f) << j;
    EXPECT_EQ(p.facing, 0xC000) << j;
  }
  EXPECT_EQ(motion_player_of(g_match_players.slots[12])->active, 0) << "side 1 is not in side 0's line";

  // Slot 8, p2 0, player 5 of side 0 absent: the others shift one place on.
  g_team_data.squads[0][4].absent = 1;
  reset_scene_players();
  scene_script_setup(8, 1, 0);
  const MatchPlayer& first = g_match_players.slots[1];
  EXPECT_FLOAT_EQ(first.x, -(256.0f + 512.0f)) << "the first present player takes place 1";
  const MatchPlayer& last = g_match_players.slots[11];
  EXPECT_FLOAT_EQ(last.x, -(2560.0f + 512.0f) + 272.0f);
  EXPECT_FLOAT_EQ(last.z, 4364.5f + 400.0f);
  EXPECT_EQ(last.facing, 26030);
  EXPECT_EQ(motion_player_of(last)->motion_id, 1435);
  EXPECT_EQ(motion_player_of(last)->mirror, 1);
  EXPECT_EQ(motion_player_of(g_match_players.slots[5])->active, 0) << "absent";
  g_team_data.squads[0][4].absent = 0;

  // p2 2: the one stepping out is held at the start of 1434 on his spot
  // while the side's counter, growing by his frame steps, stays below 170.
  reset_scene_players();
  scene_script_setup(8, 1, 2);
  MatchPlayer& out = g_match_players.slots[11];
  EXPECT_EQ(motion_player_of(out)->motion_id, 1434);
  const float spot_x = out.x;
  out.x += 50.0f;
  motion_player_of(out)->frame = 2.0f;  // a frame's step on
  scene_script_update(8, 1, 2);
  EXPECT_FLOAT_EQ(out.x, spot_x);
  EXPECT_EQ(g_event_scenes.line_steps[0], 2);
  EXPECT_FLOAT_EQ(motion_player_of(out)->frame, 0.0f);
  free_motion_bank(5);
}

// The featured player (slot 13) at the end of the line with his two
// neighbours beside him; the last of a side has one; the poses loop.
TEST_F(SceneReferee, TheFeaturedPlayerStandsBetweenHisNeighbours) {
  const std::vector<std::uint8_t> bank = writers::write_catalogue_bank(1434, 48);
  init_memory_areas();
  switch_current_area(1);
  void* block = heap_malloc_in(1, bank.size());
  std::memcpy(block, bank.data(), bank.size());
  ASSERT_TRUE(motion_bank_register(5, block, static_cast<std::uint32_t>(bank.size())));
  auto shown = [](int id) { return motion_player_of(g_match_players.slots[id])->active != 0; };
  g_event_scenes.chosen_player = 5;
  scene_script_setup(13, 1, 2);
  const MatchPlayer& him = g_match_players.slots[5];
  EXPECT_FLOAT_EQ(him.x, -4488.3335f);
  EXPECT_FLOAT_EQ(him.z, 4364.5f);
  EXPECT_GE(motion_player_of(him)->motion_id, 1442);
  EXPECT_LE(motion_player_of(him)->motion_id, 1445);
  EXPECT_FLOAT_EQ(g_match_players.slots[6].x, -4488.3335f - 208.0f);
  EXPECT_FLOAT_EQ(g_match_players.slots[4].x, -4488.3335f + 208.0f);
  int others = 0;
  for (int id = 0; id <= 22; ++id) others += id != 4 && id != 5 && id != 6 && shown(id);
  EXPECT_EQ(others, 0);
  // The last of side 1 has his neighbour on one side only.
  g_event_scenes.chosen_player = 22;
  scene_script_setup(13, 1, 2);
  EXPECT_FLOAT_EQ(g_match_players.slots[22].x, 4488.3335f);
  EXPECT_FLOAT_EQ(g_match_players.slots[21].x, 4488.3335f + 208.0f);
  EXPECT_FALSE(shown(20));
  EXPECT_FALSE(shown(11));
  // p2 1: he alone, on a pose of the first six or seven, or jogging.
  g_event_scenes.chosen_player = 3;
  scene_script_setup(13, 1, 1);
  const MotionId m = motion_player_of(g_match_players.slots[3])->motion_id;
  EXPECT_TRUE(m == 908 || (m >= 1434 && m <= 1440)) << m;
  EXPECT_FALSE(shown(2));
  EXPECT_FALSE(shown(4));
  // A pose loops in its window: 1443 at frame 310 goes back to 20.
  MotionPlayer& mp = *motion_player_of(g_match_players.slots[3]);
  set_motion(&mp, 1443, 0);
  mp.active = 1;
  mp.frame = 310.0f;
  scene_script_update(13, 1, 2);
  EXPECT_FLOAT_EQ(mp.frame, 20.0f);
  g_event_scenes.chosen_player = 0;
  free_motion_bank(5);
}

}  // namespace

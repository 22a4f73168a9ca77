// The referee's part in the event scenes: where each slot's set-up puts
// him, the walk of the officials' scene at both scene rates, and which
// slots put him out of view again; and the three scene officials beside him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphics/characters/motion_banks.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "modes/team_records.h"
#include "modes/team_styles.h"
#include "core/memory_area.h"
#include "writers/demo_motions.h"
#include <cstring>
#include <vector>
#include "match/motion/motion_player.h"
#include "modes/match_sequence.h"
#include "presentation/scenes/event_scenes.h"
#include "presentation/scenes/scene_officials.h"
#include "graphics/characters/character_model.h"
#include "match/scenes/scene_script_figures.h"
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
  // The scene motions 1434 on, in bank slot 5, as a scene's motion file
  // brings them.
  static bool register_scene_motions() {
    const std::vector<std::uint8_t> bank = writers::write_catalogue_bank(1434, 48);
    init_memory_areas();
    switch_current_area(1);
    void* block = heap_malloc_in(1, bank.size());
    std::memcpy(block, bank.data(), bank.size());
    return motion_bank_register(5, block, static_cast<std::uint32_t>(bank.size()));
  }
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

  // With no roles (before the match, or after a walk-out has marked and
  // cleared them) the first slots after the keeper take the kick-off; the
  // keeper, highest only by his slot, stays in his goal.
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].role = 0;
  reset_scene_players();
  scene_script_setup(16, 27, 0);
  EXPECT_FLOAT_EQ(g_match_players.slots[2].x, -101.5f);
  EXPECT_FLOAT_EQ(g_match_players.slots[3].z, -400.0f);
  EXPECT_LT(g_match_players.slots[1].x, -10000.0f) << "the keeper at his goal";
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
  ASSERT_TRUE(register_scene_motions());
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

// The team rows of slot 9 by their file: each place's motion, the mirrored
// places, the slow rate of the first two files, 65700's own offsets, and a
// keeper who does not lead the cast swapped into the front row's middle.
TEST_F(SceneReferee, TeamRowsPoseEachPlaceByTheScenesFile) {
  ASSERT_TRUE(register_scene_motions());
  auto cast = [](int side, int q) -> MatchPlayer& { return g_match_players.slots[g_sequence.lineup[side][q]]; };
  auto motion = [](const MatchPlayer& p) { return motion_player_of(p)->motion_id; };
  auto mirror = [](const MatchPlayer& p) { return motion_player_of(p)->mirror; };
  for (int side = 0; side < 2; ++side)
    for (int q = 0; q < 11; ++q) g_sequence.lineup[side][q] = static_cast<std::uint8_t>(side * 11 + q + 1);
  // Side 0's keeper stands sixth in the cast.
  g_sequence.lineup[0][0] = 7;
  g_sequence.lineup[0][6] = 1;

  set_motion_bank_file(5, 65698);
  g_event_scenes.motion_file = 65698;
  reset_scene_players();
  scene_script_setup(9, 1, 0);
  EXPECT_EQ(g_sequence.lineup[0][4], 1) << "the keeper in the front row's middle";
  EXPECT_EQ(g_sequence.lineup[0][6], 5);
  EXPECT_EQ(motion(cast(0, 0)), 1435);
  EXPECT_EQ(motion(cast(0, 5)), 1443);
  EXPECT_EQ(mirror(cast(0, 0)), 0);
  EXPECT_EQ(mirror(cast(0, 9)), 1) << "the back row's last two turn the other way";
  EXPECT_EQ(mirror(cast(0, 10)), 1);
  EXPECT_FLOAT_EQ(cast(0, 0).z, 2176.0f);
  EXPECT_FLOAT_EQ(cast(0, 7).z, 2432.0f);
  EXPECT_FLOAT_EQ(cast(0, 0).x, -1280.0f) << "on the row's spot: his motion walks him to his place";
  EXPECT_FLOAT_EQ(cast(0, 10).x, -1280.0f);
  EXPECT_EQ(cast(0, 0).facing, 0xC000);
  EXPECT_EQ(motion_player_of(g_match_players.slots[12])->active, 0) << "side 1 is not in side 0's rows";
  EXPECT_EQ(motion_player_of(ref())->model_visible, 0);
  const float slow = motion_player_of(cast(0, 0))->rate;

  // File 65700, side 1: every place mirrored at its motion's own offset
  // (1435: 2.97, -1.764 m) from (1280, 2176), at the motion's own rate.
  set_motion_bank_file(5, 65700);
  g_event_scenes.motion_file = 65700;
  reset_scene_players();
  scene_script_setup(9, 2, 0);
  const MatchPlayer& first = cast(1, 0);
  EXPECT_EQ(motion(first), 1435);
  EXPECT_EQ(mirror(first), 1);
  EXPECT_FLOAT_EQ(first.x, 1280.0f - 297.0f);
  EXPECT_FLOAT_EQ(first.z, 2176.0f - 176.4f);
  EXPECT_EQ(motion(cast(1, 10)), 1444);
  EXPECT_FLOAT_EQ(cast(1, 10).x, 1280.0f + 406.1f);
  EXPECT_NEAR(motion_player_of(first)->rate * 0.34f, slow * 0.35f, 1e-4f) << "0.35 of the file, not 0.34 of the rows";
  free_motion_bank(5);
}

// The team lines: the club line (slot 7) with its fixed motions along the
// line, and the line with a player stepping out (slot 8), which with a
// player missing still sends the last present player out.
TEST_F(SceneReferee, TeamLinesPlaceTheirPlayersAndStepOneOut) {
  ASSERT_TRUE(register_scene_motions());
  match_team_ids()[0] = 64;  // a club: style 7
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

// A national team lines up in its own style: its motions, spacing and
// facing, the motion file and the shot of its line, and the file of its
// rows; the edited national teams take team 16's word.
TEST_F(SceneReferee, NationalTeamsLineUpInTheirStyle) {
  ASSERT_TRUE(register_scene_motions());
  // Every word has weights or a fixed line for its style and sub-style, and
  // a row kind with a file.
  for (TeamId id = 0; id < kStyledTeams; ++id) {
    SCOPED_TRACE(id);
    const TeamStyleWord w = team_style_word(id);
    const int style = team_style(w), sub = team_sub_style(w);
    EXPECT_LE(style, 6);
    EXPECT_LE(team_row_kind(w), 3);
    if (style == 0) {
      EXPECT_LE(sub, 4);
    } else if (style == 3) {
      EXPECT_TRUE(sub == 2 || sub == 3);
    } else if (style == 4 || style == 5) {
      EXPECT_TRUE(sub == 0 || sub == 2 || sub == 3);
    } else if (style == 6) {
      EXPECT_EQ(sub, 5);
    }
  }
  EXPECT_EQ(team_style_word(kSpecialNationalIdA), team_style_word(16));
  EXPECT_EQ(team_style_word(64), kClubStyleWord);

  struct Case {
    TeamId team;
    float spacing;
    std::uint16_t facing;
    MotionId first;  // 0: drawn
    FileId file;
    int shot;
  };
  const Case cases[] = {
      {4, 144.0f, 0xC000, 1453, 65705, 46},   // style 2: fixed, the first mirrored
      {0, 192.0f, 50232, 1444, 65705, 48},    // style 3, sub 3
      {5, 176.0f, 0xC000, 0, 65697, 42},      // style 0, sub 1: the first eight of its list
      {1, 176.0f, 40950, 0, 65697, 58},       // style 1, the turned line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.team);
    match_team_ids()[0] = c.team;
    reset_random_streams();
    int p2 = 0;
    EXPECT_EQ(scene_motion_file(7, 1, &p2), c.file);
    reset_scene_players();
    scene_script_setup(7, 1, 0);
    MotionId previous = 0;
    for (int j = 0; j < 11; ++j) {
      const MatchPlayer& p = g_match_players.slots[1 + j];
      const MotionId m = motion_player_of(p)->motion_id;
      EXPECT_NEAR(p.x, -c.spacing * static_cast<float>(j) - 512.0f, 8.0f) << j;
      EXPECT_EQ(p.facing, c.facing) << j;
      if (c.team == 5) {
        const MotionId sub1[8] = {1436, 1440, 1444, 1448, 1437, 1441, 1445, 1449};
        EXPECT_NE(std::find(sub1, sub1 + 8, m), sub1 + 8) << j;
        EXPECT_NE(m, previous) << "never the motion of the player before";
      }
      previous = m;
    }
    if (c.first) {
      EXPECT_EQ(motion_player_of(g_match_players.slots[1])->motion_id, c.first);
      EXPECT_EQ(motion_player_of(g_match_players.slots[1])->mirror, 1);
      EXPECT_EQ(motion_player_of(g_match_players.slots[2])->mirror, 0);
    }
    g_sequence.params[0] = 1;
    g_sequence.list[0].id = 10;
    g_sequence.count = 1;
    g_sequence.kind = 7;
    EXPECT_EQ(first_scene_shot(7), c.shot);
  }
  // The rows' file by the row kind: team 3 kind 3, team 5 kind 1.
  int p2 = 0;
  match_team_ids()[0] = 3;
  EXPECT_EQ(scene_motion_file(9, 1, &p2), 65700u);
  match_team_ids()[0] = 5;
  EXPECT_EQ(scene_motion_file(9, 1, &p2), 65699u);
  free_motion_bank(5);
}

// The featured player (slot 13) at the end of the line with his two
// neighbours beside him; the last of a side has one; the poses loop.
TEST_F(SceneReferee, TheFeaturedPlayerStandsBetweenHisNeighbours) {
  ASSERT_TRUE(register_scene_motions());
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

namespace {

// The three scene officials beside the referee, on models standing in for
// the built ones: the officials' scene puts each on his own spot and walks
// him the same ground a second at both rates when the item asks for them
// (p1 bit 1) and they are built; the referee pairs stand the first
// assistant beside him; putting the referee out of view puts them out of
// view too, and the release takes their models.
class SceneOfficials : public SceneReferee {
 protected:
  void SetUp() override {
    SceneReferee::SetUp();
    set_motion_bank_file(5, kWalkOutFile);
    ASSERT_TRUE(register_scene_motions());
  }
  void TearDown() override {
    release_scene_officials();
    reset_motion_banks();
  }
  static void build() {
    for (int n = 0; n < kSceneOfficials; ++n) {
      charmodel_create(kSceneScriptModelBase + n);
      open_scene_script(n);
    }
    g_sequence.flags |= seqflag::kOfficialsBuilt;
  }
  static constexpr FileId kWalkOutFile = 0x100A6;  // 65702
};

TEST_F(SceneOfficials, TheyWalkFromTheirSpotsOnlyWhenAskedForAndBuilt) {
  // Not built: the referee walks alone.
  scene_event_setup(4, 3);
  for (const SceneOfficialState& o : g_scene_officials.officials) EXPECT_EQ(o.active, 0);
  build();
  // Built, but the item does not ask for them.
  scene_event_setup(4, 1);
  for (const SceneOfficialState& o : g_scene_officials.officials) EXPECT_EQ(o.active, 0);
  float travelled[2][kSceneOfficials] = {};
  for (int half = 0; half < 2; ++half) {
    SCOPED_TRACE(half);
    g_sequence.flags = seqflag::kOfficialsBuilt | seqflag::kDaylight | (half ? seqflag::kHalfWindow : 0);
    scene_event_setup(4, 3);
    for (int n = 0; n < kSceneOfficials; ++n) {
      const SceneScriptFigure* e = situation_script_entry(n);
      const OfficialSpot a = official_spot_a(n + 1);
      EXPECT_EQ(g_scene_officials.officials[n].active, 1);
      EXPECT_FLOAT_EQ(e->x, a.x);
      EXPECT_FLOAT_EQ(e->z, a.z);
      EXPECT_EQ(e->heading, a.facing);
      EXPECT_EQ(e->motion, 1434);
      EXPECT_EQ(e->model->visible, 1);
    }
    for (int i = 0; i < (half ? 30 : 60); ++i) update_scene_figures();
    for (int n = 0; n < kSceneOfficials; ++n) {
      const OfficialSpot a = official_spot_a(n + 1);
      travelled[half][n] = std::hypot(situation_script_entry(n)->x - a.x, situation_script_entry(n)->z - a.z);
    }
  }
  for (int n = 0; n < kSceneOfficials; ++n) {
    EXPECT_GT(travelled[0][n], 100.0f) << n;
    EXPECT_NEAR(travelled[0][n], travelled[1][n], 0.05f * travelled[0][n]) << n;
  }
  // Out of view with the referee.
  scene_referee_hide(4);
  for (int n = 0; n < kSceneOfficials; ++n) {
    const SceneScriptFigure* e = situation_script_entry(n);
    EXPECT_EQ(g_scene_officials.officials[n].active, 0);
    EXPECT_EQ(e->model->visible, 0);
    EXPECT_FLOAT_EQ(e->model->position[1], -50000.0f);
  }
  // The referee pairs: the first assistant stands beside him.
  g_sequence.flags = seqflag::kOfficialsBuilt;
  scene_event_setup(1, 8 | 4);
  const SceneScriptFigure* e = situation_script_entry(1);
  EXPECT_EQ(g_scene_officials.officials[1].active, 1);
  EXPECT_EQ(g_scene_officials.officials[0].active, 0);
  EXPECT_EQ(e->motion, 1445);
  EXPECT_FLOAT_EQ(e->frame, 16.0f);
  EXPECT_GE(e->x, 12.0f - 23.0f - 125.9f);
  EXPECT_LE(e->x, 12.0f - 125.9f);
  EXPECT_FLOAT_EQ(e->z, 531.4f);
  EXPECT_FLOAT_EQ(e->rate, g_motion_table.base_rate * 0.5f);
  // Released, their models go.
  release_scene_officials();
  EXPECT_FALSE(scene_officials_built());
  for (int n = 0; n < kSceneOfficials; ++n) {
    EXPECT_EQ(charmodel_of(kSceneScriptModelBase + n), nullptr);
    EXPECT_EQ(situation_script_entry(n)->open, 0);
  }
}

}  // namespace

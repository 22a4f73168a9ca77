// The scene scripts of the last scenes before the kick-off and of the walk
// to the spots, at both simulation rates: where each script puts the
// players (their formation spots, none inside the centre circle, the
// groups of the kick-off scenes by motion file, the takers at the centre
// spot), which cast entries the groups take, and that the walkers reach
// their spots and stand in the time of their scene.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/random.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/restart_places.h"
#include "modes/match_sequence.h"
#include "presentation/scenes/event_scenes.h"
#include "core/memory_area.h"
#include "graphics/characters/motion_banks.h"
#include "presentation/match_camera.h"
#include "writers/demo_motions.h"
#include "writers/scene_shot_writer.h"

namespace {

constexpr float kCircle = 2408.0f;

MatchPlayer& fig(int id) { return g_match_players.slots[id]; }
MotionPlayer& mp_of(int id) { return *motion_player_of(fig(id)); }
bool shown(int id) { return mp_of(id).active && mp_of(id).model_visible; }
float from_centre(int id) { return std::hypot(fig(id).x, fig(id).z); }

// The motions of the scenes: the base banks and, in bank slot 5, a scene
// motion file as a scene brings it.
void register_scene_file(FileId file, const std::vector<std::uint8_t>& bytes) {
  void* block = heap_malloc_in(1, bytes.size());
  std::memcpy(block, bytes.data(), bytes.size());
  ASSERT_TRUE(motion_bank_register(kSceneMotionBankSlot, block, static_cast<std::uint32_t>(bytes.size())));
  set_motion_bank_file(kSceneMotionBankSlot, file);
}

// Rate kind 0 plays at 60 Hz, 1 at 50 Hz.
class SceneScripts : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    register_scene_file(65713, writers::write_catalogue_bank(1434, 48));
    kvtest::reset_match_world(12345, GetParam());
    g_sequence = SequenceState{};
    reset_event_scenes();
    reset_random_streams();
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < 11; ++i) {
        const std::uint8_t slot = static_cast<std::uint8_t>(i);
        g_team_data.sheets[side].line_up[static_cast<std::size_t>(i)] = slot;
        g_team_data.squads[side][slot].on_sheet = 1;
        g_team_data.squads[side][slot].absent = 0;
        const int id = side * 11 + i + 1;
        g_sequence.lineup[side][i] = static_cast<std::uint8_t>(id);
        fig(id).side = static_cast<std::uint8_t>(side);
        fig(id).team = static_cast<std::uint8_t>(side);
        fig(id).role = static_cast<std::uint8_t>(1 + i);
      }
    kvtest::give_sides_default_formation_cells();
    reset_scene_players();
  }
  int fps() const { return GetParam() == 0 ? 60 : 50; }
  // Frames of scene time at the current scene rate.
  int frames_for(float seconds) const {
    const bool half = g_sequence.flags & seqflag::kHalfWindow;
    return static_cast<int>(seconds * static_cast<float>(fps()) / (half ? 2.0f : 1.0f));
  }
  void run(int slot, int a, int frames, int b = 0) {
    for (int i = 0; i < frames; ++i) {
      update_scene_figures();
      scene_script_update(slot, a, b);
    }
  }
};

TEST_P(SceneScripts, FormationSpotsAndTheCentreCircle) {
  std::uint8_t state = 0;
  // The kicking side's first two spots are the takers' by the centre spot.
  formation_spot(&fig(11), &state, false);
  EXPECT_FLOAT_EQ(fig(11).target_x, -70.22321f);
  EXPECT_FLOAT_EQ(fig(11).target_z, 64.0f);
  EXPECT_EQ(state, 1);
  formation_spot(&fig(10), &state, false);
  EXPECT_FLOAT_EQ(fig(10).target_x, 0.0f);
  EXPECT_FLOAT_EQ(fig(10).target_z, -311.75f);
  EXPECT_EQ(state, 2);
  formation_spot(&fig(9), &state, false);
  float x = 0.0f, z = 0.0f;
  formation_place(&fig(9), x, z);
  EXPECT_FLOAT_EQ(fig(9).target_x, x);
  EXPECT_FLOAT_EQ(fig(9).target_z, z);
  // Keepers stand on their goal line, side 1 mirrored.
  state = 0;
  fig(12).speed = 900;
  formation_spot(&fig(12), &state, true);
  EXPECT_FLOAT_EQ(fig(12).target_x, 13209.0f);
  EXPECT_FLOAT_EQ(fig(12).target_z, 0.0f);
  EXPECT_EQ(fig(12).speed, 0);
  EXPECT_EQ(state, 1) << "a first set moves a state of 0 on";

  // A spot inside the circle goes onto it, half way toward the player's
  // own direction; a spot at the centre itself goes out along that one.
  struct Case {
    int id;
    float x, z;
    std::uint16_t facing;
  };
  const Case cases[] = {{5, 0.0f, 0.0f, 0}, {7, 1000.0f, -500.0f, 0x4000}, {14, -2000.0f, 100.0f, 0x8000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    MatchPlayer& p = fig(c.id);
    p.target_x = c.x;
    p.target_z = c.z;
    p.facing = c.facing;
    move_out_of_centre_circle(&p);
    EXPECT_NEAR(std::hypot(p.target_x, p.target_z), kCircle, 2.0f);
    const std::uint16_t b = static_cast<std::uint16_t>((c.id % 10) * 1024 + c.facing + 28160);
    const std::uint16_t got = angle_to_point(0.0f, 0.0f, p.target_x, p.target_z);
    if (c.x == 0.0f && c.z == 0.0f) {
      EXPECT_NEAR(static_cast<std::int16_t>(static_cast<std::uint16_t>(got - b)), 0, 192);
    } else {
      const std::uint16_t a = angle_to_point(0.0f, 0.0f, c.x, c.z);
      const int gap = static_cast<std::int16_t>(static_cast<std::uint16_t>(b - a));
      EXPECT_NEAR(static_cast<std::int16_t>(static_cast<std::uint16_t>(got - a)), gap / 2, 192);
    }
  }
  // Outside the circle nothing moves.
  fig(3).target_x = 3000.0f;
  fig(3).target_z = 0.0f;
  move_out_of_centre_circle(&fig(3));
  EXPECT_FLOAT_EQ(fig(3).target_x, 3000.0f);
}

// The takers: the two side-0 players of highest role at the centre spot in
// their rows; the first seven of each side at their spots outside the
// circle, side 1 facing the centre; the first taker filmed as cast entry 3;
// the ball on the centre spot.
TEST_P(SceneScripts, TheKickOffTakersStandAtTheCentreSpot) {
  fig(2).role = 40;
  fig(3).role = 35;
  fig(4).role = 29;  // passed over
  scene_script_setup(16, 27, 0);
  EXPECT_FLOAT_EQ(fig(2).x, -101.5f);
  EXPECT_FLOAT_EQ(fig(2).z, -28.5f);
  EXPECT_EQ(fig(2).facing, 0);
  EXPECT_FLOAT_EQ(fig(3).x, 0.0f);
  EXPECT_FLOAT_EQ(fig(3).z, -400.0f);
  EXPECT_EQ(fig(3).facing, 57330);
  EXPECT_EQ(g_sequence.lineup[0][3], 2) << "the first taker is filmed as cast entry 3";
  int count[2] = {};
  for (int id = 1; id <= 22; ++id) {
    if (!shown(id)) continue;
    ++count[id > 11];
    if (id == 2 || id == 3) continue;
    EXPECT_GE(from_centre(id), kCircle - 2.0f) << id;
    if (id > 11) {
      EXPECT_EQ(fig(id).facing, angle_to_point(fig(id).x, fig(id).z, 0.0f, 0.0f)) << id;
    }
  }
  EXPECT_EQ(count[0], 7);
  EXPECT_EQ(count[1], 7);
  EXPECT_FLOAT_EQ(g_ball.m.x, 0.0f);
  EXPECT_FLOAT_EQ(g_ball.m.z, 0.0f);
}

// The kick-off groups by motion file: the pair of side 0, the keepers, the
// leaders, the facing pairs and the lone players, each swapped into the
// cast entries the shots film; the others walk back to their spots.
TEST_P(SceneScripts, KickOffGroupsFormByTheirFile) {
  struct Case {
    FileId file;
    bool pair, keepers, lone;
  };
  const Case cases[] = {{65713, true, false, false}, {65714, true, false, false}, {65716, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SetUp();
    // The keepers second in their sides' casts (the first is the leader).
    for (auto& side : g_sequence.lineup) std::swap(side[0], side[1]);
    set_motion_bank_file(kSceneMotionBankSlot, c.file);
    scene_script_setup(15, 27, 0);
    int count[2] = {};
    for (int id = 1; id <= 22; ++id) count[id > 11] += shown(id);
    EXPECT_EQ(count[0], 7);
    EXPECT_EQ(count[1], 7);
    if (c.pair) {
      // The pair's first at (-1024, 0) facing +x, filmed as cast entries 3 and 4.
      const int a = g_sequence.lineup[0][3], b = g_sequence.lineup[0][4];
      EXPECT_FLOAT_EQ(fig(a).x, -1024.0f);
      EXPECT_FLOAT_EQ(fig(a).z, 0.0f);
      EXPECT_EQ(mp_of(a).motion_id, 1434);
      EXPECT_EQ(mp_of(b).motion_id, 1435);
      EXPECT_GT(fig(a).role, 0);
    }
    if (c.keepers) {
      EXPECT_FLOAT_EQ(fig(1).x, -12057.0f);
      EXPECT_FLOAT_EQ(fig(12).x, 12057.0f);
      EXPECT_EQ(fig(12).facing, 32760);
      EXPECT_EQ(mp_of(1).motion_id, 1434);
    }
    if (c.lone) {
      EXPECT_EQ(mp_of(g_sequence.lineup[0][2]).motion_id, 1435);
      EXPECT_EQ(mp_of(g_sequence.lineup[1][2]).motion_id, 1435);
      // The facing pair of a side face each other.
      const int a = g_sequence.lineup[0][5], b = g_sequence.lineup[0][6];
      EXPECT_EQ(mp_of(a).motion_id, 1436);
      EXPECT_EQ(mp_of(b).motion_id, 1437);
      EXPECT_EQ(static_cast<std::uint16_t>(fig(b).facing - fig(a).facing), 32760);
      EXPECT_NE(g_sequence.params[2] & 15, 0) << "the shot follows a group formed";
    }
    // The others drifted toward the centre walk back to their spots within
    // the scene's four seconds and stand outside the centre circle.
    std::set<int> posed;
    for (int id = 1; id <= 22; ++id) {
      const MotionId m = mp_of(id).motion_id;
      if (shown(id) && m >= 1434 && m <= 1438) posed.insert(id);
    }
    run(15, 27, frames_for(4.0f));
    for (int id = 1; id <= 22; ++id) {
      if (!shown(id) || posed.count(id)) continue;
      SCOPED_TRACE(id);
      EXPECT_NE(mp_of(id).motion_id, 1166) << "still walking";
      EXPECT_LT(std::hypot(fig(id).x - fig(id).target_x, fig(id).z - fig(id).target_z), 600.0f);
      EXPECT_GE(from_centre(id), kCircle - 600.0f);
    }
  }
}

// The pair scenes' shots (89 to 91, by the scene's file) film the pair
// their scene posed: both players stand inside the picture, near the
// middle, as the shot plays out, whichever row it draws.
TEST_P(SceneScripts, ThePairShotsFilmBothPlayersOfThePair) {
  const std::vector<std::uint8_t> bytes = writers::write_scene_shot_table(writers::demo_scene_shot_spec());
  SceneShotTable table;
  ASSERT_TRUE(parse_scene_shot_file(bytes.data(), bytes.size(), &table, nullptr));
  struct Case {
    FileId file;
    int shot;
  };
  for (const Case c : {Case{65713, 89}, Case{65714, 90}, Case{65715, 91}}) {
    for (int row = 0; row < 3; ++row) {
      SCOPED_TRACE(testing::Message() << c.shot << " row " << row);
      SetUp();
      install_scene_shot_table(table);
      g_match_camera = MatchCamera{};
      reset_match_camera();
      set_motion_bank_file(kSceneMotionBankSlot, c.file);
      g_event_scenes.motion_file = c.file;
      scene_script_setup(15, 27, 0);
      const int pair[2] = {g_sequence.lineup[0][3], g_sequence.lineup[0][4]};
      ASSERT_EQ(first_scene_shot(15), c.shot);
      start_scene_shot(c.shot, 4.0f, row);
      for (int f = 0; f < 4 * fps(); ++f) {
        drive_scene_camera();
        if (f % 60 != 59) continue;
        ASSERT_GT(g_match_camera.projection_distance, 500.0f);
        const CamVec eye = g_match_camera.eye, target = g_match_camera.target;
        float fwd[3] = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
        const float len = std::hypot(fwd[0], fwd[1], fwd[2]);
        for (float& v : fwd) v /= len;
        // The picture's right and up, level with the pitch.
        const float right[3] = {fwd[2], 0.0f, -fwd[0]};
        const float rl = std::hypot(right[0], right[2]);
        for (int id : pair) {
          const float d[3] = {fig(id).x - eye.x, -100.0f - eye.y, fig(id).z - eye.z};
          const float depth = d[0] * fwd[0] + d[1] * fwd[1] + d[2] * fwd[2];
          ASSERT_GT(depth, 300.0f) << id << " in front of the eye";
          const float across = (d[0] * right[0] + d[2] * right[2]) / rl;
          // The console screen is 512 wide: within 200 of its middle.
          EXPECT_LT(std::fabs(g_match_camera.projection_distance * across / depth), 200.0f)
              << id << " inside the picture";
          EXPECT_LT(depth, 2600.0f) << id << " close enough to be seen";
          // Boots and head (about 460 units up) inside the picture's 448.
          for (float y : {0.0f, -460.0f}) {
            const float up = y - eye.y - fwd[1] * depth;
            EXPECT_LT(std::fabs(g_match_camera.projection_distance * up / depth), 224.0f) << id << " at " << y;
          }
        }
      }
    }
  }
  reset_scene_shot_table();
}

// The team rows (slot 9) with files 65698 and 65699, for each side: every
// player starts on his row's spot, and his motion walks him to his own
// place along the row early in the scene, where he stays: the front five
// and the back six apart from one another, each row on its depth, the
// same places at 60 and 50 Hz. With 65698 the back row's last two play
// the first two's motions mirrored, at the row's other end.
TEST_P(SceneScripts, TheTeamRowsWalkFromTheirSpotsToTheirPlaces) {
  for (const FileId file : {FileId{65698}, FileId{65699}}) {
    for (int a : {1, 2}) {
      SCOPED_TRACE(testing::Message() << file << " p0 " << a);
      SetUp();
      free_motion_bank(kSceneMotionBankSlot);
      register_scene_file(file, writers::write_team_rows_bank(static_cast<int>(file)));
      g_event_scenes.motion_file = file;
      set_scene_half_rate();
      scene_script_setup(9, a, 0);
      const int side = a - 1;
      const float base = side == 0 ? -1280.0f : 1280.0f;
      for (int q = 0; q < 11; ++q) ASSERT_FLOAT_EQ(fig(g_sequence.lineup[side][q]).x, base) << q;
      run(9, a, frames_for(1.5f));
      float placed[11];
      for (int q = 0; q < 11; ++q) placed[q] = fig(g_sequence.lineup[side][q]).x;
      run(9, a, frames_for(4.5f) - 12);
      for (int q = 0; q < 11; ++q) {
        SCOPED_TRACE(q);
        const MatchPlayer& p = fig(g_sequence.lineup[side][q]);
        EXPECT_FLOAT_EQ(p.x, placed[q]) << "he stays in his place";
        EXPECT_FLOAT_EQ(p.z, q < 5 ? 2176.0f : 2432.0f);
        EXPECT_LT(std::fabs(p.x - base), 620.0f) << "within the row";
        for (int o = q < 5 ? 0 : 5; o < q; ++o)
          EXPECT_GT(std::fabs(p.x - fig(g_sequence.lineup[side][o]).x), 200.0f) << "apart from place " << o;
      }
      if (file == 65698) {
        // Places 9 and 10 mirror 5 and 6 about the spot.
        for (int q : {5, 6})
          EXPECT_NEAR(placed[q] - base, -(placed[q + 4] - base), 30.0f) << q;
      }
      set_scene_full_rate();
    }
  }
}

// Scene 27 after scene 26: the second does not hide the players beyond the
// seventh and never poses a player the first placed.
TEST_P(SceneScripts, ASecondKickOffGroupsScenePosesOthers) {
  set_motion_bank_file(kSceneMotionBankSlot, 65713);
  g_sequence.next_kind = 15;
  scene_script_setup(15, 27, 0);
  const int first_pair[2] = {g_sequence.lineup[0][3], g_sequence.lineup[0][4]};
  const std::uint32_t placed = g_event_scenes.placed_mask;
  EXPECT_NE(placed, 0u);
  for (int id : first_pair) EXPECT_TRUE(placed >> id & 1u) << id;
  reset_scene_players();
  g_sequence.next_kind = 16;
  scene_script_setup(15, 27, 0);
  int count = 0;
  for (int id = 1; id <= 22; ++id) count += shown(id);
  EXPECT_EQ(count, 22);
  for (int id : first_pair) EXPECT_NE(mp_of(id).motion_id, 1434) << id;
  EXPECT_EQ(g_event_scenes.placed_mask, 0u) << "cleared when no slot-15 scene follows";
}

// The walk to the spots: from the tunnel side every player walks or jogs
// to his kick-off spot, turns to the centre and stands, within the scene's
// 18 seconds at the half rate, and covers the same ground a second at 60
// and 50 Hz. A player already at his spot stands at once.
TEST_P(SceneScripts, TheWalkToTheSpotsEndsWithEveryPlayerStanding) {
  g_sequence.sequence_kind = 0;
  set_scene_half_rate();
  scene_script_setup(11, 3, 0);
  for (int id = 1; id <= 22; ++id) {
    ASSERT_TRUE(shown(id)) << id;
    EXPECT_GT(fig(id).z, 7500.0f) << id << " starts at the tunnel side";
  }
  const float start_x = fig(5).x, start_z = fig(5).z;
  run(11, 3, frames_for(1.0f));
  const float second = std::hypot(fig(5).x - start_x, fig(5).z - start_z);
  EXPECT_GT(second, 300.0f) << "he walks";
  EXPECT_LT(second, 1200.0f);
  run(11, 3, frames_for(16.0f));
  // Those who jog or walk a short way stand at their spots; the longest
  // walks (from one touch line to the far corner of the half) are still
  // coming in at the scene's end.
  for (int id = 1; id <= 22; ++id) {
    SCOPED_TRACE(id);
    const float left = std::hypot(fig(id).x - fig(id).target_x, fig(id).z - fig(id).target_z);
    if (g_event_scenes.figures[id].walk_kind == 3) {
      EXPECT_LT(left, 2000.0f);
      continue;
    }
    EXPECT_EQ(g_event_scenes.figures[id].walk_state, 6);
    EXPECT_EQ(fig(id).speed, 0);
    EXPECT_LT(left, 700.0f);
  }
  set_scene_full_rate();

  // List kind 1: everyone is in place already and stands.
  SetUp();
  g_sequence.sequence_kind = 1;
  scene_script_setup(11, 3, 0);
  for (int id = 1; id <= 22; ++id) {
    EXPECT_EQ(g_event_scenes.figures[id].walk_state, 6) << id;
    EXPECT_FLOAT_EQ(fig(id).x, fig(id).target_x) << id;
  }
}

// The walk-out from the tunnel at the corner (the list of two clubs: scene
// 7, slot 5, both sides' first seven) and, end-on, from the column behind
// the halfway line (the short list: scene 6, slot 4, first variant). The
// players start behind the corner or the touch line, come out walking
// (the same ground a second at both rates), and stop in a line with their
// variations.
TEST_P(SceneScripts, TheWalkOutComesOutOfTheTunnelAndStops) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  register_scene_file(65702, writers::demo_walk_out_motion_bank(writers::DemoContext{}));
  g_sequence.sequence_kind = 5;
  scene_script_setup(5, 27, 6);
  SceneCastRange r[2];
  scene_cast_ranges(27, r);
  EXPECT_EQ(r[0].first, 0);
  EXPECT_EQ(r[0].end, 7);
  EXPECT_EQ(r[1].first, 11);
  EXPECT_EQ(r[1].end, 18);
  std::vector<int> walkers;
  for (int k = 0; k < 22; ++k) {
    const int id = g_sequence.lineup[k / 11][k % 11];
    const bool in_range = (k < 7) || (k >= 11 && k < 18);
    EXPECT_EQ(shown(id), in_range) << k;
    if (!in_range) continue;
    walkers.push_back(id);
    EXPECT_LT(fig(id).x, -8300.0f) << "behind the corner " << k;
    EXPECT_GT(fig(id).z, 5500.0f) << k;
  }
  const int lead = walkers[0];
  const float x0 = fig(lead).x, z0 = fig(lead).z;
  run(5, 27, fps(), 6);
  const float second = std::hypot(fig(lead).x - x0, fig(lead).z - z0);
  EXPECT_GT(second, 300.0f) << "he walks out";
  EXPECT_LT(second, 600.0f);
  EXPECT_GT(fig(lead).x, x0) << "toward the pitch";
  // Within the scene's five seconds every walker has stopped in his line.
  run(5, 27, 4 * fps(), 6);
  for (int id : walkers) {
    SCOPED_TRACE(id);
    const MotionId m = mp_of(id).motion_id;
    EXPECT_TRUE(m >= 1446 && m <= 1458) << m;
    EXPECT_EQ(fig(id).speed, 0);
  }

  // End-on, the short list's first variant: a column behind the touch line
  // at the halfway line walking toward the pitch (facing -z).
  SetUp();
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  register_scene_file(65702, writers::demo_walk_out_motion_bank(writers::DemoContext{}));
  g_sequence.flags = seqflag::kDaylight;
  g_sequence.params[1] = 0;
  scene_script_setup(4, 11, 1);
  const int first = g_sequence.lineup[0][0];
  EXPECT_GT(fig(first).z, 8200.0f);
  EXPECT_LT(std::fabs(fig(first).x), 200.0f);
  EXPECT_EQ(fig(first).facing, 0x4000);
  EXPECT_EQ(mp_of(first).motion_id, 1434);
  const float zf = fig(first).z;
  run(4, 11, 2 * fps(), 1);
  EXPECT_LT(fig(first).z, zf - 600.0f) << "toward the pitch";
  // The variations of the first variant: at most two players a side wave
  // (1441) and one turns (1443).
  std::set<int> waved[2], turned[2];
  for (int i = 0; i < 20 * fps(); ++i) {
    run(4, 11, 1, 1);
    for (int id = 1; id <= 22; ++id) {
      const MotionId m = mp_of(id).motion_id;
      if (m == 1441) waved[id > 11].insert(id);
      if (m == 1443) turned[id > 11].insert(id);
    }
  }
  for (int side = 0; side < 2; ++side) {
    EXPECT_LE(waved[side].size(), 2u) << side;
    EXPECT_LE(turned[side].size(), 1u) << side;
  }
  EXPECT_GT(waved[0].size() + waved[1].size() + turned[0].size() + turned[1].size(), 0u) << "some vary their walk";
}

TEST_P(SceneScripts, TheWalkOutsUnseenPlayersWalkAndShowWithTheWholeCast) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  register_scene_file(65702, writers::demo_walk_out_motion_bank(writers::DemoContext{}));
  // End-on, the short list's first item: three players a side shown, the
  // rest of the column walking out of view while the figures move.
  g_sequence.flags = seqflag::kDaylight | seqflag::kFiguresMove;
  scene_script_setup(4, 11, 1);
  const int unseen = g_sequence.lineup[0][4];
  EXPECT_TRUE(shown(g_sequence.lineup[0][0]));
  EXPECT_FALSE(shown(unseen));
  const float z0 = fig(unseen).z;
  run(4, 11, 2 * fps(), 1);
  EXPECT_LT(fig(unseen).z, z0 - 600.0f) << "he walks with the column";
  // The whole cast: seven a side shown where they walked to, the others not.
  g_sequence.flags &= ~seqflag::kFiguresMove;
  recount_scene_cast(4, 27, 1);
  for (int k = 0; k < 22; ++k) EXPECT_EQ(shown(g_sequence.lineup[k / 11][k % 11]), k % 11 < 7) << k;
  EXPECT_LT(fig(unseen).z, z0 - 600.0f);
  EXPECT_EQ(g_event_scenes.present[0], 11);
  // Without the figures moving, a player not shown stands.
  const int last = g_sequence.lineup[1][9];
  const float x9 = fig(last).x, z9 = fig(last).z;
  run(4, 27, fps(), 1);
  EXPECT_FLOAT_EQ(fig(last).x, x9);
  EXPECT_FLOAT_EQ(fig(last).z, z9);
}

// What each script set-up leaves on a shown player's model: the close
// scenes hold their figures at a level of detail, the scenes whose camera
// sweeps past them keep them drawn out of view, and every set-up switches
// the head look off; the reset of the scene players frees the level again.
TEST_P(SceneScripts, EachScriptSetsItsPlayersLevelOfDetailAndDrawing) {
  for (int id = 0; id <= 22; ++id) charmodel_create(fig(id).motion_slot);
  struct Case {
    int slot, a, b, id;
    int lod, lock, always_drawn;
  };
  const Case cases[] = {
      {1, 3, 0, 1, 0, 1, 0},   // the pairs
      {2, 3, 0, 2, 3, 0, 1},   // the walk to the spots: the level is free
      {5, 3, 0, 2, 1, 1, 0},   // the entry lines
      {6, 3, 0, 2, 1, 1, 0},
      {7, 1, 0, 3, 0, 1, 1},   // the team line
      {8, 1, 1, 3, 0, 1, 1},
      {9, 1, 0, 3, 1, 1, 1},   // the team rows
      {10, 1, 0, 3, 3, 0, 0},  // the ring
      {14, 1, 0, 2, 0, 1, 1},  // the group
      {16, 0, 0, 11, 0, 1, 0}, // the first kick-off taker (highest role)
      {16, 0, 0, 2, 3, 0, 0},  // a player at his spot
  };
  for (const Case& c : cases) {
    reset_scene_players();
    for (int id = 1; id <= 22; ++id) {
      CharacterModel* m = charmodel_of(fig(id).motion_slot);
      m->lod = 3;
      m->lod_lock = 0;
      m->always_drawn = static_cast<std::uint8_t>(1 - c.always_drawn);
      mp_of(id).head_look.mode = 2;
    }
    scene_script_setup(c.slot, c.a, c.b);
    const CharacterModel* m = charmodel_of(fig(c.id).motion_slot);
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " player " << c.id);
    ASSERT_TRUE(shown(c.id));
    EXPECT_EQ(m->lod, c.lod);
    EXPECT_EQ(m->lod_lock, c.lock);
    EXPECT_EQ(m->always_drawn, c.always_drawn);
    EXPECT_EQ(mp_of(c.id).head_look.mode, 0);
  }
  // The walk-out's players brought back into view take the scenes' own
  // distances; the reset gives the standard ones back and frees the level.
  CharacterModel* m = charmodel_of(fig(1).motion_slot);
  m->lod_lock = 1;
  recount_scene_cast(4, 3, 0);
  EXPECT_NE(m->lod_distances, kPlayerLodDistances);
  EXPECT_FLOAT_EQ(m->lod_distances[1], 0.235f);
  EXPECT_EQ(m->lod_lock, 0);
  m->lod_lock = 1;
  m->always_drawn = 1;
  reset_scene_players();
  EXPECT_EQ(m->lod_distances, kPlayerLodDistances);
  EXPECT_EQ(m->lod_lock, 0);
  EXPECT_EQ(m->always_drawn, 0);
  reset_character_models();
}

INSTANTIATE_TEST_SUITE_P(Rates, SceneScripts, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 0 ? "At60" : "At50"; });

}  // namespace

// The formation targets: the base position's slide along the formation
// cells, the anchor's steps, the limits every target keeps (the opponents'
// offside line, the touch lines, 11545 and 11769 from the centre line, the
// halfway line for centre backs) and the back four's shift toward a ball
// held on a wing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/formation_slots.h"
#include "match/ai/tactics/back_line_jobs.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_random.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"

namespace {

// A 4-4-2 by outfield place 0-9 (ids 2-11, 13-22): roles, along cells (0-64)
// and across cells (0-104, 52 the middle), as the formation block keeps
// them (bytes 1-10 and 11-20).
struct Slot {
  std::uint8_t role, cell_a, cell_b;
};
constexpr Slot kShape[10] = {
    {4, 16, 22}, {1, 15, 45}, {3, 15, 59}, {5, 16, 82},      // the back four
    {15, 35, 20}, {10, 34, 45}, {12, 34, 59}, {16, 35, 84},  // the midfield
    {29, 50, 44}, {30, 50, 60},                              // the front two
};

float sign_of(int side) { return side == 0 ? 1.0f : -1.0f; }

// Both sides in the shape, standing on their base points for an anchor at
// the centre, side 0 in possession.
void shape_sides(int fps_kind) {
  kvtest::reset_scenario(5, fps_kind);
  for (int team = 0; team < 2; ++team) {
    SideMatchSetup& setup = g_team_data.setups[team];
    std::uint8_t* block = setup.formation_blocks[setup.formation % 3];
    for (int k = 0; k < 10; ++k) {
      block[1 + k] = kShape[k].cell_a;
      block[11 + k] = kShape[k].cell_b;
      block[22 + k] = kShape[k].role;
    }
  }
  // Each man takes his place's role and cells, as the line-up is final.
  apply_formation_slots();
  for (int side = 0; side < 2; ++side) {
    const int first = side == 0 ? 1 : 12;
    kvtest::place_player(static_cast<std::uint8_t>(first), -12000.0f * sign_of(side), 0.0f);
    for (int k = 0; k < 10; ++k) {
      MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(first + 1 + k));
      g_team_positions.anchor_x[side] = 0.0f;
      float x = 0.0f, z = 0.0f;
      compute_base_role_position(&p, x, z);
      kvtest::place_player(p.id, x, z);
    }
  }
  g_ball_play.out_of_possession[0] = 0;
  g_ball_play.out_of_possession[1] = 1;
  find_offside_line();
}

class FormationTargets : public ::testing::TestWithParam<int> {};

// The base x slides from cell_a at the own end to cell_a + 40 at the far
// end; an anchor on the centre line leaves z on its cell for b = 0.
TEST_P(FormationTargets, BaseSlidesBetweenTheCellsWithTheAnchor) {
  shape_sides(GetParam());
  MatchPlayer& p = player_by_id(3);  // index 1: cells 15 and 45
  const float h = -9617.0f + 128.0f, j = -1923.0f + 2693.0f, g = -1247.0f + 83.0f;
  struct Case {
    float ball_x;
    float want_x;
  };
  const Case cases[] = {{-13465.0f, h}, {13465.0f, j}, {0.0f, std::trunc((h + j) / 2.0f)}};
  for (const Case& c : cases) {
    kvtest::place_ball(c.ball_x, 0.0f, 0.0f);
    g_ball_play.ball_owner = 0;
    for (int f = 0; f < kPredictionFrames; ++f) g_ball.prediction.x[f] = c.ball_x, g_ball.prediction.z[f] = 0.0f;
    g_team_positions.anchor_x[0] = c.ball_x == 0.0f ? 0.0f : -c.ball_x;  // far enough to move
    float x = 0.0f, z = 0.0f;
    compute_base_role_position(&p, x, z);
    EXPECT_EQ(x, c.want_x) << c.ball_x;
    EXPECT_EQ(z, g);
    if (c.ball_x != 0.0f) continue;
    // Side 1's player of the same index gets the mirror.
    float mx = 0.0f, mz = 0.0f;
    g_team_positions.anchor_x[1] = g_team_positions.anchor_x[0];
    compute_base_role_position(&player_by_id(14), mx, mz);
    EXPECT_EQ(mx, -x);
    EXPECT_EQ(mz, -z);
  }
}

// A man moved to another place of the line-up (his figure keeps its id)
// takes that place's role and so its cells: his base point is the one the
// place gives, whoever stood there before, on both sides.
TEST_P(FormationTargets, AManMovedToAnotherPlaceStandsOnThatPlacesCells) {
  shape_sides(GetParam());
  g_ball_play.ball_owner = 0;
  for (int f = 0; f < kPredictionFrames; ++f) g_ball.prediction.x[f] = 4000.0f, g_ball.prediction.z[f] = 2500.0f;
  // The base point of each id before the change; then the men of places 2
  // and 6 (a back and a midfielder) change places in both line-ups.
  float before[23][2] = {};
  for (int id = 2; id <= 22; ++id) {
    if (id == 12) continue;
    compute_base_role_position(&player_by_id(static_cast<std::uint8_t>(id)), before[id][0], before[id][1]);
  }
  constexpr int kPlaceA = 2, kPlaceB = 6;
  for (TeamSheet& sheet : g_team_data.sheets) std::swap(sheet.line_up[kPlaceA], sheet.line_up[kPlaceB]);
  apply_formation_slots();
  for (int first : {2, 13}) {
    SCOPED_TRACE(first);
    const int a = first + kPlaceA - 1, b = first + kPlaceB - 1;
    float x = 0.0f, z = 0.0f;
    compute_base_role_position(&player_by_id(static_cast<std::uint8_t>(a)), x, z);
    EXPECT_EQ(x, before[b][0]);
    EXPECT_EQ(z, before[b][1]);
    compute_base_role_position(&player_by_id(static_cast<std::uint8_t>(b)), x, z);
    EXPECT_EQ(x, before[a][0]);
    EXPECT_EQ(z, before[a][1]);
    // A man who kept his place keeps his point.
    compute_base_role_position(&player_by_id(static_cast<std::uint8_t>(first + 3)), x, z);
    EXPECT_EQ(x, before[first + 3][0]);
    EXPECT_EQ(z, before[first + 3][1]);
  }
}

// In play a ball drifting by less than 1536 leaves the anchor where it was.
TEST_P(FormationTargets, AnchorMovesInPlayOnlyBySteps) {
  shape_sides(GetParam());
  g_ball_play.ball_owner = 0;
  auto ball_at = [](float x) {
    for (int f = 0; f < kPredictionFrames; ++f) g_ball.prediction.x[f] = x, g_ball.prediction.z[f] = 0.0f;
  };
  g_team_positions.anchor_x[0] = 0.0f;
  float x = 0.0f, z = 0.0f;
  for (float bx = 0.0f; bx < 1500.0f; bx += 100.0f) {
    ball_at(bx);
    compute_base_role_position(&player_by_id(5), x, z);
  }
  EXPECT_EQ(formation_anchor(0).x, 0.0f);
  ball_at(1600.0f);
  compute_base_role_position(&player_by_id(5), x, z);
  EXPECT_EQ(formation_anchor(0).x, 1600.0f);
}

// Over a grid of ball points, with both sides in possession in turn, every
// outfield target keeps its limits.
TEST_P(FormationTargets, TargetsKeepTheirLimitsOverAGridOfBallPoints) {
  shape_sides(GetParam());
  int checked = 0;
  for (int owner_side = 0; owner_side < 2; ++owner_side) {
    g_ball_play.out_of_possession[owner_side] = 0;
    g_ball_play.out_of_possession[owner_side ^ 1] = 1;
    for (float bx = -12800.0f; bx <= 12800.0f; bx += 3200.0f)
      for (float bz = -8000.0f; bz <= 8000.0f; bz += 4000.0f) {
        kvtest::place_ball(bx, 0.0f, bz);
        for (int f = 0; f < kPredictionFrames; ++f) g_ball.prediction.x[f] = bx, g_ball.prediction.z[f] = bz;
        const std::uint8_t holder = static_cast<std::uint8_t>(owner_side == 0 ? 10 : 21);
        kvtest::place_player(holder, bx, bz);
        g_ball_play.ball_owner = holder;
        find_offside_line();
        update_line_depth();
        update_back_line_weight();
        for (int id = 2; id <= 22; ++id) {
          if (id == 12) continue;
          MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
          const int side = p.side & 1;
          const float s = sign_of(side);
          float x = 0.0f, z = 0.0f;
          const bool attacking = side == owner_side;
          if (attacking) compute_attack_target(&p, 0, x, z);
          else compute_defence_target(&p, 0, x, z);
          SCOPED_TRACE(::testing::Message() << "player " << id << " ball " << bx << "," << bz);
          EXPECT_LE(std::fabs(z), kTouchLineZ);
          if (attacking) {
            EXPECT_LE(x * s, 11769.0f);
            continue;
          }
          EXPECT_LE(std::fabs(std::trunc(x)), 11545.0f);
          EXPECT_LE(x * s, g_team_positions.lines.offside_x[side ^ 1] * s) << "past the opponents' offside line";
          if (p.role == 1 || p.role == 3) {
            EXPECT_LE(x * s, 0.0f) << "a centre back past halfway";
          }
          ++checked;
        }
      }
  }
  EXPECT_GT(checked, 500);
}

// With the ball held on a wing for five seconds the defending back four
// stay near their line and shift toward the ball's side, on either wing:
// by their formation targets (the line job) and as a zonal line.
void hold_ball_on_wings(int fps_kind, bool zonal) {
  float mean_z[2] = {};
  for (int wing = 0; wing < 2; ++wing) {
    shape_sides(fps_kind);
    const float bz = wing == 0 ? -7000.0f : 7000.0f;
    // Side 1 holds the ball in side 0's half; side 0 defends.
    g_ball_play.out_of_possession[0] = 1;
    g_ball_play.out_of_possession[1] = 0;
    MatchPlayer& holder = kvtest::place_player(19, -4000.0f, bz);
    g_ball_play.ball_owner = holder.id;
    kvtest::place_ball(-4000.0f, 0.0f, bz);
    for (int f = 0; f < kPredictionFrames; ++f) g_ball.prediction.x[f] = -4000.0f, g_ball.prediction.z[f] = bz;
    for (std::uint8_t id = 2; id <= 5 && zonal; ++id) player_by_id(id).job = kJobBackLine;
    const int frames = 5 * static_cast<int>(g_sim_rate.sim_fps);
    float sum = 0.0f;
    for (int f = 0; f < frames; ++f) {
      find_offside_line();
      update_line_depth();
      update_back_line_weight();
      g_computer_players.play_ticks = static_cast<std::uint8_t>(std::min(255, f));
      g_computer_players.in_play_ticks = static_cast<std::uint8_t>(std::min(255, f));
      sum = 0.0f;
      for (std::uint8_t id = 2; id <= 5; ++id) {
        MatchPlayer& p = player_by_id(id);
        float x = 0.0f, z = 0.0f;
        compute_defence_target(&p, 0, x, z);
        if (zonal) {
          const BackLinePoint t = job43_target(&p, {x, z});
          x = t.x;
          z = t.z;
        }
        // They walk their targets: a step a frame.
        p.x += std::clamp(x - p.x, -100.0f, 100.0f);
        p.z += std::clamp(z - p.z, -100.0f, 100.0f);
        if (f == frames - 1) {
          EXPECT_LE(std::fabs(x - g_team_positions.lines.offside_x[0]), 1500.0f) << "player " << int(id);
          sum += z;
        }
      }
    }
    mean_z[wing] = sum / 4.0f;
  }
  EXPECT_LT(mean_z[0], -500.0f) << "toward the left wing";
  EXPECT_GT(mean_z[1], 500.0f) << "toward the right wing";
}

// A wide man's attack place reads the position he plays now, not his
// role: at zone 2 one dropping (position code 1, the back line) goes 192 a
// level on, one holding (code 0) 384, one running forward (code 5, the
// front line) a tenth of the way toward the ball 5 frames ahead and 512 a
// level on. Side 1 mirrors it.
TEST_P(FormationTargets, AWideMansAttackPlaceFollowsThePositionHePlaysNow) {
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(::testing::Message() << "side " << side);
    shape_sides(GetParam());
    const float s = sign_of(side);
    g_ball_play.out_of_possession[side] = 0;
    g_ball_play.out_of_possession[side ^ 1] = 1;
    const float bx = 3000.0f * s;
    kvtest::place_ball(bx, 0.0f, 0.0f);
    for (int f = 0; f < kPredictionFrames; ++f) g_ball.prediction.x[f] = bx, g_ball.prediction.z[f] = 0.0f;
    find_offside_line();
    g_team_positions.lines.offside_x[side ^ 1] = 12000.0f * s;  // far beyond him
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(side == 0 ? 9 : 20));
    ASSERT_EQ(p.role, 16);
    constexpr int kLevel = 3;
    g_team_positions.attack_level[p.team & 1] = kLevel;
    p.zone_code = 2;
    float x[3] = {};
    const std::uint8_t codes[3] = {1, 0, 5};
    for (int i = 0; i < 3; ++i) {
      p.position_code = codes[i];
      float z = 0.0f;
      compute_attack_target(&p, 0, x[i], z);
    }
    const float before = x[0] - 192.0f * kLevel * s;
    EXPECT_NEAR(x[1], before + 384.0f * kLevel * s, 0.5f) << "holding";
    EXPECT_NEAR(x[2], (bx + 9.0f * before) / 10.0f + 512.0f * kLevel * s, 0.5f) << "running forward";
  }
}

// A forward level with the anchor stands beyond the opponents' line (by at
// least 1024, as he is within 2048 of the anchor) only while the ball runs
// forward at 20 units a 60 Hz frame or more; a slower ball keeps him within
// a small margin of it. The ball's speed is a real one: at 50 Hz it covers
// six fifths as much in a frame, and the same speed gives the same place.
TEST_P(FormationTargets, AForwardGoesBeyondTheLineOnlyForAFastForwardBall) {
  struct Case {
    float speed_at_60;  // the ball's forward run per 60 Hz frame
    bool beyond;
  };
  const Case cases[] = {{0.0f, false}, {17.0f, false}, {19.0f, false}, {21.0f, true}, {30.0f, true}};
  const float per_frame = 60.0f / static_cast<float>(GetParam() == 0 ? 60 : 50);
  for (int side = 0; side < 2; ++side) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "side " << side << " ball " << c.speed_at_60);
      shape_sides(GetParam());
      ASSERT_FLOAT_EQ(per_frame, 60.0f / static_cast<float>(g_sim_rate.sim_fps));
      const float s = sign_of(side);
      g_ball_play.out_of_possession[side] = 0;
      g_ball_play.out_of_possession[side ^ 1] = 1;
      kvtest::place_ball(0.0f, 0.0f, 0.0f);
      const float v = c.speed_at_60 * per_frame * s;
      for (int f = 0; f < kPredictionFrames; ++f)
        g_ball.prediction.x[f] = static_cast<float>(f) * v, g_ball.prediction.z[f] = 0.0f;
      MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(side == 0 ? 10 : 21));
      ASSERT_EQ(p.role, 29);
      float x = 0.0f, z = 0.0f;
      compute_attack_target(&p, 0, x, z);  // refreshes the anchor
      kvtest::place_player(p.id, g_team_positions.anchor_x[side], p.z);
      p.zone_code = 2;
      const float line = g_team_positions.anchor_x[side] + 1500.0f * s;
      g_team_positions.lines.offside_x[side ^ 1] = line;
      compute_attack_target(&p, 0, x, z);
      if (c.beyond) EXPECT_GE((x - line) * s, 1024.0f);
      else EXPECT_LE((x - line) * s, 128.0f);
    }
  }
}

// A man who stands beyond the opponents' line when his attack target is
// worked out has his beyond-the-line check set (the move to his target reads
// it), whether or not his place is drawn back to the line; one level with it
// or behind it keeps the check as it was. Both sides, both rates.
TEST_P(FormationTargets, AManBeyondTheLineHasHisCheckSet) {
  struct Case {
    const char* what;
    float from_line;  // his x beyond their line, along his attack
    std::uint8_t check_before, want;
  } cases[] = {
      {"well beyond", 1500.0f, 0, 1},
      {"just beyond", 1.0f, 0, 1},
      {"beyond with the check running", 600.0f, 1, 1},
      {"level with it", 0.0f, 0, 0},
      {"behind it", -800.0f, 0, 0},
      {"behind it with the check running", -800.0f, 1, 1},
  };
  for (int side = 0; side < 2; ++side) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "side " << side << ": " << c.what);
      shape_sides(GetParam());
      const float s = sign_of(side);
      g_ball_play.out_of_possession[side] = 0;
      g_ball_play.out_of_possession[side ^ 1] = 1;
      kvtest::place_ball(0.0f, 0.0f, 0.0f);
      MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(side == 0 ? 10 : 21));
      const float line = 3000.0f * s;
      g_team_positions.lines.offside_x[side ^ 1] = line;
      kvtest::place_player(p.id, line + c.from_line * s, 500.0f);
      mark_check_countdown(&p) = c.check_before;
      float x = 0.0f, z = 0.0f;
      compute_attack_target(&p, 0, x, z);
      EXPECT_EQ(mark_check_countdown(&p), c.want);
      // The upkeep lets it run out by the next frame.
      update_player_upkeep(&p);
      EXPECT_EQ(mark_check_countdown(&p), 0);
    }
  }
}

// The position lines read the position code (0 the back line for codes 1,
// 2 and 8, 2 the front for 4, 5 and 6, else 1), whatever the man's role;
// with the flag, the line is that of his defensive mode.
TEST(PositionLines, TheLinesReadThePositionCodeOrTheDefensiveMode) {
  kvtest::reset_scenario(5, 0);
  constexpr int kLineOfCode[9] = {1, 0, 0, 1, 2, 2, 2, 1, 0};
  for (std::uint8_t role : {4, 16, 30}) {
    MatchPlayer& p = player_by_id(7);
    p.role = role;
    for (std::uint8_t code = 0; code < 9; ++code) {
      SCOPED_TRACE(::testing::Message() << "role " << int(role) << " code " << int(code));
      p.position_code = code;
      EXPECT_EQ(player_position_byte(&p), code);
      EXPECT_EQ(player_position_line(&p), kLineOfCode[code]);
      EXPECT_EQ(player_position_line_ex(&p, 0), kLineOfCode[code]);
      struct Mode {
        std::uint8_t mode;
        int line;
      };
      for (const Mode m : {Mode{0, 0}, Mode{1, 1}, Mode{2, 2}, Mode{3, 1}}) {
        p.defence_mode = m.mode;
        EXPECT_EQ(player_position_line_ex(&p, 1), m.line) << "defensive mode " << int(m.mode);
      }
    }
  }
}

TEST_P(FormationTargets, BackFourShiftTowardABallHeldOnAWing) { hold_ball_on_wings(GetParam(), false); }

TEST_P(FormationTargets, ZonalBackFourShiftTowardABallHeldOnAWing) { hold_ball_on_wings(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(BothRates, FormationTargets, ::testing::Values(0, 1));

// The line analyses: forwards and backs near the lines, the deepest
// outfield player, the keeper when none is active.
TEST(LineAnalyses, CountsAndTheDeepestPlayer) {
  shape_sides(0);
  // Side 0's backs (roles <= 9: ids 2-5) stand near their own offside line.
  EXPECT_EQ(count_backs_near_line(2, 0), 4);
  EXPECT_EQ(count_backs_near_line(2, 1), 4);
  EXPECT_EQ(count_forwards_near_line(13, 0), 2);
  const std::uint8_t deepest = deepest_outfield_player(0);
  ASSERT_GE(deepest, 2);
  for (std::uint8_t id = 2; id <= 11; ++id) EXPECT_GE(player_by_id(id).x, player_by_id(deepest).x);
  for (std::uint8_t id = 13; id <= 22; ++id) player_by_id(id).action_state = kActParked;
  if (!player_is_active(&player_by_id(13))) {
    EXPECT_EQ(deepest_outfield_player(1), 12);
  }
}

}  // namespace

// The free kick from the foul to play running again, at both simulation
// rates: the wall of its size at its distance jumping at the strike, the
// computer's strike after a second and a half, the penalty for a foul in
// the offender's own box; and the free kick's small rules (the spot, the
// wall's size, the kick's area).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "match/actions/shared/all_players.h"
#include "match/actions/shared/player_geometry.h"
#include "match/core/action_codes.h"
#include "core/fade.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/loose_ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "graphics/characters/match_models.h"
#include "graphics/characters/motion_banks.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/harness/match_harness.h"
#include "match/harness/output_recorder.h"
#include "match/harness/pad_script.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/free_kick.h"
#include "match/setpieces/free_kick_wall.h"
#include "match/setpieces/restarts.h"
#include "match/setpieces/restart_walk_fields.h"
#include "match/setpieces/set_piece_fields.h"
#include "match/setpieces/set_piece_kick.h"
#include "support/stuck_loads.h"

namespace {

// True once the free kick's taker stands at his choice with the screen
// faded in.
bool taker_at_his_choice() {
  const std::uint8_t t = g_match_flow.restart_taker;
  return is_player_id(t) && player_by_id(t).action_state == kActFreeKick &&
         player_by_id(t).sub_state == kSetPieceSubChoice && screen_fade_in_done();
}

constexpr int kRates[] = {0, 1};

void reset_restart_world(int fps_kind) {
  kvtest::reset_scenario(4242, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
}

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

// A foul given at (x, z): `offender` fouled `victim`; the stoppage hands
// over to the free kick.
void foul_given_at(float x, float z, std::uint8_t offender, std::uint8_t victim, std::uint8_t indirect) {
  MatchFlowValues& f = g_match_flow;
  f.restart_x = x;
  f.restart_z = z;
  f.restart_taker = offender;
  f.restart_second = victim;
  f.indirect_free_kick = indirect;
  kvtest::place_ball(x, kBallRestHeight, z);
  set_game_state(1, kSituationFreeKick);
}

struct FreeKickRun {
  int wall_size = 0;             // men in the wall state at the kick set-up
  float wall_distance = 0.0f;    // the nearest wall man's distance to the spot
  float wall_width = 0.0f;       // the widest gap between two wall men
  bool wall_jumped = false;      // a wall man left the ground
  int strike_frames = -1;        // situation frames when the taker chose
  int longest_step = 0;          // most frames simulated in one logic frame
  bool taker_state_seen = false;
};

FreeKickRun run_free_kick(float sx, float sz) {
  FreeKickRun r;
  const int fps = g_sim_rate.sim_fps;
  std::uint32_t frame = g_match_frame.frame_counter;
  bool counted = false;
  for (int i = 0; i < 40 * fps && !in_open_play(); ++i) {
    const std::uint8_t t0 = g_match_flow.restart_taker;
    const bool choosing = is_player_id(t0) && player_by_id(t0).action_state == kActFreeKick &&
                          player_by_id(t0).sub_state == kSetPieceSubChoice;
    kvtest::run_scenario_frames(1);
    // The frame the computer leaves the choice: the frames he waited.
    if (choosing && player_by_id(t0).sub_state != kSetPieceSubChoice) r.strike_frames = g_restart_wait.situation_frames;
    r.longest_step = std::max(r.longest_step, static_cast<int>(g_match_frame.frame_counter - frame));
    frame = g_match_frame.frame_counter;
    const std::uint8_t t = g_match_flow.restart_taker;
    if (is_player_id(t) && player_by_id(t).action_state == kActFreeKick) r.taker_state_seen = true;
    int n = 0;
    float nearest = 1e9f, width = 0.0f;
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (p.action_state != kActWall) continue;
      ++n;
      nearest = std::min(nearest, std::hypot(p.x - sx, p.z - sz));
      for (int other = 1; other < id; ++other) {
        const MatchPlayer& q = g_match_players.slots[other];
        if (q.action_state == kActWall) width = std::max(width, std::hypot(p.x - q.x, p.z - q.z));
      }
      if (p.y < -16.0f) r.wall_jumped = true;
    }
    if (n > 0 && !counted) {
      r.wall_size = n;
      r.wall_distance = nearest;
      r.wall_width = width;
      counted = true;
    }
  }
  return r;
}

// The wall's men stand and jump while the ball is in flight, so the run goes
// on a second past the strike for the jump.
bool wall_jumps_after_strike(int frames) {
  for (int i = 0; i < frames; ++i) {
    kvtest::run_scenario_frames(1);
    for (int id = 1; id <= 22; ++id) {
      const MatchPlayer& p = g_match_players.slots[id];
      if (p.action_state == kActWall && p.y < -16.0f) return true;
    }
  }
  return false;
}

// A central free kick 25 m out: a wall of five 2344 units from the spot
// that jumps at the strike; the computer strikes after 1.5 seconds. With
// the base motions the players walk in and the walk completes, so the wall
// men are put on their wall place rather than on the place target the walk
// recomputed; without motions the walk runs out its time and everybody is
// placed afresh.
TEST(FreeKick, ACentralKickTwentyFiveMetresOutGetsAFiveManWallThatJumpsAtBothRates) {
  struct World {
    bool base_motions;
    int fps_kind;
  };
  for (const World& w : {World{false, 0}, World{false, 1}, World{true, 0}, World{true, 1}}) {
    const bool base_motions = w.base_motions;
    const int fps_kind = w.fps_kind;
    SCOPED_TRACE("rate kind " + std::to_string(fps_kind) + (base_motions ? ", base motions" : ", no motions"));
    kvtest::reset_motion_world();
    if (base_motions) kvtest::register_catalogue_base_banks();
    reset_restart_world(fps_kind);
    const float sx = kGoalLineX - 6400.0f, sz = 0.0f;
    // Side 1's player 15 fouled side 0's player 9.
    foul_given_at(sx, sz, 15, 9, 0);
    const FreeKickRun r = run_free_kick(sx, sz);
    ASSERT_TRUE(in_open_play()) << "the free kick was not taken";
    EXPECT_TRUE(r.taker_state_seen);
    EXPECT_EQ(g_free_kick.wall_count, 5);
    EXPECT_EQ(r.wall_size, 5);
    EXPECT_NEAR(r.wall_distance, 2344.0f, 96.0f);
    // Five men 168 apart across the line, each stepped up to 48 along his facing.
    EXPECT_NEAR(r.wall_width, 4.0f * 168.0f, 112.0f) << "the wall does not stand across its line";
    EXPECT_LE(r.longest_step, 128);
    const std::uint8_t t = g_match_flow.restart_taker;
    ASSERT_TRUE(is_player_id(t));
    EXPECT_EQ(side_of_id(t), 0);
    EXPECT_EQ(g_ball_play.touch_ids[0], t);
    EXPECT_GE(r.strike_frames, g_sim_rate.sim_fps * 3 / 2) << "the computer struck before 1.5 s";
    EXPECT_TRUE(r.wall_jumped || wall_jumps_after_strike(g_sim_rate.sim_fps)) << "the wall never jumped";
  }
  kvtest::reset_motion_world();
}

// With the base motions the wall's men walk in running and, once at their
// places, stand there in the standing motion until the kick is set up; none
// is handed to the off-ball moves on the way.
TEST(FreeKickWall, TheWallMenRunToTheirPlacesAndStandThereUntilTheKickAtBothRates) {
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    SCOPED_TRACE(rate.name);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    reset_restart_world(rate.fps_kind);
    foul_given_at(kGoalLineX - 6400.0f, 0.0f, 15, 9, 0);
    int standing = 0, walking_slow = 0, sent_off_ball = 0;
    for (int i = 0; i < 40 * g_sim_rate.sim_fps && !in_open_play(); ++i) {
      kvtest::run_scenario_frames(1);
      if (get_game_state(1) != kSituationFreeKick) continue;
      for (const std::uint8_t id : g_free_kick.wall_players) {
        if (!is_player_id(id)) continue;
        const MatchPlayer& p = player_by_id(id);
        if (p.action_state == kActMoveToTarget) ++sent_off_ball;
        if (p.action_state != kActWalkToRestart) continue;
        if (p.pressure_mode != 6) ++walking_slow;
        const MotionPlayer* mp = motion_player_of(p);
        if (p.sub_state == 25 && mp && mp->motion_id == kStandingMotion) ++standing;
      }
    }
    ASSERT_TRUE(in_open_play()) << "the free kick was not taken";
    EXPECT_GT(standing, 0) << "no wall man stood at his place";
    EXPECT_EQ(sent_off_ball, 0) << "a wall man was handed to the off-ball moves";
    EXPECT_EQ(walking_slow, 0);
  }
  kvtest::reset_motion_world();
}

// The free-kick panel names the kind (3 direct, 4 indirect) and is shown at
// the kick set-up; the distance display shows the metres to the goal only in
// the attacking half; both go when the taker commits (the panel by 7). A
// computer taker gets no aim help.
TEST(FreeKickDisplays, ThePanelAndTheDistanceShowAtTheSetUpAndGoAtTheCommit) {
  using kvtest::Out;
  struct Case {
    float x;
    std::uint8_t indirect;
    int notice;
    int metres;  // -1: no distance shown
  };
  const Case cases[] = {
      {kGoalLineX - 6400.0f, 0, kBannerDirectFreeKick, 25},
      {-3000.0f, 1, kBannerIndirectFreeKick, -1},
  };
  for (int fps_kind : kRates) {
    for (const Case& c : cases) {
      SCOPED_TRACE("rate kind " + std::to_string(fps_kind) + " x " + std::to_string(c.x));
      reset_restart_world(fps_kind);
      kvtest::OutputRecorder rec;
      foul_given_at(c.x, 0.0f, 15, 9, c.indirect);
      const FreeKickRun r = run_free_kick(c.x, 0.0f);
      ASSERT_TRUE(in_open_play()) << "the free kick was not taken";
      const int notice = rec.find({Out::kHudEventBanner, c.notice});
      ASSERT_GE(notice, 0) << "no free-kick panel";
      const int shown = rec.find({Out::kHudEventBannerPost}, notice);
      EXPECT_GT(shown, notice);
      EXPECT_GE(rec.find({Out::kHudAimHelp, 0, 0}), 0);
      EXPECT_TRUE(rec.of(Out::kHudAimHelp).size() >= 1u);
      for (const kvtest::RecordedOutput& o : rec.of(Out::kHudAimHelp)) EXPECT_EQ(o.a, 0) << "aim help for the computer";
      const auto metres = rec.of(Out::kHudKickDistanceValue);
      if (c.metres < 0) {
        EXPECT_TRUE(metres.empty());
      } else {
        ASSERT_EQ(metres.size(), 1u);
        EXPECT_EQ(metres[0].a, c.metres);
      }
      const int off = rec.find({Out::kHudKickDistance, 0}, shown);
      EXPECT_GT(off, shown) << "the distance display stayed at the commit";
      EXPECT_GT(rec.find({Out::kHudEventBanner, kBannerWithdraw}, shown), shown) << "the panel stayed";
      EXPECT_EQ(g_free_kick.panel_shown, 0);
      EXPECT_GE(r.strike_frames, g_sim_rate.sim_fps * 3 / 2);
    }
  }
}

// A person's taker in the attacking half gets the aim help for his side
// from the set-up and while he chooses; it goes once he has chosen. In his
// own half there is none.
TEST(FreeKickDisplays, APersonsTakerGetsTheAimHelpInTheAttackingHalfUntilHeChooses) {
  using kvtest::Out;
  for (int fps_kind : kRates) {
    for (float x : {kGoalLineX - 6400.0f, -3000.0f}) {
      SCOPED_TRACE("rate kind " + std::to_string(fps_kind) + " x " + std::to_string(x));
      reset_restart_world(fps_kind);
      kvtest::give_pad_0_to(9);
      kvtest::OutputRecorder rec;
      foul_given_at(x, 0.0f, 15, 9, 0);
      ASSERT_TRUE(kvtest::run_match_frames_until(taker_at_his_choice, 40 * 60));
      const std::uint8_t t = g_match_flow.restart_taker;
      ASSERT_TRUE(is_pad_controlled(&player_by_id(t))) << "no controller drives the taker";
      kvtest::run_match_frames(3);
      const int help = x > 0.0f ? 1 : 0;
      const auto posts = rec.of(Out::kHudAimHelp);
      ASSERT_GE(posts.size(), 4u);
      for (const kvtest::RecordedOutput& o : posts) EXPECT_EQ(o, (kvtest::RecordedOutput{Out::kHudAimHelp, help, 0}));
      EXPECT_EQ(g_free_kick.aim_help, help);
      rec.clear();
      kvtest::set_pad(0, 0x2000);
      kvtest::run_match_frames(1);
      kvtest::set_pad(0, 0);
      ASSERT_TRUE(kvtest::run_match_frames_until([&] { return player_by_id(t).sub_state != kSetPieceSubChoice; }, 60));
      EXPECT_EQ(g_free_kick.aim_help, 0);
      const auto after = rec.of(Out::kHudAimHelp);
      ASSERT_FALSE(after.empty());
      EXPECT_EQ(after.back(), (kvtest::RecordedOutput{Out::kHudAimHelp, 0, 0}));
      const auto off = std::count(after.begin(), after.end(), kvtest::RecordedOutput{Out::kHudAimHelp, 0, 0});
      EXPECT_EQ(off, help ? 1 : static_cast<long>(after.size())) << "the help was not taken away once";
      kvtest::clear_pads();
    }
  }
}

// A person's taker who holds the modifier alone for a third of a second
// sends the free kick to its routine toggle, which makes it a two-man
// routine; in his own half the hold does nothing.
TEST(FreeKickRoutine, HoldingTheModifierTogglesTheTwoManRoutineInTheAttackingHalf) {
  for (int fps_kind : kRates) {
    for (float x : {kGoalLineX - 6400.0f, -3000.0f}) {
      SCOPED_TRACE("rate kind " + std::to_string(fps_kind) + " x " + std::to_string(x));
      reset_restart_world(fps_kind);
      kvtest::give_pad_0_to(9);
      foul_given_at(x, 0.0f, 15, 9, 0);
      ASSERT_TRUE(kvtest::run_match_frames_until(taker_at_his_choice, 40 * 60));
      ASSERT_EQ(g_free_kick.mode, 0);
      kvtest::set_pad(0, kPadModifier);
      const int fps = g_sim_rate.sim_fps;
      const bool toggled = kvtest::run_match_frames_until(
          [] { return get_game_state(1) == kSituationFreeKick && get_game_state(2) == kFreeKickRoutineToggleStep; },
          fps);
      kvtest::clear_pads();
      EXPECT_EQ(toggled, x > 0.0f);
      if (!toggled) continue;
      EXPECT_TRUE(kvtest::run_match_frames_until([] { return g_free_kick.mode == 2; }, 5 * fps))
          << "not a two-man routine";
      EXPECT_TRUE(kvtest::run_match_frames_until([&] { return get_game_state(2) == 1 && taker_at_his_choice(); }, 40 * 60))
          << "the free kick did not come back";
      EXPECT_EQ(g_free_kick.mode, 2);
    }
  }
}

// A person steers his free-kick shot by 64 a frame while he holds a steer
// button, never further than 6144 from the kick direction, and only at a
// free kick; his aim is then carried to the goal line he attacks.
TEST(FreeKickAim, APersonsSteerTurnsTheAimWithinItsRangeAndMeetsTheGoalLine) {
  struct Step {
    std::int32_t press, held, aim;
    std::uint8_t latch;
  };
  const Step steps[] = {
      {0x200000, 0x200000, 0x1000 - 64, 1},  // a press turns at once
      {0, 0x200000, 0x1000 - 128, 1},        // held: on turning
      {0, 0, 0x1000 - 128, 0},               // released
      {0x100000, 0x100000, 0x1000 - 64, 2},  // the other way
  };
  for (int fps_kind : kRates) {
    SCOPED_TRACE("rate kind " + std::to_string(fps_kind));
    reset_restart_world(fps_kind);
    MatchPlayer& t = player_by_id(9);
    set_game_state(1, kSituationFreeKick);
    g_free_kick.steer_latch = 0;
    t.kick_direction = 0x1000;
    t.action_param_d = 0x1000;
    for (const Step& st : steps) {
      t.new_press_bits = st.press;
      t.command_bits = static_cast<std::uint32_t>(st.held);
      steer_kick_aim(&t);
      EXPECT_EQ(t.action_param_d, st.aim);
      EXPECT_EQ(g_free_kick.steer_latch, st.latch);
    }
    t.command_bits = 0x100000;
    for (int i = 0; i < 200; ++i) steer_kick_aim(&t);
    EXPECT_EQ(t.action_param_d, 0x1000 + 6144) << "the aim left its range";
    set_game_state(1, kSituationCorner);
    steer_kick_aim(&t);
    EXPECT_EQ(t.action_param_d, 0x1000 + 6144) << "steered at a corner";
    set_game_state(1, kSituationFreeKick);

    for (float side : {1.0f, -1.0f}) {
      SCOPED_TRACE(side);
      kvtest::place_ball(side * 7065.0f, kBallRestHeight, 0.0f);
      t.action_param_d = angle_to_point(side * 7065.0f, 0.0f, side * kGoalLineX, 2000.0f);
      aim_point_on_goal_line(&t);
      EXPECT_EQ(t.target_x, side * kGoalLineX);
      EXPECT_NEAR(t.target_z, 2000.0f, 128.0f);
      EXPECT_EQ(t.kick_aim_angle, angle_to_point(t.x, t.z, t.target_x, t.target_z));
    }
  }
}

// The held power buttons at the strike: up by 5 % with curl, down by 5 %,
// never past the cap of the style.
TEST(FreeKickAim, TheHeldPowerButtonsMoveTheShotPowerWithinItsCap) {
  struct Case {
    std::uint32_t held;
    std::int32_t style;
    std::int16_t before, after;
    std::uint8_t curl;
  };
  const Case cases[] = {
      {0, 0, 250, 250, 0},       {0x400000, 0, 250, 262, 1}, {0x800000, 0, 250, 238, 0},
      {0x400000, 0, 300, 304, 1}, {0x400000, 2, 310, 316, 1},
  };
  for (int fps_kind : kRates) {
    reset_restart_world(fps_kind);
    MatchPlayer& t = player_by_id(9);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(fps_kind) + " " + std::to_string(c.held) + " " + std::to_string(c.before));
      t.command_bits = c.held;
      t.action_param_a = c.style;
      g_free_kick.shot_power = c.before;
      g_free_kick.curl_flag = 0;
      adjust_shot_power(&t);
      EXPECT_EQ(g_free_kick.shot_power, c.after);
      EXPECT_EQ(g_free_kick.curl_flag, c.curl);
    }
  }
}

// A defender's foul in his own penalty area gives a penalty; the same spot
// with an attacker as offender stays a free kick.
TEST(FreeKick, AFoulInTheOffendersOwnBoxIsAPenalty) {
  struct Case {
    float x;
    std::uint8_t offender, victim;
    std::uint8_t expected;
  } cases[] = {{11000.0f, 15, 9, kSituationPenalty},
               {11000.0f, 9, 15, kSituationFreeKick},
               {-11000.0f, 4, 20, kSituationPenalty},
               {-11000.0f, 20, 4, kSituationFreeKick}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " offender " + std::to_string(c.offender));
    reset_restart_world(0);
    foul_given_at(c.x, 1000.0f, c.offender, c.victim, 0);
    kvtest::run_scenario_frames(1);
    EXPECT_EQ(get_game_state(1), c.expected);
  }
}

// The kick set-up sets the goal rules of the kick: no goal straight from an
// indirect kick, no own goal from a direct one; the next player's touch ends
// both (the taker's own strike is no new touch: he is the newest toucher).
TEST(FreeKick, TheKickSetsItsGoalRulesUntilTheNextTouch) {
  struct Case {
    std::uint8_t indirect;
    std::uint8_t no_direct_goal, no_own_goal;
  } cases[] = {{1, 1, 0}, {0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("indirect " + std::to_string(c.indirect));
    reset_restart_world(0);
    foul_given_at(kGoalLineX - 6400.0f, 0.0f, 15, 9, c.indirect);
    g_match_flow.no_direct_goal = g_match_flow.no_own_goal = 7;
    bool set_up = false;
    for (int i = 0; i < 40 * g_sim_rate.sim_fps && !set_up; ++i) {
      kvtest::run_scenario_frames(1);
      const std::uint8_t t = g_match_flow.restart_taker;
      set_up = is_player_id(t) && player_by_id(t).action_state == kActFreeKick &&
               player_by_id(t).sub_state == kSetPieceSubChoice;
    }
    ASSERT_TRUE(set_up) << "the kick was never set up";
    EXPECT_EQ(g_match_flow.no_direct_goal, c.no_direct_goal);
    EXPECT_EQ(g_match_flow.no_own_goal, c.no_own_goal);
    EXPECT_EQ(g_ball_play.touch_ids[0], g_match_flow.restart_taker);
    record_ball_touch(4);
    EXPECT_EQ(g_match_flow.no_direct_goal, 0);
    EXPECT_EQ(g_match_flow.no_own_goal, 0);
  }
}

// A person's short kick goes along his aim, or along his pad direction when
// he pushes within a quarter turn of his side's attacking direction, turned
// from it by at most 12743; the computer keeps the aim.
TEST(FreeKickShortKick, APersonsPadTurnsTheShortAimOnlyWithinReachOfHisAttack) {
  reset_restart_world(0);
  kvtest::give_pad_0_to(9);
  MatchPlayer& t = player_by_id(9);
  ASSERT_TRUE(is_pad_controlled(&t));
  t.action_param_d = 0x0400;
  for (std::uint32_t bits : {0x10u, 0x20u, 0x40u, 0x80u, 0x30u, 0x50u, 0x90u, 0xA0u, 0xC0u, 0x60u}) {
    const std::uint16_t raw = pad_bits_to_angle(bits);
    if (raw == 0xffff) continue;
    SCOPED_TRACE(bits);
    g_match_pads.current_direction = bits;
    set_short_kick_aim(&t, 0);
    const std::uint16_t d = static_cast<std::uint16_t>(raw + 0xC000);
    const std::uint16_t aim = set_piece_fields::short_kick_aim_of(t);
    if (angle_distance(0, d) > 0x4000) {
      EXPECT_EQ(aim, 0x0400) << "a push away from his attack keeps the aim";
    } else {
      EXPECT_LE(angle_distance(0, aim), 12743u);
      EXPECT_LE(angle_distance(aim, d), angle_distance(0, d)) << "the aim turns toward the push";
    }
  }
  g_match_pads.current_direction = 0;
  set_short_kick_aim(&t, 0);
  EXPECT_EQ(set_piece_fields::short_kick_aim_of(t), 0x0400);
  kvtest::clear_pads();
}

// The short kick's receiver: the second focus player at a corner; at a free
// kick a person with nobody along his aim kicks along it 4096 units (kind
// 8), and the computer keeps a chosen receiver while the scan of the scene
// rates him ready for the ball, the aim turned to him.
TEST(FreeKickShortKick, TheReceiverByTheSituationAndTheTaker) {
  reset_restart_world(0);
  MatchPlayer& t = player_by_id(9);
  kvtest::place_ball(5000.0f, kBallRestHeight, 0.0f);
  kvtest::place_player(9, 4800.0f, 0.0f);
  kvtest::place_player(7, 6000.0f, 1500.0f);
  set_game_state(1, kSituationCorner);
  g_match_flow.restart_second = 7;
  choose_short_kick_receiver(&t);
  EXPECT_EQ(t.receiver, 7);
  EXPECT_EQ(set_piece_fields::short_kick_aim_of(t), angle_to_point(t.x, t.z, 6000.0f, 1500.0f));
  EXPECT_EQ(t.wait_timer, 2 * g_sim_rate.sim_fps);

  // The computer's ready receiver.
  set_game_state(1, kSituationFreeKick);
  g_match_flow.restart_second = kNoPlayer;
  t.receiver = 7;
  kvtest::refresh_player_geometry();
  choose_short_kick_receiver(&t);
  EXPECT_GE(player_by_id(7).pass_readiness, 50) << "the scan rates the open team-mate";
  EXPECT_EQ(t.receiver, 7);
  EXPECT_EQ(set_piece_fields::short_kick_aim_of(t), angle_to_point(t.x, t.z, 6000.0f, 1500.0f));
  // An opponent in the lane shuts him: the taker no longer keeps him.
  kvtest::place_player(17, 5400.0f, 750.0f);
  kvtest::refresh_player_geometry();
  choose_short_kick_receiver(&t);
  EXPECT_EQ(player_by_id(7).pass_readiness, 1);
  EXPECT_NE(t.receiver, 7);

  // Nobody: along the aim.
  t.receiver = kNoPlayer;
  set_piece_fields::short_kick_aim(t) = 0x2000;
  g_match_flow.restart_second = 20;  // an opponent is never the receiver
  set_game_state(1, kSituationGoalKick);
  choose_short_kick_receiver(&t);
  EXPECT_EQ(t.receiver, kNoPlayer);
  EXPECT_EQ(t.gauge_kick_kind, kShortKickNoReceiver);
  EXPECT_EQ(t.stored_aim, 0x2000);
  EXPECT_EQ(t.kick_distance, 4096);
}

// The two-man routine 6400 before the goal at the taker's commit: taker 9
// on his run-up line with a shot, the second player 8 waiting beside the ball.
struct TwoManRoutine {
  MatchPlayer& taker;
  MatchPlayer& second;
};
TwoManRoutine routine_at_the_commit() {
  set_game_state(1, kSituationFreeKick);
  kvtest::place_ball(kGoalLineX - 6400.0f, kBallRestHeight, 0.0f);
  MatchPlayer& t = kvtest::place_player(9, kGoalLineX - 7000.0f, 0.0f);
  MatchPlayer& s = kvtest::place_player(8, kGoalLineX - 6400.0f, 640.0f);
  g_free_kick.mode = 2;
  g_match_flow.restart_taker = 9;
  g_match_flow.restart_second = 8;
  s.action_state = kActFreeKick;
  s.sub_state = kSetPieceSubSecondWaits;
  t.action_state = kActFreeKick;
  t.sub_state = kSetPieceSubCommit;
  t.action_flags = kKickClassShot;
  return {t, s};
}

// One frame of a player of the routine: his motion, his view of the ball,
// his set-piece state while he is in it, his move and his wait.
void routine_frame(MatchPlayer& p) {
  if (MotionPlayer* mp = motion_player_of(p)) advance_motion(mp);
  update_player_ball_geometry(&p, 0);
  if (p.action_state == kActFreeKick) set_piece_kick_state(&p);
  move_player_by_speed(&p);
  if (p.wait_timer != 0) p.wait_timer = static_cast<std::uint8_t>(p.wait_timer - 1);
}

// A taker of style `style` commits to the tap at gauge 40, in routine
// variant 0.
void commit_to_the_tap(MatchPlayer& t, std::int32_t style) {
  g_free_kick.routine_variant = 0;
  t.action_param_a = style;
  t.action_flags = kKickClassShort;
  t.gauge_kick_kind = 13;
  restart_walk_fields::power(t) = 40;
  t.command_bits = 0;
  set_piece_kick_state(&t);
}

// The taker commits with the modifier held, aimed at `aim`, at gauge 40:
// the kick goes over to the second player.
void hand_over_at_the_commit(MatchPlayer& t, std::int32_t aim) {
  t.action_param_d = aim;
  restart_walk_fields::power(t) = 40;
  t.command_bits = 0x400;
  set_piece_kick_state(&t);
}

// In the two-man routine the taker who holds the modifier as he commits
// gives the kick to the second player: the class, aim and gauge go over,
// the ball, the touch and the focus are his, and the taker steps aside.
TEST(FreeKickRoutine, TheModifierAtTheCommitHandsTheKickToTheSecondPlayer) {
  reset_restart_world(0);
  const TwoManRoutine r = routine_at_the_commit();
  MatchPlayer& t = r.taker;
  MatchPlayer& s = r.second;
  hand_over_at_the_commit(t, 0x0200);
  EXPECT_EQ(t.sub_state, kSetPieceSubAside);
  EXPECT_EQ(s.sub_state, kSetPieceSubRunUpStart);
  EXPECT_EQ(s.action_flags, kKickClassShot);
  EXPECT_EQ(s.action_param_d, 0x0200);
  EXPECT_EQ(restart_walk_fields::power(s), 40);
  EXPECT_EQ(g_match_flow.restart_taker, 8);
  EXPECT_EQ(g_match_flow.restart_second, 9);
  EXPECT_EQ(g_ball_play.touch_ids[0], 8);
  EXPECT_EQ(g_ball_play.ball_owner, 8);
  EXPECT_EQ(s.target_x, kGoalLineX) << "his aim carried to the goal line";
  EXPECT_EQ(g_free_kick.run_up_flag, 0);
  // Without the modifier the taker runs up himself.
  t.sub_state = kSetPieceSubCommit;
  t.command_bits = 0;
  g_match_flow.restart_taker = 9;
  g_match_flow.restart_second = 8;
  set_piece_kick_state(&t);
  EXPECT_EQ(t.sub_state, kSetPieceSubRunUpStart);
  EXPECT_EQ(g_match_flow.restart_taker, 9);
}

// The second player handed the shot kicks it without a run-up: a standing
// kick from beside the ball, run onto it and struck at its contact toward
// the goal, at both rates.
TEST(FreeKickRoutine, TheSecondPlayerHandedTheShotStrikesItWithAStandingKick) {
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    SCOPED_TRACE(rate.name);
    reset_restart_world(rate.fps_kind);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    const TwoManRoutine r = routine_at_the_commit();
    simulate_ball_frames(frames_for_sim_rate(224));
    MatchPlayer& t = r.taker;
    MatchPlayer& s = r.second;
    hand_over_at_the_commit(t, 0);
    ASSERT_EQ(s.sub_state, kSetPieceSubRunUpStart);
    bool standing = false;
    for (int i = 0; i < 3 * g_sim_rate.sim_fps && g_ball.state != kBallShot; ++i) {
      update_player_ball_geometry(&s, 0);
      update_player_action(&s);
      move_player_by_speed(&s);
      const MotionId m = motion_player_of(s)->motion_id;
      if (s.sub_state == kSetPieceSubShotContact && (m == 582 || m == 262 || m == 583)) standing = true;
    }
    EXPECT_TRUE(standing) << "no standing kick";
    EXPECT_EQ(g_ball.state, kBallShot) << "the standing kick missed the ball";
    EXPECT_LT(angle_distance(g_ball.m.direction, 0), 0x2000u) << "the shot does not go toward the goal";
  }
  kvtest::reset_motion_world();
}

// The tap of the two-man routine: at the commit the second player taps the
// ball along his facing at 3440 for the taker, who waits for it, runs onto
// it and plays it; the second player leaves the set piece once the taker
// has touched it. At both rates; a pack without the tap motion taps at once.
TEST(FreeKickRoutine, TheSecondPlayerTapsTheBallAndTheTakerRunsOntoIt) {
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    for (int pack : {87, 0}) {
      SCOPED_TRACE(std::string(rate.name) + " pack " + std::to_string(pack));
      reset_restart_world(rate.fps_kind);
      kvtest::reset_motion_world();
      kvtest::register_catalogue_base_banks();
      if (pack != 0) {
        ASSERT_TRUE(kvtest::register_motion_pack(pack));
      }
      const TwoManRoutine r = routine_at_the_commit();
      MatchPlayer& t = r.taker;
      MatchPlayer& s = r.second;
      s.facing = s.move_angle = 0xC000;  // toward the taker's side of the ball
      commit_to_the_tap(t, 0);
      ASSERT_EQ(s.sub_state, kSetPieceSubSecondTap);
      EXPECT_EQ(t.sub_state, kSetPieceSubTakerWaits);
      EXPECT_EQ(t.action_flags, 0) << "the tap leaves the kick without a class";
      EXPECT_EQ(restart_walk_fields::power(s), 40);
      auto frame_of = routine_frame;
      bool tapped = false, ran_on = false;
      std::int32_t tap_speed = 0;
      std::uint16_t tap_direction = 0;
      for (int i = 0; i < 4 * g_sim_rate.sim_fps && t.action_state == kActFreeKick; ++i) {
        frame_of(s);
        if (!tapped && g_ball.m.speed != 0) {
          tapped = true;
          tap_speed = g_ball.m.speed;
          tap_direction = g_ball.m.direction;
          EXPECT_EQ(g_ball_play.touch_ids[0], s.id);
          EXPECT_EQ(t.sub_state, kSetPieceSubOntoTap);
        }
        frame_of(t);
        if (t.sub_state == kSetPieceSubOntoTap && motion_player_of(t)->motion_id == 106) ran_on = true;
        if (tapped) {
          EXPECT_NE(t.sub_state, kSetPieceSubTakerWaits);
        }
      }
      ASSERT_TRUE(tapped) << "the second player never tapped the ball";
      EXPECT_EQ(tap_speed, 3440);
      EXPECT_EQ(tap_direction, 0xC000);
      EXPECT_TRUE(ran_on) << "the taker did not run onto the tap";
      EXPECT_NE(t.action_state, kActFreeKick) << "the taker never played the tapped ball";
      // His tap motion plays out; then he waits beside the ball.
      for (int i = 0; i < 2 * g_sim_rate.sim_fps && s.sub_state == kSetPieceSubSecondTap; ++i) frame_of(s);
      EXPECT_EQ(s.sub_state, kSetPieceSubSecondAfterTap);
      g_ball_play.touch_ids[0] = t.id;
      frame_of(s);
      EXPECT_EQ(s.action_state, kActMoveToTarget);
    }
  }
  reset_motion_banks();
}

// Without the modifier the second player of the routine sets off on his
// run at the commit, held for his wait: over the ball (styles 0 and 1, the
// taker waiting until the run's frame 28 frees him, the runner stopping
// beside the ball and standing aside) or past it (the driven style, the
// taker running up at once, the runner walking off in the standing state).
// A pack without the runs leaves him standing aside at once.
TEST(FreeKickRoutine, TheSecondPlayerRunsAtTheCommitAndFreesTheTaker) {
  struct Case {
    int pack;
    std::int32_t style;
    bool runs, over;
  } cases[] = {{87, 0, true, true}, {90, 2, true, false}, {84, 0, false, false}};
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(rate.name) + " pack " + std::to_string(c.pack));
      reset_restart_world(rate.fps_kind);
      kvtest::reset_motion_world();
      kvtest::register_catalogue_base_banks();
      ASSERT_TRUE(kvtest::register_motion_pack(c.pack));
      const TwoManRoutine r = routine_at_the_commit();
      MatchPlayer& t = r.taker;
      MatchPlayer& s = r.second;
      g_free_kick.routine_variant = 0;
      t.action_param_a = c.style;
      t.command_bits = 0;
      set_piece_kick_state(&t);
      if (!c.runs) {
        EXPECT_EQ(s.sub_state, kSetPieceSubAside);
        EXPECT_EQ(t.sub_state, kSetPieceSubRunUpStart);
        continue;
      }
      ASSERT_EQ(s.sub_state, kSetPieceSubSecondRuns);
      const MotionPlayer* mp = motion_player_of(s);
      EXPECT_EQ(kind_for_motion(mp->motion_id), c.over ? 12 : 9);
      EXPECT_EQ(t.sub_state, c.over ? kSetPieceSubTakerWaits : kSetPieceSubRunUpStart);
      EXPECT_EQ(s.wait_timer, c.over ? 0 : frames_for_sim_rate(50));
      // One frame of his, as the player update runs it: the motion
      // advances, the state runs, the timers count down.
      auto frame_of_second = [&s] {
        advance_motion(motion_player_of(s));
        set_piece_kick_state(&s);
        move_player_by_speed(&s);
        if (s.wait_timer != 0) s.wait_timer = static_cast<std::uint8_t>(s.wait_timer - 1);
      };
      // His wait holds the run at its first frame.
      const int waited = s.wait_timer;
      for (int i = 0; i < waited; ++i) frame_of_second();
      EXPECT_EQ(mp->frame, 0.0f);
      const float sx = s.x, sz = s.z;
      float freed_at = -1.0f;
      for (int i = 0; i < 400 && s.action_state == kActFreeKick && s.sub_state == kSetPieceSubSecondRuns; ++i) {
        frame_of_second();
        if (freed_at < 0.0f && t.sub_state == kSetPieceSubRunUpStart) freed_at = mp->frame;
      }
      EXPECT_GT(std::hypot(s.x - sx, s.z - sz), 0.0f) << "the run did not move him";
      if (c.over) {
        EXPECT_GE(freed_at, 28.0f);
        EXPECT_LT(freed_at, 28.0f + 2.0f * g_motion_table.base_rate) << "the taker was not freed at frame 28";
        EXPECT_EQ(s.sub_state, kSetPieceSubSecondStands);
        set_piece_kick_state(&s);
        EXPECT_EQ(s.sub_state, kSetPieceSubAside);
        EXPECT_EQ(s.speed, 0);
        // Once play runs he leaves the set piece.
        set_game_state(1, kSituationOpenPlay);
        set_piece_kick_state(&s);
        EXPECT_NE(s.action_state, kActFreeKick);
      } else {
        EXPECT_EQ(s.action_state, kActStand);
      }
    }
  }
  reset_motion_banks();
}

namespace {
// The restart world at a rate with the base motions and the taker's pack
// `pack` in as the extra bank; side 0's takers of style `style` (kept when
// negative). False when the pack cannot be registered.
bool set_up_pack_kick(int fps_kind, int pack, int style) {
  reset_restart_world(fps_kind);
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  if (!kvtest::register_motion_pack(pack)) return false;
  g_motion_banks.extra_key = pack;
  if (style >= 0)
    for (SquadPlayer& p : g_team_data.squads[0])
      p.ability[0] = (p.ability[0] & ~0x1eu) | (static_cast<std::uint32_t>(style) << 1);
  return true;
}
}  // namespace

// The driven style runs its long approach when its pack is in: a central
// free kick 25 m out by a taker of style 2 goes through the driven approach
// (sub-state 6) into the shot's strike motion (sub-state 8), which runs him
// onto the ball and strikes it at its contact frame after the computer's
// 1.5 s, toward the goal, and the wall still jumps.
TEST(FreeKick, TheDrivenStyleRunsItsLongApproachIntoTheShotAtBothRates) {
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    SCOPED_TRACE(rate.name);
    ASSERT_TRUE(set_up_pack_kick(rate.fps_kind, 90, 2));
    const float sx = kGoalLineX - 6400.0f, sz = 0.0f;
    foul_given_at(sx, sz, 15, 9, 0);
    bool driven = false, strike_motion = false, long_run = false;
    float strike_reach = -1.0f;  // the taker's distance to the ball as it was struck
    const int fps = g_sim_rate.sim_fps;
    for (int i = 0; i < 40 * fps && !in_open_play(); ++i) {
      const float bx = g_ball.m.x, bz = g_ball.m.z;
      kvtest::run_scenario_frames(1);
      const std::uint8_t id = g_match_flow.restart_taker;
      if (!is_player_id(id)) continue;
      const MatchPlayer& t = player_by_id(id);
      if (strike_reach < 0.0f && g_ball.state == kBallShot) strike_reach = std::hypot(t.x - bx, t.z - bz);
      if (t.action_state != kActFreeKick) continue;
      const MotionPlayer* mp = motion_player_of(t);
      if (t.sub_state == kSetPieceSubDriven) {
        driven = true;
        if (kind_for_motion(mp->motion_id) == 21 && mp->frame > 100.0f) long_run = true;
      }
      if (t.sub_state == kSetPieceSubShotContact && mp->motion_id == 238) strike_motion = true;
    }
    ASSERT_TRUE(in_open_play()) << "the free kick was not taken";
    EXPECT_EQ(player_by_id(g_match_flow.restart_taker).action_param_a, 2);
    EXPECT_TRUE(driven);
    EXPECT_TRUE(long_run) << "the long run was cut short";
    EXPECT_TRUE(strike_motion);
    EXPECT_EQ(g_ball.state, kBallShot);
    // The foot meets the ball at the strike motion's contact frame: the
    // ball is not sent off from where the long run left him.
    EXPECT_GE(strike_reach, 0.0f);
    EXPECT_LT(strike_reach, 512.0f) << "struck from afar";
    EXPECT_LT(angle_distance(g_ball.m.direction, 0), 0x2000u) << "the shot does not go toward the goal";
    EXPECT_TRUE(wall_jumps_after_strike(fps)) << "the wall never jumped";
  }
  reset_motion_banks();
}

// The driven taker's tap: at the commit he sets off on his long run while
// the second player holds the tap for 56 frames. His kick direction follows
// the ball. The tap comes while he runs, and he runs onto it and plays it.
// When the tap comes late, his long run breaks off at its frame 120 into a
// run at the ball, and near the ball he runs to meet it. At both rates, with
// the driven style's pack.
TEST(FreeKickRoutine, TheDrivenTakerRunsHisLongApproachWhileTheTapIsHeld) {
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    for (const bool late : {false, true}) {
      SCOPED_TRACE(std::string(rate.name) + (late ? ", a late tap" : ", the tap on time"));
      ASSERT_TRUE(set_up_pack_kick(rate.fps_kind, 90, 2));
      const TwoManRoutine r = routine_at_the_commit();
      MatchPlayer& t = r.taker;
      MatchPlayer& s = r.second;
      t.facing = t.move_angle = 0;
      s.facing = s.move_angle = 0xC000;
      t.action_param_a = 2;
      simulate_run_up(&t);
      record_ball_touch(t.id);
      commit_to_the_tap(t, 2);
      ASSERT_EQ(t.sub_state, kSetPieceSubDriven);
      ASSERT_EQ(s.sub_state, kSetPieceSubSecondTap);
      EXPECT_EQ(s.wait_timer, frames_for_sim_rate(56));
      if (late) s.wait_timer = 255;
      int tap_frame = -1, onto_tap = 0;
      float long_run_end = -1.0f, chase_distance = -1.0f;
      bool broke = false;
      for (int i = 0; i < 4 * g_sim_rate.sim_fps && t.action_state == kActFreeKick; ++i) {
        routine_frame(s);
        if (tap_frame < 0 && g_ball.m.speed != 0) tap_frame = i;
        routine_frame(t);
        const MotionPlayer* mp = motion_player_of(t);
        if (t.sub_state == kSetPieceSubOntoTap) ++onto_tap;
        if (t.action_state != kActFreeKick || t.sub_state != kSetPieceSubDriven) continue;
        if (g_ball.m.speed == 0) {
          EXPECT_LE(angle_distance(t.kick_direction, angle_to_point(t.x, t.z, g_ball.m.x, g_ball.m.z)), 256u);
        }
        if (kind_for_motion(mp->motion_id) == 21) {
          long_run_end = mp->frame;
        } else {
          broke = true;
        }
      }
      if (t.action_state == kActRunToBall) chase_distance = std::hypot(t.x - g_ball.m.x, t.z - g_ball.m.z);
      if (!late) {
        EXPECT_EQ(tap_frame, frames_for_sim_rate(56)) << "the tap was not held for the taker's run";
        EXPECT_GT(long_run_end, 40.0f) << "the taker was not on his long run at the tap";
        EXPECT_GT(onto_tap, 0) << "the taker did not run onto the tap";
        EXPECT_NE(t.action_state, kActFreeKick) << "the taker never played the tapped ball";
        continue;
      }
      EXPECT_LT(tap_frame, 0);
      EXPECT_GE(long_run_end, 118.0f) << "the long run was cut short";
      EXPECT_LT(long_run_end, 121.0f) << "the long run ran past its break";
      EXPECT_TRUE(broke) << "the long run never broke off";
      EXPECT_EQ(t.action_state, kActRunToBall);
      EXPECT_GT(chase_distance, 0.0f);
      EXPECT_LT(chase_distance, 800.0f) << "he set off to meet the ball from afar";
    }
  }
  reset_motion_banks();
}

// The driven shot's run onto the ball: a taker holding the aim button of
// his kicking foot's side heads at the ball from a point beside his foot, so
// his run turns off the plain one; the button of the other side changes
// nothing. Either way the foot still meets the ball and the shot goes toward
// the goal. At both rates, with the driven style's pack.
TEST(FreeKick, TheDrivenShotsRunTurnsForTheAimButtonOfTheKickingFoot) {
  struct Case {
    std::uint8_t foot;
    std::int32_t bits;
    bool turned;
  } cases[] = {{0, 0, false}, {0, 0x20, true}, {0, 0x80, false}, {1, 0, false}, {1, 0x80, true}, {1, 0x20, false}};
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    std::uint16_t plain[2] = {0, 0};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(rate.name) + " foot " + std::to_string(c.foot) + " bits " + std::to_string(c.bits));
      ASSERT_TRUE(set_up_pack_kick(rate.fps_kind, 90, 2));
      for (SquadPlayer& p : g_team_data.squads[0]) p.foot = c.foot;
      kvtest::give_pad_0_to(9);
      foul_given_at(kGoalLineX - 6400.0f, 0.0f, 15, 9, 0);
      ASSERT_TRUE(kvtest::run_match_frames_until(taker_at_his_choice, 40 * 60));
      MatchPlayer& t = player_by_id(g_match_flow.restart_taker);
      ASSERT_TRUE(is_pad_controlled(&t));
      // The shot, chosen and committed on the button's release.
      kvtest::set_pad(0, 0x8000);
      kvtest::run_match_frames(1);
      kvtest::set_pad(0, 0);
      kvtest::run_match_frames(1);
      kvtest::set_pad(0, static_cast<std::uint32_t>(c.bits));
      std::int32_t run = -1;
      for (int i = 0; i < 10 * g_sim_rate.sim_fps && !in_open_play(); ++i) {
        kvtest::run_match_frames(1);
        if (run < 0 && t.action_state == kActFreeKick && t.sub_state == kSetPieceSubShotContact) run = t.move_angle;
      }
      kvtest::clear_pads();
      ASSERT_GE(run, 0) << "the strike motion never took over";
      if (c.bits == 0) plain[c.foot] = static_cast<std::uint16_t>(run);
      const std::uint32_t turn = angle_distance(static_cast<std::uint16_t>(run), plain[c.foot]);
      if (c.turned) {
        EXPECT_GT(turn, 0u) << "the run did not turn for the button";
        EXPECT_LT(turn, 0x400u) << "the run turned too far";
      } else {
        EXPECT_EQ(turn, 0u);
      }
      EXPECT_EQ(g_ball.state, kBallShot) << "the foot missed the ball";
      EXPECT_LT(angle_distance(g_ball.m.direction, 0), 0x2000u) << "the shot does not go toward the goal";
      EXPECT_TRUE(is_player_id(g_ball_play.touch_ids[0]) && g_ball_play.touch_ids[0] == t.id);
    }
  }
  reset_motion_banks();
}

// A central free kick 25 m out by a taker whose style always shoots there,
// with his style's pack: the run-up that carries the strike hands over to
// the contact (sub-state 8) in its own motion, and the foot meets the ball
// at the contact frame (the ball struck from beside him, toward the goal);
// the keeper reacts to the kick.
TEST(FreeKick, TheShotsRunUpStrikesTheBallWithTheFootAtItsContactFrameAtBothRates) {
  struct Case {
    std::uint32_t style;
    std::uint16_t pack;
  } cases[] = {{3, 91}, {4, 88}, {5, 89}};
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(rate.name) + ", style " + std::to_string(c.style));
      ASSERT_TRUE(set_up_pack_kick(rate.fps_kind, c.pack, static_cast<int>(c.style)));
      foul_given_at(kGoalLineX - 6400.0f, 0.0f, 15, 9, 0);
      bool contact_in_run_up = false, keeper_reacted = false;
      float strike_reach = -1.0f;
      for (int i = 0; i < 40 * g_sim_rate.sim_fps && !in_open_play(); ++i) {
        const float bx = g_ball.m.x, bz = g_ball.m.z;
        kvtest::run_scenario_frames(1);
        // Side 1's keeper, facing the kick, steps (1000) or dives (419) as it
        // is struck.
        const MotionPlayer* kmp = motion_player_of(player_by_id(first_id_of_side(1)));
        if (kmp && (kmp->motion_id == 1000 || kmp->motion_id == 419)) keeper_reacted = true;
        const std::uint8_t id = g_match_flow.restart_taker;
        if (!is_player_id(id)) continue;
        const MatchPlayer& t = player_by_id(id);
        if (strike_reach < 0.0f && g_ball.state == kBallShot) strike_reach = std::hypot(t.x - bx, t.z - bz);
        const MotionPlayer* mp = motion_player_of(t);
        if (t.action_state == kActFreeKick && t.sub_state == kSetPieceSubShotContact && mp &&
            kind_for_motion(mp->motion_id) != kNoPackMotion)
          contact_in_run_up = true;
      }
      ASSERT_TRUE(in_open_play()) << "the free kick was not taken";
      EXPECT_EQ(player_by_id(g_match_flow.restart_taker).action_param_a, static_cast<std::int32_t>(c.style));
      EXPECT_TRUE(contact_in_run_up);
      EXPECT_EQ(g_free_kick.kick_markers[2], 0) << "the keeper's reaction was never started";
      EXPECT_TRUE(keeper_reacted) << "the keeper did not react to the kick";
      EXPECT_EQ(g_ball.state, kBallShot);
      EXPECT_GE(strike_reach, 0.0f) << "never struck";
      EXPECT_LT(strike_reach, 512.0f) << "struck from afar";
      EXPECT_LT(angle_distance(g_ball.m.direction, 0), 0x2000u) << "the shot does not go toward the goal";
    }
  }
  reset_motion_banks();
}

// A strike whose foot misses the ball plays no ball: the ball, moved aside
// once the run is under way, lies where it was put; play resumes at the
// contact frame all the same.
TEST(FreeKick, AStrikeThatMissesTheBallLeavesItWhereItLiesAndPlayResumes) {
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    SCOPED_TRACE(rate.name);
    ASSERT_TRUE(set_up_pack_kick(rate.fps_kind, 88, 4));
    foul_given_at(kGoalLineX - 6400.0f, 0.0f, 15, 9, 0);
    float mx = 0.0f, mz = 0.0f;
    bool moved = false;
    for (int i = 0; i < 40 * g_sim_rate.sim_fps && !in_open_play(); ++i) {
      kvtest::run_scenario_frames(1);
      const std::uint8_t id = g_match_flow.restart_taker;
      if (moved || !is_player_id(id)) continue;
      const MatchPlayer& t = player_by_id(id);
      if (t.action_state != kActFreeKick || t.sub_state != kSetPieceSubShotContact) continue;
      mx = g_ball.m.x;
      mz = g_ball.m.z + 480.0f;
      kvtest::place_ball(mx, kBallRestHeight, mz);
      moved = true;
    }
    ASSERT_TRUE(moved) << "the run never reached its contact";
    ASSERT_TRUE(in_open_play()) << "play did not resume";
    EXPECT_NE(g_ball.state, kBallShot);
    EXPECT_EQ(g_ball.m.speed, 0);
    EXPECT_FLOAT_EQ(g_ball.m.x, mx);
    EXPECT_FLOAT_EQ(g_ball.m.z, mz);
  }
  reset_motion_banks();
}

// A shot's run that has no strike of its own (here the pass run) looks for a
// striking motion that meets the ball: from just behind the ball the strong
// shot is found and struck at its contact frame; from far behind nothing
// fits, and the run-up's cap starts the striking motion anyway.
TEST(FreeKick, ARunWithoutAStrikeFindsAStrikingMotionWithinTheCapAtBothRates) {
  struct Case {
    const char* what;
    float behind;
    bool found;  // the search fits before the cap
  } cases[] = {{"just behind the ball", 360.0f, true}, {"far behind the ball", 3000.0f, false}};
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(rate.name) + ", " + c.what);
      ASSERT_TRUE(set_up_pack_kick(rate.fps_kind, 88, -1));
      set_game_state(1, kSituationFreeKick);
      const float bx = kGoalLineX - 6400.0f;
      kvtest::place_ball(bx, kBallRestHeight, 0.0f);
      simulate_ball_frames(frames_for_sim_rate(224));
      MatchPlayer& t = kvtest::place_player(9, bx - c.behind, -40.0f, 0);
      g_match_flow.restart_taker = t.id;
      clear_touch_history();
      record_ball_touch(t.id);
      // As the kick's set-up leaves it: the ball long untouched.
      g_loose_ball.frames_since_touch = 128.0f;
      MotionPlayer* mp = motion_player_of(t);
      ASSERT_NE(mp, nullptr);
      set_motion(mp, motion_for_kind(34), 0);
      t.action_state = kActFreeKick;
      t.sub_state = kSetPieceSubShotRunUp;
      t.action_flags = kKickClassShot;
      t.action_param_a = 0;
      t.action_param_d = 0;
      g_free_kick.shot_power = 300;
      const int cap = frames_for_sim_rate(90);
      t.wait_timer = static_cast<std::uint8_t>(cap);
      int frames = 0;
      for (; frames < cap && t.sub_state == kSetPieceSubShotRunUp; ++frames) {
        update_player_ball_geometry(&t, 0);
        update_player_action(&t);
        move_player_by_speed(&t);
      }
      ASSERT_EQ(t.sub_state, kSetPieceSubShotContact) << "the search never ended";
      EXPECT_EQ(mp->motion_id, 238);
      if (c.found) EXPECT_LT(frames, cap / 2) << "found only at the cap";
      else EXPECT_GE(frames, cap - 3) << "a strike was found from afar";
      if (!c.found) continue;
      for (int i = 0; i < cap && g_ball.state != kBallShot; ++i) {
        update_player_ball_geometry(&t, 0);
        update_player_action(&t);
        move_player_by_speed(&t);
      }
      EXPECT_EQ(g_ball.state, kBallShot) << "the found strike missed the ball";
    }
  }
  reset_motion_banks();
}

// A taker's motion pack that never arrives holds the free kick no longer
// than its bound: the kick goes on without the pack and play runs again.
TEST(FreeKick, APackThatNeverArrivesHoldsTheKickOnlyToItsBound) {
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    SCOPED_TRACE(rate.name);
    reset_restart_world(rate.fps_kind);
    kvtest::StuckLoadQueue stuck(false);
    const float sx = kGoalLineX - 6400.0f, sz = 0.0f;
    foul_given_at(sx, sz, 15, 9, 0);
    const FreeKickRun r = run_free_kick(sx, sz);
    ASSERT_TRUE(in_open_play()) << "the free kick waited for its pack";
    EXPECT_TRUE(r.taker_state_seen);
    EXPECT_NE(extra_motion_key(), kNoExtraMotionKey) << "no pack was asked for";
    // The pack's data never came (the load may have been given up, which
    // also lets the restart go on).
    EXPECT_FALSE(motion_bank_loaded(kExtraMotionBankSlot)) << "the pack arrived";
    EXPECT_EQ(g_ball_play.touch_ids[0], g_match_flow.restart_taker);
  }
  reset_motion_banks();
}

// A defender's foul in his own box: the penalty is taken from the spot of
// the fouled side's attacking end by one of that side, with the keeper on
// his line, and the ball goes toward the goal that side attacks (side 1's
// too).
TEST(Penalty, TheFouledSideShootsFromTheSpotTowardItsGoalAtBothRates) {
  struct Case {
    float x;
    std::uint8_t offender, victim;
    int side;
  } cases[] = {{11000.0f, 15, 9, 0}, {-11000.0f, 4, 20, 1}};
  for (int fps_kind : kRates) {
    for (const Case& c : cases) {
      SCOPED_TRACE("rate kind " + std::to_string(fps_kind) + " side " + std::to_string(c.side));
      reset_restart_world(fps_kind);
      foul_given_at(c.x, 1000.0f, c.offender, c.victim, 0);
      const float s = c.side == 0 ? 1.0f : -1.0f;
      bool keeper_on_line = false, taker_state_seen = false, bystanders_seen = false;
      const int fps = g_sim_rate.sim_fps;
      for (int i = 0; i < 40 * fps && !in_open_play(); ++i) {
        kvtest::run_scenario_frames(1);
        const std::uint8_t t = g_match_flow.restart_taker;
        if (get_game_state(1) != kSituationPenalty || !is_player_id(t)) continue;
        if (player_by_id(t).action_state == kActPenaltyKick) {
          taker_state_seen = true;
          const MatchPlayer& k = player_by_id(first_id_of_side(c.side ^ 1));
          if (std::fabs(k.x) > 13000.0f && std::fabs(k.z) < 400.0f) keeper_on_line = true;
        }
        for (int id = 1; id <= 22; ++id)
          if (g_match_players.slots[id].action_state == kActPenaltyBystander) bystanders_seen = true;
      }
      ASSERT_TRUE(in_open_play()) << "the penalty was not taken";
      EXPECT_TRUE(taker_state_seen);
      EXPECT_TRUE(bystanders_seen);
      EXPECT_TRUE(keeper_on_line) << "the keeper was not on his line";
      const std::uint8_t t = g_match_flow.restart_taker;
      ASSERT_TRUE(is_player_id(t));
      EXPECT_EQ(side_of_id(t), c.side);
      EXPECT_EQ(g_ball_play.touch_ids[0], t);
      EXPECT_GT(s * g_ball.m.x, 10000.0f) << "struck from the spot";
      EXPECT_LT(angle_distance(g_ball.m.direction, c.side == 0 ? 0 : 0x8000), 0x4000u)
          << "the ball goes toward the side's own goal";
    }
  }
}

TEST(FreeKick, TheSpotIsKeptOutOfTheGoalAreasAndInsideTheLines) {
  struct Case {
    float x, z, ex, ez;
  } cases[] = {{12500.0f, 100.0f, 12089.0f, 2280.0f},
               {-12500.0f, -100.0f, -12089.0f, -2280.0f},
               {0.0f, 0.0f, 0.0f, 0.0f},
               {13450.0f, 8700.0f, 13401.0f, 8601.0f},
               {12056.0f, 100.0f, 12056.0f, 100.0f}};
  for (const Case& c : cases) {
    float x = c.x, z = c.z;
    correct_free_kick_spot(x, z);
    EXPECT_EQ(x, c.ex) << c.x << ", " << c.z;
    EXPECT_EQ(z, c.ez) << c.x << ", " << c.z;
  }
}

TEST(FreeKickWall, TheWallSizeFollowsTheDistanceAndTheWidth) {
  struct Case {
    float x, z;
    int taking_side, expected;
  } cases[] = {{-2000.0f, 0.0f, 0, 0},       {2000.0f, 0.0f, 1, 0},       {9300.0f, 6000.0f, 0, 2},
               {13465.0f - 6400.0f, 0.0f, 0, 5}, {13465.0f - 7680.0f, 0.0f, 0, 4},
               {13465.0f - 11000.0f, 0.0f, 0, 3}, {-(13465.0f - 6400.0f), 0.0f, 1, 5},
               {13465.0f - 6400.0f, 4500.0f, 0, 4}};
  for (const Case& c : cases) {
    reset_restart_world(0);
    set_game_state(1, kSituationFreeKick);
    g_match_flow.restart_taker = kNoPlayer;
    g_match_flow.restart_x = c.x;
    g_match_flow.restart_z = c.z;
    EXPECT_EQ(free_kick_wall_size(c.taking_side), c.expected) << c.x << ", " << c.z;
  }
}

// A defender 9 m from the spot holds the kick; a wall man 1 m from it does
// not; a keeper still walking to his place holds it wherever he stands.
TEST(FreeKick, TheKicksAreaMustBeClearOfAllButTheExempt) {
  struct Case {
    std::uint8_t id;
    float distance;
    std::uint8_t state;
    bool in_wall;
    bool expected;
  } cases[] = {{16, 2300.0f, kActMoveToTarget, false, true},
               {16, 2500.0f, kActMoveToTarget, false, false},
               {16, 256.0f, kActWall, true, false},
               {12, 9000.0f, kActWalkToRestart, false, true},
               {12, 9000.0f, kActKeeperPosition, false, false}};
  for (const Case& c : cases) {
    reset_restart_world(0);
    set_game_state(1, kSituationFreeKick);
    g_match_flow.restart_taker = 9;
    g_match_flow.restart_x = 3000.0f;
    g_match_flow.restart_z = 0.0f;
    for (std::uint8_t id = 1; id <= 22; ++id) {
      MatchPlayer& p = kvtest::place_player(id, -9000.0f, static_cast<float>(id) * 300.0f - 3000.0f);
      p.action_state = kActMoveToTarget;
    }
    kvtest::place_player(9, 3000.0f, 0.0f);
    MatchPlayer& p = kvtest::place_player(c.id, 3000.0f + c.distance, 0.0f);
    p.action_state = c.state;
    if (c.in_wall) g_free_kick.wall_players[0] = c.id;
    EXPECT_EQ(restart_area_occupied(), c.expected) << int(c.id) << " at " << c.distance;
  }
}

}  // namespace

namespace {

// A person's taker at a central free kick 25 m out, held at his choice so
// that the kick waits while the test walks players about.
void hold_kick_with_a_persons_taker(int fps_kind) {
  kvtest::reset_motion_world();
  kvtest::register_catalogue_base_banks();
  reset_restart_world(fps_kind);
  kvtest::give_sides_default_formation_cells();
  kvtest::give_sides_default_formation_roles();
  kvtest::give_pad_0_to(9);
  foul_given_at(kGoalLineX - 6400.0f, 0.0f, 15, 9, 0);
}

// Starts the restart walk of every man of either side who walks to a place
// 3200 to 5000 from the ball at (bx, bz): not the taker, not in the wall, no
// man to mark (he would leave the walk). Calls place(p, r) for each, r the
// distance of his place from the ball.
template <class Place>
void for_each_ring_walker(float bx, float bz, Place&& place) {
  for (int id = 2; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(static_cast<std::uint8_t>(id));
    if (id == first_id_of_side(1) || id == g_match_flow.restart_taker || id == g_match_flow.restart_second ||
        is_in_set_piece_list(&p) || is_player_id(p.job_bytes[1]) || !player_is_active(&p))
      continue;
    p.action_state = kActWalkToRestart;
    p.sub_state = 0;
    kvtest::run_match_frames(1);
    const float r = std::hypot(p.target_x - bx, p.target_z - bz);
    if (p.action_state != kActWalkToRestart || r < 3200.0f || r > 5000.0f) continue;
    place(p, r);
  }
}

}  // namespace

// A player whose place lies across the ball from him walks round the
// restart area (the ball's ring, the taker's corridor) rather than through
// it, and still gets to his place. Each walker is put just outside the ring
// on the far side of the ball from his place, so that the straight walk
// runs over the ball; at a walk's pace the way round takes some 15 s.
TEST(FreeKickWalk, WalkersGoRoundTheBallAndTheTakerToTheirPlacesAtBothRates) {
  constexpr float kBeyondBall = 2800.0f;
  constexpr int kWalkSeconds = 30;
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    SCOPED_TRACE(rate.name);
    hold_kick_with_a_persons_taker(rate.fps_kind);
    ASSERT_TRUE(kvtest::run_match_frames_until(taker_at_his_choice, 40 * 60));
    const float bx = g_ball.m.x, bz = g_ball.m.z;
    // One walker of each side: not the taker, not in the wall, no man to
    // mark (he would leave the walk), his place well clear of the ball.
    struct Walker {
      std::uint8_t id;
      float place_x, place_z;
      float nearest;
      int arrived_frame;
    };
    std::vector<Walker> walkers;
    for_each_ring_walker(bx, bz, [&](MatchPlayer& p, float r) {
      // He stands just outside the ring on the line from his place through
      // the ball.
      const float ux = (bx - p.target_x) / r, uz = (bz - p.target_z) / r;
      walkers.push_back({p.id, p.target_x, p.target_z, 1e9f, -1});
      kvtest::place_scenario_player({.id = p.id, .x = bx + kBeyondBall * ux, .z = bz + kBeyondBall * uz,
                                     .motion = kStandingMotion, .action_state = kActWalkToRestart});
    });
    ASSERT_FALSE(walkers.empty()) << "no walker to send across the ball";
    const int fps = g_sim_rate.sim_fps;
    for (int f = 0; f < kWalkSeconds * fps; ++f) {
      kvtest::run_match_frames(1);
      for (Walker& w : walkers) {
        const MatchPlayer& p = player_by_id(w.id);
        if (w.arrived_frame >= 0) continue;
        w.nearest = std::min(w.nearest, std::hypot(p.x - bx, p.z - bz));
        if (p.action_state != kActWalkToRestart && std::hypot(p.x - w.place_x, p.z - w.place_z) < 400.0f)
          w.arrived_frame = f;
      }
    }
    ASSERT_TRUE(taker_at_his_choice()) << "the kick was taken while the walkers walked";
    for (const Walker& w : walkers) {
      SCOPED_TRACE("player " + std::to_string(w.id));
      EXPECT_GE(w.nearest, 2048.0f) << "the walk crossed the restart area";
      EXPECT_GE(w.arrived_frame, 0) << "he never got to his place";
    }
    kvtest::clear_pads();
  }
  kvtest::reset_motion_world();
}

// A walker standing just outside the ball's ring on the line from his place
// through the ball: the point ahead of him falls in the ring and is pushed
// out straight back along his own line. He must go round the ring from
// there, not step to and fro on its edge: he steps backward for no more
// than half a second in all, his bearing from the ball turns well round, and
// he never enters the ring.
TEST(FreeKickWalk, AWalkerOnTheLineThroughTheBallGoesRoundRatherThanRockingAtBothRates) {
  constexpr float kFromBall[] = {2600.0f, 2700.0f};
  constexpr int kSeconds = 12;
  constexpr std::uint32_t kTurnedRound = 0x2000;
  for (const kvtest::RateCase& rate : kvtest::kRates) {
    for (const float from_ball : kFromBall) {
      SCOPED_TRACE(std::string(rate.name) + " standing " + std::to_string(static_cast<int>(from_ball)) + " from the ball");
      hold_kick_with_a_persons_taker(rate.fps_kind);
      ASSERT_TRUE(kvtest::run_match_frames_until(taker_at_his_choice, 40 * 60));
      const float bx = g_ball.m.x, bz = g_ball.m.z;
      struct Walker {
        std::uint8_t id;
        std::uint16_t start_bearing;
        std::uint32_t most_turned;
        float nearest;
        int backward_frames;
      };
      std::vector<Walker> walkers;
      for_each_ring_walker(bx, bz, [&](MatchPlayer& p, float r) {
        const float x = bx + from_ball * (bx - p.target_x) / r, z = bz + from_ball * (bz - p.target_z) / r;
        walkers.push_back({p.id, angle_to_point(bx, bz, x, z), 0, 1e9f, 0});
        kvtest::place_scenario_player(
            {.id = p.id, .x = x, .z = z, .motion = kStandingMotion, .action_state = kActWalkToRestart});
      });
      ASSERT_FALSE(walkers.empty()) << "no walker to stand across the ball";
      const int fps = g_sim_rate.sim_fps;
      for (int f = 0; f < kSeconds * fps; ++f) {
        kvtest::run_match_frames(1);
        for (Walker& w : walkers) {
          const MatchPlayer& p = player_by_id(w.id);
          if (p.action_state != kActWalkToRestart) continue;
          if (p.speed > 0 && angle_distance(p.move_angle, p.facing) > 0x6000) ++w.backward_frames;
          w.nearest = std::min(w.nearest, std::hypot(p.x - bx, p.z - bz));
          w.most_turned = std::max(w.most_turned, angle_distance(angle_to_point(bx, bz, p.x, p.z), w.start_bearing));
        }
      }
      ASSERT_TRUE(taker_at_his_choice()) << "the kick was taken while the walkers walked";
      for (const Walker& w : walkers) {
        SCOPED_TRACE("player " + std::to_string(w.id));
        EXPECT_LE(w.backward_frames, fps / 2) << "he stepped to and fro on the ring's edge";
        EXPECT_GE(w.most_turned, kTurnedRound) << "he stayed on his line through the ball";
        EXPECT_GE(w.nearest, 2048.0f) << "he walked into the ring";
      }
      kvtest::clear_pads();
    }
  }
  kvtest::reset_motion_world();
}

// The throw-in from the whistle to the throw, the taker's aim and power,
// the players' restart places and walks, the drill parking row and the
// kick-off's direction for each side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/fade.h"
#include "match/actions/shared/action_states.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_setup.h"
#include "match/core/out_of_play.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/core/play_modes.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/harness/match_harness.h"
#include "match/harness/match_observer.h"
#include "match/harness/seed_scan.h"
#include "match/harness/pad_script.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_geometry.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/drill_parking.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/restart_walk_fields.h"
#include "match/setpieces/set_piece_frame.h"
#include "match/setpieces/situation_handlers.h"
#include "match/setpieces/throw_in.h"

namespace {

constexpr int kRates[] = {0, 1};

void reset_restart_world(int fps_kind) {
  kvtest::reset_scenario(4242, fps_kind);
  prepare_ball_for_pitch();
  install_stoppage_handlers();
}

bool in_open_play() { return get_game_state(0) == kPhasePlay && get_game_state(1) == kSituationOpenPlay; }

// The ball out over the touch line at (x, +-8800), last touched by a player
// of side 1: side 0 throws in.
void ball_out_for_side_0(float x, float z) {
  g_ball.prev_x = x;
  g_ball.prev_z = z > 0.0f ? z - 64.0f : z + 64.0f;
  kvtest::place_ball(x, kBallRestHeight, z);
  record_ball_touch(16);
  g_match_flow.out_toucher = 16;
  ASSERT_GT(handle_ball_out(), 0);
  ASSERT_EQ(get_game_state(1), kSituationThrowIn);
}

// The whole throw-in by the computer: the whistle and a pause of 1.5
// seconds before the fade, no more than 128 simulated frames of the walk in
// one logic frame, the taker holding the ball over his head at the spot
// outside the line, the throw not before 3 seconds without a receiver, and
// play running again.
TEST(ThrowIn, TheComputerThrowsInAfterThePauseTheWalkAndItsWait) {
  for (int fps_kind : kRates) {
    SCOPED_TRACE(fps_kind);
    reset_restart_world(fps_kind);
    // The screen is shown when the ball goes out.
    while (!request_screen_fade(kFadeKindIn, 255)) draw_screen_fade();
    const int fps = g_sim_rate.sim_fps;
    ball_out_for_side_0(3000.0f, 8800.0f);
    // The pause: the screen stays shown for the half second of the whistle
    // and the second after it.
    kvtest::run_scenario_frames(fps / 2 + fps - 2);
    EXPECT_EQ(get_game_state(2), 1) << "the pause is over early";
    int most = 0;
    bool held = false;
    std::uint32_t frame = g_match_frame.frame_counter;
    for (int i = 0; i < 20 * fps && !in_open_play(); ++i) {
      kvtest::run_scenario_frames(1);
      const auto step = static_cast<int>(g_match_frame.frame_counter - frame);
      most = std::max(most, step);
      frame = g_match_frame.frame_counter;
      const std::uint8_t t = g_match_flow.restart_taker;
      if (is_player_id(t) && player_by_id(t).action_state == kActThrowIn && g_ball_play.ball_owner == t) {
        held = true;
        const MatchPlayer& p = player_by_id(t);
        EXPECT_EQ(side_of_id(t), 0);
        EXPECT_GT(std::fabs(p.z), kTouchLineZ) << "the taker stands outside the line";
        EXPECT_LE(angle_distance(p.facing, angle_to_point(p.x, p.z, p.x, 0.0f)), 8738u);
      }
    }
    ASSERT_TRUE(in_open_play()) << "the throw-in was not taken";
    EXPECT_TRUE(held);
    EXPECT_LE(most, 128) << "the fast-forward ran more than 128 frames in one logic frame";
    EXPECT_GT(g_restart_wait.situation_frames, 3 * fps) << "thrown before the three seconds";
    EXPECT_EQ(g_ball.state, kBallThrownIn);
    EXPECT_EQ(g_match_flow.restart_kind, 8);
    EXPECT_GT(g_ball.m.speed, 0);
  }
}

// The ball out over the touch line at (x, z), last touched by the given
// player: the other side throws in.
void ball_out_off(std::uint8_t toucher, float x, float z) {
  g_ball.prev_x = x;
  g_ball.prev_z = z > 0.0f ? z - 64.0f : z + 64.0f;
  kvtest::place_ball(x, kBallRestHeight, z);
  record_ball_touch(toucher);
  g_match_flow.out_toucher = toucher;
  ASSERT_GT(handle_ball_out(), 0);
  ASSERT_EQ(get_game_state(1), kSituationThrowIn);
}

// The computer's throw hands the thrower's side's active pair to its two men
// nearest where the ball comes down, and sends the first of them who is free
// after it; the thrower's own pair near the spot, with himself first, stayed
// his side's active pair, so nobody of his side went for the ball.
TEST(ThrowIn, TheThrowMakesTheThrowersPairNearestItsLandingHisActivePairAtBothRates) {
  struct Case {
    std::uint8_t toucher;
    float x, z;
    int side;
  } cases[] = {{16, 3000.0f, 8800.0f, 0}, {5, -2000.0f, -8800.0f, 1}};
  for (int fps_kind : kRates) {
    for (const Case& c : cases) {
      SCOPED_TRACE("rate kind " + std::to_string(fps_kind) + " side " + std::to_string(c.side));
      reset_restart_world(fps_kind);
      ball_out_off(c.toucher, c.x, c.z);
      // Up to the throw, which is then played here so that the ball has not
      // yet come down: the landing point is the one its release predicted.
      const std::uint8_t taker = g_match_flow.restart_taker;
      ASSERT_EQ(side_of_id(taker), c.side);
      MatchPlayer& t = player_by_id(taker);
      ASSERT_TRUE(kvtest::run_match_frames_until(
          [&] { return t.action_state == kActThrowIn && t.sub_state == 6; }, 40 * 60))
          << "the thrower did not come to his throw";
      g_match_flow.throw_in_taken = 0;
      throw_in_state(&t);
      ASSERT_NE(g_match_flow.throw_in_taken, 0) << "the ball did not leave his hands";
      ASSERT_EQ(g_ball.state, kBallThrownIn);
      ASSERT_NE(g_ball_play.landing_point_x, kNoPoint);
      const auto lx = static_cast<float>(g_ball_play.landing_point_x);
      const auto lz = static_cast<float>(g_ball_play.landing_point_z);
      // The side's outfield men but the thrower by their distance from the
      // landing point.
      float best[2] = {1e12f, 1e12f};
      for (std::uint8_t id = first_id_of_side(c.side) + 1; id < first_id_of_side(c.side) + kPlayersPerSide; ++id) {
        if (id == taker) continue;
        const MatchPlayer& m = player_by_id(id);
        const float d = (m.x - lx) * (m.x - lx) + (m.z - lz) * (m.z - lz);
        if (d < best[0]) {
          best[1] = best[0];
          best[0] = d;
        } else if (d < best[1]) {
          best[1] = d;
        }
      }
      bool one_runs = false;
      for (std::uint8_t id : {g_active_player_pair[c.side].active, g_active_player_pair[c.side].second}) {
        ASSERT_TRUE(is_player_id(id));
        const MatchPlayer& m = player_by_id(id);
        const float d = (m.x - lx) * (m.x - lx) + (m.z - lz) * (m.z - lz);
        EXPECT_LE(d, best[1] + 1.0f) << "player " << int(id) << " of the active pair is not one of the two nearest the landing";
        EXPECT_NE(id, taker) << "the thrower stays in his side's active pair";
        if (m.action_state == kActRunToBall) one_runs = true;
      }
      EXPECT_TRUE(one_runs) << "nobody of the pair runs at the ball";
    }
  }
}

// A substitution waiting when the ball goes out is made at the throw-in's
// substitution check, which sends the restart through the model reload
// (the places dealt again, a fixed walk, the taker set at the spot). Here
// the taker himself goes off at a throw-in on the touch line across from
// where the men come on; three changes at once are too many for a scene,
// so they are made without one. The look for a player back from
// treatment, which runs first, made them itself and left out the reload:
// the man coming on kept the taker's figure and walked across the pitch to
// the spot until the walk's 30 s bound. The reload chooses the taker
// again, since the one chosen has gone off.
TEST(ThrowIn, ASubstitutionAtTheThrowInGoesThroughTheModelReload) {
  for (int fps_kind : kRates) {
    SCOPED_TRACE(fps_kind);
    reset_restart_world(fps_kind);
    // Midfield roles, which may all take a throw on either wing.
    for (int id = 2; id <= 11; ++id) player_by_id(static_cast<std::uint8_t>(id)).role = 19;
    ball_out_for_side_0(3000.0f, -8800.0f);
    const std::uint8_t old_taker = g_match_flow.restart_taker;
    ASSERT_TRUE(queue_substitution_request(0, 12, player_by_id(old_taker).squad_slot));
    ASSERT_TRUE(queue_substitution_request(1, 12, 5));
    ASSERT_TRUE(queue_substitution_request(1, 13, 6));
    bool reloaded = false;
    std::uint32_t longest = 0;
    ASSERT_TRUE(kvtest::run_match_frames_until(
        [&] {
          reloaded = reloaded || g_set_piece_frame.models_reloaded != 0;
          if (get_game_state(1) == kSituationThrowIn) longest = std::max(longest, fast_forward_frames());
          return in_open_play();
        },
        60 * g_sim_rate.sim_fps))
        << "the throw-in was not taken";
    EXPECT_EQ(g_substitution_state.subs_done[0], 1);
    EXPECT_TRUE(reloaded) << "the substitutions were made without the model reload";
    EXPECT_LT(longest, 25u * g_sim_rate.sim_fps) << "the walk to the places ran to its bound";
    // The man brought on in the taker's figure is not the taker: the reload
    // chose another of side 0, who threw.
    EXPECT_NE(g_ball_play.touch_ids[0], old_taker) << "the man brought on took the throw";
    EXPECT_EQ(side_of_id(g_ball_play.touch_ids[0]), 0);
    EXPECT_EQ(g_ball.state, kBallThrownIn);
  }
}

TEST(ThrowIn, TheAimIsHeldWithin48DegreesOfTheLineIntoThePitch) {
  reset_restart_world(0);
  MatchPlayer& t = player_by_id(5);
  kvtest::place_player(5, 2000.0f, -9049.0f);
  const std::uint16_t in = angle_to_point(t.x, t.z, t.x, 0.0f);
  struct Case {
    std::int32_t offset;
    std::uint32_t expected;
  } cases[] = {{0, 0}, {8000, 8000}, {8737, 8737}, {12000, 8738}, {-20000, 8738}, {0x8000, 8738}};
  for (const Case& c : cases) {
    const auto a = static_cast<std::uint16_t>(in + c.offset);
    EXPECT_EQ(angle_distance(clamp_throw_direction(&t, a), in), c.expected) << c.offset;
  }
}

// A person's long throw: the button starts it at power 16, the held button
// charges 8 a frame up to 128 with the gauge shown, and the throw goes off
// along the aim the stick left, within the arc.
TEST(ThrowIn, APersonsLongThrowChargesTheGaugeWhileTheButtonIsHeld) {
  reset_restart_world(0);
  ball_out_for_side_0(-1500.0f, -8800.0f);
  const std::uint8_t t = g_match_flow.restart_taker;
  ASSERT_TRUE(kvtest::run_match_frames_until(
      [&] { return player_by_id(t).action_state == kActThrowIn && screen_fade_in_done(); }, 40 * 60));
  MatchPlayer& p = player_by_id(t);
  p.control_kind = 0;
  p.new_press_bits = 0x2000;
  p.command_bits = 0x2000;
  throw_in_state(&p);
  EXPECT_EQ(restart_walk_fields::throw_kind(p), 2);
  EXPECT_EQ(g_match_flow.restart_kind, 8);
  int power = restart_walk_fields::power(p);
  EXPECT_GE(power, 16);
  for (int i = 0; i < 20 && p.sub_state == 5; ++i) {
    p.new_press_bits = 0;
    p.command_bits = 0x2000;
    throw_in_state(&p);
    EXPECT_GE(restart_walk_fields::power(p), power);
    power = restart_walk_fields::power(p);
  }
  EXPECT_EQ(power, 128);
  p.command_bits = 0;
  ASSERT_TRUE(kvtest::run_match_frames_until(in_open_play, 4 * 60)) << "the long throw was not thrown";
  EXPECT_EQ(g_ball_play.touch_ids[0], t);
  EXPECT_LE(angle_distance(p.facing, angle_to_point(p.x, p.z, p.x, 0.0f)), 8738u);
}

// A person's side throws in by his buttons: the controller row goes to the
// taker who stands beyond the touch line, and a tap of the long-throw
// button (no hold) throws at once, well before the computer's three
// seconds.
TEST(ThrowIn, APersonsTakerHasTheControllerAndThrowsOnHisButton) {
  for (int fps_kind : kRates) {
    SCOPED_TRACE(fps_kind);
    reset_restart_world(fps_kind);
    kvtest::give_pad_0_to(7);
    ball_out_for_side_0(2500.0f, 8800.0f);
    const std::uint8_t t = g_match_flow.restart_taker;
    ASSERT_TRUE(kvtest::run_match_frames_until(
        [&] { return player_by_id(t).action_state == kActThrowIn && screen_fade_in_done(); }, 40 * 60));
    EXPECT_LT(find_controller_of_player(&player_by_id(t)), kControllerRows) << "no controller drives the taker";
    kvtest::set_pad(0, 0x2000);
    kvtest::run_match_frames(1);
    kvtest::set_pad(0, 0);
    ASSERT_TRUE(kvtest::run_match_frames_until(in_open_play, g_sim_rate.sim_fps)) << "the tap did not throw";
    EXPECT_EQ(restart_walk_fields::throw_kind(player_by_id(t)), 2) << "not the person's long throw";
    EXPECT_EQ(g_ball_play.touch_ids[0], t);
    kvtest::clear_pads();
  }
}

// Every throw-in place stays on the pitch, the keepers on their goal lines,
// nobody but the taker within the cleared ring of the spot.
TEST(RestartPlaces, ThrowInPlacesKeepKeepersHomeAndTheSpotClear) {
  for (float x : {-9000.0f, -3000.0f, 0.0f, 5000.0f, 11000.0f}) {
    SCOPED_TRACE(x);
    reset_restart_world(0);
    ball_out_for_side_0(x, 8800.0f);
    kvtest::run_match_frames(1);
    float sx = 0.0f, sz = 0.0f;
    restart_position(sx, sz, g_match_flow.restart_taker);
    for (std::uint8_t id = 1; id <= 22; ++id) {
      const MatchPlayer& p = player_by_id(id);
      if (id == g_match_flow.restart_taker) {
        EXPECT_FLOAT_EQ(p.target_z, std::trunc(sz));
        continue;
      }
      if (is_keeper_id(id)) {
        EXPECT_NEAR(std::fabs(p.target_x), 13209.0f, 4.0f * 355.0f) << int(id);
        continue;
      }
      EXPECT_LE(std::fabs(p.target_z), kTouchLineZ) << int(id);
      EXPECT_LE(std::fabs(p.target_x), 13417.0f) << int(id);
      EXPECT_GE(std::hypot(p.target_x - sx, p.target_z - sz), 1792.0f - 2.0f) << int(id);
    }
  }
}

TEST(RestartPlaces, FreeKickPlacesStayOutsideTheRingAroundTheSpot) {
  reset_restart_world(0);
  g_match_flow.restart_x = 2000.0f;
  g_match_flow.restart_z = 1000.0f;
  g_match_flow.restart_taker = 7;
  set_game_state(1, kSituationFreeKick);
  for (std::uint8_t id = 2; id <= 22; ++id) {
    if (id == 7 || id == 12) continue;
    restart_position_for_player(&player_by_id(id), 0);
    const float dx = std::trunc(g_restart_target_point.x) - 2000.0f, dz = std::trunc(g_restart_target_point.z) - 1000.0f;
    EXPECT_GE(std::hypot(dx, dz), 2560.0f - 2.0f) << int(id);
  }
  restart_position_for_player(&player_by_id(12), 0);
  EXPECT_EQ(g_restart_target_point.x, 12953.0f);
  EXPECT_EQ(g_restart_target_point.z, 0.0f);
}

TEST(RestartPlaces, APlaceOnTheSpotsLineIsMovedAsideOfIt) {
  reset_restart_world(0);
  ball_out_for_side_0(0.0f, -8800.0f);
  kvtest::run_match_frames(1);
  float sx = 0.0f, sz = 0.0f;
  restart_position(sx, sz, g_match_flow.restart_taker);
  MatchPlayer& p = player_by_id(20);
  p.target_x = 6000.0f;
  p.target_z = sz;
  keep_clear_of_restart_spot();
  EXPECT_EQ(p.target_z, std::trunc(sz) + 768.0f);
}

TEST(DrillParking, ParkedPlayersLineUpBeyondTheTouchLine) {
  reset_restart_world(0);
  EXPECT_TRUE(player_enabled_for_drill(&player_by_id(5)));
  EXPECT_EQ(drill_parking_x(&player_by_id(1)), -2752.0f);
  EXPECT_EQ(drill_parking_x(&player_by_id(4)), -2752.0f - 600.0f);
  EXPECT_EQ(drill_parking_x(&player_by_id(12)), 2752.0f);
  EXPECT_EQ(drill_parking_x(&player_by_id(15)), 2752.0f + 600.0f);
  EXPECT_GT(drill_parking_z(&player_by_id(15)), kTouchLineZ);
  g_match_settings.play_mode = kPlayModeDrills;
  g_match_settings.drill_kind = 0;
  set_drill_team_mask(1, 1);
  EXPECT_TRUE(player_enabled_for_drill(&player_by_id(5)));
  EXPECT_TRUE(player_enabled_for_drill(&player_by_id(12)));
  EXPECT_FALSE(player_enabled_for_drill(&player_by_id(13)));
  park_drill_player(&player_by_id(13));
  EXPECT_EQ(player_by_id(13).action_state, kActParked);
}

// Each side kicks off toward the goal it attacks: the kick goes to the
// partner's side of the spot and forward for the side that kicks.
TEST(KickOff, EachSideKicksOffTowardItsPartnerAndForward) {
  for (std::uint8_t designated : {2, 13}) {
    SCOPED_TRACE(static_cast<int>(designated));
    reset_restart_world(0);
    g_ball_play.ball_owner = designated;
    set_game_state(0, kPhasePlay);
    set_game_state(1, kSituationKickOff);
    ASSERT_TRUE(kvtest::run_match_frames_until(in_open_play, 10 * 60));
    const float s = side_of_id(designated) == 0 ? 1.0f : -1.0f;
    const MatchPlayer& partner = player_by_id(g_match_flow.restart_second);
    EXPECT_GT(s * static_cast<float>(dir_step_x(g_ball.m.direction, 1024)), 0.0f) << "the kick goes backward";
    EXPECT_GT(static_cast<float>(dir_step_z(g_ball.m.direction, 1024)) * partner.z, 0.0f) << "not toward the partner";
    for (std::uint8_t keeper : {1, 12}) EXPECT_FLOAT_EQ(std::fabs(player_by_id(keeper).x), 13209.0f);
  }
}

// Computer-against-computer matches with the teams' formations: every
// throw-in's walk to the places (played while the screen is black) brings
// the taker to the spot with the spot clear well inside the walk's 30 s
// bound, at both rates. Players who turned about stepping forward, or whose
// walking turn left them going across their facing and circling a near
// place, walked that bound out at most throw-ins. At each rate the test
// takes the first seed from 7 whose five minutes bring four throw-ins
// (seed 5 brings only three at 60 Hz); every walk of every match played on
// the way ends inside the bound.
TEST(ThrowInMatch, EveryWalkToTheThrowInPlacesEndsWellInsideItsBound) {
  constexpr std::uint8_t kWalkStep = 9;
  for (int rate : {60, 50}) {
    SCOPED_TRACE(rate);
    const kvtest::SeedScan scan = kvtest::find_seed(7, 10, rate, "four throw-ins in five minutes", [&](std::uint32_t seed) {
      kvtest::MatchObserver observer(kvtest::setup_observed_match(seed, rate, 5));
      int walks = 0;
      std::uint32_t longest = 0;
      bool walking_before = false;
      while (observer.step()) {
        const bool walking = get_game_state(1) == kSituationThrowIn && get_game_state(2) == kWalkStep;
        if (walking) longest = std::max(longest, fast_forward_frames());
        if (walking && !walking_before) ++walks;
        walking_before = walking;
      }
      EXPECT_LT(longest, 25u * static_cast<std::uint32_t>(g_sim_rate.sim_fps)) << "seed " << seed << ": " << walks << " walks";
      return walks >= 4;
    });
    EXPECT_TRUE(scan.found) << scan.failure();
  }
}

}  // namespace

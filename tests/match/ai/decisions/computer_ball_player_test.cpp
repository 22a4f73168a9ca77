// A computer player on the ball plays it through his tasks: standing on the
// ball he moves it on, on the shot task in range he runs up into the kick
// and strikes it; the same seed plays the same match.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>

#include "match/core/active_player_pair.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/rule_event.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/pad_script.h"
#include "match/harness/scenario.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

constexpr std::uint8_t kCarrier = 7;
constexpr std::uint8_t kMate = 9;

// Open play with the carrier on the ball at (x, z) and everybody else far
// out on the wings: his way to goal stands open.
void open_way_on_the_ball(std::uint32_t seed, int fps_kind, float x, float z) {
  kvtest::open_play_with_players_on_wings(seed, fps_kind);
  kvtest::place_player(kCarrier, x, z);
  kvtest::place_ball(x + 60.0f, 0.0f, z);
  g_ball_play.ball_owner = kCarrier;
  g_ball_play.ball_controller = kCarrier;
}

// The same with a team-mate at (mate_x, mate_z) and a defender in the
// carrier's way to goal (with the way open he would run on instead of
// playing the ball).
void on_the_ball(std::uint32_t seed, int fps_kind, float x, float z, float mate_x, float mate_z) {
  open_way_on_the_ball(seed, fps_kind, x, z);
  kvtest::place_player(kMate, mate_x, mate_z);
  kvtest::place_defender_in_way(x, z);
}

// A computer side's player who stops on the ball (standing, nobody having
// handed him the ball's control) keeps it at his feet and plays it: as his
// side's active player he is in control of his ball actions.
TEST(ComputerBallPlayer, AComputerSidesPlayerStandingOnTheBallPlaysIt) {
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "fps kind " << fps_kind);
    // His kick needs a motion, as every match has them.
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    on_the_ball(79, fps_kind, -3000.0f, 0.0f, 1000.0f, 1200.0f);
    g_ball_play.ball_controller = 0;
    refresh_control_kinds();
    g_active_player_pair[0].active = kCarrier;
    const float start_x = g_ball.m.x, start_z = g_ball.m.z;
    float farthest = 0.0f;
    const bool played = kvtest::run_match_frames_until(
        [&] {
          const MatchPlayer& p = player_by_id(kCarrier);
          if (g_ball_play.ball_owner == kCarrier)
            farthest = std::max(farthest, std::hypot(p.x - g_ball.m.x, p.z - g_ball.m.z));
          return std::hypot(g_ball.m.x - start_x, g_ball.m.z - start_z) > 700.0f;
        },
        3 * g_sim_rate.sim_fps);
    EXPECT_TRUE(played) << "the carrier is at " << player_by_id(kCarrier).x << ", " << player_by_id(kCarrier).z;
    EXPECT_LT(farthest, 400.0f) << "the carrier walked off the ball he owned";
  }
}

// A ball player on the shot task in front of goal runs up into the kick,
// strikes the ball from a kick motion, the shot is recorded, and he leaves
// the kick.
TEST(ComputerBallPlayer, AShotTaskPlayerInFrontOfGoalRunsUpAndStrikes) {
  constexpr std::uint8_t kKickState = 4;
  constexpr std::uint16_t kRunUp = 2;
  constexpr std::int32_t kShotTask = 13;
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "fps kind " << fps_kind);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    on_the_ball(79, fps_kind, 10900.0f, -1000.0f, -12000.0f, 0.0f);
    refresh_control_kinds();
    g_active_player_pair[0].active = kCarrier;
    player_by_id(kCarrier).ai_task = kShotTask;
    bool ran_up = false, shot = false;
    kvtest::run_match_frames_until(
        [&] {
          const MatchPlayer& p = player_by_id(kCarrier);
          ran_up = ran_up || (p.action_state == kKickState && p.sub_state == kRunUp);
          for (const RuleEventEntry& e : g_rule_event.history)
            shot = shot || (e.code == kEventShot && e.player == kCarrier);
          shot = shot || (g_rule_event.current.code == kEventShot && g_rule_event.current.player == kCarrier);
          return shot && p.action_state != kKickState;
        },
        4 * g_sim_rate.sim_fps);
    const MatchPlayer& p = player_by_id(kCarrier);
    EXPECT_TRUE(ran_up) << "he never ran up";
    EXPECT_TRUE(shot) << "no shot; he is in state " << int(p.action_state) << "/" << p.sub_state;
    EXPECT_NE(p.action_state, kKickState) << "he is still in the kick, sub-state " << p.sub_state;
  }
  kvtest::reset_motion_world();
}

// A person's team-mate asks for the ball by pressing the request button
// while he is free: the computer player on the ball, whose way to goal is
// open (he would run on with the ball and, left alone, does not pass to him
// within the three seconds), answers the request and plays the ball to him
// within three seconds.
TEST(ComputerBallPlayer, APersonsPassRequestWhileHeIsOpenIsAnsweredWithinThreeSeconds) {
  constexpr std::uint32_t kRequestButton = 0x200;
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "fps kind " << fps_kind);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    open_way_on_the_ball(79, fps_kind, -3000.0f, 0.0f);
    kvtest::place_player(kMate, -1500.0f, 1500.0f);
    kvtest::give_pad_0_to(kMate);
    g_active_player_pair[0].active = kCarrier;
    int frame = 0;
    const bool played = kvtest::run_match_frames_until(
        [&] {
          // Pressed on every other frame, a new press each time.
          kvtest::set_pad(0, (frame++ & 1) ? 0u : kRequestButton);
          const MatchPlayer& m = player_by_id(kMate);
          // The carrier's pass puts him into the receiving state.
          return (m.action_state == kActReceivePass && g_ball_play.touch_ids[0] == kCarrier) ||
                 g_ball_play.touch_ids[0] == kMate;
        },
        3 * g_sim_rate.sim_fps);
    const MatchPlayer& c = player_by_id(kCarrier);
    EXPECT_TRUE(played) << "the carrier is in state " << int(c.action_state) << "/" << c.sub_state << ", task "
                        << int(c.ai_task) << "; the asker's request level " << int(player_by_id(kMate).pass_request);
  }
  kvtest::clear_pads();
  kvtest::reset_motion_world();
}

// With a team-mate lying injured and his side on the ball, the computer
// player on the ball plays it out over the touch line within ten seconds,
// so that the injured man can be seen to (he stands off the centre line,
// so the near line is plain). His kick asks for the lofted gauge kick
// through the virtual stick: with its strength left at 0 the kick button
// and the modifier asked for nothing and he ran on with the ball until an
// opponent took it; with its angle left stale the kick went elsewhere.
TEST(ComputerBallPlayer, WithAMateDownHisSidePlaysTheBallOutWithinTenSeconds) {
  constexpr std::uint8_t kDown = 4;
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "fps kind " << fps_kind);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    open_way_on_the_ball(79, fps_kind, -3000.0f, 4000.0f);
    MatchPlayer& down = player_by_id(kDown);
    down.action_state = kActPlayerDown;
    down.sub_state = sub_code(PlayerDownStep::kLyingInjured);
    refresh_control_kinds();
    g_active_player_pair[0].active = kCarrier;
    const bool out = kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationOpenPlay; },
                                                    10 * g_sim_rate.sim_fps);
    const MatchPlayer& c = player_by_id(kCarrier);
    EXPECT_EQ(get_game_state(1), kSituationThrowIn);
    EXPECT_TRUE(out) << "the ball is at " << g_ball.m.x << ", " << g_ball.m.z << "; the carrier's task "
                     << int(c.ai_task) << ", state " << int(c.action_state) << "/" << c.sub_state;
    EXPECT_LE(g_ball_play.touch_ids[0], kPlayersPerSide) << "the other side played it out";
  }
  kvtest::reset_motion_world();
}

TEST(ComputerBallPlayer, TheSameSeedPlaysTheSameMatch) {
  kvtest::MatchSnapshot runs[2];
  for (auto& run : runs) {
    on_the_ball(4242, 0, -3000.0f, 0.0f, 1000.0f, 1200.0f);
    kvtest::run_match_frames(6 * g_sim_rate.sim_fps);
    run = kvtest::capture_match();
  }
  EXPECT_EQ(kvtest::first_difference(runs[0], runs[1]), "");
  EXPECT_EQ(match_state_hash(runs[0]), match_state_hash(runs[1]));
}

}  // namespace

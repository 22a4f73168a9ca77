// A computer player on the ball plays it: a pass to the team-mate ahead, a
// shot when the goal is in range, the ball knocked on when nobody is
// placed for a pass; the same seed plays the same match.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>

#include "match/ai/decisions/least_ball_play.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/rule_event.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/scenes/stoppage_handlers.h"

namespace {

constexpr std::uint8_t kCarrier = 7;
constexpr std::uint8_t kMate = 9;

// Open play with the carrier on the ball at (x, z), a team-mate at
// (mate_x, mate_z), a defender in his way to goal and everybody else far
// out on the wings.
void on_the_ball(std::uint32_t seed, int fps_kind, float x, float z, float mate_x, float mate_z) {
  kvtest::open_play_with_players_on_wings(seed, fps_kind);
  kvtest::place_player(kCarrier, x, z);
  kvtest::place_player(kMate, mate_x, mate_z);
  kvtest::place_ball(x + 60.0f, 0.0f, z);
  g_ball_play.ball_owner = kCarrier;
  g_ball_play.ball_controller = kCarrier;
  kvtest::place_defender_in_way(x, z);
}

struct Case {
  const char* what;
  float x, z, mate_x, mate_z;
};

// The carrier knocks the ball on one time in three whatever the team-mates
// do; the seed is one whose draws give the pass at both rates.
TEST(LeastBallPlay, TheBallMovesTowardTheOtherGoalOrReachesATeamMate) {
  const Case cases[] = {
      {"a team-mate ahead", -3000.0f, 0.0f, 1000.0f, 1200.0f},
      {"the goal in range", 9500.0f, 600.0f, -12000.0f, 0.0f},
      {"nobody to pass to", -3000.0f, 0.0f, -12000.0f, 0.0f},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " at fps kind " << fps_kind);
      on_the_ball(79, fps_kind, c.x, c.z, c.mate_x, c.mate_z);
      const float start_x = g_ball.m.x;
      bool moved_on = false, reached_mate = false;
      kvtest::run_match_frames_until(
          [&] {
            moved_on = moved_on || g_ball.m.x > start_x + 700.0f;
            reached_mate = reached_mate || g_ball_play.ball_owner == kMate ||
                           std::hypot(g_ball.m.x - c.mate_x, g_ball.m.z - c.mate_z) < 400.0f;
            return moved_on && (c.mate_x < c.x || reached_mate);
          },
          4 * g_sim_rate.sim_fps);
      EXPECT_TRUE(moved_on) << "the ball stayed at " << g_ball.m.x << ", " << g_ball.m.z;
      if (c.mate_x > c.x) {
        EXPECT_TRUE(reached_mate) << "the ball stopped at " << g_ball.m.x << ", " << g_ball.m.z;
      }
    }
  }
}

// A shot from in range is recorded as a shot by the shooter, the kind an
// open-play shot carries, at both rates; a pass is not.
TEST(LeastBallPlay, AShotInRangeIsRecordedAsAShot) {
  const Case cases[] = {
      {"the goal in range", 9500.0f, 600.0f, -12000.0f, 0.0f},
      {"a team-mate ahead", -3000.0f, 0.0f, 1000.0f, 1200.0f},
  };
  for (int fps_kind : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " at fps kind " << fps_kind);
      on_the_ball(79, fps_kind, c.x, c.z, c.mate_x, c.mate_z);
      const bool in_range = c.mate_x < c.x;
      RuleEventEntry shot;
      const bool seen = kvtest::run_match_frames_until(
          [&] {
            for (const RuleEventEntry& e : g_rule_event.history)
              if (e.code == kEventShot) shot = e;
            if (g_rule_event.current.code == kEventShot) shot = g_rule_event.current;
            return shot.code == kEventShot;
          },
          2 * g_sim_rate.sim_fps);
      EXPECT_EQ(seen, in_range) << "the ball is at " << g_ball.m.x << ", " << g_ball.m.z;
      if (in_range && seen) {
        EXPECT_EQ(shot.player, kCarrier);
        EXPECT_EQ(shot.payload[kShotKindAt], 1);
      }
    }
  }
}

// A computer side's player who stops on the ball (standing, nobody having
// handed him the ball's control) keeps it at his feet and plays it: as his
// side's active player he is in control of his ball actions.
TEST(LeastBallPlay, AComputerSidesPlayerStandingOnTheBallPlaysIt) {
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

// A ball player whose task has no handler yet still plays the ball: the
// shot task left him standing on the ball in front of goal for good. Here
// he goes into the kick.
TEST(LeastBallPlay, ABallPlayerOnATaskWithoutItsHandlerStillPlaysTheBall) {
  constexpr std::uint8_t kKickState = 4;
  constexpr std::int32_t kShotTask = 13;
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "fps kind " << fps_kind);
    on_the_ball(79, fps_kind, 10900.0f, -1000.0f, -12000.0f, 0.0f);
    kvtest::place_ball(10960.0f, kBallRestHeight, -1000.0f);
    refresh_control_kinds();
    g_active_player_pair[0].active = kCarrier;
    player_by_id(kCarrier).ai_task = kShotTask;
    const bool kicks = kvtest::run_match_frames_until(
        [&] { return player_by_id(kCarrier).action_state == kKickState; }, 2 * g_sim_rate.sim_fps);
    EXPECT_TRUE(kicks) << "the carrier is in state " << int(player_by_id(kCarrier).action_state) << "/"
                      << player_by_id(kCarrier).sub_state;
  }
}

// The shot task's player whose run-up into the kick finds no kick motion
// (the ball placed at height 0, below its rest) does not run up for good:
// the run-up strikes the ball after a second, the shot is recorded and he
// leaves the kick.
TEST(LeastBallPlay, AShotTasksRunUpThatFindsNoKickStillStrikes) {
  constexpr std::uint8_t kKickState = 4;
  constexpr std::uint16_t kRunUp = 2;
  constexpr std::int32_t kShotTask = 13;
  for (int fps_kind : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "fps kind " << fps_kind);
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
}

// Once he has settled, the carrier plays only a ball at his feet: one in
// the air or out of his reach is left alone, and a ball his touch left out
// of reach while he stands sends him after it.
TEST(LeastBallPlay, OnlyABallAtHisFeetIsPlayed) {
  struct BallCase {
    const char* what;
    float dx, y;
    bool played;
  };
  const BallCase cases[] = {
      {"at his feet", 60.0f, kBallRestHeight, true},
      {"in the air at head height", 60.0f, kBallRestHeight - 400.0f, false},
      {"a stride and more away", 900.0f, kBallRestHeight, false},
  };
  for (const BallCase& c : cases) {
    SCOPED_TRACE(c.what);
    on_the_ball(79, 0, -3000.0f, 0.0f, 1000.0f, 1200.0f);
    kvtest::place_ball(-3000.0f + c.dx, c.y, 0.0f);
    g_ball_play.ball_owner = kCarrier;
    MatchPlayer& p = player_by_id(kCarrier);
    p.action_state = 0;
    p.sub_state = 0;
    g_match_frame.frame_counter = 1000;
    g_least_ball_play.holder = kCarrier;
    g_least_ball_play.since_frame = 1000 - static_cast<std::uint32_t>(g_sim_rate.sim_fps);
    ASSERT_TRUE(least_ball_play(&p));
    const bool played = g_ball_play.ball_owner != kCarrier || p.action_state == 8;
    EXPECT_EQ(played, c.played) << "owner " << int(g_ball_play.ball_owner) << ", state " << int(p.action_state);
    if (c.dx > 256.0f) {
      EXPECT_EQ(p.action_state, 27) << "he stays standing off the ball";
    }
  }
}

TEST(LeastBallPlay, TheSameSeedPlaysTheSameMatch) {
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

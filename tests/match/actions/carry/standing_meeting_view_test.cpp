// The man on the ball in the stand (state 0) takes the dribbling touch every
// frame of each of its steps: standing over it, shielding it, turning away
// with it and walking round behind it. His meeting point with the ball is
// searched afresh each frame, so the view that the men around him read is
// that frame's, not the one his last action left.
#include <gtest/gtest.h>

#include "match/actions/carry/standing_state.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/player_services.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/motion/motion_player.h"

namespace {

constexpr std::uint8_t kStander = 7;
constexpr std::uint8_t kChallenger = 16;
constexpr std::uint8_t kStand = 0;

class StandingMeetingView : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void TearDown() override { kvtest::reset_motion_world(); }
};

TEST_P(StandingMeetingView, TheStandingManSearchesHisMeetingPointEveryFrame) {
  const struct {
    const char* what;
    std::uint16_t sub_state, motion;
    std::uint8_t on_ball;
    float ball_ahead;
    bool challenged;
  } cases[] = {
      {"standing over the ball", 2, 25, kStander, 60.0f, false},
      {"shielding it from a man at his back", 3, 111, kStander, 60.0f, true},
      {"turning away from a man in front", 5, 819, kStander, 60.0f, true},
      {"walking round behind it", 6, 0, kStander, 150.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    kvtest::open_play_with_team_on_ball(0, 4548, GetParam().fps_kind);
    MatchPlayer& p = kvtest::place_scenario_player({.id = kStander,
                                                    .x = -1000.0f,
                                                    .z = 2000.0f,
                                                    .facing = 0,
                                                    .motion = c.motion,
                                                    .action_state = kStand,
                                                    .sub_state = c.sub_state});
    p.control_kind = kControlComputerTeam;
    MotionPlayer* mp = motion_player_of(p);
    ASSERT_NE(mp, nullptr);
    mp->frame = 8.0f;
    kvtest::place_moving_ball(p.x + c.ball_ahead, kBallRestHeight, p.z, 0, 0);
    if (c.challenged) {
      kvtest::place_player(kChallenger, p.x + 400.0f, p.z, 0x8000);
      p.aim_angle_b = kChallenger;
      p.wait_timer = 10;
    }
    g_ball_play.ball_owner = c.on_ball;
    g_ball_play.touch_ids[0] = c.on_ball;
    g_active_player_pair[0] = {.active = c.on_ball, .second = kNoPlayer};
    g_loose_ball.frames_since_touch = 30.0f;
    g_match_frame.frame_counter = 500;
    kvtest::refresh_player_geometry();
    // The view his last action left, long out of date.
    clear_player_ball_view(&p);
    player_state_0_update(&p);
    const PlayerBallView* v = player_ball_view(&p);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->state, 0) << "no view searched this frame (state " << int(p.action_state) << "." << p.sub_state
                           << ")";
    EXPECT_EQ(v->stamp, g_match_frame.frame_counter);
    // The ball lies still: he meets it where it lies.
    EXPECT_NEAR(v->own_x, g_ball.m.x, 64.0f);
    EXPECT_NEAR(v->own_z, g_ball.m.z, 64.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, StandingMeetingView, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return info.param.fps_kind == 0 ? "Hz60" : "Hz50"; });

}  // namespace

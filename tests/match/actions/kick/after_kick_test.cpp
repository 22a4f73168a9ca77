// Who goes for the ball after a kick.
#include <gtest/gtest.h>

#include "match/actions/kick/after_kick.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/harness/scenario.h"
#include "match/actions/receive/receiver_moves.h"

namespace {

constexpr std::uint8_t kKicker = 9;    // side 0
constexpr std::uint8_t kReceiver = 7;  // side 0

class AfterKick : public ::testing::Test {
 protected:
  // The table tests also call this by hand before each row, so that no row sees the player states,
  // ball or touch record left by the one before.
  void SetUp() override {
    kvtest::reset_motion_world();
    kvtest::reset_scenario();
    kvtest::register_catalogue_base_banks();
  }
  void TearDown() override { kvtest::reset_motion_world(); }
  // A kick just played along +x from (0, 0), the receiver 2000 ahead.
  static MatchPlayer& kicked(std::uint8_t kind, std::uint8_t receiver) {
    // No kick code runs here: the fields a kick would leave behind are written directly. The
    // kicker stands 100 behind the ball, and the aim point at 2200 lies 200 beyond the receiver.
    MatchPlayer& k = kvtest::place_scenario_player({.id = kKicker, .x = -100.0f, .z = 0.0f, .facing = 0});
    kvtest::place_scenario_player({.id = kReceiver, .x = 2000.0f, .z = 0.0f, .facing = 0x8000});
    kvtest::place_moving_ball(0.0f, kBallRestHeight, 0.0f, 0, 12000);
    k.kick_kind = kind;
    k.receiver = receiver;
    k.kick_distance = 2000;
    k.control_kind = 2;
    g_ball_play.touch_ids[0] = kKicker;
    g_pass_aim_point.aim_point_x = 2200;
    g_pass_aim_point.aim_point_z = 0;
    g_loose_ball.frames_since_touch = 0.0f;
    g_ball.state = 1;
    return k;
  }
  static MatchPlayer& receiver() { return player_by_id(kReceiver); }
};

TEST_F(AfterKick, NothingWhenAnotherPlayerTouchedLast) {
  kicked(0, kReceiver);
  // Overwrites the last touch that kicked() gave to the kicker; 14 is neither of the two players
  // placed.
  g_ball_play.touch_ids[0] = 14;
  // Whole copies are compared afterwards, so a write to any player or to the ball fails the test,
  // not just one to the kicker or receiver.
  const MatchPlayerArray players = g_match_players;
  const MatchBall ball = g_ball;
  after_kick_bookkeeping(&player_by_id(kKicker));
  EXPECT_TRUE(g_match_players == players);
  EXPECT_TRUE(g_ball == ball);
}

// The receiver of a pass is sent to receive it; the kick kind tells how and
// whether the kicker runs on for a return.
TEST_F(AfterKick, ReceiverGoesToReceiveByKickKind) {
  struct Case {
    // Kind goes in; sub and reception are the receiver's sub_state and action_param_c afterwards,
    // with -1 for not checked. The last field is the kicker's own kick_kind after the call: 9 and
    // 11 both turn into 2, while 0, 1 and 2 stay as they were.
    std::uint8_t kind;
    std::uint16_t sub;
    std::int32_t reception;
    std::uint8_t kicker_kind_after;
  };
  const Case cases[] = {
      {0, 0, 0, 0},   // a plain pass
      {2, 0, 2, 2},   // a one-two: the receiver plays it back
      {9, 0, 3, 2},
      {11, 0, 0, 2},  // pass-and-go
      {1, 16, -1, 1}, // a pass into the receiver's run
  };
  for (const Case& c : cases) {
    SetUp();
    MatchPlayer& k = kicked(c.kind, kReceiver);
    after_kick_bookkeeping(&k);
    const MatchPlayer& r = receiver();
    EXPECT_EQ(r.action_state, 11) << "kind " << int(c.kind);
    EXPECT_EQ(r.sub_state, c.sub) << "kind " << int(c.kind);
    if (c.reception >= 0) {
      EXPECT_EQ(r.action_param_c, c.reception) << "kind " << int(c.kind);
    }
    if (c.kind == 2 || c.kind == 9) {
      EXPECT_EQ(r.receiver, kKicker);
    }
    EXPECT_EQ(k.kick_kind, c.kicker_kind_after) << "kind " << int(c.kind);
    EXPECT_EQ(k.receiver, kNoPlayer) << "the kicker's receiver is cleared";
  }
}

// No receiver (none, or the no-pass mark 128, which names nobody).
TEST_F(AfterKick, PassIntoSpaceOnlyWatchesOffside) {
  for (std::uint8_t none : {kNoPlayer, std::uint8_t{0}, std::uint8_t{128}}) {
    SetUp();
    MatchPlayer& k = kicked(0, none);
    after_kick_bookkeeping(&k);
    for (int id = 1; id <= 11; ++id)
      EXPECT_NE(player_by_id(static_cast<std::uint8_t>(id)).action_state, 11) << id << " for " << int(none);
    // The player placed 2000 ahead on the ball's line is not picked up merely for standing there.
    EXPECT_EQ(receiver().action_state, 0);
  }
}

TEST_F(AfterKick, ReelingReceiverIsReleasedAndDoesNotReceive) {
  MatchPlayer& k = kicked(2, kReceiver);
  receiver().action_state = 16;
  after_kick_bookkeeping(&k);
  EXPECT_EQ(receiver().action_state, 16);
  // With a receiver free to receive, kind 2 stays 2, as the table above shows; here it drops to 0.
  EXPECT_EQ(k.kick_kind, 0) << "no one-two without a receiver";
}

TEST_F(AfterKick, PredictionCursorStopsPastTheTarget) {
  kicked(0, kReceiver);
  // One kick serves all three targets, since only the aim point changes between passes.
  for (std::int32_t target : {0, 1000, 1 << 20}) {
    g_pass_aim_point.aim_point_x = target;
    set_prediction_cursor_to_target();
    const int i = g_ball.arrival_frames;
    // The cursor moves along the predicted path two entries at a time.
    EXPECT_EQ(i % 2, 0);
    if (target == 0) {
      EXPECT_LE(i, 2) << "the first point already lies past a target on the ball";
    } else if (target == 1000) {
      // Entry i - 2 is read below, so a smaller index must stop the test here.
      ASSERT_GE(i, 2);
      EXPECT_GT(g_ball.prediction.x[i], 1000.0f);
      // Together the two checks pin the first even entry past 1000: entry i is beyond it, the one
      // before is not.
      EXPECT_LE(g_ball.prediction.x[i - 2], 1000.0f);
    } else {
      EXPECT_EQ(i, kPredictionFrames) << "never past the target: the end of the path";
    }
  }
}

}  // namespace

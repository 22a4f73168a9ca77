// The moments the foul code asks to keep: a card shown after an advantage
// files a request, which ripens after its delay of play into a clip of score
// 89, and is reviewed when the foul is decided.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/memory_area.h"
#include "match/actions/shared/player_services.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/harness/match_harness.h"
#include "match/harness/rate_cases.h"
#include "match/harness/scenario.h"
#include "match/harness/shot_scenario.h"
#include "match/keeper/keeper_saves.h"
#include "match/keeper/keeper_step.h"
#include "match/core/loose_ball.h"
#include "match/core/action_codes.h"
#include "match/motion/motion_player.h"
#include "platform/byte_order.h"
#include "presentation/highlight_pool.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay_triggers.h"

namespace {

constexpr std::uint8_t kOffender = 15;

class HighlightRequests : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  void SetUp() override {
    init_memory_areas();
    kvtest::reset_match_world(77, GetParam().fps_kind);
    reset_replay_recorder();
    reset_highlights();
    allocate_highlight_buffers();
    clear_replay_buffer();
    kvtest::start_open_play();
    for (int i = 0; i < kReplayFigures; ++i)
      if (MotionPlayer* mp = motion_player_of(g_match_players.slots[i])) mp->active = 1;
  }
  void TearDown() override {
    free_highlight_pool();
    kvtest::reset_match_world();
  }
  // One recorded frame of play (the capture check runs inside it).
  void play(int frames) {
    for (int n = 0; n < frames; ++n) {
      g_ball.m.x = 100.0f + static_cast<float>(n);
      record_replay_frame();
    }
  }
};

TEST_P(HighlightRequests, ACardAfterAnAdvantageIsKeptOnceItsDelayHasRun) {
  ASSERT_TRUE(highlights_kept());
  play(10);
  EXPECT_EQ(queue_card_display(&player_by_id(kOffender)), 1);
  const HighlightRequest& r = g_highlights.requests[0];
  ASSERT_EQ(r.kind, kRequestFoul);
  const int delay = g_sim_rate.sim_fps * 4 / 3 + 1;
  EXPECT_EQ(r.delay, delay);
  EXPECT_EQ(r.team, player_by_id(kOffender).team);
  // The delay counts down in play and ripens on its last frame.
  play(delay - 1);
  EXPECT_EQ(g_highlights.count, 0);
  play(1);
  ASSERT_EQ(g_highlights.count, 1);
  EXPECT_EQ(g_highlights.rows[0].kind, kCaptureFoul);
  EXPECT_EQ(g_highlights.rows[0].score, 89);
  EXPECT_EQ(g_highlights.rows[0].player, kOffender);
  EXPECT_EQ(r.pending, 0);
  EXPECT_EQ(r.slot, 0);
  // Not reviewed by the time the foul is decided: the clip goes.
  review_highlight_requests();
  EXPECT_EQ(g_highlights.count, 0);
  EXPECT_EQ(g_highlights.requests[0].kind, kRequestFree);
}

TEST_P(HighlightRequests, AReviewedRequestKeepsItsClipAtScoreZero) {
  play(10);
  queue_card_display(&player_by_id(kOffender));
  play(g_sim_rate.sim_fps * 2);
  ASSERT_EQ(g_highlights.count, 1);
  g_highlights.requests[0].reviewed = 1;
  review_foul_requests();
  ASSERT_EQ(g_highlights.count, 1);
  EXPECT_EQ(g_highlights.rows[0].score, 0);
}

TEST_P(HighlightRequests, AStoredGoalIsNeverDisplacedAndRecordsRunOut) {
  play(10);
  ASSERT_EQ(capture_highlight(3, 90, kCaptureGoal), 0);
  queue_card_display(&player_by_id(kOffender));
  // Play stopped: the request ripens at once, and is dropped for the goal.
  set_game_state(1, kSituationGoal);
  play(1);
  EXPECT_EQ(g_highlights.count, 1);
  EXPECT_EQ(g_highlights.requests[0].kind, kRequestFree);
  // Six records at most; none for a player who is nobody.
  for (int k = 0; k < kHighlightRequests; ++k) EXPECT_EQ(queue_card_display(&player_by_id(kOffender)), 1);
  EXPECT_EQ(queue_card_display(&player_by_id(kOffender)), 0);
  clear_highlight_requests();
  EXPECT_EQ(file_highlight_request(kRequestFoul, 255), 0);
  EXPECT_EQ(file_highlight_request(3, kOffender), 0);
}

// A set piece's extension counters run with the recorded frames: A while
// the ball is struck at goal or out of play, B whatever the ball does, both
// no longer than 300 frames.
TEST_P(HighlightRequests, ASetPiecesExtensionCountersRunOutAtTheirBounds) {
  struct Case {
    const char* name;
    std::uint16_t state;
    int frames;
    std::uint16_t a, b;
  };
  const Case cases[] = {
      {"out of play", kBallOutOfPlay, 299, 300, 300},
      {"struck at goal", kBallShot, 100, 101, 101},
      {"past the bound", kBallShot, 300, 0, 0},
      {"the ball played on", kBallPassed, 1, 0, 2},
  };
  ReplayTriggers& t = g_replay_triggers;
  for (const Case& c : cases) {
    t.extension_a = t.extension_b = 1;
    g_ball.state = c.state;
    for (int n = 0; n < c.frames; ++n) record_replay_frame();
    EXPECT_EQ(t.extension_a, c.a) << c.name;
    EXPECT_EQ(t.extension_b, c.b) << c.name;
  }
  // A counter at rest stays at rest.
  t.extension_a = t.extension_b = 0;
  g_ball.state = kBallShot;
  record_replay_frame();
  EXPECT_EQ(t.extension_a + t.extension_b, 0);
}

// Each kind of capture is filed under the category that chooses its
// cameras in the programme, with the team it concerns.
TEST_P(HighlightRequests, EachCaptureIsFiledUnderItsCategory) {
  struct Case {
    const char* name;
    int kind, score;
    void (*arrange)();
    std::uint8_t category, score_kept, team;
  };
  constexpr std::uint8_t kAny = 254;
  const Case cases[] = {
      {"goal", kCaptureGoal, 90, [] {}, 0, 90, kAny},
      {"own goal", kCaptureGoal, 90, [] { g_match_flow.goal_credit_own = 1; }, 2, 90, kAny},
      {"weak shot", kCaptureShot, 40, [] {}, 22, 40, 0},
      {"strong shot", kCaptureShot, 80, [] {}, 21, 40, 0},
      {"shot at the other end", kCaptureShot, 40, [] { g_ball.m.x = -500.0f; }, 22, 40, 1},
      {"catch of a shot", kCaptureHold, 50, [] { g_replay_triggers.catch_state = 4; }, 14, 50, 0},
      {"catch of a cross", kCaptureHold, 50, [] { g_replay_triggers.catch_state = 3; }, 15, 50, 0},
      {"catch of a loose ball", kCaptureHold, 50, [] { g_replay_triggers.catch_state = 5; }, 16, 50, 0},
      {"catch of anything else", kCaptureHold, 50, [] { g_replay_triggers.catch_state = 0; }, 8, 50, 0},
      {"rebound", kCaptureRebound, 50, [] {}, 6, 50, 0},
      {"foul without a card", kCaptureFoul, 55, [] { g_foul_watch.called.card_level = kCardNone; }, 3, 55, kAny},
      {"booked foul", kCaptureFoul, 55, [] { g_foul_watch.called.card_level = kCardYellow; }, 4, 55, kAny},
      {"sending off", kCaptureFoul, 55, [] { g_foul_watch.called.card_level = kCardRed; }, 5, 55, kAny},
      {"warned foul", kCaptureFoul, 55, [] { g_foul_watch.called.card_level = kCardWarning; }, 8, 55, kAny},
      {"injury", kCaptureInjury, 89, [] {}, 23, 89, kAny},
      {"goal from a first-time strike", kCaptureGoal, 90, [] { g_ball.state = 9; }, 9, 90, kAny},
      {"shot with a first-time strike", kCaptureShot, 40, [] { g_ball.state = 9; }, 10, 90, 0},
      {"goal from an extended set piece", kCaptureGoal, 90, [] { g_replay_triggers.extension_a = 5; }, 12, 90, kAny},
      {"foul from an extended set piece", kCaptureFoul, 55, [] { g_replay_triggers.extension_a = 5; }, 13, 55, kAny},
  };
  for (const Case& c : cases) {
    reset_highlights();
    clear_replay_buffer();
    g_match_flow.goal_credit_own = 0;
    g_replay_triggers = ReplayTriggers{};
    g_foul_watch.called.card_level = kCardNone;
    g_ball.state = 1;
    play(20);
    // Arranged before the last recorded frame (the ball's state goes into
    // the ring) and again after it (the ball's place is read at capture).
    c.arrange();
    play(1);
    c.arrange();
    ASSERT_EQ(capture_highlight(kOffender, c.score, c.kind), 0) << c.name;
    const HighlightRow& row = g_highlights.rows[0];
    EXPECT_EQ(row.category, c.category) << c.name;
    EXPECT_EQ(row.score, c.score_kept) << c.name;
    if (c.team != kAny) {
      EXPECT_EQ(row.team, c.team) << c.name;
    }
    // The watches and extensions are spent by the capture.
    EXPECT_EQ(g_replay_triggers.extension_a, 0) << c.name;
  }
  g_ball.state = 1;
  g_foul_watch.called.card_level = kCardNone;
}

// Recorded frames with the ball standing at (x, z).
void record_ball_at(float x, float z, int frames) {
  for (int n = 0; n < frames; ++n) {
    g_ball.m.x = x;
    g_ball.m.z = z;
    record_replay_frame();
  }
}

// A shot's watch keeps the shot once the ball has left the goal's front:
// at its first look (60) in midfield, at its last (150) even while the ball
// is still in the goal area.
TEST_P(HighlightRequests, AShotIsKeptOnceTheBallHasLeftTheGoalsFront) {
  struct Case {
    const char* name;
    float x, z;
    int frames;
  };
  const Case cases[] = {{"in midfield", 100.0f, 0.0f, 59}, {"in front of the box", 10000.0f, 1000.0f, 119},
                        {"in the goal area", 12500.0f, 0.0f, 149}};
  for (const Case& c : cases) {
    reset_highlights();
    clear_replay_buffer();
    g_replay_triggers = ReplayTriggers{};
    play(5);
    g_replay_triggers.shot_watch_start = 1;
    g_replay_triggers.shot_score = 40;
    record_ball_at(c.x, c.z, c.frames - 1);
    EXPECT_EQ(g_highlights.count, 0) << c.name;
    record_ball_at(c.x, c.z, 1);
    ASSERT_EQ(g_highlights.count, 1) << c.name;
    EXPECT_EQ(g_highlights.rows[0].kind, kCaptureShot) << c.name;
    EXPECT_EQ(g_highlights.rows[0].category, 22) << c.name;
    EXPECT_EQ(g_replay_triggers.shot_watch, 0) << c.name;
  }
}

// A shot that goes out of play (the ball's state 4, then 13) is kept 30
// frames on when the ball is away from the goal area; a ball the keeper catches and holds
// is kept after a second, and the watch rests until he lets it go.
TEST_P(HighlightRequests, ReboundsAndCatchesAreKept) {
  play(5);
  g_ball.state = 4;
  record_ball_at(11000.0f, 3000.0f, 1);
  g_ball.state = 13;
  record_ball_at(9000.0f, 3000.0f, 29);
  EXPECT_EQ(g_highlights.count, 0);
  record_ball_at(9000.0f, 3000.0f, 1);
  ASSERT_EQ(g_highlights.count, 1);
  EXPECT_EQ(g_highlights.rows[0].kind, kCaptureRebound);
  EXPECT_EQ(g_highlights.rows[0].score, 50);

  reset_highlights();
  clear_replay_buffer();
  g_replay_triggers = ReplayTriggers{};
  g_ball.state = 4;
  play(5);
  set_ball_state(0);
  g_ball_play.keeper_ball_flag = 1;
  g_replay_triggers.catch_flag = 1;
  g_replay_triggers.catch_score = 60;
  record_ball_at(-12000.0f, 500.0f, 58);
  EXPECT_EQ(g_highlights.count, 0);
  record_ball_at(-12000.0f, 500.0f, 1);
  ASSERT_EQ(g_highlights.count, 1);
  EXPECT_EQ(g_highlights.rows[0].kind, kCaptureHold);
  EXPECT_EQ(g_highlights.rows[0].category, 14) << "caught from a shot";
  EXPECT_EQ(g_highlights.rows[0].score, 60);
  record_ball_at(-12000.0f, 500.0f, 100);
  EXPECT_EQ(g_highlights.count, 1) << "held on: nothing more";
  g_ball_play.keeper_ball_flag = 0;
  record_ball_at(-12000.0f, 500.0f, 1);
  EXPECT_EQ(g_replay_triggers.hold_watch, 0);
  g_ball.state = 1;
}

// A set piece that cuts a shot's watch short keeps the shot at once; a
// ball that left play low near the goal's middle counts as a near miss.
TEST_P(HighlightRequests, ASetPieceKeepsTheWatchedShotAtOnce) {
  play(5);
  highlight_capture_check(1);
  EXPECT_EQ(g_highlights.count, 0) << "no shot watched";
  g_replay_triggers.shot_watch_start = 1;
  g_replay_triggers.shot_score = 10;
  g_replay_triggers.set_piece = 1;
  play(10);
  set_game_state(1, kSituationGoalKick);
  g_match_flow.restart_y = -500.0f;
  g_match_flow.restart_z = 800.0f;
  highlight_capture_check(1);
  ASSERT_EQ(g_highlights.count, 1);
  EXPECT_EQ(g_highlights.rows[0].kind, kCaptureShot);
  EXPECT_EQ(g_highlights.rows[0].score, 30);
  EXPECT_EQ(g_replay_triggers.set_piece, 0);
}

// A ball that left play near a goal crossed its line between the posts when
// a recorded frame holds it there; one that left wide never did.
TEST_P(HighlightRequests, TheGoalLineCrossingIsFoundInTheRecordedFrames) {
  play(10);
  g_match_flow.restart_z = 1000.0f;
  EXPECT_FALSE(goal_line_crossed());
  // The ball runs over the line at 200 units a frame.
  g_ball.m.y = -200.0f;
  g_ball.m.z = 600.0f;
  for (float x = 12800.0f; x <= 13800.0f; x += 200.0f) {
    g_ball.m.x = x;
    record_replay_frame();
  }
  convert_replay_positions(0);
  EXPECT_TRUE(goal_line_crossed());
  g_match_flow.restart_z = 3000.0f;
  EXPECT_FALSE(goal_line_crossed());
}

// A foul kept at the box's edge (score 70) and the free kick struck from it
// (ball state 9) are one moment: a goal from the kick is appended to the
// foul's clip at its last row (the splice row); a clip too full gives up its
// first rows; a kick of more than 60 rows, or one with other players on the
// pitch, replaces the foul's clip.
TEST_P(HighlightRequests, AGoalFromAFreeKickIsAppendedToItsFoulsClip) {
  struct Case {
    const char* name;
    int foul_frames, kick_frames;
    bool substituted;
    int splice, rows;  // -1: not merged
  };
  const Case cases[] = {
      {"appended", 40, 30, false, 19, 34},
      {"the foul's first rows give way", 280, 30, false, 124, 139},
      {"a kick too long to append", 40, 130, false, -1, 65},
      {"another player came on", 40, 30, true, -1, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_highlights();
    clear_replay_buffer();
    set_ball_state(1);
    play(c.foul_frames);
    ASSERT_EQ(capture_highlight(kOffender, 70, kCaptureFoul), 0);
    ASSERT_EQ(highlight_clip_rows(0), c.foul_frames / 2);
    // The free kick's restart clears the ring; the kick is struck.
    clear_replay_buffer();
    const std::uint8_t slot_before = g_match_players.slots[9].squad_slot;
    if (c.substituted) g_match_players.slots[9].squad_slot = 17;
    g_ball.state = kBallStruckFirstTime;
    for (int n = 0; n < c.kick_frames; ++n) {
      g_ball.m.x = 5000.0f + static_cast<float>(n);
      record_replay_frame();
    }
    ASSERT_EQ(capture_highlight(3, 90, kCaptureGoal), 0);
    g_match_players.slots[9].squad_slot = slot_before;
    ASSERT_EQ(g_highlights.count, 1);
    const HighlightRow& row = g_highlights.rows[0];
    EXPECT_EQ(row.kind, kCaptureGoal);
    EXPECT_EQ(row.splice_row, c.splice);
    EXPECT_EQ(row.category, c.splice >= 0 ? 11 : 9);
    EXPECT_EQ(highlight_clip_rows(0), c.rows);
    auto ball_x = [](int r) {
      return static_cast<std::int16_t>(
          plat::load_u16_le(highlight_clip(0) + highlight_field::kRows + kHighlightRowBytes * r + highlight_field::kBallX));
    };
    if (c.splice >= 0) {
      // The row before the splice is the foul's, the splice row the kick's
      // first; the foul's rows keep their order.
      const int dropped = c.foul_frames / 2 - c.splice - 1;
      EXPECT_EQ(ball_x(c.splice - 1), 100 + 2 * (c.splice - 1 + dropped));
      EXPECT_EQ(ball_x(c.splice), 5000);
      EXPECT_EQ(ball_x(c.rows - 1), 5000 + 2 * (c.rows - 1 - c.splice));
    } else {
      EXPECT_EQ(ball_x(0), 5000);
    }
  }
  g_ball.state = 1;
}

// The programme's second pass starts 20 rows before a clip's key moment: for
// a shot, the row before the ball was struck; for a great save (a shot
// scored 70), the row after the ball's flight ended at the keeper.
TEST_P(HighlightRequests, ASecondPassStartsBeforeTheClipsKeyMoment) {
  for (const int score : {40, 70}) {
    SCOPED_TRACE(score);
    reset_highlights();
    clear_replay_buffer();
    for (int n = 0; n < 100; ++n) {
      g_ball.state = n < 60 ? 1 : n < 80 ? kBallShot : kBallDeflected;
      g_ball.m.x = 100.0f + static_cast<float>(n);
      record_replay_frame();
    }
    ASSERT_EQ(capture_highlight(255, score, kCaptureShot), 0);
    load_highlight_into_ring(0);
    const HighlightWindow w = highlight_window(0);
    // Rows 30..39 hold the shot in flight, rows 40..49 the parried ball.
    EXPECT_EQ(w.key_frame, score == 70 ? 40 : 29);
    EXPECT_EQ(w.pass1_start, score == 70 ? 20 : 9);
  }
  g_ball.state = 1;
}

INSTANTIATE_TEST_SUITE_P(Rates, HighlightRequests, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

// Shots at a keeper in a running match, recorded as play goes: the keeper's
// own save code raises the triggers, and the moment is kept. A hard shot he
// catches is kept by the hold watch (filed as caught from a shot, scored by
// the catch's weight); a fast shot he parries starts the shot watch, which
// keeps the moment once the ball has left the goal's front.
class KeptSaves : public ::testing::TestWithParam<kvtest::RateCase> {
 protected:
  static constexpr std::uint8_t kKeeper = 1;    // side 0, his goal line at x = -13465
  static constexpr std::uint8_t kShooter = 20;  // side 1
  static constexpr float kKeeperX = -12900.0f, kShotX = -10600.0f;

  void SetUp() override {
    kvtest::reset_scenario(777, GetParam().fps_kind);
    kvtest::reset_motion_world();
    kvtest::register_catalogue_base_banks();
    reset_keeper_step_state();
    reset_replay_recorder();
    reset_highlights();
    reset_replay_triggers_record();
    allocate_highlight_buffers();
    clear_replay_buffer();
    g_match_frame.replay_record = 1;
  }
  void TearDown() override {
    free_highlight_pool();
    kvtest::reset_motion_world();
  }

  struct Outcome {
    bool held = false, parried = false;
    // The keeper's save raised the save trigger: the shot watch ran.
    bool watched = false;
    // The keeper caught the shot hard and fast: the catch trigger rose.
    bool caught_hard = false;
    int frames_to_capture = -1;
    int watch_from = -1;  // the frame the shot watch started
  };
  // The shot crosses the keeper's line at (side, height); the match runs
  // until a clip is kept or six seconds have passed.
  Outcome shoot(float side, float height, std::int32_t speed) {
    MatchPlayer& k = kvtest::place_scenario_player(
        {.id = kKeeper, .x = kKeeperX, .z = 0.0f, .facing = 0, .motion = 0, .action_state = kActKeeperPosition});
    kvtest::give_humanoid_body(k);
    kvtest::place_scenario_player({.id = kShooter, .x = kShotX + 300.0f, .z = 2000.0f, .facing = 0x8000});
    kvtest::strike_through_line({.from_x = kShotX, .from_z = side * 0.4f, .line_x = kKeeperX, .side = side,
                                 .height = height, .speed = speed, .lowest_vertical_speed = -9000.0f});
    record_ball_touch(kShooter);
    set_ball_state(4);
    g_loose_ball.frames_since_touch = 1.0f;
    Outcome o;
    const int fps = GetParam().fps_kind == 0 ? 60 : 50;
    for (int f = 0; f < 6 * fps && g_highlights.count == 0; ++f) {
      kvtest::run_scenario_frames(1);
      if (g_ball_play.ball_controller == kKeeper) o.held = true;
      else if (g_ball_play.touch_ids[0] == kKeeper) o.parried = true;
      if (g_replay_triggers.shot_watch != 0 && !o.watched) {
        o.watched = true;
        o.watch_from = f;
      }
      if (g_replay_triggers.catch_flag != 0) o.caught_hard = true;
      if (g_highlights.count != 0) o.frames_to_capture = f + 1;
    }
    return o;
  }
};

TEST_P(KeptSaves, AFastShotTheKeeperSavesBecomesAHighlight) {
  struct Shot {
    float side, height;
  };
  const Shot shots[] = {{60.0f, 150.0f}, {-250.0f, 300.0f}, {250.0f, 420.0f}, {60.0f, 30.0f}, {-250.0f, 520.0f}};
  int kept = 0;
  for (const Shot& s : shots) {
    SCOPED_TRACE(testing::Message() << "side " << s.side << " height " << s.height);
    TearDown();
    SetUp();
    const Outcome o = shoot(s.side, s.height, 0x5800);
    // A save of a ball slowed below 16384 and a catch that was not of a hard
    // shot raise no trigger: nothing is watched, and a ball that then goes
    // out is the corner's business.
    if (!o.watched && !o.caught_hard) {
      EXPECT_EQ(g_highlights.count, 0);
      continue;
    }
    ++kept;
    ASSERT_EQ(g_highlights.count, 1);
    const HighlightRow& row = g_highlights.rows[0];
    // The clip keeps a row every second frame from the strike to the frame it
    // is kept (a parry out for a corner keeps it early): the shot and the
    // save are in it.
    EXPECT_GE(2 * highlight_clip_rows(0) + 2, o.frames_to_capture) << "the shot and the save are in the clip";
    EXPECT_GT(2 * highlight_clip_rows(0), o.watch_from);
    if (o.caught_hard) {
      EXPECT_EQ(row.kind, kCaptureHold);
      EXPECT_EQ(row.category, 14) << "caught from a shot";
      continue;
    }
    EXPECT_EQ(row.kind, kCaptureShot);
    // Scored by the save's weight, 27 and more: below 70 it is filed as a
    // shot, a diving save's 70 as a great save.
    EXPECT_TRUE(row.category == 22 || row.category == 21) << int(row.category);
    EXPECT_GE(row.score, row.category == 22 ? 27 : 45);
    EXPECT_LE(o.frames_to_capture - o.watch_from, 150) << "the watch's last look is 150 frames on";
  }
  EXPECT_GE(kept, 3);
}

// The keeper's catch of a hard shot, in a running match: the catch code's
// trigger and the ball in his hands keep the moment a second later, filed as
// caught from a shot and scored by the catch's weight.
TEST_P(KeptSaves, AHardShotTheKeeperCatchesBecomesAHighlight) {
  MatchPlayer& k = kvtest::place_scenario_player(
      {.id = kKeeper, .x = kKeeperX, .z = 0.0f, .facing = 0, .motion = 0, .action_state = kActKeeperPosition});
  kvtest::give_humanoid_body(k);
  kvtest::strike_through_line({.from_x = kShotX, .from_z = 0.0f, .line_x = kKeeperX, .side = 0.0f, .height = 150.0f,
                               .speed = 0x5800 + 3072, .lowest_vertical_speed = -9000.0f});
  record_ball_touch(kShooter);
  set_ball_state(4);
  g_loose_ball.frames_since_touch = 1.0f;
  kvtest::run_scenario_frames(10);
  ASSERT_EQ(g_highlights.count, 0);
  g_loose_ball.frames_since_touch = 10.0f;
  keeper_catch_ball(&k);
  EXPECT_EQ(g_replay_triggers.catch_flag, 1);
  int frames = 0;
  for (; frames < 120 && g_highlights.count == 0; ++frames) kvtest::run_scenario_frames(1);
  ASSERT_EQ(g_highlights.count, 1);
  EXPECT_EQ(frames, 59) << "the hold watch counts from 2 to 60";
  const HighlightRow& row = g_highlights.rows[0];
  EXPECT_EQ(row.kind, kCaptureHold);
  EXPECT_EQ(row.category, 14) << "caught from a shot";
  EXPECT_GE(row.score, 2 + 3072 / 1536);
  EXPECT_EQ(g_replay_triggers.hold_watch, 100) << "held on: kept once";
}

INSTANTIATE_TEST_SUITE_P(Rates, KeptSaves, ::testing::ValuesIn(kvtest::kRates),
                         [](const auto& info) { return std::string(info.param.fps_kind == 0 ? "At60Hz" : "At50Hz"); });

}  // namespace

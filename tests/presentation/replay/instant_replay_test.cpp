// The instant replay after a goal, the viewer's replay and the highlights
// programme, on a recorded match at both simulation rates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

#include "core/fade.h"
#include "core/memory_area.h"
#include "core/settings.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/fouls.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_state.h"
#include "match/core/player_match_records.h"
#include "match/core/player_models.h"
#include "match/harness/match_harness.h"
#include "match/motion/match_pad_records.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/setpieces/restarts.h"
#include "graphics/characters/match_models.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/view_params.h"
#include "presentation/camera_kinds.h"
#include "presentation/highlight_pool.h"
#include "presentation/hud_requests.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay/programme_camera.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay/replay_situation.h"
#include "presentation/replay_playback.h"
#include "support/stuck_loads.h"

namespace {

constexpr int kPlayBeforeGoal = 240;

class InstantReplay : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    init_memory_areas();
    kvtest::reset_match_world(4242, GetParam());
    reset_replay_recorder();
    reset_replay_playback();
    reset_replay_situation();
    reset_replay_camera();
    reset_highlights();
    reset_programme_camera();
    screen_fade_clear();
    clear_replay_buffer();
    allocate_highlight_buffers();
    install_stoppage_handlers();
    for (ControllerSlot& row : g_controller_slots.rows) row.controller_index = kNoController;
    kvtest::start_open_play();
    // Play resumed: the restart handlers switch recording on.
    g_match_frame.replay_record = 1;
    kvtest::run_match_frames(kPlayBeforeGoal);
    // The replay's own steps run on the first logic step of a frame.
    g_match_frame.steps_this_frame = 0;
  }
  void TearDown() override {
    free_highlight_pool();
    screen_fade_clear();
    kvtest::reset_match_world();
  }
  static int fps() { return GetParam() == 0 ? 60 : 50; }
  static int position() {
    return g_match_players.state.replay_control.sub_frame + 8 * replay_current_frame();
  }
};

// The goal's replay plays its dead-ball view, then the goal shot and the
// viewer's replay at half speed, which nobody watches: it stands on its last
// frame for four seconds and hands on to the kick-off, with every record the
// replay wrote back as it stood when the replay began.
TEST_P(InstantReplay, AfterAGoalTheReplayPlaysItsShotsAndHandsOnWithTheMatchAsItStood) {
  ASSERT_FALSE(replay_frame_empty(replay_write_position() - 1));
  set_game_state(1, kSituationGoal);
  // The goal plays its celebration scene (at most 15 s, its fade and its
  // loads) before it asks for the replay.
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationReplay; }, 25 * fps()));
  const kvtest::MatchSnapshot before = kvtest::capture_match();
  std::set<int> kinds;
  std::set<int> shots;
  int viewer_frames = 0, half_speed = 0, still_at_last = 0;
  int frames = 0;
  for (; frames < 6000 && get_game_state(1) == kSituationReplay && get_game_state(0) == kPhasePlay; ++frames) {
    const int from = position();
    const int kind = g_replay_situation.kind;
    kvtest::run_match_frames(1);
    draw_screen_fade();
    kinds.insert(kind);
    shots.insert(g_replay_camera.framing);
    if (kind == kReplayViewer && get_game_state(2) == 3 && g_replay_situation.kind == kReplayViewer) {
      viewer_frames += 1;
      if (position() - from == 4) half_speed += 1;
      if (replay_current_frame() == replay_last_frame() && position() == from) still_at_last += 1;
    }
  }
  ASSERT_EQ(get_game_state(0), kPhaseKickoffPrep) << frames;
  EXPECT_TRUE(kinds.count(kReplayDeadBallView));
  EXPECT_TRUE(kinds.count(kReplayGoalShot));
  EXPECT_TRUE(kinds.count(kReplayViewer));
  // Filmed from a dead-ball view (9..12) and a goal shot (15..19).
  EXPECT_TRUE(shots.count(9) + shots.count(10) + shots.count(11) + shots.count(12));
  EXPECT_TRUE(shots.count(15) + shots.count(16) + shots.count(17) + shots.count(18) + shots.count(19));
  EXPECT_GT(half_speed, 100);
  EXPECT_NEAR(still_at_last, 4 * fps(), 3);
  // The match stands as before the replay but for the hand-over: the
  // kick-off phase, the cleared ring's recording values and the frame counter
  // of the moment.
  kvtest::MatchSnapshot after = kvtest::capture_match();
  EXPECT_EQ(after.frame.frame_counter, before.frame.frame_counter + 1);
  kvtest::keep_replay_bookkeeping(before, after);
  EXPECT_EQ(kvtest::first_difference(before, after), "");
  EXPECT_EQ(match_state_hash(before), match_state_hash(after));
  // The kick-off follows.
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(0) == kPhasePlay; }, 600));
  // The goal was kept for the highlights.
  EXPECT_EQ(g_highlights.count, 1);
  EXPECT_EQ(g_highlights.rows[0].kind, kCaptureGoal);
  EXPECT_GT(highlight_clip_rows(0), 100);
}

// A replay from the pause menu hands back to the paused moment itself: the
// match state is the one before it, field for field.
TEST_P(InstantReplay, APausedMomentsReplayLeavesTheMatchAsItWas) {
  const kvtest::MatchSnapshot before = kvtest::capture_match();
  const std::uint64_t hash = match_state_hash();
  request_instant_replay(kReplayPaused);
  int frames = 0;
  for (; frames < 4000 && get_game_state(1) == kSituationReplay; ++frames) {
    replay_situation();
    draw_screen_fade();
  }
  ASSERT_NE(get_game_state(1), kSituationReplay);
  EXPECT_EQ(kvtest::first_difference(before, kvtest::capture_match()), "");
  EXPECT_EQ(match_state_hash(), hash);
}

// A window that shows scene motions of a bank other than the loaded one
// hides the models while that bank loads, then plays; the paused moment
// comes back as it stood.
TEST_P(InstantReplay, AReplayOfAnotherBanksMotionsWaitsForItWithTheModelsHidden) {
  constexpr int kSceneMotion = 1490, kBankKey = 90;
  const int frame = (replay_write_position() + kReplayRingFrames - 5) % kReplayRingFrames;
  std::uint8_t* bytes = replay_frame_bytes(frame);
  std::uint8_t* word = bytes + 4 * kReplayFigureBytes + replay_field::kMotionWord;
  word[0] = kSceneMotion & 0xff;
  word[1] = static_cast<std::uint8_t>((word[1] & 0xf8) | (kSceneMotion >> 8));
  bytes[replay_field::kBank4Key] = kBankKey;
  bytes[replay_field::kBank4Key + 1] = 0;
  const kvtest::MatchSnapshot before = kvtest::capture_match();
  set_model_rendering(1);
  request_instant_replay(kReplayPaused);
  replay_situation();
  ASSERT_EQ(get_game_state(2), 2);
  EXPECT_EQ(get_model_draw_enabled(), 0);
  EXPECT_EQ(extra_motion_key(), kBankKey);
  int frames = 0;
  for (; frames <= 2 * fps() && get_game_state(2) == 2; ++frames) replay_situation();
  EXPECT_EQ(get_game_state(2), 3);
  EXPECT_EQ(get_model_draw_enabled(), 1);
  for (frames = 0; frames < 4000 && get_game_state(1) == kSituationReplay; ++frames) {
    replay_situation();
    draw_screen_fade();
  }
  ASSERT_NE(get_game_state(1), kSituationReplay);
  EXPECT_EQ(kvtest::first_difference(before, kvtest::capture_match()), "");
}

// The replay's start waits for a pending rebuild of the players' models;
// with a load queue that never settles it goes on after two seconds.
TEST_P(InstantReplay, AModelRebuildThatNeverSettlesIsGivenUp) {
  request_instant_replay(kReplayPaused);
  replay_situation();
  rebuild_player_models();
  const kvtest::StuckLoadQueue stuck;
  set_game_state(2, 1);  // the bank test, behind the rebuild
  int calls = 0;
  while (calls < 10 * fps() && get_game_state(2) == 1) {
    replay_situation();
    ++calls;
  }
  EXPECT_EQ(calls, 2 * fps());
  EXPECT_NE(get_game_state(2), 1);
  EXPECT_EQ(g_figure_model_marks.rebuild_pending, 1) << "given up, not done";
}

// A figure recorded at his bench line is no subject for the viewer's
// camera: cycling the subject passes him by.
TEST_P(InstantReplay, TheViewersCameraPassesAFigureAtTheBench) {
  constexpr int kBenched = 7;
  constexpr std::int16_t kBenchZ = 9700;
  // Figure 7 recorded at the bench in every frame: the newest entry (and any
  // whose successor is absent) absolute, every other a step of 0.
  const int newest = g_replay_recorder.newest;
  for (int f = 0; f < kReplayRingFrames; ++f) {
    if (replay_frame_empty(f) || replay_entry_axis(f, kBenched, 0) == kReplayAbsentX) continue;
    const int next = (f + 1) % kReplayRingFrames;
    const bool absolute = f == newest || replay_frame_empty(next) || replay_entry_axis(next, kBenched, 0) == kReplayAbsentX;
    set_replay_entry_axis(f, kBenched, 2, absolute ? kBenchZ : 0);
  }
  g_controller_slots.rows[0].controller_index = 0;
  request_instant_replay(kReplayPaused);
  replay_situation();
  ASSERT_EQ(get_game_state(2), 3);
  EXPECT_EQ(g_replay_situation.figure_visible[kBenched], 0);
  EXPECT_EQ(g_replay_situation.figure_visible[kBenched - 1], 1);
  g_replay_situation.subject = kBenched - 2;
  next_replay_subject(1);
  EXPECT_EQ(g_replay_situation.subject, kBenched - 1);
  next_replay_subject(1);
  EXPECT_EQ(g_replay_situation.subject, kBenched + 1);
}

// The viewer scrubs backward at half speed; let go, the replay stands; a
// replay watched by a person never times out; button 8 leaves it.
TEST_P(InstantReplay, TheViewerScrubsAndLeaves) {
  g_controller_slots.rows[0].controller_index = 0;
  request_instant_replay(kReplayPaused);
  replay_situation();
  ASSERT_EQ(get_game_state(2), 3);
  for (int k = 0; k < 80; ++k) replay_situation();
  PadRecord& pad = g_match_pads.records[0];
  const int at = position();
  EXPECT_GT(at, 8 * replay_first_frame());
  pad.held = 128;
  for (int k = 0; k < 10; ++k) replay_situation();
  EXPECT_EQ(position(), at - 40);
  EXPECT_EQ(g_replay_situation.auto_advance, 0);
  pad.held = 0;
  const int stood = position();
  for (int k = 0; k < 12 * fps(); ++k) replay_situation();
  EXPECT_EQ(position(), stood);
  EXPECT_EQ(get_game_state(1), kSituationReplay);
  pad.pressed = 8;
  replay_situation();
  pad.pressed = 0;
  for (int k = 0; k < 40 && get_game_state(1) == kSituationReplay; ++k) replay_situation();
  EXPECT_NE(get_game_state(1), kSituationReplay);
}

// The ring's memory past what this match recorded holds bytes of another
// use; the replay's window holds only the recorded frames.
TEST_P(InstantReplay, AReplayShowsOnlyTheFramesThisMatchRecorded) {
  const int w = replay_write_position();
  ASSERT_GT(w, 0);
  for (int f = w; f < kReplayRingFrames; ++f) std::memset(replay_frame_bytes(f), 0, kReplayFrameBytes);
  request_instant_replay(kReplayPaused);
  replay_situation();
  ASSERT_EQ(get_game_state(2), 3);
  const ReplayControl& c = g_match_players.state.replay_control;
  EXPECT_EQ(c.start_frame, 0);
  EXPECT_EQ(c.end_frame, w - 1);
}

// A match set up as the harness sets one up (nothing here empties the ring)
// records its first frames and starts the paused moment's replay: the
// match state with the replay's first frame shown.
std::uint64_t replay_start_hash(int fps_kind) {
  kvtest::reset_match_world(4242, fps_kind);
  reset_replay_playback();
  reset_replay_situation();
  reset_replay_camera();
  screen_fade_clear();
  install_stoppage_handlers();
  for (ControllerSlot& row : g_controller_slots.rows) row.controller_index = kNoController;
  kvtest::start_open_play();
  g_match_frame.replay_record = 1;
  kvtest::run_match_frames(kPlayBeforeGoal);
  g_match_frame.steps_this_frame = 0;
  request_instant_replay(kReplayPaused);
  replay_situation();
  EXPECT_EQ(get_game_state(2), 3);
  return match_state_hash();
}

// One seed plays the same match twice in one process: neither a full ring
// the match before left nor bytes of another use in its memory reach the
// next match.
TEST_P(InstantReplay, OneSeedPlaysAlikeWhateverTheRingHeldBefore) {
  const std::uint64_t first = replay_start_hash(GetParam());
  for (int n = 0; n < kReplayRingFrames + 10; ++n) {
    g_ball.m.x = static_cast<float>(n * 10);
    record_replay_frame();
  }
  EXPECT_EQ(replay_start_hash(GetParam()), first) << "after a match that filled the ring";
  std::memset(replay_ring(), 0x5a, kReplayRingBytes);
  EXPECT_EQ(replay_start_hash(GetParam()), first) << "after another use of the ring's memory";
}

// At the period's end the programme shows the kept goal and hands on.
TEST_P(InstantReplay, TheHighlightsProgrammeShowsTheCapturedMoment) {
  ASSERT_GE(capture_highlight(3, 90, kCaptureGoal), 0);
  ASSERT_EQ(g_highlights.count, 1);
  const kvtest::MatchSnapshot before = kvtest::capture_match();
  set_game_state(1, kSituationHighlights);
  bool programme_camera = false;
  int frames = 0;
  for (; frames < 3000 && get_game_state(1) == kSituationHighlights; ++frames) {
    situation_14_update();
    draw_screen_fade();
    // Pass 0 films from the main stand's high spot.
    programme_camera = programme_camera || (get_camera_eye_z() == 16640.0f && get_camera_eye_y() == -5000.0f);
  }
  EXPECT_EQ(get_game_state(1), kSituationPeriodEnd);
  EXPECT_EQ(get_game_state(2), 2);
  EXPECT_EQ(g_highlight_programme.clips_shown, 1u);
  EXPECT_TRUE(programme_camera);
  EXPECT_FALSE(highlights_active());
  const kvtest::MatchSnapshot after = kvtest::capture_match();
  EXPECT_EQ(after.players.slots[5].x, before.players.slots[5].x);
  EXPECT_EQ(after.ball.m.x, before.ball.m.x);
}

// At full time the programme shows every kept moment, each with its caption
// (the scorer of the goal; no player for the foul), then hands on to the
// period end as it stood. A clip of another bank's scene motions waits for
// that bank with the models hidden, the busy sign up after 40 frames.
TEST_P(InstantReplay, AtFullTimeTheProgrammeShowsEveryKeptMomentWithItsCaption) {
  constexpr int kScorer = 3, kFouled = 7, kSceneMotion = 1490, kBankKey = 91;
  ASSERT_EQ(capture_highlight(kScorer, 90, kCaptureGoal), 0);
  kvtest::run_match_frames(30);
  // A foul's moment kept on request stands beside a recent goal.
  ASSERT_EQ(capture_highlight(kFouled, 89, kCaptureFoul), 1);
  // The foul's clip shows a scene motion of another bank in its tenth row.
  std::uint8_t* row = highlight_clip(1) + highlight_field::kRows + 10 * kHighlightRowBytes;
  const std::uint32_t word = kSceneMotion << 5;
  std::memcpy(row + 4 * kHighlightFigureBytes + highlight_field::kMotionWord, &word, 4);
  row[highlight_field::kBank4Key] = kBankKey;
  row[highlight_field::kBank4Key + 1] = 0;
  ASSERT_EQ(find_highlight_bank_key(1), kBankKey);
  EXPECT_EQ(find_highlight_bank_key(0), 0xffff);
  g_match_frame.period = 1;
  g_match_frame.period_parity = 1;
  const kvtest::MatchSnapshot before = kvtest::capture_match();
  set_game_state(1, kSituationHighlights);
  std::set<int> captions;
  bool waited_for_bank = false, busy_sign = false;
  int frames = 0;
  for (; frames < 6000 && get_game_state(1) == kSituationHighlights; ++frames) {
    situation_14_update();
    draw_screen_fade();
    if (get_game_state(2) == 3) {
      waited_for_bank = waited_for_bank || (get_model_draw_enabled() == 0 && extra_motion_key() == kBankKey);
      busy_sign = busy_sign || g_hud_request.word[0] != 0;
    }
    // The interface takes the caption as it comes.
    if (hud_request_take(35, 4) && hud_request_bit(35, 5) && static_cast<int>(g_hud_request.word[36]) >= 0)
      captions.insert(static_cast<int>(g_hud_request.word[36]));
  }
  EXPECT_EQ(get_game_state(1), kSituationPeriodEnd) << frames;
  EXPECT_EQ(get_game_state(2), 2);
  EXPECT_EQ(g_highlight_programme.clips_shown, 2u);
  EXPECT_EQ(captions, (std::set<int>{kScorer, 23}));
  EXPECT_TRUE(waited_for_bank);
  EXPECT_TRUE(busy_sign || extra_motion_bank_ready());
  EXPECT_EQ(g_hud_request.word[0], 0u) << "the busy sign is down again";
  EXPECT_EQ(get_model_draw_enabled(), 1);
  // The programme display is closed and the match stands as it was.
  EXPECT_EQ(hud_request_bit(35, 0), 0);
  EXPECT_EQ(hud_request_bit(35, 1), 1);
  const kvtest::MatchSnapshot after = kvtest::capture_match();
  EXPECT_EQ(after.frame.period, 1);
  EXPECT_EQ(after.players.slots[5].x, before.players.slots[5].x);
  EXPECT_EQ(after.ball.m.x, before.ball.m.x);
}

// After a golden goal the viewer's replay ends the period instead of
// going back to the kick-off, with nobody on the ball.
TEST_P(InstantReplay, AfterAGoldenGoalTheReplayEndsThePeriod) {
  g_golden_goal.flag = 1;
  request_instant_replay(kReplayViewer);
  int frames = 0;
  for (; frames < 4000 && get_game_state(1) == kSituationReplay; ++frames) {
    replay_situation();
    draw_screen_fade();
  }
  EXPECT_EQ(get_game_state(0), kPhasePlay);
  EXPECT_EQ(get_game_state(1), kSituationPeriodEnd) << frames;
  EXPECT_EQ(g_ball_play.ball_owner, 0);
  EXPECT_EQ(g_scene_camera.heading, 0x4000);
  g_golden_goal.flag = 0;
}

// A ball that went out near a goal is replayed from the main stand: the
// replay slows over the frames before the ball crossed the line (8 eighths
// down to 1), ends four frames after it and hands back to the goal kick's
// step after its fade, the match as it stood.
TEST_P(InstantReplay, ANearMissIsReplayedSlowingToTheCrossingThenTheGoalKickGoesOn) {
  // The ball runs toward the goal and over its line beside the post.
  const float from_x = g_ball.m.x, from_z = g_ball.m.z;
  for (int n = 1; n <= 120; ++n) {
    const float t = static_cast<float>(n) / 120.0f;
    g_ball.m.x = from_x + (14000.0f - from_x) * t;
    g_ball.m.y = -100.0f;
    g_ball.m.z = from_z + (1500.0f - from_z) * t;
    record_replay_frame();
  }
  g_match_frame.replay_record = 0;
  const kvtest::MatchSnapshot before = kvtest::capture_match();
  request_instant_replay(kReplayBallOut);
  std::set<int> steps;
  int frames = 0, crossing_seen = 0;
  for (; frames < 4000 && get_game_state(1) == kSituationReplay; ++frames) {
    replay_situation();
    draw_screen_fade();
    if (get_game_state(2) == 3) {
      steps.insert(ball_out_playback_step());
      if (std::fabs(g_ball.m.x) > 13490.0f) crossing_seen += 1;
    }
  }
  EXPECT_EQ(get_game_state(1), kSituationGoalKick) << frames;
  EXPECT_EQ(get_game_state(2), 7);
  EXPECT_TRUE(steps.count(8) && steps.count(1)) << "full speed, then the slowest";
  EXPECT_GT(steps.size(), 4u) << "slowing by steps";
  EXPECT_GT(crossing_seen, 0);
  EXPECT_EQ(g_replay_camera.out_offset < kReplayRingFrames, true);
  const kvtest::MatchSnapshot after = kvtest::capture_match();
  EXPECT_EQ(after.ball.m.x, before.ball.m.x);
  EXPECT_EQ(after.players.slots[5].x, before.players.slots[5].x);
}

// A goal kick after a near miss (the ball's last state a rebound, out low
// beside the post) shows the near miss's replay after its fade, then goes on
// from the step after the fade; a wide one does not.
TEST_P(InstantReplay, AGoalKickAfterANearMissReplaysItFirst) {
  struct Case {
    const char* name;
    float z;
    bool replayed;
  };
  for (const Case& c : {Case{"beside the post", 900.0f, true}, Case{"wide", 4000.0f, false}}) {
    g_ball.state_history[0] = 13;
    g_match_flow.restart_x = 13465.0f;
    g_match_flow.restart_y = -300.0f;
    g_match_flow.restart_z = c.z;
    g_match_frame.replay_record = 0;
    set_game_state(1, kSituationGoalKick);
    bool replayed = kvtest::run_match_frames_until([] { return get_game_state(1) == kSituationReplay; }, 10 * fps());
    EXPECT_EQ(replayed, c.replayed) << c.name;
    if (!replayed) continue;
    EXPECT_EQ(g_replay_situation.kind, kReplayBallOut);
    ASSERT_TRUE(kvtest::run_match_frames_until([] { return get_game_state(1) != kSituationReplay; }, 60 * fps()));
    // The near miss is kept among the highlights, its score at most 40.
    ASSERT_EQ(g_highlights.count, 1) << c.name;
    EXPECT_EQ(g_highlights.rows[0].kind, kCaptureBallOut);
    EXPECT_LE(g_highlights.rows[0].score, 40);
    EXPECT_GE(g_highlights.rows[0].score, 29) << "out low beside the post";
    EXPECT_EQ(get_game_state(1), kSituationGoalKick);
    EXPECT_GE(get_game_state(2), 7) << "on from the step after the fade";
  }
}

// A foul held under advantage whose moment was kept is replayed from its
// clip (kind 10), slowed near its moment; then the held restart resumes,
// and the clip stays among the highlights (replayed: reviewed).
TEST_P(InstantReplay, AHeldFoulsKeptMomentIsReplayedThenTheHeldRestartResumes) {
  constexpr int kOffender = 15, kTaker = 5;
  ASSERT_EQ(file_highlight_request(kRequestFoul, kOffender), 1);
  ASSERT_TRUE(kvtest::run_match_frames_until([] { return g_highlights.count == 1; }, 3 * fps()));
  ASSERT_EQ(g_highlights.rows[0].player, kOffender);
  EXPECT_FALSE(start_held_foul_replay(kOffender + 1)) << "no kept moment of another player";
  DeferredRestart& d = g_foul_watch.deferred;
  d.pending = 1;
  d.levels[0] = kPhasePlay;
  d.levels[1] = kSituationThrowIn;
  d.focus = kTaker;
  const kvtest::MatchSnapshot before = kvtest::capture_match();
  g_match_frame.steps_this_frame = 0;
  ASSERT_TRUE(start_held_foul_replay(kOffender));
  int frames = 0, shown = 0;
  for (; frames < 4000 && get_game_state(1) == kSituationReplay; ++frames) {
    replay_situation();
    draw_screen_fade();
    if (get_game_state(2) == 3 && g_replay_situation.kind == kReplayHighlight) shown += 1;
  }
  ASSERT_EQ(get_game_state(1), kSituationThrowIn) << frames;
  EXPECT_EQ(g_match_flow.restart_taker, kTaker);
  EXPECT_GT(shown, highlight_clip_rows(0));
  EXPECT_EQ(g_replay_camera.framing, 0) << "the framing is given back";
  const kvtest::MatchSnapshot after = kvtest::capture_match();
  EXPECT_EQ(after.ball.m.x, before.ball.m.x);
  EXPECT_EQ(after.players.slots[kTaker].x, before.players.slots[kTaker].x);
  review_foul_requests();
  ASSERT_EQ(g_highlights.count, 1);
  EXPECT_EQ(g_highlights.rows[0].score, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, InstantReplay, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 0 ? "At60" : "At50"; });

}  // namespace

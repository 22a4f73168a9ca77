// The instant replay after a goal, the viewer's replay and the highlights
// programme, on a recorded match at both simulation rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <set>

#include "core/fade.h"
#include "core/memory_area.h"
#include "core/settings.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/fouls.h"
#include "match/core/goal_net.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/net_cloth.h"
#include "match/core/player_match_records.h"
#include "match/core/match_state.h"
#include "match/core/player_models.h"
#include "match/harness/match_harness.h"
#include "match/harness/pad_script.h"
#include "match/harness/scenario.h"
#include "match/motion/bone_query.h"
#include "match/motion/match_pad_records.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/scene_functions.h"
#include "match/scenes/stoppage_handlers.h"
#include "match/scenes/substitution_situation.h"
#include "match/setpieces/restarts.h"
#include "graphics/characters/match_models.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/view_params.h"
#include "graphics/device/frame_layer.h"
#include "presentation/camera_kinds.h"
#include "presentation/highlight_pool.h"
#include "presentation/hud_requests.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay/programme_camera.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay/replay_situation.h"
#include "presentation/replay_playback.h"
#include "presentation/view_camera.h"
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
  int viewer_frames = 0, half_speed = 0, still_at_last = 0, net_from_record = 0;
  int frames = 0;
  for (; frames < 6000 && get_game_state(1) == kSituationReplay && get_game_state(0) == kPhasePlay; ++frames) {
    const int from = position();
    const int kind = g_replay_situation.kind;
    kvtest::run_match_frames(1);
    draw_screen_fade();
    kinds.insert(kind);
    // The net follows the recorded frames while the replay shows them.
    if (g_net_state.net_replay == 1) net_from_record += 1;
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
  // Filmed from a dead-ball view (9..12) and a goal shot (14..19).
  EXPECT_TRUE(shots.count(9) + shots.count(10) + shots.count(11) + shots.count(12));
  EXPECT_TRUE(shots.count(14) + shots.count(15) + shots.count(16) + shots.count(17) + shots.count(18) +
              shots.count(19));
  EXPECT_GT(half_speed, 100);
  EXPECT_GT(net_from_record, frames / 2);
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
  // The goal was kept for the highlights (beside a save the play before
  // it made, kept as a shot).
  int goal = -1;
  for (int slot = 0; slot < g_highlights.count; ++slot) {
    if (g_highlights.rows[slot].kind == kCaptureGoal) goal = slot;
    else EXPECT_EQ(g_highlights.rows[slot].kind, kCaptureShot);
  }
  ASSERT_GE(goal, 0);
  EXPECT_GT(highlight_clip_rows(goal), 100);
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

// Watched by a person (a pad on a controller row) the programme shows its
// list again and again, the clip-skip button only moving it on, until he
// presses START; then it hands on to the period end.
TEST_P(InstantReplay, WatchedByAPersonTheProgrammeRunsUntilHePressesStart) {
  constexpr std::uint32_t kClipSkip = 1u << 30, kStart = 8;
  ASSERT_GE(capture_highlight(3, 90, kCaptureGoal), 0);
  kvtest::give_pad_0_to(3);
  set_game_state(1, kSituationHighlights);
  const auto frame = [](std::uint32_t held) {
    PadRecord& pad = g_match_pads.records[0];
    pad.pressed = held & ~pad.held;
    pad.held = held;
    situation_14_update();
    draw_screen_fade();
  };
  for (int n = 0; n < 3000; ++n) frame(n % 20 == 0 ? kClipSkip : 0);
  ASSERT_EQ(get_game_state(1), kSituationHighlights) << "the programme ended with nobody leaving it";
  EXPECT_EQ(g_highlight_programme.second_loop, 1);
  EXPECT_GE(g_highlight_programme.clips_shown, 3u);
  int frames = 0;
  for (; frames < 600 && get_game_state(1) == kSituationHighlights; ++frames) frame(frames % 20 < 2 ? kStart : 0);
  EXPECT_EQ(get_game_state(1), kSituationPeriodEnd) << "START did not leave the programme";
  EXPECT_FALSE(highlights_active());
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

// A goal from a free kick appended to its foul's clip: the programme blends
// over the rows before the splice row, stands on it with the programme
// camera held, and plays the kick on; the second pass blends in over 30
// frames. While the clip plays its own players stand on the pitch; the
// match's come back when the programme ends.
TEST_P(InstantReplay, AMergedClipIsSplicedAndItsPlayersStandWhileItPlays) {
  constexpr int kFoulFrames = 40, kSplice = kFoulFrames / 2 - 1;
  constexpr std::uint8_t kComingOn = 20;
  reset_highlights();
  clear_replay_buffer();
  g_match_frame.replay_record = 1;
  kvtest::run_match_frames(kFoulFrames);
  ASSERT_EQ(capture_highlight(9, 70, kCaptureFoul), 0);
  clear_replay_buffer();
  for (int n = 0; n < 30; ++n) {
    g_ball.state = kBallStruckFirstTime;
    g_ball.m.x = 5000.0f + 40.0f * static_cast<float>(n);
    record_replay_frame();
  }
  ASSERT_EQ(capture_highlight(3, 90, kCaptureGoal), 0);
  ASSERT_EQ(g_highlights.rows[0].splice_row, kSplice);
  const std::uint8_t clip_slot = g_match_players.slots[5].squad_slot;
  g_match_players.slots[5].squad_slot = kComingOn;
  // A mark the player carries in play (the clip's time shows none).
  g_figure_model_marks.mark_bits[5] = 2;
  set_game_state(1, kSituationHighlights);
  bool blend_before_splice = false, held_at_splice = false, clip_players = true;
  int pass_blend = 0, rebuilds = 0;
  for (int frames = 0; frames < 6000 && get_game_state(1) == kSituationHighlights; ++frames) {
    const int step = get_game_state(2);
    const bool was_frozen = g_highlight_programme.end_frozen;
    situation_14_update();
    draw_screen_fade();
    const HighlightProgramme& p = g_highlight_programme;
    if (step == 8 && p.pass == 0 && replay_current_frame() == kSplice - 2 && get_frame_blend_level() == 1.0f)
      blend_before_splice = true;
    if (step == 8 && !was_frozen && p.end_frozen)
      held_at_splice = replay_current_frame() == kSplice + 1 && g_net_cloth.frozen == 1;
    if (step == 7 && p.pass == 1 && get_frame_blend_level() > 0.0f) pass_blend += 1;
    if (step == 8) clip_players = clip_players && g_match_players.slots[5].squad_slot == clip_slot;
    rebuilds += get_model_draw_enabled() == 0 ? 1 : 0;
  }
  EXPECT_EQ(get_game_state(1), kSituationPeriodEnd);
  EXPECT_TRUE(blend_before_splice);
  EXPECT_TRUE(held_at_splice);
  EXPECT_EQ(pass_blend, 29) << "blended in over 30 frames";
  EXPECT_EQ(get_frame_blend_level(), 0.0f);
  EXPECT_TRUE(clip_players);
  EXPECT_GT(rebuilds, 0);
  EXPECT_EQ(g_match_players.slots[5].squad_slot, kComingOn);
  EXPECT_EQ(g_figure_model_marks.mark_bits[5], 2) << "the marks of play are back";
  EXPECT_EQ(g_net_cloth.frozen, 0) << "the nets move again in play";
  g_figure_model_marks.mark_bits[5] = 0;
  EXPECT_EQ(get_model_draw_enabled(), 1);
}

// Goal shot 14 stands at the post on the side the shot came from, aimed
// across the goal mouth with a tilt, and holds that view until the goal-net
// code reports the ball in the net; from then on only its aim moves, after
// the ball at the back of the net.
TEST_P(InstantReplay, GoalShot14WaitsForTheNetThenFollowsTheBallIntoIt) {
  goal_shot_14(1, 12000.0f, -700.0f);
  const ReplayCamera& c = g_replay_camera;
  EXPECT_EQ(c.eye[0], 13849.0f);
  EXPECT_EQ(c.eye[1], -576.0f);
  EXPECT_EQ(c.eye[2], -939.0f);
  EXPECT_EQ(get_camera_target_x(), 9241.0f);
  EXPECT_EQ(get_camera_target_z(), 4392.0f);
  EXPECT_NEAR(get_camera_roll(), -5.0f * 3.14159265f / 180.0f, 1e-5f);
  g_net_state.net_hit = 0;
  g_ball.m.x = 13000.0f, g_ball.m.y = -300.0f, g_ball.m.z = -400.0f;
  for (int n = 0; n < 10; ++n) goal_shot_14(0, 0.0f, 0.0f);
  EXPECT_EQ(get_camera_target_x(), 9241.0f) << "no net contact yet: the set-up view";
  EXPECT_EQ(c.net_reached, 0u);
  g_net_state.net_hit = 1;
  float before = get_camera_target_z();
  for (int n = 0; n < 30; ++n) {
    g_ball.m.x = std::min(13000.0f + 40.0f * static_cast<float>(n), 13950.0f);
    goal_shot_14(0, 0.0f, 0.0f);
  }
  EXPECT_EQ(c.net_reached, 1u);
  EXPECT_EQ(c.eye[0], 13849.0f) << "the eye never moves";
  EXPECT_EQ(c.eye[2], -939.0f);
  EXPECT_NE(get_camera_target_z(), before) << "the aim follows the ball into the net";
  // The aim turns from across the mouth toward the back of the net.
  const float to_ball_x = g_ball.m.x - c.eye[0], to_ball_z = g_ball.m.z - c.eye[2];
  const float aim_x = get_camera_target_x() - c.eye[0], aim_z = get_camera_target_z() - c.eye[2];
  const float set_up_x = 9241.0f - c.eye[0], set_up_z = 4392.0f - c.eye[2];
  auto angle = [](float ax, float az, float bx, float bz) {
    return std::acos((ax * bx + az * bz) / (std::hypot(ax, az) * std::hypot(bx, bz)));
  };
  EXPECT_LT(angle(aim_x, aim_z, to_ball_x, to_ball_z), angle(set_up_x, set_up_z, to_ball_x, to_ball_z));
  // The ball swings the net, but the mesh nearest the eye holds still.
  setup_net_cloth();
  ASSERT_TRUE(g_net_cloth.simulated);
  const float push[3] = {13930.0f, -300.0f, -400.0f};
  ASSERT_GT(push_net_cloth(push, 1, 15), 0);
  step_net_cloth(0, 0, 1.0f);
  goal_shot_14(0, 0.0f, 0.0f);
  ASSERT_TRUE(g_net_cloth.near_found);
  const NetCloth held = g_net_cloth;
  step_net_cloth(0, 0, 1.0f);
  int still = 0, swinging = 0;
  for (int i = 0; i < kNetMeshNodes; ++i) {
    const bool near_eye = std::count(std::begin(held.near_nodes), std::end(held.near_nodes), i) != 0;
    const bool moved = g_net_cloth.nodes[i].pos[0] != held.nodes[i].pos[0];
    if (near_eye) still += moved ? 0 : 1;
    else swinging += moved ? 1 : 0;
  }
  EXPECT_EQ(still, kNetNearSlots);
  EXPECT_GT(swinging, 0);
  g_net_state.net_hit = 0;
  set_camera_roll(0.0f);
}

// The close-up camera's framing 21 follows the ball from low beside the
// subject; framing 4 is the match view camera as if the subject had the
// ball, which leaves the ball's owner and state as they were.
TEST_P(InstantReplay, TheCloseUpFollowsTheBallOrViewsTheSubject) {
  constexpr std::uint8_t kSubject = 5;
  MatchPlayer& p = g_match_players.slots[kSubject];
  p.x = 2000.0f, p.z = -1500.0f;
  g_ball.m.x = 4000.0f, g_ball.m.y = -300.0f, g_ball.m.z = 600.0f;
  g_replay_situation.subject = kSubject;
  g_scene_camera.extra_distance = 1200;
  g_scene_camera.heading = 0;
  g_replay_camera.framing = 21;
  for (int n = 0; n < 100; ++n) replay_close_up_camera();
  EXPECT_NEAR(get_camera_eye_x(), 2000.0f + 1200.0f, 1.0f);
  EXPECT_NEAR(get_camera_eye_y(), -1200.0f / 6.0f - 64.0f, 0.01f);
  EXPECT_EQ(get_camera_target_x(), 4000.0f);
  EXPECT_EQ(get_camera_target_z(), 600.0f);
  EXPECT_NEAR(get_camera_target_y(), -200.0f, 1.0f) << "two thirds of the ball's height, blended";
  EXPECT_EQ(get_projection_distance(), 1237.5f);

  // The head-height close-up aims at the subject's head bone.
  kvtest::give_humanoid_body(p);
  g_replay_camera.framing = 0;
  for (int n = 0; n < 100; ++n) replay_close_up_camera();
  const float head = figure_bone_position(p, 16).y;
  EXPECT_NEAR(get_camera_target_y(), head, 1.0f);
  // The side view aims at his stature: height x 388 / 183.
  g_replay_camera.framing = 3;
  for (int n = 0; n < 100; ++n) replay_close_up_camera();
  EXPECT_NEAR(get_camera_target_y(), static_cast<float>(-model_height(&p) * 388 / 183), 1.0f);

  set_game_state(1, kSituationReplay);
  g_ball_play.ball_owner = 14;
  g_ball.state = 3;
  set_view_framing(kFramingFollow);
  g_replay_camera.framing = 4;
  for (int n = 0; n < 60; ++n) replay_close_up_camera();
  EXPECT_EQ(g_replay_camera.framing, 4);
  EXPECT_EQ(g_ball_play.ball_owner, 14);
  EXPECT_EQ(g_ball.state, 3);
  EXPECT_NEAR(get_camera_target_z(), p.z, 400.0f) << "the view camera is on the subject, not the ball";
}

// The second stick turns the replay camera (right and left) and moves it
// (up closer, down farther) by its magnitude x 32 a frame, only when pushed
// near the direction; a held button takes precedence.
TEST_P(InstantReplay, TheSecondStickTurnsAndMovesTheReplayCamera) {
  struct Case {
    std::uint16_t angle;
    std::uint8_t bits;
    int heading, distance;  // changes in one frame
  };
  const Case cases[] = {{0x0100, 0x20, 256, 0},  {0x8000, 0x80, -256, 0}, {0x4000, 0x10, 0, -256},
                        {0xc000, 0x40, 0, 256},  {0x3000, 0x20, 0, 0}};
  g_replay_camera.framing = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    g_match_pads.records[0] = PadRecord{};
    g_match_pads.second_stick[0] = PadStickState{c.angle, 8, c.bits};
    g_scene_camera.heading = 0x1000;
    g_scene_camera.extra_distance = 2000;
    replay_camera_control(0);
    EXPECT_EQ(static_cast<std::int16_t>(g_scene_camera.heading - 0x1000), c.heading);
    EXPECT_EQ(g_scene_camera.extra_distance - 2000, c.distance);
  }
  g_match_pads.records[0].held = 0x800;
  g_match_pads.second_stick[0] = PadStickState{0x0100, 8, 0x20};
  g_scene_camera.heading = 0x1000;
  replay_camera_control(0);
  EXPECT_EQ(g_scene_camera.heading, 0x1100) << "the button, not the stick";
  g_match_pads.records[0] = PadRecord{};
  g_match_pads.second_stick[0] = PadStickState{};
}

// The substitution scene's replay (kind 11) plays a kept clip like a held
// foul's and then hands on to where the substitution stoppage resumes play,
// with the match as it stood.
TEST_P(InstantReplay, TheSubstitutionScenesReplayShowsItsClipThenPlayResumes) {
  ASSERT_EQ(capture_highlight(3, 90, kCaptureGoal), 0);
  g_match_flow.restart_kind = kRestartKindCorner;
  g_substitution_situation.saved_situation = kSituationCorner;
  const kvtest::MatchSnapshot before = kvtest::capture_match();
  g_replay_situation.clip_slot = 0;
  g_match_frame.steps_this_frame = 0;
  request_instant_replay(kReplaySubstitution);
  int frames = 0, shown = 0;
  for (; frames < 4000 && get_game_state(1) == kSituationReplay; ++frames) {
    replay_situation();
    draw_screen_fade();
    if (get_game_state(2) == 3 && g_replay_situation.kind == kReplaySubstitution) shown += 1;
  }
  EXPECT_EQ(get_game_state(1), kSituationCorner) << frames;
  EXPECT_EQ(get_game_state(2), 11);
  EXPECT_GT(shown, highlight_clip_rows(0));
  const kvtest::MatchSnapshot after = kvtest::capture_match();
  EXPECT_EQ(after.ball.m.x, before.ball.m.x);
  EXPECT_EQ(after.players.slots[5].x, before.players.slots[5].x);
  EXPECT_EQ(get_model_draw_enabled(), 1);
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
  // The foul's clip, beside any save the play around it kept.
  auto foul_slot = [] {
    for (int s = 0; s < g_highlights.count; ++s)
      if (g_highlights.rows[s].kind == kCaptureFoul) return s;
    return -1;
  };
  ASSERT_TRUE(kvtest::run_match_frames_until([&] { return foul_slot() >= 0; }, 3 * fps()));
  const int slot = foul_slot();
  ASSERT_EQ(g_highlights.rows[slot].player, kOffender);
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
  EXPECT_GT(shown, highlight_clip_rows(slot));
  EXPECT_EQ(g_replay_camera.framing, 0) << "the framing is given back";
  const kvtest::MatchSnapshot after = kvtest::capture_match();
  EXPECT_EQ(after.ball.m.x, before.ball.m.x);
  EXPECT_EQ(after.players.slots[kTaker].x, before.players.slots[kTaker].x);
  review_foul_requests();
  ASSERT_EQ(foul_slot(), slot) << "replayed: the review keeps it";
  EXPECT_EQ(g_highlights.rows[slot].score, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, InstantReplay, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 0 ? "At60" : "At50"; });

}  // namespace

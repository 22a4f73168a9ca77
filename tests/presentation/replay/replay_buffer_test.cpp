// The replay ring: recording, the step coding and its conversions, and the
// playback position with its slow motion and window clamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/game_time.h"
#include "core/memory_area.h"
#include "graphics/characters/character_fixtures.h"
#include "graphics/characters/character_model.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/skeletal_anim.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/net_cloth.h"
#include "match/harness/match_harness.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "platform/byte_order.h"
#include "presentation/replay/ball_trail.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay_playback.h"
#include "writers/humanoid_writer.h"

namespace {

constexpr int kBall = kReplayFigures;

class ReplayRing : public ::testing::Test {
 protected:
  void SetUp() override {
    init_memory_areas();
    kvtest::reset_match_world();
    reset_replay_recorder();
    reset_replay_playback();
    ASSERT_NE(replay_ring(), nullptr);
    clear_replay_buffer();
    for (int i = 0; i < kReplayFigures; ++i)
      if (MotionPlayer* mp = motion_player_of(g_match_players.slots[i])) mp->active = 1;
  }
  void TearDown() override { kvtest::reset_match_world(); }

  // Frame n of a recording: the ball and figure 5 move by fractions.
  static float ball_x(int n) { return -9000.0f + 37.3125f * static_cast<float>(n); }
  static float figure_z(int n) { return 4000.0f - 11.8f * static_cast<float>(n); }
  // What n truncated steps may lose: under 1/16 unit each.
  static float drift(int n) { return static_cast<float>(n) / 16.0f + 1.0f; }
  void record(int frames, int from = 0) {
    for (int n = from; n < from + frames; ++n) {
      g_ball.m.x = ball_x(n);
      g_ball.m.y = -40.0f;
      g_ball.m.z = 100.0f + 0.5f * static_cast<float>(n);
      g_match_players.slots[5].z = figure_z(n);
      g_match_players.slots[5].x = 300.0f;
      record_replay_frame();
    }
  }
};

TEST_F(ReplayRing, FourHundredRecordedFramesKeepTheLastThreeHundred) {
  record(400);
  EXPECT_EQ(replay_write_position(), 100);
  EXPECT_EQ(g_replay_recorder.newest, 99);
  int empty = 0;
  for (int f = 0; f < kReplayRingFrames; ++f) empty += replay_frame_empty(f) ? 1 : 0;
  EXPECT_EQ(empty, 0);
  convert_replay_positions(0);
  // The slot after the newest is the oldest: recording 100 of the 400.
  for (int k = 0; k < kReplayRingFrames; ++k) {
    const int frame = (100 + k) % kReplayRingFrames, n = 100 + k;
    SCOPED_TRACE(k);
    EXPECT_NEAR(replay_entry_axis(frame, kBall, 0), ball_x(n), drift(0) + 1.0f);
    EXPECT_NEAR(replay_entry_axis(frame, 5, 2), figure_z(n), drift(399 - n) + 1.0f);
  }
  // The newest is the position truncated; the older ones are rebuilt from it
  // and the 1/16 steps, and truncated again: the ball's steps are whole
  // sixteenths, the figure's lose their fraction frame by frame.
  EXPECT_EQ(replay_entry_axis(99, kBall, 0), static_cast<std::int16_t>(ball_x(399)));
}

// A marked blended start is kept in the frame recorded after it, and only
// there: the recording takes the mark off the motion player.
TEST_F(ReplayRing, AMarkedBlendIsKeptInOneFrame) {
  MotionPlayer* mp = motion_player_of(g_match_players.slots[5]);
  ASSERT_NE(mp, nullptr);
  start_motion_blend(mp, 447, 0, 6);
  ASSERT_EQ(mp->blend_marked, 1);
  record(3);
  EXPECT_EQ(mp->blend_marked, 0);
  const auto flags = [](int frame) { return replay_frame_bytes(frame)[kReplayFigureBytes * 5 + replay_field::kFlags]; };
  EXPECT_NE(flags(0) & kReplayFlagBlendEvent, 0);
  EXPECT_EQ(flags(1) & kReplayFlagBlendEvent, 0);
  EXPECT_EQ(flags(2) & kReplayFlagBlendEvent, 0);
  EXPECT_NE(flags(1) & kReplayFlagBlending, 0) << "the blend itself runs on";
}

TEST_F(ReplayRing, StepsAndAbsolutePositionsConvertBackAndForth) {
  record(120);
  // Entries before the newest are steps in 1/16 units of the motion.
  EXPECT_EQ(replay_entry_axis(50, kBall, 0), static_cast<std::int16_t>(-37.3125f * 16.0f));
  convert_replay_positions(0);
  std::int16_t absolute[120];
  for (int f = 0; f < 120; ++f) absolute[f] = replay_entry_axis(f, kBall, 0);
  convert_replay_positions(1);
  convert_replay_positions(0);
  for (int f = 0; f < 120; ++f) EXPECT_EQ(replay_entry_axis(f, kBall, 0), absolute[f]) << f;
}

TEST_F(ReplayRing, AnAbsentFigureKeepsItsLastEntryAbsolute) {
  record(10);
  motion_player_of(g_match_players.slots[5])->active = 0;
  record(5, 10);
  EXPECT_EQ(replay_entry_axis(12, 5, 0), kReplayAbsentX);
  EXPECT_EQ(replay_entry_axis(12, 5, 2), kReplayAbsentZ);
  EXPECT_EQ(replay_motion_id(12, 5), kReplayIdleMotion);
  convert_replay_positions(0);
  EXPECT_EQ(replay_entry_axis(9, 5, 2), static_cast<std::int16_t>(figure_z(9)));
  EXPECT_NEAR(replay_entry_axis(0, 5, 2), figure_z(0), drift(9) + 1.0f);
}

TEST_F(ReplayRing, AClearedRingIsEmptyAndStopsRecording) {
  record(30);
  g_match_frame.replay_record = 1;
  EXPECT_TRUE(replay_last_frame_valid());
  clear_replay_buffer();
  for (int f = 0; f < kReplayRingFrames; ++f) ASSERT_TRUE(replay_frame_empty(f)) << f;
  EXPECT_EQ(replay_write_position(), 0);
  EXPECT_EQ(g_match_frame.replay_record, 0);
  EXPECT_FALSE(replay_last_frame_valid());
}

// The ring's memory is lent out between matches: whatever it holds, only
// the frames recorded since the ring was emptied read as frames, and the
// first recording codes no step into the frame before it.
TEST_F(ReplayRing, OnlyTheFramesRecordedSinceTheRingWasEmptiedAreRead) {
  // Zeros left by another use: by its bytes every frame holds one.
  std::memset(replay_ring(), 0, kReplayRingBytes);
  record(5);
  for (int f = 0; f < kReplayRingFrames; ++f) ASSERT_EQ(replay_frame_empty(f), f >= 5) << f;
  EXPECT_EQ(replay_entry_axis(299, kBall, 0), 0);
  EXPECT_EQ(replay_entry_axis(299, 5, 2), 0);
  convert_replay_positions(0);
  EXPECT_EQ(replay_entry_axis(150, kBall, 0), 0);
  EXPECT_EQ(replay_entry_axis(299, 5, 2), 0);
  EXPECT_NEAR(replay_entry_axis(0, kBall, 0), ball_x(0), drift(4) + 1.0f);
  // A recording moved away from the newest frame starts a run of its own.
  set_replay_write_position(200);
  record(3, 5);
  for (int f = 0; f < kReplayRingFrames; ++f) ASSERT_EQ(replay_frame_empty(f), f < 200 || f >= 203) << f;
  // Emptied, nothing is read, whatever the bytes say.
  g_match_frame.replay_record = 1;
  clear_replay_buffer();
  std::memset(replay_ring(), 0, kReplayRingBytes);
  for (int f = 0; f < kReplayRingFrames; ++f) ASSERT_TRUE(replay_frame_empty(f)) << f;
  EXPECT_FALSE(replay_last_frame_valid());
}

// The window's extra-bank keys: the bank-4 key of the first frame that
// shows a motion above 1481, the bank-5 key of the first that shows one of
// 1434..1481; frames outside the window do not count.
TEST_F(ReplayRing, TheWindowsSceneMotionsGiveTheirBanksKeys) {
  record(40);
  ReplayControl& c = g_match_players.state.replay_control;
  c.start_frame = 10;
  c.end_frame = 30;
  auto show = [](int frame, int figure, std::uint16_t motion, std::uint16_t bank4, std::uint16_t bank5) {
    std::uint8_t* f = replay_frame_bytes(frame);
    std::uint8_t* e = f + kReplayFigureBytes * static_cast<std::uint32_t>(figure);
    plat::store_u32_le(e + replay_field::kMotionWord, (plat::load_u32_le(e + replay_field::kMotionWord) & ~0x7ffu) | motion);
    plat::store_u16_le(f + replay_field::kBank4Key, bank4);
    plat::store_u16_le(f + replay_field::kBank5Key, bank5);
  };
  EXPECT_EQ(replay_special_motion_key(), 0xffff);
  EXPECT_EQ(replay_bank5_motion_key(), 0xffff);
  show(5, 3, 1490, 11, 12);  // before the window
  show(20, 7, 1440, 21, 22);
  show(25, 9, 1482, 31, 32);
  show(28, 2, 1481, 41, 42);
  EXPECT_EQ(replay_special_motion_key(), 31);
  EXPECT_EQ(replay_bank5_motion_key(), 22);
}

TEST_F(ReplayRing, ABallRotationOfOneIsStoredTruncatedToSixteenBits) {
  const float unit[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  std::copy(unit, unit + 4, g_ball.model_orientation);
  record(1);
  float q[4];
  unpack_replay_rotation(replay_frame_bytes(0) + replay_field::kBallRotation, q);
  // 32768 wraps to -32768: (0, 0, 0, -1), the same rotation.
  EXPECT_FLOAT_EQ(q[0], 0.0f);
  EXPECT_FLOAT_EQ(q[3], -1.0f);
}

// ---------------------------------------------------------------- playback

class ReplayPlaybackTest : public ReplayRing {
 protected:
  void window(int first, int last) {
    ReplayControl& c = g_match_players.state.replay_control;
    c.start_frame = static_cast<std::uint16_t>(first);
    c.end_frame = static_cast<std::uint16_t>(last);
    seek_replay_frame(first);
  }
};

TEST_F(ReplayPlaybackTest, StepsOutsideZeroToEightChangeNothing) {
  record(300);
  window(10, 60);
  seek_replay_frame(20);
  for (int step : {9, -1}) {
    play_replay_frame(step, 0, 0);
    EXPECT_EQ(replay_current_frame(), 20);
    EXPECT_EQ(g_match_players.state.replay_control.sub_frame, 0);
  }
  play_replay_frame(0, 0, 0);
  EXPECT_EQ(replay_current_frame(), 20);
  EXPECT_EQ(replay_step_delta(), 0);
}

TEST_F(ReplayPlaybackTest, SlowMotionMovesByEighthsAndStopsOnTheLastFrame) {
  record(300);
  window(10, 14);
  int calls = 0;
  while (replay_current_frame() != 14 && calls < 100) {
    play_replay_frame(2, 0, 0);
    ++calls;
  }
  EXPECT_EQ(calls, 16);  // four calls a frame at 2 eighths
  const ReplayControl& c = g_match_players.state.replay_control;
  EXPECT_EQ(c.sub_frame, 0);
  EXPECT_EQ(c.ring_positions[3], 14);
  EXPECT_EQ(c.ring_positions[4], 14);
  for (int k = 0; k < 5; ++k) play_replay_frame(8, 0, 0);
  EXPECT_EQ(replay_current_frame(), 14);
  // Doubled steps still move one frame a call.
  window(10, 14);
  play_replay_frame(8, 0, 1);
  EXPECT_EQ(replay_current_frame(), 11);
  // Backward at the first frame only turns the sub-frame.
  window(10, 14);
  play_replay_frame(3, 1, 0);
  EXPECT_EQ(replay_current_frame(), 10);
  EXPECT_EQ(c.sub_frame, 5);
}

TEST_F(ReplayPlaybackTest, AWrappingWindowPlaysAcrossTheRingsEnd) {
  record(300);
  window(250, 40);
  seek_replay_frame(299);
  play_replay_frame(8, 0, 0);
  EXPECT_EQ(replay_current_frame(), 0);
  EXPECT_EQ(replay_step_delta(), 8);
  play_replay_frame(8, 1, 0);
  EXPECT_EQ(replay_current_frame(), 299);
  EXPECT_EQ(replay_step_delta(), -8);
  g_net_cloth.reset_request = 0;
  seek_replay_frame(100);  // outside: ignored
  EXPECT_EQ(replay_current_frame(), 299);
  EXPECT_EQ(g_net_cloth.reset_request, 0);
  // A jump starts the net again from rest and snaps the heads.
  g_head_look_drawn.snap = 0;
  seek_replay_frame(260);
  EXPECT_EQ(g_net_cloth.reset_request, 1);
  EXPECT_EQ(g_head_look_drawn.snap, 1);
  g_net_cloth.reset_request = 0;
}

TEST_F(ReplayPlaybackTest, AppliedFramesInterpolateTheBallAndFigures) {
  record(300);
  convert_replay_positions(0);
  window(0, 299);
  seek_replay_frame(100);
  play_replay_frame(4, 0, 0);
  apply_replay_frame();
  const float mid = (replay_entry_axis(100, kBall, 0) + replay_entry_axis(101, kBall, 0)) * 0.5f;
  EXPECT_FLOAT_EQ(g_ball.m.x, mid);
  EXPECT_FLOAT_EQ(g_match_players.slots[5].z,
                  static_cast<float>((replay_entry_axis(100, 5, 2) * 4 + replay_entry_axis(101, 5, 2) * 4) / 8));
  EXPECT_TRUE(replay_frame_shown());
  EXPECT_EQ(g_match_players.state.replay_playback, 1) << "the match state's replay-playback byte";
  // Slow play holds the trail's newest sample longer.
  start_ball_trail(1);
  play_replay_frame(1, 0, 0);
  EXPECT_EQ(g_ball_trail.trail.hold_count, 9);
  stop_ball_trail();
}

// The goal net reads, during a replay, the net byte recorded with the frame
// shown and moves its cloth at the replay's pace.
TEST_F(ReplayPlaybackTest, TheNetReadsTheShownFramesByteAndThePlaybacksPace) {
  for (int n = 0; n < 20; ++n) {
    g_ball.net_byte = static_cast<std::uint8_t>(0x20 + n);
    record(1, n);
  }
  window(3, 15);
  seek_replay_frame(9);
  std::uint8_t net = 0;
  EXPECT_TRUE(replay_net_byte(net));
  EXPECT_EQ(net, 0x20 + 9);
  play_replay_frame(4, 0, 0);
  EXPECT_EQ(match_output().replay_speed(), 4);
  play_replay_frame(2, 1, 0);
  EXPECT_EQ(match_output().replay_speed(), -2);
  // A frame the match did not record answers nothing.
  g_match_players.state.replay_control.current_frame = 40;
  net = 7;
  EXPECT_FALSE(replay_net_byte(net));
  EXPECT_EQ(net, 0);
}

// While a replay frame is shown each figure is posed from its records
// around the shown frame: half-way between two frames of slow motion the
// pose is half-way between theirs, where the motion player (which holds the
// shown frame's motion time) would pose the earlier one.
TEST_F(ReplayPlaybackTest, AFigureIsPosedBetweenItsRecordsAtTheSubFrame) {
  constexpr int kSlot = 5;
  constexpr MotionId kLift = 1;
  reset_character_models();
  // Clips are timed in seconds, played in frames.
  setup_model_frame();
  // The left arm lifts out over the clip's 60 frames (90 degrees).
  std::vector<writers::BonePose> out = writers::humanoid_rest_pose();
  const float h = -90.0f * 3.14159265f / 360.0f;
  out[writers::kBoneUpperArmL].rotation = {0.0f, 0.0f, std::sin(h), std::cos(h)};
  const std::vector<std::uint8_t> clip = writers::write_humanoid_pose_clip(writers::humanoid_rest_pose(), out, 1.0f);
  auto* block = static_cast<std::uint8_t*>(heap_malloc(32 + clip.size()));
  ASSERT_NE(block, nullptr);
  std::memset(block, 0, 32);
  block[20] = 32;
  std::memcpy(block + 32, clip.data(), clip.size());
  g_motion_table.records[kLift] = arena_addr(block);
  HumanoidBlocks blocks;
  MatchPlayer& p = g_match_players.slots[kSlot];
  p.motion_slot = kSlot;
  CharacterModel* m = charmodel_create(kSlot);
  charmodel_set_body(m, blocks.parts, kPlayerLodLevels, blocks.head_block);
  charmodel_build_instance(m);
  ASSERT_EQ(m->state, 2);
  m->just_shown = 1;
  // Recorded at motion times 0, 10, 20, ... 60.
  MotionPlayer* mp = motion_player_of(p);
  mp->motion_id = kLift;
  mp->blend_frames = 0;
  for (int n = 0; n < 7; ++n) {
    mp->frame = static_cast<float>(10 * n);
    record(1, n);
  }
  window(0, 6);
  seek_replay_frame(2);
  play_replay_frame(4, 0, 0);
  apply_replay_frame();
  ASSERT_EQ(mp->frame, 20.0f) << "the motion player holds the shown frame's time";
  set_model_pose_enabled(1);
  pose_all_players();
  AnimPlayer* c = model_current_pose(m->instance);
  ASSERT_NE(c, nullptr);
  anim_evaluate_pose(c);
  const plat::D3DXMATRIX& fore = c->nodes[writers::kBoneForearmL].matrix;
  const float a = 37.5f * 3.14159265f / 180.0f;  // time 25 of 60
  EXPECT_NEAR(fore.m[3][0], 14.0f + 15.0f * std::sin(a), 1e-2f);
  EXPECT_NEAR(fore.m[3][1], -80.0f + 15.0f * std::cos(a), 1e-2f);
  // Once the replay is over the motion player poses the figure again.
  set_replay_frame_shown(false);
  pose_all_players();
  anim_evaluate_pose(c);
  const float b = 30.0f * 3.14159265f / 180.0f;  // time 20
  EXPECT_NEAR(c->nodes[writers::kBoneForearmL].matrix.m[3][0], 14.0f + 15.0f * std::sin(b), 1e-2f);
  // A scene motion at P-1 (a composite id) is posed as P: with P held at
  // time 20 into P+1, the figure stands at time 20 rather than blending
  // back toward a motion of another bank.
  std::uint8_t* e1 = replay_frame_bytes(1) + kReplayFigureBytes * kSlot;
  plat::store_u32_le(e1 + replay_field::kMotionWord, (plat::load_u32_le(e1 + replay_field::kMotionWord) & ~0x7ffu) | 1434u);
  std::uint8_t* e3 = replay_frame_bytes(3) + kReplayFigureBytes * kSlot;
  std::memcpy(e3 + replay_field::kFrame, replay_frame_bytes(2) + kReplayFigureBytes * kSlot + replay_field::kFrame, 4);
  seek_replay_frame(2);
  play_replay_frame(4, 0, 0);
  apply_replay_frame();
  pose_all_players();
  anim_evaluate_pose(c);
  EXPECT_NEAR(c->nodes[writers::kBoneForearmL].matrix.m[3][0], 14.0f + 15.0f * std::sin(b), 1e-2f);
  EXPECT_NEAR(c->nodes[writers::kBoneForearmL].matrix.m[3][1], -80.0f + 15.0f * std::cos(b), 1e-2f);
  reset_character_models();
  init_animation_time_scale();
  g_motion_table.records[kLift] = 0;
  heap_free(block);
}

}  // namespace

// Stream channel levels, fades and the duck, stepped tick by tick.
#include <gtest/gtest.h>

#include "platform/audio_stream.h"
#include "sound/sound.h"
#include "sound/sound_commands.h"
#include "sound/stream_channels.h"
#include "sound_fixture.h"

namespace {

using soundtest::SoundTest;

TEST_F(SoundTest, VolumeCurveEntries) {
  const struct {
    int level, volume;
  } cases[] = {{0, -960}, {1, -361}, {10, -213}, {63, -60}, {126, 0}, {127, 0}};
  for (const auto& c : cases) EXPECT_EQ(stream_volume_curve(c.level), c.volume) << c.level;
}

TEST_F(SoundTest, StartAtFullLevelAppliesCurveEntry127) {
  StreamRequest r;
  r.channel = 1;
  r.target = 127;
  r.source = 3;  // memory: nothing there, the player ends at once
  request_stream(r);
  plat::audio_stream_set_volume(1, -500);
  tick();
  EXPECT_EQ(plat::audio_stream_volume(1), 0);
  EXPECT_EQ(g_stream_channels.channels[1].state, 0);
}

TEST_F(SoundTest, FadeOutOverThirtyFramesEndsOnTick31AndStopsOn32) {
  StreamRequest start;
  start.channel = 1;
  start.target = 127;
  start.source = 3;
  request_stream(start);
  tick();
  ASSERT_EQ(g_stream_channels.current_level[1], 127);
  StreamRequest fade;
  fade.channel = 1;
  fade.mode = 10;
  fade.fade_kind = -2;
  fade.fade_frames = 30;
  request_stream(fade);
  EXPECT_EQ(g_stream_channels.channels[1].step, 25);
  request_stream(fade);  // a second fade-out changes nothing
  tick(30);
  EXPECT_EQ(g_stream_channels.channels[1].stop_request, 0);
  EXPECT_GT(g_stream_channels.current_level[1], 0);
  tick();
  EXPECT_EQ(g_stream_channels.current_level[1], 0);
  EXPECT_EQ(g_stream_channels.channels[1].stop_request, 1);
  plat::audio_stream_start_memory(1, nullptr, 0);  // a status the stop must clear
  tick();
  EXPECT_EQ(g_stream_channels.channels[1].stop_request, 0);
  EXPECT_EQ(plat::audio_stream_status(1), plat::kAudioStreamStopped);
}

TEST_F(SoundTest, MusicDuckGoesDownIn127_77_40AndBackUpOneATick) {
  send_sound_command(0x82000019);
  EXPECT_EQ(g_stream_channels.duck.level, 127);
  tick();
  EXPECT_EQ(g_stream_channels.duck.level, 77);
  tick();
  EXPECT_EQ(g_stream_channels.duck.level, 40);
  tick();
  EXPECT_EQ(g_stream_channels.duck.level, 40);
  send_sound_command(0x8200001A);
  tick(3);
  EXPECT_EQ(g_stream_channels.duck.level, 43);
  // With volume B at 11 the duck is not started.
  reset_duck();
  g_sound_config.volume_b = 11;
  send_sound_command(0x82000019);
  tick();
  EXPECT_EQ(g_stream_channels.duck.level, 127);
}

TEST_F(SoundTest, MarkedChannelRestartsOnlyAfterPlayEnd) {
  ASSERT_EQ(play_stream_on_channel(make_file_id(0, 20), 1, 0, 0), 0);
  EXPECT_EQ(g_game_sound.marks[1], 1);
  tick();  // starts; no archive is mounted, so the player ends at once (play end)
  plat::audio_stream_service();
  EXPECT_EQ(stream_status(1), plat::kAudioStreamPlayEnd);
  EXPECT_EQ(play_stream_on_channel(make_file_id(0, 21), 1, 0, 0), 0);
  tick();
  adxt_Stop(1);  // merely stopped: a marked channel refuses
  EXPECT_EQ(play_stream_on_channel(make_file_id(0, 22), 1, 0, 0), -1);
  stop_sound_in_slot(0x9A08852C, 10);
  EXPECT_EQ(g_game_sound.marks[1], 0);
}

}  // namespace

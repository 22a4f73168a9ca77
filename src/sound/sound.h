// Sound system: start-up, requests by sound id, streams and shut-down, as far
// as the shell needs them.
#pragma once

#include <cstdint>

using SoundId = std::uint32_t;

void sound_startup();
void middleware_kit_start();
void sound_startup_finish();
void init_game_sound();
void sound_frame_hook();
int middleware_exec_main();
void start_sound_request(std::uint32_t id);
int sound_request_busy();
void sound_bank_setup();
int sound_bank_load_step();
void sound_bank_finish();
void SD_call(SoundId id);
int sound_status(SoundId id, int a, int b, int c);
void stop_stream_channel(int n);
int stream_channel_status(int n);
void set_sound_mode();
// 1 while stream channel 1 plays.
int stream_channel_1_busy();
// Stops the title's attract stream.
void stop_attract_stream();
void sound_stop_threads();
void sound_shutdown();
void middleware_kit_stop();
void sound_release();

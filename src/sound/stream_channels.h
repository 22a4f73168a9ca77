// Stream channels: the layer over the four stream players (channels 0-3).
// Each channel record holds a pending start, a level 0-127 and a fade; once
// a tick the level is turned through the volume options and the duck into
// the player's attenuation. Also the wrappers of the player calls.
#pragma once

#include <cstdint>

#include "sound/sound_ids.h"

constexpr int kStreamChannelRecords = 8;
constexpr int kStreamPathLength = 64;
constexpr int kStreamFineScale = 6;

struct StreamChannel {
  std::int32_t level_class = 0;
  std::int32_t source = 0;  // 1 archive file, 2 loose file, 3 memory
  std::int32_t stop_request = 0;
  std::int32_t stop_after_fade = 0;
  std::int32_t start_now = 0;
  std::int32_t spare = 0;
  std::int32_t fine = 0;
  std::int32_t direction = 0;
  std::int32_t step = 0;
  std::int32_t state = 0;  // 0 idle, 1 start pending, 2 fading
  std::int32_t target = 0;
  std::uint32_t memory = 0;  // arena address
  std::uint32_t memory_size = 0;
  char path[kStreamPathLength + 1] = {};
  std::int32_t partition = 0;
  std::int32_t file = 0;
};

struct DuckRecord {
  SoundId id = 0;
  std::int32_t direction = 0;
  std::int32_t floor = 0;
  std::int32_t ceiling = 127;
  std::int32_t step = 1;
  std::int32_t level = 127;
};

// Lifetime: init_stream_channels at game sound start-up.
struct StreamChannelState {
  StreamChannel channels[kStreamChannelRecords];
  std::int32_t current_level[kStreamChannelRecords] = {};
  DuckRecord duck;
  std::int32_t handles_created = 0;
  std::int32_t mono = 0;
};
extern StreamChannelState g_stream_channels;

// The StreamVolumeCurve: player volume in 0.1 dB for a scaled level 0-127.
int stream_volume_curve(int level);

struct StreamRequest {
  int channel = 0;
  int mode = 0;
  int source = 1;
  int target = 127;
  std::uint32_t memory = 0;
  std::uint32_t memory_size = 0;
  int fade_kind = 0;
  int fade_frames = 0;
  int partition = 0;
  int file = 0;
  const char* path = nullptr;
};

void create_stream_handles();
void destroy_stream_handles();
void sound_shutdown();
void request_stream(const StreamRequest& r);
int stream_status(int ch);
int stream_channel_busy(int ch);
std::int64_t stream_sample_count(int ch);
int stop_stream_channel(int ch);
void pause_stream_channel(int ch, int on);
void set_stream_output_mode(int mono);
void apply_channel_level(int ch, int level);
void apply_channel_level_with(int ch, int volume);
void set_duck(SoundId id, int direction, int floor, int ceiling, int step);
void reset_duck();
void pause_stream_timers(int on);
void init_stream_channels();
int stream_level_class(int ch);
// Tick A: the stop step, the channel step and the duck step.
void run_stream_stop_step();
void run_stream_channel_step();
void run_duck_step();

// The stream players, by handle (= channel 0-3).
void adxt_StartAfs(int handle, int partition, int file);
void adxt_StartFnameRange(int handle, const char* path, std::int32_t first_sector, std::int32_t sectors);
void adxt_StartMem2(int handle, std::uint32_t address, std::uint32_t size);
void adxt_Stop(int handle);
int adxt_GetStat(int handle);
std::int64_t adxt_GetNumSmpl(int handle);
void adxt_SetOutVol(int handle, int volume);
void adxt_Pause(int handle, int on);
void adxt_SetOutPan(int handle, int channel, int pan);
int adxt_GetOutPan(int handle, int channel);
void adxt_SetOutBalance(int handle, int balance);
int adxt_GetOutBalance(int handle);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_stream_channel_state();

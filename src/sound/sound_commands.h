// The sound command layer: every command and driver sound enters through
// send_sound_command, which handles volumes, stream pause, ducking and global
// stops itself and routes the rest to the driver, at once or through three
// 64-entry queues that sound tick A drains (one queue-C command per tick).
// Also the driver configuration with its held-id list, the SoundEventState
// record of the crowd director and the two cue tables.
#pragma once

#include <cstdint>

#include "sound/sound_ids.h"

constexpr int kSoundQueueEntries = 64;
constexpr int kHeldIds = 32;
constexpr int kQueueAPerTick = 8;
constexpr int kDefaultStopFade = 8;

struct SoundCommandEntry {
  std::uint32_t code = 0;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t c = 0;
};

struct SoundCommandQueue {
  SoundCommandEntry entries[kSoundQueueEntries];
  std::int32_t length = 0;
  std::int32_t read = 0;
  std::int32_t high_water = 0;  // -1 after an overflow
  std::int32_t per_tick = 0;
};

// The queues A, B and C. Lifetime: reset by init_game_sound
// (reset_sound_queues) and by the tests.
struct SoundQueues {
  SoundCommandQueue queue[3];
};
extern SoundQueues g_sound_queues;

using SoundCommandHook = void (*)(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                  std::int32_t* handled);

// The driver configuration. Lifetime: installed whole by init_game_sound.
struct SoundConfig {
  std::int32_t rate = 60;
  SoundCommandHook hook = nullptr;
  std::int32_t stream_pause = 0;
  std::int32_t pause_time = 0;
  std::int32_t volume_a = 15;
  std::int32_t volume_b = 15;
  std::int32_t volume_c = 15;
  std::int32_t stream_percent = 100;
  std::int32_t percent_a = 100;
  std::int32_t percent_b = 100;
  std::int32_t percent_c = 100;
  std::uint32_t pool = 0;  // arena address
  SoundId held[kHeldIds] = {};
  std::int32_t stream_source_mode = 5;
};
extern SoundConfig g_sound_config;
void install_sound_config(const SoundConfig& config);
void default_command_hook(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                          std::int32_t* handled);

std::uint32_t send_sound_command(std::uint32_t code, std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0);
std::uint32_t queue_sound_command(std::uint32_t code, std::uint32_t a = 0, std::uint32_t b = 0, std::uint32_t c = 0);
int push_sound_command(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c);
void drain_sound_commands();
void execute_sound_command(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c);
std::uint32_t execute_sound_query(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c);
int reset_sound_queues(int argument);
std::uint32_t last_sound_result();

void stop_sound(SoundId id, int fade);
int sound_kind_for_call(SoundId id);
int sound_kind_for_stop(SoundId id);
void stop_held_sounds();
void clear_held_ids();
SoundId held_sound_id(int index);
void set_held_sound_id(int index, SoundId id);

void set_volume_by_type(int type, int v);
void set_group_level(int group, int level);
void setup_sound_group(int during_pause, int group, int first, int last);
void set_voice_count(int n);
void set_sound_table_map(int table, int block, int bank, int tones);
void set_timing_mode(int mode);
void reserve_sequence_slot(int slot, int on);
void send_stream_parameter(int channel, int value);

// Configuration accessors.
int sound_rate();
void set_sound_rate(int rate);
int sound_volume_a();
int sound_volume_b();
int sound_volume_c();
void set_percentage_c(int percent);

// SoundEventState: the crowd director's record (its fields are given their
// use by the crowd director).
using SoundEventCallback = void (*)();
// The tick handler gates a tick: 0 holds every handler back this tick.
using SoundEventGate = int (*)();
struct SoundEventCallbacks {
  SoundEventCallback start = nullptr;
  SoundEventCallback second = nullptr;
  SoundEventCallback frame = nullptr;
  SoundEventCallback step = nullptr;
  SoundEventCallback stop = nullptr;
};
constexpr int kSoundEventNodes = 46;
constexpr int kSoundEventBytes = 256;
struct SoundEventNode {
  void (*step)(SoundEventNode*) = nullptr;
  int (*wait)(SoundEventNode*) = nullptr;
  std::uint8_t remove = 0;
  std::uint8_t waiting = 0;
  std::uint16_t tag = 0;
  std::int32_t delay = 0;
  SoundEventNode* previous = nullptr;
  SoundEventNode* next = nullptr;
  void* data = nullptr;
};
// Lifetime: cleared by start_sound_event_state; deactivated at match set-up.
struct SoundEventState {
  std::uint8_t active = 0;
  std::uint8_t enabled = 0;
  std::uint8_t tick_handler_set = 0;
  std::uint8_t spare = 0;
  SoundEventCallbacks callbacks;
  SoundEventGate tick_handler = nullptr;
  SoundEventNode* handlers = nullptr;
  SoundEventNode* free_nodes = nullptr;
  SoundEventNode handler_sentinel;
  SoundEventNode free_sentinel;
  SoundEventNode nodes[kSoundEventNodes];
  std::uint8_t bytes[kSoundEventBytes] = {};
};
SoundEventState& sound_state();
void start_sound_event_state(const SoundEventCallbacks& callbacks);
void set_sound_event_tick(SoundEventGate fn);
void reset_sound_event_state();
void sound_event_frame();
void sound_event_step();
void stop_sound_events();
std::uint8_t sound_event_byte(int n);

// Cue tables.
using SoundCueHandler = void (*)(int cue);
constexpr int kRefereeCues = 7;
constexpr int kMatchCues = 20;
void set_referee_cue_table(const SoundCueHandler* handlers);
void play_referee_cue(int n);
void set_match_cue_table(const SoundCueHandler* handlers);
void play_match_sound_cue(int n);

// Tests: every record of this layer back to its start.
void reset_sound_command_layer();

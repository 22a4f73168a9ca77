// The game side of the sound system: the requests SD_call and SD_stop with
// the variation rules applied to some ids, the playing marks of the four
// stream channels, the volume options, the game-side start-up and sound
// tick A (update_game_sound), which drains the command queues, runs the
// stream channels, the stream sequencer and the level fades, and loads the
// note-trigger file.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "sound/sound_ids.h"

constexpr std::uint32_t kSoundPoolBytes = 1024064;
constexpr int kRepeatStops = 64;
constexpr int kStreamNumbers = 38;
constexpr FileId kNoteTriggerFile = 74514;
constexpr FileId kDefaultStreamFile = 74531;
constexpr int kNoteTriggerRecords = 36;
constexpr std::uint32_t kNoteTriggerRecordBytes = 584;
constexpr std::uint32_t kNoteTriggerBytes = kNoteTriggerRecords * kNoteTriggerRecordBytes;
constexpr std::uint32_t kTickCounterLimit = 0x0FFFFFFF;

struct RepeatStopEntry {
  SoundId id = 0;
  std::uint32_t ticks = 0;
  std::uint32_t used = 0;
};

struct RepeatStopList {
  RepeatStopEntry entries[kRepeatStops];
  std::int32_t high_water = 0;
};

// Lifetime: init_game_sound (the whole run); reset by the tests.
struct GameSoundState {
  std::int32_t marks[kStreamChannelCount] = {};
  std::int32_t group_level = 127;
  std::int32_t group_direction = 0;
  std::uint32_t tick_counter = 0;
  RepeatStopList repeat_stops;
  // Variation state.
  std::int32_t every_second[2] = {};
  std::int32_t rotation[2] = {};
  std::int32_t music_variants = 0;
  std::int32_t first_call = 0;
  std::int32_t last_variant = -1;
  // Note-trigger file load: 0 idle, 1 asked, 2 loading.
  std::int32_t setup_state = 0;
  FileId setup_file = 0;
  std::int32_t setup_loaded = 0;
  std::int32_t setup_post_pending = 0;
  std::uint32_t setup_size = 0;
  std::int32_t record_count = kNoteTriggerRecords;
  std::uint32_t setup_buffer = 0;  // arena address (the aligned pool)
  std::uint32_t pool_block = 0;    // arena address of the pool allocation
};
extern GameSoundState g_game_sound;

void SD_call(SoundId id);
void SD_stop(SoundId id);
SoundId remap_sound_id(SoundId id);
void stop_sound_in_slot(SoundId id, int fade);
int sound_slot_busy(int channel);
int sound_slot_idle(SoundId id);
int stream_channel_1_busy();
int play_stream_on_channel(FileId file, int channel, int mode, int fade_in);
void start_stream_sound(SoundId id, int zero);
int request_stream_sequencer(int row, int command, int a, int b, int c, int d, int e);
std::uint32_t sound_query(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c);
void add_repeat_stop(SoundId id);
void run_repeat_stops();
void stop_stream_for_id(SoundId id);
FileId stream_file_id(int number);
int stream_volume_for_language(FileId file);
int stream_volume_general(FileId file);

void apply_stream_volume_option(int v);
void apply_bus_volume_option_a(int v);
void apply_bus_volume_option_b(int v);
void reset_stream_volume_scale(int n);

void start_group_fade(int direction);
void run_group_fade();

void start_sound_bank_load(int set);
void set_bank_set_item(int set, int index, void* block);

void start_setup_file_load(FileId file);
int setup_file_load_state();
void apply_sound_setup_file();
void apply_sound_rate();

void init_game_sound();
void update_game_sound();
void sound_frame_hook();
// Ticks of sound tick A since start-up (the sequencer's clock).
std::uint32_t sound_tick_count();
// Main thread: posts the file loads that tick A has asked for (the load
// queue is served from the main thread only).
void serve_sound_loads();
// Tests: the game-side records back to their start (the pool is forgotten
// with the memory areas it lives in).
void reset_game_sound();

// The crowd level class 0..3 from the two sides' crowd levels of the match.
int crowd_level_class();

// The sound driver: 128 voices (each one channel of the sampler), 32
// sequence slots that interpret "QDT1" sequence data, 8 sound groups with
// pause behaviour, levels and pans, and the 36 note-trigger records that let
// a sequence note fire a random effect. Commands and play requests arrive
// through sound_driver_submit; everything else runs in sound tick B
// (sequencer_tick).
#pragma once

#include <cstdint>

#include "sound/sound_ids.h"

constexpr int kDriverVoices = 128;
constexpr int kSequenceSlots = 32;
constexpr int kSequenceTracks = 16;
constexpr int kNoteTriggerSlots = 36;
constexpr int kTriggersPerRecord = 8;
constexpr int kTriggerIds = 16;
constexpr int kDriverListEntries = 64;
constexpr int kKeyOnEntries = 16;
constexpr int kFullTrackLevel = 508;
constexpr std::uint32_t kDriverVersion = 0x50617;

struct VoiceExtras {
  std::uint32_t serial = 0;
  SoundId parent = 0;
  int volume = 127;
  int pan = 64;
  int pitch = 0;  // semitones
};

enum VoiceTimerState : int { kVoiceFree = 0, kVoiceReleasing = 1, kVoiceHeld = 2, kVoiceTimed = 3 };

struct Voice {
  SoundId id = 0;
  int program = 0;
  int note = 0;
  int velocity = 0;
  int state_byte = 0;
  int pan = 64;
  int volume = 127;
  std::uint32_t patch = 0;
  int bend_range = 0;
  int reverb = 0;
  int loop = 0;
  int sequence_voice = 0;
  int slot = -1;
  int track = -1;
  int track_channel = -1;
  VoiceExtras extras;
  int final_volume = 0;
  int midi_volume = 0;
  int computed_pan = 64;
  int table_volume = 127;
  int send_volume = 0;
  int send_pan = 0;
  int key_on_request = 0;
  int key_off_request = 0;
  int timer_state = kVoiceFree;
  int counter = 0;
  int pitch_bend = 8192;
  int silenced = 0;
};

struct SequenceTrack {
  std::uint32_t length = 0;
  std::uint32_t offset = 0;
  std::uint32_t position = 0;
  std::int32_t wait = 0;
  int delta_pending = 1;
  int last_note = -1;
  int channel = 0;
  int finished = 0;
  int note_on = 1;
  int level = kFullTrackLevel;
};

struct SequenceChannel {
  int program = 0;
  int volume = 127;
  int expression = 127;
  int pan = 64;
  int bend = 0;
};

struct SequenceSlot {
  SoundId id = 0;
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
  int volume = 127;
  int active = 0;
  int start_request = 0;
  int stop_request = 0;
  int reserved = 0;
  int track_count = 0;
  int current_track = 0;
  int table = 0;
  int fade_direction = 0;
  int fade_step = 0;
  int fade_level = kFullTrackLevel;
  int timing_base = 0;
  int steps_per_tick = 1;
  int step_value = 0;
  SequenceTrack tracks[kSequenceTracks];
  SequenceChannel channels[kSequenceTracks];
  int loop_set = 0;
  std::uint32_t loop_position[kSequenceTracks] = {};
  std::int32_t loop_wait[kSequenceTracks] = {};
  int loop_delta[kSequenceTracks] = {};
  int loop_finished[kSequenceTracks] = {};
  VoiceExtras extras;
};

struct SoundGroup {
  std::uint8_t during_pause = 0;
  int level = 127;
  int level_target = 127;
  int volume = 127;
  int volume_target = 127;
  int changed = 0;
  int pan = 64;
  int pan_target = 64;
  int pan_changed = 0;
  int pitch = 0;
  int pitch_target = 0;
  int pitch_changed = 0;
};

struct NoteTrigger {
  int id_count = 0;
  int probability = 0;
  int program = 0;
  int note = 0;
  int base_volume = 0;
  int pitch_range = 0;
  int volume_variation = 0;
  int pan_variation = 0;
  SoundId ids[kTriggerIds] = {};
};

struct NoteTriggerRecord {
  SoundId key = 7;
  int trigger_count = 0;
  NoteTrigger triggers[kTriggersPerRecord];
};

struct DriverCommand {
  std::uint32_t code = 0;
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  std::uint32_t c = 0;
};

struct PlayRequest {
  SoundId id = 0;
  VoiceExtras extras;
  int note = -1;  // a note trigger's note, -1 for the chunk's own
};

struct KeyOnRequest {
  SoundId id = 0;
  int program = 0;
  int note = 0;
  int velocity = 0;
  VoiceExtras extras;
  int slot = -1;
  int track = -1;
};

struct SoundTableMap {
  int block = 0;
  int bank = 0;
  int tones = 0;
};

// Lifetime: init_sound_driver at sound start-up; reset by the tests.
struct SoundDriverState {
  Voice voices[kDriverVoices];
  SequenceSlot slots[kSequenceSlots];
  SoundGroup groups[kSoundGroups];
  NoteTriggerRecord triggers[kNoteTriggerSlots];
  int master_a = 120;
  int master_b = 120;
  int pending_master_a = -1;
  int pending_master_b = -1;
  int output_mode = 2;
  int pending_output_mode = 0;
  int paused = 0;
  int pause_request = 0;
  int resume_request = 0;
  SoundTableMap table_map[kSoundTables];
  int voice_cursor = 0;
  int slot_cursor = 0;
  int timing_mode = 0;
  PlayRequest play[kDriverListEntries];
  int play_count = 0;
  DriverCommand commands[kDriverListEntries];
  int command_count = 0;
  KeyOnRequest key_ons[kKeyOnEntries];
  int key_on_count = 0;
  SoundId stops[kDriverListEntries];
  int stop_count = 0;
  std::uint32_t result = 0;
  std::uint32_t serial = 0;
  int track_high_water = 0;
  int play_high_water = 0;
  int command_high_water = 0;
  std::uint32_t busy_mask[2] = {};
  int install_index = 0;
  int test_and_set = 0;
  std::uint8_t kept_byte = 0;
  int voice_count = 128;
};
extern SoundDriverState g_sound_driver;

// The driver's command entry: a header word (bits 24-21: the number of
// entries) and that many {code, a, b, c}. Returns the result word.
std::uint32_t sound_driver_submit(const std::uint32_t* packet, int words);
std::uint32_t driver_execute_now(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c);
void driver_execute_queued(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c);
void init_sound_driver();
void sequencer_tick();
// MIDI volume controller value for a voice volume 0-127.
int volume_to_midi(int v);
// True when `data` (of `length` bytes) is a sequence the driver would start.
bool sequence_header_valid(const std::uint8_t* data, std::uint32_t length);

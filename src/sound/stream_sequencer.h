// The stream sequencer: chains short phrase recordings into continuous
// speech. Batches of phrases (banks) are submitted to one of two rows; each
// phrase is loaded into its phrase channel's buffer ahead of time and started
// from memory on stream channel 0 or 2 (alternating), and the next phrase of
// the row is handed on a fixed lead before the current one ends. Runs in
// sound tick A; its file loads are posted by the main thread.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

constexpr int kPhraseEntries = 32;
constexpr int kPhraseBanks = 8;
constexpr int kPhraseRows = 2;
constexpr int kPhraseChannels = 4;
constexpr int kPhraseQueue = 48;
constexpr int kPhraseLoadSlots = 36;
constexpr std::uint32_t kPhraseBufferBytes = 204800;
constexpr int kPhraseNameLength = 64;
constexpr int kSequencerSampleRate = 12000;
constexpr int kPhraseLeadSamples = 3400;

struct PhraseEntry {
  std::int32_t skip = 0;
  std::int32_t file = 0;
  std::int32_t overlap = 0;
  std::int32_t volume = 0;
  std::int32_t delay = 0;
};

struct PhraseBank {
  std::int32_t count = 0;
  std::int32_t state = 0;  // 0 plain, 1 ready, 2 started, 3 holding
  PhraseEntry entries[kPhraseEntries];
};

struct PhraseSlot {
  std::int32_t channel = 0;
  std::int32_t state = 0;  // 0 free, 1 assigned, 2 handed on
  std::int32_t lead_reached = 0;
};

struct PhraseRow {
  std::int32_t read_bank = 0;
  std::int32_t write_bank = 0;
  std::int32_t pending = 0;
  std::int32_t commit = 0;
  PhraseBank banks[kPhraseBanks];
  std::int32_t current = 0;
  PhraseSlot slots[2];
  PhraseEntry queue[kPhraseQueue];
  std::int32_t queue_read = 0;
  std::int32_t queue_write = 0;
  std::int32_t queue_count = 0;
  std::int32_t hold = 0;
  std::int32_t stop = 0;
};

struct PhraseChannel {
  std::uint32_t buffer = 0;  // arena address
  std::int32_t index = 0;
  std::int32_t in_use = 0;
  std::int32_t state = 0;
  std::int32_t load_slot = -1;
  std::int32_t file = -1;
  char name[kPhraseNameLength + 1] = {};
  std::int32_t has_phrase = 0;
  std::int32_t stream = -1;
  std::int32_t start_signal = 0;
  std::int32_t stop_signal = 0;
  std::int32_t volume = 0;
  std::int32_t overlap = 0;
  std::int32_t delay = 0;
  std::int32_t wait = 0;
  std::int32_t lead_check = 0;
  std::int32_t tag = 0;
  std::int64_t sample_total = 0;
  std::int64_t lead_target = 0;
  std::int64_t elapsed = 0;
  std::int32_t start_time = 0;
};

struct PhraseLoadSlot {
  std::int32_t file = -1;
  char name[kPhraseNameLength + 1] = {};
  std::int32_t owner = -1;
  std::int32_t state = 0;  // 0 free, 1 requested, 2 loading, 3 loaded, 4 refused
  std::int32_t by_queue = 0;
  std::int32_t post_pending = 0;
  std::int32_t loaded = 0;
  std::uint32_t buffer = 0;
};

// Lifetime: init_stream_sequencer at game sound start-up.
struct StreamSequencerState {
  PhraseRow rows[kPhraseRows];
  PhraseChannel channels[kPhraseChannels];
  PhraseLoadSlot loads[kPhraseLoadSlots];
  std::int32_t tags[2] = {};  // of stream channels 0 and 2
  std::int32_t fade_frames = 6;
  std::int32_t toggle = 0;
  std::int32_t overlap_flag = 0;
  std::int32_t load_high_water = 0;
};
extern StreamSequencerState g_stream_sequencer;

int stream_sequencer_command(int row, int command, int a, int b, int c, int d);
void init_stream_sequencer();
void stream_sequencer_tick();
void stream_sequencer_add_pause(std::int32_t length);
int phrase_row_pending(int row);
// Main thread: posts the phrase loads tick A has asked for.
void serve_phrase_loads();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_stream_sequencer_state();

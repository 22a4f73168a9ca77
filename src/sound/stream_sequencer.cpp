// The stream sequencer. One tick (in sound tick A) runs these stages:
//
//   bank stage     commits the banks written since the last tick and moves
//                  the read bank's phrases into the row's play queue (a ready
//                  bank waits until both rows are idle and holds both rows
//                  until their first phrases are loaded)
//   row stage      gives queued phrases to the row's two slots and hands the
//                  current slot on once the other has reached its lead
//   channel stage  per phrase channel: stop the old phrase, load the new one
//                  (3 -> 4), wait until handed on (17), wait out the delay
//                  (18), start (19, 20), play until the stream ends (21)
//   loader stage   one phrase file load at a time
//   stream stage   turns start and stop signals into stream requests
//
// Times are counted in samples at 12000 per second; "now" is the sound tick
// counter, converted with the rate of the driver configuration.
#include "sound/stream_sequencer.h"

#include <cstdio>
#include <cstring>

#include "platform/audio_stream.h"
#include "core/memory_area.h"
#include "sound/sound.h"
#include "sound/sound_commands.h"
#include "sound/sound_output.h"
#include "sound/stream_channels.h"

// Plays queued phrases on two rows, each with two slots that take turns, so one phrase can load
// while the other sounds. Commands fill banks; the tick moves a phrase from bank to queue, slot,
// channel and load slot, and at last into a request on stream channel 0 or 2. The stages talk only
// through fields of this state: signals raised by the channel stage are used and cleared by the
// stream stage of the same tick. File reads are issued apart from the tick by serve_phrase_loads
// and reported back by phrase_loaded. init_stream_sequencer must run first, as it gives slots
// their channels and channels their buffers.
StreamSequencerState g_stream_sequencer;

namespace {

constexpr int kMaxPendingBanks = 6;
constexpr int kChannelWaitLoad = 4;
// These five values must stay consecutive: stream_sequencer_add_pause treats the range from here
// to kChannelPlaying as the channels whose clock may be running.
constexpr int kChannelLoaded = 17;
constexpr int kChannelDelay = 18;
constexpr int kChannelStart = 19;
constexpr int kChannelStarting = 20;
constexpr int kChannelPlaying = 21;
// request_stream keeps this value as the level class, so phrases scale with volume_c.
constexpr int kPhraseLevelClass = 14;

StreamSequencerState& seq() { return g_stream_sequencer; }

bool timers_run() { return g_sound_config.stream_pause == 0; }
std::int32_t now() { return static_cast<std::int32_t>(sound_tick_count()); }
// A rate of zero or less counts as 60. At 60 ticks a second, 30 ticks are 30 * 12000 / 60 = 6000
// samples; the 64-bit product keeps long spans from overflowing.
std::int64_t samples_since(std::int32_t start) {
  int rate = g_sound_config.rate > 0 ? g_sound_config.rate : 60;
  return static_cast<std::int64_t>(now() - start) * kSequencerSampleRate / rate;
}

// Row 0 owns channels 0 and 1, row 1 owns 2 and 3.
int slot_channel(int row, int slot) { return row * 2 + slot; }

bool row_busy(int row) {
  const PhraseRow& r = seq().rows[row];
  if (r.queue_count > 0) return true;
  for (const PhraseSlot& s : r.slots)
    if (s.state == 1) return true;
  // Tests the stream channel by row number, though stream_stage hands out 0 and 2 in turn to
  // whichever phrase starts. bank_stage asks about both rows, which covers both stream channels.
  return stream_channel_busy(2 * row) != 0;
}

void empty_bank(PhraseBank& b) { b = PhraseBank{}; }

void advance_read_bank(PhraseRow& r) {
  empty_bank(r.banks[r.read_bank]);
  r.read_bank = (r.read_bank + 1) % kPhraseBanks;
  if (r.pending > 0) --r.pending;
}

void queue_phrase(PhraseRow& r, const PhraseEntry& e) {
  // One place stays unused, so the queue holds at most kPhraseQueue - 1 phrases.
  if (r.queue_count >= kPhraseQueue - 1) return;  // full: dropped silently
  r.queue[r.queue_write] = e;
  r.queue_write = (r.queue_write + 1) % kPhraseQueue;
  ++r.queue_count;
}

void move_bank_to_queue(PhraseRow& r, PhraseBank& b) {
  for (int i = 0; i < b.count; ++i)
    if (!b.entries[i].skip) queue_phrase(r, b.entries[i]);
}

void bank_stage() {
  for (int row = 0; row < kPhraseRows; ++row) {
    PhraseRow& r = seq().rows[row];
    // Everything written to a row between two ticks shares one bank. Closing it here moves later
    // writes on to the next bank.
    if (r.commit) {
      ++r.pending;
      r.write_bank = (r.write_bank + 1) % kPhraseBanks;
      r.commit = 0;
    }
    PhraseBank& b = r.banks[r.read_bank];
    // A bank marked by command 11 is worked on even when nothing is pending.
    if (r.pending == 0 && b.state == 0) continue;
    switch (b.state) {
      case 0:
        // Leaves the whole stage, not just this row: while row 0 waits here, row 1 is not looked
        // at and its commit flag stays set.
        if (!seq().overlap_flag && (row_busy(0) || row_busy(1))) return;
        move_bank_to_queue(r, b);
        advance_read_bank(r);
        break;
      case 1:
        if (!row_busy(0) && !row_busy(1)) b.state = 2;
        break;
      case 2:
        // Set before the phrases are queued, so row_stage can load the first one but not hand it
        // on.
        r.hold = 1;
        move_bank_to_queue(r, b);
        b.state = 3;
        break;
      case 3: {
        bool both = true;
        for (int other = 0; other < kPhraseRows; ++other) {
          const PhraseRow& o = seq().rows[other];
          const PhraseSlot& s = o.slots[o.current];
          // Slot state 1 means given a phrase but not yet handed on; the channel must also have
          // finished loading.
          if (s.state != 1 || seq().channels[s.channel].state != kChannelLoaded) both = false;
        }
        if (both) {
          // Row stage has not run yet this tick, so when both rows wait here, both see the same
          // slots and drop their holds together. That lets their first phrases be handed on in the
          // same tick.
          r.hold = 0;
          advance_read_bank(r);
        }
        break;
      }
      default: break;
    }
  }
}

void give_to_channel(PhraseChannel& c, const PhraseEntry& e, int row) {
  c.file = e.file;
  c.name[0] = 0;
  c.volume = e.volume;
  c.overlap = e.overlap;
  c.delay = e.delay;
  c.wait = 1;
  c.lead_check = 1;
  c.tag = row + 1;
  c.sample_total = c.lead_target = c.elapsed = 0;
  c.start_time = 0;
  // A channel that still has a phrase must first go through the stop states 1 and 2; an empty one
  // goes straight to asking for its load.
  c.state = c.has_phrase ? 1 : 3;
}

void row_stage() {
  for (int row = 0; row < kPhraseRows; ++row) {
    PhraseRow& r = seq().rows[row];
    if (r.stop) {
      bool released = true;
      for (int s = 0; s < 2; ++s)
        if (seq().channels[slot_channel(row, s)].load_slot != -1) released = false;
      // After a stop the row takes nothing new while either channel holds a load slot, because a
      // load in progress still writes to that channel's buffer.
      if (!released) continue;
      r.stop = 0;
    }
    for (PhraseSlot& s : r.slots) {
      PhraseChannel& c = seq().channels[s.channel];
      // A handed-on slot is free again only when its channel has let go of phrase, load slot and
      // state, as release_channel leaves it.
      if (s.state == 2 && !c.has_phrase && c.load_slot == -1 && c.state == 0) s.state = 0;
      // A lead_target of 0 means the length is not known yet. Clearing lead_check makes this fire
      // once per phrase.
      if (c.lead_check && c.lead_target != 0 && timers_run() && c.elapsed >= c.lead_target) {
        s.lead_reached = 1;
        c.lead_check = 0;
      }
    }
    PhraseSlot& current = r.slots[r.current];
    if (current.state == 0 && r.queue_count > 0) {
      PhraseEntry e = r.queue[r.queue_read];
      r.queue_read = (r.queue_read + 1) % kPhraseQueue;
      --r.queue_count;
      give_to_channel(seq().channels[current.channel], e, row);
      current.state = 1;
    }
    if (current.state == 1 && !r.hold) {
      PhraseSlot& other = r.slots[r.current ^ 1];
      // The waiting phrase may go when the other slot is empty or its phrase has played up to its
      // lead. The second case lets the two overlap.
      if (other.state == 0 || other.lead_reached) {
        other.lead_reached = 0;
        current.state = 2;
        // Clearing wait lets the channel leave the loaded state. If the load is still running, it
        // passes through that state without waiting once it is done.
        seq().channels[current.channel].wait = 0;
        r.current ^= 1;
      }
    }
  }
}

void release_channel(PhraseChannel& c) {
  c.stream = -1;
  c.has_phrase = 0;
  c.state = 0;
}

int take_load_slot(PhraseChannel& c) {
  for (int i = 0; i < kPhraseLoadSlots; ++i) {
    PhraseLoadSlot& s = seq().loads[i];
    // File -1 marks a free load slot. The data goes to the channel's own buffer, so a load slot
    // carries only the job.
    if (s.file != -1) continue;
    s = PhraseLoadSlot{};
    s.file = c.file;
    std::snprintf(s.name, sizeof s.name, "%s", c.name);
    s.owner = c.index;
    s.state = 1;
    s.buffer = c.buffer;
    return i;
  }
  return -1;
}

void channel_stage() {
  for (PhraseChannel& c : seq().channels) {
    if (!c.in_use) continue;
    switch (c.state) {
      case 1:
        c.stop_signal = 1;
        c.state = 2;
        break;
      case 2:
        // stream_stage clears the signal once it has asked for the fade-out, so the next load is
        // requested only after that.
        if (!c.stop_signal) {
          c.has_phrase = 0;
          c.state = 3;
        }
        break;
      case 3:
        c.load_slot = take_load_slot(c);
        // With no free load slot the channel is released, so its row goes on.
        if (c.load_slot < 0)
          release_channel(c);
        else
          c.state = kChannelWaitLoad;
        break;
      case kChannelWaitLoad: {
        PhraseLoadSlot& s = seq().loads[c.load_slot];
        if (s.state < 3) break;
        // Read before the slot is wiped on the next line, which would lose the refusal.
        bool refused = s.state == 4;
        s = PhraseLoadSlot{};
        c.load_slot = -1;
        if (refused) {
          release_channel(c);
          break;
        }
        // A buffer the players recognise as a stream plays at full level.
        if (const void* head = arena_ptr(c.buffer, 4); head && std::memcmp(head, "RIFF", 4) == 0) c.volume = 127;
        c.has_phrase = 1;
        c.state = kChannelLoaded;
        break;
      }
      case kChannelLoaded:
        if (!c.wait && timers_run()) {
          c.start_time = now();
          c.state = kChannelDelay;
        }
        break;
      case kChannelDelay:
        if (!timers_run()) break;
        c.elapsed = samples_since(c.start_time);
        if (c.elapsed >= c.delay) {
          c.elapsed = 0;
          // Zero marks a stopped clock, so a pause that ends now does not move it.
          c.start_time = 0;
          c.state = kChannelStart;
        }
        break;
      case kChannelStart:
        c.start_signal = 1;
        c.state = kChannelStarting;
        break;
      case kChannelStarting:
        // Waits until stream_stage has taken the signal and assigned a stream, then until the
        // player really runs; the sample count is read only after that.
        if (c.start_signal || !timers_run() || c.stream < 0) break;
        if (stream_status(c.stream) < plat::kAudioStreamPlaying) break;
        c.sample_total = stream_sample_count(c.stream) + c.delay;
        // Point at which the next phrase may go: 36000 samples with an overlap of 6000 give 30000
        // less kPhraseLeadSamples.
        c.lead_target = c.sample_total - c.overlap - kPhraseLeadSamples;
        // A negative overlap, or a phrase shorter than its lead, lets the next phrase follow
        // almost at once. The value is 1 because 0 means not known.
        if (c.lead_target < 0 || c.overlap < 0) c.lead_target = 1;
        c.elapsed = 0;
        c.start_time = now();
        c.state = kChannelPlaying;
        break;
      case kChannelPlaying: {
        if (timers_run()) c.elapsed = samples_since(c.start_time);
        int status = stream_status(c.stream);
        // The end comes from the player's status, not from elapsed, which only serves the lead.
        if (status == 0 || status == plat::kAudioStreamPlayEnd) {
          stop_stream_channel(c.stream);
          if (c.stream == 0 || c.stream == 2) seq().tags[c.stream / 2] = 0;
          release_channel(c);
        }
        break;
      }
      default: break;
    }
  }
}

void loader_stage() {
  // Finished loads move on first, so the next one can begin in the same tick.
  for (PhraseLoadSlot& s : seq().loads)
    if (s.state == 2 && s.loaded) s.state = 3;
  for (PhraseLoadSlot& s : seq().loads)
    if (s.state == 2) return;  // one load at a time
  for (PhraseLoadSlot& s : seq().loads)
    if (s.state == 1) {
      s.state = 2;
      s.by_queue = 1;
      // Only marks the job; serve_phrase_loads makes the actual file request.
      s.post_pending = 1;
      return;
    }
}

void stream_stage() {
  for (PhraseChannel& c : seq().channels) {
    if (!c.in_use) continue;
    if (c.start_signal) {
      // Alternates between 0 and 2, so a phrase that starts during an overlap does not take the
      // player of the one before it.
      int ch = seq().toggle ? 2 : 0;
      seq().toggle ^= 1;
      StreamRequest r;
      r.channel = ch;
      r.mode = kPhraseLevelClass;
      r.source = 3;
      r.memory = c.buffer;
      r.memory_size = kPhraseBufferBytes;
      r.target = c.volume;
      r.fade_kind = 0;
      request_stream(r);
      c.stream = ch;
      seq().tags[ch / 2] = c.tag;
    }
    if (c.stop_signal && c.stream >= 0) {
      StreamRequest r;
      r.channel = c.stream;
      r.mode = kPhraseLevelClass;
      r.fade_kind = -2;
      r.fade_frames = seq().fade_frames;
      request_stream(r);
    }
    // Cleared even when there was no stream to stop; otherwise a channel in state 2 would wait
    // forever.
    c.start_signal = 0;
    c.stop_signal = 0;
  }
}

void phrase_loaded(LoadCompletionRecord* record) {
  SoundLock lock(sound_lock());
  // The word is the load slot index that serve_phrase_loads put into the record.
  std::uint32_t index = record->words[0];
  if (index >= static_cast<std::uint32_t>(kPhraseLoadSlots)) return;
  PhraseLoadSlot& s = seq().loads[index];
  if (record->words[kCompletionSizeWord] == 0)
    std::fprintf(stderr, "sound: phrase file %d could not be read; it is skipped\n", s.file);
  // Set after a failed read too, since loader_stage would otherwise stay on this slot and start no
  // further load.
  s.loaded = 1;
}

void clear_play_side(PhraseRow& r) {
  for (PhraseSlot& s : r.slots) {
    s.state = 0;
    s.lead_reached = 0;
  }
  r.current = 0;
  r.queue_read = r.queue_write = r.queue_count = 0;
  r.hold = 0;
  r.stop = 1;
}

void stop_row(PhraseRow& r) {
  clear_play_side(r);
  // A bank in state 3 has already given its phrases to the queue just emptied. Passing over it
  // keeps it from waiting for phrases that are gone.
  if (r.banks[r.read_bank].state == 3) {
    r.hold = 0;
    advance_read_bank(r);
  }
}

void clear_banks(PhraseRow& r) {
  for (PhraseBank& b : r.banks) empty_bank(b);
  r.pending = 0;
  r.commit = 0;
  // Puts the writer back on the read bank, so the next phrase written is also the next one read.
  r.write_bank = r.read_bank;
}

}  // namespace

// Command 0 returns -1 when six banks are pending or the bank is full, and 0 when the phrase is
// stored. Queries return their value; the other commands, unknown ones and bad rows return 0.
int stream_sequencer_command(int row, int command, int a, int b, int c, int d) {
  if (row < 0 || row >= kPhraseRows) return 0;
  SoundLock lock(sound_lock());
  PhraseRow& r = seq().rows[row];
  switch (command) {
    case 0: {
      PhraseBank& bank = r.banks[r.write_bank];
      if (r.pending >= kMaxPendingBanks || bank.count >= kPhraseEntries) return -1;
      PhraseEntry& e = bank.entries[bank.count++];
      e.skip = 0;
      e.file = a;
      // b and d count milliseconds, 12 samples each: 500 becomes 6000. A negative b is kept as -1,
      // which channel_stage reads as no wait for the lead; a negative d becomes 0.
      e.overlap = b < 0 ? -1 : b * 12;
      e.volume = c;
      e.delay = (d > 0 ? d : 0) * 12;
      r.commit = 1;
      return 0;
    }
    case 1: r.hold = 1; return 0;
    case 2: r.hold = 0; return 0;
    case 3: return r.hold;
    case 6: return row_busy(row) ? 1 : 0;
    // Gives the row number plus one of the phrase on stream channel 0, or 0 when it is idle.
    // Command 8 does the same for channel 2.
    case 7: return stream_channel_busy(0) ? seq().tags[0] : 0;
    case 8: return stream_channel_busy(2) ? seq().tags[1] : 0;
    case 9: {
      int n = r.queue_count;
      for (const PhraseSlot& s : r.slots)
        if (s.state == 1) ++n;
      return n;
    }
    case 10: {
      const PhraseSlot& s = r.slots[r.current];
      return s.state == 1 && seq().channels[s.channel].state == kChannelLoaded ? 1 : 0;
    }
    // Marks the bank being written for the joint start, where both rows wait for each other's
    // first phrase.
    case 11: r.banks[r.write_bank].state = 1; return 0;
    case 12: stop_row(r); return 0;
    case 13:
      stop_row(r);
      clear_banks(r);
      return 0;
    case 14:
      // Has to come before stop_row, which sets each slot to 0: state 2 is what spares a phrase
      // already handed on. The others are faded out by the next stream stage.
      for (const PhraseSlot& s : r.slots) {
        PhraseChannel& ch = seq().channels[s.channel];
        if (s.state != 2 && ch.state != 0) {
          ch.state = 0;
          ch.has_phrase = 0;
          ch.stop_signal = 1;
        }
      }
      stop_row(r);
      clear_banks(r);
      return 0;
    // One flag for both rows, whichever row the command names. When set, plain banks no longer
    // wait for the rows to be idle.
    case 15: seq().overlap_flag = a; return 0;
    case 16: return r.pending;
    default: return 0;
  }
}

void init_stream_sequencer() {
  SoundLock lock(sound_lock());
  StreamSequencerState& s = seq();
  s = StreamSequencerState{};
  for (int i = 0; i < kPhraseChannels; ++i) {
    PhraseChannel& c = s.channels[i];
    c.index = i;
    c.in_use = 1;
    // Buffers lie one after another in the pool: channel 2 starts two buffer lengths in. Without a
    // pool the address stays 0 and serve_phrase_loads refuses each load.
    c.buffer = g_sound_config.pool ? g_sound_config.pool + static_cast<std::uint32_t>(i) * kPhraseBufferBytes : 0;
  }
  for (int row = 0; row < kPhraseRows; ++row)
    for (int slot = 0; slot < 2; ++slot) s.rows[row].slots[slot].channel = slot_channel(row, slot);
}

// The order matters: a hold dropped by the bank stage lets the row stage hand on in the same tick,
// and the stream stage comes last to take the signals just raised.
void stream_sequencer_tick() {
  SoundLock lock(sound_lock());
  bank_stage();
  row_stage();
  channel_stage();
  loader_stage();
  stream_stage();
  int used = 0;
  for (const PhraseLoadSlot& s : seq().loads)
    if (s.file != -1) ++used;
  if (used > seq().load_high_water) seq().load_high_water = used;
}

void stream_sequencer_add_pause(std::int32_t length) {
  SoundLock lock(sound_lock());
  // Moves running clocks forward by the pause: a start at tick 480 with a pause of 60 becomes 540,
  // so the paused ticks do not count as played.
  for (PhraseChannel& c : seq().channels)
    if (c.state >= kChannelLoaded && c.state <= kChannelPlaying && c.start_time != 0) c.start_time += length;
}

int phrase_row_pending(int row) {
  if (row < 0 || row >= kPhraseRows) return 0;
  return seq().rows[row].pending;
}

void serve_phrase_loads() {
  SoundLock lock(sound_lock());
  for (int i = 0; i < kPhraseLoadSlots; ++i) {
    PhraseLoadSlot& s = seq().loads[i];
    if (!s.post_pending) continue;
    // Cleared before the request, so each job is tried once.
    s.post_pending = 0;
    FileId file = static_cast<FileId>(s.file);
    std::uint32_t size = data_file_size(file);
    void* buffer = s.buffer ? arena_ptr(s.buffer, kPhraseBufferBytes) : nullptr;
    if (size > kPhraseBufferBytes || !buffer) {
      // A phrase larger than its buffer is refused and skipped.
      std::fprintf(stderr, "sound: phrase file %u (%u bytes) does not fit its buffer; it is skipped\n", file, size);
      // State 4 makes channel_stage free the load slot and release the channel, and the row goes
      // on to its next phrase.
      s.state = 4;
      continue;
    }
    LoadOptions options;
    options.flags = kLoadRaw | kLoadUrgent;
    options.data_buffer = buffer;
    std::uint32_t record[1] = {static_cast<std::uint32_t>(i)};
    if (!request_file_load(file, phrase_loaded, record, sizeof record, &options)) s.state = 4;
  }
}

// Takes no lock and sets up no buffers or slot channels; init_stream_sequencer has to run again
// before further use.
void reset_stream_sequencer_state() {
  g_stream_sequencer = StreamSequencerState{};
}

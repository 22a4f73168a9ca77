// The sound driver. Tick B (sequencer_tick) runs, in this order:
//
//    1 play requests: a "tvag" note goes to the key-on list, a "tmid"
//      sequence to its slot (30 and 31 take the next free unreserved slot)
//    2 the listed driver commands
//    3 pending key-ons are sent, the stop list is resolved, pending key-offs
//      are sent (the voice starts releasing)
//    5 sequence slots start (header parsed) and stop
//    6 sequence fades
//    7 pending master volumes, group levels, pans, the output mode
//    8 pause and resume
//  9-10 volumes and pans recomputed and sent where they changed
//   11 the sequence interpreter (16 steps a tick in timing mode 1)
//   12 the key-on list: voices allocated and prepared
//   13 busy masks, 14 voice timers (held, timed, releasing, free)
//
// Lists filled by other threads (play requests, commands, key-ons) are
// bounded: a full list drops the newest entry.
#include "sound/sound_driver.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/byte_reader.h"
#include "sound/sound_banks.h"
#include "sound/sound_commands.h"
#include "sound/sound_output.h"

// Turns sound codes into channel messages for a sampler, with all working state in this one
// global. Submitted packets are handled under sound_lock: a command is answered at once or queued,
// and a play request is queued. The tick takes the same lock, drains those lists and drives the
// sequence slots. Sequence notes call key_on straight from the interpreter while single effects
// pass through the key-on list. Both paths only set a voice up and flag it, so its note-on leaves
// in step 3 of the next tick. Steps pass work on through request flags and pending values, so
// moving a step changes when, or whether, its result is heard.
SoundDriverState g_sound_driver;

namespace {

using plat::load_u16_le;

constexpr int kVolumeToMidi[128] = {
    0,   16,  20,  24,  26,  30,  32,  34,  36,  37,  40,  42,  43,  45,  47,  48,  50,  51,  53,  53,  53,  54,
    56,  57,  58,  59,  59,  60,  62,  65,  66,  67,  67,  68,  69,  71,  71,  72,  73,  74,  76,  76,  77,  78,
    79,  79,  80,  80,  82,  82,  84,  84,  84,  86,  86,  86,  87,  88,  89,  89,  89,  90,  91,  92,  92,  92,
    93,  93,  93,  94,  95,  96,  97,  98,  98,  99,  99,  100, 101, 102, 103, 103, 104, 105, 105, 106, 106, 107,
    107, 108, 108, 108, 109, 110, 111, 112, 112, 113, 114, 115, 115, 116, 116, 116, 117, 117, 117, 118, 118, 118,
    118, 119, 119, 120, 121, 121, 122, 122, 123, 123, 123, 123, 124, 125, 126, 126, 127, 127};

constexpr int kStepsPerTickMode1 = 480 * 2 / 60;
// Compared with the voice number modulo 16, because a voice number is also its sampler channel.
// Channel 9, counted from zero, is the percussion channel by General MIDI convention.
constexpr int kPercussionChannel = 9;
constexpr int kLoopController = 99;
constexpr int kLoopStart = 20;
constexpr int kLoopEnd = 30;
constexpr int kReverbSendOn = 40;
constexpr int kFreeSlotLow = 30;

SoundDriverState& drv() { return g_sound_driver; }

int kind_of(const Voice& v) { return sound_kind(v.id); }
bool sequence_kind(int kind) { return kind >= 2 && kind <= 5; }
bool group_plays_in_pause(SoundId id) { return drv().groups[sound_group(id)].during_pause != 0; }
// Falls back to 60 ticks a second when no rate is configured, so timers built from it do not
// collapse to zero.
int rate() { return g_sound_config.rate > 0 ? g_sound_config.rate : 60; }

void append_command(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  SoundDriverState& d = drv();
  if (d.command_count >= kDriverListEntries) return;
  d.commands[d.command_count++] = DriverCommand{code, a, b, c};
  d.command_high_water = std::max(d.command_high_water, d.command_count);
}

// The serial given here replaces whatever the caller put in the extras, and it advances only for
// requests that fit in the list. A note of -1 lets the effect use its own note.
void append_play(SoundId id, const VoiceExtras& extras, int note) {
  SoundDriverState& d = drv();
  if (d.play_count >= kDriverListEntries) return;
  PlayRequest& r = d.play[d.play_count++];
  r.id = id;
  r.extras = extras;
  r.extras.serial = ++d.serial;
  r.note = note;
  d.play_high_water = std::max(d.play_high_water, d.play_count);
}

// Stops queued by a command in step 2 are resolved in the same tick. Those queued in steps 5 and 6
// come after the list was walked, so they wait for the next tick.
void append_stop(SoundId id) {
  SoundDriverState& d = drv();
  if (d.stop_count < kDriverListEntries) d.stops[d.stop_count++] = id;
}

// ---- voice volume and pan ----

void recompute_voice(Voice& v) {
  // Rebuilds the volume and pan from scratch out of the voice, its channel and slot, its group and
  // the master, and flags for sending only what differs from the last result. Calling it again
  // with nothing changed therefore sends nothing.
  SoundDriverState& d = drv();
  int kind = kind_of(v);
  int c = v.volume;
  if (sequence_kind(kind) && v.slot >= 0 && v.track >= 0) {
    const SequenceSlot& s = d.slots[v.slot];
    const SequenceTrack& t = s.tracks[v.track];
    const SequenceChannel& ch = s.channels[t.channel];
    // The voice volume is on a 14-bit scale and each factor of 0-127 is applied with a shift by 7.
    // Track level and fade level run to 508 instead, hence the shift by 9 for one and the shift by
    // 2 for the other, where 508 >> 2 is 127.
    c = (((((t.level * c) >> 9) * ch.volume >> 7) * ch.expression >> 7) * s.volume >> 7) * (s.fade_level >> 2) >> 7;
  }
  int master = (kind == 4 || kind == 5 || kind == 8 || kind == 9) ? d.master_b : d.master_a;
  const SoundGroup& g = d.groups[sound_group(v.id)];
  // Example for an effect with volume 15749, master 120, and group level and volume 127: 14764
  // after the master, 14648 after the level, 14533 at the end. The next conversion scales that to
  // 112, the index into the volume table when table_volume is 127.
  int final_volume = ((g.level * (c * master >> 7)) >> 7) * g.volume >> 7;
  if (v.silenced) final_volume = 0;
  int midi = volume_to_midi(final_volume * 127 / 16383 * v.table_volume / 127);
  if (midi != v.midi_volume || final_volume != v.final_volume) v.send_volume = 1;
  v.final_volume = final_volume;
  v.midi_volume = midi;
  int p = v.pan;
  if (sequence_kind(kind) && v.slot >= 0 && v.track >= 0) {
    const SequenceSlot& s = d.slots[v.slot];
    // Pans are offsets around 64, so a channel at 32 with a voice at 80 gives 48. The sum may
    // leave 0-127 here; it is clamped once the group pan has been added.
    p = s.channels[s.tracks[v.track].channel].pan + v.pan - 64;
  }
  p = std::clamp(p + g.pan - 64, 0, 127);
  if (p != v.computed_pan) v.send_pan = 1;
  v.computed_pan = p;
}

void send_voice_levels(int index, Voice& v) {
  if (v.send_volume) send_volume(index, v.midi_volume);
  // Output mode 1 sends the centre for every voice but leaves the real position in computed_pan.
  if (v.send_pan) send_pan(index, drv().output_mode == 1 ? 64 : v.computed_pan);
  v.send_volume = 0;
  v.send_pan = 0;
}

// Dropping a pending key-on means a note switched on and off within one tick is not sounded. The
// voice still goes through the key-off in step 3, which is what moves it to releasing and lets it
// become free again.
void request_key_off(Voice& v) {
  if (v.timer_state == kVoiceFree) return;
  v.key_on_request = 0;
  v.key_off_request = 1;
}

// ---- sequences ----

void end_slot(int index) {
  SoundDriverState& d = drv();
  SequenceSlot& s = d.slots[index];
  // Idle slots return early, so a slot may be ended twice without harm. The reserved mark is left
  // as it is.
  if (!s.active && !s.start_request) return;
  s.active = 0;
  s.start_request = 0;
  s.stop_request = 0;
  // The voices keep their slot number while they release, since recompute_voice still reads the
  // slot's channels for them. Step 14 clears it when the voice becomes free.
  for (Voice& v : d.voices)
    if (v.slot == index && v.timer_state != kVoiceFree) request_key_off(v);
}

// The header check must come first, because it proves that the track table and all track data fit
// in the length, and the offsets below are not checked again. With two tracks of 100 and 50 bytes,
// the table ends at 20, track 0 starts at 20, track 1 at 120, and 170 bytes are needed.
bool parse_sequence(SequenceSlot& s) {
  if (!sequence_header_valid(s.data, s.length)) return false;
  int n = load_u16_le(s.data + 12);
  s.timing_base = load_u16_le(s.data + 8);
  s.track_count = n;
  std::uint32_t at = 16 + 2 * static_cast<std::uint32_t>(n);
  // All sixteen tracks are reset, not just the ones in use, so nothing survives from the slot's
  // previous sequence. A fresh track has delta_pending set, so the first thing read from it is a
  // delta.
  for (int t = 0; t < kSequenceTracks; ++t) s.tracks[t] = SequenceTrack{};
  for (int t = 0; t < n; ++t) {
    SequenceTrack& track = s.tracks[t];
    track.length = load_u16_le(s.data + 16 + 2 * t);
    track.offset = at;
    track.position = 0;
    at += track.length;
  }
  for (SequenceChannel& ch : s.channels) ch = SequenceChannel{};
  s.fade_level = kFullTrackLevel;
  s.fade_direction = 0;
  // Cleared so that a loop end met before any loop start cannot jump to positions saved from an
  // earlier sequence.
  s.loop_set = 0;
  s.steps_per_tick = 1;
  drv().track_high_water = std::max(drv().track_high_water, n);
  return true;
}

// ---- key on ----

int allocate_voice() {
  // Searches round robin from where the last search stopped, so a voice just freed is usually not
  // the first to be reused. Voices 9, 25 and so on up to 121 are skipped, which leaves 120. A
  // sounding or releasing voice is not taken over: with none free the result is -1.
  SoundDriverState& d = drv();
  for (int tries = 0; tries < kDriverVoices; ++tries) {
    int v = d.voice_cursor;
    d.voice_cursor = (d.voice_cursor + 1) % kDriverVoices;
    if (v % 16 == kPercussionChannel) continue;
    if (d.voices[v].timer_state == kVoiceFree) return v;
  }
  return -1;
}

// Prepares one voice for each sample whose key and velocity ranges hold the note, so a single note
// can take several voices. If voices run out halfway, the ones already prepared still play.
void key_on(const KeyOnRequest& r) {
  SoundDriverState& d = drv();
  int kind = sound_kind(r.id);
  // The raised velocity is also the one matched against the velocity ranges below. A velocity of
  // 100 becomes 120 for kinds up to 5, and one of 110 stops at 127.
  int velocity = std::min(r.velocity + (kind <= 5 ? 20 : 30), 127);
  const SoundTableMap& map = d.table_map[sound_table(r.id)];
  if (map.bank < 0 || map.bank >= kInstrumentBanks) return;
  const InstrumentBank& bank = g_sound_banks.banks[map.bank];
  if (!bank.installed || r.program < 0 || r.program >= static_cast<int>(bank.programs.size())) return;
  if (sequence_kind(kind) && r.slot >= 0 && r.track >= 0 && !d.slots[r.slot].tracks[r.track].note_on) return;
  int note = std::clamp(r.note + r.extras.pitch, 0, 127);
  const BankProgram& program = bank.programs[r.program];
  for (int sp = 0; sp < static_cast<int>(program.splits.size()); ++sp) {
    const BankSplit& split = program.splits[sp];
    if (note < split.low_key || note > split.high_key) continue;
    const BankSampleSet& set = bank.sets[split.sample_set];
    if (velocity < set.low_velocity || velocity > set.high_velocity) continue;
    for (int pos = 0; pos < static_cast<int>(set.samples.size()); ++pos) {
      const BankSample& sample = bank.samples[set.samples[pos]];
      if (velocity < sample.low_velocity || velocity > sample.high_velocity) continue;
      int index = allocate_voice();
      if (index < 0) return;
      Voice& v = d.voices[index];
      // Starts from a blank voice so that no request flag, silencing or level of its last use
      // carries over.
      v = Voice{};
      v.id = r.id;
      v.program = r.program;
      v.note = note;
      v.velocity = velocity;
      v.state_byte = 2;
      v.extras = r.extras;
      v.slot = r.slot;
      v.track = r.track;
      v.track_channel = r.slot >= 0 && r.track >= 0 ? d.slots[r.slot].tracks[r.track].channel : -1;
      v.sequence_voice = r.slot >= 0 || (sample.attributes & 0x08) ? 1 : 0;
      // Three centred pans add up to 192, and taking off 128 brings them back to 64. With 64, 84
      // and 64 the bank part is 84, and a request pan of 44 then brings the voice to 64.
      v.pan = std::clamp(std::clamp(program.pan + split.pan + sample.pan - 128, 0, 127) + r.extras.pan - 64, 0, 127);
      // Brings the three bank volumes onto the 14-bit scale that recompute_voice expects. With
      // every value at 127, the product is 126, then 125, the curve is 15999, and the next line
      // ends at 15749.
      int curve = std::min(sample.volume * (split.volume * program.volume >> 7) >> 7, 127) * 16383 >> 7;
      v.volume = (velocity * curve >> 7) * r.extras.volume >> 7;
      v.reverb = (sample.attributes & 0x04) ? 1 : 0;
      if (sample.wave < static_cast<int>(bank.wave_loops.size())) v.loop = bank.wave_loops[sample.wave];
      const Tone* tone = find_tone(map.bank, sample.wave, r.program, sp, pos);
      // The voice has not yet left the free state and carries no key-on request, so skipping it
      // here leaves it available to the next search.
      if (!tone) continue;
      v.patch = tone->patch;
      v.bend_range = tone->bend_up;
      v.reverb = tone->reverb;
      // Kinds 6 and 8 end by themselves: the counter holds their playing time and step 14 sends
      // the note-off. Other kinds are held until something asks for a key-off, and their counter
      // stands still until the voice is releasing.
      if (kind == 6 || kind == 8) {
        v.counter = sound_play_time(r.id) * rate();
        v.timer_state = kVoiceTimed;
      } else {
        v.counter = sound_release_time(r.id) * rate();
        v.timer_state = kVoiceHeld;
      }
      int bend = 8192;
      // The channel bend is signed around 0 while the message is centred on 8192.
      if (sequence_kind(kind) && r.slot >= 0 && v.track_channel >= 0) bend += d.slots[r.slot].channels[v.track_channel].bend;
      v.pitch_bend = bend;
      // The channel is set up here, ahead of the note-on that step 3 of the next tick sends, so
      // the note starts with its own patch and bend.
      send_bend_range(index, v.bend_range);
      send_pitch_bend(index, bend);
      send_patch(index, v.patch);
      send_reverb_send(index, v.reverb ? kReverbSendOn : 0);
      v.table_volume = sound_volume(r.id);
      // No computed level or pan can be -1, so both count as changed. table_volume has to be set
      // before this call, which reads it.
      v.midi_volume = -1;
      v.computed_pan = -1;
      recompute_voice(v);
      v.key_on_request = 1;
    }
  }
}

void append_key_on(const KeyOnRequest& r) {
  SoundDriverState& d = drv();
  if (d.key_on_count < kKeyOnEntries) d.key_ons[d.key_on_count++] = r;
}

// ---- note triggers ----

bool offer_to_triggers(const SequenceSlot& s, int program, int note) {
  // Returning true means that the note is used up and the sequence must not sound it, even when
  // the chance fails or no effect is queued. Keys are compared without their slot part, so a
  // record applies whichever slot the sequence plays in.
  SoundDriverState& d = drv();
  for (const NoteTriggerRecord& rec : d.triggers) {
    if (sound_without_slot(rec.key) != sound_without_slot(s.id)) continue;
    for (int t = 0; t < rec.trigger_count && t < kTriggersPerRecord; ++t) {
      const NoteTrigger& tr = rec.triggers[t];
      if (tr.program != program || tr.note != note) continue;
      if (tr.probability == 0) return true;
      // The draw is 0-99 and only a larger one is refused, so 30 lets the draws 0 to 30 through
      // and 99 or more lets all of them through.
      if (std::rand() % 100 > tr.probability) return true;
      if (tr.id_count < 1 || tr.id_count > kTriggerIds) return true;
      SoundId id = tr.ids[std::rand() % tr.id_count];
      VoiceExtras extras;
      extras.parent = s.id;
      if (tr.volume_variation) {
        // The variation only lowers the volume. At 50 the span is 63, the largest draw takes off
        // 62, and a base volume of 127 ends between 64 and 126.
        int v = (std::rand() % 100) * (tr.volume_variation * 127 / 100) / 100;
        extras.volume = tr.base_volume * (127 - v) >> 7;
      } else {
        extras.volume = tr.base_volume * 127 >> 7;
      }
      // The random part runs from -62 to 64, so a variation of 50 gives pans from 33 to 96.
      extras.pan = tr.pan_variation ? std::clamp(64 + (64 - std::rand() % 127) * tr.pan_variation / 100, 0, 127) : 64;
      // The draw stops at 99, so a range of 12 shifts by at most 11 semitones either way. Larger
      // ranges are cut to 12 by the clamp below.
      int pitch = (std::rand() % 100) * tr.pitch_range / 100;
      if (std::rand() % 100 > 50) pitch = -pitch;
      extras.pitch = std::clamp(pitch, -12, 12);
      // The effect joins the play list, which step 1 reads in the next tick. While the driver is
      // paused the note is still used up but nothing is queued.
      if (!d.paused) append_play(id, extras, -1);
      return true;
    }
  }
  return false;
}

// ---- the sequence interpreter ----

// Reads one byte of a track; false (and the track finished) past its end.
bool read_byte(const SequenceSlot& s, SequenceTrack& t, int* out) {
  if (t.position >= t.length) {
    t.finished = 1;
    return false;
  }
  *out = s.data[t.offset + t.position++];
  return true;
}

// Reads a variable-length number, seven bits a byte with the high bit meaning that more follows:
// 0x81 0x48 is 1 * 128 + 72 = 200. A fourth byte that still asks for more finishes the track, and
// the output is written only on success.
bool read_delta(const SequenceSlot& s, SequenceTrack& t, std::int32_t* out) {
  std::int32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    int b = 0;
    if (!read_byte(s, t, &b)) return false;
    value = (value << 7) | (b & 0x7f);
    if (!(b & 0x80)) {
      *out = value;
      return true;
    }
  }
  t.finished = 1;
  return false;
}

// Only held voices match, so a note already releasing does not get a second key-off.
void sequence_note_off(int slot, const SequenceTrack& t, int note) {
  for (Voice& v : drv().voices)
    if (v.slot == slot && v.track_channel == t.channel && v.note == note && v.timer_state == kVoiceHeld) request_key_off(v);
}

enum class GroupEnd { Continue, Loop };

// Reads one group of events of track `ti`; returns Loop when a loop end
// sent every track back to its loop start.
GroupEnd run_group(int slot_index, int ti) {
  // An event is normally an event byte and a data byte whose high bit says that another event
  // follows at the same moment. The bytes 3C E4 87 64 are note 60 at velocity 100, then controller
  // 7 set to 100, and the group ends there. A delta follows before the next group.
  SequenceSlot& s = drv().slots[slot_index];
  SequenceTrack& t = s.tracks[ti];
  bool mark_start = false;
  bool mark_end = false;
  for (;;) {
    int e = 0;
    if (!read_byte(s, t, &e)) break;
    if (e == 0xFF) {
      t.finished = 1;
      break;
    }
    // These two carry no data byte, so they are handled before one is read. Both release the
    // track's last note; 0xCA also ends the group, while 0xCB goes on with the next event.
    if (e == 0xCA || e == 0xCB) {
      if (t.last_note >= 0) sequence_note_off(slot_index, t, t.last_note);
      if (e == 0xCA) break;
      continue;
    }
    int data = 0;
    if (!read_byte(s, t, &data)) break;
    int value = data & 0x7f;
    bool chain = (data & 0x80) != 0;
    // Looked up again for every event, since a channel change earlier in the same group must apply
    // to the events after it.
    SequenceChannel& ch = s.channels[t.channel];
    s.current_track = ti;
    if (e < 0x80) {
      // A note with value 0 is a note-off, as in MIDI.
      if (value > 0) {
        t.last_note = e;
        if (!offer_to_triggers(s, ch.program, e)) {
          KeyOnRequest r;
          r.id = s.id;
          r.program = ch.program;
          r.note = e;
          r.velocity = value;
          r.extras = s.extras;
          r.slot = slot_index;
          r.track = ti;
          key_on(r);
        }
      } else {
        sequence_note_off(slot_index, t, e);
      }
    } else if (e <= 0xC5 || e >= 0xCF) {
      // The controller number is the event byte less 0x80. The loop controller, 99, arrives as
      // 0xE3, in the upper of the two ranges tested above.
      int controller = e - 0x80;
      switch (controller) {
        case 7: ch.volume = value; break;
        case 10: ch.pan = value; break;
        case 11: ch.expression = value; break;
        case kLoopController:
          // Loop marks are only noted here and acted on after the whole group, so that the saved
          // position lies behind its last event.
          if (value == kLoopStart) mark_start = true;
          if (value == kLoopEnd) mark_end = true;
          break;
        default: break;
      }
    } else {
      switch (e) {
        case 0xC6: t.channel = value & 15; break;
        case 0xC7: s.step_value = value > 122 ? 255 : 2 * value + 10; break;
        // Value 64 is no bend, 0 gives -8192 and 127 gives 8064. It is only stored, so it reaches
        // notes keyed after it, not voices already sounding.
        case 0xC8: ch.bend = (value - 64) * 128; break;
        case 0xC9: ch.program = value; break;
        // A data byte holds seven bits, so two events share the range 0-255: 0xCD with 12 means
        // 140. interpret_slot reads the count once at its start, so a change takes effect in the
        // next tick.
        case 0xCC: s.steps_per_tick = value; break;
        case 0xCD: s.steps_per_tick = value + 128; break;
        default: break;
      }
    }
    if (!chain) break;
  }
  // Must be set before the snapshot below, so that after a jump this track reads the delta that
  // follows its loop start.
  t.delta_pending = 1;
  if (mark_start) {
    for (int i = 0; i < s.track_count; ++i) {
      s.loop_position[i] = s.tracks[i].position;
      s.loop_wait[i] = s.tracks[i].wait;
      s.loop_delta[i] = s.tracks[i].delta_pending;
      s.loop_finished[i] = s.tracks[i].finished;
    }
    s.loop_set = 1;
  }
  // The jump rewinds every track, and also revives those that had finished since the loop start.
  // The saved state stays, so the loop repeats until the sequence is stopped. Channel settings are
  // not rewound.
  if (mark_end && s.loop_set) {
    for (int i = 0; i < s.track_count; ++i) {
      s.tracks[i].position = s.loop_position[i];
      s.tracks[i].wait = s.loop_wait[i];
      s.tracks[i].delta_pending = s.loop_delta[i];
      s.tracks[i].finished = s.loop_finished[i];
    }
    return GroupEnd::Loop;
  }
  return GroupEnd::Continue;
}

void interpret_slot(int index) {
  SoundDriverState& d = drv();
  SequenceSlot& s = d.slots[index];
  // Timing mode 1 uses a fixed step count. Otherwise the sequence sets it, with at least one step
  // so that a count of 0 still advances.
  int steps = d.timing_mode == 1 ? kStepsPerTickMode1 : std::max(s.steps_per_tick, 1);
  for (int step = 0; step < steps && s.active; ++step) {
    bool looped = false;
    for (int ti = 0; ti < s.track_count && !looped; ++ti) {
      SequenceTrack& t = s.tracks[ti];
      // A bound on groups per step keeps a sequence of zero deltas from spinning.
      for (int guard = 0; !t.finished && guard < 4096; ++guard) {
        if (t.delta_pending) {
          std::int32_t delta = 0;
          if (!read_delta(s, t, &delta)) break;
          // Deltas are stretched by 7.5 in this mode: 96 becomes 720 steps, which at 120 steps a
          // tick lasts 6 ticks.
          if (d.timing_mode != 1) delta = delta * 60 * 60 / 480;
          t.wait = delta;
          t.delta_pending = 0;
        }
        if (t.wait > 0) break;
        if (run_group(index, ti) == GroupEnd::Loop) {
          looped = true;
          break;
        }
      }
      // Counted down after the groups have run, so a delta of n fires n steps later and a delta of
      // 0 in the same step. After a loop jump the restored waits are left alone.
      if (!looped && t.wait > 0) --t.wait;
    }
    bool all_finished = s.track_count > 0;
    for (int ti = 0; ti < s.track_count; ++ti)
      if (!s.tracks[ti].finished) all_finished = false;
    // Ending the slot also releases notes that the tracks left on.
    if (all_finished) {
      end_slot(index);
      return;
    }
  }
}

// ---- commands ----

void stop_matching(SoundId id) {
  // The whole id must match, slot part included. Effects fired by note triggers carry their own
  // id, so they play on when their parent sequence is stopped.
  SoundDriverState& d = drv();
  for (int i = 0; i < kSequenceSlots; ++i)
    if ((d.slots[i].active || d.slots[i].start_request) && d.slots[i].id == id) end_slot(i);
  for (Voice& v : d.voices)
    if (v.timer_state != kVoiceFree && v.id == id) request_key_off(v);
}

// Takes separate tests for voices and slots because a slot may have no voice yet. Slots still
// waiting to start are ended too.
void stop_where(bool (*test)(const Voice&), bool (*slot_test)(const SequenceSlot&)) {
  SoundDriverState& d = drv();
  for (int i = 0; i < kSequenceSlots; ++i)
    if ((d.slots[i].active || d.slots[i].start_request) && slot_test(d.slots[i])) end_slot(i);
  for (Voice& v : d.voices)
    if (v.timer_state != kVoiceFree && test(v)) request_key_off(v);
}

void clear_trigger_record(std::uint32_t r) {
  if (r < static_cast<std::uint32_t>(kNoteTriggerSlots)) drv().triggers[r] = NoteTriggerRecord{};
}

}  // namespace

// The clamp keeps the index inside the 128 entries.
int volume_to_midi(int v) { return kVolumeToMidi[std::clamp(v, 0, 127)]; }

// Each read is preceded by a check that its bytes exist, and the sum is kept in 64 bits so it
// cannot wrap. Bytes after the last track are allowed.
bool sequence_header_valid(const std::uint8_t* data, std::uint32_t length) {
  plat::ByteReader r(data, length);
  if (!r.fits(0, 16) || std::memcmp(data, "QDT1", 4) != 0) return false;
  const int n = r.u16(12);
  if (n < 1 || n > kSequenceTracks) return false;
  std::uint64_t need = 16 + 2 * static_cast<std::uint64_t>(n);
  if (!r.fits(0, need)) return false;
  for (int t = 0; t < n; ++t) need += r.u16(16 + 2 * t);
  return need <= length;
}

// The entry count in the header is limited by the words really passed: 9 words hold two entries, 8
// only one. The result is that of the last command to set one, and an empty or null packet returns
// the earlier result.
std::uint32_t sound_driver_submit(const std::uint32_t* packet, int words) {
  SoundLock lock(sound_lock());
  SoundDriverState& d = drv();
  if (!packet || words < 1) return d.result;
  int n = static_cast<int>((packet[0] >> 21) & 15);
  for (int i = 0; i < n && 1 + i * 4 + 3 < words; ++i) {
    const std::uint32_t* e = packet + 1 + i * 4;
    std::uint32_t code = e[0];
    int kind = sound_kind(code);
    if (kind == 1) {
      driver_execute_now(code, e[1], e[2], e[3]);
    } else if (sound_kind_driver(kind)) {
      // Refused outright while paused, not kept for the resume.
      if (d.paused && !group_plays_in_pause(code)) continue;
      append_play(code, VoiceExtras{}, -1);
    }
  }
  return d.result;
}

// Takes no lock itself; sound_driver_submit holds it around the call. Codes not listed here are
// queued for step 2 and return the earlier result.
std::uint32_t driver_execute_now(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  SoundDriverState& d = drv();
  switch (code) {
    case 0x2200002C: {
      // The low byte is the table, followed by its block, bank and tones: 0x03020105 maps table 5
      // to block 1, bank 2 and tones 3.
      int table = static_cast<int>(a & 0xff);
      if (table < kSoundTables)
        d.table_map[table] = SoundTableMap{static_cast<int>((a >> 8) & 0xff), static_cast<int>((a >> 16) & 0xff),
                                           static_cast<int>(a >> 24)};
      return d.result = 0;
    }
    case 0x2200002E:
    case 0x2200002F:
    case 0x22000030: return d.result = 0;  // blocks are installed by the bank install itself
    case 0x2200001F: d.install_index = static_cast<int>(a); return d.result = 0;
    case 0x22000031: {
      SoundGroup& g = d.groups[(a >> 16) & 7];
      // The reset also drops level, volume, pan and pitch changes still pending for the group.
      g = SoundGroup{};
      g.during_pause = static_cast<std::uint8_t>((a >> 24) & 1);
      return d.result = 0;
    }
    case 0x22000032: d.voice_count = kDriverVoices; return d.result = 0;
    case 0x22000033:
    case 0x22000034: {
      int first = code == 0x22000033 ? 0 : 24;
      std::uint32_t mask = 0;
      for (int i = 0; i < 24; ++i)
        if (d.voices[first + i].state_byte == 1) mask |= 1u << i;
      return d.result = mask;
    }
    // The masks are those of the last tick, so a sound submitted since then does not show yet.
    case 0x22000035: return d.result = d.busy_mask[0];
    case 0x22000036: return d.result = d.busy_mask[1];
    case 0x22000108: d.timing_mode = static_cast<int>(a); return d.result = 0;
    case 0x22000109:
      if (c < static_cast<std::uint32_t>(kNoteTriggerSlots)) {
        d.triggers[c].key = a;
        d.triggers[c].trigger_count = static_cast<int>(std::min<std::uint32_t>(b, kTriggersPerRecord));
      }
      return d.result = 0;
    case 0x2200010A: {
      // The index is flat across records of eight triggers: 19 is record 2, trigger 3.
      std::uint32_t r = c / kTriggersPerRecord;
      std::uint32_t t = c % kTriggersPerRecord;
      if (r >= static_cast<std::uint32_t>(kNoteTriggerSlots)) return d.result = 0;
      NoteTrigger& tr = d.triggers[r].triggers[t];
      tr.id_count = std::min<int>(static_cast<int>(a & 0xff), kTriggerIds);
      tr.probability = static_cast<int>((a >> 8) & 0xff);
      tr.program = static_cast<int>((a >> 16) & 0xff);
      tr.note = static_cast<int>(a >> 24);
      tr.base_volume = static_cast<int>(b & 0xff);
      tr.pitch_range = static_cast<int>((b >> 8) & 0xff);
      tr.volume_variation = static_cast<int>((b >> 16) & 0xff);
      tr.pan_variation = static_cast<int>(b >> 24);
      return d.result = 0;
    }
    case 0x22000110: {
      // Here b names the record and c counts ids in sixteens: 35 is trigger 2, id 3.
      std::uint32_t t = c / kTriggerIds;
      std::uint32_t i = c % kTriggerIds;
      if (b < static_cast<std::uint32_t>(kNoteTriggerSlots) && t < static_cast<std::uint32_t>(kTriggersPerRecord))
        d.triggers[b].triggers[t].ids[i] = a;
      return d.result = 0;
    }
    case 0x2200010B:
      if (a == 255)
        for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(kNoteTriggerSlots); ++r) clear_trigger_record(r);
      else
        clear_trigger_record(a);
      return d.result = 0;
    case 0x2200010C:
      if (a < static_cast<std::uint32_t>(kNoteTriggerSlots)) {
        // Empties the triggers but keeps the record's key, where 0x2200010B puts the key back to
        // its default too.
        d.triggers[a].trigger_count = 0;
        for (NoteTrigger& t : d.triggers[a].triggers) t = NoteTrigger{};
      }
      return d.result = 0;
    case 0x2200010D: {
      std::uint32_t mask = 0;
      for (int i = 0; i < kSequenceSlots - 1; ++i)
        if (d.slots[i].active) mask |= 1u << i;
      return d.result = mask;
    }
    case 0x2200010E:
      // A reserved slot is passed over by the free-slot search; a request that names it below 30
      // still gets it.
      if (a < static_cast<std::uint32_t>(kSequenceSlots - 1)) d.slots[a].reserved = b ? 1 : 0;
      return d.result = 0;
    case 0x22000112: return d.result = kDriverVersion;
    case 0x22000113: return d.result = static_cast<std::uint32_t>(d.track_high_water);
    case 0x22000114: return d.result = static_cast<std::uint32_t>(d.play_high_water);
    case 0x22000115: return d.result = static_cast<std::uint32_t>(d.command_high_water);
    case 0x22000023: {
      // The first call gets 1 and later ones 0, until the driver state is initialised again.
      std::uint32_t first = d.test_and_set ? 0 : 1;
      d.test_and_set = 1;
      return d.result = first;
    }
    case 0x2200001B:
    case 0x22000027: return d.result = d.kept_byte;
    case 0x2200000B:
    case 0x2200001C:
    case 0x2200001E:
    case 0x22000021:
    case 0x22000024:
    case 0x22000025:
    case 0x22000026:
    case 0x2200002B:
    case 0x22000037:
    case 0x22000038:
    case 0x22000039:
    case 0x22000102:
    case 0x22000103:
    case 0x22000104:
    case 0x22000105:
    case 0x22000106:
    case 0x22000116: return d.result = 0;
    default: append_command(code, a, b, c); return d.result;
  }
}

// Runs in step 2 of the tick. Most cases only record a target or a request, which a later step of
// the same tick applies.
void driver_execute_queued(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  SoundDriverState& d = drv();
  switch (code) {
    case 0x22000009: {
      // Bits 8-10 pick the group and the low byte is the value: 0x0340 sets the level of group 3
      // to 64.
      SoundGroup& g = d.groups[(a >> 8) & 7];
      g.level_target = static_cast<int>(a & 0xff);
      g.changed = 1;
      break;
    }
    case 0x2200000A: {
      SoundGroup& g = d.groups[(a >> 8) & 7];
      g.volume_target = static_cast<int>(a & 0xff);
      g.changed = 1;
      break;
    }
    case 0x22000028:
    case 0x22000029:
      // Also cancels sequences that step 1 has just marked to start in this tick.
      for (int i = 0; i < kSequenceSlots; ++i) end_slot(i);
      for (Voice& v : d.voices) request_key_off(v);
      break;
    case 0x2200002D: {
      SoundGroup& g = d.groups[(a >> 8) & 7];
      g.pan_target = static_cast<int>(a & 0xff);
      g.pan_changed = 1;
      break;
    }
    case 0x2200010F: {
      SoundGroup& g = d.groups[a & 7];
      g.pitch_target = ((a >> 8) & 0xff) == 1 ? -static_cast<int>(b) : static_cast<int>(b);
      g.pitch_changed = 1;
      break;
    }
    case 0x22000111: {
      int delta = static_cast<int>(c) - 8191;
      for (int i = 0; i < kDriverVoices; ++i) {
        Voice& v = d.voices[i];
        if (v.timer_state == kVoiceFree || sound_without_slot(v.id) != sound_without_slot(a)) continue;
        if (v.track_channel != static_cast<int>(b) || v.slot < 0) continue;
        SequenceChannel& ch = d.slots[v.slot].channels[b & 15];
        ch.bend = std::clamp(ch.bend + delta, -8192, 8191);
        send_pitch_bend(i, delta + 8192);
      }
      break;
    }
    case 0x82000000: d.pause_request = 1; break;
    case 0x82000001: d.resume_request = 1; break;
    case 0x82000002:
      // Stops just the sounds that the pause was holding back. Their key-offs go out in step 3,
      // before step 8 lifts the pause.
      d.resume_request = 1;
      stop_where([](const Voice& v) { return !group_plays_in_pause(v.id); },
                 [](const SequenceSlot& s) { return !group_plays_in_pause(s.id); });
      break;
    case 0x82000003: d.pending_output_mode = 1; break;
    case 0x82000004: d.pending_output_mode = 2; break;
    case 0x82000005:
      stop_where([](const Voice& v) { return v.sequence_voice != 0; }, [](const SequenceSlot&) { return true; });
      break;
    // Sixteen settings map to 0-120 in steps of 8, and larger arguments count as 15.
    case 0x82000006: d.pending_master_a = static_cast<int>(std::min<std::uint32_t>(a, 15) * 8); break;
    case 0x82000007: d.pending_master_b = static_cast<int>(std::min<std::uint32_t>(a, 15) * 8); break;
    case 0x82000008: append_stop(a); break;
    case 0x8200002A:
      for (Voice& v : d.voices) v = Voice{};
      break;
    case 0x82000117:
      stop_where([](const Voice& v) { return sound_table(v.id) != 0; },
                 [](const SequenceSlot& s) { return sound_table(s.id) != 0; });
      break;
    default: break;
  }
}

void init_sound_driver() {
  SoundLock lock(sound_lock());
  g_sound_driver = SoundDriverState{};
}

void sequencer_tick() {
  SoundLock lock(sound_lock());
  SoundDriverState& d = drv();
  // 1. Play requests.
  for (int i = 0; i < d.play_count; ++i) {
    const PlayRequest& r = d.play[i];
    EffectLookup e = find_effect(d.table_map[sound_table(r.id)].block, sound_number(r.id));
    if (e.kind == 1) {
      KeyOnRequest k;
      k.id = r.id;
      k.program = e.program;
      // A request may bring its own note; otherwise the effect's note is used.
      k.note = r.note >= 0 ? r.note : e.note;
      k.velocity = e.velocity;
      k.extras = r.extras;
      append_key_on(k);
    } else if (e.kind == 2) {
      int slot = sound_slot(r.id);
      if (slot >= kFreeSlotLow) {
        slot = -1;
        // The cursor moves on before each test and covers slots 0 to 30, so successive requests
        // spread over the slots. With none free the request is dropped.
        for (int tries = 0; tries < kSequenceSlots - 1; ++tries) {
          d.slot_cursor = (d.slot_cursor + 1) % (kSequenceSlots - 1);
          const SequenceSlot& s = d.slots[d.slot_cursor];
          if (!s.active && !s.start_request && !s.reserved) {
            slot = d.slot_cursor;
            break;
          }
        }
        if (slot < 0) continue;
      }
      SequenceSlot& s = d.slots[slot];
      // Must come before start_request is set, since end_slot clears that flag. The old notes get
      // their key-offs in step 3, ahead of the new start in step 5.
      if (s.active) end_slot(slot);
      s.id = r.id;
      // Only the pointer is kept, so the sequence data has to stay in place for as long as the
      // slot plays.
      s.data = e.data;
      s.length = e.length;
      s.volume = e.volume;
      s.extras = r.extras;
      s.table = sound_table(r.id);
      s.start_request = 1;
    }
  }
  d.play_count = 0;
  // 2. Driver commands.
  for (int i = 0; i < d.command_count; ++i) {
    DriverCommand c = d.commands[i];
    driver_execute_queued(c.code, c.a, c.b, c.c);
  }
  d.command_count = 0;
  // 3. Key-ons, the stop list, key-offs.
  for (int i = 0; i < kDriverVoices; ++i) {
    Voice& v = d.voices[i];
    if (!v.key_on_request) continue;
    // Both levels are forced out ahead of the note-on; otherwise the note could begin with those
    // left by the channel's previous voice.
    v.send_volume = v.send_pan = 1;
    send_voice_levels(i, v);
    send_note_on(i, v.note, v.velocity);
    v.key_on_request = 0;
  }
  // Has to run before the key-off loop below, so that voices stopped by this list are released in
  // the same tick.
  for (int i = 0; i < d.stop_count; ++i) stop_matching(d.stops[i]);
  d.stop_count = 0;
  for (int i = 0; i < kDriverVoices; ++i) {
    Voice& v = d.voices[i];
    if (!v.key_off_request) continue;
    v.key_off_request = 0;
    send_note_off(i, v.note, 0);
    v.timer_state = kVoiceReleasing;
    v.state_byte = 1;
    int kind = kind_of(v);
    if (kind >= 6 && kind <= 9) v.counter += sound_release_time(v.id) * rate();
  }
  // 4. The 16-tick counter of voices in their first state is left out: the
  // flag it clears is read by nothing.
  // 5. Sequence starts and stops.
  for (int i = 0; i < kSequenceSlots; ++i) {
    SequenceSlot& s = d.slots[i];
    if (s.start_request) {
      s.start_request = 0;
      // A sequence with a bad header leaves the slot inactive and simply does not play.
      s.active = parse_sequence(s) ? 1 : 0;
    }
    if (s.stop_request) {
      s.stop_request = 0;
      append_stop(s.id);
    }
  }
  // 6. Sequence fades.
  for (int i = 0; i < kSequenceSlots; ++i) {
    SequenceSlot& s = d.slots[i];
    if (!s.active || s.fade_direction == 0) continue;
    s.fade_level += s.fade_step * s.fade_direction;
    if (s.fade_level >= kFullTrackLevel) {
      s.fade_level = kFullTrackLevel;
      s.fade_direction = 0;
    } else if (s.fade_level <= 0) {
      s.fade_level = 0;
      s.fade_direction = 0;
      append_stop(s.id);
    }
  }
  // 7. Pending changes.
  bool changed = false;
  // Here -1 means nothing is pending, because 0 is a valid master volume.
  if (d.pending_master_a >= 0) {
    d.master_a = d.pending_master_a;
    d.pending_master_a = -1;
    changed = true;
  }
  if (d.pending_master_b >= 0) {
    d.master_b = d.pending_master_b;
    d.pending_master_b = -1;
    changed = true;
  }
  for (SoundGroup& g : d.groups) {
    if (g.changed) {
      g.level = g.level_target;
      g.volume = g.volume_target;
      g.changed = 0;
      changed = true;
    }
    if (g.pan_changed) {
      g.pan = g.pan_target;
      g.pan_changed = 0;
      changed = true;
    }
    // Does not set changed, since recompute_voice makes no use of the group pitch.
    if (g.pitch_changed) {
      g.pitch = g.pitch_target;
      g.pitch_changed = 0;
    }
  }
  if (d.pending_output_mode) {
    d.output_mode = d.pending_output_mode;
    d.pending_output_mode = 0;
    changed = true;
  }
  // 8. Pause and resume.
  if (d.pause_request) {
    // Pausing sends no note-offs: voices drop to volume 0 and keep their notes. Pause is handled
    // before resume, so when both arrive in one tick the driver ends up running.
    d.pause_request = 0;
    d.paused = 1;
    set_reverb_enabled(0);
    for (Voice& v : d.voices)
      if (v.timer_state != kVoiceFree && !group_plays_in_pause(v.id)) v.silenced = 1;
    changed = true;
  }
  if (d.resume_request) {
    d.resume_request = 0;
    d.paused = 0;
    set_reverb_enabled(1);
    for (Voice& v : d.voices) v.silenced = 0;
    changed = true;
  }
  // 9-10. Volumes and pans.
  for (int i = 0; i < kDriverVoices; ++i) {
    Voice& v = d.voices[i];
    if (v.timer_state == kVoiceFree) continue;
    // Channel volume, expression and pan events do not set changed, so sequence voices are
    // recomputed on every tick. What the interpreter alters in step 11 is therefore heard in the
    // next tick.
    if (changed || sequence_kind(kind_of(v))) recompute_voice(v);
    send_voice_levels(i, v);
  }
  // 11. Sequences.
  for (int i = 0; i < kSequenceSlots; ++i) {
    if (!d.slots[i].active) continue;
    // A paused sequence is not stepped at all, so it resumes exactly where it stood.
    if (d.paused && !group_plays_in_pause(d.slots[i].id)) continue;
    interpret_slot(i);
  }
  // 12. The key-on list.
  int count = d.key_on_count;
  d.key_on_count = 0;
  for (int i = 0; i < count; ++i) key_on(d.key_ons[i]);
  // 13. Busy masks.
  d.busy_mask[0] = d.busy_mask[1] = 0;
  // Only the first 48 voices are reported, 24 to a word: voice 30 is bit 6 of the second word.
  for (int i = 0; i < 48; ++i)
    if (d.voices[i].timer_state != kVoiceFree) d.busy_mask[i / 24] |= 1u << (i % 24);
  // 14. Voice timers.
  for (int i = 0; i < kDriverVoices; ++i) {
    Voice& v = d.voices[i];
    if (v.timer_state == kVoiceReleasing && v.counter <= 0) {
      v.timer_state = kVoiceFree;
      v.state_byte = 0;
      v.pitch_bend = 8192;
      v.slot = -1;
      continue;
    }
    // The counter now changes from playing time to release time, and the voice is freed only once
    // that has run out as well.
    if (v.timer_state == kVoiceTimed && v.counter <= 0) {
      send_note_off(i, v.note, 0);
      v.counter = sound_release_time(v.id) * rate();
      v.timer_state = kVoiceReleasing;
      v.state_byte = 1;
      continue;
    }
    // Timers of paused sounds stand still, so a timed effect keeps the rest of its playing time
    // for after the resume.
    bool frozen = d.paused && !group_plays_in_pause(v.id);
    if ((v.timer_state == kVoiceReleasing || v.timer_state == kVoiceTimed) && !frozen) --v.counter;
  }
}

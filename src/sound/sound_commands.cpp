// The sound command layer. Routes (bits 31-29 of a code): 0 and 1 run at
// once on the caller's thread, 2-4 are appended to queue A, B or C, which
// sound tick A drains (at most 8 of A and one of C per tick; B is never
// drained), 5-7 are ignored. A handful of codes are handled here before they
// travel (table in send_sound_command). The queues are plain records under
// the sound lock, so a push never races a drain.
#include "sound/sound_commands.h"

#include <cstring>

#include "sound/sound_driver.h"
#include "sound/sound_output.h"
#include "sound/stream_channels.h"
#include "sound/stream_sequencer.h"

// A command enters at send_sound_command, which first applies what concerns the streams and the
// stored configuration. queue_sound_command then either runs the code at once or pushes it for
// drain_sound_commands, and both ways end in submit_one, where the configured hook can claim the
// command before the driver gets it. The held-id list ties starting to stopping:
// sound_kind_for_call records ids there and the global stops walk it. Many functions here call
// each other with the sound lock already taken, so that lock must be re-entrant. The event record
// and cue tables at the end are separate from this path.
SoundQueues g_sound_queues;
SoundConfig g_sound_config;

namespace {

// Lifetime: the whole run; the cue tables are refilled at every match start.
struct CommandLayerState {
  // Written at the end of send_sound_command only. Codes that return early there, such as the
  // ducking ones, leave the previous value standing.
  std::uint32_t last_result = 0;
  SoundCueHandler referee[kRefereeCues] = {};
  std::uint8_t referee_set = 0;
  SoundCueHandler match[kMatchCues] = {};
};
CommandLayerState g_commands;
SoundEventState g_sound_event;

constexpr std::uint32_t kCodeVolumeA = 0x2200000C;
constexpr std::uint32_t kCodeVolumeB = 0x2200000D;
constexpr std::uint32_t kCodeStopAllForced = 0x22000029;
constexpr std::uint32_t kCodeDuckDown = 0x220000FF;
constexpr std::uint32_t kCodeDuckUp = 0x22000100;
constexpr std::uint32_t kCodeStreamParameters = 0x22000101;
constexpr std::uint32_t kCodeDuckReset = 0x22000107;
constexpr std::uint32_t kCodePause = 0x82000000;
constexpr std::uint32_t kCodeResume = 0x82000001;
constexpr std::uint32_t kCodeEndPlay = 0x82000002;
constexpr std::uint32_t kCodeMono = 0x82000003;
constexpr std::uint32_t kCodeStereo = 0x82000004;
constexpr std::uint32_t kCodeStopSequences = 0x82000005;
constexpr std::uint32_t kCodeSequenceVolumeA = 0x82000006;
constexpr std::uint32_t kCodeSequenceVolumeB = 0x82000007;
constexpr std::uint32_t kCodeStopSound = 0x82000008;
constexpr std::uint32_t kCodeVolumeC = 0x8200000E;
constexpr std::uint32_t kCodeMusicDuckDown = 0x82000019;
constexpr std::uint32_t kCodeMusicDuckUp = 0x8200001A;
constexpr std::uint32_t kCodeStopTables = 0x82000117;
constexpr SoundId kAttractStream = 0x9600852D;
constexpr SoundId kMusicStream = 0x9A08852C;
constexpr SoundId kStreamsStoppedBy5[] = {0x9A08852C, 0x9600852D, 0x9A088D2E, 0x96008D2F};
constexpr int kPauseOrder[kStreamChannelCount] = {0, 2, 1, 3};

// Touches a listed channel only if its level class is first_class or the one after it: 10 selects
// classes 10 and 11, 12 selects 12 and 13. Volumes A and B share channels 1 and 3, so the class
// decides which of the two governs a channel at the moment.
void reapply_stream_levels(int first_class, int v, const int (&channels)[2]) {
  for (int ch : channels) {
    int level_class = stream_level_class(ch);
    if (level_class == first_class || level_class == first_class + 1) apply_channel_level_with(ch, v);
  }
}

void pause_streams(int on) {
  pause_stream_timers(on);
  for (int ch : kPauseOrder) pause_stream_channel(ch, on);
}

// Music ducking needs volume C above or below zero and volume B of at least 12; otherwise the duck
// codes do nothing.
bool music_duck_allowed() { return g_sound_config.volume_c != 0 && g_sound_config.volume_b > 11; }

// Maps routes 2, 3 and 4 to indexes 0, 1 and 2. Other routes land outside that range (route 1
// gives -1, route 5 gives 3), which push_sound_command relies on to refuse them.
int command_queue_index(std::uint32_t code) { return sound_route(code) - 2; }

}  // namespace

// Replaces the whole configuration, then empties the held list, so ids carried in by the new
// configuration do not survive.
void install_sound_config(const SoundConfig& config) {
  SoundLock lock(sound_lock());
  g_sound_config = config;
  clear_held_ids();
}

void default_command_hook(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t* handled) {
  if (handled) *handled = 0;
}

// Returns what queue_sound_command gave, or 0 for codes finished here. Some cases call back into
// this function through stop_sound or send_stream_parameter; the inner codes differ from the outer
// ones, so the recursion ends.
std::uint32_t send_sound_command(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  SoundLock lock(sound_lock());
  std::uint32_t result = 0;
  switch (code) {
    case kCodeVolumeA:
      // The value is stored and applied to the streams at once, but the driver part changes code:
      // 0x2200000C is route 1, while its replacement 0x82000006 is route 4 and waits in queue C.
      g_sound_config.volume_a = static_cast<std::int32_t>(a);
      reapply_stream_levels(10, static_cast<int>(a), {1, 3});
      result = queue_sound_command(kCodeSequenceVolumeA, a);
      break;
    case kCodeVolumeB:
      g_sound_config.volume_b = static_cast<std::int32_t>(a);
      reapply_stream_levels(12, static_cast<int>(a), {1, 3});
      result = queue_sound_command(kCodeSequenceVolumeB, a);
      break;
    // The caller's arguments are dropped; the driver gets 15, 0, 0 whatever was passed.
    case kCodeStopAllForced: result = queue_sound_command(kCodeStopAllForced, 15, 0, 0); break;
    case kCodeDuckDown: set_duck(kAttractStream, -1, 60, 127, 50); return 0;
    case kCodeDuckUp: set_duck(kAttractStream, 1, 60, 127, 2); return 0;
    case kCodeStreamParameters:
      send_stream_parameter(0, 50);
      send_stream_parameter(1, 50);
      return 0;
    case kCodeDuckReset: reset_duck(); return 0;
    case kCodePause:
      pause_streams(1);
      result = queue_sound_command(code, a, b, c);
      break;
    case kCodeResume:
      pause_streams(0);
      result = queue_sound_command(code, a, b, c);
      break;
    case kCodeEndPlay:
      for (int ch = 0; ch < kStreamChannelCount; ++ch)
        if (stream_channel_busy(ch)) stop_stream_channel(ch);
      stream_sequencer_command(0, 13, 0, 0, 0, 0);
      // The held sounds must be stopped before the list is cleared, since the list is the only
      // record of what to stop. Stops for driver sounds enter queue C ahead of this code: with
      // three of them and an empty queue, the end-play command runs on the fourth tick.
      stop_held_sounds();
      clear_held_ids();
      pause_streams(0);
      result = queue_sound_command(code, a, b, c);
      break;
    case kCodeMono:
    case kCodeStereo:
      set_stream_output_mode(code == kCodeMono ? 1 : 0);
      result = queue_sound_command(code, a, b, c);
      break;
    case kCodeStopSequences:
      stop_held_sounds();
      clear_held_ids();
      for (SoundId id : kStreamsStoppedBy5) stop_sound(id, kDefaultStopFade);
      stream_sequencer_command(0, 13, 0, 0, 0, 0);
      // Goes straight to queue_sound_command under the other code, so the held-sound stop in the
      // kCodeStopTables case is not run a second time.
      result = queue_sound_command(kCodeStopTables, a, b, c);
      break;
    // Volume C goes to stream channels 0 and 2 directly. Although the code is on route 4, nothing
    // is queued for the driver.
    case kCodeVolumeC:
      g_sound_config.volume_c = static_cast<std::int32_t>(a);
      apply_channel_level_with(0, static_cast<int>(a));
      apply_channel_level_with(2, static_cast<int>(a));
      return 0;
    case kCodeMusicDuckDown:
      if (music_duck_allowed()) set_duck(kMusicStream, -1, 40, 127, 50);
      return 0;
    case kCodeMusicDuckUp:
      if (music_duck_allowed()) set_duck(kMusicStream, 1, 40, 127, 1);
      return 0;
    case kCodeStopTables:
      stop_held_sounds();
      clear_held_ids();
      result = queue_sound_command(code, a, b, c);
      break;
    default:
      // This range is swallowed: no queue entry, no driver call, and last_result stays as it was.
      if (code >= 0x8200000F && code <= 0x82000017) return 0;
      result = queue_sound_command(code, a, b, c);
      break;
  }
  g_commands.last_result = result;
  return result;
}

// The meaning of the result depends on the route: 0 for route 0 and ignored routes, the driver's
// answer for route 1, and 1 or 0 for queued or refused on routes 2 to 4.
std::uint32_t queue_sound_command(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  SoundLock lock(sound_lock());
  switch (sound_route(code)) {
    case 0: execute_sound_command(code, a, b, c); return 0;
    case 1: return execute_sound_query(code, a, b, c);
    case 2:
    case 3:
    case 4: return static_cast<std::uint32_t>(push_sound_command(code, a, b, c));
    default: return 0;
  }
}

int push_sound_command(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  int index = command_queue_index(code);
  if (index < 0 || index > 2) return 0;
  SoundLock lock(sound_lock());
  SoundCommandQueue& q = g_sound_queues.queue[index];
  // Length counts entries since the queue was last read to its end, not those still waiting,
  // because slots already read are not reused before that. A full queue drops the new command and
  // keeps the old ones.
  if (q.length >= kSoundQueueEntries) {
    q.high_water = -1;
    return 0;
  }
  q.entries[q.length] = SoundCommandEntry{code, a, b, c};
  ++q.length;
  if (q.high_water < q.length) q.high_water = q.length;
  return 1;
}

void drain_sound_commands() {
  SoundLock lock(sound_lock());
  SoundCommandQueue& qa = g_sound_queues.queue[0];
  while (qa.per_tick < kQueueAPerTick && qa.read < qa.length) {
    // The entry is copied and the read position advanced before the command runs, so a hook that
    // pushes during the call finds the queue consistent.
    SoundCommandEntry e = qa.entries[qa.read++];
    execute_sound_command(e.code, e.a, e.b, e.c);
    ++qa.per_tick;
  }
  // Indexes go back to 0 only once everything is read. With 10 entries in queue A, the first tick
  // runs 8 and leaves read at 8; the second runs the other 2 and rewinds.
  if (qa.read >= qa.length) qa.length = qa.read = 0;
  qa.per_tick = 0;
  SoundCommandQueue& qc = g_sound_queues.queue[2];
  if (qc.read < qc.length) {
    SoundCommandEntry e = qc.entries[qc.read++];
    execute_sound_command(e.code, e.a, e.b, e.c);
  }
  if (qc.read >= qc.length) qc.length = qc.read = 0;
}

namespace {
// The hook sees the command first, and a nonzero handled flag ends it with result 0. Otherwise the
// driver gets five words: the code with bit 21 set, the plain code and the three arguments, so
// 0x82000008 leads with 0x82200008.
std::uint32_t submit_one(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c, bool* handled_out) {
  std::int32_t handled = 0;
  if (g_sound_config.hook) g_sound_config.hook(code, a, b, c, &handled);
  *handled_out = handled != 0;
  if (handled) return 0;
  std::uint32_t packet[5] = {code | (1u << 21), code, a, b, c};
  return sound_driver_submit(packet, 5);
}
}  // namespace

void execute_sound_command(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  SoundLock lock(sound_lock());
  bool handled = false;
  submit_one(code, a, b, c, &handled);
}

std::uint32_t execute_sound_query(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  SoundLock lock(sound_lock());
  bool handled = false;
  return submit_one(code, a, b, c, &handled);
}

// A nonzero argument leaves the queues untouched, yet the result is 1 either way.
int reset_sound_queues(int argument) {
  if (argument != 0) return 1;
  SoundLock lock(sound_lock());
  g_sound_queues = SoundQueues{};
  return 1;
}

std::uint32_t last_sound_result() { return g_commands.last_result; }

// The id leaves the held list first, whatever its kind. Driver sounds are then stopped through
// queue C, where the fade is not passed on; only stream kinds 10 to 15 use it, with zero or less
// meaning 8 frames.
void stop_sound(SoundId id, int fade) {
  SoundLock lock(sound_lock());
  for (SoundId& held : g_sound_config.held)
    if (held == id) held = 0;
  if (fade <= 0) fade = kDefaultStopFade;
  int kind = sound_kind(id);
  if (sound_kind_driver(kind)) {
    send_sound_command(kCodeStopSound, id, 0, 0);
  } else if (kind >= 10 && kind <= 15) {
    StreamRequest r;
    r.channel = sound_slot(id);
    r.mode = kind;
    r.fade_kind = -2;
    r.fade_frames = fade;
    request_stream(r);
  }
}

// Not a pure query: a sound of a held kind is also entered in the held list, once, in the first
// free slot. When all 32 slots are taken the id goes unrecorded, but the result is the same: 2 for
// a stream, 1 for other kinds, 0 for none.
int sound_kind_for_call(SoundId id) {
  int kind = sound_kind(id);
  if (id == 0 || kind == 0) return 0;
  if (sound_kind_held(kind)) {
    SoundLock lock(sound_lock());
    bool present = false;
    for (SoundId held : g_sound_config.held)
      if (held == id) present = true;
    if (!present)
      for (SoundId& held : g_sound_config.held)
        if (held == 0) {
          held = id;
          break;
        }
  }
  return sound_kind_stream(kind) ? 2 : 1;
}

// Unlike sound_kind_for_call this leaves the held list alone, and it gives 0 for a kind that is
// neither driver nor stream.
int sound_kind_for_stop(SoundId id) {
  if (id == 0) return 0;
  int kind = sound_kind(id);
  if (sound_kind_driver(kind)) return 1;
  if (sound_kind_stream(kind)) return 2;
  return 0;
}

void stop_held_sounds() {
  SoundLock lock(sound_lock());
  for (int i = 0; i < kHeldIds; ++i) {
    // Taken as a copy, because stop_sound zeroes the slot while it runs.
    SoundId id = g_sound_config.held[i];
    if (id != 0 && sound_kind_held(sound_kind(id))) stop_sound(id, 30);
  }
}

void clear_held_ids() {
  SoundLock lock(sound_lock());
  std::memset(g_sound_config.held, 0, sizeof g_sound_config.held);
}

SoundId held_sound_id(int index) { return index >= 0 && index < kHeldIds ? g_sound_config.held[index] : 0; }
void set_held_sound_id(int index, SoundId id) {
  SoundLock lock(sound_lock());
  if (index >= 0 && index < kHeldIds) g_sound_config.held[index] = id;
}

// The level is capped at 15 and then scaled with integer division, so 15 at 50 percent is sent as
// 7.
void set_volume_by_type(int type, int v) {
  if (v > 15) v = 15;
  switch (type) {
    case 0: send_sound_command(0x2200000C, static_cast<std::uint32_t>(v * g_sound_config.percent_a / 100)); break;
    case 1: send_sound_command(0x2200000D, static_cast<std::uint32_t>(v * g_sound_config.percent_b / 100)); break;
    case 2: send_sound_command(0x8200000E, static_cast<std::uint32_t>(v * g_sound_config.percent_c / 100)); break;
    default: break;
  }
}

void set_group_level(int group, int level) {
  if (level > 127) level = 127;
  send_sound_command(0x22000009, static_cast<std::uint32_t>(group * 256 + level));
}

// Packs four values into one word, a byte each and unmasked, so each must fit 0 to 255: 1, 2, 3, 4
// becomes 0x01020304.
void setup_sound_group(int during_pause, int group, int first, int last) {
  send_sound_command(0x22000031, static_cast<std::uint32_t>(during_pause) << 24 | static_cast<std::uint32_t>(group) << 16 |
                                     static_cast<std::uint32_t>(first) << 8 | static_cast<std::uint32_t>(last));
}

void set_voice_count(int n) { send_sound_command(0x22000032, static_cast<std::uint32_t>(n + 1)); }

// Packed in reverse order of the parameters: table 1, block 2, bank 3, tones 4 becomes 0x04030201.
void set_sound_table_map(int table, int block, int bank, int tones) {
  send_sound_command(0x2200002C, static_cast<std::uint32_t>(tones) << 24 | static_cast<std::uint32_t>(bank) << 16 |
                                     static_cast<std::uint32_t>(block) << 8 | static_cast<std::uint32_t>(table));
}

void set_timing_mode(int mode) { send_sound_command(0x22000108, static_cast<std::uint32_t>(mode)); }
void reserve_sequence_slot(int slot, int on) {
  send_sound_command(0x2200010E, static_cast<std::uint32_t>(slot), static_cast<std::uint32_t>(on));
}
void send_stream_parameter(int channel, int value) {
  send_sound_command(0x22000039, static_cast<std::uint32_t>(channel), static_cast<std::uint32_t>(value));
}

int sound_rate() { return g_sound_config.rate; }
void set_sound_rate(int rate) { g_sound_config.rate = rate; }
int sound_volume_a() { return g_sound_config.volume_a; }
int sound_volume_b() { return g_sound_config.volume_b; }
int sound_volume_c() { return g_sound_config.volume_c; }
// Only stores the clamped percentage; it is heard from the next set_volume_by_type call for type
// 2.
void set_percentage_c(int percent) { g_sound_config.percent_c = percent < 0 ? 0 : percent > 100 ? 100 : percent; }

// ---- SoundEventState ----

SoundEventState& sound_state() { return g_sound_event; }

// Does nothing while a state is active, so a repeated start keeps the running handlers. The lists
// point into the record itself, so it must not be copied elsewhere.
void start_sound_event_state(const SoundEventCallbacks& callbacks) {
  SoundEventState& s = g_sound_event;
  if (s.active) return;
  s = SoundEventState{};
  s.active = 1;
  s.callbacks = callbacks;
  s.handlers = &s.handler_sentinel;
  // An empty handler list is a sentinel linked to itself both ways.
  s.handler_sentinel.next = s.handler_sentinel.previous = &s.handler_sentinel;
  s.free_nodes = &s.free_sentinel;
  SoundEventNode* last = &s.free_sentinel;
  // Chains all 46 nodes through next alone and closes the chain at the free sentinel; previous
  // stays null on free nodes.
  for (SoundEventNode& node : s.nodes) {
    last->next = &node;
    last = &node;
  }
  last->next = &s.free_sentinel;
  // Called last, so the callback finds both lists ready.
  if (s.callbacks.start) s.callbacks.start();
}

// Must follow start_sound_event_state, which clears the whole record and this handler with it.
void set_sound_event_tick(SoundEventGate fn) {
  g_sound_event.tick_handler = fn;
  g_sound_event.tick_handler_set = 1;
}

// Ends the state without the stop callback. The callbacks and lists stay in place until the next
// start.
void reset_sound_event_state() { g_sound_event.active = 0; }

void sound_event_frame() {
  if (g_sound_event.callbacks.frame) g_sound_event.callbacks.frame();
}

void sound_event_step() {
  if (g_sound_event.callbacks.step) g_sound_event.callbacks.step();
}

void stop_sound_events() {
  if (!g_sound_event.active) return;
  // Cleared before the callback, so a stop requested from inside it returns at once.
  g_sound_event.active = 0;
  if (g_sound_event.callbacks.stop) g_sound_event.callbacks.stop();
}

std::uint8_t sound_event_byte(int n) { return n >= 0 && n < kSoundEventBytes ? g_sound_event.bytes[n] : 0; }

// ---- cue tables ----

void set_referee_cue_table(const SoundCueHandler* handlers) {
  for (int i = 0; i < kRefereeCues; ++i) g_commands.referee[i] = handlers ? handlers[i] : nullptr;
  g_commands.referee_set = 1;
}

void play_referee_cue(int n) {
  // Callers pass 0-6; anything else is refused rather than read past the table.
  if (n < 0 || n >= kRefereeCues) return;
  // The cue number is passed on, so one handler can serve several cues; an empty entry is silent.
  if (g_commands.referee[n]) g_commands.referee[n](n);
}

void set_match_cue_table(const SoundCueHandler* handlers) {
  for (int i = 0; i < kMatchCues; ++i) g_commands.match[i] = handlers ? handlers[i] : nullptr;
}

void play_match_sound_cue(int n) {
  if (n < 0 || n >= kMatchCues) return;
  if (g_commands.match[n]) g_commands.match[n](n);
}

void reset_sound_command_layer() {
  SoundLock lock(sound_lock());
  g_sound_queues = SoundQueues{};
  g_sound_config = SoundConfig{};
  g_commands = CommandLayerState{};
  g_sound_event = SoundEventState{};
}

// Sound requests. SD_call passes an id through remap_sound_id (menu sounds
// cut their previous press; two crowd families sound on every second call;
// the two pass sounds rotate through a 16-step pattern; the menu music picks
// a variant never equal to the last), silences eight crowd ids, and sends it
// on: streams to play_stream_on_channel, everything else to the command
// layer. Sound tick A (update_game_sound) runs every 16 ms on thread A.
#include "sound/sound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "core/system_values.h"
#include "core/memory_area.h"
#include "sound/crowd_view.h"
#include "sound/sound_banks.h"
#include "sound/sound_commands.h"
#include "sound/sound_driver.h"
#include "sound/sound_output.h"
#include "sound/stream_channels.h"
#include "sound/stream_sequencer.h"

// Turns sound ids into commands and stream requests, and moves fades, repeated stops and the
// note-trigger load forward on a regular tick. The shared state is this record, guarded by
// sound_lock; locked functions call others that lock again, so one thread must be able to take the
// lock more than once. init_game_sound has to run first, since it sets up the pool, groups and
// channels. The note-trigger load passes between two sides: the tick asks for it,
// serve_sound_loads posts the request, the completion handler notes the size, and a later tick
// applies the file.
GameSoundState g_game_sound;

namespace {

constexpr SoundId kEndPlay = 0x82000002;
constexpr SoundId kStopSequences = 0x82000005;
constexpr SoundId kStopTables = 0x82000117;
constexpr SoundId kMusicStream1 = 0x9A08852C;
constexpr SoundId kMusicStream3 = 0x96008D2F;
constexpr int kEndPlayFade = 10;
constexpr SoundId kSilencedCrowd[] = {0x8E09803A, 0x8E0A003B, 0x8E11806C, 0x8E12006D,
                                      0x8E15809E, 0x8E16009F, 0x8C1980D0, 0x8C1A00D1};
constexpr SoundId kEverySecondA[] = {0x8C08005C, 0x8C10008E, 0x8C1400C0};
constexpr SoundId kEverySecondB[] = {0x8C08005F, 0x8C100091, 0x8C1400C3};
constexpr SoundId kPass1 = 0x8C0700F8;
constexpr SoundId kPass2 = 0x8C0700F9;
constexpr SoundId kPass1Variants[2] = {0x8C070014, 0x8C070015};
constexpr SoundId kPass2Variants[2] = {0x8C070016, 0x8C07001D};
// Holds eight of each value and never more than two alike in a row, also across the wrap, so both
// variants come up equally often without an obvious alternation.
constexpr int kPassPattern[16] = {0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 1};
constexpr SoundId kMenuMusic = 0x9A080400;
constexpr SoundId kMenuMusicVariants[3] = {0x9A080401, 0x9A080402, 0x9A080403};
// For these ids add_repeat_stop queues nothing, so SD_stop stops them once only.
constexpr SoundId kNotRepeated[] = {0x84087833, 0x86107865, 0x86147897, 0x861878C9};
constexpr int kGroupFadeGroups[] = {0, 2, 3, 4};
constexpr FileId kCommonSound = 0;  // partition of the common sound archive
constexpr std::uint32_t kNoteTriggerKey = 0x22000109;
constexpr std::uint32_t kNoteTriggerParameters = 0x2200010A;
constexpr std::uint32_t kNoteTriggerId = 0x22000110;
constexpr int kMaxTriggers = 8;
constexpr int kMaxTriggerIds = 16;
// A trigger is 8 bytes of settings followed by 16 ids of 4 bytes: 8 + 16 * 4 = 72.
constexpr std::uint32_t kTriggerBytes = 72;

struct StreamVolumeEntry {
  FileId file;
  int volume;
  const char* name;
};
// One placeholder entry per table: no stream has a volume of its own.
constexpr StreamVolumeEntry kLanguageVolumes[9][1] = {
    {{0, 128, "dummy.adx"}}, {{0, 128, "dummy.adx"}}, {{0, 128, "dummy.adx"}},
    {{0, 128, "dummy.adx"}}, {{0, 128, "dummy.adx"}}, {{0, 128, "dummy.adx"}},
    {{0, 128, "dummy.adx"}}, {{0, 128, "dummy.adx"}}, {{0, 128, "dummy.adx"}}};
constexpr StreamVolumeEntry kGeneralVolumes[1] = {{0, 128, "dummy.adx"}};

bool in_list(SoundId id, const auto& list) {
  for (SoundId x : list)
    if (x == id) return true;
  return false;
}

// Gives 0, which stands for no sound, on the first call and the id on the second. The ids of a
// family share one counter, so two different ids in a row also make a pair.
SoundId every_second(SoundId id, int family) {
  int& counter = g_game_sound.every_second[family];
  if (++counter < 2) return 0;
  counter = 0;
  return id;
}

// The position moves before it is used: from 0 the next call reads entry 1, which is 1, and
// returns the second variant. After entry 15 it wraps to 0.
SoundId rotate(int which, const SoundId (&variants)[2]) {
  int& position = g_game_sound.rotation[which];
  position = position >= 15 ? 0 : position + 1;
  return variants[kPassPattern[position]];
}

// Only notes the result; the tick does the applying. A size of 0 means the read failed, and loaded
// is set even then, or the tick would stay in state 2 and no further load could start.
void setup_file_loaded(LoadCompletionRecord* record) {
  SoundLock lock(sound_lock());
  g_game_sound.setup_size = record->words[kCompletionSizeWord];
  if (g_game_sound.setup_size == 0)
    std::fprintf(stderr, "sound: the note-trigger file %u could not be read; no note triggers\n",
                 g_game_sound.setup_file);
  g_game_sound.setup_loaded = 1;
}

// The note-trigger file is checked whole before any record is applied.
bool note_trigger_file_valid(const std::uint8_t* p, std::uint32_t size) {
  // Comes first because the loop below reads every record without checking the size again.
  if (size < kNoteTriggerBytes) return false;
  for (int r = 0; r < kNoteTriggerRecords; ++r) {
    const std::uint8_t* rec = p + r * kNoteTriggerRecordBytes;
    int triggers = rec[4];
    if (triggers > kMaxTriggers) return false;
    for (int t = 0; t < triggers; ++t) {
      // Triggers start 8 bytes into the record, and their first byte is the number of ids. A
      // single count outside 1 to 16 rejects the whole file.
      int ids = rec[8 + t * kTriggerBytes];
      if (ids < 1 || ids > kMaxTriggerIds) return false;
    }
  }
  return true;
}

}  // namespace

// Works on the id that remap_sound_id returns, so the tests below see the variant and not the id
// the caller gave. An id whose kind is neither 1 nor 2 is dropped.
void SD_call(SoundId id) {
  id = remap_sound_id(id);
  SoundLock lock(sound_lock());
  if (id == kEndPlay) {
    // Only a channel whose mark is set is faded out. The id still goes on to the dispatch below
    // after this.
    if (g_game_sound.marks[1]) {
      g_game_sound.marks[1] = 0;
      stop_sound(kMusicStream1, kEndPlayFade);
    }
    if (g_game_sound.marks[3]) {
      g_game_sound.marks[3] = 0;
      stop_sound(kMusicStream3, kEndPlayFade);
    }
  } else if (id == kStopSequences) {
    // Here the marks are dropped without a stop from this function; the id itself is still passed
    // on below.
    g_game_sound.marks[1] = 0;
    g_game_sound.marks[3] = 0;
  }
  if (in_list(id, kSilencedCrowd)) return;
  switch (sound_kind_for_call(id)) {
    case 2: start_stream_sound(id, 0); break;
    case 1: send_sound_command(id, 0, 0, 0); break;
    default: break;
  }
}

// At most one rule applies to an id, and an id that fits none comes back unchanged. The rules for
// pairs, rotation and menu music keep state, so each call counts as a press: calling this just to
// look up an id would shift the next sound.
SoundId remap_sound_id(SoundId id) {
  SoundLock lock(sound_lock());
  if (id == 0x84008401 || id == 0x84028400 || (id >= 0x8C008004 && id <= 0x8C008007)) {
    stop_sound(id, kDefaultStopFade);
    return id;
  }
  if (in_list(id, kEverySecondA)) return every_second(id, 0);
  if (in_list(id, kEverySecondB)) return every_second(id, 1);
  if (id == kPass1) return rotate(0, kPass1Variants);
  if (id == kPass2) return rotate(1, kPass2Variants);
  if (id == kMenuMusic && g_game_sound.music_variants == 1) {
    // The first request after init plays the plain menu music; variants are drawn from the second
    // on.
    if (!g_game_sound.first_call) {
      g_game_sound.first_call = 1;
      return id;
    }
    int v = std::rand() % 3;
    // Steps past the last variant: with 2 last and 2 drawn, v becomes 0 and the loop ends. The
    // starting value -1 matches no draw, so the first one stands.
    for (int steps = 0; steps < 3 && v == g_game_sound.last_variant; ++steps) v = (v + 1) % 3;
    g_game_sound.last_variant = v;
    return kMenuMusicVariants[v];
  }
  return id;
}

// A command sound is stopped now and again some ticks later by run_repeat_stops. A stream is
// stopped once, and only if its channel is marked.
void SD_stop(SoundId id) {
  SoundLock lock(sound_lock());
  switch (sound_kind_for_stop(id)) {
    case 1:
      stop_sound(id, kDefaultStopFade);
      add_repeat_stop(id);
      break;
    case 2: stop_stream_for_id(id); break;
    default: break;
  }
}

// Takes the first free entry. With the list full the repeat is dropped, and the stop SD_stop has
// already sent stands alone. The same id may hold several entries, as nothing looks for
// duplicates.
void add_repeat_stop(SoundId id) {
  if (in_list(id, kNotRepeated)) return;
  SoundLock lock(sound_lock());
  RepeatStopList& list = g_game_sound.repeat_stops;
  for (int i = 0; i < kRepeatStops; ++i) {
    RepeatStopEntry& e = list.entries[i];
    if (e.used) continue;
    e = RepeatStopEntry{id, 0, 1};
    // Stores the highest entry used plus one; freeing entries does not lower it.
    if (i + 1 > list.high_water) list.high_water = i + 1;
    return;
  }
}

void run_repeat_stops() {
  SoundLock lock(sound_lock());
  for (RepeatStopEntry& e : g_game_sound.repeat_stops.entries) {
    if (!e.used) continue;
    // Ticks go 1, 2, 3, 4, so the second stop is sent on the fourth tick, about 64 ms after the
    // first at 16 ms a tick. The entry is then freed, which limits it to one repeat.
    if (++e.ticks > 3) {
      stop_sound(e.id, kDefaultStopFade);
      e = RepeatStopEntry{};
    }
  }
}

void stop_stream_for_id(SoundId id) {
  int group = sound_group(id);
  int fade = group == 0 ? 7 : group == 2 ? 60 : 30;
  stop_sound_in_slot(id, fade);
}

// Stops a stream only if its channel is marked as taken, and clears the mark first, so a repeated
// stop does nothing. While the stream still fades the channel stays busy, and
// play_stream_on_channel refuses a new one until it is idle.
void stop_sound_in_slot(SoundId id, int fade) {
  int ch = sound_slot(id);
  if (ch >= kStreamChannelCount) return;
  SoundLock lock(sound_lock());
  if (!g_game_sound.marks[ch]) return;
  g_game_sound.marks[ch] = 0;
  stop_sound(id, fade);
}

int sound_slot_busy(int channel) { return stream_channel_busy(channel) ? 1 : 0; }
int sound_slot_idle(SoundId id) { return sound_slot_busy(sound_slot(id)) ? 0 : 1; }
int stream_channel_1_busy() { return sound_slot_busy(1); }

// Returns -1 when the request is refused and 0 otherwise. An unmarked channel must be idle, and is
// then marked as taken; a marked one accepts a new stream only at status 5. The mark outlasts the
// stream, until a stop clears it.
int play_stream_on_channel(FileId file, int channel, int mode, int fade_in) {
  if (channel < 0 || channel >= kStreamChannelCount) return -1;
  SoundLock lock(sound_lock());
  if (g_game_sound.marks[channel] != 1) {
    if (stream_channel_busy(channel)) return -1;
    g_game_sound.marks[channel] = 1;
  } else if (stream_status(channel) != 5) {
    return -1;
  }
  // Files 3 to 6 are the highlight music, which match_sound.cpp plays through the stream port. The
  // stop goes out before the stream is requested.
  if (file_id_partition(file) == kCommonSound && file_id_index(file) >= 3 && file_id_index(file) <= 6)
    SD_call(kStopTables);
  int volume;
  if (mode == 0 || mode == 1 || mode == 3)
    volume = stream_volume_for_language(file);
  else if (mode == 2)
    volume = stream_volume_general(file);
  else
    return 0;
  StreamRequest r;
  r.channel = channel;
  r.mode = mode;
  r.target = volume;
  r.source = 1;
  // With no fade-in length the kind is 0, so the request asks for no fade.
  r.fade_kind = fade_in > 0 ? 2 : 0;
  r.fade_frames = fade_in;
  r.partition = file_id_partition(file);
  r.file = file_id_index(file);
  request_stream(r);
  return 0;
}

// The id alone decides everything: its number gives the file, its slot the channel, and kinds 10
// and 11 give mode 0 where others give mode 1.
void start_stream_sound(SoundId id, int) {
  int kind = sound_kind(id);
  play_stream_on_channel(stream_file_id(sound_number(id)), sound_slot(id), kind == 10 || kind == 11 ? 0 : 1, 0);
}

// Numbers 0 to 21 map to files 10 to 31, 22 to 28 to files 3 to 9, and 29 to 32 to files 32 to 35.
// Number 25, for example, gives 3 + 25 - 22 = 6. Number 36 shares file 10 with number 0; numbers
// out of range get the default file.
FileId stream_file_id(int number) {
  if (number < 0 || number >= kStreamNumbers) return kDefaultStreamFile;
  if (number <= 21) return make_file_id(0, 10 + number);
  if (number <= 28) return make_file_id(0, 3 + number - 22);
  if (number <= 32) return make_file_id(0, 32 + number - 29);
  switch (number) {
    case 33: return make_file_id(0, 1);
    case 34: return make_file_id(0, 2);
    case 35: return make_file_id(0, 0);
    case 36: return make_file_id(0, 10);
    default: return kDefaultStreamFile;
  }
}

// A volume of 128 in a language table means no setting, so such an entry is passed over even when
// the file matches. That case, and a language of 9 or more, falls back to the general table.
int stream_volume_for_language(FileId file) {
  std::uint32_t language = get_system_value(0);
  if (language < 9)
    for (const StreamVolumeEntry& e : kLanguageVolumes[language])
      if (e.file == file && e.volume != 128) return e.volume;
  return stream_volume_general(file);
}

int stream_volume_general(FileId file) {
  for (const StreamVolumeEntry& e : kGeneralVolumes)
    if (e.file == file) return e.volume;
  return 127;
}

int request_stream_sequencer(int row, int command, int a, int b, int c, int d, int) {
  return stream_sequencer_command(row, command, a, b, c, d);
}

std::uint32_t sound_query(std::uint32_t code, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  return send_sound_command(code, a, b, c);
}

void apply_stream_volume_option(int v) { set_volume_by_type(2, v); }
// Scales the option so that 15 becomes 12. The division drops the fraction: 7 gives 84 / 15 = 5.
void apply_bus_volume_option_a(int v) { set_volume_by_type(0, v * 12 / 15); }
void apply_bus_volume_option_b(int v) { set_volume_by_type(1, v); }

void reset_stream_volume_scale(int) {
  g_sound_config.percent_c = 100;
  set_volume_by_type(2, g_sound_config.volume_c);
}

// Value 1 fades down, any other value fades up. Only the direction is set here, so a fade turned
// round halfway goes on from the level it has reached.
void start_group_fade(int direction) {
  SoundLock lock(sound_lock());
  g_game_sound.group_direction = direction == 1 ? -1 : 1;
}

// Moves the level by 2 a tick. From 127 down it reaches 1 and is then held at 0, which takes 64
// ticks, about one second; the way up from 0 takes 64 as well, with 128 held at 127.
void run_group_fade() {
  SoundLock lock(sound_lock());
  GameSoundState& g = g_game_sound;
  if (g.group_direction == 0) return;
  if (g.group_direction < 0) {
    g.group_level -= 2;
    if (g.group_level <= 0) {
      g.group_level = 0;
      g.group_direction = 0;
    }
  } else {
    g.group_level += 2;
    if (g.group_level >= 127) {
      g.group_level = 127;
      g.group_direction = 0;
    }
  }
  // Runs also on the tick that ends the fade, so the groups get the final 0 or 127. Groups outside
  // this list keep their level.
  for (int group : kGroupFadeGroups) set_group_level(group, g.group_level);
}

// Any set other than 100 is ignored, so choosing the menu or match sets only changes what
// match_sound.cpp remembers.
void start_sound_bank_load(int set) {
  if (set == 100) begin_sound_bank_load();
}

void set_bank_set_item(int, int, void*) {
  // Set 100 holds no items in this system: nothing is stored.
}

// One load at a time: a request made while another is under way is dropped, and the caller is not
// told.
void start_setup_file_load(FileId file) {
  SoundLock lock(sound_lock());
  if (g_game_sound.setup_state != 0) return;
  g_game_sound.setup_file = file;
  g_game_sound.setup_loaded = 0;
  g_game_sound.setup_state = 1;
}

// Serves the loads itself, so a caller that polls this also posts the request. State 0 means
// nothing is under way; it does not tell success from failure.
int setup_file_load_state() {
  serve_sound_loads();
  return g_game_sound.setup_state;
}

void apply_sound_setup_file() {
  SoundLock lock(sound_lock());
  GameSoundState& g = g_game_sound;
  const std::uint8_t* p = nullptr;
  if (g.setup_buffer && g.setup_size >= kNoteTriggerBytes)
    p = static_cast<const std::uint8_t*>(arena_ptr(g.setup_buffer, kNoteTriggerBytes));
  if (!p || !note_trigger_file_valid(p, g.setup_size)) {
    if (g.setup_size) std::fprintf(stderr, "sound: the note-trigger file is malformed; no note triggers\n");
    return;
  }
  // The record count is set by the tick just before this call; the smaller of the two numbers
  // keeps the loop inside the checked data.
  int records = g.record_count < kNoteTriggerRecords ? g.record_count : kNoteTriggerRecords;
  for (int r = 0; r < records; ++r) {
    const std::uint8_t* rec = p + r * kNoteTriggerRecordBytes;
    int triggers = rec[4];
    send_sound_command(kNoteTriggerKey, plat::load_u32_le(rec), static_cast<std::uint32_t>(triggers),
                       static_cast<std::uint32_t>(r));
    for (int t = 0; t < triggers; ++t) {
      const std::uint8_t* tr = rec + 8 + t * kTriggerBytes;
      int ids = tr[0];
      int probability = tr[1] > 100 ? 100 : tr[1];
      int program = tr[2] > 15 ? 15 : tr[2];
      int note = tr[3] > 127 ? 127 : tr[3];
      int base = tr[4];
      // The byte is signed: 0xFF reads as -1 and becomes 0, while anything above 12 becomes 12.
      int range = static_cast<std::int8_t>(tr[5]);
      range = range < 0 ? 0 : range > 12 ? 12 : range;
      int volume_variation = tr[6] > 100 ? 100 : tr[6];
      int pan_variation = tr[7] > 100 ? 100 : tr[7];
      // Packs four settings into one word, a byte each from the lowest up. Two ids, probability
      // 100, program 3 and note 60 give 0x3C036402. The limits above keep each value in its own
      // byte.
      std::uint32_t a = static_cast<std::uint32_t>(ids | probability << 8 | program << 16 | note << 24);
      std::uint32_t b = static_cast<std::uint32_t>(base | range << 8 | volume_variation << 16 | pan_variation << 24);
      // Triggers are numbered through all records, eight places to each: trigger 3 of record 2 is
      // 2 * 8 + 3 = 19, even if earlier records use fewer.
      send_sound_command(kNoteTriggerParameters, a, b, static_cast<std::uint32_t>(r * kMaxTriggers + t));
      for (int i = 0; i < ids; ++i)
        send_sound_command(kNoteTriggerId, plat::load_u32_le(tr + 8 + i * 4), static_cast<std::uint32_t>(r),
                           static_cast<std::uint32_t>(t * kMaxTriggerIds + i));
    }
  }
}

void apply_sound_rate() { g_sound_config.rate = get_rate_mode() == 1 ? 50 : 60; }

// Can run again: the pool is allocated only once and kept, while marks, repeat stops, group levels
// and the menu music choice go back to their start.
void init_game_sound() {
  SoundLock lock(sound_lock());
  GameSoundState& g = g_game_sound;
  for (std::int32_t& mark : g.marks) mark = 0;
  g.group_level = 127;
  g.group_direction = 0;
  int rate = get_rate_mode() == 1 ? 50 : 60;
  if (!g.pool_block) {
    void* pool = heap_malloc(kSoundPoolBytes);
    g.pool_block = pool ? arena_addr(pool) : 0;
  }
  // Moves to the next multiple of 64, and always forward: 0x1000 and 0x1010 both become 0x1040. Up
  // to 64 bytes at the front are lost, so loads must stay below the full pool size. If the
  // allocation failed, 0 is kept.
  std::uint32_t aligned = g.pool_block ? (g.pool_block + 64) & ~63u : 0;
  SoundConfig config;
  config.rate = rate;
  config.hook = default_command_hook;
  config.pool = aligned;
  config.stream_source_mode = 5;
  install_sound_config(config);
  // The note-trigger file is read into the same memory that the sound configuration receives as
  // its pool.
  g.setup_buffer = aligned;
  g.setup_state = 0;
  g.first_call = 0;
  g.last_variant = -1;
  g.music_variants = 1;
  g.repeat_stops = RepeatStopList{};
  reset_sound_queues(0);
  static constexpr int kTableMap[8][3] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 2, 2},
                                          {4, 1, 1}, {5, 1, 1}, {6, 1, 1}, {7, 1, 1}};
  for (int t = 0; t < 8; ++t) set_sound_table_map(t, kTableMap[t][0], kTableMap[t][1], kTableMap[t][2]);
  set_voice_count(48);
  static constexpr int kGroups[7][4] = {{0, 0, 0, 39}, {0, 2, 40, 40}, {0, 3, 47, 47}, {0, 4, 47, 47},
                                        {1, 1, 44, 47}, {1, 5, 42, 43}, {0, 6, 41, 41}};
  for (const auto& grp : kGroups) setup_sound_group(grp[0], grp[1], grp[2], grp[3]);
  // Matches the group_level of 127 set above, so the first fade starts from what the groups really
  // have.
  for (int group = 0; group < kSoundGroups; ++group) set_group_level(group, 127);
  init_stream_sequencer();
  init_stream_channels();
  for (int type = 0; type < 3; ++type) set_volume_by_type(type, 15);
  stream_sequencer_command(0, 15, 0, 0, 0, 0);
  send_stream_parameter(0, 50);
  send_stream_parameter(1, 50);
  set_timing_mode(1);
  for (int slot = 0; slot < 3; ++slot) reserve_sequence_slot(slot, 1);
}

// Holds the lock for the whole tick, so other threads see the state only between ticks. Commands
// queued since the last tick are taken before the stream, fade and repeat steps run.
void update_game_sound() {
  SoundLock lock(sound_lock());
  GameSoundState& g = g_game_sound;
  g.tick_counter = g.tick_counter >= kTickCounterLimit ? 0 : g.tick_counter + 1;
  drain_sound_commands();
  run_stream_stop_step();
  run_stream_channel_step();
  stream_sequencer_tick();
  run_duck_step();
  run_group_fade();
  run_repeat_stops();
  // The tick only raises a flag and leaves the file request to serve_sound_loads. State 2 then
  // lasts until the completion or a failure sets loaded.
  if (g.setup_state == 1) {
    g.setup_post_pending = 1;  // posted by the main thread (serve_sound_loads)
    g.setup_state = 2;
  } else if (g.setup_state == 2 && g.setup_loaded) {
    // Must be set before the apply call, which takes its number of records from here.
    g.record_count = kNoteTriggerRecords;
    apply_sound_setup_file();
    g.setup_loaded = 0;
    g.setup_state = 0;
  }
}

void sound_frame_hook() { serve_sound_loads(); }

std::uint32_t sound_tick_count() { return g_game_sound.tick_counter; }

// Does the part of loading that the tick leaves out. Phrase loads are served on each call, with or
// without a note-trigger file waiting.
void serve_sound_loads() {
  SoundLock lock(sound_lock());
  GameSoundState& g = g_game_sound;
  if (g.setup_post_pending) {
    void* buffer = g.setup_buffer ? arena_ptr(g.setup_buffer, kSoundPoolBytes - 128) : nullptr;
    std::uint32_t size = data_file_size(g.setup_file);
    // A missing pool or a file too large is reported as a finished load of size 0. The next tick
    // then applies nothing and returns to state 0, which frees the way for another request.
    if (!buffer || size > kSoundPoolBytes - 128) {
      std::fprintf(stderr, "sound: the note-trigger file %u cannot be loaded; no note triggers\n", g.setup_file);
      g.setup_size = 0;
      g.setup_loaded = 1;
      g.setup_post_pending = 0;
    } else {
      LoadOptions options;
      options.flags = kLoadRaw;
      options.data_buffer = buffer;
      // If the queue refuses the request the flag stays set, and the next call tries again.
      if (request_file_load(g.setup_file, setup_file_loaded, nullptr, 0, &options)) g.setup_post_pending = 0;
    }
  }
  serve_phrase_loads();
}

// Forgets the pool address as well, so the next init_game_sound allocates a new pool.
void reset_game_sound() {
  SoundLock lock(sound_lock());
  g_game_sound = GameSoundState{};
}

// Caps both levels at 3, then weighs the home level three times: home 1 and away 2 give entry 5,
// class 2, while home 2 and away 1 give entry 7, class 3. The highest index is 3 * 3 + 3 = 12, the
// last entry of the table.
int crowd_level_class() {
  static constexpr int kClassOf[13] = {0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3};
  const CrowdMatchView& v = crowd_view();
  int home = v.crowd_levels[0] > 3 ? 3 : v.crowd_levels[0];
  int away = v.crowd_levels[1] > 3 ? 3 : v.crowd_levels[1];
  return kClassOf[3 * home + away];
}

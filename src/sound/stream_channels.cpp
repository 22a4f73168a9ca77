// Stream channels. A request overwrites the channel record (under the sound
// lock); tick A then runs, in this order, the stop step (a fade-out that
// ended last tick stops its player), the channel step (a pending start
// starts the player, a fade moves its fine level, six fine units a level)
// and the duck step. Channels 4-7 keep records but have no player; requests
// for them are refused.
#include "sound/stream_channels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "filesys/middleware/archive_file.h"
#include "filesys/middleware/file_device.h"
#include "platform/audio_stream.h"
#include "core/memory_area.h"
#include "sound/sound.h"
#include "sound/sound_commands.h"
#include "sound/sound_output.h"
#include "sound/stream_sequencer.h"

// Drives a small set of platform audio streams from per-channel records. request_stream only
// writes a record; the per-tick steps later turn it into player calls, and a fading or ducked
// level goes through finish_level before it becomes an attenuation. Records, last applied levels
// and the duck all sit in this one global, which the steps and requests touch under the sound
// lock. Some functions that hold the lock call others that take it again, so it has to allow
// nesting on one thread. The adxt_ functions at the end resolve files and arena memory for the
// platform layer.
StreamChannelState g_stream_channels;

namespace {

constexpr std::int32_t kSectorLength = 2048;
constexpr std::uint32_t kDuckResetCode = 0x22000107;
// Each class covers its own value and the next one up, so 10 and 11 both scale with volume_a.
constexpr int kClassA = 10;
constexpr int kClassB = 12;
constexpr int kClassC = 14;

bool has_player(int ch) { return ch >= 0 && ch < kStreamChannelCount; }
int clamp_level(int level) { return std::clamp(level, 0, 127); }

// Option volumes count in fifteenths: level 100 with volume_a at 9 gives 900 / 15 = 60. A class
// outside the three pairs, such as the 0 of a cleared record, passes the level through.
int class_volume(int level_class, int level) {
  if (level_class == kClassA || level_class == kClassA + 1) return level * g_sound_config.volume_a / 15;
  if (level_class == kClassB || level_class == kClassB + 1) return level * g_sound_config.volume_b / 15;
  if (level_class == kClassC || level_class == kClassC + 1) return level * g_sound_config.volume_c / 15;
  return level;
}

// Steps 3-5 of the level: duck, stream percentage, curve.
void finish_level(int ch, int level) {
  // Each division truncates. Level 100 under a duck of 64 gives 6400 / 127 = 50, a stream
  // percentage of 80 makes that 40, and the curve turns 40 into -98.
  const DuckRecord& duck = g_stream_channels.duck;
  if (duck.id != 0 && sound_slot(duck.id) == ch) level = level * duck.level / 127;
  level = level * g_sound_config.stream_percent / 100;
  adxt_SetOutVol(ch, stream_volume_curve(level));
}

void start_player(int ch, StreamChannel& c) {
  switch (c.source) {
    case 1: adxt_StartAfs(ch, c.partition, c.file); break;
    case 2: adxt_StartFnameRange(ch, c.path, 0, 0xFFFFF); break;
    case 3: adxt_StartMem2(ch, c.memory, c.memory_size); break;
    default: break;
  }
}

}  // namespace

int stream_volume_curve(int level) {
  static const auto table = [] {
    std::array<std::int16_t, 128> t{};
    // Entry 0 is set by hand because the formula would stop at about -421. The others follow it,
    // cut toward zero: level 1 gives -361, level 63 gives -60 and level 127 gives 0.
    t[0] = -960;
    for (int i = 1; i < 128; ++i) t[i] = static_cast<std::int16_t>(std::trunc(200.0 * std::log10((i + 1) / 128.0)));
    return t;
  }();
  return table[static_cast<std::size_t>(std::clamp(level, 0, 127))];
}

void create_stream_handles() {
  SoundLock lock(sound_lock());
  for (int ch = 0; ch < kStreamChannelCount; ++ch) {
    plat::audio_stream_stop(ch);
    plat::audio_stream_set_volume(ch, 0);
  }
  g_stream_channels.handles_created = 1;
}

void destroy_stream_handles() {
  SoundLock lock(sound_lock());
  for (int ch = 0; ch < kStreamChannelCount; ++ch) plat::audio_stream_stop(ch);
  g_stream_channels.handles_created = 0;
}

void sound_shutdown() {
  for (int ch = 0; ch < kStreamChannelCount; ++ch) {
    adxt_Stop(ch);
    if (ch == 1) send_sound_command(kDuckResetCode);
  }
  // Stops the players a second time, now under the lock, and clears handles_created.
  destroy_stream_handles();
}

void request_stream(const StreamRequest& r) {
  // The bound is the record count, not the player count: a channel above the players still gets
  // its record written, and the channel step runs it without starting anything.
  if (r.channel < 0 || r.channel >= kStreamChannelRecords) return;
  SoundLock lock(sound_lock());
  StreamChannel& c = g_stream_channels.channels[r.channel];
  // Modes 0, 2 and 3 share class 10 and mode 1 becomes class 12. Other values are taken as the
  // class itself, which is how the sequencer's 14 gets through.
  c.level_class = r.mode == 0 || r.mode == 2 || r.mode == 3 ? kClassA : r.mode == 1 ? kClassB : r.mode;
  c.partition = r.partition;
  c.file = r.file;
  // A null path keeps the one from the last request; a longer path is cut to 64 characters.
  if (r.path) std::snprintf(c.path, sizeof c.path, "%s", r.path);
  c.target = r.target;
  c.source = r.source;
  c.memory = r.memory;
  c.memory_size = r.memory_size;
  // At least one frame, since the fades below divide by it.
  int frames = r.fade_frames < 1 ? 1 : r.fade_frames;
  int target = clamp_level(r.target);
  switch (r.fade_kind) {
    case 0:
      c.fine = target * kStreamFineScale;
      c.direction = 0;
      c.stop_after_fade = 0;
      // Makes the channel step go idle right after the start instead of moving on to a fade.
      c.start_now = 1;
      c.state = 1;
      break;
    case 2:
      // Spreads the rise over the frames in fine units: target 127 over 60 frames is 762 / 60 = 12
      // units, or two levels, a tick.
      c.step = target * kStreamFineScale / frames;
      c.fine = 0;
      c.direction = 1;
      c.stop_after_fade = 0;
      c.state = 1;
      break;
    case -2:
      // A second stop request must not restart the fade from the level it has now reached, so the
      // running one keeps its step.
      if (c.stop_after_fade) break;
      c.fine = g_stream_channels.current_level[r.channel] * kStreamFineScale;
      // From level 100 over 30 frames the step is 600 / 30 = 20. The minimum of 1 keeps a long
      // fade moving when the division gives 0.
      c.step = std::max(c.fine / frames, 1);
      c.direction = -1;
      c.stop_after_fade = 1;
      c.state = 2;
      break;
    case 1:
    case -1:
      if (c.start_now || c.stop_after_fade) break;
      // Here the frame count is itself the step, in fine units a tick: 6 moves one level each
      // tick. Kind -1 falls to zero without asking for a stop.
      c.step = frames;
      c.fine = g_stream_channels.current_level[r.channel] * kStreamFineScale;
      c.direction = r.fade_kind;
      c.state = 2;
      break;
    default: break;
  }
}

int stream_status(int ch) { return has_player(ch) ? adxt_GetStat(ch) : 0; }

int stream_channel_busy(int ch) {
  int status = stream_status(ch);
  return status != 0 && status != plat::kAudioStreamPlayEnd ? 1 : 0;
}

std::int64_t stream_sample_count(int ch) { return has_player(ch) ? adxt_GetNumSmpl(ch) : 0; }

int stop_stream_channel(int ch) {
  if (!has_player(ch)) return 0;
  adxt_Stop(ch);
  if (ch == 1) send_sound_command(kDuckResetCode);
  return 0;
}

void pause_stream_channel(int ch, int on) {
  if (has_player(ch)) adxt_Pause(ch, on);
}

void set_stream_output_mode(int mono) {
  SoundLock lock(sound_lock());
  g_stream_channels.mono = mono;
  plat::audio_stream_set_mono(mono != 0);
  for (int ch = 0; ch < kStreamChannelCount; ++ch) {
    // Pan and balance are written back unchanged, so the player's setters run again after the mono
    // switch.
    for (int out = 0; out < 2; ++out) adxt_SetOutPan(ch, out, adxt_GetOutPan(ch, out));
    adxt_SetOutBalance(ch, adxt_GetOutBalance(ch));
  }
}

void apply_channel_level(int ch, int level) {
  if (ch < 0 || ch >= kStreamChannelRecords) return;
  SoundLock lock(sound_lock());
  // Keeps the level before options and duck. Later fades start from it and the duck step rescales
  // it, so a scaled value here would be reduced twice.
  g_stream_channels.current_level[ch] = level;
  if (!has_player(ch)) return;
  finish_level(ch, class_volume(g_stream_channels.channels[ch].level_class, level));
}

void apply_channel_level_with(int ch, int volume) {
  if (!has_player(ch)) return;
  SoundLock lock(sound_lock());
  finish_level(ch, g_stream_channels.current_level[ch] * volume / 15);
}

// Leaves the duck's level alone, so a new ramp goes on from where the last one stood.
void set_duck(SoundId id, int direction, int floor, int ceiling, int step) {
  SoundLock lock(sound_lock());
  DuckRecord& d = g_stream_channels.duck;
  d.id = id;
  d.direction = direction;
  d.floor = floor;
  d.ceiling = ceiling;
  d.step = step;
}

void reset_duck() {
  SoundLock lock(sound_lock());
  // Brings back id 0 and level 127, which makes finish_level skip the duck. The player's volume
  // itself changes only when a level is next applied.
  g_stream_channels.duck = DuckRecord{};
}

void pause_stream_timers(int on) {
  SoundLock lock(sound_lock());
  if (on) {
    g_sound_config.pause_time = static_cast<std::int32_t>(sound_tick_count());
    g_sound_config.stream_pause = 1;
  } else {
    if (g_sound_config.stream_pause) {
      // pause_time held the tick at which the pause began and now becomes its length; the
      // sequencer moves its clocks by that much.
      g_sound_config.pause_time = static_cast<std::int32_t>(sound_tick_count()) - g_sound_config.pause_time;
      stream_sequencer_add_pause(g_sound_config.pause_time);
    }
    g_sound_config.stream_pause = 0;
  }
}

// Clears records, levels and duck but keeps handles_created and mono.
void init_stream_channels() {
  SoundLock lock(sound_lock());
  for (StreamChannel& c : g_stream_channels.channels) c = StreamChannel{};
  for (std::int32_t& level : g_stream_channels.current_level) level = 0;
  reset_duck();
}

int stream_level_class(int ch) {
  return ch >= 0 && ch < kStreamChannelRecords ? g_stream_channels.channels[ch].level_class : 0;
}

void run_stream_stop_step() {
  SoundLock lock(sound_lock());
  for (int ch = 0; ch < kStreamChannelRecords; ++ch) {
    StreamChannel& c = g_stream_channels.channels[ch];
    if (!c.stop_request) continue;
    // Runs ahead of the channel step, so a start requested after the fade ended comes after this
    // stop and is not cut off by it.
    stop_stream_channel(ch);
    c.stop_request = 0;
  }
}

void run_stream_channel_step() {
  SoundLock lock(sound_lock());
  // While paused, pending starts and fades stay frozen where they are; the stop step does not look
  // at this flag.
  if (g_sound_config.stream_pause) return;
  for (int ch = 0; ch < kStreamChannelRecords; ++ch) {
    StreamChannel& c = g_stream_channels.channels[ch];
    if (c.state == 1) {
      if (has_player(ch)) start_player(ch, c);
      apply_channel_level(ch, c.fine / kStreamFineScale);
      // A fade-in starts at level 0 on this tick and makes its first move on the next.
      c.state = 2;
      if (c.start_now) {
        c.state = 0;
        c.start_now = 0;
      }
      continue;
    }
    if (c.state != 2) continue;
    c.fine += c.step * c.direction;
    if (c.direction > 0) {
      int top = clamp_level(c.target) * kStreamFineScale;
      // Meets the target exactly even when the step overshoots: with a step of 12, 756 goes to 768
      // and is set back to 762. A target below the present level is taken at once.
      if (c.fine >= top) {
        c.fine = top;
        c.direction = 0;
        c.state = 0;
      }
    } else if (c.direction < 0) {
      if (c.fine <= 0) {
        c.fine = 0;
        c.direction = 0;
        c.state = 0;
        if (c.stop_after_fade) {
          // Only raises the request, so the player gets level 0 this tick and is stopped by the
          // next tick's stop step.
          c.stop_request = 1;
          c.stop_after_fade = 0;
        }
      }
    } else {
      c.state = 0;
    }
    apply_channel_level(ch, c.fine / kStreamFineScale);
  }
}

void run_duck_step() {
  SoundLock lock(sound_lock());
  DuckRecord& d = g_stream_channels.duck;
  if (d.direction == 0) return;
  d.level += d.direction * d.step;
  // From 127 down to a floor of 64 by 5, the 13th tick reaches 62 and is set to 64. Clearing the
  // direction ends the ramp, yet the code below still applies this last level.
  if (d.direction > 0 && d.level >= d.ceiling) {
    d.level = d.ceiling;
    d.direction = 0;
  } else if (d.direction < 0 && d.level <= d.floor) {
    d.level = d.floor;
    d.direction = 0;
  }
  int ch = sound_slot(d.id);
  if (ch >= kStreamChannelRecords) return;
  int state = g_stream_channels.channels[ch].state;
  // A starting or fading channel gets the new duck level through its own channel step, so it is
  // not written here.
  if (state == 1 || state == 2) return;
  int kind = sound_kind(d.id);
  if (kind == 10 || kind == 11)
    apply_channel_level_with(ch, g_sound_config.volume_a);
  else if (kind == 12 || kind == 13)
    apply_channel_level_with(ch, g_sound_config.volume_b);
}

// ---- the stream players ----

void adxt_StartAfs(int handle, int partition, int file) {
  if (!has_player(handle)) return;
  char name[kPartitionNameLength] = {};
  void* directory = nullptr;
  std::int32_t start = 0;
  std::int32_t count = 0;
  char path[1024];
  if (adxf_get_file_location(partition, file, name, &directory, &start, &count) != 0 ||
      !wxci_full_path(name, path, sizeof path)) {
    std::fprintf(stderr, "sound: stream file %d of partition %d cannot be found\n", file, partition);
    // An empty memory stream takes the place of the missing file, so the handle does not go on
    // with its previous stream.
    plat::audio_stream_start_memory(handle, nullptr, 0);  // ends at once
    return;
  }
  // Widened before multiplying: sector 1048576 times 2048 is 2 to the power 31, one more than 32
  // signed bits hold.
  plat::audio_stream_start_file(handle, path, static_cast<std::int64_t>(start) * kSectorLength,
                                static_cast<std::int64_t>(count) * kSectorLength);
}

void adxt_StartFnameRange(int handle, const char* path, std::int32_t first_sector, std::int32_t sectors) {
  if (!has_player(handle)) return;
  char full[1024];
  if (!path || !wxci_full_path(path, full, sizeof full)) {
    plat::audio_stream_start_memory(handle, nullptr, 0);
    return;
  }
  // A count of 0xFFFFF or more, as start_player passes for a loose file, becomes -1 instead of a
  // byte count; 10 sectors would be 20480 bytes.
  std::int64_t length = sectors >= 0xFFFFF ? -1 : static_cast<std::int64_t>(sectors) * kSectorLength;
  plat::audio_stream_start_file(handle, full, static_cast<std::int64_t>(first_sector) * kSectorLength, length);
}

void adxt_StartMem2(int handle, std::uint32_t address, std::uint32_t size) {
  if (!has_player(handle)) return;
  const void* data = address ? arena_ptr(address, size) : nullptr;
  // Address 0 or an unresolved range starts an empty stream, with the size forced to 0 to match
  // the null pointer.
  plat::audio_stream_start_memory(handle, data, data ? size : 0);
}

// These wrappers do not check the handle; the callers above do, or loop over the player count.
void adxt_Stop(int handle) { plat::audio_stream_stop(handle); }
int adxt_GetStat(int handle) { return plat::audio_stream_status(handle); }
std::int64_t adxt_GetNumSmpl(int handle) { return plat::audio_stream_sample_count(handle); }
void adxt_SetOutVol(int handle, int volume) { plat::audio_stream_set_volume(handle, volume); }
void adxt_Pause(int handle, int on) { plat::audio_stream_pause(handle, on != 0); }
void adxt_SetOutPan(int handle, int channel, int pan) { plat::audio_stream_set_pan(handle, channel, pan); }
int adxt_GetOutPan(int handle, int channel) { return plat::audio_stream_pan(handle, channel); }
void adxt_SetOutBalance(int handle, int balance) { plat::audio_stream_set_balance(handle, balance); }
int adxt_GetOutBalance(int handle) { return plat::audio_stream_balance(handle); }

// Takes no lock and stops no player. Unlike init_stream_channels it also clears handles_created
// and mono.
void reset_stream_channel_state() {
  g_stream_channels = StreamChannelState{};
}

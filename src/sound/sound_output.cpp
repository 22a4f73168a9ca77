// Sound start-up and output. The synthesiser of the original design is our
// sampler (platform/audio.h): each driver voice is one sampler channel, every
// tone of the banks is downloaded as one instrument, and the driver drives it
// with MIDI-shaped messages. Two threads tick every 16 ms on a fixed grid:
// B (voices and sequences) is started first and stopped last.
#include "sound/sound_output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "filesys/middleware/server_manager.h"
#include "filesys/middleware/thread_manager.h"
#include "platform/audio.h"
#include "core/memory_area.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"
#include "sound/sound_driver.h"
#include "sound/stream_channels.h"

SoundOutputState g_sound_output;

namespace {

struct TickThread {
  std::thread thread;
  std::atomic<int> stop{0};
};

// Lifetime: from sound_init to sound_stop_threads.
struct SoundThreads {
  TickThread a;
  TickThread b;
  ViewFrameHook view_hook = nullptr;
  // A process that ends without its shut-down still stops the threads.
  ~SoundThreads() {
    for (TickThread* t : {&a, &b}) {
      t->stop = 1;
      if (t->thread.joinable()) t->thread.join();
    }
  }
};
SoundThreads g_threads;

void tick_loop(TickThread* t, void (*tick)()) {
  auto next = std::chrono::steady_clock::now();
  const auto period = std::chrono::milliseconds(kSoundTickMs);
  while (!t->stop.load()) {
    next += period;
    std::this_thread::sleep_until(next);
    if (t->stop.load()) return;
    tick();
    auto now = std::chrono::steady_clock::now();
    if (now - next > std::chrono::milliseconds(200)) next = now;  // after a long stall, no burst of ticks
  }
}

void start_thread(TickThread& t, void (*tick)()) {
  t.stop = 0;
  t.thread = std::thread(tick_loop, &t, tick);
}

void stop_thread(TickThread& t) {
  t.stop = 1;
  if (t.thread.joinable()) t.thread.join();
}

void ignore_middleware_error(void*, const char*) {}

bool usable() { return g_sound_output.usable != 0; }

// Registered once the output and the records the threads touch exist, so it
// runs before any of them is destroyed at process end.
void stop_at_exit() {
  stop_thread(g_threads.a);
  stop_thread(g_threads.b);
  plat::audio_close();
}

}  // namespace

std::recursive_mutex& sound_lock() {
  static std::recursive_mutex lock;
  return lock;
}

void sound_startup() {
  sound_init();
  // The stream players share the output opened by sound_init; they keep
  // sounding while the window is inactive.
}

int sound_init() {
  SoundOutputState& s = g_sound_output;
  sound_lock();
  plat::audio_open();
  static bool exit_hook = false;
  if (!exit_hook) {
    std::atexit(stop_at_exit);
    exit_hook = true;
  }
  // Our sampler is always there: with no audio device it runs silently.
  s.usable = 1;
  init_sound_driver();
  s.started = 1;
  if (!s.manual_ticks) {
    start_thread(g_threads.b, sequencer_tick);
    start_thread(g_threads.a, update_game_sound);
    s.threads_running = 1;
  }
  if (usable()) {
    reset_midi_channels();
    set_reverb(0.0f, 0.0f, 2000.0f, 0.999f);
  }
  return 1;
}

void start_sound_middleware() {
  adxm_init(nullptr);
  middleware_start();
  SVM_SetCbErr(ignore_middleware_error, nullptr);
}

void stop_sound_middleware() {
  middleware_finish();
  end_sound_middleware();
}

void end_sound_middleware() { adxm_finish(); }
void setup_sound_middleware() { adxm_init(nullptr); }
int run_middleware_servers() { return adxm_exec_main(); }

void set_view_frame_hook(ViewFrameHook fn) { g_threads.view_hook = fn; }
ViewFrameHook view_frame_hook() { return g_threads.view_hook; }

void sound_stop_threads() {
  SoundOutputState& s = g_sound_output;
  stop_thread(g_threads.a);
  stop_thread(g_threads.b);
  s.threads_running = 0;
  SoundLock lock(sound_lock());
  for (InstrumentBank& bank : g_sound_banks.banks) bank = InstrumentBank{};
  plat::synth_unload_all();
}

void sound_release() {
  SoundOutputState& s = g_sound_output;
  plat::audio_close();
  if (g_game_sound.pool_block) heap_free(arena_ptr(g_game_sound.pool_block, 1));
  g_game_sound.pool_block = 0;
  s.usable = 0;
  s.started = 0;
}

void send_note_on(int ch, int note, int velocity) {
  if (usable()) plat::synth_midi(ch, 0x90, static_cast<std::uint8_t>(note & 0x7f), static_cast<std::uint8_t>(velocity & 0x7f));
}
void send_note_off(int ch, int note, int velocity) {
  if (usable()) plat::synth_midi(ch, 0x80, static_cast<std::uint8_t>(note & 0x7f), static_cast<std::uint8_t>(velocity & 0x7f));
}
void send_volume(int ch, int v) {
  if (usable()) plat::synth_midi(ch, 0xB0, 7, static_cast<std::uint8_t>(std::clamp(v, 0, 127)));
}
void send_pan(int ch, int p) {
  if (usable()) plat::synth_midi(ch, 0xB0, 10, static_cast<std::uint8_t>(std::clamp(p, 0, 127)));
}
void send_reverb_send(int ch, int v) {
  if (usable()) plat::synth_midi(ch, 0xB0, 91, static_cast<std::uint8_t>(std::clamp(v, 0, 127)));
}
void send_pitch_bend(int ch, int value) {
  value = std::clamp(value, 0, 0x3FFF);
  if (usable()) plat::synth_midi(ch, 0xE0, static_cast<std::uint8_t>(value & 0x7f), static_cast<std::uint8_t>(value >> 7));
}
void send_bend_range(int ch, int semitones) {
  if (!usable()) return;
  plat::synth_midi(ch, 0xB0, 101, 0);
  plat::synth_midi(ch, 0xB0, 100, 0);
  plat::synth_midi(ch, 0xB0, 6, static_cast<std::uint8_t>(std::clamp(semitones, 0, 127)));
}
void send_patch(int ch, std::uint32_t patch) {
  if (usable()) plat::synth_patch(ch, patch);
}

void reset_midi_channels() {
  for (int ch = 0; ch < plat::kSynthChannels; ++ch) {
    send_pan(ch, 64);
    send_volume(ch, 127);
    send_reverb_send(ch, 0);
  }
}

void set_reverb(float input_gain, float mix, float time_ms, float hf_ratio) {
  if (usable()) plat::synth_set_reverb(input_gain, mix, time_ms, hf_ratio);
}

void set_reverb_enabled(int on) {
  g_sound_output.reverb_on = on;
  if (on)
    set_reverb(0.0f, 0.0f, 2000.0f, 0.999f);
  else
    set_reverb(-96.0f, -96.0f, 0.001f, 0.001f);
}

void set_sound_manual_ticks(int on) { g_sound_output.manual_ticks = on; }

void sound_step_ticks(int ticks) {
  for (int i = 0; i < ticks; ++i) {
    update_game_sound();
    sequencer_tick();
  }
}

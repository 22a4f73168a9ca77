// The sound driver's start-up, its two 16 ms tick threads (A: the game side
// and the streams, B: voices and sequences), the MIDI senders that drive our
// sampler, the reverb, and the start and stop of the streamed-audio side.
//
// Every record of the sound system is shared by the game thread and the two
// tick threads; each entry point holds the sound lock for its short run, so a
// tick never sees a command half written and no command is lost between a
// drain and a push.
#pragma once

#include <cstdint>
#include <mutex>

std::recursive_mutex& sound_lock();
using SoundLock = std::lock_guard<std::recursive_mutex>;

constexpr int kSoundTickMs = 16;

// Lifetime: from sound_startup to sound_release.
struct SoundOutputState {
  std::int32_t usable = 0;  // the synthesiser may be driven
  std::int32_t started = 0;
  std::int32_t threads_running = 0;
  std::int32_t manual_ticks = 0;
  std::int32_t reverb_on = 1;
};
extern SoundOutputState g_sound_output;

void sound_startup();
int sound_init();
void start_sound_middleware();
void stop_sound_middleware();
void end_sound_middleware();
void setup_sound_middleware();
int run_middleware_servers();
void sound_stop_threads();
void sound_release();

using ViewFrameHook = void (*)();
void set_view_frame_hook(ViewFrameHook fn);
ViewFrameHook view_frame_hook();

void send_note_on(int ch, int note, int velocity);
void send_note_off(int ch, int note, int velocity);
void send_volume(int ch, int v);
void send_pan(int ch, int p);
void send_reverb_send(int ch, int v);
void send_pitch_bend(int ch, int value);
void send_bend_range(int ch, int semitones);
void send_patch(int ch, std::uint32_t patch);
void reset_midi_channels();
void set_reverb(float input_gain, float mix, float time_ms, float hf_ratio);
void set_reverb_enabled(int on);

// Tests: the tick threads are not started; the test steps the ticks itself.
// The synthesiser is still driven (into the offline renderer).
void set_sound_manual_ticks(int on);
void sound_step_ticks(int ticks);

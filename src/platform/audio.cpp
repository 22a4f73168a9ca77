// The audio output and the sampler. See audio.h for the outline.
//
// Threads: any thread posts messages (producer lock) and downloads waves and
// instruments (published through an atomic ready flag); the device callback
// (or, without a device, the clock thread) renders; one worker thread keeps
// the stream players decoded. The callback never waits on a game lock.
#include "platform/audio.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio_stream.h"
#include "platform/math_constants.h"

namespace plat {

namespace {

// Turns queued MIDI-shaped messages into mixed stereo sound. Callers post messages into a ring,
// and each render pass first drains the ring into per-channel state, then adds every active
// channel to the output and to a mono reverb send, runs the reverb, mixes the streams, clamps and
// meters. The device callback, the clock thread and audio_render all end in render_locked, so
// channel and reverb state needs no atomics as long as only one of them renders at a time. Waves
// must be downloaded before the instruments that name them, and instruments before the notes that
// play them.
constexpr int kMessageRing = 8192;
// The level meter counts in 16-bit sample units.
constexpr float kLevelFullScale = 32767.0f;

enum MessageType : std::uint8_t { kMsgMidi = 1, kMsgPatch = 2, kMsgReverb = 3 };

// One ring entry for all three message types. A MIDI message keeps its status byte in value, a
// patch message keeps the whole patch word there, and a reverb message uses only f.
struct SynthMessage {
  std::uint8_t type = 0;
  std::uint8_t channel = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
  std::uint32_t value = 0;
  float f[4] = {};
};

struct Wave {
  std::vector<std::int16_t> samples;
  std::uint32_t rate = 0;
  std::atomic<bool> ready{false};
};

struct Instrument {
  SynthInstrument data;
  std::atomic<bool> ready{false};
};

enum EnvelopeStage : std::uint8_t { kEnvOff = 0, kEnvAttack, kEnvDecay, kEnvSustain, kEnvRelease };

// Render-side state of one channel (touched only by the rendering thread).
struct Channel {
  std::uint32_t patch = 0;
  std::uint8_t volume = 127;
  std::uint8_t pan = 64;
  std::uint8_t reverb = 0;
  // 127/127 is the MIDI null parameter, so data entry (controller 6) is ignored until a sender
  // selects parameter 0/0.
  std::uint8_t rpn_msb = 127;
  std::uint8_t rpn_lsb = 127;
  int bend_range = 2;
  // The 14-bit centre, meaning no bend; the range is 0 to 16383.
  int bend = 8192;
  // The sounding note.
  int instrument = -1;
  int note = 0;
  int velocity = 0;
  // Read position in source samples, with a fraction. It is a double so that small pitch steps
  // still add up exactly enough far into a long wave.
  double position = 0.0;
  float envelope = 0.0f;
  float release_step = 0.0f;
  EnvelopeStage stage = kEnvOff;
};

// A small reverb: four damped combs into two all-passes, mono in, stereo out.
struct Reverb {
  static constexpr int kCombs = 4;
  static constexpr int kAllpasses = 2;
  std::array<std::vector<float>, kCombs> comb;
  std::array<int, kCombs> comb_pos{};
  std::array<float, kCombs> comb_store{};
  std::array<std::vector<float>, kAllpasses> allpass;
  std::array<int, kAllpasses> allpass_pos{};
  float input_gain = 1.0f;
  float mix = 1.0f;
  float feedback[kCombs] = {};
  float damp = 0.2f;

  // The delay lines get their lengths here and keep them. set reads the comb sizes to work out
  // feedback, so the buffers must be assigned before it is called.
  Reverb() {
    const int comb_lengths[kCombs] = {1557, 1617, 1491, 1422};
    const int allpass_lengths[kAllpasses] = {225, 556};
    for (int i = 0; i < kCombs; ++i) comb[i].assign(comb_lengths[i], 0.0f);
    for (int i = 0; i < kAllpasses; ++i) allpass[i].assign(allpass_lengths[i], 0.0f);
    set(0.0f, 0.0f, 2000.0f, 0.999f);
  }
  // Levels at or below -96 dB become exactly zero instead of a tiny gain; 0 dB gives 1.0 and -6 dB
  // about 0.5.
  void set(float gain_db, float mix_db, float time_ms, float hf_ratio) {
    input_gain = gain_db <= -96.0f ? 0.0f : std::pow(10.0f, gain_db / 20.0f);
    mix = mix_db <= -96.0f ? 0.0f : std::pow(10.0f, mix_db / 20.0f);
    float time = std::max(time_ms, 0.001f) / 1000.0f;
    for (int i = 0; i < kCombs; ++i) {
      float delay = static_cast<float>(comb[i].size()) / kAudioRate;
      // Picks the feedback that makes each comb fall by 60 dB in the given time. For 1557 samples
      // (32.4 ms) and 2000 ms it is 10^(-3 * 0.0324 / 2), about 0.89. The 0.98 cap keeps the loop
      // decaying however long a time is asked for.
      feedback[i] = std::min(0.98f, std::pow(10.0f, -3.0f * delay / time));
    }
    // A ratio near 1 means highs last as long as lows, so there is little damping: 0.999 gives
    // 0.001.
    damp = std::clamp(1.0f - hf_ratio, 0.0f, 0.9f);
  }
  // Takes one mono sample and returns one wet sample. The quarter gain offsets the sum of the four
  // parallel combs; the all-passes then run in series to smear the echoes.
  float process(float in) {
    in *= input_gain * 0.25f;
    float out = 0.0f;
    for (int i = 0; i < kCombs; ++i) {
      float& cell = comb[i][comb_pos[i]];
      float y = cell;
      // A one-pole low-pass inside the feedback loop, so high frequencies lose more on each trip
      // round. The comb's output is the undamped cell.
      comb_store[i] = y * (1.0f - damp) + comb_store[i] * damp;
      cell = in + comb_store[i] * feedback[i];
      if (++comb_pos[i] >= static_cast<int>(comb[i].size())) comb_pos[i] = 0;
      out += y;
    }
    for (int i = 0; i < kAllpasses; ++i) {
      float& cell = allpass[i][allpass_pos[i]];
      // An all-pass step with coefficient 0.5. The output must be taken from the old cell before
      // the next line overwrites it.
      float y = cell - out;
      cell = out + cell * 0.5f;
      if (++allpass_pos[i] >= static_cast<int>(allpass[i].size())) allpass_pos[i] = 0;
      out = y;
    }
    return out * mix;
  }
  // Wipes the stored tail but leaves gains and positions alone; a position needs no reset when the
  // whole line is zero.
  void clear() {
    for (auto& c : comb) std::fill(c.begin(), c.end(), 0.0f);
    for (auto& a : allpass) std::fill(a.begin(), a.end(), 0.0f);
    comb_store.fill(0.0f);
  }
};

// Lifetime: the whole process; cleared by synth_reset and synth_unload_all.
struct AudioState {
  // Message ring: producers lock `producer`, the renderer reads lock-free.
  std::mutex producer;
  std::array<SynthMessage, kMessageRing> ring;
  // Both counters run freely and are reduced modulo the ring size only when indexing, so write
  // minus read is the number of waiting messages. Unsigned subtraction stays right across the
  // 32-bit wrap because 8192 divides 2^32.
  std::atomic<std::uint32_t> write{0};
  std::atomic<std::uint32_t> read{0};
  std::array<std::unique_ptr<Wave>, kSynthMaxWaves> waves;
  std::atomic<int> wave_count{0};
  std::array<std::unique_ptr<Instrument>, kSynthMaxInstruments> instruments;
  std::mutex download;
  // Renderer side.
  std::array<Channel, kSynthChannels> channels;
  Reverb reverb;
  // Mono scratch buffer that collects the channels' sends for one pass; it grows to the largest
  // frame count seen and is never shrunk.
  std::vector<float> reverb_in;
  std::atomic<int> sounding{0};
  // Serialises the clock thread, audio_render and the calls that change render state. The device
  // callback does not take it, so code that must also hold off the callback takes SDL's device
  // lock first.
  std::mutex render;
  // The output level meter: the largest sample and the sum of squares (both
  // in 16-bit sample units) and the frames rendered since it was last taken.
  std::atomic<std::uint32_t> level_peak{0};
  std::atomic<std::uint64_t> level_squares{0};
  std::atomic<std::uint64_t> level_frames{0};
  // Device and threads.
  SDL_AudioDeviceID device = 0;
  bool opened = false;
  bool offline = false;
  std::atomic<bool> quit{false};
  std::thread worker;
  std::thread clock;
  // A process that ends without closing the output still stops the threads.
  ~AudioState() {
    quit = true;
    if (worker.joinable()) worker.join();
    if (clock.joinable()) clock.join();
    if (device) SDL_CloseAudioDevice(device);
  }
};

AudioState& state() {
  static AudioState s;
  return s;
}

// The producer lock orders the writers among themselves. The release store on write comes after
// the slot is filled, so a renderer that sees the new count also sees the whole message.
void post(const SynthMessage& m) {
  AudioState& s = state();
  std::lock_guard<std::mutex> lock(s.producer);
  std::uint32_t w = s.write.load(std::memory_order_relaxed);
  if (w - s.read.load(std::memory_order_acquire) >= kMessageRing) return;  // full: the newest is dropped
  s.ring[w % kMessageRing] = m;
  s.write.store(w + 1, std::memory_order_release);
}

float cents_ratio(double cents) { return static_cast<float>(std::exp2(cents / 1200.0)); }

// Starts a linear fade from the envelope's present level, so a note let go during attack takes the
// full release time too. From 0.5 with a release of 0.1 s the step is 0.5 / 4800 per sample. With
// no release time the step exceeds the envelope, which ends the note at the next envelope step. A
// note already releasing is left alone, so a second note off cannot restart the fade.
void release_note(Channel& c, const Instrument* ins) {
  if (c.stage == kEnvOff || c.stage == kEnvRelease) return;
  float release = ins ? ins->data.release : 0.0f;
  c.stage = kEnvRelease;
  c.release_step = release > 0.0f ? c.envelope / (release * kAudioRate) : c.envelope + 1.0f;
}

const Instrument* instrument_of(int number) {
  if (number < 0 || number >= kSynthMaxInstruments) return nullptr;
  const Instrument* ins = state().instruments[number].get();
  return ins && ins->ready.load(std::memory_order_acquire) ? ins : nullptr;
}

const Wave* wave_of(int number) {
  if (number < 0 || number >= kSynthMaxWaves) return nullptr;
  const Wave* w = state().waves[number].get();
  return w && w->ready.load(std::memory_order_acquire) ? w : nullptr;
}

// Packs three 7-bit fields into one table index: 0x0203 (bank LSB 2, program 3) gives 2 * 128 + 3
// = 259. Any non-zero bank MSB gives 16384 or more, which is beyond the instrument table, so
// instrument_of returns null and the note stays silent.
int patch_number(std::uint32_t patch) {
  return static_cast<int>(((patch >> 16) & 0x7f) << 14 | ((patch >> 8) & 0x7f) << 7 | (patch & 0x7f));
}

// Runs on the rendering side, from drain_messages, and is where channel state changes in response
// to messages. Unknown statuses and controllers are ignored.
void apply(const SynthMessage& m) {
  AudioState& s = state();
  if (m.type == kMsgReverb) {
    s.reverb.set(m.f[0], m.f[1], m.f[2], m.f[3]);
    // Muting the input also drops the tail already in the delay lines, which would otherwise ring
    // on.
    if (m.f[0] <= -96.0f) s.reverb.clear();
    return;
  }
  if (m.channel >= kSynthChannels) return;
  Channel& c = s.channels[m.channel];
  if (m.type == kMsgPatch) {
    // Only stored here; the sounding note keeps its instrument until the next note on reads the
    // patch.
    c.patch = m.value;
    return;
  }
  std::uint8_t status = static_cast<std::uint8_t>(m.value & 0xf0);
  switch (status) {
    case 0x90:
      // By MIDI convention a note on with velocity 0 is a note off.
      if (m.data2 == 0) {
        // Only the channel's current note can be released. If note 64 has replaced note 60, a late
        // note off for 60 does nothing.
        if (c.note == m.data1) release_note(c, instrument_of(c.instrument));
        break;
      }
      // A new note replaces the old one outright, since a channel has a single voice: position and
      // envelope start over with no fade between them.
      c.instrument = patch_number(c.patch);
      c.note = m.data1;
      c.velocity = m.data2;
      c.position = 0.0;
      if (const Instrument* ins = instrument_of(c.instrument)) {
        // Without an attack time the note starts at full level in the decay stage. This also means
        // step_envelope never divides by a zero attack.
        c.envelope = ins->data.attack > 0.0f ? 0.0f : 1.0f;
        c.stage = ins->data.attack > 0.0f ? kEnvAttack : kEnvDecay;
      } else {
        c.stage = kEnvOff;
      }
      break;
    case 0x80:
      if (c.note == m.data1) release_note(c, instrument_of(c.instrument));
      break;
    case 0xB0:
      switch (m.data1) {
        case 7: c.volume = m.data2; break;
        case 10: c.pan = m.data2; break;
        case 91: c.reverb = m.data2; break;
        case 101: c.rpn_msb = m.data2; break;
        case 100: c.rpn_lsb = m.data2; break;
        case 6:
          // Controller 6 is the data entry for whichever registered parameter is selected, so it
          // changes the bend range only while 0/0 is.
          if (c.rpn_msb == 0 && c.rpn_lsb == 0) c.bend_range = m.data2;
          break;
        default: break;
      }
      break;
    // Joins two 7-bit halves, low half first: data1 0 and data2 64 give 8192, the centre.
    case 0xE0: c.bend = (m.data1 & 0x7f) | ((m.data2 & 0x7f) << 7); break;
    default: break;
  }
}

void drain_messages() {
  AudioState& s = state();
  std::uint32_t r = s.read.load(std::memory_order_relaxed);
  // The end point is read once, so messages posted during the drain wait for the next pass and
  // busy producers cannot keep the renderer here.
  std::uint32_t w = s.write.load(std::memory_order_acquire);
  while (r != w) {
    apply(s.ring[r % kMessageRing]);
    ++r;
  }
  // Slots are handed back only after all of them have been applied; until then post counts them as
  // occupied.
  s.read.store(r, std::memory_order_release);
}

// Advances the envelope one sample; false when the note has ended.
bool step_envelope(Channel& c, const SynthInstrument& ins) {
  switch (c.stage) {
    case kEnvAttack:
      c.envelope += 1.0f / (ins.attack * kAudioRate);
      if (c.envelope >= 1.0f) {
        c.envelope = 1.0f;
        c.stage = kEnvDecay;
      }
      return true;
    case kEnvDecay:
      // With no decay time the envelope drops straight to the sustain level. Otherwise it falls in
      // a straight line: sustain 0.5 and decay 0.1 s take 0.5 / 4800 off per sample.
      if (ins.decay <= 0.0f || c.envelope <= ins.sustain) {
        c.envelope = std::min(c.envelope, ins.sustain);
        c.stage = kEnvSustain;
      } else {
        c.envelope -= (1.0f - ins.sustain) / (ins.decay * kAudioRate);
      }
      // An instrument with zero sustain ends its own note here, which frees the channel without a
      // note off.
      if (c.envelope <= 0.0f && ins.sustain <= 0.0f) {
        c.envelope = 0.0f;
        c.stage = kEnvOff;
        return false;
      }
      return true;
    // Holds until a note off arrives, or until render_channel reaches the end of a wave that does
    // not loop.
    case kEnvSustain: return true;
    case kEnvRelease:
      c.envelope -= c.release_step;
      if (c.envelope <= 0.0f) {
        c.envelope = 0.0f;
        c.stage = kEnvOff;
        return false;
      }
      return true;
    default: return false;
  }
}

// Adds one channel into out and reverb_in, so both must be cleared beforehand. An early return
// leaves the rest of the buffers as they were, which is silence from this channel.
void render_channel(Channel& c, float* out, float* reverb_in, int frames) {
  const Instrument* ins = instrument_of(c.instrument);
  const Wave* wave = ins ? wave_of(ins->data.wave) : nullptr;
  if (!ins || !wave || wave->samples.empty()) {
    c.stage = kEnvOff;
    return;
  }
  const SynthInstrument& d = ins->data;
  // The bend is a fraction of the range: 12288 with a range of 2 is (12288 - 8192) / 8192 * 2 = 1
  // semitone up.
  double semitones = (c.note - d.unity_note) + (c.bend - 8192) / 8192.0 * c.bend_range;
  // Source samples to advance per output frame. A 24000 Hz wave played 12 semitones above its
  // unity note gives 0.5 * 2 = 1.0.
  double step = static_cast<double>(wave->rate) / kAudioRate * std::exp2(semitones / 12.0) * cents_ratio(d.fine_tune_cents);
  float velocity = c.velocity / 127.0f;
  float volume = c.volume / 127.0f;
  // Velocity and volume both act as squares, so 64 of 127 gives about a quarter of the amplitude.
  // The final half leaves headroom for several channels at once.
  float gain = velocity * velocity * volume * volume * 0.5f;
  // Equal-power panning: 0 is fully left, 127 fully right, and 64 gives about 0.70 and 0.71, so
  // loudness stays even across the field.
  float angle = c.pan / 127.0f * kPi * 0.5f;
  float left = std::cos(angle) * gain;
  float right = std::sin(angle) * gain;
  float send = c.reverb / 127.0f;
  const std::int16_t* samples = wave->samples.data();
  double length = static_cast<double>(wave->samples.size());
  // A loop that is empty or runs past the end of the wave is ignored and the wave plays once; this
  // keeps the loop reads below inside the samples.
  bool loops = d.loop && d.loop_length > 0 && static_cast<double>(d.loop_start) + d.loop_length <= length;
  double loop_end = loops ? static_cast<double>(d.loop_start) + d.loop_length : length;
  for (int i = 0; i < frames; ++i) {
    if (c.position >= loop_end) {
      if (!loops) {
        c.stage = kEnvOff;
        return;
      }
      // Subtracting the length, not jumping to the start, keeps the fraction and so the pitch:
      // with a loop from 100 to 150, position 150.4 becomes 100.4.
      c.position -= d.loop_length;
    }
    std::size_t index = static_cast<std::size_t>(c.position);
    double frac = c.position - static_cast<double>(index);
    float a = samples[index] / 32768.0f;
    float b = index + 1 < wave->samples.size() ? samples[index + 1] / 32768.0f : 0.0f;
    // The last sample of a loop blends towards the loop's first sample, not the one stored after
    // it, which avoids a click at the seam.
    if (loops && index + 1 >= static_cast<std::size_t>(loop_end)) b = samples[d.loop_start] / 32768.0f;
    float v = (a + (b - a) * static_cast<float>(frac)) * c.envelope;
    out[2 * i] += v * left;
    out[2 * i + 1] += v * right;
    // The send follows velocity, volume and envelope but not pan, as the bus is mono.
    reverb_in[i] += v * gain * send;
    c.position += step;
    if (!step_envelope(c, d)) return;
  }
}

// The one render pass behind every output path. The caller must keep other renderers out, through
// the render mutex or, in the callback, SDL's device lock. Messages are drained first, so they
// take effect at a buffer boundary.
void render_locked(float* out, int frames) {
  AudioState& s = state();
  std::fill(out, out + frames * 2, 0.0f);
  drain_messages();
  if (static_cast<int>(s.reverb_in.size()) < frames) s.reverb_in.resize(frames);
  std::fill(s.reverb_in.begin(), s.reverb_in.begin() + frames, 0.0f);
  int sounding = 0;
  for (Channel& c : s.channels) {
    if (c.stage == kEnvOff) continue;
    render_channel(c, out, s.reverb_in.data(), frames);
    if (c.stage != kEnvOff) ++sounding;
  }
  // Runs even when no channel sounds, so the reverb tail can die away after the last note.
  for (int i = 0; i < frames; ++i) {
    float wet = s.reverb.process(s.reverb_in[i]);
    out[2 * i] += wet;
    out[2 * i + 1] += wet;
  }
  s.sounding.store(sounding, std::memory_order_relaxed);
  // The streams come after the reverb loop and so bypass the bus, but they are still clamped and
  // metered below.
  audio_stream_mix(out, frames);
  std::uint32_t peak = 0;
  std::uint64_t squares = 0;
  for (int i = 0; i < frames * 2; ++i) {
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
    const auto v = static_cast<std::uint32_t>(std::fabs(out[i]) * kLevelFullScale);
    peak = std::max(peak, v);
    squares += static_cast<std::uint64_t>(v) * v;
  }
  std::uint32_t old_peak = s.level_peak.load(std::memory_order_relaxed);
  // audio_take_level can zero the peak at any moment, so the maximum is stored by
  // compare-and-exchange; a failed attempt reloads old_peak and tests again.
  while (peak > old_peak && !s.level_peak.compare_exchange_weak(old_peak, peak, std::memory_order_relaxed)) {
  }
  s.level_squares.fetch_add(squares, std::memory_order_relaxed);
  s.level_frames.fetch_add(static_cast<std::uint64_t>(frames), std::memory_order_relaxed);
}

// SDL holds the device lock around its callback, which is what the SDL_LockAudioDevice calls
// elsewhere rely on.
void SDLCALL device_callback(void*, Uint8* stream, int bytes) {
  int frames = bytes / static_cast<int>(sizeof(float) * kAudioChannels);
  render_locked(reinterpret_cast<float*>(stream), frames);
}

void worker_loop() {
  AudioState& s = state();
  while (!s.quit.load()) {
    // Sleeps only when the service call returns false, so it loops straight on while there is
    // work.
    if (!audio_stream_service()) std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
}

// Without a device: consume messages and streams in real time.
void clock_loop() {
  AudioState& s = state();
  std::vector<float> scratch(kAudioBufferFrames * kAudioChannels);
  auto next = std::chrono::steady_clock::now();
  // 256 frames at 48000 Hz come to 5333 microseconds.
  const auto period = std::chrono::microseconds(1000000LL * kAudioBufferFrames / kAudioRate);
  while (!s.quit.load()) {
    {
      std::lock_guard<std::mutex> lock(s.render);
      render_locked(scratch.data(), kAudioBufferFrames);
    }
    // Deadlines advance by a fixed period, so the time spent rendering does not add up as drift.
    next += period;
    std::this_thread::sleep_until(next);
    auto now = std::chrono::steady_clock::now();
    // After a stall of more than 100 ms the schedule restarts from now, instead of rendering a
    // burst of buffers to catch up.
    if (now - next > std::chrono::milliseconds(100)) next = now;
  }
}

}  // namespace

AudioLevel audio_take_level() {
  AudioState& s = state();
  AudioLevel level;
  // Each counter is read and zeroed in one exchange, so a second call straight after reports only
  // what was rendered in between.
  const std::uint64_t frames = s.level_frames.exchange(0, std::memory_order_relaxed);
  const std::uint64_t squares = s.level_squares.exchange(0, std::memory_order_relaxed);
  level.peak = static_cast<float>(s.level_peak.exchange(0, std::memory_order_relaxed)) / kLevelFullScale;
  level.frames = frames;
  // With nothing rendered, rms keeps its default of 0 and the division by zero is avoided. The sum
  // covers both channels, hence frames times the channel count.
  if (frames > 0)
    level.rms = static_cast<float>(std::sqrt(static_cast<double>(squares) / static_cast<double>(frames * kAudioChannels)) /
                                   kLevelFullScale);
  return level;
}

bool audio_open() {
  AudioState& s = state();
  if (s.opened) return s.device != 0;
  // Set before the offline check, so audio_close still does its clean-up and stream reset in
  // offline mode.
  s.opened = true;
  // A previous audio_close leaves quit set, and the new threads would exit at once if it stayed
  // so.
  s.quit = false;
  if (s.offline) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = kAudioChannels;
    want.samples = kAudioBufferFrames;
    want.callback = device_callback;
    SDL_AudioSpec have{};
    // The last argument, 0, allows no changes to the format, so SDL converts if the hardware
    // differs and the callback can count on 48 kHz stereo floats.
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s.device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (s.device)
    SDL_PauseAudioDevice(s.device, 0);
  else
    s.clock = std::thread(clock_loop);
  s.worker = std::thread(worker_loop);
  return s.device != 0;
}

// The threads are joined and the device closed before the streams are reset, so none of them is
// still using the players at that point. Afterwards audio_open may be called again.
void audio_close() {
  AudioState& s = state();
  if (!s.opened) return;
  s.quit = true;
  if (s.worker.joinable()) s.worker.join();
  if (s.clock.joinable()) s.clock.join();
  if (s.device) {
    SDL_CloseAudioDevice(s.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.device = 0;
  }
  s.opened = false;
  audio_stream_reset();
}

// Takes both locks because either the callback or a render-mutex holder may be rendering. The
// order, device then mutex, is the same in synth_unload_all and synth_reset and must stay so to
// avoid deadlock. The mutex is not recursive: calling audio_render while holding it on the same
// thread would hang.
void audio_lock_render() {
  AudioState& s = state();
  if (s.device) SDL_LockAudioDevice(s.device);
  s.render.lock();
}

void audio_unlock_render() {
  AudioState& s = state();
  s.render.unlock();
  if (s.device) SDL_UnlockAudioDevice(s.device);
}

bool audio_device_open() { return state().device != 0; }

void audio_set_offline(bool on) { state().offline = on; }
bool audio_offline() { return state().offline; }

void audio_render(float* out, int frames) {
  AudioState& s = state();
  // Offline mode starts no worker thread, so the streams are serviced here before each pull.
  if (s.offline) audio_stream_service();
  std::lock_guard<std::mutex> lock(s.render);
  render_locked(out, frames);
}

// Wave numbers are handed out in sequence and start again from 0 only after synth_unload_all. A
// zero rate is refused as well as an empty wave.
int synth_download_wave(const std::int16_t* samples, std::uint32_t count, std::uint32_t rate) {
  AudioState& s = state();
  if (!samples || count == 0 || rate == 0) return -1;
  std::lock_guard<std::mutex> lock(s.download);
  int n = s.wave_count.load();
  if (n >= kSynthMaxWaves) return -1;
  auto w = std::make_unique<Wave>();
  w->samples.assign(samples, samples + count);
  w->rate = rate;
  w->ready.store(true, std::memory_order_release);
  s.waves[n] = std::move(w);
  // Raised after the slot is filled, as synth_download_instrument checks wave numbers against this
  // count.
  s.wave_count.store(n + 1);
  return n;
}

bool synth_download_instrument(std::uint32_t number, const SynthInstrument& instrument) {
  AudioState& s = state();
  if (number >= static_cast<std::uint32_t>(kSynthMaxInstruments)) return false;
  if (instrument.wave < 0 || instrument.wave >= s.wave_count.load()) return false;
  std::lock_guard<std::mutex> lock(s.download);
  // A taken number also returns false; it becomes free again only through synth_unload_all.
  if (s.instruments[number]) return false;  // a published instrument is never rewritten
  auto ins = std::make_unique<Instrument>();
  ins->data = instrument;
  ins->ready.store(true, std::memory_order_release);
  s.instruments[number] = std::move(ins);
  return true;
}

// Holds the device and render locks throughout, because render_channel uses plain pointers into
// these tables. Channel settings and queued messages survive; a queued note on that finds no
// instrument stays silent.
void synth_unload_all() {
  AudioState& s = state();
  if (s.device) SDL_LockAudioDevice(s.device);
  {
    std::lock_guard<std::mutex> render(s.render);
    std::lock_guard<std::mutex> lock(s.download);
    for (Channel& c : s.channels) c.stage = kEnvOff;
    for (auto& i : s.instruments) i.reset();
    for (auto& w : s.waves) w.reset();
    s.wave_count = 0;
  }
  if (s.device) SDL_UnlockAudioDevice(s.device);
}

void synth_midi(int channel, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  // Checked while still an int: once narrowed to 8 bits, channel 256 would pass as channel 0.
  if (channel < 0 || channel >= kSynthChannels) return;
  SynthMessage m;
  m.type = kMsgMidi;
  m.channel = static_cast<std::uint8_t>(channel);
  m.value = status;
  m.data1 = data1;
  m.data2 = data2;
  post(m);
}

void synth_patch(int channel, std::uint32_t patch) {
  if (channel < 0 || channel >= kSynthChannels) return;
  SynthMessage m;
  m.type = kMsgPatch;
  m.channel = static_cast<std::uint8_t>(channel);
  m.value = patch;
  post(m);
}

// Goes through the ring like a note, so the filter state is changed between passes and in order
// with the other messages.
void synth_set_reverb(float input_gain_db, float mix_db, float time_ms, float hf_ratio) {
  SynthMessage m;
  m.type = kMsgReverb;
  m.f[0] = input_gain_db;
  m.f[1] = mix_db;
  m.f[2] = time_ms;
  m.f[3] = hf_ratio;
  post(m);
}

int synth_sounding_channels() { return state().sounding.load(); }

void synth_reset() {
  AudioState& s = state();
  if (s.device) SDL_LockAudioDevice(s.device);
  {
    std::lock_guard<std::mutex> render(s.render);
    std::lock_guard<std::mutex> lock(s.producer);
    // Skips everything queued by moving read up to write. The producer lock keeps write still, and
    // the render lock keeps drain_messages from storing an older read value afterwards.
    s.read.store(s.write.load());
    for (Channel& c : s.channels) c = Channel{};
    s.reverb.clear();
    // The same values as the Reverb constructor uses, so a reset matches a fresh start.
    s.reverb.set(0.0f, 0.0f, 2000.0f, 0.999f);
    s.sounding = 0;
  }
  if (s.device) SDL_UnlockAudioDevice(s.device);
}

}  // namespace plat

/*
 * Synthesises the demo's audio from oscillators, filters and seeded noise: two banks of effect
 * waves, the effect blocks that tie sound ids to notes, and stereo streams of music, chants, goal
 * roars and crowd. The wave builders return mono doubles of no fixed scale, and to_pcm levels them
 * to 16 bits as the last step. bank_waves feeds both the instrument header and the wave file, so
 * the two agree in count, order and loop flags. A wave's place in that list is its program number,
 * which program_for and program_seconds rely on. Noise is passed by reference and advances with
 * each draw, so adding or moving a draw changes the sounds made after it from the same source.
 */
#include "writers/demo_sound.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/math_constants.h"
#include "sound/crowd_chants.h"
#include "sound/match_sound.h"
#include "sound/sound_banks.h"
#include "sound/sound_ids.h"
#include "writers/sound_bank_writer.h"

namespace writers {

namespace {

// Samples per second of the generators, the banks and the streams alike. Filter coefficients and
// envelope times are worked out from it, and filter frequencies must stay below half of it.
constexpr int kRate = 22050;

// A small deterministic noise source.
class Noise {
 public:
  // A state of 0 would stay 0 through the shifts and exclusive-ors in next(), giving a constant
  // instead of noise, so a zero seed becomes 1.
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1) {}
  // Takes one xorshift step and scales the low 24 bits to the range from -1 up to just under 1:
  // low bits of 0 give -1.0, 0x800000 gives 0.0.
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0xffffff) / static_cast<double>(0x800000) - 1.0;
  }
  // Gives 0 to n - 1, so n must not be 0. It steps the state through next(), so it counts as a
  // draw in the sequence like any other.
  std::uint32_t below(std::uint32_t n) {
    next();
    return state_ % n;
  }

 private:
  std::uint32_t state_;
};

// One-pole low-pass filter.
struct LowPass {
  // The share of the gap to the input closed per sample. A 3000 Hz cutoff gives 1 - exp(-0.855),
  // about 0.57; a lower cutoff gives a smaller share and a duller sound.
  double a;
  double y = 0.0;
  explicit LowPass(double cutoff) : a(1.0 - std::exp(-2.0 * kPiDouble * cutoff / kRate)) {}
  // The output is also the filter's memory, so one instance must serve one signal, fed in sample
  // order.
  double operator()(double x) { return y += a * (x - y); }
};

// Scales by the wave's own peak, so the loudest sample lands at gain * 30000: a gain of 0.9 gives
// 27000. Differences in loudness between waves are lost here and have to be set elsewhere. The
// tiny starting peak keeps a silent wave from dividing by zero; an empty one gives an empty
// result.
std::vector<std::int16_t> to_pcm(const std::vector<double>& v, double gain = 1.0) {
  double peak = 1e-9;
  for (double x : v) peak = std::max(peak, std::abs(x));
  std::vector<std::int16_t> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(v[i] / peak * gain, -1.0, 1.0) * 30000.0));
  return out;
}

// Rounds down: 0.05 s is 1102.5 samples and gives 1102.
std::size_t frames(double seconds) { return static_cast<std::size_t>(seconds * kRate); }
// Falls to about 37 % after `time` seconds and to about 5 % after three times that.
double decay(double t, double time) { return std::exp(-t / time); }

// ---- effect waves ----

std::vector<double> tone_burst(double seconds, std::initializer_list<double> freqs, double time) {
  std::vector<double> v(frames(seconds));
  for (std::size_t i = 0; i < v.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double s = 0.0;
    for (double f : freqs) s += std::sin(2 * kPiDouble * f * t);
    // The last factor ramps up over the first half millisecond, so the burst does not start with a
    // click.
    v[i] = s * decay(t, time) * std::min(1.0, t * 2000.0);
  }
  return v;
}

// The phase is summed sample by sample because the frequency changes on the way. Computing sin(2 *
// pi * f * t) with a moving f would bend the pitch twice as far as asked.
std::vector<double> sweep(double seconds, double from, double to) {
  std::vector<double> v(frames(seconds));
  double phase = 0.0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double f = from + (to - from) * t / seconds;
    phase += 2 * kPiDouble * f / kRate;
    v[i] = std::sin(phase) * decay(t, seconds / 2) * std::min(1.0, t * 1000.0);
  }
  return v;
}

// A square wave, high for the first half of each period, with its edges rounded by the low-pass.
// The fade takes the last 25 ms (1 / 40 s).
std::vector<double> buzz(double seconds, double f) {
  std::vector<double> v(frames(seconds));
  LowPass lp(2500.0);
  for (std::size_t i = 0; i < v.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double sq = std::fmod(t * f, 1.0) < 0.5 ? 1.0 : -1.0;
    v[i] = lp(sq) * std::min(1.0, (seconds - t) * 40.0);
  }
  return v;
}

// A pea whistle: a bright tone near 2.9 kHz, trilled by the pea at ~28 Hz.
std::vector<double> whistle(double seconds, Noise& noise) {
  std::vector<double> v(frames(seconds));
  double phase = 0.0;
  LowPass breath(3000.0);
  for (std::size_t i = 0; i < v.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double trill = std::sin(2 * kPiDouble * 28.0 * t);
    // The trill swings the pitch between 2720 and 3080 Hz, and the same sine moves the loudness
    // between 0.5 and 1.0, so pitch and loudness peak together.
    double f = 2900.0 + 180.0 * trill;
    phase += 2 * kPiDouble * f / kRate;
    double am = 0.75 + 0.25 * trill;
    // Fades in over about 17 ms and out over the last 40 ms, so that blasts can be joined with
    // silence between them without clicks.
    double env = std::min(1.0, t * 60.0) * std::min(1.0, (seconds - t) * 25.0);
    v[i] = env * (am * (std::sin(phase) + 0.25 * std::sin(2 * phase)) + 0.08 * breath(noise.next()));
  }
  return v;
}

// A thump whose pitch drops from 200 Hz towards 60 Hz within some tens of milliseconds, under a
// much shorter burst of noise for the contact.
std::vector<double> kick(Noise& noise) {
  std::vector<double> v(frames(0.18));
  double phase = 0.0;
  LowPass lp(1800.0);
  for (std::size_t i = 0; i < v.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    phase += 2 * kPiDouble * (60.0 + 140.0 * decay(t, 0.02)) / kRate;
    v[i] = std::sin(phase) * decay(t, 0.05) + 0.6 * lp(noise.next()) * decay(t, 0.008);
  }
  return v;
}

std::vector<double> post_ring(Noise& noise) {
  std::vector<double> v = tone_burst(0.7, {523.0, 1231.0, 2087.0}, 0.18);
  std::vector<double> thud = kick(noise);
  // The thud lasts 0.18 s and the ring 0.7 s, so only the start of the ring is struck; the second
  // bound guards against a ring shorter than the thud.
  for (std::size_t i = 0; i < thud.size() && i < v.size(); ++i) v[i] += thud[i];
  return v;
}

// Crowd: band-limited noise with slow swells of many voices.
std::vector<double> crowd(double seconds, Noise& noise, double cutoff, double swell, bool loop) {
  std::vector<double> v(frames(seconds));
  // Two low-passes in a row set the upper edge of the band. The third follows what lies below
  // about 120 Hz, and subtracting it from the band removes the rumble.
  LowPass lp1(cutoff), lp2(cutoff * 0.5), hp(120.0);
  double m1 = noise.below(1000) / 1000.0, m2 = noise.below(1000) / 1000.0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double band = lp2(lp1(noise.next()));
    double x = band - hp(band);
    // Stays between 0.4 and 1.0. The random m1 and m2 shift the two swell rates, so beds drawn one
    // after another do not breathe in step.
    double mod = 0.7 + 0.2 * std::sin(2 * kPiDouble * (0.37 + m1) * t) + 0.1 * std::sin(2 * kPiDouble * (1.3 + m2) * t);
    // `swell` is the share of the loudness that rises and falls over the whole length: 0.8 starts
    // at 0.2, reaches 1.0 halfway and returns to 0.2, while 0 keeps it level.
    double env = swell > 0 ? std::sin(kPiDouble * std::min(1.0, t / seconds)) * swell + (1.0 - swell) : 1.0;
    v[i] = x * mod * env;
  }
  // The new first sample is the old one at size - fade, which directly follows the last sample
  // kept, so the wrap is continuous. The result is 0.2 s shorter than asked: 3.2 s becomes 3.0 s.
  // `seconds` must be at least twice the fade, or the subtraction could wrap and the blend would
  // read samples it had already changed.
  if (loop) {  // cross-fade the end into the start so the loop has no click
    std::size_t fade = frames(0.2);
    for (std::size_t i = 0; i < fade; ++i) {
      double w = static_cast<double>(i) / fade;
      v[i] = v[i] * w + v[v.size() - fade + i] * (1.0 - w);
    }
    v.resize(v.size() - fade);
  }
  return v;
}

std::vector<double> claps(double seconds, Noise& noise) {
  std::vector<double> v(frames(seconds));
  LowPass lp(2500.0);
  // About 40 claps a second, 72 for 1.8 s, each at a random place. They add up where they overlap,
  // and one that runs past the end is cut off.
  for (int c = 0; c < static_cast<int>(seconds * 40); ++c) {
    std::size_t at = noise.below(static_cast<std::uint32_t>(v.size()));
    for (std::size_t i = 0; i < frames(0.02) && at + i < v.size(); ++i)
      v[at + i] += noise.next() * decay(static_cast<double>(i) / kRate, 0.004);
  }
  // The filter runs over the finished mix in time order; it could not run inside the clap loop,
  // where the positions jump about.
  for (double& x : v) x = lp(x);
  return v;
}

std::vector<double> boo(double seconds, Noise& noise) {
  std::vector<double> v(frames(seconds));
  LowPass lp(400.0);
  double phases[6] = {};
  for (std::size_t i = 0; i < v.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double s = 0.0;
    for (int k = 0; k < 6; ++k) {
      // Six voices from 130 to 215 Hz, 17 Hz apart, each wavering by 6 Hz at its own speed so that
      // they do not blend into one steady chord.
      phases[k] += 2 * kPiDouble * (130.0 + 17.0 * k + 6.0 * std::sin(t * (1.1 + k))) / kRate;
      s += std::sin(phases[k]);
    }
    v[i] = (s / 6 + 0.4 * lp(noise.next())) * std::sin(kPiDouble * t / seconds);
  }
  return v;
}

std::vector<double> voice(double seconds, Noise& noise) {
  std::vector<double> v(frames(seconds));
  LowPass f1(700.0), f2(1200.0);
  double phase = 0.0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // This phase counts whole cycles, not radians, and is left to grow; fmod below takes its
    // fraction to form the saw. The pitch wanders between 140 and 220 Hz.
    phase += (180.0 + 40.0 * std::sin(t * 7.0)) / kRate;
    double saw = 2.0 * std::fmod(phase, 1.0) - 1.0 + 0.05 * noise.next();
    v[i] = (f1(saw) + 0.5 * f2(saw)) * std::sin(kPiDouble * t / seconds);
  }
  return v;
}

std::vector<double> burst(double seconds, Noise& noise) {
  std::vector<double> v(frames(seconds));
  LowPass lp(1500.0);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = lp(noise.next()) * decay(static_cast<double>(i) / kRate, 0.15);
  return v;
}

// ---- voices ----

// A two-pole resonator (band-pass) for the vowel formants of a crowd's voices.
struct Resonator {
  // The coefficients are set by tune() and the last two inputs and outputs are the filter's
  // memory. Until it is tuned the filter gives silence.
  double b0 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // Changes the coefficients but leaves the memory alone, so chorus() can retune a running filter
  // without restarting it. A larger q makes a narrower, more ringing band; it must not be 0.
  void tune(double hz, double q) {
    double w = 2 * kPi * hz / kRate;
    double alpha = std::sin(w) / (2 * q);
    double a0 = 1 + alpha;
    b0 = alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }
  // Band-pass with 0 dB at the centre: b1 = 0, b2 = -b0.
  double operator()(double x) {
    // Reads both older samples before they are shifted, and each shift must move the first-delay
    // value on before overwriting it.
    double y = b0 * x - b0 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

struct Vowel {
  // Centre frequencies in Hz, lowest first. chorus() weights them 1, 0.7 and 0.3.
  double f1, f2, f3;
};
constexpr Vowel kVowelO = {500.0, 900.0, 2500.0};
constexpr Vowel kVowelA = {750.0, 1200.0, 2600.0};
constexpr Vowel kVowelE = {450.0, 1900.0, 2600.0};
constexpr Vowel kVowelU = {350.0, 800.0, 2400.0};

// Many voices singing or shouting one line: each voice a band-limited glottal
// buzz with its own pitch offset, vibrato and onset; the sum is shaped by the
// vowel's formants. `pitch(t)` gives the line's pitch in Hz (0: silence),
// `vowel(t)` its vowel, `level(t)` its loudness.
template <class Pitch, class VowelAt, class Level>
std::vector<double> chorus(double seconds, Noise& noise, int count, double spread, Pitch pitch, VowelAt vowel,
                           Level level) {
  // Works in two passes: the voices are first summed as raw buzz, then the sum goes once through
  // three formant filters, which spares each voice its own set. `count` must be at least 1, as the
  // sum is divided by it.
  std::size_t n = frames(seconds);
  std::vector<double> sum(n, 0.0);
  for (int k = 0; k < count; ++k) {
    // `spread` is in semitones either way: 3 gives pitch factors from about 0.84 to 1.19.
    double detune = std::pow(2.0, (noise.next() * spread) / 12.0);
    double octave = noise.below(3) == 0 ? 0.5 : 1.0;  // deeper voices among them
    double vib_rate = 4.5 + noise.next();
    double vib_depth = 0.012 + 0.01 * std::abs(noise.next());
    // Each voice enters up to 60 ms late. `pitch` is therefore called with times below 0 at the
    // start and has to cope with them.
    double lag = std::abs(noise.next()) * 0.06;
    double gain = 0.6 + 0.4 * std::abs(noise.next());
    double phase = std::abs(noise.next());
    LowPass soft(2600.0);
    for (std::size_t i = 0; i < n; ++i) {
      double t = static_cast<double>(i) / kRate;
      double f = pitch(t - lag);
      // A silent stretch leaves the voice's phase and filter as they were and draws no noise, so
      // the rests in a line also affect which random numbers the later voices get.
      if (f <= 0.0) continue;
      f *= detune * octave * (1.0 + vib_depth * std::sin(2 * kPi * vib_rate * t));
      // Counted in cycles and wrapped to 0 up to 1, which the saw below turns into a fall from 1
      // to -1.
      phase += f / kRate;
      phase -= std::floor(phase);
      // A glottal pulse: a saw softened at the top, with breath in it.
      double saw = 1.0 - 2.0 * phase;
      sum[i] += gain * soft(saw + 0.15 * noise.next());
    }
  }
  Resonator r1, r2, r3;
  Vowel current = vowel(0.0);
  r1.tune(current.f1, 6.0);
  r2.tune(current.f2, 8.0);
  r3.tune(current.f3, 10.0);
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    // Retunes every 256 samples, about 12 ms, moving 35 % of the remaining way each time. A vowel
    // change is thus nearly 90 % done after five steps, or 58 ms.
    if ((i & 255) == 0) {
      Vowel v = vowel(t);
      // Glide towards the next vowel so syllables join.
      current.f1 += (v.f1 - current.f1) * 0.35;
      current.f2 += (v.f2 - current.f2) * 0.35;
      current.f3 += (v.f3 - current.f3) * 0.35;
      r1.tune(current.f1, 6.0);
      r2.tune(current.f2, 8.0);
      r3.tune(current.f3, 10.0);
    }
    // Dividing by the number of voices keeps the level from growing with `count`.
    double x = sum[i] / count;
    out[i] = (r1(x) + 0.7 * r2(x) + 0.3 * r3(x)) * level(t);
  }
  return out;
}

// Never lengthens `into`: whatever would run past its end is dropped, so callers may start a sound
// close to the end.
void mix_into(std::vector<double>& into, const std::vector<double>& v, double gain, std::size_t at = 0) {
  for (std::size_t i = 0; i < v.size() && at + i < into.size(); ++i) into[at + i] += v[i] * gain;
}

// The crowd roars: many voices shouting high on "ah", rising fast, with the
// stands' noise swelling under it.
std::vector<double> roar(double seconds, Noise& noise) {
  // Rises from 300 to 360 Hz in the first half second and then holds. The 0.0 for negative times
  // keeps late voices silent until they enter.
  auto pitch = [](double t) { return t < 0.0 ? 0.0 : 300.0 + 60.0 * std::min(1.0, t * 2.0); };
  auto vowel = [](double t) { return t < 0.4 ? kVowelO : kVowelA; };
  auto level = [seconds](double t) {
    // Full after 0.2 s, then fading over the last two thirds of a second.
    return std::min(1.0, t * 5.0) * std::min(1.0, (seconds - t) * 1.5);
  };
  std::vector<double> v = chorus(seconds, noise, 40, 3.0, pitch, vowel, level);
  mix_into(v, crowd(seconds, noise, 2200.0, 0.9, false), 0.35);
  return v;
}

// The crowd groans: a falling "oh" that dies away.
std::vector<double> groan(double seconds, Noise& noise) {
  // Slides from 230 Hz down to 140 Hz over the whole length, while the vowel closes from "o" to
  // "u" after half a second.
  auto pitch = [seconds](double t) { return t < 0.0 ? 0.0 : 230.0 - 90.0 * std::min(1.0, t / seconds); };
  auto vowel = [](double t) { return t < 0.5 ? kVowelO : kVowelU; };
  auto level = [seconds](double t) { return std::min(1.0, t * 8.0) * std::max(0.0, 1.0 - t / seconds); };
  std::vector<double> v = chorus(seconds, noise, 32, 2.5, pitch, vowel, level);
  mix_into(v, crowd(seconds, noise, 900.0, 0.8, false), 0.2);
  return v;
}

// An excited crowd bed: the murmur brightened, with shouts rising and falling in it.
std::vector<double> excited_bed(double seconds, Noise& noise) {
  // Asks crowd() for an unlooped bed, because the shouts are mixed in afterwards and the loop join
  // has to cover both.
  std::vector<double> v = crowd(seconds, noise, 2400.0, 0.0, false);
  for (double& x : v) x *= 0.6;
  auto pitch = [](double t) { return 260.0 + 40.0 * std::sin(t * 1.7); };
  auto vowel = [](double t) { return std::fmod(t, 1.2) < 0.6 ? kVowelA : kVowelE; };
  auto level = [](double t) { return 0.5 + 0.5 * std::sin(t * 2.3) * std::sin(t * 0.9); };
  mix_into(v, chorus(seconds, noise, 16, 4.0, pitch, vowel, level), 0.5);
  // Loop: cross-fade the end into the start.
  std::size_t fade = frames(0.25);
  // The same join as in crowd(): the start is blended with the tail, then the tail is cut, so 4.0
  // s becomes 3.75 s.
  for (std::size_t i = 0; i < fade; ++i) {
    double w = static_cast<double>(i) / fade;
    v[i] = v[i] * w + v[v.size() - fade + i] * (1.0 - w);
  }
  v.resize(v.size() - fade);
  return v;
}

// Applause: hundreds of hands, each clap a short band-passed burst.
std::vector<double> applause(double seconds, Noise& noise) {
  std::size_t n = frames(seconds);
  std::vector<double> v(n, 0.0);
  int claps = static_cast<int>(seconds * 260);
  std::size_t len = frames(0.012);
  for (int c = 0; c < claps; ++c) {
    std::size_t at = noise.below(static_cast<std::uint32_t>(n));
    // A fresh filter for each clap, so no ringing carries over from the one before, tuned at
    // random between 900 and 2700 Hz to make the hands differ.
    Resonator r;
    r.tune(900.0 + 1800.0 * std::abs(noise.next()), 1.5);
    double gain = 0.5 + 0.5 * std::abs(noise.next());
    for (std::size_t i = 0; i < len && at + i < n; ++i)
      v[at + i] += gain * r(noise.next()) * decay(static_cast<double>(i) / kRate, 0.003);
  }
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    v[i] *= std::min(1.0, t * 6.0) * std::min(1.0, (seconds - t) * 2.0);
  }
  return v;
}

// Whistles: one blast of `seconds`, or the three blasts of the final whistle.
std::vector<double> whistle_blasts(std::initializer_list<double> blasts, Noise& noise) {
  std::vector<double> v;
  for (double b : blasts) {
    std::vector<double> one = whistle(b, noise);
    v.insert(v.end(), one.begin(), one.end());
    // Each blast is followed by 0.16 s of silence, the last one too: 0.3, 0.3 and 1.1 s come to
    // 2.18 s in all.
    v.resize(v.size() + frames(0.16), 0.0);
  }
  return v;
}

// A supporters' chant: the stand sings a short tune on "o-le" syllables,
// clapping on the beat. The tune and key come from the seed.
std::vector<double> chant(double seconds, Noise& noise) {
  // Each tune is eight steps in semitones above the root, repeated for as long as the chant lasts.
  static const int kTunes[4][8] = {{0, 4, 7, 4, 0, 4, 7, 12}, {7, 7, 9, 7, 4, 4, 2, 0},
                                   {0, 0, 4, 4, 7, 7, 4, 0}, {12, 11, 9, 7, 9, 7, 4, 7}};
  const int* tune = kTunes[noise.below(4)];
  // One of five keys, from 165 Hz up four semitones to about 208 Hz.
  double root = 165.0 * std::pow(2.0, static_cast<double>(noise.below(5)) / 12.0);
  double beat = 0.42 + 0.06 * std::abs(noise.next());
  auto pitch = [=](double t) {
    // Has to come before the step is worked out: the cast rounds towards zero, so a small negative
    // time would land on step 0 and sound early.
    if (t < 0.0) return 0.0;
    int step = static_cast<int>(t / beat);
    double in = t - step * beat;
    if (in > beat * 0.85) return 0.0;  // a breath between syllables
    return root * std::pow(2.0, tune[step % 8] / 12.0);
  };
  auto vowel = [=](double t) {
    int step = static_cast<int>(std::max(0.0, t) / beat);
    return step % 2 == 0 ? kVowelO : kVowelE;
  };
  auto level = [=](double t) { return std::min(1.0, t * 4.0) * std::min(1.0, (seconds - t) * 3.0); };
  std::vector<double> v = chorus(seconds, noise, 28, 1.5, pitch, vowel, level);
  // Claps on the beat, from many hands at once.
  for (int b = 0; b * beat < seconds; ++b) {
    std::vector<double> clap = applause(0.09, noise);
    // Placed on the same `beat` that drives the tune, so claps and syllables stay together;
    // mix_into() trims the last one at the chant's end.
    mix_into(v, clap, 0.8, frames(b * beat));
  }
  mix_into(v, crowd(seconds, noise, 1200.0, 0.0, false), 0.15);
  return v;
}

// ---- the banks ----

struct BankWaveDef {
  // Not yet scaled. write_bank_waves() levels each wave to the same peak, so `volume` is what
  // makes one louder than another.
  std::vector<double> samples;
  bool loop;
  int release_rate;  // envelope release rate (0-31; +8 is applied at install)
  int volume;
};

std::vector<BankWaveDef> bank_waves(int bank, std::uint32_t seed) {
  // The bank number goes into the seed so that the banks draw different noise. The product wraps
  // at 32 bits, which is harmless for a seed.
  Noise noise(seed * 2654435761u + static_cast<std::uint32_t>(bank) + 1);
  std::vector<BankWaveDef> w;
  if (bank == 0) {
    w.push_back({tone_burst(0.05, {2200.0}, 0.012), false, 0, 110});            // 0 click
    w.push_back({tone_burst(0.35, {880.0, 1320.0}, 0.09), false, 2, 120});      // 1 decide
    w.push_back({sweep(0.15, 520.0, 330.0), false, 0, 115});                    // 2 cancel
    w.push_back({buzz(0.25, 110.0), false, 0, 100});                            // 3 error
    w.push_back({tone_burst(0.3, {660.0, 990.0}, 0.1), false, 2, 115});         // 4 pause
    return w;
  }
  // The order here is a contract: the index is the program number returned by program_for() and
  // looked up by program_seconds(). Append new waves at the end, since an insertion renumbers the
  // rest and also shifts the noise they draw.
  w.push_back({whistle(0.7, noise), false, 0, 127});                        // 0 whistle
  w.push_back({kick(noise), false, 0, 127});                                // 1 kick
  w.push_back({post_ring(noise), false, 2, 120});                           // 2 post
  // The two loop flags belong together: the one passed to crowd() blends the ends, the one after
  // it marks the wave as looping in the bank.
  w.push_back({crowd(3.2, noise, 1400.0, 0.0, true), true, 8, 110});        // 3 crowd bed
  w.push_back({crowd(2.4, noise, 2600.0, 0.8, false), false, 6, 127});      // 4 cheer swell
  w.push_back({claps(1.8, noise), false, 4, 110});                          // 5 claps
  w.push_back({boo(2.0, noise), false, 6, 115});                            // 6 boo
  w.push_back({crowd(2.2, noise, 5000.0, 0.0, true), true, 6, 80});         // 7 rain
  w.push_back({burst(0.6, noise), false, 2, 120});                          // 8 firework
  w.push_back({voice(0.5, noise), false, 2, 110});                          // 9 voice
  w.push_back({crowd(1.6, noise, 1800.0, 1.0, false), false, 4, 120});      // 10 gasp
  w.push_back({tone_burst(0.25, {160.0, 410.0}, 0.05), false, 0, 120});     // 11 board
  w.push_back({whistle_blasts({1.5}, noise), false, 0, 127});              // 12 long whistle
  w.push_back({whistle_blasts({0.3, 0.3, 1.1}, noise), false, 0, 127});    // 13 three blasts
  w.push_back({roar(3.0, noise), false, 6, 127});                          // 14 roar
  w.push_back({groan(1.8, noise), false, 4, 120});                         // 15 groan
  w.push_back({excited_bed(4.0, noise), true, 8, 110});                    // 16 excited bed
  w.push_back({whistle_blasts({0.35}, noise), false, 0, 127});             // 17 short whistle
  w.push_back({applause(2.2, noise), false, 4, 115});                      // 18 applause
  return w;
}

// Table 0 is matched by whole name against bank 0, with the click as fallback. The other tables
// are matched by part of the name against bank 1.
int program_for(const std::string& name, int table) {
  if (table == 0) {
    if (name == "SD_DECIDE") return 1;
    if (name == "SD_CANCEL") return 2;
    if (name == "SD_ERROR") return 3;
    if (name == "SD_PAUSE") return 4;
    return 0;
  }
  auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
  // The first match wins, so narrow patterns must stand before wide ones: below the plain
  // "WHISTLE" test the numbered whistles would all get program 0. Likewise a name holding both
  // "OH" and "GOAL" gets 15, not 14.
  if (has("WHISTLE_08")) return 12;
  if (has("WHISTLE_09")) return 13;
  if (has("WHISTLE_01") || has("WHISTLE_05")) return 17;
  if (has("WHISTLE")) return 0;
  if (has("PASS")) return 1;
  if (has("POST")) return 2;
  if (has("KANBAN")) return 11;
  if (has("AME")) return 7;
  if (has("HANABI")) return 8;
  if (has("KOE") || has("RDC") || has("ONLINE")) return 9;
  if (has("PAI") || has("TR_")) return 8;
  if (has("NORM") || has("ENTER")) return 3;
  if (has("CLAP")) return 18;
  if (has("BOO")) return 6;
  if (has("OH") || has("ANA")) return 15;
  if (has("FOUL")) return 10;
  if (has("GOAL") || has("GOOD") || has("START") || has("END_")) return 14;
  if (has("MORI")) return 16;
  // Anything unmatched gets the cheer swell.
  return 4;
}

// Rounded lengths kept by hand beside bank_waves(); change both together. Looped waves count
// without their cross-faded tail, so program 3 is listed as 3.0 s though 3.2 s are generated.
// `program` is not range-checked: 0 to 4 for bank 0, 0 to 18 for bank 1.
double program_seconds(int bank, int program) {
  static const double b0[5] = {0.05, 0.35, 0.15, 0.25, 0.3};
  static const double b1[19] = {0.7, 0.18, 0.7, 3.0, 2.4, 1.8, 2.0, 2.0, 0.6, 0.5, 1.6, 0.25,
                                1.8, 2.4, 3.0, 1.8, 3.8, 0.5, 2.2};
  return bank == 0 ? b0[program] : b1[program];
}

Bytes write_bank_header(int bank, std::uint32_t seed) {
  // Synthesises the whole bank again just for its count, volumes, release rates and loop flags,
  // which keeps the header in line with the wave file.
  std::vector<BankWaveDef> waves = bank_waves(bank, seed);
  InstrumentBankDesc desc = one_program_per_wave(static_cast<int>(waves.size()), kRate);
  for (std::size_t i = 0; i < waves.size(); ++i) {
    desc.samples[i].volume = waves[i].volume;
    desc.samples[i].envelope2 = envelope_word2(0, 0, 0, waves[i].release_rate);
    desc.waves[i].loop = waves[i].loop ? 1 : 0;
  }
  return write_instrument_header(desc);
}

Bytes write_bank_waves(int bank, std::uint32_t seed) {
  std::vector<WaveDesc> out;
  for (const BankWaveDef& w : bank_waves(bank, seed)) {
    WaveDesc desc;
    desc.samples = to_pcm(w.samples, 0.9);
    desc.rate = kRate;
    desc.loop = w.loop;
    desc.loop_start = 0;
    // Spans the whole wave, as the ends were already blended when it was generated. It is read
    // from desc.samples, so it must be set after the conversion and before the move.
    desc.loop_length = static_cast<std::int32_t>(desc.samples.size());
    out.push_back(std::move(desc));
  }
  return write_wave_file(out);
}

// Sequences are counted in steps of 1 ms (16 a tick).
Bytes one_note_sequence(int program, int note, int velocity, int steps, bool loop) {
  QdtTrack t;
  // The loop opens before the note is struck and closes after its release, so each pass plays the
  // note afresh.
  if (loop) t.delta(0).loop_start();
  t.delta(0).channel(0).program(program).note(note, velocity);
  // The delta is the wait before the release, and so the length of the note in milliseconds.
  t.delta(static_cast<std::uint32_t>(steps)).note_off_last();
  if (loop) t.delta(0).loop_end();
  t.delta(0).end();
  return write_qdt1({t});
}

Bytes write_block(int table) {
  std::vector<EffectChunkDesc> chunks;
  std::set<int> numbers;
  int bank = table == 0 ? 0 : 1;
  for (const SoundIdRow& row : sound_id_table()) {
    if (row.id == 0 || sound_table(row.id) != table) continue;
    int number = sound_number(row.id);
    // Several rows can share a number; the first one decides the chunk's name, kind and program,
    // and the later ones are skipped.
    if (!numbers.insert(number).second) continue;
    int kind = sound_kind(row.id);
    int program = program_for(row.name, table);
    // Variants of one sound differ a little in pitch.
    int note = 60 + (program == 0 ? (number % 5) - 2 : program == 9 ? (number % 7) - 3 : 0);
    EffectChunkDesc c;
    c.number = static_cast<std::uint32_t>(number);
    c.program = program;
    c.note = note;
    c.velocity = 100;
    // Kinds 2 to 5 carry a small sequence; the others are described by program, note and velocity
    // alone.
    if (kind >= 2 && kind <= 5) {
      c.sequence = true;
      // The stands' murmur (NORM_01) is the bed under the whole match: it
      // loops in every crowd set, also in the one that starts it as a plain
      // sound, so the match is never silent between its events.
      bool held = kind == 3 || kind == 5 || row.name.ends_with("_NORM_01");
      // Seconds to steps of 1 ms: 0.7 s gives 700. Held sounds ignore this and use 2900 for any
      // program, just under the 3.0 s of the crowd bed.
      int steps = static_cast<int>(program_seconds(bank, program) * 1000.0);
      c.data = one_note_sequence(program, note, 100, held ? 2900 : steps, held);
    }
    chunks.push_back(std::move(c));
  }
  return write_effect_block(chunks);
}

// ---- streams ----

// Music: two bars at 120 bpm of bass, chords, lead and drums, in a key and
// with a melody drawn from the file's seed.
std::vector<std::int16_t> compose_music(std::uint32_t seed, double seconds) {
  Noise noise(seed);
  std::size_t n = frames(seconds);
  std::vector<double> left(n), right(n);
  const int scale[7] = {0, 2, 4, 5, 7, 9, 11};
  const int progressions[4][4] = {{0, 5, 3, 4}, {0, 3, 4, 4}, {5, 3, 0, 4}, {0, 4, 5, 3}};
  // A MIDI note from 48 to 54; the bass lies an octave below the chord root and the lead two
  // octaves above this.
  int root = 48 + static_cast<int>(noise.below(7));
  const int* chords = progressions[noise.below(4)];
  double beat = 0.5;
  auto midi_hz = [](double m) { return 440.0 * std::pow(2.0, (m - 69.0) / 12.0); };
  int melody[16];
  for (int& m : melody) m = static_cast<int>(noise.below(8));
  LowPass pad_lp(1800.0);
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    int beat_index = static_cast<int>(t / beat);
    double in_beat = t - beat_index * beat;
    // A chord lasts four beats, or 2 s, so a 4 s piece reaches the first two chords of its
    // progression.
    int chord = chords[(beat_index / 4) % 4];
    double chord_root = root + scale[chord % 7];
    // Bass: triangle on the chord root, eighth notes.
    double bf = midi_hz(chord_root - 12);
    double tri = 2.0 * std::abs(2.0 * std::fmod(t * bf, 1.0) - 1.0) - 1.0;
    double bass = tri * decay(std::fmod(in_beat, beat / 2), 0.2);
    // Pad: three chord tones, soft saws.
    double pad = 0.0;
    for (int k = 0; k < 3; ++k) {
      int degree = chord + 2 * k;
      // Takes every second note of the scale and adds an octave on passing its end: chord 5 uses
      // degrees 5, 7 and 9, which are 9, 12 and 16 semitones above the root.
      double f = midi_hz(root + 12 + scale[degree % 7] + 12 * (degree / 7));
      pad += 2.0 * std::fmod(t * f * 1.002, 1.0) - 1.0;
    }
    pad = pad_lp(pad / 3.0);
    // Lead: square, one note per half beat.
    int step = static_cast<int>(t / (beat / 2)) % 16;
    // Degrees run from 0 to 7, where 7 is the root an octave up. Sixteen half-beat steps last 4 s
    // before the melody repeats.
    int degree = melody[step];
    double lf = midi_hz(root + 24 + scale[degree % 7] + 12 * (degree / 7));
    double lead = (std::fmod(t * lf, 1.0) < 0.5 ? 1.0 : -1.0) * decay(std::fmod(in_beat, beat / 2), 0.12);
    // Drums: kick on every beat, hat on the off-beat.
    double kick_t = in_beat;
    double kick_v = std::sin(2 * kPiDouble * (55.0 + 90.0 * decay(kick_t, 0.03)) * kick_t) * decay(kick_t, 0.12);
    // Shifted by half a beat, so this time is 0 midway between two kicks and the hat has long died
    // away when the next beat falls.
    double hat_t = std::fmod(t + beat / 2, beat);
    double hat = noise.next() * decay(hat_t, 0.02) * 0.5;
    double mid = 0.35 * bass + 0.25 * pad + 0.45 * kick_v;
    // The lead leans left and the hat right, while bass, pad and kick stay in the middle.
    left[i] = mid + 0.18 * lead + 0.12 * hat;
    right[i] = mid + 0.10 * lead + 0.20 * hat;
  }
  double fade = 0.05;
  for (std::size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / kRate;
    // Fades 50 ms at both ends, so the stream starts and stops without a click.
    double g = std::min(1.0, std::min(t, seconds - t) / fade);
    left[i] *= g;
    right[i] *= g;
  }
  std::vector<std::int16_t> l = to_pcm(left, 0.8), r = to_pcm(right, 0.8), out(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] = l[i];
    out[2 * i + 1] = r[i];
  }
  return out;
}

std::vector<std::int16_t> crowd_stream(std::uint32_t seed, double seconds, double swell) {
  // Each side gets its own noise source, so the channels are unrelated and the crowd sounds spread
  // out rather than central.
  Noise a(seed), b(seed ^ 0x9e3779b9u);
  std::vector<double> l = crowd(seconds, a, 1600.0, swell, false);
  std::vector<double> r = crowd(seconds, b, 1600.0, swell, false);
  std::vector<std::int16_t> pl = to_pcm(l, 0.7), pr = to_pcm(r, 0.7), out(pl.size() * 2);
  for (std::size_t i = 0; i < pl.size(); ++i) {
    out[2 * i] = pl[i];
    out[2 * i + 1] = pr[i];
  }
  return out;
}

// The end is excluded: first 10 with count 4 covers 10 to 13.
bool in_run(int file, int first, int count) { return file >= first && file < first + count; }

// The match's music streams and the first four stream numbers' files (10 to
// 13, the menu music).
bool music_file(int file) {
  return in_run(file, kHighlightMusicFirst, kHighlightMusicCount) || in_run(file, 10, 4) ||
         in_run(file, kResultMusicFirst, kResultMusicCount) || file == kOpeningSceneStream;
}

bool chant_file(int file) {
  int count = 0;
  // The call also fills `count`, so it has to come before the loop.
  const std::int32_t* bases = chant_bases(&count);
  for (int i = 0; i < count; ++i)
    if (file >= bases[i] && file < bases[i] + kChantsPerTeam) return true;
  return false;
}

// Two channels from one recording: the right one a few milliseconds later,
// so the stand sounds wide.
std::vector<std::int16_t> widened(const std::vector<double>& mono, double gain) {
  std::vector<std::int16_t> pcm = to_pcm(mono, gain), out(pcm.size() * 2);
  // 242 samples. The right channel starts with that much silence and loses as much at its end,
  // which keeps both channels the same length.
  const std::size_t lag = frames(0.011);
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    out[2 * i] = pcm[i];
    out[2 * i + 1] = i >= lag ? pcm[i - lag] : 0;
  }
  return out;
}

// The goal streams: the last three of each stadium group.
bool goal_file(int file) {
  for (int g = 0; g < kStadiumStreamGroups; ++g)
    if (in_run(file, kStadiumStreamFirst + kStadiumStreamGroupStride * g + kStadiumStreamsPerGroup - 3, 3)) return true;
  return false;
}

}  // namespace

// Entries 0 to 6 are the effect blocks, 7 and 8 the headers of banks 0 and 1, 9 and 10 their
// waves; any other entry gives an empty file. The entry is not the table number: there is none for
// table 3, so entry 3 holds table 4. Pass the same seed for a bank's header and its waves.
std::vector<std::uint8_t> demo_sound_bank_file(int entry, std::uint32_t seed) {
  static constexpr int kTables[7] = {0, 1, 2, 4, 5, 6, 7};
  if (entry >= 0 && entry < 7) return write_block(kTables[entry]);
  if (entry == 7 || entry == 8) return write_bank_header(entry - 7, seed);
  if (entry == 9 || entry == 10) return write_bank_waves(entry - 9, seed);
  return {};
}

std::vector<std::uint8_t> demo_note_trigger_file(const DemoContext&) { return write_note_trigger_file({}); }

std::vector<std::uint8_t> demo_boot_sound_bank(const DemoContext&) {
  // Bank set 100 takes no items: a small placeholder block.
  return std::vector<std::uint8_t>(64, 0);
}

std::vector<std::uint8_t> demo_stream_file(int file, std::uint32_t seed) {
  // Mixes the file number into the seed so that each stream gets its own sound, repeatable for the
  // same pair. The sums wrap at 32 bits, also for file -1.
  std::uint32_t s = seed * 2246822519u + static_cast<std::uint32_t>(file) * 374761393u + 7u;
  // The tests run in order and the first hit decides: music, then goal, then chant, with
  // everything else a plain crowd. Negative numbers count as music.
  if (file < 0 || music_file(file)) return write_wav(compose_music(s, 4.0), 2, kRate);
  if (goal_file(file)) {
    Noise noise(s);
    return write_wav(widened(roar(3.0, noise), 0.8), 2, kRate);
  }
  if (chant_file(file)) {
    Noise noise(s);
    return write_wav(widened(chant(4.0, noise), 0.8), 2, kRate);
  }
  return write_wav(crowd_stream(s, 2.5, 0.3), 2, kRate);
}

// File -1 takes the music branch, so the default stream is a 4 s piece.
std::vector<std::uint8_t> demo_default_stream(const DemoContext& context) { return demo_stream_file(-1, context.seed); }

}  // namespace writers

// Sound banks. The load runs one file at a time (state 1 asks, 2 waits for
// the completion) and installs all eleven at the end:
//
//   effect blocks   "tx": +12 total size, chunks from +16: "tvag" (32 bytes:
//                   number, program, note, velocity) or "tmid" (a sequence)
//   bank headers    "hx": four tables (programs, sample sets, samples, wave
//                   info), each +12 highest index, +16 item offsets
//   wave files      "bx": ours: "KVBX", wave count, offset of the samples;
//                   then the wave table {offset, size, rate, loop, loop
//                   start, loop length} and the 16-bit mono samples
//
// Every count, index and offset is checked against the loaded size before it
// is used; a bank that fails is refused whole (its sounds stay silent).
#include "sound/sound_banks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/audio.h"
#include "platform/byte_order.h"
#include "platform/byte_reader.h"
#include "core/memory_area.h"
#include "sound/sound_output.h"

// Loads the sound bank files and answers lookups on them by effect number, tone and sound id.
// begin_sound_bank_load arms this shared state, repeated calls of run_sound_bank_load fetch the
// files, and install_sound_banks then turns the raw buffers into effect blocks and tone tables
// under the sound lock. Effect blocks keep pointing into the loaded buffers, while instrument
// banks are parsed into vectors of their own and sent to the synth if the output is usable.
// find_effect and find_tone find nothing until a bank is installed; the sound id table is built in
// code and needs no file.
SoundBankState g_sound_banks;

namespace {

using plat::load_u16_le;
using plat::load_u32_le;

// Highest index read_table accepts, so a table holds at most 4096 items.
constexpr std::uint32_t kMaxTableIndex = 4095;
constexpr std::uint32_t kSplitBytes = 20;
constexpr std::uint32_t kProgramBytes = 10;
constexpr std::uint32_t kSampleBytes = 42;
constexpr std::uint32_t kWaveInfoBytes = 7;
constexpr std::uint32_t kWaveEntryBytes = 24;
constexpr std::uint32_t kTvagBytes = 32;
// Counts the tag and the size word too, so a "tmid" chunk's stored size must be at least 32 - 8 =
// 24.
constexpr std::uint32_t kTmidHeader = 32;
// Marks a time of zero, which has no logarithm. No real time collides with it: the shortest, 10
// microseconds, comes to about -1.3 billion, well above this minimum.
constexpr std::int32_t kTimeCentsZero = static_cast<std::int32_t>(0x80000000u);
// Full sustain level in 16.16 fixed point, in thousandths; download_bank divides by it to hand the
// synth 1.0.
constexpr std::int32_t kFullSustain = 1000 * 65536;

struct BankFile {
  const char* name;
  std::uint32_t file;
  std::uint32_t nominal;
};
// The order is fixed by install_sound_banks, which takes entries 0 to 6 as effect blocks, 7 and 8
// as the headers of banks 0 and 1, and 9 and 10 as their waves. Moving a row means changing those
// positions and kEffectBlockOfEntry as well.
constexpr BankFile kBankFiles[kSoundBankEntries] = {
    {"00_SYSTEM.tx", 8953, 2048},    {"01_PLAY.tx", 8954, 14336},   {"02_CL_GAME.tx", 8955, 43008},
    {"03_CM_GAME.tx", 8956, 45056},  {"04_CS_GAME.tx", 8957, 40960}, {"05_CZ_GAME.tx", 8958, 10240},
    {"06_RDC_YAJI.tx", 8959, 6144},  {"bank00.hx", 8962, 2048},     {"bank01.hx", 8966, 14336},
    {"bank00.bx", 8961, 444662},     {"bank01.bx", 8965, 5908368},
};
// Block number for each of the first seven entries. Block 3 is skipped so that blocks line up with
// the table numbers in the sound ids: the CM bank is entry 3 but its ids carry table 4.
constexpr int kEffectBlockOfEntry[7] = {0, 1, 2, 4, 5, 6, 7};
constexpr int kBankPartition = 1;

// Envelope time tables, in units of 10 microseconds.
std::vector<std::int32_t> with_tail(std::initializer_list<std::int32_t> head, std::size_t entries) {
  // Pads the table with 4300000, that is 43 seconds, so that a rate past the listed values still
  // reads a valid, very long time.
  std::vector<std::int32_t> t(head);
  t.resize(entries, 4300000);
  return t;
}
// The rate is a 7-bit field, so 128 entries cover every index build_tones can form. The mode is
// the top bit of the first envelope word.
const std::vector<std::int32_t>& attack_table(int mode) {
  static const std::vector<std::int32_t> t0 = with_tail(
      {5,      6,      7,      9,      10,     12,     15,      18,      21,      24,      29,      36,
       41,     48,     58,     73,     83,     97,     120,     150,     170,     190,     230,     290,
       330,    390,    460,    580,    660,    770,    930,     1200,    1300,    1500,    1900,    2300,
       2700,   3100,   3700,   4600,   5300,   6200,   7400,    9300,    11000,   12000,   15000,   19000,
       21000,  25000,  30000,  37000,  42000,  50000,  59000,   74000,   85000,   99000,   120000,  150000,
       170000, 200000, 240000, 300000, 340000, 400000, 480000,  590000,  680000,  790000,  950000,  1200000,
       1400000, 1600000, 1900000, 2400000, 2700000, 3200000, 3800000},
      128);
  static const std::vector<std::int32_t> t1 = with_tail(
      {9,      11,     13,     16,     18,     21,     25,      32,      36,      42,      51,      64,
       73,     85,     100,    130,    150,    170,    200,     250,     290,     340,     410,     510,
       580,    680,    810,    1000,   1200,   1400,   1600,    2000,    2300,    2700,    3300,    4100,
       4600,   5400,   6500,   8100,   9300,   11000,  13000,   16000,   19000,   22000,   26000,   33000,
       37000,  43000,  52000,  65000,  74000,  87000,  100000,  130000,  150000,  170000,  210000,  260000,
       300000, 350000, 420000, 520000, 590000, 690000, 1000000, 1200000, 1400000, 1700000, 2100000, 2400000,
       2800000, 3300000, 4200000},
      128);
  return mode ? t1 : t0;
}
// Sixteen entries for a 4-bit rate, so no padding is needed.
const std::vector<std::int32_t>& decay_table() {
  static const std::vector<std::int32_t> t = {7,    18,    39,    81,    160,   330,   670,    1300,
                                              2700, 5300,  11000, 21000, 43000, 86000, 170000, 340000};
  return t;
}
// Mode 6 has its own table and any other mode gets the first one; build_tones asks only for modes
// 2 and 6.
const std::vector<std::int32_t>& sustain_table(int mode) {
  static const std::vector<std::int32_t> t2 = with_tail(
      {4,      5,      6,      7,      9,      10,     12,      15,      18,      21,      24,      29,
       36,     41,     48,     58,     73,     83,     97,      120,     150,     170,     190,     230,
       290,    330,    390,    460,    580,    660,    770,     930,     1200,    1300,    1500,    1900,
       2300,   2700,   3800,   3700,   4600,   5300,   6200,    7400,    9300,    11000,   12000,   15000,
       19000,  21000,  25000,  30000,  37000,  42000,  50000,   59000,   74000,   85000,   99000,   120000,
       150000, 170000, 200000, 240000, 300000, 340000, 400000,  480000,  590000,  680000,  790000,  950000,
       1200000, 1400000, 1600000, 1900000, 2400000, 2700000, 3200000, 3800000},
      128);
  static const std::vector<std::int32_t> t6 = with_tail(
      {7,      9,      11,     14,     18,     21,     25,      31,      39,      45,      53,      64,
       81,     93,     110,    130,    160,    190,    220,     260,     330,     380,     440,     530,
       670,    760,    890,    1100,   1300,   1500,   1800,    2100,    2700,    3100,    3600,    4300,
       5300,   6100,   7100,   8600,   11000,  12000,  14000,   17000,   21000,   24000,   29000,   34000,
       43000,  49000,  57000,  68000,  86000,  98000,  110000,  140000,  170000,  200000,  230000,  270000,
       340000, 390000, 460000, 550000, 680000, 780000, 910000,  1100000, 1400000, 1600000, 1800000, 2200000,
       2700000, 3100000, 3600000},
      128);
  return mode == 6 ? t6 : t2;
}
// Thirty-two entries for a 5-bit rate. build_tones shifts the rate upwards first and caps it at 31
// to stay inside.
const std::vector<std::int32_t>& release_table(int mode) {
  static const std::vector<std::int32_t> t0 = with_tail({4,     9,     18,     36,     73,     150,    290,
                                                         580,   1200,  2300,   4600,   9300,   19000,  37000,
                                                         74000, 150000, 300000, 590000, 1200000, 2400000},
                                                        32);
  static const std::vector<std::int32_t> t1 =
      with_tail({7,    18,    39,    81,    160,   330,    670,    1300,    2700,   5300,
                 11000, 21000, 43000, 86000, 170000, 340000, 680000, 1400000, 2700000},
                32);
  return mode ? t1 : t0;
}

// Turns a table value into time cents, 1200 * log2(seconds) in 16.16 fixed point. 100000 units are
// 1 second and give 0, 2 seconds give 1200 * 65536, and shorter times than a second come out
// negative. The longest table value, 43 seconds, still fits in 32 bits.
std::int32_t time_cents(std::int32_t v) {
  if (v <= 0) return kTimeCentsZero;
  double t = v * 0.00001;
  return static_cast<std::int32_t>(std::trunc(std::log2(t) * 1200.0 * 65536.0));
}

float seconds_of(std::int32_t tc) {
  // The marker has to be caught before the power, which would give a tiny time instead of exactly
  // zero.
  if (tc == kTimeCentsZero) return 0.0f;
  return static_cast<float>(std::exp2(tc / (1200.0 * 65536.0)));
}

// A table of an hx header: its items' absolute offsets, all inside the header.
bool read_table(plat::ByteReader& h, std::uint32_t field, std::uint32_t item_bytes, std::vector<std::uint32_t>* items) {
  if (!h.fits(field, 4)) return false;
  const std::uint32_t table = h.u32(field);
  if (!h.fits(table, 16)) return false;
  const std::uint32_t highest = h.u32(table + 12);
  // Refusing large values here also keeps highest + 1 from wrapping to a count of zero.
  if (highest > kMaxTableIndex) return false;
  const std::uint32_t count = highest + 1;
  // The sums are done in 64 bits so that a huge offset from the file cannot wrap round and pass
  // the check.
  if (!h.fits(std::uint64_t{table} + 16, std::uint64_t{count} * 4)) return false;
  items->clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    // Stored offsets count from the start of the table; the list keeps them counted from the start
    // of the header. Only the fixed part of an item is checked here, so parse_header must check
    // the lists that hang off sets and programs itself.
    const std::uint64_t at = std::uint64_t{table} + h.u32(table + 16 + i * 4);
    if (!h.fits(at, item_bytes)) return false;
    items->push_back(static_cast<std::uint32_t>(at));
  }
  return true;
}

// Fills the bank from the header in dependency order: samples, then the sets that index them, then
// the programs whose splits index the sets. Each index is compared with the vector already filled,
// so the order of the loops matters, and the bank must be empty on entry. A false return can leave
// it half filled; install_instrument_bank clears it.
bool parse_header(InstrumentBank& b, const std::uint8_t* data, std::uint32_t size) {
  plat::ByteReader h(data, size);
  std::vector<std::uint32_t> programs, sets, samples, waves;
  if (!read_table(h, 36, kProgramBytes, &programs) || !read_table(h, 40, 4, &sets) ||
      !read_table(h, 44, kSampleBytes, &samples) || !read_table(h, 48, kWaveInfoBytes, &waves))
    return false;
  for (std::uint32_t at : samples) {
    BankSample s;
    // Only the low byte is the wave number. It cannot be checked yet because the wave file is
    // parsed later; build_tones does that.
    s.wave = h.u16(at) & 0xff;
    s.low_velocity = h.u8(at + 2);
    s.high_velocity = h.u8(at + 4);
    s.base_note = h.u8(at + 11);
    s.detune = h.s8(at + 12);
    s.pan = h.u8(at + 13);
    s.volume = h.u8(at + 16);
    s.envelope1 = h.u16(at + 18);
    s.envelope2 = h.u16(at + 20);
    s.attributes = h.u8(at + 41);
    b.samples.push_back(s);
  }
  for (std::uint32_t at : sets) {
    BankSampleSet s;
    s.low_velocity = h.u8(at + 1);
    s.high_velocity = h.u8(at + 2);
    const int count = h.u8(at + 3);
    // read_table covered just the first 4 bytes of the set, so the list of 16-bit indices needs
    // its own check. A count of zero passes and gives a set that produces no tones.
    if (!h.fits(std::uint64_t{at} + 4, static_cast<std::uint64_t>(count) * 2)) return false;
    for (int i = 0; i < count; ++i) {
      const int index = h.u16(at + 4 + i * 2);
      if (index >= static_cast<int>(b.samples.size())) return false;
      s.samples.push_back(index);
    }
    b.sets.push_back(std::move(s));
  }
  for (std::uint32_t at : waves) {
    b.wave_rates.push_back(h.u16(at + 4));
    b.wave_loops.push_back(h.u8(at + 6));
  }
  for (std::uint32_t at : programs) {
    BankProgram p;
    // The split list is found relative to the program item itself, not to the table.
    const std::uint64_t splits = std::uint64_t{at} + h.u32(at);
    const int count = h.u8(at + 4);
    p.volume = h.u8(at + 6);
    p.pan = h.u8(at + 7);
    p.transpose = h.s8(at + 8);
    p.detune = h.s8(at + 9);
    if (!h.fits(splits, static_cast<std::uint64_t>(count) * kSplitBytes)) return false;
    for (int i = 0; i < count; ++i) {
      const std::uint64_t s = splits + static_cast<std::uint64_t>(i) * kSplitBytes;
      BankSplit split;
      split.sample_set = h.u16(s);
      if (split.sample_set >= static_cast<int>(b.sets.size())) return false;
      split.low_key = h.u8(s + 2);
      split.high_key = h.u8(s + 4);
      // Takes bits 7 to 13 of the word, the upper half of a 14-bit value: 0x0100 gives 2.
      split.bend_down = (h.u16(s + 6) >> 7) & 0x7f;
      split.bend_up = (h.u16(s + 8) >> 7) & 0x7f;
      split.volume = h.u8(s + 16);
      split.pan = h.u8(s + 17);
      split.transpose = h.s8(s + 18);
      split.detune = h.s8(s + 19);
      p.splits.push_back(split);
    }
    b.programs.push_back(std::move(p));
  }
  return h.ok();
}

bool parse_waves(InstrumentBank& b, const std::uint8_t* data, std::uint32_t size) {
  plat::ByteReader w(data, size);
  const std::uint8_t* magic = w.bytes(0, 4);
  if (!w.fits(0, 12) || !magic || std::memcmp(magic, "KVBX", 4) != 0) return false;
  const std::uint32_t count = w.u32(4);
  const std::uint32_t wave_data = w.u32(8);
  // Each wave owns one slot of the tone table, so a file with more waves than slots is refused;
  // build_tones relies on that limit when it indexes by wave.
  if (count > kToneSlots || !w.fits(12, std::uint64_t{count} * kWaveEntryBytes) || wave_data > size) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t e = 12 + i * kWaveEntryBytes;
    BankWave wave;
    wave.offset = w.u32(e);
    wave.size = w.u32(e + 4);
    wave.rate = w.u32(e + 8);
    wave.loop = w.u32(e + 12);
    wave.loop_start = w.s32(e + 16);
    wave.loop_length = w.s32(e + 20);
    // Offsets count from the start of the sample data. A wave needs at least one 16-bit sample,
    // and a rate from 1 to 192000.
    if (!w.fits(std::uint64_t{wave_data} + wave.offset, wave.size) || wave.size < 2 || wave.rate == 0 ||
        wave.rate > 192000)
      return false;
    // Loop points are in samples, not bytes. A wave of 2000 bytes has 1000 samples, so a loop from
    // 200 with length 800 just fits and 801 refuses the bank. Without the loop flag the two loop
    // fields are left unchecked.
    std::uint32_t frames = wave.size / 2;
    if (wave.loop && (wave.loop_start < 0 || wave.loop_length <= 0 ||
                      static_cast<std::uint64_t>(wave.loop_start) + static_cast<std::uint64_t>(wave.loop_length) > frames))
      return false;
    b.waves.push_back(wave);
  }
  return true;
}

// Tone tables: every sample of every split of every program, in the slot of
// its wave. More than 32 tones for one wave refuses the bank.
bool build_tones(InstrumentBank& b, int bank) {
  // One flat array: the slot of wave w starts at w * kTonesPerSlot. An entry whose wave is -1 is
  // free.
  b.tones.assign(static_cast<std::size_t>(kToneSlots) * kTonesPerSlot, Tone{});
  b.tone_count = 0;
  for (int p = 0; p < static_cast<int>(b.programs.size()); ++p) {
    const BankProgram& program = b.programs[p];
    for (int sp = 0; sp < static_cast<int>(program.splits.size()); ++sp) {
      const BankSplit& split = program.splits[sp];
      const BankSampleSet& set = b.sets[split.sample_set];
      for (int pos = 0; pos < static_cast<int>(set.samples.size()); ++pos) {
        const BankSample& sample = b.samples[set.samples[pos]];
        if (sample.wave >= static_cast<int>(b.waves.size())) return false;
        Tone* slot = &b.tones[static_cast<std::size_t>(sample.wave) * kTonesPerSlot];
        // Taking the first free entry keeps each slot packed from the front, which find_tone needs
        // because it stops at the first free one.
        int free = 0;
        while (free < kTonesPerSlot && slot[free].wave != -1) ++free;
        if (free == kTonesPerSlot) return false;
        Tone& t = slot[free];
        t.program = p;
        t.split = sp;
        t.sample_set = split.sample_set;
        t.sample = set.samples[pos];
        t.set_position = pos;
        t.wave = sample.wave;
        t.bend_down = split.bend_down;
        t.bend_up = split.bend_up;
        // Transposes of split and program shift the sample's base note, and the three detunes
        // simply add up.
        t.unity_note = sample.base_note + split.transpose + program.transpose;
        t.fine_tune = split.detune + program.detune + sample.detune;
        // Three pans around 64 are joined by adding them and taking off 128: 64, 64 and 100 give
        // 100, while 0, 30 and 64 would give -34 and are held at 0.
        t.pan = std::clamp(program.pan + split.pan + sample.pan - 128, 0, 127);
        // Integer division rounds down at both steps, so three volumes of 127 give 127 * 127 / 128
        // = 126 and then 125. Changing the order of the divisions changes the result.
        t.volume = std::clamp(sample.volume * (split.volume * program.volume / 128) / 128, 0, 127);
        t.reverb = (sample.attributes & 0x0c) ? 1 : 0;
        // First envelope word: bit 15 is the attack mode, bits 8 to 14 the attack rate, bits 4 to
        // 7 the decay rate; the low four bits are not read. 0x8A5F gives mode 1, attack 10, decay
        // 5.
        int attack_mode = sample.envelope1 >> 15;
        int attack_rate = (sample.envelope1 >> 8) & 0x7f;
        int decay_rate = (sample.envelope1 >> 4) & 0xf;
        // Second envelope word: bits 13 to 15 are the sustain mode, bits 6 to 12 the sustain rate,
        // bit 5 the release mode and bits 0 to 4 the release rate. 0x4A67 gives sustain mode 2,
        // rate 41, release mode 1, rate 7.
        int sustain_mode = sample.envelope2 >> 13;
        int sustain_rate = (sample.envelope2 >> 6) & 0x7f;
        int release_mode = (sample.envelope2 >> 5) & 1;
        int release_rate = sample.envelope2 & 0x1f;
        t.attack = time_cents(attack_table(attack_mode)[attack_rate]);
        // In modes 2 and 6 a rate up to 37 makes the tone die away while held: the sustain time
        // becomes the decay and the sustain level is zero. Mode 2 with rate 10 reads entry 15, 58
        // units or 0.58 milliseconds. Slower rates and other modes use the decay rate with a full
        // sustain level.
        int r = std::min(sustain_rate + 5, 127);
        if ((sustain_mode == 2 || sustain_mode == 6) && r < 43) {
          t.decay = time_cents(sustain_table(sustain_mode)[r]);
          t.sustain = 0;
        } else {
          t.decay = time_cents(decay_table()[decay_rate]);
          t.sustain = kFullSustain;
        }
        // Applies only to the first tone placed in the slot of these two waves, so it depends on
        // the order in which programs and splits are walked. With release mode 0 and rate 10 the
        // usual shift reads entry 18, 12 seconds, and the short one entry 12, 0.19 seconds.
        bool short_release = free == 0 && ((bank == 0 && sample.wave == 2) || (bank == 1 && sample.wave == 43));
        int rr = std::min(release_rate + (short_release ? 2 : 8), 31);
        t.release = time_cents(release_table(release_mode)[rr]);
        ++b.tone_count;
      }
    }
  }
  return true;
}

// Reads the wave file without bounds checks, so it must be given the same bytes that parse_waves
// has accepted for this bank.
void download_bank(InstrumentBank& b, const std::uint8_t* w) {
  std::uint32_t data = load_u32_le(w + 8);
  b.downloaded_waves.assign(b.waves.size(), -1);
  for (std::size_t i = 0; i < b.waves.size(); ++i) {
    const BankWave& wave = b.waves[i];
    std::vector<std::int16_t> samples(wave.size / 2);
    const std::uint8_t* p = w + data + wave.offset;
    // Samples are assembled from little-endian bytes, so neither the alignment of the file nor the
    // byte order of the machine matters.
    for (std::size_t s = 0; s < samples.size(); ++s) samples[s] = static_cast<std::int16_t>(load_u16_le(p + s * 2));
    b.downloaded_waves[i] = plat::synth_download_wave(samples.data(), static_cast<std::uint32_t>(samples.size()), wave.rate);
  }
  for (Tone& t : b.tones) {
    if (t.wave < 0) continue;
    // The counter runs on from bank 0 to bank 1, which keeps patch numbers distinct across both;
    // install_sound_banks sets it back to zero before the first bank.
    std::uint32_t counter = g_sound_banks.patch_counter++;
    // Spreads the counter over three bytes of 7 bits each: 130 becomes 0x000102. The synth is
    // given the plain counter, so the two forms must stay in step.
    t.patch = ((counter >> 14) & 0x7f) << 16 | ((counter >> 7) & 0x7f) << 8 | (counter & 0x7f);
    const BankWave& wave = b.waves[static_cast<std::size_t>(t.wave)];
    plat::SynthInstrument ins;
    ins.wave = b.downloaded_waves[static_cast<std::size_t>(t.wave)];
    ins.unity_note = t.unity_note;
    ins.fine_tune_cents = t.fine_tune;
    ins.loop = wave.loop != 0;
    // The loop fields were checked only for looping waves, so they are replaced by zero for the
    // rest.
    ins.loop_start = wave.loop ? static_cast<std::uint32_t>(wave.loop_start) : 0;
    ins.loop_length = wave.loop ? static_cast<std::uint32_t>(wave.loop_length) : 0;
    ins.attack = seconds_of(t.attack);
    ins.decay = seconds_of(t.decay);
    ins.sustain = static_cast<float>(t.sustain) / kFullSustain;
    ins.release = seconds_of(t.release);
    // A wave without a valid handle gets no instrument, but its tones have still used up their
    // patch numbers.
    if (ins.wave >= 0) plat::synth_download_instrument(counter, ins);
  }
}

void bank_file_loaded(LoadCompletionRecord* record) {
  // The first word is the entry index that run_sound_bank_load put in the request; it is checked
  // before it selects an entry.
  std::uint32_t n = record->words[0];
  if (n >= static_cast<std::uint32_t>(kSoundBankEntries)) return;
  SoundBankEntry& e = g_sound_banks.entries[n];
  if (record->words[kCompletionSizeWord] == 0) {
    std::fprintf(stderr, "sound: sound bank \"%s\" could not be read; its sounds stay silent\n", e.name);
    e.size = 0;
  }
  // Set after a failed read as well, because state 2 waits for this mark and the remaining files
  // would otherwise never be asked for.
  e.loaded = 1;
}

// Builds the rows in a fixed order; find_sound_row returns the first that matches. A play value of
// 0 is stored as it is and read as 1 by sound_play_time.
std::vector<SoundIdRow> build_sound_id_table() {
  std::vector<SoundIdRow> rows;
  auto add = [&rows](const std::string& name, int kind, int table, int group, int slot, int number, int volume,
                     int play, int release) {
    rows.push_back({make_sound_id(kind, table, group, slot, number), name, volume, play, release});
  };
  add("SD_DECIDE", 2, 0, 5, 1, 0, 125, 1, 1);
  add("SD_CANCEL", 2, 0, 1, 1, 1, 125, 1, 1);
  add("SD_SELECT_01", 2, 0, 1, 30, 2, 125, 1, 1);
  add("SD_SELECT_02", 2, 0, 1, 30, 3, 125, 1, 1);
  add("SD_PAUSE", 6, 0, 1, 0, 4, 125, 1, 1);
  add("SD_ERROR", 6, 0, 1, 0, 5, 110, 1, 1);
  add("SD_INPUT_01", 6, 0, 1, 0, 6, 125, 1, 1);
  add("SD_INPUT_02", 6, 0, 1, 0, 7, 110, 1, 1);
  add("SD_SE_PASS_01", 6, 1, 6, 0, 248, 127, 1, 1);
  add("SE_PASS_01_A", 6, 1, 6, 0, 20, 127, 1, 1);
  add("SE_PASS_01_B", 6, 1, 6, 0, 21, 127, 1, 1);
  add("SD_SE_PASS_02", 6, 1, 6, 0, 249, 127, 1, 1);
  add("SE_PASS_02_A", 6, 1, 6, 0, 22, 127, 1, 1);
  add("SE_PASS_02_B", 6, 1, 6, 0, 29, 127, 1, 1);
  const char* signs[4] = {"SD_SE_KANBAN_01", "SD_SE_KANBAN_02", "SD_SE_POST_01", "SD_SE_POST_02"};
  for (int i = 0; i < 4; ++i) add(signs[i], 2, 1, 6, 30, 25 + i, 127, 0, 3);
  for (int i = 0; i < 9; ++i) add("SD_SE_WHISTLE_0" + std::to_string(i + 1), 2, 1, 2, 0, 30 + i, 127, 0, 5);
  add("SD_SE_AME_01", 3, 1, 0, 30, 40, 80, 0, 20);
  add("SD_SE_PAI_01", 2, 1, 0, 30, 41, 127, 0, 8);
  add("SD_SE_TR_GOOD_01", 2, 1, 0, 30, 42, 127, 0, 8);
  add("SD_SE_TR_GOOD_02", 2, 1, 0, 30, 43, 100, 0, 15);
  add("SD_SE_TR_GOOD_03", 2, 1, 0, 30, 44, 100, 0, 11);
  add("SD_SE_TR_GOOD_04", 2, 1, 0, 30, 45, 100, 0, 11);
  add("SD_SE_PAI_02", 2, 1, 0, 30, 46, 127, 0, 8);
  add("SD_SE_TR_OK_01", 2, 1, 0, 30, 47, 127, 0, 8);
  add("SD_SE_TR_NG_01", 2, 1, 0, 30, 48, 127, 0, 8);
  for (int i = 0; i < 3; ++i) add("SD_SE_HANABI_0" + std::to_string(i + 1), 2, 1, 0, 30, 17 + i, 127, 0, 4);
  add("SD_SE_KOE_01", 6, 1, 0, 0, 23, 60, 2, 4);
  add("SD_SE_KOE_02", 6, 1, 0, 0, 24, 60, 2, 4);
  add("SD_SE_ONLINE_01", 2, 1, 1, 2, 10, 127, 2, 4);
  add("SD_SE_ONLINE_02", 6, 1, 1, 0, 11, 127, 2, 4);
  add("SD_SE_ONLINE_03", 6, 1, 1, 0, 12, 127, 2, 4);
  for (int i = 0; i < 3; ++i) add("SD_SE_ONLINE_0" + std::to_string(i + 4), 2, 1, 1, 2, 13 + i, 127, 2, 4);
  auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  int number = 251;
  // Ten names 01 to 10 are followed by 01 to 06 again, so a name is not unique here while its
  // number is: SD_RDC_01 stands for both 251 and 261. The two loops below carry the numbering on
  // from 267 up to 294.
  for (int i = 0; i < 16; ++i) add("SD_RDC_" + two(i < 10 ? i + 1 : i - 9), 2, 7, 0, 30, number++, 60, 0, 3);
  const int loud[11] = {7, 8, 9, 20, 21, 22, 23, 24, 25, 26, 27};
  for (int n : loud) add("SD_RDC_" + two(n), 2, 7, 0, 30, number++, 120, 0, 3);
  for (int n = 28; n <= 44; ++n) add("SD_RDC_" + two(n), 6, 7, 0, 0, number++, 120, 0, 3);
  static const char* const kCrowdNames[47] = {
      "NORM_01",     "ENTER",       "CLAP_01",     "CLAP_02",     "GOOD_01",    "GOOD_02",    "GOOD_03",
      "CTL_MORI_01", "CTL_BOOI_01", "MORI_01",     "MORI_02",     "START",      "OH_01",      "OH_02",
      "OH_03",       "OH_CLAP_01",  "OH_CLAP_02",  "OH_CLAP_03",  "BOO_01",     "BOO_02",     "BOO_03",
      "EXBOO_01",    "BOO_FUE",     "OH_BOO_01",   "OH_BOO_02",   "OH_BOO_03",  "FOUL_01_PA1", "FOUL_01_PA2",
      "FOUL_02_PA1", "FOUL_02_PA2", "GOAL_01",     "GOAL_02",     "GOAL_03",    "END_01",     "END_02",
      "ANA_01",      "RDC_01",      "RDC_02",      "MORI_03",     "MORI_04",    "MORI_05",    "OH_CLAP_04",
      "GOAL_PK_01",  "CTL_MORI_PLUS", "CLAP_04",   "MORI_UP",     "CTL_MORI_PLUS_A"};
  struct CrowdSet {
    const char* code;
    int table;
    int first;
  };
  // Each set gives the same 47 names a different table and a different first number. Numbers are
  // spaced 50 apart and a set uses 45 of them, so the ranges do not meet.
  const CrowdSet sets[4] = {{"CL", 2, 51}, {"CM", 4, 101}, {"CS", 5, 151}, {"CZ", 6, 201}};
  for (const CrowdSet& set : sets) {
    std::string code = set.code;
    for (int pos = 0; pos < 47; ++pos) {
      std::string n = kCrowdNames[pos];
      auto is = [&n](std::initializer_list<const char*> names) {
        for (const char* x : names)
          if (n == x) return true;
        return false;
      };
      bool six = is({"MORI_01", "MORI_02", "MORI_05", "CTL_MORI_PLUS", "CLAP_04", "CTL_MORI_PLUS_A"});
      // The tests run in order and the first match wins, so the general CZ rule at the end reaches
      // only names that no earlier rule took: in CZ, NORM_01 stays 3 and BOO_01 stays 7, while the
      // three GOAL names keep 2.
      int kind = 2;
      if (n == "NORM_01")
        kind = code == "CL" ? 2 : 3;
      else if (is({"BOO_01", "BOO_02", "BOO_03", "EXBOO_01", "BOO_FUE", "MORI_UP"}))
        kind = 7;
      else if (is({"CTL_MORI_01", "CTL_BOOI_01"}))
        kind = code == "CZ" ? 6 : 7;
      else if (six)
        kind = 6;
      else if (code == "CZ" && !is({"GOAL_01", "GOAL_02", "GOAL_03"}))
        kind = 6;
      // Kinds 2 and 3 carry slot 30 in this part of the table, the others slot 0.
      int slot = kind <= 3 ? 30 : 0;
      int group = n == "CTL_MORI_01" ? 3 : n == "CTL_BOOI_01" ? 4 : 0;
      int play = 0, release = 20;
      if (six || n == "MORI_UP") {
        play = 3;
        release = 15;
      } else if (is({"RDC_01", "RDC_02"})) {
        release = 5;
      }
      int volume = 127;
      if (code == "CL") {
        if (is({"NORM_01", "ENTER", "CLAP_01", "CLAP_02", "START"})) volume = 100;
        if (is({"CTL_MORI_01", "CTL_BOOI_01"})) volume = 90;
      } else if (code == "CM") {
        if (is({"NORM_01", "CTL_MORI_01", "CTL_BOOI_01"})) volume = 90;
        if (n == "ENTER") volume = 120;
        if (n == "MORI_01" || n == "START") volume = 100;
        if (n == "MORI_02") volume = 115;
      } else if (code == "CS" && n == "START") {
        volume = 120;
      }
      std::string name = "SD_" + code + "_" + n;
      // These two positions get a row with id 0, which find_sound_row passes over, so they cannot
      // be looked up by id.
      if (pos == 36 || pos == 37) {
        rows.push_back({0, name, volume, play, release});
        continue;
      }
      // Closes the gap left by the two rows without an id: in CL, position 35 is 51 + 35 = 86 and
      // position 38 is 51 + 36 = 87.
      int num = set.first + (pos < 36 ? pos : pos - 2);
      add(name, kind, set.table, group, slot, num, volume, play, release);
    }
  }
  return rows;
}

const SoundIdRow* find_sound_row(SoundId id) {
  if (id == 0) return nullptr;
  // For kinds 2 to 5 the slot part is left out of the comparison, so an id finds its row whatever
  // slot it carries. Other kinds must match in full.
  bool ignore_slot = sound_kind(id) >= 2 && sound_kind(id) <= 5;
  for (const SoundIdRow& row : sound_id_table()) {
    if (row.id == 0) continue;
    if (ignore_slot ? sound_without_slot(row.id) == sound_without_slot(id) : row.id == id) return &row;
  }
  return nullptr;
}

}  // namespace

// Only fills in the entries and arms the load; nothing is read until run_sound_bank_load is
// called. Buffers of an earlier load stay in their entries and are freed when their turn comes.
void begin_sound_bank_load() {
  SoundBankState& s = g_sound_banks;
  for (int i = 0; i < kSoundBankEntries; ++i) {
    SoundBankEntry& e = s.entries[i];
    e.name = kBankFiles[i].name;
    e.file = make_file_id(kBankPartition, static_cast<int>(kBankFiles[i].file));
    e.nominal = kBankFiles[i].nominal;
  }
  s.index = 0;
  s.count = kSoundBankEntries;
  s.state = 1;
}

// One step of the load, to be called again until it returns 0. It returns 1 while a file is still
// to be asked for and 2 while one is on its way; 0 means that the banks have been installed or
// that no load is running.
int run_sound_bank_load() {
  SoundBankState& s = g_sound_banks;
  if (s.state == 1) {
    SoundBankEntry& e = s.entries[s.index];
    if (e.data) heap_free(arena_ptr(e.data, 1));
    e.data = 0;
    // Cleared before the request goes out, so that a mark from an earlier load cannot be taken for
    // this completion.
    e.loaded = 0;
    e.size = data_file_size(e.file);
    void* buffer = e.size ? heap_malloc(e.size) : nullptr;
    if (!buffer) {
      // A missing (or unplaceable) file counts as loaded and empty.
      std::fprintf(stderr, "sound: sound bank \"%s\" is missing; its sounds stay silent\n", e.name);
      e.size = 0;
      e.loaded = 1;
    } else {
      e.data = arena_addr(buffer);
      LoadOptions options;
      options.flags = kLoadRaw;
      options.data_buffer = buffer;
      std::uint32_t record[1] = {static_cast<std::uint32_t>(s.index)};
      // A refused request leaves the state at 1. The next call then frees this buffer and starts
      // the same entry afresh.
      if (!request_file_load(e.file, bank_file_loaded, record, sizeof record, &options)) return 1;  // ask again
    }
    s.state = 2;
  }
  if (s.state == 2) {
    // A missing file is already marked loaded, so it passes straight through here in the same
    // call.
    if (!s.entries[s.index].loaded) return 2;
    if (++s.index >= s.count) {
      install_sound_banks();
      s.state = 0;
      return 0;
    }
    s.state = 1;
    return 1;
  }
  return s.state;
}

// Gives the whole file, including the leading kBankHeaderBytes that the installer skips. The size
// is written only on success; a missing, empty or out-of-range entry gives null.
const std::uint8_t* sound_bank_data(int n, std::uint32_t* size) {
  if (n < 0 || n >= kSoundBankEntries) return nullptr;
  const SoundBankEntry& e = g_sound_banks.entries[n];
  if (!e.data || e.size == 0) return nullptr;
  if (size) *size = e.size;
  return static_cast<const std::uint8_t*>(arena_ptr(e.data, e.size));
}

// Walks the chunks exactly as find_effect does, so that find_effect can later run without bounds
// checks. Any change to the walk must be made in both.
bool effect_block_valid(const std::uint8_t* block, std::uint32_t size) {
  plat::ByteReader r(block, size);
  if (!r.fits(0, 16)) return false;
  const std::uint32_t total = r.u32(12);
  if (total > size || total < 16) return false;
  std::uint32_t at = 16;
  while (at + 8 <= total) {
    const std::uint8_t* c = r.bytes(at, 8);
    if (std::memcmp(c, "tvag", 4) == 0) {
      if (total - at < kTvagBytes) return false;
      at += kTvagBytes;
    } else if (std::memcmp(c, "tmid", 4) == 0) {
      const std::uint32_t chunk = r.u32(at + 4);
      // The stored size leaves out the 8 bytes of tag and size. The lower limit keeps the sequence
      // length from going below zero, and the upper one keeps the chunk inside the block.
      if (chunk < kTmidHeader - 8 || chunk > total - at - 8) return false;
      at += 8 + chunk;
    } else {
      // An unknown tag ends the list without refusing the block; chunks before it remain usable.
      break;
    }
  }
  return true;
}

// Searches the chunks in file order and returns the first with this number, as kind 1 for a single
// note or kind 2 for a sequence. For a sequence, data points into the loaded bank file, so it must
// not be used after that buffer has been freed.
EffectLookup find_effect(int block, int number) {
  EffectLookup none;
  if (block < 0 || block >= kEffectBlocks) return none;
  const EffectBlock& b = g_sound_banks.blocks[block];
  if (!b.data) return none;
  std::uint32_t total = load_u32_le(b.data + 12);
  std::uint32_t at = 16;
  while (at + 8 <= total) {
    const std::uint8_t* c = b.data + at;
    if (std::memcmp(c, "tvag", 4) == 0) {
      if (static_cast<int>(load_u32_le(c + 8)) == number) {
        EffectLookup r;
        r.kind = 1;
        r.program = c[16];
        r.note = c[17];
        r.velocity = c[18];
        return r;
      }
      at += kTvagBytes;
    } else if (std::memcmp(c, "tmid", 4) == 0) {
      std::uint32_t chunk = load_u32_le(c + 4);
      if (static_cast<int>(load_u32_le(c + 8)) == number) {
        EffectLookup r;
        r.kind = 2;
        r.volume = c[16];
        r.data = c + kTmidHeader;
        // Length of the sequence after its 32-byte header: a stored size of 100 leaves 76 bytes,
        // and the next chunk starts 108 bytes on.
        r.length = chunk + 8 - kTmidHeader;
        return r;
      }
      at += 8 + chunk;
    } else {
      break;
    }
  }
  return none;
}

bool install_instrument_bank(int bank, const std::uint8_t* header, std::uint32_t header_size,
                             const std::uint8_t* waves, std::uint32_t waves_size) {
  if (bank < 0 || bank >= kInstrumentBanks) return false;
  InstrumentBank& b = g_sound_banks.banks[bank];
  // The old contents go first, so a bank that is refused ends up empty rather than keeping its
  // former tones.
  b = InstrumentBank{};
  if (!header || !waves) return false;
  // build_tones joins the header's samples to the waves, so it has to come after both parsers.
  if (!parse_header(b, header, header_size) || !parse_waves(b, waves, waves_size) || !build_tones(b, bank)) {
    b = InstrumentBank{};
    return false;
  }
  // Without a usable output the bank still counts as installed and its tones can be found, but
  // they have no patch assigned.
  if (g_sound_output.usable) download_bank(b, waves);
  b.installed = true;
  return true;
}

void install_sound_banks() {
  // Held for the whole installation, since blocks and banks are emptied and refilled in place.
  SoundLock lock(sound_lock());
  SoundBankState& s = g_sound_banks;
  for (EffectBlock& block : s.blocks) block = EffectBlock{};
  for (int i = 0; i < 7; ++i) {
    std::uint32_t size = 0;
    const std::uint8_t* data = sound_bank_data(i, &size);
    // A missing or too short file leaves its block empty, and find_effect then finds nothing in
    // it.
    if (!data || size < kBankHeaderBytes) continue;
    if (!effect_block_valid(data + kBankHeaderBytes, size - kBankHeaderBytes)) {
      std::fprintf(stderr, "sound: sound bank \"%s\" is malformed and is refused\n", s.entries[i].name);
      continue;
    }
    s.blocks[kEffectBlockOfEntry[i]] = EffectBlock{data + kBankHeaderBytes, size - kBankHeaderBytes};
  }
  s.patch_counter = 0;
  for (int bank = 0; bank < kInstrumentBanks; ++bank) {
    std::uint32_t header_size = 0;
    std::uint32_t waves_size = 0;
    const std::uint8_t* header = sound_bank_data(7 + bank, &header_size);
    const std::uint8_t* waves = sound_bank_data(9 + bank, &waves_size);
    bool ok = header && waves && header_size >= kBankHeaderBytes && waves_size >= kBankHeaderBytes &&
              install_instrument_bank(bank, header + kBankHeaderBytes, header_size - kBankHeaderBytes,
                                      waves + kBankHeaderBytes, waves_size - kBankHeaderBytes);
    // Nothing is printed when the header itself is absent, as the loader has already reported that
    // file.
    if (!ok && header) std::fprintf(stderr, "sound: instrument bank %d is malformed and is refused\n", bank);
  }
}

// Finds the tone that build_tones made for this split and position in its sample set. Null means a
// bank that is not installed, a wave out of range or no such combination.
const Tone* find_tone(int bank, int wave, int program, int split, int set_position) {
  if (bank < 0 || bank >= kInstrumentBanks) return nullptr;
  const InstrumentBank& b = g_sound_banks.banks[bank];
  if (!b.installed || wave < 0 || wave >= kToneSlots) return nullptr;
  const Tone* slot = &b.tones[static_cast<std::size_t>(wave) * kTonesPerSlot];
  for (int i = 0; i < kTonesPerSlot && slot[i].wave != -1; ++i)
    if (slot[i].program == program && slot[i].split == split && slot[i].set_position == set_position)
      return &slot[i];
  return nullptr;
}

const std::vector<SoundIdRow>& sound_id_table() {
  // Built on the first call and kept for the rest of the run, so row pointers from find_sound_row
  // stay valid.
  static const std::vector<SoundIdRow> rows = build_sound_id_table();
  return rows;
}

// An id without a row gets 15, here and in sound_play_time; sound_volume falls back to 127.
int sound_release_time(SoundId id) {
  const SoundIdRow* row = find_sound_row(id);
  return row ? row->release : 15;
}

int sound_play_time(SoundId id) {
  const SoundIdRow* row = find_sound_row(id);
  if (!row) return 15;
  // A stored 0 is reported as 1, so callers never get a play time of zero from the table.
  return row->play == 0 ? 1 : row->play;
}

int sound_volume(SoundId id) {
  const SoundIdRow* row = find_sound_row(id);
  return row ? row->volume : 127;
}

void reset_sound_banks() {
  SoundLock lock(sound_lock());
  // The entries hold the addresses of the buffers, so these must be freed before the state is
  // overwritten.
  for (SoundBankEntry& e : g_sound_banks.entries)
    if (e.data) heap_free(arena_ptr(e.data, 1));
  g_sound_banks = SoundBankState{};
  plat::synth_unload_all();
}

/*
 * Serialises sound data into little-endian byte vectors, with no file access of its own. The
 * effect, instrument and wave writers build a body whose stored offsets count from the body's own
 * first byte, and put the 128-byte header in front as the last step. Events gathered by chained
 * track calls go through the sequence writer, and its result can serve as the data of a sequence
 * chunk in an effect block. Numbers are narrowed to their field width by casts or masks, not
 * clamped or rejected, so callers must keep them in range.
 */
#include "writers/sound_bank_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"

namespace writers {

namespace {

constexpr std::size_t kBankHeader = 128;
// 584 is an 8-byte record head plus 8 triggers of 72 bytes, each trigger being 8 parameter bytes
// and 16 four-byte ids.
constexpr std::size_t kTriggerRecordBytes = 584;
constexpr int kTriggerRecords = 36;

// The put helpers overwrite bytes that must already exist, so the buffer has to be sized first;
// the append helpers grow it.
void put_u16(Bytes& b, std::size_t at, std::uint32_t v) { plat::store_u16_le(b.data() + at, static_cast<std::uint16_t>(v)); }
void put_u32(Bytes& b, std::size_t at, std::uint32_t v) { plat::store_u32_le(b.data() + at, v); }
void append_u16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void append_u32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void append_tag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Prepending shifts the whole body by 128 bytes, so offsets already stored in it stay relative to
// the body, not to the finished file.
Bytes with_header(const Bytes& body) {
  Bytes out(kBankHeader, 0);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// One hx table: highest index, then item offsets relative to the table.
void write_table(Bytes& body, std::size_t field, const std::vector<Bytes>& items) {
  // The table starts at the current end of the body, and its position is patched into the field
  // reserved earlier. With a 52-byte body and one item, the table lies at 52 and its item at 72,
  // stored as offset 20.
  std::size_t table = body.size();
  put_u32(body, field, static_cast<std::uint32_t>(table));
  body.resize(table + 16 + items.size() * 4, 0);
  // The test for empty keeps size() - 1 from wrapping round; an empty table and a table of one
  // item both store 0 here.
  put_u32(body, table + 12, static_cast<std::uint32_t>(items.empty() ? 0 : items.size() - 1));
  for (std::size_t i = 0; i < items.size(); ++i) {
    while (body.size() % 4) body.push_back(0);
    // Taken after the padding, so the offset points at the item itself and not at the filler
    // before it.
    put_u32(body, table + 16 + i * 4, static_cast<std::uint32_t>(body.size() - table));
    body.insert(body.end(), items[i].begin(), items[i].end());
  }
}

}  // namespace

// Splits the value into 7-bit groups, lowest first, then emits them highest first with the top bit
// set on all but the last. 480 is 3 * 128 + 96 and becomes 0x83 0x60; 0 still yields one zero
// byte. Four groups hold 28 bits, and higher bits are dropped.
QdtTrack& QdtTrack::delta(std::uint32_t steps) {
  std::uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<std::uint8_t>(steps & 0x7f);
    steps >>= 7;
  } while (steps && n < 4);
  for (int i = n - 1; i >= 0; --i) bytes_.push_back(static_cast<std::uint8_t>(groups[i] | (i ? 0x80 : 0)));
  return *this;
}
QdtTrack& QdtTrack::channel(int ch) {
  bytes_.push_back(0xC6);
  bytes_.push_back(static_cast<std::uint8_t>((ch & 15) | 0x80));  // chained to the next event
  return *this;
}
// The top bit of the value chains this event to the next one, as in channel(), so no delta goes
// between them.
QdtTrack& QdtTrack::program(int p) {
  bytes_.push_back(0xC9);
  bytes_.push_back(static_cast<std::uint8_t>((p & 0x7f) | 0x80));
  return *this;
}
// The number is added to 0x80 unmasked: 99 gives 0xE3, while 70, 73, 74 and 127 give the same
// first bytes as channel(), program(), note_off_last() and end(). The value keeps its top bit
// clear, so the event is not chained.
QdtTrack& QdtTrack::controller(int number, int value) {
  bytes_.push_back(static_cast<std::uint8_t>(0x80 + number));
  bytes_.push_back(static_cast<std::uint8_t>(value & 0x7f));
  return *this;
}
// Masking keeps the first byte below 0x80, apart from the event codes. A velocity of 128 would
// wrap to 0 and so turn into a note off.
QdtTrack& QdtTrack::note(int note, int velocity) {
  bytes_.push_back(static_cast<std::uint8_t>(note & 0x7f));
  bytes_.push_back(static_cast<std::uint8_t>(velocity & 0x7f));
  return *this;
}
QdtTrack& QdtTrack::note_off_last() {
  bytes_.push_back(0xCA);
  return *this;
}
QdtTrack& QdtTrack::end() {
  bytes_.push_back(0xFF);
  return *this;
}
QdtTrack& QdtTrack::raw(std::uint8_t b) {
  bytes_.push_back(b);
  return *this;
}

// The lengths of all tracks come before the first track's bytes, so a reader finds a track by
// summing the lengths ahead of it. Each length has 16 bits, which limits a track to 65535 bytes.
Bytes write_qdt1(const std::vector<QdtTrack>& tracks, int timing_base) {
  Bytes b;
  append_tag(b, "QDT1");
  append_u32(b, 0);
  append_u16(b, static_cast<std::uint32_t>(timing_base));
  append_u16(b, 0);
  append_u16(b, static_cast<std::uint32_t>(tracks.size()));
  append_u16(b, 0);
  for (const QdtTrack& t : tracks) append_u16(b, static_cast<std::uint32_t>(t.bytes().size()));
  for (const QdtTrack& t : tracks) b.insert(b.end(), t.bytes().begin(), t.bytes().end());
  return b;
}

Bytes write_effect_block(const std::vector<EffectChunkDesc>& chunks) {
  Bytes body(16, 0);
  for (const EffectChunkDesc& c : chunks) {
    std::size_t at = body.size();
    if (c.sequence) {
      body.resize(at + 32, 0);
      std::memcpy(body.data() + at, "tmid", 4);
      // A copy is padded, leaving the caller's chunk untouched. The stored size counts the padding
      // and the 24 head bytes after the tag and size: 10 data bytes become 12, and the size is 36.
      Bytes data = c.data;
      while (data.size() % 4) data.push_back(0);
      put_u32(body, at + 4, static_cast<std::uint32_t>(24 + data.size()));
      put_u32(body, at + 8, c.number);
      body[at + 16] = static_cast<std::uint8_t>(c.volume);
      body.insert(body.end(), data.begin(), data.end());
    } else {
      body.resize(at + 32, 0);
      std::memcpy(body.data() + at, "tvag", 4);
      put_u32(body, at + 4, 24);
      put_u32(body, at + 8, c.number);
      body[at + 16] = static_cast<std::uint8_t>(c.program);
      body[at + 17] = static_cast<std::uint8_t>(c.note);
      body[at + 18] = static_cast<std::uint8_t>(c.velocity);
    }
  }
  body.resize(body.size() + 8, 0);  // an empty tag ends the chunks
  // Written last because it covers the whole body, including the 16-byte head and the closing
  // empty tag; with no chunks it is 24.
  put_u32(body, 12, static_cast<std::uint32_t>(body.size()));
  return with_header(body);
}

// Packs the mode in bit 15, the attack rate in bits 8 to 14 and the decay rate in bits 4 to 7.
// Mode 1, attack 10, decay 5 gives 0x8A50.
std::uint16_t envelope_word1(int attack_mode, int attack_rate, int decay_rate) {
  return static_cast<std::uint16_t>((attack_mode & 1) << 15 | (attack_rate & 0x7f) << 8 | (decay_rate & 15) << 4);
}

// Sustain mode takes bits 13 to 15, its rate bits 6 to 12, release mode bit 5 and its rate bits 0
// to 4. The arguments 5, 3, 1, 10 give 0xA0EA.
std::uint16_t envelope_word2(int sustain_mode, int sustain_rate, int release_mode, int release_rate) {
  return static_cast<std::uint16_t>((sustain_mode & 7) << 13 | (sustain_rate & 0x7f) << 6 | (release_mode & 1) << 5 |
                                    (release_rate & 0x1f));
}

// The lists refer to one another by index: a split names a sample set, a set names samples, a
// sample names a wave. The indices are written unchecked, so reordering one list means renumbering
// the list that points into it.
Bytes write_instrument_header(const InstrumentBankDesc& bank) {
  Bytes body(52, 0);
  std::vector<Bytes> programs;
  for (const ProgramDesc& p : bank.programs) {
    Bytes item(12 + p.splits.size() * 20, 0);
    // The splits begin right after the 12-byte program head.
    put_u32(item, 0, 12);
    item[4] = static_cast<std::uint8_t>(p.splits.size());
    item[6] = static_cast<std::uint8_t>(p.volume);
    item[7] = static_cast<std::uint8_t>(p.pan);
    item[8] = static_cast<std::uint8_t>(static_cast<std::int8_t>(p.transpose));
    item[9] = static_cast<std::uint8_t>(static_cast<std::int8_t>(p.detune));
    for (std::size_t i = 0; i < p.splits.size(); ++i) {
      const SplitDesc& s = p.splits[i];
      std::size_t at = 12 + i * 20;
      put_u16(item, at, static_cast<std::uint32_t>(s.sample_set));
      item[at + 2] = static_cast<std::uint8_t>(s.low_key);
      item[at + 4] = static_cast<std::uint8_t>(s.high_key);
      // The range is stored times 128, so the default 2 becomes 256, and both bend fields get the
      // same value.
      put_u16(item, at + 6, static_cast<std::uint32_t>(s.bend_range) << 7);
      put_u16(item, at + 8, static_cast<std::uint32_t>(s.bend_range) << 7);
      item[at + 16] = static_cast<std::uint8_t>(s.volume);
      item[at + 17] = static_cast<std::uint8_t>(s.pan);
      item[at + 18] = static_cast<std::uint8_t>(static_cast<std::int8_t>(s.transpose));
      item[at + 19] = static_cast<std::uint8_t>(static_cast<std::int8_t>(s.detune));
    }
    programs.push_back(std::move(item));
  }
  std::vector<Bytes> sets;
  for (const SampleSetDesc& s : bank.sets) {
    Bytes item(4 + s.samples.size() * 2, 0);
    item[1] = static_cast<std::uint8_t>(s.low_velocity);
    item[2] = static_cast<std::uint8_t>(s.high_velocity);
    item[3] = static_cast<std::uint8_t>(s.samples.size());
    for (std::size_t i = 0; i < s.samples.size(); ++i) put_u16(item, 4 + i * 2, static_cast<std::uint32_t>(s.samples[i]));
    sets.push_back(std::move(item));
  }
  std::vector<Bytes> samples;
  for (const SampleDesc& s : bank.samples) {
    Bytes item(44, 0);
    put_u16(item, 0, static_cast<std::uint32_t>(s.wave));
    item[2] = static_cast<std::uint8_t>(s.low_velocity);
    item[4] = static_cast<std::uint8_t>(s.high_velocity);
    item[11] = static_cast<std::uint8_t>(s.base_note);
    item[12] = static_cast<std::uint8_t>(static_cast<std::int8_t>(s.detune));
    item[13] = static_cast<std::uint8_t>(s.pan);
    item[16] = static_cast<std::uint8_t>(s.volume);
    put_u16(item, 18, s.envelope1);
    put_u16(item, 20, s.envelope2);
    item[41] = s.attributes;
    samples.push_back(std::move(item));
  }
  std::vector<Bytes> waves;
  for (const WaveInfoDesc& w : bank.waves) {
    Bytes item(8, 0);
    put_u16(item, 4, static_cast<std::uint32_t>(w.rate));
    item[6] = static_cast<std::uint8_t>(w.loop);
    waves.push_back(std::move(item));
  }
  // The fields at 36 to 48 are the last four words of the 52-byte head, each receiving the
  // position of its table.
  write_table(body, 36, programs);
  write_table(body, 40, sets);
  write_table(body, 44, samples);
  write_table(body, 48, waves);
  return with_header(body);
}

InstrumentBankDesc one_program_per_wave(int waves, int rate) {
  InstrumentBankDesc desc;
  for (int n = 0; n < waves; ++n) {
    SampleDesc sample;
    sample.wave = n;
    desc.samples.push_back(sample);
    desc.sets.push_back(SampleSetDesc{0, 127, {n}});
    ProgramDesc program;
    // Only the first member is given; the defaults supply the full key range. Moving sample_set
    // from first place in SplitDesc would change what n sets.
    program.splits.push_back(SplitDesc{n});
    desc.programs.push_back(program);
    desc.waves.push_back(WaveInfoDesc{rate, 0});
  }
  return desc;
}

Bytes write_wave_file(const std::vector<WaveDesc>& waves) {
  Bytes body;
  append_tag(body, "KVBX");
  append_u32(body, static_cast<std::uint32_t>(waves.size()));
  // Samples start after 12 head bytes and 24 bytes per wave, at 60 for two waves. Each wave's
  // offset counts from there, so a second wave after 100 samples has offset 200.
  std::uint32_t data = static_cast<std::uint32_t>(12 + waves.size() * 24);
  append_u32(body, data);
  std::uint32_t offset = 0;
  for (const WaveDesc& w : waves) {
    std::uint32_t size = static_cast<std::uint32_t>(w.samples.size() * 2);
    append_u32(body, offset);
    append_u32(body, size);
    append_u32(body, w.rate);
    append_u32(body, w.loop ? 1 : 0);
    // Without a loop both fields hold 0xFFFFFFFF, whatever the description carries.
    append_u32(body, static_cast<std::uint32_t>(w.loop ? w.loop_start : -1));
    append_u32(body, static_cast<std::uint32_t>(w.loop ? w.loop_length : -1));
    offset += size;
  }
  for (const WaveDesc& w : waves)
    for (std::int16_t s : w.samples) append_u16(body, static_cast<std::uint16_t>(s));
  return with_header(body);
}

Bytes write_note_trigger_file(const std::vector<NoteTriggerRecordDesc>& records) {
  // The size is fixed at 36 * 584 = 21024 bytes; records past the 36th are not written.
  Bytes out(kTriggerRecordBytes * kTriggerRecords, 0);
  for (int r = 0; r < kTriggerRecords; ++r) {
    std::size_t at = r * kTriggerRecordBytes;
    NoteTriggerRecordDesc empty;
    const NoteTriggerRecordDesc& rec = r < static_cast<int>(records.size()) ? records[r] : empty;
    put_u32(out, at, rec.key);
    out[at + 4] = static_cast<std::uint8_t>(rec.triggers.size());
    for (std::size_t t = 0; t < rec.triggers.size() && t < 8; ++t) {
      const NoteTriggerDesc& tr = rec.triggers[t];
      std::size_t p = at + 8 + t * 72;
      out[p] = static_cast<std::uint8_t>(tr.ids.size());
      out[p + 1] = static_cast<std::uint8_t>(tr.probability);
      out[p + 2] = static_cast<std::uint8_t>(tr.program);
      out[p + 3] = static_cast<std::uint8_t>(tr.note);
      out[p + 4] = static_cast<std::uint8_t>(tr.base_volume);
      out[p + 5] = static_cast<std::uint8_t>(static_cast<std::int8_t>(tr.pitch_range));
      out[p + 6] = static_cast<std::uint8_t>(tr.volume_variation);
      out[p + 7] = static_cast<std::uint8_t>(tr.pan_variation);
      for (std::size_t i = 0; i < tr.ids.size() && i < 16; ++i) put_u32(out, p + 8 + i * 4, tr.ids[i]);
    }
  }
  return out;
}

Bytes write_wav(const std::vector<std::int16_t>& interleaved, int channels, int rate) {
  Bytes b;
  std::uint32_t data = static_cast<std::uint32_t>(interleaved.size() * 2);
  append_tag(b, "RIFF");
  // The RIFF size leaves out its own 8-byte head: 4 bytes for WAVE, 24 for the format chunk and 8
  // for the data head make 36.
  append_u32(b, 36 + data);
  append_tag(b, "WAVE");
  append_tag(b, "fmt ");
  append_u32(b, 16);
  append_u16(b, 1);  // PCM
  append_u16(b, static_cast<std::uint32_t>(channels));
  append_u32(b, static_cast<std::uint32_t>(rate));
  append_u32(b, static_cast<std::uint32_t>(rate * channels * 2));
  append_u16(b, static_cast<std::uint32_t>(channels * 2));
  append_u16(b, 16);
  append_tag(b, "data");
  append_u32(b, data);
  for (std::int16_t s : interleaved) append_u16(b, static_cast<std::uint16_t>(s));
  return b;
}

}  // namespace writers

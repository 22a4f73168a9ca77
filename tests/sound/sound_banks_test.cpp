// Bank checks: malformed files are refused whole; the sound-id table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "sound/sound.h"
#include "sound/sound_banks.h"
#include "sound/sound_driver.h"
#include "sound_fixture.h"

namespace {

using soundtest::SoundTest;
using writers::Bytes;

// The checks take a bank file without its leading kBankHeaderBytes, so the offsets patched in the
// tests below count from the payload's first byte. The file has to be at least that long, or the
// iterator range is invalid.
Bytes body(const Bytes& file) { return Bytes(file.begin() + kBankHeaderBytes, file.end()); }

// Bank 1 is the target of every install here, so each call acts on whatever the one before it left
// there.
bool installs(const Bytes& header, const Bytes& waves) {
  return install_instrument_bank(1, header.data(), static_cast<std::uint32_t>(header.size()), waves.data(),
                                 static_cast<std::uint32_t>(waves.size()));
}

// The unspoiled pair has to install first. Each later refusal can then be put down to the single
// value its case changed, not to a fixture that was bad from the start.
TEST_F(SoundTest, MalformedInstrumentBanksAreRefused) {
  const Bytes header = body(writers::write_instrument_header(writers::one_program_per_wave(2)));
  const Bytes waves = body(writers::write_wave_file({soundtest::sine_wave(0.1, true), soundtest::sine_wave(0.1, false)}));
  ASSERT_TRUE(installs(header, waves));
  EXPECT_NE(find_tone(1, 1, 1, 0, 0), nullptr);
  // Each case damages either the header or the waves. Two header cases first read an offset stored
  // at byte 44 or 40 and patch the record it leads to, so they follow the layout the writer chose.
  // The last case lowers the wave count from 2 to 1, which leaves the header's second program
  // naming a wave that no longer exists.
  const struct {
    const char* what;
    std::function<void(Bytes&, Bytes&)> spoil;
  } cases[] = {
      {"header cut short", [](Bytes& h, Bytes&) { h.resize(40); }},
      {"program table past the end", [](Bytes& h, Bytes&) { plat::store_u32_le(h.data() + 36, 0x7ffffff0); }},
      {"highest index past the table",
       [](Bytes& h, Bytes&) { plat::store_u32_le(h.data() + plat::load_u32_le(h.data() + 44) + 12, 100000); }},
      {"item offset past the end",
       [](Bytes& h, Bytes&) { plat::store_u32_le(h.data() + plat::load_u32_le(h.data() + 40) + 16, 0xfffff000); }},
      {"wave magic", [](Bytes&, Bytes& w) { w[0] = 'X'; }},
      {"wave count past the table", [](Bytes&, Bytes& w) { plat::store_u32_le(w.data() + 4, 400); }},
      {"wave data past the end", [](Bytes&, Bytes& w) { plat::store_u32_le(w.data() + 12 + 4, 0x10000000); }},
      {"loop past the wave", [](Bytes&, Bytes& w) { plat::store_u32_le(w.data() + 12 + 20, 0x7fffffff); }},
      {"sample's wave index out of range", [](Bytes&, Bytes& w) { plat::store_u32_le(w.data() + 4, 1); }},
  };
  for (const auto& c : cases) {
    // Fresh copies keep the damage of one case out of the next.
    Bytes h = header, w = waves;
    c.spoil(h, w);
    EXPECT_FALSE(installs(h, w)) << c.what;
    // A refused bank must not be left half usable, so a false return is not enough: the tone
    // lookup has to come back empty too.
    EXPECT_EQ(find_tone(1, 0, 0, 0, 0), nullptr) << c.what;
  }
}

// The limit is tested from both sides: 33 programs sharing one wave are refused, and 32 are
// accepted.
TEST_F(SoundTest, MoreThanThirtyTwoTonesForOneWaveRefuseTheBank) {
  writers::InstrumentBankDesc desc = writers::one_program_per_wave(1);
  // One program is already there and the loop adds 32 copies of it, so all 33 refer to the same
  // wave.
  for (int p = 1; p < 33; ++p) desc.programs.push_back(desc.programs[0]);
  const Bytes waves = body(writers::write_wave_file({soundtest::sine_wave(0.1, false)}));
  EXPECT_FALSE(installs(body(writers::write_instrument_header(desc)), waves));
  // Dropping a single copy leaves 32, the largest count that still installs.
  desc.programs.pop_back();
  EXPECT_TRUE(installs(body(writers::write_instrument_header(desc)), waves));
}

TEST_F(SoundTest, MalformedEffectBlocksAndSequencesAreRefused) {
  writers::QdtTrack t;
  t.delta(0).note(60, 100).delta(10).note_off_last().delta(0).end();
  Bytes seq = writers::write_qdt1({t});
  writers::EffectChunkDesc chunk;
  chunk.sequence = true;
  chunk.data = seq;
  Bytes block = body(writers::write_effect_block({chunk}));
  EXPECT_TRUE(effect_block_valid(block.data(), static_cast<std::uint32_t>(block.size())));
  Bytes big_total = block;
  // The total stored at offset 12 is one byte more than the size handed to the check, the smallest
  // overrun possible.
  plat::store_u32_le(big_total.data() + 12, static_cast<std::uint32_t>(block.size() + 1));
  EXPECT_FALSE(effect_block_valid(big_total.data(), static_cast<std::uint32_t>(big_total.size())));
  Bytes big_chunk = block;
  // This is the first chunk's size field. The value is the largest signed 32-bit number, so adding
  // any offset to it in signed arithmetic would overflow; the check has to refuse it all the same.
  plat::store_u32_le(big_chunk.data() + 16 + 4, 0x7fffffff);
  EXPECT_FALSE(effect_block_valid(big_chunk.data(), static_cast<std::uint32_t>(big_chunk.size())));

  EXPECT_TRUE(sequence_header_valid(seq.data(), static_cast<std::uint32_t>(seq.size())));
  // Track counts 0 and 17 lie just outside the accepted range of 1 to 16. Cutting to 17 bytes
  // leaves only half of the 16-bit track length at offset 16.
  const struct {
    const char* what;
    std::function<void(Bytes&)> spoil;
  } cases[] = {
      {"magic", [](Bytes& s) { s[3] = '2'; }},
      {"no tracks", [](Bytes& s) { plat::store_u16_le(s.data() + 12, 0); }},
      {"seventeen tracks", [](Bytes& s) { plat::store_u16_le(s.data() + 12, 17); }},
      {"track longer than the data", [](Bytes& s) { plat::store_u16_le(s.data() + 16, 60000); }},
      {"cut short", [](Bytes& s) { s.resize(17); }},
  };
  for (const auto& c : cases) {
    Bytes s = seq;
    c.spoil(s);
    EXPECT_FALSE(sequence_header_valid(s.data(), static_cast<std::uint32_t>(s.size()))) << c.what;
  }
}

TEST_F(SoundTest, NoteTriggerFileWithBadCountsIsRefusedWhole) {
  writers::NoteTriggerRecordDesc rec;
  rec.key = 0x86047828;
  rec.triggers.push_back(writers::NoteTriggerDesc{100, 0, 60, 127, 0, 0, 0, {0x8C040017}});
  Bytes good = writers::write_note_trigger_file({rec});
  auto apply = [](const Bytes& file) {
    // Clearing the records first means that a key found afterwards can't be left over from an
    // earlier file.
    for (NoteTriggerRecord& r : g_sound_driver.triggers) r = NoteTriggerRecord{};
    std::memcpy(arena_ptr(g_game_sound.setup_buffer, file.size()), file.data(), file.size());
    g_game_sound.setup_size = static_cast<std::uint32_t>(file.size());
    apply_sound_setup_file();
  };
  apply(good);
  EXPECT_EQ(g_sound_driver.triggers[0].key, 0x86047828u);
  EXPECT_EQ(g_sound_driver.triggers[0].triggers[0].ids[0], 0x8C040017u);
  // Each bad file differs from the good one in a single respect: a trigger count of 9, an id count
  // of 17, or the last byte missing.
  Bytes too_many_triggers = good;
  too_many_triggers[584 + 4] = 9;
  Bytes too_many_ids = good;
  too_many_ids[8] = 17;
  Bytes short_file(good.begin(), good.end() - 1);
  for (const Bytes* bad : {&too_many_triggers, &too_many_ids, &short_file}) {
    apply(*bad);
    // The file's first record is sound in the short file as well, yet its key must not appear:
    // nothing is applied unless the whole file passes.
    EXPECT_EQ(g_sound_driver.triggers[0].key, 7u);
  }
}

TEST_F(SoundTest, SoundIdTableLookups) {
  EXPECT_EQ(sound_id_table().size(), static_cast<std::size_t>(kSoundIdRows));
  // The slot of an id is read from bit 10 upwards: 0x8C08783C contains 0x7800, and 0x7800 >> 10 is
  // 30. For an id without a row the lookups still answer, with 15, 15 and 127.
  const struct {
    SoundId id;
    int release, play, volume;
  } cases[] = {
      {0x84028400, 1, 1, 125},   // SD_DECIDE
      {0x84080033, 20, 1, 100},  // SD_CL_NORM_01 with slot 0: kinds 2-5 ignore the slot
      {0x8C08783C, 15, 15, 127}, // SD_CL_MORI_01 with slot 30: not found
      {0x8C08005C, 15, 3, 127},  // SD_CL_CTL_MORI_PLUS
      {0x8E09803A, 20, 1, 90},   // SD_CL_CTL_MORI_01, group 3
      {0x8405001E, 5, 1, 127},   // SD_SE_WHISTLE_01
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sound_release_time(c.id), c.release) << std::hex << c.id;
    EXPECT_EQ(sound_play_time(c.id), c.play) << std::hex << c.id;
    EXPECT_EQ(sound_volume(c.id), c.volume) << std::hex << c.id;
  }
}

}  // namespace

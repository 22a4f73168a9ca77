// Text banks, shared tables and the language tables.
#include <gtest/gtest.h>

#include <functional>

#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d_fixture.h"
#include "writers/demo_ui2d.h"
#include "writers/text_bank_writer.h"

namespace {

using TextBankTest = ui2dtest::Ui2dTest;
using writers::TextTableSpec;

// The byte vector dies when this returns, so every later get_text in these tests relies on the
// bank not pointing into it.
TextBank* install_bank(FileId key, const std::vector<TextTableSpec>& tables) {
  const std::vector<std::uint8_t> bytes = writers::write_text_bank(tables);
  return text_bank_loaded(key, bytes.data(), bytes.size(), 1);
}

// A text id holds the table number in its upper 16 bits and the entry in its lower 16: 0x50001 is
// table 5, entry 1. Both banks carry table 5, so the count is 2, not 3.
TEST_F(TextBankTest, SharedTablesSurviveAPartialUnload) {
  ASSERT_NE(install_bank(0x30050, {{5, {{1, 0, "first five"}}}, {6, {{1, 0, "six"}}}}), nullptr);
  ASSERT_NE(install_bank(0x30051, {{5, {{1, 0, "second five"}}}}), nullptr);
  EXPECT_EQ(shared_text_table_count(), 2);
  EXPECT_STREQ(get_text(0x50001), "first five");  // the first loaded content is kept
  unload_text_bank(0x30050);
  // The second bank still holds table 5, so it outlives the bank that brought it, with its first
  // text unchanged. Table 6 had no other holder and goes at once.
  EXPECT_STREQ(get_text(0x50001), "first five");
  EXPECT_EQ(get_text(0x60001), nullptr);
  unload_text_bank(0x30051);
  EXPECT_EQ(get_text(0x50001), nullptr);
  EXPECT_EQ(shared_text_table_count(), 0);
  unload_text_bank(0x30051);  // not loaded: nothing
}

TEST_F(TextBankTest, LookupsByTableAndEntry) {
  TextBank* b = install_bank(0x30060, {{2, {{1, 0, "Exhibition"}, {7, 8, "Kit"}, {8, 0, "K"}}}});
  ASSERT_NE(b, nullptr);
  // The empty table list must not replace the content: the lookups below still read the first
  // install.
  EXPECT_EQ(install_bank(0x30060, {}), b);  // loaded already: the same bank
  EXPECT_EQ(text_bank_of(0x20007), b);
  EXPECT_STREQ(get_text(0x20007), "Kit");
  TextEntry e;
  ASSERT_TRUE(text_entry(b, 0x20007, &e));
  // Entry 7 was written as {7, 8, "Kit"}; the middle number comes back as short_id.
  EXPECT_EQ(e.short_id, 8);
  EXPECT_EQ(get_text(0x20002), nullptr);  // table loaded, entry missing
  EXPECT_EQ(get_text(0x30001), nullptr);  // table missing
}

TEST_F(TextBankTest, LanguageTables) {
  EXPECT_EQ(language_bank_file(30), 30u);
  EXPECT_EQ(language_key_file(278), 7934u);
  EXPECT_EQ(language_key_file(-1), 7934u);
  EXPECT_EQ(language_key_file(0), 0x30000u);
  EXPECT_EQ(language_key_file(244), 0x30110u);
  const std::pair<int, FileId> french[] = {{1, 0x30002}, {26, 0x30130}, {5, 0x3000c}};
  set_text_language(1);
  for (auto [bank, file] : french) EXPECT_EQ(language_bank_file(bank), file) << bank;
  set_text_language(4);
  EXPECT_EQ(language_bank_file(5), 0x3000fu);
  EXPECT_EQ(language_bank_file(26), 0x30131u);
  set_text_language(7);  // languages 5..8 read column 0
  EXPECT_EQ(language_bank_file(26), 0x3012fu);
  // The language outlives the calls that use it, so it is put back to 0 for whatever runs next.
  set_text_language(0);
}

TEST_F(TextBankTest, BadBanksAreRefused) {
  const std::vector<std::uint8_t> good = writers::write_text_bank({{3, {{1, 0, "a"}, {2, 0, "b"}}}});
  // Proves the undamaged bank passes, so each refusal below comes from its own damage.
  ASSERT_TRUE(check_text_bank(good.data(), good.size()));
  // Byte 8 holds the offset of the table's packed block; the last three cases damage fields
  // relative to it.
  const std::uint32_t block = plat::load_u32_le(&good[8]);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  };
  // In the last case 0xffffffde is 34 below 2^32, so a 32-bit sum adding 34 or more would wrap to
  // a small size.
  const Case cases[] = {
      {"short", [](auto& f) { f.resize(6); }},
      {"count past the table", [](auto& f) { plat::store_u32_le(&f[0], 1000000); }},
      {"table offset past the end", [](auto& f) { plat::store_u32_le(&f[4], static_cast<std::uint32_t>(f.size())); }},
      {"block offset past the end", [](auto& f) { plat::store_u32_le(&f[8], static_cast<std::uint32_t>(f.size() + 4)); }},
      {"block stored count past the end", [&](auto& f) { plat::store_u32_le(&f[block + 4], 0x7fffffff); }},
      {"stream broken", [&](auto& f) { f[block + 40] ^= 0xff; }},
      {"stated size near 4 GiB", [&](auto& f) { plat::store_u32_le(&f[block + 8], 0xffffffdeu); }},
  };
  for (const Case& c : cases) {
    // A fresh copy keeps each damage alone.
    std::vector<std::uint8_t> bad = good;
    c.spoil(bad);
    EXPECT_EQ(text_bank_loaded(0x30070, bad.data(), bad.size(), 1), nullptr) << c.what;
    // A refused bank must leave nothing under its key, which the next case uses again.
    EXPECT_EQ(find_text_bank(0x30070), nullptr) << c.what;
  }
  // A table whose text offset leaves the table.
  std::vector<std::uint8_t> table = writers::write_text_table({4, {{1, 0, "x"}}});
  plat::store_u32_le(&table[16], static_cast<std::uint32_t>(table.size() + 10));
  EXPECT_FALSE(check_text_table(table.data(), table.size()));
  std::vector<std::uint8_t> unterminated = writers::write_text_table({4, {{1, 0, "xy"}}});
  // Drops the closing zero of "xy", so reading the text would run past the table.
  unterminated.pop_back();
  EXPECT_FALSE(check_text_table(unterminated.data(), unterminated.size()));
}

TEST_F(TextBankTest, GeneratedSystemTextsRead) {
  const std::vector<std::uint8_t> bank = writers::demo_text_bank_1({});
  ASSERT_NE(text_bank_loaded(0x30002, bank.data(), bank.size(), 1), nullptr);
  // Lookup goes by the table number in the id, not by the file key: 0x10001 finds table 1 in the
  // bank loaded as 0x30002.
  EXPECT_STREQ(get_text(0x10001), "Loading...");
  EXPECT_STREQ(get_text(0x10007), "Yes");
}

}  // namespace

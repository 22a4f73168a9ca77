// Every text id the game's code names exists in the generated text banks.
// The ids are read from the sources: the literal handed to a text lookup
// (get_text, text_of, text_or_empty) and every value of a named text
// constant (a name holding Text, Title, Help, Question, Caption or Label, or
// ending in Yes, No or Header; sound ids excepted). Each generated bank is loaded on its own and
// asked for them. A table that several banks carry is held once when they
// are loaded together, so its copies must agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "ui2d/text_banks.h"
#include "ui2d_fixture.h"
#include "writers/demo_manifest.h"

namespace {

using TextIds = ui2dtest::Ui2dTest;

struct NamedText {
  std::uint32_t id;
  std::string where;
};

// Named constants whose value is not a text id.
const std::set<std::string> kNotTexts = {
    "kMenuHelp",        // a pad binding bit
    "kHelpMarkedRows",  // the list rows the guided help marks
};

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<NamedText> text_ids_named_in_sources() {
  static const std::regex lookup(R"((?:get_text|text_of|text_or_empty)\(\s*(0x[0-9A-Fa-f]+)u?\s*[),+])");
  static const std::regex declaration(R"(constexpr\s+(?:std::)?u?int32_t\s+([^;]*);)");
  static const std::regex declarator(R"((k\w+)\s*(?:\[[^\]]*\])?\s*=\s*(\{[^}]*\}|0x[0-9A-Fa-f]+u?))");
  static const std::regex texty(R"(k(?!\w*Sound)(\w*(Text|Title|Help|Question|Caption|Label)\w*|\w*(Yes|No|Header)))");
  static const std::regex hex(R"(0x([0-9A-Fa-f]+))");
  std::vector<NamedText> ids;
  const auto add_hex = [&](const std::string& text, const std::string& where) {
    for (std::sregex_iterator h(text.begin(), text.end(), hex), end; h != end; ++h) {
      const std::uint32_t id = static_cast<std::uint32_t>(std::stoul((*h)[1].str(), nullptr, 16));
      if (id != 0) ids.push_back({id, where});
    }
  };
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(KV_SOURCE_ROOT) + "/src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string text = read_file(entry.path());
    const std::string file = entry.path().filename().string();
    for (std::sregex_iterator m(text.begin(), text.end(), lookup), end; m != end; ++m) add_hex((*m)[1].str(), file);
    for (std::sregex_iterator d(text.begin(), text.end(), declaration), end; d != end; ++d) {
      const std::string body = (*d)[1].str();
      for (std::sregex_iterator v(body.begin(), body.end(), declarator), vend; v != vend; ++v) {
        const std::string name = (*v)[1].str();
        if (!std::regex_match(name, texty) || kNotTexts.count(name)) continue;
        add_hex((*v)[2].str(), file + " " + name);
      }
    }
  }
  return ids;
}

struct GeneratedBank {
  FileId id;
  std::vector<std::uint8_t> bytes;
};

std::vector<GeneratedBank> generated_text_banks() {
  std::vector<GeneratedBank> banks;
  writers::DemoContext english;
  english.language_code = 1;
  for (const writers::DemoFileRow& row : writers::demo_manifest())
    if (std::string(row.what).rfind("text bank", 0) == 0) banks.push_back({row.id, row.write(english)});
  return banks;
}

TEST_F(TextIds, EveryTextTheCodeNamesIsGenerated) {
  const std::vector<NamedText> named = text_ids_named_in_sources();
  ASSERT_GT(named.size(), 100u) << "the source scan found too few text ids";
  std::set<std::uint32_t> found;
  for (const GeneratedBank& b : generated_text_banks()) {
    TextBank* bank = text_bank_loaded(b.id, b.bytes.data(), b.bytes.size(), 1);
    ASSERT_NE(bank, nullptr) << std::hex << b.id;
    for (const NamedText& n : named)
      if (text_of_entry(bank, n.id)) found.insert(n.id);
    unload_all_text_banks();
  }
  for (const NamedText& n : named)
    EXPECT_TRUE(found.count(n.id)) << "text 0x" << std::hex << n.id << " of " << n.where << " is not generated";
}

TEST_F(TextIds, ATableInSeveralBanksIsTheSameInEach) {
  // Table id -> its entries (id and text) as the first bank that carries it
  // has them.
  std::map<std::uint16_t, std::map<std::uint16_t, std::string>> first;
  std::map<std::uint16_t, FileId> first_bank;
  for (const GeneratedBank& b : generated_text_banks()) {
    TextBank* bank = text_bank_loaded(b.id, b.bytes.data(), b.bytes.size(), 1);
    ASSERT_NE(bank, nullptr);
    for (std::int32_t t = 0; t < bank->table_count; ++t) {
      const SharedTextTable* shared = bank->tables[t];
      const std::uint16_t table = shared->id;
      std::map<std::uint16_t, std::string> entries;
      const std::uint32_t count = plat::load_u32_le(shared->table);
      for (std::uint32_t e = 0; e < count; ++e) {
        const std::uint8_t* row = shared->table + kTextTableHeaderBytes + kTextEntryBytes * e;
        entries[plat::load_u16_le(row)] = reinterpret_cast<const char*>(shared->table + plat::load_u32_le(row + 8));
      }
      if (!first.count(table)) {
        first[table] = entries;
        first_bank[table] = b.id;
      } else {
        EXPECT_EQ(entries, first[table]) << "table 0x" << std::hex << table << " of banks 0x" << first_bank[table]
                                         << " and 0x" << b.id;
      }
    }
    unload_all_text_banks();
  }
}

}  // namespace

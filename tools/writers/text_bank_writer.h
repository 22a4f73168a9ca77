// Writer for text banks: a relocatable block listing packed text tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writers {

struct TextEntrySpec {
  std::uint16_t id = 0;
  std::uint16_t short_id = 0;  // entry of a shorter form, 0 none
  std::string text;            // UTF-8 with the text codes of the 2D layer
};

struct TextTableSpec {
  std::uint16_t id = 0;
  std::vector<TextEntrySpec> entries;
};

// One unpacked text table.
std::vector<std::uint8_t> write_text_table(const TextTableSpec& table);
// The bank file: tables packed with zlib (as the load queue keeps it raw).
std::vector<std::uint8_t> write_text_bank(const std::vector<TextTableSpec>& tables);

}  // namespace writers

// Character attributes: bits per character code, per font or for all fonts
// (key -1). Bit 0 marks an icon glyph that the glyph drawing leaves
// untinted (white, with only the text's alpha).
#pragma once

#include <cstdint>

constexpr std::uint8_t kCharAttrIcon = 1;

void tag_address_range(int key, std::uint32_t first, std::uint32_t last, int bit);
void clear_char_attr_range(int key, std::uint32_t first, std::uint32_t last, int bit);
std::uint8_t char_attr_of_key(int key, std::uint32_t code);
std::uint8_t char_attr(int font, std::uint32_t code);
void clear_char_attr_tables();
// Number of tables and of nodes of a key (tests).
int char_attr_table_count();
int char_attr_node_count(int key);

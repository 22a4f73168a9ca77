/*
 * Keeps eight flag bits per character code in sparse tables, one table per key. Tagging creates a
 * table when its key has none, and a ranged clear removes the table once it holds no bits. A
 * lookup for a font ORs the font's own byte with the byte under key -1, so a font can add to the
 * shared bits but not mask them.
 */
#include "ui2d/char_attrs.h"

#include <list>
#include <map>

namespace {

// Ranges wider than this are refused: a range of codes is walked one code
// at a time.
constexpr std::uint32_t kMaxRange = 0x10000;

struct CharAttrTable {
  int key;
  std::map<std::uint32_t, std::uint8_t> nodes;  // ascending codes, one node each
};
// Lifetime: emptied by clear_char_attr_tables at start-up; menus change it.
std::list<CharAttrTable> g_char_attrs;

CharAttrTable* table_of(int key) {
  for (CharAttrTable& t : g_char_attrs)
    if (t.key == key) return &t;
  return nullptr;
}

}  // namespace

void tag_address_range(int key, std::uint32_t first, std::uint32_t last, int bit) {
  if (bit < 0 || bit > 7 || last < first || last - first >= kMaxRange) return;
  CharAttrTable* t = table_of(key);
  if (!t) {
    g_char_attrs.push_back(CharAttrTable{key, {}});
    t = &g_char_attrs.back();
  }
  // The end test follows the work: with last at 0xFFFFFFFF, a test of c <= last would hold forever
  // as c wraps to 0.
  for (std::uint32_t c = first;; ++c) {
    t->nodes[c] |= static_cast<std::uint8_t>(1u << bit);
    if (c == last) break;
  }
}

void clear_char_attr_range(int key, std::uint32_t first, std::uint32_t last, int bit) {
  if (bit < 0 || bit > 7 || last < first) return;
  for (auto it = g_char_attrs.begin(); it != g_char_attrs.end(); ++it) {
    if (it->key != key) continue;
    auto n = it->nodes.lower_bound(first);
    // Walks existing nodes rather than codes, so a range of any width is accepted here.
    while (n != it->nodes.end() && n->first <= last) {
      n->second &= static_cast<std::uint8_t>(~(1u << bit));
      n = n->second == 0 ? it->nodes.erase(n) : std::next(n);
    }
    // Erasing the table invalidates it, so the return has to follow at once.
    if (it->nodes.empty()) g_char_attrs.erase(it);
    return;
  }
}

std::uint8_t char_attr_of_key(int key, std::uint32_t code) {
  const CharAttrTable* t = table_of(key);
  if (!t) return 0;
  auto n = t->nodes.find(code);
  return n == t->nodes.end() ? 0 : n->second;
}

std::uint8_t char_attr(int font, std::uint32_t code) {
  const std::uint8_t own = font == -1 ? 0 : char_attr_of_key(font, code);
  return static_cast<std::uint8_t>(own | char_attr_of_key(-1, code));
}

void clear_char_attr_tables() { g_char_attrs.clear(); }

int char_attr_table_count() { return static_cast<int>(g_char_attrs.size()); }

int char_attr_node_count(int key) {
  const CharAttrTable* t = table_of(key);
  return t ? static_cast<int>(t->nodes.size()) : 0;
}

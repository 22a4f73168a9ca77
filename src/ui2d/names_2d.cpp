/*
 * Maps resource names to 31-bit numbers from two sources: a pool of pairs that can be added and
 * removed, and static tables kept by pointer, each ended by a null name. Lookups search the pool
 * first, so a pair hides a table entry of the same name. allocate_name_pairs has to size the pool
 * before add_name_pair can succeed, and it drops all pairs held until then.
 */
#include "ui2d/names_2d.h"

#include <cstring>
#include <string>
#include <vector>

#include "ui2d/draw_layers.h"
#include "ui2d/textures_2d.h"

namespace {

// Lifetime: reset by reset_name_registry (start-up, tests).
struct NameRegistry {
  std::vector<const NameEntry*> tables;
  std::vector<NameEntry> pairs;        // a null name is a free entry
  std::vector<std::string> pair_names; // owned copies
};
NameRegistry g_names;

}  // namespace

void reset_name_registry() {
  g_names = NameRegistry{};
  init_texture_registry();
}

void register_name_table(const NameEntry* table) {
  if (!table) return;
  for (const NameEntry* t : g_names.tables)
    if (t == table) return;
  g_names.tables.push_back(table);
}

void allocate_name_pairs(int count) {
  if (count < 0) count = 0;
  g_names.pairs.assign(static_cast<std::size_t>(count), NameEntry{0, nullptr});
  g_names.pair_names.assign(static_cast<std::size_t>(count), std::string());
}

int add_name_pair(std::int32_t id, const char* name) {
  if (!name) return 0;
  for (std::size_t i = 0; i < g_names.pairs.size(); ++i) {
    if (g_names.pairs[i].name) continue;
    g_names.pair_names[i] = name;
    // The entry points at the string owned by the same slot, so the caller's name need not outlive
    // the call. Bit 31 is dropped from the number.
    g_names.pairs[i] = NameEntry{id & 0x7fffffff, g_names.pair_names[i].c_str()};
    return 1;
  }
  return 0;
}

void remove_name_pair(std::int32_t id) {
  id &= 0x7fffffff;
  for (std::size_t i = 0; i < g_names.pairs.size(); ++i) {
    // Only the first match is freed; a second pair with the same number stays.
    if (!g_names.pairs[i].name || (g_names.pairs[i].value & 0x7fffffff) != id) continue;
    g_names.pairs[i] = NameEntry{0, nullptr};
    g_names.pair_names[i].clear();
    return;
  }
}

const NameEntry* find_name_entry(const char* name) {
  if (!name) return nullptr;
  for (const NameEntry& e : g_names.pairs)
    if (e.name && std::strcmp(e.name, name) == 0) return &e;
  for (const NameEntry* t : g_names.tables)
    for (const NameEntry* e = t; e->name; ++e)
      if (std::strcmp(e->name, name) == 0) return e;
  return nullptr;
}

std::int32_t name_to_id(const char* name) {
  const NameEntry* e = find_name_entry(name);
  // An unknown name gives 0, just like an entry whose number is 0; find_name_entry tells the two
  // apart.
  return e ? (e->value & 0x7fffffff) : 0;
}

void reset_2d_system() {
  set_switch_word_2d();
  init_screen_2d();
  clear_update_list();
  reset_name_registry();
}

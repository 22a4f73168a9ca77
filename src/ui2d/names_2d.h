// The name registry of the 2D layer (resource names to numbers: static
// tables registered at start-up plus pairs added when files load) and the
// reset of the 2D system that start-up runs first.
#pragma once

#include <cstdint>

struct NameEntry {
  std::int32_t value;
  const char* name;
};

void reset_name_registry();
void register_name_table(const NameEntry* table);
void allocate_name_pairs(int count);
int add_name_pair(std::int32_t id, const char* name);
void remove_name_pair(std::int32_t id);
const NameEntry* find_name_entry(const char* name);
std::int32_t name_to_id(const char* name);

void reset_2d_system();

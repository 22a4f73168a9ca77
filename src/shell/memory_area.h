// Emulated main memory cut into numbered memory areas, and the code-module
// slots.
#pragma once

#include <cstdint>

void init_memory_areas();
void switch_current_area(int n);
int heap_current_area();
void heap_set_area_count(int count);

int set_module_resident(int module);
void clear_module_slot(int slot);
int slot_module(int slot);

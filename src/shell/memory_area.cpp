/*
 * Keeps the current area number, the area count and the module slots in one process-wide record
 * behind plain accessors.
 */
#include "shell/memory_area.h"

namespace {
struct MemoryAreaState {
  int current_area = 1;
  int area_count = 24;
  int slot_modules[13] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
MemoryAreaState g_areas;
}  // namespace

// A fresh record restores area 1, a count of 24 and -1 in every slot.
void init_memory_areas() { g_areas = MemoryAreaState{}; }
void switch_current_area(int n) { g_areas.current_area = n; }
int heap_current_area() { return g_areas.current_area; }
void heap_set_area_count(int count) { g_areas.area_count = count; }

int set_module_resident(int module) {
  (void)module;
  return 0;
}

void clear_module_slot(int slot) {
  if (slot >= 0 && slot < 13) g_areas.slot_modules[slot] = -1;
}

// A slot outside 0..12, such as 13, gives -1, just as a cleared slot does.
int slot_module(int slot) { return (slot >= 0 && slot < 13) ? g_areas.slot_modules[slot] : -1; }

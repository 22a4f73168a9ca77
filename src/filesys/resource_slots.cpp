#include "filesys/resource_slots.h"

namespace {
int g_resource_area = 0;
}  // namespace

void set_resource_area(int area) { g_resource_area = area; }

void start_resource_slot_load(int, int) {}
int resource_slot_loaded(int) { return 1; }
void release_resource_slot(int) {}

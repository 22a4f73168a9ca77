#include "filesys/resource_slots.h"

namespace {
int g_resource_area = 0;
}  // namespace

void set_resource_area(int area) { g_resource_area = area; }

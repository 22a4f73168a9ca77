#include "match/core/neighbour_calls.h"

namespace {
NeighbourCallHook g_hook = nullptr;  // never reset; tests set and clear it
}

void set_neighbour_call_hook(NeighbourCallHook hook) { g_hook = hook; }

void note_neighbour_call(const char* name) {
  if (g_hook) g_hook(name);
}

// Calls into match services that only have their least behaviour so far
// report themselves here. The game installs no hook; the match tests install
// one to see which services a step reached, and in which order.
#pragma once

using NeighbourCallHook = void (*)(const char* name);

void set_neighbour_call_hook(NeighbourCallHook hook);
void note_neighbour_call(const char* name);

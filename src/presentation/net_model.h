// The goal-net model of the stadium effects as the net cloth sees it: its
// topology (the rest positions of its 235 mesh vertices and the node triples
// that list its springs), the roof profile, and the calls through which the
// cloth writes its moved vertices back. The net model here is built by code
// in goal space (the goal at +x).
#pragma once

#include <cstdint>

#include "match/core/net_cloth.h"

// The topology of the current stadium's net model (null when none).
const NetTopology* net_model_topology();
// The built-in net: 17 back-net columns of 7 vertices, 17 roof columns of
// 4, and two side nets of 6 bands of 4.
void build_net_topology(NetTopology& out);
// The roof profile value at a column position (0..15), 0 for a flat roof.
float net_model_profile(float column_position);
// The net kind (0..3) of the stadium environment variant.
int stadium_net_kind();
// The net cloth's support-line vertices (goal space) into the goal nets'
// line records.
void write_net_line_vertices(const float (*positions)[3], int count);

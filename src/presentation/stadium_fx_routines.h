// Small routines shared by the stadium effects: view tests for boxes and
// points, the screen scale at a point, a throwing point in the stands the
// camera sees, a particle step with ground bounce and a sorted insertion.
// Render units: a pitch point (x, y, z) is (-0.2 x, 0.2 y, 0.2 z).
#pragma once

#include "platform/d3dx8.h"

int point_outside_view(const plat::D3DXMATRIX& view_projection, const float render_point[3]);
// The box is a centre and eight corner offsets (27 floats); kind 0 pitch
// units, 1 units of 1/20, 2 render units; with `unit` the corners are the
// unit cube. 1 when every corner shares one outcode bit (skip drawing).
int box_outside_view(int unit, const float* box, int kind);
// A pitch-unit box given by its centre and half sizes.
int box_outside_view_pitch(const float centre[3], const float half[3]);
float screen_scale_at(const float pitch_point[3]);
int stand_point_facing_view(const plat::D3DXMATRIX& view_projection, float render_point[3], float direction[3],
                            float vertical, int kind_bits);
// y grows upward here. 1 at rest, -1 bounced, 0 in the air.
int particle_bounce_step(float position[3], float velocity[3], float drag, float floor);
void insert_sorted_desc(int* count, float* values, int* items, float value, int item);

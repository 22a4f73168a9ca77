// Renderer camera and projection matrices. Least behaviour so far: the
// getters the primitive drawer and the screen passes use, recomputed from the
// screen values on every call, and the device transforms handed over.
#pragma once

#include "platform/d3dx8.h"

const plat::D3DXMATRIX& view_matrix();
const plat::D3DXMATRIX& console_projection();
const plat::D3DXMATRIX& device_projection();
const plat::D3DXMATRIX& view_console_projection();
const plat::D3DXMATRIX& view_device_projection();

void make_console_projection(plat::D3DXMATRIX* out, float d, float sx, float sy, float ox, float oy, float a, float b,
                             float near_clip, float far_clip);

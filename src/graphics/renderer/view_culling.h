// View culling of models and display-list boxes.
//
// A model block may carry one bounding volume (box, sphere or point list)
// and a display list may test boxes of its own (CULL_BOX). Boxes and point
// lists are projected through the cull matrix into the culling clip space
// and rejected when all their points lie beyond the same side (points behind
// the eye are mirrored first); spheres are tested in view space against the
// near and far planes and four side planes through the eye. Box and point
// tests come in two numerically equal variants, plain and SIMD. The cull matrix
// is set by each model test and used by the CULL_BOX commands after it.
#pragma once

#include <cstdint>

#include "graphics/renderer/model_data.h"
#include "platform/d3dx8.h"

struct RuntimeMesh;

// Reset: reset_view_culling (tests); the side planes are rebuilt per frame.
struct ViewCulling {
  plat::D3DXMATRIX cull_matrix;
  float side_planes[4][3] = {};  // left, right, top, bottom (inward normals)
};
extern ViewCulling g_view_culling;
void reset_view_culling();

void build_side_planes();
int model_cull_test(const MeshData& block, const plat::D3DXMATRIX& node, const plat::D3DXMATRIX& world);
int model_cull_test_root(const MeshData& block, RuntimeMesh* mesh, const plat::D3DXMATRIX& world);
// The box of a CULL_BOX command (six floats at its offset 4).
int cull_box(const std::uint8_t* command);
int sphere_outside(const float centre[3], float radius);
// The box test against a matrix, in the variant chosen on first use: the
// SIMD one when the fast-culling capability is set, else the plain one.
int box_outside(const plat::D3DXMATRIX& m, const float box[6]);
// One variant explicitly (the two give equal results).
int box_outside_variant(const plat::D3DXMATRIX& m, const float box[6], bool simd);

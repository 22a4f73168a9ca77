// Model device data: the `MeshShared` block that all runtime meshes of one
// model share.
//
// Made from a checked model block: the node base (bind) matrices, the
// run-time material records, the index buffer in the form the display-list
// interpreter reads on this device, and one drawer per vertex block.
//
// Index forms. Strip form (devices with hardware vertex shaders): the
// stored indices as they are; STRIP draws s - 2 triangles at the strip
// cursor, LIST 3t indices, FAN t + 2 indices as a triangle fan. List form
// (software vertex processing): STRIP becomes the triangle list of its
// non-degenerate triangles, every odd one with its last two indices swapped
// so the winding stays the same; LIST is copied; FAN becomes the list of its
// t triangles (first, i + 1, i + 2), 3t indices, drawn as a list and stepped
// over by 3t — the counting walk, the converting walk and the interpreter
// agree on that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/renderer/model_data.h"
#include "graphics/renderer/model_renderer.h"
#include "platform/d3dx8.h"

class MeshDrawer;

struct MeshShared {
  MeshData block;
  std::uint32_t flags = 0;  // bit 0: complete
  std::vector<plat::D3DXMATRIX> bind_matrices;
  std::vector<ModelMaterial> materials;
  std::uint16_t material_count = 0;
  plat::Direct3DIndexBuffer8* index_buffer = nullptr;
  std::vector<MeshDrawer*> drawers;
  std::uint16_t drawer_count = 0;
  std::uint16_t slot_count = 0;
};

// Why the last block was refused ("" when none was).
const std::string& mesh_last_refusal();

// Null when the block is refused by the check (logged) or not model data.
MeshShared* mesh_shared_create(const MeshData& block);
void mesh_shared_free(MeshShared* shared);

int build_bind_matrices(MeshShared* shared);
int convert_materials(MeshShared* shared);
int make_strip_index_buffer(MeshShared* shared);
int make_list_index_buffer(MeshShared* shared);
int make_mesh_drawers(MeshShared* shared);
// The list form of a checked block's index data (what make_list_index_buffer
// writes).
std::vector<std::uint16_t> list_form_indices(const MeshData& block);

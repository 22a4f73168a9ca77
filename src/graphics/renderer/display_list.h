// Model display lists: the interpreter of the byte-coded `DisplayCommand`
// lists stored in model blocks.
//
// Each command is a multiple of 4 bytes, byte 0 the opcode:
//   0 END  1 MATERIAL  2 TEXTURE  3 BONES (4 + 4k)  4 CALLBACK (runs drawer k)
//   5 CULL_BOX (28)  6 SKIP20 (20)  7 STRIP (12)  8 LIST (8)  9 FAN (8)
//   10 PART  11 TEXTURE2  12 TEXTURE2_OFF  13 FILTER  14 LOD_BIAS (8)
//   15 NOP  16 FILTER2  17 CULL  18 NOP; above 18 the list ends at once.
// The interpreter keeps the pending material and texture until the next
// draw command, a skip flag (CULL_BOX, one draw) and a hidden flag (PART,
// until the next PART), and two index cursors: the strip cursor (strip
// form) and the list cursor (list form), both 16-bit. In passes other than
// the normal one (shadow, flat) the material, texture and sampler commands
// are stepped over.
//
// Per frame: begin_model_frame, any number of draw_model /
// draw_model_with_matrices / run_display_list, end_model_frame.
#pragma once

#include <cstdint>

#include "graphics/renderer/model_data.h"
#include "platform/d3dx8.h"

struct RuntimeMesh;

// Counted per frame. Reset: begin_model_frame.
struct ModelRenderStats {
  int runs = 0;
  int draw_calls = 0;
  int primitives = 0;
};
extern ModelRenderStats g_model_stats;

void begin_model_frame();
void end_model_frame();
void draw_model(const MeshData& block, RuntimeMesh* mesh, const plat::D3DXMATRIX& world);
void draw_model_with_matrices(const MeshData& block, RuntimeMesh* mesh, const plat::D3DXMATRIX& base, int count,
                              const plat::D3DXMATRIX* matrices);
// holder: the mesh whose node matrices are combined (its dirty byte and
// identity decide whether they are recomputed).
void run_display_list(RuntimeMesh* holder, const MeshData& block, RuntimeMesh* mesh, const plat::D3DXMATRIX& world);
// While set, display lists draw nothing (the frame layer's skipped presents).
void set_model_drawing_suppressed(int flag);
int model_drawing_suppressed();
// Bone palette loads since start (tests).
int bone_palette_loads();

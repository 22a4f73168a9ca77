/*
 * Draws meshes by interpreting the command list stored in their data. A frame starts with
 * begin_model_frame, which clears the statistics and cached pointers and sets the frame constants;
 * the draw functions then pass a world matrix to run_display_list, which walks the commands to the
 * end command. Node matrices and the bone palette are cached in g_list between runs, so repeated
 * draws of one mesh can skip that work.
 */
#include "graphics/renderer/display_list.h"

#include <cstring>

#include "graphics/data/mesh.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/renderer/model_renderer.h"
#include "graphics/renderer/texture_registry.h"
#include "graphics/renderer/view_culling.h"
#include "platform/byte_order.h"

using namespace plat;

ModelRenderStats g_model_stats;

namespace {

// Interpreter state kept across runs. Reset: begin_model_frame.
struct DisplayListState {
  // Survives begin_model_frame; while nonzero, run_display_list returns before it touches device
  // state.
  int suppressed = 0;
  const RuntimeMesh* holder = nullptr;        // node matrices last combined
  const std::uint8_t* last_bones = nullptr;   // BONES command last loaded
  Direct3DIndexBuffer8* index_buffer = nullptr;
  // A running total that begin_model_frame does not restart.
  int palette_loads = 0;
};
DisplayListState g_list;

Direct3DDevice8* dev() { return get_d3d_device(); }

void software_processing(bool on) {
  if (dev()) dev()->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, on ? 1 : 0);
}

}  // namespace

void set_model_drawing_suppressed(int flag) { g_list.suppressed = flag; }
int model_drawing_suppressed() { return g_list.suppressed; }
int bone_palette_loads() { return g_list.palette_loads; }

void begin_model_frame() {
  const bool hw = g_renderer_caps.hardware_vertex_shaders;
  if (!hw) software_processing(true);
  g_model_stats = ModelRenderStats{};
  g_screen.pass_mode = 0;
  // Forces the first run of the frame with a holder to combine its node matrices again.
  g_list.holder = nullptr;
  TexFlush();
  g_model_renderer.lights_changed = true;
  build_side_planes();
  g_list.index_buffer = nullptr;
  set_frame_constants();
  software_processing(false);
}

// Only forgets the pointer; no reference is released.
void end_model_frame() { g_list.index_buffer = nullptr; }

void draw_model(const MeshData& block, RuntimeMesh* mesh, const D3DXMATRIX& world) {
  // Makes the run recombine the node matrices even if the mesh is not marked dirty.
  g_list.holder = nullptr;
  run_display_list(mesh, block, mesh, world);
}

void draw_model_with_matrices(const MeshData& block, RuntimeMesh* mesh, const D3DXMATRIX& base, int count,
                              const D3DXMATRIX* matrices) {
  // The holder is not cleared here, so the copies share one set of node matrices unless the mesh
  // is marked dirty; only the world matrix changes, with base applied before matrices[i].
  for (int i = 0; i < count; ++i) {
    D3DXMATRIX w;
    D3DXMatrixMultiply(&w, &base, &matrices[i]);
    run_display_list(mesh, block, mesh, w);
  }
}

void run_display_list(RuntimeMesh* holder, const MeshData& block, RuntimeMesh* mesh, const D3DXMATRIX& world) {
  if (g_list.suppressed || !mesh || !(mesh->flags & 1) || !mesh->shared) return;
  // Only blocks that passed the check at attach time reach this point; the
  // mesh keeps the checked view.
  const MeshData& b = mesh->block;
  (void)block;
  Direct3DDevice8* d = dev();
  const bool hw = g_renderer_caps.hardware_vertex_shaders;
  ++g_model_stats.runs;
  software_processing(!hw);
  const int pass = g_screen.pass_mode;
  reset_pass_state(pass);

  if (holder && (holder->dirty || holder != g_list.holder)) {
    if (holder) holder->dirty = 0;
    g_list.holder = holder;
    // The loaded palette came from the old node matrices, so the next BONES command must load
    // again even if it is the same one.
    g_list.last_bones = nullptr;
    int n = model_node_count(b);
    D3DXMATRIX* out = renderer_node_matrices(n ? n : 1);
    for (int i = 0; i < n; ++i) D3DXMatrixMultiply(&out[i], &holder->bind_matrices[i], &holder->node_matrices[i]);
  }
  set_transform_constants(world);
  if (d) d->SetIndices(mesh->index_buffer, 0);
  g_list.index_buffer = mesh->index_buffer;

  std::uint32_t at = mesh_header_word(b, kMeshDisplayList);
  // Material and texture commands are only remembered, and the next draw that is not skipped
  // applies them. Ones replaced or culled before that cost no state changes.
  const std::uint8_t* pending_material = nullptr;
  const std::uint8_t* pending_texture = nullptr;
  bool skip = false, hidden = false;
  // Start positions in the strip form and the list form of the indices. Both advance past skipped
  // draws too, or later draws would begin at the wrong index. A STRIP of 10 indices with a list
  // count of 6 moves them by 10 and 18.
  std::uint16_t strip_cursor = 0, list_cursor = 0;
  for (;;) {
    const std::uint8_t* p = b.bytes + at;
    const std::uint8_t op = p[0];
    if (op > kMaxDisplayOpcode) return;
    const std::uint16_t value = load_u16_le(p + 2);
    const bool normal_pass = pass == 0;
    switch (op) {
      case 0:
        software_processing(false);
        reset_second_stages();
        return;
      case 1:
        if (normal_pass) pending_material = p;
        break;
      case 2:
        if (normal_pass) pending_texture = p;
        break;
      case 3:
        // Compared by address: running the same list again with unchanged matrices keeps the
        // palette already loaded.
        if (p != g_list.last_bones) {
          load_bone_palette(p[2], p + 3);
          g_list.last_bones = p;
          ++g_list.palette_loads;
        }
        break;
      case 4: {
        std::uint16_t k = value;
        // A missing drawer is passed over, but the blend setting below still takes effect.
        if (k < mesh->drawers.size() && mesh->drawers[k]) mesh->drawers[k]->draw(mesh);
        set_callback_blend((p[1] >> 5) & 1);
        break;
      }
      case 5:
        skip = cull_box(p) != 0;
        break;
      case 7:
      case 8:
      case 9: {
        const std::uint16_t s = value;  // STRIP: index count; LIST, FAN: triangles
        const std::uint16_t t = op == 7 ? load_u16_le(p + 8) : value;
        if (skip || hidden) {
          // A culled box affects only the next draw command, while hidden lasts until the next
          // part command.
          skip = false;
        } else {
          if (pending_material) {
            apply_material(mesh->materials[load_u16_le(pending_material + 2)]);
            pending_material = nullptr;
          }
          if (pending_texture) {
            apply_texture(mesh, load_u16_le(pending_texture + 2));
            pending_texture = nullptr;
          }
          apply_draw_flags(p[1]);
          const std::uint16_t low = load_u16_le(p + 4), count = load_u16_le(p + 6);
          D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
          std::uint32_t start = list_cursor, prims = t;
          // Hardware shaders draw the strip form, where a STRIP of 10 indices gives 8 triangles;
          // otherwise the list form is drawn, three indices to a triangle.
          if (hw) {
            start = strip_cursor;
            if (op == 7) type = D3DPT_TRIANGLESTRIP, prims = s - 2u;
            if (op == 9) type = D3DPT_TRIANGLEFAN;
          }
          if (d && prims > 0) d->DrawIndexedPrimitive(type, low, count, start, prims);
          g_model_stats.primitives += static_cast<int>(prims);
          ++g_model_stats.draw_calls;
        }
        // FAN: t + 2 indices in the strip form, 3t in the list form.
        strip_cursor = static_cast<std::uint16_t>(strip_cursor + (op == 7 ? s : op == 8 ? 3u * t : t + 2u));
        list_cursor = static_cast<std::uint16_t>(list_cursor + 3u * t);
        break;
      }
      case 10:
        hidden = value < mesh->part_count && mesh->part_bytes_b[value] == 0;
        break;
      case 11:
      case 12:
        if (normal_pass) g_model_renderer.second_stage_ready = false;
        break;
      case 13:
        if (normal_pass && g_model_renderer.sampler_mode != p[2]) set_stage_sampler(0, p[2]);
        break;
      case 14:
        if (normal_pass && d) {
          // Direct3D takes this bias as the bit pattern of a float, so the word is passed on
          // unconverted.
          std::uint32_t bits = load_u32_le(p + 4);
          d->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, bits);
        }
        break;
      case 17:
        set_cull_from_list(static_cast<std::int8_t>(p[2]));
        break;
      default:
        break;
    }
    // Commands vary in length, so ones with no case above still have to be stepped over by their
    // size.
    at += display_command_size(p);
  }
}

// The stadium's 27 model slots (sky dome, ground, stands, roofs, floodlight
// towers, screens, boards, goal frames), each one static model with its own
// world matrix, visibility and face culling, drawn in nine fixed groups at
// fixed places of the three stadium drawing passes.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/data/mesh.h"
#include "presentation/stadium_data.h"

// One static stadium model. `flags` bit 1 draws with clockwise faces
// culled (else both sides); bit 0 is a marker of the view callbacks.
struct StaticModel {
  MeshData block{};
  std::unique_ptr<RuntimeMesh> instance;
  plat::D3DXMATRIX matrix{};
  std::uint8_t flags = 0;
  std::uint8_t visible = 0;
  bool loaded() const { return instance != nullptr; }
};

void static_model_create(StaticModel* record, ByteSpan model, std::uint8_t flags);
void static_model_free(StaticModel* record);
void static_model_place(StaticModel* record, float x, float y, float z);
void static_model_set_flags(StaticModel* record, std::uint8_t flags);
void static_model_draw(StaticModel* record);
bool static_model_visible(const StaticModel* record);
void static_model_set_texture(StaticModel* record, std::uint16_t t, std::uint32_t texture);
void static_model_texture_scroll(StaticModel* record, std::uint16_t t, int count, float v);
void static_model_texture_transform(StaticModel* record, std::uint16_t t, int count, float u_offset, float v_offset,
                                    float u_scale, float v_scale);

using StadiumSlot = StaticModel;

// The slot table. Lifetime: from stadium_slots_alloc (stadium set-up) to
// stadium_slots_forget (tear-down).
struct StadiumSlots {
  StadiumSlot slots[kStadiumModelSlots];
};
extern std::unique_ptr<StadiumSlots> g_stadium_slots;

int stadium_slot_group(int slot);
std::uint8_t stadium_slot_default_flags(int slot);

void stadium_slots_alloc();
void stadium_slots_forget();
void stadium_slots_load(const std::vector<ByteSpan>& list, int first_entry, int first_slot, int count);
void stadium_slots_free(int first_slot, int count);
void stadium_slot_place(int slot, float x, float y, float z);
int stadium_slot_loaded(int slot);
int stadium_slot_drawable(int slot);
void stadium_slot_show(int slot, int v);
void stadium_slots_show(int first, int count, int v);
void stadium_slot_copy_visibility(int a, int b);
void stadium_slot_node_show(int slot, int node, int v);
void stadium_slots_show_all();
void stadium_slots_default_flags();
void stadium_slot_mark(int slot);
void stadium_slot_unmark(int slot);
void stadium_draw_group(int group);
void stadium_draw_slot(int slot);
void stadium_slot_set_textures(int slot, std::uint16_t t, std::uint32_t a, std::uint32_t b);
void stadium_slot_set_texture(int slot, std::uint16_t t, std::uint32_t a);
void stadium_slot_texture_matrix_on(int slot, std::uint16_t t);
void stadium_slot_texture_scroll(int slot, std::uint16_t t, int count, float v);
void stadium_slot_texture_transform(int slot, std::uint16_t t, int count, float u_offset, float v_offset,
                                    float u_scale, float v_scale);
void stadium_slot_texture_reset(int slot, std::uint16_t t, std::uint32_t a, float v_offset, float v_scale);
// The slot's record (null when there is no table or the number is out of
// range).
StadiumSlot* stadium_slot(int slot);

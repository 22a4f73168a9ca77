/*
 * Holds the table of stadium models and passes operations on a numbered slot to the static-model
 * functions. A model is created from a block, which builds its mesh instance and a turned matrix;
 * placing, texture and flag changes then act on that instance until it is freed. Slot numbers pass
 * through one range check, so calls on a bad number or an unallocated table do nothing or return a
 * neutral value. Drawing needs both an instance and a non-zero visibility byte. Allocation must
 * come first, then loading, then placing, because loading rebuilds the matrix.
 */
#include "presentation/stadium_slots.h"

#include "graphics/renderer/console_words.h"
#include "graphics/renderer/display_list.h"

std::unique_ptr<StadiumSlots> g_stadium_slots;

namespace {

// Slots of one group are consecutive: group 2 is slots 4 to 7, and group 5 is slots 14 to 20.
constexpr std::uint8_t kSlotGroup[kStadiumModelSlots] = {0, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4,
                                                         5, 5, 5, 5, 5, 5, 5, 6, 7, 8, 8, 8, 8};
// 3 sets both the culling bit and the marker, 2 culling only, 1 the marker only, and 0 neither.
constexpr std::uint8_t kSlotFlags[kStadiumModelSlots] = {3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 0,
                                                         2, 2, 2, 2, 0, 0, 0, 3, 1, 2, 2, 0, 0};
constexpr float kPitchToModel = 0.2f;
constexpr std::uint8_t kCullClockwise = 0x2;

// True also proves that the table exists and the number is in range, so callers use
// stadium_slot(slot) afterwards without a null check.
bool loaded(int slot) {
  StadiumSlot* s = stadium_slot(slot);
  return s && s->loaded();
}

}  // namespace

int stadium_slot_group(int slot) { return slot >= 0 && slot < kStadiumModelSlots ? kSlotGroup[slot] : -1; }
std::uint8_t stadium_slot_default_flags(int slot) {
  return slot >= 0 && slot < kStadiumModelSlots ? kSlotFlags[slot] : 0;
}

// The old model is freed first because its destroy call needs the old block, which is overwritten
// here. Visibility is left alone; the slot loader sets it.
void static_model_create(StaticModel* r, ByteSpan model, std::uint8_t flags) {
  static_model_free(r);
  r->block = MeshData{model.data, model.size};
  r->flags = flags;
  r->instance = std::make_unique<RuntimeMesh>();
  // A refused block builds an invisible mesh that draws as nothing.
  mesh_instance_build(r->block, r->instance.get());
  // A half turn about the vertical axis, scale 1.
  plat::D3DXMatrixIdentity(&r->matrix);
  // Negating both X and Z is a rotation, not a mirror, so (1, 2, 3) becomes (-1, 2, -3) and the
  // face winding that culling depends on is kept.
  r->matrix.m[0][0] = -1.0f;
  r->matrix.m[2][2] = -1.0f;
}

// The destroy call takes the block together with the instance, so the block is cleared last. A
// second call returns at once; matrix, flags and visibility keep their values.
void static_model_free(StaticModel* r) {
  if (!r->instance) return;
  mesh_instance_destroy(r->block, r->instance.get());
  r->instance.reset();
  r->block = MeshData{};
}

// Writes only the translation row, so the half turn stays. X changes sign while Y and Z do not:
// (100, 50, 200) gives (-20, 10, 40).
void static_model_place(StaticModel* r, float x, float y, float z) {
  r->matrix.m[3][0] = x * -kPitchToModel;
  r->matrix.m[3][1] = y * kPitchToModel;
  r->matrix.m[3][2] = z * kPitchToModel;
  r->matrix.m[3][3] = 1.0f;
}

void static_model_set_flags(StaticModel* r, std::uint8_t flags) { r->flags = flags; }

// Does not look at the visibility byte; the slot draw functions test it first. The cull override
// is cleared after the draw so that it does not carry over to later models.
void static_model_draw(StaticModel* r) {
  if (!r->instance) return;
  set_cull_override(1, (r->flags & kCullClockwise) ? 1 : 0);
  draw_model(r->block, r->instance.get(), r->matrix);
  clear_cull_override();
}

bool static_model_visible(const StaticModel* r) { return r->instance && r->visible; }

void static_model_set_texture(StaticModel* r, std::uint16_t t, std::uint32_t texture) {
  if (r->instance) mesh_set_pixel_texture(r->block, r->instance.get(), t, texture);
}

// Covers texture numbers t to t + count - 1 and skips those without a matrix. Only the V offset is
// written, so an earlier scale or U offset stays.
void static_model_texture_scroll(StaticModel* r, std::uint16_t t, int count, float v) {
  if (!r->instance) return;
  for (int i = 0; i < count; ++i)
    if (plat::D3DXMATRIX* m = mesh_texture_matrix(r->block, r->instance.get(), static_cast<std::uint16_t>(t + i)))
      m->m[3][1] = v;
}

void static_model_texture_transform(StaticModel* r, std::uint16_t t, int count, float u_offset, float v_offset,
                                    float u_scale, float v_scale) {
  if (!r->instance) return;
  for (int i = 0; i < count; ++i)
    if (plat::D3DXMATRIX* m = mesh_texture_matrix(r->block, r->instance.get(), static_cast<std::uint16_t>(t + i))) {
      // Offsets go in the translation row and scales on the diagonal; the other elements keep
      // their values.
      m->m[3][0] = u_offset;
      m->m[3][1] = v_offset;
      m->m[0][0] = u_scale;
      m->m[1][1] = v_scale;
    }
}

StadiumSlot* stadium_slot(int slot) {
  if (!g_stadium_slots || slot < 0 || slot >= kStadiumModelSlots) return nullptr;
  return &g_stadium_slots->slots[slot];
}

void stadium_slots_alloc() {
  // The models must be freed while the old table still exists: deleting the table alone would drop
  // the instances without mesh_instance_destroy. Without a table this does nothing.
  stadium_slots_free(0, kStadiumModelSlots);
  g_stadium_slots = std::make_unique<StadiumSlots>();
}

void stadium_slots_forget() {
  stadium_slots_free(0, kStadiumModelSlots);
  g_stadium_slots.reset();
}

// Pairs list entry first_entry + i with slot first_slot + i: entry 3, slot 14 and count 2 fill
// slots 14 and 15 from entries 3 and 4. A missing or empty entry leaves its slot unloaded, with
// the previous model gone.
void stadium_slots_load(const std::vector<ByteSpan>& list, int first_entry, int first_slot, int count) {
  for (int i = 0; i < count; ++i) {
    StadiumSlot* s = stadium_slot(first_slot + i);
    if (!s) continue;
    static_model_free(s);
    s->visible = 1;
    // A negative entry number becomes a huge unsigned one and fails the size test below.
    const std::size_t entry = static_cast<std::size_t>(first_entry + i);
    if (entry < list.size() && !list[entry].empty())
      static_model_create(s, list[entry], stadium_slot_default_flags(first_slot + i));
  }
}

void stadium_slots_free(int first_slot, int count) {
  for (int i = 0; i < count; ++i)
    if (StadiumSlot* s = stadium_slot(first_slot + i)) static_model_free(s);
}

void stadium_slot_place(int slot, float x, float y, float z) {
  if (loaded(slot)) static_model_place(stadium_slot(slot), x, y, z);
}

int stadium_slot_loaded(int slot) { return loaded(slot) ? 1 : 0; }

int stadium_slot_drawable(int slot) {
  StadiumSlot* s = stadium_slot(slot);
  return s && static_model_visible(s) ? 1 : 0;
}

// Works on an unloaded slot too, but the next load sets visibility back to 1. The value is cut to
// eight bits.
void stadium_slot_show(int slot, int v) {
  if (StadiumSlot* s = stadium_slot(slot)) s->visible = static_cast<std::uint8_t>(v);
}

void stadium_slots_show(int first, int count, int v) {
  for (int i = 0; i < count; ++i) stadium_slot_show(first + i, v);
}

void stadium_slot_copy_visibility(int a, int b) {
  StadiumSlot* sa = stadium_slot(a);
  StadiumSlot* sb = stadium_slot(b);
  if (sa && sb) sa->visible = sb->visible;
}

// Hides or shows one part of the mesh; a part number outside the instance's part count is ignored.
void stadium_slot_node_show(int slot, int node, int v) {
  if (!loaded(slot)) return;
  RuntimeMesh* m = stadium_slot(slot)->instance.get();
  if (node >= 0 && node < m->part_count) m->part_bytes_b[static_cast<std::size_t>(node)] = static_cast<std::uint8_t>(v);
}

void stadium_slots_show_all() {
  for (int i = 0; i < kStadiumModelSlots; ++i) {
    stadium_slot_show(i, 1);
    if (!loaded(i)) continue;
    RuntimeMesh* m = stadium_slot(i)->instance.get();
    for (auto& b : m->part_bytes_b) b = 1;
  }
}

// Puts back the table flags, undoing any marking, unmarking or direct flag change.
void stadium_slots_default_flags() {
  for (int i = 0; i < kStadiumModelSlots; ++i)
    if (loaded(i)) stadium_slot(i)->flags = kSlotFlags[i];
}

void stadium_slot_mark(int slot) {
  if (loaded(slot)) stadium_slot(slot)->flags |= 1;
}

void stadium_slot_unmark(int slot) {
  if (loaded(slot)) stadium_slot(slot)->flags &= static_cast<std::uint8_t>(~1u);
}

// Draws in ascending slot order within the group; an unknown group matches nothing.
void stadium_draw_group(int group) {
  for (int i = 0; i < kStadiumModelSlots; ++i)
    if (kSlotGroup[i] == group && stadium_slot_drawable(i)) static_model_draw(stadium_slot(i));
}

void stadium_draw_slot(int slot) {
  if (stadium_slot_drawable(slot)) static_model_draw(stadium_slot(slot));
}

// Texture t takes its pixels from a and its palette from b, so one picture can be drawn in
// different colours.
void stadium_slot_set_textures(int slot, std::uint16_t t, std::uint32_t a, std::uint32_t b) {
  if (!loaded(slot)) return;
  StadiumSlot* s = stadium_slot(slot);
  mesh_set_pixel_texture(s->block, s->instance.get(), t, a);
  mesh_set_palette_texture(s->block, s->instance.get(), t, b);
}

void stadium_slot_set_texture(int slot, std::uint16_t t, std::uint32_t a) {
  if (loaded(slot)) static_model_set_texture(stadium_slot(slot), t, a);
}

void stadium_slot_texture_matrix_on(int slot, std::uint16_t t) {
  if (!loaded(slot)) return;
  StadiumSlot* s = stadium_slot(slot);
  mesh_texture_enable(s->block, s->instance.get(), t, 1);
}

void stadium_slot_texture_scroll(int slot, std::uint16_t t, int count, float v) {
  if (loaded(slot)) static_model_texture_scroll(stadium_slot(slot), t, count, v);
}

void stadium_slot_texture_transform(int slot, std::uint16_t t, int count, float u_offset, float v_offset,
                                    float u_scale, float v_scale) {
  if (loaded(slot)) static_model_texture_transform(stadium_slot(slot), t, count, u_offset, v_offset, u_scale, v_scale);
}

// Sets V scale and offset only; the U elements of the matrix are not reset here.
void stadium_slot_texture_reset(int slot, std::uint16_t t, std::uint32_t a, float v_offset, float v_scale) {
  if (!loaded(slot)) return;
  StadiumSlot* s = stadium_slot(slot);
  mesh_set_texture(s->block, s->instance.get(), t, a);
  mesh_texture_enable(s->block, s->instance.get(), t, 1);
  if (plat::D3DXMATRIX* m = mesh_texture_matrix(s->block, s->instance.get(), t)) {
    m->m[1][1] = v_scale;
    m->m[3][1] = v_offset;
  }
}

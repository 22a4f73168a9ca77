/*
 * Turns a layout description into a working UI element: array 0 keeps the sprite holder, array 1
 * the text nodes and array 2 the attached child layouts. build_ui_element fills these arrays from
 * the description's rows, and the layer setter and the sprite-group accessor rely on the same
 * numbering. Beside it stand a frame-stepped integer fade, whose state lives in the caller's
 * HudFade, and helpers that put one cell of a badge sheet on a sprite.
 */
#include "presentation/hud_elements.h"

#include "match/ai/tactics/team_positions.h"
#include "ui2d/layouts.h"
#include "ui2d/textures_2d.h"
#include "ui2d/sprites.h"
#include "ui2d/text_labels.h"

// An array is made only when the description has rows for it, so code that reads an element must
// expect any of the three to be absent.
void build_ui_element(UiElement* e, const HudLayoutDesc* d, FileId file_key) {
  if (!e || !d) return;
  LayoutInstance* in = e->instance;
  if (d->provider_count > 0) {
    PtrArray* a = ptr_array_create(1);
    // The holder hangs on the part named by the first provider row, so reordering the providers
    // can move the anchor of the whole sprite group.
    LayoutPartNode* holder = attach_sprite_holder(in, hud_desc_anchor_key(d), d->sprite_count);
    ptr_array_add(a, 0, holder);
    ui_element_set_array(e, a, 0);
    run_text_providers(d->providers, d->provider_count, part_node_group(holder));
  }
  if (d->text_row_count > 0) {
    PtrArray* a = ptr_array_create(d->text_row_count);
    ui_element_set_array(e, a, 1);
    fill_node_texts(a, in, d->text_rows, d->text_row_count);
    if (d->colour_row_count > 0) set_node_text_colours(a, d->colour_rows, d->colour_row_count);
  }
  if (d->child_row_count > 0) {
    PtrArray* a = ptr_array_create(d->child_row_count);
    ui_element_set_array(e, a, 2);
    attach_child_layouts(a, in, d->child_rows, d->child_row_count, file_key);
  }
  set_layout_visible(in, 0);
  set_layout_colour_alpha(in, 0);
  // The layer comes last because it walks the arrays filled above; a node added later has to be
  // given its layer separately.
  ui_element_set_layer(e, 3);
}

void attach_child_layouts(PtrArray* array, LayoutInstance* in, const ChildLayoutRow* rows, int count,
                          FileId file_key) {
  LayoutFile* file = find_layout_file(file_key);
  if (!rows || !file) return;
  for (int i = 0; i < count; ++i) {
    // A row whose part the layout lacks is skipped; its slot stays empty.
    LayoutPartNode* node = attach_layout_instance(in, file, rows[i].key);
    if (!node) continue;
    auto* child = static_cast<LayoutInstance*>(node->object);
    set_layout_set(child, rows[i].set);
    set_layout_play_mode(child, 2);
    set_layout_visible(child, 1);
    set_layout_layer(child, 3);
    ptr_array_add(array, rows[i].slot, node);
    // The callback runs last, so it can replace the set, play mode and visibility given above. A
    // layer it chooses does not survive build_ui_element, which ends by putting the children on
    // layer 3.
    if (rows[i].callback) rows[i].callback(child);
  }
}

void ui_element_set_layer(UiElement* e, int layer) {
  if (!e) return;
  set_layout_layer(e->instance, layer);
  for (int slot = 0; slot < 3; ++slot) {
    PtrArray* a = e->arrays[slot];
    for (int i = 0; i < ptr_array_count(a); ++i) {
      LayoutPartNode* node = ptr_array_get(a, i);
      if (!node) continue;
      // The array number decides how a node is read: sprite holder, text item or child layout.
      if (slot == 0) set_group_layer(part_node_group(node), layer);
      else if (slot == 1) set_text_layer(layout_item_label(node), layer);
      else set_layout_layer(node->kind == 2 ? static_cast<LayoutInstance*>(node->object) : nullptr, layer);
    }
  }
}

void ui_element_set_visible(UiElement* e, int on) { set_layout_visible(ui_element_layout(e), on); }
void ui_element_set_colour_alpha(UiElement* e, std::uint8_t a) { set_layout_colour_alpha(ui_element_layout(e), a); }
void ui_element_set_alpha(UiElement* e, int a) { set_layout_alpha(ui_element_layout(e), a); }

const NodeTextEntry* hud_desc_text_rows(const HudLayoutDesc* d) { return d ? d->text_rows : nullptr; }
// Reads text_count, a separate field from the text_row_count that sizes the text array in
// build_ui_element.
int hud_desc_text_count(const HudLayoutDesc* d) { return d ? d->text_count : 0; }
int hud_desc_anchor_key(const HudLayoutDesc* d) {
  return d && d->providers && d->provider_count > 0 ? d->providers[0].key : 0;
}

SpriteGroup* ui_element_sprite_group(const UiElement* e) {
  return part_node_group(ptr_array_get(ui_element_array(e, 0), 0));
}

int prompt_index_of(int value) {
  switch (value) {
    case 1: return 1;
    case 2: return 0;
    default: return 3;
  }
}

void hud_fade_to(HudFade* f, int target, int steps) {
  if (!f) return;
  // Starting from the present value lets a fade be redirected half way without a jump.
  f->from = f->value;
  f->target = target;
  f->steps = steps > 0 ? steps : 0;
  f->done = 0;
  f->pending = 1;
}

void hud_fade_set(HudFade* f, int value) {
  if (!f) return;
  f->value = f->from = f->target = value;
  f->steps = f->done = 0;
  f->pending = 0;
}

int hud_fade_step(HudFade* f) {
  if (!f || !f->pending) return 0;
  ++f->done;
  // Reaching the last step assigns the target itself, so integer division leaves no remainder: 0
  // to 255 in 4 steps gives 63, 127, 191, 255. With 0 steps this branch is taken at once, which
  // also keeps the division below from dividing by zero.
  if (f->done >= f->steps) {
    f->value = f->target;
    f->pending = 0;
  } else {
    f->value = f->from + (f->target - f->from) * f->done / f->steps;
  }
  return 1;
}

int hud_fade_arrived(const HudFade* f) { return f && !f->pending && f->value == f->target ? 1 : 0; }

namespace {

constexpr std::uint32_t kBadgeSheet = 20001;
constexpr int kLastBadgeCell = 22;

bool badge_cell_texels(int cell, std::int16_t uv[4]) {
  if (cell < 0 || cell > kLastBadgeCell) return false;
  // Cells run down a column first, at a pitch of 29 x 16 texels: cell 10 is column 1, row 2, so
  // its corner is (30, 33).
  uv[0] = static_cast<std::int16_t>(1 + 29 * (cell / 8));
  uv[1] = static_cast<std::int16_t>(1 + 16 * (cell % 8));
  uv[2] = 28;
  uv[3] = 15;
  return true;
}

}  // namespace

void place_badge_cell(Sprite* s, int cell, const LayoutInstance* in, int key, int anchor) {
  std::int16_t uv[4];
  if (!s || !badge_cell_texels(cell, uv)) return;
  const float size[2] = {28.0f, 15.0f};
  set_sprite_image_at_part(s, find_texture(kBadgeSheet), uv, size, in, key, anchor);
}

bool set_badge_cell(Sprite* s, int cell) {
  std::int16_t uv[4];
  if (!s || !badge_cell_texels(cell, uv)) return false;
  set_sprite_texture(s, find_texture(kBadgeSheet));
  set_sprite_uv_rect(s, uv[0], uv[1], uv[2], uv[3]);
  return true;
}

// The role is cut to eight bits before the lookup.
int badge_cell_of_role(int role) { return role_position_code(static_cast<std::uint8_t>(role)); }

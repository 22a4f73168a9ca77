// Element descriptions of the score display and the builder that turns one
// into the arrays of a UiElement, with the operations on a whole element and
// the small accessors of a description.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "presentation/ui_toolkit.h"

using ChildLayoutFn = void (*)(LayoutInstance* child);
struct ChildLayoutRow {
  std::int32_t slot;
  ChildLayoutFn callback;
  std::int32_t key;
  std::int32_t set;
};

struct HudLayoutDesc {
  std::int32_t set = 0;
  std::uint8_t sprite_count = 0;
  std::uint8_t text_count = 0;
  const TextProviderRow* providers = nullptr;
  std::int32_t provider_count = 0;
  const NodeTextEntry* text_rows = nullptr;
  std::int32_t text_row_count = 0;
  const TextColourRow* colour_rows = nullptr;
  std::int32_t colour_row_count = 0;
  const ChildLayoutRow* child_rows = nullptr;
  std::int32_t child_row_count = 0;
};

// Builds the element's arrays; the element ends hidden, with colour alpha 0,
// on layer 3.
void build_ui_element(UiElement* element, const HudLayoutDesc* desc, FileId file_key);
void attach_child_layouts(PtrArray* array, LayoutInstance* instance, const ChildLayoutRow* rows, int count,
                          FileId file_key);
void ui_element_set_layer(UiElement* element, int layer);
void ui_element_set_visible(UiElement* element, int on);
void ui_element_set_colour_alpha(UiElement* element, std::uint8_t alpha);
void ui_element_set_alpha(UiElement* element, int alpha);

const NodeTextEntry* hud_desc_text_rows(const HudLayoutDesc* desc);
int hud_desc_text_count(const HudLayoutDesc* desc);
int hud_desc_anchor_key(const HudLayoutDesc* desc);
// The sprite group of the element's sprite holder (slot 0), null without.
SpriteGroup* ui_element_sprite_group(const UiElement* element);

// 0 gives 3, 1 gives 1, 2 gives 0, anything else 3 (3 turns the prompt off).
int prompt_index_of(int value);

// A stepped fade of an element: a target reached in a number of steps (0
// steps: at the next step). One step a frame while pending.
struct HudFade {
  std::int32_t value = 0;
  std::int32_t from = 0;
  std::int32_t target = 0;
  std::int32_t steps = 0;
  std::int32_t done = 0;
  std::uint8_t pending = 0;
};
void hud_fade_to(HudFade* fade, int target, int steps);
// Sets the value at once.
void hud_fade_set(HudFade* fade, int value);
// One step; returns 1 while the fade was under way (its value changed).
int hud_fade_step(HudFade* fade);
// The fade has arrived at its target.
int hud_fade_arrived(const HudFade* fade);

// Position badges: cell c (0..22) of the position-label sheet, 28 x 15,
// eight cells a column; any other cell leaves the sprite as it was.
void place_badge_cell(Sprite* sprite, int cell, const LayoutInstance* instance, int key, int anchor_key);
// The sheet's texture and the cell's texels on a sprite placed by its
// caller; false (the sprite left as it was) for a cell outside 0..22.
bool set_badge_cell(Sprite* sprite, int cell);
// The badge cell of a formation role, through its position code.
int badge_cell_of_role(int role);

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

/*
 * Builds a small option list from what a fill callback describes, tracks its cursor and turns
 * button input into result codes for the caller. The group node and the fill callback must be in
 * place before opening; each open throws away the old strips and texts and builds new ones under
 * the same group. Opening, moving and backing up all go through option_list_select, which keeps
 * cursor, text colours and highlight in step. Input only reports back or chosen, so hiding the box
 * is left to the caller.
 */
#include "frontend/team_settings/option_popup.h"

#include <algorithm>

#include "sound/sound.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/sprites.h"
#include "ui2d/ui_node.h"

namespace {

// A row is a 20-high strip plus one line of the black backing showing between strips.
constexpr float kLine = 21.0f;
constexpr std::uint32_t kBack = 0x1000, kConfirm = 0x4000, kUp = 0x10, kDown = 0x40;
constexpr Rgba kTitleEven{10, 57, 111, 255}, kTitleOdd{140, 24, 27, 255};
constexpr Rgba kStrip{205, 205, 205, 255}, kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255},
    kGrey{128, 128, 128, 255};

void colour_text(UiNode* node, Rgba c) {
  if (!node) return;
  const std::uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
  set_text_node_colour(node, rgba);
}

// The highlight was added to the strips holder, so its pointer is just dropped here, not freed.
// The cursor is left alone.
void clear_content(OptionPopupList& l) {
  if (l.strips) destroy_node(l.strips);
  l.strips = nullptr;
  for (UiNode*& t : l.texts)
    if (t) free_text_node(t), t = nullptr;
  if (l.title) free_text_node(l.title), l.title = nullptr;
  l.highlight = nullptr;
  l.count = 0;
}

}  // namespace

void option_list_init(OptionPopupList& l, UiNode* parent, float depth) {
  if (l.root) return;
  l.root = create_group_node(screen_content(parent));
  if (!l.root) return;
  if (parent) set_node_layer(l.root, parent->layer);
  set_node_depth(l.root, depth);
  set_node_visible(l.root, 0);
}

int option_list_open(OptionPopupList& l, int request) {
  l.request = static_cast<std::uint8_t>(request);
  if (!l.fill || !l.root) return 0;
  OptionDescription d;
  l.fill(l.fill_user, request, d);
  // Flags start at 0, so without this a fill that sets none would leave every option grey and
  // refused.
  if (!d.has_enabled_flags)
    for (std::uint8_t& e : d.enabled) e = 1;
  const std::uint8_t old_cursor = l.cursor;
  clear_content(l);
  int count = 0;
  while (count < kPopupOptions && d.texts[count]) ++count;
  l.count = static_cast<std::uint8_t>(count);
  l.title_shown = d.title ? 1 : 0;
  l.title_colour = static_cast<std::uint8_t>(d.title_colour);
  if (count == 0) {
    set_node_visible(l.root, 0);
    return 1;
  }
  const float title_h = l.title_shown ? kLine : 0;
  // The extra 1 is the top border: three options with a title give 63 + 1 + 21 = 85.
  l.box = Rect{0, 0, d.width, kLine * static_cast<float>(count) + 1 + title_h};
  l.strips = create_sprite_holder(l.root, 2, nullptr);
  add_colour_sprite(l.strips, {0, 0, l.box.w, l.box.h}, kBlack);
  float y = 1;
  if (l.title_shown) {
    add_colour_sprite(l.strips, {1, y, l.box.w - 2, 20}, (d.title_colour & 1) ? kTitleOdd : kTitleEven);
    l.title = add_text(l.root, {4, y, l.box.w - 8, 20}, d.title, kWhite);
    y += kLine;
  }
  for (int i = 0; i < count; ++i, y += kLine) add_colour_sprite(l.strips, {1, y, l.box.w - 2, 20}, kStrip);
  l.highlight = add_colour_sprite(l.strips, {1, title_h + 1, l.box.w - 2, 20}, Rgba{20, 40, 110, 255});
  y = title_h + 1;
  for (int i = 0; i < count; ++i, y += kLine) l.texts[i] = add_text(l.root, {6, y, l.box.w - 12, 20}, d.texts[i], kBlack);
  for (int i = 0; i < kPopupOptions; ++i) l.enabled[i] = i < count ? d.enabled[i] : 0;
  l.initial = 255;
  l.cursor = 0;
  if (d.has_values) {
    for (int i = 0; i < count; ++i) {
      l.values[i] = d.values[i];
      // The first option equal to the current value wins; 255 stays when none matches.
      if (l.initial == 255 && d.values[i] == d.current) l.initial = static_cast<std::uint8_t>(i), l.cursor = l.initial;
    }
  }
  // A kept cursor overrides the current value's row, but initial still marks where Back returns
  // to.
  if (d.keep_cursor && old_cursor < count) l.cursor = old_cursor;
  option_list_select(l, l.cursor);
  // The callback may change the box, so the node is placed only afterwards.
  if (l.place) l.place(l.place_user, request, l.box);
  place_node(l.root, l.box);
  set_node_visible(l.root, 1);
  return 1;
}

void option_list_select(OptionPopupList& l, int option) {
  l.cursor = static_cast<std::uint8_t>(option);
  // Recolouring every text first takes the white off the previously selected one.
  for (int i = 0; i < l.count; ++i) colour_text(l.texts[i], l.enabled[i] ? kBlack : kGrey);
  if (l.highlight) set_sprite_visible(l.highlight, option < l.count ? 1 : 0);
  if (option < 0 || option >= l.count) return;
  if (l.highlight)
    set_sprite_rect(l.highlight, 1, static_cast<float>(option + l.title_shown) * kLine + 1, l.box.w - 2, 20);
  if (l.enabled[option]) colour_text(l.texts[option], kWhite);
}

int option_list_validate(const OptionPopupList& l) {
  if (l.count > 0 && l.cursor < l.count && !l.enabled[l.cursor]) return 0;
  if (!l.validate) return 1;
  return l.validate(l.validate_user, l.request, l.cursor < kPopupOptions ? l.values[l.cursor] : 0);
}

int option_list_input(OptionPopupList& l, std::uint32_t pressed, std::uint32_t repeat) {
  if (l.count == 0) return 0;
  if (pressed & kBack) {
    SD_call(kSoundMenuBack);
    // Back from a moved cursor first returns to the initial option; a second press then reports 1.
    if (l.initial != 255 && l.cursor != l.initial) {
      option_list_select(l, l.initial);
      return 3;
    }
    return 1;
  }
  if (pressed & kConfirm) {
    switch (option_list_validate(l)) {
      case 1: SD_call(kSoundMenuDecide); return 2;
      case 2: SD_call(kSoundMenuDecide); return 7;
      default: SD_call(kSoundMenuRefused); return 4;
    }
  }
  if (repeat & (kUp | kDown)) {
    const int n = l.count;
    // Adding n - 1 steps up without going negative: with four options, 0 goes to 3. Disabled
    // options are visited too, and refused on confirm.
    option_list_select(l, (l.cursor + ((repeat & kUp) ? n - 1 : 1)) % n);
    SD_call(kSoundMenuCursor);
    return 3;
  }
  return 0;
}

void option_list_clear(OptionPopupList& l) {
  clear_content(l);
  if (l.root) set_node_visible(l.root, 0);
}

void option_list_free(OptionPopupList& l) {
  clear_content(l);
  if (l.root) destroy_node(l.root);
  l.root = nullptr;
}

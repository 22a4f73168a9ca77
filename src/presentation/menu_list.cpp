/*
 * Turns constant row tables into the nodes, items, markers and frames of an in-match menu, and
 * then works on the resulting list. A caller fills a MenuList with build_menu_list, changes its
 * items through the item setters, fades it with menu_list_fade_step once a frame and gives it back
 * with free_menu_list. Slots and items are addressed by index, so many empty rows still take a
 * place. The confirmation window at the end joins the other parts: its buttons come from the pad
 * handler functions, its frame work from a menu task, and its handlers find it through
 * g_confirm_window. It has to be opened, closed and freed in that order.
 */
#include "presentation/menu_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "match/core/sim_rate.h"
#include "presentation/ui_text_images.h"
#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"
#include "sound/sound.h"
#include "ui2d/easy_help.h"
#include "ui2d/layouts.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/menu_window.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "ui2d/window_frames.h"

namespace {

constexpr std::uint8_t kDefaultMenuTextColours[kMenuTextColours][4] = {
    {255, 255, 255, 255}, {128, 64, 96, 255},  {68, 68, 68, 128},    {0, 0, 0, 255},
    {134, 19, 19, 255},   {255, 255, 255, 76}, {0, 0, 0, 255},       {255, 255, 255, 255},
    {254, 222, 68, 255},  {254, 222, 68, 255}, {254, 222, 68, 255},  {254, 222, 68, 255},
    {0, 14, 255, 255},    {205, 27, 55, 255},  {216, 43, 45, 255},   {157, 1, 1, 255},
    {255, 255, 255, 102}, {0, 0, 0, 102},      {173, 32, 7, 51},     {54, 172, 0, 51},
    {255, 255, 255, 255}, {0, 0, 0, 255},      {142, 142, 142, 255}, {30, 235, 235, 255},
};

constexpr std::uint8_t kNoNodeId = 255;
constexpr int kLayer = 3;
// Colour index noted for plain text rows. The builder records it in the item but applies no
// colour, so the label keeps the one it was created with.
constexpr std::uint8_t kKindZeroColour = 6;
constexpr std::uint32_t kSwatchTexture = 20162;
constexpr int kRowPitchLow = 19, kRowPitchHigh = 25, kDefaultRowPitch = 23;
constexpr int kFadeStep = 64;
constexpr float kMaxSpriteWidth = 100.0f;

// The menu pad map: {event button, event kind} of handler rows 0..7.
constexpr int kMenuPadMap[kMenuPadRows][2] = {
    {kEventFaceBottom, kEventPressed}, {kEventFaceTop, kEventPressed}, {kEventUp, kEventRepeat},
    {kEventDown, kEventRepeat},        {kEventLeft, kEventRepeat},     {kEventRight, kEventRepeat},
    {kEventL1, kEventRepeat},          {kEventR1, kEventRepeat},
};

// One-shot request: the next node built takes this animation, then the value returns to -1, which
// means none.
int g_next_node_animation = -1;

LayoutInstance* new_node(LayoutFile* layout, int set) {
  LayoutInstance* in = create_layout_instance(layout);
  if (!in) return nullptr;
  set_layout_set(in, set);
  set_layout_visible(in, 1);
  set_layout_layer(in, kLayer);
  return in;
}

// The depth of a frame's depth code: -6..-3 fixed depths, n >= 0 the depth
// of item n's text label.
float frame_depth(const MenuList* list, int code) {
  switch (code) {
    case -6: return 3000.0f;
    case -5: return 3250.0f;
    case -4: return 3500.0f;
    case -3: return 0.0f;
    default: break;
  }
  // A code of 0 or more reads an item built earlier, so list->item_count must be up to date before
  // the call. An item without a text label gives depth 0.
  if (code >= 0 && code < list->item_count)
    if (TextLabel* l = layout_item_label(list->items[code].node)) return text_depth(l);
  return 0.0f;
}

TextLabel* item_label(const MenuItem* item) { return item ? layout_item_label(item->node) : nullptr; }

// The kind test guards the cast: node->object is a SpriteGroup only for kind 1, and text items
// give null here.
SpriteGroup* item_group(const MenuItem* item) {
  return item && item->node && item->node->kind == 1 ? static_cast<SpriteGroup*>(item->node->object) : nullptr;
}

}  // namespace

std::uint8_t g_menu_text_colours[kMenuTextColours][4];
std::uint8_t g_menu_pad_slot = 255;
ConfirmWindow* g_confirm_window = nullptr;

// Also takes the pad slot back to 255, so a call in the middle of a menu would leave later handler
// registrations without a controller.
void reset_menu_text_colours() {
  std::memcpy(g_menu_text_colours, kDefaultMenuTextColours, sizeof g_menu_text_colours);
  g_menu_pad_slot = 255;
}

namespace {
// Fills the colour table during static initialisation, so it holds its defaults before main runs.
// Static constructors in other source files can't count on that order.
struct MenuTextColoursInit {
  MenuTextColoursInit() { reset_menu_text_colours(); }
} g_menu_text_colours_init;
}  // namespace

void set_next_node_animation(int n) { g_next_node_animation = n; }

// The table is read twice. Nodes must all exist before pass 2, because an item row finds its node
// by id and may stand before the row that created it. Rows beyond the 64 slots or beyond the item
// capacity are dropped.
void build_menu_list(MenuList* list, MenuItem* items, int item_capacity, std::uint8_t* ids, LayoutFile* layout,
                     const MenuListEntry* table, int count) {
  if (!list || !table) return;
  std::uint8_t local_ids[kMenuListSlots];
  if (!ids) ids = local_ids;
  list->items = items;
  // Without an item array the capacity is 0, so next_item returns null and the text and sprite
  // rows add nothing.
  list->item_capacity = items ? item_capacity : 0;
  // Building appends after the slots already present. Both id searches start at index 0, so for a
  // list that isn't empty the caller's ids must already describe those slots.
  int n = std::min<int>(list->node_count, kMenuListSlots);
  // Pass 1: the nodes.
  int copy_id = kMenuFirstCopyId;
  // Ids are compared as bytes. A row's id is signed, so the first copy, id 128, is named in a
  // table as -128, which becomes 128 in the cast.
  const auto known = [&](int id) {
    for (int i = 0; i < n; ++i)
      if (ids[i] == static_cast<std::uint8_t>(id)) return true;
    return false;
  };
  for (int r = 0; r < count && n < kMenuListSlots; ++r) {
    const MenuListEntry& e = table[r];
    // A row without a node still reserves an empty slot. Pass 2 searches for -1 as byte 255 and
    // meets such an empty slot before any marker or frame slot, so the lookup gives null.
    if (e.id == -1) {
      ids[n] = kNoNodeId;
      list->slots[n++] = MenuListSlot{};
      continue;
    }
    // A value of -1 makes no node, and a repeated id shares the node made by its first row. Copy
    // rows skip this test, since each makes a node of its own.
    if (e.kind != kMenuRowCopy && (e.value == -1 || known(e.id))) continue;
    if (e.kind == kMenuRowCopy && e.value == -1) {
      ids[n] = kNoNodeId;
      list->slots[n++] = MenuListSlot{};
      continue;
    }
    ids[n] = static_cast<std::uint8_t>(e.kind == kMenuRowCopy ? copy_id++ : e.id);
    // For a copy row, e.id selects the layout set while the stored id comes from the running
    // counter. If creation fails the slot is still used, with a null instance.
    LayoutInstance* in = layout ? new_node(layout, e.id) : nullptr;
    if (in && e.kind == kMenuRowCopy && e.value != -2) {
      float rect[4] = {};
      // A copy is placed at the corner of part e.value of the node in slot 0, keeping its own
      // depth. Slot 0 must therefore hold the node the copies are laid out on; -2 leaves the copy
      // where it was created.
      if (layout_part_rect(list->slots[0].instance, rect, e.value)) {
        const float p[4] = {rect[0], rect[1], layout_depth(in), 0.0f};
        set_layout_position(in, p);
      }
    }
    if (in && g_next_node_animation >= 0) set_layout_animation(in, g_next_node_animation);
    g_next_node_animation = -1;
    list->slots[n++] = MenuListSlot{in, nullptr};
  }
  // Pass 2: the items and extras.
  int item_count = 0, extras = 0;
  // Returns the first slot with that id. It captures n by reference, so it also searches the slots
  // pass 2 has added.
  const auto node_of = [&](int id) -> LayoutInstance* {
    for (int i = 0; i < n; ++i)
      if (ids[i] == static_cast<std::uint8_t>(id)) return list->slots[i].instance;
    return nullptr;
  };
  const auto next_item = [&]() -> MenuItem* { return item_count < list->item_capacity ? &items[item_count] : nullptr; };
  for (int r = 0; r < count; ++r) {
    const MenuListEntry& e = table[r];
    LayoutInstance* in = node_of(e.id);
    switch (e.kind) {
      case kMenuRowText:
      case kMenuRowTextWhite: {
        // -2 adds no item at all, while -1 adds an empty one, so that the indexes of the items
        // after it stay as the menu expects.
        if (e.value == -2) break;
        MenuItem* item = next_item();
        if (!item) break;
        *item = MenuItem{};
        if (e.value != -1) {
          const std::int32_t text_id = layout_part_text_id(in, e.value);
          const TextBank* bank = text_id > 0 ? text_bank_of(static_cast<std::uint32_t>(text_id)) : nullptr;
          if (bank) item->node = create_layout_part_label(in, bank, e.value);
          if (TextLabel* l = layout_item_label(item->node)) {
            set_text_layer(l, kLayer);
            float rect[4] = {};
            layout_part_rect_by_index(in, e.value, rect);
            // Holds the raw y position for now; pass 3 turns it into a line number.
            item->row = static_cast<std::int16_t>(rect[1]);
          }
          if (e.kind == kMenuRowTextWhite) {
            item->colour = 0;
            set_text_colour(item_label(item), g_menu_text_colours[0]);
          } else {
            item->colour = kKindZeroColour;
          }
        }
        ++item_count;
        break;
      }
      case kMenuRowMarker0:
      case kMenuRowMarker0 + 1:
      case kMenuRowMarker0 + 2:
      case kMenuRowMarker0 + 3: {
        // Marker rows must stand before the frame and list box rows in a table: the free and alpha
        // functions take the last extra_count slots to be the extras.
        if (e.value == -2 || n >= kMenuListSlots) break;
        LayoutInstance* marker = nullptr;
        if (e.value != -1 && in) {
          marker = create_marker_at_part(e.kind - kMenuRowMarker0, in, e.value);
          set_layout_visible(marker, 1);
          set_layout_layer(marker, kLayer);
        }
        ids[n] = kNoNodeId;
        list->slots[n++] = MenuListSlot{marker, nullptr};
        break;
      }
      case kMenuRowLabel:
        // The label is attached to its node but recorded neither as an item nor as a slot, so the
        // item setters can't reach it.
        if (e.value >= 0) {
          const std::int32_t text_id = layout_part_text_id(in, e.value);
          const TextBank* bank = text_id > 0 ? text_bank_of(static_cast<std::uint32_t>(text_id)) : nullptr;
          if (bank) set_text_layer(layout_item_label(create_layout_part_label(in, bank, e.value)), kLayer);
        }
        break;
      case kMenuRowSprite:
      case kMenuRowSpriteTextured: {
        MenuItem* item = next_item();
        if (!item) break;
        if (e.value == -1) {
          item->node = nullptr;
          break;
        }
        *item = MenuItem{};
        float rect[4] = {};
        if (LayoutItem* node = in ? attach_layout_sprite_group(in, e.value) : nullptr) {
          auto* group = static_cast<SpriteGroup*>(node->object);
          set_group_draw_mode(group, e.kind == kMenuRowSprite ? 2u : 1u);
          set_group_layer(group, kLayer);
          Sprite* s = add_sprite(group);
          layout_part_rect(in, rect, e.value);
          float w = rect[2], h = rect[3];
          if (e.kind == kMenuRowSpriteTextured) {
            set_sprite_texture(s, find_texture(kSwatchTexture));
            // A textured sprite whose part has no size gets 64 by 48; a part with just one zero
            // side keeps its size.
            if (w == 0.0f && h == 0.0f) w = 64.0f, h = 48.0f;
          }
          set_sprite_rect(s, 0.0f, 0.0f, w, h);
          set_sprite_visible(s, 1);
          node->flags |= 1;
          item->node = node;
          item->sprite = s;
        }
        ++item_count;
        break;
      }
      case kMenuRowFrame:
      case kMenuRowFrameKind3: {
        if (n >= kMenuListSlots) break;
        WindowFrame* f = frame_create(e.kind == kMenuRowFrame ? 0 : 3);
        // frame_depth checks its code against this count, so it is brought up to date here. A
        // frame can thus take its depth from an item of an earlier row, but not from a later one.
        list->item_count = static_cast<std::int16_t>(item_count);
        frame_set_layer(f, kLayer);
        frame_set_depth(f, frame_depth(list, e.value));
        ids[n] = kNoNodeId;
        list->extra_kinds[extras++] = kMenuExtraFrame;
        list->slots[n++] = MenuListSlot{nullptr, f};
        break;
      }
      case kMenuRowListBox:
      case kMenuRowListBoxKind3:
        // The 2D layer has no list box yet: the slot keeps its place empty.
        if (n >= kMenuListSlots) break;
        ids[n] = kNoNodeId;
        list->extra_kinds[extras++] = kMenuExtraListBox;
        list->slots[n++] = MenuListSlot{};
        break;
      default:
        break;
    }
  }
  // Pass 3: menu lines from the text items' y positions.
  int base = 0, pitch = 0;
  bool first = true;
  for (int i = 0; i < item_count; ++i) {
    if (!item_label(&items[i])) continue;
    if (first) {
      base = items[i].row;
      first = false;
    }
    items[i].row = static_cast<std::int16_t>(items[i].row - base);
    if (!pitch && items[i].row >= kRowPitchLow && items[i].row <= kRowPitchHigh) pitch = items[i].row;
  }
  if (!pitch) pitch = kDefaultRowPitch;
  // This needs a second loop because the pitch may be found at a later item than the one being
  // divided.
  for (int i = 0; i < item_count; ++i)
    if (item_label(&items[i])) items[i].row = static_cast<std::int16_t>(items[i].row / pitch);
  list->node_count = static_cast<std::uint8_t>(n);
  list->extra_count = static_cast<std::uint8_t>(extras);
  list->item_count = static_cast<std::int16_t>(item_count);
}

// Frames are released from the tail first, then the layout instances and markers before it. The
// slots are cleared and both counts return to 0, so a second call does nothing; the item array and
// its count are left untouched.
void free_menu_list(MenuList* list) {
  if (!list) return;
  const int n = std::min<int>(list->node_count, kMenuListSlots);
  const int first_extra = n - list->extra_count;
  for (int i = first_extra; i < n; ++i)
    if (list->extra_kinds[i - first_extra] == kMenuExtraFrame) frame_release(list->slots[i].frame);
  for (int i = 0; i < n; ++i) {
    if (i < first_extra) free_layout_instance(list->slots[i].instance);
    list->slots[i] = MenuListSlot{};
  }
  list->node_count = list->extra_count = 0;
}

// Out-of-range alpha is clamped, so 300 acts as 255. Slots are handled by position, instances
// before extras, and items by what their node holds; empty items are passed over.
void set_menu_list_alpha(MenuList* list, int alpha) {
  if (!list) return;
  const auto a = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
  const int n = std::min<int>(list->node_count, kMenuListSlots);
  const int first_extra = n - list->extra_count;
  for (int i = 0; i < n; ++i) {
    if (i < first_extra) {
      set_layout_option_b(list->slots[i].instance, 2);
      set_layout_colour_alpha(list->slots[i].instance, a);
    } else if (list->extra_kinds[i - first_extra] == kMenuExtraFrame) {
      frame_set_opacity(list->slots[i].frame, a);
    }
  }
  for (int i = 0; i < list->item_count && list->items; ++i) {
    const MenuItem& item = list->items[i];
    if (TextLabel* l = item_label(&item)) set_text_alpha(l, a);
    else if (item_group(&item)) set_sprite_alpha(item.sprite, a);
  }
}

// Applies the current alpha first and then moves it by 64. Fading in from 0 shows 0, 64, 128, 192
// and 255 over five calls. Fading out from 255 shows 255, 191, 127 and 63, and the fifth call
// returns 1 without applying 0.
int menu_list_fade_step(MenuList* list, std::uint8_t fade[2]) {
  if (fade[1] == 1) {
    set_menu_list_alpha(list, fade[0]);
    const int sum = fade[0] + kFadeStep;
    if (sum > 255) {
      // Reaching 255 takes one call and applying it another, so the direction goes idle only after
      // full alpha has been set on the list.
      if (fade[0] == 255) {
        const int first_extra = list ? list->node_count - list->extra_count : 0;
        for (int i = 0; i < first_extra && i < kMenuListSlots; ++i) set_layout_option_b(list->slots[i].instance, 0);
        fade[1] = 0;
      }
      fade[0] = 255;
    } else {
      fade[0] = static_cast<std::uint8_t>(sum);
    }
  } else if (fade[1] == 255) {
    if (fade[0] == 0) return 1;
    set_menu_list_alpha(list, fade[0]);
    fade[0] = static_cast<std::uint8_t>(std::max(0, fade[0] - kFadeStep));
  }
  return 0;
}

// ---------------------------------------------------------------- items

void set_item_text_id(MenuItem* item, std::uint32_t text_id) {
  // An id of 0, or one with no text, leaves the present string in place.
  TextLabel* l = item_label(item);
  if (!l || text_id == 0) return;
  if (const char* s = get_text(text_id)) set_text_string(l, s);
}

void set_item_string(MenuItem* item, const char* s) {
  // Null and empty strings both become a single space.
  if (TextLabel* l = item_label(item)) set_text_string(l, s && *s ? s : " ");
}

void set_item_number(MenuItem* item, int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  set_item_string(item, text);
}

namespace {
// Formats `format` with one argument of the kinds the layout texts use
// (%s or %d); a text without a conversion stays as it is.
void format_one(char* out, std::size_t size, const char* format, const char* s, int n, bool number) {
  std::size_t o = 0;
  bool used = false;
  for (const char* p = format; *p && o + 1 < size; ++p) {
    if (*p == '%' && !used && (p[1] == 's' || p[1] == 'd')) {
      char arg[24];
      const char* a = s ? s : "";
      if (number || p[1] == 'd') {
        std::snprintf(arg, sizeof arg, "%d", n);
        a = arg;
      }
      for (; *a && o + 1 < size; ++a) out[o++] = *a;
      ++p;
      used = true;
      continue;
    }
    out[o++] = *p;
  }
  out[o] = '\0';
}
}  // namespace

// The label's present string is the format and the text of text_id its argument. Substitution uses
// the conversion up, so the format must be set again before another argument can go in. A node
// that isn't text returns its kind, the other paths 0.
int set_item_text_arg(MenuItem* item, std::uint32_t text_id) {
  if (!item || !item->node) return 0;
  TextLabel* l = item_label(item);
  if (!l) return item->node->kind;
  char text[64];
  format_one(text, sizeof text, text_label_string(l) ? text_label_string(l) : "", get_text(text_id), 0, false);
  set_text_string(l, text);
  return 0;
}

void set_item_part_number(MenuItem* item, LayoutInstance* node, int part, int n) {
  TextLabel* l = item_label(item);
  if (!l) return;
  // Reads the format from the layout part rather than the label, so a changing number can be
  // written again and again. The label's own string serves only when the part has no text.
  const std::int32_t text_id = layout_part_text_id(node, part);
  const char* format = text_id > 0 ? get_text(static_cast<std::uint32_t>(text_id)) : nullptr;
  if (!format) format = text_label_string(l) ? text_label_string(l) : "";
  char text[64];
  format_one(text, sizeof text, format, nullptr, n, true);
  set_text_string(l, text);
}

void set_item_visible(MenuItem* item, int visible) {
  if (TextLabel* l = item_label(item)) set_text_visible(l, visible ? 1 : 0);
  else if (item_group(item)) set_sprite_visible(item->sprite, visible ? 1 : 0);
}

void set_item_colour(MenuItem* item, int index) {
  TextLabel* l = item_label(item);
  // An index outside 0 to 23 changes nothing, so item->colour keeps naming the colour last
  // applied.
  if (!l || index < 0 || index >= kMenuTextColours) return;
  set_text_colour(l, g_menu_text_colours[index]);
  item->colour = static_cast<std::uint8_t>(index);
}

// ------------------------------------------------------- nodes and sprites

void try_set_layout_animation(LayoutInstance* in, int n) {
  if (in) set_layout_animation(in, n);
}

void move_layout_instance(LayoutInstance* in, float x, float y) {
  if (!in) return;
  // The depth is carried over, so moving a node doesn't change its drawing depth.
  const float p[4] = {x, y, in->position[2], 0.0f};
  set_layout_position(in, p);
}

SpriteGroup* create_menu_sprite_group(std::uint32_t draw_mode, float depth) {
  SpriteGroup* g = create_sprite_group();
  set_group_draw_mode(g, draw_mode);
  set_group_depth(g, depth);
  set_group_layer(g, kLayer);
  set_group_visible(g, 1);
  return g;
}

// The rectangle is x, y, width and height. Null colours leave the sprite with those it was created
// with.
Sprite* add_menu_sprite(SpriteGroup* group, const float rect[4], const std::uint8_t colours[16]) {
  if (!group) return nullptr;
  Sprite* s = add_sprite(group);
  set_sprite_rect(s, rect[0], rect[1], rect[2], rect[3]);
  if (colours) set_sprite_colours(s, colours);
  set_sprite_visible(s, 1);
  return s;
}

void move_sprite(Sprite* s, float x, float y) {
  if (!s) return;
  const float p[4] = {x, y, s->position[2], s->position[3]};
  set_sprite_position(s, p);
}

void set_sprite_size(Sprite* s, float w, float h) {
  if (!s) return;
  // Corner 0 is the anchor: the sprite grows or shrinks to the right and down from it.
  const float x = s->corners[0][0], y = s->corners[0][1];
  set_sprite_rect(s, x, y, w, h);
}

// uv holds x, y, width and height in the texture, and the sprite is resized to that same width and
// height.
void set_sprite_image(Sprite* s, const std::int16_t uv[4], std::uint32_t texture_id) {
  if (!s || !uv) return;
  set_sprite_texture(s, find_texture(texture_id));
  set_sprite_uv_rect(s, uv[0], uv[1], uv[2], uv[3]);
  set_sprite_size(s, uv[2], uv[3]);
}

int set_sprite_name(Sprite* s, int side, int n) {
  if (!s) return 0;
  // Each side has 32 entries, so side 1 with n = 5 reads entry 37. An n above 31 would run into
  // the next side's names.
  TextTexture* image = text_image_at(g_player_text_images.names, side * 32 + n);
  if (!image) return 0;
  const float present = s->corners[1][0] - s->corners[0][0];
  const int full = image->pixel_width;
  // The sprite's present width is the upper limit, and 0 means no limit. A 120 wide image on a 100
  // wide sprite is squeezed to 100, as the uv rectangle still covers the whole image. The result
  // becomes the next call's limit, so a reused sprite needs its full width set again first.
  const int w = present > 0.0f ? std::min(full, static_cast<int>(present)) : full;
  set_sprite_texture(s, image->registered);
  set_sprite_uv_rect(s, 0, 0, static_cast<std::int16_t>(full), static_cast<std::int16_t>(image->height));
  set_sprite_size(s, static_cast<float>(w), static_cast<float>(image->height));
  return w;
}

int set_sprite_name_black(Sprite* s, int side, int n) {
  const int w = set_sprite_name(s, side, n);
  if (s) set_sprite_colour(s, g_menu_text_colours[3]);
  return w;
}

void clamp_sprite_width(Sprite* s) {
  if (!s) return;
  const float w = s->corners[1][0] - s->corners[0][0];
  // Caps the width at 100 and keeps the height, so a wide sprite is squeezed and not scaled
  // evenly.
  if (w > kMaxSpriteWidth) set_sprite_size(s, kMaxSpriteWidth, s->corners[2][1] - s->corners[0][1]);
}

// ---------------------------------------------------------------- tasks

namespace {
// The exit callback runs when update reports its end, not when the done flag was set from outside.
// Nothing in the work record is read after the exit callback.
int menu_task_update(void* work) {
  auto* w = static_cast<MenuTaskWork*>(work);
  if (w->done) return 1;
  if (!w->update || !w->update(w->argument)) return 0;
  if (w->exit) w->exit(w->argument);
  return 1;
}
}  // namespace

// The argument is kept as a bare pointer and not freed here, so it must stay valid until the task
// ends or end_menu_task is called.
GameObject* start_menu_task(MenuTaskFn update, MenuTaskExitFn exit, void* argument) {
  GameObject* o = create_object(nullptr, menu_task_update, nullptr, sizeof(MenuTaskWork), 0, "PauseEvSet");
  if (!o) return nullptr;
  add_logic_object(o);
  *static_cast<MenuTaskWork*>(o->work) = MenuTaskWork{0, update, exit, argument};
  return o;
}

void end_menu_task(GameObject* task) {
  // Just sets a flag. The next update sees it before touching the argument, so the caller may free
  // the argument straight after this call.
  if (task && task->work) static_cast<MenuTaskWork*>(task->work)->done = 1;
}

// ---------------------------------------------------------- pad handlers

void register_pad_handlers(int slot, std::int32_t* ids, const MenuPadFn* handlers, int count) {
  // Handler i takes row i of the pad map. A null handler or a slot outside 0 to 7, such as 255,
  // stores -1, which the release function skips.
  for (int i = 0; i < count && i < kMenuPadRows; ++i)
    ids[i] = handlers[i] && slot >= 0 && slot <= 7
                 ? add_pad_event_handler(slot, kMenuPadMap[i][0], kMenuPadMap[i][1], handlers[i])
                 : -1;
}

// The handler whose id is `keep` stays registered although its entry is cleared like the others,
// so the caller has to remember that id. Passing -1 keeps none.
void release_pad_handlers(std::int32_t* ids, int count, std::int32_t keep) {
  for (int i = 0; i < count; ++i) {
    if (ids[i] >= 0 && ids[i] != keep) remove_pad_event_handler(ids[i]);
    ids[i] = -1;
  }
}

// ---------------------------------------------------- confirmation window

namespace {

constexpr std::uint32_t kAnswerTexts[2] = {0x6C0006, 0x6C0007};
constexpr int kMessageSeconds = 15;

// Binds the confirm button straight to the callback of the selected answer. The old handler has to
// go first, or both answers would fire on one press.
void arm_selection(ConfirmWindow* c) {
  if (c->handler_ids[0] >= 0) remove_pad_event_handler(c->handler_ids[0]);
  const MenuPadFn chosen = c->choices[c->selection & 1];
  c->handler_ids[0] = chosen && g_menu_pad_slot <= 7
                          ? add_pad_event_handler(g_menu_pad_slot, kMenuPadMap[0][0], kMenuPadMap[0][1], chosen)
                          : -1;
  window_set_cursor(c->window, c->selection);
}

int confirm_move(int, int, int, int) {
  ConfirmWindow* c = g_confirm_window;
  if (!c) return 2;
  // With two answers, up and down both just flip the selection between 0 and 1.
  c->selection = static_cast<std::int16_t>(c->selection ^ 1);
  SD_call(kSoundMenuCursor);
  arm_selection(c);
  return 1;
}

int confirm_update(void* argument) {
  auto* c = static_cast<ConfirmWindow*>(argument);
  ++c->frames;
  // A message hides itself after 15 seconds of frames, which is 900 calls at 60 per second; a
  // question waits for an answer. The phase test keeps the hide from being repeated on later
  // frames.
  if (c->kind == 1 && c->frames >= kMessageSeconds * g_sim_rate.sim_fps && window_phase(c->window) < 3) {
    release_pad_handlers(c->handler_ids, 4, -1);
    window_hide(c->window);
  }
  window_update(c->window);
  // Phase 4 ends the task, and menu_task_update then calls confirm_exit.
  return window_phase(c->window) == 4 ? 1 : 0;
}

void confirm_exit(void* argument) {
  auto* c = static_cast<ConfirmWindow*>(argument);
  // Cleared before the callback, because the callback may free the window, and free_confirm_window
  // would otherwise flag a task that has already ended. The window isn't touched after the
  // callback for the same reason.
  c->task = nullptr;
  if (c->exit) c->exit(-1);
}

}  // namespace

// Without choice1 this is a message: one callback serves both buttons and there is no cursor to
// move. With it, this is a question that starts on answer 1. The pad events suspended here are
// resumed in free_confirm_window, so each opened window needs that call.
ConfirmWindow* open_confirm_window(std::uint32_t text_id, MenuPadFn choice0, MenuPadFn choice1, ConfirmExitFn exit) {
  suspend_pad_events();
  auto* c = new ConfirmWindow{};
  g_confirm_window = c;
  c->exit = exit;
  c->kind = choice1 ? 0 : 1;
  c->selection = choice1 ? 1 : 0;
  c->choices[0] = choice0;
  c->choices[1] = choice1 ? choice1 : choice0;
  // Entry 0 is a placeholder that arm_selection replaces below with the selected answer. Entry 1,
  // the top face button, stays on the second choice whatever is selected.
  const MenuPadFn handlers[4] = {c->choices[1], c->choices[1], choice1 ? confirm_move : nullptr,
                                 choice1 ? confirm_move : nullptr};
  register_pad_handlers(g_menu_pad_slot, c->handler_ids, handlers, 4);
  c->window = window_create_default();
  window_set_style(c->window, 0);
  window_set_depth(c->window, 3000.0f);
  window_set_layer(c->window, kLayer);
  MenuWindowContent content;
  content.title = ContentRef{kContentTextId, nullptr, text_id};
  if (choice1)
    for (int i = 0; i < 2; ++i) content.rows[i] = ContentRef{kContentTextId, nullptr, kAnswerTexts[i]};
  window_set_contents(c->window, &content);
  window_open_zoom(c->window);
  window_set_visible(c->window, 1);
  // Must follow the window's creation, since it also sets the cursor, and the handler
  // registration, whose first id it replaces.
  arm_selection(c);
  c->task = start_menu_task(confirm_update, confirm_exit, c);
  return c;
}

// Takes the buttons away and starts hiding, but frees nothing. The task runs on until the window
// reaches phase 4 and then calls the exit callback.
void close_confirm_window(ConfirmWindow* c, std::int32_t keep) {
  if (!c) return;
  release_pad_handlers(c->handler_ids, 4, keep);
  window_hide(c->window);
}

// Ends the task through its flag, so the exit callback isn't called from here. The flag must be
// set before the delete, because the task's argument is this window.
void free_confirm_window(ConfirmWindow* c) {
  if (!c) return;
  resume_pad_events();
  end_menu_task(c->task);
  window_release(c->window);
  if (g_confirm_window == c) g_confirm_window = nullptr;
  delete c;
}

// The text colours stay as they are; reset_menu_text_colours restores those.
void reset_menu_list_records() {
  g_next_node_animation = -1;
  g_menu_pad_slot = 255;
}

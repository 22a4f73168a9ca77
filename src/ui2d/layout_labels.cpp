// Items attached to a layout instance: text labels of its text parts and
// sprite groups that follow its anchors.
#include <cstring>

#include "ui2d/glyph_cache.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"

namespace {

// Colours are stored as R, G, B, A bytes. These two serve as the default text colour and as the
// second colour of styled labels.
constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
constexpr std::uint8_t kBlack[4] = {0, 0, 0, 255};

// Searches the instance's current frame, so the same id can give another part, or none, after a
// key change.
const LayoutTextPart* text_part(const LayoutInstance* in, int id) {
  return static_cast<const LayoutTextPart*>(find_layout_element(in, 1, id));
}

// The label of a text part in the part's font, style and colour.
TextLabel* part_label(const LayoutInstance* in, const LayoutTextPart& part, const char* text) {
  const LayoutFile* file = in->file;
  // A font number past the end of the file's font list falls back to font 0.
  const int font = part.font < file->fonts.size() ? file->fonts[part.font] : 0;
  const std::uint8_t* table = layout_colour_table_entry(part.colour);
  TextLabel* label;
  if (part.style) {
    // Styled labels take two colours in one array: the text colour in bytes 0 to 3 and a
    // contrasting one in bytes 4 to 7. Opaque black text gets white as its second colour; anything
    // else, such as {255, 0, 0, 255}, gets black.
    std::uint8_t colours[8];
    std::memcpy(colours, table ? table : kWhite, 4);
    const bool black = std::memcmp(colours, kBlack, 4) == 0;
    std::memcpy(colours + 4, black ? kWhite : kBlack, 4);
    label = create_styled_text_label_static(font, nullptr, text, part.style, colours);
  } else {
    label = create_text_label_static(font, nullptr, text);
    if (label && table) set_text_colour(label, table);
  }
  if (!label) return nullptr;
  set_text_size(label, part.width / 16.0f, part.height / 16.0f);
  // The format byte packs three settings. For 0x1A the low three bits give format 2, bit 3 adds
  // shrink-to-fit, and bits 4 and 5 give vertical alignment 1.
  std::uint8_t format = part.format & 7;
  if (part.format & 8) format |= kShrinkToFit;
  set_text_format(label, format);
  label->vertical_alignment = static_cast<std::uint8_t>((part.format >> 4) & 3);
  return label;
}

LayoutItem* label_item(LayoutInstance* in, int id, TextLabel* label) {
  // A label that could not be made leaves no item behind, so callers can pass their result
  // straight in.
  if (!label) return nullptr;
  LayoutItem* item = add_layout_item(in);
  item->kind = 0;
  item->id = id;
  item->object = label;
  item->update = place_part_label;
  item->free = free_layout_text;
  item->dirty = 255;
  return item;
}

void sprite_item_update(LayoutItem* item) {
  auto* g = static_cast<SpriteGroup*>(item->object);
  const LayoutInstance* in = item->owner;
  const auto* a = static_cast<const LayoutAnchor*>(find_layout_element(in, 2, item->id));
  if (!g || !a || !in->frame || group_sprite_count(g) == 0) return;
  // Placement waits for a position change, but the group's frame call at the end runs either way.
  if ((switch_word_2d() & kSwitchPlacement) && (item->dirty & 1)) {
    const std::int16_t* o = in->frame->origin;
    // Positions are in sixteenths of a unit: anchor x 160 with origin 32 and instance position 5
    // gives 192 / 16 + 5 = 17. Depth is added unscaled.
    const float x = (a->x + o[0]) / 16.0f + in->position[0], y = (a->y + o[1]) / 16.0f + in->position[1];
    const float depth = static_cast<float>(a->depth + o[2]) + in->position[2];
    // The group carries just the depth, while x and y go to each sprite.
    const float gp[4] = {0.0f, 0.0f, depth, 0.0f};
    set_group_position(g, gp);
    for (int i = 0; i < group_sprite_count(g); ++i) {
      Sprite* s = group_sprite_at(g, i);
      const float sp[4] = {x, y, 0.0f, 0.0f};
      set_sprite_position(s, sp);
      // Item flag bit 0 keeps a sprite's own rectangle, as does an anchor whose width and height
      // add up to 0.
      if (!(item->flags & 1) && a->width + a->height != 0) set_sprite_rect(s, 0, 0, a->width / 16.0f, a->height / 16.0f);
    }
  }
  sprite_group_frame(g);
}

void sprite_item_free(LayoutItem* item) {
  // The group goes first, because removing the item deletes the record that points to it.
  free_sprite_group(static_cast<SpriteGroup*>(item->object));
  remove_layout_item(item);
}

}  // namespace

LayoutItem* create_layout_part_label(LayoutInstance* in, const TextBank* bank, int id) {
  if (!in || !in->file) return nullptr;
  const LayoutTextPart* part = text_part(in, id);
  if (!part) return nullptr;
  TextEntry entry{};
  if (!text_entry(bank, part->text_id, &entry) || !entry.text) return nullptr;
  TextLabel* label = part_label(in, *part, entry.text);
  if (label && entry.short_id) {
    TextEntry shorter{};
    // The short text shares the upper 16 bits of the full text's id: 0x00030012 with short id 0x45
    // gives 0x00030045. It replaces the full text when that is wider than the label's box.
    const std::uint32_t short_id = (part->text_id & 0xFFFF0000u) | entry.short_id;
    if (text_label_width(label) > label->box_width && text_entry(bank, short_id, &shorter) && shorter.text)
      set_text_string(label, shorter.text);
  }
  return label_item(in, id, label);
}

LayoutItem* attach_part_label_by_key(LayoutInstance* in, int id, const char* string) {
  // The part is found by its numeric id; the string is the text to show.
  return attach_part_label(text_part(in, id), in, id, string);
}

// The part sets the look at creation, but later placement searches the current frame for the id,
// so both should describe the same part.
LayoutItem* attach_part_label(const LayoutTextPart* part, LayoutInstance* in, int id, const char* string) {
  if (!part || !in || !in->file || !string) return nullptr;
  return label_item(in, id, part_label(in, *part, string));
}

void free_layout_text(LayoutItem* item) {
  if (!item) return;
  free_text_label(static_cast<TextLabel*>(item->object));
  remove_layout_item(item);
}

TextLabel* layout_item_label(const LayoutItem* item) {
  // Other kinds keep a different type in object, so the kind must be checked before the cast.
  return item && item->kind == 0 ? static_cast<TextLabel*>(item->object) : nullptr;
}

void place_part_label(LayoutItem* item) {
  auto* label = static_cast<TextLabel*>(item ? item->object : nullptr);
  const LayoutInstance* in = item ? item->owner : nullptr;
  // Unlike sprite groups, labels ignore the item's dirty bits and are placed on each update while
  // the placement switch is on.
  if (!label || !in || !in->frame || !(switch_word_2d() & kSwitchPlacement)) return;
  const LayoutTextPart* part = text_part(in, item->id);
  if (!part) return;
  const std::int16_t* o = in->frame->origin;
  set_text_position(label, (part->x + o[0]) / 16.0f + in->position[0], (part->y + o[1]) / 16.0f + in->position[1]);
  set_text_depth(label, static_cast<float>(part->depth + o[2]) + in->position[2]);
  set_text_visible(label, in->visible);
  label_frame(label);
}

LayoutItem* attach_layout_sprite_group(LayoutInstance* in, int anchor_id) {
  // This lookup also turns away a null instance, before an item is made.
  if (!find_layout_element(in, 2, anchor_id)) return nullptr;
  LayoutItem* item = add_layout_item(in);
  item->kind = 1;
  item->id = anchor_id;
  item->anchor = static_cast<const LayoutAnchor*>(find_layout_element(in, 2, anchor_id));
  SpriteGroup* g = create_sprite_group_plain();
  set_group_visible(g, 1);
  item->object = g;
  item->update = sprite_item_update;
  item->free = sprite_item_free;
  item->dirty = 255;
  return item;
}

Sprite* layout_item_add_sprite(LayoutItem* item) {
  return item && item->kind == 1 ? add_sprite(static_cast<SpriteGroup*>(item->object)) : nullptr;
}

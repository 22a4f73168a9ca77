/*
 * Keeps the single title band in g_menu_header and swaps it between the standard layout and an
 * alternate one. menu_header_set builds whatever is missing, picks the band through apply_type and
 * writes the caption; later calls reuse the same instances and caption item. Layout files and
 * textures are only looked up here, not loaded, so they have to be registered before the call.
 * clear_menu_header frees everything, after which the next menu_header_set builds afresh.
 */
#include "ui2d/menu_header.h"

#include "shell/console/game_objects.h"
#include "ui2d/layouts.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"

MenuHeader g_menu_header;

namespace {

// A to D index MenuHeader::standard; E to G index MenuHeader::alternate and so start again at 0.
enum { A, B, C, D };
enum { E, F, G };

LayoutInstance* make(LayoutFile* file, int set, int visible) {
  LayoutInstance* in = create_layout_instance(file);
  if (!in) return nullptr;
  set_layout_set(in, set);
  set_layout_animation(in, 0);
  set_layout_visible(in, visible);
  return in;
}

void hide_standard(MenuHeader& h) {
  if (!find_layout_file(kHeaderStandardLayout)) return;
  for (LayoutInstance* in : h.standard) set_layout_visible(in, 0);
}

// Applies a header type; false when it cannot be shown as asked.
bool apply_type(MenuHeader& h, int type) {
  if (type == 3 || type == 4 || type == 6) {
    const bool broadcast = type != 6;
    LayoutFile* file = find_layout_file(broadcast ? kHeaderBroadcastLayout : kHeaderMenuLayout);
    if (!find_texture(broadcast ? kHeaderBroadcastTexture : kHeaderMenuTexture) || !file) {
      // The fallback goes one level deep, since type 0 skips this branch. It stores 0 in h.type,
      // so the type that was asked for is not kept.
      return apply_type(h, 0);
    }
    if (!h.alternate[E]) {
      // Made once, from the file of the first alternate type used.
      h.alternate[E] = make(file, broadcast ? 2 : 1, 1);
      h.alternate[F] = make(file, 0, 1);
      if (broadcast) h.alternate[G] = make(file, 3, 0);
    }
    set_layout_visible(h.alternate[F], 1);
    hide_standard(h);
    h.type = type;
    return true;
  }
  if (!find_layout_file(kHeaderStandardLayout)) return false;
  set_layout_visible(h.standard[A], 1);
  set_layout_visible(h.standard[B], 1);
  for (LayoutInstance* in : h.alternate) set_layout_visible(in, 0);
  h.type = 0;
  return true;
}

// h.type only ever holds 0, 3, 4 or 6, so a value above 2 means that an alternate band is in use.
LayoutInstance* shown_band(const MenuHeader& h) { return h.type > 2 ? h.alternate[E] : h.standard[A]; }

int first_text_part(const LayoutInstance* in) {
  if (!in || !in->frame || in->frame->text_parts.empty()) return -1;
  return in->frame->text_parts.front().id;
}

int idle_update(void*) { return 0; }

}  // namespace

void menu_header_set(int mode, int type, std::int32_t caption_id, int visible) {
  MenuHeader& h = g_menu_header;
  // The four instances are built together and once. While the layout file is not registered they
  // stay null, and a later call tries again.
  if (!h.standard[A]) {
    if (LayoutFile* file = find_layout_file(kHeaderStandardLayout)) {
      refresh_layout_textures(file);
      static constexpr int kSets[4] = {1, 0, 3, 2};
      for (int i = 0; i < 4; ++i) h.standard[i] = make(file, kSets[i], 1);
    }
  }
  if (!h.active) {
    h.object = create_object(nullptr, idle_update, nullptr, 0, 0, "mnHeaderSetBasis");
    if (h.object) add_logic_object(h.object);
    h.built = 1;
    set_layout_play_mode(h.standard[A], 2);
  }
  set_layout_visible(h.standard[A], 0);
  h.active = 1;
  set_layout_visible(h.standard[C], 0);
  h.mode = mode;
  apply_type(h, type);
  const char* text = get_text(static_cast<std::uint32_t>(caption_id));
  if (h.caption) {
    // The label is rewritten only when the text id changes; a repeated call with the same id
    // leaves it alone.
    if (caption_id != h.caption_id && text) set_text_string(layout_item_label(h.caption), text);
  } else if (text) {
    LayoutInstance* host = h.alternate[F] ? h.alternate[F] : h.standard[B];
    h.caption = attach_part_label_by_key(host, first_text_part(host), text);
  }
  h.caption_id = caption_id;
  // The argument governs the band alone. The instance that hosts the caption stays as apply_type
  // left it, whereas menu_header_show switches both.
  set_layout_visible(shown_band(h), visible);
  h.visible = static_cast<std::uint8_t>(visible != 0);
  h.shown = 1;
}

int clear_menu_header() {
  MenuHeader& h = g_menu_header;
  if (!h.active) return 1;
  // The caption is attached to one of the instances below, so it is freed while its host still
  // exists.
  if (h.caption) free_layout_text(h.caption);
  for (LayoutInstance* in : h.standard) free_layout_instance(in);
  for (LayoutInstance* in : h.alternate) free_layout_instance(in);
  if (h.object) remove_object(h.object);
  h = MenuHeader{};
  return 1;
}

void menu_header_show(int flag) {
  MenuHeader& h = g_menu_header;
  if (!h.active) return;
  set_layout_visible(shown_band(h), flag);
  set_layout_visible(h.type > 2 ? h.alternate[F] : h.standard[B], flag);
  if (TextLabel* label = layout_item_label(h.caption)) set_text_visible(label, static_cast<std::uint8_t>(flag != 0));
  h.shown = static_cast<std::uint8_t>(flag != 0);
}

int menu_header_active() { return g_menu_header.active; }

void set_menu_header_text(int flag) {
  if (TextLabel* label = layout_item_label(g_menu_header.caption))
    set_text_visible(label, static_cast<std::uint8_t>(flag != 0));
}

void reset_menu_header_record() {
  g_menu_header = MenuHeader{};
}

/*
 * Keeps the hint row in step with a sorted list of slots. New pairs are merged into a copy of that
 * list, the copy is sorted by key rank, and if it differs from the live one in g_message_bar, the
 * windows whose slot changed are closed and rebuilt and the row is fitted to a width of 512.
 * message_update, the update callback of the bar's object, fades windows in and shows or hides the
 * cursor. init_message_windows has to run first, since icons go into a sprite group it creates;
 * free_message_windows releases the groups last.
 */
#include "ui2d/message_windows.h"

#include <algorithm>
#include <cstring>

#include "shell/console/game_objects.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/state_nodes.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "ui2d/ui_services.h"

MessageBar g_message_bar;

namespace {

constexpr float kDefaultDepth = 375.0f;
// Each entry is x, y, width and height: the uv rectangle of the icon, whose last two values are
// also its drawn size. Entries 9 and 10 are equal, so keys 14 and 15 show the same picture.
constexpr std::int16_t kIconRects[11][4] = {{46, 1, 14, 15}, {31, 1, 14, 15}, {1, 1, 14, 15},  {16, 1, 14, 15},
                                            {1, 17, 20, 15}, {25, 17, 23, 15}, {1, 33, 20, 15}, {25, 33, 23, 15},
                                            {30, 49, 28, 15}, {1, 49, 28, 15}, {1, 49, 28, 15}};
constexpr std::uint32_t kNoHintTexts[3] = {108u * 65536 + 35, 108u * 65536 + 41, 108u * 65536 + 40};

// Compares the text itself, because hints arrive here as plain strings without their id. A null
// text also counts as no hint.
bool no_hint(const char* text) {
  if (!text) return true;
  for (std::uint32_t id : kNoHintTexts) {
    const char* t = get_text(id);
    if (t && std::strcmp(t, text) == 0) return true;
  }
  return false;
}

void copy_text(char* out, const char* text) {
  std::strncpy(out, text ? text : "", kMessageTextBytes - 1);
  // strncpy writes no terminator when the source fills the limit, so the last byte is set by hand.
  out[kMessageTextBytes - 1] = 0;
}

int message_init(void*, std::uintptr_t, GameObject*) { return 1; }
int message_exit(void*) {
  g_message_bar.object = nullptr;
  return 1;
}

int windows_in_use() {
  int n = 0;
  for (const MessageWindow& w : g_message_bar.windows)
    if (w.text) ++n;
  return n;
}

void set_window_alpha(MessageWindow& w) {
  const auto a = static_cast<std::uint8_t>(w.alpha);
  set_text_alpha(w.label, a);
  set_sprite_alpha(w.icon, a);
}

// Sorts by rank (keys without a rank last; stable, so equal ranks keep
// their order) and compares with the current list.
void sort_slots(MessageSlot* slots) {
  std::stable_sort(slots, slots + kMessageSlots, [](const MessageSlot& a, const MessageSlot& b) {
    return message_key_rank(a.key) < message_key_rank(b.key);
  });
}

bool same_slot(const MessageSlot& a, const MessageSlot& b) {
  return a.key == b.key && (a.key == kMessageEmptyKey || std::strcmp(a.text, b.text) == 0);
}

// Closes the windows whose slot changes and shows the new list.
void apply_slots(const MessageSlot* copy) {
  MessageBar& m = g_message_bar;
  // The copy has to be separate from the live list, because closing a window also empties its live
  // slot. Unchanged windows stay open and keep their alpha, so they don't fade in again.
  for (int i = 0; i < kMessageWindows; ++i)
    if (!same_slot(copy[i], m.slots[i])) close_message_window(i);
  // Six of the seven slots get a window. The seventh gives a new hint room beside a full row:
  // after sorting, the hint in last place falls off.
  for (int i = 0; i < kMessageWindows; ++i) {
    if (copy[i].key == kMessageEmptyKey) continue;
    if (!m.windows[i].text) set_message_window(i, copy[i].key, copy[i].text);
    // Stored after set_message_window, which closes the window first and so clears this very slot.
    m.slots[i] = copy[i];
  }
  fit_message_items(0, kMessageWindows - 1);
}

// A key occurs once in the list: a known key gets its text replaced, a new one takes the first
// empty slot. With two pairs of the same key, the later text wins. The longest text accepted is
// 127 bytes.
void merge_pair(MessageSlot* copy, std::int32_t key, const char* text) {
  if (!text || std::strlen(text) >= kMessageTextBytes) return;  // too long: no window for it
  for (int i = 0; i < kMessageSlots; ++i)
    if (copy[i].key == key) {
      copy_text(copy[i].text, text);
      return;
    }
  for (int i = 0; i < kMessageSlots; ++i)
    if (copy[i].key == kMessageEmptyKey) {
      copy[i].key = key;
      copy_text(copy[i].text, text);
      return;
    }
}

void change_slots(MessageSlot* copy) {
  sort_slots(copy);
  bool same = true;
  for (int i = 0; i < kMessageSlots; ++i)
    if (!same_slot(copy[i], g_message_bar.slots[i])) same = false;
  if (!same) apply_slots(copy);
}

}  // namespace

// Keys without a picture give kNoIcon, which is 11, one past the last index of kIconRects, so the
// result must be tested before it is used as an index.
int message_key_icon(std::int32_t key) {
  switch (key) {
    case 5: return 0;
    case 6: return 1;
    case 7: return 4;
    case 8: return 5;
    case 9: return 6;
    case 10: return 7;
    case 11: return 2;
    case 12: return 3;
    case 13: return 8;
    case 14: return 10;
    case 15: return 9;
    default: return kNoIcon;
  }
}

// Lower ranks stand further left: keys 7, 5 and 11 have ranks 4, 2 and 0 and appear as 11, 5, 7.
// Key 22 marks an empty slot; its rank 6 puts it behind the button keys listed above it.
int message_key_rank(std::int32_t key) {
  switch (key) {
    case 11: return 0;
    case 12: return 1;
    case 5: return 2;
    case 6: return 3;
    case 7: case 9: case 14: case 15: return 4;
    case 8: case 10: case 13: case 21: return 5;
    case 22: return 6;
    default: return 22;
  }
}

// Overwrites the whole record without freeing anything, so a bar that has been in use must go
// through free_message_windows before this is called again.
void init_message_windows() {
  MessageBar& m = g_message_bar;
  m = MessageBar{};
  for (int i = 0; i < kMessageWindows; ++i) m.windows[i].index = i;
  m.group_a = create_sprite_group();
  set_group_depth(m.group_a, kDefaultDepth - 1.0f);
  set_group_draw_mode(m.group_a, 0);
  set_group_visible(m.group_a, 1);
  m.group_b = create_sprite_group();
  set_group_depth(m.group_b, kDefaultDepth - 2.0f);
  set_group_draw_mode(m.group_b, kDrawTextured);
  set_group_visible(m.group_b, 1);
}

void create_message_object() {
  MessageBar& m = g_message_bar;
  if (m.object) return;
  m.object = create_object(message_init, message_update, message_exit, 4, 0, "message bar");
  if (m.object) add_logic_object(m.object);
  // Tested separately because message_exit clears just the object; a node that is still there is
  // used again.
  if (!m.node) {
    m.node = create_state_node_updated();
    prepare_filter_node(m.node, kDefaultDepth);
  }
}

// A window that already shows this key and text is left as it is, alpha included. Otherwise it is
// closed and rebuilt, so text must not point into this window's own buffer, which closing wipes
// before the copy.
void set_message_window(int a, std::int32_t key, const char* text) {
  if (a < 0 || a >= kMessageWindows || !text) return;
  MessageBar& m = g_message_bar;
  MessageWindow& w = m.windows[a];
  if (w.text && w.key == key && std::strcmp(w.text, text) == 0) {
    w.flags |= 1;
    return;
  }
  close_message_window(a);
  w.index = a;
  w.key = key;
  if (std::strlen(text) >= kMessageTextBytes) return;  // too long: the window stays empty
  w.icon_index = key < 20 ? message_key_icon(key) : kNoIcon;
  if (w.icon_index != kNoIcon && m.group_b) {
    w.icon = add_sprite(m.group_b);
    const std::int16_t* r = kIconRects[w.icon_index];
    set_sprite_texture(w.icon, find_texture(kButtonIconTexture));
    set_sprite_uv_rect(w.icon, r[0], r[1], r[2], r[3]);
    set_sprite_visible(w.icon, 1);
  }
  std::memcpy(w.buffer, text, std::strlen(text) + 1);
  // The pointer leads into the same record, so a MessageWindow can't be copied to another place
  // without text still pointing at the old buffer.
  w.text = w.buffer;
  const float position[4] = {m.base[0], m.base[1], 0.0f, 0.0f};
  w.label = create_text_label(kMessageFont, position, w.text);
  if (w.label) {
    set_text_size(w.label, text_width(w.text, kMessageFont), w.label->box_height);
    set_text_shrink_to_fit(w.label);
    set_text_depth(w.label, group_depth(m.group_b));
    set_text_layer(w.label, group_layer(m.group_b));
    std::uint8_t colour[4];
    ui_colour(0, colour);  // colour slots 0 and 2 both select entry 0
    set_text_colour(w.label, colour);
  }
  w.flags |= 1;
  w.alpha = 0;
  set_window_alpha(w);
}

// The label and icon are released before the record is reset, since the reset drops both pointers.
// The slot is emptied too, so that the list and the windows agree.
void close_message_window(int a) {
  if (a < 0 || a >= kMessageWindows) return;
  MessageBar& m = g_message_bar;
  MessageWindow& w = m.windows[a];
  free_text_label(w.label);
  if (w.icon) remove_sprite(m.group_b, w.icon);
  w = MessageWindow{};
  w.index = kMessageWindows;
  m.slots[a] = MessageSlot{};
}

// Walks from window 0 even when a is larger, because each start x depends on the items before it,
// but writes only items from a on. With a 14 wide icon at x 16, the text starts at 16 + 14 + 7 =
// 37; if it is 60 wide, the next item starts at 37 + 60 + 15 = 112.
void layout_message_items(int a, int count) {
  MessageBar& m = g_message_bar;
  float ix = 16.0f, iy = 8.0f;
  for (int i = 0; i < kMessageWindows && i < a + count; ++i) {
    MessageWindow& w = m.windows[i];
    const bool icon = w.icon_index != kNoIcon && w.text;
    const float iw = icon ? kIconRects[w.icon_index][2] : 0.0f, ih = icon ? kIconRects[w.icon_index][3] : 0.0f;
    const float tx = ix + iw + 7.0f, ty = iy - 1.0f;
    const float lw = w.label ? w.label->box_width : 0.0f;
    if (i >= a) {
      m.icon_rect[i][0] = ix;
      m.icon_rect[i][1] = iy;
      m.icon_rect[i][2] = iw;
      m.icon_rect[i][3] = ih;
      m.text_rect[i][0] = tx;
      m.text_rect[i][1] = ty;
      m.text_rect[i][2] = lw;
      m.text_rect[i][3] = 16.0f;
      if (w.icon) set_sprite_rect(w.icon, m.base[0] + ix, m.base[1] + iy, iw, ih);
      if (w.label) {
        set_text_position(w.label, m.base[0] + tx, m.base[1] + ty);
        set_text_size(w.label, lw, 16.0f);
      }
    }
    ix = tx + lw + 15.0f;
    iy = ty + 1.0f;
  }
}

namespace {
// The start x of item n: where the row of n items ends.
float row_end(int n) {
  const MessageBar& m = g_message_bar;
  if (n <= 0) return 16.0f;
  const int last = n - 1;
  return m.text_rect[last][0] + m.text_rect[last][2] + 15.0f;
}
}  // namespace

// A first layout measures the row, and an overflow below 1 is left alone. Otherwise the labels
// return to their natural widths and the row is measured again, so that earlier narrowing doesn't
// add up.
void fit_message_items(int a, int b) {
  MessageBar& m = g_message_bar;
  const int count = b - a + 1;
  layout_message_items(a, count);
  const int n = windows_in_use();
  float overflow = row_end(n) - 512.0f;
  if (overflow < 1.0f) return;
  float widths[kMessageWindows] = {};
  float sum = 0.0f;
  for (int i = 0; i < kMessageWindows; ++i) {
    MessageWindow& w = m.windows[i];
    if (!w.label) continue;
    widths[i] = text_width(w.text, kMessageFont);
    sum += widths[i];
    set_text_size(w.label, widths[i], 16.0f);
  }
  layout_message_items(a, count);
  overflow = row_end(n) - 512.0f;
  for (int i = 0; i < kMessageWindows && sum > 0.0f; ++i) {
    MessageWindow& w = m.windows[i];
    if (!w.label) continue;
    // Each label gives up a share of the overflow in proportion to its width. Widths 300 and 200
    // with an overflow of 50 become 270 and 180.
    set_text_size(w.label, widths[i] - overflow * widths[i] / sum, 16.0f);
    set_text_shrink_to_fit(w.label);
  }
  layout_message_items(a, count);
}

// All texts are looked up before the bar is touched, so one missing text returns 0 and leaves the
// row unchanged.
int show_message_texts(const MessageTextPair* pairs, int count) {
  if (!pairs) return 0;
  count = std::min(count, kMessageWindows);
  MessagePair texts[kMessageWindows];
  for (int i = 0; i < count; ++i) {
    const char* t = get_text(pairs[i].text_id);
    if (!t) return 0;
    texts[i] = {pairs[i].key, t};
  }
  return show_message_pairs(texts, count);
}

// Replaces the whole row; null pairs or a count of 0 empty it. It also turns the cursor on and
// puts the depths back to their defaults, so a special depth has to be set after this call.
int show_message_pairs(const MessagePair* pairs, int count) {
  MessageBar& m = g_message_bar;
  create_message_object();
  m.cursor_flag = 1;
  reset_message_depth();
  count = pairs ? std::min(count, kMessageWindows) : 0;
  for (int i = 0; i < kMessageWindows; ++i) {
    const MessageWindow& w = m.windows[i];
    if (!w.text) continue;
    bool kept = false;
    for (int k = 0; k < count; ++k)
      if (pairs[k].key == w.key && pairs[k].text && std::strcmp(pairs[k].text, w.text) == 0) kept = true;
    if (!kept) close_message_window(i);
  }
  MessageSlot copy[kMessageSlots];
  std::copy(std::begin(m.slots), std::end(m.slots), copy);
  for (int k = 0; k < count; ++k)
    if (!no_hint(pairs[k].text)) merge_pair(copy, pairs[k].key, pairs[k].text);
  change_slots(copy);
  m.colour_slot = 0;
  return 1;
}

void put_message_pair(std::int32_t key, const char* text) {
  if (no_hint(text)) return;
  MessageSlot copy[kMessageSlots];
  std::copy(std::begin(g_message_bar.slots), std::end(g_message_bar.slots), copy);
  merge_pair(copy, key, text);
  change_slots(copy);
}

void put_message_text_id(std::int32_t key, std::uint32_t text_id) {
  if (const char* t = get_text(text_id)) put_message_pair(key, t);
}

// The sort closes the gap, so later hints move left and are rebuilt. Removing key 5 from 11, 5, 6
// keeps window 0, rebuilds window 1 for key 6 and closes window 2.
void remove_message_key(std::int32_t key) {
  MessageSlot copy[kMessageSlots];
  std::copy(std::begin(g_message_bar.slots), std::end(g_message_bar.slots), copy);
  for (MessageSlot& s : copy)
    if (s.key == key) s = MessageSlot{};
  change_slots(copy);
}

void close_message_windows() {
  create_message_object();
  for (int i = 0; i < kMessageWindows; ++i) close_message_window(i);
}

// The calls that close the windows and hide the cursor create the object if it is missing, so it
// is removed after them. Saved rows are dropped as well.
void reset_message_windows() {
  MessageBar& m = g_message_bar;
  close_message_windows();
  hide_message_cursor();
  if (m.object) {
    GameObject* o = m.object;
    m.object = nullptr;
    remove_object(o);
  }
  free_state_node(m.node);
  m.node = nullptr;
  m.saved_count = 0;
}

void free_message_windows() {
  MessageBar& m = g_message_bar;
  free_layout_instance(m.cursor);
  m.cursor = nullptr;
  reset_message_windows();
  // The groups go last, because closing a window takes its icon out of group_b.
  free_sprite_group(m.group_a);
  free_sprite_group(m.group_b);
  m.group_a = m.group_b = nullptr;
}

// Returns the number of rows held. When four are held already, nothing is stored and the result
// stays 4.
int save_message_windows() {
  MessageBar& m = g_message_bar;
  if (m.saved_count < 4) {
    for (int i = 0; i < kMessageWindows; ++i) {
      MessageSlot& s = m.saved[m.saved_count][i];
      s = MessageSlot{};
      if (m.windows[i].text) {
        s.key = m.windows[i].key;
        copy_text(s.text, m.windows[i].text);
      }
    }
    ++m.saved_count;
  }
  return m.saved_count;
}

void restore_message_windows() {
  MessageBar& m = g_message_bar;
  if (m.saved_count == 0) return;
  --m.saved_count;
  MessagePair pairs[kMessageWindows];
  int n = 0;
  // The pairs point into the saved row, which stays intact while show_message_pairs copies the
  // texts.
  for (const MessageSlot& s : m.saved[m.saved_count])
    if (s.key != kMessageEmptyKey) pairs[n++] = {s.key, s.text};
  show_message_pairs(pairs, n);
}

void show_message_cursor() {
  create_message_object();
  // Takes effect at the next message_update, which also creates the cursor layout on first use;
  // hiding acts at once.
  g_message_bar.cursor_flag = 1;
}

void hide_message_cursor() {
  create_message_object();
  g_message_bar.cursor_flag = 0;
  set_layout_visible(g_message_bar.cursor, 0);
}

void prepare_message_cursor() {
  MessageBar& m = g_message_bar;
  if (m.cursor) return;
  m.cursor = create_layout_instance(find_layout_file(kMessageCursorLayout));
  set_layout_set(m.cursor, 0);
  set_layout_visible(m.cursor, 0);
}

// The node lies at d and the two groups at d - 1 and d - 2. Labels share the depth of the icons,
// and message_depth adds 1 to group_a's depth to get d back.
void set_message_depth(float d) {
  MessageBar& m = g_message_bar;
  set_group_depth(m.group_a, d - 1.0f);
  set_group_depth(m.group_b, d - 2.0f);
  set_state_depth(m.node, d);
  for (MessageWindow& w : m.windows) set_text_depth(w.label, d - 2.0f);
  set_layout_depth(m.cursor, d - 2.0f);
}

void reset_message_depth() {
  set_message_depth(kDefaultDepth);
  // Must follow set_message_depth, which moves the cursor layout too.
  set_message_cursor_depth(0.0f);
}

float message_depth() { return g_message_bar.group_a ? group_depth(g_message_bar.group_a) + 1.0f : kDefaultDepth; }
float message_cursor_depth() { return g_message_bar.cursor_depth; }
void set_message_cursor_depth(float d) {
  g_message_bar.cursor_depth = d;
  set_layout_depth(g_message_bar.cursor, d);
}

void set_message_layer(int layer) {
  MessageBar& m = g_message_bar;
  set_group_layer(m.group_a, layer);
  set_group_layer(m.group_b, layer);
  set_state_layer(m.node, layer);
  for (MessageWindow& w : m.windows) set_text_layer(w.label, layer);
  set_layout_layer(m.cursor, layer);
}

void reset_message_layer() { set_message_layer(0); }
int message_layer() { return g_message_bar.group_a ? group_layer(g_message_bar.group_a) : 0; }
void use_alternate_message_colour() { g_message_bar.colour_slot = 2; }

int message_update(void*) {
  MessageBar& m = g_message_bar;
  if (m.cursor_flag) {
    if (!m.cursor) {
      prepare_message_cursor();
    }
    set_layout_visible(m.cursor, 1);
  } else {
    set_layout_visible(m.cursor, 0);
  }
  for (MessageWindow& w : m.windows) {
    if (!w.text) continue;
    w.target_alpha = (w.flags & 1) ? 255 : 128;
    // Moves by 64 per call and stops at the target, so alpha stays within a byte: a new window
    // goes 0, 64, 128, 192, 255.
    if (w.alpha < w.target_alpha) w.alpha = std::min(w.target_alpha, w.alpha + 64);
    else w.alpha = std::max(w.target_alpha, w.alpha - 64);
    set_window_alpha(w);
  }
  return 0;
}

// Unlike init_message_windows, this creates no sprite groups, so new windows get no icon until
// that has run again.
void reset_message_bar_record() {
  g_message_bar = MessageBar{};
}

/*
 * Builds and animates a vertical menu of rows, where a menu can have one child menu.
 * sub_menu_create makes an empty menu and the game object that drives it; sub_menu_open, which
 * works once per menu, builds the rows and starts the fade in. From then on sub_menu_update,
 * called by the object, moves the state machine by one frame and repositions the cursor frame.
 * Opening a child fades its parent out, and closing it brings the parent back. The default menu is
 * a shared pointer that release_menu clears, so it does not outlive its menu.
 */
#include "ui2d/sub_menu.h"

#include <algorithm>
#include <cstring>

#include "shell/console/game_objects.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"
#include "ui2d/ui_node.h"
#include "ui2d/ui_services.h"

namespace {

constexpr float kRootX = -232.0f, kRootY = -170.0f;
constexpr float kGroupStartX = 10.0f;
constexpr float kBarsDepth = 2500.0f, kTextsDepth = 2498.0f;
constexpr float kEntryHeight = 33.0f, kEntryPitch = 34.0f, kMinimumWidth = 125.0f;
constexpr float kChildIndent = 10.0f;
constexpr int kBarKind = 11;
constexpr int kCursorFrameKind = 3;
constexpr int kMenuFont = 23;

SubMenu* g_default_sub_menu = nullptr;

// The row's resting x; highlight offsets are measured from it.
float entry_base(const SubMenuItem& it) { return it.kind == 2 ? kChildIndent : 0.0f; }
// The title row sits at items[item_count], after the entries, so loops up to item_count leave it
// out of cursor and highlight work, while loops up to total_rows colour it too.
int total_rows(const SubMenu* m) { return m->item_count + ((m->flags & 1) ? 1 : 0); }

void set_group_x(SubMenu* m, float x) {
  for (UiNode* g : m->groups) {
    const float rect[4] = {x, 0.0f, g->w, g->h};
    set_node_rect(g, rect, nullptr);
  }
}

void show_groups(SubMenu* m, int flag) {
  for (UiNode* g : m->groups) set_node_visible(g, static_cast<std::uint8_t>(flag));
}

void lay_out_entry(SubMenuItem& it, float x, float y, float w, float h) {
  const float rect[4] = {x, y, w, h};
  std::memcpy(it.rect, rect, sizeof rect);
  frame_part_set_rect(&it.bar, rect);
  // The gradient and underline belong to the bar's own sprite group and use bar coordinates; the
  // icon's holder is shared by the rows, so its rect needs x and y.
  if (it.gradient) set_sprite_rect(it.gradient, 4.0f, 4.0f, w - 8.0f, h - 8.0f);
  if (it.underline) set_sprite_rect(it.underline, 4.0f, 8.0f, w - 8.0f, h - 12.0f);
  if (it.icon) set_sprite_rect(it.icon, x + 4.0f, y - 1.0f, 32.0f, 32.0f);
  // With an icon the text starts after 4 + 32 units and a gap of 8.
  const float b = it.icon ? 44.0f : 14.0f;
  const float text[4] = {x + b, y, w - b - 14.0f, h};
  set_node_rect(it.text, text, nullptr);
}

void move_entry(SubMenuItem& it, float x) { lay_out_entry(it, x, it.rect[1], it.rect[2], it.rect[3]); }

void colour_entry(SubMenu* m, int i, std::uint8_t a) {
  SubMenuItem& it = m->items[i];
  const std::uint8_t bar[4] = {255, 255, 255, a};
  frame_part_set_colour(&it.bar, bar);
  std::uint8_t text[4];
  // The right-hand corners stay at zero alpha for an enabled row, so its gradient fades out to the
  // right; a disabled row gets one flat grey.
  std::uint8_t corners[16] = {};
  if (it.disabled) {
    const std::uint8_t grey[4] = {70, 70, 70, a};
    std::memcpy(text, grey, 4);
    for (int c = 0; c < 4; ++c) {
      const std::uint8_t g[4] = {110, 110, 110, a};
      std::memcpy(corners + 4 * c, g, 4);
    }
  } else {
    const bool lit = it.kind == 0 || i == m->cursor;
    ui_colour(lit ? 3 : 2, text);
    text[3] = a;
    const std::uint8_t left[4] = {200, 200, 200, a};
    std::memcpy(corners + 0, left, 4);   // top left
    std::memcpy(corners + 8, left, 4);   // bottom left
  }
  if (it.gradient) set_sprite_colours(it.gradient, corners);
  std::memcpy(it.colour, text, 4);
  set_text_node_colour(it.text, text);
  if (it.underline) set_sprite_alpha(it.underline, a);
  if (it.icon) set_sprite_alpha(it.icon, a);
}

void colour_all(SubMenu* m, std::uint8_t a) {
  for (int i = 0; i < total_rows(m); ++i) colour_entry(m, i, a);
  if (m->cursor_frame) frame_set_opacity(m->cursor_frame, a);
}

float build_entry(SubMenu* m, SubMenuItem& it, int kind, const char* text, std::int32_t icon) {
  it = SubMenuItem{};
  it.kind = static_cast<std::uint8_t>(kind);
  frame_part_create_in(&it.bar, 3, kBarKind, m->groups[0]);
  SpriteGroup* group = frame_part_group(&it.bar);
  RegisteredTexture* sheet = select_texture(kInterfaceSheetTexture);
  // Added before the underline, because group members draw in the order they were added.
  it.gradient = add_sprite(group);
  set_sprite_texture(it.gradient, sheet);
  set_sprite_uv_rect(it.gradient, 121, 125, 1, 1);
  set_sprite_visible(it.gradient, 1);
  if (kind == 0) {
    it.underline = add_sprite(group);
    set_sprite_texture(it.underline, sheet);
    set_sprite_uv_rect(it.underline, 117, 125, 1, 1);
    set_sprite_visible(it.underline, 1);
  }
  if (kind != 2 && icon >= 0) {
    if (RegisteredTexture* t = find_texture(static_cast<std::uint32_t>(icon))) {
      it.icon = node_add_sprite(m->icon_holder);
      set_sprite_texture(it.icon, t);
      set_sprite_uv_rect(it.icon, 0, 0, 32, 32);
      set_sprite_visible(it.icon, 1);
    }
  }
  it.text = create_text_node(m->groups[1], kMenuFont, nullptr, text ? text : "");
  set_node_visible(it.text, 1);
  set_text_node_fit(it.text);
  // The extra width matches the insets of lay_out_entry: 44 + 14 with an icon, 14 + 14 without.
  return text_width(text ? text : "", kMenuFont) + (it.icon ? 58.0f : 28.0f);
}

// Puts the rows straight into their resting states without animation, for a menu that is opening,
// when step_highlights does not run.
void place_highlights(SubMenu* m) {
  for (int i = 0; i < m->item_count; ++i) {
    SubMenuItem& it = m->items[i];
    const bool on = i == m->cursor;
    it.highlight = on ? 2 : 0;
    it.count = 0;
    move_entry(it, entry_base(it) - (on ? 5.0f : 0.0f));
  }
}

// Moves the entries through idle, out, selected and back. A started move runs its three frames
// before the cursor is looked at again, so a quick pass of the cursor still plays out.
void step_highlights(SubMenu* m) {
  for (int i = 0; i < m->item_count; ++i) {
    SubMenuItem& it = m->items[i];
    const bool on = i == m->cursor;
    const float base = entry_base(it);
    switch (it.highlight) {
      case 0:
        if (on) it.highlight = 1, it.count = 0;
        break;
      case 1:
        ++it.count;
        move_entry(it, base - 1.25f * static_cast<float>(it.count));
        if (it.count >= 3) it.highlight = 2;
        break;
      case 2:
        if (!on) it.highlight = 3, it.count = 0;
        break;
      default:
        ++it.count;
        move_entry(it, base - 5.0f + 1.25f * static_cast<float>(it.count));
        if (it.count >= 3) it.highlight = 0;
        break;
    }
  }
}

void place_cursor_frame(SubMenu* m) {
  if (!m->cursor_frame || m->item_count == 0) return;
  const float* r = m->items[m->cursor].rect;
  const float rect[4] = {r[0] + 2.0f, r[1] + 2.0f, r[2] - 4.0f, r[3] - 4.0f};
  frame_set_rect(m->cursor_frame, rect);
}

void free_tree(SubMenu* m);

// Frees the menu's nodes and record (not its game object).
void release_menu(SubMenu* m) {
  // Freeing the child clears m->child through the child's own parent test below.
  if (m->child) free_tree(m->child);
  if (m->parent && m->parent->child == m) m->parent->child = nullptr;
  if (g_default_sub_menu == m) g_default_sub_menu = nullptr;
  if (m->cursor_frame) frame_release(m->cursor_frame);
  for (SubMenuItem& it : m->items)
    if (it.bar.kind) frame_part_release(&it.bar);
  free_root_node(m->root);
  delete m;
}

// Frees a menu and its descendants at once, objects included.
void free_tree(SubMenu* m) {
  GameObject* object = m->object;
  m->object = nullptr;
  release_menu(m);
  if (object) remove_object(object);
}

int sub_menu_object_init(void* work, std::uintptr_t argument, GameObject*) {
  *static_cast<SubMenu**>(work) = reinterpret_cast<SubMenu*>(argument);
  // In state 0 this update moves nothing: there is no cursor frame yet and the switch has no case
  // for it.
  sub_menu_update(reinterpret_cast<SubMenu*>(argument));
  return 1;
}

// Reports 1 once the ten closing frames are done, or if the slot holds no menu, and 0 otherwise.
// sub_menu_update itself does not leave state 7.
int sub_menu_object_update(void* work) {
  SubMenu* m = *static_cast<SubMenu**>(work);
  if (!m) return 1;
  if (m->state == 7 && m->count >= 10) return 1;
  sub_menu_update(m);
  return m->state == 7 && m->count >= 10 ? 1 : 0;
}

int sub_menu_object_exit(void* work) {
  // A reference into the object's work memory, so the stored pointer is cleared as well.
  SubMenu*& m = *static_cast<SubMenu**>(work);
  if (m) {
    m->object = nullptr;  // the object list frees it
    release_menu(m);
    m = nullptr;
  }
  return 1;
}

}  // namespace

SubMenu* sub_menu_create(SubMenu* parent) {
  // A menu has one child at most, so an older one goes first.
  if (parent && parent->child) free_tree(parent->child);
  auto* m = new SubMenu{};
  // -1 means no icon; 0 would pass as an icon number in build_entry.
  std::fill(std::begin(m->icons), std::end(m->icons), -1);
  // Made before the nodes, so that a failure here has just the record to delete.
  m->object = create_object(sub_menu_object_init, sub_menu_object_update, sub_menu_object_exit, sizeof(SubMenu*),
                            reinterpret_cast<std::uintptr_t>(m), "mnSubMenuSetWork");
  if (!m->object) {
    delete m;
    return nullptr;
  }
  m->root = create_root_node();
  set_node_visible(m->root, 1);
  const float at[4] = {kRootX, kRootY, 0.0f, 0.0f};
  set_node_rect(m->root, at, nullptr);
  for (UiNode*& g : m->groups) {
    g = create_group_node(m->root);
    set_node_visible(g, 0);
  }
  set_group_x(m, kGroupStartX);
  m->icon_holder = node_create_sprites(m->groups[1]);
  node_set_draw_mode(m->icon_holder, 1);
  set_node_visible(m->icon_holder, 1);
  set_node_depth(m->groups[0], kBarsDepth);
  set_node_depth(m->groups[1], kTextsDepth);
  if (parent) {
    parent->child = m;
    m->parent = parent;
  }
  add_display_object(m->object);
  return m;
}

void sub_menu_open(SubMenu* m, const char* const* texts, const std::int32_t* icons, int count) {
  if (!m || m->state != 0) return;
  const bool child = m->parent != nullptr;
  // A child keeps one of the eleven slots for its title row.
  m->item_count = static_cast<std::int8_t>(std::clamp(count, 0, child ? kSubMenuItems - 1 : kSubMenuItems));
  float width = kMinimumWidth;
  for (int i = 0; i < m->item_count; ++i) {
    m->icons[i] = (!child && icons) ? icons[i] : -1;
    // The rows share one width, that of the widest, and at least 125.
    width = std::max(width, build_entry(m, m->items[i], child ? 2 : 1, texts ? texts[i] : "", m->icons[i]));
  }
  if (child) {
    const SubMenu* p = m->parent;
    const SubMenuItem& chosen = p->items[p->cursor];
    const char* title = text_node_string(chosen.text);
    SubMenuItem& t = m->items[m->item_count];
    width = std::max(width, build_entry(m, t, 0, title ? title : "", p->icons[p->cursor]));
    // The title takes y 0 and the entries follow at 34, 68 and so on.
    lay_out_entry(t, 0.0f, 0.0f, width, kEntryHeight);
    for (int i = 0; i < m->item_count; ++i)
      lay_out_entry(m->items[i], kChildIndent, kEntryPitch * static_cast<float>(i + 1), width, kEntryHeight);
  } else {
    for (int i = 0; i < m->item_count; ++i)
      lay_out_entry(m->items[i], 0.0f, kEntryPitch * static_cast<float>(i), width, kEntryHeight);
  }
  // Set before colour_all, which needs the flag to reach the title row.
  if (child) m->flags |= 1;
  m->cursor_frame = frame_create_in(kCursorFrameKind, m->groups[0]);
  m->cursor = 0;
  colour_all(m, 0);
  if (child) {
    SubMenu* p = m->parent;
    // An open parent fades over four frames; one in another state is hidden at once.
    if (p->state == 2) {
      p->state = 3;
      p->count = 0;
    } else {
      colour_all(p, 0);
      show_groups(p, 0);
      p->state = 4;
    }
  }
  m->state = 1;
  m->count = 0;
  show_groups(m, 1);
  // Rows must be placed first, since the cursor frame copies the rect of the selected one.
  place_highlights(m);
  place_cursor_frame(m);
}

void sub_menu_open_ids(SubMenu* m, const std::uint32_t* ids, const std::int32_t* icons, int count) {
  const char* texts[kSubMenuItems] = {};
  // Clamped here too, because texts has a fixed number of slots.
  count = std::clamp(count, 0, kSubMenuItems);
  for (int i = 0; i < count; ++i) {
    const char* s = ids ? get_text(ids[i]) : nullptr;
    texts[i] = s ? s : "";
  }
  sub_menu_open(m, texts, icons, count);
}

SubMenu* sub_menu_close(SubMenu* m) {
  if (!m) return nullptr;
  if (m->child) free_tree(m->child);
  SubMenu* parent = m->parent;
  if (!parent) {
    free_tree(m);
    return nullptr;
  }
  // State 5 waits six frames and state 6 fades in over four, together the ten frames the child
  // needs to close.
  parent->state = 5;
  parent->count = 0;
  if (m->state == 2) {
    m->state = 7;
    m->count = 0;
  } else {
    // A child that is not fully open is dropped without the fade.
    free_tree(m);
  }
  return parent;
}

void sub_menu_set_dimmed(SubMenu* m, int flag) {
  if (!m) m = g_default_sub_menu;
  if (!m || m->state == 0) return;
  m->dimmed = static_cast<std::uint8_t>(std::clamp(flag, 0, 1));
  if (m->cursor_frame) frame_set_style(m->cursor_frame, m->dimmed ? 2 : 0);
}

int sub_menu_set_cursor(SubMenu* m, int entry) {
  if (!m) m = g_default_sub_menu;
  if (!m || m->item_count == 0) return 0;
  m->cursor = static_cast<std::int8_t>(std::clamp(entry, 0, m->item_count - 1));
  // Asks state 2 of sub_menu_update to recolour the rows for the new cursor.
  m->flags |= 2;
  if (m->state == 1) place_highlights(m);
  return m->items[m->cursor].disabled ? 1 : 0;
}

// One way: a 1 disables the row and other values leave it as it is. values needs item_count
// elements.
void sub_menu_disable(SubMenu* m, const std::int32_t* values) {
  if (!m) m = g_default_sub_menu;
  if (!m || !values) return;
  for (int i = 0; i < m->item_count; ++i)
    if (values[i] == 1) {
      m->items[i].disabled = 1;
      colour_entry(m, i, 255);
    }
}

void sub_menu_update(SubMenu* m) {
  if (!m) return;
  switch (m->state) {
    case 1:
      ++m->count;
      set_group_x(m, kGroupStartX - static_cast<float>(m->count));
      // Frame 1 gives alpha 25, frame 5 gives 127 and frame 10 gives 255, while x runs from 9 to
      // 0.
      colour_all(m, static_cast<std::uint8_t>(m->count * 255 / 10));
      if (m->count >= 10) m->count = 0, m->state = 2;
      break;
    case 2:
      step_highlights(m);
      if (m->flags & 2) {
        // Disabled rows are skipped, as their grey does not depend on the cursor.
        for (int i = 0; i < m->item_count; ++i)
          if (!m->items[i].disabled) colour_entry(m, i, 255);
        m->flags &= static_cast<std::uint8_t>(~2);
      }
      break;
    case 3:
      ++m->count;
      colour_all(m, static_cast<std::uint8_t>(255 - m->count * 255 / 4));
      if (m->count >= 4) m->count = 0, show_groups(m, 0), m->state = 4;
      break;
    case 5:
      ++m->count;
      if (m->count >= 6) m->count = 0, show_groups(m, 1), m->state = 6;
      break;
    case 6:
      ++m->count;
      colour_all(m, static_cast<std::uint8_t>(m->count * 255 / 4));
      if (m->count >= 4) m->count = 0, m->state = 2;
      break;
    case 7:
      ++m->count;
      set_group_x(m, static_cast<float>(m->count));
      colour_all(m, static_cast<std::uint8_t>(255 - m->count * 255 / 10));
      break;
    default: break;
  }
  place_cursor_frame(m);
  // Runs last and whatever the state, so the callback sees this frame's positions.
  if (m->step) m->step(m, m->user);
}

// Given a menu, creates a child under it. Given none, creates the default menu, or a child of it
// if it already exists.
SubMenu* sub_menu_default(SubMenu* m) {
  if (m) return sub_menu_create(m);
  if (!g_default_sub_menu) return g_default_sub_menu = sub_menu_create(nullptr);
  return sub_menu_create(g_default_sub_menu);
}

SubMenu* sub_menu_fill(SubMenu* m, const std::uint32_t* ids, const std::int32_t* icons, int count) {
  if (!m) {
    if (!g_default_sub_menu) g_default_sub_menu = sub_menu_create(nullptr);
    m = g_default_sub_menu;
  }
  // Rows are built only if the menu is still in state 0; an already opened one keeps its rows.
  sub_menu_open_ids(m, ids, icons, count);
  return m;
}

SubMenu* sub_menu_close_default(SubMenu* m) {
  if (!m || m == g_default_sub_menu) {
    m = g_default_sub_menu;
    g_default_sub_menu = nullptr;
  }
  SubMenu* parent = sub_menu_close(m);
  // The default menu is reported as null, the same value that selects it in these calls.
  return parent == g_default_sub_menu ? nullptr : parent;
}

SubMenu* sub_menu_default_menu() { return g_default_sub_menu; }

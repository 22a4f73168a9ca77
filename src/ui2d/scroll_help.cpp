/*
 * Runs one pop-up text window from its opening fade to its removal. scroll_help_open builds the
 * window, fills a list, takes over the pads and creates a game object. That object's update drives
 * help_window_update through the states until help_window_phase reports 4, and its exit function
 * frees everything. The pad handlers just move the target offset or start the close; the movement
 * itself happens in later updates. New contents go into the hidden list, are laid out while the
 * window opens and come into view by a swap when the fade ends.
 */
#include "ui2d/scroll_help.h"

#include <algorithm>

#include "shell/console/game_objects.h"
#include "shell/console/pad_events.h"
#include "sound/sound.h"
#include "ui2d/easy_help.h"
#include "ui2d/menu_sounds.h"
#include "ui2d/message_windows.h"
#include "ui2d/screen_cover.h"
#include "ui2d/ui2d.h"
#include "ui2d/ui_node.h"
#include "ui2d/ui_services.h"

ScrollHelpFront g_scroll_help;

namespace {

constexpr float kHelpDepth = 872.0f;
constexpr float kSnap = 4.0f;
constexpr int kHintSlot = 6;

// The two lists act as front and back buffer: `current` is 0 or 1, and flipping its low bit gives
// the other one.
HelpList& shown(HelpWindow* w) { return w->lists[w->current]; }
HelpList& hidden(HelpWindow* w) { return w->lists[w->current ^ 1]; }

// The items are released before their array goes. The list ends up empty, so a second call does
// nothing.
void release_list(HelpList& l) {
  for (int i = 0; i < l.count; ++i) text_item_release(&l.items[i]);
  delete[] l.items;
  l = HelpList{};
}

void show_list(HelpList& l, int flag) {
  for (int i = 0; i < l.count; ++i) text_item_set_visible(&l.items[i], flag);
}

float inner_height(const HelpWindow* w) {
  float inner[4];
  window_body_inner_rect(&w->body, 1, inner);
  return inner[3];
}

// How far the list can scroll (0 when it fits).
float scroll_room(const HelpWindow* w) {
  return std::max(0.0f, window_body_content_height(&w->body) - inner_height(w));
}

// The limits are in the list's own coordinates: with an offset of 44 and an inner height of 300,
// items are clipped to 44..344.
void clip_items(HelpWindow* w) {
  HelpList& l = shown(w);
  const float top = w->shown_offset, bottom = w->shown_offset + inner_height(w);
  for (int i = 0; i < l.count; ++i) text_item_clip(&l.items[i], top, bottom);
}

// Works on the hidden list, because it runs before swap_lists brings that list to the front.
void layout_list(HelpWindow* w) {
  float inner[4];
  window_body_inner_rect(&w->body, 1, inner);
  const float at[4] = {inner[0], inner[1], 0.0f, 0.0f};
  set_node_rect(w->text_node, at, nullptr);
  HelpList& l = hidden(w);
  float pen[2] = {0, 0}, extents[2] = {0, 0};
  layout_rows(l.items, l.count, inner[2], pen, extents, w->font);
  window_body_set_content_size(&w->body, extents[0], extents[1]);
  window_body_apply(&w->body);
  if (w->clip) release_state_pair(w->clip);
  w->clip = nullptr;
  // The clip pair and the scroll bar exist only for a list taller than the window;
  // help_window_scroll_down relies on this and takes a null clip as "it fits".
  if (inner_height(w) < extents[1]) {
    float absolute[4];
    window_body_inner_rect(&w->body, 0, absolute);
    const float depth = window_body_depth(&w->body);
    // The two depths must enclose the text node, which lies at depth - 2: for a window at 872 the
    // text is at 870, between 871 and 869.
    w->clip = create_clip_pair(absolute, depth - 1.0f, depth - 3.0f);
    if (!w->scroll_bar) {
      w->scroll_bar = create_frame_node(w->body.window);
      set_frame_node_style(w->scroll_bar, 0);
    }
  } else if (w->scroll_bar) {
    free_frame_node(w->scroll_bar);
    w->scroll_bar = nullptr;
  }
  w->shown_offset = w->target_offset = 0.0f;
  std::uint8_t colour[4];
  ui_colour(window_body_style(&w->body) == 0 ? 2 : 0, colour);
  for (int i = 0; i < l.count; ++i) text_item_set_colour(&l.items[i], colour);
}

void layout_scroll_bar(HelpWindow* w) {
  if (!w->scroll_bar) return;
  float track[4];
  window_body_scroll_track(&w->body, 1, track);
  const float at[4] = {track[0], track[1], track[2], track[3]};
  set_node_rect(w->scroll_bar, at, nullptr);
  const float content = window_body_content_height(&w->body);
  const float whole[2] = {track[2], track[3]};
  // The thumb takes the share of the track that the visible part has of the content: a 300 high
  // track with 300 of 600 visible gives 150.
  const float thumb[2] = {track[2], content > 0.0f ? track[3] * inner_height(w) / content : track[3]};
  set_frame_node_part_size(w->scroll_bar, 0, whole);
  set_frame_node_part_size(w->scroll_bar, 1, thumb);
  set_frame_node_alpha(w->scroll_bar, window_body_alpha(&w->body));
}

// Covers a quarter of the remaining distance per call and lands once less than kSnap is left. A
// step of 22 leaves 16.5, 12.4, 9.3, 7.0, 5.2 and 3.9, and the seventh call reaches the target.
void scroll_step(HelpWindow* w) {
  const float d = w->target_offset - w->shown_offset;
  if (d == 0.0f) return;
  if (d > -kSnap && d < kSnap) w->shown_offset = w->target_offset;
  else w->shown_offset += d * 0.25f;
  float inner[4];
  window_body_inner_rect(&w->body, 1, inner);
  const float at[4] = {inner[0], inner[1] - w->shown_offset, 0.0f, 0.0f};
  set_node_rect(w->text_node, at, nullptr);
  const float room = scroll_room(w);
  // The thumb position is a fraction from 0 to 1; the test on room also keeps the division away
  // from zero.
  if (w->scroll_bar && room > 0.0f) set_frame_node_thumb(w->scroll_bar, w->shown_offset / room);
  clip_items(w);
}

void swap_lists(HelpWindow* w) {
  w->current = static_cast<std::int8_t>(w->current ^ 1);
  show_list(shown(w), 1);
  show_list(hidden(w), 0);
}

// ------------------------------------------------------------- the front

int scroll_up_handler(int, int, int, int) {
  help_window_scroll_up(g_scroll_help.window);
  return 1;
}
int scroll_down_handler(int, int, int, int) {
  help_window_scroll_down(g_scroll_help.window);
  return 1;
}
int close_handler(int, int, int, int) {
  // Only a fully open window reacts, so a press during either fade neither closes it again nor
  // plays the sound.
  if (g_scroll_help.window && g_scroll_help.window->state == 3) {
    help_window_close(g_scroll_help.window);
    SD_call(kSoundMenuValue);
  }
  return 1;
}

// The assignment at the end also puts pad_slot back to 0, so another pad has to be chosen again
// before the next opening.
void front_clean_up() {
  ScrollHelpFront& f = g_scroll_help;
  for (std::int32_t& id : f.handlers) {
    if (id) remove_pad_event_handler(id);
    id = 0;
  }
  resume_pad_events();
  help_window_release(f.window);
  // Still set only if the object ends before phase 4 was handled, as front_step clears it after
  // its own restore.
  if (f.opened) restore_message_windows();
  f = ScrollHelpFront{};
}

int front_step() {
  ScrollHelpFront& f = g_scroll_help;
  if (!f.window) return 1;
  help_window_update(f.window);
  const int phase = help_window_phase(f.window);
  // `opened` makes the save and the hint happen once, on the first step that finds the window
  // open.
  if (phase == 2 && !f.opened) {
    save_message_windows();
    put_message_text_id(kHintSlot, kScrollHelpHint);
    f.opened = 1;
  } else if (phase == 4) {
    if (f.opened) restore_message_windows();
    f.opened = 0;
    return 1;
  }
  return 0;
}

// Takes the first step at once and ignores its result; ending is left to front_update.
int front_init(void*, std::uintptr_t, GameObject*) {
  front_step();
  return 1;
}
int front_update(void*) { return front_step(); }
int front_exit(void*) {
  g_scroll_help.object = nullptr;  // the object list frees it
  front_clean_up();
  return 1;
}

}  // namespace

HelpWindow* help_window_create(int font) {
  auto* w = new HelpWindow{};
  // Any font other than 33 becomes 23.
  w->font = static_cast<std::uint8_t>(font == 33 ? 33 : 23);
  window_body_init(&w->body);
  window_body_set_style(&w->body, 1);
  w->text_node = create_group_node(w->body.root);
  // Stays hidden until the opening fade has finished, so that text does not show over a half-faded
  // window.
  set_node_visible(w->text_node, 0);
  w->icons = node_create_sprites(w->text_node);
  node_set_draw_mode(w->icons, 1);
  set_node_visible(w->icons, 1);
  help_window_set_depth(w, kHelpDepth);
  const float rect[4] = {-220.0f, -170.0f, 440.0f, 320.0f};
  window_body_set_rect(&w->body, rect);
  return w;
}

// Fills the hidden list and leaves the layout to the next update in state 2. References without
// text and items that fail to be created are skipped without a gap, since the count grows only on
// success.
void help_window_set_contents(HelpWindow* w, const ContentRef* const* refs, int count) {
  if (!w) return;
  HelpList& l = hidden(w);
  release_list(l);
  count = std::max(count, 0);
  l.items = new TextItem[static_cast<std::size_t>(count > 0 ? count : 1)]{};
  for (int i = 0; i < count; ++i)
    if (const char* s = content_text(refs ? refs[i] : nullptr))
      if (text_item_create(&l.items[l.count], 3, 17, w->text_node, w->font, s)) ++l.count;
  w->relayout = 1;
}

void help_window_update(HelpWindow* w) {
  if (!w) return;
  scroll_step(w);
  switch (w->state) {
    case 2:
      if (w->relayout) {
        layout_list(w);
        w->relayout = 0;
      }
      if (window_body_open_fade(&w->body)) {
        swap_lists(w);
        // scroll_step returns early while both offsets are equal, as they are after a layout, so
        // the first clipping has to be done here.
        clip_items(w);
        set_node_visible(w->text_node, 1);
        window_body_set_instant(&w->body, 0);
        hold_help_text();
        w->help_text_held = 1;
        w->state = 3;
      }
      // Repeated on each update of a fade because the bar copies the body's current alpha.
      layout_scroll_bar(w);
      break;
    case 5:
      if (window_body_close_fade(&w->body)) {
        // Makes the list just closed the hidden one, which the next help_window_set_contents
        // replaces.
        swap_lists(w);
        if (w->help_text_held) {
          release_help_text();
          w->help_text_held = 0;
        }
        w->state = 6;
      }
      layout_scroll_bar(w);
      break;
    default: break;
  }
}

int help_window_phase(const HelpWindow* w) {
  if (!w) return -1;
  switch (w->state) {
    case 0: return 0;
    case 2: return 1;
    case 3: return 2;
    case 5: return 3;
    default: return 4;
  }
}

// The return value is 1 while the shown offset still has to move, 0 when it is already at the
// target.
int help_window_scroll_up(HelpWindow* w) {
  if (!w) return 0;
  w->target_offset = std::max(0.0f, w->target_offset - kHelpScrollStep);
  return w->target_offset != w->shown_offset ? 1 : 0;
}

int help_window_scroll_down(HelpWindow* w) {
  if (!w || !w->clip) return 0;  // the list fits: nothing to scroll
  // Stops at the end of the list: with a room of 60, the targets are 22, 44 and 60.
  w->target_offset = std::min(w->target_offset + kHelpScrollStep, scroll_room(w));
  return w->target_offset != w->shown_offset ? 1 : 0;
}

// Hides the text at once; the frame then fades in later updates, until state 6.
void help_window_close(HelpWindow* w) {
  if (!w) return;
  w->state = 5;
  set_node_visible(w->text_node, 0);
}

void help_window_set_depth(HelpWindow* w, float depth) {
  if (!w) return;
  window_body_set_depth(&w->body, depth);
  set_node_depth(w->text_node, depth - 2.0f);
  if (w->clip) {
    // The rectangle is copied first because the pair holding it is released before the new one is
    // made.
    const float rect[4] = {w->clip->rect[0], w->clip->rect[1], w->clip->rect[2], w->clip->rect[3]};
    release_state_pair(w->clip);
    w->clip = create_clip_pair(rect, depth - 1.0f, depth - 3.0f);
  }
}

void help_window_release(HelpWindow* w) {
  if (!w) return;
  if (w->help_text_held) release_help_text();
  if (w->clip) release_state_pair(w->clip);
  for (HelpList& l : w->lists) {
    delete[] l.items;  // their nodes go with the body
    l = HelpList{};
  }
  window_body_release(&w->body);
  delete w;
}

// With a window already present only its contents are replaced; the handlers and the object stay
// as they are.
void scroll_help_open(const ContentRef* const* refs, int count) {
  ScrollHelpFront& f = g_scroll_help;
  if (f.window) {
    help_window_set_contents(f.window, refs, count);
    f.opened = 0;
    return;
  }
  f.window = help_window_create(23);
  help_window_set_contents(f.window, refs, count);
  f.window->state = 2;
  // Comes before the handlers are added, so that these four are the ones left working.
  suspend_pad_events();
  f.handlers[0] = add_pad_event_handler(f.pad_slot, kEventUp, kEventHeld, scroll_up_handler);
  f.handlers[1] = add_pad_event_handler(f.pad_slot, kEventDown, kEventHeld, scroll_down_handler);
  f.handlers[2] = add_pad_event_handler(f.pad_slot, kEventFaceTop, kEventPressed, close_handler);
  f.handlers[3] = add_pad_event_handler(f.pad_slot, kEventSelect, kEventPressed, close_handler);
  f.object = create_object(front_init, front_update, front_exit, 0, 0, "mnScrollHelpSetSub");
  if (f.object) add_display_object(f.object);
  SD_call(kSoundMenuValue);
  f.opened = 0;
}

int scroll_help_is_open() { return g_scroll_help.window ? 1 : 0; }

// Slots outside 0..8 are ignored, though the argument is returned either way. A new slot counts
// from the next opening, when the handlers are registered.
int scroll_help_set_pad(int slot) {
  if (slot >= 0 && slot <= 8) g_scroll_help.pad_slot = slot;
  return slot;
}

void reset_scroll_help_record() {
  g_scroll_help = ScrollHelpFront{};
}

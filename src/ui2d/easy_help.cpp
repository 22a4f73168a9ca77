/*
 * Shows one line of help text over a layout frame, scrolling it when it is too wide, and also
 * supplies marker layouts and a pair of filter state nodes. Callers only record what they want in
 * g_easy_help; the logic object then calls easy_help_frame, which moves the overall fade, then the
 * frame, then the text. The frame goes first because the text's depth is derived from it. New text
 * does not appear at once: the old labels fade out before they are rebuilt.
 */
#include "ui2d/easy_help.h"

#include <algorithm>
#include <cstring>

#include "shell/console/game_objects.h"
#include "ui2d/layouts.h"
#include "ui2d/screen_cover.h"
#include "ui2d/state_nodes.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui2d.h"
#include "ui2d/ui_node.h"

EasyHelpLine g_easy_help;

namespace {

constexpr std::uint8_t kHelpColour[4] = {190, 190, 190, 255};

// Lifetime: load_marker_layout to free_marker_layout; the filter nodes from
// their first enabling to free_filter_window.
struct HelpServices {
  // A cached lookup result; free_marker_layout drops the pointer and frees nothing.
  LayoutFile* markers = nullptr;
  RenderStateNode* filter[2] = {};
};
HelpServices g_help_services;

float text_depth() { return std::max(0.0f, g_easy_help.frame_depth + 525.0f); }

void free_labels() {
  for (TextLabel*& l : g_easy_help.labels) {
    free_text_label(l);
    l = nullptr;
  }
}

// Runs on each update while the line is hidden and fully faded, so the pointers are nulled to keep
// anything from being released twice.
void free_frame() {
  EasyHelpLine& h = g_easy_help;
  for (LayoutInstance*& in : h.frame) {
    free_layout_instance(in);
    in = nullptr;
  }
  release_state_pair(h.clip);
  h.clip = nullptr;
  h.built = 0;
}

void build_labels() {
  EasyHelpLine& h = g_easy_help;
  const float position[4] = {kHelpTextX, kHelpTextY, text_depth(), 0.0f};
  TextLabel* a = create_text_label(kHelpFont, position, h.text);
  if (!a) return;
  h.labels[0] = a;
  set_text_colour(a, kHelpColour);
  h.text_width = text_label_width(a);
  // Text that is too wide is first tightened by one unit per character gap. If that is still too
  // wide, normal spacing returns and a second copy is placed one text width plus kHelpGap further
  // right, so that text_step can scroll the two as an endless band. The width is measured again
  // after each change because scrolling and wrapping depend on it.
  if (h.text_width > kHelpFitWidth) {
    const float tight[2] = {-1.0f, 0.0f};
    set_text_spacing(a, tight);
    h.text_width = text_label_width(a);
    if (h.text_width > kHelpFitWidth) {
      const float plain[2] = {0.0f, 0.0f};
      set_text_spacing(a, plain);
      h.text_width = text_label_width(a);
      const float second[4] = {kHelpTextX + h.text_width + kHelpGap, kHelpTextY, text_depth(), 0.0f};
      h.labels[1] = create_text_label(kHelpFont, second, h.text);
      set_text_colour(h.labels[1], kHelpColour);
    }
  }
}

void frame_step() {
  EasyHelpLine& h = g_easy_help;
  int visible = 0;
  if (h.shown && h.frame_request) {
    if (!h.built) {
      if (LayoutFile* file = find_layout_file(kHelpFrameLayout)) {
        for (int i = 0; i < 2; ++i) {
          LayoutInstance* in = create_layout_instance(file);
          set_layout_set(in, i);
          set_layout_animation(in, 0);
          set_layout_play_mode(in, 2);
          h.frame[i] = in;
        }
        h.clip = clip_pair_for_layout_file(file, 1, 0, 1);
      }
      // Set even when the layout file was not found, so the lookup is not repeated on each update.
      h.built = 1;
    }
    visible = 1;
  } else if (h.fade == 0) {
    // While the fade is still running the frame is hidden but kept, because the text takes its
    // depth from it. It is freed once the fade reaches 0.
    free_frame();
    return;
  }
  // Starting value for the minimum below; it stands when there is no frame instance.
  h.frame_depth = 10000.0f;
  for (LayoutInstance* in : h.frame) {
    if (!in) continue;
    set_layout_visible(in, visible);
    h.frame_depth = std::min(h.frame_depth, layout_depth_min(in));
  }
}

// Driven by three bits of text_flags: 4 says the text has changed and the old labels must fade
// out, 1 says the labels are to be rebuilt on this update, and 2 allows scrolling.
void text_step() {
  EasyHelpLine& h = g_easy_help;
  if (h.text_flags & 1) {
    h.text_flags &= static_cast<std::uint8_t>(~5u);
    free_labels();
    if (h.text) build_labels();
    h.text_flags &= static_cast<std::uint8_t>(~2u);
    // The new text stands still for 64 updates before bit 2 lets it scroll.
    h.delay = 64;
    h.speed = 0.0f;
    h.fade_out = 0;
    h.text_alpha = 0;
  }
  // Repeated while a change is pending, so release_help_text cannot cancel the fade-out.
  if (h.text_flags & 4) h.fade_out = 1;
  if (h.fade_out) {
    h.text_alpha = std::max(0, h.text_alpha - 32);
    // From 255 the alpha falls to 31 in seven updates, which sets bit 1; the next update rebuilds
    // the labels. Without bit 4, as under hold_help_text, the old labels stay and can fade back
    // in.
    if (h.text_alpha <= 32 && (h.text_flags & 4)) h.text_flags |= 1;
  } else {
    h.text_alpha = std::min(255, h.text_alpha + 32);
  }
  // The line's fade and the text's own fade multiply: 128 and 127 give 16256 / 255 = 63.
  const auto alpha = static_cast<std::uint8_t>(h.fade * h.text_alpha / 255);
  for (TextLabel* l : h.labels) set_text_alpha(l, alpha);
  if (h.delay > 0 && --h.delay == 0) h.text_flags |= 2;
  if ((h.text_flags & 2) && h.text_width > kHelpFitWidth && h.labels[0]) {
    // Speeds up by 0.15 per update and reaches the limit of 1.2 after about eight.
    h.speed = std::min(h.speed + 0.15f, 1.2f);
    for (int i = 0; i < 2; ++i) {
      TextLabel* l = h.labels[i];
      if (!l) continue;
      float x = l->x - h.speed;
      // A label wraps once its right end is more than 256 units left of zero. It goes behind the
      // other copy at the distance build_labels used, so the spacing holds. A label without a
      // partner comes back in at 238.
      if (x < -h.text_width - 256.0f) {
        const TextLabel* other = h.labels[1 - i];
        x = other ? other->x + h.text_width + kHelpGap : 238.0f;
      }
      set_text_position(l, x, l->y);
    }
  }
  for (TextLabel* l : h.labels) set_text_depth(l, text_depth());
}

int help_init(void*, std::uintptr_t, GameObject*) { return 1; }
int help_update(void*) {
  easy_help_frame();
  return 0;
}
int help_exit(void*) {
  g_easy_help.object = nullptr;
  return 1;
}

}  // namespace

void create_easy_help() {
  if (g_easy_help.object) return;
  // The object may have ended by itself through help_exit, leaving labels, frame and text behind;
  // they are freed before the record is overwritten.
  free_easy_help();
  g_easy_help = EasyHelpLine{};
  g_easy_help.object = create_object(help_init, help_update, help_exit, 4, 0, "mnEasyHelpInitMain");
  if (g_easy_help.object) add_logic_object(g_easy_help.object);
}

void free_easy_help() {
  EasyHelpLine& h = g_easy_help;
  if (h.object) {
    GameObject* o = h.object;
    // Cleared before the removal so that the object cannot be removed a second time.
    h.object = nullptr;
    remove_object(o);
  }
  free_labels();
  free_frame();
  delete[] h.text;
  h = EasyHelpLine{};
}

void set_help_text(const char* text) {
  EasyHelpLine& h = g_easy_help;
  // Compares contents and not pointers, so passing the same text on each frame does not restart
  // the fade.
  if ((!text && !h.text) || (text && h.text && std::strcmp(text, h.text) == 0)) return;
  delete[] h.text;
  h.text = nullptr;
  if (text) {
    const std::size_t n = std::strlen(text);
    h.text = new char[n + 1];
    std::memcpy(h.text, text, n + 1);
  }
  h.text_flags |= 4;
}

const char* show_help_text(const char* text, std::int32_t value) {
  EasyHelpLine& h = g_easy_help;
  // Returns the pointer the previous caller passed, so that text can be shown again later. It is
  // not a copy, so it is usable only while that caller's string exists.
  const char* previous = h.caller_text;
  set_help_text(text);
  h.caller_text = text;
  h.shown = 1;
  h.frame_request = 1;
  h.caller_value = value;
  return previous;
}

const char* show_help_text_plain(const char* text) { return show_help_text(text, 0); }

int set_easy_help_shown(int on) {
  EasyHelpLine& h = g_easy_help;
  const int previous = h.shown;
  h.shown = on ? 1 : 0;
  if (!on) {
    // Turning the line off drops the text, and so does turning it on from off. Turning it on again
    // while it is shown changes nothing.
    set_help_text(nullptr);
  } else if (!previous) {
    set_help_text(nullptr);
    h.caller_value = 0;
    h.caller_text = nullptr;
    h.frame_request = 1;
  }
  return previous;
}

// Marks a change even when there is no text, unlike set_help_text(nullptr), which then returns
// early.
void clear_help_text() {
  delete[] g_easy_help.text;
  g_easy_help.text = nullptr;
  g_easy_help.text_flags |= 4;
}

// The hold ends by itself when new text is built, because the rebuild clears fade_out.
void hold_help_text() { g_easy_help.fade_out = 1; }
void release_help_text() { g_easy_help.fade_out = 0; }

void easy_help_frame() {
  EasyHelpLine& h = g_easy_help;
  // A full fade takes four updates either way: 64, 128, 192, 255 up and 191, 127, 63, 0 down.
  h.fade = h.shown ? std::min(255, h.fade + 64) : std::max(0, h.fade - 64);
  frame_step();
  text_step();
}

// ---------------------------------------------------------------- markers

LayoutFile* load_marker_layout() {
  // A failed lookup is not remembered, so the next call tries again.
  if (!g_help_services.markers) g_help_services.markers = find_layout_file(kMarkerLayout);
  return g_help_services.markers;
}

void free_marker_layout() { g_help_services.markers = nullptr; }

LayoutInstance* create_marker_instance(int kind) {
  LayoutInstance* in = create_layout_instance(load_marker_layout());
  if (!in) return nullptr;
  // Kinds 1 to 3 pick the layout set of that number; any other kind falls back to set 0.
  set_layout_set(in, kind >= 1 && kind <= 3 ? kind : 0);
  set_layout_animation(in, 0);
  set_layout_play_mode(in, 2);
  set_layout_depth(in, 0.0f);
  set_layout_visible(in, 1);
  return in;
}

LayoutInstance* create_marker_at(int kind, const float position[4]) {
  LayoutInstance* in = create_marker_instance(kind);
  if (!in || !position) return in;
  float p[4];
  // The current position is read first so that only x and y change and the instance keeps its
  // depth.
  get_layout_position(in, p);
  p[0] = position[0];
  p[1] = position[1];
  set_layout_position(in, p);
  return in;
}

LayoutInstance* create_marker_at_part(int kind, LayoutInstance* instance, int part) {
  LayoutInstance* in = create_marker_instance(kind);
  float rect[4] = {};
  // If the part has no rectangle, the marker is still returned, at its default position.
  if (!in || !layout_part_rect(instance, rect, part)) return in;
  const float p[4] = {rect[0], rect[1], layout_part_depth(instance, part), 0.0f};
  set_layout_position(in, p);
  return in;
}

UiNode* add_marker_node(UiNode* parent, int kind) {
  LayoutFile* file = load_marker_layout();
  if (!file) return nullptr;
  UiNode* node = create_layout_node(parent, file);
  LayoutInstance* in = layout_node_instance(node);
  set_layout_set(in, kind >= 1 && kind <= 3 ? kind : 0);
  set_layout_animation(in, 0);
  set_layout_play_mode(in, 2);
  return node;
}

// ---------------------------------------------------------- filter window

void enable_filter_window() {
  RenderStateNode** f = g_help_services.filter;
  // The nodes are created on the first enabling and then kept, so later calls just switch them on.
  if (!f[0]) {
    f[0] = create_state_node_updated();
    f[1] = create_state_node_updated();
    set_state_depth(f[0], 16000.0f);
    set_state_filter_word(f[0], 97, 0);
    set_state_depth(f[1], 12500.0f);
    set_state_filter_word(f[1], 1, 0);
  }
  set_state_enabled(f[0], 1);
  set_state_enabled(f[1], 1);
}

void disable_filter_window() {
  set_state_enabled(g_help_services.filter[0], 0);
  set_state_enabled(g_help_services.filter[1], 0);
}

void free_filter_window() {
  for (RenderStateNode*& n : g_help_services.filter) {
    free_state_node(n);
    // Nulling the pointers lets enable_filter_window create the nodes afresh.
    n = nullptr;
  }
}

RenderStateNode* filter_window_node(int i) { return i == 0 || i == 1 ? g_help_services.filter[i] : nullptr; }

// Forgets the pointers without releasing anything, unlike free_easy_help and free_filter_window.
void reset_help_services() {
  g_help_services = HelpServices{};
  g_easy_help = EasyHelpLine{};
}

// Scroll help: a pop-up text panel for longer explanations, a window body
// holding a list of text items that the player scrolls with two held pad
// buttons and closes with another. While it is open every other pad handler
// is suspended, the easy-help line is held faded out and the message bar
// shows one hint. At most one scroll help exists; its game object
// ("mnScrollHelpSetSub") removes it once it has closed.
//
// Help window states: 0 created, 2 opening by fade, 3 open, 5 closing,
// 6 closed.
#pragma once

#include <cstdint>

#include "ui2d/text_items.h"
#include "ui2d/window_body.h"

struct ClipPair;
struct GameObject;

constexpr float kHelpScrollStep = 22.0f;
constexpr std::uint32_t kScrollHelpHint = 0x6C0076;

struct HelpList {
  TextItem* items = nullptr;
  int count = 0;
};

struct HelpWindow {
  std::uint8_t state = 0;
  std::uint8_t relayout = 0;
  std::uint8_t help_text_held = 0;
  std::uint8_t font = 23;
  std::int8_t current = 0;
  float shown_offset = 0.0f, target_offset = 0.0f;
  WindowBody body;
  UiNode* text_node = nullptr;
  UiNode* icons = nullptr;
  ClipPair* clip = nullptr;
  UiNode* scroll_bar = nullptr;
  HelpList lists[2];
};

HelpWindow* help_window_create(int font);
void help_window_set_contents(HelpWindow* window, const ContentRef* const* refs, int count);
void help_window_update(HelpWindow* window);
int help_window_phase(const HelpWindow* window);
int help_window_scroll_up(HelpWindow* window);
int help_window_scroll_down(HelpWindow* window);
void help_window_close(HelpWindow* window);
void help_window_set_depth(HelpWindow* window, float depth);
void help_window_release(HelpWindow* window);

// The one scroll help. Lifetime: from scroll_help_open until its object ends.
struct ScrollHelpFront {
  HelpWindow* window = nullptr;
  GameObject* object = nullptr;
  std::int32_t pad_slot = 0;
  std::int32_t opened = 0;
  std::int32_t handlers[4] = {};
};
extern ScrollHelpFront g_scroll_help;

void scroll_help_open(const ContentRef* const* refs, int count);
int scroll_help_is_open();
int scroll_help_set_pad(int slot);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_scroll_help_record();

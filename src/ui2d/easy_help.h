// The easy-help line: a one-line help text over a frame near the bottom of
// the screen, run as the object "mnEasyHelpInitMain" in object list 0; it
// fades frame and text in and out, cross-fades on a change and scrolls a
// text too wide for the screen as a ribbon of two copies. Also the marker
// instances (layout file 65562) and the filter window.
#pragma once

#include <cstdint>

struct LayoutInstance;
struct LayoutFile;
struct TextLabel;
struct ClipPair;
struct GameObject;
struct UiNode;
struct RenderStateNode;

constexpr std::uint32_t kHelpFrameLayout = 65564;
constexpr std::uint32_t kMarkerLayout = 65562;
constexpr int kHelpFont = 23;
constexpr float kHelpTextX = -224.0f;
constexpr float kHelpTextY = 164.0f;
constexpr float kHelpFitWidth = 476.0f;
constexpr float kHelpGap = 82.0f;

// The line. Reset: create_easy_help (cleared) and free_easy_help.
struct EasyHelpLine {
  GameObject* object = nullptr;
  LayoutInstance* frame[2] = {};
  float frame_depth = 10000.0f;
  std::uint8_t frame_request = 0;
  std::uint8_t built = 0;
  ClipPair* clip = nullptr;
  std::int32_t fade = 0;
  std::uint8_t shown = 0;
  char* text = nullptr;
  const char* caller_text = nullptr;
  std::int32_t caller_value = 0;
  TextLabel* labels[2] = {};
  float text_width = 0.0f;
  std::int32_t text_alpha = 0;
  float speed = 0.0f;
  std::int32_t delay = 0;
  std::uint8_t fade_out = 0;
  std::uint8_t text_flags = 0;  // bit 0 new text pending, bit 1 scrolling, bit 2 change requested
};
extern EasyHelpLine g_easy_help;

void create_easy_help();
void free_easy_help();
void set_help_text(const char* text);
const char* show_help_text(const char* text, std::int32_t value);
const char* show_help_text_plain(const char* text);
int set_easy_help_shown(int on);
void clear_help_text();
void hold_help_text();
void release_help_text();
// One frame of the line (the object's step).
void easy_help_frame();

// Markers.
LayoutFile* load_marker_layout();
void free_marker_layout();
LayoutInstance* create_marker_instance(int kind);
LayoutInstance* create_marker_at(int kind, const float position[4]);
LayoutInstance* create_marker_at_part(int kind, LayoutInstance* instance, int part);
UiNode* add_marker_node(UiNode* parent, int kind);

// Filter window.
void enable_filter_window();
void disable_filter_window();
void free_filter_window();
RenderStateNode* filter_window_node(int i);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_help_services();

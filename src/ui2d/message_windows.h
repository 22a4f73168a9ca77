// Message windows: the button help bar at the bottom of the screen, a row
// of up to six hints, each a button icon (sheet 20002) and a short text.
// The key of a hint names the button and decides its place in the row; the
// row is laid out from the left and narrowed to the screen width; hints
// fade in; a save stack lets a sub-menu replace the row and give it back.
#pragma once

#include <cstdint>

struct SpriteGroup;
struct Sprite;
struct TextLabel;
struct GameObject;
struct RenderStateNode;
struct LayoutInstance;

constexpr int kMessageWindows = 6;
constexpr int kMessageSlots = 7;
constexpr int kMessageTextBytes = 128;
constexpr int kMessageEmptyKey = 22;
constexpr int kNoIcon = 11;
constexpr std::uint32_t kButtonIconTexture = 20002;
constexpr std::uint32_t kMessageCursorLayout = 0x1001d;
constexpr int kMessageFont = 23;

struct MessageWindow {
  std::int32_t index = 0;
  std::int32_t key = 0;
  char* text = nullptr;  // the buffer, or null when empty
  char buffer[kMessageTextBytes] = {};
  Sprite* icon = nullptr;
  std::int32_t icon_index = kNoIcon;
  TextLabel* label = nullptr;
  std::int32_t target_alpha = 0, alpha = 0;
  std::uint32_t flags = 0;  // bit 0 active
};

struct MessageSlot {
  std::int32_t key = kMessageEmptyKey;
  char text[kMessageTextBytes] = {};
};

struct MessagePair {
  std::int32_t key;
  const char* text;
};
struct MessageTextPair {
  std::int32_t key;
  std::uint32_t text_id;
};

// The bar. Reset: init_message_windows (start-up) and free_message_windows.
struct MessageBar {
  MessageWindow windows[kMessageWindows];
  SpriteGroup* group_a = nullptr;  // backgrounds, untextured
  SpriteGroup* group_b = nullptr;  // icons
  float base[4] = {-256.0f, 184.0f, 512.0f, 48.0f};
  float icon_rect[kMessageWindows][4] = {};
  float text_rect[kMessageWindows][4] = {};
  GameObject* object = nullptr;
  RenderStateNode* node = nullptr;
  std::int32_t colour_slot = 0;
  std::uint8_t cursor_flag = 0;
  LayoutInstance* cursor = nullptr;
  float cursor_depth = 0.0f;
  MessageSlot slots[kMessageSlots];
  MessageSlot saved[4][kMessageWindows];
  std::int32_t saved_count = 0;
};
extern MessageBar g_message_bar;

void create_message_object();
int show_message_texts(const MessageTextPair* pairs, int count);
int show_message_pairs(const MessagePair* pairs, int count);
void put_message_pair(std::int32_t key, const char* text);
void put_message_text_id(std::int32_t key, std::uint32_t text_id);
void remove_message_key(std::int32_t key);
void close_message_windows();
void reset_message_windows();
void free_message_windows();
int save_message_windows();
void restore_message_windows();
void show_message_cursor();
void hide_message_cursor();
void prepare_message_cursor();
void set_message_depth(float depth);
void reset_message_depth();
float message_depth();
float message_cursor_depth();
void set_message_cursor_depth(float depth);
void set_message_layer(int layer);
void reset_message_layer();
int message_layer();
void use_alternate_message_colour();
int message_update(void* work);
void close_message_window(int a);
void set_message_window(int a, std::int32_t key, const char* text);
void layout_message_items(int a, int count);
void fit_message_items(int a, int b);
// Icon index and rank of a key.
int message_key_icon(std::int32_t key);
int message_key_rank(std::int32_t key);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_message_bar_record();

// Menu header: the title band at the top of the front end's screens, an
// animated layout with the screen's caption written into it. One header
// for the whole front end; types 3, 4 and 6 swap the standard band for an
// alternate layout when its texture is registered, else fall back to type 0.
#pragma once

#include <cstdint>

struct LayoutInstance;
struct LayoutItem;
struct GameObject;

constexpr std::uint32_t kHeaderStandardLayout = 65566;   // 0x1001e
constexpr std::uint32_t kHeaderBroadcastLayout = 65567;  // 0x1001f, types 3 and 4
constexpr std::uint32_t kHeaderMenuLayout = 65563;       // 0x1001b, type 6
constexpr std::uint32_t kHeaderBroadcastTexture = 20014;
constexpr std::uint32_t kHeaderMenuTexture = 20233;

// Lifetime: while the front end shows a header; zeroed by clear_menu_header
// (type 0, mode 8).
struct MenuHeader {
  LayoutInstance* standard[4] = {};   // A, B, C, D
  LayoutItem* caption = nullptr;
  LayoutInstance* alternate[3] = {};  // E, F, G
  GameObject* object = nullptr;
  std::int32_t mode = 8;
  std::int32_t type = 0;
  std::int32_t caption_id = 0;
  std::uint8_t visible = 0, shown = 0, active = 0, built = 0;
};
extern MenuHeader g_menu_header;

void menu_header_set(int mode, int type, std::int32_t caption_id, int visible);
int clear_menu_header();
void menu_header_show(int flag);
int menu_header_active();
// Shows or hides only the caption's text line.
void set_menu_header_text(int flag);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_menu_header_record();

// Sub menu: the vertical list of choices the front end opens at the left of
// a screen, up to eleven bars with a text and an optional 32 x 32 icon, a
// pulsing cursor frame on the selected bar, the selected bar nudged five
// units left. A child sub menu opens with its parent's chosen entry as its
// title row while the parent fades out. Each menu is a game object
// ("mnSubMenuSetWork") that animates itself; the screens mostly use one
// default sub menu held here.
//
// States: 0 created, 1 opening, 2 open, 3 hiding (a child opened), 4 hidden,
// 5 waiting to re-show, 6 re-showing, 7 closing.
#pragma once

#include <cstdint>

#include "ui2d/window_frames.h"

struct UiNode;
struct Sprite;
struct GameObject;

constexpr int kSubMenuItems = 11;

struct SubMenuItem {
  std::uint8_t highlight = 0;  // 0 idle, 1 moving left, 2 selected, 3 moving back
  std::uint8_t kind = 0;       // 0 title row, 1 entry of a top-level menu, 2 of a child
  std::uint8_t disabled = 0;
  std::int8_t count = 0;
  FramePiece bar;
  std::uint8_t colour[4] = {};
  Sprite* gradient = nullptr;
  Sprite* underline = nullptr;
  UiNode* text = nullptr;
  Sprite* icon = nullptr;
  float rect[4] = {};
};

struct SubMenu;
using SubMenuStepFn = void (*)(SubMenu* menu, void* user);

struct SubMenu {
  SubMenu* parent = nullptr;
  SubMenu* child = nullptr;
  std::uint8_t flags = 0;  // bit 0 title row, bit 1 cursor changed
  std::uint8_t state = 0;
  std::uint8_t dimmed = 0;
  std::int8_t count = 0;
  std::int8_t item_count = 0;
  std::int8_t cursor = 0;
  SubMenuItem items[kSubMenuItems];
  std::int32_t icons[kSubMenuItems] = {};
  UiNode* root = nullptr;
  UiNode* groups[2] = {};
  UiNode* icon_holder = nullptr;
  WindowFrame* cursor_frame = nullptr;
  GameObject* object = nullptr;
  SubMenuStepFn step = nullptr;
  void* user = nullptr;
};

SubMenu* sub_menu_create(SubMenu* parent);
void sub_menu_open(SubMenu* menu, const char* const* texts, const std::int32_t* icons, int count);
void sub_menu_open_ids(SubMenu* menu, const std::uint32_t* text_ids, const std::int32_t* icons, int count);
SubMenu* sub_menu_close(SubMenu* menu);
void sub_menu_set_dimmed(SubMenu* menu, int flag);
int sub_menu_set_cursor(SubMenu* menu, int entry);
void sub_menu_disable(SubMenu* menu, const std::int32_t* values);
// One frame of the menu (the object's update; exposed for tests).
void sub_menu_update(SubMenu* menu);

// The default sub menu.
SubMenu* sub_menu_default(SubMenu* menu);
SubMenu* sub_menu_fill(SubMenu* menu, const std::uint32_t* text_ids, const std::int32_t* icons, int count);
SubMenu* sub_menu_close_default(SubMenu* menu);
SubMenu* sub_menu_default_menu();

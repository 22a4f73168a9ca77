// The in-match menus' shared kit: one table-driven builder that turns rows
// of a constant menu table into layout instances, marker widgets, window
// frames and the menu's items; the whole-list alpha and fade; the item
// operations; the "PauseEvSet" task object that runs a menu each frame; the
// registration of a menu's pad handlers; and the confirmation window.
//
// Building takes three passes over the same rows: first the nodes (one
// layout instance per new node id, a separate copy per kind 6 row), then
// the items and extras in row order, then the menu-line number of every
// text item from its y position (the row pitch is the first spacing from
// 19 to 25 units, else 23). Frames and list boxes are extras: they always
// come after the other slots.
#pragma once

#include <cstdint>

struct GameObject;
struct LayoutFile;
struct LayoutInstance;
struct LayoutItem;
struct MenuWindow;
struct Sprite;
struct SpriteGroup;
struct WindowFrame;

// One row of a constant menu table.
struct MenuListEntry {
  std::int8_t id;
  std::uint8_t kind;
  std::int16_t value;
};

enum MenuRowKind : std::uint8_t {
  kMenuRowText = 0,
  kMenuRowNode = 1,
  kMenuRowMarker0 = 2,  // ..5: marker sets 0..3
  kMenuRowCopy = 6,
  kMenuRowTextWhite = 7,
  kMenuRowLabel = 8,
  kMenuRowSprite = 9,
  kMenuRowSpriteTextured = 10,
  kMenuRowFrame = 11,
  kMenuRowFrameKind3 = 12,
  kMenuRowListBox = 13,
  kMenuRowListBoxKind3 = 14,
};

// The node id of a list's first copy row (kind 6); later copies count up.
// A row names a copy's parts by that id.
constexpr int kMenuFirstCopyId = 128;

// Extra-slot kinds.
constexpr std::uint8_t kMenuExtraFrame = 1;
constexpr std::uint8_t kMenuExtraListBox = 2;

struct MenuItem {
  LayoutItem* node = nullptr;   // kind 0 text label or kind 1 sprite group; null for an empty item
  std::int16_t row = 0;         // text items: the menu line
  std::uint8_t colour = 0;      // text items: the MenuTextColours index last applied
  Sprite* sprite = nullptr;     // sprite items
};

// A menu's node slots: layout instances and marker widgets first, then the
// extras (frames, list boxes). The owning menu reserves it with its items.
constexpr int kMenuListSlots = 64;
struct MenuListSlot {
  LayoutInstance* instance = nullptr;
  WindowFrame* frame = nullptr;
};
struct MenuList {
  std::uint8_t node_count = 0;   // all slots, extras included
  std::uint8_t extra_count = 0;
  std::int16_t item_count = 0;
  MenuListSlot slots[kMenuListSlots];
  std::uint8_t extra_kinds[kMenuListSlots] = {};
  MenuItem* items = nullptr;
  std::int32_t item_capacity = 0;
};

// Text colours by colour index.
constexpr int kMenuTextColours = 24;
extern std::uint8_t g_menu_text_colours[kMenuTextColours][4];
void reset_menu_text_colours();

// The pad slot (0..7) of the controller operating the in-match menus; 255
// none.
extern std::uint8_t g_menu_pad_slot;

// `items` holds `item_capacity` records; `ids` at least one byte per node
// slot (a local buffer when null). The list's node count must hold the
// slots already present (normally 0).
void build_menu_list(MenuList* list, MenuItem* items, int item_capacity, std::uint8_t* ids, LayoutFile* layout,
                     const MenuListEntry* table, int count);
void free_menu_list(MenuList* list);
void set_next_node_animation(int n);

void set_menu_list_alpha(MenuList* list, int alpha);
// fade = {alpha, direction}: direction 1 fades in, 255 out, 0 idle. Returns
// 1 once a fade-out has ended.
int menu_list_fade_step(MenuList* list, std::uint8_t fade[2]);

void set_item_text_id(MenuItem* item, std::uint32_t text_id);
void set_item_string(MenuItem* item, const char* s);
void set_item_number(MenuItem* item, int n);
int set_item_text_arg(MenuItem* item, std::uint32_t text_id);
void set_item_part_number(MenuItem* item, LayoutInstance* node, int part, int n);
void set_item_visible(MenuItem* item, int visible);
void set_item_colour(MenuItem* item, int index);

void try_set_layout_animation(LayoutInstance* instance, int n);
void move_layout_instance(LayoutInstance* instance, float x, float y);
SpriteGroup* create_menu_sprite_group(std::uint32_t draw_mode, float depth);
Sprite* add_menu_sprite(SpriteGroup* group, const float rect[4], const std::uint8_t colours[16]);
void move_sprite(Sprite* sprite, float x, float y);
void set_sprite_size(Sprite* sprite, float w, float h);
void set_sprite_image(Sprite* sprite, const std::int16_t uv[4], std::uint32_t texture_id);
int set_sprite_name(Sprite* sprite, int side, int n);
int set_sprite_name_black(Sprite* sprite, int side, int n);
void clamp_sprite_width(Sprite* sprite);

// ---- Menu task ----
using MenuTaskFn = int (*)(void* argument);
using MenuTaskExitFn = void (*)(void* argument);
struct MenuTaskWork {
  std::int32_t done = 0;
  MenuTaskFn update = nullptr;
  MenuTaskExitFn exit = nullptr;
  void* argument = nullptr;
};
GameObject* start_menu_task(MenuTaskFn update, MenuTaskExitFn exit, void* argument);
void end_menu_task(GameObject* task);

// ---- Pad handlers ----
// Handler i goes to row i of the menu pad map (confirm, cancel, up, down,
// right, left, two shoulder pages).
using MenuPadFn = int (*)(int controller, int event_button, int kind, int id);
constexpr int kMenuPadRows = 8;
void register_pad_handlers(int slot, std::int32_t* ids, const MenuPadFn* handlers, int count);
void release_pad_handlers(std::int32_t* ids, int count, std::int32_t keep);

// ---- Confirmation window ----
using ConfirmExitFn = void (*)(int result);
struct ConfirmWindow {
  std::int32_t handler_ids[4] = {-1, -1, -1, -1};
  std::int16_t selection = 0;
  std::int16_t kind = 0;  // 0 question, 1 message
  std::uint16_t frames = 0;
  MenuWindow* window = nullptr;
  GameObject* task = nullptr;
  MenuPadFn choices[2] = {};
  ConfirmExitFn exit = nullptr;
};
// The one open confirmation window (its handlers find it here); null when
// none.
extern ConfirmWindow* g_confirm_window;
ConfirmWindow* open_confirm_window(std::uint32_t text_id, MenuPadFn choice0, MenuPadFn choice1, ConfirmExitFn exit);
void close_confirm_window(ConfirmWindow* window, std::int32_t keep);
void free_confirm_window(ConfirmWindow* window);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_menu_list_records();

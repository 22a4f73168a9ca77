// The penalty shoot-out's kicking order: before a shoot-out both sides set
// the order of their kickers on one shared panel, each side with its own
// controller, until both have confirmed. The match flow asks for the panel
// through its request word (pending, open, active, close) and waits while
// the panel is active; the HUD steps it each frame.
//
// A side chooses a kicker (state 0), then the kicker to swap him with (1);
// button b in state 0 finishes its ordering (2), button a there makes it
// ready (3). A side without a controller is ready at once.
#pragma once

#include <cstdint>

struct Sprite;
struct SpriteGroup;
struct TextTexture;
struct WindowFrame;

// The panel's request word.
inline constexpr std::uint32_t kOrderPending = 0x1, kOrderOpen = 0x2, kOrderActive = 0x4, kOrderClose = 0x8;
// Per-side states.
enum OrderState : std::uint8_t { kOrderChoose = 0, kOrderSwapWith = 1, kOrderFinished = 2, kOrderReady = 3 };
inline constexpr int kOrderShownRows = 11;
// The most rows a side orders: its whole squad on the team sheet.
inline constexpr int kOrderMaxRows = 32;
inline constexpr std::uint8_t kOrderNoChoice = 255;
inline constexpr int kOrderNoPad = 8;
// Pad bits the panel reads: repeat bits to move, pressed bits to choose.
inline constexpr std::uint32_t kOrderRepeatUp = 0x10, kOrderRepeatDown = 0x40;
inline constexpr std::uint32_t kOrderButtonA = 0x4000, kOrderButtonB = 0x1000;

struct OrderSide {
  std::int32_t first_row = 0;
  std::int32_t cursor = 0;
  std::uint8_t first_choice = kOrderNoChoice;
  std::uint8_t state = kOrderChoose;
  std::uint8_t state_entered = 0;
  std::uint8_t pad = kOrderNoPad;
  std::int32_t rows = kOrderShownRows;
  std::uint8_t cursor_shown = 0;
  // The tag line shown under the side's column: 0 none, 1 finished, 2
  // reconfigure, 3 ready.
  std::uint8_t tag_line = 0;
};

// What the panel draws, on the 512 x 448 screen: the header (title box and
// the two team names), per side the row grid, the names of eleven rows, the
// cursor frame and the tag line. Built with the panel while the HUD exists.
struct OrderPanelSprites {
  SpriteGroup* plain = nullptr;   // boxes, row grid, cursor frames
  SpriteGroup* images = nullptr;  // texts
  Sprite* title = nullptr;
  Sprite* team_names[2] = {};
  Sprite* emblems[2] = {};
  Sprite* row_lines[2][kOrderShownRows] = {};
  Sprite* names[2][kOrderShownRows] = {};
  Sprite* numbers[2][kOrderShownRows] = {};
  // Each shown row's place in the kicking order, beside the column.
  Sprite* places[2][kOrderShownRows] = {};
  // Each shown row's position tag and condition icon.
  Sprite* position_tags[2][kOrderShownRows] = {};
  Sprite* condition_icons[2][kOrderShownRows] = {};
  Sprite* cursor[2] = {};
  Sprite* tags[2] = {};
  // The scroll bar's thumb (the whole squad's order only).
  Sprite* scroll[2] = {};
  // The frame round a side's tag lines (a side with a controller only).
  WindowFrame* tag_frames[2] = {};
  // Texts made for the panel and freed with it: the title, the two team
  // names and the three tag lines.
  TextTexture* own_texts[6] = {};
  // The places "1", "2", ... of every row a side may order.
  TextTexture* place_texts[kOrderMaxRows] = {};
};

// Lifetime: the match; reset_shootout_panel at the HUD's set-up.
struct ShootoutOrderPanel {
  std::uint32_t request = 0;
  std::uint8_t built = 0;
  std::int32_t kick_rows = 0;
  OrderSide sides[2];
  // The label set by the text language: the title and the three tag lines.
  const char* labels[4] = {};
  OrderPanelSprites draw;
};
extern ShootoutOrderPanel g_shootout_order;

// The match flow's side of the request word.
void request_shootout_order_open();
void request_shootout_order_close();
// While set, the sides are still ordering.
bool shootout_order_active();
// The match flow waits while this holds: the panel is asked for or still
// ordering, and the HUD that steps it runs.
bool shootout_order_waiting();

void shootout_panel_step();
void reset_shootout_panel();
void free_shootout_panel();
int side_pad(int side);
int kick_rows();
// The repeat word a side moves by: the pad's repeat bits, with the left
// stick held up or down (its repeating direction bits) counting as up or
// down.
std::uint32_t order_move_word(std::uint32_t repeat, bool stick_up, bool stick_down);
// One side's frame with the pad's repeat and pressed words (tests drive it).
void shootout_order_side_step(int side, std::uint32_t repeat, std::uint32_t pressed);
// The sheet position of the kicker at a row of a side's column.
int order_row_position(int side, int row);

// Drawing (shootout_order_draw.cpp): made at the panel's build when the HUD
// exists, brought up to date each frame the panel runs, freed with it.
void build_order_panel_sprites();
void refresh_order_panel_sprites();
void free_order_panel_sprites();
// The panel's layout on the 512 x 448 screen (top-left origin): the columns'
// left edges, the first row's top and the row pitch.
inline constexpr float kOrderColumnX[2] = {24.0f, 268.0f};
inline constexpr float kOrderFirstRowY = 84.0f, kOrderRowPitch = 22.0f;
inline constexpr float kOrderColumnWidth = 220.0f;
// The shirt numbers' right edges within a column, and the scroll bar's left
// edge and width.
inline constexpr float kOrderNumberRight[2] = {170.0f, 60.0f};
inline constexpr float kOrderScrollX[2] = {216.0f, 0.0f};
inline constexpr float kOrderScrollWidth = 4.0f;
// The position tags' left edges within a column.
inline constexpr float kOrderTagX[2] = {174.0f, 6.0f};
// The condition icons: right of the name (left side) or of the cursor frame
// (right side).
inline constexpr float kOrderIconX[2] = {129.0f, 203.0f};

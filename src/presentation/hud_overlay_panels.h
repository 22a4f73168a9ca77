// The overlay panels: cards shown over the match presentation (match-up,
// weather, commentary, competition, line-up, formation, group table,
// standings and handicap), numbered 1 to 12 (0 no panel).
//
// The manager keeps the set of open panels and runs their handlers; the
// resource set holds the panel layout file of the display style. A card is
// built hidden when it opens, fades in over 40 steps, holds for its
// argument less 80 frames (at least 1; an argument of 0 or less holds until
// the card is closed), fades out over 40 steps and reports that it has
// finished, and the manager then closes it.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "presentation/ui_toolkit.h"
#include "ui2d/widgets.h"

struct StatePair;
struct ResourceRequest;

inline constexpr int kOverlayPanels = 13;  // 0 (none) and 1..12
inline constexpr int kPanelFadeSteps = 40;

struct PanelHandlers {
  void (*open)(std::int32_t argument) = nullptr;
  int (*update)() = nullptr;  // 1 when the panel has finished
  void (*close)() = nullptr;
  void (*set_alpha)(int alpha) = nullptr;
  void (*to_loading_layer)() = nullptr;
};

// Lifetime: one match presentation (init_panel_manager .. close_all_panels).
struct PanelManagerState {
  std::uint32_t open_mask = 0;  // bit n: panel n open
  std::int32_t argument = 0;    // handed to the next open handler
  StatePair* state_pair = nullptr;
};
extern PanelManagerState g_panel_manager;

// Lifetime: load_panel_resources .. free_panel_resources.
struct PanelResourceSet {
  std::int32_t step = 0;  // 0 requested, 1 loading, 2 ready
  std::uint32_t style = 0;
  ResourceRequest* requests = nullptr;
  std::int32_t request_count = 0;
  FileId layouts[4] = {};
  std::int32_t layout_count = 0;
  std::uint8_t colour[4] = {};
  std::int32_t texture_pack_key = 0;
};
extern PanelResourceSet* g_panel_resources;

// The handler table (null for a panel outside 0..12).
const PanelHandlers* panel_handlers(int panel);

void init_panel_manager();
void set_panel_argument(std::int32_t value);
void request_panel(int panel, int open);
void set_panel_open(int panel, int open);
void update_open_panels();
void close_all_panels();
int any_panel_open();
int panel_open(int panel);

void load_panel_resources();
void load_panel_resources_for(std::uint32_t style);
int panel_resources_step();
FileId panel_layout_key(int i);
int panel_texture_pack_key();
FileId panel_layout_file_of_style(std::uint32_t style);
void free_panel_resources();

// The end of the presentation: every card closed, the render-state pair
// and the resource set freed.
void release_scene_panels();

// The frames a card holds at full alpha for an open argument.
std::int32_t panel_hold_value(std::int32_t argument);

// The scenes of the presentation open and close the cards of the current
// scene (open 1 or 0) and swap them while they run; both act only in the
// match-sequence mode and for list kinds 0..9.
void open_scene_panels(int open);
void update_scene_panels();

// The cards (panels 1 and 12; 5 and 6; 7 and 8).
struct OverlayCard {
  UiElement* element = nullptr;
  UiStateTimer fade;
  std::int32_t step = 0;
  std::uint32_t style = 0;
  CounterPair hold;
  std::uint32_t flags = 0;  // bit 0 built, bit 1 sprite holder present
};
extern OverlayCard g_matchup_card;

inline constexpr int kLineUpSprites = 37;
inline constexpr int kLineUpRows = 11;
struct LineUpCard {
  UiElement* element = nullptr;
  UiStateTimer fade;
  std::uint8_t shown[kLineUpSprites] = {};
  std::int32_t step = 0;
  std::uint32_t style = 0;
  CounterPair hold;
  std::int32_t hold_value = 0;
  std::uint32_t flags = 0;
  std::int32_t side = 0;
  std::int32_t row_count = 0;
  std::int32_t badges[12] = {};
  std::int32_t squad[12] = {};
  std::int32_t listed_count = 0;
  std::int32_t listed[23] = {};
};
extern LineUpCard g_lineup_card;

inline constexpr int kFormationMarkers = 11;
inline constexpr int kFormationSprites = 34;  // the emblem, then plate, tag and icon per player
struct FormationCard {
  UiElement* element = nullptr;       // the pitch layout, its holder and the name text
  LayoutInstance* templates[2] = {};  // the tag-and-plate template, the icon template
  UiStateTimer closing;
  UiStateTimer opening;
  float start[kFormationSprites][4] = {};
  std::int32_t step = 0;
  std::uint32_t style = 0;
  CounterPair stage;
  std::int32_t hold_value = 0;
  std::int32_t stage_updates = 0;
  std::uint32_t flags = 0;
  std::int32_t side = 0;
  float spots[kFormationMarkers][2] = {};  // by line-up slot
  std::int32_t listed[kFormationMarkers] = {};
  std::int32_t listed_count = 0;
};
extern FormationCard g_formation_card;

void matchup_card_open(std::int32_t argument);
int matchup_card_update();
void matchup_card_close();
void matchup_card_set_alpha(int alpha);
void matchup_card_to_loading_layer();
void lineup_card_open_side0(std::int32_t argument);
void lineup_card_open_side1(std::int32_t argument);
int lineup_card_update();
void lineup_card_close();
void formation_card_open_side0(std::int32_t argument);
void formation_card_open_side1(std::int32_t argument);
int formation_card_update();
void formation_card_close();
void formation_card_set_alpha(int alpha);
void formation_card_to_loading_layer();

// The badge cell of a substitute's registered position category (23: none).
int lineup_badge_of_category(int category);

// Back to the program-start state (tests, the session's end): every card
// closed, the manager cleared, the resource set dropped.
void reset_overlay_panels();

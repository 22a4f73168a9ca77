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

// Fills the panel player's table (entries 1..11, the cards' handlers) and
// the loading screen's card services; once at start-up.
void install_overlay_panel_services();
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

// The fact cards: weather (panel 2, with its wind arrow), commentary (3),
// competition (4) and handicap (11).
struct WeatherCard {
  OverlayCard card;
  LayoutInstance* arrow = nullptr;
};
extern WeatherCard g_weather_card;
extern OverlayCard g_commentary_card;
extern OverlayCard g_competition_card;
struct HandicapCard {
  OverlayCard card;
  std::uint8_t shown[6] = {};  // a sprite shows only while its byte is 1
  std::int32_t a = 0;          // the handicap goals of side 1
  std::int32_t b = 0;          // and of side 0
};
extern HandicapCard g_handicap_card;

void weather_card_open(std::int32_t argument);
int weather_card_update();
void weather_card_close();
void commentary_card_open(std::int32_t argument);
int commentary_card_update();
void commentary_card_close();
void competition_card_open(std::int32_t argument);
int competition_card_update();
void competition_card_close();
void handicap_card_open(std::int32_t argument);
int handicap_card_update();
void handicap_card_close();
void handicap_card_set_alpha(int alpha);
void handicap_card_to_loading_layer();

// The weather card's figures: the icon (weather 1 gives 1, 2 gives 3, else
// 2 at night, else 0), the wind speed shown (strength x 0.3, 0..99), the
// wind's sector (8 when calm) and the arrow's turn for it, the humidity
// shown (99 from 100 on).
int weather_icon_of(int weather, int night);
int weather_wind_speed();
int weather_wind_sector();
float wind_arrow_angle(int sector);
int weather_humidity_shown();
// The entry of table 54 of the commentary card's first (0) or second (1)
// name for the speech language.
int commentary_text_entry(int which);
// A handicap value's digits: the units (at the lone-digit part below 10)
// and the tens (9 from 100 on; hidden when 0).
struct HandicapDigits {
  int units = 0;
  int tens = 0;
  bool units_part_moved = false;
};
HandicapDigits handicap_digits_of(int value);

// The competition cards: the group table (panel 9) and the standings (10).
// Their figures come from the competition's answers, empty until a
// competition fills them.
struct GroupTeamRow {
  std::int32_t team = 0;
  std::uint8_t counts[4] = {};  // each limited to 255 when stored
  std::int16_t figures[2] = {};
  std::int32_t place = 0;
};
inline constexpr int kStandingRows = 32;
struct StandingRow {
  std::int32_t figure_a = 0;
  std::int32_t figure_b = 0;
  std::int32_t team = -1;  // negative: an empty row
};
// Lifetime: per match; empty (no teams, no rows) unless a competition fills it.
struct CompetitionAnswers {
  GroupTeamRow group[4];
  std::uint8_t results[4][4] = {};  // row team against column team, codes 0..3
  StandingRow standings[kStandingRows];
  std::int32_t standing_count = 0;
};
extern CompetitionAnswers g_competition_answers;
void reset_competition_answers();

inline constexpr int kGroupTextSlots = 48;  // 1 the caption .. 47
inline constexpr int kGroupEmblemSprites = 8;
struct GroupTableCard {
  UiElement* element = nullptr;
  UiStateTimer fade;
  std::int32_t step = 0;
  std::uint32_t style = 0;
  CounterPair hold;
  std::uint32_t flags = 0;
  GroupTeamRow teams[4];
  std::uint8_t results[4][4] = {};
};
extern GroupTableCard g_group_table_card;

inline constexpr int kStandingsTextSlots = 32;
struct StandingsCard {
  UiElement* element = nullptr;
  UiStateTimer fade;       // the whole card
  UiStateTimer page_fade;  // the row columns between pages
  std::int32_t step = 0;
  std::uint32_t style = 0;
  CounterPair hold;  // of one page
  std::int32_t page_hold = 0;
  std::int32_t page_start = 0;
  std::int32_t row_count = 0;
  std::int32_t pages = 0;
  std::uint32_t flags = 0;
  StandingRow rows[kStandingRows];
};
extern StandingsCard g_standings_card;

void group_table_card_open(std::int32_t argument);
int group_table_card_update();
void group_table_card_close();
void group_table_card_set_alpha(int alpha);
void group_table_card_to_loading_layer();
void standings_card_open(std::int32_t argument);
int standings_card_update();
void standings_card_close();
void standings_card_set_alpha(int alpha);
void standings_card_to_loading_layer();
// The text of a head-to-head result code (a single space for 0).
const char* group_result_text(int code);
// The texts the open cards show in their slots.
const char* group_table_cell(int slot);
const char* standings_cell(int slot);

// The badge cell of a substitute's registered position category (23: none).
int lineup_badge_of_category(int category);

// Back to the program-start state (tests, the session's end): every card
// closed, the manager cleared, the resource set dropped.
void reset_overlay_panels();

// The screens after the final whistle, over the stadium view: the
// scoreboard with its page forms, the statistics pages and their switcher,
// the ratings screen with its player detail, the players' condition
// messages and the team reselection. Every screen is a step function of the
// result flow's chain (result_flow.h): 0 while it runs, then a chain code.
//
// The screens draw nothing themselves: they fill the text parts of the
// result layout (result_layout.h) that the generator writes, and show or
// hide its nodes. Texts come from the text ids of the screens through the
// loaded text banks.
#pragma once

#include <cstdint>

struct ClipPair;
struct MessageTextPair;
struct GoalMove;
struct TextLabel;
struct PlayerBlock;
struct RegisteredTexture;
struct Sprite;
struct SpriteGroup;

// ---- scoreboard operations ----
// The minute byte of a match (bit 7 marks stoppage time) as a period 0..3,
// the minute shown and the 15-minute slice.
int minute_period(std::uint8_t m);
int minute_display(std::uint8_t m);
int minute_slice(std::uint8_t m);
// Slices played by the match period reached (4: a shoot-out was played).
int period_slice_count(int period);
int group_mark_cell(int mark);
// The minute text of a minute byte: "45'+" style for stoppage time.
void format_minute(char* out, int size, std::uint8_t m);

// Lifetime: from the result screen's set-up to its close.
struct ScoreboardState {
  std::uint8_t ready = 0;
  std::uint8_t points_done = 0;
  // Page form shown (-2 .. 2) and whether the score box shows.
  std::int8_t page_form = 0;
  std::uint8_t score_box = 0;
  std::uint8_t board_shown = 0;
  std::int16_t scores[2] = {};
};
extern ScoreboardState g_scoreboard;
void setup_result_screen();
void result_screen_frame();
void close_result_screen();
void show_scoreboard(int on);
void show_score_box(int on);
void set_page_form(int form);
void set_result_title();
void set_result_header(int style, std::uint32_t text_id);
// The result screens' hints in the button help bar, on the screens' draw
// layer: a whole row of (key, text id) pairs in place of the one shown.
void show_result_message(const MessageTextPair* pairs, int count);
// The teams' emblems on the board, each with a shadow 3 units below and to
// the right: created with the scoreboard from the match's emblem set, a
// side's pair shown with a texture (its texel corners, or the whole 64 x 64
// emblem for null) and hidden without one, placed every frame at the kept
// rectangles, and shown or hidden with the board.
// The screen rectangle {x, y, w, h} of a part of a display set (the set's
// node placed), and the node's depth; false (a zero rectangle) without the
// layout or the part.
bool result_display_part_rect(int set, int part, float out[4], float* depth = nullptr);
// The depth a text part of a display set draws its text at (its frame's
// and its own in front of the node's); 0 without the layout or the part.
float result_display_text_depth(int set, int part);
// The rectangle {x, y, w, h} of a board row's part (row 0 the menu's plate,
// 1 the cursor bar's line, 2 the board) and its depth; a zero rectangle for
// another row or without the layout. The menu's plate and the cursor bar
// have a single frame, and the board's plate is the same in all its box
// shapes, so the animation the row's node would take is not kept.
float board_node_part_rect(float rect[4], int index, int animation);
// The font of the result layout's texts, -1 without the layout.
int result_display_font();
void create_emblem_sprites();
void show_emblem_sprites(int side, RegisteredTexture* texture, const std::int16_t* corners = nullptr);
void place_emblem_sprites();
void show_emblem_groups(int on);
Sprite* board_emblem_sprite(int side, int shadow);

// ---- group icons ----
// A player's group mark shown as its cell of the position-badge sheet
// (group_mark_cell), 28 x 15, at the left or right end of a part of the
// page. Lifetime: the screen's that shows them.
constexpr int kGroupIcons = 22;
struct GroupIcons {
  SpriteGroup* group = nullptr;
  Sprite* icon[kGroupIcons] = {};
  std::uint8_t mark[kGroupIcons] = {};
};
void place_group_icon(GroupIcons& g, int i, int mark, int part, int at_right);
void free_group_icons(GroupIcons& g);
// The icons of the open ratings (22: side x 11 + line) or player detail
// (icon 0), and of the goals page's scorer (0) and assistant (1); null
// while none shows.
const GroupIcons* player_screen_icons();
const GroupIcons* goal_icons();

// ---- heat cells ----
// A pitch picture of six rows of eight cells over a part of the page, each
// cell in the heat colour (50, 120, 40) with the alpha of its level code
// 0..4 (0, 48, 96, 144, 192). Lifetime: from its page's open to its close.
constexpr int kHeatRows = 6;
constexpr int kHeatColumns = 8;
constexpr int kHeatCells = kHeatRows * kHeatColumns;
struct HeatCells {
  SpriteGroup* group = nullptr;
  Sprite* pitch = nullptr;
  Sprite* cell[kHeatCells] = {};
};
// Creates the cells over the rectangle of the page's part (nothing
// without the layout's part), hidden until coloured.
void create_heat_cells(HeatCells& h, int part);
// Colours cell (r, c) by levels[r x 8 + c] and shows the picture.
void colour_heat_cells(HeatCells& h, const std::uint8_t levels[kHeatCells]);
void show_heat_cells(HeatCells& h, int on);
void free_heat_cells(HeatCells& h);
std::uint8_t heat_level_alpha(int level);
// The heat cells of the open possession page or player detail (null
// otherwise).
const HeatCells* possession_heat_cells();
const HeatCells* detail_heat_cells();

// ---- statistics pages ----
constexpr int kStatsPages = 7;
// The texts of a caution, a second caution and a sending-off.
inline constexpr std::uint32_t kCardTexts[3] = {0x3B0013, 0x3B0014, 0x3B0015};
// The possession page's value bar of a pitch row (0..5) and side while the
// page is open (null otherwise): side 0's share from the left, side 1's
// the rest.
Sprite* possession_bar(int row, int side);
struct PageSwitcher {
  std::int16_t current = 0;
  std::int16_t requested = 0;
  std::int32_t handler_ids[8][3] = {};
  std::uint8_t page_open = 0;
};
// Lifetime: while the statistics pages run (null otherwise).
extern PageSwitcher* g_page_switcher;
// The event list's period marks: the first event of each period class in
// turn (the first half, the second, the two of extra time), found in order
// so that a period without events ends the marking; kNoPeriodStart for a
// period not marked.
constexpr int kPeriodMarks = 4;
constexpr int kNoPeriodStart = 32767;
void event_period_starts(int starts[kPeriodMarks]);
// Whether page n can be shown with the report of this match.
bool stats_page_available(int page);
// From the current page, the next available page step pages away.
int next_available_page(int current, int step);
int run_statistics_pages();
void open_stats_page(int page);
int close_stats_page(int keep);
// Scroll position of the open page (the first line shown) and its moves.
int stats_page_scroll();
int scroll_stats_page(int step);

// ---- the goals page ----
// Lifetime: while the goals page is open.
struct GoalsPageState {
  std::int16_t slice_count = 0;
  std::int16_t view_start = 0;
  std::int16_t cursor_slot = 0;
  std::uint8_t cursor_side = 0;
  std::int16_t cursor_row = 0;
  // Per side and visible slot: the first goal line shown and the slice's goals.
  std::int16_t first_row[2][4] = {};
  std::int16_t count[2][4] = {};
  // The goal shown (-1 none), its build-up steps and their blinking.
  std::int16_t goal = -1;
  std::uint8_t steps = 0;
  bool step_visible[3] = {};
  std::int32_t blink = 0;
};
const GoalsPageState& goals_page_state();
// The selected goal's diagram over the picture of the attacked half: per
// build-up step its two lines (start to C, C to A), the arrow head at A and
// the marker of the step's player, and the corner mark. Lifetime: from the
// goals page's open to its close.
struct GoalDiagram {
  SpriteGroup* group = nullptr;
  Sprite* pitch = nullptr;
  Sprite* line[3][2] = {};
  Sprite* head[3] = {};
  Sprite* marker[3] = {};
  Sprite* corner = nullptr;
  // The picture {x0, y0, w, h}; per step its colour code (-1 none) and
  // marker set (0 none); the corner mark's animation (-1 hidden).
  float picture[4] = {};
  std::int8_t colour[3] = {-1, -1, -1};
  std::uint8_t marker_set[3] = {};
  std::int8_t corner_mark = -1;
};
// Null while the goals page is closed.
const GoalDiagram* goal_diagram();
// A pitch point of the attacked half (x along the length towards the goal,
// z across) on the picture.
void goal_diagram_point(const float picture[4], float x, float z, float out[2]);
// Where a step's drawn path enters the picture: its start when not below
// the bottom edge, else the crossing of the bottom edge from the start to
// C, else from C to A, else off the screen (512, 512). Screen points.
void goal_path_start(const float picture[4], const float start[2], const float c[2], const float a[2], float out[2]);
// The corner mark of a goal: its animation (2 when C lies towards the goal,
// + 1 when to the right) and the step it marks, or -1 when none shows.
int goal_corner_mark(const GoalMove& m, int* step);
void fill_goal_cell(int side, int slot, int first);
// A line step along the selected slice's goals and a slice step: the sound
// to play, 0 when the cursor could not move.
std::uint32_t move_goal_cursor(int line_step, int slice_step);
// The details of goal n (-1: none) with its goal code.
void show_goal(int n, int code);
// Every frame of the page: one more build-up step every two seconds, the
// last stored first, then a pause with none.
void blink_goal_steps();

// ---- ratings ----
struct RatingsRoster {
  std::uint8_t count[2] = {};
  std::uint8_t order[2][18] = {};
};
extern RatingsRoster g_ratings_roster;
void build_ratings_roster();
int run_player_ratings();
// A player's passing partners among his team-mates, in squad order: those
// he received the ball from and those who received it from him, each with
// the number of balls.
struct PartnerEntry {
  std::uint8_t slot = 0;
  std::int16_t count = 0;
};
struct PassingPartners {
  int received_count = 0;
  int passed_count = 0;
  PartnerEntry received[18];
  PartnerEntry passed[18];
};
void passing_partners(int side, int report, PassingPartners& out);
// The ratings' view after mode (0 ratings, 1 shirt numbers, 2 cards): the
// cards view only when some player has a card.
int next_view_mode(int mode, int card_view);
// The player detail's statistic list of a block, in the list's order (the
// captions from kDetailCaptionFirst): his figures, the distance he covered
// and, for a goalkeeper (group mark 0), his saves; the item count.
int detail_statistic_values(const PlayerBlock& b, std::int32_t out[]);
// The selected player's comment on the ratings screen, in the comment box
// (clipped to it). A comment wider than the box runs as a ticker: a second
// copy 20 units behind the first, both moving left one unit a frame after
// two seconds' wait, wrapping after the width + 20. Lifetime: while the
// ratings show (null clip when no comment shows).
struct CommentTicker {
  ClipPair* clip = nullptr;
  TextLabel* copy[2] = {};
  float box[4] = {};
  float width = 0.0f;
  std::int32_t delay = 0;
  std::int32_t offset = 0;
};
const CommentTicker& rating_comment();
// Every frame of the ratings screen.
void scroll_rating_comment();
// The best player's badge on the ratings screen (null while none shows).
Sprite* best_player_badge();
// The rating text of a rating code ("6.5", "-" for 21).
void format_rating(char* out, int size, int code);

// ---- condition messages ----
// Message kind of a player's injury state after the match (the injury
// status with a spared injury told too): 1 off for treatment, 2 treatment
// pending, 3 a healed part changes his injury's class, 0 nothing to tell;
// and the message index by kind and the classes without and with recovery.
int injury_message_kind(int side, int slot);
int injury_message_index(int kind, int class_without, int class_with);
int run_condition_messages();
// The walk's next message: 1 when one was opened.
int next_condition_message();

// ---- reselection ----
int reselection_available();
// The reselection's own files, loaded with the result screens when a
// rematch is offered: font 1, the texture packs of two language keys, four
// layout files and image catalogue 2. Only what this load brought in is
// freed again; catalogue 2 moves into memory area `area` instead (freed for
// area 0).
void load_reselection_resources();
void free_reselection_resources(int area);
int run_reselection();
void resume_reselection();

// The shared text of a text id, "" when no loaded bank holds it.
const char* result_text(std::uint32_t text_id);
// The display nodes of the screens.
void result_display_show(int set, int on);
void result_display_text(int set, int part, const char* s);
void result_display_colour(int set, int part, int colour);
void result_display_move(int set, float x, float y);
// The animation a set's node shows (the board's box shapes); a change
// makes the node again with the texts it holds.
void result_display_animation(int set, int n);
int result_display_animation_of(int set);
void clear_result_page();
void free_result_display();
// The text last put into a part ("" when none): what the screen shows.
const char* result_display_string(int set, int part);
// Whether a set's node is on screen.
int result_display_visible(int set);
// An unattended run (the input script) prints what the screens show, one
// line a change: "kickvale: result WHAT: [set.part] text ...".
void report_result_display(const char* what);

// At a session's end: back to the program-start value, dropping (not
// freeing) what the records point to.
void reset_result_display_records();
void reset_stats_page_records();
void reset_player_screen_records();

/*
 * Runs the overlay cards as numbered panels: a handler table gives each number its functions, and
 * a bit mask records which panels are open. set_panel_open passes the stored argument to a card's
 * open, and update_open_panels steps the open cards and closes those that answer 1. The cards
 * share one resource set for the display style, which panel_resources_step loads over repeated
 * calls. The loading screen reaches the same cards through its own table and services, while match
 * sequences choose panels by scene id. Cards have to be closed before the resources are freed, and
 * the release and reset functions keep that order.
 */
#include "presentation/hud_overlay_panels.h"

#include <iterator>

#include "match/core/match_rules.h"
#include "match/core/sim_rate.h"
#include "modes/match_modes.h"
#include "modes/match_sequence.h"
#include "frontend/frontend.h"
#include "modes/match_start.h"
#include "presentation/ui_text_images.h"
#include "shell/console/panel_player.h"
#include "ui2d/loading_screen.h"
#include "ui2d/preload.h"
#include "ui2d/state_nodes.h"
#include "ui2d/ui_services.h"

// Bit n of open_mask stands for panel n, and the argument serves one open or close. A non-null
// state_pair also marks the manager as running, which loading_release_panels relies on.
PanelManagerState g_panel_manager;
// Null while nothing is loaded. The set is created by load_panel_resources_for and deleted by
// free_panel_resources.
PanelResourceSet* g_panel_resources = nullptr;

namespace {

// Panel 12 is the match-up card of handicap matches; 5/6 and 7/8 share
// their handlers with another open.
const PanelHandlers kHandlers[kOverlayPanels] = {
    {},
    {matchup_card_open, matchup_card_update, matchup_card_close, matchup_card_set_alpha,
     matchup_card_to_loading_layer},
    {weather_card_open, weather_card_update, weather_card_close, nullptr, nullptr},
    {commentary_card_open, commentary_card_update, commentary_card_close, nullptr, nullptr},
    {competition_card_open, competition_card_update, competition_card_close, nullptr, nullptr},
    {lineup_card_open_side0, lineup_card_update, lineup_card_close, nullptr, nullptr},
    {lineup_card_open_side1, lineup_card_update, lineup_card_close, nullptr, nullptr},
    {formation_card_open_side0, formation_card_update, formation_card_close, formation_card_set_alpha,
     formation_card_to_loading_layer},
    {formation_card_open_side1, formation_card_update, formation_card_close, formation_card_set_alpha,
     formation_card_to_loading_layer},
    {group_table_card_open, group_table_card_update, group_table_card_close, group_table_card_set_alpha,
     group_table_card_to_loading_layer},
    {standings_card_open, standings_card_update, standings_card_close, standings_card_set_alpha,
     standings_card_to_loading_layer},
    {handicap_card_open, handicap_card_update, handicap_card_close, handicap_card_set_alpha,
     handicap_card_to_loading_layer},
    {matchup_card_open, matchup_card_update, matchup_card_close, matchup_card_set_alpha,
     matchup_card_to_loading_layer},
};

// The other member of a panel's exclusive pair, 0 for none.
int pair_of(int panel) {
  switch (panel) {
    case 5: return 6;
    case 6: return 5;
    case 7: return 8;
    case 8: return 7;
    default: return 0;
  }
}

// The panel must already be in range, as a negative or too large shift is undefined. A mask of
// 0x22 means that panels 1 and 5 are open.
bool is_open(int panel) { return (g_panel_manager.open_mask >> panel & 1) != 0; }

void close_one(int panel) {
  if (const PanelHandlers* h = panel_handlers(panel); h && h->close) h->close();
  g_panel_manager.open_mask &= ~(1u << panel);
}

// Texture-pack keys and layout files by display style.
constexpr std::int32_t kTexturePackKeys[16] = {89, 93, 92, 87, 103, 94, 91, 90, 102, 99, 99, 99, 96, 97, 95, 95};
// Each entry is added to 0x10000 to form the file id. Styles 1 and 2 share file 212.
constexpr std::int32_t kLayoutFiles[16] = {182, 212, 212, 213, 214, 215, 216, 217,
                                           218, 232, 233, 234, 235, 236, 238, 237};
constexpr std::int8_t kPanelArea = 3;
constexpr int kPanelFont = 24;
// The layout file, the font its texts are drawn with and the interface's
// text bank (the friendly match's caption). The style's texture packs are
// not generated: the cards draw from the interface sheet the layout names.
constexpr int kPanelBank = 11;
constexpr int kRequestRows = 3;
// These rows must outlive the call that starts the loading: the resource set keeps a pointer to
// them and free_preload reads them again at the end.
ResourceRequest g_requests[kRequestRows];

// The panel player's close answers a value; the cards' closes answer none.
template <int Panel>
int close_for_panel_player() {
  // The panel number is a template argument, so each card gets a plain function the table can
  // point to. It needs a close handler, which panels 1 to 11 have.
  kHandlers[Panel].close();
  return 0;
}

template <int Panel>
PanelTableEntry panel_player_entry() {
  // Handlers a card lacks stay null in the entry, such as the alpha and layer functions of panels
  // 2 to 6.
  const PanelHandlers& h = kHandlers[Panel];
  return {h.open, h.update, close_for_panel_player<Panel>, h.set_alpha, h.to_loading_layer};
}

// The loading screen's cards: none when the front end keeps the screen to
// itself (its flag set while it is not leaving for a match).
int loading_load_panels() {
  select_hud_style();
  if (g_match_setup.front_end_flag && g_front_end.state != kFrontEndStartMatch) return 0;
  panel_player_reset();
  // This only starts the loading; loading_panels_ready has to be polled to carry it to its end.
  load_panel_resources();
  return 1;
}

int loading_panels_ready() { return panel_resources_step(); }

// The loading screen's end frees the cards' resources, unless the match
// presentation has taken them over meanwhile (its manager runs): it frees
// them at its own end.
void loading_release_panels() {
  if (!g_panel_manager.state_pair) free_panel_resources();
}

// A match the front end is leaving for opens with its match-up card, any
// other loading screen with the formation of side 1.
int loading_first_hint() { return g_front_end.state == kFrontEndStartMatch ? 1 : 8; }

}  // namespace

// The entries point straight at the card functions rather than at set_panel_open, so the manager's
// mask and its exclusive pairs play no part in these calls.
void install_overlay_panel_services() {
  // Entry 12 stays empty: a handicap match's loading screen shows no card.
  g_panel_table[0] = PanelTableEntry{};
  g_panel_table[1] = panel_player_entry<1>();
  g_panel_table[2] = panel_player_entry<2>();
  g_panel_table[3] = panel_player_entry<3>();
  g_panel_table[4] = panel_player_entry<4>();
  g_panel_table[5] = panel_player_entry<5>();
  g_panel_table[6] = panel_player_entry<6>();
  g_panel_table[7] = panel_player_entry<7>();
  g_panel_table[8] = panel_player_entry<8>();
  g_panel_table[9] = panel_player_entry<9>();
  g_panel_table[10] = panel_player_entry<10>();
  g_panel_table[11] = panel_player_entry<11>();
  g_panel_table[12] = PanelTableEntry{};
  LoadingPanelServices& sv = g_loading_panel_services;
  sv.load_panels = loading_load_panels;
  sv.panels_ready = loading_panels_ready;
  sv.first_hint = loading_first_hint;
  sv.release_panels = loading_release_panels;
}

const PanelHandlers* panel_handlers(int panel) {
  // Panel 0 is in range and gives a row of null handlers, so callers must test the handler as well
  // as the row.
  return panel >= 0 && panel < kOverlayPanels ? &kHandlers[panel] : nullptr;
}

void init_panel_manager() {
  PanelManagerState& m = g_panel_manager;
  m.open_mask = 0;
  m.argument = 0;
  // The state pair is created once and reused by later calls. The mask above is cleared without
  // closing cards, so open ones must be closed beforehand.
  if (!m.state_pair) m.state_pair = create_state_pair(65536.0f, 0.0f);
  set_state_pair_layer(m.state_pair, 3);
}

void set_panel_argument(std::int32_t value) { g_panel_manager.argument = value; }

void request_panel(int panel, int open) {
  if (panel < 0 || panel >= kOverlayPanels) return;
  set_panel_open(panel, open);
}

// Asking for the state a panel already has returns early and leaves the argument waiting; any
// other call clears it, closing included. Opening 6 while 5 is open closes 5 first, and the mask
// goes from 0x20 to 0x40.
void set_panel_open(int panel, int open) {
  if (panel < 0 || panel >= kOverlayPanels) return;
  PanelManagerState& m = g_panel_manager;
  if ((open != 0) == is_open(panel)) return;
  if (open) {
    const int other = pair_of(panel);
    if (other && is_open(other)) close_one(other);
    const PanelHandlers* h = panel_handlers(panel);
    if (panel != 0 && h->open) {
      h->open(m.argument);
      // The bit is set even if the card could not be built; the line-up and match-up cards then
      // answer 1 at their next update and are closed.
      m.open_mask |= 1u << panel;
    }
  } else {
    close_one(panel);
  }
  m.argument = 0;
}

void update_open_panels() {
  for (int panel = 1; panel < kOverlayPanels; ++panel) {
    if (!is_open(panel)) continue;
    const PanelHandlers* h = panel_handlers(panel);
    if (!h->update) continue;
    // Openness is tested again because the update itself may have closed the panel, and a second
    // close would be wasted. Only an answer of exactly 1 ends a card.
    if (h->update() == 1 && is_open(panel)) close_one(panel);
  }
}

void close_all_panels() {
  for (int panel = 0; panel < kOverlayPanels; ++panel)
    if (is_open(panel)) close_one(panel);
  g_panel_manager.open_mask = 0;
}

int any_panel_open() { return g_panel_manager.open_mask != 0 ? 1 : 0; }
int panel_open(int panel) { return panel >= 0 && panel < kOverlayPanels && is_open(panel) ? 1 : 0; }

// Takes 80 off the panel time but leaves at least 1 of a positive one: 300 gives 220 and 50 gives
// 1. Zero and negative values pass through unchanged.
std::int32_t panel_hold_value(std::int32_t a) { return a > 80 ? a - 80 : a > 0 ? 1 : a; }

// ---------------------------------------------------------------- resources

FileId panel_layout_file_of_style(std::uint32_t style) {
  // The mask keeps the index inside the sixteen entries. Style 0 gives 0x10000 + 182, which is
  // 0x100B6.
  return static_cast<FileId>(0x10000 + kLayoutFiles[style & 15]);
}

void load_panel_resources() {
  select_hud_style();
  load_panel_resources_for(hud_style());
}

void load_panel_resources_for(std::uint32_t style) {
  // A set that exists is kept even when another style is asked for; changing the style means
  // freeing the set first.
  if (g_panel_resources) return;
  g_panel_resources = new PanelResourceSet{};
  g_panel_resources->style = style & 15;
  // The first step runs at once, so the preload is already under way when this returns.
  panel_resources_step();
}

int panel_texture_pack_key() {
  if (!g_panel_resources) return 0;
  const std::int32_t key = kTexturePackKeys[g_panel_resources->style & 15];
  // 0 is kept for the case without a resource set, so a zero table entry would fall back to 99.
  return key ? key : 99;
}

// Meant to be polled: step 0 starts the preload, step 1 waits for it and step 2 is ready. It
// answers 1 once ready, and 0 while loading or when there is no set.
int panel_resources_step() {
  PanelResourceSet* r = g_panel_resources;
  if (!r) return 0;
  switch (r->step) {
    case 0:
      r->texture_pack_key = panel_texture_pack_key();
      // Without the style's layout in the data set there is nothing to
      // load: the set is ready at once and the cards stay unbuilt.
      if (data_file_size(panel_layout_file_of_style(r->style)) == 0) {
        r->step = 2;
        return 1;
      }
      g_requests[0] = ResourceRequest{4, static_cast<std::int32_t>(panel_layout_file_of_style(r->style)), kPanelArea};
      g_requests[1] = ResourceRequest{0, kPanelFont, kPanelArea};
      g_requests[2] = ResourceRequest{3, kPanelBank, kPanelArea};
      r->requests = g_requests;
      r->request_count = kRequestRows;
      start_preload(r->requests, r->request_count);
      r->step = 1;
      return 0;
    case 1:
      // A file that cannot arrive leaves the queue idle: the cards then
      // find no layout and stay unbuilt.
      if (!preload_done(r->requests, r->request_count) && !loads_idle()) return 0;
      // Only rows of type 4 are layouts. Of the three requests that is the first, so it lands at
      // index 0, where build_card looks for it.
      r->layout_count = 0;
      for (int i = 0; i < r->request_count && r->layout_count < static_cast<int>(std::size(r->layouts)); ++i)
        if (r->requests[i].type == 4) r->layouts[r->layout_count++] = static_cast<FileId>(r->requests[i].id);
      ui_colour(1, r->colour);
      ensure_digit_set_1();
      r->step = 2;
      return 1;
    default:
      return 1;
  }
}

FileId panel_layout_key(int i) {
  const PanelResourceSet* r = g_panel_resources;
  // The count is filled in only when the preload step ends, so before that the answer is 0 for any
  // index.
  if (!r || i < 0 || i >= r->layout_count) return 0;
  return r->layouts[i];
}

void free_panel_resources() {
  PanelResourceSet* r = g_panel_resources;
  if (!r) return;
  // The requests are null when the style had no layout file and no preload was started.
  if (r->requests) free_preload(r->request_count, r->requests);
  delete r;
  g_panel_resources = nullptr;
}

void release_scene_panels() {
  close_all_panels();
  if (g_panel_manager.state_pair) free_state_pair(g_panel_manager.state_pair);
  // Clearing the pointer marks the manager as stopped, so the loading screen's end may free the
  // resources itself again.
  g_panel_manager.state_pair = nullptr;
  free_panel_resources();
}

void reset_overlay_panels() {
  // The open cards are closed before the assignments below, which overwrite their element pointers
  // without freeing anything.
  close_all_panels();
  if (g_panel_manager.state_pair) free_state_pair(g_panel_manager.state_pair);
  g_panel_manager = PanelManagerState{};
  free_panel_resources();
  g_matchup_card = OverlayCard{};
  g_lineup_card = LineUpCard{};
  g_formation_card = FormationCard{};
  g_weather_card = WeatherCard{};
  g_commentary_card = OverlayCard{};
  g_competition_card = OverlayCard{};
  g_handicap_card = HandicapCard{};
  g_group_table_card = GroupTableCard{};
  g_standings_card = StandingsCard{};
  reset_competition_answers();
}

// ---------------------------------------------------------------- scenes

namespace {

bool scenes_show_panels() {
  return in_match_sequence_mode() && g_sequence.sequence_kind <= 9;
}

int scene_id() {
  const SequenceState& s = g_sequence;
  // Past the end of the list the id is 0, which matches no scene in the switch of
  // open_scene_panels.
  return s.position < s.count ? s.list[s.position].id : 0;
}

// The panel time of the current scene in frames.
std::int32_t panel_frames() {
  const SequenceState& s = g_sequence;
  const int d = (s.flags & seqflag::kHalfWindow) ? 2 : 1;
  // Multiplied before the division to lose less in rounding. An extra of 5 at 60 frames a second
  // gives 300 frames, or 150 with the half-window flag.
  return static_cast<std::int32_t>(s.extra) * g_sim_rate.sim_fps / d;
}

void panel_with_time(int panel, int open, std::int32_t time) {
  // The argument has to be stored first, since set_panel_open uses it and then clears it.
  set_panel_argument(time);
  set_panel_open(panel, open);
}

}  // namespace

// One switch serves both opening and closing, so the sequence kind and flags must be the same for
// both calls, or a different panel would be closed from the one opened.
void open_scene_panels(int open) {
  if (!scenes_show_panels()) return;
  const SequenceState& s = g_sequence;
  const int kind = s.sequence_kind;
  const std::int32_t t = panel_frames(), h = t / 2;
  const bool short_list = (s.flags & seqflag::kSecondSet) != 0;
  const bool handicap = handicap_flag() == 1;
  switch (scene_id()) {
    case 1: panel_with_time(3, open, t); break;
    case 2:
      panel_with_time(5, open, t);
      // update_scene_panels swaps panel 5 for 6 half-way through this scene, so 6 has to be closed
      // as well. Kind 4 has no swap.
      if (!open && kind != 4) set_panel_open(6, 0);
      break;
    case 3:
      if (kind == 9) {
        panel_with_time(1, open, t);
      } else {
        // The first card gets half the time, because panel 2 follows it within the same scene and
        // is closed with it.
        panel_with_time(1, open, h);
        if (!open) set_panel_open(2, 0);
      }
      break;
    case 4:
    case 5:
      if (kind != 9) break;
      if (short_list) panel_with_time(3, open, h);
      else panel_with_time(2, open, t);
      break;
    case 6: case 7: case 8: case 9:
      if (kind == 9) break;
      set_panel_argument(t);
      if (handicap) {
        set_panel_open(11, open);
      } else if (short_list) {
        // Replaces the full time set above: with t = 300, kind 5 passes 150 and kind 4 keeps 300.
        if (kind >= 5) set_panel_argument(h);
        set_panel_open(3, open);
      }
      break;
    case 15: case 17: panel_with_time(5, open, t); break;
    case 16: case 18: panel_with_time(6, open, t); break;
    case 20: panel_with_time(4, open, t); break;
    default: break;
  }
}

void update_scene_panels() {
  if (!scenes_show_panels()) return;
  const SequenceState& s = g_sequence;
  const int id = scene_id();
  // Panel 2 waits until no panel is open, so it follows the scene's first card instead of covering
  // it.
  if (id == 3 && !any_panel_open()) set_panel_open(2, 1);
  if (id == 2 && s.sequence_kind != 4) {
    const std::int32_t half = (panel_frames() + 6) / 2;
    // Equality makes the swap happen on a single frame count: 300 panel frames give (300 + 6) / 2
    // = 153.
    if (static_cast<std::int32_t>(s.scene_frames) == half) {
      set_panel_open(5, 0);
      // Set after panel 5 is closed, because that close resets the argument to 0 and panel 6 would
      // open without its time.
      set_panel_argument(half);
      set_panel_open(6, 1);
    }
  }
}

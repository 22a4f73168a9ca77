// The team reselection that leads to the rematch (see reselection.h for the
// steps and the sides' states).
//
// Each side chooses on a grid of its own, operated by the first pad of the
// side; a side without a controller has its team chosen by the other side
// on its grid after that side has decided. The team under a side's cursor
// is that side's match team at every frame, so what the panel and the
// emblems show is always what would be played. Holding button 11 draws a
// random team each frame from a pool fixed at the press: the page under the
// cursor, or the grid tab's teams.
#include "presentation/result/reselection.h"

#include <algorithm>
#include <cstring>

#include "core/fade.h"
#include "core/random.h"
#include "filesys/load_queue.h"
#include "frontend/pad_bindings.h"
#include "frontend/unlocks.h"
#include "modes/emblem_sprites.h"
#include "modes/kit_clash.h"
#include "modes/team_kit_textures.h"
#include "modes/team_database.h"
#include "modes/team_records.h"
#include "modes/team_strength.h"
#include "presentation/hud_core.h"
#include "presentation/menu_list.h"
#include "presentation/pause/pause_menu.h"
#include "presentation/pause_control.h"
#include "presentation/result/result_flow.h"
#include "presentation/result/result_layout.h"
#include "presentation/result/result_screens.h"
#include "shell/console/pad_events.h"
#include "sound/match_sound.h"
#include "sound/sound.h"
#include "ui2d/fonts.h"
#include "ui2d/image_catalog.h"
#include "ui2d/layouts.h"
#include "ui2d/loading_screen.h"
#include "ui2d/team_grid.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"

// Null while the screen is closed. The first setup_reselection call creates the object and
// free_reselection deletes it. work() dereferences this pointer unchecked, so entry points that
// may run without the screen test it first.
ReselectionWork* g_reselection = nullptr;
ReselectionResources g_reselection_resources;

namespace {

constexpr SoundId kVariantSound = 0x82000001;
constexpr SoundId kDecidedSound = 0x84028400;
constexpr SoundId kCursorSound = 0x8400F802;
constexpr SoundId kNoSound = 0x84008401;
constexpr std::uint32_t kHelpText = 0x6C003A;
constexpr std::uint32_t kQuitText = 0xC0039;
constexpr int kVariantFadeFrames = 32;
constexpr float kGridX[2] = {-240.0f, 0.0f};
constexpr float kGridY = -100.0f;
constexpr float kGridDepth = 3275.0f;
constexpr float kPanelAt[4] = {-87.0f, -192.0f, 10.0f, 1.0f};
constexpr int kRandomButton = kEventFaceLeft;
// The emblem sprite slots of the two chosen teams and where they stand.
constexpr int kEmblemSlot[2] = {0, 1};
constexpr int kEmblemKind = 1;
constexpr std::int16_t kEmblemX[2] = {-150, 118};
constexpr std::int16_t kEmblemY = -200;
constexpr float kEmblemSize = 32.0f;
constexpr std::uint8_t kWhite[4] = {255, 255, 255, 255};
constexpr std::uint8_t kGrey[4] = {128, 128, 128, 255};
// Random draws per frame before the cursor stays where it is (a pool of
// locked or taken teams only).
constexpr int kRandomTries = 256;
// Frames a fade or the loading screen is waited for before going on.
constexpr std::uint16_t kWaitFrames = 600;
// First and last team ids, both inclusive, of the random pool for each grid tab. The third row
// spans the other two, and random_pick also uses it when the grid's region is not a tab.
constexpr int kTeamPool[3][2] = {{0, 63}, {64, 201}, {0, 201}};

// Results of team_grid_update as side_input reads them. Deselected and left are handled alike.
enum : int { kGridNothing = 0, kGridDeselected = 1, kGridDecided = 2, kGridLeft = 3 };

// One grid page: a run of ordinary teams followed by a run of hidden ones, both inclusive. A
// hidden run of 0 to -1 is empty, because the loop over it ends before its first pass.
struct PageRow {
  int page, first, last, hidden_first, hidden_last;
  std::uint32_t caption, image;
};
// The page numbers have gaps. A number without a row gives a page with no teams, caption or image.
constexpr PageRow kPages[] = {
    {0, 0, 19, 0, -1, 0x66007D, 20087},      {1, 20, 31, 59, 63, 0x66007E, 20086},
    {2, 32, 38, 0, -1, 0x66007F, 20083},     {3, 39, 50, 57, 58, 0x660080, 20084},
    {4, 51, 56, 0, -1, 0x660081, 20085},     {10, 64, 83, 0, -1, 0x660069, 20088},
    {11, 84, 103, 0, -1, 0x66006A, 20089},   {12, 104, 121, 0, -1, 0x66006B, 20090},
    {13, 122, 141, 0, -1, 0x66006C, 20091},  {14, 142, 159, 0, -1, 0x66006D, 20092},
    {15, 160, 179, 0, -1, 0x66006E, 20093},  {16, 180, 198, 0, -1, 0x660095, 20094},
    {17, 199, 201, 0, -1, 0x660096, 20095},  {23, 234, 234, 0, -1, 0x3B0011, 20238},
};
constexpr std::uint32_t kTabTexts[3] = {0x6C006E, 0x6C006F, 0x3B0011};

ReselectionWork& work() { return *g_reselection; }
int other(int side) { return side ^ 1; }

bool locked_hidden(int team) { return !team_unlocked_or_normal(team); }

void set_help(std::uint32_t text) { result_display_text(kResultPageSet, kPageHelpPart, text ? result_text(text) : ""); }

// The team id is kept in two places that must agree: ensure_pack reads g_match_teams, while
// finish_reselection compares the ids in g_match_settings.
void set_match_team(int side, int team) {
  g_match_teams.ids[side] = static_cast<TeamId>(team);
  g_match_settings.team_ids[side] = static_cast<std::uint16_t>(team);
}

void set_texts(TeamSelectGrid* g, bool active) {
  if (active) team_grid_set_texts(g, kGrey, kWhite);
  else team_grid_set_texts(g, kWhite, kGrey);
  team_grid_set_active(g, active ? 1 : 0);
}

// Gives the grid its pages and tab captions. Each TeamPage starts zeroed and the name copy stops
// one byte short, so a long caption is cut but still terminated.
void fill_grid(TeamSelectGrid* g) {
  for (int p = 0; p < kReselectionPages; ++p) {
    TeamPage page{};
    std::uint32_t caption = 0, image = 0;
    reselection_page_teams(p, page.teams, &caption, &image);
    std::strncpy(page.name, caption ? result_text(caption) : "", sizeof page.name - 1);
    page.icon = image ? static_cast<std::int32_t>(image) : -1;
    team_grid_set_page(g, p, &page);
  }
  for (int i = 0; i < 3; ++i) std::strncpy(g->tab_texts[i], result_text(kTabTexts[i]), kGridNameSize - 1);
}

// The side whose grid and team a side operates in its state.
int target_of(int side) { return work().state[side] == kSideOtherTeam ? other(side) : side; }

// The chosen team on the panel, and its name in the page's first line (the
// left and the right column), as the result screens show team names.
void show_panel_team(int side) {
  // The edited entry is one shared id in the grid, but each side has an edited team of its own.
  // The panel is therefore given no team for it, while the name is looked up under
  // kFirstEditedTeam plus the side.
  ReselectionWork& w = work();
  const std::uint16_t team = w.chosen[side];
  set_chart_team(w.panel, static_cast<TeamId>(team == kEditedTeamEntry ? kReselectionNone : team), side);
  const TeamId shown = team == kEditedTeamEntry ? static_cast<TeamId>(kFirstEditedTeam + side) : static_cast<TeamId>(team);
  const char* name = team == kReselectionNone ? "" : team_name(shown, 0, 0);
  result_display_text(kResultPageSet, page_grid_part(0, side ? kPageColumns - 1 : 0), name ? name : "");
}

// The team under the cursor of `target`'s grid becomes its chosen team.
void follow_cursor(int target) {
  // Runs each frame after the grid update and does its work only when the team has changed. With
  // no team under the cursor the match ids are left alone, so they keep the last real team.
  ReselectionWork& w = work();
  TeamSelectGrid* g = w.grid[target];
  int team = team_grid_current_team(g);
  // The active page is clamped because it is used as an index here.
  const TeamPage& page = g->pages[std::clamp(team_grid_active_page(g), 0, kGridPages - 1)];
  // A page counts as a single entry when its second slot is empty or its first is the random
  // entry. Such a page can be chosen from the page view, without opening its slots.
  const bool single = page.teams[1] == kGridEmptySlot || page.teams[0] == kGridRandomTeam;
  // On a page of several teams the cursor marks the page and not a team. What the grid reports is
  // kept as browsed, and the side has no choice until a slot is entered.
  if (!team_grid_in_slot_view(g) && !single) {
    w.browsed[target] = static_cast<std::uint16_t>(team);
    team = kReselectionNone;
  }
  if (team == w.chosen[target]) return;
  w.chosen[target] = static_cast<std::uint16_t>(team);
  if (team == kEditedTeamEntry) set_match_team(target, kFirstEditedTeam + target);
  else if (team != kReselectionNone) set_match_team(target, team);
  show_panel_team(target);
}

// Ends the choosing and returns the next step. With an edited team on either side that is 3, the
// fade that frees the edited teams' packs. Otherwise it is 4, straight to loading. The pad events
// suspended for step 3 are resumed when that fade ends.
int decided_result() {
  const ReselectionWork& w = work();
  set_help(0);
  report_result_display("reselection");
  if (w.chosen[0] == kEditedTeamEntry || w.chosen[1] == kEditedTeamEntry) {
    suspend_pad_events();
    return 3;
  }
  return 4;
}

void open_quit_question(int pad);

// A side's back: its own team again, or the quit question, or leaving.
int back_or_quit(int side) {
  ReselectionWork& w = work();
  // The side can go back to choosing only if its team is not a locked hidden one. Otherwise the
  // way back leads out: to the question in the variant, or straight to step 8.
  if (!locked_hidden(w.chosen[side])) {
    w.state[side] = kSideOwnTeam;
    set_texts(w.grid[side], true);
    return 2;
  }
  if (g_result_work.reselection_variant) {
    open_quit_question(w.pad[side]);
    return 2;
  }
  return 8;
}

// Handles one side for one frame and returns the next step for run_reselection: 2 stays here, 3 or
// 4 means both teams are decided, and 8 leaves the screen.
int side_input(int side) {
  ReselectionWork& w = work();
  const int state = w.state[side];
  if (state == kSideNoPad) return 2;
  // A side that has decided keeps its grid updated only to notice a back press. Its team no longer
  // follows the cursor.
  if (state == kSideWaiting) {
    const int r = team_grid_update(w.grid[side]);
    if (r == kGridDeselected || r == kGridLeft) return back_or_quit(side);
    return 2;
  }
  const int target = target_of(side);
  TeamSelectGrid* g = w.grid[target];
  const int r = team_grid_update(g);
  // The draw comes before follow_cursor, so the drawn team becomes the chosen one in the same
  // frame. A decision or a back press in that frame takes precedence over the draw.
  if (r == kGridNothing && w.random_request[side]) random_pick(side);
  follow_cursor(target);
  if (r == kGridDecided) {
    // Deciding has no effect on a locked hidden team or while the cursor is on a page of several
    // teams.
    if (locked_hidden(w.chosen[target]) || w.chosen[target] == kReselectionNone) return 2;
    set_texts(g, false);
    if (state == kSideOtherTeam) return decided_result();
    // With one controller, the first decision moves that side on to the other grid and the second
    // decision ends the choosing. With two, the first side to decide waits and the second one's
    // decision ends it.
    const int o = other(side);
    if (w.state[o] == kSideNoPad) {
      w.state[side] = kSideOtherTeam;
      set_texts(w.grid[o], true);
      return 2;
    }
    if (w.state[o] == kSideWaiting) {
      w.state[side] = kSideWaiting;
      return decided_result();
    }
    w.state[side] = kSideWaiting;
    return 2;
  }
  if (r == kGridDeselected || r == kGridLeft) {
    if (state == kSideOtherTeam) return back_or_quit(side);
    if (g_result_work.reselection_variant) {
      // In the variant the question opens only while the other side has not decided yet. If it
      // has, the press does nothing.
      if (w.state[other(side)] != kSideWaiting) open_quit_question(w.pad[side]);
      return 2;
    }
    return 8;
  }
  return 2;
}

// Touches a sprite only when the side's team differs from the one last shown. No team and the
// edited entry both hide the emblem.
void show_chosen_emblems() {
  ReselectionWork& w = work();
  if (!w.emblems_open) return;
  for (int side = 0; side < 2; ++side) {
    const std::uint16_t team = w.chosen[side];
    if (team == w.shown_emblem[side]) continue;
    w.shown_emblem[side] = team;
    if (team == kReselectionNone || team == kEditedTeamEntry) show_emblem_sprite(kEmblemSlot[side], 0);
    else set_emblem_sprite_team(kEmblemSlot[side], kEmblemKind, team, 1);
  }
}

// ---- the quit question ----

int on_quit_yes(int, int, int, int id) {
  ReselectionWork& w = work();
  SD_call(kDecidedSound);
  close_confirm_window(w.quit_question, id);
  for (auto& ids : w.button_ids)
    for (std::int32_t& h : ids) {
      if (h >= 0) remove_pad_event_handler(h);
      h = -1;
    }
  g_result_work.sub_step = 7;
  return 3;
}

// The sub step stays at 2, so the choosing goes on. The flag tells on_quit_exit not to leave.
int on_quit_no(int, int, int, int id) {
  ReselectionWork& w = work();
  w.quit_answer_no = 1;
  SD_call(kNoSound);
  close_confirm_window(w.quit_question, id);
  set_help(kHelpText);
  return 3;
}

// Frees the window and gives the menu back the pad slot saved when the question opened. Unless the
// answer was no, the next step is 8, whatever step the yes answer had set.
void on_quit_exit(int) {
  if (!g_reselection) return;
  ReselectionWork& w = work();
  if (!w.quit_answer_no) g_result_work.sub_step = 8;
  free_confirm_window(w.quit_question);
  g_menu_pad_slot = static_cast<std::uint8_t>(w.saved_pad_slot);
  w.quit_question = nullptr;
}

void open_quit_question(int pad) {
  ReselectionWork& w = work();
  // The question opens only during the choosing and never twice, so the saved pad slot cannot be
  // overwritten by the question's own.
  if (g_result_work.sub_step != 2 || w.quit_question) return;
  w.saved_pad_slot = static_cast<std::int8_t>(g_menu_pad_slot);
  // The question is operated by the pad of the side that asked for it.
  g_menu_pad_slot = static_cast<std::uint8_t>(pad);
  w.quit_answer_no = 0;
  w.quit_question = open_confirm_window(kQuitText, on_quit_yes, on_quit_no, on_quit_exit);
  set_help(0);
}

// ---- steps ----

int setup_reselection() {
  if (!g_reselection) g_reselection = new ReselectionWork{};
  ReselectionWork& w = work();
  // The grid's layout may never arrive (a damaged or missing file): after a
  // bounded wait the screen goes on without it.
  if (!find_layout_file(kReselectionGridLayout) && ++w.layout_wait < kWaitFrames) return 0;
  set_result_header(-1, 0);
  for (int side = 0; side < 2; ++side) {
    w.start_teams[side] = g_match_settings.team_ids[side];
    // Ids from kFirstEditedTeam up are shown in the grid as the single edited entry. start_teams
    // keeps the real id, so leaving can restore it.
    w.chosen[side] = w.start_teams[side] >= kFirstEditedTeam ? kEditedTeamEntry : w.start_teams[side];
    const int pad = first_pad_of_side(side);
    w.pad[side] = static_cast<std::int8_t>(pad);
    w.state[side] = pad < 0 ? kSideNoPad : kSideOwnTeam;
  }
  // A side without a controller borrows the other side's pad, since that pad will operate its
  // grid. This needs a second loop because both pads must be known first.
  for (int side = 0; side < 2; ++side)
    if (w.pad[side] < 0) w.pad[side] = static_cast<std::int8_t>(w.pad[other(side)] >= 0 ? w.pad[other(side)] : 0);
  // With no pad on either side, side 0 takes pad 0, so that someone can operate the screen.
  if (w.state[0] == kSideNoPad && w.state[1] == kSideNoPad) {
    w.state[0] = kSideOwnTeam;
    w.pad[0] = 0;
  }
  for (int side = 0; side < 2; ++side) {
    if (w.state[side] == kSideNoPad) continue;
    // Repeats while the button is held ask for another draw. The release makes the next press fix
    // a new pool.
    w.button_ids[side][0] = add_pad_event_handler(w.pad[side], kRandomButton, kEventRepeat, on_random_button);
    w.button_ids[side][1] = add_pad_event_handler(w.pad[side], kRandomButton, kEventReleased, on_random_button);
  }
  for (int side = 0; side < 2; ++side) {
    w.grid[side] = team_grid_create(0, w.pad[side], kGridX[side], kGridY, kGridDepth);
    if (w.grid[side]) {
      fill_grid(w.grid[side]);
      team_grid_set_cursor_shown(w.grid[side], 1, 0);
    }
  }
  open_emblem_list();
  w.emblems_open = 1;
  for (int side = 0; side < 2; ++side) {
    EmblemSlotSpec spec;
    spec.slot = static_cast<std::uint8_t>(kEmblemSlot[side]);
    spec.kind = kEmblemKind;
    spec.x = kEmblemX[side];
    spec.y = kEmblemY;
    spec.depth = static_cast<std::int32_t>(kPanelAt[2]);
    add_emblem_slot_sprite(spec);
    set_emblem_sprite_size(spec.slot, kEmblemSize, kEmblemSize);
    w.shown_emblem[side] = kReselectionNone;
  }
  // Only noted here. run_reselection plays it at the start of its next call.
  if (g_result_work.reselection_variant) w.pending_sound = kVariantSound;
  w.panel = create_team_chart();
  if (w.panel) {
    set_team_chart_depth(w.panel, kPanelAt[2]);
    move_team_chart(w.panel, kPanelAt);
    show_chart_side(w.panel, 0, 0);
    show_chart_side(w.panel, 1, 0);
  }
  for (int side = 0; side < 2; ++side) show_panel_team(side);
  // -1 marks a free slot. Zero would not do, because 0 is a valid team id.
  for (std::int32_t& t : w.texture_cache) t = -1;
  return 1;
}

// Step 1 puts each cursor on its side's chosen team and hands the grids to the sides that have a
// controller. A side without one keeps its grid inactive and its panel half hidden until the other
// side operates it.
void start_reselection() {
  ReselectionWork& w = work();
  for (int side = 0; side < 2; ++side) {
    TeamSelectGrid* g = w.grid[side];
    if (!g) continue;
    team_grid_set_all(g, 0);
    team_grid_move_cursor(g, 0, w.chosen[side]);
    set_texts(g, false);
    team_grid_set_mode(g, 1);
  }
  show_team_chart(w.panel, 1);
  for (int side = 0; side < 2; ++side) {
    if (w.state[side] == kSideNoPad) {
      show_chart_side(w.panel, side, 0);
      continue;
    }
    w.state[side] = kSideOwnTeam;
    set_texts(w.grid[side], true);
    show_chart_side(w.panel, side, 1);
    if (locked_hidden(w.chosen[side])) break;
  }
  set_page_form(-1);
  set_help(kHelpText);
  report_result_display("reselection");
}

int reselection_input() {
  int result = 2;
  // Once side 0 gives a step other than 2, side 1 is not read that frame, so it cannot overwrite
  // the result.
  for (int side = 0; side < 2 && result == 2; ++side) result = side_input(side);
  show_chosen_emblems();
  return result;
}

// The first call starts the fade and frees the edited teams' packs. Later calls repeat the request
// until it reports completion or 600 frames have passed. fade_step must be back at 0 at the end,
// because load_chosen_teams uses the same field for its own phases.
int leave_reselection_fade() {
  ReselectionWork& w = work();
  if (w.fade_step == 0) {
    request_screen_fade(kFadeKindIn, kVariantFadeFrames);
    free_team_texture_pack(kFirstEditedTeam);
    free_team_texture_pack(kFirstEditedTeam + 1);
    for (int side = 0; side < 2; ++side) team_grid_set_mode(w.grid[side], 0);
    w.fade_step = 1;
    w.wait_frames = 0;
    return 0;
  }
  if (!request_screen_fade(kFadeKindIn, kVariantFadeFrames) && ++w.wait_frames < kWaitFrames) return 0;
  w.fade_step = 0;
  w.wait_frames = 0;
  for (int side = 0; side < 2; ++side) team_grid_set_mode(w.grid[side], 1);
  resume_pad_events();
  return 4;
}

// Ensures a team's pack through the cache; false while a slot had to be
// freed first (the load is tried again next frame).
bool ensure_pack(int team) {
  ReselectionWork& w = work();
  // Ids outside the pack range have no pack to load and count as ready.
  if (team < 0 || team >= kTexturePackTeams) return true;
  const int chosen[2] = {g_match_teams.ids[0], g_match_teams.ids[1]};
  bool hit = false;
  const int slot = texture_cache_slot(w.texture_cache, team, chosen, &hit);
  if (slot < 0 || hit) return true;
  // The cache is full and this slot holds a team that is not in the match. Its pack is freed now,
  // and the next call finds the slot empty and loads into it.
  if (w.texture_cache[slot] >= 0) {
    free_team_texture_pack(static_cast<TeamId>(w.texture_cache[slot]));
    w.texture_cache[slot] = -1;
    return false;
  }
  load_team_texture_pack(static_cast<TeamId>(team), 0);
  w.texture_cache[slot] = team;
  return true;
}

// Works in two phases, each entered only when the loader is idle. The first queues the packs of
// both teams, and the second runs once they are in and prepares the team settings.
int load_chosen_teams() {
  ReselectionWork& w = work();
  if (!loads_idle()) return 0;
  if (w.fade_step == 0) {
    // Both calls are made before either result is tested, so a delay for one team does not hold up
    // the other's load. If both sides have the same team, the second call is a cache hit.
    const bool a = ensure_pack(g_match_teams.ids[0]);
    const bool b = ensure_pack(g_match_teams.ids[1]);
    if (!a || !b) return 0;
    w.fade_step = 1;
    return 0;
  }
  w.fade_step = 0;
  // Squads and kit choices are saved before resolve_kit_clash can change them, so going back from
  // the team settings can restore them as they were.
  std::memcpy(w.saved_squads, g_team_data.squads, sizeof w.saved_squads);
  for (int side = 0; side < 2; ++side) w.saved_kit_choice[side] = g_kit_choice.choice[side];
  suspend_pad_events();
  team_grid_set_mode(w.grid[0], 0);
  team_grid_set_mode(w.grid[1], 1);
  resolve_kit_clash();
  build_pad_bindings();
  for (int side = 0; side < 2; ++side) show_panel_team(side);
  return 1;
}

// Undoes the key bindings and the pad suspension that load_chosen_teams set up, so both ways out
// of the team settings must call it.
void leave_team_settings() {
  clear_pad_bindings();
  resume_pad_events();
}

void show_screen(int on) {
  ReselectionWork& w = work();
  for (TeamSelectGrid* g : w.grid) team_grid_set_visible(g, on);
  show_team_chart(w.panel, on);
  for (int side = 0; side < 2; ++side) {
    // Forgetting the shown team makes show_chosen_emblems set the sprite again when the choosing
    // next runs.
    w.shown_emblem[side] = kReselectionNone;
    if (!on) show_emblem_sprite(kEmblemSlot[side], 0);
  }
}

// The team settings of the chosen teams, opened as the result screens open
// them (over the stadium, the result music stopped), with the grids out of
// the way: 0 while they run, 2 when they are left (the screen has no way
// back of its own, so 1, back to the choosing, does not arise).
int run_team_settings_step() {
  ReselectionWork& w = work();
  switch (w.team_settings_step) {
    case 0:
      apply_match_teams();
      stop_result_music();
      g_result_work.music_on = 0;
      show_screen(0);
      // pad[0] is usable even when side 0 has no controller, because setup then gave it the other
      // side's pad.
      open_team_settings_from_pause(w.pad[0], 0, 0, -1);
      w.team_settings_step = 1;
      return 0;
    default:
      if (!team_settings_idle()) return 0;
      w.team_settings_step = 0;
      return 2;
  }
}

// Returns the code for what follows the screen. free_reselection comes last because the teams and
// the rematch flag are read from the work object it deletes.
int finish_reselection() {
  ReselectionWork& w = work();
  int code;
  if (w.rematch) {
    // The same teams play again through the quick restart, which keeps
    // what the match loaded. Other teams need their figures, kits and
    // stadium loaded afresh: the match is left and the match start runs
    // with them.
    const bool same = g_match_settings.team_ids[0] == w.start_teams[0] &&
                      g_match_settings.team_ids[1] == w.start_teams[1] && w.start_teams[0] < kFirstEditedTeam &&
                      w.start_teams[1] < kFirstEditedTeam;
    g_result_work.teams_reselected = 1;
    if (same) {
      code = kChainPlayAgain;
    } else {
      g_result_control.next_match_request = kNextMatchReselected;
      code = kChainLeave;
    }
  } else {
    // Leaving without a rematch undoes the ids that follow_cursor wrote while the cursor moved.
    for (int side = 0; side < 2; ++side) set_match_team(side, w.start_teams[side]);
    code = g_result_work.reselection_variant ? kChainLeave : kChainResultMenu;
  }
  clear_result_page();
  free_reselection();
  return code;
}

}  // namespace

// Fills a page's slots and returns the number of teams. Locked hidden teams are left out and later
// ones close up. Page 3 has teams 39 to 50 in slots 0 to 11; with only 58 of its hidden pair
// unlocked, 58 goes in slot 12 and the result is 13. Unused slots hold kReselectionNone.
int reselection_page_teams(int page, std::int32_t out[kReselectionPageSlots], std::uint32_t* caption,
                           std::uint32_t* image) {
  for (int s = 0; s < kReselectionPageSlots; ++s) out[s] = kReselectionNone;
  if (caption) *caption = 0;
  if (image) *image = 0;
  for (const PageRow& row : kPages) {
    if (row.page != page) continue;
    int n = 0;
    for (int t = row.first; t <= row.last && n < kReselectionPageSlots; ++t) out[n++] = t;
    for (int t = row.hidden_first; t <= row.hidden_last && n < kReselectionPageSlots; ++t)
      if (hidden_team_unlocked(t)) out[n++] = t;
    if (caption) *caption = row.caption;
    if (image) *image = row.image;
    return n;
  }
  return 0;
}

// Returns nonzero for teams outside the hidden range, whatever the unlocks say.
int team_unlocked_or_normal(int team) {
  if (team < kFirstHiddenTeam || team > kLastHiddenTeam) return 1;
  return hidden_team_unlocked(team);
}

int on_random_button(int pad, int, int kind, int) {
  if (!g_reselection) return 1;
  ReselectionWork& w = work();
  for (int side = 0; side < 2; ++side) {
    // A side without a controller is skipped although its borrowed pad may match, so a press
    // counts only for the side that really has the pad.
    if (w.pad[side] != pad || w.state[side] == kSideNoPad) continue;
    if (kind == kEventReleased) w.random_state[side] = kRandomStateNewPress;
    else w.random_request[side] = 1;
    break;
  }
  return 1;
}

// Moves the cursor of the grid this side operates to a random team. The pool is stored at the
// press because each draw moves the cursor, and a pool read from the cursor's place would shift
// with it.
void random_pick(int side) {
  if (!g_reselection) return;
  ReselectionWork& w = work();
  side &= 1;
  const int target = target_of(side);
  TeamSelectGrid* g = w.grid[target];
  if (!g) return;
  if (w.random_state[side] == kRandomStateNewPress) {
    w.pool_page[side] = -1;
    if (team_grid_in_slot_view(g)) {
      w.pool_page[side] = static_cast<std::int16_t>(team_grid_active_page(g));
    } else {
      const int tab = team_grid_region(g);
      const int pool = tab >= 0 && tab <= 2 ? tab : 2;
      w.pool_first[side] = static_cast<std::int16_t>(kTeamPool[pool][0]);
      w.pool_last[side] = static_cast<std::int16_t>(kTeamPool[pool][1]);
    }
    w.random_state[side] = 0;
  }
  int pool[kReselectionPageSlots] = {};
  int pool_size = 0;
  if (w.pool_page[side] >= 0) {
    const TeamPage& p = g->pages[w.pool_page[side]];
    for (int s = 0; s < kPageSlots; ++s)
      if (p.teams[s] != kGridEmptySlot) pool[pool_size++] = p.teams[s];
  }
  const int o = other(target);
  // When a side chooses for the other, o is that side itself in the state kSideOtherTeam, so its
  // own decided team is avoided as well.
  const bool other_decided = w.state[o] == kSideOtherTeam || w.state[o] == kSideWaiting;
  // Both ends of the range count: tab 1 gives 201 - 64 + 1 = 138 teams, and a draw of 0 stands for
  // team 64.
  const int count = w.pool_page[side] >= 0 ? pool_size : w.pool_last[side] - w.pool_first[side] + 1;
  if (count <= 0) return;
  for (int n = 0; n < kRandomTries; ++n) {
    const int draw = random_below(static_cast<std::uint32_t>(count));
    const int team = w.pool_page[side] >= 0 ? pool[draw] : w.pool_first[side] + draw;
    // The team the other side has decided on is drawn again, unless it is the only one in the
    // pool.
    if (other_decided && team == w.chosen[o] && count > 1) continue;
    // The id ranges include hidden teams, such as 57, which fill_grid leaves off the pages while
    // they are locked. Such draws are dropped here.
    if (!team_grid_has_team(g, team)) continue;
    team_grid_move_cursor(g, g->active, team);
    break;
  }
  w.pending_sound = kCursorSound;
}

// Looks for the team itself, then a free slot, then one whose team is not in the match, and
// returns -1 if there is none. A result without a hit may still be occupied, so the caller must
// free that pack before loading.
int texture_cache_slot(const std::int32_t cache[kTextureCacheSlots], int team, const int chosen[2], bool* hit) {
  if (hit) *hit = false;
  for (int i = 0; i < kTextureCacheSlots; ++i)
    if (cache[i] == team) {
      if (hit) *hit = true;
      return i;
    }
  for (int i = 0; i < kTextureCacheSlots; ++i)
    if (cache[i] < 0) return i;
  for (int i = 0; i < kTextureCacheSlots; ++i)
    if (cache[i] != chosen[0] && cache[i] != chosen[1]) return i;
  return -1;
}

// Releases what the screen opened or loaded, including the packs left in the cache. It does
// nothing when the screen is already closed.
void free_reselection() {
  if (!g_reselection) return;
  ReselectionWork& w = work();
  if (w.quit_question) {
    free_confirm_window(w.quit_question);
    w.quit_question = nullptr;
  }
  for (auto& ids : w.button_ids)
    for (std::int32_t& h : ids) {
      if (h >= 0) remove_pad_event_handler(h);
      h = -1;
    }
  for (TeamSelectGrid*& g : w.grid) {
    team_grid_release(g);
    g = nullptr;
  }
  free_team_chart(w.panel);
  w.panel = nullptr;
  if (w.emblems_open) close_emblem_list();
  for (std::int32_t& t : w.texture_cache) {
    if (t >= 0) free_team_texture_pack(static_cast<TeamId>(t));
    t = -1;
  }
  delete g_reselection;
  g_reselection = nullptr;
}

void load_reselection_resources() {
  ReselectionResources& r = g_reselection_resources;
  // A second run would find the resources in place and clear the flags, and then nothing would
  // free them.
  if (r.loaded) return;
  r = ReselectionResources{};
  r.loaded = 1;
  // Each flag is 1 only if the resource was absent and is loaded here. free_reselection_resources
  // frees by these flags and so leaves alone what others had loaded.
  r.font = font_loaded(kReselectionFont) ? 0 : 1;
  if (r.font) load_font_default(kReselectionFont);
  for (int i = 0; i < 2; ++i) {
    const FileId pack = language_key_file(kReselectionPackKeys[i]);
    r.packs[i] = find_texture_pack(pack) ? 0 : 1;
    if (r.packs[i]) load_texture_pack_default(pack);
  }
  for (int i = 0; i < 4; ++i) {
    r.layouts[i] = find_layout_file(kReselectionLayouts[i]) ? 0 : 1;
    if (r.layouts[i]) load_layout_file_default(kReselectionLayouts[i]);
  }
  r.catalogue = image_catalog_loaded(kReselectionCatalogue) ? 0 : 1;
  if (r.catalogue) load_image_catalog_default(kReselectionCatalogue);
}

void free_reselection_resources(int area) {
  ReselectionResources& r = g_reselection_resources;
  if (!r.loaded) return;
  if (r.font) free_font(kReselectionFont);
  for (int i = 0; i < 2; ++i)
    if (r.packs[i]) free_texture_pack(language_key_file(kReselectionPackKeys[i]));
  for (int i = 0; i < 4; ++i)
    if (r.layouts[i]) free_layout_file(kReselectionLayouts[i]);
  // A catalogue that cannot move (no such area, no room) is freed rather
  // than left in a block its area may reuse.
  if (r.catalogue && (!area || !move_image_catalog_to_area(kReselectionCatalogue, area)))
    free_image_catalog(kReselectionCatalogue);
  r = ReselectionResources{};
}

int reselection_available() {
  const std::uint32_t mode = g_match_settings.play_mode;
  return mode == kPlayModeSingleMatch || mode == kPlayModeShootout || mode == kPlayModeSpecial ? 1 : 0;
}

// The chain starts from the result menu in every play mode (the rematch is
// one of its entries), so the return point is the menu's first step; the
// match's own pad handlers rest while the result screens run.
void resume_reselection() {
  g_result_work.sub_step = 0;
  suspend_pad_events();
}

// Runs one step per frame and returns 0 until step 8 gives the code for what follows. The usual
// path is 0 set up, 1 start, 2 choose, 3 fade if a team is edited, 4 load, 5 team settings, 7 wait
// for the loading screen, 8 finish. An unlisted step leads to 8.
int run_reselection() {
  ResultWork& rw = g_result_work;
  // Variant 2 lasts only until the first call after setup, when the HUD is hidden and a fade
  // requested. It then becomes 1, so this happens once.
  if (rw.reselection_variant == 2 && rw.sub_step > 0) {
    hud_set_shown(0);
    request_screen_fade(kFadeKindIn, kVariantFadeFrames);
    rw.reselection_variant = 1;
  }
  if (g_reselection && g_reselection->pending_sound) {
    SD_call(g_reselection->pending_sound);
    g_reselection->pending_sound = 0;
  }
  int code = 0;
  switch (rw.sub_step) {
    case 0:
      if (setup_reselection()) rw.sub_step = 1;
      break;
    case 1:
      start_reselection();
      rw.sub_step = 2;
      break;
    case 2:
      // The input result is itself the number of the next step.
      rw.sub_step = static_cast<std::int16_t>(reselection_input());
      break;
    case 3:
      rw.sub_step = static_cast<std::int16_t>(leave_reselection_fade() ? 4 : 3);
      break;
    case 4:
      if (load_chosen_teams()) rw.sub_step = 5;
      break;
    case 5: {
      const int answer = run_team_settings_step();
      if (answer == 1) {
        std::memcpy(g_team_data.squads, work().saved_squads, sizeof work().saved_squads);
        for (int side = 0; side < 2; ++side) g_kit_choice.choice[side] = work().saved_kit_choice[side];
        leave_team_settings();
        rw.sub_step = 1;
      } else if (answer == 2) {
        leave_team_settings();
        // Set only here, once the team settings are left, so the other ways to step 8 count as
        // leaving without a rematch.
        work().rematch = 1;
        // Step 7 counts in the same field, so it is cleared to give that wait its full length.
        work().wait_frames = 0;
        rw.sub_step = 7;
      }
      break;
    }
    case 7:
      if (loading_screen_active() && ++work().wait_frames < kWaitFrames) break;
      rw.sub_step = 8;
      break;
    case 8:
      rw.sub_step = 0;
      code = finish_reselection();
      // Returns at once, because finish_reselection has deleted the work object.
      return code;
    default:
      rw.sub_step = 8;
      break;
  }
  if (g_reselection) {
    update_team_chart(g_reselection->panel);
    // Requests last one frame. One made during a step that does not read them is dropped, not kept
    // for the choosing.
    g_reselection->random_request[0] = g_reselection->random_request[1] = 0;
  }
  return code;
}

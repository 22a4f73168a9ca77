/*
 * Answers the display's questions about players, the ball, substitutions and the score banner.
 * Player questions take two steps: look_up_player or look_up_pad_player fills a global record, and
 * the matching readers then answer from it until the next look-up or reset. Most readers fall back
 * to 0 or to player slot 0 instead of failing. The banner works alike: select_banner_desc stores a
 * choice that banner_desc turns into a layout table.
 */
#include "presentation/hud_accessors.h"

#include <algorithm>

#include "frontend/side_select.h"
#include "graphics/characters/character_model.h"
#include "match/core/ball.h"
#include "match/core/controller_rows.h"
#include "match/core/match_player.h"
#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "match/motion/motion_player.h"
#include "modes/team_database.h"
#include "presentation/hud_score_banner.h"

MatchPlayerInfo g_looked_up_player;
PadPlayerRecord g_pad_player;

void reset_hud_accessors() {
  g_looked_up_player = MatchPlayerInfo{};
  g_pad_player = PadPlayerRecord{};
}

namespace {

constexpr int kLastFigure = 22;
constexpr std::uint8_t kNone = 255;
// The console screen's half sizes: the model's projected point runs -1..1.
constexpr float kHalfWidth = 256.0f;
constexpr float kHalfHeight = 224.0f;

// A null player pointer falls back to slot 0, so the readers built on this always have a record to
// read.
MatchPlayer& record_of(const MatchPlayerInfo& info) {
  return info.player ? *info.player : g_match_players.slots[0];
}

bool pad_record_valid() { return g_pad_player.info.id != -1 && g_pad_player.controller != -1; }

// Both indices are checked before the squad table is touched, so callers must handle null.
const SquadPlayer* squad_of(const MatchPlayer& p) {
  if (p.side > 1 || p.squad_slot >= kSquadSize) return nullptr;
  return &g_team_data.squads[p.side][p.squad_slot];
}

// The window of a side's substitution records: from its shown mark to the
// number made, at most capacity records; the output is zeroed first. An
// empty window without room.
struct SubWindow {
  const SubstitutionRequest* first = nullptr;
  const SubstitutionRequest* last = nullptr;
};
// With 5 made, 1 shown and capacity 3, the window is records 1, 2 and 3. Clamping the shown mark
// to the number made keeps first from passing last, which the callers' loops need because they
// stop on equality.
SubWindow sub_window(int side, int capacity, std::uint8_t* out) {
  if (!out || capacity <= 0) return {};
  std::fill(out, out + capacity, 0);
  const SubstitutionState& s = g_substitution_state;
  const int made = std::min<int>(s.subs_done[side & 1], kRequestEntries);
  const int first = std::min<int>(s.subs_shown[side & 1], made);
  const int last = std::min(made, first + capacity);
  const SubstitutionRequest* r = g_team_data.sheets[side & 1].requests;
  return {r + first, r + last};
}

}  // namespace

// Ids 0 to 22 are accepted. The unsigned comparison also turns away negative ids, since -1 becomes
// a huge number. On a bad id the output is still written, with id -1 and slot 0 as the player, so
// test the result or the id, not the pointer.
int match_player_info(int id, MatchPlayerInfo* out) {
  if (!out) return 0;
  if (static_cast<unsigned>(id) > static_cast<unsigned>(kLastFigure)) {
    *out = MatchPlayerInfo{-1, &g_match_players.slots[0], nullptr, nullptr};
    return 0;
  }
  out->id = id;
  out->player = &g_match_players.slots[id];
  out->motion = motion_player_of(*out->player);
  // The motion slot is tested against the model count before it is used as an index; without
  // motion there is no model either.
  out->model = out->motion && out->player->motion_slot < kPlayerModels ? charmodel_of(out->player->motion_slot) : nullptr;
  return 1;
}

int look_up_player(int id) { return match_player_info(id, &g_looked_up_player); }

int looked_up_player_active() {
  const MotionPlayer* m = g_looked_up_player.motion;
  return m && m->active == 1 ? 1 : 0;
}

void looked_up_player_position(float* x, float* y, float* z) {
  const MatchPlayer& p = record_of(g_looked_up_player);
  if (x) *x = p.x;
  if (y) *y = p.y;
  if (z) *z = p.z;
}

int looked_up_player_squad_slot() { return record_of(g_looked_up_player).squad_slot; }
int looked_up_player_team() { return record_of(g_looked_up_player).side; }
// Unlike the two readers above, a null player gives 0 here and not slot 0's value.
int looked_up_player_role() { return g_looked_up_player.player ? g_looked_up_player.player->role : 0; }

// Gives the share of stamina left, so 50 of 200 is 0.25. A maximum of 0 is caught before the
// division.
float looked_up_player_stamina() {
  const SquadPlayer* s = squad_of(record_of(g_looked_up_player));
  if (!s || s->max_stamina == 0) return 0.0f;
  return static_cast<float>(s->stamina) / static_cast<float>(s->max_stamina);
}

void player_screen_point(const MatchPlayerInfo* info, float* x, float* y) {
  float px = 0.0f, py = 0.0f;
  if (info && info->model) {
    px = info->model->screen_x * kHalfWidth;
    py = -info->model->screen_y * kHalfHeight;
    if (info->model->depth < 0.0f) {
      px = -px;
      py = -py;
    }
  }
  if (x) *x = px;
  if (y) *y = py;
}

// match_player_info writes into the record even when it fails, so the failure path resets the
// whole record and leaves no half-filled one behind.
int look_up_pad_player(int row) {
  PadPlayerRecord& r = g_pad_player;
  if (row >= 0 && row < kControllerRows &&
      match_player_info(g_controller_slots.rows[row].driven_player_id, &r.info)) {
    r.row = row;
    r.controller = g_controller_slots.rows[row].controller_index;
    return 1;
  }
  r = PadPlayerRecord{};
  return 0;
}

int pad_player_active() {
  if (!pad_record_valid()) return 0;
  const MotionPlayer* m = g_pad_player.info.motion;
  return m && m->active == 1 ? 1 : 0;
}

int pad_player_visible() {
  if (!pad_player_active()) return 0;
  const CharacterModel* model = g_pad_player.info.model;
  return model && model->visible == 1 ? 1 : 0;
}

int pad_player_controller() { return pad_record_valid() ? g_pad_player.controller : 0; }

// A controller below kAssistController gives its own number as the colour; the assist controller
// takes the row number instead, and anything above gives 0.
int pad_player_colour() {
  if (!pad_record_valid()) return 0;
  const int c = g_pad_player.controller;
  if (c < kAssistController) return c;
  return c == kAssistController ? g_pad_player.row : 0;
}

int pad_player_squad_slot() { return pad_record_valid() ? record_of(g_pad_player.info).squad_slot : 0; }
int pad_player_team() { return pad_record_valid() ? record_of(g_pad_player.info).side : 0; }

int pad_player_cautions() {
  if (!pad_record_valid()) return 0;
  const SquadPlayer* s = squad_of(record_of(g_pad_player.info));
  return s ? s->yellow_count : 0;
}

// Reads the row's present driven player, not the id stored at look-up, so it follows a switch made
// since then while the other pad readers keep the earlier player.
int pad_player_id() {
  if (!pad_record_valid()) return 0;
  return g_controller_slots.rows[g_pad_player.row].driven_player_id;
}

void pad_player_screen_point(float* x, float* y) { player_screen_point(&g_pad_player.info, x, y); }

int pad_row_marker_kind(int row) {
  return row >= 0 && row < kControllerRows ? g_controller_slots.rows[row].marker_kind : 0;
}

void ball_position(float* x, float* y, float* z) {
  const MatchBall& b = g_ball;
  if (x) *x = b.m.x;
  if (y) *y = b.m.y;
  if (z) *z = b.m.z;
}

int ball_active() { return g_ball.visible; }

// Any other kind returns 0 and leaves the output untouched, not even zeroed.
int substitution_list(int kind, int side, std::uint8_t* out, int capacity) {
  if (kind == 0) return substituted_on_list(side, capacity, out);
  if (kind == 1) return substituted_off_list(side, capacity, out);
  return 0;
}

// Entries are packed to the front and cannot outrun the capacity, as the window holds no more
// records than that. Use the returned count, because the zeros after it are only filler.
int substituted_off_list(int side, int capacity, std::uint8_t* out) {
  const SubWindow w = sub_window(side, capacity, out);
  int n = 0;
  for (const SubstitutionRequest* r = w.first; r != w.last; ++r)
    if (r->out_slot != kNone) out[n++] = r->out_slot;
  return n;
}

int substituted_on_list(int side, int capacity, std::uint8_t* out) {
  const SubWindow w = sub_window(side, capacity, out);
  int n = 0;
  for (const SubstitutionRequest* r = w.first; r != w.last; ++r) {
    if (r->in_slot == kNone) continue;
    bool taken_off = false;
    // A player who came on and went off again within the same window is left out. With records 3
    // off for 14 and 14 off for 16, only 16 is listed.
    for (const SubstitutionRequest* o = w.first; o != w.last && !taken_off; ++o) taken_off = o->out_slot == r->in_slot;
    if (!taken_off) out[n++] = r->in_slot;
  }
  return n;
}

// A side counts as the computer's only when its human bit is clear and no menu pad is assigned to
// it (255).
int side_is_computer(int side) {
  const int bit = side == 0 ? 1 : 2;
  const int s = side == 0 ? 0 : 1;
  return !(g_side_select.human_sides & bit) && g_side_menu_pad[s] == kNone ? 1 : 0;
}

const char* team_short_name(int team_id) { return team_name(static_cast<TeamId>(team_id), 1, 0); }

// ---------------------------------------------------------------- banner

namespace {

constexpr TextProviderRow kBannerRows[2][6] = {
    {{0, banner_left_units, 26}, {1, banner_left_tens, 27}, {2, banner_right_units, 29},
     {3, banner_right_tens, 30}, {4, banner_left_emblem, 32}, {5, banner_right_emblem, 33}},
    {{0, banner_left_units, 37}, {1, banner_left_tens, 38}, {2, banner_right_units, 34},
     {3, banner_right_tens, 35}, {4, banner_left_emblem, 40}, {5, banner_right_emblem, 41}},
};
constexpr NodeTextEntry kBannerTexts[2][2] = {
    {{0, banner_left_team_name, 8}, {1, banner_right_team_name, 9}},
    {{0, banner_left_team_name, 11}, {1, banner_right_team_name, 10}},
};
// Indexed by variant. The 6 and 2 after the table pointers match the bounds of kBannerRows and
// kBannerTexts and must change with them.
const HudLayoutDesc kBannerDescs[2] = {
    {4, 6, 2, kBannerRows[0], 6, kBannerTexts[0], 2, nullptr, 0, nullptr, 0},
    {5, 6, 2, kBannerRows[1], 6, kBannerTexts[1], 2, nullptr, 0, nullptr, 0},
};
constexpr int kLeftDigitSprite = 0;
constexpr int kRightDigitSprite = 2;

struct BannerSelection {
  int style = 0;
  int variant = 0;
  const HudLayoutDesc* current = nullptr;
};
BannerSelection g_banner_selection;

}  // namespace

// The masks keep style in 0 to 15 and variant in 0 to 1, so banner_desc can index its two tables
// without a check; a variant of 3 becomes 1.
void select_banner_desc(int style, int variant) {
  g_banner_selection.style = style & 15;
  g_banner_selection.variant = variant & 1;
}

// The table is picked afresh on each call, so a new selection shows at the next call. The pointer
// is to constant static data and is not the caller's to free.
const HudLayoutDesc* banner_desc() {
  g_banner_selection.current = &kBannerDescs[g_banner_selection.variant];
  return g_banner_selection.current;
}

int banner_left_digit_sprite() { return kLeftDigitSprite; }
int banner_right_digit_sprite() { return kRightDigitSprite; }

/*
 * Fills and tests the records that drive a goal celebration; the records themselves live in
 * g_match_state and are reached here through references. setup_scene_formation takes the scene
 * kind already stored in the event scene, copies that kind's preset into the scene group, derives
 * a bearing and range for each placed slot and last rolls the number of chasers. That roll rests
 * on the score tests, which see the match from the side of the player in
 * g_match_flow.restart_taker. The kind must therefore be set, and the goal counted, before the
 * formation is set up.
 */
#include "match/scenes/celebration_records.h"

#include <cmath>

#include "graphics/characters/motion_banks.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/match_shorthands.h"
#include "match/core/match_state.h"
#include "match/core/player_match_records.h"
#include "match/scenes/phase_handlers.h"

using match_shorthands::fps;

EventSceneState& g_event_scene = g_match_state.event_scene;
SceneFlags& g_scene_flags = g_match_state.scene_flags;
SceneGroup& g_scene_group = g_match_state.scene_group;
SceneGroup& g_scene_group_b = g_match_state.scene_group_b;
CelebrationMemory& g_celebration_memory = g_match_state.celebration_memory;

namespace {

constexpr int kSceneSeconds = 15;
constexpr int kSceneBankSlot = 5;
constexpr int kLateMinutes = 30;
// Last-touch kinds of the goal: a deflection always counts, two others on
// an even draw.
constexpr std::uint8_t kTouchDeflection = 21, kTouchRebound = 8, kTouchBlock = 15;

// One slot of a formation preset: offset (metres), parameters a and b,
// facing and phase.
struct SlotPreset {
  float x, z, a, b;
  // Facing counts 65536 to a full turn and is added to the scorer's facing when a partner motion
  // starts, so 32768 turns the partner the opposite way.
  std::uint16_t facing, phase;
};
struct FormationPreset {
  // Size goes to group_size and is independent of slots, the number of entries copied: kind 52 has
  // size 10 and no slots.
  std::uint8_t kind, mode, size, slots;
  SlotPreset slot[4];
};

// clang-format off
constexpr FormationPreset kPresets[] = {
  {0, 1, 1, 4, {{2.931f, -2.744f, 0, 28, 60984, 400}, {3.702f, -1.323f, 0, 24, 59164, 5833},
                {4.366f, 8.39f, 0, 52, 40960, 7916}, {1.2719f, -2.3653f, 0, 20, 0, 417}}},
  {1, 1, 1, 3, {{-3.5f, -2.0f, 0, 20, 9102, 0}, {-4.981f, 1.357f, 0, 20, 9102, 0}, {1.124f, 8.786f, 0, 32, 36408, 0}}},
  {2, 1, 1, 3, {{2.931f, -2.744f, 0, 28, 60984, 400}, {3.702f, -1.323f, 0, 24, 59164, 5833},
                {4.366f, 8.39f, 0, 52, 40960, 7916}}},
  {3, 1, 1, 3, {{2.466f, -1.233f, 0, 20, 60984, 0}, {5.34f, 2.614f, 0, 22, 51882, 0}, {0.0f, 8.29f, 0, 14, 32768, 0}}},
  {4, 1, 1, 3, {{4.184f, -5.372f, 0, 48, 58254, 0}, {-4.6f, -5.764f, 0, 28, 7281, 0}, {0.184f, 7.452f, 0, 40, 32768, 0}}},
  {5, 0, 0, 3, {{2.745f, -4.951f, 0, 24, 57344, 0}, {-5.329f, -4.607f, 0, 36, 7281, 0}, {0.084f, 5.027f, 0, 36, 32768, 0}}},
  {6, 1, 1, 1, {{1.2719f, -2.3653f, 0, 20, 0, 417}}},
  {7, 6, 2, 2, {{2.226f, 1.68f, 100, 16, 0, 0}, {-2.22f, 3.579f, 180, 22, 0, 0}}},
  {8, 6, 3, 3, {{-2.368f, 5.438f, 114, 26, 0, 0}, {1.751f, 5.61f, 138, 34, 0, 0}, {-1.11f, 5.136f, 188, 44, 0, 0}}},
  {9, 6, 3, 3, {{-1.229f, 5.801f, 80, 44, 0, 8888}, {0.934f, 3.952f, 140, 42, 0, 0}, {-0.591f, 3.996f, 176, 58, 0, 0}}},
  {10, 6, 3, 3, {{3.066f, -2.76f, 172, 40, 0, 8888}, {2.944f, -1.346f, 252, 44, 0, 0}, {3.211f, -2.476f, 396, 36, 0, 0}}},
  {11, 0, 1, 2, {{0.0f, 0.0f, 0, 70, 0, 0}, {-0.171f, 3.883f, 0, 30, 32768, 0}}},
  {39, 0, 1, 1, {{0.0f, 0.0f, 0, 0, 0, 0}}},
  {52, 0, 10, 0, {}},
  {53, 0, 1, 1, {{-2.939f, -4.781f, 0, 36, 5461, 0}}},
  {61, 0, 1, 1, {{0.565f, 9.142f, 136, 16, 32768, 0}}},
  {62, 0, 1, 1, {{0.064f, 5.512f, 0, 40, 0, 0}}},
  {67, 0, 1, 3, {{3.9f, -5.182f, 0, 38, 58254, 0}, {6.624f, 0.117f, 0, 32, 49152, 0}, {3.302f, 7.849f, 0, 56, 38229, 0}}},
  {68, 0, 3, 2, {{0.0f, 0.0f, 0, 8, 0, 0}, {1.663f, 10.306f, 0, 32, 32768, 0}}},
  {77, 0, 1, 1, {{-4.1f, 1.18f, 0, 40, 3640, 0}}},
  {79, 0, 0, 1, {{0.538f, -17.064f, 0, 180, 32768, 0}}},
  {101, 0, 1, 1, {{0.566f, -10.317f, 0, 48, 0, 0}}},
  {105, 0, 1, 1, {{-0.076f, -7.709f, 0, 40, 0, 0}}},
};
// clang-format on

const MatchPlayer* focus() {
  const std::uint8_t id = g_match_flow.restart_taker;
  return is_player_id(id) ? &g_match_players.slots[player_slot(id)] : nullptr;
}
// Without a valid restart taker the score tests are answered for team 0.
int focus_team() {
  const MatchPlayer* f = focus();
  return f ? f->team & 1 : 0;
}
// The division drops part minutes, so a test for more than 30 first holds at 31 full minutes.
int minutes_run() { return static_cast<int>(match_clock_elapsed() / static_cast<std::uint32_t>(fps() * 60)); }

}  // namespace

void clear_event_scene_state() { g_event_scene = EventSceneState{}; }
void clear_scene_group() { g_scene_group = SceneGroup{}; }
void clear_scene_group_b() { g_scene_group_b = SceneGroup{}; }
void reset_celebration_memory() { g_celebration_memory = CelebrationMemory{}; }

void reset_scene_flags() {
  g_scene_flags = SceneFlags{};
  g_scene_flags.scene_time_limit = static_cast<std::uint32_t>(kSceneSeconds * fps());
}

void set_scene_flag(int bit, int on) {
  // A shift by a negative count or by 32 and more is undefined, so such bits are ignored here and
  // read as 0 in scene_flag.
  if (bit < 0 || bit > 31) return;
  const std::uint32_t m = 1u << bit;
  g_scene_flags.flags = on ? (g_scene_flags.flags | m) : (g_scene_flags.flags & ~m);
}
int scene_flag(int bit) { return bit >= 0 && bit <= 31 && (g_scene_flags.flags >> bit) & 1u ? 1 : 0; }
void set_scene_cue(std::uint8_t cue) { g_event_scene.scene_cue = cue; }
std::uint8_t scene_cue() { return g_event_scene.scene_cue; }
void set_scene_mode(std::uint8_t mode) { g_event_scene.scene_mode = mode; }
std::uint8_t scene_mode() { return g_event_scene.scene_mode; }

int scene_bank_ready() {
  return g_event_scene.scene_bank == kNoSceneBank || motion_bank_loaded(kSceneBankSlot) ? 1 : 0;
}

void setup_scene_formation() {
  EventSceneState& s = g_event_scene;
  SceneGroup& g = g_scene_group;
  s.focus_player = g_match_flow.restart_taker;
  for (const FormationPreset& p : kPresets) {
    // A kind without a preset row matches nothing and keeps the mode, group size and slots already
    // in the records.
    if (p.kind != s.scene_kind) continue;
    s.scene_mode = p.mode;
    g.group_size = p.size;
    for (int i = 0; i < p.slots; ++i) {
      g.slot_offset_x[i] = p.slot[i].x;
      g.slot_offset_z[i] = p.slot[i].z;
      g.slot_param_a[i] = p.slot[i].a;
      g.slot_param_b[i] = p.slot[i].b;
      g.slot_facing[i] = p.slot[i].facing;
      if (i < 4) g.slot_phase[i] = p.slot[i].phase;
    }
    break;
  }
  // This replaces the id stored above; the score tests are unaffected, as they read restart_taker
  // directly.
  if (s.scene_kind == 68) s.focus_player = 0;
  g.valid_slots = kSceneGroupSlots;
  for (int i = 0; i < kSceneGroupSlots; ++i) {
    // A zero offset marks an unplaced slot. The result is a count, not an index limit: in a
    // cleared group kind 11 leaves slot 0 at zero and places slot 1, giving 1.
    if (g.slot_offset_x[i] == 0.0f && g.slot_offset_z[i] == 0.0f) {
      g.valid_slots = static_cast<std::uint8_t>(g.valid_slots - 1);
      continue;
    }
    // Metres become whole pitch units, cut toward zero: 2.931 and -2.744 give 293 and -274, and a
    // range of 401.
    const auto x = static_cast<std::int32_t>(100.0f * g.slot_offset_x[i]);
    const auto z = static_cast<std::int32_t>(100.0f * g.slot_offset_z[i]);
    // For a figure facing angle 0, an unmirrored offset (x, z) lands at (z, -x), so this bearing
    // is relative to the figure's facing.
    g.slot_bearing[i] = angle_to_point(0.0f, 0.0f, static_cast<float>(z), static_cast<float>(-x));
    g.slot_range[i] = static_cast<std::int32_t>(std::sqrt(static_cast<double>(x) * x + static_cast<double>(z) * z));
  }
  g.chaser_count = chaser_count_roll();
}

int focus_side_lead() {
  const int with = g_match_frame.period != 0 ? 1 : 0;
  const int own = focus_team();
  return team_score(own, with) - team_score(own ^ 1, with);
}

bool first_goal_of_match() { return team_score(0, 0) + team_score(1, 0) == 1; }

bool leading_by_one_late() {
  const int p = g_match_frame.period;
  // Period 0 never counts as late, and period 1 only after its thirtieth minute.
  return focus_side_lead() == 1 && (p >= 2 || (p == 1 && minutes_run() > kLateMinutes));
}

bool trailing_by_one_late() {
  const int p = g_match_frame.period;
  // Unlike the leading test, periods above 3 do not count here.
  return focus_side_lead() == -1 && ((p == 1 && minutes_run() > kLateMinutes) || p == 2 || p == 3);
}

bool scorer_stat_is_three() {
  const MatchPlayer* f = focus();
  if (!f) return false;
  const PlayerMatchRecord* r = match_record_of(*f);
  if (!r) return false;
  int goals = 0;
  for (const std::uint8_t g : r->goals) goals += g;
  // Exactly three: a fourth goal no longer passes.
  return goals == 3;
}

bool last_touch_roll() {
  const std::uint8_t t = g_match_flow.restart_detail;
  if (t == kTouchDeflection) return true;
  // The draw happens only for these two kinds, so other touches leave the random sequence
  // untouched.
  return (t == kTouchRebound || t == kTouchBlock) && match_random_below(2) == 1;
}

// Fixed answers come first and use no random draw. Otherwise the base gains 0 to 2: a late
// one-goal lead gives 5 to 7, a level score 3 to 5, and two goals behind usually 2 to 4.
std::uint8_t chaser_count_roll() {
  if (g_golden_goal.flag) return 9;
  if (trailing_by_one_late()) return 1;
  const int lead = focus_side_lead();
  if (lead < -2) return 1;
  int base = 2;
  // Tested before the general case, since a late lead of one would also match lead == 1 and get
  // the smaller base.
  if (leading_by_one_late()) base = 5;
  else if (lead == 0 || lead == 1 || scorer_stat_is_three()) base = 3;
  return static_cast<std::uint8_t>(base + match_random_below(3));
}

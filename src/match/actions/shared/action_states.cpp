#include "match/actions/shared/action_states.h"

#include <array>

#include "match/actions/shared/action_local.h"
#include "match/actions/kick/air_shot.h"
#include "match/actions/carry/ball_carry.h"
#include "match/actions/contest/ball_hunt.h"
#include "match/actions/contest/challenge_state.h"
#include "match/actions/contest/closing_down.h"
#include "match/actions/contest/contact_states.h"
#include "match/actions/contest/cover.h"
#include "match/actions/off_ball/easing_off.h"
#include "match/actions/off_ball/escort_run.h"
#include "match/actions/kick/first_time_kick.h"
#include "match/actions/kick/first_time_plays.h"
#include "match/actions/kick/first_time_shot.h"
#include "match/actions/kick/first_time_touch.h"
#include "match/actions/kick/gauge_kick.h"
#include "match/actions/contest/getting_up.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/carry/knock_on_run.h"
#include "match/actions/receive/meeting_state.h"
#include "match/actions/receive/pass_receiving.h"
#include "match/actions/kick/penalty_kick.h"
#include "match/actions/off_ball/positioning_services.h"
#include "match/actions/off_ball/post_guard.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/actions/receive/run_to_ball_decisions.h"
#include "match/actions/shared/second_family_services.h"
#include "match/actions/carry/skill_moves.h"
#include "match/actions/kick/volley_states.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_player.h"
#include "match/motion/motion_player.h"
#include "match/keeper/keeper_states.h"
#include "match/scenes/behaviour_handlers.h"

namespace {

// Motion 0, the plain stand of the action states.
constexpr MotionId kStandMotion = 0;

// One row of the table: the codes a handler serves.
struct HandlerRow {
  const char* name;
  ActionStateHandler handler;  // nullptr: not built yet
  std::array<std::int16_t, 3> codes;
};

// The handlers of the action states with one of their own, by code. Rows
// with a null handler are states not built yet.
constexpr HandlerRow kHandlerRows[] = {
    {"player_state_0_update", player_state_0_update, {0, -1, -1}},
    {"player_state_1_update", player_state_1_update, {1, -1, -1}},
    {"player_state_2_update", nullptr, {2, -1, -1}},
    {"player_state_3_update", nullptr, {3, -1, -1}},
    {"player_state_4_update", player_state_4_update, {4, 251, -1}},
    {"kick_state_handler", kick_state_handler, {5, 6, -1}},
    {"move_to_target_update", move_to_target_update, {7, -1, -1}},
    {"player_state_8_update", player_state_8_update, {8, -1, -1}},
    {"player_state_9_update", player_state_9_update, {9, -1, -1}},
    {"player_state_10_update", player_state_10_update, {10, 65, -1}},
    {"player_state_11_update", player_state_11_update, {11, -1, -1}},
    {"player_state_12_update", player_state_12_update, {12, -1, -1}},
    {"player_state_13_update", first_time_play_update, {13, 55, 68}},
    {"player_state_14_update", player_state_14_update, {14, -1, -1}},
    {"player_state_15_update", player_state_15_update, {15, 67, -1}},
    {"contact_reaction_update", contact_reaction_update, {16, -1, -1}},
    {"player_state_17_update", player_state_17_update, {17, -1, -1}},
    {"player_state_18_update", player_state_18_update, {18, -1, -1}},
    {"contact_fall_update", contact_fall_update, {20, -1, -1}},
    {"player_state_21_update", nullptr, {21, -1, -1}},
    {"player_state_22_update", player_state_22_update, {22, -1, -1}},
    {"player_state_23_update", player_state_23_update, {23, -1, -1}},
    {"player_state_24_update", player_state_24_update, {24, -1, -1}},
    {"player_state_26_update", player_state_26_update, {26, -1, -1}},
    {"player_state_27_update", player_state_27_update, {27, -1, -1}},
    {"player_state_29_update", player_state_29_update, {29, -1, -1}},
    {"player_state_30_update", player_state_30_update, {30, -1, -1}},
    {"player_state_31_update", player_state_31_update, {31, -1, -1}},
    {"player_state_32_update", player_state_32_update, {32, -1, -1}},
    {"player_state_33_update", player_state_33_update, {33, -1, -1}},
    {"player_state_34_update", player_state_34_update, {34, -1, -1}},
    {"player_state_36_update", nullptr, {36, 37, -1}},
    {"player_state_38_update", nullptr, {38, 39, 40}},
    {"player_state_41_update", player_state_41_update, {41, -1, -1}},
    {"player_state_42_update", player_state_42_update, {42, -1, -1}},
    {"player_state_43_update", nullptr, {43, -1, -1}},
    {"player_state_44_update", nullptr, {44, -1, -1}},
    {"player_state_45_update", nullptr, {45, -1, -1}},
    {"player_state_47_update", nullptr, {47, -1, -1}},
    {"player_state_48_update", nullptr, {48, -1, -1}},
    {"player_state_49_update", nullptr, {49, -1, -1}},
    {"player_state_53_update", nullptr, {53, -1, -1}},
    {"player_state_54_update", player_state_54_update, {54, -1, -1}},
    {"player_state_64_update", player_state_64_update, {64, -1, -1}},
    {"player_state_66_update", player_state_66_update, {66, -1, -1}},
    {"player_state_69_update", player_state_69_update, {69, -1, -1}},
    {"player_state_76_update", nullptr, {76, -1, -1}},
    {"player_state_82_update", nullptr, {82, -1, -1}},
    {"player_state_83_update", nullptr, {83, -1, -1}},
    {"player_state_84_update", nullptr, {84, -1, -1}},
    {"walk_to_restart_state", nullptr, {224, -1, -1}},
    {"walk_to_restart_positions", nullptr, {253, -1, -1}},
    {"player_state_255_update", nullptr, {255, -1, -1}},
};

constexpr const char* kBehaviourSlotNames[kPlayerBehaviourSlots] = {
    "behaviour slot 0", "behaviour slot 1", "behaviour slot 2",  "behaviour slot 3",  "behaviour slot 4",
    "behaviour slot 5", "behaviour slot 6", "behaviour slot 7",  "behaviour slot 8",  "behaviour slot 9",
    "behaviour slot 10", "behaviour slot 11", "behaviour slot 12", "behaviour slot 13"};

// A scene state runs the handler the match set-up put in its slot; an empty
// slot stands the figure, except the slot of state 75, which never holds one.
void run_behaviour_slot(MatchPlayer* player) {
  const int slot = player_behaviour_slot(player->action_state);
  if (slot < 0) return;
  if (PlayerBehaviourHandler h = g_player_behaviour_handlers.slot[slot]) {
    h(player);
    return;
  }
  if (player->action_state != 75) stand_in_place_update(player);
}

struct Table {
  std::array<ActionStateEntry, 256> entry{};
  std::array<bool, 256> built{};
};

Table build_table() {
  Table t;
  for (int code = 0; code < 256; ++code)
    t.entry[code] = {ActionStateRoute::kSpecialDispatch, "special_state_dispatch", special_state_dispatch};
  for (const HandlerRow& row : kHandlerRows) {
    for (std::int16_t code : row.codes) {
      if (code < 0) continue;
      ActionStateHandler stand_in = (code >= 2 && code <= 6) || code == 9 ? ball_touch_stand_in_update : stand_in_place_update;
      t.entry[code] = {ActionStateRoute::kOwnHandler, row.name, row.handler ? row.handler : stand_in};
      t.built[code] = row.handler != nullptr;
    }
  }
  for (int slot = 0; slot < kPlayerBehaviourSlots; ++slot)
    t.entry[kPlayerBehaviourStates[slot]] = {ActionStateRoute::kBehaviourSlot, kBehaviourSlotNames[slot],
                                             run_behaviour_slot};
  return t;
}

const Table& table() {
  static const Table t = build_table();
  return t;
}

}  // namespace

const ActionStateEntry& action_state_entry(std::uint8_t code) { return table().entry[code]; }

bool action_state_built(std::uint8_t code) { return table().built[code]; }

void run_action_state(MatchPlayer* player) { table().entry[player->action_state].handler(player); }

void ball_touch_stand_in_update(MatchPlayer* player) {
  if (g_ball_play.ball_owner == player->id || g_ball_play.ball_controller == player->id) {
    start_ball_carry(player, 1);
    return;
  }
  action_local::enter_state(player, 24, 0);
}

void stand_in_place_update(MatchPlayer* player) {
  player->speed = 0;
  player->move_speed = 0;
  MotionPlayer* mp = motion_player_of(*player);
  // A running loop is replaced by the stand; any other motion (a stand, a
  // wait, a motion some other code chose) is left to play.
  if (mp && is_locomotion_motion(mp->motion_id)) set_motion(mp, kStandMotion, 0);
}

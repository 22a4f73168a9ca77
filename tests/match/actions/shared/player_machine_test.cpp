// The per-player action-state machine: the order of one all-figures frame,
// inactive figures, the ten timers, the control-code table and the
// action-state dispatch table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "frontend/controller_config.h"
#include "match/actions/off_ball/injured_states.h"
#include "match/actions/shared/action_states.h"
#include "match/actions/shared/all_players.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_frame.h"
#include "match/actions/shared/second_family_services.h"
#include "match/core/match_player.h"
#include "match/keeper/keeper_states.h"
#include "match/setpieces/restarts.h"
#include "match/harness/match_harness.h"
#include "match/harness/scenario.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/scenes/behaviour_handlers.h"

namespace {

class PlayerMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::reset_scenario();
    g_controller_slots = ControllerSlotTable{};
  }
  static ControllerSlot& row(int r) { return g_controller_slots.rows[r]; }
};

// --- one frame ---------------------------------------------------------

TEST_F(PlayerMachine, OneFrameCallsItsStepsInOrder) {
  kvtest::CallLog log;
  // The ranking by distance to the ball runs before the frame's geometry:
  // it orders by the distances of the frame before.
  g_match_players.slots[11].ball_dist_sq = 0;
  g_ball_distance_ranking = BallDistanceRanking{};
  update_all_players();
  EXPECT_EQ(g_ball_distance_ranking.ids[0][0], 11);
  EXPECT_NE(g_match_players.slots[11].ball_dist_sq, 0);
  const int start = log.find("update_all_players");
  const int keeper1 = log.find("player_cpu_step", start);
  const int keeper12 = log.find("player_cpu_step", keeper1 + 1);
  ASSERT_GE(start, 0);
  EXPECT_GT(keeper1, start);
  EXPECT_GT(keeper12, keeper1);
  EXPECT_EQ(log.count("player_cpu_step"), 2);  // the two keepers, nobody else
}

// The figures move by their speed after every handler has run: a handler
// that stops a figure stops him in the same frame.
TEST_F(PlayerMachine, FiguresMoveAfterTheirHandlers) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 5, .x = 100.0f, .z = 0.0f, .speed = 4096,
                                                   .motion = 0, .action_state = 43});
  update_all_players();
  EXPECT_EQ(p.speed, 0);
  EXPECT_FLOAT_EQ(p.x, 100.0f);
}

// The move step runs for every slot, but the move itself does nothing for a
// figure whose motion player is inactive: he keeps his place and speed.
TEST_F(PlayerMachine, InactiveFiguresGetNoUpdate) {
  MatchPlayer& p = kvtest::place_scenario_player({.id = 7, .x = 0.0f, .z = 0.0f, .speed = 2560,
                                                   .motion = 0, .action_state = 19});
  motion_player_of(p)->active = 0;
  p.wait_timer = 5;
  p.chase_timer = 3;
  const float frame = motion_player_of(p)->frame;
  update_all_players();
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.speed, 2560);                     // no handler stopped him
  EXPECT_EQ(p.wait_timer, 5);                   // no timer tick
  EXPECT_EQ(p.chase_timer, 3);
  EXPECT_EQ(motion_player_of(p)->frame, frame);  // no motion advance
}

// --- timers ------------------------------------------------------------

TEST_F(PlayerMachine, TenTimersTickInOrderAndStopAtZero) {
  MatchPlayer& p = g_match_players.slots[6];
  // The timer table's order: wait, approach, contact, walk-turn, stride,
  // motion-hold, ball claim, chase, command-hold, kick latch.
  std::uint8_t* expected[kPlayerTimerCount] = {&p.wait_timer,       &p.busy_frames,       &p.contact_timer,
                                               &p.walk_turn_timer,  &p.locomotion_timer,  &p.first_touch_timer,
                                               &p.ball_claim,       &p.chase_timer,       &p.second_touch_timer,
                                               &p.kick_latch_timer};
  std::set<std::uint8_t*> distinct;
  for (int i = 0; i < kPlayerTimerCount; ++i) {
    EXPECT_EQ(player_timer(&p, i), expected[i]) << i;
    distinct.insert(player_timer(&p, i));
    *player_timer(&p, i) = static_cast<std::uint8_t>(i % 3);  // 0, 1, 2, 0, ...
  }
  EXPECT_EQ(distinct.size(), 10u);
  p.action_state = 19;
  update_player_action(&p);
  update_player_action(&p);
  for (int i = 0; i < kPlayerTimerCount; ++i) EXPECT_EQ(*player_timer(&p, i), 0) << i;  // never below 0
}

// --- control codes -------------------------------------------------------

TEST_F(PlayerMachine, KeepersAlwaysTakeTheKeeperStep) {
  MatchPlayer& k = g_match_players.slots[1];
  EXPECT_EQ(player_control_code(&k), kControlKeeperStep);
  EXPECT_EQ(k.controller_index, kNoControllerIndex);

  row(0) = {.controller_index = 3, .team_index = 0, .driven_player_id = 1};
  EXPECT_EQ(player_control_code(&k), kControlKeeperStep);
  EXPECT_EQ(k.controller_index, 3);
  EXPECT_EQ(k.control_kind, kControlPad);

  row(0).controller_index = 9;  // no physical controller
  EXPECT_EQ(player_control_code(&k), kControlKeeperStep);
  EXPECT_EQ(k.control_kind, kControlComputerMate);

  // A keeper with the ball is made a computer player unless his kind is 1.
  row(0) = ControllerSlot{};
  g_ball_play.ball_owner = 1;
  k.control_kind = kControlPad;
  player_control_code(&k);
  EXPECT_EQ(k.control_kind, kControlComputerMate);
  k.control_kind = kControlComputerTeam;
  player_control_code(&k);
  EXPECT_EQ(k.control_kind, kControlComputerTeam);
}

TEST_F(PlayerMachine, ControllerRowsDriveTheirPlayer) {
  MatchPlayer& p = g_match_players.slots[8];
  row(2) = {.controller_index = 4, .team_index = 0, .driven_player_id = 8};
  EXPECT_EQ(player_control_code(&p), 5);
  EXPECT_EQ(p.controller_index, 4);

  // An assisting row (controller 8) gives 9: the computer path, which
  // marks him as a computer player.
  row(2).controller_index = kAssistController;
  EXPECT_EQ(player_control_code(&p), kControlThinkMarked);
  EXPECT_EQ(p.controller_index, kAssistController);
  p.control_kind = kControlPad;
  update_player_action(&p);
  EXPECT_EQ(p.control_kind, kControlComputerMate);

  // A row not in use names him but drives nobody.
  row(2).controller_index = kNoController;
  EXPECT_EQ(player_control_code(&p), kControlHeld);
  EXPECT_EQ(p.controller_index, kNoControllerIndex);
}

TEST_F(PlayerMachine, RestartSituationsPickUpOnlyPadPlayers) {
  MatchPlayer& p = g_match_players.slots[8];
  row(2) = {.controller_index = 4, .team_index = 0, .driven_player_id = 8};
  for (std::uint8_t s : {2, 3, 4, 9, 28}) {
    set_game_state(1, s);
    p.control_kind = kControlComputerMate;
    EXPECT_EQ(player_control_code(&p), kControlHeld) << int(s);
    p.control_kind = kControlPad;
    EXPECT_EQ(player_control_code(&p), 5) << int(s);
  }
  set_game_state(1, kSituationGoal);  // no row scan at all
  p.control_kind = kControlPad;
  EXPECT_EQ(player_control_code(&p), kControlHeld);
  set_game_state(1, kSituationOpenPlay);
  g_ball_play.keeper_ball_flag = 1;  // nor while the keeper has the ball
  EXPECT_EQ(player_control_code(&p), kControlHeld);
}

TEST_F(PlayerMachine, ComputerPlayersThinkWhenActive) {
  MatchPlayer& p = g_match_players.slots[9];
  EXPECT_EQ(player_control_code(&p), kControlHeld);  // not active, not near the ball, not due
  g_active_player_pair[0].active = 9;
  EXPECT_EQ(player_control_code(&p), kControlThink);
  row(0) = {.controller_index = 0, .team_index = 0, .driven_player_id = 4};  // his team has a live row
  EXPECT_EQ(player_control_code(&p), kControlThinkMarked);
  p.control_kind = kControlComputerTeam;
  EXPECT_EQ(player_control_code(&p), kControlThink);
  p.control_kind = kControlComputerMate;
  row(1) = {.controller_index = 1, .team_index = 0, .disabled = 1};  // a disabled row of his team
  EXPECT_EQ(player_control_code(&p), kControlThink);
  row(1) = ControllerSlot{};
  p.action_state = 46;
  EXPECT_EQ(player_control_code(&p), kControlHeld);
  p.action_state = 0;
  set_game_state(1, kSituationGoal);
  EXPECT_EQ(player_control_code(&p), kControlHeld);
}

TEST_F(PlayerMachine, HeldCommandsAndThePromptRule) {
  MatchPlayer& p = g_match_players.slots[10];
  p.action_state = 19;
  p.held_command_bits = 0x4020;
  update_player_action(&p);  // code 11: the held commands come back
  EXPECT_EQ(p.command_bits, 0x4020u);

  g_player_frame.input_prompt_step = 1;
  g_restart_wait.situation_frames = 40;
  update_player_action(&p);
  EXPECT_EQ(p.command_bits, 0x20u);  // cut to the directions
  EXPECT_EQ(g_restart_wait.situation_frames, 0);
}

TEST_F(PlayerMachine, DrillHookDecidesTheCode) {
  g_match_settings.play_mode = 5;
  g_match_settings.drill_kind = 1;
  static int asked = 0;
  asked = 0;
  g_drill_control_hooks.control_code = [](std::uint32_t, MatchPlayer*) {
    ++asked;
    return static_cast<int>(kControlDrillHook);
  };
  g_drill_control_hooks.control = [](std::uint32_t ctx, MatchPlayer* p) { p->command_bits = ctx; };
  g_drill_control_hooks.control_context = 0x40;
  MatchPlayer& p = g_match_players.slots[3];
  p.action_state = 19;
  update_player_action(&p);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(p.command_bits, 0x40u);
  EXPECT_EQ(p.held_command_bits, 0x40u);
  EXPECT_EQ(g_match_pads.current_direction, 0x40u);
}

TEST_F(PlayerMachine, LastReceiversKeepOnlyPlayerIds) {
  MatchPlayer& a = g_match_players.slots[4];
  MatchPlayer& b = g_match_players.slots[15];
  a.receiver = 9;
  b.receiver = 0;
  b.last_receiver = 13;
  keep_last_receivers();
  EXPECT_EQ(a.last_receiver, 9);
  EXPECT_EQ(b.last_receiver, 13);
  b.receiver = 255;
  keep_last_receivers();
  EXPECT_EQ(b.last_receiver, 13);
}

// --- dispatch ---------------------------------------------------------

TEST(ActionStateTable, EveryCodeReachesExactlyOneHandler) {
  // The codes with a handler of their own, by handler.
  const std::pair<const char*, std::vector<int>> own[] = {
      {"player_state_4_update", {4, 251}},  {"kick_state_handler", {5, 6}},
      {"player_state_10_update", {10, 65}}, {"player_state_13_update", {13, 55, 68}},
      {"player_state_15_update", {15, 67}}, {"player_state_36_update", {36, 37}},
      {"player_state_38_update", {38, 39, 40}}, {"player_state_24_update", {24}},
      {"walk_to_restart_state", {224}},     {"walk_to_restart_positions", {253}},
      {"drill_parked_state", {255}},        {"player_state_0_update", {0}},
      {"player_state_2_update", {2}},
      {"kick_off_state", {43}},             {"throw_in_state", {44}},
  };
  for (const auto& [name, codes] : own)
    for (int c : codes) {
      EXPECT_EQ(action_state_entry(static_cast<std::uint8_t>(c)).route, ActionStateRoute::kOwnHandler) << c;
      EXPECT_STREQ(action_state_entry(static_cast<std::uint8_t>(c)).handler_name, name) << c;
    }
  for (int slot = 0; slot < kPlayerBehaviourSlots; ++slot) {
    const ActionStateEntry& e = action_state_entry(kPlayerBehaviourStates[slot]);
    EXPECT_EQ(e.route, ActionStateRoute::kBehaviourSlot);
    EXPECT_EQ(std::string(e.handler_name), "behaviour slot " + std::to_string(slot));
  }
  for (int c : {19, 25, 28, 35, 52, 56, 63, 79, 80, 85, 129, 159, 223, 227, 250, 252, 254})
    EXPECT_EQ(action_state_entry(static_cast<std::uint8_t>(c)).route, ActionStateRoute::kSpecialDispatch) << c;
  int own_codes = 0, slots = 0, special = 0;
  for (int c = 0; c < 256; ++c) {
    const ActionStateEntry& e = action_state_entry(static_cast<std::uint8_t>(c));
    ASSERT_NE(e.handler, nullptr) << c;
    own_codes += e.route == ActionStateRoute::kOwnHandler;
    slots += e.route == ActionStateRoute::kBehaviourSlot;
    special += e.route == ActionStateRoute::kSpecialDispatch;
  }
  EXPECT_EQ(own_codes, 62);
  EXPECT_EQ(slots, 14);
  EXPECT_EQ(special, 256 - 62 - 14);
}

// The table printed whole, one row a line, and the built handlers counted by
// family: a handler built or taken away shows here.
TEST(ActionStateTable, PrintsEveryRowAndPinsTheBuiltHandlersByFamily) {
  std::map<std::string, std::pair<int, int>> by_family;  // built, rows
  for (int c = 0; c < 256; ++c) {
    const ActionStateEntry& e = action_state_entry(static_cast<std::uint8_t>(c));
    ASSERT_EQ(e.code, c);
    EXPECT_EQ(e.name == nullptr, e.family == ActionFamily::kNone) << c;
    EXPECT_EQ(e.route == ActionStateRoute::kSpecialDispatch,
              e.family == ActionFamily::kNone || e.family == ActionFamily::kKeeper)
        << c;
    auto& [built, rows] = by_family[action_family_name(e.family)];
    built += e.built;
    ++rows;
    if (e.name)
      std::printf("%3d %-26s %-9s %-28s %s  %s\n", c, e.name, action_family_name(e.family), e.handler_name,
                  e.built ? "built" : "-----", e.meaning);
  }
  const std::map<std::string, std::pair<int, int>> pinned = {
      {"none", {0, 149}},  {"carry", {6, 6}},     {"kick", {25, 25}},      {"receive", {4, 4}},  {"contest", {8, 8}},
      {"off_ball", {4, 4}}, {"keeper", {28, 31}}, {"setpieces", {12, 12}}, {"scenes", {7, 17}},
  };
  EXPECT_EQ(by_family, pinned);
}

TEST(ActionStateTable, CodeNamesAreTheRowNames) {
  EXPECT_STREQ(action_state_entry(kActRunToBall).name, "kActRunToBall");
  EXPECT_STREQ(action_state_entry(kActKeeperComeOut).name, "kActKeeperComeOut");
  EXPECT_STREQ(action_state_entry(kActLinedUp).name, "kActLinedUp");
  EXPECT_EQ(action_state_entry(kActKeeperPosition).handler, &keeper_state_130_update);
  EXPECT_TRUE(action_state_built(kActKeeperKickOut));
  EXPECT_TRUE(action_state_built(kActPlayerDown));  // a scene slot filled from the start
  EXPECT_EQ(action_state_entry(kActStandOff).handler, &player_state_84_update);
  EXPECT_TRUE(action_state_built(kActKeeperDiveLow));
  EXPECT_TRUE(action_state_built(kActKeeperBodySave));
  EXPECT_FALSE(action_state_built(kActKeeper139));
}

class ActionStateDispatch : public PlayerMachine {};

TEST_F(ActionStateDispatch, StatesNotBuiltStandTheFigure) {
  // A scene state whose behaviour slot the match set-up has not filled.
  const PlayerBehaviourHandlers filled = g_player_behaviour_handlers;
  g_player_behaviour_handlers = PlayerBehaviourHandlers{};
  {
    constexpr std::uint8_t code = kActStoppage;
    MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .speed = 5000, .motion = 20, .action_state = code});
    p.move_speed = 3000;
    EXPECT_FALSE(action_state_built(code));
    run_action_state(&p);
    EXPECT_EQ(p.speed, 0);
    EXPECT_EQ(p.move_speed, 0);
    EXPECT_EQ(motion_player_of(p)->motion_id, 0);  // the running loop gave way to the stand
    EXPECT_EQ(p.action_state, code);
  }
  g_player_behaviour_handlers = filled;
}

TEST_F(ActionStateDispatch, CodesWithoutBehaviourOnlyTickTheTimers) {
  for (int code : {19, 25, 28, 35, 52}) {
    MatchPlayer& p = kvtest::place_scenario_player(
        {.id = 6, .speed = 5000, .motion = 20, .action_state = static_cast<std::uint8_t>(code)});
    p.wait_timer = 2;
    update_player_action(&p);
    EXPECT_EQ(p.speed, 5000) << code;
    EXPECT_EQ(p.wait_timer, 1) << code;
  }
}

TEST_F(ActionStateDispatch, SceneStatesRunTheirSlot) {
  static MatchPlayer* seen = nullptr;
  seen = nullptr;
  g_player_behaviour_handlers.slot[5] = [](MatchPlayer* p) { seen = p; };  // state 51
  MatchPlayer& p = kvtest::place_scenario_player({.id = 6, .speed = 5000, .motion = 20, .action_state = 51});
  run_action_state(&p);
  EXPECT_EQ(seen, &p);
  EXPECT_EQ(p.speed, 5000);
  // The slot of state 75 never holds a handler: nothing at all.
  p.action_state = 75;
  run_action_state(&p);
  EXPECT_EQ(p.speed, 5000);
  // Another empty slot stands the figure.
  p.action_state = 71;
  run_action_state(&p);
  EXPECT_EQ(p.speed, 0);
}

}  // namespace

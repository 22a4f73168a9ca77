// The computer player's decisions that the movement code reads: each side's
// AI state (attack plan, the direction and press last given to the side's
// ball player, the dribble run counter, the hold countdown, the counters),
// the skill level of the computer player on the ball, and the AI task
// machine that the ball player's input hands over to. Least behaviour so
// far for the task machine and its predicates: no task is ever chosen, the
// predicates do not hold, and the heading the computer uses for a player is
// his facing.
#pragma once

#include <cstdint>

struct MatchPlayer;

struct SideAiState {
  std::uint8_t attack_plan = 2;
  std::uint8_t decided = 0;
  // The last direction given to the side's ball player, snapped to 45
  // degrees, and its press byte.
  std::uint16_t preset_direction = 0;
  std::uint8_t preset_press = 0;
  std::uint8_t run_counter = 0;
  std::uint8_t hold_countdown = 0;
  std::uint8_t hold_parameter = 0;
  // Its low four bits count up to 15.
  std::uint8_t counter = 0;
  std::uint8_t frame_byte = 0;
  bool operator==(const SideAiState&) const = default;
};

// Lifetime: per match.
struct ComputerPlayers {
  SideAiState side[2];
  // AiSkillLevel: 3 for a computer controller row, else the match setting.
  std::uint8_t skill_level = 0;
  // The match's computer skill setting (0 lowest), taken from the next
  // match's settings when the match begins.
  std::uint8_t skill_setting = 2;
  bool operator==(const ComputerPlayers&) const = default;
};
extern ComputerPlayers& g_computer_players;  // in g_match_state

// The direction the computer uses for a player.
std::uint16_t ai_player_heading(const MatchPlayer* player);
std::uint8_t roll_side_attack_plan(const MatchPlayer* player);
void ai_tick_task_timer(MatchPlayer* player);
void ai_side_hold_step(MatchPlayer* player, std::uint8_t parameter);
bool ai_hold_commands(MatchPlayer* player);
bool ai_task3_test(MatchPlayer* player, int flag);
bool ai_task12_test(MatchPlayer* player, std::uint16_t angle);
int ai_standing_ball_choice(MatchPlayer* player);
int ai_goal_approach_direction(MatchPlayer* player);
void answer_pass_request(MatchPlayer* player);
void check_players_down_task(MatchPlayer* player);
void check_special_phase_task(MatchPlayer* player);
void ai_choose_task(MatchPlayer* player);
void ai_set_task(MatchPlayer* player, std::int32_t task);
// The handler of the player's AI task (tasks 1..15, 17, 18).
void run_ai_task_handler(MatchPlayer* player);
// The player is his side's player on the ball for the computer decisions.
bool is_side_ball_player(const MatchPlayer* player);
// In action state 2: the speed above 512 with the facing more than 0x1400
// from the computer's heading, or sub-state 88, or the ball loose.
bool ai_state_2_test(const MatchPlayer* player);

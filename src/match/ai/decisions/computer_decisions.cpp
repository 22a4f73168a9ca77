#include "match/ai/decisions/computer_decisions.h"

#include "match/actions/carry/carry_states.h"
#include "match/ai/decisions/least_ball_play.h"

#include <cstdlib>

#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/neighbour_calls.h"

namespace {
constexpr std::int32_t kTaskCount = 18;
}  // namespace

std::uint16_t ai_player_heading(const MatchPlayer* player) {
  note_neighbour_call("ai_player_heading");
  return player->facing;
}

std::uint8_t roll_side_attack_plan(const MatchPlayer* player) {
  note_neighbour_call("roll_side_attack_plan");
  return g_computer_players.side[player->side & 1].attack_plan;
}

void ai_tick_task_timer(MatchPlayer* player) {
  if (player->ai_timer > 0) player->ai_timer -= 1;
  SideAiState& s = g_computer_players.side[player->side & 1];
  if (s.counter != 0xff) s.counter = static_cast<std::uint8_t>(s.counter + 1);
}

void ai_side_hold_step(MatchPlayer* player, std::uint8_t) {
  note_neighbour_call("ai_side_hold_step");
  player->state_bytes[1] = 3;
}

bool ai_hold_commands(MatchPlayer*) {
  note_neighbour_call("ai_hold_commands");
  return false;
}

bool ai_task3_test(MatchPlayer*, int) {
  note_neighbour_call("ai_task3_test");
  return false;
}

bool ai_task12_test(MatchPlayer*, std::uint16_t) {
  note_neighbour_call("ai_task12_test");
  return false;
}

int ai_standing_ball_choice(MatchPlayer*) {
  note_neighbour_call("ai_standing_ball_choice");
  return 0;
}

// The side's preset direction stands.
int ai_goal_approach_direction(MatchPlayer*) {
  note_neighbour_call("ai_goal_approach_direction");
  return 0;
}

void answer_pass_request(MatchPlayer*) { note_neighbour_call("answer_pass_request"); }
void check_players_down_task(MatchPlayer*) { note_neighbour_call("check_players_down_task"); }
void check_special_phase_task(MatchPlayer*) { note_neighbour_call("check_special_phase_task"); }
// Until the task choice exists, a computer player on the ball plays it by the
// least ball play; the others are left without a task.
void ai_choose_task(MatchPlayer* player) {
  if (least_ball_play(player)) return;
  note_neighbour_call("ai_choose_task");
}

void ai_set_task(MatchPlayer* player, std::int32_t task) {
  player->ai_task = task;
  player->ai_subtask = 0;
}

void run_ai_task_handler(MatchPlayer* player) {
  const std::int32_t task = player->ai_task;
  if (task == 0) return;
  if (task == 16 || task > kTaskCount || task < 0) {
    ai_set_task(player, 0);
    return;
  }
  // Until the task handlers exist, the player on the ball plays it by the
  // least ball play whatever his task, so a task without its handler never
  // leaves him standing on the ball.
  if (least_ball_play(player)) return;
  note_neighbour_call("ai_task_handler");
}

bool is_side_ball_player(const MatchPlayer* player) {
  note_neighbour_call("is_side_ball_player");
  return g_ball_play.ball_owner == player->id || g_ball_play.ball_controller == player->id;
}

bool ai_state_2_test(const MatchPlayer* player) {
  if (player->action_state != kActTouch) return false;
  const std::uint16_t h = ai_player_heading(player);
  const std::uint32_t d = static_cast<std::uint32_t>(std::abs(static_cast<std::int16_t>(player->facing - h)));
  return (player->speed > 512 && d > 0x1400) || player->sub_state == sub_code(TouchStep::kEarlyChoiceTouch) || g_ball_play.ball_owner == 0;
}

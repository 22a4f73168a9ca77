// The computer player's decisions that the movement code reads: each side's
// AI state (attack plan, the direction and press last given to the side's
// ball player, the dribble run counter, the hold countdown, the counters,
// the pass and plan state the decisions share), the skill level of the
// computer player on the ball and the zone grid.
#pragma once

#include <cstdint>

#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ai_task_table.h"
#include "match/ai/decisions/side_attack_plan.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/strike_decisions.h"

struct MatchPlayer;

constexpr int kOneTwoEntries = 5;
constexpr int kZoneColumns = 27, kZoneRows = 17;

struct SideAiState {
  // 0 (no plan: the task choice falls through to its common tests) until
  // the side's first roll, as after every reset.
  std::uint8_t attack_plan = 0;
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
  // Frames since the side's ball player last took a kicking task or got a
  // kick command, and the AI kick commands in a row.
  std::uint32_t frames_since_kick_task = 0;
  std::uint8_t pass_chain = 0;
  std::uint8_t pass_kind_hint = 0;
  // 1 when the ball player's wanted direction lies more than 0x4800 from
  // his facing.
  std::uint8_t active_turned_away = 0;
  std::uint8_t plan_countdown = 0;
  // 1: the ball player takes his man on rather than release the ball.
  std::uint8_t take_on = 0;
  // While nonzero (and the hint is not 255) no receiver is chosen.
  std::uint8_t pass_lockout = 0;
  // An id the next receiver search skips; 0 after every choice.
  std::uint8_t receiver_hint = 0;
  // The player whose team-mates' readiness was evaluated last.
  std::uint8_t designated_player = 0;
  // By team: a forward picked at each restart.
  std::uint8_t key_receiver = 0;
  std::uint8_t return_wait = 0;
  // By team: 0, 1 or 2 from the score at the restart.
  std::uint8_t late_urge = 0;
  // Requests queued for the side's ball player, entry 0 first: the receiver,
  // the request kind and the target (255 empty).
  // The high byte of the flank attack's stop-and-go feint direction.
  std::uint8_t feint_angle_hi = 0;
  // The build-up's switch of play: 0 none, 1 toward smaller side-signed z,
  // 2 toward larger.
  std::uint8_t switch_side = 0;
  std::uint8_t one_two[kOneTwoEntries][3] = {{255, 0, 255}, {255, 0, 255}, {255, 0, 255}, {255, 0, 255},
                                             {255, 0, 255}};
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
  // Set by a pass from the back line to a team-mate near the side's line.
  std::uint8_t back_line_pass = 0;
  // The zone grid: 27 columns along x by 17 rows along z, column by column;
  // the low nibble counts side 0's players in a cell, the high nibble side
  // 1's. Rebuilt on the side-AI tick's schedule.
  std::uint8_t zone_grid[kZoneColumns * kZoneRows] = {};
  // By side: 1 when the side's pressing player toward the ball is its
  // keeper or nobody (written by the job-holder analyses).
  std::uint8_t keeper_pressing[2] = {};
  // The pass candidates of the last receiver search, one slot per entry of
  // the passer's own-side nearest list (255 empty).
  std::uint8_t pass_candidates[11] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  // Runs of the possession watch and of the in-play threat analysis since
  // the match began, each held at 255: how soon after the start the
  // decisions run.
  std::uint8_t play_ticks = 0;
  std::uint8_t in_play_ticks = 0;
  // FormationSlotCells: by team, the two formation cells (cell_a, cell_b)
  // of each outfield player's position, by his index in his side (ids 2-11
  // and 13-22 give 0-9).
  std::uint8_t slot_cells[2][2][10] = {};
  // Receivers the tasks that move the ball on at the back and play long
  // balls have handed to the pass task (one count for the match).
  std::uint8_t pass_hand_overs = 0;
  // The job-19 holder's hold: raised when a holder is named, lowered once
  // an always cycle; the holder is dropped while it is 0.
  std::uint8_t job19_hold = 0;
  // How long the play has stayed in the attacking zones: up one an always
  // cycle there (held at T[20]), down outside them; the box runs end at 0.
  std::uint8_t attack_zone_ticks = 0;
  // While non-zero the back line of the side with the ball follows the ball
  // up the pitch: raised while its carrier turns or is pressed, lowered once
  // an always cycle.
  std::uint8_t back_line_follow = 0;
  bool operator==(const ComputerPlayers&) const = default;
};
extern ComputerPlayers& g_computer_players;  // in g_match_state

// The decisions' record of the player's side.
SideAiState& side_ai(const MatchPlayer* player);

void ai_side_hold_step(MatchPlayer* player, std::uint8_t parameter);
// One frame of the side's running skill move of a kind (skill_moves.cpp).
void ai_run_skill_move(MatchPlayer* player, std::uint8_t kind);
int ai_standing_ball_choice(MatchPlayer* player);
int ai_goal_approach_direction(MatchPlayer* player);
void answer_pass_request(MatchPlayer* player);
void check_players_down_task(MatchPlayer* player);
void check_down_phase_task(MatchPlayer* player);

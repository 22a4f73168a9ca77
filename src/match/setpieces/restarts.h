// Restarts: the restart spots of every situation, the taker's motion set,
// the restart wait state that counts the preparation of a stoppage, the
// injury recovery delay and the common checks the set-piece handlers run on
// their first step.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Situations 2, 3, 4 and 9 (free kick, throw-in, corner, goal kick).
bool situation_is_set_piece();
void situation_14_update();
void ball_out_of_play_step();

// Spots (pitch units) by situation; see restart_position.
void restart_position(float& x, float& z, std::uint8_t id);
void corner_taker_spot(float& x, float& z, std::uint8_t id);
void throw_in_spot(float& x, float& z);
void goal_kick_taker_spot(float& x, float& z);

// Motion set of the extra motion bank a taker needs (0xffff none).
std::uint16_t restart_taker_motion_set(std::uint8_t id);
std::uint16_t kickoff_motion_set();
// The motion key the taker's restart needs loaded into the extra motion
// bank; 0 when it is already there or the situation needs none.
std::uint16_t restart_motion_key(std::uint8_t id);
// Situation 9 with a goal-kick set (97 or 98) in the extra motion bank.
bool goal_kick_motions_loaded();

// Frames of the recovery clock an injury of a class keeps a player off.
std::int32_t injury_return_delay(int injury_class);

// The installed restart hook of the match hook table; none is installed,
// so play goes on (1).
int restart_hook();


// Lifetime: per restart; restart_wait_reset at every stoppage.
struct RestartWaitState {
  // 1 at rest, 128 while preparing, 255 once the players are placed.
  std::uint8_t state = 1;
  std::uint8_t placing_done = 0;
  std::uint8_t further_flag = 0;
  std::int32_t frames = 0;
  std::uint8_t second_state = 1;
  // The hold counter and the situation frame counter set by the restart
  // preparation.
  std::int32_t hold_counter = 0;
  std::int32_t situation_frames = 0;
  // The ball-claim countdown set at every restart.
  std::uint8_t ball_claim_countdown = 0;
  bool operator==(const RestartWaitState&) const = default;
};
extern RestartWaitState& g_restart_wait;  // in g_match_state
void reset_restart_wait_state();

std::uint8_t restart_wait_begin();
void restart_wait_set(std::uint8_t value);
void restart_wait_count();
std::int32_t restart_wait_frames();
bool restart_wait_over();
void restart_wait_reset();

// The restart preparation (restart_setup.cpp).
void begin_restart();
// Chooses the camera of the restart after refreshing the controller rows.
void restart_camera();
// Hands the pad-driven players back to their pads, except the ones the
// situation keeps (takers, keepers, the wall; nobody at a penalty).
void release_pad_players_at_restart();
void prepare_restart();
void stop_player_for_restart(MatchPlayer* player);
void reset_parked_players();
void stop_restart_walks();
void set_restart_rendering(int on);
int restart_wait_ready();

// The common checks of a set piece's first step: 1 to go on, 0 to wait (the
// match situation may have been switched).
int check_players_down();
int check_pending_substitution();
int check_injury_stoppage();
int check_returning_player();
int check_side_short();
void end_match_short_side();
bool any_player_in_scripted_state();
bool find_injured_player();
bool injured_player_can_return();

// Restart-kind tests for the sound cues (false outside a match).
bool restart_is_corner();
bool restart_is_goal_kick();
bool restart_is_direct_kick();
bool restart_is_throw_in();
bool offside_restart_walk();
bool restart_is_free_kick();

// The player's squad row is on the sheet and not blocked.
bool player_squad_ok(const MatchPlayer* player);
// wind_down_players (set_piece_frame.h) is built here beside the other
// stoppage services.
void choose_restart_wait_motion(MatchPlayer* player, int blend);
// Situation 9 with the restart-wait motion set (key 97 or 98) loaded in the
// extra motion bank slot.
bool restart_wait_set_loaded();
// Takes the in-match input prompt away once the situation frame counter
// passes 1.5 seconds (1 second for a pad-driven player), or at once when a
// computer-driven player has press bits.
void expire_input_prompt(const MatchPlayer* player);

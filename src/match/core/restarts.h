// Restarts: the restart spots of every situation, the taker's motion set,
// the restart wait state that counts the preparation of a stoppage, the
// injury recovery delay and the common checks the set-piece handlers run on
// their first step.
#pragma once

#include <cstdint>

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

// Frames of the recovery clock an injury of a class keeps a player off.
std::int32_t injury_return_delay(int injury_class);

// The installed restart hook of the match hook table; none is installed,
// so play goes on (1).
int restart_hook();

// Starts the restart of the foul held under advantage in place of the
// restart just chosen.
void start_foul_restart(const std::uint8_t* stack);

// Lifetime: per restart; restart_wait_reset at every stoppage.
struct RestartWaitState {
  // 1 at rest, 128 while preparing, 255 once the players are placed.
  std::uint8_t state = 1;
  std::uint8_t placing_done = 0;
  std::uint8_t further_flag = 0;
  std::int32_t frames = 0;
  std::uint8_t second_state = 1;
  bool operator==(const RestartWaitState&) const = default;
};
extern RestartWaitState g_restart_wait;
void reset_restart_wait_state();

std::uint8_t restart_wait_begin();
void restart_wait_set(std::uint8_t value);
void restart_wait_count();
std::int32_t restart_wait_frames();
bool restart_wait_over();
void restart_wait_reset();

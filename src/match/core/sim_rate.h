// Simulation rate and kick-off set-up. The match logic is written for 60
// logic frames per second and also runs at 50 (and in principle 30 or 15).
// Every frame count written for 60 Hz passes through frames_for_sim_rate or
// the ScaledFrameTable so it lasts the same time at any rate; speeds are
// divided by speed_divisor. reset_play_state puts the figures and the ball
// into their kick-off state before every kick-off.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr int kScaledFrameEntries = 33;

// Lifetime: per match (cleared with the match settings at match-mode start).
struct SimRate {
  std::int32_t sim_rate_mode = 0;
  std::uint8_t sim_fps = 60;
  float motion_rate = 1.0f;
  float speed_divisor = 256.0f;
  float ball_constant_a = 4551266.0f;
  float ball_constant_b = 1400000.0f;
  float roll_constant = 160.0f;
  std::uint8_t clock_fps = 60;
  bool operator==(const SimRate&) const = default;
};
extern SimRate& g_sim_rate;  // in g_match_state

// Lifetime: refilled at every kick-off.
struct ScaledFrameTable {
  std::uint8_t entry[kScaledFrameEntries] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
  bool operator==(const ScaledFrameTable&) const = default;
};
extern ScaledFrameTable& g_scaled_frames;  // in g_match_state

void reset_sim_rate();
void set_sim_rate(int mode);
void apply_sim_rate(int kind);
int sim_rate_mode_value();
void set_clock_fps(int video_rate_mode);
std::int32_t frames_for_sim_rate(std::int32_t n);
std::int32_t scale_by_sim_rate(std::int32_t n);
// Entry n of the ScaledFrameTable; counts beyond the table go through
// frames_for_sim_rate.
std::int32_t scaled_frames(int n);
void fill_scaled_frame_table();

void reset_play_state();
void setup_match_players();
void refresh_player_fatigue();
void reset_player_fatigue();
void set_player_role(MatchPlayer* player, std::uint8_t role);
// The role code of line-up position 0..10 in the team's current formation.
std::uint8_t formation_role(int team, int position);
// Gives the 22 figures the role codes of their line-up positions, as the
// kick-off set-up does; the scenes before the kick-off order and pose the
// players by them.
void take_formation_roles();
void reset_period_counters();
void reset_replay_triggers();
void request_logic_interval(int value = 0);
int start_period_of_mode_10();
// Makes motion_bank_loaded_callback the hook the motion-bank loader calls
// with the group number of each bank just registered (match-mode start).
void install_motion_class_callback();
void motion_bank_loaded_callback(int group);

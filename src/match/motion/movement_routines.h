// Small routines the locomotion code and the action states share:
// ability-scaled values, timing against the ball, steering a run so the
// current motion's contact point meets the ball at the key frame, rising to
// a ball in the air and landing, the side-step runs and the choice of a
// running turn motion, the ball-control start and the resumption after a
// motion ends.
#pragma once

#include <cstdint>

struct MatchPlayer;

std::int32_t scale_by_grade(const MatchPlayer* player, std::int32_t value);
std::int32_t ability_bonus_amount(const MatchPlayer* player, std::int32_t value);
float player_motion_rate(const MatchPlayer* player);
void apply_player_motion_rate(MatchPlayer* player, float minimum);
std::int32_t ball_flight_frames_left();
// Frames until the player meets the ball: his view as the opposing keeper
// would ask for it, else a new meeting plan by his own goal's side (the
// reception code's planner, reached through the hook below), then the
// meeting cursor's frame. The largest int for id 0 and ids above 22.
std::int32_t player_intercept_frame(MatchPlayer* player);
// The reception code sits above the movement code: it installs its meeting
// planner here when the program starts (null: the cursor is read as it is).
using BallMeetingPlanner = void (*)(MatchPlayer* player);
void install_meeting_plan_by_goal(BallMeetingPlanner planner);
float frames_to_key_frame(MatchPlayer* player, int step);
std::int32_t turn_steps_to_angle(const MatchPlayer* player, std::uint16_t angle, std::int32_t step);
std::uint16_t player_ball_approach_state(const MatchPlayer* player);
std::int32_t run_speed_for_distance(const MatchPlayer* player, std::int32_t distance, std::int32_t needed);
void steer_to_ball_at_key_frame(MatchPlayer* player, float key_frame);
void steer_to_ball_before_key_frame(MatchPlayer* player);
std::uint16_t choose_ball_chase_direction(MatchPlayer* player, int last, std::uint16_t wanted);
void rise_to_ball_at_key_frame(MatchPlayer* player);
void set_landing_speed(MatchPlayer* player);
int run_steer_step(MatchPlayer* player, std::uint16_t wanted, std::int32_t speed);
int choose_run_turn_motion(MatchPlayer* player, std::uint16_t wanted, std::uint16_t look, std::int32_t distance,
                           std::int32_t speed);
int run_turn_step(MatchPlayer* player, std::uint16_t wanted, std::uint16_t look, std::int32_t distance,
                  std::int32_t speed);
// False for a keeper who does not control the ball: he walks back to his
// kept point, which his caller starts (start_walk_to_point).
bool start_ball_control_motion(MatchPlayer* player, int position);
int finish_motion_and_resume(MatchPlayer* player);

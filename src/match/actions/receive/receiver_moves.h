// The pass receiver's movement choices. Every few frames the receiver of a
// pass (action state 11) asks these how to move and whether to act early:
// when to turn and run along a ball that is passing him, how fast to run to
// a low slow ball, which locomotion mode to use running and standing, when
// to take the ball early with a turning first touch, when to come toward the
// ball, how long to wait before moving and when to make the turn-and-control
// motion. They read the ball record and the aim point of the pass.
//
// Locomotion modes (the numbering the receiver's states share): 0 approach
// the cursor, 1 turning locomotion, 2 plain locomotion, 3 sprint toward an
// angle, 4 steer with the carry motions, 5 dribble locomotion, 7 the close
// approach, 9 approach at the drop speed.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The point a pass or a throw aims at (where it is expected to reach the
// receiver). Lifetime: per match. The kick release and the kick speed
// searches write it as the kick's target when the ball is played (the
// after-kick bookkeeping counts the ball's frames to it); the receiver moves
// it, and the players sent after the ball read it.
struct PassAimPoint {
  std::int32_t aim_point_x = 0;
  std::int32_t aim_point_z = 0;
  bool operator==(const PassAimPoint&) const = default;
};
extern PassAimPoint& g_pass_aim_point;  // in g_match_state
void reset_pass_aim_point();

// Steps a copy of the ball from its position with the given direction, speed
// and vertical speed until it has travelled as far as the point (x, z) lies
// from the ball (while it is no higher than 128), leaves the pitch or slows
// below 2048; the end point goes into the target cursor and the frames into
// the ball's flight counter. The reference angle, the player and the mode
// add the passer's player tests, which this form leaves out.
void simulate_ball_to_point(std::uint16_t direction, std::uint16_t reference, std::int32_t speed, float x, float z,
                            float vertical_speed, std::uint8_t id, int mode);

void ball_passing_check(MatchPlayer* player);
std::int32_t speed_to_ball_drop(const MatchPlayer* player);
int choose_locomotion_mode_receiving(MatchPlayer* player, std::int32_t da, std::int32_t v, std::uint16_t ba,
                                     std::uint16_t aa);
int choose_locomotion_mode_standing(MatchPlayer* player, std::uint32_t g1, std::uint32_t g2, std::int32_t v,
                                    std::int32_t da);
int try_early_touch(MatchPlayer* player, std::uint16_t ba);
bool should_come_to_ball(MatchPlayer* player);
void trim_flight_to_aim_line(MatchPlayer* player);
void reaim_along_ball_path(MatchPlayer* player);
void set_receiver_wait(MatchPlayer* player, std::uint16_t ba);
int try_control_turn(MatchPlayer* player, std::uint16_t ba, std::int32_t db);

// Walking to points and keeping off the goal frame.
//
// Outside the run for the ball players walk: to restart places, in scenes
// and back onto the pitch. The walk steps share one walk-state machine kept
// in the player's turn kind word (`chase_word_b`):
//   0 idle            22, 23 turning (747)   24 stopping with a turn
//   128 walking (908) 129 turning to a stand 130 adjusting the direction
//   131, 132 turning about (913, then 914)   133 braking from a run (711)
//   134 turning (748) 144 walking in play (915)  147 standing with the ball
//   22 turning to walk backwards (747)   25, 26 scene idles (1044/1198, 1197)
//   135 the scene walk   136 scene turn (909)   137, 138 curves (702, 703)
// Each state holds only while its motion plays; otherwise the general rule
// picks the next motion from the speed and the turn still to make: a slow
// walker turns on the spot (747, 748 or 913), a walker walks on (908, or
// 915 in play), a runner brakes (711) or turns to a stand.
//
// keep_player_off_goal_frame watches a runner near the goal line: when his
// path a few frames ahead runs into the side netting or the back of the net
// he swerves with motion 362 toward the netting line, or, when he may not
// change course, stops at it.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Walk states (the turn kind word).
constexpr std::uint16_t kWalkIdle = 0;
constexpr std::uint16_t kWalkTurn747 = 23;
constexpr std::uint16_t kWalkStopTurn = 24;
constexpr std::uint16_t kWalkOn = 128;
constexpr std::uint16_t kWalkTurnToStand = 129;
constexpr std::uint16_t kWalkAdjust = 130;
constexpr std::uint16_t kWalkTurnAbout = 131;
constexpr std::uint16_t kWalkTurnAboutEnd = 132;
constexpr std::uint16_t kWalkBrake = 133;
constexpr std::uint16_t kWalkTurn748 = 134;
constexpr std::uint16_t kWalkInPlay = 144;
constexpr std::uint16_t kWalkWithBall = 147;

void walk_toward_point(MatchPlayer* player, std::uint16_t angle);
// Walks in the direction facing `face` (backwards when the two differ by
// more than 96) and turns to a stand facing it at the end.
void walk_to_point_and_stop(MatchPlayer* player, std::uint16_t angle, std::uint16_t face);
// The scene walk with its own walk motion (908, 1033 or a scene set's walk):
// idles, curves (702, 703) and turns between stretches of that walk.
void walk_to_point_turn(MatchPlayer* player, std::uint16_t angle, std::uint16_t walk_motion);
void walk_to_point_turn_at(MatchPlayer* player, float x, float z, std::uint16_t walk_motion);
// One frame of the run to the target point, steering round the ball's path
// and stopping there facing the ball.
void move_toward_target_point(MatchPlayer* player);
void start_turn_747(MatchPlayer* player, std::uint16_t angle);
void start_turn_748(MatchPlayer* player, std::uint16_t angle);
void turn_facing_toward_target(MatchPlayer* player, std::uint16_t angle);
void keep_player_off_goal_frame(MatchPlayer* player);
// 1 when a moving player may still be steered off his course by the
// frame-guard and swerve rules.
int may_change_course(const MatchPlayer* player);

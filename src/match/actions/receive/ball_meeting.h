// Ball meeting: at which frame of the ball's predicted path can a player be
// at the ball, running at a given speed, with the ball low enough to play?
//
// find_ball_meeting_frame walks the prediction in steps that shrink as the
// ball comes near the player (one frame within 512 units) and leaves its
// answer in the ball's meeting cursor (g_ball.sim's position, target_frame =
// the frames until the meeting, target_index = the frame examined,
// target_height = the height of the first frame within reach). Each frame
// passes, in order: the kind's own pre-test, the line exits (a ball that
// crosses a goal or touch line ends the search with the run-in frame count),
// the direction gap, the height limit, the reach (the distance the player
// covers by then plus the extra reach), and the kind's acceptance rule.
//
// Heights are negative upward throughout: "higher than h" is y < h, and the
// height limits are negative numbers (scaled(v) = scale_by_ability(-v)).
//
// The cursor is scratch shared by every figure: callers read it right after
// the call. The planners choose speed and reach for the player's situation
// and copy the answer into his ball view.
//
// The planners are also the dribble touches other code speaks of: the
// touch with a given height limit is plan_ball_meeting; the default touch
// (scaled height 420, kept while his view is fresh) is replan_ball_meeting;
// the touch unless far (fresh view and more than 288 from the ball) is
// replan_ball_meeting_near, with a given limit replan_ball_meeting_at_height;
// the scaled touch by the distance to his own goal is
// replan_ball_meeting_by_goal.
#pragma once

#include <cstdint>

struct MatchPlayer;

std::int32_t find_ball_meeting_frame(MatchPlayer* player, std::int32_t speed, int kind, std::int32_t extra_reach,
                                     std::int32_t max_height);
void plan_ball_meeting(MatchPlayer* player, std::int32_t max_height, int refresh);
void replan_ball_meeting(MatchPlayer* player);
void replan_ball_meeting_near(MatchPlayer* player);
void replan_ball_meeting_at_height(MatchPlayer* player, std::int32_t max_height);
void replan_ball_meeting_by_goal(MatchPlayer* player);
std::int32_t opponent_meeting_frame(MatchPlayer* player);
// The extra reach for a loose ball by the gap between the player's run and
// the ball's: (96 - |gap - 64|) x 2, 64 from a gap of 96 on, 256 for the
// last toucher in state 157 within 32.
std::int32_t turn_rate_for_angle_gap(const MatchPlayer* player, std::uint32_t gap);
std::int32_t aim_motion_at_ball_point(MatchPlayer* player, std::uint16_t angle, int contact_kind, int ball_frame,
                                      std::int32_t margin);
// The run speed and direction motion_run_to_ball_point leaves for the aim.
struct MotionRunAim {
  std::int32_t speed = 0;
  std::uint16_t direction = 0;
};
MotionRunAim motion_run_to_ball_point(MatchPlayer* player, std::uint16_t motion, std::uint16_t angle,
                                      std::uint8_t mirror, float motion_frame, int ball_frame, float rate);
void shift_contact_point_sideways(const MatchPlayer* player, std::uint16_t motion, std::uint16_t angle,
                                  std::uint8_t mirror);

// Small shared computations of the ball-meeting code: turn rates spread
// over a motion, which mirror variant of a motion brings its contact point
// nearer the ball, which motion of a short list has its contact at the
// ball's height, and the recurring questions asked before a first touch (is
// the ball out of reach, is someone in the way, would the touch leave the
// pitch or end in his own goal) with the two direction rules (the direction
// the current first-touch motion sends the ball, and a touch bent away from
// the touch line). All are pure except that the contact-variant tests leave
// the gap between the two distances in the frame values (meet_contact_gap).
#pragma once

#include <cstdint>

struct MatchPlayer;

// b x a x 182 / the motion's length.
std::int32_t motion_angle_rate(std::uint16_t motion, std::int32_t a, std::uint16_t degrees);
// (key frame / 2) x b x 364 / the motion's length.
std::int32_t motion_turn_rate(std::uint16_t motion, std::uint16_t degrees);
// c x b x 182 / a.
std::int32_t angle_rate_over_frames(std::int32_t frames, std::int32_t b, std::uint16_t degrees);

// 1 when the mirrored variant's contact point is strictly nearer the ball
// point at frame f.
std::uint8_t closer_contact_variant(const MatchPlayer* player, std::uint16_t motion, int motion_frame,
                                    std::uint16_t facing, int f);
// The same with both contact points carried f frames by his velocity; near
// ties (16 or less) go by the side the ball travels to.
std::uint8_t closer_contact_variant_moving(const MatchPlayer* player, std::uint16_t motion, int motion_frame,
                                           std::uint16_t facing, int f);
// Whichever motion has its frame-0 contact nearer the height (a on ties).
std::uint16_t closer_contact_frame(const MatchPlayer* player, float height, std::uint16_t a, std::uint16_t b);
std::uint16_t height_pick_823(const MatchPlayer* player, int f);
std::uint16_t height_pick_882(const MatchPlayer* player, int f);
std::uint16_t height_pick_820(const MatchPlayer* player, int f);

bool opponent_close_behind(const MatchPlayer* player);
bool ball_out_of_reach(const MatchPlayer* player);
// The way to the ball point is taken by another player.
bool ball_path_bearing(const MatchPlayer* player, int mode);
bool point_in_own_goal(const MatchPlayer* player, std::uint16_t angle, float x, float z, std::int32_t length);
bool running_forward_fast(const MatchPlayer* player);
bool run_on_touch_allowed(const MatchPlayer* player, std::uint16_t run, std::uint16_t play);
bool turned_run_meet_test(const MatchPlayer* player, std::uint16_t a);
bool ball_against_facing(const MatchPlayer* player, int f, std::uint16_t a, std::uint16_t c, std::uint32_t e);
// A ball direction turned toward the length of the pitch when a touch along
// it would soon cross the touch line (from the ball's present place).
std::uint16_t steer_off_touchline(std::uint16_t a, std::uint16_t step);
std::uint16_t bend_touch_from_touchline(const MatchPlayer* player, std::uint16_t a);
// The direction the current first-touch motion sends the ball.
std::uint16_t first_touch_direction(const MatchPlayer* player);


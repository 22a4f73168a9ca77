// Kick motions timed onto the travelling ball.
//
// Three searches try a short series of timings (a start frame and the
// prediction frame the motion's key frame must fall on) and start the first
// kick motion that try_meet_ball_at_frame accepts:
//   a   the plain kick 15 (or the slower 713) straight along the angle;
//   b   a kick turned from one direction to another (580/581 against the
//       mirror side, 202/582 with it, 201/581 for small turns);
//   c   a turning kick (13, 551 or 14, or 218 on a running cross), with the
//       weak-foot rule that may hand over to pick_meet_motion_by_ability.
// `reach` is the speed cap handed to the candidate test.
#pragma once

#include <cstdint>

struct MatchPlayer;

// 1 when a motion was started, else 0.
int search_kick_frames_a(MatchPlayer* player, std::uint16_t angle, int mirror, std::int32_t reach);
int search_kick_frames_b(MatchPlayer* player, std::uint16_t angle, std::uint16_t from_angle, int mirror,
                         std::int32_t reach);
// 1 when a motion was started, 2 when pick_meet_motion_by_ability started
// one (given first_pick as its facing and second_pick as its squared
// distance), else 0.
int search_kick_frames_c(MatchPlayer* player, std::uint16_t angle, std::uint16_t first_pick, std::uint32_t turn,
                         int mirror, std::int32_t reach, std::uint32_t second_pick);

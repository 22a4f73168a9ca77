// Meeting a travelling ball by trying several start frames.
//
// Five pickers choose a ball-meeting motion by trying start frames, each
// with its own prediction frame, and several candidate motions chosen by the
// ball's height and the angles, until try_meet_ball_at_frame accepts one;
// the accepted candidate is started with the common start sequence of
// meet_at_frame.h.
//   delayed   the lunges 774, 775 and 779 or the quick touches 515, 399,
//             773 and 563;
//   low       a low ball with 776, 777, 778 and 449;
//   low_run   a low ball with 773 (563), 776 and 778 keeping the run
//             (action state 14, sub-state 192);
//   foot      11, 549, 221, 584, 232, 233, 37, 259 and 260;
//   ahead     203, 548, 236, 242, 221, 584, 232, 233, 37, 259 and 260.
// Each returns true when it started a motion; the caller chooses the action
// state unless stated.
#pragma once

#include <cstdint>

struct MatchPlayer;

bool pick_meet_motion_delayed(MatchPlayer* player, int mirror, std::uint16_t direction, std::uint16_t facing,
                              std::int32_t speed_cap);
bool pick_meet_motion_low(MatchPlayer* player, int mirror, std::uint16_t direction, std::uint16_t facing, int flag);
bool pick_meet_motion_low_run(MatchPlayer* player, int mirror, std::uint16_t direction, int flag);
bool pick_meet_motion_foot(MatchPlayer* player, std::uint16_t direction, std::uint16_t facing, int mirror,
                           std::int32_t speed_cap, std::uint32_t dist_sq, int flag);
bool pick_meet_motion_ahead(MatchPlayer* player, std::uint16_t direction, std::uint16_t facing, int mirror,
                            std::int32_t speed_cap, std::uint32_t dist_sq, int flag);

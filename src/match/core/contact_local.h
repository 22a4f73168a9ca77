// Private to the ball-contact code (loose_ball.cpp, loose_ball_take.cpp,
// challenge.cpp): the short terms its algorithms are written in.
//   S(n)  entry n of the ScaledFrameTable      F(n)  frames_for_sim_rate(n)
//   gap   angle_gap of two Angle16 values       cap   12c, c the speed-cap byte
#pragma once

#include <cstdint>

#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"

namespace contact {

inline std::int32_t S(int n) { return scaled_frames(n); }
inline std::int32_t F(std::int32_t n) { return frames_for_sim_rate(n); }
inline std::uint32_t gap(std::uint32_t a, std::uint32_t b) { return angle_gap(a & 0xffffu, b & 0xffffu); }
inline std::int32_t cap_of(const MatchPlayer* p) { return 12 * static_cast<std::int32_t>(p->speed_cap); }
inline std::uint16_t motion_of(const MatchPlayer* p) { return motion_player_of(*p) ? motion_player_of(*p)->motion_id : 0; }
inline float motion_frame(const MatchPlayer* p) { return motion_player_of(*p) ? motion_player_of(*p)->frame : 0.0f; }
inline bool is_newest_toucher(const MatchPlayer* p) { return g_ball_play.touch_ids[0] == p->id; }
// +1 for side 0 (attacking +x), -1 for side 1.
inline int side_sign(const MatchPlayer* p) { return (p->side & 1) ? -1 : 1; }

// The offside hooks of a touch in the opponents' half or near it: the touch
// is checked against the watch, and when it is no offence it counts as a
// pass.
void offside_touch_hooks(MatchPlayer* p);

}  // namespace contact

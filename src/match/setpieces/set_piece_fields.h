// A player's set-piece assignment, as the set-piece roles deal it and the
// place rules of the free kick and the corner read it. The two words are the
// fifth and sixth words of the AI block: the restart jobs call the first one
// their restart counter (defending_fields.h; job 2 reads the box-slot code
// 253 through it, job 1 counts the short-corner walk in it), the man-marking
// job its hold counter and line weight. The roles are dealt again while the
// players walk in, so nothing else may rely on them across a restart.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace set_piece_fields {
// 0 none, 16 stay back, 32 cover, 253 a box slot.
inline constexpr std::int32_t kNoAssignment = 0;
inline constexpr std::int32_t kStayBack = 16;
inline constexpr std::int32_t kCover = 32;
inline constexpr std::int32_t kBoxSlot = 253;
inline std::int32_t& assignment(MatchPlayer& p) { return p.ai_word; }
inline std::int32_t assignment_of(const MatchPlayer& p) { return p.ai_word; }
// The box slot (0..6) of assignment 253.
inline std::int32_t& box_slot(MatchPlayer& p) { return p.ai_timer; }
inline std::int32_t box_slot_of(const MatchPlayer& p) { return p.ai_timer; }

// The set-piece taker's short-kick aim: the same bytes as the ball actions'
// play angle (shared_fields.h), which the kick states write afresh when the
// taker hands over to them, and as the restart walk's look-at angle
// (restart_walk_fields.h), which only walkers read. His short-kick direction and length are the
// stored aim and the kick distance of his record.
inline std::uint16_t& short_kick_aim(MatchPlayer& p) { return p.aim_angle_b; }
inline std::uint16_t short_kick_aim_of(const MatchPlayer& p) { return p.aim_angle_b; }
}  // namespace set_piece_fields

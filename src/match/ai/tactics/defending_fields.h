// The defending jobs' names for the shared work fields of a MatchPlayer.
//
// The job bytes and the AI block carry other names elsewhere: the AI block
// (ai_task .. ai_timer) is the computer player's task record while he is on
// the ball (decision_fields.h), and each positioning job uses it as its own
// job data while he is not; job_bytes[7] is the job pause the dispatcher
// counts down; marked_index is the id of the player who marks him, written
// by the marking bookkeeping. Every name below is cleared by
// end_positioning_job (the AI block and the marking target) when the job
// changes; the threat class and the marker belong to the side analyses.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"

namespace defending_fields {

// The opponent the analyses tell him to man-mark (0 none).
inline std::uint8_t& marking_target(MatchPlayer* p) { return p->job_bytes[1]; }
inline std::uint8_t marking_target_of(const MatchPlayer* p) { return p->job_bytes[1]; }
// The frames the dispatcher leaves him alone after a marking job.
inline std::uint8_t& job_hold(MatchPlayer* p) { return p->job_bytes[7]; }
// The id of the player who marks him (0 none).
inline std::uint8_t marked_by_of(const MatchPlayer* p) { return p->marked_index; }
inline std::uint8_t& marked_by(MatchPlayer* p) { return p->marked_index; }
// 0 harmless .. 3 dangerous, as the threat analysis grades him.
inline std::uint8_t threat_class_of(const MatchPlayer* p) { return p->analysis_bytes[0]; }
inline std::uint8_t& threat_class(MatchPlayer* p) { return p->analysis_bytes[0]; }
// Why he was given his marking target: 0 slot, threat or open threat;
// 1 a runner; 2 after a swap; 3 unused; 4 a runner while he left another.
inline std::uint8_t& marking_reason(MatchPlayer* p) { return p->analysis_bytes[1]; }
inline std::uint8_t marking_reason_of(const MatchPlayer* p) { return p->analysis_bytes[1]; }
// His smoothed man-marking distance.
inline std::int32_t& mark_distance(MatchPlayer* p) { return p->job_word_c; }

// The marked player of the marking job (39): the task record's target word.
inline std::int32_t& marked_player(MatchPlayer* p) { return p->ai_target; }
inline std::int32_t marked_player_of(const MatchPlayer* p) { return p->ai_target; }
// Job 39: the weight 0..100 of the pull toward the back line.
inline std::int32_t& line_weight(MatchPlayer* p) { return p->ai_timer; }
// Job 39: the saved commands and the hold counter cleared at its set-up.
inline std::int32_t& marking_saved_commands(MatchPlayer* p) { return p->ai_saved_bits; }
inline std::int32_t& marking_hold(MatchPlayer* p) { return p->ai_word; }
// Jobs 2, 46 and 53: the team-mate the z spacing keeps away from.
inline std::int32_t& spacing_mate(MatchPlayer* p) { return p->ai_target; }
// Job 36: the spacing slot word.
inline std::int32_t& hold_line_slot(MatchPlayer* p) { return p->ai_task; }
// Job 48: the dangerous attacker the goal guard follows (0 none).
inline std::int32_t& guarded_attacker(MatchPlayer* p) { return p->ai_task; }
inline std::int32_t guarded_attacker_of(const MatchPlayer* p) { return p->ai_task; }
// Job 50: the loose-ball chaser being shadowed (0 none).
inline std::int32_t& shadowed_chaser(MatchPlayer* p) { return p->ai_task; }
inline std::int32_t shadowed_chaser_of(const MatchPlayer* p) { return p->ai_task; }
// Job 43: the opponent he has taken in his zone of the back line (0 none).
inline std::int32_t& zone_opponent(MatchPlayer* p) { return p->ai_task; }
inline std::int32_t zone_opponent_of(const MatchPlayer* p) { return p->ai_task; }
// Job 47: the frames with the ball behind him or a crowd ahead of the
// other side's active player.
inline std::int32_t& line_holder_count(MatchPlayer* p) { return p->ai_task; }
inline std::int32_t line_holder_count_of(const MatchPlayer* p) { return p->ai_task; }
// Job 49: the lane he fills: 0 the centre, 1 the other side's far flank, 2
// its near flank, kNoLane none.
inline constexpr std::int32_t kNoLane = 255;
inline std::int32_t& lane_to_fill(MatchPlayer* p) { return p->ai_task; }
inline std::int32_t lane_to_fill_of(const MatchPlayer* p) { return p->ai_task; }
// Job 1: the step of the short-corner walk; job 2: the restart role the
// free-kick set-up writes (0 or 253).
inline std::int32_t& restart_counter(MatchPlayer* p) { return p->ai_word; }
// Jobs 1 and 2: the sub-step of the free-kick move (ai_task) and its second
// word (ai_subtask), which a wall member also reads as his target.
inline std::int32_t& restart_step(MatchPlayer* p) { return p->ai_task; }
inline std::uint32_t& restart_step_b(MatchPlayer* p) { return p->ai_subtask; }

}  // namespace defending_fields

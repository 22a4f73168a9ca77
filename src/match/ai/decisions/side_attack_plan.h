// The side attack plan: a side-wide choice of approach that the task
// choice and the task routines read.
//
// Every frame the side's computer ball player decides, run_ai_task asks
// roll_side_attack_plan for the plan and stores the answer. Most frames
// nothing changes: a per-side countdown runs (every fourth frame, or every
// frame while the lane ahead is clear, an alert runs or the way to goal is
// open). When it expires the take-on flag is judged again and, early after
// a restart, a plan of the first group (1..3) or the second (4..6) is drawn
// from the side's tactics and the nearness of its last line; later, once
// the play is in the opponents' half, the plans 7..15 are drawn in a fixed
// order against the chances ai_task_chance computes from the side's
// set-piece roles and the ball player's gifts.
#pragma once

#include <cstdint>

struct MatchPlayer;

std::uint8_t roll_side_attack_plan(const MatchPlayer* player);
// Kinds 10..15; 0 for any other kind (and for kind 14).
std::uint8_t ai_task_chance(const MatchPlayer* player, int kind);

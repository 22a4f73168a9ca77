// Going up for a high ball (action states 36 and 37): the parts of the jump
// plan that the duel and the team-mates decide.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Plans the jump for the ball at contact frames 16, 14 and 12 (the motion
// played at rate) and, for the first that the reach test passes, starts the
// motion and enters state 36 (37 for a clearance) at sub-state 3; a body
// move (state 12) may start instead when the first frame is out of reach.
// False, and the player untouched but for the motion-choice scratch, when
// nothing fits.
bool try_start_jump_for_ball(MatchPlayer* player, float rate);
// Sends him in under a high ball that no jump meets yet: state 36 (37 for a
// clearance) at sub-state 0, whose handler runs him to where the ball comes
// down to his reach and plans the jump, or the volley when it comes lower.
void start_jump_run_in(MatchPlayer* player);

// True when x lies the penalty area's depth or more toward his own goal.
bool in_own_penalty_depth(const MatchPlayer* player, float x);

// The kick direction d, unless his own goal is within 4096 and d points
// more than gap 96 off the goal he attacks: then d turned toward the near
// touch line by up to 10240 less a random share.
std::uint16_t jump_direction_off_own_goal(MatchPlayer* player, std::uint16_t d);
// True when the opposing active player goes up with him: within 256, or
// nearer than the ball and on the far side of its flight; never when that
// opponent is reeling, the ball is loose, he faces away from the player's
// wanted facing or is farther than 384.
bool opponent_contests_jump(const MatchPlayer* player);
// The header motion k, or another of the three (121, 138, 139) when his
// side's active player (or its second, for the active player himself)
// already plays k.
std::uint16_t vary_jump_motion(std::uint16_t k, const MatchPlayer* player);
// The jumping motion for a high ball: q the angle to the ball, m the gap of
// the kick direction g to the facing o chosen for the jump, x the x of the
// ball where it is met, s the speed needed to get there, e the gap of his
// facing to o, ab the angle to that point, l whether o lies clockwise of g.
// The plain headers (118-121, 129, 130, 136-139, 143) by the turn the kick
// asks for, the duel motions (145-148) when the opposing active player goes
// up with him, and another motion when a team-mate or the opponent already
// plays the chosen one. May set his wanted facing and the mirror of
// g_kick_motion_choice.
std::uint16_t choose_jump_motion(std::uint16_t q, MatchPlayer* player, std::uint32_t m, float x, std::int32_t s,
                                 std::uint32_t e, std::uint16_t o, std::uint16_t ab, std::uint16_t g, bool l);

// The landing: in open play, the opposing presser near him in a jumping
// motion, within 224 (any distance after a lost contact) and ahead of his
// facing, wins the clash one time in ten outside the player's own box
// (resolve_contest); true when it was judged.
bool landing_contest(MatchPlayer* player);
// A player coming down from a plain header (118, 129, 136) running the way
// he faces stumbles, usually when fast or after a contact, rarely else:
// motion 153 and the contact reaction's landing stumble; true when he does.
bool jump_landing_stumble(MatchPlayer* player);

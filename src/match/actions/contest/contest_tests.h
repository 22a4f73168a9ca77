// Small decisions of the contest states about a defender and the opposing
// side's active player: how long he needs to react to a touch, when he may
// engage the holder, and how far goal-side of the ball he can get in time.
// Level tables are indexed by the match level.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Re-decides the challenge mode of a contest (states 22 and 23): reset at
// sub-state 0, re-decided every 48 frames (32 at the higher levels) from
// where he stands between the opposing active player and the goal, the
// team's tackle urge and the zone of the pitch.
void update_challenge_mode(MatchPlayer* player);
// Depth zone 0..4 of the ball in his half: 4 deep and central, 3 deep, 2 in
// the back third, 1 in his half, 0 beyond halfway.
int ball_depth_zone(const MatchPlayer* player);
// The radius within which he counts as arrived at his point (at least 80).
std::int32_t arrival_radius(const MatchPlayer* player);
// His challenge skill in tenths (0..10).
std::int32_t challenge_skill_tenths(const MatchPlayer* player);
// 1 while he is still reacting to the latest touch, else 0 (0 whenever a
// player is on the ball or he is running on toward it).
int still_reacting_to_touch(const MatchPlayer* player);
// The frames he needs before he reacts to the ball, 0 for none.
std::int32_t reaction_delay_frames(const MatchPlayer* player);
bool ready_to_engage_holder(const MatchPlayer* player);
// How far (64..4096) from the ball (or from `from`, with a player on the
// ball) toward his own goal he can be in time, stepping by `step`.
std::int32_t goal_side_cover_distance(const MatchPlayer* player, const MatchPlayer* from, std::int32_t step);
// True while the ball has been free for fewer frames than his reaction
// time: (99 - his reaction ability over 50) / 20 + 10 in the stop motions
// 61, 62, 65 and 66, + 14 for a low calm ball, else + 20.
bool reaction_delay_running(const MatchPlayer* player);
// Whether he runs close-footed at his target (direction a, distance d;
// look is his angle to the ball): overtaking a slow opponent from behind,
// or with the opposing active player within 384 when nothing rules it out.
bool use_tight_locomotion(const MatchPlayer* player, std::uint16_t a, std::uint16_t look, std::int32_t d);
// Whether the contesting player goes for the ball himself (look: his angle
// to the ball, a: his run direction, d: the distance to his point). Right
// behind a holder who has turned his back he takes the ball first (the
// holder may keep it on a roll); in state 22 it may set his locomotion mode.
bool should_attack_ball(MatchPlayer* player, std::uint16_t look, std::uint16_t a, std::int32_t d);
// 1 when he holds still facing the angle (playing motion m), 0 while he
// cannot carry the ball or still has to turn.
int hold_and_turn_to_ball(MatchPlayer* player, std::uint16_t angle, std::uint16_t motion);
// Frames (at 60 Hz) a loose ball must have been free before a defender goes
// for it, by match level (0..5; clamped).
std::int32_t reaction_frames_for_level(int level);

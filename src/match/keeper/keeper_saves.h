// The goalkeeper's catch and tip of the ball, and the lift of a parry.
// The keeper states and the keeper's least positioning call them when he
// takes the ball in his hands or sends it on with a hand.
#pragma once

#include <cstdint>

struct MatchPlayer;

// The keeper's save-chance byte: we keep none, so it reads 0.
inline constexpr std::int32_t kKeeperSaveChance = 0;

// The ball held: touch recorded, he is on the ball and designated, his
// team in possession, the catch event and the catch replay trigger.
void keeper_catch_ball(MatchPlayer* keeper);
// The ball sent on off the keeper's hands or body: ball state 11, the touch
// clock restarted, a short retouch lock and the save event of that kind
// (2 punched or parried, 3 fumbled) with the ball's speed.
void keeper_settle_deflection(MatchPlayer* keeper, std::uint8_t save_kind = 2);
// The keeper cannot hold the ball his hands meet and parries it: always a
// penalty and in the late dives (618-627); in the stretched dives (963,
// 965, 969, 971, 975) when the hands are more than 24 from the ball; when
// the fumble roll fails; a ball of 0x3000 or more within 32 - grade frames
// of its last touch; else a ball faster than his catch limit: 6144 + 32 g
// + below 40 g + 256 per frame of the clock (at 60 Hz; 16-47 frames more
// while a player is on the ball, at most 80 for a shot), with g his
// goalkeeping ability rescaled above 20, a tenth less on a failed roll of
// g - 40 with the ball within 192 of his goal line, three tenths less on a
// wet pitch. Then the ball's point is kept for the parry.
bool keeper_must_parry(const MatchPlayer* keeper);
// The fumble roll of a catch: never for a slow ball or a keeper standing;
// unchallenged, never for a sure-handed keeper (handling above 64), a ball
// below 0x3000 or his own ball below 0x4000, else a roll on his handling
// (+30 for a ball at his chest while he is slow, else +10); challenged, his
// own ball may be kept on a roll of handling + 10, else the roll is on his
// handling less up to 19 (+30 at his chest, else +10). The handling is his
// goalkeeping ability. True when he fumbles.
bool keeper_fumbles(const MatchPlayer* keeper);
// The ball the hands meet: held (when he may handle it and does not fumble
// it), or knocked down along his
// facing with a spread of 0x2000, power 0x800..0xfff and loft
// loft_base + 0..loft_spread-1, the fumble's save event posted.
void keeper_catch_or_fumble(MatchPlayer* keeper, std::int32_t loft_base, std::int32_t loft_spread);
// The ball tipped on from the stored parry point and the hand, deflected.
void keeper_tip_ball(MatchPlayer* keeper);
// The lift of a parry (-64..64, unclamped for a fast rising ball).
std::int32_t keeper_parry_lift();
// The direction a parry leaves the keeper: his wanted angle turned by the
// offset away from the dive side, kept off the ball's way back (toward the
// ball's own direction by the reach left when `spread` and the hands met it
// late), else pushed by the pace and, unless a poor roll with a quick ball,
// round the near post.
std::uint16_t keeper_deflect_direction(const MatchPlayer* keeper, std::int32_t offset, bool spread);
// A parry turned to go round the post on the side of the dive when that
// takes it nearer his facing; a keeper of handling below 70 keeps it.
std::uint16_t keeper_aim_near_post(const MatchPlayer* keeper, std::uint16_t direction);
// A diving keeper's hands meet the ball: his clock is cut by his run,
// then held unless he must parry it, else parried along
// keeper_deflect_direction with the power and lift of the save. True when
// he parried it.
bool keeper_dive_deflect(MatchPlayer* keeper, std::int32_t offset, std::int32_t power, std::int32_t loft);
// Motion 645 before frame 34, or 678 before frame 16.
bool early_in_fall_motion(const MatchPlayer* player);
// Twice the loop-window end byte of his current motion's record.
std::int32_t motion_loop_end_frame(const MatchPlayer* player);

// Small services of the touches on the arriving ball: the ball-claim
// countdown restart, the turn of a direction by the player's run, the logic
// frames a stretch of his motion takes, the extra push of a run-on touch and
// the speed limit of a ball carrier under pressure.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Sets the ball-claim countdown to ScaledFrameTable entry 8; returns it.
std::int32_t restart_claim_countdown();
// b moved by min(t, limit) toward the side on which a lies from the player's
// move_angle, t the angle distance of a from move_angle; b unchanged when t
// is 6144 or more.
std::uint16_t shift_by_turn_from_move(const MatchPlayer* player, std::uint16_t a, std::uint16_t b,
                                      std::uint32_t limit);
// The logic frames that n frames of his current motion take at his motion
// rate (at most 255).
std::int32_t logic_frames_for_motion_frames(const MatchPlayer* player, std::int32_t n);
// Extra power of a run-on touch: 4096 for a dash touch (command bit 0x800)
// while his side has the ball, else 0.
std::int32_t dash_touch_push(const MatchPlayer* player);
// Limits the ball carrier's speed to the cap; non-zero when it took over his
// movement for this frame (never, until the dodge motions are built).
int carrier_speed_under_pressure(MatchPlayer* player, std::uint16_t direction, std::int32_t cap);
// Contact reaction: motion 386 from frame 2, action state 20 sub-state 52.
void start_shoulder_stagger(MatchPlayer* player);
// When the other is not busy, within 352 units (512 when he runs faster than
// 4095) and faces the player: his reaction motion 559 or 560 (by the side
// the player is on); true when started.
bool try_body_check_reaction(MatchPlayer* player, MatchPlayer* other);
// The player who holds the ball runs with it (action state 1 when asked).
void start_carrying_ball(MatchPlayer* player, int flag);
// The share of excess touch power that becomes lift: 40 percent of v plus a
// random part of up to another 40 percent.
std::int32_t excess_power_share(std::int32_t v);

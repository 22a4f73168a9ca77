// The common parts of the turning moves on the ball (the on-ball decision
// and the turn starters): the quantities of the player and the ball they all
// read, the meeting measure of a candidate motion, and the start of an
// accepted move. Private to src/match/actions.
#pragma once

#include <cstdint>

#include "match/core/match_shorthands.h"

struct MatchPlayer;

namespace turn_moves {

// Moving an angle by x toward side s: added for side 1, subtracted for 0.
std::uint16_t toward_side(std::uint32_t angle, std::int32_t x, int side);
// `a` turned toward `target` by at most `step`.
std::uint16_t turned(std::uint32_t a, std::uint32_t target, std::uint32_t step);
// 1 when `d` lies at most half a turn ahead of `from` in increasing angle.
using match_shorthands::side_of;

// The ball at prediction frame k is no higher than scale_by_ability(h).
bool ball_within(const MatchPlayer* p, std::int32_t h, int k);
bool ball_within_now(const MatchPlayer* p, std::int32_t h);
bool ball_loose();
bool is_last_toucher(const MatchPlayer* p);
// The foot bit: bit 0 of ability word 0 (the preferred mirror side).
int foot_bit(const MatchPlayer* p);
// The 7-bit ability (w,b) rescaled to base `base`.
std::int32_t rescaled(const MatchPlayer* p, int word, int bit, std::uint32_t base);
std::int32_t ability_wb(const MatchPlayer* p, int word, int bit);
// Angle from the player to the ball's predicted point at frame k.
std::uint16_t angle_to_ball_at(const MatchPlayer* p, int k);
// The ball's predicted height at frame k above the contact height of the
// motion (positive: above).
std::int32_t ball_above_contact(const MatchPlayer* p, std::uint16_t motion, int k);

// The measure of a candidate: its contact point P against the ball's
// predicted point at frame k; the needed speed V and the approach angle A.
struct Measure {
  std::int32_t v = 0;
  std::uint16_t a = 0;
  int k = 0;
};
// V by travel: trunc(d x F x 256 / travel to the key frame over n motion
// frames from frame s at the rate).
Measure by_travel(const MatchPlayer* p, std::uint16_t m, std::uint16_t heading, int mirror, int k, float s, int n,
                  float rate);
// V by frames: trunc(d x F / (k + 1)).
Measure by_frames(const MatchPlayer* p, std::uint16_t m, std::uint16_t heading, int mirror, int k);

// What a start writes besides the motion. Speeds: kBoth writes speed and
// move_speed, kMoveOnly move_speed, kNone neither.
enum class SpeedWrite : std::uint8_t { kBoth, kMoveOnly, kNone };
struct Start {
  std::uint16_t motion = 0;
  int start_frame = 0;
  std::uint16_t sub = 0;
  int blend = 4;
  int mirror = 0;
  std::uint16_t heading = 0;
  Measure meet;
  SpeedWrite speeds = SpeedWrite::kBoth;
  bool turn_step_zero = false;
  bool reblend_first = false;
};
// Starts the move: return state remembered, the motion set with its rate
// putting the key frame on frame k, mirror, contact frame, contact kind
// cleared, move angle A, speeds, one motion step for moving motions, turn
// step, fifth state byte cleared, state 2 with the sub-state, reblend.
void start_move(MatchPlayer* p, const Start& s);
// Sets the three aim angles; a negative value leaves that angle alone.
void set_aims(MatchPlayer* p, std::int32_t wanted, std::int32_t b, std::int32_t c);

}  // namespace turn_moves

// True when the player wins the ball point at frame k against the opposing
// pressing leader.
bool wins_ball_point_against_presser(const MatchPlayer* player, int k);

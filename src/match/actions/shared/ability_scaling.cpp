/*
 * Converts between a player's build, motion frames and logic frames, and turns his facing. The
 * frame counters share the table's base rate as the length of one ordinary logic step and treat
 * half a step as the rounding point. A player without a motion falls back to that base rate, and
 * the step cap ends the counting loops.
 */
#include "match/actions/shared/ability_scaling.h"

#include "match/ai/tactics/team_positions.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/core/team_data.h"

namespace {
// The 6-bit height field: bits 14..19 of packed word 9.
constexpr int kPlayerHeightWord = 9;
constexpr int kPlayerHeightBit = 14;
constexpr std::int32_t kShortestHeight = 148;
constexpr std::int32_t kAverageHeight = 183;
constexpr std::uint32_t kFastTurnStep = 4096;

// The mask keeps six bits, so the field is 0 to 63 and the height used in scaling runs from 148 to
// 211.
std::int32_t height_field(const MatchPlayer* player) {
  const SquadPlayer& sq = squad_player_of(*player);
  return static_cast<std::int32_t>((sq.ability[kPlayerHeightWord] >> kPlayerHeightBit) & 0x3f);
}

float base_rate() { return g_motion_table.base_rate; }

float current_rate(const MatchPlayer* player) {
  const MotionPlayer* mp = motion_player_of(*player);
  return mp ? mp->rate : base_rate();
}
}  // namespace

// Multiplying first keeps the precision. With a field of 27 the height is 175, and 400 becomes
// 70000 / 183, cut to 382. Negative values are cut toward zero too.
std::int32_t scale_by_ability(const MatchPlayer* player, std::int32_t v) {
  return v * (kShortestHeight + height_field(player)) / kAverageHeight;
}

// The two cuts do not cancel: 382 from the example above comes back as 399, not 400.
std::int32_t unscale_by_ability(const MatchPlayer* player, std::int32_t v) {
  return v * kAverageHeight / (kShortestHeight + height_field(player));
}

// With a base rate of 2, covering 4 frames takes (4 + 1) / 2, cut to 2 steps. At rate 1 the goal
// is 3 and the sum must pass it, so the loop returns 4.
int frames_to_cover(float n, float rate) {
  const float t = base_rate();
  if (rate == t) return static_cast<int>((n + t / 2.0f) / safe_divisor(t));
  // Counted: the first i whose i steps pass n - T / 2; at most 255 steps,
  // so a rate of 0 ends too.
  const float goal = n - t / 2.0f;
  float sum = 0.0f;
  int i = 1;
  for (; i < kMotionStepCap; ++i) {
    sum += rate;
    if (sum > goal) break;
  }
  return i;
}

int frames_to_motion_key_frame(std::uint16_t motion, float rate) {
  return frames_to_cover(static_cast<float>(motion_key_frame(motion)), rate);
}

int motion_frames_to_cover(std::uint16_t motion, float start_frame, float rate) {
  return frames_to_cover(static_cast<float>(motion_key_frame(motion)) - start_frame, rate);
}

int frames_until_motion_frame(const MatchPlayer* player, float n) {
  const float r = current_rate(player);
  if (r == base_rate()) return static_cast<int>(n * static_cast<float>(g_sim_rate.sim_fps) * 0.016666668f);
  int i = 0;
  while (i < kMotionStepCap && (static_cast<float>(i) + 1.5f) * r <= n) ++i;
  return i;
}

// Counts from the frame the motion stands at, so a frame already reached gives 0.
int steps_to_motion_frame(const MatchPlayer* player, float n) {
  const MotionPlayer* mp = motion_player_of(*player);
  float r = mp ? mp->rate : 0.0f;
  if (r == 0.0f) r = base_rate();
  float frame = mp ? mp->frame : 0.0f;
  int steps = 0;
  while (steps < kMotionStepCap && n - frame > r / 2.0f) {
    frame += r;
    ++steps;
  }
  return steps;
}

void turn_facing_to_wanted(MatchPlayer* player, std::uint32_t step) {
  player->facing = static_cast<std::uint16_t>(turn_angle_toward(player->wanted_angle, player->facing, step));
}

void turn_facing_to_wanted_fast(MatchPlayer* player) { turn_facing_to_wanted(player, kFastTurnStep); }

// The turn follows the mirror flag even when the other way round is shorter. The snap at the start
// stops him from stepping past the wanted angle.
void turn_facing_by_mirror_side(MatchPlayer* player, std::uint32_t step, int reverse) {
  if (angle_distance(player->facing, player->wanted_angle) <= step) {
    player->facing = player->wanted_angle;
    return;
  }
  const MotionPlayer* mp = motion_player_of(*player);
  bool subtract = mp && mp->mirror;
  if (reverse) subtract = !subtract;
  player->facing = static_cast<std::uint16_t>(subtract ? player->facing - step : player->facing + step);
}

// The pair of the other side is set for this point first and read afterwards, so the call changes
// g_team_positions as well as answering.
MatchPlayer* pressing_leader_for_point(const MatchPlayer* player, float x, float z) {
  const int side = player->side ^ 1;
  set_pressing_pair_to_point(side, x, z);
  const std::uint8_t id = g_team_positions.pressing_pair[side][0];
  // An empty pair names slot 1.
  return id == kNoPlayer ? &g_match_players.slots[1] : &player_by_id(id);
}

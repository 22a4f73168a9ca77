/*
 * Chooses between a dive and a step for the keeper facing a free kick and writes the choice
 * straight into his action state, motion, angles and speed. A computer keeper's dive speed loses a
 * random delay, so a long delay turns the dive into a step, while a pad-controlled keeper skips
 * the delay but must be asking for the ball. Both routes end in one speed, tested once against the
 * least dive speed. The delay draws from the match stream, so reordering its rolls changes the
 * results.
 */
#include "match/keeper/free_kick_save.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/shared/action_local.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/controlled_players.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/team_data.h"
#include "match/keeper/contact_reach.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_services.h"
#include "match/motion/motion_table.h"

namespace {

constexpr MotionId kDiveMotion = 419;
constexpr MotionId kStepMotion = 1000;
constexpr std::uint32_t kGoForBall = 0x10000;
// A dive slower than this is no dive: he steps instead.
constexpr std::int32_t kLeastDiveSpeed = 2560;
constexpr std::int32_t kMostDiveSpeed = 5632;
constexpr std::int32_t kDelaySpeedPerFrame = 192;
constexpr std::int32_t kStepSpeed = 1536;
constexpr float kStepRateShare = 0.7f;
constexpr std::uint16_t kWantedTurn = 8192;
constexpr std::uint8_t kDiveBlend = 4;

std::uint32_t ability(const MatchPlayer& p, int word, int bit) { return squad_ability(squad_player_of(p), word, bit); }
std::int32_t rescaled(const MatchPlayer& p, int word, int bit, std::uint32_t base) {
  return static_cast<std::int32_t>(rescale_percent(ability(p, word, bit), base));
}

// His distance from the goal's centre line made a speed over the dive.
std::int32_t dive_speed(const MatchPlayer& k) {
  const std::int32_t length = std::max<std::int32_t>(1, motion_length(kDiveMotion));
  const auto z = static_cast<std::int32_t>(std::fabs(k.z));
  return static_cast<std::int32_t>(static_cast<float>(z) * action_local::sim_rate_factor()) / length;
}

}  // namespace

std::int32_t free_kick_save_delay(const MatchPlayer& k, const MatchPlayer& taker) {
  std::int32_t c = 0;
  if (ability(taker, 14, 7) >= 88) c += 6 + match_random_below(2);
  if (ability(taker, 15, 0) < 80) c += 2 + match_random_below(2);
  if (rescaled(k, 5, 14, 50) > 81) c += 1;
  if (rescaled(k, 6, 7, 40) < 76) c += 1;
  const auto d = static_cast<std::int32_t>(k.ball_dist);
  if (d >= 6400) c += 10 + match_random_below(4);
  else if (d > 5376) c += 8 + match_random_below(4);
  else c += 4 + match_random_below(10);
  const auto g = static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(&k), 20));
  const std::uint16_t to_target = angle_to_point(k.x, k.z, taker.target_x, taker.target_z);
  if (angle_gap(k.own_goal_angle, to_target) > 64) {
    c += 4 + match_random_below(4);
    // Whole-number arithmetic: g of 50 gives a roll of 40 and, when it succeeds, 0 to 3 plus 2
    // more.
    if (match_random_chance(g * 4 / 5)) c += match_random_below(4) + g / 20;
  }
  if (!match_random_chance(g + match_random_below(20))) {
    // Separate statements keep the sign's draw ahead of the size's. From the least earlier sum of
    // 4, a size of 15 can take c down to -11.
    const bool plus = (match_random_below(16) & 1) == 0;
    const std::int32_t e = match_random_below(16);
    c += plus ? e : -e;
  }
  return c;
}

void keeper_free_kick_save_start(const MatchPlayer* taker) {
  const std::uint8_t kid = opponent_first_id(taker->id);
  if (!is_player_id(kid)) return;
  MatchPlayer& k = player_by_id(kid);
  MotionPlayer* mp = motion_player_of(k);
  if (k.action_state == kNoActionState || (mp && mp->motion_id == kStepMotion)) return;
  const std::uint16_t h = k.own_goal_angle;
  std::int32_t d = 0;
  if (is_pad_controlled(&k)) {
    const std::uint16_t to_target = angle_to_point(k.x, k.z, taker->target_x, taker->target_z);
    // Without the bit or a usable bearing d stays 0, which is below the least dive speed, so he
    // steps.
    if ((k.command_bits & kGoForBall) != 0 && to_target != 0xFFFF) d = dive_speed(k);
  } else {
    const std::int32_t c = free_kick_save_delay(k, *taker);
    // A negative delay counts as 0 and adds no speed. A delay of 10 costs 1920, so he needs 4480
    // beforehand to keep the 2560 a dive asks for.
    d = dive_speed(k) - std::max(c, 0) * kDelaySpeedPerFrame;
  }
  k.action_state = kActKeeperComeOut;
  if (d < kLeastDiveSpeed) {
    if (mp) {
      set_motion(mp, kStepMotion, 0);
      mp->rate *= kStepRateShare;
    }
    k.move_angle = k.wanted_angle = k.facing;
    k.speed = kStepSpeed;
    k.sub_state = kFreeKickSaveStep;
    return;
  }
  if (mp) {
    start_motion_blend(mp, kDiveMotion, 0, kDiveBlend);
    // The 16-bit difference wraps: facing 0xF000 with h at 0x1000 gives 0x2000, so the dive is
    // mirrored.
    mp->mirror = static_cast<std::uint16_t>(h - k.facing) <= 0x8000 ? 1 : 0;
  }
  k.wanted_angle = static_cast<std::uint16_t>(turn_angle_toward(k.wanted_angle, h, kWantedTurn));
  k.turn_step = 0;
  // d is at least 2560 by now, so the clamp acts at the top: 7000 becomes 5632.
  k.speed = k.move_speed = std::clamp(d, kLeastDiveSpeed, kMostDiveSpeed);
  k.sub_state = kFreeKickSaveDive;
}

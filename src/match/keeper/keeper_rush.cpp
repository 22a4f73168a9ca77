/*
 * Steps the keeper through two actions, 147 and 150, with sub_state choosing the case on each
 * call. In 147 a guess goes down at once and then walks back, while a late dive waits out its
 * timer, runs at the dive point and lands; as long as he is still in that action, the call ends
 * with a whole-body ball contact test. In 150 he watches the ball, turns when he faces too far
 * from it or from his look angle, and walks back. The dive point, motion and side are read from
 * the keeper fields and not set here, so they must be filled in before 147 starts.
 */
#include "match/keeper/keeper_rush.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/squared_distance.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/keeper/contact_reach.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_dives.h"
#include "match/keeper/keeper_fields.h"
#include "match/keeper/keeper_states.h"
#include "match/keeper/shot_stopping.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/motion/motion_table.h"

namespace {

using namespace action_local;
namespace kd = keeper_fields;

constexpr std::uint16_t kGuessMotion = 628;
constexpr std::uint16_t kTurnAboutMotion = 432;
constexpr int kTurnAboutKind = 58;
constexpr std::uint16_t kJumpNearMotion = 479, kTurnBackMotion = 424, kHighTurnBackMotion = 426;
constexpr std::int32_t kGuessSpeedUp = 512;
constexpr std::int32_t kBrake = 1024;
constexpr std::uint16_t kBallStrikePenalty = 9;
// The run toward the dive point: the standing pace, the distance (in speed
// units) it covers before the run speeds up, and the run's top.
constexpr std::int32_t kRushWalk = 3072;
constexpr std::int32_t kRushWalkDistance = 32768;
constexpr std::int32_t kRushTop = 7168;
constexpr float kJumpNearRange = 640.0f;
constexpr std::int32_t kSlowBall = 0x1800;
constexpr std::uint32_t kFacingSlack = 23;

// -1 for a mirrored motion, +1 for a plain one.
std::int32_t mirror_sign(MatchPlayer* k) {
  // Reads the mirror on the motion player, so callers set mp->mirror before asking. With no motion
  // player he counts as plain.
  const MotionPlayer* mp = mp_of(k);
  return mp && mp->mirror ? -1 : 1;
}
bool turns_about(std::uint16_t m) {
  // 0xffff is kept out so that it cannot match a lookup that returns the same value.
  return m == kTurnAboutMotion || (m != 0xffff && m == motion_for_kind(kTurnAboutKind));
}
void turn_toward_wanted(MatchPlayer* k, std::uint32_t step) {
  // The floor of 1 keeps him turning when the stored step has rounded down to 0.
  k->facing = u16(turn_angle_toward(k->wanted_angle, k->facing, std::max<std::uint32_t>(step, 1)));
}

void guess_start(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) return;
  const bool penalty = g_ball.state == kBallStrikePenalty;
  // Added before speed is copied to move_speed below, so both carry the extra 512.
  if (penalty) k->speed += kGuessSpeedUp;
  set_motion(mp, kGuessMotion, 0);
  mp->mirror = kd::dive_side(k);
  reblend(k, 6);
  k->move_speed = k->speed;
  k->collision_class = 0;
  // Angles are 16-bit with 0x8000 a half turn, so he aims 45 degrees off his path, or 67.5 at a
  // penalty. The sum wraps: 0x1000 mirrored gives 0xF000.
  k->wanted_angle = u16(static_cast<std::uint32_t>(k->move_angle + mirror_sign(k) * (penalty ? 0x3000 : 0x2000)));
  turn_toward_wanted(k, 0x2000);
  k->sub_state = static_cast<std::uint16_t>(KeeperRushStep::kGuessMove);
}

void rush_start(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  if (!mp) return;
  // Holds him while the ball has been free too briefly; a grade of 4 sets the limit at fr(24), so
  // better keepers go sooner. sub_state stays put and the next call tries again. A late dive
  // arrives here with its timer at 0 and is not held.
  if (ball_free_frames() < static_cast<float>(fr(28 - ability_grade(k))) && k->wait_timer != 0) {
    keeper_recover_step(k);
    return;
  }
  const float dx = kd::dive_x(k) - k->x, dz = kd::dive_z(k) - k->z;
  const std::int32_t d = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz) * sim_rate_factor());
  const std::int32_t j = static_cast<std::int32_t>(rescale_percent(goalkeeping_ability(k), 50));
  const std::int32_t v = d <= kRushWalkDistance ? kRushWalk : std::min((d - kRushWalkDistance) / 20, pace_limit(k, 5 * (j + 1664)));
  const std::uint16_t dir = angle_to_point(k->x, k->z, kd::dive_x(k), kd::dive_z(k));
  std::uint16_t m = static_cast<std::uint16_t>(kd::keeper_motion(k));
  // The fallback is itself a turn-about motion, so outside a penalty it also takes the half turn
  // below.
  if (motion_length(m) <= 0) m = kTurnAboutMotion;
  // Below v, or more than 15 off the new direction, the run speed is worked out afresh. Otherwise
  // he is already fast enough and comes down to v, within his pace limit.
  if (k->speed < v || gap(k->move_angle, dir) > 15) k->speed = set_keeper_run_speed(k, m, v, k->speed, dir);
  else k->speed = std::min(v, pace_limit(k, kRushTop));
  k->move_speed = k->speed;
  // Written only now because the test above needs the old move angle to compare with dir.
  k->move_angle = dir;
  set_motion(mp, m, 0);
  mp->mirror = kd::dive_side(k);
  // The length can still be 0 after the fallback, and it is a divisor below.
  const std::int32_t len = std::max<std::int32_t>(1, motion_length(m));
  // At a penalty the late dive goes sideways as the dives do: the turn
  // about would carry the motion's sideways travel to the far side.
  if (turns_about(m) && g_ball.state != kBallStrikePenalty) {
    k->wanted_angle = u16(k->facing + 0x8000u);
    // Spreads the half turn over the whole motion: 40 frames give 819 a step.
    k->turn_step = u16(static_cast<std::uint32_t>(0x8000 / len));
  } else {
    k->wanted_angle = u16(static_cast<std::uint32_t>(dir + mirror_sign(k) * 0x4000));
    // Reaches the sideways facing in about nine steps: a quarter turn, 0x4000, gives 32768 / 18 =
    // 1820.
    k->turn_step = u16(2 * angle_distance(k->facing, k->wanted_angle) / 18);
  }
  reblend(k, 8);
  k->y = 0.0f;
  k->sub_state = static_cast<std::uint16_t>(KeeperRushStep::kRushMove);
}

}  // namespace

void keeper_state_147_update(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  switch (static_cast<KeeperRushStep>(k->sub_state)) {
    case KeeperRushStep::kGuess:
      guess_start(k);
      break;
    case KeeperRushStep::kGuessMove:
      turn_toward_wanted(k, 0x1000);
      if (motion_done(k)) {
        if (mp) play_next_motion(mp);
        start_walk_to_point(k);
        return;
      }
      break;
    case KeeperRushStep::kLateDive:
      if (k->wait_timer != 0) {
        keeper_recover_step(k);
        break;
      }
      // The timer has run out, so the run starts in this same call.
      k->sub_state = static_cast<std::uint16_t>(KeeperRushStep::kRush);
      [[fallthrough]];
    case KeeperRushStep::kRush:
      rush_start(k);
      break;
    case KeeperRushStep::kRushMove:
      turn_toward_wanted(k, k->turn_step);
      // Must match the choice made in rush_start: a half-turn motion plays out and walks back,
      // while the others, and every motion at a penalty, go on to the landing.
      if (turns_about(motion_of(k)) && g_ball.state != kBallStrikePenalty) {
        if (motion_done(k)) {
          start_walk_to_point(k);
          return;
        }
      } else if (motion_frame_of(k) >= 21.0f) {
        k->speed = k->speed * 9 / 10;
        k->sub_state = static_cast<std::uint16_t>(KeeperRushStep::kRushLand);
      }
      break;
    case KeeperRushStep::kRushLand:
    default:
      // Repeats on each landing call, after the single cut to nine tenths: 5000 becomes 4500, then
      // 4365, then 4234.
      k->speed = k->speed * 97 / 100;
      k->move_speed = k->speed;
      if (motion_done(k)) {
        keeper_dive_end(k);
        return;
      }
      break;
  }
  // A step above may have moved him to another action, which must not get this one's contact test.
  if (k->action_state != kActKeeperRush) return;
  // 135 degrees from the ball's direction, on the side his mirror gives.
  const std::uint16_t away = u16(static_cast<std::uint32_t>(ball_dir() + mirror_sign(k) * 0x6000));
  ball_contact_check(k, kContactWholeBody, away, 0, 0, kContactPlay, 0);
}

void keeper_state_150_update(MatchPlayer* k) {
  MotionPlayer* mp = mp_of(k);
  switch (static_cast<KeeperJumpStep>(k->sub_state)) {
    case KeeperJumpStep::kSet:
      kd::kept_x(k) = static_cast<std::int32_t>(k->x);
      kd::kept_z(k) = static_cast<std::int32_t>(k->z);
      keeper_recover_step(k);
      // Only while he is still in this action; otherwise the write would overwrite the step of the
      // action he moved to.
      if (k->action_state == kActKeeperJump) k->sub_state = static_cast<std::uint16_t>(KeeperJumpStep::kWatch);
      break;
    case KeeperJumpStep::kWatch: {
      // Stops watching once the ball has been free long enough, fr(64) for a grade of 4, or is
      // slow.
      if (ball_free_frames() > static_cast<float>(fr(68 - ability_grade(k))) || ball_speed() < kSlowBall) {
        enter_state(k, kActKeeperPosition, kSubEntry);
        return;
      }
      const std::uint8_t situation = get_game_state(1);
      const std::uint16_t t = situation == kSituationShootout || situation == kSituationPenalty
                                  ? ball_dir()
                                  : kd::keeper_look_angle(k);
      if (gap(k->facing, t) > kFacingSlack && mp) {
        const bool near = squared_distance(k->x, k->z, pred_x(0), pred_z(0)) <= kJumpNearRange * kJumpNearRange;
        set_motion(mp, near ? kJumpNearMotion : kTurnBackMotion, 0);
        // The 16-bit difference picks the shorter way round: facing 0xF000 with t 0x1000 gives
        // 0x2000 and mirrors; the reverse gives 0xE000 and does not.
        mp->mirror = u16(t - k->facing) <= 0x8000u ? 1 : 0;
        reblend(k, 6);
        reduce_player_speed(k, kBrake);
        k->sub_state = static_cast<std::uint16_t>(near ? KeeperJumpStep::kJumpNear : KeeperJumpStep::kTurnBack);
      } else {
        // While he need not turn, the kept spot follows him on each call, cut to whole units.
        kd::kept_x(k) = static_cast<std::int32_t>(k->x);
        kd::kept_z(k) = static_cast<std::int32_t>(k->z);
        keeper_recover_step(k);
      }
      break;
    }
    case KeeperJumpStep::kTurnBack:
      reduce_player_speed(k, kBrake);
      if (g_ball.state == kBallOutOfPlay || motion_done(k)) {
        start_walk_to_point(k);
        return;
      }
      break;
    case KeeperJumpStep::kJumpNear:
      player_motion_step(k);
      if (g_ball.state == kBallOutOfPlay || motion_done(k)) {
        start_walk_to_point(k);
        return;
      }
      break;
    case KeeperJumpStep::kHighBall:
    default:
      // Unlike the two turns above, this one is not cut short when the ball goes out of play.
      player_motion_step(k);
      // The turn back for a high ball would go on to the ground-ball save;
      // every high-ball save walks back once its motion has ended.
      if (motion_done(k) || (motion_of(k) == kHighTurnBackMotion && !mp)) {
        start_walk_to_point(k);
        return;
      }
      break;
  }
}

// The shot task's moves toward a better shot.
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/shot_task_routines.h"
#include "match/actions/shared/player_predicates.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/computer_input.h"

using namespace attack_task;
using namespace decision_fields;

namespace {

constexpr std::int32_t kFastKeeper = 4352, kMoveSpeed = 4096;
constexpr std::int32_t kKeeperDeepX = 11033, kEndX = 12057, kHomeX = 11289, kHomeZ = 2344, kKeeperLineX = 12441;
constexpr std::int32_t kWideShotZ = 3368, kWiderShotZ = 3624, kCentralZ = 2344, kCloseZ = 4392, kNarrowZ = 2856;
constexpr std::int32_t kKeeperPostZ = 939, kTightZ = 1832, kDeepZ = 3880, kFarX = 10521;
constexpr float kCloseX = 8217.0f, kTightX = 8473.0f, kViewX = 10265.0f, kNearBoxX = 7705.0f;
constexpr std::int32_t kLongRangeX = 9753;
constexpr float kBoxX = kBoxLineX;

// A snapshot of the opposing keeper as seen from one player: a borrowed pointer, with the squared
// distance and bearing read from that player's own tables by the keeper's slot.
struct Keeper {
  const MatchPlayer* k;
  std::uint32_t d2;
  std::uint16_t bearing;
};
Keeper keeper_of(const MatchPlayer* p) {
  const MatchPlayer& k = decision_geometry::opposing_keeper(p);
  return {&k, p->dist_sq[player_slot(k.id)], p->bearings[player_slot(k.id)]};
}
// Returns 1 so that decide_shot_now can start the shot and report it in one statement.
int shot(MatchPlayer* p) {
  ai_start_shot_task(p, 0);
  return 1;
}
// Accepts the chosen team-mate only if he is strictly nearer the middle line between the goals; an
// equal z counts as no receiver.
std::uint8_t receiver_more_central(MatchPlayer* p, std::uint16_t angle, std::uint8_t k, std::uint32_t window) {
  const std::uint8_t r = choose_pass_receiver(p, angle, k, window);
  if (r == kNoPassReceiver || decision_geometry::trunc_abs(player_by_id(r).z) >= abs_z(p)) return kNoPassReceiver;
  return r;
}
// The move close to the keeper: the dummy at speed, else the drag-back.
void keeper_move(MatchPlayer* p, std::uint16_t h, std::uint32_t dk2) {
  // The dummy needs speed above 4096. Within 1280 of the keeper it then follows without a draw;
  // further out he must be heading within 22.5 degrees of his wanted direction and win an even
  // toss.
  if (p->speed > kMoveSpeed && (dk2 < sq(1280) || (within(h, p->wanted_angle, 0x1000) && match_random_below(2) == 1)))
    ai_run_skill_move(p, 5);
  else
    ai_run_skill_move(p, 3);
}

}  // namespace

// Keeps the player running at goal while he has room, and otherwise starts the shot task at step
// 1. It may return with only a skill move or a new direction set, or with nothing changed, so it
// relies on being called again.
void shot_task_run_on(MatchPlayer* p) {
  const Keeper k = keeper_of(p);
  const std::uint16_t gb = p->goal_angle;
  // 1.
  const bool keep_running =
      k.d2 >= sq(1536) && p->speed != 0 && !opponent_within(p, 512.0f) &&
      (p->speed > speed_cap(p) + 128 || !opponent_within(p, 1024.0f)) &&
      (k.d2 >= sq(2560) || k.k->speed <= kFastKeeper || angle_distance(k.k->move_angle, gb) <= 0x3000);
  // He stops running when the keeper is within 1536, he is standing still, or an opponent is
  // within 512. An opponent within 1024 also stops him unless his speed beats his cap by more than
  // 128, as does a fast keeper within 2560 whose movement is over 67.5 degrees off the player's
  // goal direction.
  if (!keep_running) {
    ai_start_shot_task(p, 1);
    return;
  }
  // 2.
  const auto reach = static_cast<std::uint32_t>(rated(p, kAbilityO, 30) + 1024);
  // The upper bound is four times reach, squared. A rating of 80 gives reach 1104, so the keeper
  // must be between 2560 and 4416 away.
  if (ball_held() && p->speed != 0 && k.d2 > sq(2560) && k.d2 < 16u * reach * reach) {
    // The keeper's own side sign: below 0 he is going back toward his line.
    const bool keeper_back = abs_x(k.k) > kKeeperDeepX && k.k->vx * decision_geometry::side_sign(k.k) < 0.0f;
    if (keeper_back || (within(p->facing, g_ball.ball_goal_angle, 0x2000) && !opponent_within(p, 1280.0f))) {
      ai_run_skill_move(p, 7);
      return;
    }
  }
  // 3.
  if (side_ai(p).frames_since_kick_task <= static_cast<std::uint32_t>(frames_for_sim_rate(128))) {
    // Early in the task a player facing well away from goal turns first, which delays the shot
    // instead of taking it at a bad angle.
    if (angle_distance(p->facing, gb) > 0x3000 && direction_sector_value(gb) < 30) {
      set_wanted_direction(p, gb, 0);
      return;
    }
    // Without the ball under control he waits, but only inside the 128-frame window; after that
    // the shot step starts regardless.
    if (!ball_held()) return;
  }
  ai_start_shot_task(p, 1);
}

// Looks for a better angle before shooting, through steps that each end the call. Steering is
// bounded by position, time or nearby opponents, and when those bounds are passed the answer is to
// shoot.
void shot_task_take_angle(MatchPlayer* p) {
  const Keeper k = keeper_of(p);
  const std::uint16_t bgb = g_ball.ball_goal_angle;
  // 1.
  if (angle_distance(bgb, p->wanted_angle) < 0x3000 && !opponent_within(p, 1536.0f) &&
      lane_is_clear(p, bgb, 16, p->goal_dist_sq)) {
    // An engaged keeper over 33.75 degrees off the line to goal is enough to carry on; one who is
    // not engaged must be over 45 degrees off it and more than 768 away.
    if (angle_distance(bgb, k.bearing) > 0x1800 && player_is_engaged(k.k)) {
      set_wanted_direction(p, bgb, 0);
      return;
    }
    if (angle_distance(bgb, k.bearing) > 0x2000 && k.d2 > sq(768)) {
      // Until he is past 12057 and facing the goal he keeps running at it, as nothing blocks the
      // way.
      if (abs_x(p) <= kEndX || angle_distance(p->facing, bgb) >= 0x2000) {
        set_wanted_direction(p, bgb, 0);
        return;
      }
      const int team = p->team & 1;
      std::int32_t r;
      // A side in the lead holds the ball longer: it may run a skill move, and otherwise shoots on
      // one draw in 100, against one in 10 when level or behind. Any other draw keeps him moving
      // goalward.
      if (team_score_shown(team) > team_score_shown(team ^ 1)) {
        if (ball_held() && p->speed != 0 && k.d2 > sq(896)) {
          ai_run_skill_move(p, 7);
          return;
        }
        r = match_random_below(100);
      } else {
        r = match_random_below(10);
      }
      if (r != 0) set_wanted_direction(p, bgb, 0);
      else shot(p);
      return;
    }
  }
  // 2.
  const bool upper = p->z > 0.0f;
  // The half of the pitch picks the list of directions, but a player already facing within 45
  // degrees of the cross-pitch angle tested for his half gets the other list.
  bool use_upper = upper;
  if (upper && within(p->facing, 0xc000, 0x2000)) use_upper = false;
  if (!upper && within(p->facing, 0x4000, 0x2000)) use_upper = true;
  const std::uint16_t h = pick_sector_entry(forward_list(p->side, use_upper), 3, 30);
  // 3.
  if (k.d2 <= sq(640) || opponent_within(p, 1024.0f) || lane_is_clear(p, bgb, 32, p->goal_dist_sq)) {
    // The search for a new direction is the exception here: it needs no shot on, a usable entry,
    // room before the goal line and a recent start. If one fails he shoots, so the search cannot
    // go on past 160 frames.
    if (!can_shoot(p) && h != kNoAngle && abs_x(p) <= kEndX &&
        side_ai(p).frames_since_kick_task <= static_cast<std::uint32_t>(frames_for_sim_rate(160)))
      set_wanted_direction(p, h, 0);
    else
      shot(p);
    return;
  }
  // 4. Toward the middle, with a move near the keeper.
  const std::uint16_t c2 = angle_to_point(p->x, p->z, p->x, 0.0f);
  // Within 255 of the middle there is no angle left to gain, so this step is skipped.
  if (angle_distance(p->facing, c2) >= 0x2000 && abs_z(p) > 255) {
    set_wanted_direction(p, c2, 0);
    if (!(k.d2 < sq(1536) && within(p->facing, p->wanted_angle, 0x1000))) return;
    // Only draws 1 and 2 of the six can add a skill move; the other four leave just the new
    // direction.
    const std::int32_t n = match_random_below(6);
    if (n == 1) {
      if (p->speed > kMoveSpeed) ai_run_skill_move(p, 5);
      if (k.d2 > sq(1280)) ai_run_skill_move(p, 3);
    } else if (n == 2 && k.d2 > sq(1280)) {
      ai_run_skill_move(p, 3);
    }
    return;
  }
  // 5.
  const std::uint16_t a = angle_to_point(p->x, p->z, decision_geometry::side_sign(p) * kGoalLineX, 0.0f);
  // Turning toward the goal centre pays only while he is over 56.25 degrees off it with space
  // around him. If he already faces it, he shoots.
  if (abs_x(p) < kEndX && !opponent_within(p, 1536.0f) && angle_distance(a, p->facing) > 0x2800)
    set_wanted_direction(p, a, 0);
  else
    shot(p);
}

// Hands the attack to a cross, a pass or a fresh choice of task, in zones 4 and 5 only. True means
// another task has been set and the caller must not go on with the shot.
bool shot_task_pass_off(MatchPlayer* p, std::uint32_t g) {
  const std::uint16_t bgb = g_ball.ball_goal_angle, gb = p->goal_angle;
  switch (player_zone_code(p->id)) {
    case 4:
      if (should_cross(p, 0)) {
        ai_set_task(p, kTaskFlankAttack);
        return true;
      }
      if (g > 64 && !lane_is_clear(p, bgb, 48, sq(1024))) {
        ai_set_task(p, kTaskChoose);
        return true;
      }
      return false;
    case 5: {
      // In zone 5 a cross is considered only from wide positions with the way to goal blocked, so
      // a central player goes on to the pass rules.
      if (abs_z(p) > kWideShotZ && !lane_is_clear(p, bgb, 32, sq(1536)) && should_cross(p, 0)) {
        ai_set_task(p, kTaskFlankAttack);
        return true;
      }
      // With his wanted direction over 56.25 degrees off goal he first looks for a more central
      // team-mate in a wide window. Failing that, the search below still runs.
      if (angle_distance(bgb, p->wanted_angle) > 0x2800) {
        const std::uint8_t r = receiver_more_central(p, bgb, 80, 0x3800);
        if (r != kNoPassReceiver) {
          ai_set_pass_task(p, r, 1, 2);
          return true;
        }
      }
      const std::uint8_t r = open_way(p) == 0 && angle_distance(gb, p->wanted_angle) > 0x2000 && abs_z(p) > kWiderShotZ
                                 ? choose_pass_receiver(p, gb, 20, 0x3000)
                                 : choose_pass_receiver(p, gb, 255, 0x2800);
      if (r == kNoPassReceiver) return false;
      const std::int32_t rz = decision_geometry::trunc_abs(player_by_id(r).z);
      const std::uint32_t d2 = p->dist_sq[player_slot(r)];
      // Even a found receiver is used only with no opponent within 512, a clear lane, a distance
      // between 1280 and 9216, and a place both more central than the passer and within 2344 of
      // the middle.
      if (!opponent_within(p, 512.0f) && lane_is_clear(p, gb, 48, sq(1536)) && d2 > sq(1280) && d2 < sq(9216) &&
          rz < abs_z(p) && rz < kCentralZ) {
        ai_set_pass_task(p, r, 1, 0);
        return true;
      }
      return false;
    }
    default: return false;
  }
}

// Applies its rules in order of priority, the first that fires ending the call. The subtask picks
// the rule set: 8 never shoots, 10 has a single test, 9 is the duel with the keeper, and the rest
// follow the open-play rules.
int decide_shot_now(MatchPlayer* p, std::uint32_t g, std::uint16_t h, std::uint32_t subtask) {
  const Keeper k = keeper_of(p);
  const std::uint16_t bgb = g_ball.ball_goal_angle, gb = p->goal_angle, wd = p->wanted_angle;
  const std::int32_t ag = rated(p, kAbilityG, 40), level = skill();
  const float ax = ahead_x(p);
  const SideAiState& s = side_ai(p);
  if (subtask == 8) return 0;
  if (subtask == 10) return angle_distance(bgb, k.bearing) > 0x2000 && g < 48 ? shot(p) : 0;
  // Every path in this branch returns, so the open-play rules below never run for subtask 9.
  if (subtask == 9) {
    // The keeper duel.
    if ((angle_distance(bgb, k.bearing) > 0x2000 && g < 48) || count_opponents_near(p, 256.0f) > 0) return shot(p);
    if (!(abs_z(p) < kCloseZ && ax > kCloseX && g < 48)) return 0;
    if (level < 3) {
      if (k.d2 > sq(1792)) {
        if (k.d2 < sq(2816) && match_random_below((12 - ag / 10) * 8) == 0) ai_start_shot_task(p, 0);
        if (!lane_is_clear(p, bgb, static_cast<std::uint32_t>(ag / 10 + 64), sq(1024))) ai_start_shot_task(p, 0);
        set_wanted_direction(p, bgb, 0);
        return 0;
      }
      // With ag at 80 the first draw is one in 16. A keeper on his line and near its centre raises
      // it with a second draw of one in 4, and one within 1024 brings the shot at once.
      if (match_random_below((12 - ag / 10) * 4) == 0 || k.d2 < sq(1024) ||
          (match_random_below(12 - ag / 10) == 0 && abs_x(k.k) > kKeeperLineX && abs_z(k.k) < kKeeperPostZ))
        return shot(p);
    }
    // Here the keeper is beyond 1536, so keeper_move's 1280 test cannot hold and the dummy depends
    // on the heading and the toss. The task step is set after the move, and 3 tells the caller
    // that the shot follows it.
    if (k.d2 > sq(1536) && k.d2 < sq(2048) && level >= 2 && p->ball_dist_sq < sq(256)) {
      keeper_move(p, h, k.d2);
      ai_set_task_sub(p, kTaskShot, 12);
      return 3;
    }
    return shot(p);
  }
  const std::uint8_t way = open_way(p);
  // Only 0 and 1 are handled below: 0 takes the closed-way rules and 1 the clear-way rules.
  if (way > 1) return 0;
  if (way == 0) {
    // After five seconds he stops waiting for an opening: he shoots if the gap is small, or else
    // chooses a new task.
    if (s.frames_since_kick_task > static_cast<std::uint32_t>(5 * fps())) {
      if (g < 48) return shot(p);
      ai_set_task(p, kTaskChoose);
      return 1;
    }
    // The rating adds to the squared distance, so its effect is mild: ag at 80 gives 294912 +
    // 3211264, a range of about 1872. The draw is then one in 7.
    const auto range = static_cast<std::uint32_t>((ag / 10) * 9 * 4096) + sq(1792);
    if (g < 64 && match_random_below(15 - ag / 10) == 0 && k.d2 < range) return shot(p);
    return try_box_feint(p, h) ? 2 : 0;
  }
  // The way to goal is clear.
  // 1.
  if (!ball_held() && p->goal_dist_sq < sq(4608) && g < 48) return shot(p);
  // 2. Time to run on.
  if (k.d2 > sq(2048) && lane_is_clear(p, bgb, 48, sq(1536))) {
    if (k.d2 > sq(3584) && player_is_engaged(&decision_geometry::opposing_active(p))) return 0;
    // With nobody within 768 he may carry the ball for one second plus twice his rating in
    // rate-scaled frames, so a rating of 80 adds 160. Once that is used up the rules below decide.
    if (!opponent_within(p, 768.0f)) {
      if (p->action_state == kActReceivePass) return 0;
      if (s.frames_since_kick_task < static_cast<std::uint32_t>(fps() + frames_for_sim_rate(2 * rated(p, kAbilityO, 30))))
        return 0;
    }
  }
  // 3.
  if (at_most(h, wd, 0x4000) && p->action_state != kActTouch && abs_z(p) < kTightZ && ax > kTightX) {
    const std::uint16_t t = a16(turn_angle_toward(h, wd, 0x800));
    // A player above his speed cap covers ground sooner, so his lane is checked further ahead. A
    // blocked lane makes him shoot now.
    const std::uint32_t q = p->speed > speed_cap(p) ? sq(1792) : sq(1280);
    if (!lane_is_clear(p, t, 32, q)) return shot(p);
  }
  // 4.
  if (abs_z(p) < kDeepZ && ax > kViewX - static_cast<float>(256 * level) && angle_distance(bgb, h) < 0x2000 &&
      abs_x(p) > kLongRangeX - 4 * ag && abs_x(p) < kEndX) {
    // At ag 60 the draw is an even chance; from 80 to 99 its range is 1, so n is 0 each time and
    // the clear lane alone decides.
    const std::int32_t n = match_random_below(5 - ag / 20);
    const bool lane = lane_is_clear(p, bgb, static_cast<std::uint32_t>(32 - ag / 8), sq(1024));
    if ((n == 0 || (level >= 4 && opponent_within(p, 1024.0f))) && lane) return shot(p);
    // A lane clear only when one unit narrower has an opponent right at its edge, so he shoots
    // without regard to the draw.
    if (!lane && lane_is_clear(p, bgb, static_cast<std::uint32_t>(31 - ag / 8), sq(1024))) return shot(p);
  }
  // 5.
  if ((level < 3 && opponent_within(p, 256.0f)) || k.d2 < sq(2560)) {
    // At ag 80 this is one chance in 8. A loose ball skips the odds when he faces within 112.5
    // degrees of goal.
    if (match_random_below((12 - ag / 10) * 2) == 0 || (!ball_held() && within(p->facing, gb, 0x5000))) return shot(p);
  }
  // 6.
  if ((opponent_within(p, 1024.0f) || k.d2 < sq(1280)) && ball_held() && player_zone_code(p->id) == 5 &&
      abs_z(p) < kCentralZ && g <= 40 &&
      (opponent_within(p, static_cast<float>(384 * team_ai(p).late_urge + 640)) || p->goal_dist_sq < sq(4096)) &&
      p->role <= 28 && lane_is_clear(p, bgb, static_cast<std::uint32_t>(32 - ag / 10), sq(1024)))
    return shot(p);
  // 7.
  if ((match_random_chance(ag / 3) || lane_is_clear(p, bgb, 24, sq(1024))) && p->goal_dist_sq < sq(4096) &&
      within(h, wd, 0x2000) && g < 48)
    return shot(p);
  // 8.
  if (within(p->facing, gb, 0x1800)) {
    // Two thirds of the squared distance is about 0.82 of the distance itself: a keeper at 3000
    // gives a lane of about 2449, which ends short of him. Clear at 16 but not at 28, it is about
    // to close.
    const std::uint32_t m = 2 * k.d2 / 3;
    if (lane_is_clear(p, bgb, 16, m) && !lane_is_clear(p, bgb, 28, m)) return shot(p);
  }
  // 9. Nearer the goal line than the keeper.
  if (abs_z(p) < kCloseZ && ax > kBoxX && ax > ahead_x(k.k)) return shot(p);
  // 10. A run on at full pace.
  if (within(wd, gb, 0x2000) && abs_x(p) < kFarX && within(h, wd, 0x1e00) && k.d2 > sq(3072) &&
      lane_is_clear(p, wd, 32, sq(3072)) && ag >= 70 && p->action_state == kActRunAtSpeed)
    set_wanted_direction(p, h, 1);
  return 0;
}

// Tries a feint when a closed lane near the box leaves no direct shot and no opponent is within
// 1024. False means that no move was started.
bool try_box_feint(MatchPlayer* p, std::uint16_t h) {
  const std::int32_t ag = rated(p, kAbilityG, 40), weak = 99 - rated(p, kAbilityL, 40);
  if (opponent_within(p, 1024.0f) || lane_is_clear(p, p->goal_angle, 16, sq(1280)) || skill() < 3 ||
      !within(h, p->wanted_angle, 0x3000) || abs_z(p) >= kNarrowZ ||
      ahead_x(p) <= kNearBoxX - static_cast<float>(ag / 10) || weak > 60)
    return false;
  // A weak value of 40 gives one chance in 17, or one in 10 with the flag set.
  if (match_random_below(5 + 3 * (weak / 10) - 7 * flag(p, kFlagP)) != 0) return false;
  if (match_random_below(3) == 1) ai_run_skill_move(p, 2);
  else keeper_move(p, h, keeper_of(p).d2);
  return true;
}

// Answers with the shot, a feint or nothing. A keeper at home ends the call before the feint is
// considered.
int try_shot_past_keeper(MatchPlayer* p, std::uint16_t h) {
  if (skill() < 3) return 0;
  const Keeper k = keeper_of(p);
  if (abs_x(k.k) > kHomeX && abs_z(k.k) < kHomeZ) return 0;
  if (angle_distance(g_ball.ball_goal_angle, k.bearing) < 0x2000 && at_most(p->goal_angle, h, 0x2c00)) {
    const bool fy = flag(p, kFlagY) != 0;
    // Each rating must be at least 69, since 99 - 69 is 30. The flag replaces this condition and
    // also improves the odds from one in 30 to one in 10.
    const bool able = 99 - rated(p, kAbilityL, 40) <= 30 && 99 - rated(p, kAbilityO, 30) <= 30;
    if ((able || fy) && k.d2 > sq(1536) && match_random_below(fy ? 10 : 30) == 0) {
      ai_start_shot_task(p, 1);
      return 1;
    }
  }
  return try_box_feint(p, h) ? 2 : 0;
}

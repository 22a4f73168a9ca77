/*
 * Chooses a run for a computer carrier and keeps it alive over several frames. Where his position
 * allows it, plan_dribble_run first asks choose_dribble_kind for a new kind, which overwrites the
 * side's run byte and is steered at once. When that gives no direction, the byte left from earlier
 * calls decides until its frames are used up. A false result means no direction was set here, so
 * the caller has to steer.
 */
#include "match/ai/decisions/dribble_runs.h"

#include <cmath>

#include "match/actions/contest/ball_hunt.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/computer_input.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

constexpr std::uint8_t kStateDribble = 2, kStateRun = 3;
constexpr std::uint8_t kPlanTakeOnA = 3, kPlanTakeOnB = 13;
// The run byte's starts by kind.
constexpr std::uint8_t kRunStraight = 1, kRunWide = 17, kRunInside = 33, kRunAtGoal = 49, kRunBack = 65,
                       kRunFacing = 129;
constexpr std::uint8_t kBlocked = 98, kFreeDash = 91;
constexpr auto kBoxX = static_cast<std::int32_t>(kBoxLineX), kBoxZ = static_cast<std::int32_t>(kBoxHalfWidth);

// Callers add and subtract in 32 bits and wrap here: 0x2000 - 0x8000 gives 0xffffa000, which
// becomes 0xa000.
std::uint16_t a16(std::uint32_t a) { return static_cast<std::uint16_t>(a); }
std::uint16_t turn_toward(std::uint32_t target, std::uint32_t from, std::uint32_t most) {
  return a16(turn_angle_toward(target & 0xffffu, from & 0xffffu, most));
}
bool open_way(const MatchPlayer* p) { return g_rule_event.open_lane[p->side & 1] != 0; }
std::int32_t az(const MatchPlayer* p) { return trunc_abs(p->z); }
std::int32_t ax(const MatchPlayer* p) { return trunc_abs(p->x); }
bool clear(const MatchPlayer* p, std::uint32_t a, std::uint32_t w, std::uint32_t r2) {
  return lane_is_clear(p, a16(a), w, r2);
}
// Toward the touch line on his side (0x4000 is -z) or toward the middle.
std::uint16_t outward(const MatchPlayer* p) { return p->z >= 0.0f ? 0xc000 : 0x4000; }
std::uint16_t inward(const MatchPlayer* p) { return p->z >= 0.0f ? 0x4000 : 0xc000; }
std::uint32_t keeper_dist_sq(const MatchPlayer* p) { return dist_sq_between(p, &opposing_keeper(p)); }

void run_to(MatchPlayer* p, std::uint32_t a, std::uint8_t dash,
            const std::source_location& writer = std::source_location::current()) {
  g_computer_players.side[p->side & 1].preset_press = dash;
  set_wanted_direction(p, a16(a), dash, writer);
}

}  // namespace

// Returns the first kind whose step fits, so the order of the steps is the priority. Steps 2 to 4
// build r, the length of lane that kind 1 needs ahead. It writes nothing to the side's state
// itself but draws random numbers, so a second call in the same frame may answer differently.
int choose_dribble_kind(MatchPlayer* p) {
  SideAiState& s = g_computer_players.side[p->side & 1];
  const MatchPlayer& o = opposing_active(p);
  const std::uint8_t level = g_computer_players.skill_level;
  const std::int32_t a = rated(p, kAbilityA, 40), b = rated(p, kAbilityB, 40), g = rated(p, kAbilityG, 40);
  const std::uint16_t w = p->wanted_angle, gb = g_ball.ball_goal_angle;
  // 1.
  bool f = s.take_on != 0;
  if (s.attack_plan == kPlanTakeOnA || s.attack_plan == kPlanTakeOnB) {
    // The draw comes before the flag test, so a random number is used up even when the flag alone
    // would do.
    if (match_random_below(100) < g || flag(p, kFlagP) != 0) f = true;
  }
  // 2.
  std::int32_t r = 0;
  if (keeper_dist_sq(p) < sq(4352)) {
    r = 4352 - match_random_below(static_cast<std::uint32_t>(2 * g));
  } else if (angle_distance(o.facing, p->facing) < 0x3000) {
    r = f ? 3072 : 3584;
  } else {
    r = f ? 3328 : 3840;
  }
  // 3.
  if (level > 2) {
    r += 320 * g_computer_players.skill_setting;
    if (az(p) > 7193 && angle_distance(p->facing, w) > 0x1000 && angle_distance(p->facing, gb) > 0x2000) return 0;
  }
  // 4.
  r += play_midpoint_own_half(p) ? 1024 : -4 * g;
  // Skill setting aside, with g 50 and play_midpoint_own_half false a start of 3840 falls to 3640;
  // b 30 then adds (9 - 3) * 128 = 768 for 4408. From b 50 nothing is added.
  if (b < 50) r += (9 - b / 10) * 128;
  if (ax(p) > 10265) return 0;
  const auto rr = static_cast<std::uint32_t>(r > 0 ? r : 0);
  // 5.
  const std::uint32_t tol = ax(p) < 7705 ? 0x2000 : 0x1000;
  if (angle_distance(p->facing, w) < tol) {
    // Once this branch is taken a failed lane ends step 5: the three lanes of the else branch are
    // not tried.
    if (p->action_state == kStateRun && play_deep_opp_3008(p) && open_way(p)) {
      if (clear(p, w, 28, rr * rr) && clear(p, p->goal_angle, 28, rr * rr) && clear(p, gb, 48, sq(1536)) &&
          !nearest_opponent_within(p, static_cast<float>((128 - a) * 2)))
        return 1;
    } else if (player_zone_code(p->id) != 5 && ax(p) < kBoxX) {
      // A take-on at least 6144 from goal narrows the three lanes from 24, 40 and 56 to 20, 34 and
      // 48.
      const std::uint32_t ff = f && p->goal_dist_sq >= sq(6144) ? 1 : 0;
      if (clear(p, w, 24 - 4 * ff, rr * rr) && clear(p, w, 40 - 6 * ff, sq(3072)) && clear(p, w, 56 - 8 * ff, sq(1536))) {
        if (!nearest_opponent_within(p, static_cast<float>((152 - a) * 2))) return 1;
        if (p->speed > speed_cap_of(p) && az(p) > 7705) return 1;
        if (open_way(p) && ax(p) < 7705 && o.speed < p->speed) return 1;
      }
    }
  }
  // 6.
  if (level < 4 && !open_way(p) && ax(p) < 7193 && side_sign(p) * p->x > -2048.0f &&
      angle_distance(p->facing, w) < 0x1c00 && zone_opponents_ahead(p, 8) == 0 &&
      clear(p, w, static_cast<std::uint32_t>(24 - g / 10), rr * rr))
    return 1;
  // 7.
  if (clear(p, w, 24, sq(3072)) && clear(p, w, 56, sq(512)) && az(p) > kBoxZ &&
      (f || p->action_state == kStateRun || p->speed > speed_cap_of(p)) && angle_distance(p->facing, w) < 0x2000 &&
      !within_width_limit(0, p) && clear(p, gb, 32, sq(1536)) && match_random_chance(g - 10)) {
    if (carrier_lane_clear() || a > rated(&o, kAbilityA, 40)) return 2;
  }
  // 8.
  if (!open_way(p) && ax(p) > kBoxX && az(p) > 4136 && p->action_state == kStateRun && p->facing == w) {
    if (!clear(p, w - 0x8000u, 32, sq(1536)) && ax(p) < 12057 && nearest_opponent_within(p, 768.0f) &&
        p->speed < o.speed) {
      // b 60 draws 0 to 2, so two in three turn back; b from 20 to 39 can only draw 0 and needs
      // the flag.
      if (flag(p, kFlagP) != 0 || match_random_below(static_cast<std::uint32_t>(b / 20)) != 0) return 4;
    }
    if (ax(p) < 10521 && (!clear(p, gb, 56, sq(1536)) || nearest_opponent_within(p, 1024.0f))) return 3;
  }
  // 9.
  if ((az(p) < kBoxZ || angle_distance(p->facing, w) < 0x1000 || angle_distance(p->facing, p->goal_angle) < 0x1000) &&
      play_midpoint_opp_half(p) && s.take_on == 0) {
    const bool facing_on = angle_distance(p->facing, w) < 0x2000;
    // With an opponent close the four lane lengths are fixed. Otherwise two of the three grow with
    // skill: level 4 asks for 2048 in the widest and 3008 in the middle one.
    if (nearest_opponent_within(p, 512.0f)) {
      if (facing_on && clear(p, p->facing, 64, sq(512)) && clear(p, p->facing, 48, sq(1280)) &&
          clear(p, p->facing, 32, sq(2816)) && clear(p, p->facing, 20, sq(3840)))
        return 5;
    } else if (facing_on && clear(p, p->facing, 53, sq(192 * level + 1280)) &&
               clear(p, p->facing, 32, sq(48 * level + 2816)) && clear(p, p->facing, 20, sq(3584))) {
      return 5;
    }
  }
  // 10.
  if (az(p) > 4136 && ax(p) < 8217 && play_deep_opp_3008(p)) {
    // Kind 6 is a way out for a take-on: he must be at least 45 degrees off the goal, with that
    // way clear and his own facing shut.
    if (s.take_on == 0 || s.active_turned_away != 0) return 0;
    if (angle_distance(p->facing, p->goal_angle) < 8192) return 0;
    if (clear(p, p->goal_angle, 32, sq(2816)) && !clear(p, p->facing, 32, sq(1024))) return 6;
    return 0;
  }
  return 0;
}

// A kind found again on a later call restarts the run byte, so the continuation in step 4 is
// reached only when step 2 gives nothing.
bool plan_dribble_run(MatchPlayer* p) {
  SideAiState& s = g_computer_players.side[p->side & 1];
  std::uint8_t& run = s.counter;
  const std::uint8_t level = g_computer_players.skill_level;
  const MatchPlayer& o = opposing_active(p);
  const MatchPlayer& k = opposing_keeper(p);
  const std::uint16_t w = p->wanted_angle;
  // 1.
  if (level < 2 || g_ball_play.ball_owner == 0) return false;
  // 2. A new run.
  const std::uint32_t keeper_far = k.speed != 0 ? sq(4096) : sq(3584);
  // A new run may start just beyond 4096 from a moving keeper, but step 4 drops a run under 5120.
  // Between the two a run lasts only while a kind is chosen anew each call.
  if (keeper_dist_sq(p) > keeper_far && ax(p) < 10777 && !play_deep_own_3008(p)) {
    switch (choose_dribble_kind(p)) {
      case 1: {
        run = kRunStraight;
        std::uint8_t dash = 1;
        std::uint16_t h = w;
        // Rounds to the nearest 45 degrees: 0x3400 becomes 0x4000 and 0x2c00 becomes 0x2000.
        const std::uint16_t q = a16((g_ball.ball_goal_angle + 0x1000u) & 0xe000u);
        if (play_deep_opp_3008(p) && clear(p, q, 40, sq(3328)) && clear(p, q + 0x2000u, 16, sq(1280)) &&
            clear(p, q - 0x2000u, 16, sq(1280)) && clear(p, q + 0x3000u, 16, sq(768)) && clear(p, q - 0x3000u, 16, sq(768))) {
          run = kRunAtGoal;
          h = q;
        } else if ((!clear(p, p->facing, 32 + level, sq(3072)) || (level > 3 && !clear(p, p->facing, 40, sq(3072)))) &&
                   within_width_limit(0, p)) {
          const bool side0 = (p->side & 1) == 0;
          // Halfway between the outward direction and 0 for side 0, or 0x8000 for the other side.
          const std::uint16_t d = p->z >= 0.0f ? (side0 ? 0xe000 : 0xa000) : (side0 ? 0x2000 : 0x6000);
          if (clear(p, d, 48, sq(2304))) {
            run = kRunWide;
            h = d;
          }
        }
        if (az(p) > 7193 && angle_distance(p->facing, w) > 0x1800) {
          dash = 0;
        } else if (level > 3 && p->action_state != kStateRun && !clear(p, h, 56, sq(1536))) {
          h = p->facing;
        }
        if (direction_sector_value(p->facing) > kBlocked || direction_sector_value(p->move_angle) > kBlocked) dash = 0;
        // A bend of up to 45 degrees toward his own goal is taken only for a strictly less pressed
        // sector; the run byte keeps its kind, so the continuation in step 4 does not repeat the
        // bend.
        const std::uint16_t h2 = turn_toward(p->own_goal_angle, h, 0x2000);
        run_to(p, direction_sector_value(h2) < direction_sector_value(h) ? h2 : h, dash);
        return true;
      }
      case 2: {
        run = kRunStraight;
        std::uint8_t dash = p->action_state == kStateDribble ? 0 : 1;
        std::uint16_t d = w;
        // The opponent is as wide as he is, with 32 to spare: at 6000 an opponent at 5968 already
        // sends him inside.
        if (static_cast<float>(az(p)) - 32.0f <= std::fabs(o.z)) {
          d = turn_toward(inward(p), w, 0x2000);
          run = kRunInside;
        } else if (side_sign(p) * p->x - 128.0f <= side_sign(p) * o.x && trunc_abs(p->z - o.z) <= 1536 &&
                   within_width_limit(0, p)) {
          d = turn_toward(outward(p), w, 0x2000);
          run = kRunWide;
        }
        if (p->speed > speed_cap_of(p) && d == w && direction_sector_value(p->facing) > kBlocked) {
          d = turn_toward(p->own_goal_angle, w, 0x2000);
          dash = 0;
        }
        run_to(p, d, dash);
        return true;
      }
      case 3:
        // An opponent level with him or wider leaves kind 3 without a direction, and the old run
        // byte goes on to steps 3 and 4.
        if (std::fabs(o.z) < std::fabs(p->z)) {
          run = kRunStraight;
          if (side_sign(p) * p->x - 128.0f > side_sign(p) * o.x || trunc_abs(p->z - o.z) > 768) {
            run_to(p, w, 1);
          } else if (within_width_limit(0, p)) {
            run_to(p, turn_toward(outward(p), w, 0x2000), 1);
            run = kRunWide;
          } else {
            run_to(p, w, 1);
          }
          return true;
        }
        break;
      case 4:
        run = kRunBack;
        run_to(p, w - 0x8000u, 0);
        return true;
      case 5: {
        run = kRunFacing;
        std::uint16_t j = p->facing;
        if (carrier_lane_clear() && clear(p, w, 32, sq(3072)) && clear(p, w, 48, sq(1024)))
          j = clear(p, p->goal_angle, 32, sq(3072)) && clear(p, p->goal_angle, 48, sq(1536))
                  ? turn_toward(p->goal_angle, p->facing, 0x2000)
                  : turn_toward(w, p->facing, 0x2000);
        run_to(p, j, p->action_state == kStateRun || angle_distance(j, p->facing) < 6144 ? 1 : 0);
        return true;
      }
      case 6:
        run = kRunAtGoal;
        run_to(p, p->goal_angle, angle_distance(p->goal_angle, p->facing) < 6144 ? 1 : 0);
        return true;
      default: break;
    }
  }
  // 3. A burst across.
  static constexpr std::uint32_t kBurst[6] = {2048, 2048, 2816, 3328, 4096, 4096};
  // Skills above 5 share the last entry, which keeps the index inside the table.
  const std::uint32_t len = kBurst[level > 5 ? 5 : level];
  // The burst only sets the byte, replacing a run in progress; step 4 below steers it in this same
  // call, or drops it if its own tests fail.
  if (az(p) < 2344 && o.speed < speed_cap_of(p) &&
      (angle_distance(p->facing, 0x4000) < 0x800 || angle_distance(p->facing, 0xc000) < 0x800) &&
      clear(p, p->facing, 48, len * len) && nearest_opponent_within(p, 512.0f))
    run = kRunFacing;
  // 4. Going on with a run.
  if (run == 0) return false;
  if ((!open_way(p) && !clear(p, w, 32, sq(3584))) || keeper_dist_sq(p) < sq(5120) || ax(p) > 10393) {
    run = 0;
    return false;
  }
  // The low nibble counts the frames n since the run began (every run starts
  // at 1 and the computer input adds one a frame). A run's rows last three
  // frames of 60 Hz after its start, as many as that time holds at the
  // running rate; the straight run goes on for one frame more and then ends.
  const int kind = run >> 4;
  // Byte 51 is 0x33: kind 3, n 2. With rows at 3 the run toward goal steers at n 1 to 3 and ends
  // at 4. The nibble holds no more than 15, and one more would carry into the kind.
  const std::int32_t n = (run & 0x0f) - 1, rows = scaled_frames(3);
  switch (kind) {
    case kRunStraight >> 4:
      run_to(p, w, direction_sector_value(p->facing) < kFreeDash ? 1 : 0);
      if (n > rows) run = 0;
      return true;
    case kRunWide >> 4:
      // Its own start byte still reads as the straight run that ends.
      if (n <= 0) {
        run_to(p, w, direction_sector_value(p->facing) < kFreeDash ? 1 : 0);
        run = 0;
        return true;
      }
      if (n > rows) break;
      run_to(p, turn_toward(outward(p), w, 0x2000), 1);
      return true;
    case kRunInside >> 4:
      // Unlike the straight run, a byte still at its start value ends here; the run needs the
      // computer input's count before it steers.
      if (n <= 0 || n > rows) break;
      run_to(p, turn_toward(inward(p), w, 0x2000), 1);
      return true;
    case kRunAtGoal >> 4:
      if (n <= 0 || n > rows) break;
      run_to(p, p->goal_angle, 1);
      return true;
    case kRunBack >> 4:
      if (n <= 0) break;
      run_to(p, w - 0x8000u, 1);
      if (n > rows) run = 0;
      return true;
    // No run starts at 80 to 127; such a byte reads as the end of the
    // backward run.
    case 5:
    case 6:
    case 7:
      run_to(p, w - 0x8000u, 1);
      run = 0;
      return true;
    case kRunFacing >> 4:
      if (n < 0) {
        run_to(p, w - 0x8000u, 1);
        run = 0;
        return true;
      }
      // A burst just started (129) goes on along the facing as its next
      // frames do.
      if (n > rows || az(p) > 7193) break;
      run_to(p, p->facing, 1);
      return true;
    default: break;
  }
  // Each break above lands here: the run is over and no direction was set in this call.
  run = 0;
  return false;
}

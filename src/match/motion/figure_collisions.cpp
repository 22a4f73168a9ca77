/*
 * Moves overlapping figures apart and decides whether the touch also makes one bump, stumble or
 * fall. resolve_player_collisions ages the contact marks, measures a pair, splits the overlap by
 * strength and contact_priority, and calls push_figure once for either side. push_figure moves its
 * first figure and hands him to body_contact_reaction, unless he runs straight and is already
 * reacting; that method goes through a chain of early returns before it starts a motion.
 * Positions, speeds and action states change in place, so the second figure of a pair, and later
 * pairs, see what the earlier ones left behind.
 */
#include "match/motion/figure_collisions.h"

#include <cmath>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/kick/kick_power.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/team_data.h"
#include "match/motion/motion_fields.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_services.h"

namespace {

constexpr std::int32_t kContactSq = kFigureContactDistance * kFigureContactDistance;
constexpr std::uint8_t kWeakerMark = 3;
constexpr std::int32_t kContactStamina = -200;

std::uint32_t gap(std::uint32_t a, std::uint32_t b) { return angle_gap(a & 0xffffu, b & 0xffffu); }
// Takes an angle difference wrapped to 16 bits: 0 to half a turn gives 1, the rest 0. A difference
// just below zero wraps to near 0xffff and so lands on the other side.
int side_of(std::uint32_t x) { return (x & 0xffffu) <= kHalfTurn ? 1 : 0; }
std::uint16_t motion_id(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->motion_id : 0;
}
bool takes_part(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp && mp->active && motion_fields::takes_part_in_collisions(p);
}
std::int32_t strength(const MatchPlayer* p) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), 1, 0), 50));
}
// Fatigue lowers a speed limit by 12 a point: at fatigue 50 the limit 3840 becomes 3240, so a
// tired figure counts as running sooner.
std::int32_t cap(const MatchPlayer* p, std::int32_t n) { return n - 12 * static_cast<std::int32_t>(p->fatigue); }
bool one_of(std::uint32_t v, std::initializer_list<std::uint32_t> set) {
  for (std::uint32_t s : set)
    if (v == s) return true;
  return false;
}
void move_by(MatchPlayer* p, std::uint16_t dir, std::int32_t length) {
  p->x += static_cast<float>(dir_step_x(dir, length));
  p->z += static_cast<float>(dir_step_z(dir, length));
}
void start(MatchPlayer* p, std::uint16_t id, int frame) {
  if (MotionPlayer* mp = motion_player_of(*p)) set_motion(mp, id, static_cast<std::uint8_t>(frame));
}
void set_mirror(MatchPlayer* p, int m) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = static_cast<std::uint8_t>(m);
}

// One figure of a touching pair is pushed: `away` points away from the
// other figure, `share` is 1000 +- how much more this one yields.
void push_figure(MatchPlayer* i, MatchPlayer* j, std::uint16_t away, std::int32_t J, std::int32_t share,
                 std::int32_t D) {
  if (i->speed > cap(i, 3840) && gap(i->facing, i->move_angle) <= 32) {
    // Running straight: a half push kept near his run, and slowed.
    const std::int32_t half = J / 2;
    const std::uint16_t dir = static_cast<std::uint16_t>(turn_angle_toward(away, i->move_angle, 0x3800));
    const std::int32_t px = dir_step_x(dir, half), pz = dir_step_z(dir, half);
    i->x += static_cast<float>(px);
    i->z += static_cast<float>(pz);
    if (i->y == 0.0f) {
      if (gap(i->facing, j->facing) < 80) {
        // Takes back part of the push and of his velocity, so he is held up by the other. With
        // half 10 and speed 5120 the part is 10 / (20 + 10), a third. J is at least 2, so half is
        // at least 1.
        const float f = static_cast<float>(half) / static_cast<float>(i->speed / 256 + half);
        i->x -= (static_cast<float>(px) + i->vx) * f;
        i->z -= (static_cast<float>(pz) + i->vz) * f;
      } else {
        // Two integer cuts of 3 percent: 5000 becomes 4850, then 4704. move_speed gets one cut.
        i->speed = (i->speed * 97 / 100) * 97 / 100;
        i->move_speed = i->move_speed * 97 / 100;
      }
    } else {
      i->speed = (i->speed * 99 / 100) * 99 / 100;
    }
    // A reaction already running is not started again; he is just turned toward the push.
    if (i->action_state == kActContactReaction) i->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(dir, i->facing, 1024));
    else body_contact_reaction(i, j, dir, D);
    return;
  }
  // Slow or turning: pushed away, then along his own run.
  const std::uint16_t dir =
      static_cast<std::uint16_t>(turn_angle_toward(static_cast<std::uint16_t>(i->move_angle + kHalfTurn), away, 8192));
  // The shares of a pair add up to 2000, so with J 20 and shares 1500 and 500 the pushes are 30
  // and 10 units. A figure at speed 255 or less then takes half of his.
  std::int32_t length = J * share / 1000;
  if (i->speed <= 255) length /= 2;
  move_by(i, dir, length);
  const std::uint16_t dir2 = static_cast<std::uint16_t>(turn_angle_toward(away, i->move_angle, 8192));
  // This second push depends on the share and not on the overlap: 1500 gives 6 units.
  move_by(i, dir2, static_cast<std::int32_t>(static_cast<float>(share) * 0.004f));
  body_contact_reaction(i, j, dir2, D);
}

}  // namespace

// The results are not a rising scale: the caller weighs 1 as 1000 and 2 as 500. The order of the
// tests matters: p in motion 111, 801 or 819 yields to nobody, and a ball controller in a special
// action is settled before q's other states are looked at.
int contact_priority(const MatchPlayer* p, const MatchPlayer* q) {
  if (p->id == 0 || q->id == 0 || one_of(motion_id(p), {111, 801, 819})) return 0;
  const std::uint8_t claimant = g_ball_play.ball_controller;
  if (claimant == p->id && p->action_state >= kActSpecialCodes) return 0;
  if (claimant == q->id && q->action_state >= kActSpecialCodes) return 1;
  if (q->action_state >= kActSpecialCodes || one_of(q->action_state, {4, 5, 6, 8, 9, 10, 13, 65, 251})) return 2;
  if (one_of(motion_id(q), {111, 801, 819})) return 1;
  if (motion_id(q) == 366) return 2;
  return 0;
}

void resolve_player_collisions() {
  // Marks age before the pairs are tested, so a fresh mark of 3 outlives this call and reads 2, 1
  // and 0 after the next three unless renewed.
  for (MatchPlayer& p : g_match_players.slots)
    if (p.contact_mark > 0) p.contact_mark -= 1;
  for (int si = 1; si <= 22; ++si) {
    MatchPlayer* i = &g_match_players.slots[si];
    if (!takes_part(i)) continue;
    const int first = (i->id == kNoPlayer ? 1 : i->id) + 1;
    for (int sj = first; sj <= 22; ++sj) {
      MatchPlayer* j = &g_match_players.slots[sj];
      if (!takes_part(j)) continue;
      if (i->dist_sq[sj] > static_cast<std::uint32_t>(kContactSq)) continue;
      // Earlier pairs of this pass may have moved either figure while dist_sq kept its stored
      // value, so the distance is measured again from the present positions.
      const std::int64_t dx = static_cast<std::int32_t>(j->x - i->x), dz = static_cast<std::int32_t>(j->z - i->z);
      const auto D = static_cast<std::int32_t>(std::sqrt(static_cast<double>(dx * dx + dz * dz)));
      if (D > kFigureContactDistance) continue;
      const std::int32_t si_strength = strength(i), sj_strength = strength(j);
      // Marks are for opponents, and the weaker must be more than 20 behind: 60 against 80 leaves
      // no mark.
      if ((i->side & 1) != (j->side & 1)) {
        if (sj_strength < si_strength - 20) j->contact_mark = kWeakerMark;
        else if (si_strength < sj_strength - 20) i->contact_mark = kWeakerMark;
      }
      const std::uint16_t t = angle_to_point(i->x, i->z, j->x, j->z);
      // Half the overlap plus 2: at D 100 this is 20, at D 136 it is 2.
      const std::int32_t J = (kFigureContactDistance - D) / 2 + 2;
      // n is what i yields beyond an even split. i at 70 against j at 90 gives 100, so shares of
      // 1100 and 900. A priority of 1 would raise that to 1100, cut to 800: shares of 1800 and
      // 200, so the favoured figure still gives a little.
      std::int32_t n = (sj_strength - si_strength) * 5;
      const int pij = contact_priority(i, j);
      if (pij != 0) {
        n += pij == 1 ? 1000 : 500;
        if (n > 800) n = 800;
      } else if (const int pji = contact_priority(j, i); pji != 0) {
        n -= pji == 1 ? 1000 : 500;
        if (n < -800) n = -800;
      }
      // i is pushed and may react before j is handled, with t and D as measured before the push.
      // j's reaction then tests i's new speed and action state, so swapping the calls changes the
      // outcome.
      push_figure(i, j, static_cast<std::uint16_t>(t + kHalfTurn), J, n + 1000, D);
      push_figure(j, i, t, J, 1000 - n, D);
      change_player_stamina(i, kContactStamina);
      change_player_stamina(j, kContactStamina);
    }
  }
}

// Steps 1 to 8 are reasons to leave him in his motion, 9 to 11 pick the new one and 12 finishes
// it. In steps 2 and 8 the random test stands last, so moving it would change how many draws are
// made.
void body_contact_reaction(MatchPlayer* i, MatchPlayer* j, std::uint16_t a, std::int32_t b) {
  const std::uint32_t c = gap(i->facing, i->move_angle);
  // 1.
  if (i->id == 0 || j->id == 0 || get_game_state(1) == 3 || i->action_state == kActWall || i->action_state == kActWalkToRestart) return;
  const bool close = b <= 32;
  const std::uint16_t to_j = angle_to_point(i->x, i->z, j->x, j->z);
  const std::uint16_t to_i = angle_to_point(j->x, j->z, i->x, i->z);
  const std::int32_t si = strength(i), sj = strength(j);
  // 2.
  const bool head_on = i->speed + j->speed >= 6401 && gap(i->move_angle, j->move_angle) >= 112 &&
                       gap(i->move_angle, to_j) <= 24;
  if (!head_on && !close && i->speed <= 6400 && match_random_chance(si + 40)) return;
  // 3.
  if (i->role == kKeeperRole && i->action_state >= kActSpecialCodes) return;
  if (!head_on && !close && c > 23) return;
  // 4.
  const std::int32_t speed_gap = std::abs(i->speed - j->speed);
  if (gap(i->move_angle, j->move_angle) <= 64 && (gap(i->facing, to_i) <= 64 || speed_gap <= 2048)) return;
  // 5.
  if ((j->speed <= 3072 && (j->side & 1) == (i->side & 1)) || gap(i->move_angle, to_j) >= 48 ||
      (i->speed < 3072 && !close && !head_on) || (gap(i->move_angle, j->move_angle) <= 40 && j->action_state == kActContactReaction))
    return;
  // 6.
  if (!(body_part_position(i, 0).y < static_cast<float>(scale_by_ability(i, -160)))) return;
  if (one_of(motion_id(i), {44, 559, 774, 775, 919})) return;
  if (i->speed >= 1664 && speed_gap <= 1024 && gap(i->move_angle, j->move_angle) < 25) return;
  if (i->role == kKeeperRole && g_ball_play.keeper_ball_flag != 0) return;
  // 7.
  const std::uint8_t h = motion_class_byte(motion_id(i));
  if (h > 35) return;
  bool skip = false;
  // Class bytes go in pairs: 8 and 9 give 4, 14 and 15 give 7. For these a draw of 0 sets skip,
  // which does not leave the method but waives the refusal in step 8.
  const int hh = h / 2;
  if (hh == 4 || hh == 7) skip = match_random_below(3) == 0;
  else if (!one_of(static_cast<std::uint32_t>(hh), {0, 1, 2, 6, 8, 11, 15, 17})) return;
  if (!close && c > 32) return;
  // 8.
  if (i->speed < cap(i, 5888) && !close && !skip && i->action_state != kActEaseOff && match_random_chance(si - sj + 20)) return;
  bool mirror_from_push = true;
  if (i->speed < 1664) {
    // 9. Slow.
    if (!close && !(j->speed >= 1664 && (gap(j->facing, j->move_angle) < 32 || gap(j->facing, j->move_angle) >= 96)))
      return;
    set_mirror(i, side_of(a - i->facing));
    if (gap(i->facing, to_j) < 56) {
      start(i, 380, 0);
      if (MotionPlayer* mp = motion_player_of(*i)) reblend_motion(mp, 4);
      i->action_state = kActContactReaction;
      i->sub_state = sub_code(ContactReactionStep::kBumpSlowFacing);
    } else {
      start_contact_fall(i);
    }
  } else if (head_on && (i->speed < j->speed || (j->role == kKeeperRole && g_ball_play.ball_controller == j->id)) &&
             i->speed < 4352) {
    // 10.
    start_contact_tumble(i);
    contest_with_foul_check(j, i, 0);
    return;
  } else {
    // 11.
    const std::uint32_t l = gap(i->move_angle, a), m = gap(j->move_angle, j->facing), o = gap(j->move_angle, a);
    const std::uint16_t u = j->facing;
    // The branch from behind needs the push at least 40 off i's run, j running as he faces and
    // along the push, and i standing on one side of j's facing while looking to the other.
    if (l < 40 || m > 16 || o > 24 || side_of(to_i - u) == side_of(i->facing - u) || motion_id(j) == 919) {
      if (gap(i->facing, u) >= 64 && side_of(to_j - i->facing) != side_of(a - i->facing) && speed_gap <= 2048 &&
          gap(j->facing, a) <= 48)
        return;
      if (g_ball_play.ball_owner == i->id && match_random_chance(40) && gap(i->facing, to_j) <= 32) {
        start(i, 389, 9);
        i->sub_state = sub_code(ContactReactionStep::kShoulderContest);
      } else if (const std::uint8_t jc = motion_class_byte(motion_id(j)); jc == 32 || jc == 33) {
        start(i, 498, 0);
        i->sub_state = sub_code(ContactReactionStep::kBumpClassMotion);
      } else if (motion_id(j) == 559) {
        if (match_random_below(3) != 0) {
          start(i, 560, 10);
          i->sub_state = sub_code(ContactReactionStep::kSidestepTurn);
        } else {
          start(i, 44, 10);
          i->sub_state = sub_code(ContactReactionStep::kSidestepAway);
        }
      } else if (motion_id(j) == 560 || gap(j->move_angle, i->move_angle) < 25) {
        // 560 is answered with 559, and 559 above with 560 or 44, so the figure handled second
        // does not copy the first in these motions.
        start(i, 559, 10);
        i->sub_state = sub_code(ContactReactionStep::kSidestep);
      } else {
        start(i, 560, 10);
        i->sub_state = sub_code(ContactReactionStep::kSidestepTurn);
      }
      i->action_state = kActContactReaction;
    } else {
      // From behind.
      if (motion_id(j) != 389 && match_random_below(2) == 0) {
        start(i, 389, 10);
        // This mirror comes from j's run against his facing; the flag cleared below keeps step 12
        // from replacing it.
        set_mirror(i, side_of(j->move_angle - j->facing));
        i->sub_state = sub_code(ContactReactionStep::kShoulderContest);
        mirror_from_push = false;
      } else {
        start(i, 919, 8);
        i->sub_state = sub_code(ContactReactionStep::kBumpFromBehind);
      }
      i->action_state = kActContactReaction;
      contest_with_foul_check(j, i, 0);
    }
  }
  // 12.
  i->move_speed = i->speed;
  if (mirror_from_push) set_mirror(i, side_of(a - i->facing));
  if (MotionPlayer* mp = motion_player_of(*i)) reblend_motion(mp, 4);
}

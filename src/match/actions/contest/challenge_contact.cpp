/*
 * Settles what a player's challenge does to the ball and to the opponent he has targeted.
 * challenge_contact_step is the entry: it places the contact point of the challenger's motion in
 * the shared g_bone_world_position, tries the body contact first in most kinds, then the ball. A
 * body contact goes to tackle_body_contact, which picks falls and reactions; a ball contact goes
 * to tackle_knock_ball, which works out direction, power and loft, kicks, and then lets the
 * opponent react. contact_armed gates the step and is cleared when the ball is played, while
 * action_flags remembers a body test that failed. The order of random draws is part of the
 * behaviour, so moving a draw changes later results.
 */
#include "match/actions/contest/challenge_contact.h"

#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/contest/contact_judgement.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/reach_and_contact.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/receive/touch_services.h"
#include "match/actions/shared/turn_motions.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/controlled_players.h"
#include "match/core/fouls.h"
#include "match/core/mode5_queries.h"
#include "match/core/offside.h"
#include "match/core/pitch_zones.h"
#include "match/core/play_modes.h"
#include "match/setpieces/restarts.h"
#include "match/motion/motion_contact.h"
#include "match/keeper/keeper_contacts.h"
#include "match/motion/bone_query.h"

using namespace action_local;
using namespace meeting_fields;

namespace {

// Speed that one unit of loft is worth. tackle_knock_ball uses it to take power off a ball that is
// lifted, and to compare a loft with the ball's vertical speed.
constexpr std::int32_t kLiftToSpeed = 188;
constexpr std::int32_t kLeastKnockPower = 4096;
constexpr std::int32_t kMostKnockPower = 0x5800;
constexpr std::int32_t kLeastKnockLoft = -32;
constexpr std::int32_t kMostKnockLoft = 24;

std::int32_t clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }
// The ball's predicted point at frame 0 is not above the scaled height 144.
bool ball_low(const MatchPlayer* p) {
  // A six-bit field, 0 to 63, scales the limit. Height is negative upward: a = 35 gives exactly
  // -144, a = 0 gives -116 and a = 63 gives -166, so a larger value lets a higher ball still count
  // as low.
  const std::int32_t a = static_cast<std::int32_t>((squad_word(p, 120) >> 14) & 0x3f);
  return !(pred_y(0) < static_cast<float>(-144 * (a + 148) / 183));
}
// Squared distance between the challenger and the ball's point at frame 0,
// the differences truncated first.
std::uint32_t ball_dist_e(const MatchPlayer* p) { return dist_sq_int(p->x, p->z, pred_x(0), pred_z(0)); }
// tackle_body_contact sets action_flags to 1 when its test fails. From then on body_hit gives up
// at once, and kind 1 of the step turns to its shoulder-to-shoulder branch.
bool flags_clear(const MatchPlayer* p) { return p->action_flags == 0; }

// The contact point of the challenger's motion at its current frame, plus
// his velocity when asked; left in g_bone_world_position.
void challenge_contact_point(MatchPlayer* p, float frame_offset, bool with_velocity) {
  const MotionPlayer* mp = motion_player_of(*p);
  // The current frame is cut to a whole number before the offset is added, so frame 7.8 with
  // offset 0.4 samples 7.4, not 8.2.
  const float frame = static_cast<float>(static_cast<int>(motion_frame_of(p))) + frame_offset;
  motion_contact_point_at(p, motion_of(p), frame, p->facing, mp ? mp->mirror : 0);
  // Adding the velocity once moves the point one step ahead along the run, so the tests see where
  // the contact is about to be.
  if (with_velocity) {
    g_bone_world_position.x += p->vx;
    g_bone_world_position.z += p->vz;
  }
}
// Measures from whatever g_bone_world_position holds, so challenge_contact_point has to run first,
// and a call that may overwrite the global needs a save and restore around it.
std::uint32_t contact_to(const MatchPlayer& o) {
  return squared_distance(o.x, o.z, g_bone_world_position.x, g_bone_world_position.z);
}
std::uint32_t contact_to_ball() {
  return squared_distance(g_bone_world_position.x, g_bone_world_position.z, pred_x(0), pred_z(0));
}
// Puts the ball's point at frame 0 d units from the contact point toward it.
void place_ball_off_contact(std::int32_t d) {
  // The direction is taken from the ball's present position, but the result goes into the
  // prediction at frame 0. tackle_knock_ball later copies that point into the ball, which is how
  // the shift reaches play. The height is left as it was.
  const BoneWorldPosition c = g_bone_world_position;
  const std::uint16_t a = angle_to_point(c.x, c.z, g_ball.m.x, g_ball.m.z);
  g_ball.prediction.x[0] = c.x + static_cast<float>(dir_step_x(a, d));
  g_ball.prediction.z[0] = c.z + static_cast<float>(dir_step_z(a, d));
}

// The body test of a kind: while no body test has failed, a contact point
// within the radius of the opponent is settled by tackle_body_contact. The
// contact point is kept for the ball tests that follow.
bool body_hit(MatchPlayer* c, MatchPlayer& o, std::uint32_t radius_sq, int strong) {
  // False covers three cases: an earlier failed test, a point outside the radius, and a contact
  // that tackle_body_contact declined. The caller then goes on to the ball. The radius is squared,
  // so 6400 means 80 units.
  if (!flags_clear(c)) return false;
  const std::uint32_t dO = contact_to(o);
  if (dO >= radius_sq) return false;
  const BoneWorldPosition cp = g_bone_world_position;
  const bool hit = tackle_body_contact(&o, c, dO, strong) == 1;
  g_bone_world_position = cp;
  return hit;
}

void opponent_falls(MatchPlayer* o, int frame, std::uint16_t sub) {
  if (MotionPlayer* mp = motion_player_of(*o)) {
    set_motion(mp, 923, static_cast<std::uint8_t>(frame));
    reblend_motion(mp, 4);
  }
  // Carries his current speed into the fall, so he keeps his momentum while the reaction state
  // takes over. The state changes even if he has no motion player.
  o->move_speed = o->speed;
  enter_state(o, kActContactReaction, sub);
}

// --- The ball played away -----------------------------------------------

enum DirectionClass { kA0, kA1, kA2, kA3, kA4, kA5, kA6 };
// Groups the challenge motions by how the ball's direction is chosen. A motion not listed falls to
// kA6, which sends the ball along the challenger's facing and clear of the opponent.
DirectionClass direction_class(std::uint16_t m) {
  switch (m) {
    case 750: return kA0;
    case 754: case 757: case 927: return kA1;
    case 755: return kA2;
    case 762: return kA3;
    case 765: return kA4;
    case 788: return kA5;
    default: return kA6;
  }
}

std::uint16_t direction_a4(MatchPlayer* p, std::uint16_t a_ball) {
  const BoneWorldPosition c = g_bone_world_position;
  std::uint16_t e;
  // Within 64 units of the contact point (4096 squared units) the ball leaves roughly along the
  // line from contact to ball; farther off, the rebound direction is used. The result is then
  // drawn toward his facing by a limit of 4096, which is 22.5 degrees, and steered off the
  // touchline.
  if (squared_distance(c.x, c.z, pred_x(0), pred_z(0)) <= 4096) e = turned(a_ball, match_random_spread(4096));
  else e = rebound_direction(p);
  return steer_away_from_touchline(p, static_cast<std::uint16_t>(turn_angle_toward(e, p->facing, 4096)), 4096);
}

std::uint16_t direction_a6(MatchPlayer* p, std::uint16_t a_opp) {
  // The random spread changes the player's own facing, not just the ball's direction, so he turns
  // with the ball he plays.
  p->facing = turned(p->facing, match_random_spread(2048));
  std::uint16_t b = p->facing;
  // If the ball would go near the opponent, it is turned 45 degrees to the side away from him.
  // With b = 0x1000 and a_opp = 0x1800 the difference is 0x800, so b becomes 0xF000 and the
  // separation grows from 0x800 to 0x2800.
  if (gap(b, a_opp) <= 32) b = static_cast<std::uint16_t>(a_opp - b) > 0x8000 ? turned(b, 0x2000) : turned(b, -0x2000);
  return b;
}

// The opponent's reaction to losing the ball.
void opponent_reaction(MatchPlayer* c, MatchPlayer* o) {
  const std::uint16_t motion = motion_of(c);
  const std::uint32_t dS = c->dist_sq[player_slot(o->id)];
  // Length of the challenger's motion, used below to spread the opponent's half turn over it: a
  // 34-frame motion gives 0x8000 / 32 = 1024 per frame.
  const auto frames_less_2 = safe_divisor(motion_length(motion) - 2);
  if (is(motion, {752, 756, 788})) {
    // Beyond 288 units (0x14400 squared) these motions leave the opponent as he is.
    if (dS >= 0x14400) return;
    record_contact_partner(o, c);
    if (MotionPlayer* mp = motion_player_of(*o)) mp->mirror = static_cast<std::uint8_t>(choose_contact_mirror(o));
    if (o->speed <= 4864 - 12 * c->speed_cap) {
      // The second draw happens only when the first gives 0, so a stagger comes in at most one
      // case of three and the spin takes the rest. Swapping the two tests would change how many
      // random numbers are used.
      if (match_random_below(3) == 0 && !match_random_chance(pct(c, 84, 16, 20))) {
        start_contact_stagger(o);
      } else {
        start_motion(o, 916, 0);
        o->sub_state = sub_code(ContactReactionStep::kSpin);
        o->turn_step = static_cast<std::uint16_t>(0x8000 / frames_less_2);
        o->action_state = kActContactReaction;
      }
    } else if (match_random_below(100) >= 50) {
      start_contact_spin(o);
    } else {
      o->move_speed = o->speed;
      start_motion(o, 925, 8);
      if (MotionPlayer* mp = motion_player_of(*o)) mp->rate *= 1.2f;
      o->sub_state = sub_code(ContactReactionStep::kBallHit);
      o->action_state = kActContactReaction;
    }
    reblend(o, 4);
    return;
  }
  if (motion == 762) {
    if (dS >= 0x10000 && motion_lock_over(o)) {
      enter_state(o, kActEaseOff, kSubEntry);
      return;
    }
    record_contact_partner(o, c);
    if (MotionPlayer* mp = motion_player_of(*o)) mp->mirror = static_cast<std::uint8_t>(choose_contact_mirror(o));
    // A slow challenger usually causes a spin or stagger, a faster one a fall or stumble. With
    // speed_cap 50 the limit is (6400 - 600) / 2 = 2900, and even below it one draw in three goes
    // to the harder pair.
    if (c->speed <= (6400 - 12 * c->speed_cap) / 2 && match_random_below(3) != 0) {
      if (match_random_below(3) != 0 || match_random_chance(pct(c, 84, 16, 20))) {
        start_motion(o, 916, 0);
        enter_state(o, kActContactReaction, sub_code(ContactReactionStep::kSpin));
        o->turn_step = static_cast<std::uint16_t>(0x8000 / frames_less_2);
      } else {
        start_contact_stagger(o);
      }
    } else if (match_random_below(3) != 0 || match_random_chance(pct(c, 84, 16, 20))) {
      start_contact_fall(o);
    } else {
      start_contact_stumble(o);
    }
    reblend(o, 8);
    return;
  }
  // R2.
  if (motion_lock_over(o) && !player_is_engaged(o)) {
    const BoneWorldPosition cp = g_bone_world_position;
    // An opponent free to move eases off if he runs much the same way with the ball 288 or more
    // away, or if he is at least 192 units from the contact point. The close-down step is exempt
    // from the first reason but not from the second.
    if ((c->sub_state != sub_code(ChallengeStep::kCloseDown) && gap(c->facing, o->facing) <= 80 && o->ball_dist >= 288) ||
        squared_distance(o->x, o->z, cp.x, cp.z) >= 0x9000) {
      enter_state(o, kActEaseOff, kSubEntry);
      return;
    }
  }
  if (o->ball_dist >= 192) {
    // An engaged opponent away from the ball is left in his action, except in the dribble
    // sub-states listed in in_rough_dribble_substate, where a body check may still catch him.
    if (player_is_engaged(o) && !in_rough_dribble_substate(o)) return;
    if (!try_body_check_reaction(c, o) && motion_lock_over(o)) enter_state(o, kActEaseOff, kSubEntry);
    return;
  }
  // His facing close to the challenger's line of movement means he is being caught from behind,
  // which has its own choice between a fall check and a contact state.
  if (gap(o->facing, c->move_angle) < 32) {
    if (c->sub_state == sub_code(ChallengeStep::kCloseDown) && !match_random_chance(ability_pct_a(o))) contact_fall_check(c, o, 0);
    else put_opponent_in_contact_state(c, o, 0);
    return;
  }
  if (o->speed < 2048 && dS >= 0x10000) return;
  if (match_random_chance(pct(o, 88, 0, 50) + 20)) put_opponent_in_contact_state(c, o, 1);
  else contact_fall_check(c, o, 2);
}

}  // namespace

MatchPlayer& challenged_opponent(const MatchPlayer* c) {
  // The low byte of the challenge target is taken as the player id, so the target must be set
  // before this is called. The const_cast is there because challenge_target takes a non-const
  // player.
  return player_by_id(static_cast<std::uint8_t>(challenge_target(const_cast<MatchPlayer*>(c)) & 0xff));
}

bool in_rough_dribble_substate(const MatchPlayer* p) {
  return p->action_state == kActTouch &&
         is(p->sub_state, {8, 16, 24, 25, 40, 41, 44, 48, 49, 52, 57, 112, 116, 136, 152});
}

// Needs g_bone_world_position to hold the contact point on entry. With play_flag 0 the ball leaves
// along g_player_frame.meet_direction, which the caller prepares; otherwise the direction comes
// from the motion.
void tackle_knock_ball(MatchPlayer* c, MatchPlayer* o, int play_flag) {
  update_controlled_players(c, 4);
  const BoneWorldPosition cp = g_bone_world_position;
  const std::uint16_t a_ball = angle_to_point(cp.x, cp.z, pred_x(0), pred_z(0));
  const std::uint16_t a_opp = angle_to_point(cp.x, cp.z, o->x, o->z);
  const std::uint16_t motion = motion_of(c);
  const std::int32_t mirror = mirror_of(c);
  const std::int32_t msign = mirror ? -1 : 1;
  // The incoming direction, speed and vertical speed are kept now, because the power formulas
  // below need the ball's movement from before the kick.
  const std::uint16_t bd = g_ball.m.direction;
  const std::int32_t bs = g_ball.m.speed;
  const float bvz = g_ball.m.vertical_speed;
  // 2. Direction.
  std::uint16_t b = g_player_frame.meet_direction;
  bool first_variant = false;
  if (play_flag) {
    switch (direction_class(motion)) {
      case kA0:
        // From the key frame on, with action_param_e set, the ball goes 112.5 degrees (20480) to
        // the side given by the mirror flag; otherwise it follows his facing.
        if (motion_frame_of(c) >= static_cast<float>(motion_key_frame(motion)) && c->action_param_e != 0)
          b = turned(c->facing, msign * 20480);
        else b = direction_a6(c, a_opp);
        break;
      case kA1:
        // With the opponent well off his facing, the ball goes straight ahead. first_variant
        // carries this choice to the power step, where motions 754 and 927 use a different formula
        // for it.
        if (gap(c->facing, c->bearings[player_slot(o->id)]) >= 56) {
          c->facing = turned(c->facing, match_random_spread(2048));
          b = c->facing;
          first_variant = true;
        } else {
          b = direction_a4(c, a_ball);
        }
        break;
      case kA4: b = direction_a4(c, a_ball); break;
      case kA3: b = turned(c->facing, msign * 0x2000 + match_random_spread(4096)); break;
      case kA2: b = turned(c->facing, -msign * 5120 + match_random_spread(4096)); break;
      case kA5: b = turned(c->facing, -msign * 15360 + match_random_spread(3072)); break;
      case kA6: b = direction_a6(c, a_opp); break;
    }
  }
  // 3, 4.
  std::int32_t d = match_random_below(4) + 2;
  std::int32_t e = 0;
  // An opponent at least 20 frames into motion 111 has the ball left at rest with no owner or
  // controller. No kick is made, and the possession flags are set so that the challenger's team
  // reads 0 and the other 1.
  const bool dropped = motion_of(o) == 111 && motion_player_of(*o) && motion_player_of(*o)->played >= 20;
  if (dropped) {
    g_ball.m.flight_state = kBallAtRest;
    g_ball_play.ball_owner = 0;
    g_ball_play.ball_controller = 0;
    g_ball_play.out_of_possession[c->team & 1] = 0;
    g_ball_play.out_of_possession[(c->team & 1) ^ 1] = 1;
  } else {
    // 5. Power.
    std::int32_t p;
    // Angle between the new and the old direction of the ball. In the formulas below a sharper
    // change costs power: f = 64 with f / 2 + 128 leaves 128 / 160, or 80 percent. Branches that
    // change b measure it again as f2.
    const auto f = static_cast<std::int32_t>(gap(b, bd));
    const auto r3 = [] { return match_random_below(3); };
    if (c->sub_state == sub_code(ChallengeStep::kCloseDown)) {
      std::int32_t q = match_random_below(512) + c->speed * 11 / 10 + 1024;
      d += 2;
      if (squared_distance(c->x, c->z, pred_x(0), pred_z(0)) <= 9216) q += 1536;
      // The floor of 8192 often decides. At speed 4096 the sum is at most 4505 + 1024 + 511 + 1536
      // = 7576, so q is 8192; t is 1024, and the power ends between 9216 and 10239.
      q = q > 8192 ? q : 8192;
      const std::int32_t t = static_cast<std::int32_t>(static_cast<std::int64_t>(c->speed) * c->speed / 16384);
      p = q + t + match_random_below(t);
    } else if (motion == 4 || motion == 5 || motion == 7 || motion == 8) {
      const bool p45 = motion == 4 || motion == 5;
      if (pred_y(0) > -256.0f) {
        const std::int32_t turn = p45 ? match_random_below(0x2C00) + 0x3400 : match_random_below(0x2000) + 0x800;
        const bool same = static_cast<std::uint16_t>(c->facing - bd) <= 0x8000;
        b = turned(c->facing, (same == p45) ? turn : -turn);
      } else {
        b = rebound_direction(c);
      }
      d = rebound_loft(c, b);
      const auto f2 = static_cast<std::int32_t>(gap(b, bd));
      p = (r3() + 5) * bs / 10 * 128 / (f2 / 2 + 128);
      // Power falls by the mismatch between the ball's vertical speed and the one the new loft
      // asks for. With bvz = -1000 and d = 4 that is 1000 - 752 = 248.
      p -= std::abs(static_cast<std::int32_t>(-bvz - static_cast<float>(d * kLiftToSpeed)));
    } else if (is(motion, {556, 750, 752})) {
      const std::int32_t s2 = static_cast<std::int32_t>(static_cast<std::int64_t>(c->speed) * c->speed / 4608);
      p = ((r3() + 5) * bs / 10 + s2) * 128 / (f / 2 + 128) + c->speed * 6 / 10 + 1536;
      d = match_random_below(4);
      // Extra loft grows with speed and with the change of direction. With bs and p both 6400 the
      // draw is below 40, and f = 64 halves it to 19 at most. p must already be set here.
      e = match_random_below((bs + p) / 320) * f / 128;
    } else if (is(motion, {754, 755, 927, 928})) {
      if (first_variant) {
        p = (r3() + 5) * bs / 10 * 128 / (f / 2 + 128) + c->speed + 1536;
        d = match_random_below(4);
        e = match_random_below((bs + p) / 320) * f / 128;
      } else {
        const std::int32_t s2 = static_cast<std::int32_t>(static_cast<std::int64_t>(c->speed) * c->speed / 8192);
        p = ((r3() + 5) * bs / 10 + s2) * 128 / (f / 3 + 128) + c->speed * 6 / 10 + 1536;
        d = match_random_below(4);
        e = match_random_below((bs + p) / 416) * f / 128;
      }
    } else if (motion == 757) {
      const std::int32_t s2 = static_cast<std::int32_t>(static_cast<std::int64_t>(c->speed) * c->speed / 4608);
      // Keeps 90 to 110 percent of the ball's speed before the angle loss, against 50 to 70
      // percent for most other motions, and then adds the runner's share.
      p = (r3() + 9) * bs / 10 * 128 / (f / 4 + 128) + s2;
      if (bs >= 4096 && f > 32) {
        d = (match_random_below(8) + 8) * f / 128;
        e = match_random_below(c->speed / 320) * f / 128;
      } else {
        d = match_random_below(4) + 4;
      }
    } else if (motion == 762) {
      p = match_random_below(1024) + 3072;
      if (gap(c->facing, bd) >= 96) e = match_random_below(bs / 320);
    } else if (motion == 768) {
      if (move_kind(c) == 5) {
        if (pred_y(0) > -160.0f) b = turned(c->facing, msign * (match_random_below(0x3000) + 0x1000));
        else b = rebound_direction(c);
        d = rebound_loft(c, b);
        if (bs > 0x3000 && bvz < -6016.0f) e = match_random_below(16);
      } else {
        d = rebound_loft(c, b);
        if (bs > 0x3000) e = match_random_below(c->speed / 320);
      }
      const auto f2 = static_cast<std::int32_t>(gap(b, bd));
      p = ((r3() + 3) * bs / 10 + match_random_below(512) + 1024) * 128 / (f2 / 2 + 128) + c->speed / 4;
    } else if (motion == 788) {
      // Takes 30 or 40 percent of the ball's speed, so a ball at 10240 or slower ends on the least
      // power of 4096, before any retouch. The loft gains at least 8.
      p = (match_random_below(2) + 3) * bs / 10;
      e = match_random_below(bs / 512) + 8;
    } else {
      const std::int32_t s2 = static_cast<std::int32_t>(static_cast<std::int64_t>(c->speed) * c->speed / 5120);
      p = ((r3() + 5) * bs / 10 + c->speed * 7 / 10) * 128 / (f / 2 + 128) + s2;
      if (gap(c->facing, bd) >= 96) e = match_random_below(bs / 320);
    }
    // 6. Correction and limits.
    d += e;
    // Lifting the ball costs speed: e = 10 with a draw of 1 takes 10 * 6 * 188 / 10 = 1128 off.
    // This comes before the limits so that a large loss still leaves the least power.
    p -= std::abs(e) * (r3() + 5) * kLiftToSpeed / 10;
    d = clamp(d, kLeastKnockLoft, kMostKnockLoft);
    p = clamp(p, kLeastKnockPower, kMostKnockPower);
    // Set after the limits, so this motion may play the ball more softly than kLeastKnockPower: at
    // speed 2000 and a draw of 100 it is the larger of 2148 and 2400.
    if (motion == 762) p = std::max(match_random_below(1024) + 2048, c->speed * 12 / 10);
    // 7. A quick retouch.
    if (ball_free_frames() <= static_cast<float>(st(16))) {
      b = turned(b, match_random_spread(4096));
      if (!match_random_chance(pct(c, 84, 23, 20))) {
        p = p * (match_random_below(10) + 100) / 100;
        d = d * (match_random_below(10) + 105) / 100;
      } else {
        p = p * (match_random_below(5) + 100) / 100;
        d = d * (match_random_below(5) + 100) / 100;
      }
    }
    // 8. The kick.
    set_ball_contact_part(c);
    kick_ball(c, b, p, d);
    offside_watch_pass(c);
    g_restart_wait.ball_claim_countdown = static_cast<std::uint8_t>(st(6));
    set_ball_state(kBallPokedAway);
    // The ball starts from its predicted point at frame 0, which place_ball_off_contact may have
    // moved clear of the challenger. Writing it after kick_ball makes this position the one that
    // stands.
    g_ball.m.x = pred_x(0);
    g_ball.m.y = pred_y(0);
    g_ball.m.z = pred_z(0);
    g_ball.m.flight_state = kBallPlaced;
    // Spin is negative, from -1228 (3072 at 40 percent) to -2825 (4095 at 69 percent).
    g_ball.m.spin = -(3072 + match_random_below(1024)) * (match_random_below(30) + 40) / 100;
    g_ball.m.curl_side = static_cast<std::uint16_t>(b - c->facing) <= 0x8000 ? 1 : 0;
    g_ball.m.curl = static_cast<std::uint16_t>(match_random_below(32) + 32);
    // Starts the count below zero, so it has st(8) frames to climb before it reads as a fresh
    // touch at zero.
    g_loose_ball.frames_since_touch = static_cast<float>(-st(8));
    g_ball.retouch_lock = static_cast<std::uint8_t>(st(8));
  }
  // 9-11.
  if (move_kind(c) == 5) return;
  if (!player_is_busy(o)) opponent_reaction(c, o);
  // The challenger can suffer too, when he meets the opponent nearly head-on and is more than 1024
  // faster. The arguments are swapped on purpose in the two calls below: here c is the one who
  // reacts.
  if (std::fabs(o->x) < 9497.0f && gap(c->facing, o->facing) >= 96 && c->speed > o->speed + 1024) {
    if (match_random_chance(pct(c, 88, 0, 50))) put_opponent_in_contact_state(o, c, 1);
    else contact_fall_check(o, c, 2);
  }
}

// Returns 1 when the contact was settled and 0 when play should go on. The opponent comes first in
// the argument list, unlike in the other functions here.
int tackle_body_contact(MatchPlayer* o, MatchPlayer* c, std::uint32_t dO, int strong) {
  // This early 0 leaves action_flags alone, so the contact can be tried again on a later step.
  if (player_is_busy(o) || g_ball.state == kBallShot) return 0;
  const float s = side_sign_of(c);
  const int chance = (o->speed == 0 || (g_ball.m.x * s < -8473.0f && std::fabs(g_ball.m.z) < 5416.0f)) ? 1 : 18;
  const bool mode5 = g_match_settings.play_mode == kPlayModeDrills;
  // A contact passes by luck, by strong being set, or by being within 48 units of an opponent
  // faster than 2048. A refusal marks the opponent and sets action_flags, which ends further body
  // tests through body_hit. The random draw comes first and is made even when strong is set.
  if ((!match_random_chance(chance) && strong == 0 && (dO > 2304 || o->speed <= 2048)) || (mode5 && !mode5_rule_a())) {
    o->contact_mark = 8;
    c->action_flags = 1;
    return 0;
  }
  const std::uint32_t g = gap(o->facing, c->bearings[player_slot(o->id)] + 0x8000u);
  if (!mode5 && g_match_settings.play_mode != kPlayModeSpecial) {
    // Draws that only keep the random stream in step.
    const float line = team_lines_of_side(c->side & 1).offside_line_x;
    if (g > 48 || s * line <= s * o->x) match_random_below(10);
  }
  const std::int32_t r = match_random_below(10);
  // The challenger's own penalty area: the referee judges every contact.
  if (r != 0 || in_penalty_box(c, 1 - (c->side & 1))) {
    contact_fall_check(c, o, 0);
  } else {
    enter_state(o, kActContactReaction, kSubEntry);
    if (gap(o->facing, o->move_angle) < 32) {
      if (match_random_below(3) == 0) opponent_falls(o, 2, 51);
    } else if (match_random_below(2) == 1) {
      opponent_falls(o, 0, 16);
    }
  }
  resolve_contest(c, o, 0, 1);
  const std::uint16_t motion = motion_of(c);
  // In these two motions the challenger does not finish his move: he goes into a new motion and
  // state of his own. For 765 the mirror is flipped first, so that the new motion starts on the
  // other side.
  if (motion == 757 || motion == 765) {
    if (motion == 765) flip_mirror(c);
    start_motion(c, match_random_below(2) == 1 ? 1122 : 1106, 6);
    reblend(c, 6);
    enter_state(c, kActSceneSlot50, kSubEntry);
  }
  return 1;
}

// Does nothing unless the contact is armed, play is open and no keeper has the ball. A body
// contact that is settled returns before the ball is tried, except in kind 1, where the ball comes
// first.
void challenge_contact_step(MatchPlayer* c, int kind) {
  if (contact_armed(c) == 0 || get_game_state(1) != kSituationOpenPlay || keeper_possession()) return;
  MatchPlayer& o = challenged_opponent(c);
  switch (kind) {
    case 0: {
      if (!ball_low(c)) {
        ball_contact_mode(c) = 3;
        return;
      }
      challenge_contact_point(c, 0.4f, true);
      if (body_hit(c, o, 6400, 0)) return;
      const std::uint32_t dB = contact_to_ball();
      if (dB < 1600) {
        // A ball within 64 units of his own position is not played yet. contact_armed stays set,
        // so a later step can try again.
        if (ball_dist_e(c) < 4096) return;
        const auto root = static_cast<std::int32_t>(std::sqrt(static_cast<double>(dB)));
        // dB is below 1600 here, so the root is at most 39 and the ball is set 40 units out. That
        // keeps it from being kicked from inside the contact point.
        place_ball_off_contact(root > 40 ? root : 40);
        contact_armed(c) = 0;
        tackle_knock_ball(c, &o, 1);
        play_angle(c) = c->wanted_angle;
        return;
      }
      ball_contact_mode(c) = (dB >= 0x4000 || move_kind(c) != 0) ? 3 : 0;
      if (player_is_busy(&o)) return;
      if (ball_contact_body_part(c, &o, 0)) put_opponent_in_contact_state(c, &o, 0);
      return;
    }
    case 1: {
      // There is no return after the ball is played, so the shoulder contest below still runs in
      // the same step.
      if ((ball_low(c) && ball_dist_e(c) < 4096) || ball_contact_check(c, 24, c->facing, 0, 0, 255, 0)) {
        tackle_knock_ball(c, &o, 1);
        check_handball(c);
        contact_armed(c) = 0;
      }
      if (!flags_clear(c)) {
        const bool far = ball_dist_e(c) >= squared_distance(o.x, o.z, pred_x(0), pred_z(0));
        if (o.action_state == kActContactReaction) return;
        const std::int32_t pc = pct(c, 88, 0, 50), po = pct(&o, 88, 0, 50);
        const float frame = motion_frame_of(c);
        if (frame >= 7.0f && frame <= 29.0f) {
          const std::uint16_t dir = static_cast<std::uint16_t>(
              turn_angle_toward(o.move_angle + 0x8000u, c->bearings[player_slot(o.id)], 0x4000));
          // The push depends on the difference in percentages: 90 against 50 moves the opponent 2
          // units, and a weaker challenger gives a negative distance, which moves him the opposite
          // way.
          const std::int32_t m = (pc - po) / 2 / 10;
          o.x += static_cast<float>(dir_step_x(dir, m));
          o.z += static_cast<float>(dir_step_z(dir, m));
        }
        // When the challenger is no nearer the ball than his opponent, he may be the one to lose
        // balance. His edge makes it rarer: equal percentages draw from 128, a lead of 40 from
        // 168.
        if (far) {
          if (!match_random_chance(pc - 20) && match_random_below(pc - po + 128) == 0) {
            enter_state(c, kActContactReaction, kSubEntry);
            return;
          }
          if (g_ball_play.ball_owner != 0 && c->speed > 5888 - 12 * c->speed_cap && !match_random_chance(pc) &&
              match_random_below(2 * pc - 2 * po + 320) == 0) {
            start_shoulder_stagger(c);
            flip_mirror(c);
            return;
          }
        }
        // The opponent's fall gets likelier with the challenger's lead: one in 32 when equal, one
        // in 28 at a lead of 40, and then a second chance must also succeed.
        if (!player_is_engaged(&o) && match_random_below(32 - (pc - po) / 10) == 0 &&
            match_random_chance(press_margin(c) - ability_pct_a(&o) - 20)) {
          opponent_falls(&o, 4, 51);
          record_contact_partner(&o, c);
          if (MotionPlayer* mp = motion_player_of(o)) mp->mirror = static_cast<std::uint8_t>(choose_contact_mirror(&o));
        }
        return;
      }
      challenge_contact_point(c, 0.0f, false);
      // If the contact is declined but the opponent carries a mark, the mark is set to 4,
      // replacing the 8 that a refusal has just written.
      if (contact_to(o) < 0x4000 && tackle_body_contact(&o, c, contact_to(o), 0) == 0 && o.contact_mark != 0)
        o.contact_mark = 4;
      return;
    }
    case 2: {
      // Keeps him from playing his own recent touch again while the ball has been free for st(16)
      // frames or fewer.
      if (newest_toucher() == c->id && ball_free_frames() <= static_cast<float>(st(16))) return;
      challenge_contact_point(c, 0.0f, true);
      if (body_hit(c, o, 4096, 0)) return;
      const BoneWorldPosition cp = g_bone_world_position;
      const int hit = ball_contact_check(c, 24, 0, 0, 0, 254, 0);
      // The contact point is put back after the ball check, since the distance below and the kick
      // direction both rely on it.
      g_bone_world_position = cp;
      const std::uint32_t dB = contact_to_ball();
      if (ball_low(c) && dB < 256) {
        if (hit == 0 && static_cast<std::int32_t>(std::sqrt(static_cast<double>(dB))) < 40) place_ball_off_contact(40);
      } else if (hit == 0) {
        return;
      }
      contact_armed(c) = 0;
      tackle_knock_ball(c, &o, 1);
      check_handball(c);
      ball_contact_mode(c) = 3;
      return;
    }
    case 3: {
      challenge_contact_point(c, 0.0f, true);
      if (body_hit(c, o, 4096, 1)) return;
      const BoneWorldPosition cp = g_bone_world_position;
      if (ball_low(c) && contact_to_ball() < 1600) {
        std::uint16_t md = turned(angle_to_point(cp.x, cp.z, pred_x(0), pred_z(0)), match_random_spread(4096));
        const std::uint16_t away = turned(c->facing, mirror_of(c) ? -0x4000 : 0x4000);
        // Starts square to his facing, on the side given by the mirror, and turns toward the ball
        // with a limit of 6144, or 33.75 degrees. It must be stored in meet_direction before the
        // call, because play_flag 0 makes tackle_knock_ball read it there.
        md = static_cast<std::uint16_t>(turn_angle_toward(away, md, 6144));
        g_player_frame.meet_direction = md;
        contact_armed(c) = 0;
        tackle_knock_ball(c, &o, 0);
        return;
      }
      if (ball_contact_check(c, 24, 0, 0, 0, 255, 0)) {
        g_bone_world_position = cp;
        contact_armed(c) = 0;
        tackle_knock_ball(c, &o, 0);
        check_handball(c);
      }
      // The trip of the ball owner by the slide.
      const std::uint8_t owner = g_ball_play.ball_owner;
      // is_player_id has to pass before the lookup, as the ball may have no owner. The contact
      // point is then computed afresh, because the calls above may have changed the global.
      if (motion_of(c) == 753 && is_player_id(owner) && motion_frame_of(c) >= 12.0f) {
        MatchPlayer& w = player_by_id(owner);
        challenge_contact_point(c, 0.0f, true);
        const BoneWorldPosition point = g_bone_world_position;
        const BoneWorldPosition foot = figure_bone_position(w, mirror_of(c) ? 12 : 13);
        if (gap(w.facing, angle_to_point(foot.x, foot.z, point.x, point.z)) <= 48 &&
            squared_distance(foot.x, foot.z, point.x, point.z) <= 2304) {
          record_contact_partner(&w, c);
          w.sub_state = kSubEntry;
          w.action_state = match_random_below(100) < 50 ? 16 : 20;
        }
      }
      return;
    }
    case 4: {
      // Contact counts only within three frames of the motion's key frame on either side.
      if (std::abs(motion_key_frame(motion_of(c)) - static_cast<int>(motion_frame_of(c))) >= 4) return;
      if (!ball_low(c)) {
        ball_contact_mode(c) = 3;
        return;
      }
      challenge_contact_point(c, 0.0f, true);
      if (body_hit(c, o, 0x4000, 0)) return;
      if (contact_to_ball() < 2304) {
        contact_armed(c) = 0;
        // An opponent in motion 111 can hold on to the ball here. His percentage is spent and set
        // to 0, so he cannot resist this way again until it is refilled, and contact_armed is
        // already cleared for this move.
        if (ability_pct_a(&o) != 0 && match_random_chance(ability_pct_a(&o) - press_margin(c)) && motion_of(&o) == 111) {
          ability_pct_a(&o) = 0;
        } else {
          tackle_knock_ball(c, &o, 1);
        }
      }
      return;
    }
    case 6: {
      challenge_contact_point(c, 0.0f, true);
      if (body_hit(c, o, 4096, 0)) return;
      // Frames up to 10 are a run-up in which the ball is not played, though the body test above
      // already applies.
      if (motion_frame_of(c) > 10.0f && ball_low(c) && contact_to_ball() < 4096) {
        contact_armed(c) = 0;
        tackle_knock_ball(c, &o, 1);
        ball_contact_mode(c) = 3;
      }
      return;
    }
    default: return;
  }
}

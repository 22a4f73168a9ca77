/*
 * Decides what happens when a player reaches a ball that an opponent may control.
 * challenge_for_ball refreshes his tackle values and then takes one of two paths. Against a
 * controlling opponent, challenge_controller works out a direction and speed, kicks the ball loose
 * and passes the distance measured beforehand to contact_after_poke for the bodies. Otherwise
 * meet_pressing_opponent lets the nearest presser make contact, and the ball can then be handed
 * over. Both paths share g_ball and g_ball_play, and much of the outcome hangs on random draws, so
 * reordering conditions changes the results.
 */
#include "match/core/action_steps.h"
#include "match/core/challenge.h"

#include "match/actions/shared/player_services.h"
#include "match/actions/contest/shoulder_challenges.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/mode5_queries.h"
#include "match/core/fouls.h"
#include "match/core/loose_ball.h"
#include "match/core/contact_local.h"
#include "match/core/loose_ball_take.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/offside.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_services.h"
#include "match/core/team_data.h"

using namespace contact;

namespace {
// The two tackle abilities, the bytes at +86 and +88 of the squad row: the
// 7-bit fields at bit 16 of the first packed ability word (base 20) and at
// bit 0 of the second (base 50).
constexpr int kTackleAbilityWord = 0;
constexpr int kTackleAbilityBit = 16;
constexpr int kTackleRollWord = 1;
constexpr int kTackleRollBit = 0;
constexpr std::uint16_t kPokeMotion = 758;
constexpr std::uint16_t kMissedTackleMotion = 771;

std::int32_t clamp_poke(std::int32_t n) { return n < kPokeSpeedMin ? kPokeSpeedMin : (n > kPokeSpeedMax ? kPokeSpeedMax : n); }

void set_mirror(MatchPlayer* p, std::uint8_t m) {
  if (motion_player_of(*p)) motion_player_of(*p)->mirror = m;
}

// Without a motion player this does nothing, yet the callers still set the action state, so state
// and motion are not tied together here.
void start_motion(MatchPlayer* p, std::uint16_t id) {
  if (!motion_player_of(*p)) return;
  set_motion(motion_player_of(*p), id, 0);
  reblend_motion(motion_player_of(*p), 4);
}

void drop_to_state_24(MatchPlayer* o) {
  o->action_state = kActEaseOff;
  o->sub_state = kSubEntry;
}

void foul_step(MatchPlayer* p, MatchPlayer* o) {
  if (mode5_active() && !mode5_rule_a()) return;
  const std::uint32_t result = body_contact_with_foul_check(p, o, 1);
  // The result packs two 16-bit halves, and a nonzero upper half means there is a contest to
  // resolve: 0x00020005 calls resolve_contest with 5 and 2.
  if (result >> 16) resolve_contest(p, o, static_cast<std::int32_t>(result & 0xffff), static_cast<std::int32_t>(result >> 16));
}

// The body contact after a poke at the controller o.
void contact_after_poke(MatchPlayer* p, MatchPlayer* o, std::uint32_t D, std::uint8_t side_flag) {
  if (player_is_busy(o)) return;
  // D is the squared distance between the two players, so this is a range of 320. Beyond it there
  // is no body contact, and at most the opponent is eased off.
  if (D >= 102400u) {
    if (motion_open_to_challenge(o)) drop_to_state_24(o);
    return;
  }
  o->collision_class = 0;
  if (o->action_state == kActContactReaction) return;
  const std::uint32_t facing_gap = gap(o->facing, p->facing);
  if (o->action_state == kActTouch && facing_gap >= 96 && tackle_from_behind_test(p, o) == 0) {
    put_opponent_in_contact_state(p, o, 1);
    set_mirror(o, side_flag);
    foul_step(p, o);
    return;
  }
  const std::int64_t U = o->ball_dist_sq, W = p->ball_dist_sq;
  const std::int64_t diff = U - W;
  // clear is 1 when the opponent is not far nearer the ball and the two are well apart around it,
  // by squared distance or by at least a quarter turn. With U = 90000 and W = 10000 the difference
  // is 80000, which passes both limits. The 64-bit signed types matter, because an unsigned U - W
  // would wrap when p is the farther one.
  int clear = (diff >= -200704 &&
               ((diff < 0 ? -diff : diff) >= 65536 || angle_distance(o->ball_angle, p->ball_angle) >= 0x4000))
                  ? 1
                  : 0;
  const bool low = !ball_above(-144.0f);
  if (low && clear == 0 &&
      (o->action_state == kActTouch || (o->action_state == kActStand && U < 20736) || D < 50176u ||
       (facing_gap >= 80 && (U < 65536 || D < 65536u)))) {
    if (facing_gap >= 96 && tackle_from_behind_test(p, o) != 0) return;
    // An opponent who is almost standing is eased off instead of being put into a contact, so no
    // foul check runs for him.
    if (o->speed <= 1024) {
      drop_to_state_24(o);
      return;
    }
    if (match_random_below(4) >= 2) shoulder_contest(p, o);
    else put_opponent_in_contact_state(p, o, 1);
    set_mirror(o, side_flag);
    foul_step(p, o);
    return;
  }
  // The branch above already takes every low ball with clear at 0 and D under 50176, so only a
  // high ball gets through here. The random draw comes before the clear test and is used up even
  // when clear is 1.
  if (D < 50176u && match_random_below(2) != 0 && clear == 0) {
    contact_fall_check(p, o, 0);
    foul_step(p, o);
    return;
  }
  if (motion_open_to_challenge(o)) drop_to_state_24(o);
}

// Step 4: the poke at a controlling opponent. Returns true in every case.
bool challenge_controller(MatchPlayer* p, MatchPlayer* o) {
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  note_neighbour_call("set_challenge_camera_value");
  // No poke is made in this case, but the result is still true, so challenge_for_ball returns
  // before it could hand over the ball.
  if (o->sub_state == 3 && o->busy_frames) return true;
  // Kept from before the kick, because spin_ball_model further down still needs the incoming
  // direction.
  const std::uint16_t bd = b.m.direction;
  // Starts from 50, 60 or 70 percent of the ball speed: a speed of 10000 gives 5000, 6000 or 7000.
  std::int32_t N = (match_random_below(3) + 5) * b.m.speed / 10;
  const std::uint16_t to_point = angle_to_point(p->x, p->z, b.prediction.x[0], b.prediction.z[0]);
  const std::uint32_t a = gap(bd, to_point);
  std::uint16_t Q;
  if (b.m.speed < p->speed || a >= 64) {
    Q = static_cast<std::uint16_t>(p->facing + match_random_spread(8192));
    // The ball's own pace counts less the closer the new direction is to its old one, and the
    // player's pace is added. With N = 6000, a gap of 64 and a player speed of 5000 this gives
    // 3000 + 6000 + 1536 = 10536.
    N = N * static_cast<std::int32_t>(gap(Q, bd)) / 128 + p->speed * 12 / 10 + 1536;
  } else {
    Q = static_cast<std::uint16_t>(bd + match_random_spread(8192));
  }
  std::int32_t lift;
  if (gap(p->facing, bd) < 80 || a < 96) {
    lift = match_random_below(4);
  } else {
    const std::int32_t u = match_random_below(b.m.speed / 320);
    // Lift is paid for with pace, 94 units for each step of u. At a ball speed of 9600, u is drawn
    // below 30; u = 10 takes 940 off N and gives a lift of 10 to 13.
    N -= u * 188 / 2;
    lift = u + match_random_below(4);
  }
  N = clamp_poke(N);
  g_loose_ball.frames_since_touch = static_cast<float>(-S(2));
  const std::uint32_t U = o->ball_dist_sq;
  const std::uint32_t D = p->dist_sq[player_slot(o->id)];
  const std::uint8_t side_flag = ((p->bearings[player_slot(o->id)] - p->facing) & 0xffff) < 0x8000 ? 1 : 0;
  const std::int32_t c = cap_of(p);
  // Decides only whether the player goes into a tackle or running state. The ball is poked away
  // further down whether or not he commits.
  const bool commits = U <= 65536u && (b.m.speed >= 8192 || U < 36864u) &&
                       (play.ball_owner != 0 || U <= 36864u || D <= 50176u || p->speed <= 1024 ||
                        gap(p->move_angle, o->facing) >= 48);
  if (commits) {
    if (play.touch_ids[0] == p->id && p->speed > 6400 - c && match_random_below(4) == 0) {
      p->wanted_angle = p->facing;
      p->action_state = kActKnockOnRun;
      p->sub_state = kSubEntry;
      N += 1024;
    } else if (p->action_state != kActMeetBall) {
      // The tackle roll is made only when the two face nearly the same way by this gap's measure
      // of at least 113 and p is fast; if it then fails, he falls instead of tackling.
      if (gap(p->facing, o->facing) < 113 || !(p->speed > 6400 - c) || match_random_chance(p->tackle_bytes[1])) {
        // A fast lunge along his own facing adds between half and just under all of his speed: at
        // 6000 that is 3000 plus 0 to 2999.
        if (p->speed > 5376 - c && gap(Q, p->facing) < 17) N += match_random_below(p->speed / 2) + p->speed / 2;
        p->collision_class = 0;
        // The opponent challenged, read by the challenge state.
        p->stored_direction = o->id;
        set_mirror(p, side_flag);
        start_motion(p, kPokeMotion);
        p->move_angle = p->facing;
        p->move_speed = p->speed;
        p->action_state = kActChallenge;
        p->sub_state = sub_code(ChallengeStep::kContactMotion);
      } else {
        start_motion(p, kMissedTackleMotion);
        p->action_state = kActContactFall;
        p->sub_state = sub_code(ContactFallStep::kMissedTackle);
      }
    }
  }
  // The lunge and the running poke add to the speed after the clamp; the
  // poke still never leaves its range.
  N = clamp_poke(N);
  const std::int32_t loft = match_random_below(lift + 2);
  kick_ball(p, Q, N, loft);
  post_possession_change(p, 0);
  b.m.curl_side = ((p->facing - Q) & 0xffff) <= 0x8000 ? 1 : 0;
  b.m.curl = static_cast<std::uint16_t>(match_random_below(48) + 48);
  set_ball_state(kBallPokedAway);
  play.camera_cue_frames = S(8);
  play.touch_run = 0;
  spin_ball_model(b.model_orientation, 0, bd, -8 * N);
  b.m.spin = -3072 - match_random_below(1024);
  b.retouch_lock = static_cast<std::uint8_t>(S(4));
  contact_after_poke(p, o, D, side_flag);
  return true;
}

// Step 5: no controlling opponent (or a trap): the nearest opponent meets him.
void meet_pressing_opponent(MatchPlayer* p) {
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  const int other = (p->side & 1) ^ 1;
  // Refreshes the pressing pair for the present ball point first, because the lines below read the
  // nearest opponent from it.
  set_pressing_pair_to_point(other, b.m.x, b.m.z);
  const std::uint8_t rid = g_team_positions.pressing_pair[other][0];
  if (is_player_id(rid)) {
    MatchPlayer* r = &player_by_id(rid);
    // This is r's squared distance to the ball, not to p. Inside the gate of 64 squared, less than
    // 48 squared gives a direct contact and more gives a shoulder contest.
    const std::uint32_t D = r->ball_dist_sq;
    if (!player_is_busy(r) && D < 4096u && !ball_above(-128.0f)) {
      if (!ball_above(height_limit(p, 144)) && D < 102400u && gap(r->facing, p->facing) >= 80 &&
          gap(r->facing, r->move_angle) <= 32) {
        if (D < 2304u) put_opponent_in_contact_state(p, r, 1);
        else shoulder_contest(p, r);
        play.camera_cue_frames = S(16);
        return;
      }
      if (D < 50176u && r->speed >= 6400 - cap_of(r) && gap(p->facing, r->facing) >= 96 &&
          gap(r->facing, r->bearings[player_slot(p->id)]) <= 48) {
        // Nine draws in ten go straight to the contact state; the tenth rolls p's tackle value to
        // decide whether a fall check replaces it.
        if (match_random_below(10) != 0) {
          put_opponent_in_contact_state(p, r, 1);
        } else if (match_random_chance(p->tackle_bytes[1])) {
          contact_fall_check(p, r, 0);
        } else {
          put_opponent_in_contact_state(p, r, 1);
        }
        play.camera_cue_frames = S(16);
        return;
      }
    }
  }
  const std::uint8_t ctrl = play.ball_controller;
  // Reached when no contact was made. A controller in the running states, both ends of the range
  // included, is eased off the ball.
  if (is_player_id(ctrl)) {
    MatchPlayer& c = player_by_id(ctrl);
    if (c.action_state >= kActRunWithBall && c.action_state <= kActRunAtSpeed) drop_to_state_24(&c);
  }
  play.camera_cue_frames = S(16);
}
}  // namespace

// True means a controlling opponent was dealt with. False covers the early refusals as well as the
// case where p was given the ball, so a caller must look at ball_controller to tell them apart.
bool challenge_for_ball(MatchPlayer* p, int take) {
  BallPlayState& play = g_ball_play;
  const SquadPlayer& sq = squad_player_of(*p);
  // Both values are refreshed before any branch, because the two challenge paths roll against
  // tackle_bytes[1].
  p->tackle_bytes[0] = static_cast<std::uint8_t>(rescale_percent(squad_ability(sq, kTackleAbilityWord, kTackleAbilityBit), 20));
  p->tackle_bytes[1] = static_cast<std::uint8_t>(rescale_percent(squad_ability(sq, kTackleRollWord, kTackleRollBit), 50));
  if (play.ball_controller == p->id) {
    play.touch_run += 1;
  } else {
    play.touch_run = 0;
    if ((p->action_state == kActKickRun || p->action_state == kActKickRunOther) && p->sub_state > sub_code(KickRunStep::kRun))
      return false;
    const std::uint16_t m = motion_of(p);
    if (m >= 898 && m <= 900) return false;
    const std::uint8_t ctrl = play.ball_controller;
    // A player in a trap motion skips the poke even when somebody controls the ball, and goes on
    // to the pressing opponent and the possible handover.
    if (ctrl != 0 && !is_trap_motion(p)) {
      if (!is_player_id(ctrl)) return false;
      MatchPlayer* o = &player_by_id(ctrl);
      if ((o->side & 1) == (p->side & 1)) return false;
      return challenge_controller(p, o);
    }
    meet_pressing_opponent(p);
  }
  if (take == 1) {
    ball_caught(p);
    play.ball_controller = p->id;
    play.ball_owner = p->id;
  }
  return false;
}

bool challenge_for_ball_checked(MatchPlayer* p, int take) {
  const bool result = challenge_for_ball(p, take);
  // The pass hook runs only when the receive hook returns 0.
  if (offside_watch_receive(p) == 0) offside_watch_pass(p);
  return result;
}

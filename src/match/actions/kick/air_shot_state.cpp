// Action state 34, the first-time shot at a high ball (see air_shot.h).
//
// Sub-states:
//   0    enters 1 at once;
//   1    the run and jump to the ball: the facing turns to the wanted facing,
//        the body rises by the vertical speed; the kick fires at the contact
//        frame, or a frame early when the foot is within 96 of the ball and
//        will not be nearer next frame; at the contact frame, kicked or not,
//        the landing speed is set and 2 follows;
//   2    the descent, until the end of the motion's loop window;
//   3    on the ground: a landing reaction (fall, stumble, stagger) or the
//        state the finished motion names;
//   128  the recovery turn of start_kick_recovery_turn: a short run motion
//        back toward the ball, then state 1 (on the ball) or 0, or the queued
//        return state.
// The shot's power, loft and direction come in the order of their draws
// from the match stream; the order is part of the result.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/actions/kick/kick_fields.h"
#include "match/actions/contest/contest_states.h"
#include "match/actions/kick/kick_states.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/active_pair.h"
#include "match/actions/kick/air_shot.h"
#include "match/actions/kick/air_shot_local.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/contest/contact_reactions.h"
#include "match/actions/kick/kick_against_ball.h"
#include "match/actions/kick/kick_figures.h"
#include "match/actions/kick/kick_motion_choice.h"
#include "match/actions/kick/kick_reach.h"
#include "match/actions/kick/volley_kick.h"
#include "match/actions/kick/kick_state_services.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/return_states.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/pitch.h"
#include "match/core/rule_event.h"
#include "match/motion/head_look.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_step.h"
#include "match/motion/movement_routines.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/core/match_output.h"

using namespace action_local;
using namespace air_shot_local;
using meeting_fields::mirror_of;
using meeting_fields::toward;

namespace {

constexpr std::uint16_t kRecoveryTurn = 128;
constexpr std::uint8_t kNoKickState = 255;
constexpr std::uint16_t kNoReturnState = 255;
constexpr std::uint8_t kShotFlight = 4;
constexpr std::uint8_t kShotEvent = 4;
// The planner limits its jumps to the same 512. A smaller value here would cut a jump already
// planned, and the contact point would miss the ball's height.
constexpr std::int32_t kJumpCap = 512;
// Within this the kick fires before the contact frame when the foot will
// not come nearer.
constexpr std::int32_t kEarlyKickGap = 96;
constexpr int kSteerFromFrame = 12;
constexpr std::uint32_t kCloseOpponentSq = 256u * 256u;
constexpr std::uint32_t kLandingOpponentSq = 288u * 288u;
constexpr std::uint32_t kKeeperCloseSq = 512u * 512u;
constexpr std::uint32_t kVolleyRangeSq = 3072u * 3072u;

void set_mirror(MatchPlayer* p, int m) {
  if (MotionPlayer* mp = motion_player_of(*p)) mp->mirror = m ? 1 : 0;
}
bool last_toucher(const MatchPlayer* p) { return newest_toucher() == p->id; }
// The run speed of the plan (action word 5) and the contact frame word.
using kick_fields::contact_frame;
using kick_fields::key_frame_word;
using kick_fields::plan_speed;

// Refreshes the shared contact point for the present frame, facing and mirror. The gap tests, the
// loft and the power all depend on it being current.
void contact_point_now(MatchPlayer* p) {
  motion_contact_point(p, motion_of(p), static_cast<int>(motion_frame_of(p)), p->facing,
                       static_cast<std::uint8_t>(mirror_of(p)));
}

void refresh_active_pair(MatchPlayer* p) {
  // After his own shot the pair stays as it is for as long as the ball is in the shot state.
  if (last_toucher(p) && g_ball.state == kBallShot) return;
  if (is_active_or_controlled(p)) update_active_pair(p);
}

// The queued return state, else the given state at sub-state 0.
void resume_or_enter(MatchPlayer* p, std::uint8_t state) {
  if (p->return_state == kNoReturnState) enter_state(p, state, kSubEntry);
  else enter_return_state(p);
}

// ---- The shot ------------------------------------------------------------------
std::int32_t rule_a(std::int32_t P, std::uint16_t d0) {
  const auto g = static_cast<std::int32_t>(gap(d0, g_ball.m.direction));
  // Takes power off a shot that follows the ball's own path: at gap 0 it loses 1536 plus the draw,
  // at gap 40 the loss is 640 smaller. From 48 on there is no change and no draw.
  return g < 48 ? P + 16 * g - match_random_below(512) - 1536 : P;
}
std::int32_t rule_b(std::int32_t P, std::uint16_t d0) {
  const auto g = static_cast<std::int32_t>(gap(d0, g_ball.m.direction));
  // Breaks even at gap 32: gap 0 costs 2048, while gap 47 adds 960.
  return g < 48 ? P + 64 * g - 2048 : P;
}

// Settles direction and loft first, then builds the power from a base through ball speed, run,
// pressure and height, bounds it, and lets the motion reshape all three before the launch. The
// steps feed each other, so moving one changes the later results as well as the draws.
void shoot(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  std::uint16_t d0 = aim_with_ability_error(p, meeting_fields::play_angle(p), 0);
  // For motions 119, 131 and 146 this call can also move the ball up to the contact height, so it
  // is more than a query.
  std::int32_t L = air_shot_loft(p, d0);
  const auto g = static_cast<std::int32_t>(gap(d0, p->move_angle));
  const std::int32_t a = pct(p, 5, 7, 50);
  const std::int32_t A = pct(p, 4, 14, 30);

  std::int32_t P = 0x5e00 - match_random_below(1024);
  if (a >= 70) P += match_random_below(10 * a) + 10 * a;
  const MotionPlayer* mp = motion_player_of(*p);
  // A kick away from the key frame, such as the early one, loses a tenth of its power.
  if (!(mp && motion_at_key_frame(mp))) P -= P / 10;
  P -= match_random_below(P / 8);
  const std::int32_t S = g_ball.m.speed;
  // A fast ball met across its path lends a quarter of its excess: 18432 is 4096 over the
  // threshold and adds 1024. A slow ball takes away half of what it lacks to 10240.
  if (S > 0x3800 && gap(d0, g_ball.m.direction) >= 48) P += (S - 0x3800) / 4;
  else if (S < 0x2800) P -= (0x2800 - S) / 2;
  // Shooting along the run carries the run into the ball: a speed of 5000 adds 3500 + 2048.
  if ((g < 16 || (g <= 32 && gap(p->facing, p->move_angle) <= 16)) && p->speed > 3072) {
    P += p->speed * 7 / 10 + 2048;
  } else if (g > 64 && m != 119 && m != 131) {
    // r stays below 32 and g is above 64, so g - r is positive and the term can only cost power.
    // With g = 80, r = 10 and a zero inner draw, a slow runner loses 1024 + 16 * 70 = 2144.
    const std::int32_t r = match_random_below(32);
    if (p->speed <= 4352) P += -1024 - (match_random_below((99 - A) / 5) + 16) * (g - r);
    else P += -2048 - (match_random_below((99 - A) / 2) + 32) * (g - r);
  }
  if (p->contact_flag != 0 || dist_sq_to_opposing_active(p) < kCloseOpponentSq)
    P = P * (match_random_below(pct(p, 1, 0, 50)) + 900) / 1000;
  if (L > 4) {
    // The height by which foot and ball miss each other costs power: a miss of 30 with r1 = 0
    // takes 30 * 12 * 2 / 3 = 240.
    const float dh = std::fabs(g_bone_world_position.y - pred_y(0));
    const std::int32_t r1 = match_random_below((99 - a) / 15);
    const std::int32_t r2 = match_random_below(A / 10);
    P = static_cast<std::int32_t>(static_cast<float>(P) - dh * static_cast<float>(r1 + 12) * 2.0f / 3.0f -
                                  static_cast<float>(16 - r2) * (g_ball.m.vertical_speed / 188.0f + static_cast<float>(L)) *
                                      2.0f / 3.0f);
  }
  // A high loft is paid for in power: at L = 40 with a zero spread the factor is -15 * 188 / 12 =
  // -235, which takes off 24 * 235 = 5640.
  if (L > 24 && p->speed < pace_limit(p, 6912) && match_random_chance(a) &&
      (L > 48 || dist_sq_to_opposing_keeper(p) < kKeeperCloseSq || match_random_chance(a - 40)))
    P += (L - 16) * ((-15 - match_random_spread(4)) * 188 / 12);
  P = std::min(P, g < 49 ? 0x7c00 : 25600);
  // The floor is applied before the last random cut, so the power can still end up to an eighth
  // below it.
  P = std::max(P, 0x3800 - match_random_below(1024));
  P -= match_random_below(P / 8);

  // L is captured by reference, so a branch that changes the loft before calling this gets the
  // power for the new loft.
  const auto against = [&](std::int32_t want, std::int32_t base, std::int32_t extra) {
    return kick_power_against_ball(p, want, L, base, extra);
  };
  // These motions send the ball out behind him, so the direction is worked out against the reverse
  // of his facing.
  if (is(m, {119, 131, 146})) {
    d0 = toward(p->facing + 0x8000u, d0, 10240);
    P = std::min({P * 9 / 10, 0x5900, g_ball.m.speed + 8192});
    // Above 16384 the allowance over the ball's own speed halves: a ball at 17000 permits 21096
    // instead of 25192.
    if (g_ball.m.speed > 0x4000) P = std::min(P, g_ball.m.speed + 4096);
    // One error draw serves twice: it takes off power and raises the loft by the same e.
    const std::int32_t e = match_random_below((99 - a) / 10);
    P -= e * (96 + match_random_below(48));
    L = e + (m == 131 ? L - 16 : std::max(L, 12));
  } else if (m == 120 || m == 151) {
    // Mirrored, the base direction is facing + 0x5000; otherwise it is facing + 0xB000, which in
    // 16 bits is facing - 0x5000, the same angle on the other side.
    if (m == 120) d0 = toward(p->facing + 0x5000u + (mirror_of(p) ? 0u : 0x6000u), d0, 3072);
    P = rule_a(std::min(against(P, 0x3800, 0x3000), 0x5c00), d0);
  } else if (m == 123) {
    P = rule_a(P * (80 + match_random_below(11)) / 100, d0);
  } else if (m == 125) {
    // The cap comes before rule_b, so a ball met across its path can still rise above 20480, by up
    // to 960.
    P = rule_b(std::min(against(P, 10240, 0x3000), 20480), d0);
  } else if (m == 130) {
    P = rule_b(std::min(against(P * 97 / 100, 10240, 0x3000), 20480), d0);
  } else if (m == 150) {
    P = std::clamp(against(P, 10240, 0x3000), 0x4000, 0x6800);
  } else if (m == 152) {
    P = rule_b(std::min(against(P * 95 / 100, 10240, 0x3000), 20480), d0);
  } else if (m == 613) {
    // The loft is raised by the ball's speed, 16 for a speed of 8192, and may reach 64 here,
    // beyond the 48 that air_shot_loft allows.
    L = std::clamp(L + g_ball.m.speed / 512, 32, 64);
    P = against(P, -4096, 8192);
    if (P > 0x4fff) P = 20480;
  } else {
    P = rule_b(P, d0);
  }

  // The direction is first held to what the motion can do, and only then adjusted for where the
  // ball lies from the body.
  const std::uint16_t D = aim_toward_ball_from_body(p, clamp_aim_to_motion(p, d0));
  g_ball.m.curl_side = clockwise_of(p->facing, D) ? 1 : 0;
  g_ball.m.curl = static_cast<std::uint16_t>(160 - match_random_below(48));
  // Spin grows with the final power: 24000 contributes -1000 before the draw.
  g_ball.m.spin = -match_random_below(2048) - P / 24;
  launch_ball(p, D, P, L, 0);
  set_ball_contact_part(p);
  // From now on he turns toward the shot; motion 118 goes on doing so during the descent.
  p->wanted_angle = D;
  g_ball.m.flight_state = kShotFlight;
  match_output().match_sound_cue(kMatchCueKick);
  start_shot_reactions(p, 0);
  post_shot_event(p, kShotEvent);
}

// ---- Sub-states ------------------------------------------------------------------
void run_and_jump(MatchPlayer* p) {
  turn_facing_to_wanted(p, p->turn_step);
  clamp_jump_speed(p);
  // Height changes at a steady rate with no gravity, which is what the planner assumed when it
  // carried the contact point by u * U / rate.
  p->y += p->vy / sim_rate_factor();
  const float frame = motion_frame_of(p);
  if (frame >= static_cast<float>(kSteerFromFrame) && p->speed < 2048 && frame < key_frame_word(p))
    steer_to_ball_at_key_frame(p, key_frame_word(p));
  // Taken after the turn and the rise, since the gaps below and the shot itself measure from this
  // point.
  contact_point_now(p);
  const MotionPlayer* mp = motion_player_of(*p);
  const bool at_contact = mp && motion_at_frame(mp, contact_frame(p));
  bool fire = at_contact;
  if (!fire) {
    const std::int32_t now = contact_gap_to_ball(p);
    // A gap of 80 that would be 95 next frame fires now; one that would shrink to 60 waits, and so
    // does a gap of 100.
    fire = now < kEarlyKickGap && now < contact_gap_ahead(p);
  }
  if (fire && ball_play_allowed(p, 1, 1)) shoot(p);
  // The player may have left state 34 here, so the sub-state must not be written afterwards.
  if (finish_motion_and_resume(p)) return;
  // An early kick does not end the rise; the descent still waits for the contact frame.
  if (at_contact) {
    set_landing_speed(p);
    p->sub_state = sub_code(AirShotStep::kDescent);
  }
}

void descend(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  if (m == 118) {
    turn_facing_to_wanted(p, p->turn_step);
  } else if (is(m, {119, 120, 121, 122, 123, 124, 130, 142, 144, 149, 150, 151, 152, 570})) {
    player_motion_update(p);
  } else if (m == 137) {
    // Motion 137 keeps spinning by the planned turn step, in the direction its mirror gives.
    p->facing = static_cast<std::uint16_t>(mirror_of(p) ? p->facing - p->turn_step : p->facing + p->turn_step);
  }
  p->speed = p->speed * 98 / 100;
  clamp_jump_speed(p);
  // The body comes down to the ground and no further.
  p->y = std::min(p->y - p->vy, 0.0f);
  refresh_active_pair(p);
  // A loop window that runs to the motion's end is over once the motion is.
  if (motion_frame_of(p) >= static_cast<float>(motion_window_end(m)) || motion_done(p)) {
    // The window can end while he is still in the air, so he is put on the ground before the
    // landing begins.
    p->y = 0.0f;
    p->speed = p->speed * 95 / 100;
    p->move_speed = p->move_speed * 95 / 100;
    p->sub_state = sub_code(AirShotStep::kOnGround);
  }
}

void land(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  if (MotionPlayer* mp = motion_player_of(*p))
    mp->rate = g_motion_table.base_rate * static_cast<float>(100 + match_random_spread(20)) / 100.0f;
  if (air_kick_landing_reaction(p)) {
    // A reaction can report success and yet leave him in this sub-state; the recovery turn then
    // gets its chance.
    if (p->action_state == kActAirShot && p->sub_state == sub_code(AirShotStep::kOnGround)) start_kick_recovery_turn(p);
    return;
  }
  // A reaction may also have started although false was returned, as low_angle_landing does. The
  // changed state is the only sign of it, and the motion code below must not run on top.
  if (p->action_state != kActAirShot) return;
  const std::uint16_t m = motion_of(p);
  // The list matches the one in descend, so a motion that drives the body in the air goes on
  // driving it on the ground. Change both together.
  if (is(m, {119, 120, 121, 122, 123, 124, 130, 142, 144, 149, 150, 151, 152, 570})) {
    player_motion_update(p);
    if (chase_after_kick(p)) return;
  } else if (is(m, {125, 137, 140, 141, 470, 613})) {
    player_motion_step(p);
  } else {
    p->speed = p->speed * 9 / 10;
  }
  if (finish_motion_and_resume(p)) return;
  refresh_active_pair(p);
}

void recovery_turn(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  player_motion_update(p);
  charge_power_gauge(p);
  // The owner need not wait for the motion to end: from frame 16 he goes straight on with the
  // ball.
  if (is_ball_owner(p) && motion_frame_of(p) >= 16.0f) {
    if (motion_of(p) == 127) meeting_fields::flip_mirror(p);
    p->facing = static_cast<std::uint16_t>(turn_angle_toward_scaled(p->ball_angle, p->facing, 4096));
    // If the limited turn still leaves him well off the ball he starts motion 109, mirrored to the
    // ball's side; otherwise motion 106.
    if (gap(p->facing, p->ball_angle) > 22) {
      start_motion(p, 109, 3);
      set_mirror(p, clockwise_of(p->facing, p->ball_angle));
    } else {
      start_motion(p, 106, 3);
    }
    p->chase_angle = p->ball_angle;
    p->move_angle = p->facing;
    resume_or_enter(p, 1);
    return;
  }
  if (start_ball_action(p, 22)) return;
  if (motion_done(p)) {
    start_motion(p, 0, 0);
    resume_or_enter(p, 0);
  }
}

// ---- The landing reaction ----------------------------------------------------------
bool low_angle_landing(MatchPlayer* p, std::uint16_t m, bool q) {
  // The result says whether the caller should stop, not whether a reaction began: kind 0 is
  // started and false returned, and land notices it by the action state.
  const bool s = (g_ball.state == kBallCleared && g_active_player_pair[p->side & 1].active != p->id) ||
                 (p->speed < 3072 && (!q || match_random_below(3) > 0));
  if (s) {
    if (match_random_below(3) == 0) return start_contact_reaction_kind(p, mirror_of(p), 1), true;
    if (is(m, {119, 131, 146, 151})) return false;
    // With no contact this spares him the reaction; with contact a further one-in-three roll is
    // needed.
    if (match_random_below(2) == 1 && (p->speed <= 1536 || match_random_below(3) == 0)) {
      if (!q) return false;
      if (match_random_below(3) == 0) return false;
    }
    if (m == 120) p->facing = p->move_angle;
    start_contact_reaction_kind(p, mirror_of(p), 0);
    return false;
  }
  if (is(m, {119, 120, 131, 146}) || match_random_below(3) == 0 || gap(p->facing, p->move_angle) > 47) {
    start_contact_reaction_kind(p, mirror_of(p), 1);
    return true;
  }
  // Contact settles this at once and skips the rolls, so the number of draws depends on q.
  if (q || (match_random_below(4) > 0 && (p->speed <= 2048 || match_random_below(2) == 0))) {
    if (match_random_below(2) == 1) {
      start_contact_reaction_kind(p, mirror_of(p), 0);
      return false;
    }
    p->move_speed = p->speed;
    // The trip needs contact, a one-in-three roll and a place beyond the box line, where the side
    // sign makes one comparison serve both teams.
    if (q && match_random_below(3) == 0 && p->x * side_sign_of(p) >= kBoxLineX) enter_state(p, kActContactFall, sub_code(ContactFallStep::kStartTrip));
    else enter_state(p, kActContactReaction, kSubEntry);
    return true;
  }
  start_contact_reaction_kind(p, mirror_of(p), 0);
  return false;
}

bool high_angle_landing(MatchPlayer* p, std::uint16_t m, std::uint32_t c, bool q, bool f) {
  const std::int32_t a = pct(p, 1, 0, 50);
  // The wider the angle, the harder it is to stay upright: c = 64 gives a 32 percent roll that
  // rules out this escape, c = 128 gives 64 percent.
  if (m != 137 && !match_random_chance(static_cast<std::int32_t>(c / 2)) && (!q || match_random_chance(a)) &&
      (plan_speed(p) < 4353 || last_toucher(p))) {
    if (p->speed <= 1024) return false;
    if (!q && match_random_below(2) == 1) return false;
  }
  const bool h = match_random_chance(a);
  if (c < 96) {
    if (h) return start_contact_reaction_kind(p, mirror_of(p), 3), true;
    // f holds back kinds 2 and 4 only; the reactions that follow a passed ability roll start
    // regardless.
    if (f) return false;
    start_contact_reaction_kind(p, clockwise_of(p->move_angle, p->facing), 2);
    return true;
  }
  if (h && (last_toucher(p) || plan_speed(p) <= 2048 || match_random_below(2) == 0)) {
    start_contact_stagger(p);
    return true;
  }
  if (f) return false;
  // Motion 120 leaves the body a quarter turn off, so the facing is corrected by the mirror before
  // the reaction takes it over.
  if (m == 120) p->facing = static_cast<std::uint16_t>(mirror_of(p) ? p->facing + 0x4000 : p->facing - 0x4000);
  start_contact_reaction_kind(p, mirror_of(p), 4);
  return true;
}

}  // namespace

std::uint8_t choose_first_touch_kick(MatchPlayer* p) {
  if (try_start_air_shot(p)) return static_cast<std::uint8_t>(kActAirShot);
  // Far from goal a ball running on along his run is better taken in his
  // stride; a slow ball far from the goal and its keeper is not volleyed.
  const bool far = p->goal_dist_sq > kVolleyRangeSq;
  if (far && gap(ball_dir(), p->attack_angle) <= 32 && gap(p->facing, p->move_angle) <= 16 &&
      gap(p->facing, ball_dir()) <= 32)
    return kNoKickState;
  if (far && dist_sq_to_opposing_keeper(p) > kVolleyRangeSq && ball_speed() < pace_limit(p, 6400)) return kNoKickState;
  const std::uint16_t aim = kick_direction_to_goal(p, 10, 0);
  if (!try_start_volley(p, aim, true)) return kNoKickState;
  // Stored only once the volley has started, so a refused one leaves the old angle alone.
  kick_fields::play_angle(p) = aim;
  return p->action_state;
}

bool start_kick_recovery_turn(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  if (is(m, {125, 137, 140, 141, 142, 151})) return false;
  if (m == 868 || m == 882) {
    const std::int32_t a = pct(p, 1, 0, 50);
    // Ability 50 asks for a speed of at least 868, plus a draw below 100.
    if (p->speed < match_random_below(2 * a) + 2 * a + 768) return false;
  } else {
    if (p->speed < 1024) return false;
    // Between 1024 and 2047 and without contact, one attempt in three goes through.
    if (p->speed < 2048 && match_random_below(3) > 0 && p->contact_flag == 0) return false;
  }
  std::uint16_t b = p->facing;
  if (is_ball_owner(p)) {
    const int ahead = st(4);
    b = toward(angle_to_point(p->x, p->z, pred_x(ahead), pred_z(ahead)), p->facing, 8192);
  }
  // Has to come before enter_state, while the state to go back to is still the current one.
  remember_return_state(p);
  enter_state(p, kActAirShot, kRecoveryTurn);
  const std::uint32_t c = gap(b, p->move_angle);
  if (c < 96) {
    const int mirror = clockwise_of(p->move_angle, p->facing) ? 1 : 0;
    // Below 48 he runs on with motion 126, from 48 to 95 he takes motion 128 mirrored to the
    // turning side, and from 96 motion 127 moves him opposite to b.
    start_motion(p, c < 48 ? 126 : 128, 0);
    if (c >= 48) set_mirror(p, mirror);
    reblend(p, 8);
    player_motion_step(p);
  } else {
    start_motion(p, 127, 0);
    reblend(p, 8);
    p->move_angle = static_cast<std::uint16_t>(b + 0x8000);
  }
  return true;
}

void player_state_34_update(MatchPlayer* p) {
  switch (p->sub_state) {
    case 0:
      // Falls through so that the run and jump already advance on the first update.
      p->sub_state = sub_code(AirShotStep::kRunAndJump);
      [[fallthrough]];
    case 1: run_and_jump(p); break;
    case 2: descend(p); break;
    case 3: land(p); break;
    case kRecoveryTurn: recovery_turn(p); break;
    default: break;
  }
}

void clamp_jump_speed(MatchPlayer* p) {
  p->vy = std::clamp(p->vy, -static_cast<float>(kJumpCap), static_cast<float>(kJumpCap));
}

void clamp_jump_speed_to_rate(MatchPlayer* p) {
  const float scale = g_motion_table.base_rate;
  // The range is lopsided: up to five times the base rate upward, but only twice downward.
  p->vy = std::clamp(p->vy, -5.0f * scale, 2.0f * scale);
}

bool chase_after_kick(MatchPlayer* p) {
  // A ball that has been shot or cleared is not chased.
  if (g_ball.state == kBallShot || g_ball.state == kBallCleared) return false;
  return start_ball_chase_when_free(p);
}

std::int32_t air_shot_loft(MatchPlayer* p, std::uint16_t d0) {
  const std::uint16_t m = motion_of(p);
  const std::int32_t G = goal_distance(p);
  const std::int32_t a = pct(p, 5, 7, 50);
  const bool q = p->contact_flag != 0;
  std::int32_t f;
  // Near the goal the loft turns downward: at 1024 with a zero draw it is -1024 / 128 - 4 = -12.
  // Further out it rises with distance, 7680 giving 10.
  if (G <= 2048) f = -(2048 - G) / (128 - match_random_below((99 - a) / 5)) - 4;
  else f = G / (768 - match_random_below(99 - a));
  f += match_random_below((99 - a) / 3) + match_random_below(8);
  const auto reach = reach_field(p);
  // Stretching beyond 32 lowers the shot: a reach of 62 takes off between 6 and 10.
  if (reach > 32) f -= (reach - 32) / (match_random_below(3) + 3);
  const float ch = g_bone_world_position.y;
  // Positive when the ball is above the contact point: a contact at -200 and a ball at -220 give
  // 20.
  auto t = static_cast<std::int32_t>(ch - pred_y(0));
  if (is(m, {119, 131, 146})) {
    // A ball below the contact point is lifted to it, so that it leaves from the foot.
    if (g_ball.m.y > ch) g_ball.m.y = ch;
    return std::min(std::max(f, 24), 48);
  }
  std::int32_t o;
  if (m == 125 || m == 150) {
    o = t > 0 ? std::max(f, 8) : match_random_below(16) - 24;
  } else if (t <= 0 && (t < -3 || (match_random_chance(skill(p)) && (!q || match_random_chance(skill(p) - 40))))) {
    if (t < -8 && (t < -24 || match_random_chance(skill(p) - 40))) {
      o = match_random_below(12) + f - 28;
      if (o > -16 && G < 2048 && !q && lane_is_clear(p, g_ball.m.direction, 32, 0x40000))
        o += G / 128 - match_random_below(8) - 16;
    } else if (t < -8 &&
               match_random_chance(skill(p) + 10 * static_cast<std::int32_t>((squad_player_of(*p).ability[5] >> 30) & 1u) -
                                   40)) {
      o = f - match_random_below(12);
    } else {
      o = match_random_below(8) + f + 4;
    }
  } else if (t < 20 || (t < 36 && match_random_chance(skill(p) - 80))) {
    if (t < 16 || match_random_chance(a)) {
      // t is overwritten on purpose of the steps below: 16 keeps the shot in the branch that uses
      // o, whereas the doubled value further down is at least 48 and leads to the fixed range of
      // 24 to 47.
      t = 16;
      o = f + t + match_random_below(t);
    } else if (t < 24) {
      o = f + t + match_random_below(2 * t);
    } else {
      t = 2 * t;
      o = f + t + match_random_below(t);
    }
  } else {
    o = match_random_below(32) + f + 15;
  }
  std::int32_t v;
  if (t < 24) {
    const std::int32_t w = t / 4 + o;
    // A ball slightly under the foot is kept down: t = -20 allows at most -10. Below -24 the
    // result is drawn afresh and o only selects the range.
    if (t >= -24) v = t < -8 ? std::min(w, t / 2) : w;
    else v = w >= -31 ? -match_random_below(16) - 32 : -match_random_below(16) - 16;
  } else {
    v = match_random_below(24) + 24;
  }
  if (std::abs(t) <= 8) {
    const float vs = g_ball.m.vertical_speed;
    if (gap(g_ball.m.direction, d0) <= 32 && std::fabs(vs) > 3008.0f) {
      // A ball met along its own path keeps part of its vertical motion, reversed in sign: falling
      // at 3760 gives about -10 to -16, and a rising ball gives a positive loft.
      v = static_cast<std::int32_t>(static_cast<float>(match_random_below(4) + 5) * vs * -0.000531915f);
    } else if (v > 16) {
      v = match_random_spread(8) + 16;
    } else if (v < -16) {
      v = match_random_spread(8) - 16;
    }
  }
  return std::min(v, 48);
}

bool air_kick_landing_reaction(MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  const MotionPlayer* mp = motion_player_of(*p);
  // The reaction is decided on one frame, just past the loop window, so the rolls are not repeated
  // on every update on the ground.
  if (!mp || !motion_at_frame(mp, motion_window_end(m) + 1)) return false;
  if (!(dist_sq_to_opposing_active(p) < kLandingOpponentSq || p->speed > 1023)) return false;
  const std::uint16_t facing =
      m == 120 ? static_cast<std::uint16_t>(p->facing + 0x4000 - (mirror_of(p) ? 0 : 0x8000)) : p->facing;
  std::uint32_t c = gap(facing, p->move_angle);
  std::int32_t e = pct(p, 1, 0, 50);
  // A fast run that never touched the ball lowers the chance by 50, which makes f more likely.
  if (plan_speed(p) > 4352 && !last_toucher(p)) e -= 50;
  bool q = p->contact_flag != 0;
  bool f = !match_random_chance(e);
  const std::int32_t a = pct(p, 1, 0, 50);
  bool high = c > 47;
  // Some motions end in a posture the measured angle does not describe, so they set c and the
  // choice of routine themselves.
  if (is(m, {120, 124, 125})) {
    c = 128;
    high = true;
  } else if (is(m, {135, 149, 150})) {
    c = 64;
    high = true;
  } else if (m == 142) {
    if (!q && match_random_chance(a)) return false;
    c = 64;
    high = true;
  } else if (is(m, {143, 146, 148})) {
    c = 64;
    f = true;
    high = true;
  } else if (m == 137) {
    // Motion 137 is handled as if there had been contact, while its measured angle still picks the
    // routine.
    q = true;
    f = false;
  } else if (m == 140 || m == 141) {
    if (!q && match_random_chance(a)) return false;
  } else if (m == 145 || m == 147) {
    high = false;
  }
  return high ? high_angle_landing(p, m, c, q, f) : low_angle_landing(p, m, q);
}

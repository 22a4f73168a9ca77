/*
 * Settles what happens when a player meets a loose ball. take_loose_ball tests height and reach,
 * fixes the contact angle, and gives a bad bounce or a challenge the first say; what remains goes
 * to foot_branch for low balls or to high_branch, which may hand on to touch_ball_on. Those three
 * choose a direction, a power and a loft, send the ball off, and then write the shared ball, play
 * and loose-ball records. Order matters throughout: a motion set early in a branch decides the
 * tests that follow it, and spin, timers and locks are written after the kick. Heights are
 * negative upward, and distances are mostly compared squared.
 */
#include "match/core/action_steps.h"
#include "match/core/loose_ball_take.h"

#include "match/core/action_codes.h"
#include "match/core/pitch.h"
#include "match/motion/motion_table.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "match/actions/shared/player_services.h"
#include "match/core/abilities.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/challenge.h"
#include "match/core/controlled_players.h"
#include "match/core/fouls.h"
#include "match/core/loose_ball.h"
#include "match/core/contact_local.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/offside.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "graphics/data/skeleton_post.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_services.h"
#include "match/keeper/keeper_contacts.h"
#include "match/core/team_data.h"

using namespace contact;

namespace {
// One 188th: a loft unit stands for 188 of vertical speed, so a vertical speed of 1880 is a loft
// of about 10.
constexpr float kVerticalToLoft = 0.005319149f;
// The three motions named below are in this list, so setting one of them makes is_trap_motion true
// for the rest of foot_branch.
constexpr std::uint16_t kTrapMotions[] = {454, 796, 799, 800, 802, 803, 804, 807, 808, 809, 810, 812, 813, 814, 815, 840};
constexpr std::uint16_t kStumbleMotion = 796;
constexpr std::uint16_t kSettleMotion = 799;
constexpr std::uint16_t kCushionMotion = 800;
// Touch ability A1 (bits 0..6 of the seventh ability word) and settling
// ability A2 (bits 0..6 of the third).
constexpr int kTouchAbilityWord = 6;
constexpr int kSettleAbilityWord = 2;
// After a clean trap the ball lies at least this far from the player.
constexpr std::int32_t kTrapClearance = 64;

// Cuts a sum back to 16 bits so that angles wrap round the circle: 0xC000 + 0x8000 gives 0x4000.
std::uint16_t u16(std::uint32_t v) { return static_cast<std::uint16_t>(v); }

bool motion_is(const MatchPlayer* p, std::initializer_list<std::uint16_t> ids) {
  const std::uint16_t m = motion_of(p);
  for (std::uint16_t id : ids)
    if (id == m) return true;
  return false;
}

// The callers mostly use it as 99 minus this value, so a higher ability narrows the random error
// in power, loft and direction.
std::int32_t touch_ability(const MatchPlayer* p) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), kTouchAbilityWord, 0), 40));
}

// Does nothing for a player without a motion player, so callers need no test of their own.
void set_motion_of(MatchPlayer* p, std::uint16_t id, std::uint8_t frame) {
  if (motion_player_of(*p)) set_motion(motion_player_of(*p), id, frame);
}

void set_mirror(MatchPlayer* p, std::uint8_t m) {
  if (motion_player_of(*p)) motion_player_of(*p)->mirror = m;
}

// A locked action keeps both its state and its sub state. The caller goes on regardless, so the
// ball is still played even when the player's state stays as it was.
void lock_aware_state(MatchPlayer* p, std::uint8_t state, std::uint16_t sub) {
  if (in_locked_action_state(p)) return;
  p->action_state = state;
  p->sub_state = sub;
}

// Moves the ball on the ground plane only, to distance d from the player; its height, speed and
// direction keep their values.
void put_ball_from(const MatchPlayer* p, std::uint16_t angle, std::int32_t d) {
  g_ball.m.x = p->x + static_cast<float>(dir_step_x(angle, d));
  g_ball.m.z = p->z + static_cast<float>(dir_step_z(angle, d));
}

// The opposing side's first active player, or null.
MatchPlayer* opposing_active(const MatchPlayer* p) {
  // The pair is indexed by side, so a player of side 0 reads entry 1. Callers must allow for null,
  // as the entry may hold no valid player id.
  const std::uint8_t o = g_active_player_pair[(p->side & 1) ^ 1].active;
  return is_player_id(o) ? &player_by_id(o) : nullptr;
}


// Plays a ball at foot height. Three outcomes are tried in order: a hurried control under
// pressure, a trap that keeps the ball close, and a first-time touch that plays it on.
void foot_branch(MatchPlayer* p, std::uint16_t ca) {
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  const std::uint16_t bd = b.m.direction;
  const float V = b.m.vertical_speed;
  const std::int32_t c = cap_of(p);
  // The player who touched the ball last may play it again here only while a trap motion runs;
  // otherwise he would touch his own ball afresh whenever the pass reached him.
  if (!is_trap_motion(p) && is_newest_toucher(p)) return;
  if (!is_newest_toucher(p)) record_ball_touch(p->id);
  offside_touch_hooks(p);
  // The ball already runs the way he faces and towards the side he meets it on. The touch has been
  // recorded above, but the ball keeps its path.
  if ((gap(p->facing, bd) <= 32 && gap(ca, bd) <= 32) || motion_of(p) == 478) return;

  MatchPlayer* o = opposing_active(p);
  // Under pressure: the opponent is closer than 512 (262144 is 512 squared), the player himself is
  // slow, and a fast ball arrives across or against his facing.
  if (o && p->dist_sq[player_slot(o->id)] < 262144u && p->speed < 4352 - c && b.m.speed > 10240 &&
      gap(p->facing, bd) >= 48) {
    const std::uint16_t m =
        (gap(p->facing, p->move_angle) <= 32 && p->speed > 2048) ? kStumbleMotion : kSettleMotion;
    set_motion_of(p, m, 10);
    reblend(p, 4);
    lock_aware_state(p, 14, m == kSettleMotion ? 16 : 8);
    std::int32_t P = p->speed * 14 / 10 + 2048 + ability_random_delay(p, static_cast<std::int32_t>(std::fabs(V))) +
                     ball_touch_power(p, ca) * 17 / 10;
    // Gives back part of the vertical speed with its sign turned. With k = 5 that is half of it: a
    // vertical speed of -3760 is 20 loft units, so L comes out at about 10.
    const std::int32_t k = match_random_below(5) + 5;
    std::int32_t L = static_cast<std::int32_t>(static_cast<float>(k) * V * -0.0005319149f);
    // Pace that power and loft have not absorbed becomes touch error. A ball at 12000 with P 6000,
    // L 10 and V -1880 leaves 6000, so 31 units of error are passed on.
    const std::int32_t x = static_cast<std::int32_t>(static_cast<float>(b.m.speed - P) - (static_cast<float>(L * 188) + V));
    if (x > 0) L += touch_error_amount(p, x / 188, 2);
    kick_ball(p, ca, P, L);
    play.ball_controller = p->id;
    post_reception_event(p, 1);
    b.retouch_lock = static_cast<std::uint8_t>(S(6));
    g_loose_ball.frames_since_touch = 0.0f;
    return;
  }

  // Halving puts neighbouring class bytes together: bytes 0 to 5 pass the first test, and 22 and
  // 23 pass the second.
  const std::uint8_t cls = motion_class_byte(motion_of(p)) / 2;
  if (cls <= 2 || cls == 11) {
    const std::uint16_t m =
        (p->speed > 3072 && gap(p->facing, p->move_angle) <= 32) ? kStumbleMotion : kSettleMotion;
    set_motion_of(p, m, 10);
    set_mirror(p, closer_contact_variant(p, m, 0, p->facing, 0));
    reblend(p, 8);
  } else if (!is_trap_motion(p) && p->speed < 1024) {
    set_mirror(p, closer_contact_variant(p, kSettleMotion, 0, p->facing, 0));
    set_motion_of(p, kSettleMotion, 10);
    reblend(p, 8);
  }
  // Read only now, because the lines above may just have put him into a trap motion.
  const bool trap = is_trap_motion(p);
  if (trap) {
    apply_turn_motion_step(p);
    p->wanted_angle = p->facing;
    // Called while action_state still holds what he was doing; the next line may overwrite it.
    remember_return_state(p);
    lock_aware_state(p, 14, motion_of(p) == kStumbleMotion ? 8 : 16);
    ball_caught(p);
    p->collision_class = 0;
  }

  // The play-on direction.
  std::uint16_t u;
  // With the opponent ahead and within 1024 (1048576 is 1024 squared), the ball goes away from
  // him, tempered by the player's own facing. Failing that, the pad direction counts if the ball
  // is straight ahead, and otherwise the contact angle shapes the choice.
  if (o && gap(p->facing, p->bearings[player_slot(o->id)]) <= 64 && p->dist_sq[player_slot(o->id)] <= 1048576u) {
    u = u16(turn_angle_toward(u16(p->bearings[player_slot(o->id)] + kHalfTurn), p->facing, 0x1800));
  } else if (gap(p->facing, ca) <= 24) {
    const std::uint16_t pd = pad_direction(p);
    u = gap(p->facing, pd) <= 80 ? u16(turn_angle_toward_scaled(pd, p->facing, 0xc00)) : p->facing;
  } else {
    u = u16(turn_angle_toward(p->facing, ca, 0x1000));
  }
  if (p->speed < 3840 - c) u = u16(turn_angle_toward(opposing_active_bearing(p, u, 1048576u), u, 0x20));
  u = steer_off_touchline(u, 0x1000);
  if (gap(p->facing, ca) > 24) u = u16(turn_angle_toward(u, ca, angle_distance(p->facing, ca) / 2));

  const std::int32_t r1 = touch_ability(p);
  if (trap) {
    std::int32_t P;
    switch (motion_of(p)) {
      case kStumbleMotion: {
        u = u16(turn_angle_toward(u, p->facing, 0xc00));
        std::int32_t base = p->speed / 2;
        // Two floors in turn. At speed 6000 with c = 0, the half speed of 3000 rises to 4352 and
        // then to 5400, so the ball does not leave him much slower than he runs.
        if (base < 4352 - c) base = 4352 - c;
        if (base < p->speed * 9 / 10) base = p->speed * 9 / 10;
        P = base + ball_touch_power(p, u);
        break;
      }
      case kSettleMotion:
        P = 2 * ball_touch_power(p, u) + 640;
        break;
      case kCushionMotion:
        P = 2 * ball_touch_power(p, u) + 3072;
        break;
      default: {
        // The draw widens as touch ability falls: its limit is 100 at ability 89 and 400 at
        // ability 59.
        const std::int32_t k = match_random_below((99 - r1) * 10);
        P = ability_random_delay(p, k + b.m.speed / 16 + p->speed) + ball_touch_power(p, u);
        break;
      }
    }
    P += ability_random_delay(p, static_cast<std::int32_t>(std::fabs(V) * 0.3404255f));
    if (P > 10496) P = 10496;
    std::int32_t L = 2;
    // A weaker touch lets the ball pop up sooner. At ability 99 the vertical speed must pass 32 *
    // 188 = 6016, at ability 59 only 27 * 188 = 5076.
    if (b.state != 6 && std::fabs(V) > static_cast<float>((32 - (99 - r1) / 8) * 188)) {
      const std::int32_t k = match_random_below((99 - r1) / 10) + 4;
      L = limited_turn_step(p, k * std::abs(static_cast<std::int32_t>(V * kVerticalToLoft)) / 10);
    }
    const std::int32_t div = r1 + 1280 + match_random_below(r1);
    L += b.m.speed / 704 + limited_turn_step(p, (b.m.speed - P) / div);
    if (L < 2) L = 2;
    // Loft above 32 is turned into power: L = 40 becomes 32 and adds 2048. This comes after the
    // cap of 10496, so the final power may exceed that cap, as it may with the next line's extra
    // 40 percent.
    if (L > 32) {
      P += (L - 32) * 256;
      L = 32;
    }
    if (g_loose_ball.frames_since_touch <= F(40) && b.m.speed > 14336) P = P * 14 / 10;
    kick_ball(p, u, P, L);
    play.ball_controller = p->id;
    set_ball_state(kBallTouched);
    b.m.spin = -3072 - match_random_below(1024);
    p->first_touch_timer = static_cast<std::uint8_t>(S(8));
    play.landing_point_x = kNoPoint;
    play.touch_run = 0;
    b.retouch_lock = static_cast<std::uint8_t>(S(5));
    b.contact_lock = static_cast<std::uint8_t>(S(3));
    g_loose_ball.frames_since_touch = 0.0f;
    const float dx = b.m.x - p->x, dz = b.m.z - p->z;
    if (static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz)) < kTrapClearance) put_ball_from(p, ca, kTrapClearance);
    return;
  }

  // A first-time touch.
  std::uint8_t p2 = play.touch_ids[1];
  // Falls back on the player himself when no valid earlier toucher is stored, because player_by_id
  // below needs a real id.
  if (!is_player_id(p2)) p2 = p->id;
  std::int32_t L;
  // For a ball below H(48) with less than 8 loft units of vertical speed (8 * 188 = 1504) a small
  // random loft is drawn; any other ball gets its vertical speed back with the sign turned.
  if (b.prediction.y[0] > height_limit(p, 48) && std::abs(static_cast<std::int32_t>(V)) < 1504)
    L = match_random_below(4) + 4;
  else
    L = static_cast<std::int32_t>(V * -kVerticalToLoft);
  std::int32_t x = 0;
  if (b.m.speed > 4096) {
    if (gap(u, bd) < 96) {
      x = match_random_below(4);
    } else {
      x = match_random_below(p->speed / 320) + match_random_spread(4);
      // Held between 2 and 16, then limited by the ball's pace: a ball at 8192 allows 8 at most.
      // As this branch needs more than 4096, that last limit is at least 4 and cannot undercut the
      // floor of 2.
      if (x < 2) x = 2;
      if (x > 16) x = 16;
      if (x > b.m.speed / 1024) x = b.m.speed / 1024;
    }
  }
  p->first_touch_timer = static_cast<std::uint8_t>(S(8));
  // The ball is too much for him: it is parried on, and the function ends before the possession
  // flags or the controller are written.
  if (ball_beats_player(p, p->speed)) {
    parry_ball(p, u, L + x, p->speed, g_loose_ball.last_contact_part);
    b.m.spin = -b.m.speed / 6;
    play.touch_run = 0;
    // Starts the count below zero, so tests such as the F(40) one above go on treating the touch
    // as recent for that much longer.
    g_loose_ball.frames_since_touch = static_cast<float>(-F(8));
    b.retouch_lock = static_cast<std::uint8_t>(S(5));
    return;
  }
  // Soon after another touch the power follows the square of his speed, which is gentler at low
  // pace. At speed 3072 it gives 1536 + 2048 = 3584, against 3379 + 1536 = 4915 later on.
  std::int32_t P = g_loose_ball.frames_since_touch > F(16) ? p->speed * 110 / 100 + 1536
                                                           : p->speed * p->speed / 6144 + 2048;
  if (P < 4352 - c) P = 4352 - c;
  P = adjust_kick_power(p, u, P);
  // Puts the earlier toucher back as the newest one, and the possession flags below follow that
  // player's team, not the team of the player touching the ball now.
  play.touch_ids[0] = p2;
  const MatchPlayer& prev = player_by_id(p2);
  play.out_of_possession[prev.team & 1] = 0;
  play.out_of_possession[(prev.team & 1) ^ 1] = 1;
  // Each unit of extra loft costs 94 of power: x = 4 takes off 376.
  P += x * -188 / 2;
  const std::int32_t gg = static_cast<std::int32_t>(gap(u, bd));
  if (gg >= 64) P += ability_random_delay(p, gg * (b.m.speed / 2) / 128);
  kick_ball(p, u, P, L + x);
  post_reception_event(p, 1);
  // He is named controller only if the ball leaves slowly enough for his pace; after a harder
  // touch this line leaves the field as it stands.
  if (P < p->pace_value + 2048) play.ball_controller = p->id;
  b.m.spin = -3072 - match_random_below(1024);
  play.camera_cue_frames = S(8);
  set_ball_state(kBallTouched);
  b.m.curl_side = ((u - p->facing) & 0xffff) <= 0x8000 ? 1 : 0;
  const std::int32_t k = match_random_below(static_cast<std::int32_t>(gap(p->facing, u)) / 4 + 64);
  const std::int32_t div = match_random_below(6) + 15;
  // A larger angle between facing and kick widens the draw k, which tends to lower the curl. With
  // k = 42 and div = 15 it is 150 * 10 / 15 = 100.
  b.m.curl = static_cast<std::uint16_t>(((192 - k) & 0xffff) * 10 / div);
  play.landing_point_x = kNoPoint;
  play.touch_run = 0;
  g_loose_ball.frames_since_touch = 0.0f;
  b.retouch_lock = static_cast<std::uint8_t>(S(4));
  b.contact_lock = 1;
  p->first_touch_timer = static_cast<std::uint8_t>(S(8));
  if (p->action_state == kActRunAtSpeed && motion_of(p) != 49) {
    // Passes on the current frame so that the change to motion 17 does not restart his stride.
    if (motion_player_of(*p)) change_motion_blended(motion_player_of(*p), 17, motion_player_of(*p)->frame);
    p->sub_state = sub_code(RunAtSpeedStep::kStartRun);
  }
}

// Plays a ball above foot height: knocked on at a run through touch_ball_on, or taken down with
// the chest motion. s is 1 for a plain contact within reach and 0 otherwise; only s = 1 makes him
// controller after a chest take and settles him into it.
void high_branch(MatchPlayer* p, std::uint16_t ca, int s) {
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  const std::uint16_t bd = b.m.direction;
  const float V = b.m.vertical_speed;
  const std::int32_t r1 = touch_ability(p);
  std::int32_t B = p->speed * 11 / 10 + ability_random_delay(p, (99 - r1) * 8) + 2048;
  if (player_at_top_speed(p)) B += 1024;
  const std::uint16_t w = pad_direction_or_facing(p);
  B += ball_touch_power(p, w);
  if (running_touch_allowed(p)) {
    touch_ball_on(p, ca, w, g_keeper_contact.contact_direction, B);
    // touch_ball_on does not write this count itself, so its caller sets it once the ball is away.
    g_loose_ball.frames_since_touch = static_cast<float>(F(2));
    return;
  }

  // The chest or thigh take.
  const bool in_front_of_own_goal =
      static_cast<float>(side_sign(p)) * p->x <= -13081.0f && std::abs(static_cast<std::int32_t>(p->z)) < 1056;
  // side_sign puts his own goal at negative x whichever side he is on. Close in front of it he
  // plays along attack_angle and pays no heed to the opponent's bearing.
  const std::uint16_t t = in_front_of_own_goal ? p->attack_angle : opponent_bearing_with_lead(p, w, 2359296u);
  std::uint16_t q = u16(turn_angle_toward(t, ca, 0x1000));
  // Facing the play, he aims the ball at a point 768 from himself along t, so it drops into his
  // path and not merely parallel to it.
  if (gap(p->facing, q) < 56) {
    const float px = p->x + static_cast<float>(dir_step_x(t, 768));
    const float pz = p->z + static_cast<float>(dir_step_z(t, 768));
    q = u16(turn_angle_toward(angle_to_point(b.m.x, b.m.z, px, pz), p->facing, 0x1800));
  } else {
    q = u16(turn_angle_toward(t, ca, 0x2000));
  }
  // Sending the ball straight back where it came from takes the least power, 1024; a gap of 64
  // from that line makes it 1152.
  std::int32_t v = static_cast<std::int32_t>(gap(u16(bd + kHalfTurn), q)) * 2 + 1024;
  if (gap(q, p->move_angle) <= 64) v += p->speed / 4;
  std::int32_t loft_part;
  // The two signs of vertical speed are damped differently. A V of 9024 gives 8 - 8 = 0, while a V
  // of -5640 gives about 6, and a V of zero gives -4.
  if (V > 0.0f) {
    loft_part = static_cast<std::int32_t>(V * 0.0008865248f - 8.0f);
    if (loft_part > 8) loft_part = 8;
  } else {
    loft_part = -static_cast<std::int32_t>(V * kVerticalToLoft * 0.3333333f + 4.0f);
  }
  set_mirror(p, closer_contact_variant(p, kChestTakeMotion, 0, p->facing, 0));
  set_motion_of(p, kChestTakeMotion, 10);
  reblend(p, 8);
  if (p->id == 1 || p->id == 12) update_controlled_players(p, 1);
  std::uint16_t k = u16(turn_angle_toward(turn_angle_toward(bd, q, 0x2000), p->facing, 0x2000));
  std::int32_t P = v + (b.m.speed / 6 < 1536 ? b.m.speed / 6 : 1536);
  if (gap(p->move_angle, k) <= 32) P += p->speed * 6 / 10;
  if (P > 5120) P = 5120;
  // At touch ability 69 this is a draw below 10, plus 6, plus loft_part, less 6. Better players
  // have a smaller draw and a smaller fixed part, so the ball rises less.
  std::int32_t L = match_random_below((99 - r1) / 3) + (99 - r1) / 5 + loft_part - 6;
  const std::int32_t x = static_cast<std::int32_t>(static_cast<float>(b.m.speed - P) - (static_cast<float>(L * 188) + V));
  if (x > 0) L += touch_error_amount(p, x / 188, 2);
  k = u16(k + match_random_spread((99 - r1) * 56));
  P = P * 105 / 100;
  // When the ball already runs his way it must leave at least a tenth faster than he does, or he
  // would overrun it. This follows the cap of 5120: at speed 6000 the power becomes 6600.
  if (angle_distance(p->facing, bd) <= 0x2000 && P < p->speed * 11 / 10) P = p->speed * 11 / 10;
  if (L < -48) L = -48;
  if (L > 32) L = 32;
  kick_ball(p, k, P, L);
  if (s == 1) {
    play.ball_controller = p->id;
    post_reception_event(p, 1);
    set_ball_state(kBallTouched);
  }
  b.m.spin = -3072 - match_random_below(1024);
  const std::int32_t predicted = b.prediction.speed[0];
  // Slowing the ball adds to the negative spin by a fifth of the pace lost: from 9096 down to 5096
  // takes off another 800.
  if (P > 4096 && P < predicted) b.m.spin += -(predicted - P) / 5;
  p->move_speed = p->speed;
  g_loose_ball.frames_since_touch = static_cast<float>(-F(8));
  play.camera_cue_frames = S(8);
  b.retouch_lock = static_cast<std::uint8_t>(S(6));
  remember_return_state(p);
  if (s == 1) {
    p->wanted_angle = k;
    const int len = motion_length(kChestTakeMotion) - 10;
    // Spreads the turn over the frames left, since the motion was started at frame 10: 0x2000 over
    // 32 frames is 256 a frame. A motion with no frames left gets a step of 0, which avoids
    // dividing by zero.
    p->turn_step = static_cast<std::uint16_t>(len > 0 ? angle_distance(p->facing, k) / static_cast<std::uint32_t>(len) : 0);
    p->busy_frames = static_cast<std::uint8_t>(F(8));
    p->collision_class = 0;
    lock_aware_state(p, 14, 19);
  } else {
    carry_ball_step(p, 0);
    if (p->collision_class == 4) {
      p->first_touch_timer = static_cast<std::uint8_t>(S(8));
    } else {
      turn_and_stop_motion(p, p->facing);
      target_predicted_position(p);
      const std::int32_t a2 = static_cast<std::int32_t>(
          rescale_percent(squad_ability(squad_player_of(*p), kSettleAbilityWord, 0), 50));
      p->busy_frames = static_cast<std::uint8_t>(F(18 - (99 - a2) / 10));
      lock_aware_state(p, 14, 64);
    }
  }
}
}  // namespace

bool is_trap_motion(const MatchPlayer* p) {
  const std::uint16_t m = motion_of(p);
  for (std::uint16_t id : kTrapMotions)
    if (id == m) return true;
  return false;
}

bool motion_in_contact_family(const MatchPlayer* p) {
  const std::uint8_t cls = motion_class_byte(motion_of(p));
  return cls >= 12 && cls <= 17;
}

// Chooses between the two branches in take_loose_ball. The motion outranks the height: a trap
// motion counts as low and the contact family as high wherever the ball is, and only then does the
// H(96) limit apply.
bool ball_at_foot_height(const MatchPlayer* p) {
  if (is_trap_motion(p)) return true;
  if (motion_in_contact_family(p)) return false;
  return !ball_above(height_limit(p, 96)) || motion_of(p) == 47;
}

// Whether he may knock the ball on without stopping. The last toucher may, except in ball states
// 11 and 13. Others pass by sheer speed, by a fair speed with the ball running their way, or from
// 2304 upward if they move where they face and no excluded motion is running.
bool running_touch_allowed(const MatchPlayer* p) {
  const std::uint16_t state = g_ball.state;
  if (state != 11 && state != 13 && is_newest_toucher(p)) return true;
  const std::int32_t c = cap_of(p);
  if (p->speed >= 5888 - c) return true;
  if (p->speed > 4352 - c && gap(p->facing, g_ball.m.direction) <= 64) return true;
  if (motion_is(p, {106, 109, 707, 868, 882}) || motion_in_contact_family(p) || p->speed < 2304) return false;
  return gap(p->facing, p->move_angle) <= 32;
}

// Returns true once a contact has been made, whatever came of it, and false if the ball is left
// for someone else. last_contact_part is cleared as soon as the height test is passed, so a later
// false still leaves it at 255 unless the contact check wrote it.
bool take_loose_ball(MatchPlayer* p, std::uint32_t reach_sq) {
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  // Too high.
  if (ball_above(height_limit(p, 464)) && !(motion_is(p, {868, 882}) && !ball_above(height_limit(p, 528))))
    return false;
  // The reach.
  std::uint32_t R = reach_sq & 0xffffu;
  // Squared reaches, where a later test overrides an earlier one: 176 for the listed motions, 128
  // or 112 above H(64) depending on the ball's pace, and just 72 above H(384).
  if (motion_in_contact_family(p) || motion_is(p, {47, 111, 868, 882})) R = 30976;
  else if (ball_above(height_limit(p, 64))) R = b.m.speed >= 24576 ? 16384 : 12544;
  if (ball_above(height_limit(p, 384))) R = 5184;

  // Widened to 64 bits before squaring, so a distant ball cannot overflow the sum.
  const std::int64_t dx = static_cast<std::int32_t>(b.m.x - p->x);
  const std::int64_t dz = static_cast<std::int32_t>(b.m.z - p->z);
  const std::int64_t d2 = dx * dx + dz * dz;
  g_loose_ball.last_contact_part = 255;
  int s = 1;
  if (d2 > static_cast<std::int64_t>(R)) {
    // Out of reach, only the controller, a near-ball player or someone within 288 (82944 is 288
    // squared) gets the body contact check, and a success there counts as s = 0.
    if (play.ball_controller != p->id && !is_near_ball_player(p) && d2 > 82944) return false;
    if (!ball_contact_check(p, 24, p->facing, 0, 0, 0xfe, 1)) return false;
    s = 0;
  } else {
    // Being within reach is not enough for a raised ball, for collision classes 4 and 5 beyond 52,
    // or for these motions: a body part must really meet the ball.
    if (ball_above(-64.0f) || ((p->collision_class == 4 || p->collision_class == 5) && d2 > 2704) ||
        motion_is(p, {38, 50, 52, 809})) {
      if (!ball_contact_check(p, 24, p->facing, 0, 0, 0xfe, 1)) return false;
      s = 0;
    }
    if (motion_is(p, {17, 111, 554, 692})) s = 0;
  }

  // From here on the contact stands, and every path returns true.
  update_controlled_players(p, 8);
  play.landing_point_x = kNoPoint;
  play.focus_point_x = kNoPoint;

  // The contact angle.
  const std::uint16_t a1 = angle_to_point(p->x, p->z, b.m.x, b.m.z);
  // The bearing of the ball's previous position, which is the side it came from. It replaces a1
  // where the ball has run past him or lies almost on top of him, when the current bearing says
  // little.
  const std::uint16_t a2 = angle_to_point(p->x, p->z, b.prev_x, b.prev_z);
  // e is compared with 56 below to decide whether the ball bounces off him. Setting it to 48 lets
  // the contact through as if it were in front.
  std::uint32_t e = gap(p->facing, a1);
  std::uint16_t ca = a1;
  if (motion_is(p, {104, 107})) {
    if (e <= 96) e = 48;
  } else if (motion_is(p, {898, 899, 900})) {
  } else if (is_newest_toucher(p) && e >= 48 && e <= 80) {
    e = 48;
  } else if (b.m.y > height_limit(p, 48) && d2 < 576 && e >= 48) {
    ca = a2;
    e = 48;
  }

  // Met from behind, or facing away.
  const float time_scale = g_sim_rate.motion_rate > 0.0f ? g_sim_rate.motion_rate : 1.0f;
  // The limit falls as the motion rate rises: 28672 at rate 1, 14336 at rate 2. A rate of zero is
  // replaced by 1 above to keep the division valid.
  const bool fast_from_behind =
      d2 > 1024 && static_cast<float>(b.m.speed) > 28672.0f / time_scale && gap(ca, a2) >= 96;
  const bool close_from_behind = gap(p->facing, b.m.direction) >= 96 && d2 < 1024;
  if (fast_from_behind || close_from_behind) {
    ca = a2;
  } else if (e > 56 && gap(p->facing, ca) > 48) {
    if (b.m.flight_state != kBallPlaced && ball_above(kBallOnGroundHeight) && s == 1 &&
        !ball_above(height_limit(p, 400)))
      put_ball_from(p, ca, 76);
    deflect_off_player(p, ca);
    check_handball(p);
    offside_touch_hooks(p);
    return true;
  }

  // Meeting the ball.
  if (s == 1) {
    std::int32_t d = static_cast<std::int32_t>(std::sqrt(static_cast<double>(d2)));
    // A ball at distance 10 is moved out to 40 and one at 120 is drawn in to 76, so the play
    // starts from a believable distance at the contact angle.
    if (d < 40) d = 40;
    if (d > 76) d = 76;
    put_ball_from(p, ca, d);
  }
  b.hold_frames = 0;
  if (play.camera_ball_cue) {
    play.camera_cue_frames = F(6);
    play.camera_ball_cue = 0;
  }
  if (ball_hits_player(p, ca, 1, b.state)) {
    check_handball(p);
    offside_touch_hooks(p);
    return true;
  }
  check_handball(p);
  if (challenge_for_ball_checked(p, 1)) return true;
  // Possession passes to his team only here; a ball that bounced off him or ended in a challenge
  // has already returned.
  play.out_of_possession[p->team & 1] = 0;
  play.out_of_possession[(p->team & 1) ^ 1] = 1;
  if (p->pad_control == 0) p->pad_bits = rotate_pad_bits_for_view(p->pad_bits);
  if (ball_at_foot_height(p)) foot_branch(p, ca);
  else high_branch(p, ca, s);
  return true;
}

// Knocks the ball on at a run. The first matching case picks direction and power: engaged and
// slow, about to lose it over a line, already the last toucher, or a fresh touch. Loft and spin
// are then worked out in common.
void touch_ball_on(MatchPlayer* p, std::uint16_t ca, std::uint16_t w, std::uint16_t cd, std::int32_t P) {
  (void)ca;
  MatchBall& b = g_ball;
  BallPlayState& play = g_ball_play;
  const std::int32_t c = cap_of(p);
  const std::uint16_t bd = b.m.direction;
  const bool newest = is_newest_toucher(p);
  const bool engaged = player_is_engaged(p);
  std::uint16_t k;
  if (engaged && p->speed < 1024 && (motion_is(p, {0, 1}) || p->speed <= 2048)) {
    k = cd;
    P = p->speed * 105 / 100 + 512;
    if (P < 4096) P = 4096;
  } else {
    // Looks ahead along the prediction, held to its last entry, and then 1024 further along the
    // ball's path. If that point is off the pitch and he wants to turn, the ball is cut back along
    // cd.
    const int at = S(10) < kPredictionFrames ? S(10) : kPredictionFrames - 1;
    const float qx = b.prediction.x[at] + static_cast<float>(dir_step_x(bd, 1024));
    const float qz = b.prediction.z[at] + static_cast<float>(dir_step_z(bd, 1024));
    if (gap(p->facing, w) >= 32 && (std::fabs(qx) > kGoalLineX || std::fabs(qz) > kTouchLineZ)) {
      k = cd;
      if (!engaged) {
        p->busy_frames = static_cast<std::uint8_t>(S(4));
        p->collision_class = 0;
        clear_player_ball_view(p);
        p->action_state = kActRunToBall;
        p->sub_state = sub_code(RunToBallStep::kClose);
      }
      set_mirror(p, ((cd - p->facing) & 0xffff) <= 0x8000 ? 1 : 0);
      if (motion_player_of(*p)) change_motion_blended(motion_player_of(*p), 554, motion_frame(p));
      p->second_touch_timer = static_cast<std::uint8_t>(S(4));
      if (P < 6400 - c) P = 6400 - c;
    } else if (newest) {
      k = u16(turn_angle_toward(w, p->facing, 0x400));
      if (b.state == 13) P += 768;
      if (p->action_state == kActRunAtSpeed && p->sub_state != sub_code(RunAtSpeedStep::kRun)) {
        if (motion_player_of(*p)) change_motion_blended(motion_player_of(*p), 17, motion_frame(p));
        p->sub_state = sub_code(RunAtSpeedStep::kStartRun);
      }
      if (motion_of(p) == 18) {
        // Aims at a point 512 in front of him, so a ball lying to one side comes back across his
        // path.
        const float px = p->x + static_cast<float>(dir_step_x(p->facing, 512));
        const float pz = p->z + static_cast<float>(dir_step_z(p->facing, 512));
        k = angle_to_point(b.m.x, b.m.z, px, pz);
        P = p->speed * 105 / 100;
      }
      if (play.touch_run < 2) play.touch_run += 1;
    } else {
      const std::int32_t r1 = touch_ability(p);
      // At ability 61 and speed 5000 this is 6000, a draw below 304, and 550 * 4 = 2200. Weaker
      // players push the ball further ahead.
      P = p->speed * 12 / 10 + match_random_below((99 - r1) * 8) + (611 - r1) * 4;
      MatchPlayer* o = opposing_active(p);
      std::uint16_t away = w;
      if (o && gap(p->facing, p->bearings[player_slot(o->id)]) <= 64 && p->dist_sq[player_slot(o->id)] <= 4194304u)
        away = u16(p->bearings[player_slot(o->id)] + kHalfTurn);
      k = u16(turn_angle_toward(away, p->facing, 0x1800));
      if (gap(p->facing, cd) > 32) k = u16(turn_angle_toward(k, cd, 0x1000));
      if (P < 7424 - c) P = 7424 - c;
    }
  }
  if (gap(p->facing, p->ball_angle) >= 56) k = u16(turn_angle_toward(k, cd, 0x1800));

  const float V = b.m.vertical_speed;
  std::int32_t L;
  if (V > 0.0f) {
    if (ball_above(height_limit(p, 384)) && !newest) {
      const std::int32_t r = match_random_below(8);
      L = static_cast<std::int32_t>(V * -kVerticalToLoft - static_cast<float>(r));
    } else {
      // The loft goes more negative the higher the ball is: at y = -320 it is -10.
      L = -(std::abs(static_cast<std::int32_t>(b.m.y)) / 32);
    }
  } else {
    L = -static_cast<std::int32_t>(V * kVerticalToLoft + 8.0f);
  }
  // Leaves its result in g_bone_world_position, which is copied at once, before another call can
  // replace it.
  motion_contact_point(p, motion_of(p), static_cast<int>(motion_frame(p)), p->facing,
                       motion_player_of(*p) ? motion_player_of(*p)->mirror : 0);
  const float body[3] = {g_bone_world_position.x, g_bone_world_position.y, g_bone_world_position.z};
  play.hand_point[0] = body[0];
  play.hand_point[1] = body[1];
  play.hand_point[2] = body[2];
  if (b.m.y < body[1] - 40.0f) {
    // The ball is more than 40 above the contact point. L must be worked out before P is replaced:
    // with P 8000 and the ball at 3000 it is 2952 / 188 / 2 + 4 = 11, and P then drops to 5048.
    L = (P - b.m.speed - 2048) / 188 / 2 + 4;
    P = b.m.speed + 2048;
  }
  b.m.spin = P / 4;
  b.m.curl = 0;
  launch_ball(p, k, P < 0 ? -P : P, L, 1);
  play.ball_controller = p->id;
  post_reception_event(p, 1);
  play.camera_cue_frames = S(8);
  if (newest) {
    b.m.spin = (-3072 - match_random_below(1024)) / 2;
  } else {
    b.m.spin = -5120 - match_random_below(2048);
    set_ball_state(kBallTouched);
  }
  // The lock is set only when the ball goes the way he moves; after a sharper change of direction
  // he may touch it again at once.
  b.retouch_lock = gap(k, p->move_angle) <= 32 ? static_cast<std::uint8_t>(S(4)) : 0;
}

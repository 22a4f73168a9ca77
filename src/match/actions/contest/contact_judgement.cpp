/*
 * Turns a contact between two opponents into foul points and, when points stand, into a called
 * foul. judge_body_contact drops the cases that are no foul, takes geometry from contact_measures
 * and the kind of test from challenge_test_of, lets challenge_hit_player settle whether the man
 * was hit, then computes, scales and raises the points in its report. resolve_contest and
 * record_foul_and_card adjust those points again and write the restart spot, the foul and the
 * card. Both halves read the shared ball, touch history and match state, so they must run while
 * those still describe the contact.
 */
#include "match/actions/contest/contact_judgement.h"

#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/actions/shared/action_local.h"
#include "match/ai/tactics/match_officials.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/fouls.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_setup.h"
#include "match/core/mode5_queries.h"
#include "match/core/offside.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_services.h"

using namespace action_local;

namespace {

constexpr std::uint32_t kQuarterTurn = 0x4000;


bool is_newest(const MatchPlayer* p) { return g_ball_play.touch_ids[0] == p->id; }
bool is_second(const MatchPlayer* p) { return g_ball_play.touch_ids[1] == p->id; }
// Age in frames of touch i of the touch history (each entry holds the frames
// between it and the touch before it).
std::int32_t touch_age(int i) {
  // The entries are gaps, so an age is their running sum: with gaps of 5 and 12 frames, touch 0 is
  // 5 frames old and touch 1 is 17.
  std::int32_t a = 0;
  for (int k = 0; k <= i; ++k) a += g_ball_play.touch_frames[k];
  return a;
}
// The ball's state k changes back (1 the state before the present one).
std::uint16_t older_ball_state(int k) { return g_ball.state_history[k - 1]; }


float ball_x() { return g_ball.m.x; }
float ball_z() { return g_ball.m.z; }

// Multiplying an x by this sign lets one comparison serve both directions of play.
std::int32_t side_sign(const MatchPlayer* p) { return (p->side & 1) ? -1 : 1; }

// Within 0x3000 of the ball (angle units) as seen along his facing.
bool faces_ball(const MatchPlayer* p) {
  return angle_distance(p->facing, angle_to_point(p->x, p->z, ball_x(), ball_z())) < 0x3000;
}

// The box is named by the sign of its end, and a side defends the end opposite to its own sign: -1
// for even sides, 1 for odd ones.
bool in_own_box_of(const MatchPlayer* owner, float x, float z) {
  return penalty_box_side_of_point(x, z) == -side_sign(owner);
}

std::int32_t trunc_f(float v) { return static_cast<std::int32_t>(v); }

}  // namespace

int drill_or_shootout_mode() {
  const std::uint32_t m = g_match_settings.play_mode;
  return (m == kPlayModeSpecial || m == kPlayModeDrills) ? 1 : 0;
}

// Draws from -35 to 35 refuse; beyond that a positive draw serves the odd team and a negative one
// the even team. The option is tested first, so no draw is made while it is off.
bool referee_lean_allows(const MatchPlayer* p) {
  if (g_referee_bias.option == 0) return false;
  const std::int32_t n = referee_bias_draw();
  if (n > 35) return (p->team & 1) == 1 && p->id != team_first_id(p->id);
  if (n < -35) return (p->team & 1) == 0 && p->id != team_first_id(p->id);
  return false;
}

// Anything that puts the ball at stake returns 0 first: a challenger who is his side's active
// player within 5120 units of it, or a player who owns it, has just played it, or is his side's
// active player within 512 units. Only then does the challenger's action state decide, and a state
// outside both lists is not incidental. Distances are compared squared, so both limits are squared
// too.
int contact_is_incidental(const MatchPlayer* c, const MatchPlayer* v) {
  if (active_player_of_side(c->side & 1) == c->id && c->ball_dist_sq < 5120u * 5120u) return 0;
  if (is_ball_owner(v)) return 0;
  const std::uint16_t bs = g_ball.state;
  if (bs == 0 || (one_of(bs, {1, 2, 3, 4, 5, 8, 11}) && touch_age(0) < fps() / 2))
    if (is_newest(v)) return 0;
  if (active_player_of_side(v->side & 1) == v->id && v->ball_dist_sq < 512u * 512u) return 0;
  const std::uint8_t s = c->action_state;
  if (one_of(s, {1, 3, 7, 22, 23, 24, 26, 27, 69, 253, 255})) return 1;
  return (one_of(s, {10, 36, 37, 38, 39, 40, 42, 65}) && c->sub_state == 1) ? 1 : 0;
}

// Weighs three distances to the point (px, pz): from the challenger, the player and the contact
// point K. The early exits either accept the hit or hand over to final_test, which accepts it only
// for two players facing nearly the same way.
int challenge_hit_player(const MatchPlayer* c, const MatchPlayer* v, int flag) {
  // K: where the challenge met him; his recorded contact point when it was
  // this challenger's, else the last bone position asked for.
  float kx = g_bone_world_position.x, kz = g_bone_world_position.z;
  if (v->action_param_a == 0x7fffffff && v->receiver == c->id) {
    kx = static_cast<float>(v->action_param_c);
    kz = static_cast<float>(v->action_flags);
  }
  const float px = pred_x(0), pz = pred_z(0);
  // Steps of 22.5 degrees between the two facings: 0 when they face alike, 8 when they are face to
  // face.
  const std::uint32_t q = angle_distance(v->facing, c->facing) >> 12;
  const std::int64_t r = q == 0 ? 2 : 2 * q + 82;
  const std::uint32_t g1 = angle_distance(angle_to_point(c->x, c->z, ball_x(), ball_z()), v->facing);
  const std::int64_t dCP = dist_sq_int(c->x, c->z, px, pz);
  const std::int64_t dVP = dist_sq_int(v->x, v->z, px, pz);
  const std::int64_t dKP = dist_sq_int(kx, kz, px, pz);
  const std::int64_t dVK = dist_sq_int(v->x, v->z, kx, kz);
  const std::int32_t recent = fps() / 10;
  auto final_test = [&]() -> int {
    // Beyond step 1 this cannot hold, so the exits below that are taken with a larger q amount to
    // "not hit". The 4096 is a difference of squared distances, not a length.
    const bool close_front = q == 0 || (q == 1 && dCP - dVP >= 0 && dCP - dVP < 4096);
    return (close_front && dVP < dKP) ? 1 : 0;
  };
  // The ball lies, seen from the challenger, within about 30 degrees of the way the player faces,
  // which settles it without looking at touches.
  if (g1 < 0x1500) return 1;
  const bool at_ball = is_newest(v) || (is_second(v) && touch_age(0) < recent) ||
                       dist_sq_int(v->x, v->z, ball_x(), ball_z()) < 4096u ||
                       (flag == 0 && !is_newest(c) && !is_newest(v) && g1 < 0x6000);
  if (!at_ball) return final_test();
  // Here q is 7 or 8, so r is 96 or 98: a contact point closer than that to (px, pz) on a head-on
  // challenge counts as no hit.
  if (q > 6 && dKP < r * r) return final_test();
  if (is_newest(c) && one_of(g_ball.state, {10, 11, 15})) return final_test();
  // Ages add up, so this asks that the last three touches all fall within a tenth of a second, 6
  // frames at 60 fps.
  if (is_second(c) && touch_age(2) < recent) return final_test();
  if (one_of(older_ball_state(2), {10, 11, 15}) && is_second(c) && touch_age(1) < recent) return final_test();
  const std::uint32_t cv = angle_distance(c->facing, v->facing);
  const std::uint16_t vk = angle_to_point(v->x, v->z, kx, kz);
  // Roughly side-on, 45 to 112 degrees between the facings. That puts q at 2 or more, so
  // final_test returns 0 here.
  if (cv > 0x2000 && cv < 0x5000 && angle_distance(vk, v->facing) < 0x5000 && angle_distance(vk, c->facing) < 0x5000 &&
      dVP < dVK + 64)
    return final_test();
  return 1;
}

ContactMeasures contact_measures(const MatchPlayer* c, const MatchPlayer* v) {
  ContactMeasures m;
  const std::int32_t sV = side_sign(v);
  // Adding 8 before the shift rounds to the nearest sixteen: a gap of 7 gives sector 0, 8 gives 1,
  // 64 gives 4 and 128 gives 8. The angle runs from challenger to player, so a chase from straight
  // behind gives 0.
  m.sector = static_cast<std::int32_t>((angle_gap(v->facing, angle_to_point(c->x, c->z, v->x, v->z)) + 8) >> 4);
  const TeamLines lines = team_lines_of_side(c->side & 1);
  // The sign turns both x values toward the player's attack, and the 256 lets him count while
  // still just short of the line. With sign -1, a line at -3000 and the player at -2800, 2800 >
  // 2744 holds.
  m.last_man = static_cast<float>(sV) * v->x > static_cast<float>(sV) * lines.offside_line_x - 256.0f &&
               angle_distance(v->facing, v->goal_angle) < 0x2000 && angle_distance(c->facing, v->facing) < 0x2000 &&
               std::fabs(v->z) < kBoxHalfWidth;
  // A last man already faces within 0x2000 of the goal, so last_man implies forward; step 13
  // relies on that by testing last_man inside forward.
  m.forward = (m.last_man || side_press_flag(c->side & 1)) &&
              (angle_distance(v->facing, v->attack_angle) < 0x2000 ||
               angle_distance(v->facing, v->goal_angle) < kQuarterTurn);
  // Nearer his own goal than his side's line player, measured from where
  // that player stands (the line record may hold the line of the targets).
  m.deep = behind_line_player(c) == 1 && c->z < kBoxHalfWidth;
  m.capped = drill_or_shootout_mode() != 0;
  return m;
}

// Action states are matched before motions, and the order matters: motion 774 counts as a hit test
// up to frame 21 in states 12, 15 and 67, but up to frame 37 in states that reach the motion tests
// at the end.
ChallengeTest challenge_test_of(const MatchPlayer* c, const MatchPlayer* v) {
  const std::uint16_t cm = motion_of(c);
  const float cf = motion_frame_of(c);
  const std::uint8_t cs = c->action_state;
  auto airborne = [&] {
    const bool late = (cm == 728 && cf > 32.0f) || (cm == 734 && cf > 36.0f);
    return late ? ChallengeTest::kAirborneLate : ChallengeTest::kAirborneHitA;
  };
  if (one_of(cs, {12, 15, 67}))
    return cm == 774 && cf > 7.0f && cf < 21.0f ? ChallengeTest::kHitA : ChallengeTest::kBallTest;
  if (one_of(cs, {13, 55, 68})) return airborne();
  if (cs == 138) {
    // State 138 is judged only if the player was the newest toucher, or is his side's active
    // player while a set-piece kick by his own side is in progress. The id is checked before
    // player_by_id looks it up.
    const std::uint8_t t0 = g_ball_play.touch_ids[0];
    if (is_newest(v) || (active_player_of_side(v->side & 1) == v->id && is_player_id(t0) &&
                         (player_by_id(t0).side & 1) == (v->side & 1) && g_ball.state == kBallSetPieceKick))
      return airborne();
    return ChallengeTest::kNoContest;
  }
  if (cm == 773) return cf > 5.0f && cf < 24.0f ? ChallengeTest::kBallTest : ChallengeTest::kNoTest;
  if (cm == 774) return cf > 7.0f && cf < 37.0f ? ChallengeTest::kHitA : ChallengeTest::kNoTest;
  return ChallengeTest::kBody;
}

ContactReport judge_body_contact(MatchPlayer* c, MatchPlayer* v, int k) {
  ContactReport rep;
  auto no_contest = [&] {
    rep.report = rep.report_copy = 0;
    return rep;
  };
  // 1. No contest.
  if (get_game_state(1) != kSituationOpenPlay || foul_under_watch() || (c->side & 1) == (v->side & 1) ||
      c->id == 0 || v->id == 0 || (mode5_active() && !mode5_rule_a()))
    return no_contest();
  // 2. No foul for the player who has or just played the ball.
  const std::uint16_t bs = g_ball.state;
  // From here a plain return of rep means a contest without a foul, since report starts at 1;
  // no_contest sets it to 0 instead.
  if (bs == 4 || is_ball_owner(c)) return rep;
  if (is_newest(c) && ball_free_frames() < static_cast<float>(fps() / 2) && one_of(bs, {1, 2, 3, 4, 5, 8})) return rep;
  if (g_ball.state_log_toucher[1] == c->id && is_second(c) && touch_age(1) < fps() / 6 &&
      one_of(older_ball_state(1), {10, 11, 14, 15}) && bs == 11)
    return rep;
  // A challenger who is himself reacting or falling is not blamed, unless the man he ran into owns
  // the ball.
  if ((c->action_state == kActContactReaction || c->action_state == kActContactFall) && !is_ball_owner(v)) return rep;
  // 3. No contest for a brush away from the ball.
  if (contact_is_incidental(c, v) || (is_newest(v) && bs == 2)) return no_contest();
  // 4. A player already reeling from a hit is not fouled again.
  const std::uint16_t vm = motion_of(v);
  if (v->action_state == kActContactReaction && one_of(vm, {44, 377, 390, 560})) return rep;
  // 5. Measures.
  const ContactMeasures at = contact_measures(c, v);
  const std::int32_t s = at.sector;
  const bool forward = at.forward, last_man = at.last_man, deep = at.deep, capped = at.capped;
  // 6. The kind of challenge.
  bool air = false, body = false, hitA = false, hitB = false, half = false;
  const std::uint16_t cm = motion_of(c);
  const std::uint8_t cs = c->action_state;
  auto hit_test_a = [&] {
    if (challenge_hit_player(c, v, 0)) {
      hitA = true;
      rep.hit_flag = 1;
      rep.clean_flag = 0;
      // Only the foul points are halved later; the report keeps the full raw value.
      half = c->action_param_e == 0;
    }
  };
  switch (challenge_test_of(c, v)) {
    case ChallengeTest::kNoContest:
      return no_contest();
    case ChallengeTest::kHitA:
      hit_test_a();
      break;
    case ChallengeTest::kAirborneHitA:
      air = true;
      hit_test_a();
      break;
    case ChallengeTest::kAirborneLate:
      air = true;
      break;
    case ChallengeTest::kBallTest: {
      body = true;
      const std::uint32_t dC = dist_sq_int(c->x, c->z, ball_x(), ball_z());
      const std::uint32_t dV = dist_sq_int(v->x, v->z, ball_x(), ball_z());
      // Both run at the ball the same way and the challenger is nearer. That skips hit test B, but
      // body stays set, so the contact is still weighed as plain body contact.
      const bool clean_at_ball = angle_distance(c->facing, v->facing) < 0x3000 && dC < dV && faces_ball(c) &&
                                 faces_ball(v) && (is_ball_owner(v) || dC < 320u * 320u);
      if (!clean_at_ball && challenge_hit_player(c, v, 1)) hitB = true;
      break;
    }
    case ChallengeTest::kBody:
      body = true;
      break;
    case ChallengeTest::kNoTest:
      break;
  }
  // 7.-8. Upright, style and the obstruction rule.
  const bool upright = v->action_state != kActContactFall && !(v->action_state == kActGaugeKick && forward);
  const bool style = one_of(cm, {725, 726, 729, 730, 733, 734, 735});
  const bool special = v->action_state == kActContactReaction && one_of(vm, {389, 392, 919, 920, 925});
  if (!special) {
    const std::uint8_t t0 = g_ball_play.touch_ids[0];
    const std::uint32_t vc = dist_sq_int(v->x, v->z, c->x, c->z);
    const std::uint32_t vb = dist_sq_int(v->x, v->z, ball_x(), ball_z());
    // The challenger stands or moves slowly in the path of a faster player who has no ball near
    // him but whose side touched it last. The referee roll comes last, so a random number is used
    // up only when the rest holds. With rolls of 0 to 98, a trait of 99 always calls it.
    if (!in_own_box_of(c, v->x, v->z) && !is_ball_owner(v) && is_player_id(t0) &&
        (player_by_id(t0).side & 1) == (v->side & 1) && bs != 11 && cs == 1 && !hitA && !hitB && body && vc < vb &&
        s >= 6 && angle_distance(c->facing, angle_to_point(c->x, c->z, v->x, v->z)) < kQuarterTurn &&
        v->ball_dist_sq > 384u * 384u && v->speed > 0x1000 && c->speed <= 0x1000 &&
        match_random_below(99) < referee_trait(8)) {
      rep.foul_kind = kFoulObstruction;
      rep.foul_points = 1;
      rep.report = rep.report_copy = 2;
      return rep;
    }
  }
  // 9.-10. Points and the referee's scaling.
  const float fb = in_own_box_of(c, v->x, v->z) ? 0.2f : 0.5f;
  const float t0 = referee_trait(0), t1 = referee_trait(1), t3 = referee_trait(3), t4 = referee_trait(4),
              t5 = referee_trait(5);
  float w = 0.0f;
  std::int32_t p = 0;
  bool scale = true;
  if (hitA) {
    const float f1 = style ? (s > 6 ? 2.0f : 1.5f) : 1.0f;
    // A player brought down by a kind 1 contact counts in full; otherwise the weight is 0.2 in the
    // challenger's own box and 0.5 elsewhere.
    const float f2 = (k != 0 && !upright) ? 1.0f : fb;
    const float f3 = c->speed < 4608 ? 0.8f : 1.0f;
    const float f4 = c->action_param_f == v->id ? 1.0f : 0.7f;
    // From straight behind, outside the box, with the other factors at 1, this is 1.0 * 0.5 * 50 =
    // 25; half then makes it 12.
    p = trunc_f((10.0f - 0.8f * static_cast<float>(s)) * 0.1f * f4 * f3 * f2 * f1 * 50.0f);
    rep.report = rep.report_copy = static_cast<std::uint16_t>(p);
    if (half) p /= 2;
    w = (t0 + t1) * 0.5f;
  } else if (hitB) {
    const float f2 = (k != 0 && !upright) ? 1.0f : fb;
    p = trunc_f(static_cast<float>(10 - s) * 0.1f * f2 * 33.333332f);
    rep.report = rep.report_copy = static_cast<std::uint16_t>(p);
    w = (t3 + t4 + t5) * 0.33333334f;
  } else if (!special) {
    const float m = s > 5 ? 2.0f : static_cast<float>(7 - s);
    const float f2 = (k != 0 && upright) ? fb : 1.0f;
    const float f5 = (body && c->speed > 0x1200) ? 1.0f : 0.0f;
    const float f6 = body ? 1.0f : 5.0f;
    // Without body, or at speed 0x1200 or less, f5 makes this 0, so a late airborne challenge or
    // one with no test earns nothing. A fast contact from behind at full weight gives 7 * 0.1 *
    // 7.5 = 5.25, cut to 5.
    p = trunc_f(m * 0.1f * f6 * f5 * f2 * 7.5f);
    rep.report = rep.report_copy = static_cast<std::uint16_t>(p);
    w = (t0 + t1 + t3 + t4 + t5) * 0.2f;
  } else {
    // p is still 0 here, so such a contact carries no points.
    scale = false;
  }
  if (scale) {
    const float pf = static_cast<float>(p);
    // The traits move the points by up to about 30 percent either way: 25 points become 17 at w =
    // 0 and 32 at w = 99.
    const float scaled = pf + pf * (w * 0.020202f - 1.0f) * 0.3f;
    p = scaled < 1.0f ? 0 : trunc_f(scaled);
  }
  rep.foul_points = static_cast<std::uint16_t>(p);
  // 11. A slow challenger in plain body contact.
  if (c->speed < 0xa00 && body && !hitB) {
    rep.foul_points = 0;
    rep.report = rep.report_copy = 1;
  } else if (!hitA && !hitB && s >= 7 && angle_distance(c->facing, v->facing) < 0x2aaa &&
             angle_distance(c->move_angle, v->move_angle) < 0x2aaa && v->speed - c->speed < 0x500) {
    // 12. Running side by side the same way.
    rep.foul_points = 0;
    rep.report = rep.report_copy = 1;
  } else {
    // 13. The situation raises the points.
    if (rep.foul_points == 0 && hitA) {
      // A tackle that got the man keeps at least one point even when scaling cut it to nothing.
      rep.foul_points = 1;
      rep.report = rep.report_copy = 2;
    } else if (rep.foul_points > 0) {
      p = rep.foul_points;
      if (forward) {
        // Each factor is cut to a whole number before the next applies. A last-man hit of 10
        // points at s = 1 goes 17, 35, then 52 if deep and 156 if airborne. The report is not
        // raised along with them.
        p = trunc_f(static_cast<float>(p) * 1.75f);
        if (last_man) {
          if (s < 2 && hitA) p = trunc_f(static_cast<float>(p) * 2.1f);
          else if (s < 4 && k != 0 && !upright) p = trunc_f(static_cast<float>(p) * 1.5f);
        }
      }
      if (deep) p = trunc_f(static_cast<float>(p) * 1.5f);
      if (air) p = trunc_f(static_cast<float>(p) * 3.0f);
      // Comes after the raises so that none of them can lift the value above 1 again.
      if (capped) p = 1;
      rep.foul_points = static_cast<std::uint16_t>(p > 0xffff ? 0xffff : p);
    }
  }
  // 14. The challenger who has just played the ball.
  if (is_newest(c) && ball_free_frames() <= 0.0f && v->action_state != kActContactFall) rep.foul_points = 0;
  return rep;
}

// At 60 fps a foul with the ball near goal waits 1 frame if the box test on the offender holds and
// 6 to 15 otherwise; elsewhere it waits 15 to 29.
std::int32_t whistle_delay(const MatchPlayer* o) {
  if (std::fabs(ball_x()) > kBoxLineX && std::fabs(ball_z()) < kBoxHalfWidth) {
    if (in_penalty_box(o, o->side & 1)) return 1;
    return match_random_below(fps() / 6) + fps() / 10;
  }
  return match_random_below(fps() / 4) + fps() / 4;
}

std::int16_t resolve_contest(MatchPlayer* o, MatchPlayer* v, std::int32_t a, std::int32_t b) {
  // The delay is drawn before the record is attempted, so random numbers may be used up even when
  // no foul is recorded.
  const std::int32_t delay = whistle_delay(o);
  return record_foul_and_card(o, v, a, b, delay);
}

std::int16_t record_foul_and_card(MatchPlayer* o, MatchPlayer* v, std::int32_t a, std::int32_t b, std::int32_t delay) {
  // 1. Where the restart will be.
  const MatchPlayer* at = a == kFoulHandling ? o : v;
  // 2. Nothing while a foul or an offside decision is pending.
  if (foul_under_watch() || offside_watch_running()) return 0;
  // 3. The referee's lean.
  const std::int32_t n = referee_bias_draw();
  if (n != 0) {
    const std::int32_t e = (o->team & 1) == 0 ? 1 : -1;
    // A draw of 45 takes 12 points off an even team's foul (5 * -2.5, cut toward zero) and adds 12
    // to an odd team's.
    b += trunc_f(static_cast<float>(static_cast<std::int16_t>(e * n / 9)) * -2.5f);
    if (b < 0) b = 0;
  }
  // 4. Leniency in the offender's own penalty area.
  if (b < 20 && in_own_box_of(o, at->x, at->z)) {
    // The roll is made even when b is below 9 and cannot be kept. A light foul that loses here
    // drops by 10: 15 becomes 5, and 9 becomes 0, which normally means no foul.
    const bool kept = referee_trait(kTraitOwnBox) >= match_random_below(99) && b >= 9;
    if (!kept) b = b - 10 < 0 ? 0 : b - 10;
  }
  // 5. Drills count every foul as one point.
  if (mode5_active()) {
    if (!mode5_rule_a()) return 0;
    // Replaces whatever the lean and the leniency left, so a foul reduced to 0 is still recorded
    // in this mode.
    b = 1;
  } else if (b <= 0) {
    return 0;
  }
  // 6. The record.
  CalledFoul& f = g_foul_watch.called;
  g_match_flow.restart_x = at->x;
  g_match_flow.restart_y = at->y;
  g_match_flow.restart_z = at->z;
  f.advantage_timer = delay;
  f.decided = 0;
  f.foul_type = static_cast<std::uint8_t>(a);
  f.offender = o->id;
  f.victim = v->id;
  f.victim_controller = fouled_player_controller(v);
  // 7.-9. The card the new point total earns.
  SquadPlayer& sq = g_team_data.squads[o->team & 1][o->squad_slot % kSquadSize];
  const std::uint8_t period = g_match_frame.period;
  const bool warning_allowed =
      period == 0 || (period == 1 && g_match_clock.frames_left > 15 * frames_per_minute(1));
  std::int32_t total = 0;
  // The new total builds on foul_points_at_call and comes back through the last argument; it is
  // stored below whether or not a card results.
  std::uint8_t level = card_for_foul(sq.foul_points_at_call, b, sq.yellow_count != 0, warning_allowed,
                                     TraitFactor::kContact, total);
  if (mode5_active() || level < kCardNone || level > kCardRed) level = kCardNone;
  f.card_level = level;
  sq.foul_points = static_cast<std::int16_t>(total);
  return static_cast<std::int16_t>(b);
}

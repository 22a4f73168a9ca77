// The first-time kick itself, at the contact frame of the meeting motion.
//
// execute_first_time_kick, in order:
//   1. the height H the ball should arrive at (a receiver's reach, or a
//      spread by the kicker's passing);
//   2. the direction Q from the ball to the target (outside play the kick
//      kind is chosen here);
//   3. the side spin of an off-angle kick, kept for step 7;
//   4. by kind (the press count): a lofted pass, a cross to the far side of
//      the box, or a shot / ground ball; each finds its launch speed by
//      simulating the ball and leaves its lift and spin;
//   5. the direction error and the power limit of the turn;
//   6. the limits of the kick motion;
//   7. the kick direction clamped to the motion's reach, the curve;
//   8. the launch, 9. the pass event, 10. the bookkeeping and the hand-over
//      of both sides' players who go for the ball.
// All divisions truncate toward zero; every random draw is sequenced in the
// order the steps name them.
#include <algorithm>
#include <cmath>

#include "match/core/match_shorthands.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/all_players.h"
#include "match/actions/kick/first_time_shot.h"
#include "match/actions/kick/kick_curve.h"
#include "match/actions/kick/kick_flight.h"
#include "match/actions/kick/kick_motion_limits.h"
#include "match/actions/kick/kick_path_search.h"
#include "match/actions/kick/kick_pressure.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/kick/pass_target.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/receive/run_to_ball.h"
#include "match/ai/tactics/direction_pairs.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressing_pairs.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/pitch.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/mode5_queries.h"
#include "match/core/offside.h"
#include "match/core/pitch_zones.h"
#include "match/core/rule_event.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/movement_routines.h"
#include "match/core/match_output.h"

using action_local::ball_in_play;
using action_local::dist_sq_int;
using action_local::enter_state;
using action_local::fr;
using action_local::gap;
using action_local::motion_of;
using action_local::pace_limit;
using action_local::pred_x;
using action_local::pred_y;
using action_local::pred_z;
using action_local::side_sign_of;
using action_local::squad_word;
using action_local::st;
using first_time_shot_fields::aim_angle;
using first_time_shot_fields::press_count;
using first_time_shot_fields::run_speed;
using first_time_shot_fields::turn_angle;
using meeting_fields::ball_contact_mode;
using meeting_fields::mirror_of;
using meeting_fields::pct;
using pass_fields::target_x;
using pass_fields::target_z;

namespace {

constexpr std::uint8_t kKindShot = 0;
constexpr std::uint8_t kKindLofted = 1;
constexpr std::uint8_t kKindCross = 2;
constexpr std::uint8_t kKindChase = 7;
constexpr std::uint32_t kRunAtBallButton = 0x0200;
using match_shorthands::kDashCommand;
constexpr std::int32_t kLeastLaunch = 10240;
constexpr std::int32_t kMostLaunch = 40960;
constexpr std::int32_t kShortestKick = 3072;
constexpr std::int32_t kLongestKick = 0x3800;
constexpr std::int32_t kCrossZ = 2344;
constexpr std::int32_t kCrossDepth = 10649;
// A kicker beyond the edge of the box.
constexpr float kDeepKickerX = kBoxLineX;
constexpr std::uint16_t kNoCurlMotion = 775;
constexpr std::uint16_t kLongKickMotion = 244;
constexpr std::uint8_t kKickedFlight = 4;
constexpr std::uint8_t kContactOver = 3;
constexpr std::int32_t kHandOverHorizon = 224;

using match_shorthands::trunc_i;
std::int32_t passing(const MatchPlayer* k) { return pct(k, 96, 14, 40); }
std::int32_t spin_skill(const MatchPlayer* k) { return pct(k, 100, 21, 50); }
bool strong_foot(const MatchPlayer* k) { return mirror_of(k) == static_cast<int>(squad_word(k, 84) & 1u); }
std::int32_t below(std::int32_t n) { return match_random_below(n); }
std::int32_t spread(std::int32_t n) { return match_random_spread(n); }

// The height (negative upward) up to which the kicker reaches with a jump.
float jump_reach_height(const MatchPlayer* k) {
  const auto six = static_cast<std::int32_t>((squad_word(k, 120) >> 14) & 0x3fu);
  return -static_cast<float>((six * 96 + 14208) / 183);
}
bool ball_within_jump_reach(const MatchPlayer* k) { return g_ball.m.y >= jump_reach_height(k); }

// Step 1: the arrival height H.
std::int32_t arrival_height(MatchPlayer* k, std::int32_t a) {
  if (MatchPlayer* r = names_a_receiver(k->receiver) ? &player_by_id(k->receiver) : nullptr) {
    std::int32_t L = -544;
    if (below(3) == 0 && nearest_opponent_dist_sq(r) >= 2048u * 2048u) L = -480;
    const std::int32_t s = spread((99 - a) / 2);
    return scale_by_ability(r, s + scale_by_ability(r, L));
  }
  if (ball_in_play()) return spread((99 - a) * 16 / 10) - 384;
  const std::int32_t s = spread((99 - a) * 2);
  return s - below(128) - 480;
}

// The spread term w of the lofted pass and the cross.
std::int32_t kick_spread(MatchPlayer* k, std::int32_t a) {
  if (!ball_in_play()) return (99 - spin_skill(k)) / 3 + 3;
  std::int32_t w = (99 - a) * 4 / 10;
  if (!strong_foot(k)) w += scale_by_grade(k, w);
  if (kicker_under_pressure(k)) w += 32;
  return w;
}

// The curl of a well-struck kick with the preferred foot. The quality of
// the strike and the scale of the side spin by the kick power belong to the
// gauge kick, which does not touch the ball here yet; what is left is the
// change of the spin frames by the kick's place.
void curl_kick(MatchPlayer* k, std::int32_t a) {
  if (!strong_foot(k) || motion_of(k) == kNoCurlMotion || turn_angle(k) > 0x4800 || kicker_under_pressure(k) ||
      !match_random_chance(a))
    return;
  const float g = side_sign_of(k);
  if (ball_in_play()) {
    if (!(g * k->x > kDeepKickerX) && match_random_chance(pct(k, 104, 0, 50) - 30))
      g_ball.m.curl = static_cast<std::uint16_t>(g_ball.m.curl * 7 / 10);
  } else {
    g_ball.m.curl = static_cast<std::uint16_t>(g_ball.m.curl * 14 / 10 + 8 + below(8));
  }
}

// The run-speed term of the cross and the shot: w plus the excess of the
// run over 6400 - 12 x handicap.
std::int32_t run_term(MatchPlayer* k, std::int32_t w) {
  const std::int32_t fast = pace_limit(k, 6400);
  return run_speed(k) > fast ? w + (run_speed(k) - fast) / 64 : w;
}

// The kick length P: the distance stretched by a spread of the given range.
std::int32_t stretched(std::int32_t distance, std::int32_t range) {
  return distance * (256 + spread(range)) / 256;
}

struct Strike {
  std::uint16_t q = 0;
  std::int32_t speed = 0, lift = 0, spin = 0;
};

Strike lofted_pass(MatchPlayer* k, std::int32_t a, std::uint16_t q, std::uint32_t turn_gap) {
  Strike s;
  s.q = q;
  const std::int32_t w = kick_spread(k, a);
  const std::int32_t d = trunc_i(std::hypot(static_cast<float>(target_x(k)) - g_ball.m.x,
                                            static_cast<float>(target_z(k)) - g_ball.m.z));
  const std::int32_t P =
      std::clamp(stretched(d, w + run_speed(k) / 256 + static_cast<std::int32_t>(turn_gap) / 4), kShortestKick,
                 kLongestKick);
  const std::int32_t step = P / (352 + below(64)) + 18;
  s.lift = std::clamp(step * (256 + below((99 - a) / 5 + 24)) / 256, 32, 64);
  curl_kick(k, a);
  s.spin = ball_within_jump_reach(k) ? 1536 + below(1024) : -(1024 + below(1024));
  g_ball.sim.spin = s.spin;
  s.speed = lob_speed_for_distance(k, q, P, s.lift, -320, 5);
  s.lift = g_player_frame.last_kick_lift;
  match_output().match_sound_cue(kMatchCueKick);
  return s;
}

Strike cross(MatchPlayer* k, std::int32_t a) {
  Strike s;
  const float g = side_sign_of(k);
  const std::int32_t tz = k->z > 0.0f ? -kCrossZ : kCrossZ;
  const std::int32_t depth = kCrossDepth + below(512);
  g_ball.sim.x = g * static_cast<float>(depth);
  float tx = k->x - g * static_cast<float>(128 + below(256));
  if (g * tx < static_cast<float>(depth)) tx = g * static_cast<float>(depth);
  target_x(k) = trunc_i(tx);
  target_z(k) = tz;
  s.q = angle_to_point(g_ball.m.x, g_ball.m.z, tx, static_cast<float>(tz));
  const std::int32_t D = run_term(k, kick_spread(k, a));
  const std::int32_t d = trunc_i(std::hypot(tx - g_ball.m.x, static_cast<float>(tz) - g_ball.m.z));
  const std::int32_t extra = below(D / 2);
  const std::int32_t P = std::max(stretched(d, (99 - a) * D / 200 + extra), kShortestKick);
  s.spin = -(512 + below(1024));
  // The kicker's own kick speed is his run speed into the ball.
  const std::int32_t least = run_speed(k) * (60 + below(20)) / 100;
  s.speed = search_kick_speed_for_range(k, P, least, s.spin);
  s.lift = std::min(kick_loft_for_distance(k, P, 384), 20);
  match_output().match_sound_cue(kMatchCueSetPieceKick);
  press_count(k) = kKindCross;
  return s;
}

Strike shot(MatchPlayer* k, std::int32_t a, std::uint16_t q, std::int32_t H) {
  Strike s;
  s.q = q;
  const bool in_play = ball_in_play();
  const std::int32_t u = run_term(k, kick_spread(k, a));
  const std::int32_t d = trunc_i(std::hypot(static_cast<float>(target_x(k)) - g_ball.m.x,
                                            static_cast<float>(target_z(k)) - g_ball.m.z));
  const std::int32_t extra = below(u / 2);
  const std::int32_t P = std::clamp(stretched(d, (99 - a) * u / 200 + extra), kShortestKick, kLongestKick);
  // A roll the shot draws and does not use; it keeps the random stream in
  // step with the other kicks.
  below(match_random_chance(a) ? 2 : 4);
  const std::int32_t spin = spin_skill(k);
  std::int32_t v = 0;
  if (in_play) {
    if ((k->command_bits & kRunAtBallButton) == 0)
      v = strong_foot(k) ? pct(k, 96, 21, 50) : spin * 256 / std::max(scale_by_grade(k, 256), 1);
  } else {
    const std::uint32_t off = gap(g_ball.m.direction, k->attack_angle);
    v = spin * 3 / 2 * static_cast<std::int32_t>(off < 48 ? (off | 64) : 112) / 64;
  }
  std::int32_t lift = (99 - spin) / 10 + P / (v / 2 + 320) - v / 40;
  s.lift = lift >= 12 ? std::min(lift + 20, 96) : 32;
  if (ball_within_jump_reach(k)) s.spin = 1536 + below(1024);
  else s.spin = (turn_angle(k) <= 9216 ? 2048 : 0) - 3072 - below(1024);
  curl_kick(k, a);
  if (g_ball.m.curl < 96) s.spin += (24 + below(8)) * (96 - g_ball.m.curl);
  g_ball.sim.spin = s.spin;
  s.speed = std::max(lob_speed_for_distance(k, q, P, s.lift, H, 0), 0x3000);
  s.lift = g_player_frame.last_kick_lift;
  match_output().match_sound_cue(kMatchCueKick);
  return s;
}

// Step 6: the limits of the kick motion.
void limit_by_motion(MatchPlayer* k, std::int32_t& X, std::int32_t& lift) {
  const std::uint16_t m = motion_of(k);
  if (m == 236 || m == 242) X = std::min(X, 40 * pct(k, 100, 7, 30) + 0x7200);
  else if (action_local::is(m, {255, 261, 442, 444, 551, 581, 582, 583, 584, 585, 683, 685})) X = std::min(X, 25600);
  else if (m == 263) {
    X = std::min(X, 0x4000);
    lift = std::max(lift, 64);
  } else if (m == kNoCurlMotion) {
    lift = std::min(lift, 36);
  }
}

std::uint8_t post_kind_code() {
  switch (get_game_state(1)) {
    case kSituationFreeKick: return 12;
    case kSituationCorner: return 6;
    default: return 0;
  }
}

MatchPlayer* chaser(std::uint8_t id) { return names_a_receiver(id) ? &player_by_id(id) : nullptr; }

void send_after_ball(MatchPlayer* q, std::int32_t mode) {
  if (player_is_engaged(q)) return;
  enter_state(q, kActRunToBall, kSubEntry);
  if (mode >= 0) run_to_ball_entry(q) = static_cast<std::uint8_t>(mode);
}

// The pressing partner of the side for (x, z), the keeper allowed; 0 when
// the side has nobody but the kicker.
std::uint8_t partner_for(MatchPlayer* k, float x, float z) {
  choose_pressing_pair_for_point(k->side & 1, x, z, 1, 1);
  const std::uint8_t q = pressing_partner(k);
  return names_a_receiver(q) && q != k->id ? q : 0;
}

}  // namespace

std::uint16_t first_time_kick_direction_error(MatchPlayer* p, std::uint16_t q) {
  const std::int32_t a = passing(p);
  std::int32_t b = 0;
  if (run_speed(p) > pace_limit(p, 6912)) b = 1444 - 12 * a;
  else if (motion_of(p) == kNoCurlMotion) b = 2048;
  if (!strong_foot(p)) b += ability_bonus_amount(p, 2048) + 512;
  if (kicker_under_pressure(p)) b += 2014 - 10 * a;
  const std::int32_t f = static_cast<std::int32_t>(angle_distance(p->facing, q)) / (a / 5 + 8);
  const bool slow = run_speed(p) < pace_limit(p, 6400);
  if (slow && match_random_below(3) != 0) {
    const int other = (p->side & 1) ^ 1;
    const std::uint8_t o = set_pressing_pair_in_direction(other, p->x, p->z, q, 8, 1024u * 1024u);
    if (names_a_receiver(o)) {
      const MatchPlayer& O = player_by_id(o);
      const std::int32_t away = 2048 + match_random_below(10 * a);
      const std::uint16_t to_o = angle_to_point(p->x, p->z, O.x, O.z);
      q = static_cast<std::uint16_t>(static_cast<std::uint16_t>(to_o - q) <= 0x8000 ? q - away : q + away);
    }
  }
  std::int32_t o = b + f - 10 * a + 990;
  if (motion_of(p) == kNoCurlMotion) o = o * (384 + match_random_below(256)) / 256;
  const bool fast = run_speed(p) > pace_limit(p, 6400);
  if (fast && match_random_below(4) != 0 && gap(q, p->move_angle) > 31) {
    if (static_cast<std::uint16_t>(q - p->move_angle) <= 0x8000) return static_cast<std::uint16_t>(q - match_random_below(o));
    return static_cast<std::uint16_t>(q + match_random_below(o));
  }
  return static_cast<std::uint16_t>(q + match_random_spread(o));
}

void execute_first_time_kick(MatchPlayer* k) {
  const bool in_play = ball_in_play();
  const bool corner = get_game_state(1) == kSituationCorner;
  const std::int32_t a = passing(k);
  // 1, 2.
  const std::int32_t H = arrival_height(k, a);
  std::uint16_t Q = angle_to_point(pred_x(0), pred_z(0), static_cast<float>(target_x(k)),
                                   static_cast<float>(target_z(k)));
  if (!in_play) press_count(k) = (!corner && below(12 - (99 - a) / 10) == 0) ? kKindLofted : kKindShot;
  // 3.
  const std::uint32_t turn_gap = gap(k->facing, Q);
  set_kick_side_spin(k, Q, static_cast<std::int32_t>(turn_gap));
  if (motion_of(k) == kLongKickMotion && turn_gap <= 16) g_ball.m.curl_side = mirror_of(k) ? 0 : 1;
  const std::uint16_t kept_curl = g_ball.m.curl;
  const std::uint8_t kept_curl_side = g_ball.m.curl_side;
  // 4.
  Strike s;
  if (press_count(k) == kKindLofted) s = lofted_pass(k, a, Q, turn_gap);
  else if (press_count(k) >= kKindCross) s = cross(k, a);
  else s = shot(k, a, Q, H);
  Q = s.q;
  // 5.
  const std::int32_t spin = spin_skill(k);
  std::int32_t G = 0;
  if (in_play) {
    G = press_count(k) >= kKindCross ? 0x8000 : 20 * spin + 30720;
    Q = first_time_kick_direction_error(k, Q);
    G -= 32 * static_cast<std::int32_t>(gap(Q, k->facing));
  } else {
    Q = static_cast<std::uint16_t>(Q + spread(1980 - 20 * spin));
    G = corner ? 20 * spin + 0x8000 : (512 - static_cast<std::int32_t>(gap(Q, k->facing))) * 64;
  }
  std::int32_t X = std::min(s.speed, G);
  if (!match_random_chance(a + 20) && gap(static_cast<std::uint32_t>(aim_angle(k)), Q) > 47)
    X = X * (256 - static_cast<std::int32_t>(gap(Q, k->facing)) / 4) / 256;
  // 6.
  std::int32_t lift = s.lift;
  limit_by_motion(k, X, lift);
  // 7.
  std::uint16_t Z = kick_direction_for_motion(k, Q);
  g_ball.m.spin = s.spin;
  g_ball.m.curl = kept_curl;
  g_ball.m.curl_side = kept_curl_side;
  bool corrected = false;
  if (in_play) corrected = (k->command_bits & kDashCommand) == 0 ? match_random_chance(a) : match_random_chance(a - 20);
  else corrected = match_random_chance(a + 20);
  const float tx = static_cast<float>(target_x(k)), tz = static_cast<float>(target_z(k));
  if (corrected) {
    Z = curve_corrected_direction(k, Z, X, lift, dist_sq_int(g_ball.m.x, g_ball.m.z, tx, tz));
  } else {
    const std::int32_t bend = 256 + below(3 * a);
    Z = static_cast<std::uint16_t>(Z + (g_ball.m.curl_side ? -bend : bend));
  }
  // 8.
  g_ball.m.x = pred_x(0);
  g_ball.m.y = pred_y(0);
  g_ball.m.z = pred_z(0);
  launch_ball(k, Z, std::clamp(min_kick_speed_for_motion(k, X), kLeastLaunch, kMostLaunch), lift, 0);
  // 9.
  std::uint8_t code = post_kind_code();
  if (code == 0) code = (player_zone_code(k->id) == 4 || play_deep_opp_8729(k)) ? 7 : 5;
  const std::uint8_t receiver = names_a_receiver(k->receiver) ? k->receiver : 0;
  post_pass_event(k, receiver, code, 0);
  set_ball_contact_part(k);
  set_ball_state(kBallPassedIntoBox);
  flag_markers_of(receiver);
  offside_watch_pass(k);
  // 10. The hand-over reads the kick kind of the kicker: a first-time kick
  // files its press count there.
  g_loose_ball.frames_since_touch = static_cast<float>(fr(-(3 + below(4))));
  k->kick_kind = press_count(k);
  hand_over_after_kick(k, tx, tz);
  g_ball.retouch_lock = static_cast<std::uint8_t>(st(3));
  g_ball.m.flight_state = kKickedFlight;
  if (press_count(k) < kKindCross) hold_ball_landing_point();
  ball_contact_mode(k) = kContactOver;
}

void hand_over_after_kick(MatchPlayer* k, float, float) {
  const int side = k->side & 1, other = side ^ 1;
  simulate_ball_frames(fr(kHandOverHorizon));
  const std::uint8_t kind = k->kick_kind;
  ActivePlayerPair& own = g_active_player_pair[side];
  ActivePlayerPair& theirs = g_active_player_pair[other];
  // 1. A cross or a ball played for the chase: both sides race to meet it.
  if (kind == kKindCross || kind == kKindChase) {
    g_loose_ball.frames_since_touch = 0.0f;
    set_pressing_pair_by_arrival(side, 1, 35);
    if (MatchPlayer* q = chaser(pressing_partner(k)); q && q != k) {
      update_controlled_players(q, 1);
      own.active = q->id;
      send_after_ball(q, 2);
    }
    set_pressing_pair_by_arrival(other, 0, 35);
    const std::uint8_t* pair = g_team_positions.pressing_pair[other];
    for (int i = 0; i < 2; ++i)
      if (MatchPlayer* q = chaser(pair[i])) send_after_ball(q, -1);
    if (MatchPlayer* first = chaser(pair[0])) update_controlled_players(first, 1);
    theirs.active = pair[0];
    theirs.second = pair[1];
    return;
  }
  // 2. The kicker's side: the receiver, or whoever is nearest where the ball
  // comes down, goes for it; the point it drops to -384 names the second.
  const bool corner = get_game_state(1) == kSituationCorner;
  predict_ball_path(corner ? -640.0f : -576.0f, 2);
  const float d = g_ball.sim.x, e = g_ball.sim.z;
  std::uint8_t r = names_a_receiver(k->receiver) && k->receiver != k->id ? k->receiver : partner_for(k, d, e);
  if (MatchPlayer* rp = chaser(r)) {
    update_controlled_players(rp, 1);
    own.active = r;
    send_after_ball(rp, -1);
  }
  predict_ball_path(-384.0f, 2);
  const float l = g_ball.sim.x, h = g_ball.sim.z;
  const std::uint8_t second = partner_for(k, l, h);
  if (second != 0 && second != r) own.second = second;
  if (mode5_active()) return;
  // 3. The other side: its first presser for the point goes, and the
  // opponent nearest the receiver is its second.
  set_pressing_pair_to_point(other, d, e);
  if (kind != kKindShot && kind != 5) {
    const std::uint8_t first = g_team_positions.pressing_pair[other][0];
    set_pressing_pair_by_arrival(other, 0, 0);
    std::uint8_t* pair = g_team_positions.pressing_pair[other];
    if (pair[0] == first && pair[1] == kNoPlayer) set_pressing_pair_to_point(other, l, h);
  }
  if (MatchPlayer* q = chaser(g_team_positions.pressing_pair[other][0])) {
    update_controlled_players(q, 4);
    send_after_ball(q, -1);
    theirs.active = q->id;
  }
  if (MatchPlayer* rp = chaser(r)) {
    std::uint8_t near = rp->near_ids[other][0];
    if (near == theirs.active) near = rp->near_ids[other][1];
    if (names_a_receiver(near)) theirs.second = near;
  }
}

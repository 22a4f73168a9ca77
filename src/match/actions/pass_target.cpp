// Who receives a pass and where the ball is to go.
//
// choose_receiver_by_direction: the direction D the passer means (the pad
// or, at set pieces, the set piece's aim for a pad player; the receiver the
// computer picked), then every active team-mate's point 16 frames ahead is
// scored against D: near the ball's point he is sent to run at the ball
// instead, far and well in line he is scored by gap and distance, the
// lowest score wins.
//
// compute_pass_target: the receiver's point when the ball arrives (his
// position projected by the time the pass takes), then by pass kind: to
// feet the ball is led ahead of him in steps of 256 while the defender
// marking him cannot get to the point first, and the lead is cut back where
// the passer would have to turn to play it.
#include "match/actions/pass_target.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/ability_scaling.h"
#include "match/actions/action_local.h"
#include "match/actions/drill_and_direction.h"
#include "match/actions/opponent_queries.h"
#include "match/actions/player_predicates.h"
#include "match/ai/pressure_levels.h"
#include "match/core/abilities.h"
#include "match/core/match_random.h"
#include "match/core/mode5_queries.h"
#include "match/core/pitch.h"
#include "match/motion/match_pad_records.h"

using namespace action_local;

std::uint8_t& pass_fields::move_kind(MatchPlayer* p) { return p->state_bytes[0]; }
std::int32_t& pass_fields::pass_length(MatchPlayer* p) { return p->work_int; }
std::uint16_t& pass_fields::pass_direction(MatchPlayer* p) { return p->kick_direction; }
std::uint16_t& pass_fields::receiver_bearing(MatchPlayer* p) { return p->stick_angle; }
std::int32_t& pass_fields::target_x(MatchPlayer* p) { return p->action_flags; }
std::int32_t& pass_fields::target_z(MatchPlayer* p) { return p->action_param_d; }
std::int32_t& pass_fields::lead(MatchPlayer* p) { return p->action_param_f; }
std::uint8_t& pass_fields::pass_flags(MatchPlayer* p) { return p->state_bytes[3]; }

namespace {

using namespace pass_fields;

constexpr std::uint8_t kRunToBallState = 27;
constexpr std::uint16_t kRunAtBallSub = 64;
constexpr std::uint8_t kThrowInState = 44;
constexpr std::uint8_t kFlagTouchlinePull = 0x2;
// Squared distances of the receiver choice: too near to pass to, the least
// and the greatest pass, and the near band in which a team-mate must also
// stand in line.
constexpr std::uint32_t kTooNearSq = 512u * 512u;
constexpr std::uint32_t kLongestSq = 12288u * 12288u;
constexpr std::uint32_t kLeastScoredSq = 589823u;
constexpr std::uint32_t kInLineBandSq = 1048575u;
constexpr float kFinalThirdX = kBoxLineX;
// The forward x beyond which a ball to feet is never led.
constexpr float kLeadLimitX = 11417.0f;
// A computer passer with nobody in line nominates the pair in his facing.
constexpr std::uint32_t kPairWindow = 48;
constexpr std::uint32_t kPairRangeSq = 4096u * 4096u;

float forward(const MatchPlayer* p, float x) { return side_sign_of(p) * x; }
std::int32_t dist_of(std::uint32_t sq) { return static_cast<std::int32_t>(std::sqrt(static_cast<double>(sq))); }
std::int32_t to16(float v) { return static_cast<std::int16_t>(static_cast<std::int32_t>(v)); }
std::uint16_t dir(float x1, float z1, float x2, float z2) { return angle_to_point(x1, z1, x2, z2); }

// The point the player reaches n frames on at his present velocity.
void projected(const MatchPlayer& q, std::int32_t n, std::int32_t* x, std::int32_t* z) {
  *x = to16(q.x + static_cast<float>(n) * q.vx);
  *z = to16(q.z + static_cast<float>(n) * q.vz);
}

// The set pieces' own aim for a pad passer (the situation's aim word, the
// thrower's facing).
std::uint16_t set_piece_direction(MatchPlayer* p, std::uint16_t d) {
  switch (get_game_state(1)) {
    case kSituationFreeKick:
    case kSituationCorner:
      return static_cast<std::uint16_t>(target_z(p));
    case kSituationThrowIn:
      return p->wanted_angle;
    case kSituationGoalKick:
      if (g_match_pads.current_direction == 0 || gap(d, body_direction(p)) > 64)
        return static_cast<std::uint16_t>(target_z(p));
      return d;
    default:
      return d;
  }
}

// The team-mate goes for the ball himself unless he is the keeper, busy, or
// held to his job.
void send_at_ball(MatchPlayer& q) {
  if (q.role == 0 || player_is_engaged(&q) || player_job_reserved(&q)) return;
  enter_state(&q, kRunToBallState, kRunAtBallSub);
}

}  // namespace

std::uint8_t choose_receiver_by_direction(MatchPlayer* p) {
  std::uint16_t D = 0;
  const bool pad = p->control_kind == 0;
  if (pad) {
    if (move_kind(p) == 8) return kNoReceiver;
    D = set_piece_direction(p, pad_direction_or_facing(p));
  } else {
    if (p->receiver == kNoReceiver) return kNoReceiver;
    if (p->receiver == 0) {
      D = p->goal_angle;
    } else {
      if (p->id != kKeeperIdSide0 && p->id != kKeeperIdSide1) p->receiver = own_player_or_partner(p, p->receiver);
      D = p->bearings[player_slot(p->receiver)];
    }
  }
  receiver_bearing(p) = D;
  pass_direction(p) = D;

  const float bx = pred_x(st(4)), bz = pred_z(st(4));
  const std::int32_t ahead = st(16);
  const bool in_final_third = forward(p, p->x) > kFinalThirdX && gap(D, body_direction(p)) <= 32;
  const std::uint32_t window = in_final_third ? 49 : 61;
  std::uint8_t best = kNoReceiver;
  std::int64_t best_score = 0;
  const std::uint8_t first = first_id_of_side(p->side & 1);
  for (int k = 0; k < kPlayersPerSide; ++k) {
    MatchPlayer& q = player_by_id(static_cast<std::uint8_t>(first + k));
    if (q.id == p->id || !player_is_active(&q)) continue;
    std::int32_t qx = 0, qz = 0;
    projected(q, ahead, &qx, &qz);
    if (pad && (move_kind(p) == 1 || move_kind(p) == 3) && forward(p, q.x) > forward(p, p->x))
      qx += dir_step_x(body_direction(p), 512);
    const float fx = static_cast<float>(qx), fz = static_cast<float>(qz);
    std::uint32_t g = gap(D, dir(bx, bz, fx, fz));
    const std::uint32_t d2 = dist_sq_int(bx, bz, fx, fz);
    if (d2 < kTooNearSq) {
      send_at_ball(q);
      continue;
    }
    if (d2 > kLongestSq || g >= window) continue;
    const bool in_line = move_kind(p) == 1 || q.action_state == kThrowInState ||
                         gap(dir(p->x, p->z, fx, fz), body_direction(p)) <= 79 || d2 > kInLineBandSq;
    if (!in_line || d2 <= kLeastScoredSq) {
      send_at_ball(q);
      continue;
    }
    // The pad passer's held pass button, which would prefer the farther
    // receivers, is not counted by the pad code: the nearer ones are
    // preferred for every passer.
    const std::int32_t dist = dist_of(d2);
    if (dist > 6144) g += static_cast<std::uint32_t>((dist - 6144) / 256);
    const std::int64_t score = static_cast<std::int64_t>(g) * 128 + dist;
    if (best == kNoReceiver || score <= best_score) {
      best = q.id;
      best_score = score;
    }
  }
  if (best != kNoReceiver || pad) return best;
  pick_players_near_direction(p->side & 1, p->x, p->z, p->facing, kPairWindow, kPairRangeSq);
  const std::uint8_t partner = pressing_partner(p);
  move_kind(p) = 0;
  return partner == p->id ? kNoReceiver : partner;
}

namespace {

// The lead of a ball to feet (step 3 of the target).
std::int32_t lead_to_feet(MatchPlayer* p, const MatchPlayer& r, std::int32_t qx, std::int32_t qz) {
  const float s = side_sign_of(p);
  const float fqx = static_cast<float>(qx), fqz = static_cast<float>(qz);
  const std::int32_t lmax = static_cast<std::int32_t>(rescale_percent(ability(p, 96, 0), 30)) * 5 + 768;
  const std::int32_t runner = std::max(pace_limit(p, 6400), 1);
  std::int32_t lead = 0;
  float tried_x = fqx;
  std::int32_t m = 0;
  for (std::int32_t k = 1, L = 256; L <= lmax; ++k, L += 256) {
    const float x = fqx + s * static_cast<float>(L);
    if (std::fabs(x) > kLeadLimitX) break;
    tried_x = x;
    m = dist_of(marker_dist_sq(&r, x, fqz));
    if (static_cast<std::int64_t>(m) * 256 / 8448 <= k * 65536 / runner + 24) break;
    lead = L;
  }
  const std::int32_t d_tried = dist_of(dist_sq_int(p->x, p->z, tried_x, fqz));
  const std::uint16_t to_q = dir(p->x, p->z, fqx, fqz);
  const std::int32_t pq = dist_of(dist_sq_int(p->x, p->z, fqx, fqz));
  const std::uint32_t g1 = gap(p->facing, to_q), g2 = gap(p->facing, body_direction(p)), g3 = gap(body_direction(p), to_q);
  if (g3 < 8) {
    lead = 0;
  } else if (g3 >= 48 && g3 <= 71) {
    if (g1 > 40) {
      if (g2 > 95) lead = 0;
      else if (d_tried < 1536) lead = std::min(lead, 512);
      else if (forward(p, r.x) < 8217.0f || m < 1024 || pq < 1536) lead = std::min(lead, 512);
      else lead = std::min({lead, 1024, d_tried / 2});
    }
  } else if ((g3 >= 72 && g3 <= 103 && g2 > 32) || g3 >= 104) {
    lead = forward(p, p->x) > 6732.5f ? std::min(lead, d_tried / 2) : 0;
  } else {
    if (pq > 5120) lead = std::min(lead, d_tried / 2);
    if (d_tried < 1024) lead = std::min(lead, 512);
  }
  if (mode5_kind1() && (mode5_kind1_level() == 1 || mode5_kind1_level() == 2)) lead = 0;
  return lead;
}

}  // namespace

void compute_pass_target(MatchPlayer* p) {
  pass_flags(p) &= static_cast<std::uint8_t>(~kFlagTouchlinePull);
  if (p->receiver == 0 || p->receiver == kNoReceiver) return;
  lead(p) = 0;
  MatchPlayer& r = player_by_id(p->receiver);
  std::int32_t dist = dist_of(p->dist_sq[player_slot(r.id)]);
  if (dist < 3072 && r.speed > pace_limit(p, 6400)) dist = 3072;
  const bool turned_off = r.ball_dist >= 1024u && gap(r.move_angle, body_direction(p)) > 48;
  const std::int32_t n = fr(dist / 128) + (turned_off ? st(18) : st(24));
  std::int32_t qx = 0, qz = 0;
  projected(r, n, &qx, &qz);
  const float fqx = static_cast<float>(qx), fqz = static_cast<float>(qz);
  const auto aim = [p](std::int32_t x, std::int32_t z) {
    target_x(p) = x;
    target_z(p) = z;
  };
  const std::uint8_t kind = move_kind(p);
  if (kind != 0) {
    // Into space and crosses (kinds 1, 3, 4, 7) are aimed at the receiver's
    // projected point too until their lead search is built.
    aim(qx, qz);
    return;
  }
  const std::int32_t pq = dist_of(dist_sq_int(p->x, p->z, fqx, fqz));
  const bool r_back = forward(p, r.x) < -2048.0f && gap(r.facing, body_direction(p)) >= 48 &&
                      gap(r.facing, r.bearings[player_slot(p->id)]) >= 80;
  const bool r_across = gap(r.move_angle, body_direction(p)) >= 48 && r.speed > pace_limit(p, 4352);
  if ((pq > 4096 && marker_dist_sq(&r, fqx, fqz) <= 16777216u) ||
      gap(dir(pred_x(st(6)), pred_z(st(6)), fqx, fqz), p->facing) > 103 || r_back || r_across) {
    aim(qx, qz);
    return;
  }
  if (pred_y(0) < -static_cast<float>(scale_by_ability(p, 96)) && dist < 2560 && std::abs(qz) > 8217) {
    aim(qx, std::clamp(qz, -8665, 8665));
    return;
  }
  if (r.action_state == kThrowInState) {
    aim(qx, std::clamp(qz, -8601, 8601));
    return;
  }
  const std::int32_t l = lead_to_feet(p, r, qx, qz);
  lead(p) = l;
  aim(qx + static_cast<std::int32_t>(side_sign_of(p)) * l, qz);
}

std::int32_t cross_lead_limit(std::uint16_t a, const MatchPlayer* p, const MatchPlayer* r) {
  const std::int32_t v = static_cast<std::int32_t>(std::min(gap(a, 0x4000), gap(a, 0xC000)));
  const std::int32_t L = v * 40 + 512;
  const std::int32_t c = std::max(static_cast<std::int32_t>(std::fabs(p->z - r->z)), 1280);
  const std::int32_t rr = static_cast<std::int32_t>(rescale_percent(ability(p, 108, 7), 40));
  if (rr <= 60) return std::min(c, L);
  const std::int32_t q = rr - 60;
  return std::min(c, ((40 - q) * L + q * 1536) / q);
}

int opponent_pressure_check(MatchPlayer* p) {
  const std::uint8_t keeper = (p->side & 1) == 0 ? kKeeperIdSide1 : kKeeperIdSide0;
  if (p->dist_sq[player_slot(keeper)] < 512u * 512u && gap(p->bearings[player_slot(keeper)], p->goal_angle) <= 48)
    return 1;
  if (p->contact_mark != 0) return 1;
  const std::uint8_t a_id = opposing_active_id(p);
  const MatchPlayer& a = player_by_id(a_id);
  const std::int32_t duel = static_cast<std::int32_t>(rescale_percent(ability(p, 88, 0), 50)) -
                            static_cast<std::int32_t>(rescale_percent(ability(&a, 88, 0), 50)) - 20;
  if (match_random_chance(duel)) return 0;
  const std::uint32_t g = gap(p->facing, p->bearings[player_slot(a.id)]);
  const std::uint32_t d2 = p->dist_sq[player_slot(a.id)];
  if (d2 >= 65536u && (d2 >= 147456u || g > 80)) {
    if (match_random_chance(static_cast<std::int32_t>(rescale_percent(ability(p, 86, 0), 20)))) return 0;
    if (d2 >= 589824u) return 0;
    if (g > 48) return 0;
  }
  return one_of(a.action_state, {12, 13, 53, 55, 68}) ? 1 : 0;
}

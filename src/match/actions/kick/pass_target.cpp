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
#include "match/actions/kick/pass_target.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_action_start.h"
#include "match/actions/shared/drill_and_direction.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/receive/receiver_local.h"
#include "match/ai/tactics/pressure_levels.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/team_relations.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/match_random.h"
#include "match/core/mode5_queries.h"
#include "match/core/pitch.h"
#include "match/motion/match_pad_records.h"

using namespace action_local;

namespace {

using namespace pass_fields;

constexpr std::uint8_t kRunToBallState = 27;
constexpr std::uint16_t kRunAtBallSub = 64;
constexpr std::uint8_t kFlagWideSpread = 0x1;
constexpr std::uint8_t kFlagTouchlinePull = 0x2;
constexpr std::uint8_t kFlagShortAlongBody = 0x4;
// The point on the attacked goal line a lead toward goal aims at, and the
// line toward which a pull out to the touchline goes.
constexpr float kAttackAimX = 13337.0f;
constexpr float kPullLineZ = 7961.0f;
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
  const bool long_pass_held =
      pad && move_kind(p) != 2 && kick_work_counts(p)[0] >= static_cast<std::uint32_t>(g_sim_rate.sim_fps / 4);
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
    const bool in_line = move_kind(p) == 1 || q.action_state == kActThrowIn ||
                         gap(dir(p->x, p->z, fx, fz), body_direction(p)) <= 79 || d2 > kInLineBandSq;
    if (!in_line || d2 <= kLeastScoredSq) {
      send_at_ball(q);
      continue;
    }
    // A pad passer who has held the pass button a quarter second prefers the
    // farther receivers, everyone else the nearer ones.
    const std::int32_t dist = dist_of(d2);
    std::int64_t score = 0;
    if (long_pass_held) {
      if (dist < 4096) g += static_cast<std::uint32_t>((4096 - dist) / 256);
      score = (static_cast<std::int64_t>(g) + 40) * 256 - dist;
    } else {
      if (dist > 6144) g += static_cast<std::uint32_t>((dist - 6144) / 256);
      score = static_cast<std::int64_t>(g) * 128 + dist;
    }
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

// The opponent nearest the point C (the opposing pair is set to the two
// nearest) and his squared distance to it.
const MatchPlayer& defender_of_point(const MatchPlayer& r, float x, float z, std::uint32_t* m2) {
  *m2 = marker_dist_sq(&r, x, z);
  const std::uint8_t id = g_team_positions.pressing_pair[(r.side & 1) ^ 1][0];
  return player_by_id(id);  // 255 reads slot 1
}

std::int32_t at_least_one(std::int32_t v) { return v < 1 ? 1 : v; }

// Step 4 of the target: the lead of a pass into space or a cross, searched
// out from the receiver's point in steps of 512 while he gets there before
// the defender nearest the point; the spread of the passer's accuracy; a
// turn away from the defender.
void lead_into_space(MatchPlayer* p, MatchPlayer& r) {
  const std::uint8_t kind = move_kind(p);
  const bool lofted = kind == 3 || kind == 7;
  const float s = side_sign_of(p);
  const std::uint16_t body = body_direction(p);
  const std::uint16_t to_r = p->bearings[player_slot(r.id)];
  const std::int32_t rel = team_relation_byte(p, &r) + 1;
  const std::int32_t e = static_cast<std::int32_t>(gap(static_cast<std::uint16_t>(body + 0x8000), to_r));
  const std::int32_t dist = dist_of(p->dist_sq[player_slot(r.id)]);
  const std::int32_t r96 = static_cast<std::int32_t>(rescale_percent(ability(p, 96, 0), 30));
  const float f = sim_rate_factor();

  // 1. The base lead.
  std::int32_t l0 = 0;
  if (lofted) {
    l0 = (match_random_chance(r96 - 50) ? dist / 4 : dist / 3) + 1024 + 8 * e;
    l0 = std::max(l0, 1536);
  } else {
    l0 = match_random_below((198 - rel - r96) * 2) + 640;
    const bool short_lead = ability(p, 136, 0) < 80 && !match_random_chance(r96 - 50);
    l0 += short_lead ? dist / 4 : dist / 8;
  }
  lead(p) = l0;
  target_z(p) = 0;

  // 2. The receiver's point and the greatest lead.
  std::int32_t rx = 0, rz = 0;
  projected(r, st(32), &rx, &rz);
  const std::int32_t to_line = std::abs(static_cast<std::int32_t>(s * kGoalLineX) - rx);
  std::int32_t lmax = std::min(rel < 60 ? 5120 : 8192, lofted ? to_line / 2 : to_line * 2 / 3);
  std::int32_t lf = l0;

  // 3. The direction of the lead.
  std::uint16_t d = body;
  const bool runs_onto = r.action_state == kActKickRun && receiver_local::move_frames(&r) == 1;
  if (runs_onto) {
    d = r.wanted_angle;
    l0 = lead(p) = lf = lmax = 512;
  } else if (s * static_cast<float>(rx) > 5376.0f) {
    d = dir(static_cast<float>(rx), static_cast<float>(rz), s * kAttackAimX, 0.0f);
  }

  // 4. The search.
  const auto point = [&](std::int32_t L, std::uint16_t along, float* cx, float* cz) {
    *cx = static_cast<float>(to16(static_cast<float>(rx + dir_step_x(along, L))));
    *cz = static_cast<float>(to16(static_cast<float>(rz + dir_step_z(along, L))));
  };
  float cx = 0.0f, cz = 0.0f;
  point(l0, d, &cx, &cz);
  std::int32_t t = 0;
  bool switched = runs_onto;
  for (std::int32_t j = 0, L = l0; l0 <= lmax && L <= lmax; ++j, L += 512) {
    point(L, d, &cx, &cz);
    const float fcx = s * cx;
    if ((std::fabs(cz) < 3112.0f && fcx > 9497.0f) || (std::fabs(cz) >= 3112.0f && fcx > kLeadLimitX)) {
      lead(p) = std::fabs(cz) < 3112.0f ? 512 : static_cast<std::int32_t>(kLeadLimitX) - std::abs(rx);
      lf = match_random_chance(r96 - 60) ? l0 / 2 : l0;
      lf = std::max(lf, 512);
      break;
    }
    if (mode5_active() && !(mode5_kind1() && (mode5_kind1_level() == 5 || mode5_kind1_level() == 6))) break;
    std::uint32_t m2 = 0;
    const MatchPlayer* D = &defender_of_point(r, cx, cz, &m2);
    std::int32_t m = dist_of(m2);
    t = static_cast<std::int32_t>(static_cast<float>(m) * f / static_cast<float>(at_least_one(D->top_speed)) -
                                  (static_cast<float>(L) * f / static_cast<float>(at_least_one(r.top_speed)) +
                                   static_cast<float>(8 * j + 8)));
    const std::uint16_t ball_to_c = dir(g_ball.m.x, g_ball.m.z, cx, cz);
    if (gap(ball_to_c, body) >= 32 && gap(dir(D->x, D->z, cx, cz), ball_to_c) <= 32) t -= 32;
    if (j <= 2 && !switched && t <= 12 && std::fabs(r.z) <= kBoxHalfWidth && marker_dist_sq(&r, cx, cz) > 4194304u) {
      d = body;
      switched = true;
      point(L, d, &cx, &cz);
      D = &defender_of_point(r, cx, cz, &m2);
      m = dist_of(m2);
    }
    const std::int32_t band = (99 - r96) / 10;
    if (t >= j - band + 10) {
      lead(p) = L;
      if (std::abs(rz) > 4136 && match_random_chance(r96)) target_z(p) += rz > 0 ? -192 : 192;
      if (t <= 6 && d != body) break;
      continue;
    }
    const float az = std::fabs(r.z);
    if (t < 4 && (t < 0 || j <= 4) && az >= 1832.0f && az <= 7704.0f && d == body) {
      const bool wider = az > std::fabs(p->z) && az > std::fabs(D->z);
      const bool own_side = (r.z > 0.0f && p->z < r.z) || (r.z < 0.0f && p->z >= r.z);
      if (wider && own_side) {
        if (j <= 4 && t < -4) {
          lead(p) = L - 512;
          pass_flags(p) |= kFlagTouchlinePull;
          const float toward = r.z > 0.0f ? 1.0f : -1.0f;
          std::int32_t pull = forward(p, r.x) > kBoxLineX
                                  ? 384
                                  : static_cast<std::int32_t>(std::fabs(toward * kPullLineZ - r.z));
          pull = std::min(pull, cross_lead_limit(to_r, p, &r));
          target_z(p) = static_cast<std::int32_t>(toward) * pull;
        } else {
          pass_flags(p) |= kFlagShortAlongBody;
        }
      }
    } else if (j == 0 && kind == 1 && t <= -12 - match_random_below(r96 / 5) &&
               gap(dir(D->x, D->z, r.x + s * 2048.0f, r.z), d) <= 64) {
      lead(p) = 2 * m;
    }
    break;
  }
  // 5. Never below the floor lead.
  lead(p) = std::max(lead(p), lf);

  // 6. The spread of the passer's accuracy.
  const std::int32_t band = (99 - r96) / 10;
  const std::uint32_t g = gap(p->facing, to_r);
  const std::uint32_t wide_at = band <= 1 ? 80 : band <= 3 ? 72 : 64;
  const bool widened = g >= wide_at || p->contact_mark != 0 || (pass_flags(p) & kFlagWideSpread) != 0;
  std::int32_t spread = 0;
  if (band <= 1) {
    spread = widened ? match_random_below(dist / 4) : 0;
  } else if (band <= 3) {
    spread = 64 + match_random_below(32);
    if (widened) spread += match_random_below(dist / 3);
  } else {
    spread = 64 + match_random_below((99 - r96) * 4);
    if (widened) spread += match_random_below(dist / 2);
  }
  spread = spread * (256 - static_cast<std::int32_t>(gap(to_r, body))) / 256;

  // 7. Turning away from the defender.
  const float bx = pred_x(st(8)), bz = pred_z(st(8));
  const std::uint16_t b = dir(bx, bz, cx, cz);
  const std::uint16_t h = static_cast<std::uint16_t>(turn_angle_toward(b, d, angle_distance(d, b) / 2));
  std::uint32_t m2 = 0;
  const MatchPlayer& D = defender_of_point(r, cx, cz, &m2);
  const std::int32_t ah = static_cast<std::int32_t>(angle_distance(to_r, h));
  const std::int32_t a_d = static_cast<std::int32_t>(angle_distance(to_r, dir(bx, bz, D.x, D.z)));
  const std::int32_t c = std::min(lf * 7 / 10 + 1024, 3072);
  if (gap(h, body) <= 32 && t < -4 && a_d < ah && c > a_d) {
    const std::uint16_t away = static_cast<std::uint16_t>(dir(r.x, r.z, D.x, D.z) + 0x8000);
    d = static_cast<std::uint16_t>(turn_angle_toward(away, d, static_cast<std::uint32_t>(c - a_d)));
  }

  // 8. The target.
  if (!(r.action_state == kActKickRun && receiver_local::move_frames(&r) != 0)) lead(p) += spread;
  target_x(p) = rx + dir_step_x(d, lead(p));
  target_z(p) = target_z(p) + rz + dir_step_z(d, lead(p));

  // 9. A lofted ball out wide is pulled in toward the middle.
  if (lofted && (pass_flags(p) & kFlagTouchlinePull) == 0 && match_random_chance(r96 - 20)) {
    const std::int32_t tz = target_z(p);
    if (std::abs(tz) > std::abs(static_cast<std::int32_t>(p->z)) && std::abs(tz) > 5657)
      target_z(p) = tz > 0 ? tz - 1024 : tz + 1024;
  }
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
  if (kind == 1 || kind == 3 || kind == 4 || kind == 7) {
    lead_into_space(p, r);
    return;
  }
  if (kind != 0) {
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
  if (r.action_state == kActThrowIn) {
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

/*
 * Judges a candidate receiver by a chain of early refusals on state, position and distance, and
 * then by lanes that opponents must leave clear. The pass tests only answer yes, no or a kind of
 * ball; pass_to_task_target also issues the pass command and may store a follow-up in the side's
 * one_two entry. Lengthwise positions are multiplied by the side's sign, so one comparison serves
 * both directions of play. Random draws sit inside short-circuit conditions, so reordering the
 * conditions changes which draws are made and with them later results.
 */
#include "match/ai/decisions/forward_pass_tests.h"

#include <cmath>

#include "match/actions/contest/ball_hunt.h"
#include "match/actions/shared/player_predicates.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/loose_ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

constexpr std::uint8_t kDribbleState = 2, kRunAtSpeedState = 3;
constexpr std::int32_t kPitchWidth = 17458;
constexpr std::int32_t kBoxHalf = static_cast<std::int32_t>(kBoxHalfWidth);
constexpr std::int32_t kBoxLine = static_cast<std::int32_t>(kBoxLineX);
constexpr std::uint8_t kRoleShortWeight = 0, kRoleLongWeight = 1;
constexpr std::uint8_t kKickRunState = 5;
constexpr int kTeamMates = 2;
constexpr std::int32_t kNoPatience = 255;

// Multiplying as unsigned gives the right square for a negative input too, since the wrap-around
// cancels: -3 gives 9.
std::uint32_t usq(std::int32_t v) { return static_cast<std::uint32_t>(v) * static_cast<std::uint32_t>(v); }
bool open_way(const MatchPlayer* p) { return g_rule_event.open_lane[p->side & 1] != 0; }
std::int32_t ax(const MatchPlayer* p) { return trunc_abs(p->x); }
std::int32_t az(const MatchPlayer* p) { return trunc_abs(p->z); }
// Larger means nearer the opponents' goal for either side. ax() drops the sign, so a limit on ax()
// holds at both ends of the pitch, while one on ahead() tells the ends apart.
float ahead(const MatchPlayer* p, float x) { return side_sign(p) * x; }

// Refuses by chance a team-mate beyond the opponents' offside line (a
// man level with the line is not beyond it).
bool offside_gamble_refuses(const MatchPlayer* p, const MatchPlayer* m) {
  // The base chance gains 20, and another 20 for each of the mate's two flags that is set, so a
  // flagged mate is refused more often when beyond the line.
  const std::int32_t c = rated(p, kAbilityE, 40) + 20 * (1 + flag(m, kFlagR) + flag(m, kFlagS));
  const float line = team_lines_of_side((p->side & 1) ^ 1).offside_line_x;
  // The chance is asked before the position is compared, so it is asked for an onside mate as
  // well.
  return match_random_chance(c) && ahead(p, m->x) > ahead(p, line);
}

bool gate_fails(const MatchPlayer* m) { return g_computer_players.skill_level == 0 || m->pass_readiness == 0; }

bool too_early(const MatchPlayer* p) {
  // Only a dribbling passer is held back; in other states the time since the touch does not
  // matter.
  return p->action_state == kDribbleState && g_loose_ball.frames_since_touch < static_cast<float>(g_scaled_frames.entry[8]);
}

bool valid_mate(const MatchPlayer* p, const MatchPlayer* m) {
  return !player_is_busy(m) && player_is_active(m) && m->id != p->id;
}

std::uint32_t range_limit(const MatchPlayer* p) {
  // A rating of 80 gives 25 x 80 + 4096 = 6096. The square is returned because callers compare it
  // with squared distances.
  const std::uint32_t r = 25u * static_cast<std::uint32_t>(rated(p, kAbilityD, 30)) + 4096u;
  return r * r;
}

// Here y is how many whole tens the rating lies below 99. A rating of 70 gives 29 / 10 = 2 and
// takes the second cone; a rating of 45 gives 5 and takes the fourth. The tables narrow as y
// grows, so a weaker passer may turn less to make the pass.
std::uint32_t cone_by_y(std::int32_t y, const std::uint32_t (&cones)[5]) {
  if (y <= 1) return cones[0];
  if (y == 2) return cones[1];
  if (y == 3) return cones[2];
  if (y <= 5) return cones[3];
  return cones[4];
}

// Widths are computed by subtraction and can drop below zero; converted to unsigned directly, they
// would become huge and demand an enormous lane.
std::uint32_t hw(std::int32_t v) { return v < 0 ? 0u : static_cast<std::uint32_t>(v); }

// The common body of the through and forward tests; forward selects the
// to-feet variant.
bool run_or_feet_pass_ok(MatchPlayer* p, MatchPlayer* m, bool forward) {
  const float s = side_sign(p);
  if (forward && ahead(p, m->x) < -kBoxLineX) return false;
  // 1.
  if (gate_fails(m) || offside_gamble_refuses(p, m) || too_early(p)) return false;
  // 2.
  if (m->speed != 0 && angle_distance(m->facing, bearing_between(m, p)) < 6144) return false;
  if (carrier_lane_clear() && az(m) > 4136) return false;
  if (!valid_mate(p, m)) return false;
  // 3.
  const std::int32_t d = rated(p, kAbilityD, 30);
  const std::int32_t dx = trunc_abs(p->x - m->x), dz = trunc_abs(p->z - m->z);
  const std::uint32_t g = dist_sq_between(p, m);
  const std::int32_t x_limit = forward ? kBoxLine : 10265;
  if (az(m) > 8217 || ax(p) > x_limit || ax(m) > 10265) return false;
  // The sideways limit grows with the rating. At rating 50 it is 800 + 4364 = 5164 for the through
  // ball and 800 + 2909 = 3709 for the ball to feet.
  if (dz > 16 * d + kPitchWidth / (forward ? 6 : 4)) return false;
  if (g > range_limit(p)) return false;
  // Close to either goal line only a short ball is left: at most 2048 long and at most 1536
  // sideways.
  if (ax(m) > (forward ? 9497 : 8985) && (g > sq(2048) || dz > 1536)) return false;
  // Refuses a mate closer than 512, and one already running back toward his own goal faster than
  // 24.
  if (g < sq(512) || s * m->vx < -24.0f) return false;
  // 4.
  const std::uint8_t zone = player_zone_code(p->id);
  const float lead = zone >= 3 && zone <= 5 ? 512.0f : 1536.0f;
  // A mate without the required lead ends the test here. To feet that is a refusal, but the
  // through ball is still allowed to a mate with an open run when the passer has no clear way
  // himself and stands within the box's width. That answer is given without any of the lane checks
  // below.
  if (ahead(p, p->x) + lead > ahead(p, m->x)) {
    if (forward) return false;
    if (carrier_lane_clear() || open_way(p)) return false;
    return az(p) < kBoxHalf && zone > 2 && player_has_open_run_to_goal(m);
  }
  // 5.
  const std::uint16_t h = ai_player_heading(p);
  // Aims ahead of the mate by half the sideways gap: a mate 1000 to the side is led by 500.
  const std::uint16_t n = angle_to_point(p->x, p->z, m->x + s * static_cast<float>(dz) / 2.0f, m->z);
  const std::uint16_t toward = static_cast<std::uint16_t>(turn_angle_toward(p->wanted_angle, n, forward ? 4096 : 0x800));
  if (forward) {
    if (!lane_is_clear(p, toward, hw(20 - d / 10), g) || !lane_is_clear(p, n, 32, sq(512)) ||
        !lane_is_clear(p, n, 24, sq(1024)))
      return false;
  } else {
    // The further the passer must turn from his heading, the wider the lane he needs. A turn of
    // 4096 needs 4 + 2 = 6, and one of 16384 needs 32 + 2 = 34. An open run for the mate quarters
    // the turn first, so the same 16384 needs only 6.
    std::uint32_t a = angle_distance(h, n);
    if (player_has_open_run_to_goal(m)) a /= 4;
    const std::uint32_t w = a < 6144 ? a / 1024 + 2 : (a < 0x3000 ? a / 768 + 2 : a / 512 + 2);
    // A point halfway from the mate to the opponents' box line, and a third of the way across from
    // passer to mate, so the space in front of the run is tested as well as the direct ball.
    const std::uint16_t mid = angle_to_point(p->x, p->z, (kBoxLineX * s + m->x) / 2.0f, (2.0f * p->z + m->z) / 3.0f);
    if (!lane_is_clear(p, toward, w, g) || !lane_is_clear(p, mid, hw(16 - d / 10), 2 * g) ||
        !lane_is_clear(p, n, 16, sq(1024)) || !lane_is_clear(p, n, 32, sq(512)))
      return false;
  }
  // 6.
  const std::int32_t y = (99 - d) / 10;
  static constexpr std::uint32_t kCones[5] = {0x8000, 0x6800, 0x5000, 0x4000, 0x3000};
  if (angle_distance(n, h) >= cone_by_y(y, kCones)) return false;
  if (forward && angle_distance(h, n) >= 0x4000 && !lane_is_clear(m, n, 64, sq(512))) return false;
  // 7.
  std::int32_t slack = g < sq(2048) ? (forward ? 10 : 8) - dx / 256 : 0;
  const std::uint8_t level = g_computer_players.skill_level;
  // At low skill levels a passer rated below 70 sometimes misjudges in favour of the pass, and the
  // weaker he is the more often. At rating 49 the draw is below 12 - 5 = 7, at rating 69 below 9.
  if ((forward ? level <= 2 : level == 2) && 99 - d > 29 && match_random_below(12 - (99 - d) / 10) == 0) slack += 6;
  // Slack may go negative here, which widens the lanes: a gap of 4096 takes off 4.
  if (dz >= 3073) slack -= dz / 1024;
  const std::uint32_t c = zone <= 1 ? sq(2048) : (zone >= 3 && zone <= 5 ? sq(768) : sq(1280));
  // 8.
  if (!forward && level >= 4 && !lane_is_clear(m, m->wanted_angle, hw(16 - slack), sq(8192))) return false;
  // With rating 60 and slack 4 the mate needs a width of 28 - 6 - 4 = 18 out to 4096 and 39 - 4 -
  // 6 = 29 over the shorter distance set by the passer's zone.
  return lane_is_clear(m, m->wanted_angle, hw(28 - d / 10 - slack), sq(4096)) &&
         lane_is_clear(m, m->wanted_angle, hw(39 - slack - d / 10), c);
}

}  // namespace

bool through_pass_ok(MatchPlayer* p, MatchPlayer* m) { return run_or_feet_pass_ok(p, m, false); }
bool forward_pass_ok(MatchPlayer* p, MatchPlayer* m) { return run_or_feet_pass_ok(p, m, true); }

bool side_pass_ok(MatchPlayer* p, MatchPlayer* m) {
  if (gate_fails(m) || too_early(p) || offside_gamble_refuses(p, m)) return false;
  // The receiver must be level with the passer or behind him; anyone further forward is left to
  // the other tests.
  if (ahead(p, m->x) > ahead(p, p->x) || ax(m) > kBoxLine || !valid_mate(p, m) || az(m) > 3880) return false;
  const std::int32_t dx = trunc_abs(p->x - m->x), dz = trunc_abs(p->z - m->z);
  if (angle_distance(m->facing, p->wanted_angle) >= 0x4000 || dz < 1536 || dz > 4096 || dx > 4096) return false;
  const std::uint16_t u = bearing_between(p, m);
  const std::uint32_t g = dist_sq_between(p, m);
  // Lengthwise gaps up to 3072 skip this lane check. Beyond that the width grows slowly, reaching
  // 8 at a gap of 4096.
  if (dx >= 3073 && !lane_is_clear(p, u, static_cast<std::uint32_t>((dx - 3072) / 128), g)) return false;
  if (angle_distance(p->facing, u) > 0x4000) {
    const auto t = static_cast<std::uint16_t>(turn_angle_toward(u, p->wanted_angle, 0x2000));
    if (!lane_is_clear(p, t, 16, usq(dz)) || !lane_is_clear(p, u, 64, sq(1024)) || !lane_is_clear(p, u, 48, sq(768)))
      return false;
  }
  if (nearest_opponent_within(m, 512.0f)) return false;
  const std::uint16_t w = p->wanted_angle;
  const MatchPlayer& k = opposing_keeper(p);
  // The lanes narrow with distance, because an opponent close to the mate can cut him off from
  // further to the side. The last one reaches as far as the lengthwise gap between the passer, not
  // the mate, and the opposing keeper.
  return lane_is_clear(m, w, 64, sq(768)) && lane_is_clear(m, w, 48, sq(1536)) && lane_is_clear(m, w, 32, sq(2048)) &&
         lane_is_clear(m, w, 18, sq(3072)) && lane_is_clear(m, w, 16, usq(trunc_abs(p->x - k.x)));
}

bool pressed_mate_pass_ok(MatchPlayer* p, MatchPlayer* m) {
  const float s = side_sign(p);
  if (ahead(p, m->x) < -kBoxLineX || gate_fails(m)) return false;
  if (too_early(p) || carrier_lane_clear() || offside_gamble_refuses(p, m)) return false;
  // An opponent must be within 2048 of the mate, while a later check refuses one within 512. The
  // mate is therefore pressed but not yet closed down.
  if (!valid_mate(p, m) || ax(m) > kBoxLine || !nearest_opponent_within(m, 2048.0f)) return false;
  const std::uint32_t g = dist_sq_between(p, m);
  if (p->action_state == kRunAtSpeedState && g < sq(1024)) return false;
  if (g < sq(512) || g > range_limit(p) || ax(p) > 10649) return false;
  const std::uint8_t zone = player_zone_code(p->id);
  // Zone 3 allows up to 4608, zones 4 and 5 refuse outright, and other zones allow up to 3072.
  if (zone == 3 ? g > sq(4608) : (zone == 4 || zone == 5 ? true : g > sq(3072))) return false;
  const std::int32_t dz = trunc_abs(p->z - m->z);
  // The mate may stand behind the passer by up to a quarter of the sideways gap: 400 when he is
  // 1600 across.
  if (ahead(p, m->x) + static_cast<float>(dz / 4) < ahead(p, p->x) || s * m->vx < -8.0f) return false;
  const std::uint16_t b = angle_to_point(p->x, p->z, m->x + s * static_cast<float>(dz) * 4.0f / 3.0f, m->z);
  if (!lane_is_clear(p, b, 48, sq(512)) || !lane_is_clear(m, m->wanted_angle, 32, sq(4096))) return false;
  const std::int32_t y = (99 - rated(p, kAbilityD, 30)) / 10;
  static constexpr std::uint32_t kCones[5] = {0x8000, 0x7000, 0x7000, 0x5000, 0x4000};
  if (nearest_opponent_within(m, 512.0f)) return false;
  // The factor 3/2 applies to the squared distance, so the lane reaches about 1.22 times as far as
  // the mate.
  return angle_distance(bearing_between(p, m), ai_player_heading(p)) < cone_by_y(y, kCones) &&
         lane_is_clear(p, b, 32, g / 2 * 3);
}

bool wing_pass_ok(MatchPlayer* p, MatchPlayer* m) {
  const float s = side_sign(p);
  if (gate_fails(m) || too_early(p) || offside_gamble_refuses(p, m)) return false;
  if (p->action_state == kRunAtSpeedState && (carrier_lane_clear() || open_way(p))) return false;
  if (!valid_mate(p, m) || open_way(p)) return false;
  if (az(m) < 4392 || az(m) > 7961 || ax(p) > kBoxLine || trunc_abs(static_cast<float>(static_cast<std::int32_t>(p->z)) - m->z) > kPitchWidth * 3 / 8 || ax(m) > 10265)
    return false;
  if (ax(m) > kBoxLine && angle_distance(m->wanted_angle, m->facing) > 0x4000) return false;
  const std::uint32_t g = dist_sq_between(p, m);
  if (g < sq(512) || g > range_limit(p) || s * m->vx < -24.0f) return false;
  const std::int32_t dz = trunc_abs(p->z - m->z);
  const std::int32_t f = dz > 512 ? dz : 512;
  const float k = dz < 1025 ? 256.0f : (dz <= 2048 ? -256.0f : -512.0f);
  // The mate is judged where ten more steps of his present speed would put him. With a sideways
  // gap under 1025 he must then be at least 384 ahead; up to 2048 he may be 128 behind, and beyond
  // that 384 behind, so wider balls tolerate a deeper receiver.
  if (s * (m->x + 10.0f * m->vx) - k - 128.0f < s * p->x) return false;
  const std::uint16_t gbear = bearing_between(p, m);
  const std::uint32_t c = angle_distance(p->facing, gbear);
  if (!(g <= sq(1536) || c <= 0x4800)) return false;
  const std::int32_t d = rated(p, kAbilityD, 30);
  const auto toward = static_cast<std::uint16_t>(turn_angle_toward(gbear, p->wanted_angle, 4096));
  // A passer rated 60 who is turned 0x4000 away needs a width of 4 - 6 + 16 = 14. The reach is the
  // sideways gap, at least 512, not the full distance.
  if (!lane_is_clear(p, toward, hw(static_cast<std::int32_t>(c / 4096) - d / 10 + 16), usq(f))) return false;
  // The index is checked before the lookup, so a mate with no valid entry skips this test.
  // Otherwise he is refused when he is heading roughly at that player.
  if (is_player_id(m->marked_index) && m->marked_index <= 22) {
    const MatchPlayer& marker = player_by_id(m->marked_index);
    if (angle_distance(m->wanted_angle, bearing_between(m, &marker)) < 0x3000) return false;
  }
  // A longer switch of play needs more room around the receiver. With f 3000 and rating 60 the
  // width is 6 + 16 + 24 = 46.
  const std::int32_t a = f > kPitchWidth / 4 ? 32 : f > kPitchWidth / 6 ? 16 : f > kPitchWidth / 8 ? 8 : f > kPitchWidth / 10 ? 4 : 0;
  return lane_is_clear(m, p->wanted_angle, hw(d / 10 + a + 24), sq(3072) + g / 2 * 3);
}

int long_pass_kind_to(MatchPlayer* p, MatchPlayer* m, int spread) {
  if (g_computer_players.skill_level == 0 || !player_is_active(m) || m->id == p->id || m->pass_readiness == 0) return 0;
  if (offside_gamble_refuses(p, m)) return 0;
  const std::uint16_t b = bearing_between(p, m);
  const std::int32_t dx = trunc_abs(p->x - m->x), dz = trunc_abs(p->z - m->z);
  const float line = side_sign(p) * team_lines_of_side((p->side & 1) ^ 1).offside_line_x;
  // Each step of spread opens the permitted turn by 0x800: spread 3 allows 8 x 0x800 = 0x4000, a
  // quarter turn.
  if (angle_distance(p->facing, b) > static_cast<std::uint32_t>((spread + 5) * 0x800)) return 0;
  if ((az(m) > kBoxHalf && ax(m) > 8217) || ahead(p, m->x) < ahead(p, p->x) || ahead(p, m->x) < line - 2048.0f ||
      ahead(p, m->x) - static_cast<float>(dz / 4) < ahead(p, p->x) || ax(m) > 10265 || dx < 1792)
    return 0;
  // A draw whose value is not used keeps the stream in step.
  (void)match_random_below(100);
  if (!lane_is_clear(p, b, 16, sq(2048)) || !lane_is_clear(p, b, 40, sq(1024))) return 0;
  const std::uint32_t g = dist_sq_between(p, m);
  // Beyond 6144 or under 2048 the ball is driven without further draws; only the distances between
  // leave a choice.
  if (g > sq(6144) || g < sq(2048)) return 2;
  if (match_random_below(100) < rated(p, kAbilityD, 30)) return 2;
  const std::uint8_t weight = find_set_piece_role(p, g <= sq(4096) ? kRoleShortWeight : kRoleLongWeight);
  if (match_random_below(60) < weight) return 2;
  // The lofted ball is what remains when the rating draw and the role draw have both failed, the
  // passer lacks this flag and a last chance at half his rating fails too.
  if (flag(p, kFlagS) == 0 && !match_random_chance(rated(p, kAbilityD, 30) / 2)) return 1;
  return 2;
}

bool pass_to_task_target(MatchPlayer* p, MatchPlayer* m, std::uint32_t dist_sq) {
  const std::uint8_t level = g_computer_players.skill_level;
  // 1.
  if (m->action_state == kKickRunState || m->speed > speed_cap_of(p) || ax(p) > kBoxLine ||
      !play_midpoint_opp_half(p) || level < 3)
    return false;
  const std::int32_t g2 = rated(p, kAbilityG, 40);
  const auto lane_w = hw(48 - g2 / 5);
  // 2. A team-mate well ahead: the way on from halfway between them.
  if (ahead(p, m->x) - ahead(p, p->x) > 2048.0f) {
    // The lane test starts from the player it is given, so a local copy is moved to the midpoint.
    // The real passer stays where he is.
    MatchPlayer halfway = *p;
    halfway.x = (p->x + m->x) / 2.0f;
    if (!lane_is_clear(&halfway, p->wanted_angle, lane_w, sq(2048))) return false;
  }
  // 3.
  const float sign = side_sign(p);
  if (sign * p->x < sign * team_lines_of_side(p->side & 1).mid_x) return false;
  const float reach = sign * team_lines_of_side((p->side & 1) ^ 1).offside_line_x - sign * p->x + 1280.0f;
  // A passer more than 1280 beyond the line has a negative reach; its square would be positive and
  // search a cone that should be empty, so it becomes 0.
  const std::uint32_t reach_sq = reach > 0.0f ? static_cast<std::uint32_t>(reach * reach) : 0u;
  if (count_players_in_cone(p, p->wanted_angle, 4096, reach_sq, kTeamMates) != 0) return false;
  // 4. Patience.
  const SideMatchSetup& setup = g_team_data.setups[p->team & 1];
  // The value e sets the odds: the pass needs a draw below e to come out 0, so a smaller e means
  // an earlier pass. A start of 20 becomes 10 through the tactic draw, then 5 if the side's pass
  // chain is already longer than 5.
  std::int32_t e = match_random_below(60) < find_set_piece_role(p, kRoleShortWeight) ? 10 : 20;
  if (match_random_below(100) < setup.tactic[2]) e /= 2;
  if (g_computer_players.side[p->side & 1].pass_chain > e / 2) e /= 2;
  // 5.
  const std::uint8_t zone = player_zone_code(p->id);
  bool middle = zone == 2 || zone == 3;
  // These zones make the pass rare, not impossible, because a draw below 255 can still come out 0.
  // The value is also kept out of the halving further down.
  if (zone < 2 || zone == 4) {
    e = kNoPatience;
  } else if (zone == 5) {
    if (ax(p) <= kBoxLine && !open_way(p)) middle = true;
    else e *= 2;
  }
  if (middle && az(p) < kBoxHalf) {
    const std::int32_t dm = rated(m, kAbilityD, 30);
    // From 20, with g2 60 and a mate rated 69, e falls by 3 and by (9 - 3) / 2 = 3 to 14. Each of
    // the two flags, when set, takes off 4 more.
    e = e - g2 / 20 - 4 * flag(m, kFlagS) - 4 * flag(p, kFlagQ) - (9 - (99 - dm) / 10) / 2;
    if (e < 4) e = 4;
  }
  const float dx = std::abs(p->x - m->x);
  // The floor of 4 applies before this halving, so e can end at 2 there. Elsewhere the smallest
  // path is 10, 5, 2, 1, so the draw below never gets a bound of 0.
  if (e != kNoPatience && dx < 1536.0f && lane_is_clear(p, p->wanted_angle, lane_w, sq(2048))) e /= 2;
  // 6.
  const std::int32_t target_id = job_target(p);
  const auto t = static_cast<std::uint8_t>(target_id);
  // An id outside the players falls back to player 1, so that the reference is valid for the reads
  // that follow.
  const MatchPlayer& target = player_by_id(is_player_id(t) && t <= 22 ? t : 1);
  SideAiState& st = g_computer_players.side[p->side & 1];
  if (match_random_below(e) == 0 && dist_sq > sq(768) && dist_sq < sq(3584) && std::abs(p->x - target.x) < 2048.0f) {
    if (target.control_kind != 0) {
      // Overwrites the side's first one_two entry with the target, the kind and the passer. A
      // target whose control_kind is 0 gets the ball with nothing queued.
      auto queue = [&](std::uint8_t kind) {
        st.one_two[0][0] = t;
        st.one_two[0][1] = kind;
        st.one_two[0][2] = p->id;
      };
      // All three branches play the same pass and differ only in the follow-up: kind 2 deep in the
      // opponents' half with the mate pressed, none in the middle branch, kind 1 otherwise.
      if (az(p) < kBoxHalf && play_deep_opp_6016(p) && match_random_below(3) == 0 && nearest_opponent_within(m, 2560.0f)) {
        ai_play_ball_to(p, t, 2, kCmdPass);
        queue(2);
      } else if (match_random_below(3) == 0 && az(p) < kBoxHalf &&
                 (match_random_below(3) == 0 || flag(m, kFlagR) != 0 || flag(m, kFlagS) != 0)) {
        ai_play_ball_to(p, t, 2, kCmdPass);
      } else {
        ai_play_ball_to(p, t, 2, kCmdPass);
        queue(1);
      }
    } else {
      ai_play_ball_to(p, t, 2, kCmdPass);
    }
    return true;
  }
  // 7.
  if (angle_distance(p->bearings[player_slot(m->id)], p->facing) < 0x4000) {
    // A second way to the same pass when the patience draw or its distances failed. With g2 50,
    // line-up rating 60 and level 3 the chance is 55 + 15 + 20 = 90 before flags.
    const std::int32_t c = (g2 + lineup_rating(p)) / 2 + 5 * level + 10 * flag(m, kFlagR) + 20 * flag(p, kFlagQ) + 20;
    // Despite the name, this is used as a reach: 2816 at level 3 and 256 less for each level
    // above. A team-mate in that thin cone stops the pass.
    const auto width = static_cast<std::uint32_t>((14 - level) * 256);
    if (match_random_chance(c) && count_players_in_cone(p, p->wanted_angle, 16, width * width, kTeamMates) == 0) {
      ai_play_ball_to(p, t, 2, kCmdPass);
      return true;
    }
  }
  return false;
}

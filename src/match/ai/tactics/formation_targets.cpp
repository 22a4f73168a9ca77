/*
 * Turns a player's role, his slot cells and the state of the ball into the point he should hold,
 * one way in attack and another in defence. Both target functions start from
 * compute_base_role_position, which slides his cells by an anchor near the play, then pass x and z
 * by reference through one role routine, apply_side_tactics and the closing limits, each working
 * on the result of the one before. Comparisons are multiplied by s, 1 for side 0 and -1 for side
 * 1, so that larger means nearer the attacked goal. The stored anchor is shared by the whole side
 * and is current only after a base position call.
 */
#include "match/ai/tactics/formation_targets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "match/actions/kick/kick_power.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/tactics/defending_fields.h"
#include "match/ai/tactics/positioning_jobs.h"
#include "match/ai/tactics/pressure_mode.h"
#include "match/ai/tactics/role_rating.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

namespace df = decision_fields;

namespace {

// The formation cell grid: 7 rows of 15 columns per axis, in the frame of
// the player's own side.
constexpr float kCellRowX[7] = {-kGoalLineX, -9617, -5770, -1923, 1923, 5770, 9617};
// Fifteen columns about 256.4 apart fill one row step of 3847, so the cells 0 to 104 run in even
// steps from the own goal line to the far one.
constexpr float kCellColumnX[15] = {128, 384, 641, 897, 1154, 1410, 1667, 1923, 2180, 2436, 2693, 2949, 3205, 3462, 3718};
constexpr float kCellRowZ[7] = {-kTouchLineZ, -6235, -3741, -1247, 1247, 3741, 6235};
constexpr float kCellColumnZ[15] = {83, 249, 415, 581, 748, 914, 1080, 1247, 1413, 1579, 1745, 1912, 2078, 2244, 2410};
// A player stores one x cell, and the cell 40 further on is the other end of his slide. The first
// cell stops at 64 because 64 + 40 = 104 is the last cell of the grid.
constexpr int kLastCellA = 64, kCellSlide = 40, kLastCellB = 104;
// The anchor moves in play only by steps of at least this much.
constexpr std::int32_t kAnchorStep = 1536;
constexpr float kAnchorLimitX = kGoalLineX, kAnchorLimitZ = kTouchLineZ;
constexpr float kBaseLimitX = 13337.0f, kBaseLimitZ = 8601.0f;
// The anchor in 30ths of the half-length and in steps of 538.85 across.
constexpr float kAnchorXScale = 0.0022280f;
constexpr float kAnchorZScale = 0.0000927902f;
constexpr float kOwnHalfMiddle = 6732.5f;
constexpr float kGoalKickAnchorZ = 2344.0f;
// The attack target never lies beyond this toward the attacked goal; the
// defence target never beyond this from the centre line.
constexpr float kAttackLimitX = 11769.0f;
constexpr float kDefenceLimitX = 11545.0f;
constexpr float kWingLimitX = 10649.0f;

float sign_of_side(int side) { return (side & 1) == 0 ? 1.0f : -1.0f; }
float side_sign(const MatchPlayer* p) { return sign_of_side(p->side); }
// The cast cuts toward zero and then narrows to 16 bits, so a value outside that range wraps
// instead of stopping at the limit: 40000 becomes -25536.
std::int32_t trunc16(float v) { return static_cast<std::int16_t>(static_cast<std::int32_t>(v)); }
// The fraction is gone before the caller compares, so 2048.9 does not count as greater than 2048.
float trunc_abs(float v) { return static_cast<float>(std::abs(trunc16(v))); }
// The sign of a value, 0 counted as positive.
float sign_plus(float v) { return v < 0.0f ? -1.0f : 1.0f; }
float clamp_abs(float v, float limit) { return std::fabs(v) > limit ? std::copysign(limit, v) : v; }

// The weight is limited here so that callers may pass the bare result of a formula.
// back_line_zone0_adjust passes 7 - weight / 14, which reaches 0 at a weight of 99 and then leaves
// a unchanged.
float bt(float a, float b, float w) {
  if (w <= 0.0f) return a;
  if (w >= 10.0f) return b;
  return blend_tenths(a, b, w);
}
float bp(float a, float b, float w) {
  if (w <= 0.0f) return a;
  if (w >= 100.0f) return b;
  return blend_percent(a, b, w);
}
float bt(float a, float b, std::int32_t w) { return bt(a, b, static_cast<float>(w)); }
float bp(float a, float b, std::int32_t w) { return bp(a, b, static_cast<float>(w)); }

// The ball's predicted x and z ScaledFrameTable[k] frames ahead.
float ball_x_ahead(int k) { return g_ball.prediction.x[prediction_frame(scaled_frames(k))]; }
float ball_z_ahead(int k) { return g_ball.prediction.z[prediction_frame(scaled_frames(k))]; }

bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }
int team_of(const MatchPlayer* p) { return p->team & 1; }
int level_of(const MatchPlayer* p) { return team_attack_level(team_of(p)); }
bool team_out(int team) { return g_ball_play.out_of_possession[team & 1] != 0; }
std::uint8_t ball_holder() { return g_ball_play.ball_owner; }
// The no-player id is read as player 1 so that there is a record to return. anchor_point and
// line_push_test therefore test the owner against 0 before they call this.
const MatchPlayer& holder_record(std::uint8_t id) { return player_by_id(id == kNoPlayer ? 1 : id); }
std::int32_t r_ability(const MatchPlayer* p, df::AbilityField f, std::uint32_t base) { return df::rated(p, f, base); }
std::uint8_t zone_of(const MatchPlayer* p) { return player_zone_code(p->id); }
// The first outfield id of the other side and the keeper of his own.
std::uint8_t opponent_id_of(const MatchPlayer* p) { return static_cast<std::uint8_t>(first_id_of_side((p->side & 1) ^ 1) + 1); }
std::uint8_t team_first_id_of(const MatchPlayer* p) { return first_id_of_side(p->side & 1); }
int count_box_runners_of(const MatchPlayer* p) { return count_box_runners(p, 0); }
// The back line of the side with the ball follows it while the side's
// follow counter runs.
bool back_line_follows() { return g_computer_players.back_line_follow != 0; }

const TeamLinesRecord& lines() { return g_team_positions.lines; }
float own_off(const MatchPlayer* p) { return lines().offside_x[p->side & 1]; }
float their_off(const MatchPlayer* p) { return lines().offside_x[(p->side & 1) ^ 1]; }
float own_front(const MatchPlayer* p) { return lines().front_x[p->side & 1]; }
float their_front(const MatchPlayer* p) { return lines().front_x[(p->side & 1) ^ 1]; }
float own_mid(const MatchPlayer* p) { return lines().mid_x[p->side & 1]; }

// The keepers have no formation cells: their point is the middle of their
// goal-area line.
bool is_keeper(const MatchPlayer* p) { return p->id == kKeeperIdSide0 || p->id == kKeeperIdSide1; }

float anchor_x(const MatchPlayer* p) { return g_team_positions.anchor_x[p->side & 1]; }
float anchor_z(const MatchPlayer* p) { return g_team_positions.anchor_z[p->side & 1]; }

// AiPlaySettled: play has run longer than 16 runs of the open-way watch
// since the restart, counted as the time those runs take at 60 Hz.
bool play_settled() { return g_computer_players.play_ticks > play_watch_runs(16); }
std::uint8_t alert_countdown() { return g_team_analysis.attack_alert; }
bool open_way_of_side(int side) { return g_rule_event.open_lane[side & 1] != 0; }

// ---- the anchor ----

void anchor_point(const MatchPlayer* p, float& ax, float& az) {
  // Kick-off and goal kick return points of their own at once; the other situations leave the
  // switch and have their point cut to whole units at the end.
  const float s = side_sign(p);
  switch (get_game_state(1)) {
    case kSituationKickOff:
      ax = static_cast<float>(trunc16(-kOwnHalfMiddle * s));
      az = 0.0f;
      return;
    case kSituationOpenPlay: {
      const BallPlayState& b = g_ball_play;
      // The first source that applies wins: the aim point of a set-piece kick, then the focus
      // point, then a point in front of the holder, and for a free ball its predicted place.
      // Changing the order changes which one the whole side's shape follows.
      if (g_ball.state == kBallSetPieceKick) {
        ax = static_cast<float>(g_pass_aim_point.aim_point_x);
        az = static_cast<float>(g_pass_aim_point.aim_point_z);
        // The side out of possession anchors 1536 units nearer its own goal, which draws its whole
        // shape back: for side 0 an aim point at 5000 gives an anchor at 3464.
        if (team_out(team_of(p))) ax -= 1536.0f * s;
      } else if (b.focus_point_x != kNoPoint) {
        ax = static_cast<float>(b.focus_point_x);
        az = static_cast<float>(b.focus_point_z);
      } else if (b.ball_owner != 0) {
        const MatchPlayer& h = holder_record(b.ball_owner);
        // Even a standing holder puts the anchor 1024 units in front of him, and a speed of 6400
        // adds 1600 for 2624 in all.
        const std::int32_t reach = h.speed / 4 + 1024;
        ax = h.x + static_cast<float>(dir_step_x(h.facing, reach));
        az = h.z + static_cast<float>(dir_step_z(h.facing, reach));
      } else {
        ax = ball_x_ahead(10);
        az = ball_z_ahead(10);
      }
      break;
    }
    case kSituationFreeKick:
    case kSituationThrowIn:
    case kSituationCorner:
      ax = g_match_flow.restart_x;
      az = g_match_flow.restart_z;
      break;
    case kSituationGoalKick:
      // The signs come from the ball and not from the side, so both sides get the same anchor, at
      // the end where the kick is taken.
      ax = kGoalAreaLineX * sign_plus(static_cast<float>(trunc16(g_ball.m.x)));
      az = kGoalKickAnchorZ * sign_plus(static_cast<float>(trunc16(g_ball.m.z)));
      return;
    default:
      ax = g_ball.m.x;
      az = g_ball.m.z;
      break;
  }
  ax = static_cast<float>(trunc16(ax));
  az = static_cast<float>(trunc16(az));
}

// The quotient picks the row and the remainder the column: cell 16 is row 1, column 1, so x =
// -9617 + 384 = -9233.
float cell_x(int c) { return kCellRowX[c / 15] + kCellColumnX[c % 15]; }
float cell_z(int c) { return kCellRowZ[c / 15] + kCellColumnZ[c % 15]; }

// ---- the attack role routines ----

int line_ex_weight(const MatchPlayer* p) { return player_position_line_ex(p, 0); }

// k runs from 0 to 3 and says how far forward his position setting lets him go; with 0 he keeps
// the formation point apart from the final limit.
void attack_target_fullback(const MatchPlayer* p, float s, float& x, float& z) {
  const int level = level_of(p);
  int k = 0;
  const int line = player_position_line(p);
  if (line == 1 && !play_deep_own_3008(p)) k = 1;
  if (line == 2) k = 2;
  if (player_position_line_ex(p, 1) == 2) ++k;
  // Both counts are taken around his own side's offside line, so he goes forward only when the
  // backs there at least match the opposing forwards. The ball must also have passed a mark that
  // moves back 768 units a level, from 1683.125 at level 0 to -1388.875 at level 4.
  if (k > 0 && count_backs_near_line(p->id, 1) >= count_forwards_near_line(opponent_id_of(p), 1) &&
      g_ball.m.x * s > 1683.125f - 768.0f * static_cast<float>(level)) {
    // An ability of 60 at level 2 puts this point 24 * 80 = 1920 units beyond the ball. On the
    // anchor's flank k = 2 then draws x 30 percent of the way to it; on the other flank he needs
    // the matching tactic and gets 20 percent.
    const float f = g_ball.m.x + 24.0f * s * static_cast<float>(r_ability(p, df::kAbilityG, 40) + 10 * level);
    if ((z < 0.0f) == (anchor_z(p) < 0.0f)) {
      x = bp(x, f, 15 * k);
    } else if ((side_tactic_active(p, 3) && p->role == 9) || (side_tactic_active(p, 4) && p->role == 8)) {
      x = bp(x, f, 10 * k);
      z = std::copysign(kBoxHalfWidth, z);
    }
  }
  x = clamp_abs(x, kBoxLineX);
}

// There are two separate ways through: a line that follows the ball returns early with its own
// limits, while the rest of the code starts from the formation point and caps how far up it may
// lie.
void attack_target_back(const MatchPlayer* p, float s, float& x, float& z) {
  const float px = p->x, pz = p->z;
  const float ball_x = g_ball.m.x, ball_z = g_ball.m.z;
  // The back line follows the ball.
  if (back_line_follows() && ball_holder() != 0 && get_game_state(1) == kSituationOpenPlay) {
    // He holds 3584 units behind the ball. If he is wider than the ball, the distance shrinks with
    // the gap across: at 3072 it is 3584 - 1024 * 14 / 8 = 1792, and it reaches 0 at 4096, so a
    // far back comes level with the ball.
    float d = 3584.0f;
    if (trunc_abs(pz) > trunc_abs(ball_z)) {
      const float e = trunc_abs(pz - ball_z);
      if (e > 4096.0f) d = 0.0f;
      else if (e > 2048.0f) d = static_cast<float>(3584 - (static_cast<std::int32_t>(e) - 2048) * 14 / 8);
    }
    x = ball_x - d * s;
    if (x * s < -kWingLimitX) x = -kWingLimitX * s;
    // When his own keeper has the ball, a target less than 5120 units across from it moves six
    // tenths of the way out to that distance, on the side of the ball where it already lies.
    if (ball_holder() == team_first_id_of(p)) {
      if (trunc_abs(z - ball_z) < 5120.0f) z = bt(z, ball_z + 5120.0f * sign_plus(z - ball_z), 6);
    }
    if (x * s > 0.0f) x = 0.0f;
    return;
  }
  // With a free ball and a target beyond it, x is rebuilt from where he stands, moving 30 to 63
  // percent of the way to a point 1024 units behind the ball as the back-line weight goes from 0
  // to 99.
  if (ball_holder() == 0 && x * s > ball_x * s)
    x = bp(px, ball_x - 1024.0f * s, back_line_weight(team_of(p)) / 3 + 30);
  std::int32_t r = 0;
  switch (p->role) {
    case 1: case 2: case 3: case 6: case 7:
      r = play_deep_opp_6016(p) ? 1024 : (play_deep_opp_3008(p) ? 512 : -1024);
      break;
    case 4: r = -1024; break;
    case 5: r = 768; break;
    default: break;
  }
  const std::int32_t g = side_back_line_percent(team_of(p));
  // The limit is in the side's own frame, where 0 is the halfway line. With g = 50 and r = -1024
  // it is -1024 + (25 - 99) * 20 = -2504, so the target stays at least 2504 units inside his own
  // half.
  const auto limit = static_cast<std::int16_t>(r + (g / 2 - 99) * 20);
  // The step of 4096 from where he stands is applied before the limit, so the limit has the last
  // word.
  if (p->pressure_mode <= 4 && trunc_abs(px - x) > 4096.0f) x = px + 4096.0f * sign_plus(x - px);
  if (x * s > static_cast<float>(limit)) x = static_cast<float>(limit) * s;
}

void attack_target_holding_mid(const MatchPlayer* p, float s, float& x, float& z) {
  const int level = level_of(p);
  const int zc = zone_of(p);
  const int k = line_ex_weight(p);
  if (zc <= 1) {
    // The weight falls from five tenths at level 0 to one tenth at level 4, so a bolder side keeps
    // its holding men further up.
    x = bt(x, (own_mid(p) + own_off(p)) / 2.0f, 5 - level);
  } else if (zc <= 5) {
    if (k == 0) x = bt(x, own_off(p), 5 - level);
    else if (k == 2) x = x + 768.0f * static_cast<float>(level) * s;
  }
  // Role 12 gets a larger share than the other holding roles wherever w is set, so he follows the
  // ball across the pitch more closely.
  const bool r12 = p->role == 12;
  std::int32_t w = 0;
  if (zc <= 1) {
    w = r12 ? 15 : 10;
  } else if (zc <= 3) {
    w = r12 ? 25 : 15;
  } else if (zc == 4) {
    if (k == 2) {
      if (level == 2 || level == 3) x = 5913.0f * s;
      else if (level == 4) x = kBoxLineX * s;
    }
    const std::uint8_t code = player_position_byte(p);
    // A code in neither group leaves t at 0, so in zone 4 such a man is drawn two tenths toward
    // the halfway line rather than left alone.
    float t = 0.0f;
    if (in_range(code, 2, 4)) t = -2344.0f * s;
    else if (in_range(code, 6, 8)) t = 2344.0f * s;
    x = bt(x, t, 2);
    w = r12 ? 20 : 10;
  } else if (zc == 5) {
    w = r12 ? 30 : 20;
  }
  z = bp(z, ball_z_ahead(6), w);
  if (side_tactic_active(p, 7) && line_push_test(p, 0)) x = bt(x, own_off(p), 4);
}

// Roles 15, 16, 22, 23 (wide) and 17-21 (centre): the centre variant
// differs in zones 0-1, in the z step of zones 2-3 and in zone 4.
void attack_target_midfield(const MatchPlayer* p, float s, float& x, float& z, bool centre) {
  const int level = level_of(p);
  const int zc = zone_of(p);
  const int k = line_ex_weight(p);
  const float ball_z6 = ball_z_ahead(6);
  // One percent for each 512 units between target and ball, so a man 5120 units across is drawn 10
  // percent and one close to the ball hardly at all.
  auto ball_gap_weight = [&] { return static_cast<std::int32_t>(trunc_abs(z - g_ball.m.z)) / 512; };
  if (zc <= 1) {
    if (centre) {
      x = (x + own_mid(p)) / 2.0f;
      z = bp(z, ball_z6, ball_gap_weight());
    } else {
      x = own_mid(p) / 2.0f;
    }
  } else if (zc <= 3) {
    z = centre ? bp(z, ball_z6, ball_gap_weight()) : bt(z, ball_z6, 1);
    float add = 0.0f;
    if (k == 0) {
      add = 192.0f * static_cast<float>(level);
    } else if (k == 2) {
      x = bt(x, ball_x_ahead(5), 1);
      add = 512.0f * static_cast<float>(level);
    } else {
      add = 384.0f * static_cast<float>(level);
    }
    x = x + add * s;
  } else if (zc == 4) {
    // Each level below 3 holds him further back: 6553 units at level 0, 7577 at level 1 and 8601
    // at level 2, then the full 10649 from level 3 on.
    if (centre ? k != 0 : k == 2)
      x = level < 3 ? s * (kWingLimitX - 1024.0f * static_cast<float>(4 - level)) : s * kWingLimitX;
    if (!centre) {
      // Multiplying by s puts the flank in the side's own frame. Role 22 on one flank and role 23
      // on the other come inside, by 60 / 20 + 1 = 4 tenths for an ability of 60.
      const bool near_side = anchor_z(p) * s >= 0.0f;
      if ((near_side && p->role == 22) || (!near_side && p->role == 23))
        z = bt(z, 0.0f, r_ability(p, df::kAbilityG, 40) / 20 + 1);
    }
    x = clamp_abs(x, kWingLimitX);
  } else if (zc == 5) {
    x = bt(x, g_ball.m.x, 1);
    // A man who has not reached the box line gets a fixed x here, which throws away the blend
    // toward the ball just made.
    if (trunc_abs(p->x) < kBoxLineX) x = 6169.0f * s;
    z = bt(z, 0.0f, r_ability(p, df::kAbilityG, 40) / 20 + 3);
  }
}

void attack_target_role_24_28(const MatchPlayer* p, float s, float& x, float& z) {
  const int level = level_of(p);
  const int zc = zone_of(p);
  const int k = line_ex_weight(p);
  // ax is the anchor's z, not its x; attack_target_forward uses the name in the same way.
  const float ax = anchor_z(p);
  if (zc <= 1) {
    x = (own_front(p) + own_mid(p) + x) / 3.0f;
  } else if (zc == 2 || zc == 3) {
    if (zc == 3) {
      x = bt(x, kGoalAreaLineX * s, 1);
      z = z * 2.0f / 3.0f;
    }
    z = bt(z, ball_z_ahead(6), 1);
  } else if (zc == 4) {
    // The target drifts to the flank away from the anchor and is then halved. With z = 4000 and an
    // anchor at 3000 it goes to 2600 and ends at 1300.
    z = bt(z, -ax, 2) / 2.0f;
    x = bt(x, own_front(p), k + 1);
  } else if (zc == 5) {
    const bool settled = ball_low_and_settled();
    if (trunc_abs(p->x) < kBoxLineX && !settled) x = 6681.0f * s;
    x = bt(x, own_front(p), k + 2);
    // With enough box runners counted, 2 at level 0 and 4 at level 4, a man short of the box line
    // stays at his present depth instead of joining them. This comes after the other x steps so
    // that it overrides them.
    if (trunc_abs(p->x) < kBoxLineX && count_box_runners_of(p) >= level / 2 + 2) x = p->x;
    if (settled) z = z / 3.0f;
    // The target keeps at least 1792 units across from the anchor; one exactly level with it goes
    // to the positive side.
    if (trunc_abs(z - ax) < 1792.0f) z = ax + 1792.0f * sign_plus(z - ax);
  }
  // This is a soft limit that takes off half of the excess: 11649 becomes 11149, not 10649.
  if (trunc_abs(x) > kWingLimitX) x = bt(x, std::copysign(kWingLimitX, x), 5);
  if (play_midpoint_own_half(p)) z = bt(z, ball_z_ahead(6), 2);
}

void attack_target_forward(const MatchPlayer* p, float s, float& x, float& z) {
  const int line = line_ex_weight(p);
  // The three position lines become 0, 3 and 6, which enter the leads and blend weights below, so
  // a more advanced setting means a longer lead.
  const int k = line == 0 ? 0 : (line == 1 ? 3 : 6);
  int zc = zone_of(p);
  if (zc == 0 && play_deep_opp_3008(p)) zc = 3;
  const float ball_x = g_ball.m.x;
  const float ax = anchor_z(p);
  const float pz = p->z;
  const bool r29_30 = p->role == 29 || p->role == 30;
  // Only a target within the lead of the ball, on either side of it, is moved to the full lead. In
  // zones 0 and 1 the lead is 2560 units for k = 0 and 3520 for k = 6.
  auto lead_by = [&](std::int32_t lead) {
    if (trunc_abs(ball_x - x) < static_cast<float>(lead)) x = ball_x + static_cast<float>(lead) * s;
  };
  // The factor depends on where he stands now and not on the target: three quarters from the box's
  // half width outward, five sixths inside it.
  auto narrow = [&] { z = trunc_abs(pz) >= kBoxHalfWidth ? z * 0.75f : z * 0.8333333f; };
  if (zc <= 1) {
    if (r29_30) x = bt(x, own_mid(p), 2);
    else z = z * 0.85714287f;
    lead_by((k + 16) * 160);
  } else if (zc == 2) {
    if (r29_30) x = bt(x, own_mid(p), 1);
    // The ball's z is negated, so he drifts to the flank opposite the ball, by 15 to 27 percent as
    // k goes from 0 to 6.
    z = bp(z, -ball_z_ahead(6), 2 * k + 15);
    x = bt(x, kBoxLineX * s, 2);
    narrow();
    lead_by((k + 20) * 128);
  } else if (zc == 3 || zc == 5) {
    z = bp(z, -ball_z_ahead(6), 2 * k + 5);
    x = bt(x, kBoxLineX * s, 2);
    narrow();
    lead_by((k + 16) * 128);
    const std::uint16_t ahead = (p->side & 1) == 0 ? 0 : 0x8000;
    // If the lane straight toward the attacked goal is clear and he is within 3072 units of the
    // anchor across, he keeps his own z and runs straight instead of being drawn sideways.
    if (trunc_abs(ax - pz) < 3072.0f && lane_is_clear(p, ahead, 16, 1536u * 1536u)) z = pz;
  } else if (zc == 4) {
    x = bt(x, ball_x_ahead(10), 3);
    x = bt(x, kGoalAreaLineX * s, k);
    if ((z < 0.0f) == (ax < 0.0f)) z = bp(z, -ball_z_ahead(6), 10);
    z = z / 2.0f;
    // A man already on the flank away from the anchor, and nearer to the anchor than his target
    // is, stays on his line rather than moving out again.
    if ((pz < 0.0f) != (ax < 0.0f) && std::fabs(pz - ax) < std::fabs(z - ax)) z = pz;
    z = clamp_abs(z, 2344.0f);
  }
}

// ---- the defence role routines ----

void back_line_zone0_adjust(const MatchPlayer* p, float s, float& x, float& z) {
  const float front = their_front(p);
  if (play_deep_own_6016(p) && x * s < front * s) x = front;
  if (ball_holder() == 0) {
    z = bt(z, p->z, 2);
    // The pull to the opponents' front line is strongest for a weight of 0, at seven tenths, and
    // is gone at 99.
    x = bt(x, front, 7 - back_line_weight(team_of(p)) / 14);
  }
  const float bx = g_ball.m.x;
  const int opp_team = team_of(p) ^ 1;
  // Looks level with the ball on the anchor's z. With no teammate within 1024 units of that point
  // and an opponent within 2048, a target beyond the ball is brought back level with it.
  if (count_outfield_near_point(team_of(p), 1024.0f, bx, anchor_z(p)) == 0 &&
      count_outfield_near_point(opp_team, 2048.0f, bx, anchor_z(p)) != 0 && x * s > bx * s)
    x = bx;
}

// Shared last step of the back roles. It changes nothing until play has run a while, and the zone
// decides how much of it runs: zones 0, 1, 4 and 5 return after the pull to the line depth.
void back_line_adjust(const MatchPlayer* p, float s, float& x, float& z, int zc) {
  (void)z;
  if (g_computer_players.in_play_ticks < in_play_watch_runs(16)) return;
  const int side = p->side & 1;
  const int level = level_of(p);
  const float bx = g_ball.m.x;
  const float front = their_front(p);
  // The most he may drop behind the opponents' front line: 256 * 14 = 3584 units at level 2, or
  // 4608 when the ball is already behind that line.
  float t = 256.0f * static_cast<float>(level + 12);
  if (bx * s < front * s) t += 1024.0f;
  if (x * s < front * s - t) x = front - t * s;
  if (open_way_of_side(side ^ 1)) return;
  const std::int32_t g = side_back_line_percent(team_of(p));
  const float depth = static_cast<float>(g_team_positions.line_depth_x[side]);
  const float off = own_off(p);
  const std::uint8_t weight = back_line_weight(team_of(p));
  if (zc <= 1 || zc == 4 || zc == 5) {
    // The back-line percent sets how firmly the target follows the line depth, from two tenths at
    // 0 to nine tenths at 100.
    const std::int32_t q = g / 14 + 2;
    x = bt(x, depth, q);
    if (x * s < off * s + 1024.0f) x = bt(x, off + 1024.0f * s, q);
    return;
  }
  if (zc == 2 || zc == 3) {
    std::int32_t u = g / 14;
    x = bt(x, depth, u + 2);
    const int band = weight / 14;
    const int lower = band <= 1 ? 3 : (band <= 3 ? 2 : (band <= 5 ? 1 : 0));
    u = std::max(0, u - lower);
    // With g = 70 and a weight of 30, u starts at 5, loses 2 and gives a limit of 3 * 384 - 11545
    // = -10393. A higher back-line percent therefore forbids deeper targets, and a target past the
    // limit is set on it.
    const float lim = static_cast<float>(384 * u) - kDefenceLimitX;
    if (x * s < lim) x = lim * s;
  }
  // Zones 2, 3 and codes above 5: drop goal-side of the ball.
  const std::int32_t r = r_ability(p, df::kAbilityM, 20);
  // The trigger and the drop use the same distance, 16 * r + 2048. With r = 60, a ball less than
  // 3008 units ahead of where he stands puts him 3008 units goal-side of it.
  if (bx * s < p->x * s + static_cast<float>(16 * r + 2048)) x = bx - static_cast<float>(16 * (r + 128)) * s;
  if (x * s < off * s)
    x = bt(x, off + 128.0f * s, df::lineup_rating(p) / 20 + (weight / 2) / 14);
  if (ball_holder() == 0) return;
  // The deepest man sets the line, so without an alert his target does not go back but steps 128
  // units forward. He is then drawn toward a point 256 ahead of himself, by 30 + 20 = 50 percent
  // for a rating of 60 and 2560 units from the middle.
  const std::uint8_t d = deepest_outfield_player(side);
  if (d == p->id) {
    if (alert_countdown() == 0 && x * s < p->x * s) x = p->x + 128.0f * s;
    if (!open_way_of_side(side ^ 1))
      x = bp(x, p->x + 256.0f * s, df::lineup_rating(p) / 2 + static_cast<std::int32_t>(trunc_abs(p->z)) / 128);
  } else if (defending_fields::marking_target_of(&player_by_id(d)) != 0 && x * s < off * s + 128.0f) {
    // The deepest man is following an opponent, so the others hold 128 units in front of the
    // offside line instead of sinking with him.
    x = off + 128.0f * s;
  }
}

// Zone 0 falls through on purpose, adding the zone 1 blends to its own. Successive blends work on
// each other's result: in zones 2 and 3 a z of 1000 with an anchor at 3000 goes to 900 and then to
// 1320.
void defence_target_centre_back(const MatchPlayer* p, float s, float& x, float& z) {
  const int zc = zone_of(p);
  const float off = own_off(p);
  const float az = anchor_z(p);
  z = 0.8f * z;
  switch (zc) {
    case 0:
      back_line_zone0_adjust(p, s, x, z);
      [[fallthrough]];
    case 1:
      z = bt(z, az, 1);
      x = bt(x, off, 3);
      break;
    case 2:
    case 3:
      z = bt(z, 0.0f, 1);
      z = bt(z, az, 2);
      // In zone 3 the deepest man moves three tenths to the offside line and the others five,
      // which evens out the line around him.
      x = bt(x, off, (zc == 3 && deepest_outfield_player(p->side) != p->id) ? 5 : 3);
      x = clamp_abs(x, kBoxLineX);
      break;
    case 4:
      z = bt(z, 0.0f, 4);
      x = (g_ball.m.x - 768.0f * s + x) / 2.0f;
      x = bt(x, off, 5);
      break;
    case 5:
      z = bt(z, 0.0f, 4);
      if (!open_way_of_side((p->side & 1) ^ 1)) x = bt(x, off, 5);
      break;
    default: break;
  }
  back_line_adjust(p, s, x, z, zc);
  // This stays last because back_line_adjust can push the target forward; the centre backs must
  // not end up beyond the halfway line.
  if (x * s > 0.0f) x = 0.0f;
}

// Zones 1 to 3 draw z slightly toward the mirror of the anchor, which keeps width on the side away
// from play. Zone 0 has no case and goes straight to the shared limits.
void defence_target_side_back(const MatchPlayer* p, float s, float& x, float& z) {
  const int zc = zone_of(p);
  const float off = own_off(p);
  const float az = anchor_z(p);
  switch (zc) {
    case 1:
    case 2:
      z = bp(z, -az, 5);
      x = bt(x, off, 3);
      break;
    case 3:
      z = bp(z, -az, 10);
      x = bt(x, off, 3);
      x = clamp_abs(x, 9625.0f);
      break;
    case 4:
      // Blending a tenth of the way to the opposite value leaves eight tenths of the width: 1000
      // becomes 800.
      z = bt(z, -z, 1);
      x = (g_ball.m.x - 512.0f * s + x) / 2.0f;
      break;
    case 5: x = g_ball.m.x - 1280.0f * s; break;
    default: break;
  }
  // Unlike the centre backs' limit, this one comes before back_line_adjust, which may still move
  // the target past it.
  if (x * s > -1024.0f) x = -1024.0f * s;
  back_line_adjust(p, s, x, z, zc);
}

void defence_target_wing(const MatchPlayer* p, float s, float& x, float& z) {
  const int zc = zone_of(p);
  const float off = own_off(p);
  const float az = anchor_z(p);
  const bool deepest = deepest_outfield_player(p->side) == p->id;
  switch (zc) {
    case 0:
      back_line_zone0_adjust(p, s, x, z);
      [[fallthrough]];
    case 1:
      z = bt(z, 0.0f, 1);
      z = bt(z, az, 1);
      x = bt(x, off + 512.0f * s, 4);
      break;
    case 2:
      z = bt(z, 0.0f, 1);
      z = bt(z, az, 2);
      x = bt(x, off + 512.0f * s, 3);
      break;
    case 3:
      z = bt(z, 0.0f, 2);
      z = bt(z, az, 2);
      // These roles stand 512 units in front of the offside line, but the deepest man aims 1024 in
      // front, so the man who holds the line back is drawn up more.
      x = bt(x, off + (deepest ? 1024.0f : 512.0f) * s, 3);
      x = clamp_abs(x, kBoxLineX);
      break;
    case 4:
      z = bt(z, 0.0f, 4);
      x = bt(x, off, 5);
      break;
    case 5:
      z = bt(z, 0.0f, 4);
      x = bt(x, off, 5);
      if (deepest) x += 1024.0f * s;
      break;
    default: break;
  }
  if (zc != 4 && alert_countdown() != 0) z = bt(z, az, 2);
  back_line_adjust(p, s, x, z, zc);
}

// Until play has settled after a restart, midfielders stay near where they
// stand.
void hold_near_position(const MatchPlayer* p, float& x) {
  if (play_settled()) return;
  // For a man standing at 0 with a target of 3000 this gives 1000 if he has a speed cap and 1500
  // if not.
  x = p->speed_cap != 0 ? (2.0f * p->x + x) / 3.0f : (x + p->x) / 2.0f;
}

void defence_target_holding_mid(const MatchPlayer* p, float s, float& x, float& z) {
  const int zc = zone_of(p);
  const int level = level_of(p);
  const float off = own_off(p);
  const int line = player_position_line_ex(p, 1);
  int k = line;
  const float az = anchor_z(p);
  const bool negative = az * s < 0.0f || (az == 0.0f && (p->side & 1) == 0);
  const std::uint8_t code = player_position_byte(p);
  // Two extra steps of k for these codes, depending on which flank of the side's own frame the
  // anchor lies, keep such a man further in front of the line through the gap below.
  if ((code == 3 || code == 4) && negative) k += 2;
  if ((code == 6 || code == 7) && !negative) k += 2;
  if (line == 0) {
    z = bp(z, ball_z_ahead(6), 10);
    x = bt(x, off, 2);
  } else if (line == 1) {
    z = bp(z, ball_z_ahead(6), 5);
    x = bt(x, off, 1);
  }
  hold_near_position(p, x);
  // With no alert and no open way, a target too near the line is set to 256 * (level + 4) units in
  // front of it: 1024 at level 0, 1536 at level 2.
  if (alert_countdown() == 0 && !open_way_of_side((p->side & 1) ^ 1) &&
      x * s < off * s + 256.0f * static_cast<float>(level) + 1024.0f)
    x = off + 256.0f * static_cast<float>(level + 4) * s;
  if (zc == 0) {
    x = ((2.0f * their_front(p) + g_ball.m.x) / 3.0f + x) / 2.0f;
  } else if (zc == 1) {
    z = bt(z, ball_z_ahead(6), 1);
  } else if (zc == 2 || zc == 3) {
    z = bt(z, ball_z_ahead(6), 1);
    x = bt(x, off, 1);
  } else if (zc == 4 || zc == 5) {
    x = bt(x, off, 1);
    if (trunc_abs(x) > kBoxLineX) x = -kBoxLineX * s;
    z = bt(z, 0.0f, 2);
  }
  // k = 0 keeps 1280 units between him and his own offside line, k = 3 keeps 3584. It comes after
  // the zone blends, which may have drawn him closer.
  const float gap = static_cast<float>(768 * k + 1280);
  if (x * s < off * s + gap) x = off + gap * s;
  // Because it follows the gap limit, this pull can bring him closer to the line than the gap
  // while the countdown runs.
  if (g_team_positions.defender_upfield_countdown != 0) x = bt(x, off, 2);
}

void defence_target_centre_mid(const MatchPlayer* p, float s, float& x, float& z) {
  const int zc = zone_of(p);
  const int level = level_of(p);
  const float off = own_off(p);
  const int k = player_position_line_ex(p, 1);
  const float bz6 = ball_z_ahead(6);
  if (level == 0) z = bt(z, bz6, 2);
  else if (level == 1) z = bt(z, bz6, 1);
  // The pull to the own offside line is 35 percent at level 0 and falls to 7 percent at level 4.
  x = bp(x, off, 7 * (5 - level));
  if (zc == 1) z = bp(z, bz6, 10);
  else if (zc == 2) z = bp(z, bz6, 15);
  else if (zc == 3) z = bp(z, bz6, 15) * 0.8333333f;
  else if (zc == 4 || zc == 5) z = bt(z, 0.0f, 2);
  hold_near_position(p, x);
  // For equal k the smallest gap grows by 768 units from the holding men (1280) to these roles
  // (2048) and on to roles 24 to 28 (2816), which keeps the three bands stacked in front of the
  // line.
  const float gap = static_cast<float>(768 * k + 2048);
  if (x * s < off * s + gap) x = off + gap * s;
  if (g_team_positions.defender_upfield_countdown != 0) {
    x = bt(x, off, 3);
    z = bt(z, bz6, 1);
  }
}

void defence_target_role_24_28(const MatchPlayer* p, float s, float& x, float& z) {
  const int level = level_of(p);
  const float off = own_off(p);
  const int k = player_position_line_ex(p, 1);
  // The weight draws him back toward his own line. At level 0, with his team behind, the flag set
  // and a rating of 80, it is 28 + 10 + 10 = 48 percent; a flagged man's own quality adds to it
  // only while his team is losing.
  std::int32_t w = 28 - 5 * level;
  const int team = team_of(p);
  if (team_score(team, 0) < team_score(team ^ 1, 0)) {
    if (df::flag(p, df::kFlagR) != 0) w += 10;
    const std::int32_t r = rated_ability(p);
    w += r >= 60 ? r / 8 : r / 10;
  }
  x = bp(x, off, w);
  const float bz6 = ball_z_ahead(6);
  if (level < 2) z = bt(z, bz6, 1);
  z = bp(z, bz6, k == 0 ? 15 : (k == 1 ? 10 : 5));
  hold_near_position(p, x);
  const float gap = static_cast<float>(768 * k + 2816);
  if (off * s + gap > x * s) x = off + gap * s;
}

void defence_target_forward(const MatchPlayer* p, float s, float& x, float& z) {
  const int level = level_of(p);
  const float off = own_off(p);
  const float bz6 = ball_z_ahead(6);
  x = bp(x, off, 24 - 5 * level);
  const std::uint8_t code = player_position_byte(p);
  if (code == 1 || code == 2 || code == 8) {
    z = bp(z, bz6, 10);
    x = bt(x, off, 1);
  } else if (!in_range(code, 4, 6)) {
    z = bp(z, bz6, 5);
  }
  // Even in defence he waits no further up than 1024 units short of the opponents' offside line.
  const float line = their_off(p);
  if (x * s + 1024.0f > line * s) x = line - 1024.0f * s;
  if (!play_settled()) {
    // Averaging with his present x can take him past the limit just applied, but
    // compute_defence_target checks the target against the opponents' line again at the end.
    hold_near_position(p, x);
    z = bt(z, bz6, 2);
  }
}

}  // namespace

// No side keeps tactic codes yet.
bool side_tactic_active(const MatchPlayer* p, int code) {
  for (std::uint8_t c : g_team_positions.tactic_codes[team_of(p)])
    if (c == code) return true;
  return false;
}

FormationAnchorPoint formation_anchor(int side) {
  // Nothing is worked out here: the value is what the last compute_base_role_position call for a
  // man of this side left behind.
  return {g_team_positions.anchor_x[side & 1], g_team_positions.anchor_z[side & 1]};
}

// Codes 1, 2 and 8 are the back line and 4 to 6 the front; all others count as the middle,
// including those above 8, which line_push_test puts with the front.
int player_position_line(const MatchPlayer* p) {
  switch (player_position_byte(p)) {
    case 1: case 2: case 8: return 0;
    case 4: case 5: case 6: return 2;
    default: return 1;
  }
}

// Besides filling x and z this stores the side's anchor, so a call for one man also affects the
// next one of his side.
void compute_base_role_position(const MatchPlayer* p, float& x, float& z) {
  const int side = p->side & 1;
  const float s = sign_of_side(side);
  // 1-3. The anchor.
  float ax = 0.0f, az = 0.0f;
  anchor_point(p, ax, az);
  float& last_x = g_team_positions.anchor_x[side];
  float& last_z = g_team_positions.anchor_z[side];
  if (get_game_state(1) == kSituationOpenPlay) {
    // The two axes are judged separately. From an anchor of 3000, a new x of 4400 is ignored while
    // 4600 is taken over whole, so the shape does not shake with small ball movements. Outside
    // open play the new point is taken at once.
    if (std::abs(trunc16(ax - last_x)) < kAnchorStep) ax = last_x;
    if (std::abs(trunc16(az - last_z)) < kAnchorStep) az = last_z;
  }
  last_x = clamp_abs(ax, kAnchorLimitX);
  last_z = clamp_abs(az, kAnchorLimitZ);
  // A keeper returns only after the anchor has been stored, so his call moves it like any other.
  if (is_keeper(p)) {
    x = -kGoalAreaLineX * s;
    z = 0.0f;
    return;
  }
  // 4. His cells: those his team's slot cells keep for him by his index in
  // his side, the cells of the place whose role he plays (a man moved to
  // another place takes its cells with its role); a code off the grid is
  // held on it.
  const int k = (p->id - 2) % kPlayersPerSide;
  const int team = team_of(p);
  // k is 0 to 9 for the outfield ids 2 to 11 and 13 to 22. The keepers had to leave before this,
  // since id 1 would give an index of -1.
  const int ca = std::min<int>(g_computer_players.slot_cells[team][0][k], kLastCellA);
  const int cb = std::min<int>(g_computer_players.slot_cells[team][1][k], kLastCellB);
  const auto h = static_cast<std::int32_t>(cell_x(ca));
  const auto j = static_cast<std::int32_t>(cell_x(ca + kCellSlide));
  const auto g = static_cast<std::int32_t>(cell_z(cb));
  // 5, 6. Slide along and across by the anchor.
  const std::int32_t a = trunc16(s * last_x * kAnchorXScale);
  const std::int32_t b = trunc16(-s * last_z * 20.0f * kAnchorZScale);
  // Blends the two ends of his slide: a = -30 gives h, with the anchor on his own goal line, and a
  // = 30 gives j. Cell 20 has h = -8207 and j = 2051, so a = 0 places him at -3078 and a = 15 at
  // -513.
  const std::int32_t bx = ((30 - a) * h + (30 + a) * j) / 60;
  // Each step of b shifts him 102.4 units toward the anchor's flank. For side 0 an anchor z of
  // 5400 makes b = -10 and moves him from g to g + 1024.
  const std::int32_t bz = ((20 - b) * (g + 2048) + (20 + b) * (g - 2048)) / 40;
  // 7.
  x = clamp_abs(static_cast<float>(bx) * s, kBaseLimitX);
  // The cells are in the side's own frame until here; multiplying by s turns them into pitch
  // coordinates for either side.
  z = clamp_abs(static_cast<float>(bz) * s, kBaseLimitZ);
}

// The role routine and the tactics may place the point anywhere, so the offside margin and the
// limits come last and win. The player is not const because a man beyond the line gets his
// mark_check_countdown set.
void compute_attack_target(MatchPlayer* p, int, float& x, float& z) {
  // 1-3.
  compute_base_role_position(p, x, z);
  if (is_keeper(p)) return;
  const float s = side_sign(p);
  const int level = level_of(p);
  x += 2304.0f * s;
  // After a fixed step forward, the point moves 8 percent a level toward the side's own front
  // line, none at level 0 and 32 percent at level 4.
  x = bp(x, own_front(p), 8 * level);
  // 4.
  const std::uint8_t role = p->role;
  if (role == 8 || role == 9) attack_target_fullback(p, s, x, z);
  else if (in_range(role, 10, 14)) attack_target_holding_mid(p, s, x, z);
  else if (role == 15 || role == 16 || role == 22 || role == 23) attack_target_midfield(p, s, x, z, false);
  else if (in_range(role, 17, 21)) attack_target_midfield(p, s, x, z, true);
  else if (in_range(role, 24, 28)) attack_target_role_24_28(p, s, x, z);
  else if (in_range(role, 29, 40)) attack_target_forward(p, s, x, z);
  else attack_target_back(p, s, x, z);
  // 5.
  apply_side_tactics(p, x, z);
  // 6. The opponents' line, moved with defenders running to their targets.
  std::int32_t line = trunc16(their_off(p));
  const int other = (p->side & 1) ^ 1;
  const int first = first_id_of_side(other);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o) || o.speed == 0) continue;
    // A moving defender counts a third of the way to his target: from 9000 toward 10500 he counts
    // at 9500. Only points nearer his own goal replace the line, so runs can push it back but not
    // up.
    const float point = (2.0f * o.x + o.target_x) / 3.0f;
    if (point * s > static_cast<float>(line) * s) line = trunc16(point);
  }
  const float L = static_cast<float>(line);
  // 7. The margin behind it.
  const std::int32_t ak = r_ability(p, df::kAbilityK, 20);
  // m is how far short of the line the target must stay; a negative m allows a start beyond it. An
  // ability of 100 gives 724 in zone 0, 212 in zone 1, 56 in zones 4 and 5 and 84 elsewhere.
  std::int32_t m = 0;
  switch (zone_of(p)) {
    case 0: m = 1024 - 3 * ak; break;
    case 1: m = 512 - 3 * ak; break;
    case 4: case 5: m = 2 * (128 - ak); break;
    default: m = 3 * (128 - ak); break;
  }
  const float level_gap = trunc_abs(anchor_x(p) - p->x);
  // For a man near the anchor's depth the zone margin is replaced outright, first by the speed of
  // the ball and then by how free he is.
  if (level_gap < 4096.0f) {
    // The ball's forward run per frame; 20 units a 60 Hz frame is the same
    // speed at any rate, so the threshold is taken per logic frame.
    const float v = (ball_x_ahead(1) - ball_x_ahead(0)) * s;
    const float fast = 20.0f * 60.0f / static_cast<float>(g_sim_rate.sim_fps);
    const std::int32_t g = r_ability(p, df::kAbilityG, 40);
    if (v >= fast) {
      // A ball played forward fast lets him go early: an ability of 60 gives -300, and being
      // marked or within 2048 units of the anchor's depth makes it -1324. Inside the attacking box
      // the margin goes back to 0.
      m = df::flag(p, df::kFlagQ) != 0 ? -1024 : -5 * g;
      if (defending_fields::marked_by_of(p) != 0 || level_gap < 2048.0f) m -= 1024;
      if (in_attacking_box(p)) m = 0;
    } else {
      // With an ability of 60 this is 32 for a man of the back line and -32 for one of the front,
      // who may lean just past the line.
      m = 16 * ((4 - player_position_line(p)) * 2 - g / 10);
      if (v <= 0.0f && trunc_abs(p->x) > 8217.0f) {
        const auto away = static_cast<std::uint16_t>(p->ball_angle + 0x8000);
        // 0x4000 is a quarter turn, so a ball moving more than that away from the reversed ball
        // angle triples the margin.
        m = angle_distance(g_ball.m.direction, away) > 0x4000 ? 384 : 128;
      }
      // A man with no opponent near needs no early start, so this overrides whichever margin was
      // chosen above.
      if (!nearest_opponent_within(p, 1536.0f)) m = 128;
    }
  }
  m = static_cast<std::int16_t>(m);
  // 8. The clamps.
  if (x * s > kAttackLimitX) x = kAttackLimitX * s;
  const float mf = static_cast<float>(m);
  if (x * s > L * s - mf) x = L - mf * s;
  // A man already beyond the line is flagged for the move to his target,
  // and a point close to the line is drawn back behind it and led by the
  // opponents' last man's run.
  if (L * s < p->x * s) {
    mark_check_countdown(p) = 1;
    if (x * s + 1024.0f > L * s) {
      x = L - 16.0f * s;
      // A point almost where he stands is replaced by one 272 units back toward his own goal, so
      // that he has a real distance to cover before the line's movement is added.
      if (trunc_abs(p->x - x) < 256.0f) x = p->x - 272.0f * s;
      const MatchPlayer& last = holder_record(deepest_outfield_player(other));
      x += static_cast<float>(scaled_frames(22)) * last.vx;
      z = (z + p->z) / 2.0f;
    }
  }
}

// The target is first drawn toward the own offside line by 20 percent at level 0 and not at all at
// level 4. The steps after that depend on their order, since the role routine expects the lagged z
// and the limits must see its result.
void compute_defence_target(const MatchPlayer* p, int, float& x, float& z) {
  // 1.
  compute_base_role_position(p, x, z);
  if (is_keeper(p)) return;
  const int side = p->side & 1;
  const float s = sign_of_side(side);
  const int level = level_of(p);
  const float off = own_off(p);
  // 2.
  x = bp(x, off, 5 * (4 - level));
  // 3.
  const std::uint8_t role = p->role;
  // The share of the pull toward the own goal line in step 7: highest for the back roles, lowest
  // for the forwards.
  std::int32_t c = 38;
  if (role == 8 || role == 9) c = 36;
  else if (in_range(role, 10, 16)) c = 26;
  else if (in_range(role, 17, 28)) c = 22;
  else if (in_range(role, 29, 40)) c = 18;
  // 4. The play-age term.
  const int entry = role < 10 ? 8 : (role <= 23 ? 11 : 14);
  const std::int32_t most = frames_for_sim_rate(768);
  std::int32_t d = std::min(scaled_frames(entry) * static_cast<std::int32_t>(g_computer_players.play_ticks), most);
  const std::int32_t g = side_back_line_percent(team_of(p));
  // A lower back-line percent counts like older play: g = 40 adds the frames of 3 * 60 = 180. The
  // sum keeps to the same ceiling, so the divisor below does not shrink without end.
  d = std::min(d + frames_for_sim_rate(3 * (100 - g)), most);
  // 5, 6. z follows the anchor with a lag.
  float za = anchor_z(p);
  if (play_midpoint_own_half(p)) {
    // The deeper the ball lies in the own half, the more the width to follow is drawn to the
    // middle. At 8000 that is 1267.5 / 256, about 5 percent, and the divisor halves at each of the
    // two further marks.
    const float b = trunc_abs(g_ball.m.x);
    if (b > kBoxLineX) za = bp(za, 0.0f, (b - kOwnHalfMiddle) / 64.0f);
    else if (b > 8976.667f) za = bp(za, 0.0f, (b - kOwnHalfMiddle) / 128.0f);
    else if (b > kOwnHalfMiddle) za = bp(za, 0.0f, (b - kOwnHalfMiddle) / 256.0f);
  }
  // The lower bound of 1 keeps the division defined. With d at 768 and no rate scaling the divisor
  // is 1280, so a gap of 2560 closes by 2 percent a call, against 1 percent at d = 0.
  const auto divisor = static_cast<std::uint32_t>(std::max<std::int32_t>(frames_for_sim_rate(2048) - d, 1));
  z = bp(z, za, static_cast<std::int32_t>(static_cast<std::uint32_t>(trunc_abs(za - z)) / divisor));
  // 7.
  if (play_midpoint_own_half(p)) {
    const float a = trunc_abs(anchor_x(p));
    // The weight grows with the anchor's distance from the halfway line up to about c / 2 and
    // stays there, so it does not jump where the two formulas meet.
    const std::int32_t w = a <= kOwnHalfMiddle ? c * static_cast<std::int32_t>(a) / static_cast<std::int32_t>(kGoalLineX) : c / 2;
    x = bp(x, -kGoalLineX * s, w);
  }
  // 8.
  if (in_range(role, 1, 3) || role == 6 || role == 7) defence_target_centre_back(p, s, x, z);
  else if (role == 4 || role == 5) defence_target_side_back(p, s, x, z);
  else if (role == 8 || role == 9 || role == 15 || role == 16) defence_target_wing(p, s, x, z);
  else if (in_range(role, 10, 14)) defence_target_holding_mid(p, s, x, z);
  else if (in_range(role, 17, 23)) defence_target_centre_mid(p, s, x, z);
  else if (in_range(role, 24, 28)) defence_target_role_24_28(p, s, x, z);
  else defence_target_forward(p, s, x, z);
  // 9.
  apply_side_tactics(p, x, z);
  // 10-12. The limits and the back line's depth. The pull toward the depth
  // comes first here and the two limits are kept after it, so that a depth
  // beyond the opponents' line cannot take a target past it; and the
  // 11545 limit is kept once more after the line, which may itself lie
  // beyond it when the opponents' last men stand in their goal area.
  const float depth = static_cast<float>(g_team_positions.line_depth_x[side]);
  // Only a target behind the line depth is pulled, and a weight of 0 switches the pull off.
  if (x * s < depth * s) x = bp(x, depth, back_line_weight(team_of(p)));
  if (trunc_abs(x) > kDefenceLimitX) x = std::copysign(kDefenceLimitX, x);
  const float line = their_off(p);
  if (x * s > line * s) x = line;
  if (trunc_abs(x) > kDefenceLimitX) x = std::copysign(kDefenceLimitX, x);
}

namespace {

// The tactic codes that shift a formation target; the wing codes pull
// toward a touch line and the far-wing code acts beyond half its width.
constexpr std::uint8_t kTacticNarrow = 2, kTacticPlusWing = 3, kTacticMinusWing = 4, kTacticFarWing = 5;
constexpr std::uint8_t kTacticSwapFlanks = 6, kTacticPress = 8, kTacticForwardsUp = 9;
constexpr float kWingPullZ = kTouchLineZ, kWingHalfZ = kTouchLineZ / 2.0f;
constexpr float kPlayInTheirHalfX = 4488.3335f;

// The running cost of a tactic: paid on the player's stagger frame while
// he runs at least at his sprint floor.
void pay_tactic_run(const MatchPlayer* p, std::int32_t amount) {
  const std::int32_t turn = std::max<std::int32_t>(1, scaled_frames(22));
  // Spreads the cost over the frames: with a turn of 10, ids 3 and 13 pay on frames whose number
  // ends in 3, so each man is charged once a turn.
  if (static_cast<std::int32_t>(p->id % turn) != static_cast<std::int32_t>(g_match_frame.frame_counter % turn)) return;
  if (p->speed < 6400 - 12 * static_cast<std::int32_t>(p->speed_cap)) return;
  change_player_stamina(p, amount);
}

// A weight's cost: (w / 3 - w) / 2 hundreds, truncated.
std::int32_t tactic_run_cost(std::int32_t w) {
  // The result is negative for a positive weight because it is added to stamina: 20 gives -666, 15
  // gives -500 and 10 gives -333.
  return static_cast<std::int32_t>((static_cast<float>(w) / 3.0f - static_cast<float>(w)) / 2.0f * 100.0f);
}

void apply_tactic_code(const MatchPlayer* p, std::uint8_t code, float& x, float& z) {
  const float s = side_sign(p);
  const std::uint8_t role = p->role;
  const bool out = team_out(team_of(p));
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  switch (code) {
    case kTacticNarrow: {
      if (out) return;
      std::int32_t c = 18;
      // The pull to the middle grows as play moves up: 2 percent in the own half, then 5, 10 and
      // 18 as the ball gets further from the halfway line.
      if (play_midpoint_own_half(p)) c = 2;
      else if (std::fabs(bx) < kPlayInTheirHalfX) c = 5;
      else if (std::fabs(bx) < kOwnHalfMiddle) c = 10;
      if (role == 0 || role == 5 || role >= 10) z = bp(z, 0.0f, c);
      return;
    }
    case kTacticPlusWing:
    case kTacticMinusWing:
    case kTacticFarWing: {
      if (out || in_range(role, 29, 40)) return;
      float pull = 0.0f;
      // The two wing codes name a flank of the side's own frame and need s. The far-wing code
      // compares pitch z with the ball and so takes its sign directly.
      if (code == kTacticPlusWing) pull = kWingPullZ * s;
      else if (code == kTacticMinusWing) pull = -kWingPullZ * s;
      else if (bz < 0.0f && z > kWingHalfZ) pull = kWingPullZ;
      else if (bz >= 0.0f && z < -kWingHalfZ) pull = -kWingPullZ;
      else return;
      z = bt(z, pull, 2);
      return;
    }
    case kTacticSwapFlanks:
      if (role >= 22) z = -z;
      return;
    case kTacticPress: {
      if (!out) return;
      const std::uint8_t setting = team_press_setting(team_of(p));
      std::int32_t w = setting == 0 ? 20 : (setting == 1 ? 15 : 10);
      // Halving leaves 10, 7 or 5, so w - 10 is 0 or below in zone 4 and bp then leaves the value
      // alone.
      if (zone_of(p) == 4) w /= 2;
      pay_tactic_run(p, tactic_run_cost(w));
      // These roles have already paid the running cost, although their target is not moved.
      if (role == 3 || role == 4 || role == 8 || role == 9) return;
      if (in_range(role, 10, 21)) {
        x = bp(x, bx, 10);
        z = bp(z, bz, w - 10);
      } else if (in_range(role, 22, 40)) {
        z = bp(z, bz, w - 10);
      } else {
        x = bp(x, bx, w - 10) - 768.0f * s;
        z = bp(z, bz, w);
      }
      return;
    }
    case kTacticForwardsUp: {
      if (!in_range(role, 24, 40)) return;
      const std::uint8_t level = g_team_data.setups[team_of(p)].tactic_level;
      const std::int32_t v = level == 0 ? 20 : (level == 1 ? 15 : 10);
      if (role <= 28 && level == 2) return;
      // At level 0 roles 24 to 28 go 30 percent of the way to the opponents' line and the forwards
      // 50; at level 1 it is 25 and 40. At level 2 only the forwards move, by 30.
      const std::int32_t w = role <= 28 ? v + 10 : 2 * v + 10;
      x = bp(x, their_off(p) - 512.0f * s, w);
      pay_tactic_run(p, tactic_run_cost(v));
      return;
    }
    default:
      return;
  }
}

// The push percent's shift and its running cost.
void apply_tactic_percent(const MatchPlayer* p, float& x, float& z) {
  const SideMatchSetup& setup = g_team_data.setups[team_of(p)];
  const std::int32_t k = adjust_percent_by_level(setup.tactic[0], setup.tactic_level);
  const float s = side_sign(p);
  const std::uint8_t role = p->role;
  // Each division truncates in turn: k = 50 gives 23 - 50 = -27, then -3, then -300. A k of 10
  // comes to 0, so a small push is free.
  const std::int32_t cost = (7 * k / 15 - k) / 8 * 100;
  if (in_range(role, 24, 40)) {
    const float point = their_off(p) - 512.0f * s;
    x = bp(x, point, k * (role <= 28 ? 10 : 15) / 100);
  }
  if (role > 23) pay_tactic_run(p, cost);
  if (!team_out(team_of(p))) return;
  // Roles above 23 have paid once already and pay again while their team is out of possession.
  pay_tactic_run(p, cost);
  const float bx = g_ball.m.x, bz = g_ball.m.z;
  if (role == 3 || role == 4 || role == 8 || role == 9) return;
  if (in_range(role, 10, 21)) {
    x = bp(x, bx, k / 25);
    z = bp(z, bz, k / 25);
  } else if (in_range(role, 22, 40)) {
    z = bp(z, bz, k / 25);
  } else {
    x = bp(x, bx, k / 25) - 768.0f * s;
    z = bp(z, bz, std::min<std::int32_t>(static_cast<std::int32_t>(static_cast<float>(k) / 12.5f), 31));
  }
}

}  // namespace

// Acts only in open play with the keeper's ball flag clear. The codes work on each other's result
// in slot order and the percent shift comes last, so moving a code to another slot can change the
// target.
void apply_side_tactics(const MatchPlayer* p, float& x, float& z) {
  if (get_game_state(1) != kSituationOpenPlay || g_ball_play.keeper_ball_flag != 0) return;
  // Each code once, in slot order: a later slot holding the same code adds
  // nothing.
  const std::uint8_t* codes = g_team_positions.tactic_codes[team_of(p)];
  for (int k = 0; k < 4; ++k) {
    if (codes[k] == 0 || std::find(codes, codes + k, codes[k]) != codes + k) continue;
    apply_tactic_code(p, codes[k], x, z);
  }
  apply_tactic_percent(p, x, z);
}

// The id only tells which side to count. Its forwards, roles 29 and up, are measured against the
// other side's offside line; near = 0 drops the distance test and counts them all.
int count_forwards_near_line(std::uint8_t id, int near) {
  const int side = side_of_id(id == kNoPlayer ? 1 : id);
  const float line = lines().offside_x[side ^ 1];
  int n = 0;
  const int first = first_id_of_side(side);
  for (int q = first + 1; q < first + kPlayersPerSide; ++q) {
    const MatchPlayer& m = g_match_players.slots[q];
    if (!player_is_active(&m) || m.role < 29) continue;
    if (near != 0 && std::fabs(m.x - line) >= 6144.0f) continue;
    ++n;
  }
  return n;
}

// The counterpart for roles up to 9, measured against the side's own offside line. Called with ids
// of opposite sides, the two counts look at the same line.
int count_backs_near_line(std::uint8_t id, int near) {
  const int side = side_of_id(id == kNoPlayer ? 1 : id);
  const float line = lines().offside_x[side];
  int n = 0;
  const int first = first_id_of_side(side);
  for (int q = first + 1; q < first + kPlayersPerSide; ++q) {
    const MatchPlayer& m = g_match_players.slots[q];
    if (!player_is_active(&m) || m.role > 9) continue;
    if (near != 0 && std::fabs(m.x - line) >= 6144.0f) continue;
    ++n;
  }
  return n;
}

// Returns the keeper's id when the side has no active outfield player, so the result is still a
// valid id.
std::uint8_t deepest_outfield_player(int side) {
  side &= 1;
  const float s = sign_of_side(side);
  const int first = first_id_of_side(side);
  std::uint8_t best = static_cast<std::uint8_t>(first);
  float best_v = 0.0f;
  for (int q = first + 1; q < first + kPlayersPerSide; ++q) {
    const MatchPlayer& m = g_match_players.slots[q];
    if (!player_is_active(&m)) continue;
    const float v = m.x * s;
    // best stays at the keeper until the first active man is found, so best_v is not compared
    // before it is set. On equal depth the lower id stays.
    if (best == first || v < best_v) best = static_cast<std::uint8_t>(q), best_v = v;
  }
  return best;
}

bool line_push_test(const MatchPlayer* p, int use_position) {
  const float s = side_sign(p);
  float c = 0.0f;
  if (use_position != 0) {
    const std::uint8_t code = player_position_byte(p);
    if (code == 1 || code == 2 || code == 8) c = 2560.0f;
    else if (code == 4 || code == 5 || code == 6 || code > 8) c = -2560.0f;
  }
  // Levels 0 and 4 settle the answer at once; position, ball and holder matter only at levels 1 to
  // 3.
  switch (level_of(p)) {
    case 0: return false;
    case 4: return true;
    case 1: c += 2560.0f; break;
    case 3: c -= 2560.0f; break;
    default: break;
  }
  const float bx = g_ball.m.x;
  if (s * bx > s * c || s * p->x > c + s * bx) return true;
  const std::uint8_t holder = ball_holder();
  if (holder != 0 && (g_ball.m.z < 0.0f) == (p->z < 0.0f)) {
    const MatchPlayer& h = holder_record(holder);
    // The holder must be facing him closely enough. An ability of 60 allows a gap below 38, or
    // below 54 with the flag; this last chance also needs the ball on his own flank.
    const std::uint32_t width = static_cast<std::uint32_t>(r_ability(p, df::AbilityField{0, 0}, 30)) / 10 +
                                (df::flag(p, df::kFlagP) != 0 ? 48u : 32u);
    return angle_gap(h.facing, h.bearings[p->id % kMatchPlayerSlots]) < width;
  }
  return false;
}

// Averages speed caps and position penalties over the active backs of each team and turns them
// round, so a low average gives a high weight. Other code reads the stored result, so this must
// run again after a change of line-up or attack level.
void update_back_line_weight() {
  for (int team = 0; team < 2; ++team) {
    const std::uint8_t first = player_by_id(2).team == team ? 2 : 13;
    std::int32_t sum = 0, n = 0;
    bool marked = false;
    for (int q = first; q < first + kPlayersPerSide - 1; ++q) {
      const MatchPlayer& m = g_match_players.slots[q];
      if (!player_is_active(&m)) continue;
      std::uint32_t words[10];
      const SquadPlayer& sp = squad_player_of(m);
      for (int w = 0; w < 10; ++w) words[w] = squad_ability_word(sp, w);
      if (m.role <= 7) {
        // A man of roles 1 to 7 who can play none of positions 1 to 3 raises the average sharply;
        // for roles 8 and 9 the penalty is 20.
        if (!can_play_position(words, 1) && !can_play_position(words, 2) && !can_play_position(words, 3)) sum += 70;
        sum += m.speed_cap;
        if (df::flag(&m, df::kFlagN28) != 0) marked = true;
        ++n;
      } else if (m.role <= 9) {
        sum += m.speed_cap;
        if (!can_play_position(words, 4)) sum += 20;
        ++n;
      }
    }
    // A team without active backs keeps its previous weight, which also avoids dividing by zero.
    if (n == 0) continue;
    std::int32_t a = sum / n;
    switch (team_attack_level(team)) {
      case 0: marked = false; break;
      case 1: a += 40; break;
      case 2: a += 20; break;
      default: break;
    }
    const std::int32_t top = marked ? 99 : 59;
    // The weight is top - a, or 0 once the average reaches the top. With a mean of 30 at level 2,
    // a is 50 and the weight 9; one flagged man lifts it to 49, except at level 0, where the flag
    // is dropped.
    const std::int32_t w = a < top ? 59 + (marked ? 40 : 0) - a : 0;
    g_team_positions.back_line_weight[team] = static_cast<std::uint8_t>(std::min<std::int32_t>(w, 99));
  }
}

std::uint8_t back_line_weight(int team) { return g_team_positions.back_line_weight[team & 1]; }

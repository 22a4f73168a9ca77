/*
 * Answers where players and play stand on the pitch: inside which box, in which half, how deep,
 * and in which zone. Most play queries rest on play_reference_point, which picks one point for the
 * current phase, and side_sign mirrors x so that positive means toward the goal a player attacks.
 * update_play_zone_codes stores a code per player, which player_zone_code and shot_ruled_out read
 * later, so it has to run before them.
 */
#include "match/core/pitch_zones.h"
#include "match/core/action_codes.h"
#include "match/core/pitch.h"

#include <cmath>
#include <cstdlib>

#include "match/ai/tactics/team_tactics.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_player.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/set_piece_points.h"

namespace {
constexpr float kKeeperDepth = 9433.0f;
constexpr float kKeeperBackLimit = 13593.0f;
constexpr float kOwnGoalShift = 1536.0f;
constexpr std::int32_t kHalfwayBand = 2304;
constexpr std::int32_t kMidBand = 5745;
constexpr std::int32_t kWideDepth = 7705;
constexpr std::int32_t kDeepBand = 8217;
// Beyond this |z| a player deep in the attacking half is out wide.
constexpr std::int32_t kWideChannelZ = 4392;
constexpr int kPredictionLookAhead = 10;

float side_sign(const MatchPlayer* p) { return p->side == 0 ? 1.0f : -1.0f; }
float truncated(float v) { return std::trunc(v); }
// Truncated to a whole number and kept in 16 bits.
float short_point(float v) { return static_cast<float>(static_cast<std::int16_t>(static_cast<std::int32_t>(v))); }

float reference_x(const MatchPlayer* p) {
  float x = 0.0f, z = 0.0f;
  play_reference_point(p, x, z);
  return side_sign(p) * x;
}

float midpoint(const MatchPlayer* p) {
  float xr = 0.0f, zr = 0.0f;
  play_reference_point(p, xr, zr);
  float xb = g_ball.m.x;
  // During a set piece both ends of the average are the restart spot, so the midpoint is that spot
  // and the live ball is ignored.
  if (situation_is_set_piece()) {
    float zb = 0.0f;
    restart_position(xb, zb, g_match_flow.restart_taker);
  }
  return (xr + xb) / 2.0f;
}
}  // namespace

int penalty_box_of_point(float x, float z) {
  if (std::fabs(z) < kBoxHalfWidth && std::fabs(x) > kBoxLineX) return x > 0.0f ? 1 : -1;
  return 0;
}

bool in_attacking_box(const MatchPlayer* p) {
  return side_sign(p) * p->x > kBoxLineX && std::fabs(truncated(p->z)) < kBoxHalfWidth;
}

bool in_own_box(const MatchPlayer* p) {
  return side_sign(p) * p->x < -kBoxLineX && std::fabs(truncated(p->z)) < kBoxHalfWidth;
}

bool in_penalty_box(const MatchPlayer* p, int end) {
  // Truncation matters here because the side line counts as inside: a z of 5160.9 becomes 5160 and
  // passes, while the two tests above exclude 5160.
  if (std::fabs(truncated(p->z)) > kBoxHalfWidth) return false;
  return end == 0 ? p->x > kBoxLineX : p->x < -kBoxLineX;
}

bool in_own_box_for_keeper(const MatchPlayer* p) {
  const float s = side_sign(p);
  const float px = s * p->x, bx = s * g_ball.m.x;
  if (!(std::fabs(truncated(p->z)) < kBoxHalfWidth)) return false;
  // Either the keeper or the ball being deep enough will do: a keeper at -9300 passes when the
  // ball is at -9500. The last test rejects only when the keeper is beyond -13593 and the ball is
  // also past the goal line.
  if (!(px <= -kKeeperDepth || bx <= -kKeeperDepth)) return false;
  return !(px < -kKeeperBackLimit && bx < -kGoalLineX);
}

// The sources are tried in order: restart spot, set-piece kick point, focus point, then the
// predicted ball. The player matters only for side and team, and only in the kick case, where the
// point moves 1536 toward the player's own goal if the team's out_of_possession entry is 0.
void play_reference_point(const MatchPlayer* p, float& x, float& z) {
  if (situation_is_set_piece()) {
    restart_position(x, z, g_match_flow.restart_taker);
    return;
  }
  if (g_ball.state == kBallSetPieceKick) {
    std::int32_t px = 0, pz = 0;
    ball_state1_point(px, pz);
    x = static_cast<float>(px);
    z = static_cast<float>(pz);
    if (g_ball_play.out_of_possession[p->team & 1] == 0) x -= side_sign(p) * kOwnGoalShift;
    return;
  }
  if (g_ball_play.focus_point_x != kNoPoint) {
    x = short_point(static_cast<float>(g_ball_play.focus_point_x));
    z = short_point(static_cast<float>(g_ball_play.focus_point_z));
    return;
  }
  // The look-ahead passes through scaled_frames, so the prediction index follows the simulation
  // rate.
  const int i = scaled_frames(kPredictionLookAhead);
  x = short_point(g_ball.prediction.x[i]);
  z = short_point(g_ball.prediction.z[i]);
}

bool play_midpoint_own_half(const MatchPlayer* p) {
  // A midpoint of exactly 0 belongs to neither half, so this and play_midpoint_opp_half can both
  // be false.
  const float m = midpoint(p);
  return p->side == 0 ? m < 0.0f : m > 0.0f;
}

bool play_midpoint_opp_half(const MatchPlayer* p) {
  const float m = midpoint(p);
  return p->side == 0 ? m > 0.0f : m < 0.0f;
}

bool play_deep_own_3008(const MatchPlayer* p) { return reference_x(p) < -kDepthBand1X; }
bool play_deep_own_6016(const MatchPlayer* p) { return reference_x(p) < -kDepthBand2X; }
bool play_deep_own_8729(const MatchPlayer* p) { return reference_x(p) < -kDepthBand3X; }
bool play_deep_opp_3008(const MatchPlayer* p) { return reference_x(p) > kDepthBand1X; }
bool play_deep_opp_6016(const MatchPlayer* p) { return reference_x(p) > kDepthBand2X; }
bool play_deep_opp_8729(const MatchPlayer* p) { return reference_x(p) > kDepthBand3X; }

std::uint8_t player_zone_code(std::uint8_t id) {
  if (id == kNoPlayer) id = side_outfield_players(1);
  return player_by_id(id).zone_code;
}

bool shot_ruled_out(const MatchPlayer* p) {
  return p->goal_dist_sq >= kLongestShotSq || play_deep_own_8729(p) || player_zone_code(p->id) == 4;
}

// X carries no sign, so the flag separates the halves. The order matters: the wide test precedes
// the depth bands, so without the flag X 8000 gives 4 at Z 5000 but 3 at Z 1000, and X 9000 at Z
// 1000 gives 5. X 2304 gives 0 with the flag and 1 without it.
std::uint8_t zone_code_of(std::int32_t X, std::int32_t Z, bool midpoint_opp_half) {
  if (X >= kHalfwayBand && midpoint_opp_half) return 0;
  if (X <= kHalfwayBand) return 1;
  if (Z >= kWideChannelZ && X >= kWideDepth) return 4;
  if (X <= kMidBand) return 2;
  if (X <= kDeepBand) return 3;
  return 5;
}

void update_play_zone_codes() {
  for (std::uint8_t id = 1; id <= 22; ++id) {
    MatchPlayer& p = player_by_id(id);
    if (!motion_player_of(p) || !motion_player_of(p)->active) continue;
    // The chosen player lends only side and team to the queries below, not a position. With no
    // ball controller, jobs 36..54 use their own view and jobs 8..35 that of the other side; the
    // rest keep this default. Inactive players keep their last code.
    std::uint8_t q = side_outfield_players(1);
    if (g_ball_play.ball_controller != 0) q = side_outfield_players(1);
    else if (p.job >= 36 && p.job <= 54) q = id;
    else if (p.job >= 8 && p.job <= 35) q = first_id_of_side(p.side ^ 1);
    const MatchPlayer* Q = &player_by_id(q);
    float x = 0.0f, z = 0.0f;
    play_reference_point(Q, x, z);
    const std::int32_t X = std::abs(static_cast<std::int32_t>(x));
    const std::int32_t Z = std::abs(static_cast<std::int32_t>(z));
    p.zone_code = zone_code_of(X, Z, play_midpoint_opp_half(Q));
  }
}

/*
 * Judges a high ball for a computer player and moves a defender from standing or plain movement
 * into closing down or covering. The first two functions only read the match state and answer 0 or
 * 1. The drop-point search changes shared state: it rewrites the landing point in g_ball_play, and
 * with press it adds bits to the player's command word. The decision routine acts through
 * enter_state alone.
 */
#include "match/actions/contest/challenge_decisions.h"

#include <cmath>

#include "match/actions/shared/action_local.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/squared_distance.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace action_local;

namespace {

constexpr std::uint32_t kTowardGoalAngle = 0x5000;
constexpr float kHeaderBallHeight = -512.0f;
constexpr std::uint8_t kHeaderZone = 5;
constexpr float kHeaderOpponentRoom = 1024.0f;
constexpr std::uint32_t kHeaderLaneSq = 0x240000;
constexpr std::uint32_t kRunAtBallButton = 0x200;
constexpr std::int32_t kDropRunAllowance = 8448;

}  // namespace

int ball_toward_attack(const MatchPlayer* p) {
  if (angle_distance(p->ball_angle, p->goal_angle) < kTowardGoalAngle) return 1;
  const int ahead = st(6);
  const std::uint32_t to_ahead = squared_distance(p->x, p->z, pred_x(ahead), pred_z(ahead));
  return p->ball_dist_sq < to_ahead ? 0 : 1;
}

int header_chance_free(const MatchPlayer* p) {
  // Height grows downward in y, so a ball above the 512 mark has a y smaller than -512.
  if (!(g_ball.m.y < kHeaderBallHeight) || g_ball_play.landing_point_x == kNoPoint) return 0;
  if (player_zone_code(p->id) != kHeaderZone || nearest_opponent_within(p, kHeaderOpponentRoom)) return 0;
  // A better rating asks for a narrower lane: a pct of 50 gives 30 - 5 = 25.
  const std::int32_t width = 30 - meeting_fields::pct(p, 108, 7, 40) / 10;
  return lane_is_clear(p, p->ball_angle, static_cast<std::uint32_t>(width), kHeaderLaneSq) ? 1 : 0;
}

void aim_at_ball_drop_point(MatchPlayer* p, float a, bool press) {
  const BallPrediction& path = g_ball.prediction;
  const int n = prediction_length();
  float lx = g_ball.m.x, lz = g_ball.m.z;
  // Stops at the first predicted frame lower than a; with none, the ball's present position
  // becomes the landing point.
  int i = 0;
  while (i < n && !(path.y[i] > a)) ++i;
  if (i < n) {
    lx = path.x[i];
    lz = path.z[i];
    // Too far to be there in time: the next descent below a after the
    // ball has risen again.
    const float per_frame = static_cast<float>((p->speed + kDropRunAllowance) / 2) / sim_rate_factor();
    // Dividing by i + 1 keeps frame 0 valid: 3000 units at i = 9 need 300 per frame.
    const float needed = std::sqrt(static_cast<float>(squared_distance(p->x, p->z, lx, lz))) / static_cast<float>(i + 1);
    if (per_frame < needed) {
      // The rise is noted after the height test, so a frame can't count as both rise and new
      // descent. Without a second descent the first point stands.
      bool rose = false;
      for (int j = i + 1; j < n; ++j) {
        if (rose && path.y[j] > a) {
          lx = path.x[j];
          lz = path.z[j];
          break;
        }
        if (path.vertical_speed[j] <= 0) rose = true;
      }
    }
  }
  g_ball_play.landing_point_x = static_cast<std::int32_t>(lx);
  g_ball_play.landing_point_z = static_cast<std::int32_t>(lz);
  if (press) {
    p->command_bits |= kRunAtBallButton;
    p->command_bits |= angle_to_pad_bits(angle_to_point(p->x, p->z, lx, lz));
  }
}

void challenge_decisions(MatchPlayer* p) {
  note_neighbour_call("challenge_decisions");
  if (p->control_kind == 0 || !ball_in_play() || keeper_possession()) return;
  if (p->action_state != kActStand && p->action_state != kActMoveToTarget) return;
  const std::uint8_t owner = g_ball_play.ball_owner;
  if (owner == p->id || (owner != 0 && side_of_id(owner) == p->side)) return;
  // The side's second active player covers behind the one who closes down.
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  // When both slots name the same player he closes down.
  const bool second = pair.second == p->id && pair.active != p->id;
  enter_state(p, second ? kActCover : kActCloseDown, kSubEntry);
}

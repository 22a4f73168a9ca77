/*
 * Picks how a player closes on the ball: the running mode for the present stretch, the contest
 * mode near the goals, whether an opponent matters, and a hop beside a rolling ball. The choices
 * rest on the ball's predicted path, the gaps between angles, and limits lowered by the player's
 * pace penalty. Earlier choices are read back as state, so the kept locomotion mode and contest
 * mode both influence the next answer. The handler of state 29 stands apart: it writes a corner of
 * the pitch into g_ball.sim, the same fields opponent_threat_check measures from.
 */
#include "match/actions/run_to_ball_decisions.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/ability_scaling.h"
#include "match/actions/action_local.h"
#include "match/actions/contest_point.h"
#include "match/actions/opponent_queries.h"
#include "match/actions/player_predicates.h"
#include "match/actions/receiver_local.h"
#include "match/core/pitch.h"
#include "match/motion/head_look.h"
#include "match/setpieces/set_piece_points.h"

using namespace receiver_local;

namespace {

constexpr std::uint8_t kMoveToTargetState = 7;
// The run ends this far short of the goal line.
constexpr float kCornerRunEndX = kGoalLineX - 128.0f;
// Within this of either goal the low-ball sprint opens (squared).
constexpr std::uint32_t kNearGoalSq = 21233664u;

// The half-widths of the lane of the goal area and of the penalty area.
constexpr float kGoalLaneHalfWidth = 2344.0f;
constexpr std::uint16_t kHopMotion = 569;
constexpr std::uint16_t kHopSubState = 160;
constexpr float kHopRate = 1.2f;

// Heights above the ground are negative, so greater than -160 means lower than 160 units. The
// vertical speed is tested by size, so a fast rise fails as a fast drop does.
bool ball_low_and_calm() { return pred_y(0) > -160.0f && std::abs(static_cast<std::int32_t>(ball_vspeed())) < 3760; }

}  // namespace

// The corner must be in g_ball.sim before approach_ball_step runs. Multiplying x by the side sign
// lets one end test serve both directions: for side 1, x = -5000 counts as 5000. The target is set
// to where he now stands, so state 7 starts with no old target left to run to.
void player_state_29_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  p->contact_kind = 2;
  const float s = side_sign_of(p);
  g_ball.sim.x = s * kGoalLineX;
  g_ball.sim.z = p->z <= static_cast<float>(g_set_piece_points.aim_z) ? -kTouchLineZ : kTouchLineZ;
  approach_ball_step(p, p->top_speed, 0, 0);
  p->target_x = p->x;
  p->target_z = p->z;
  if (ball_not_free_for(p) || s * p->x >= kCornerRunEndX) enter_state(p, kMoveToTargetState, 0);
}

// The rules run in order and the first that fits decides, so moving one changes the answers of
// those below it. m is the mode he is already in, which lets several rules hold him there. cap
// lowers a limit by 12 for each point of pace penalty: at a penalty of 10, cap(6400) is 6280.
int choose_locomotion_mode(MatchPlayer* p, std::int32_t d, std::int32_t v, std::uint16_t h, std::uint16_t a,
                           std::int32_t f, int computer_like) {
  const std::uint32_t gb = gap(h, a);
  const std::uint32_t gf = gap(a, p->facing);
  const std::int32_t m = locomotion_mode(p);
  const auto cap = [p](std::int32_t n) { return pace_limit(p, n); };
  // 1, 2.
  if (v < 3072 || (m == 4 && v < 3584)) return 4;
  if (ball_free_frames() <= static_cast<float>(st(32)) && g_ball_play.ball_controller == 0 &&
      gap(p->ball_angle, ball_dir()) > 103 && ball_speed() > 12288 && p->ball_dist_sq < 1048576)
    return 4;
  // 3.
  if (newest_toucher() == p->id) return 0;
  // 4.
  if (gf > 39 && v < cap(5888) && (d < 1024 || (p->speed <= 1024 && d < 1280))) {
    if (d < 768 && m == 4) return 4;
    if (d < 256 && gb < 96) return 4;
    // Exactly 256 passes both distance tests and falls to the last line, which keeps mode 3 if he
    // has it and gives 4 otherwise.
    if (d > 256) return 3;
    return m == 3 ? 3 : 4;
  }
  // 5.
  const std::uint32_t s0 = dist_sq_int(p->x, p->z, pred_x(0), pred_z(0));
  if (d < 512 && v <= cap(6144) && (ball_speed() < 8192 || gb <= 32)) return 3;
  if (p->speed <= cap(7424) && (d <= 384 || v <= cap(5888)) && d <= 640) {
    if (gb < 113 || m != 3) return 4;
    return s0 < 262144 ? 4 : 3;
  }
  // 6.
  if ((d <= 768 && gap(a, ball_dir()) > 95) || d <= 256 || computer_like != 1 || (m != 0 && d <= 512)) {
    if (ball_speed() < 10240 && pred_y(0) > -72.0f && std::abs(static_cast<std::int32_t>(ball_vspeed())) < 3008 &&
        gap(p->move_angle, a) <= 48 && gap(p->facing, a) <= 48) {
      approach_timer(p) = static_cast<std::uint8_t>(approach_timer(p) * 2);
      return 2;
    }
    if (v > cap(6912) && ball_low_and_calm() && gap(p->move_angle, a) <= 32 && gap(p->facing, a) <= 32) return 2;
    if (v > cap(6400) && d > 512) return 3;
    if (gb > 27) {
      if (gap(h, ball_dir()) > 79) return gb > 96 ? 3 : 4;
      if (p->speed > cap(6400) && gap(p->move_angle, ball_dir()) > 31 && d < p->speed / 32 + 320) return 4;
    }
    if (m == 4 || m == 3) return 3;
    if (d < 768 && gb > 112) return 3;
    if (v > cap(4096)) return 3;
    return d <= 768 ? 1 : 3;
  }
  // 7.
  if (v < cap(6400) && d < static_cast<std::int32_t>(4 * gf) + 1536) {
    if ((m == 3 || m == 4) && d < 1152 && gb > 96) return 3;
    if ((v < cap(4096) && d < 768 && gb > 112) || (m == 1 && v < cap(5376) && d < 768)) return 1;
    // In mode 3 a distance below 2048 is judged as 896. At 1500, with v under cap(5376) and gb at
    // 113 or more, he therefore stays in 3, where a player from another mode gets 2.
    std::int32_t dd = d;
    if (m == 3 && d < 2048) dd = 896;
    else if (d < 512) return 3;
    if (ball_free_frames() > static_cast<float>(st(16))) return (v >= cap(5376) || gb < 113 || dd >= 1024) ? 2 : 3;
  }
  // 8, 9.
  if (d < 100 && gb > 39) return 4;
  const bool low_ahead = pred_y(st(4)) > -static_cast<float>(scale_by_ability(p, 432));
  const bool near_goal = p->own_goal_dist_sq < kNearGoalSq || p->goal_dist_sq < kNearGoalSq;
  if ((low_ahead || near_goal) && (pred_y(0) > -768.0f || pred_y(st(16)) > -768.0f) && d < 1024 &&
      dist_sq_int(p->x, p->z, pred_x(st(16)), pred_z(st(16))) < 4194304 && gb > 95)
    return 3;
  // 10.
  if (v < cap(5888)) {
    if ((d < static_cast<std::int32_t>(6 * gf) + 896 || (d < 1280 && s0 < 2621440)) && gb > 39) return 3;
    if (gb > 23 && d < static_cast<std::int32_t>(4 * gb) + 576) return 3;
  }
  // 11.
  const std::uint32_t g3 = gap(h, ball_dir());
  if (g3 < 32 || d >= 1024 || (d >= 640 && v >= cap(5888))) {
    if (gf > 95 && (d < 576 || (d < 896 && v <= cap(6656)))) return 3;
    if (gb > 47 && d < 1024 && !player_at_top_speed(p)) return 2;
    if (gap(a, h) > 95 && d <= 1024) return 2;
    return 0;
  }
  // 12.
  if (d < 640 && p->speed > cap(6400) && gb >= 41 && gb <= 95) return 4;
  if (v < 8704 && f <= st(24)) return 3;
  return 2;
}

void update_approach_zone(MatchPlayer* p) {
  if (g_match_frame.frame_counter % 16 == 0) return;
  std::uint8_t& mode = contest_mode(p);
  const bool deep = ball_state() == 3 || std::fabs(pred_x(st(10))) > kBoxLineX || std::fabs(p->x) > kDepthBand3X;
  // The lane is wider or narrower by the mode already held, so entering mode 1 and staying in it
  // are tested against different widths.
  const float width = mode == 1 ? kBoxHalfWidth : kGoalLaneHalfWidth;
  const bool in_lane = deep && std::fabs(p->z) < width;
  if (mode == 1) {
    if (!in_lane && dist_sq_to_opposing_active(p) < 2048u * 2048u) mode = 2;
  } else if (in_lane &&
             (ball_free_frames() <= static_cast<float>(fps()) || gap(p->move_angle, ball_dir()) > 48)) {
    mode = 1;
  }
}

// The answer is 1 unless all the tests clear him. At 300 units from the ball dc is 90000, so an
// opposing distance under 352144 squared, about 593 units, already counts.
int opponent_threat_check(MatchPlayer* p) {
  const std::uint32_t dc = dist_sq_int(p->x, p->z, g_ball.sim.x, g_ball.sim.z);
  if (dist_sq_to_opposing_active(p) < dc + 262144u) return 1;
  if (std::fabs(g_ball.sim.x) > kGoalLineX || std::fabs(g_ball.sim.z) > kTouchLineZ) return 1;
  if (ball_speed() < 6144 && dc < 147456u) return 0;
  return 1;
}

// Every test comes before the first write, so a return of 0 leaves the player as he was.
int try_hop_alongside_ball(MatchPlayer* p, std::uint16_t ba) {
  const int k = st(12);
  if (gap(p->facing, p->move_angle) > 15 || p->speed > ball_speed() || ball_speed() < 4096 ||
      gap(ba, p->move_angle) <= 95 || dist_sq_int(p->x, p->z, pred_x(k), pred_z(k)) > 176u * 176u ||
      !(pred_y(k) > -static_cast<float>(scale_by_ability(p, 448))) || gap(p->move_angle, ball_dir()) > 16)
    return 0;
  MotionPlayer* mp = motion_player_of(*p);
  start_motion(p, kHopMotion, 0);
  reblend(p, 4);
  if (mp) {
    mp->rate *= kHopRate;
    mp->mirror = static_cast<std::uint16_t>(ball_dir() - ba) <= 0x8000 ? 1 : 0;
  }
  p->speed = p->speed * 95 / 100;
  p->move_speed = p->speed;
  // The old sub-state has to be saved before kHopSubState overwrites it, and only its low byte is
  // kept.
  p->work_byte_d = static_cast<std::uint8_t>(p->sub_state);  // entry_sub_state
  p->contact_kind = 3;
  p->sub_state = kHopSubState;
  return 1;
}

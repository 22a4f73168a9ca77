/*
 * Drives a player through a run-in: a random wait, then a run at the goal line of the half he
 * stands in, then the hand-over to the loose-ball chase. player_state_21_update runs one step per
 * call by sub_state, and the steps set the next one themselves. The wait and the run share
 * wait_timer: start_wait loads it with the pause and set_up_run loads it again with the time the
 * run may take. Both steps bend that timer by what the marked opponent does.
 */
#include "match/setpieces/run_in.h"

#include <cmath>
#include <cstdlib>

#include "match/actions/carry/ball_carry.h"
#include "match/actions/receive/loose_ball_chase.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/stopping.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/setpieces/run_in_fields.h"

using namespace run_in_fields;

namespace {

enum : std::uint16_t { kSubStart = 0, kSubWait = 1, kSubRun = 2 };

// The deepest a run may take him, less a quarter of his distance to the ball
// beyond kFarFromBall; never less than kDepthMargin beyond where he starts.
constexpr std::int32_t kDeepestRun = 12057;
constexpr std::int32_t kFarFromBall = 8192;
constexpr float kDepthMargin = 1024.0f;
// He waits while his marked opponent is still this far (less twice his
// ability) behind him, and sets off sooner when the opponent runs within
// kCloseInX (plus twice his ability) of him in x.
constexpr float kHeldBack = 1024.0f;
constexpr float kCloseInX = 512.0f;
constexpr float kFarBehind = 768.0f;
// The run's speeds, less 12 a point of handicap.
constexpr std::int32_t kSteerSpeed = 4352;
constexpr std::int32_t kSprintSpeed = 6400;
constexpr std::int32_t kHandicapStep = 12;
constexpr std::int32_t kTurnDistance = 1024;
constexpr int kRunModeSprint = 3;
constexpr int kRunModeSteer = 4;
// He looks ahead this many frames of his velocity for the depth test.
constexpr float kLookAheadFrames = 16.0f;

std::uint32_t ability_of(const MatchPlayer& p, int w, int b) { return (squad_player_of(p).ability[w] >> b) & 0x7fu; }
bool keen(const MatchPlayer& p) { return ((squad_player_of(p).ability[7] >> 25) & 1u) != 0; }
// A = his ability (0, 23) rescaled above 20.
float ability_a(const MatchPlayer& p) { return static_cast<float>(rescale_percent(ability_of(p, 0, 23), 20)); }

// Depth along his side's attacking direction.
float depth(const MatchPlayer& p, float x) { return (p.side & 1) == 0 ? x : -x; }

bool at_penalty() { return g_match_flow.restart_kind == kRestartKindPenalty; }
bool side_out_of_possession(const MatchPlayer& p) { return g_ball_play.out_of_possession[p.team & 1] != 0; }

// His marking target, when that one runs in too.
MatchPlayer* marked_runner(const MatchPlayer& p) {
  // Null as well when the opponent he marks is in another action state, so the callers' rules
  // about an opponent apply only while both are running in.
  const std::uint8_t m = marking_target(p);
  if (!is_player_id(m)) return nullptr;
  MatchPlayer& o = player_by_id(m);
  return o.action_state == kActRunInAfterKick ? &o : nullptr;
}

// Stops at 0, because one more subtraction would wrap the byte to 255 and prolong the run.
void lower(std::uint8_t& timer) {
  if (timer > 0) timer -= 1;
}

void to_ball_chase(MatchPlayer& p) {
  p.action_state = kActMoveToTarget;
  p.sub_state = kSubEntry;
}

void start_wait(MatchPlayer& p) {
  turn_and_stop_motion(&p, p.ball_angle);
  std::int32_t r = 0;
  // Outside a penalty the draw is below 48. At a penalty it is below 16 for the side out of
  // possession and 2 to 33 for the other, so the defenders tend to go first.
  if (!at_penalty()) r = match_random_below(48);
  else if (side_out_of_possession(p)) r = match_random_below(16);
  else r = 2 + match_random_below(32);
  p.wait_timer = static_cast<std::uint8_t>(frames_for_sim_rate(r));
  p.sub_state = kSubWait;
}

void set_up_run(MatchPlayer& p) {
  const std::int32_t fps = g_sim_rate.sim_fps;
  p.wait_timer = static_cast<std::uint8_t>(fps / 2 + match_random_below(fps / 2));
  std::int32_t sprint = 20 + match_random_below(8);
  if (side_out_of_possession(p)) sprint += static_cast<std::int32_t>(angle_gap(g_ball.m.direction, p.attack_angle)) / 8;
  sprint_frames(p) = static_cast<std::uint8_t>(frames_for_sim_rate(sprint));
  run_mode(p) = static_cast<std::int16_t>(match_random_below(2) + kRunModeSprint);
  const auto jog_most = static_cast<std::int32_t>(rescale_percent(ability_of(p, 2, 0), 50));
  jog_frames(p) = static_cast<std::uint8_t>(frames_for_sim_rate(match_random_below(jog_most)));
  const auto to_ball = static_cast<std::int32_t>(std::sqrt(static_cast<double>(p.ball_dist_sq)));
  // At 12288 from the ball the limit is 12057 - 4096 / 4 = 11033. If he starts at x = 11000 the
  // floor is 12024 and wins; without it he could be past the limit on the first frame of the run.
  std::int32_t limit = kDeepestRun - (to_ball > kFarFromBall ? (to_ball - kFarFromBall) / 4 : 0);
  const auto least = static_cast<std::int32_t>(std::fabs(p.x) + kDepthMargin);
  depth_limit(p) = limit < least ? least : limit;
  p.sub_state = kSubRun;
}

void wait_step(MatchPlayer& p) {
  stop_player_motion(&p, 0);
  if (const MatchPlayer* m = marked_runner(p)) {
    const float a = ability_a(p);
    // Take a keen player of ability 50 who attacks toward +x, with his opponent at x = -8000: held
    // is -8000 - 1024 + 100 + 50 = -8874, so he is held while he stands nearer his own goal line
    // than that.
    const float held = depth(p, m->x) - kHeldBack + 2.0f * a + (keen(p) ? 50.0f : 0.0f);
    if (depth(p, p.x) < held) {
      const std::int32_t every = scaled_frames(32) > 0 ? scaled_frames(32) : 1;
      // The timer gains a frame except when the counter's remainder matches his id: with every at
      // 32, player 5 goes without the extra frame once in 32.
      if (static_cast<std::int32_t>(g_match_frame.frame_counter % static_cast<std::uint32_t>(every)) != p.id % every)
        p.wait_timer += 1;
    }
    const float close = 2.0f * a + kCloseInX + (keen(p) ? 25.0f : 0.0f);
    // Repeated each frame, this empties the timer quickly because the division rounds down: 20,
    // 15, 11, 8, 6, 4, 3, 2, 1, 0.
    if (m->speed != 0 && m->sub_state == kSubRun && std::fabs(m->x - p.x) < close)
      p.wait_timer = static_cast<std::uint8_t>(p.wait_timer * 3 / 4);
  }
  if (p.wait_timer == 0) set_up_run(p);
}

void run_step(MatchPlayer& p) {
  const MatchPlayer* m = marked_runner(p);
  // 1. The run target: the goal line behind him.
  target_predicted_position(&p);
  const float tx = (p.x < 0.0f ? -1.0f : 1.0f) * kGoalLineX;
  float tz = p.z;
  if (at_penalty()) tz = 0.0f;
  else if (m) tz = blend_percent(p.z, m->z, ability_a(p));
  // 2.
  const std::uint16_t b = angle_to_point(p.x, p.z, g_ball.prediction.x[0], g_ball.prediction.z[0]);
  const std::uint16_t d = angle_to_point(p.x, p.z, tx, tz);
  // A fatigue of 50 costs 600, leaving 5800 of the sprint speed and 3752 of the steering speed.
  const std::int32_t handicap = kHandicapStep * static_cast<std::int32_t>(p.fatigue);
  // The countdowns run one after the other, since jog_frames falls only once sprint_frames is 0.
  // After both he goes for the ball until one of the tests at the end stops the run.
  if (sprint_frames(p) > 0) {
    sprint_frames(p) -= 1;
    if (run_mode(p) == kRunModeSteer) steer_player_motion(&p, d, b, kSteerSpeed - handicap, kTurnDistance);
    else sprint_toward_angle(&p, d, b, kSprintSpeed - handicap, kTurnDistance);
  } else if (jog_frames(p) > 0) {
    jog_frames(p) -= 1;
    update_locomotion(&p, d, b, kSprintSpeed - handicap, kTurnDistance);
  } else {
    approach_ball_step(&p, p.top_speed, 1, 0);
  }
  // 3.
  if (g_ball_play.ball_owner != 0 && g_ball.m.flight_state == kBallAtRest) p.wait_timer += 1;
  if (g_ball.state == kBallSetPieceKick) lower(p.wait_timer);
  if (m) {
    if (m->action_state == kActMoveToTarget) lower(p.wait_timer);
    if (m->speed == 0) lower(p.wait_timer);
    if (depth(p, p.x) < depth(p, m->x) - kFarBehind) lower(p.wait_timer);
    if (std::fabs(p.x) > static_cast<float>(kDeepestRun)) lower(p.wait_timer);
  }
  // 4.
  const std::int32_t lx = g_ball_play.landing_point_x;
  const bool past_landing = lx != kNoPoint && std::fabs(p.x) > std::fabs(static_cast<float>(lx));
  // Testing where he will be in 16 frames lets the run end before he crosses the limit: at x =
  // 11000 with vx = 70 he is taken as being at 12120, beyond a limit of 12057.
  const bool past_limit = std::fabs(p.x + kLookAheadFrames * p.vx) > static_cast<float>(depth_limit(p));
  if (past_landing || p.wait_timer == 0 || past_limit) to_ball_chase(p);
}
}  // namespace

// The loose-ball test follows the switch, so it overrules whatever the step has just set, even a
// run set up in this very frame. A sub-state set by one step is first acted on at the next call.
void player_state_21_update(MatchPlayer* player) {
  MatchPlayer& p = *player;
  set_head_look_mode(&p, 1);
  switch (p.sub_state) {
    case kSubStart: start_wait(p); break;
    case kSubWait: wait_step(p); break;
    case kSubRun: run_step(p); break;
    default: break;
  }
  // The ball free long enough in play: after it.
  if (get_game_state(1) == kSituationOpenPlay && g_loose_ball.frames_since_touch >= static_cast<float>(scaled_frames(8)) &&
      g_ball.state != kBallPassed && g_ball.state != kBallPassedIntoBox)
    to_ball_chase(p);
  target_predicted_position(&p);
}

/*
 * Runs one frame of the post defender's state: it works out the spot he should hold, acts on his
 * sub-state, then looks for a ball to throw himself at. Walking leads to guarding; guarding sends
 * him back to walking when his station's z changes, or on to the block when block_choice finds a
 * ball to meet. A helper that returns false has ended the frame, so the update returns at once.
 * wait_timer carries the remaining guard time between frames, and block_choice leaves turn_step,
 * move_angle and move_speed ready for the motion it starts. Ball predictions are indexed by frames
 * ahead.
 */
#include "match/actions/off_ball/post_guard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/data/skeleton_post.h"
#include "match/actions/off_ball/off_ball_states.h"
#include "match/actions/off_ball/off_ball_fields.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/receive/ball_chase.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/receive/receiver_local.h"
#include "match/actions/shared/squared_distance.h"
#include "match/actions/shared/turn_motions.h"
#include "match/actions/off_ball/walking.h"
#include "match/actions/carry/ball_carry.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/pitch.h"
#include "match/motion/head_look.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_contact.h"
#include "match/motion/motion_step.h"
#include "match/keeper/keeper_contacts.h"

using namespace receiver_local;

namespace {

constexpr std::uint8_t kMoveToTarget = 7;
constexpr std::uint8_t kGoalCelebration = 51;
// 32 units in front of the goal line.
constexpr float kStationX = kGoalLineX - 32.0f;
// His station's z: the post side of the goal mouth.
constexpr std::int32_t kNearStationZ = 811;
constexpr std::int32_t kCentreStationZ = 313;
// Beyond this his station moves up to 128 units off the line.
constexpr std::int32_t kWideOfPost = 939;
// The ball crosses the line within the goal mouth and below the bar.
constexpr std::int32_t kMouthHalfWidth = 1051;
// Heights are negative upward: a ball at -800 is too high for him, one at -700 is not.
constexpr float kBlockableHeight = -736.0f;
constexpr std::int32_t kOutOfReach = 504;
// The keeper is within 939 of his line.
constexpr float kKeeperOnLine = -12526.333f;
// 8192 units, squared to compare with ball_dist_sq without a root.
constexpr std::uint32_t kFarSq = 67108864u;

using off_ball_fields::station_z;
float sgn(const MatchPlayer* p) { return side_sign_of(p); }
std::int32_t t32(float v) { return static_cast<std::int32_t>(v); }
std::int32_t scaled(const MatchPlayer* p, std::int32_t v) { return scale_by_ability(p, v); }

// The spot to hold and the whole-unit distance d still to go, worked out afresh each frame.
struct Station {
  float x, z;
  std::int32_t d;
};

Station station(MatchPlayer* p) {
  float x = static_cast<float>(t32(-kStationX * sgn(p)));
  const std::int32_t az = std::abs(t32(p->z));
  // The offset goes toward midfield and grows with his own distance from the middle: at z 1000 it
  // is 1000 - 939 = 61 units, and from z 1067 outward it stays at 128.
  if (az > kWideOfPost) x += sgn(p) * static_cast<float>(std::min(128, az - kWideOfPost));
  const float z = static_cast<float>(station_z(p));
  return {x, z, t32(std::sqrt(static_cast<float>(squared_distance(p->x, p->z, x, z))))};
}

void leave(MatchPlayer* p) { enter_state(p, kMoveToTarget, kSubEntry); }
int situation() { return get_game_state(1); }

// Sub-state 0: walk to the station.
void walk_to_station(MatchPlayer* p, const Station& s, std::uint16_t look) {
  // Within 160 units he counts as arrived, which keeps him from shuffling about the exact spot.
  // The other two conditions put him on guard wherever he stands.
  if (gap(body_direction(p), g_ball.m.direction) < 80 && s.d >= 160 && !keeper_possession()) {
    const std::uint16_t a = angle_to_point(p->x, p->z, s.x, s.z);
    const std::int32_t v = t32(static_cast<float>(s.d) * sim_rate_factor());
    // The nearer the station, the finer the stepping. 2359296 is 1536 squared, so the approach run
    // below needs both a station at least 1024 units off and a ball more than 1536 away.
    if (s.d < 512) {
      steer_player_motion(p, a, look, v, s.d);
    } else if (s.d < 1024 || p->ball_dist_sq <= 2359296u) {
      update_locomotion_turning(p, a, look, v, s.d);
    } else {
      // The station takes the ball's place in the shared g_ball.sim, so these writes must come
      // before approach_ball_step.
      g_ball.sim.x = s.x;
      g_ball.sim.z = s.z;
      approach_ball_step(p, p->top_speed, 1, 0);
    }
    return;
  }
  p->sub_state = sub_code(PostGuardStep::kGuard);
  p->wait_timer = static_cast<std::uint8_t>(g_sim_rate.sim_fps / 2);
}

// Sub-states 1 and 3: stand guard. False when the frame ends here.
bool stand_guard(MatchPlayer* p, bool far) {
  // A wide gap between his bearing to the ball and the ball's own direction means that it is
  // coming at him, so he turns to face it.
  const std::uint16_t to_ball_now = angle_to_point(p->x, p->z, pred_x(0), pred_z(0));
  std::uint16_t dir;
  if (g_ball.state == kBallPassedIntoBox) dir = body_direction(p);
  else if (far || gap(to_ball_now, g_ball.m.direction) >= 104) dir = p->ball_angle;
  else dir = body_direction(p);
  if (far) {
    turn_on_spot(p, dir, 1);
  } else {
    carry_ball_step(p, 0);
    if (motion_interruptible(p)) turn_on_spot(p, dir, 1);
  }
  bool held = false;
  if (p->sub_state == sub_code(PostGuardStep::kGuard)) {
    const int sit = situation();
    if (sit == 6 || sit == 7 || sit == 9 || sit == 10 || sit == 12) {
      leave(p);
      return false;
    }
    // Only sub-state 1 sets this, so another player's hold on the ball moves him to sub-state 3
    // once and does not keep renewing the wait there.
    held = g_ball_play.ball_owner != 0 && g_ball_play.ball_owner != p->id;
  }
  if (is_pad_controlled(p)) {
    enter_state(p, kActRunWithBall, kSubEntry);
    return false;
  }
  if (held || count_side_players_in_state(p->side & 1, 26) >= 2) {
    // wait_timer is a byte, so the frame count is capped at 255 rather than wrapping to a short
    // wait.
    p->wait_timer = static_cast<std::uint8_t>(std::min(fr(60), 255));
    p->sub_state = sub_code(PostGuardStep::kGuardHighBall);
  } else if (g_ball.state == kBallPassedIntoBox || g_ball.state == kBallShot) {
    // A cross or a shot restarts the wait at three seconds' worth of frames, so he does not leave
    // while the danger is on.
    p->wait_timer = static_cast<std::uint8_t>(3 * g_sim_rate.sim_fps);
  } else {
    if (p->ball_dist_sq >= kFarSq || keeper_possession()) {
      leave(p);
      return false;
    }
    // The side's active player loses a quarter of his wait each frame, rounded down: 10 becomes 7,
    // and 1 becomes 0.
    if (g_active_player_pair[p->side & 1].active == p->id) p->wait_timer = static_cast<std::uint8_t>(3 * p->wait_timer / 4);
    // With the ball beyond the box line, one frame is added back except on every st(2)-th frame,
    // which stretches the wait. The floor of 1 prevents a remainder by zero; at 1 nothing is
    // added.
    if (std::abs(t32(g_ball.m.x)) > static_cast<std::int32_t>(kBoxLineX) &&
        g_match_frame.frame_counter % static_cast<std::uint32_t>(std::max(st(2), 1)) != 0)
      ++p->wait_timer;
    if (p->wait_timer == 0) leave(p);
  }
  const std::uint8_t keeper_id = team_first_id(p->id);
  if (gap(body_direction(p), g_ball.m.direction) < 80 && is_player_id(keeper_id)) {
    const MatchPlayer& k = player_by_id(keeper_id);
    const std::int32_t sign = station_z(p) < 0 ? -1 : 1;
    // With the keeper on his line the defender holds the post; with the keeper out he moves in
    // toward the middle. The sign keeps him on his own side of the goal: -811 becomes -313. A
    // changed value restarts the walk.
    const std::int32_t v = sign * (side_sign_of(&k) * k.x < kKeeperOnLine ? kNearStationZ : kCentreStationZ);
    if (v != station_z(p)) {
      station_z(p) = v;
      p->sub_state = kSubEntry;
    }
  }
  return true;
}

// Sub-state 2: the block motion plays. False when the frame ends here.
bool block_plays(MatchPlayer* p) {
  // A ball he can chase ends the block before the motion is stepped.
  if (start_ball_chase_when_free(p)) return false;
  // Replaces the class 3 that the update sets at the start of the frame.
  p->collision_class = 0;
  MotionPlayer* mp = motion_player_of(*p);
  if (mp && mp->motion_id == 544) {
    // Up to the key frame he turns by the step block_choice worked out to bring him round at
    // contact; after it the motion's own follow-through step takes over.
    if (mp->frame > static_cast<float>(key_frame_of(544))) p->turn_step = turn_step_for_motion(p, 90);
    p->facing = static_cast<std::uint16_t>(mp->mirror ? p->facing + p->turn_step : p->facing - p->turn_step);
  }
  player_motion_step(p);
  if (mp && motion_finished(mp)) {
    set_motion(mp, 0, 0);
    reblend_motion(mp, 8);
    p->speed = 0;
    enter_state(p, situation() == kSituationGoal ? kGoalCelebration : kMoveToTarget, 0);
  }
  // A faster rising or falling ball widens the random loft taken off: a vertical speed of 1880
  // gives a bound of 10.
  const std::int32_t loft =
      match_random_spread(4) - match_random_below(t32(std::fabs(g_ball.m.vertical_speed) / 188.0f));
  ball_contact_check(p, 24, static_cast<std::uint16_t>(p->facing + match_random_spread(6144)), 0, loft, 0, 0);
  return true;
}

// Sub-state 4: the walk-in motion.
void walk_in(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  const std::uint8_t taker = g_match_flow.restart_taker;
  // The taker's id is checked first because it is used for a player lookup.
  if (mp && is_player_id(taker) && player_by_id(taker).action_state == kActCorner) wrap_motion_end(mp);
  player_motion_step(p);
  // Frame 140 ends the walk-in; he stops and starts again from sub-state 0, which takes him to his
  // station.
  if (mp && mp->frame >= 140.0f) {
    play_next_motion(mp);
    reblend_motion(mp, 4);
    p->speed = 0;
    p->sub_state = kSubEntry;
  }
}

// Motion 8's contact frame: of k, k + 2 and k + 4, the first whose contact
// height comes nearest the ball's before the difference grows again.
int header_contact_frame(MatchPlayer* p, int k, float h, std::uint16_t facing, int mirror) {
  int best = k;
  float best_gap = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const int f = k + 2 * i;
    motion_contact_point(p, 8, f, facing, static_cast<std::uint8_t>(mirror));
    const float g = std::fabs(g_bone_world_position.y - h);
    // Gaps of 40, 15 and 22 give k + 2; gaps of 40 and 50 stop at k without trying k + 4.
    if (i > 0 && g >= best_gap) break;
    best = f;
    best_gap = g;
  }
  return best;
}

// The block choice. False when the frame ends here.
bool block_choice(MatchPlayer* p) {
  if (ball_free_frames() < 0.0f || situation() != kSituationOpenPlay) return true;
  const int n = std::min(fr(24), prediction_length());
  const std::int32_t line = std::abs(t32(p->x)) - 24;
  int i = 0;
  while (i < n && std::abs(t32(pred_x(i))) <= line) ++i;
  if (i >= n) return true;
  // Steps back to the last frame before the crossing, so crossing at frame 6 gives j = 5; a ball
  // already past the line keeps frame 0.
  const int j = i == 0 ? 0 : i - 1;
  const float h = pred_y(j);
  if (std::abs(t32(pred_z(j))) >= kMouthHalfWidth || h <= kBlockableHeight) return true;
  const std::int32_t dz = std::abs(t32(p->z - pred_z(j)));
  // The ball is heading into the goal mouth but he cannot reach it, or his body is not squared to
  // his facing, so he gives up the post.
  if (dz >= kOutOfReach || gap(p->facing, body_direction(p)) > 16) {
    leave(p);
    return false;
  }
  const std::uint16_t aJ = angle_to_point(p->x, p->z, pred_x(j), pred_z(j));
  // The masked difference survives the wrap at a full turn: facing 0xF000 and bearing 0x1000 give
  // 0x2000, the mirrored side.
  const int m = ((aJ - p->facing) & 0xffffu) <= 0x8000u ? 1 : 0;
  const std::uint16_t motion = post_block_motion(p, h, dz);
  int k = key_frame_of(motion);
  if (motion == 8) k = header_contact_frame(p, k, h, p->facing, m);
  std::uint16_t b = body_direction(p);
  if (motion == 544) {
    const std::int32_t turn = k * degrees_per_motion_frame(544, 90);
    b = static_cast<std::uint16_t>(m ? b + turn : b - turn);
  }
  // Starting now would bring contact too early, so he keeps guarding and tests again next frame.
  // With k = 10 he waits at j = 12 and starts at j = 11.
  if (k < j - 1) return true;
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return true;
  set_motion(mp, motion, 0);
  reblend_motion(mp, 6);
  mp->mirror = static_cast<std::uint8_t>(m);
  p->wait_timer = 0;
  meeting_fields::touch_frame(p) = static_cast<std::uint8_t>(std::clamp(k, 0, 255));
  p->sub_state = sub_code(PostGuardStep::kWaitToBlock);
  p->collision_class = 3;
  // This is a size without a sign; block_plays takes the side from the mirror flag. A quarter turn
  // over 16 frames is 16384 / 16 = 1024 a frame.
  p->turn_step = static_cast<std::uint16_t>(angle_distance(p->facing, b) / static_cast<std::uint32_t>(std::max(k, 1)));
  p->vy = 0.0f;
  // Also needed after header_contact_frame, which leaves the shared bone position at the last
  // frame it tried, not necessarily the one it chose.
  motion_contact_point(p, motion, k, b, static_cast<std::uint8_t>(m));
  const float cx = g_bone_world_position.x, cz = g_bone_world_position.z;
  // At least 1, as it divides the distance below.
  const std::int32_t t = std::max(motion_travel_to_key_frame(motion, 0.0f, static_cast<float>(k), mp->rate), 1);
  p->move_angle = angle_to_point(cx, cz, pred_x(j), pred_z(j));
  // Measured from the contact point, not from his feet, so that the part striking the ball is what
  // arrives there. The cap limits how far the motion may be hurried.
  const float dist = std::sqrt(static_cast<float>(squared_distance(cx, cz, pred_x(j), pred_z(j))));
  const std::int32_t cap = static_cast<std::int32_t>(record_travel_speed(motion_record(motion))) + 1024;
  p->move_speed = std::min(t32(dist * sim_rate_factor() * 256.0f / static_cast<float>(t)), cap);
  if (gap(p->facing, p->move_angle) >= 72)
    p->move_angle = ((p->move_angle - p->facing) & 0xffffu) <= 0x8000u ? static_cast<std::uint16_t>(p->facing + 0x4000)
                                                                       : p->facing;
  return true;
}

}  // namespace

// Rows run from the highest ball to the lowest, columns from the nearest to the widest. With
// unscaled bands, h = -200 falls in row 2 and dz = 100 in column 1, giving 547.
std::uint16_t post_block_motion(const MatchPlayer* p, float h, std::int32_t dz) {
  static constexpr std::uint16_t kTable[4][6] = {
      {543, 543, 544, 544, 544, 544},
      {546, 7, 7, 7, 7, 7},
      {545, 547, 547, 547, 8, 8},
      {545, 769, 769, 768, 768, 8},
  };
  const float h3 = static_cast<float>(-scaled(p, 384)), h2 = static_cast<float>(-scaled(p, 256)),
              h1 = static_cast<float>(-scaled(p, 128));
  const int row = h < h3 ? 0 : h < h2 ? 1 : h < h1 ? 2 : 3;
  const int col = dz < 96 ? 0 : dz < 112 ? 1 : dz < 192 ? 2 : dz < 256 ? 3 : dz < 304 ? 4 : 5;
  return kTable[row][col];
}

void player_state_26_update(MatchPlayer* p) {
  set_head_look_mode(p, 1);
  p->collision_class = 3;
  const std::uint16_t look = p->ball_angle;
  const Station s = station(p);
  switch (p->sub_state) {
    case 0: walk_to_station(p, s, look); break;
    case 1:
      if (!stand_guard(p, false)) return;
      break;
    case 3: {
      // For a ball coming at him, one above head height holds the wait and a low one ends it;
      // heights in between leave it alone. Unscaled, the limits are -496 and -96.
      if (gap(g_ball.m.direction, angle_to_point(p->x, p->z, g_ball.m.x, g_ball.m.z)) >= 112) {
        const float h0 = pred_y(0);
        if (h0 <= static_cast<float>(48 - scaled(p, 544))) ++p->wait_timer;
        else if (h0 >= static_cast<float>(-scaled(p, 96))) p->wait_timer = 0;
      }
      const bool far = std::abs(t32(pred_x(0))) >= static_cast<std::int32_t>(kGoalLineX) - 160;
      // Tested before stand_guard, which could otherwise renew a wait that has run out.
      if (p->wait_timer == 0) {
        leave(p);
        return;
      }
      if (!stand_guard(p, far)) return;
      break;
    }
    case 2:
      if (!block_plays(p)) return;
      break;
    case 4: walk_in(p); break;
    case 5:
      // block_choice leaves the timer at 0, so the block starts on the next frame.
      if (p->wait_timer == 0) {
        p->sub_state = sub_code(PostGuardStep::kBlock);
        if (!block_plays(p)) return;
      }
      break;
    default: leave(p); break;
  }
  // The state is checked again because stand_guard also returns true after an expired wait has
  // moved him to state 7. The sub-state is read after the switch, so a walk that has just ended
  // can lead to a block in the same frame.
  if (p->action_state == kActPostGuard && (p->sub_state == sub_code(PostGuardStep::kGuard) || p->sub_state == sub_code(PostGuardStep::kGuardHighBall) || p->sub_state == sub_code(PostGuardStep::kWalkIn)) && !block_choice(p)) return;
  keep_player_off_goal_frame(p);
}

// Task 12: the ball player's answer to pressure.
//
// He looks for a safe short pass, a back pass to his keeper or a
// clearance; otherwise he shields the ball and dribbles in the least
// pressed direction. Steps (the task timer is the clock):
//
//   1 looking for a pass (48 frames, then shielding or a clearance)
//   2 turning to play the ball back to the keeper
//   3 clearing
//   4 shielding (re-armed every 32 frames; back to 1 once nobody is near)
//
// Every pass found ends the task through the pass task; every clearance
// through ai_clear_ball. keeper_back_pass_option and must_release_ball are
// the task's own tests.
#include "match/ai/decisions/task_lay_off.h"

#include <cmath>

#include "match/actions/shared/player_predicates.h"
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/ball_starters.h"
#include "match/ai/decisions/dribble_direction.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/sim_rate.h"
#include "match/motion/computer_input.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {


// Each call runs the step held in p->ai_subtask, with p->ai_timer as its clock, and tries that
// step's options in a fixed order; the first one that takes effect ends the frame. Looking for a
// pass and shielding share back_pass_or_release and then shielding_dribble, so a frame without a
// pass still gets a clearance or a direction. keeper_back_pass_option and must_release_ball only
// answer yes or no, and their caller changes the step or clears the ball. Within the task,
// must_release_ball reads preset_direction before that frame's choose_dribble_direction call, so
// it sees the value left from earlier.
enum LayOffStep : std::uint32_t { kLookForPass = 1, kBackToKeeper = 2, kClearing = 3, kShielding = 4 };
constexpr std::uint16_t kStand = 0xfffe;
constexpr std::uint8_t kKeeperRoleKind = 8;
constexpr std::uint8_t kStateSettle = 14, kStateDribble = 2, kStateKeeperHold = 157;
// A squared distance whose root is about 11494. The second try of keeper_back_pass_option
// therefore reaches further than the first, which stops at 9216.
constexpr std::uint32_t kFarKeeperSq = 132120575u;

// The keeper is the first id of the side, which is why the loop over team-mates in this file
// starts at 1.
MatchPlayer& own_keeper(const MatchPlayer* p) { return player_by_id(first_id_of_side(p->side & 1)); }
std::uint16_t turn_toward(std::uint16_t target, std::uint16_t from, std::uint32_t most) {
  return static_cast<std::uint16_t>(turn_angle_toward(target, from, most));
}
bool near(MatchPlayer* p, std::uint16_t a, std::uint8_t k, std::uint32_t w) {
  return choose_pass_receiver_near(p, a, k, w);
}
bool is_keeper(const MatchPlayer* p) { return p->id == first_id_of_side(p->side & 1); }
// Goals are looked up by team, not by side, and a level score counts as not leading.
bool team_leads(const MatchPlayer* p) {
  const int team = p->team & 1;
  return team_score(team, 0) > team_score(team ^ 1, 0);
}

// Back pass or clearance when the ball must go (steps 2c/2d and 4a).
// True when the frame is over.
bool back_pass_or_release(MatchPlayer* p) {
  // Mode 0 comes first because it is the stricter one. Mode 1, which drops the test on the
  // keeper's role and the score, is tried only once must_release_ball says the ball has to go.
  if (keeper_back_pass_option(p, 0)) {
    ai_set_subtask(p, kBackToKeeper);
    return true;
  }
  if (must_release_ball(p)) {
    if (keeper_back_pass_option(p, 1)) {
      ai_set_subtask(p, kBackToKeeper);
      return true;
    }
    // A clearance that does not come off leads to false, so the caller goes on to its remaining
    // options.
    if (ai_clear_ball(p)) return true;
  }
  return false;
}

// The shielding dribble (step 6).
bool shielding_dribble(MatchPlayer* p) {
  // Returns true on all paths, so a caller can end its step with it. choose_dribble_direction
  // decides the course: 1 or 0xffff leads to a clearance, any other non-zero answer ends the frame
  // at once, and 0 means preset_direction is to be followed.
  SideAiState& s = side_ai(p);
  const std::uint16_t r = choose_dribble_direction(p);
  if (r == 1 || r == 0xffff) {
    // No way to carry it: get it away.
    ai_clear_ball(p);
    return true;
  }
  if (r != 0) return true;
  const std::uint16_t d = s.preset_direction;
  const std::int32_t b = rated(p, kAbilityB, 40);
  // a.
  if (angle_distance(p->facing, d) >= 0x1800) {
    // The length of clear way he wants before a larger turn shrinks with the rating: 2642 - 6 * 40
    // = 2402 at 40, and 2048 at 99. If the way is blocked and the clearance fails, the steps below
    // still run.
    const auto len = static_cast<std::uint32_t>(2642 - 6 * b);
    if (!lane_is_clear(p, d, 32, len * len) && ai_clear_ball(p)) return true;
  }
  // b.
  if (angle_distance(p->facing, p->wanted_angle) < 0x3000 && angle_distance(p->facing, d) >= 0x3000) {
    // He already faces roughly his wanted way and the preset direction would turn him off it, so a
    // pass along the wanted way is tried before he gives it up.
    if (near(p, p->wanted_angle, 50, 0x2800)) return true;
    // Looks at the preset direction and at an eighth of a turn to either side. The casts wrap the
    // sum back into a 16-bit angle: 0xf000 + 0x2000 becomes 0x1000.
    if ((direction_sector_value(d) > 49 || direction_sector_value(static_cast<std::uint16_t>(d + 0x2000)) > 49 ||
         direction_sector_value(static_cast<std::uint16_t>(d - 0x2000)) > 49) &&
        ai_clear_ball(p))
      return true;
  }
  // c.
  if (p->action_state == kStateSettle && b < 20 && direction_sector_value(d) != 0)
    set_wanted_direction(p, kStand, 0);
  else
    set_wanted_direction(p, d, s.preset_press);
  // d.
  const float line = team_lines_of_side(p->side & 1).offside_line_x;
  // Runs after the direction has been set, so that direction stands if the clearance fails. It
  // needs all four signs of danger: a larger turn still to make, the way ahead blocked, the player
  // near his side's offside line, and a position within the width of the box.
  if (angle_distance(p->facing, d) > 0x1800 && !lane_is_clear(p, p->facing, 32, sq(1536)) &&
      trunc_abs(p->x - line) < 2048 && std::fabs(p->z) < kBoxHalfWidth)
    ai_clear_ball(p);
  return true;
}

}  // namespace

// There are two separate tries. The first needs pressure, a settled ball, a free keeper and a
// distance between 1280 and 9216; mode matters only here. When it fails, the second drops several
// of those conditions but refuses if a team-mate is ready, and it also needs active_turned_away
// and a player outside his own box.
bool keeper_back_pass_option(MatchPlayer* p, int mode) {
  SideAiState& s = side_ai(p);
  MatchPlayer& k = own_keeper(p);
  // 1.
  const std::uint8_t h = find_set_piece_role(&k, kKeeperRoleKind);
  // 2.
  if (g_ball_play.ball_owner == 0 && angle_distance(g_ball.m.direction, p->wanted_angle) < 0x4000 &&
      angle_distance(p->ball_angle, p->wanted_angle) < 0x4000)
    return false;
  // 3, 4.
  bool ok = p->own_goal_dist_sq >= sq(4096) && ball_low_and_settled() && nearest_opponent_within(p, 2048.0f) &&
            play_deep_own_6016(p) && !player_is_engaged(&k) && k.action_state != kStateKeeperHold;
  // With h at 25, a draw of 0 to 24 lets the pass through. A side in the lead passes this test
  // whatever the draw.
  if (ok && mode == 0) ok = match_random_below(100) < h || team_leads(p);
  const std::uint32_t m = dist_sq_between(p, &k);
  const std::uint16_t to_k = bearing_between(p, &k);
  if (ok && m > sq(1280) && m < sq(9216)) {
    // The lane is tested at 5/4 of the squared distance, so it runs about 12 percent past the
    // keeper: for a keeper 4096 away it reaches about 4579. The second, wider lane covers just the
    // first 2048.
    if (angle_distance(to_k, p->facing) < 0x3800 && lane_is_clear(p, to_k, 32, m / 4 * 5) &&
        lane_is_clear(p, to_k, 48, sq(2048)))
      return true;
  }
  // 5.
  const std::uint8_t first = first_id_of_side(p->side & 1);
  for (int n = 1; n < kPlayersPerSide; ++n) {
    const MatchPlayer& mate = player_by_id(static_cast<std::uint8_t>(first + n));
    // One active man with a readiness of 50 or more is enough to end the search for a back pass
    // here.
    if (player_is_active(&mate) && mate.pass_readiness > 49) return false;
  }
  // 6.
  if (!nearest_opponent_within(p, 2048.0f) || s.active_turned_away == 0 || !play_deep_own_6016(p) || in_own_box(p))
    return false;
  // 7.
  if (m <= sq(1280) || m > kFarKeeperSq) return false;
  return angle_distance(to_k, p->facing) < 0x3fff && lane_is_clear(p, to_k, 32, m / 4 * 5);
}

// The order of the tests decides the answer. The keeper's own cases come first and one of them
// outranks a free way; then a free way answers no. From there on the wanted way is known to be
// blocked within 2560 or an opponent to be within 1280, and the remaining tests ask how urgent
// that is.
bool must_release_ball(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  const bool keeper = is_keeper(p);
  const std::uint32_t fw = angle_distance(p->facing, p->wanted_angle);
  // 1.
  if (keeper) {
    // For the keeper, pressure alone is enough, whichever way he faces.
    if (!lane_is_clear(p, p->facing, 48, sq(4096)) || nearest_opponent_within(p, 2048.0f)) return true;
    if (fw < 0x2000 && (g_ball_play.touch_ids[1] == p->id || g_ball_play.touch_ids[2] == p->id)) return true;
  }
  // 2.
  const bool free_way = lane_is_clear(p, p->wanted_angle, 30, sq(2560)) && !nearest_opponent_within(p, 1280.0f);
  // 3.
  if (keeper && fw < 0x4000 && std::fabs(p->x) < kBoxLineX) return true;
  // 4.
  if (free_way) return false;
  if (count_players_in_cone(p, p->wanted_angle, 56, sq(512), 2) != 0) return false;
  // 5.
  if (keeper && fw < 0x4000) return true;
  // 6.
  const std::int32_t ax = trunc_abs(p->x), az = trunc_abs(p->z);
  // ax and az are absolute values, so this and the next two tests hold at both ends of the pitch
  // and on both wings.
  if (ax > 8217 && az < 2856 && nearest_opponent_within(p, 1024.0f)) return true;
  if (std::fabs(p->x) > kBoxLineX && az < 6681 && fw < 0x4200 && nearest_opponent_within(p, 2560.0f)) return true;
  if (p->action_state == kStateSettle && ax > 7193 && std::fabs(p->z) < kBoxHalfWidth &&
      angle_distance(p->facing, s.preset_direction) > 0x2800 && !lane_is_clear(p, p->wanted_angle, 30, sq(2048)))
    return true;
  // 7.
  const float line = team_lines_of_side(p->side & 1).offside_line_x;
  if (fw < 0x3000 && (nearest_opponent_within(p, 512.0f) || !lane_is_clear(p, p->wanted_angle, 30, sq(2304)))) {
    // A better rating buys more time on the ball. The allowance is sim_fps frames plus a third of
    // the rating turned into frames: 60 gives t = 20 through scaled_frames, while 99 gives t = 33
    // and takes the other conversion.
    const std::int32_t t = rated(p, kAbilityG, 40) / 3;
    const std::int32_t f = t <= 32 ? scaled_frames(t) : frames_for_sim_rate(t);
    if (s.frames_since_kick_task > static_cast<std::uint32_t>(g_sim_rate.sim_fps + f)) return true;
    if (play_deep_own_6016(p) && nearest_opponent_within(p, 1280.0f)) return true;
    if (p->action_state == kStateSettle && nearest_opponent_within(p, 1536.0f) && trunc_abs(p->x - line) < 256)
      return true;
  }
  // 8.
  if (fw < 0x4000) {
    // Multiplying by side_sign makes x grow toward the goal being attacked for both sides, so a
    // value below -6169 is deep in his own half.
    if (nearest_opponent_within(p, 1024.0f) && side_sign(p) * p->x < -6169.0f) return true;
    if (s.frames_since_kick_task > static_cast<std::uint32_t>(frames_for_sim_rate(256)) && s.active_turned_away == 0 &&
        p->action_state != kStateDribble)
      return true;
  }
  return false;
}

// Sub-task 0 is set up here and goes on into the first step in the same call, so no frame is lost.
// Returns false only for a step number it does not know.
bool ai_task_lay_off(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  // 1.
  if (p->ai_subtask == 0) {
    ai_set_subtask(p, kLookForPass);
    p->ai_timer = frames_for_sim_rate(48);
  }
  switch (p->ai_subtask) {
    case kLookForPass: {
      // a.
      if (p->ai_timer == 0 && s.active_turned_away != 0 &&
          (std::fabs(p->z) < kBoxHalfWidth || nearest_opponent_within(p, 512.0f))) {
        // With the time for a pass used up he shields instead. The first shielding spell lasts 64
        // frames; later ones are re-armed in the shielding step.
        ai_set_subtask(p, kShielding);
        p->ai_timer = frames_for_sim_rate(64);
        return true;
      }
      // b.
      if (nearest_opponent_within(p, 2048.0f) && g_ball.prediction.y[0] > -256.0f) {
        // The searches run from strict to loose, so a team-mate close to his heading is preferred.
        // A half-turn window and the lower threshold of 50 come in only when an opponent is within
        // 1536 and the ball has an owner.
        if (near(p, p->facing, 80, 0x2000) || near(p, p->facing, 80, 0x4000)) return true;
        if (nearest_opponent_within(p, 1536.0f) && g_ball_play.ball_owner != 0) {
          if (near(p, p->facing, 80, 0x8000)) return true;
          if (s.active_turned_away != 0 && near(p, p->facing, 50, 0x4000)) return true;
        }
        // The clearance needs him to face within a quarter turn of the wanted way; otherwise the
        // back pass and the dribble below are still tried.
        if (p->ai_timer == 0 && angle_distance(p->facing, p->wanted_angle) < 0x4000) {
          ai_set_subtask(p, kClearing);
          return true;
        }
      }
      // c, d.
      if (back_pass_or_release(p)) return true;
      // e.
      return shielding_dribble(p);
    }
    case kBackToKeeper: {
      MatchPlayer& k = own_keeper(p);
      const std::uint16_t u = bearing_between(p, &k);
      // The pass is played once the keeper is less than a quarter turn off his facing. Until then
      // he turns by up to 0x4000 at a time and the step stays the same.
      if (angle_distance(u, p->facing) < 0x4000)
        ai_set_pass_task(p, k.id, 1, 1);
      else
        set_wanted_direction(p, turn_toward(u, p->facing, 0x4000), 0);
      return true;
    }
    // The result is ignored, so a clearance that fails is tried again on the next frame.
    case kClearing: ai_clear_ball(p); return true;
    case kShielding: {
      // a.
      if (back_pass_or_release(p)) return true;
      // b.
      if (p->ai_timer == 0) {
        // Re-arming first means that the choices below are made once per spell and not on each
        // frame. The two changes of step do not return, so the rest of the shielding code still
        // runs and gives him a direction for this frame.
        p->ai_timer = scaled_frames(32);
        if (!nearest_opponent_within(p, 2048.0f)) {
          ai_set_subtask(p, kLookForPass);
        } else if (keeper_back_pass_option(p, 1)) {
          ai_set_subtask(p, kBackToKeeper);
        } else if (ai_clear_ball(p)) {
          return true;
        }
      }
      // c.
      const std::uint16_t g = p->own_goal_angle;
      // When the way back to his own goal is open and nobody is near, he carries the ball that
      // way. Forward passes are looked for only after 128 frames, and a wider search around his
      // facing after 256.
      if (lane_is_clear(p, g, 32, sq(4096)) && lane_is_clear(p, g, 64, sq(2048)) &&
          !nearest_opponent_within(p, 1024.0f) && trunc_abs(p->x) < 8217) {
        if (s.frames_since_kick_task > static_cast<std::uint32_t>(frames_for_sim_rate(128))) {
          if (near(p, turn_toward(p->facing, p->goal_angle, 0x2000), 80, 0x2000) ||
              near(p, turn_toward(p->facing, p->goal_angle, 0x4000), 80, 0x2000))
            return true;
        }
        if (s.frames_since_kick_task > static_cast<std::uint32_t>(frames_for_sim_rate(256)) &&
            near(p, p->facing, 80, 0x4000))
          return true;
        const std::uint16_t toward = lane_is_clear(p, g, 64, sq(2048)) ? g : turn_toward(p->facing, g, 0x4000);
        // The change of direction is held to a quarter turn from where he faces now.
        set_wanted_direction(p, turn_toward(toward, p->facing, 0x4000), 0);
        return true;
      }
      // d.
      if (must_release_ball(p) && play_deep_own_3008(p) && s.active_turned_away == 0 && ai_clear_ball(p)) return true;
      // Both searches start from the wanted angle and swing toward his facing, by up to 0x4000 and
      // then up to 0x2000, so the second lies nearer the wanted way and has a wider window.
      if (near(p, turn_toward(p->facing, p->wanted_angle, 0x4000), 80, 0x2000) ||
          near(p, turn_toward(p->facing, p->wanted_angle, 0x2000), 80, 0x3000))
        return true;
      return shielding_dribble(p);
    }
    default: return false;
  }
}

/*
 * Starts three actions for the computer's player on the ball: standing still or bursting forward,
 * clearing the ball, and a pass that goes through a third man. Each returns false when its
 * conditions fail and the caller is free to try something else. The first two write the command
 * words directly, while the combination pass fills the side's one-two record and sets a pass task
 * for later frames. The side's frames_since_kick_task links them: a clearance resets it, and the
 * hold and burst tests read it.
 */
#include "match/ai/decisions/ball_starters.h"

#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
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

constexpr std::uint8_t kOneTwoPass = 1;
constexpr std::uint32_t kCombinationStep = 1;
constexpr std::uint32_t kGoalReachSq = static_cast<std::uint32_t>(kGoalLineX) * static_cast<std::uint32_t>(kGoalLineX);


// The saved word must go too, since it is re-applied between decisions and would bring the old
// command back. The press bits are left to the caller.
void clear_commands(MatchPlayer* p) {
  p->command_bits = 0;
  ai_saved_commands(p) = 0;
}

}  // namespace

bool ai_hold_or_burst(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  // 1.
  if (p->ball_dist_sq > sq(384) || !lane_is_clear(p, p->wanted_angle, 48, sq(2048))) return false;
  // 2. Running the clock down.
  const int team = p->team & 1;
  // Only a side that is ahead, after the first period and in its own half, stands still, and only
  // for a limited time since its last kick task. Empty commands with a true result count as a
  // decision.
  if (s.frames_since_kick_task < g_scaled_frames.entry[24] && play_midpoint_own_half(p) && g_match_frame.period >= 1 &&
      team_score(team, 0) > team_score(team ^ 1, 0) && p->facing == p->wanted_angle &&
      !nearest_opponent_within(p, 1280.0f)) {
    clear_commands(p);
    p->new_press_bits = 0;
    return true;
  }
  // 3. Burst past the defence.
  if (rated(p, kAbilityB, 40) < 50 || s.active_turned_away != 0 || trunc_abs(p->z) > 3112 || !play_deep_opp_6016(p))
    return false;
  if (trunc_abs(p->x - team_lines_of_side(p->side & 1).most_advanced_x) < 256) return false;
  const ActivePlayerPair& pair = g_active_player_pair[(p->side & 1) ^ 1];
  const MatchPlayer& a = player_by_id(is_player_id(pair.active) ? pair.active : 1);
  const MatchPlayer& b = player_by_id(is_player_id(pair.second) ? pair.second : 1);
  // Both of the opponents' active men must lie within about 56 degrees of the ball's line to goal.
  // An absent one is read as player 1, so the test still has a record to work on.
  if (angle_distance(bearing_between(p, &a), g_ball.ball_goal_angle) >= 0x2800 ||
      angle_distance(bearing_between(p, &b), g_ball.ball_goal_angle) >= 0x2800)
    return false;
  // The free room demanded grows with the time since the last kick task: 30 frames and a rating of
  // 60 give (120 + 512 - 60) * 2 = 1144.
  const std::int32_t clear = (4 * static_cast<std::int32_t>(s.frames_since_kick_task) + 512 - rated(p, kAbilityD, 30)) * 2;
  if (nearest_opponent_within(p, static_cast<float>(clear))) return false;
  if (angle_distance(p->facing, p->wanted_angle) >= 0x4000) return false;
  const auto ahead = static_cast<float>(g_scaled_frames.entry[5]);
  // Uses where the first opponent will be after the scaled frame count at his present velocity,
  // and requires that spot to be within 1536 of the player.
  if (dist_sq_to_point(p, a.x + ahead * a.vx, a.z + ahead * a.vz) > sq(1536)) return false;
  clear_commands(p);
  p->new_press_bits = static_cast<std::int32_t>(kCmdDash);
  return true;
}

bool ai_clear_ball(MatchPlayer* p) {
  SideAiState& s = side_ai(p);
  // 1.
  const MatchPlayer& o = opposing_active(p);
  // The sole refusal: an opponent nearer the ball and on the same side of it would reach the kick
  // first. Past this point a clearance is always commanded.
  if (o.ball_dist_sq < p->ball_dist_sq && angle_distance(o.ball_angle, p->ball_angle) < 0x4000) return false;
  // 2.
  set_wanted_direction(p, static_cast<std::uint16_t>(turn_angle_toward(p->wanted_angle, p->facing, 0x4000)), 0);
  // 3, 4.
  if (!play_deep_own_3008(p) && angle_distance(p->facing, p->wanted_angle) < 0x2800) {
    pass_receiver(p) = 0;
    p->new_press_bits = static_cast<std::int32_t>(kCmdLoft);
    kick_variant(p) = 0;
  } else {
    std::uint8_t c = closest_to_attacked_goal(p->side & 1);
    // A forward farther from the attacked goal than the goal line is from the pitch centre is no
    // use as a target; 0 then means no receiver.
    if (is_player_id(c) && c <= 22 && player_by_id(c).goal_dist_sq > kGoalReachSq) c = 0;
    const std::uint8_t level = g_computer_players.skill_level;
    bool lofted = false;
    if (level > 2) {
      // Levels up to 2 always use the shoot command. Level 3 has two draws of one in three, so it
      // lofts 5 times in 9; level 5 draws below 1 and always lofts at the first.
      if (match_random_below(6 - level) == 0) {
        kick_variant(p) = c != 0 ? 1 : 0;
        lofted = true;
      } else if (match_random_below(6 - level) == 0) {
        kick_variant(p) = 0;
        lofted = true;
      }
    }
    if (lofted) {
      pass_receiver(p) = c;
      p->new_press_bits = static_cast<std::int32_t>(kCmdLoft);
    } else {
      p->new_press_bits = static_cast<std::int32_t>(kCmdShoot);
    }
  }
  // 5.
  ai_set_task(p, kTaskChoose);
  // Restarting the frame count also shrinks the room the burst asks for and reopens the time
  // window for standing still.
  s.pass_chain = 0;
  s.frames_since_kick_task = 0;
  return true;
}

bool start_combination_pass(MatchPlayer* p, std::uint8_t partner) {
  if (!is_player_id(partner) || partner > 22) return false;
  const MatchPlayer& t = player_by_id(partner);
  std::uint8_t found = 0;
  const std::uint8_t first = first_id_of_side(p->side & 1);
  // Counting from 1 leaves out the side's first id, its keeper. A later match overwrites an
  // earlier one, so the highest suitable id is chosen, not the best placed.
  for (int k = 1; k < kPlayersPerSide; ++k) {
    MatchPlayer& c = player_by_id(static_cast<std::uint8_t>(first + k));
    if (!player_is_active(&c) || c.id == p->id || c.id == partner || c.pass_readiness <= 50) continue;
    if (dist_sq_between(p, &c) >= sq(9216) || dist_sq_between(&c, &t) >= sq(9216)) continue;
    const std::uint16_t b = bearing_between(&c, &t);
    // The checks narrow as they lengthen, from 48 over 1024 units to 8 over the whole way to the
    // partner: room is needed most near the man who plays the second ball.
    if (lane_is_clear(&c, b, 48, sq(1024)) && lane_is_clear(&c, b, 32, sq(1536)) && lane_is_clear(&c, b, 16, sq(3072)) &&
        lane_is_clear(&c, b, 8, dist_sq_between(&c, &t)))
      found = c.id;
  }
  if (found == 0) return false;
  SideAiState& s = side_ai(p);
  // Slot 0 is overwritten whatever it held. The middle man is the pass target, and the partner is
  // stored as the one to be served next.
  s.one_two[0][0] = found;
  s.one_two[0][1] = kOneTwoPass;
  s.one_two[0][2] = partner;
  ai_set_task_sub(p, kTaskPass, kCombinationStep);
  job_target(p) = found;
  return true;
}

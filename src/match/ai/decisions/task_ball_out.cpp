// Kicking the ball out of play while a player lies injured.
//
// Task 17 sends the ball over the near touch line well ahead of the ball
// player (farther on his stronger foot's side), task 18 over the goal line
// he attacks beside the goal, on his own half of the width. Both go in
// three steps: get to the ball, turn toward the target, kick (the lofted
// kick of kind 1 at full power). The task ends once the kick has been made
// or someone else has touched the ball; while the players still lie, the
// next frame's check sets the task again.
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/motion/computer_input.h"
#include "match/motion/motion_geometry.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

enum BallOutStep : std::uint32_t { kGetToBall = 0, kTurnToTarget = 1, kKickOut = 2 };
constexpr std::uint32_t kTurnDone = 0x2000;
constexpr int kLoftedKick = 1, kFullPower = 128;
// The touch line the ball is sent over, and how far ahead of the player
// (farther when the near line lies on his stronger foot's side).
constexpr float kLeadStrongFoot = 10240.0f, kLeadWeakFoot = 7680.0f;
// The point on the attacked goal line beside the goal.
constexpr float kBesideGoalZ = 3752.0f;

float z_sign(const MatchPlayer* p) { return p->z >= 0.0f ? 1.0f : -1.0f; }

std::uint16_t touch_line_target(const MatchPlayer* p) {
  const float s = side_sign(p);
  const bool strong = flag(p, kFootBit) != 0;
  const bool far_lead = (s * p->z >= 0.0f && strong) || (s * p->z < 0.0f && !strong);
  const float d = far_lead ? kLeadStrongFoot : kLeadWeakFoot;
  return angle_to_point(p->x, p->z, p->x + s * d, kTouchLineZ * z_sign(p));
}

std::uint16_t goal_line_target(const MatchPlayer* p) {
  return angle_to_point(p->x, p->z, kGoalLineX * side_sign(p), kBesideGoalZ * z_sign(p));
}

bool kick_out(MatchPlayer* p, std::uint16_t target) {
  switch (p->ai_subtask) {
    case kGetToBall:
      if (g_ball_play.ball_owner != p->id) {
        set_wanted_direction(p, p->ball_angle, 0);
        return true;
      }
      ai_set_subtask(p, kTurnToTarget);
      return true;
    case kTurnToTarget:
      if (angle_distance(p->facing, target) < kTurnDone)
        ai_set_subtask(p, kKickOut);
      else
        set_wanted_direction(p, target, 0);
      return true;
    case kKickOut: {
      const bool made = ai_kick_command(p, kLoftedKick, target, kFullPower);
      const std::uint8_t newest = g_ball_play.touch_ids[0];
      if (made || (is_player_id(newest) && newest != p->id)) ai_set_task(p, kTaskChoose);
      return true;
    }
    default: return false;
  }
}

}  // namespace

void check_players_down_task(MatchPlayer* p) {
  if (players_down_mask() != 0 && p->ai_task != kTaskBallOut) ai_set_task(p, kTaskBallOut);
}

bool ai_task_ball_out(MatchPlayer* p) { return kick_out(p, touch_line_target(p)); }

bool ai_task_goal_line_out(MatchPlayer* p) { return kick_out(p, goal_line_target(p)); }

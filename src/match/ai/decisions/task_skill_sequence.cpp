// Task 7, the skill sequences: the player dribbles along a chosen direction
// and, on a short timer, plays one of three sequences of skill moves; each
// ends by handing him to the carry task. Steps count in sixteens: 0x10,
// 0x20 and 0x30 start a sequence, the same plus 1 ends it, 0xf0 leaves.
//
//   0x10  a clear run at goal: a move along it
//   0x20  a move, then a second one when free and facing goal
//   0x30  a move, not out by the touch line
#include "match/ai/decisions/ai_task_handlers.h"
#include "match/ai/decisions/attack_task_calls.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/core/action_codes.h"
#include "match/core/match_random.h"
#include "match/core/pitch_zones.h"
#include "match/motion/computer_input.h"
#include "match/motion/dribble_directions.h"

using namespace attack_task;

namespace {
constexpr std::uint32_t kClearRun = 0x10, kTwoMoves = 0x20, kOneMove = 0x30, kLeave = 0xf0;
constexpr std::int32_t kTouchBandZ = 7449;

bool free_to_move(const MatchPlayer* p) { return p->action_state == kActRunWithBall || p->speed == 0; }
std::uint16_t outward(const MatchPlayer* p) { return p->z >= 0.0f ? 0xc000 : 0x4000; }
}  // namespace

bool ai_task_skill_sequence(MatchPlayer* p) {
  // 1.
  if (p->ai_subtask == 0) {
    ai_set_subtask(p, 1);
    p->ai_timer = frames_for_sim_rate(48);
  }
  // 2. The dribble; the tests below read d, none (0xffff) included.
  const std::uint16_t d =
      choose_dribble_direction(p) == 0 ? adjust_dribble_direction(p, side_ai(p).preset_direction) : kNoAngle;
  set_wanted_direction(p, d == kNoAngle ? p->goal_angle : d, 0);
  // 3.
  const std::uint16_t wd = p->wanted_angle, gb = p->goal_angle;
  const std::uint16_t toward_goal = a16(turn_angle_toward(gb, d, 0x2000));
  switch (p->ai_subtask) {
    case 1:
      if (angle_distance(p->facing, wd) > 0x3000 && angle_distance(d, wd) > 0x3000) set_wanted_direction(p, toward_goal, 0);
      if ((p->ai_timer == 0 || at_most(p->facing, wd, 0x4000)) && ball_held()) {
        if (!opponent_within(p, 1024.0f) && lane_is_clear(p, gb, 8, sq(2048))) {
          ai_set_subtask(p, kClearRun);
          p->ai_timer = scaled_frames(32);
        } else {
          ai_set_subtask(p, match_random_below(2) == 0 ? kOneMove : kTwoMoves);
          p->ai_timer = frames_for_sim_rate(48);
        }
      }
      break;
    case kClearRun:
      if (p->ai_timer == 0) ai_set_subtask(p, kClearRun + 1);
      if (at_most(p->facing, wd, 0x3000)) {
        if (within(wd, gb, 0x3000) && free_to_move(p)) ai_run_skill_move(p, 1);
      } else if (angle_distance(d, wd) > 0x3000) {
        set_wanted_direction(p, toward_goal, 0);
      }
      break;
    case kTwoMoves:
      if (p->ai_timer == 0) {
        p->ai_timer = frames_for_sim_rate(48);
        ai_set_subtask(p, kTwoMoves + 1);
      }
      if (open_way(p) == 0 && free_to_move(p)) ai_run_skill_move(p, 2);
      break;
    case kTwoMoves + 1:
      if (open_way(p) == 0 && !opponent_within(p, 1024.0f) && within(p->facing, gb, 0x2000)) ai_run_skill_move(p, 15);
      ai_set_subtask(p, kLeave);
      break;
    case kOneMove:
      if (p->ai_timer == 0) {
        p->ai_timer = frames_for_sim_rate(48);
        ai_set_subtask(p, kOneMove + 1);
        break;
      }
      if (play_midpoint_opp_half(p) && open_way(p) == 0) {
        if (abs_z(p) > kTouchBandZ && within(p->facing, outward(p), 0x2000)) break;
        if (free_to_move(p)) ai_run_skill_move(p, 3);
      }
      break;
    case kClearRun + 1:
    case kOneMove + 1: ai_set_subtask(p, kLeave); break;
    case kLeave: ai_set_task(p, kTaskCarry); break;
    default: break;
  }
  return true;
}

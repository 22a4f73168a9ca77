/*
 * Plays and picks the computer ball player's skill moves. choose_skill_move checks the general
 * gates, then walks through situations in a fixed order, and the first one whose random roll
 * succeeds starts its move through ai_run_skill_move. That function turns a kind and the side's
 * hold_countdown into commands for one frame: directions, held command bits, or a kick gesture.
 * Both work on the state of the player's side, so a side has one move at a time, and a countdown
 * of zero on entry means that the move is starting.
 */
#include "match/ai/decisions/skill_moves.h"

#include <cmath>

#include "match/ai/decisions/ai_task_record.h"
#include "match/ai/decisions/attack_task_local.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/ai/decisions/decision_fields.h"
#include "match/ai/decisions/zone_grid.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch_zones.h"
#include "match/core/pitch.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/motion/computer_input.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace decision_fields;
using namespace decision_geometry;

namespace {

constexpr std::uint8_t kStateRun = 3, kStateWalk = 1, kStateDribble = 2, kStateGaugeKick = 4, kStateSkill = 64;
constexpr std::uint16_t kBackTurnSubState = 241, kWalkTurnSubState = 20;
// Serves both as the shot variant written to the player and as the move kind given to start, so
// the two numberings must agree on 3.
constexpr std::uint8_t kShotFeint = 3;
constexpr float kWideZ = 7449.0f, kNearLineZ = kBoxHalfWidth;

bool kicking(const MatchPlayer* p) { return p->action_state == kStateGaugeKick || p->action_state == kStateSkill; }
void wanted(MatchPlayer* p, std::uint32_t a, std::uint8_t dash = 0) {
  set_wanted_direction(p, static_cast<std::uint16_t>(a), dash);
}
void gesture(MatchPlayer* p, std::uint32_t d, std::uint8_t power) {
  // Only the low 16 bits are kept, so angles wrap round the full turn: 0xe000 + 0x4000 becomes
  // 0x2000.
  p->kick_direction = static_cast<std::uint16_t>(d);
  p->kick_power = power;
}
void hold_word(MatchPlayer* p, std::uint32_t bits) {
  // The saved and the live word are both replaced, which drops any bits held before.
  ai_saved_commands(p) = static_cast<std::int32_t>(bits);
  p->command_bits = bits;
}

// The length of a kind-2 move: 20 plays the gestures toward -0x4000 at 19
// and 17 and ends at 10; 10 plays them toward +0x4000 at 9 and 7.
std::uint8_t side_step_length(const MatchPlayer* p) {
  constexpr std::uint8_t kLong = 20, kShort = 10;
  // Out wide the quadrant decides, not chance: x > 0 with z < 0 gives the long form, x > 0 with z
  // > 0 the short one.
  if (std::fabs(p->z) > kWideZ) return (p->x > 0.0f && p->z < 0.0f) || (p->x <= 0.0f && p->z >= 0.0f) ? kLong : kShort;
  if (match_random_chance(static_cast<std::uint32_t>(grade(p, kTrickChance))))
    return match_random_below(2) != 0 ? kShort : kLong;
  return flag(p, kFootBit) != 0 ? kShort : kLong;
}

}  // namespace

// The stored kind is overwritten on each call, and the phase tests read the countdown as it stood
// on entry. Kinds 6, 9 and 10 set no length when they start.
void ai_run_skill_move(MatchPlayer* p, std::uint8_t kind) {
  SideAiState& s = g_computer_players.side[p->side & 1];
  s.hold_parameter = kind;
  std::uint8_t& counter = s.hold_countdown;
  // Must be read before the switch, since the cases change the counter.
  const bool start = counter == 0;
  const bool held = g_ball_play.ball_owner != 0;
  auto T = [](int n) { return static_cast<std::uint8_t>(scaled_frames(n)); };
  switch (kind) {
    case 1:
      if (!kicking(p)) {
        p->action_flags = match_random_below(2) != 0 ? 2 : 8;
        wanted(p, ai_player_heading(p));
      }
      if (start) counter = T(5);
      break;
    case 2:
      wanted(p, p->facing);
      if (!kicking(p)) {
        if (counter == 7 || counter == 9) gesture(p, p->facing + 0x4000u, 1);
        if (counter == 17 || counter == 19) gesture(p, p->facing - 0x4000u, 1);
        // Only the long form can arrive here with 10. Jumping to 1 keeps it from running on into
        // phases 9 and 7, which belong to the short form.
        if (counter == 10) counter = 1;
      }
      // Set after the phase tests, so a short form starting at 10 is not cut off by the jump
      // above.
      if (counter == 0) counter = side_step_length(p);
      break;
    case 3:
      if (!kicking(p)) {
        // The feint is pressed only with the ball his own and within 512. Once the kick state has
        // begun, the branch below bends his wanted direction instead of pressing again.
        if (g_ball_play.ball_owner == p->id && p->ball_dist_sq < 512u * 512u) {
          p->new_press_bits = static_cast<std::int32_t>(kCmdShoot);
          shot_variant(p) = kShotFeint;
        }
      } else if (shot_variant(p) == kShotFeint) {
        std::uint32_t a = g_ball.ball_goal_angle;
        // In zone 5, facing within 67.5 degrees of goal, he veers 45 degrees to the side given by
        // his foot bit; otherwise he turns toward goal.
        if (player_zone_code(p->id) == 5 && angle_distance(p->facing, g_ball.ball_goal_angle) < 0x3000)
          a = flag(p, kFootBit) != 0 ? p->facing + 0x2000u : p->facing - 0x2000u;
        wanted(p, a);
      }
      if (start) counter = T(5);
      break;
    case 4:
      if (!kicking(p)) p->action_flags = 4;
      if (start) counter = T(5);
      break;
    case 5:
      // Below speed 4096, or in the running state, he keeps straight on; the quarter turn needs
      // speed in another state.
      if (p->speed < 4096 || p->action_state == kStateRun) {
        wanted(p, p->facing);
      } else {
        const bool near_side = (p->side & 1) == 0 ? p->z < 0.0f : p->z >= 0.0f;
        wanted(p, std::fabs(p->z) > kNearLineZ && near_side ? p->facing - 0x4000u : p->facing + 0x4000u);
        add_to_saved(p, kCmdModA);
      }
      if (start) counter = T(20);
      break;
    case 6: wanted(p, side_sign(p) * p->z < 0.0f ? p->facing - 0x4000u : p->facing + 0x4000u, 1); break;
    case 7:
      if (held) hold_word(p, kCmdDash);
      if (start) {
        // The stop tests are in the else branch, so they first apply on the call after the start.
        counter = static_cast<std::uint8_t>(frames_for_sim_rate(200));
      } else if (p->speed == 0 || nearest_opponent_within(p, 1280.0f)) {
        counter = 0;
      }
      break;
    case 8: {
      wanted(p, p->facing);
      const std::uint32_t w = p->wanted_angle;
      // Phases 5 down to 1 sweep the gesture through 0, 45, 90, 135 and 180 degrees from the
      // wanted angle. Phase 1 uses the subtraction instead of the table, and the starting call
      // makes no gesture because its counter is 0.
      static constexpr std::uint32_t kTurn[6] = {0, 0x8000, 0x6000, 0x4000, 0x2000, 0};
      if (counter >= 1 && counter <= 5) gesture(p, counter == 1 ? w - 0x8000u : w + kTurn[counter], 4);
      // Not scaled to the sim rate, unlike most other lengths here, because the counter indexes
      // the turn table.
      if (start) counter = 5;
      break;
    }
    case 9: break;
    case 10:
      // The half turn is asked for until he walks in a sub-state other than 20, or an opponent
      // comes within 1024.
      if (p->action_state != kStateWalk || p->sub_state == kWalkTurnSubState) {
        if (nearest_opponent_within(p, 1024.0f))
          counter = 0;
        else
          wanted(p, p->facing - 0x8000u);
      } else {
        counter = 0;
      }
      break;
    case 11:
      if (p->speed < 2048)
        wanted(p, p->facing);
      else
        hold_word(p, kCmdModA);
      if (start) counter = T(20);
      break;
    case 12:
      hold_word(p, kCmdModB | kCmdDash);
      if (start) counter = T(10);
      break;
    case 13:
      wanted(p, turn_angle_toward(p->own_goal_angle, g_ball.ball_goal_angle, 0x2800));
      p->command_bits = static_cast<std::uint32_t>(ai_saved_commands(p));
      if (start) counter = T(10);
      break;
    case 14:
      wanted(p, p->facing);
      if (counter == 5)
        gesture(p, 0xc000, 4);
      else
        gesture(p, 0x4000, 8);
      if (start) counter = T(5);
      break;
    case 15:
      if (held) hold_word(p, kCmdDash);
      if (start) counter = T(30);
      if (p->speed < 1280) {
        // When the dash has slowed below 1280, the stored kind is changed to 16 with a fresh
        // length, so a caller replaying the stored kind goes on with the half turn.
        s.hold_parameter = 16;
        counter = T(10);
      }
      break;
    case 16:
      wanted(p, p->facing - 0x8000u);
      add_to_saved(p, kCmdModA);
      // Ends early once the dribble state reaches sub-state 241, even on the starting call.
      if (p->action_state == kStateDribble && p->sub_state == kBackTurnSubState) counter = 0;
      else if (start) counter = T(20);
      break;
    default: break;
  }
}

namespace {

constexpr std::uint16_t kRunningSubState = 3, kWalkingBallSubState = 16;
constexpr std::uint8_t kStateFallen = 14;
constexpr std::uint8_t kZoneWide = 4, kZoneGoal = 5;
constexpr std::uint8_t kKickOutRole = 2;
constexpr float kDuelZ = 939.0f, kWingZ = 6681.0f, kGoalAreaZ = 4136.0f, kByLineX = 11417.0f;

using attack_task::opponent_within;
using attack_task::within;
// A roll of n succeeds on a draw of 0 below n.
bool roll(std::int32_t n) { return match_random_below(n) == 0; }
// Expects the side's hold_countdown to be zero; otherwise the move would be entered in the middle
// of its phases. Returns true so that a choice can start and report the move in one statement.
bool start(MatchPlayer* p, std::uint8_t kind) {
  ai_run_skill_move(p, kind);
  return true;
}

// An ability-based chance for a flourish: his dribbling ability as a
// percentage.
bool flair_roll(const MatchPlayer* p) { return match_random_chance(rated(p, kAbilityB, 40)); }

// Level 0 makes no moves and level 1 gets through on one call in ten. Beyond that the ball must
// have an owner, and he must be walking or running in the matching sub-state, be heading within 45
// degrees of his wanted way and have no contact mark.
bool gates_open(const MatchPlayer* p) {
  const std::uint8_t level = g_computer_players.skill_level;
  if (level == 0) return false;
  if (level == 1 && match_random_below(10) != 0) return false;
  if (g_computer_players.in_play_ticks <= in_play_watch_runs(10)) return false;
  const bool walking = p->action_state == kStateWalk && p->sub_state == kWalkingBallSubState;
  const bool running = p->action_state == kStateRun && p->sub_state == kRunningSubState;
  if (!walking && !running) return false;
  if (g_ball_play.ball_owner == 0) return false;
  return within(p->wanted_angle, p->facing, 0x2000) && p->contact_mark == 0;
}

// A shot feint when he runs square at the keeper from close in.
bool keeper_duel(MatchPlayer* p) {
  const MatchPlayer& k = opposing_keeper(p);
  const std::uint32_t d = dist_sq_between(p, &k);
  // The distance has to fall in a narrow ring, above 1696 and below 1824, with the keeper moving
  // at more than 135 degrees to the player's wanted direction, that is, roughly toward him.
  return std::fabs(p->z) < kDuelZ && within(p->facing, p->wanted_angle, 0x800) && d > sq(1696) && d < sq(1824) &&
         angle_distance(k.move_angle, p->wanted_angle) > 0x6000 && within(bearing_between(p, &k), p->goal_angle, 0x800);
}

// The move lengths out of reach of an ordinary dribbler deep in the
// opponents' half: the better his ability, the likelier the move.
std::int32_t deep_rarity(std::int32_t b) {
  // Step 7 multiplies this by 10 - b / 10. Ability 85 gives 2 * 10, one in 20; ability 60 gives 4
  // * 140, one in 560.
  if (b >= 96) return 3;
  if (b >= 91) return 5;
  if (b >= 81) return 10;
  if (b >= 71) return 20;
  if (b >= 51) return 200 - b;
  return 255;
}

}  // namespace

// Step 3 ends the search when the way is open or the lane ahead is clear, so the later steps deal
// with a player whose path is shut. Each roll is drawn separately, and an earlier step takes
// chances away from the ones after it.
bool choose_skill_move(MatchPlayer* p) {
  const std::int32_t b = rated(p, kAbilityB, 40);
  // 1.
  if (!gates_open(p)) return false;
  const std::uint8_t zone = player_zone_code(p->id);
  const std::uint16_t w = p->wanted_angle, f = p->facing;
  // 2.
  if (zone == kZoneGoal && !opponent_within(p, 1280.0f) && keeper_duel(p)) return start(p, kShotFeint);
  // 3.
  if (g_rule_event.open_lane[p->side & 1] != 0 || lane_is_clear(p, w, 48, sq(1536))) return false;
  // 4.
  std::int32_t r = (99 - b) / 3;
  // A successful role draw and the flag each divide r by three, making the moves likelier.
  if (match_random_below(100) < find_set_piece_role(p, kKickOutRole)) r /= 3;
  if (flag(p, kFlagP) != 0) r /= 3;
  // Without this floor a gifted player's r could reach 0 and leave the rolls no range to draw
  // from.
  if (r < 2) r = 2;
  // For ability 75, r is 24 / 3 = 8 and common is 4 * 8, one in 32; with r cut to the floor of 2
  // it is one in 8.
  const std::int32_t common = (120 - b) / 10 * r;
  // 5.
  if (zone == kZoneWide && within(f, w, 0x1000) && !lane_is_clear(p, w, 32, sq(1536))) {
    const std::int32_t s = (p->side & 1) == 0 ? 1 : -1, zs = p->z >= 0.0f ? 1 : -1;
    // A quarter turn from the wanted way whose sign flips with both the side and the half of the
    // pitch across z.
    const auto aside = static_cast<std::uint16_t>(w + 0x4000 * s * zs);
    if (lane_is_clear(p, aside, 32, sq(1536))) {
      // The feint is tried first, and the side step gets its own roll only if that fails.
      if (b > 60 && roll(common)) return start(p, 3);
      if (b > 60 && roll(common)) return start(p, 2);
    }
  }
  // 6.
  if (play_deep_opp_3008(p) && !opponent_within(p, 1280.0f) && b > 60 && roll(common)) return start(p, 2);
  // 7.
  if (play_deep_opp_6016(p) && !opponent_within(p, 1024.0f) && roll((10 - b / 10) * deep_rarity(b)))
    return start(p, 2);
  // 8.
  if (play_midpoint_opp_half(p) && std::fabs(p->z) < kBoxHalfWidth && !lane_is_clear(p, w, 24, sq(1280)) &&
      within(f, w, 0x1000)) {
    // With ability 60, r = 13 and the flag at 0, this is 6 * 13 * 2, one in 156, and the turn
    // below is 78 * 3, one in 234.
    if (p->speed > 4096 && roll((120 - 20 * flag(p, kFlagP) - b) / 10 * r * 2)) return start(p, 5);
    if (roll(common * 3)) return start(p, 6);
  }
  // 9.
  if (play_deep_opp_6016(p) && std::fabs(p->z) < kBoxHalfWidth) {
    if (b > 50 && lane_is_clear(p, f, 24, sq(1280)) && roll(common)) return start(p, 1);
    if (!lane_is_clear(p, f, 24, sq(1536)) && (within(w, f, 0x1000) || within(g_ball.ball_goal_angle, f, 0x2000)) &&
        b > 50 && roll(common))
      return start(p, kShotFeint);
    if (b > 50 && roll(common)) return start(p, 2);
    // The burst demands that he faces exactly along his wanted angle. Its odds skip the division
    // by ten: ability 80 with r = 6 gives one in 240.
    if (g_ball_play.ball_owner != 0 && p->action_state != kStateFallen && b > 60 && f == w &&
        !opponent_within(p, 1024.0f) && roll((120 - b) * r))
      return start(p, 7);
  }
  // 10.
  if (play_deep_opp_3008(p)) {
    // Close to the touch line or the goal line the moves of this step are ruled out.
    if (std::fabs(p->z) >= kWingZ || std::fabs(p->x) >= kByLineX) return false;
    if (b > 40 && within(f, w, 0x2000)) {
      if (count_players_in_cone(p, w, 32, sq(3072), 1) == 1 && match_random_chance(b - 50)) r /= 2;
      // Replaces r whatever the reductions above made of it. At ability 80, n is 240 with r = 6,
      // but 1200 after a failed flair roll.
      if (!flair_roll(p)) r = 30;
      const std::int32_t n = (120 - b) * r;
      if (!lane_is_clear(p, w, 24, sq(1792)) && !opponent_within(p, 768.0f) && roll(n)) return start(p, 8);
      if (play_deep_opp_8729(p) && std::fabs(p->z) < kGoalAreaZ &&
          g_computer_players.side[p->side & 1].active_turned_away == 0 && opponent_within(p, 1024.0f) &&
          angle_distance(f, p->goal_angle) > 0x2000 && lane_is_clear(p, f, 24, sq(1280)) && roll(n))
        return start(p, 8);
      if (!opponent_within(p, 1024.0f) && within(f, p->goal_angle, 0x1000) && roll(n)) return start(p, 15);
    }
  }
  // 11.
  return false;
}


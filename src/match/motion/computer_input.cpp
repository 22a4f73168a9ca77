/*
 * Decides the ball player's command word for one frame. run_ai_task passes him through gates in a
 * fixed order: skill level, a running hold, a queued state, held commands, then a direct input
 * chosen by action state, and last the task machine; a gate that settles the frame returns and the
 * later ones do not run. Two words carry the result: command_bits for this frame and
 * ai_saved_bits, which later frames copy back into it. set_wanted_direction writes both for job
 * 12, so extra press bits must be added after it, not before.
 */
#include "match/motion/computer_input.h"

#include <cmath>

#include "match/core/match_shorthands.h"
#include "match/motion/motion_fields.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/abilities.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/motion/dribble_directions.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_player.h"
#include "match/motion/movement_routines.h"
#include "match/motion/sectors_and_lanes.h"

namespace {

constexpr std::uint8_t kJobBallPlayer = 12;
using match_shorthands::kDashCommand;
constexpr std::uint32_t kTurnPress = 0x200;
constexpr std::uint32_t kPassPress = 0x4000;
constexpr std::uint32_t kClearPress = 0x2000;
// The turn press with the run button added: 0x200 + 0x800 = 0xa00.
constexpr std::uint32_t kPlayOutPress = 0xa00;
constexpr std::uint8_t kComputerRow = 2;
constexpr std::uint32_t kDemoRunKind = 4;
constexpr std::int32_t kTaskPlayersDown = 17, kTaskSpecial = 18;
constexpr float kLowBall = 160.0f;
constexpr float kSlowRise = 3760.0f;
constexpr float kPastPlayX = kBoxLineX;
constexpr float kWingZ = 7193.0f;
constexpr float kCentreZ = 2856.0f;

using match_shorthands::a16;
std::uint32_t dist(std::uint16_t a, std::uint16_t b) { return angle_distance(a, b); }
bool ball_loose() { return g_ball_play.ball_owner == 0; }
std::int32_t T(int k) { return scaled_frames(k); }
std::int32_t rescaled(const MatchPlayer* p, int word, int bit, std::uint32_t base) {
  return static_cast<std::int32_t>(rescale_percent(squad_ability(squad_player_of(*p), word, bit), base));
}
// Clamps a frame index into the prediction arrays, so a look-ahead past their end reads the last
// predicted point and a negative one reads the first.
int ball_point(int i) { return i < 0 ? 0 : (i >= kPredictionFrames ? kPredictionFrames - 1 : i); }
std::uint32_t sq_to_ball_point(const MatchPlayer* p, int i) {
  const float dx = g_ball.prediction.x[ball_point(i)] - p->x, dz = g_ball.prediction.z[ball_point(i)] - p->z;
  return static_cast<std::uint32_t>(dx * dx + dz * dz);
}
using motion_fields::goal_angle_of;
std::uint16_t centre_angle(const MatchPlayer* p) { return angle_to_point(p->x, p->z, 0.0f, 0.0f); }

}  // namespace

RunDirectionWatch g_run_direction_watch = nullptr;

// Stores d exactly as given and leaves the command words alone, whereas set_wanted_direction
// rounds the angle first and writes the pad bits too.
void store_run_direction(MatchPlayer* player, std::uint16_t d, const std::source_location& writer) {
  side_ai(player).preset_direction = d;
  if (g_run_direction_watch) g_run_direction_watch(player, d, d, writer);
}

// Stick magnitude and kick power are cleared on every call, even a release. A release also clears
// the held bits and, for job 12, the saved ones, but keeps preset_direction, so the last run
// direction can still be compared against afterwards. For other jobs only the held command word is
// written.
std::uint32_t set_wanted_direction(MatchPlayer* player, std::uint16_t angle, std::uint8_t press,
                                   const std::source_location& writer) {
  player->stick_magnitude = 0;
  player->kick_power = 0;
  SideAiState& s = side_ai(player);
  if (angle == kNoWantedDirection || angle == kReleasePad) {
    player->command_bits = 0;
    if (player->job == kJobBallPlayer) player->ai_saved_bits = 0;
    s.preset_press = 0;
    return 0;
  }
  const std::uint16_t asked = angle;
  // While the ball is loose a running carrier is sent to the ball whatever was asked; the watch
  // still receives the angle the caller passed.
  if (ball_loose() && player->action_state == kActRunWithBall) angle = player->ball_angle;
  // Rounds to the nearest of the eight pad directions: 0x2fff gives 0x2000, 0x3000 gives 0x4000,
  // and 0xf000 wraps round to 0.
  const std::uint16_t d = a16((angle + 0x1000u) & 0xe000u);
  std::uint32_t bits = angle_to_pad_bits(d);
  if (press != 0) bits |= kDashCommand;
  player->command_bits = bits;
  if (player->job == kJobBallPlayer) {
    s.preset_direction = d;
    player->ai_saved_bits = static_cast<std::int32_t>(bits);
    s.preset_press = press;
    if (g_run_direction_watch) g_run_direction_watch(player, asked, d, writer);
  }
  return bits;
}

// Compares the pressure a quarter turn to either side of the facing and takes the lower; on a tie
// facing - 0x4000 wins.
void turn_to_freer_side(MatchPlayer* player) {
  const std::uint16_t l = a16(player->facing - 0x4000u), r = a16(player->facing + 0x4000u);
  set_wanted_direction(player, direction_sector_value(r) < direction_sector_value(l) ? r : l, 0);
}

void reset_sector_lists() { fill_sector_lists(255); }

// Repeats the saved command for as long as the turn lasts, so the direction does not change
// halfway. With nothing saved, set_wanted_direction first saves the current heading, which it does
// for job 12 alone; for any other job the copy below would clear the command.
bool ai_state_2_input(MatchPlayer* p) {
  if (!turning_in_state_2(p)) return false;
  if (p->ai_saved_bits == 0) set_wanted_direction(p, ai_player_heading(p), 0);
  p->command_bits = static_cast<std::uint32_t>(p->ai_saved_bits);
  side_ai(p).decided = 1;
  return true;
}

// Lets go of the pad while the owner waits and faces 135 degrees or more from the stored
// direction. The release keeps that direction, so the same test holds again next frame until the
// timer or the facing changes.
bool ai_state_3_input(MatchPlayer* p) {
  if (is_ball_owner(p) && p->wait_timer != 0 && dist(p->facing, side_ai(p).preset_direction) >= 0x6000) {
    set_wanted_direction(p, kReleasePad, 0);
    side_ai(p).decided = 1;
    return true;
  }
  return false;
}

// Adds the turn press before or during the run-up when he is more than 3072 units from goal and
// faces over 90 degrees away from it, or over 67.5 degrees when his attack angle is also more than
// 45 degrees off. Both tests here may apply in one frame, since they write different words.
bool ai_state_4_input(MatchPlayer* p) {
  const std::uint32_t a = dist(p->facing, goal_angle_of(p));
  if (p->state_bytes[1] == 0 && p->sub_state <= sub_code(GaugeKickStep::kRunUp) && p->goal_dist_sq > 3072u * 3072u &&
      (a > 0x4000 || (a > 0x3000 && dist(p->attack_angle, goal_angle_of(p)) > 0x2000)))
    p->new_press_bits |= static_cast<std::int32_t>(kTurnPress);
  if (a > 0x5000 && p->goal_dist_sq > 2304u * 2304u && !nearest_opponent_within(p, 1024.0f))
    p->ai_saved_bits = static_cast<std::int32_t>(kPassPress);
  return true;
}

bool ai_state_5_6_input(MatchPlayer* p) {
  const std::uint8_t r = p->receiver;
  if (r != 0 && r != kNoPlayer) {
    const MatchPlayer& q = player_by_id(r);
    // Aims ahead of the receiver by ten times his velocity: at vx = 30 the target lies 300 units
    // further along x.
    const float ax = q.x + 10.0f * q.vx, az = q.z + 10.0f * q.vz;
    set_wanted_direction(p, angle_to_point(p->x, p->z, ax, az), 0);
    // Added after set_wanted_direction because that call overwrites command_bits. Only this
    // frame's word gets the press; ai_saved_bits keeps the plain direction.
    if (g_rule_event.open_lane[p->side & 1] != 0 && dist(goal_angle_of(p), angle_to_point(p->x, p->z, q.x, q.z)) > 0x4000)
      p->command_bits |= kPlayOutPress;
  } else {
    set_wanted_direction(p, choose_escape_direction(p), 0);
  }
  return true;
}

bool ai_state_10_65_input(MatchPlayer* p) {
  // The press replaces the whole saved word, so a saved direction is dropped with it.
  if (dist(p->facing, goal_angle_of(p)) <= 0x2000 && !nearest_opponent_within(p, 4096.0f))
    p->ai_saved_bits = static_cast<std::int32_t>(kTurnPress);
  p->command_bits = static_cast<std::uint32_t>(p->ai_saved_bits);
  return true;
}

// True keeps the current move and skips the task machine, false lets the machine act. A knock-on
// gives up the frame as soon as an opponent is within 256 units or the 1024-unit lane ahead is
// shut.
bool ai_state_64_input(MatchPlayer* p) {
  if (p->sub_state == sub_code(SkillMoveStep::kKnockOnTouches) && (nearest_opponent_within(p, 256.0f) || !lane_is_clear(p, p->facing, 48, 1024u * 1024u)))
    return false;
  if (p->state_bytes[1] == 3) {
    turn_to_freer_side(p);
    return true;
  }
  const std::int32_t r = rescaled(p, 2, 14, 40);
  // A higher r gives a smaller n, so a draw of 0 and with it a new decision comes more often: r =
  // 100 gives 32 - 20 = 12. The floor of 1 keeps the random range valid.
  std::int32_t n = 32 - r / 5;
  if (n < 1) n = 1;
  return match_random_below(n) != 0;
}

// The steps run from most urgent to least, and the first that settles the frame returns.
// Bookkeeping in steps 1 and 2 never returns, so it takes effect even when a later step stops the
// player.
int ai_dribble_input(MatchPlayer* p) {
  SideAiState& side = side_ai(p);
  const float s = (p->side & 1) == 0 ? 1.0f : -1.0f;
  const float x = p->x, z = p->z;
  const std::uint8_t skill = g_computer_players.skill_level;
  auto stop = [&]() {
    set_wanted_direction(p, kReleasePad, 0);
    return 1;
  };
  // 1. The run counter.
  const std::int32_t flight = ball_flight_frames_left();
  if (flight > 1) {
    // The flight counts as calm only between T(6) and T(32) frames, with the ball less than 160
    // units above its rest height and its vertical speed under 3760. Height grows downward, hence
    // the > against rest height minus 160.
    bool disturbed = !(flight >= T(6) && flight <= T(32) && g_ball.prediction.y[0] > kBallRestHeight - kLowBall &&
                       std::fabs(g_ball.m.vertical_speed) < kSlowRise);
    if (p->sub_state == sub_code(RunToBallStep::kFirstApproach) ||
        (p->sub_state == sub_code(RunToBallStep::kLastSteps) && dist(p->facing, p->wanted_angle) > 0x2000)) disturbed = true;
    const MotionPlayer* mp = motion_player_of(*p);
    const bool stumble = mp && (mp->motion_id == 17 || mp->motion_id == 36);
    // The counter climbs one per disturbed frame and stops at T(8), so it cannot wrap.
    if ((stumble || disturbed) && side.run_counter < T(8)) side.run_counter = static_cast<std::uint8_t>(side.run_counter + 1);
    if (skill == 0 && ball_loose() && side.run_counter == 0) side.run_counter = 1;
  }
  // 2. The ball running out of play.
  const int t16 = ball_point(T(16));
  // Multiplying x by s makes the attacked end positive for both sides. The press is added once:
  // the kClearPress test skips the block while the bit is still set.
  if (s * x > kPastPlayX && sq_to_ball_point(p, t16) < 768u * 768u && (p->new_press_bits & kClearPress) == 0 &&
      (std::fabs(g_ball.prediction.x[t16]) > kGoalLineX || std::fabs(g_ball.prediction.z[t16]) > kTouchLineZ)) {
    p->new_press_bits |= static_cast<std::int32_t>(kClearPress);
    // The pass receiver is dropped; the record's aim counter byte holds the
    // last receiver, which stays.
    p->receiver = 0;
  }
  // 3. Standing still with the lanes ahead shut.
  if (p->speed == 0 && !nearest_opponent_within(p, 1536.0f)) {
    // One shut lane is enough to stop him. As the third argument rises from 32 to 128, the reach
    // falls from 3072 to 1024 units.
    const bool open = lane_is_clear(p, goal_angle_of(p), 32, 3072u * 3072u) &&
                      lane_is_clear(p, p->attack_angle, 32, 3072u * 3072u) &&
                      lane_is_clear(p, p->attack_angle, 64, 2048u * 2048u) &&
                      lane_is_clear(p, p->attack_angle, 128, 1024u * 1024u);
    if (!open) {
      side.decided = 1;
      set_wanted_direction(p, kReleasePad, 0);
      return ai_standing_ball_choice(p) != 0 ? 2 : 1;
    }
  }
  // 4. A loose high ball near a touch line: back toward his own goal.
  if (ball_loose() && g_ball.m.y < kBallRestHeight - 256.0f) {
    // 0xc000 points to +z and 0x4000 to -z, so each half asks whether he faces within 67.5 degrees
    // of the touch line he is near.
    if ((z > kWingZ && dist(p->facing, 0xc000) <= 0x3000) || (z < -kWingZ && dist(p->facing, 0x4000) <= 0x3000)) {
      set_wanted_direction(p, p->own_goal_angle, 0);
      return 1;
    }
  }
  // 5.
  if (p->ai_task != 0 || flight <= T(32)) return 0;
  const std::int32_t r = rescaled(p, 2, 14, 40);
  // 6. Near the ball: the shot and cross tasks.
  if (sq_to_ball_point(p, 0) < 1024u * 1024u) {
    const std::uint16_t ball_goal = g_ball.ball_goal_angle;
    // The pressure radius grows with ability: a rescaled value of 100 gives (100 + 64) * 16 = 2624
    // units. A ball moving more than 135 degrees from his facing stands in for a close opponent.
    if (play_deep_opp_3008(p) && player_zone_code(p->id) == 4 && dist(p->facing, ball_goal) <= 0x4000 &&
        (nearest_opponent_within(p, static_cast<float>((rescaled(p, 3, 14, 40) + 64) * 16)) ||
         dist(g_ball.m.direction, p->facing) > 0x6000) &&
        should_cross(p, 0)) {
      ai_set_task(p, 3);
      return 1;
    }
    if (should_clear_ball(p, goal_angle_of(p))) {
      ai_set_task(p, 12);
      return 2;
    }
    if (play_deep_opp_3008(p)) {
      if (dist(p->facing, p->attack_angle) <= 0x4000 && std::fabs(z) < kCentreZ && s * x > 10777.0f) {
        ai_set_task(p, 13);
        return 2;
      }
      // Ability moves the line from which the task is allowed: r6 = 100 lowers 7705 by 640 to
      // 7065. The lane that must be shut grows likewise, to 1524 units for a rescaled value of
      // 100.
      const std::int32_t r6 = rescaled(p, 6, 7, 40);
      const std::int32_t w = 5 * rescaled(p, 4, 7, 30) + 1024;
      const std::uint32_t d6 = sq_to_ball_point(p, T(6));
      if (p->speed > 6400 - 12 * static_cast<std::int32_t>(p->fatigue) && dist(p->facing, ball_goal) <= 0x2000 &&
          std::fabs(z) < kCentreZ && s * x > 7705.0f - static_cast<float>((64 * r6) / 10) && d6 > 512u * 512u &&
          d6 < 1024u * 1024u && !lane_is_clear(p, p->facing, 32, static_cast<std::uint32_t>(w * w))) {
        ai_set_task(p, 13);
        return 2;
      }
    }
    if (play_deep_own_3008(p) && !lane_is_clear(p, p->attack_angle, 48, 1024u * 1024u) &&
        dist(p->facing, p->attack_angle) <= 0x3000) {
      ai_set_task(p, 12);
      return 2;
    }
  }
  // 7. The direction.
  side.decided = 1;
  // The ball is heading away from the attack and nobody is near, so he waits. The radius widens
  // with skill, from 1024 units at level 0 to 2560 at level 3.
  if (dist(g_ball.m.direction, p->attack_angle) > 0x4000 &&
      !nearest_opponent_within(p, static_cast<float>((skill + 2) * 512)))
    return stop();
  std::uint16_t d = choose_escape_direction(p);
  // Out on the wing a run straight along the attack axis is bent up to 45 degrees toward the pitch
  // centre.
  if (std::fabs(z) > kWingZ && (d == p->attack_angle || d == a16(p->attack_angle + 0x8000u)))
    d = a16(turn_angle_toward(centre_angle(p), d, 0x2000));
  if (dist(d, p->facing) > 0x5000 && !lane_is_clear(p, p->attack_angle, 16, 1792u * 1792u)) return stop();
  // 256 * wide * wide is (16 * wide) squared, so better ability needs less open room: r = 80 gives
  // wide = 128 and a reach of 2048 units.
  const auto wide = static_cast<std::uint32_t>(208 - r);
  if (d == p->attack_angle && !lane_is_clear(p, d, 32, 256u * wide * wide)) return stop();
  const std::uint8_t t = skill < 3 && r < 70 ? 30 : 0;
  const int list = (p->side & 1) == 0 ? kListA : kListB;
  const std::uint16_t picked = pick_sector_entry(list, 5, t);
  if (picked != kNoSectorAngle) d = picked;
  const std::uint16_t e = adjust_dribble_direction(p, d);
  // Only level 3 and up checks a turn of more than 67.5 degrees before making it. With r = 100 the
  // second lane is 1592 units long, or 1848 deep in his own part.
  if (skill >= 3 && e != kNoSectorAngle && dist(e, p->facing) > 0x3000) {
    const std::int32_t base = play_deep_own_6016(p) ? 0x800 : 0x700;
    const auto len = static_cast<std::uint32_t>(base - 2 * r);
    if (!(lane_is_clear(p, e, 64, 768u * 768u) && lane_is_clear(p, e, 40, len * len))) return stop();
  }
  if (dist(p->facing, p->attack_angle) >= 0x6000 && p->speed != 0 &&
      !lane_is_clear(p, p->attack_angle, 72, 896u * 896u) && dist(p->facing, p->ball_angle) <= 0x2000) {
    set_wanted_direction(p, p->ball_angle, 0);
    return 1;
  }
  // If no direction was left, e is the none value and this call releases the pad.
  set_wanted_direction(p, e, 0);
  return 1;
}

// Expects the side's job 12 player, because the saved bits that later frames replay are written by
// set_wanted_direction for that job alone.
void run_ai_task(MatchPlayer* p) {
  SideAiState& side = side_ai(p);
  // 1.
  side.attack_plan = roll_side_attack_plan(p);
  ai_frame_upkeep(p);
  // 2. The skill of the computer player on the ball.
  if (p->control_kind == kComputerRow || match_run_kind() == kDemoRunKind) {
    g_computer_players.skill_level = 3;
  } else {
    g_computer_players.skill_level = g_computer_players.skill_setting;
    if (g_computer_players.skill_setting == 0 && p->action_state == kActReceivePass) {
      set_wanted_direction(p, kReleasePad, 0);
      return;
    }
  }
  // 3. The side's hold.
  if (side.hold_countdown != 0) {
    ai_run_skill_move(p, side.hold_parameter);
    // A move that ends itself sets the counter to 0: it stays 0 rather than
    // wrap to 255 and hold the player for another 255 frames.
    if (side.hold_countdown != 0) side.hold_countdown = static_cast<std::uint8_t>(side.hold_countdown - 1);
    side.decided = 1;
    if (side.hold_countdown == 0) p->ai_saved_bits = 0;
    return;
  }
  // 4. A queued state.
  if (p->return_state != kNoActionState && p->ai_task != kTaskPlayersDown && p->ai_task != kTaskSpecial) {
    if (get_game_state(1) == kSituationOpenPlay) p->command_bits = static_cast<std::uint32_t>(p->ai_saved_bits);
    // Faced over 135 degrees from a distant goal with no open lane, he turns sideways first.
    // turn_to_freer_side rewrites both words, so the pass press is merged afterwards and copied
    // back to keep them equal.
    if (p->return_state == 4 && g_rule_event.open_lane[p->side & 1] == 0 && ball_loose() &&
        p->goal_dist_sq > 3072u * 3072u && dist(p->facing, goal_angle_of(p)) > 0x6000) {
      turn_to_freer_side(p);
      p->ai_saved_bits = static_cast<std::int32_t>(p->command_bits | kPassPress);
      p->command_bits = static_cast<std::uint32_t>(p->ai_saved_bits);
    }
    return;
  }
  // 5.
  if (ai_hold_commands(p)) return;
  // 6.
  if (side.counter != 0 && (side.counter & 0x0f) != 0x0f) side.counter = static_cast<std::uint8_t>(side.counter + 1);
  // Must come before the switch, since the dribble input picks its direction from these lists.
  update_sector_list_mode(p, 0);
  side.frame_byte = 0;
  // 7, 8. The direct input by action state.
  bool machine = true;
  // Tasks 17 and 18 skip the direct input, so the task machine alone drives the player while they
  // last.
  if (p->ai_task != kTaskPlayersDown && p->ai_task != kTaskSpecial) {
    switch (p->action_state) {
      case kActStand:
      case kActRunWithBall: break;
      case kActTouch: machine = !ai_state_2_input(p); break;
      case kActRunAtSpeed: machine = !ai_state_3_input(p); break;
      case kActGaugeKick: ai_state_4_input(p); return;
      case kActKickRun:
      case kActKickRunOther: ai_state_5_6_input(p); return;
      case kActFirstTimeStrike:
        if ((p->ai_saved_bits & static_cast<std::int32_t>(kTurnPress)) != 0)
          p->command_bits = static_cast<std::uint32_t>(p->ai_saved_bits);
        return;
      case kActFirstTimeKick:
      case kActFirstTimeTakeOver: ai_state_10_65_input(p); return;
      case kActReceivePass:
      case kActRunToBall: machine = ai_dribble_input(p) != 1; break;
      case kActMeetBall:
        // The saved command is held until the ball is low and settled; sub-state 0x90 holds it
        // regardless.
        if (!ball_low_and_settled() || p->sub_state == 0x90) {
          p->command_bits = static_cast<std::uint32_t>(p->ai_saved_bits);
          return;
        }
        break;
      case kActSkillMove: machine = !ai_state_64_input(p); break;
      default: set_wanted_direction(p, choose_escape_direction(p), 0); return;
    }
  }
  if (!machine) return;
  // 9. The task machine.
  answer_pass_request(p);
  check_players_down_task(p);
  check_down_phase_task(p);
  // Runs after the two checks above so that a task they set is not replaced.
  if (p->ai_task == 0) ai_choose_task(p);
  run_ai_task_handler(p);
}

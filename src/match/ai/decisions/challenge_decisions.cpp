// The ground-or-air choice of the computer's active player and its ground
// control. How a frame runs:
//
//   choose_ball_attack_mode
//     phase 0 -> 1 (ground), then by phase:
//     1 ground: held, or a player on the ball against his team -> the press;
//               a high or fast pass into the box -> the air (hold 4 sf);
//               a low settled ball -> the press; else the air when the
//               skill is low or the ball will not be above his reach.
//     2 air:    held -> the air control; a low slow pass into the box -> the
//               ground; else the low-ball test (below his raised reach now
//               and where he meets it) sends him back to the ground, and
//               otherwise he stays in the air.
//
// Every switch clears the air step and holds the new mode for 4 scaled
// frames; the positioning job counts the hold down.
#include "match/ai/decisions/challenge_decisions.h"

#include <cmath>
#include <cstdlib>

#include "match/ai/decisions/aerial_plans.h"
#include "match/actions/contest/contest_fields.h"
#include "match/actions/receive/ball_meeting.h"
#include "match/actions/receive/meeting_fields.h"
#include "match/actions/shared/ability_scaling.h"
#include "match/actions/shared/action_local.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/shared/opponent_queries.h"
#include "match/actions/shared/player_predicates.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/decisions/ball_player_tests.h"
#include "match/ai/decisions/decision_schedule.h"
#include "match/ai/decisions/pass_receiver_choice.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/tactics/team_tactics.h"
#include "match/core/action_codes.h"
#include "match/core/action_steps.h"
#include "match/core/active_player_pair.h"
#include "match/core/pitch_zones.h"
#include "match/core/proximity.h"
#include "match/core/rule_event.h"
#include "match/motion/dribble_directions.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/sectors_and_lanes.h"

using namespace action_local;

namespace {

constexpr std::uint32_t kTowardGoalAngle = 0x5000;
// Heights grow negative upward in this file, so a smaller y is a higher ball and a test for y
// above a limit asks whether the ball is lower than it.
constexpr float kHeaderBallHeight = -512.0f;
constexpr std::uint8_t kHeaderZone = 5;
constexpr float kHeaderOpponentRoom = 1024.0f;
// This is 1536 squared. Distances here are mostly compared as squares, which spares the root.
constexpr std::uint32_t kHeaderLaneSq = 0x240000;
constexpr std::uint32_t kRunAtBallButton = 0x200;
constexpr std::int32_t kDropRunAllowance = 8448;

// The virtual pad: the computer's press mark and the kick press.
constexpr std::uint32_t kComputerPressMark = 0x40000;
constexpr std::uint32_t kKickPress = 0x8000;
// A ball this high (or this fast) calls for the air.
constexpr float kHighBallHeight = -128.0f;
constexpr std::int32_t kFastBallSpeed = 0x1000;
// A throw-in nearer the middle than this is not left to the ground mode.
constexpr float kThrowInCentreZ = 6681.0f;
constexpr std::uint8_t kComputerKind = 1;
// A player not of the computer kind gets 5, which is above kAirSkill, so the skill tests treat him
// as a skilled one.
constexpr int kSkillUnknownKind = 5;
constexpr int kAirSkill = 3;
// The ground control's states.
constexpr std::uint32_t kHuntRangeSq = 82944;  // 288 squared
constexpr float kLookAheadFrames = 32.0f;
constexpr std::uint8_t kChaseToPoint = 2;
// race_to_ball_point.
constexpr int kRaceClaim = 2, kRaceFirst = 0, kRaceNone = 1;
constexpr std::int32_t kRaceRoom = 128;
constexpr std::int32_t kRaceSpeedFloor = 6400;
constexpr std::int32_t kRaceTouchSpeed = 8448;
constexpr std::int32_t kRaceTouchHeight = -256;
// shot_chance.
constexpr std::uint32_t kShotGoalSq = 0x2400000;
constexpr std::uint32_t kShotBallNearSq = 0x40000, kShotBallFarSq = 0x240000;
constexpr std::uint32_t kShotMeetSq = 0x10000;
constexpr std::uint32_t kShotAngle = 0x3000;
constexpr std::uint32_t kShotLaneSq = 0x240000;
constexpr std::int32_t kShotTaskKind = 4;
// pick_pass_target_ahead.
constexpr std::uint8_t kNarrowLane = 80, kWideLane = 50;
constexpr std::uint32_t kPassStep = 10240;
constexpr std::uint8_t kOnBallJob = 12;
constexpr std::int32_t kHoldTask = 13;

std::int32_t skill_of(const MatchPlayer* p) { return p->control_kind == kComputerKind ? match_level() : kSkillUnknownKind; }
// Possession is indexed by team, while the open lane, the offside line and the active pair are
// indexed by side, so the two fields must not be exchanged.
bool team_in_possession(const MatchPlayer* p) { return g_ball_play.out_of_possession[p->team & 1] == 0; }
// The first test is needed for a loose ball: with nobody in possession nobody counts as being
// against his team, whatever the flag holds.
bool against_his_team(const MatchPlayer* p) { return someone_in_possession() && !team_in_possession(p); }
bool throw_in_near_middle() { return g_ball.state == kBallThrownIn && std::fabs(g_ball.m.z) < kThrowInCentreZ; }

void switch_mode(MatchPlayer* p, std::uint8_t phase) {
  p->attack_mode_phase = phase;
  p->aerial_step = 0;
  // While the hold is nonzero each phase goes straight to its own control and skips the tests that
  // could switch, so the mode cannot flip back on the next frame.
  p->attack_mode_hold = static_cast<std::uint8_t>(st(4));
}
void to_ground(MatchPlayer* p) {
  control_active_player_press(p);
  switch_mode(p, kAttackModeGround);
}
// The aerial control runs before the switch, so the step it leaves is cleared and the next frame
// in the air starts from step 0.
void to_air(MatchPlayer* p) {
  control_active_player_aerial(p);
  switch_mode(p, kAttackModeAir);
}

// The low-ball test of the air mode: lower than the raised reach now, and
// at the meeting frame of the loaded view as well.
bool ball_low_for_reach(const MatchPlayer* p) {
  const float r144 = static_cast<float>(scale_by_ability(p, -144));
  if (!(pred_y(0) > r144)) return false;
  const int m = g_ball.target_frame;
  // A meeting frame past the end of the predicted path has no height to read, so it counts as not
  // low and he stays in the air.
  return m < prediction_length() && pred_y(m) > r144;
}

void ground_phase(MatchPlayer* p) {
  if (p->attack_mode_hold != 0 || against_his_team(p)) {
    control_active_player_press(p);
    return;
  }
  if (g_ball.state == kBallPassedIntoBox && (pred_y(0) <= kHighBallHeight || ball_speed() >= kFastBallSpeed)) {
    to_air(p);
    return;
  }
  // The answer is kept because ball_meets_above_reach also says false when there is no view; v
  // tells that case from a ball that is really within reach.
  const bool v = load_player_ball_view(p, p);
  const std::int32_t k = skill_of(p);
  if (ball_low_and_settled() && !throw_in_near_middle()) {
    control_active_player_press(p);
    return;
  }
  // Below skill 3 he goes up without asking about reach. From 3 on he needs a loaded view and a
  // ball that will not be above him, otherwise he keeps pressing.
  if (k < kAirSkill || (v && !ball_meets_above_reach(p)))
    to_air(p);
  else
    control_active_player_press(p);
}

void air_phase(MatchPlayer* p) {
  if (p->attack_mode_hold != 0) {
    control_active_player_aerial(p);
    return;
  }
  // The exact reverse of the ground phase's test for this ball: y = -100 at a speed of 0xf00 sends
  // him down, while y = -130 or a speed of 0x1000 does not.
  if (g_ball.state == kBallPassedIntoBox && pred_y(0) > kHighBallHeight && ball_speed() < kFastBallSpeed) {
    to_ground(p);
    return;
  }
  const bool v = load_player_ball_view(p, p);
  const std::int32_t k = skill_of(p);
  bool test = false;
  if (ball_low_and_settled() && !throw_in_near_middle())
    test = true;
  else if (k >= kAirSkill && (!v || ball_meets_above_reach(p)))
    test = true;
  // The tests above only suggest the ground. The ball must also be low now and at the meeting
  // frame, or he stays up.
  if (test && ball_low_for_reach(p)) {
    to_ground(p);
    return;
  }
  if (against_his_team(p)) {
    // The hold and the cleared step of a switch, without this frame's press.
    switch_mode(p, kAttackModeGround);
    return;
  }
  control_active_player_aerial(p);
}

MatchPlayer& opposing_active_of(const MatchPlayer* p) {
  const std::uint8_t id = opposing_active_id(p);
  // An id outside 1 to 22 is replaced by kNoPlayer, so the lookup is not given a stray number.
  return player_by_id(id >= 1 && id <= 22 ? id : kNoPlayer);
}

// The facing test of a shot: facing within the ability's share of the
// attacked goal, nearer than (2560 + 1024F).
bool facing_for_shot(const MatchPlayer* p) {
  const std::int32_t f = static_cast<std::int32_t>((squad_word(p, 112) >> 23) & 1u);
  // f is a single bit, so the reach is 2560 or 3584. With a pct of 30 and f = 0 the angle allowed
  // below is 30 * 25 + 3 * 0x1000 = 13038, about 72 degrees.
  const std::int64_t reach = 2560 + 1024 * f;
  if (static_cast<std::int64_t>(p->goal_dist_sq) >= reach * reach) return false;
  const std::int32_t allow = meeting_fields::pct(p, 108, 7, 40) * 25 + (3 + f) * 0x1000;
  return static_cast<std::int32_t>(angle_distance(p->facing, p->goal_angle)) < allow;
}

// wants_clearance.
constexpr float kClearPressRoom = 1024.0f;
constexpr float kClearLineRoom = 2048.0f;
constexpr std::uint32_t kClearLaneWidth = 48;
constexpr std::uint32_t kClearLaneSq = 0x400000;
constexpr float kClearBoxRoom = 2048.0f;
// 576 squared, the greatest distance of the ball for a clearance out of his own box.
constexpr std::uint32_t kClearBallSq = 0x51000;
// near_own_ball.
constexpr std::uint32_t kNearBallSq = 1024u * 1024u;

}  // namespace

// Ownership is enough at any distance. Controlling the ball counts only within 1024 and in two
// ball states, and running with it only within the same distance.
bool near_own_ball(const MatchPlayer* p) {
  if (g_ball_play.ball_owner == p->id) return true;
  const bool near = p->ball_dist_sq < kNearBallSq;
  if (near && g_ball_play.ball_controller == p->id && (g_ball.state == kBallControlled || g_ball.state == kBallTouched))
    return true;
  return near && p->action_state == kActRunWithBall;
}

// Three cases ask for a clearance: a fast ball with an opponent within 1024; a ball above his
// reach near his side's line with no clear lane ahead; and a ball within 576 in his own box with
// an opponent within 2048.
bool wants_clearance(MatchPlayer* p, float x, float z) {
  if (p->control_kind == 0) return false;
  const bool pressed = nearest_opponent_within(p, kClearPressRoom);
  if (pressed && ball_speed() >= kFastBallSpeed) return true;
  const float r144 = static_cast<float>(scale_by_ability(p, -144));
  const float line = g_team_positions.lines.offside_x[p->side & 1];
  if (pred_y(0) < r144 && std::fabs(p->x - line) < kClearLineRoom &&
      !lane_is_clear(p, p->attack_angle, kClearLaneWidth, kClearLaneSq))
    return true;
  return in_own_box(p) && nearest_opponent_within(p, kClearBoxRoom) && squared_distance(p->x, p->z, x, z) < kClearBallSq;
}

// The view is loaded again here because target_frame lives in the shared ball record and must be
// his before it is read. A missing view or a meeting past the path gives false.
bool ball_meets_above_reach(MatchPlayer* p) {
  if (!load_player_ball_view(p, p)) return false;
  const int m = g_ball.target_frame;
  if (m >= prediction_length()) return false;
  return pred_y(m) < static_cast<float>(scale_by_ability(p, -144));
}

void clear_attack_mode(MatchPlayer* p) {
  p->attack_mode_phase = kAttackModeStart;
  p->attack_mode_hold = 0;
  p->aerial_step = 0;
}

void choose_ball_attack_mode(MatchPlayer* p) {
  // The positioning jobs run only for computer players; a person's player
  // never gets the computer's presses.
  if (p->control_kind == 0 || !ball_in_play()) return;
  if (g_ball.state == kBallThrownIn && team_in_possession(p)) return;
  // At skill setting 0 a computer player already moving to his target is left alone until the ball
  // has been free for the 240-frame span with nobody in possession.
  if (p->control_kind == kComputerKind && g_computer_players.skill_setting == 0 && p->action_state == kActMoveToTarget &&
      (ball_free_frames() < static_cast<float>(fr(240)) || someone_in_possession()))
    return;
  // The start phase lasts no frame of its own: it becomes ground here and the ground phase runs at
  // once, without a hold.
  if (p->attack_mode_phase == kAttackModeStart) {
    p->attack_mode_phase = kAttackModeGround;
    p->aerial_step = 0;
  }
  if (p->attack_mode_phase == kAttackModeAir)
    air_phase(p);
  else
    ground_phase(p);
}

void control_active_player_press(MatchPlayer* p) {
  if (someone_in_possession() && team_in_possession(p)) return;
  if (!ball_in_play() || keeper_possession()) return;
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  // A player who fills both places of the pair counts as the active one, so the second man's cover
  // rules do not apply to him.
  const bool second = pair.second == p->id && pair.active != p->id;
  switch (p->action_state) {
    case kActRunWithBall:
      // In these two steps of the run his state is left alone, but he still gets a direction from
      // the last line of the function.
      if (p->sub_state == sub_code(RunWithBallStep::kRunning) || p->sub_state == sub_code(RunWithBallStep::kFreshRunClear))
        break;
      [[fallthrough]];
    case kActStand:
    case kActRunAtSpeed:
    case kActMoveToTarget:
      if (is_active_or_near_ball_player(p))
        enter_state(p, dist_sq_to_opposing_active(p) < kHuntRangeSq ? kActBallHunt : kActCloseDown, kSubEntry);
      else
        enter_state(p, kActCover, kSubEntry);
      // The target is where he will be in 32 frames at his present velocity: x = 1000 with vx = 20
      // gives 1640.
      contest_fields::target_x(p) = static_cast<std::int32_t>(p->x + kLookAheadFrames * p->vx);
      contest_fields::target_z(p) = static_cast<std::int32_t>(p->z + kLookAheadFrames * p->vz);
      p->wait_timer = 0;
      // An assignment, not an or: it drops buttons left from before, and the direction bits are
      // added at the end.
      p->command_bits = kComputerPressMark;
      break;
    case kActBallHunt:
      // The hunt's trap flag: it keeps him going for the ball at pace.
      contest_fields::turn_lock_frames(p) = 8;
      break;
    case kActCloseDown:
      if (second) {
        // Only the state is changed here, without enter_state, so his step within the state is
        // kept.
        p->action_state = kActCover;
        if (g_ball.state != kBallSetPieceKick || ball_free_frames() <= static_cast<float>(st(32)))
          contest_fields::dash_count(p) = static_cast<std::uint8_t>(fps());
      }
      p->command_bits = kComputerPressMark;
      // Zero is kRaceFirst. A claim, which is 2, does not start the run, and neither does a ball
      // free for less than 32 scaled frames or one he is already near.
      if (race_to_ball_point(p) == 0 && ball_free_frames() >= static_cast<float>(st(32)) && !near_own_ball(p)) {
        enter_state(p, kActRunToBall, kSubEntry);
        meeting_fields::run_to_ball_entry(p) = kChaseToPoint;
      }
      break;
    case kActCover:
      if (is_active_or_near_ball_player(p)) p->action_state = kActCloseDown;
      if (second) contest_fields::dash_count(p) = static_cast<std::uint8_t>(fps() / 2);
      p->command_bits = kComputerPressMark;
      break;
    case kActRunToBall:
      if (wants_clearance(p, g_ball.m.x, g_ball.m.z)) p->new_press_bits = kKickPress;
      if (shot_chance(p, g_ball.m.x, g_ball.m.z)) p->new_press_bits = kKickPress;
      break;
    default:
      break;
  }
  // With a kick pressed the direction is not added, so the escape direction does not mix with the
  // clearance or shot.
  if (!(p->new_press_bits & kKickPress)) p->command_bits |= angle_to_pad_bits(choose_escape_direction(p));
}

int race_to_ball_point(MatchPlayer* p) {
  if (someone_in_possession()) return kRaceNone;
  const std::int32_t every = st(10);
  // The race is judged on one frame in every ten scaled frames of his chase timer; on the others
  // he is told there is none. The check for a positive step keeps the remainder from dividing by
  // zero.
  if (every > 0 && p->chase_timer % every != 0) return kRaceNone;
  // 2. His top speed covers the way to where the ball comes down.
  const std::int32_t e = predict_ball_path(static_cast<float>(scale_by_ability(p, -352)), 3);
  if (g_ball_play.landing_point_x != kNoPoint) {
    const float f = std::sqrt(static_cast<float>(squared_distance(
        p->x, p->z, static_cast<float>(g_ball_play.landing_point_x), static_cast<float>(g_ball_play.landing_point_z))));
    // He is first if his top speed less 128 beats the speed needed to cover f in e + 1 frames; the
    // added one keeps the divisor above zero when e is 0.
    if (static_cast<float>(p->top_speed - kRaceRoom) > f * sim_rate_factor() / static_cast<float>(e + 1))
      return kRaceFirst;
  }
  // 3. Frames each needs to the ball's point 4 sf ahead.
  MatchPlayer& o = opposing_active_of(p);
  const int ahead = st(4);
  const float ax = pred_x(ahead), az = pred_z(ahead);
  const std::int32_t last = prediction_length() > 0 ? prediction_length() - 1 : 0;
  // Frames at this rate, from the way each runs in a frame.
  const auto frames_to = [&](const MatchPlayer& q) {
    // A slow or standing man is given at least 6400 - 12 * speed_cap, so a cap of 50 counts as
    // 5800. The added 1 covers the rounding down, and the result is held to the last frame of the
    // path.
    const std::int32_t d = static_cast<std::int32_t>(std::sqrt(static_cast<float>(squared_distance(q.x, q.z, ax, az))));
    const auto s = static_cast<std::int32_t>(
                       static_cast<float>(std::max(q.speed, kRaceSpeedFloor - 12 * q.speed_cap)) / sim_rate_factor()) +
                   1;
    return std::min(d / s, last);
  };
  const std::int32_t u = frames_to(o);
  const std::int32_t g = frames_to(*p);
  // 4.
  if (!load_player_ball_view(p, p)) {
    // The meeting is searched before the view is refreshed, and both come before target_frame is
    // read below.
    find_ball_meeting_frame(p, kRaceTouchSpeed, 0, 0, kRaceTouchHeight);
    refresh_player_ball_view(p);
  }
  // 5.
  const std::int32_t m = g_ball.target_frame;
  if (m >= fr(48)) return kRaceNone;
  // He must beat the opponent by more than 10 scaled frames, and the meeting must lie more than 8
  // away, for the run to start.
  if (m > st(8) && u > g + st(10)) return kRaceFirst;
  // 6.
  const std::uint32_t o_sq = squared_distance(o.x, o.z, ax, az);
  const std::uint32_t p_sq = squared_distance(p->x, p->z, ax, az);
  if (g_computer_players.play_ticks >= play_watch_runs(8) && p->control_kind == kComputerKind &&
      g_computer_players.skill_setting >= 2 && u > g && o_sq > p_sq)
    return kRaceClaim;
  return kRaceNone;
}

int shot_chance(MatchPlayer* p, float x, float z) {
  if (p->control_kind == 0) return 0;
  const std::uint32_t ball_sq = squared_distance(p->x, p->z, x, z);
  if (play_deep_opp_6016(p) && g_rule_event.open_lane[p->side & 1] != 0 && !someone_in_possession() &&
      p->goal_dist_sq < kShotGoalSq && ball_sq >= kShotBallNearSq && ball_sq <= kShotBallFarSq) {
    // Both his run and the ball are carried forward frame by frame. The first frame that brings
    // them within 256 decides, by a clear lane or by his facing; later frames are not tried.
    const int n = st(10);
    for (int i = 1; i <= n; ++i) {
      const float fx = p->x + static_cast<float>(i) * p->vx;
      const float fz = p->z + static_cast<float>(i) * p->vz;
      if (squared_distance(fx, fz, pred_x(i), pred_z(i)) >= kShotMeetSq) continue;
      // A better ability needs a narrower lane: 40 gives a width of 32 - 4 = 28, and 0 gives 32.
      const std::int32_t r67 = meeting_fields::pct(p, 108, 7, 40);
      if (angle_distance(angle_to_point(p->x, p->z, x, z), p->goal_angle) < kShotAngle &&
          lane_is_clear(p, p->goal_angle, static_cast<std::uint32_t>(32 - r67 / 10), kShotLaneSq))
        return 1;
      return facing_for_shot(p) ? 1 : 0;
    }
    return 0;
  }
  if (is_side_ball_player(p) && p->ai_task == kShotTaskKind && facing_for_shot(p)) return 1;
  return 0;
}

std::uint8_t pick_pass_target_ahead(MatchPlayer* p) {
  if (g_rule_event.open_lane[p->side & 1] != 0 || is_side_ball_player(p)) return 0;
  if (p->job == kOnBallJob && p->ai_task == kHoldTask) return 0;
  // A width of 80 is tried over three growing steps, 10240, 20480 and 30720, before 50 is tried
  // over the first two. The first valid id ends the search, and 0 means no target.
  for (std::uint32_t n = 1; n <= 3; ++n) {
    const std::uint8_t id = choose_pass_receiver(p, p->facing, kNarrowLane, n * kPassStep);
    if (id != 0 && id != kNoPlayer && id <= 22) return id;
  }
  for (std::uint32_t n = 1; n <= 2; ++n) {
    const std::uint8_t id = choose_pass_receiver(p, p->facing, kWideLane, n * kPassStep);
    if (id != 0 && id != kNoPlayer && id <= 22) return id;
  }
  return 0;
}

int ball_toward_attack(const MatchPlayer* p) {
  if (angle_distance(p->ball_angle, p->goal_angle) < kTowardGoalAngle) return 1;
  const int ahead = st(6);
  const std::uint32_t to_ahead = squared_distance(p->x, p->z, pred_x(ahead), pred_z(ahead));
  // A ball outside the attacking angle still counts if it will be no farther from him in 6 scaled
  // frames than it is now.
  return p->ball_dist_sq < to_ahead ? 0 : 1;
}

int header_chance_free(const MatchPlayer* p) {
  if (!(g_ball.m.y < kHeaderBallHeight) || g_ball_play.landing_point_x == kNoPoint) return 0;
  if (player_zone_code(p->id) != kHeaderZone || nearest_opponent_within(p, kHeaderOpponentRoom)) return 0;
  // The lane toward the ball narrows with the ability: 40 gives 30 - 4 = 26.
  const std::int32_t width = 30 - meeting_fields::pct(p, 108, 7, 40) / 10;
  return lane_is_clear(p, p->ball_angle, static_cast<std::uint32_t>(width), kHeaderLaneSq) ? 1 : 0;
}

void aim_at_ball_drop_point(MatchPlayer* p, float a, bool press) {
  const BallPrediction& path = g_ball.prediction;
  const int n = prediction_length();
  // The ball's present place is the fallback when the path is empty or does not come below the
  // height a.
  float lx = g_ball.m.x, lz = g_ball.m.z;
  int i = 0;
  while (i < n && !(path.y[i] > a)) ++i;
  if (i < n) {
    lx = path.x[i];
    lz = path.z[i];
    // Too far to be there in time: the next descent below a after the
    // ball has risen again.
    const float per_frame = static_cast<float>((p->speed + kDropRunAllowance) / 2) / sim_rate_factor();
    const float needed = std::sqrt(static_cast<float>(squared_distance(p->x, p->z, lx, lz))) / static_cast<float>(i + 1);
    if (per_frame < needed) {
      bool rose = false;
      for (int j = i + 1; j < n; ++j) {
        // The drop is tested before the rise is noted, so the frame that marks the rise cannot be
        // taken as the descent. If no second descent comes, the first point stays.
        if (rose && path.y[j] > a) {
          lx = path.x[j];
          lz = path.z[j];
          break;
        }
        if (path.vertical_speed[j] <= 0) rose = true;
      }
    }
  }
  // The shared landing point is written on every call, with fractions cut off; press only decides
  // whether he is also sent running there.
  g_ball_play.landing_point_x = static_cast<std::int32_t>(lx);
  g_ball_play.landing_point_z = static_cast<std::int32_t>(lz);
  if (press) {
    p->command_bits |= kRunAtBallButton;
    p->command_bits |= angle_to_pad_bits(angle_to_point(p->x, p->z, lx, lz));
  }
}

/*
 * Steps injured and standing-off players through three action states, one step per update call,
 * with the progress kept in sub_state. State 82 walks its steps upward, falling through where a
 * step needs no frame of its own, and ends by handing the player to state 70. State 84 is entered
 * from outside by check_enter_state_84, while its update tests stand_off_rules_hold again on each
 * call and hands the player back to play once it fails. The helpers at the top tolerate a player
 * without a motion player, so a sequence can still move on.
 */
#include "match/actions/off_ball/injured_states.h"

#include <cmath>

#include "match/actions/off_ball/walking.h"
#include "match/actions/shared/stopping.h"
#include "match/core/action_codes.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/loose_ball.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/play_on_watch.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/locomotion.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"

namespace {

constexpr int kSinkStartFrame = 4;
constexpr int kClutchBlend = 4;
constexpr int kSinkBlend = 12;
constexpr int kLyingBlend = 4;
constexpr std::int32_t kSinkSpeed = 3584;
// The walk back to the target point in state 84.
constexpr std::int32_t kStandOffWalkSpeed = 4352;
// The command bits a receiver gets during the stand-off.
constexpr std::uint32_t kStandOffRunBits = 0x200 | 0x800;
constexpr std::uint8_t kFirstController = 8;
// The watch kinds that name where players lie (own side, other side, both).
constexpr std::uint8_t kFirstWatchKind = 1, kLastWatchKind = 3;

std::uint16_t step_code(InjuredStep s) { return static_cast<std::uint16_t>(s); }

void play(MatchPlayer* p, std::uint16_t motion, int frame, int blend) {
  if (MotionPlayer* mp = motion_player_of(*p)) {
    set_motion(mp, motion, static_cast<std::uint8_t>(frame));
    reblend_motion(mp, blend);
  }
}

// Returns 0 when there is no motion player, which reads the same as motion 0, so callers that need
// the motion itself must test the pointer too.
std::uint16_t motion_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->motion_id : 0;
}


// The injury goes into his squad record: flagged, out until the current
// point of the match timeline, nothing of it healed.
void record_injury(const MatchPlayer* p) {
  // The mask and the remainder keep both indexes inside the squad table whatever the record holds.
  SquadPlayer& q = g_team_data.squads[p->team & 1][p->squad_slot % kSquadSize];
  q.injury_flag = 1;
  q.injury_frame = period_end_frame(g_match_frame.period, g_match_clock.frames_left);
  q.injury_recovery = 0;
}

std::uint16_t stand_off_code(StandOffStep s) { return static_cast<std::uint16_t>(s); }

bool stand_off_watch_running() {
  const std::uint8_t kind = g_play_on_watch.watch_kind;
  return open_play_flag() != 0 && kind >= kFirstWatchKind && kind <= kLastWatchKind;
}

// Back to play: a driven player runs with the ball state, a computer one
// moves to his target.
void leave_stand_off(MatchPlayer* p) {
  p->sub_state = kSubEntry;
  p->action_state = p->controller_index < kFirstController ? kActRunWithBall : kActMoveToTarget;
}

}  // namespace

// True means the player must keep out. The active player of the newest toucher's side is released
// once the ball is neither passed nor owned; the other side's active player is released while
// nobody is on the ball, apart from the two restart cases below.
bool stand_off_rules_hold(const MatchPlayer* p) {
  const int side = p->side & 1;
  const bool active = g_active_player_pair[side].active == p->id;
  const bool someone_on_ball = is_player_id(g_ball_play.ball_owner);
  const std::uint16_t state = g_ball.state;
  const int last_side = player_by_id(g_ball_play.touch_ids[0]).side & 1;
  if (side == last_side) return !active || state == kBallPassed || someone_on_ball;
  if (!active || someone_on_ball) return true;
  // The limit is in logic frames: at 60 per second a throw-in holds him back through frame 119 and
  // no longer at 120.
  if (state == kBallThrownIn && g_loose_ball.frames_since_touch < static_cast<float>(2 * g_sim_rate.sim_fps))
    return true;
  return state == kBallSetPieceKick && ball_heading_away(side == 0 ? 1 : -1);
}

void check_enter_state_84(MatchPlayer* p) {
  if (!stand_off_watch_running() || get_game_state(1) != kSituationOpenPlay) return;
  const std::uint8_t s = p->action_state;
  // A player already in state 84 must be skipped, or a repeated call would put him back to step 0
  // and he would never get to the walk.
  if (s == kActStandOff || s == kActPlayerDown || s == kActInjured) return;
  if (!stand_off_rules_hold(p)) return;
  p->action_state = kActStandOff;
  p->sub_state = stand_off_code(StandOffStep::kTurnToStop);
}

void add_run_bits_in_stand_off(MatchPlayer* p) {
  if (open_play_flag() == 0 || p->role == 0) return;
  if (p->action_state != kActReceivePass && p->action_state != kActRunToBall) return;
  if (g_ball.state == kBallThrownIn) return;
  p->command_bits |= kStandOffRunBits;
}

void player_state_84_update(MatchPlayer* p) {
  // Tested before the step, so a player whose rules lapse in the middle of the walk leaves at once
  // and his sub-state is reset for the next state.
  if (open_play_flag() == 0 || !stand_off_rules_hold(p)) {
    leave_stand_off(p);
    return;
  }
  const float dx = p->target_x - p->x, dz = p->target_z - p->z;
  const float d = std::sqrt(dx * dx + dz * dz);
  switch (static_cast<StandOffStep>(p->sub_state)) {
    case StandOffStep::kTurnToStop:
      turn_and_stop_motion(p, p->facing);
      p->sub_state = stand_off_code(StandOffStep::kStanding);
      return;
    case StandOffStep::kStanding:
      // The stop is driven first and the distance counts only once it reports completion. A player
      // nearer than 512 stays in this step and keeps being checked, so a target that moves away
      // later still sets him walking.
      if (stop_player_motion(p, 0) && d >= kStandOffReach) p->sub_state = stand_off_code(StandOffStep::kWalkBack);
      return;
    case StandOffStep::kWalkBack:
    default:
      // Standing and walking share one threshold: at 600 from the target he walks, and at 511 he
      // goes back to step 0 and stops again. Unknown sub-states land here as well.
      if (d < kStandOffReach) {
        p->sub_state = stand_off_code(StandOffStep::kTurnToStop);
        return;
      }
      update_locomotion_turning(p, angle_to_point(p->x, p->z, p->target_x, p->target_z), p->ball_angle,
                                kStandOffWalkSpeed, static_cast<std::int32_t>(d));
      return;
  }
}

void player_state_82_update(MatchPlayer* p) {
  switch (static_cast<InjuredStep>(p->sub_state)) {
    case InjuredStep::kTurnToStop:
      turn_and_stop_motion(p, p->facing);
      p->sub_state = step_code(InjuredStep::kStopping);
      return;
    case InjuredStep::kStopping:
      // On the call that completes the stop, control falls through two steps, so the counter is
      // cleared and the first walking frame is played without a frame lost.
      if (!stop_player_motion(p, 0)) return;
      p->sub_state = step_code(InjuredStep::kStartWalk);
      [[fallthrough]];
    case InjuredStep::kStartWalk:
      p->action_param_a = 0;  // frames walked on after the stop
      p->sub_state = step_code(InjuredStep::kWalkOn);
      [[fallthrough]];
    case InjuredStep::kWalkOn:
      walk_toward_point(p, p->facing);
      // The increment comes before the test: at 60 logic frames per second the 60th walking call
      // moves on, and the clutch motion starts on the call after it.
      if (++p->action_param_a >= g_sim_rate.sim_fps) p->sub_state = step_code(InjuredStep::kClutch);
      return;
    case InjuredStep::kClutch:
      play(p, kInjuredClutchMotion, 0, kClutchBlend);
      p->sub_state = step_code(InjuredStep::kClutchPlays);
      return;
    case InjuredStep::kClutchPlays: {
      player_motion_update(p);
      const MotionPlayer* mp = motion_player_of(*p);
      // A clutch motion that ends (or holds) before its hand-over frame
      // hands over at its end.
      if (!mp || mp->motion_id != kInjuredClutchMotion || mp->frame > kInjuredClutchEndFrame || motion_finished(mp))
        p->sub_state = step_code(InjuredStep::kSink);
      return;
    }
    case InjuredStep::kSink:
      play(p, kInjuredSinkMotion, kSinkStartFrame, kSinkBlend);
      p->move_speed = kSinkSpeed;
      p->sub_state = step_code(InjuredStep::kSinkPlays);
      return;
    case InjuredStep::kSinkPlays: {
      player_motion_step(p);
      const MotionPlayer* mp = motion_player_of(*p);
      // A missing motion player counts as finished, otherwise the sequence would wait here for
      // good.
      if (!mp || motion_finished(mp)) p->sub_state = step_code(InjuredStep::kLieDown);
      return;
    }
    case InjuredStep::kLieDown:
      play(p, kInjuredLyingMotion, 0, kLyingBlend);
      p->sub_state = step_code(InjuredStep::kRecordInjury);
      [[fallthrough]];
    // Advancing the step at once keeps the squad record from being written again on later calls.
    case InjuredStep::kRecordInjury:
      record_injury(p);
      p->sub_state = step_code(InjuredStep::kLying);
      [[fallthrough]];
    default: {
      // Lying from the first frame of 901 on: he is down (state 70).
      const MotionPlayer* mp = motion_player_of(*p);
      // Motion 901 was requested at frame 0, so this can already hold on the call that laid him
      // down, and state 70 then takes over with its entry step.
      if (motion_of(p) == kInjuredLyingMotion && mp && mp->frame < 1.0f) {
        p->action_state = kActPlayerDown;
        p->sub_state = kSubEntry;
      }
      return;
    }
  }
}

// Nothing here leaves the state: after the entry call the sub-state stays at kStopping and the
// stop is driven on each update.
void player_state_83_update(MatchPlayer* p) {
  if (p->sub_state == kSubEntry) {
    turn_and_stop_motion(p, p->facing);
    p->sub_state = step_code(InjuredStep::kStopping);
    return;
  }
  stop_player_motion(p, 0);
}

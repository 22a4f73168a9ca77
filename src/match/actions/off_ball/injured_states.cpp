#include "match/actions/off_ball/injured_states.h"

#include "match/actions/off_ball/walking.h"
#include "match/actions/shared/stopping.h"
#include "match/core/action_codes.h"
#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"

namespace {

constexpr int kSinkStartFrame = 4;
constexpr int kClutchBlend = 4;
constexpr int kSinkBlend = 12;
constexpr int kLyingBlend = 4;
constexpr std::int32_t kSinkSpeed = 3584;

std::uint16_t step_code(InjuredStep s) { return static_cast<std::uint16_t>(s); }

void play(MatchPlayer* p, std::uint16_t motion, int frame, int blend) {
  if (MotionPlayer* mp = motion_player_of(*p)) {
    set_motion(mp, motion, static_cast<std::uint8_t>(frame));
    reblend_motion(mp, blend);
  }
}

std::uint16_t motion_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->motion_id : 0;
}


// The injury goes into his squad record: flagged, out until the current
// point of the match timeline, nothing of it healed.
void record_injury(const MatchPlayer* p) {
  SquadPlayer& q = g_team_data.squads[p->team & 1][p->squad_slot % kSquadSize];
  q.injury_flag = 1;
  q.injury_frame = period_end_frame(g_match_frame.period, g_match_clock.frames_left);
  q.injury_recovery = 0;
}

}  // namespace

void player_state_82_update(MatchPlayer* p) {
  switch (static_cast<InjuredStep>(p->sub_state)) {
    case InjuredStep::kTurnToStop:
      turn_and_stop_motion(p, p->facing);
      p->sub_state = step_code(InjuredStep::kStopping);
      return;
    case InjuredStep::kStopping:
      if (!stop_player_motion(p, 0)) return;
      p->sub_state = step_code(InjuredStep::kStartWalk);
      [[fallthrough]];
    case InjuredStep::kStartWalk:
      p->action_param_a = 0;  // frames walked on after the stop
      p->sub_state = step_code(InjuredStep::kWalkOn);
      [[fallthrough]];
    case InjuredStep::kWalkOn:
      walk_toward_point(p, p->facing);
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
      if (!mp || motion_finished(mp)) p->sub_state = step_code(InjuredStep::kLieDown);
      return;
    }
    case InjuredStep::kLieDown:
      play(p, kInjuredLyingMotion, 0, kLyingBlend);
      p->sub_state = step_code(InjuredStep::kRecordInjury);
      [[fallthrough]];
    case InjuredStep::kRecordInjury:
      record_injury(p);
      p->sub_state = step_code(InjuredStep::kLying);
      [[fallthrough]];
    default: {
      // Lying from the first frame of 901 on: he is down (state 70).
      const MotionPlayer* mp = motion_player_of(*p);
      if (motion_of(p) == kInjuredLyingMotion && mp && mp->frame < 1.0f) {
        p->action_state = kActPlayerDown;
        p->sub_state = kSubEntry;
      }
      return;
    }
  }
}

void player_state_83_update(MatchPlayer* p) {
  if (p->sub_state == kSubEntry) {
    turn_and_stop_motion(p, p->facing);
    p->sub_state = step_code(InjuredStep::kStopping);
    return;
  }
  stop_player_motion(p, 0);
}

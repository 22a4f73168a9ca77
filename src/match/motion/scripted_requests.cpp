/*
 * Walks a figure toward a point as a state machine kept in the request of its control record, one
 * call a frame. scripted_walk_step bends the target around the goal, lets run_walk_phases advance
 * the step, derives the request phase from the step reached, and only then limits the change of
 * speed. The step has to survive between calls, so the request is cleared once to begin a walk,
 * not every frame.
 */
#include "match/motion/scripted_requests.h"

#include <algorithm>

#include "match/core/match_player.h"
#include "match/motion/motion_player.h"

namespace {

enum WalkPhase : std::uint8_t { kStart, kWaitStart, kLeaveSpecial, kStartWalk, kWalking, kArriving };
constexpr std::uint8_t kRequestBefore = kPhaseStarting;
constexpr std::uint8_t kRequestTransition = kPhaseTransition;
constexpr std::uint8_t kRequestAtSpeed = kPhaseAtSpeed;

void next_phase(PlayerRequest& r, std::uint8_t phase) {
  r.request_step = phase;
  r.step_frames = 0;
}

// Runs the phases, falling through while they complete.
void run_walk_phases(PlayerTableEntry e, float x, float z) {
  PlayerRequest& r = e.control->request;
  // Each pass either completes a phase (and goes on) or stops for this
  // frame; a walk that arrives and walks on stops too, so the loop ends.
  for (int pass = 0; pass < 6; ++pass) {
    switch (r.request_step) {
      case kStart:
        next_phase(r, kWaitStart);
        break;
      case kWaitStart:
        if ((r.control_flags & kControlWaitForStart) && !scene_start_condition(e, x, z)) return;
        next_phase(r, kLeaveSpecial);
        break;
      case kLeaveSpecial: {
        if (!finish_held_motion(e)) return;
        const MotionPlayer* mp = motion_player_of(*e.player);
        const bool held = r.held_motion != 0 && mp && mp->motion_id == r.held_motion;
        if (held) {
          // A held motion that is still playing bypasses the walk: run_special_motion first takes
          // it up in the next frame.
          next_phase(r, kArriving);
          return;
        }
        next_phase(r, kStartWalk);
        break;
      }
      case kStartWalk:
        if (!start_gait(e, x, z)) return;
        next_phase(r, kWalking);
        break;
      case kWalking:
        run_gait(e, x, z);
        if ((r.control_flags & kControlMayArrive) && r.request_phase == kRequestAtSpeed && try_special_motion(e, x, z)) {
          next_phase(r, kArriving);
          break;
        }
        return;
      case kArriving:
        if (run_special_motion(e, x, z)) next_phase(r, kWalking);
        return;
      default:
        return;
    }
  }
}

}  // namespace

// The clearing comes first because it would wipe anything request_motion writes into the request.
// Flags or a pending gait set before this call are lost.
int reset_and_request_motion(PlayerTableEntry e, std::uint8_t gait) {
  e.control->request = PlayerRequest{};
  e.player->chase_word_a = 0;  // the walk's movement mode: just requested
  return request_motion(e, gait);
}

std::int32_t scripted_walk_step(PlayerTableEntry e, float x, float z) {
  MatchPlayer& p = *e.player;
  PlayerRequest& r = e.control->request;
  const std::int32_t before = p.speed;
  float target[2] = {x, z};
  if (!(r.control_flags & kControlTargetUnchanged)) {
    const float in[2] = {x, z};
    steer_around_goal(in, e, target);
  }
  run_walk_phases(e, target[0], target[1]);
  if (r.request_step <= kLeaveSpecial)
    r.request_phase = kRequestBefore;
  else if (r.request_step == kStartWalk || r.request_step == kArriving)
    r.request_phase = kRequestTransition;
  if (r.pending_gait != kNoGait && r.request_phase != kRequestTransition) request_motion(e, r.pending_gait);
  const std::int32_t set = p.speed;
  // The limit comes after the pending gait so that it covers a speed set there too: from 1000, a
  // set speed of 3000 leaves the figure at 1512 while 3000 is returned.
  p.speed = std::clamp(set, before - kScriptedWalkSpeedStep, before + kScriptedWalkSpeedStep);
  return set;
}

#include "match/motion/scripted_requests.h"

#include <algorithm>

#include "match/core/match_player.h"
#include "match/motion/motion_player.h"

namespace {

enum WalkPhase : std::uint8_t { kStart, kWaitStart, kLeaveSpecial, kStartWalk, kWalking, kArriving };
constexpr std::uint8_t kRequestBefore = 1;
constexpr std::uint8_t kRequestTransition = 2;
constexpr std::uint8_t kRequestAtSpeed = 4;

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
        if (!finish_special_motion(e)) return;
        const MotionPlayer* mp = motion_player_of(*e.player);
        const bool held = r.held_motion != 0 && mp && mp->motion_id == r.held_motion;
        next_phase(r, held ? kArriving : kStartWalk);
        break;
      }
      case kStartWalk:
        if (!start_walk_phase(e, x, z)) return;
        next_phase(r, kWalking);
        break;
      case kWalking:
        walk_phase(e, x, z);
        if ((r.control_flags & kControlMayArrive) && r.request_phase == kRequestAtSpeed && arrive_check(e, x, z)) {
          next_phase(r, kArriving);
          break;
        }
        return;
      case kArriving:
        if (arrive_phase(e, x, z)) next_phase(r, kWalking);
        return;
      default:
        return;
    }
  }
}

}  // namespace

int reset_and_request_motion(PlayerTableEntry e, std::uint8_t gait) {
  e.control->request = PlayerRequest{};
  e.player->chase_word_b = 0;
  return request_motion(e, gait);
}

std::int32_t scripted_walk_step(PlayerTableEntry e, float x, float z) {
  MatchPlayer& p = *e.player;
  PlayerRequest& r = e.control->request;
  const std::int32_t before = p.speed;
  float target[2] = {x, z};
  if (!(r.control_flags & kControlTargetUnchanged)) {
    const float in[2] = {x, z};
    keep_target_off_goal_frame(in, e, target);
  }
  if (r.step_frames < 255) r.step_frames = static_cast<std::uint8_t>(r.step_frames + 1);
  run_walk_phases(e, target[0], target[1]);
  if (r.request_step <= kLeaveSpecial)
    r.request_phase = kRequestBefore;
  else if (r.request_step == kStartWalk || r.request_step == kArriving)
    r.request_phase = kRequestTransition;
  if (r.pending_gait != kNoGait && r.request_phase != kRequestTransition) request_motion(e, r.pending_gait);
  const std::int32_t set = p.speed;
  p.speed = std::clamp(set, before - kScriptedWalkSpeedStep, before + kScriptedWalkSpeedStep);
  return set;
}

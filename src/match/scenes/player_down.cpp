#include "match/scenes/player_down.h"

#include "match/actions/contest/contact_states.h"
#include "match/actions/contest/getting_up.h"
#include "match/core/action_codes.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"

namespace {

constexpr std::uint16_t kFallBack = 383;
constexpr std::uint16_t kFallForward = 388;
constexpr std::uint16_t kFallSide = 595;
constexpr std::uint16_t kStumble = 596;
constexpr std::uint16_t kUpFacingBall = 670;
constexpr std::uint16_t kLying = 901;

std::uint16_t motion_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->motion_id : 0;
}
float frame_of(const MatchPlayer* p) {
  const MotionPlayer* mp = motion_player_of(*p);
  return mp ? mp->frame : 0.0f;
}
void enter(MatchPlayer* p, std::uint8_t state, std::uint16_t sub) {
  p->action_state = state;
  p->sub_state = sub;
}

// Still at the start of the fall: lying, or before the frame the fall
// motion reaches the ground.
bool early_in_fall(const MatchPlayer* p) {
  const float f = frame_of(p);
  switch (motion_of(p)) {
    case kUpFacingBall:
    case kLying: return true;
    case kFallForward: return f < 22.0f;
    case kFallSide: return f < 14.0f;
    case kStumble: return f < 30.0f;
    default: return false;
  }
}

// Whether the fall motion has played out far enough to go on.
bool fall_played_out(const MatchPlayer* p) {
  const float f = frame_of(p);
  switch (motion_of(p)) {
    case kFallForward: return f >= 24.0f;
    case kFallSide: return f >= 10.0f && f <= 16.0f;
    case kStumble: return f >= 28.0f && f <= 32.0f;
    default: return true;
  }
}

// Back into play by the motion he went down with.
void get_up(MatchPlayer* p) {
  switch (motion_of(p)) {
    case kFallBack:
      enter(p, 16, 99);
      break;
    case kFallForward:
    case kFallSide:
      enter(p, 17, 35);
      chain_fall_recovery(p);
      break;
    case kStumble:
      enter(p, 20, 32);
      break;
    case kUpFacingBall:
    case kLying:
      start_getting_up(p);
      break;
    default:
      enter(p, 17, 0);
      break;
  }
}

void decide(MatchPlayer* p) {
  const std::uint8_t s = get_game_state(1);
  const bool early = early_in_fall(p);
  if (!foul_under_watch() && s == kSituationOpenPlay && early) get_up(p);
  else if (early && (s == kSituationFoul || s == kSituationPlayerDownScene)) p->sub_state = sub_code(PlayerDownStep::kFallPlaysOut);
  else get_up(p);
}

}  // namespace

void player_state_70_update(MatchPlayer* p) {
  switch (p->sub_state) {
    case 0:
      decide(p);
      break;
    case 1:
      if (motion_of(p) == kFallBack || fall_played_out(p)) p->sub_state = sub_code(PlayerDownStep::kGetUp);
      else player_motion_update(p);
      break;
    case 2:
      get_up(p);
      break;
    default:  // held by the injury scenes
      break;
  }
}

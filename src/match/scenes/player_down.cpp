#include "match/scenes/player_down.h"

#include "match/actions/contest/contact_states.h"
#include "match/actions/contest/getting_up.h"
#include "match/ai/tactics/match_injuries.h"
#include "match/core/action_codes.h"
#include "match/core/fouls.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_step.h"
#include "match/core/sim_rate.h"
#include "match/core/team_data.h"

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
      // The getting up is state 17's: its sub-states (the slow get-up is
      // its 5) mean something else in this state, treatment among them.
      enter(p, kActDown, kSubEntry);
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
  // A player whose fall left an injury (or a stay-down) waiting lets the
  // fall play out and stays down.
  if (!foul_under_watch() && s == kSituationOpenPlay && early && injury_marked(*p))
    p->sub_state = sub_code(PlayerDownStep::kFallPlaysOut);
  else if (!foul_under_watch() && s == kSituationOpenPlay && early) get_up(p);
  else if (early && (s == kSituationFoul || s == kSituationPlayerDownScene)) p->sub_state = sub_code(PlayerDownStep::kFallPlaysOut);
  else get_up(p);
}

// The treatment motion loops back to its start at this frame while time is
// left, and so does the ruled-out player's.
constexpr float kTreatmentLoopFrame = 40.0f;
constexpr std::uint8_t kKeptJob = 0;

SquadPlayer& squad_of(const MatchPlayer* p) { return g_team_data.squads[p->team & 1][p->squad_slot % kSquadSize]; }

void loop_treatment_motion(MatchPlayer* p) {
  MotionPlayer* mp = motion_player_of(*p);
  if (mp && mp->frame >= kTreatmentLoopFrame) mp->frame = 0.0f;
}

void forget_returning(const MatchPlayer* p) {
  std::uint8_t& r = g_match_players.state.returning_player;
  if (r == p->id) r = kNoPlayer;
}

// One frame of treatment: a second of play goes by every fps frames; when
// the time is up he is ready or, with an injury still over 20 days, out.
void treat(MatchPlayer* p) {
  // Only a player taken off the sheet for treatment is treated; other code
  // that holds a player down in this sub-state keeps him held.
  if (!squad_of(p).blocked) return;
  InjuryStoppage& s = g_injury_stoppage;
  const int slot = p->id % kMatchPlayerSlots;
  if (s.treatment_seconds[slot] > 0) {
    loop_treatment_motion(p);
    if (get_game_state(1) != kSituationOpenPlay) return;
    if (s.treatment_countdown[slot] > 0) --s.treatment_countdown[slot];
    if (s.treatment_countdown[slot] > 0) return;
    s.treatment_countdown[slot] = g_sim_rate.sim_fps;
    if (--s.treatment_seconds[slot] > 0) return;
  }
  SquadPlayer& q = squad_of(p);
  g_match_players.state.returning_player = p->id;
  if (injury_class(q, true) > 1) {
    q.on_sheet = 0;
    q.blocked = 0;
    p->sub_state = sub_code(PlayerDownStep::kRuledOut);
    request_substitution_if_long_injury(*p);
  } else {
    q.on_sheet = 1;
    q.blocked = 0;
    p->sub_state = sub_code(PlayerDownStep::kReady);
  }
}

void ready_to_play(MatchPlayer* p) {
  // The treatment motion loops: its loop frame counts as its end.
  const MotionPlayer* mp = motion_player_of(*p);
  if (mp && !motion_finished(mp) && mp->frame < kTreatmentLoopFrame) return;
  p->job = kKeptJob;
  forget_returning(p);
  enter(p, kActStand, kSubEntry);
}

}  // namespace

bool player_lying_injured(const MatchPlayer* p) {
  return p->action_state == kActPlayerDown && p->sub_state == sub_code(PlayerDownStep::kLyingInjured);
}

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
      // Marked as hurt he lies injured until a stoppage takes him over;
      // else he gets up.
      if (injury_marked(*p)) p->sub_state = sub_code(PlayerDownStep::kLyingInjured);
      else get_up(p);
      break;
    case sub_code(PlayerDownStep::kTreatment):
      treat(p);
      break;
    case sub_code(PlayerDownStep::kRuledOut):
      if (squad_of(p).on_sheet || squad_of(p).blocked) break;
      loop_treatment_motion(p);
      forget_returning(p);
      break;
    case sub_code(PlayerDownStep::kReady):
      // Back in play once his motion is over, whether or not a restart's
      // check has taken him for the return at the touch line meanwhile.
      ready_to_play(p);
      break;
    default:  // held by the injury scenes
      break;
  }
}

#include "match/ai/tactics/team_positions.h"
#include "match/core/action_codes.h"
#include "match/core/match_output.h"
#include "match/setpieces/restart_situations.h"

#include <cmath>

#include "core/fade.h"
#include "match/actions/shared/all_players.h"
#include "match/core/ball.h"
#include "match/core/controlled_players.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pitch.h"
#include "match/setpieces/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/team_sheet.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/restart_places.h"
#include "match/setpieces/throw_in.h"
#include "match/setpieces/corner.h"
#include "match/setpieces/goal_kick.h"
#include "match/setpieces/free_kick.h"
#include "match/setpieces/penalty.h"
#include "match/setpieces/offside_situation.h"
#include "match/setpieces/dropped_ball.h"

namespace {
// RestartKind once the taker plays the ball.
constexpr std::uint8_t kKindTaken = 8;
constexpr std::uint8_t kStepSetUp = 0;
// A receiver nearer than this is passed over for the next one.
constexpr float kShortestPass = 512.0f;
constexpr std::int32_t kLeastPower = 3000;
constexpr std::int32_t kMostPower = 24000;
// On a normal pitch a ball rolls about kRollPerPower units a power unit,
// less kRollLoss; thrown, it carries kThrowPerPower less kThrowLoss.
constexpr float kRollPerPower = 0.307f, kRollLoss = 450.0f;
constexpr float kThrowPerPower = 0.33f, kThrowLoss = 500.0f;
}  // namespace

std::uint8_t nearest_outfield_player(int side, float x, float z, std::uint8_t except) {
  std::uint8_t best = kNoPlayer;
  float best_d = 0.0f;
  const int first = first_id_of_side(side & 1);
  for (int id = first + 1; id < first + kPlayersPerSide; ++id) {
    const MatchPlayer& p = g_match_players.slots[id];
    if (id == except || !player_is_active(&p)) continue;
    const float d = (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z);
    if (except != kNoPlayer && d < kShortestPass * kShortestPass) continue;
    if (best == kNoPlayer || d < best_d) {
      best = static_cast<std::uint8_t>(id);
      best_d = d;
    }
  }
  return best;
}

std::int32_t restart_pass_power(float distance, bool thrown) {
  const float p = thrown ? (distance + kThrowLoss) / kThrowPerPower : (distance + kRollLoss) / kRollPerPower;
  const std::int32_t power = static_cast<std::int32_t>(p);
  return power < kLeastPower ? kLeastPower : (power > kMostPower ? kMostPower : power);
}

bool settle_restart_line_up() {
  // The corner's fade is its step 2; the goal kick's is step 4, after its
  // set-up (0) and its pause (3).
  constexpr std::uint8_t kCornerFade = 2, kGoalKickFade = 4, kGoalKickPause = 3;
  const std::uint8_t situation = get_game_state(1);
  if ((situation == kSituationCorner || situation == kSituationGoalKick) && g_match_flow.restart_kind != kKindTaken) {
    const std::uint8_t step = get_game_state(2);
    if (situation == kSituationCorner && step > kCornerFade) set_game_state(2, kCornerFade);
    if (situation == kSituationGoalKick && step != kStepSetUp && step != kGoalKickPause && step != kGoalKickFade)
      set_game_state(2, kGoalKickFade);
    return true;
  }
  if (situation == kSituationFreeKick && g_match_flow.restart_kind != kKindTaken) {
    // The free kick's checks come after its set-up (0) and its shortage
    // hook (2); from the live step it goes back to them.
    constexpr std::uint8_t kFreeKickChecks = 4, kFreeKickLive = 1;
    if (get_game_state(2) == kFreeKickLive) set_game_state(2, kFreeKickChecks);
    return true;
  }
  // The offside's free kick places everyone itself.
  return situation == kSituationOffside && get_game_state(2) < kOffsideStepHandOver;
}

bool settle_restart_taker() {
  // The step after the model reload of each restart: its taker is picked
  // and everyone placed for it.
  constexpr std::uint8_t kCornerFreeKickTakerStep = 12, kThrowInPenaltyTakerStep = 11;
  if (g_match_flow.restart_kind == kKindTaken) return false;
  switch (get_game_state(1)) {
    case kSituationCorner:
    case kSituationFreeKick: set_game_state(2, kCornerFreeKickTakerStep); return true;
    case kSituationThrowIn:
    case kSituationPenalty: set_game_state(2, kThrowInPenaltyTakerStep); return true;
    default: return false;
  }
}

void run_restart_situation(std::uint8_t situation) {
  switch (situation) {
    case kSituationFreeKick: situation_2_update(); return;
    case kSituationPenalty: situation_24_update(); return;
    case kSituationThrowIn: situation_3_update(); return;
    case kSituationCorner: situation_4_update(); return;
    case kSituationGoalKick: situation_9_update(); return;
    case kSituationOffside: situation_12_update(); return;
    case kSituationRestartKind9: situation_28_update(); return;
    default: return;
  }
}

#include "match/ai/tactics/players_down_job.h"

#include "match/actions/off_ball/injured_states.h"
#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/play_on_watch.h"
#include "match/core/team_data.h"

namespace {

constexpr std::uint8_t kJobBallPlayer = 12;
constexpr std::uint8_t kFirstWatchKind = 1, kLastWatchKind = 3;
// At a throw-in the stand-by starts only once the taker stands this far
// into the half his side attacks.
constexpr float kThrowInDeepX = 6732.5f;

bool watch_with_players_down() {
  const std::uint8_t kind = g_play_on_watch.watch_kind;
  return open_play_flag() != 0 && kind >= kFirstWatchKind && kind <= kLastWatchKind;
}

// At a throw-in: the player is not the taker, and the taker stands deep in
// the half his side attacks.
bool throw_in_allows(const MatchPlayer* p) {
  const std::uint8_t taker = g_match_flow.restart_taker;
  if (taker == p->id) return false;
  const MatchPlayer& t = player_by_id(taker);
  const float s = (t.side & 1) == 0 ? 1.0f : -1.0f;
  return s * t.x > kThrowInDeepX;
}

}  // namespace

void check_players_down_job(MatchPlayer* p) {
  if (squad_player_of(*p).blocked != 0 || !watch_with_players_down()) return;
  if (!stand_off_rules_hold(p)) return;
  if (p->job == kJobPlayersDown || p->job == kJobBallPlayer) return;
  const std::uint8_t situation = get_game_state(1);
  if (situation == kSituationOpenPlay || (situation == kSituationThrowIn && throw_in_allows(p)))
    set_player_job(p, kJobPlayersDown);
}

void job_players_down(MatchPlayer* p) {
  if (open_play_flag() == 0) {
    set_player_job(p, 0);
    return;
  }
  const bool released = stand_off_rules_hold(p);
  check_enter_state_84(p);
  if (!released) {
    set_player_job(p, 0);
    return;
  }
  float x = 0.0f, z = 0.0f;
  compute_defence_target(p, 0, x, z);
  p->target_x = x;
  p->target_z = z;
}

// What the crowd sees of the match, read from the match records once per
// crowd tick. Answers that the match does not keep yet (replays, highlights,
// the pause, substitutions, injuries, the
// ratings of interceptions, the fouls' restart stages) stay at their
// "nothing happening" values.
#include "modes/crowd_view_source.h"

#include <cstring>

#include "match/core/ball.h"
#include "match/core/match_clock.h"
#include "match/core/fouls.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_scores.h"
#include "match/setpieces/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/shootout.h"
#include "match/core/sim_rate.h"
#include "match/scenes/phase_handlers.h"
#include "match/core/team_data.h"
#include "modes/match_sequence.h"
#include "shell/game_main.h"
#include "core/fade.h"
#include "sound/crowd_view.h"

namespace {

// Index into the ball's table of predicted x positions. Entry 30 becomes ball_predicted_x_30, so
// that table must hold at least 31 entries.
constexpr int kPredictionAhead = 30;
// Offsets into a rule event's payload: two single values at 0 and 1, then three four-byte words at
// 4, 8 and 12. The last word ends at byte 16, so a payload must be at least that long.
constexpr int kPayloadKind = 0;
constexpr int kPayloadSubKind = 1;
constexpr int kPayloadA = 4;
constexpr int kPayloadB = 8;
constexpr int kPayloadC = 12;

// Copies the four bytes instead of casting the pointer, which would break the aliasing rules and
// could read a misaligned word. The result is in the host's byte order.
std::uint32_t payload_word(const RuleEventEntry& e, int at) {
  std::uint32_t v = 0;
  std::memcpy(&v, e.payload + at, sizeof v);
  return v;
}

// Assigns only the fields that have a source in the match records. Any other field keeps what the
// view held on entry, so its "nothing happening" value must come from the caller.
void fill_crowd_view(CrowdMatchView& v) {
  v.top_mode = static_cast<std::int32_t>(g_system_mode.level[0].mode);
  v.play_mode = static_cast<std::int32_t>(g_match_settings.play_mode);
  // A simulation rate of 0 is replaced by 60, so the view's fps is not zero.
  v.fps = g_sim_rate.sim_fps ? g_sim_rate.sim_fps : 60;
  v.rate_mode = g_sim_rate.sim_rate_mode;
  v.crowd_levels[0] = g_match_settings.crowd_levels[0];
  v.crowd_levels[1] = g_match_settings.crowd_levels[1];
  v.match_start_sequence = g_match_settings.start_sequence;
  v.stadium_number = g_match_settings.stadium;
  v.scene_mask = g_sequence.scene_mask;
  v.sequence_step = g_sequence.step;
  v.sequence_crowd_phase = sequence_crowd_phase();
  v.sequence_skip_all = static_cast<std::uint8_t>(sequence_skip_all_requested());

  const MatchFrameValues& f = g_match_frame;
  v.s0 = f.stack.level[0];
  v.s1 = f.stack.level[1];
  v.s2 = f.stack.level[2];
  v.now = static_cast<std::int32_t>(f.frame_counter);
  v.period = f.period;
  v.period_parity = f.period_parity;
  v.clock_running = g_match_clock.added_time_running;

  // View event i is history entry i, with no reordering or filtering, so the history must have at
  // least kCrowdViewEvents entries.
  for (int i = 0; i < kCrowdViewEvents; ++i) {
    const RuleEventEntry& e = g_rule_event.history[i];
    CrowdPlayEvent& out = v.events[i];
    out.code = static_cast<std::int32_t>(e.code);
    // The history marks a missing player with kNoSlot, while the view's events use 0 for it.
    out.player = e.player == kNoSlot ? 0 : e.player;
    out.x = e.x;
    out.z = e.z;
    out.frame = static_cast<std::int32_t>(e.frame);
    out.kind = e.payload[kPayloadKind];
    out.sub_kind = e.payload[kPayloadSubKind];
    out.a = payload_word(e, kPayloadA);
    out.b = payload_word(e, kPayloadB);
    out.c = payload_word(e, kPayloadC);
  }
  for (int i = 0; i < kCrowdViewPlayers; ++i) {
    const MatchPlayer& p = player_slot_record(i);
    v.players[i].team = p.team;
    v.players[i].side = p.side;
    v.players[i].role = p.role;
    v.players[i].x = p.x;
    v.players[i].z = p.z;
  }
  v.toucher = g_ball_play.touch_ids[0];
  // Owner 0 means that nobody has the ball and becomes kCrowdNoPlayer, unlike the events above,
  // where a missing player turns into 0.
  v.possessor = g_ball_play.ball_owner == 0 ? kCrowdNoPlayer : g_ball_play.ball_owner;

  v.ball_x = g_ball.m.x;
  v.ball_height = g_ball.m.y;
  v.ball_z = g_ball.m.z;
  v.ball_speed = g_ball.m.speed;
  v.ball_state = g_ball.state;
  v.ball_hold = g_ball.hold_frames != 0;
  v.ball_predicted_x_30 = g_ball.prediction.x[kPredictionAhead];

  v.match_decided = match_decided() ? 1 : 0;
  v.match_winner = match_winner();
  v.score_shown[0] = team_score_shown(0);
  v.score_shown[1] = team_score_shown(1);
  v.restart_taker = g_match_flow.restart_taker;
  v.restart_second = g_match_flow.restart_second;
  // 255 is turned into 0 here; other values pass through unchanged.
  v.scoring_team = g_match_flow.scoring_team == 255 ? 0 : g_match_flow.scoring_team;
  v.throw_in_restart = restart_is_throw_in() ? 1 : 0;
  v.corner_restart = restart_is_corner() ? 1 : 0;
  v.goal_kick_restart = restart_is_goal_kick() ? 1 : 0;
  // The || binds tighter than the ?:, so either kind of kick sets the flag to 1.
  v.free_kick_restart = restart_is_free_kick() || restart_is_direct_kick() ? 1 : 0;
  v.foul_card_kind = g_foul_watch.called.card_level;
  v.shootout_result = g_shootout.kick_result;
  v.shootout_keeper = g_shootout.keeper_id;
  v.shootout_taker = g_shootout.kicker_id;

  v.fade_idle = screen_fade_idle() ? 1 : 0;
  v.fade_in_done = screen_fade_in_done() ? 1 : 0;
}

}  // namespace

void install_crowd_view_source() { set_crowd_view_source(fill_crowd_view); }

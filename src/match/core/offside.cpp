/*
 * Watches passes for offside and turns an offence into an indirect free kick. A pass scans the
 * mates ahead of the passer and stores a bit mask of those beyond the line, the watched side and
 * the line itself. A later touch, or interference found by the update, uses up that mark and may
 * arm the whistle timer; offside_check counts the timer down and fills the restart fields before
 * it switches the situation. This state lives in g_offside_watch, where a timer other than
 * kNoWhistle blocks new marks. Positions are multiplied by a side sign so that both teams attack
 * toward larger values.
 */
#include "match/core/action_steps.h"
#include "match/core/offside.h"

#include <cmath>

#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/out_of_play.h"
#include "match/core/pitch.h"
#include "match/core/pitch_condition.h"
#include "match/core/mode5_queries.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_output.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_setup.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/motion/motion_geometry.h"
#include "match/motion/motion_services.h"

void reset_offside_watch() { g_offside_watch = OffsideWatch{}; }

namespace {
constexpr float kLevelBand = 256.0f;
constexpr float kClearBand = 768.0f;
constexpr float kRestartLimitX = 13337.0f;
constexpr float kDrillRestartLimitX = 12057.0f;
constexpr float kRestartLimitZ = 8601.0f;
constexpr std::uint32_t kInterferenceSq = 0x10000;  // 256 squared
constexpr std::uint32_t kNearOpponentSq = 1024u * 1024u;
constexpr float kForgivenMargin = 100.0f;
constexpr std::int32_t kForgivingBias = 30;
// The replay frame a pass is marked with when the replay ring's current
// frame is 0 (the frame before it in the ring).
constexpr std::uint16_t kReplayWrapFrame = 299;

float sign_of_side(int side) { return (side & 1) ? -1.0f : 1.0f; }

// An id's place within its own team picks the bit, so an id two above the team's first gives 4.
// The masks of both teams look alike, which is why the side has to be kept beside them.
std::uint16_t bit_of(std::uint8_t id) { return static_cast<std::uint16_t>(1u << (id - team_first_id(id))); }

bool going_for_ball(const MatchPlayer& p) {
  const std::uint8_t s = p.action_state;
  return s == 11 || s == 2 || s == 3 || (s == kActRunToBall && p.sub_state != sub_code(RunToBallStep::kMoveUp) &&
          p.sub_state != sub_code(RunToBallStep::kSidestep));
}

float clampf(float v, float limit) { return v < -limit ? -limit : (v > limit ? limit : v); }

// Whether a marked player interferes with play near the ball.
bool interferes(const MatchPlayer& p, int side) {
  const MatchBall& b = g_ball;
  const float bx = b.prediction.x[0], bz = b.prediction.z[0];
  const float g = sign_of_side(side);
  const float line = g_team_positions.lines.offside_x[side ^ 1];
  // When the ball itself is more than 64 past the line, a marked player within 256 of its first
  // predicted point interferes at once, whatever the opponents do.
  if (squared_distance(p.x, p.z, bx, bz) <= kInterferenceSq && g * b.m.x > g * line + kOffsideTolerance) return true;
  // The opponent nearest the ball point, within 256 of it.
  const int first = first_id_of_side(side ^ 1);
  const MatchPlayer* nearest = nullptr;
  std::uint32_t best = 0;
  for (int id = first; id < first + 11; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    const std::uint32_t d = squared_distance(o.x, o.z, bx, bz);
    if (d <= kInterferenceSq && (!nearest || d < best)) {
      nearest = &o;
      best = d;
    }
  }
  if (!nearest) return false;
  const std::uint32_t d = squared_distance(nearest->x, nearest->z, p.x, p.z);
  if (d <= kInterferenceSq) return true;
  // Farther than 256 and up to 1024 from that opponent, the marked player interferes if the
  // opponent is moving more than a quarter turn (0x4000) away from where he faces.
  return d <= kNearOpponentSq && angle_distance(nearest->move_angle, nearest->facing) > 0x4000;
}
}  // namespace

// Keeps the two largest mirrored positions of the other side and builds the line on the second.
// For side 1 with opponents at -13000 and -9000 the mirrored values are 13000 and 9000, so the
// line is 9064 and the result -9064. Two opponents level with each other fill both places. With
// fewer than two active opponents the second stays at the far goal line and the result is the
// halfway line.
float offside_line_x(int side) {
  const float g = sign_of_side(side);
  const int first = first_id_of_side((side & 1) ^ 1);
  float top = -kGoalLineX, second = -kGoalLineX;
  for (int id = first; id < first + 11; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    if (!player_is_active(&o)) continue;
    const float v = g * o.x;
    if (v > top) {
      second = top;
      top = v;
    } else if (v > second) {
      second = v;
    }
  }
  const float line = second + kOffsideTolerance;
  return g * (line > 0.0f ? line : 0.0f);
}

// The result speaks for the given player, but the line, margins and masks are refreshed for his
// whole side, inactive players included. Each call moves the current masks and side into the
// previous slot, so that slot holds the last call's scan, not the last pass's.
bool offside_position_scan(const MatchPlayer* player) {
  OffsideWatch& w = g_offside_watch;
  const int side = player->side & 1;
  const float L = offside_line_x(side);
  const float g = sign_of_side(side);
  w.restart_line_x = L;
  w.previous_scan_side = w.scan_side;
  w.scan_side = static_cast<std::uint8_t>(side);
  for (auto& pair : w.masks) {
    pair[1] = pair[0];
    pair[0] = 0;
  }
  const int first = first_id_of_side(side);
  for (int i = 0; i < 11; ++i) {
    const MatchPlayer& p = g_match_players.slots[first + i];
    // A positive margin means beyond the line for either side: with side 1's line at -9064, a
    // player at -9200 gets 136.
    const float m = (p.x - L) * g;
    w.margins[i] = m;
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << i);
    if (m > 0.0f) w.masks[kOffsideBeyond][0] |= bit;
    // The bands leave gaps: a margin of 136 sets beyond and level ahead, 500 sets beyond alone,
    // and -500 sets nothing.
    if (m > -kLevelBand && m <= 0.0f) w.masks[kOffsideLevelBehind][0] |= bit;
    if (m > 0.0f && m <= kLevelBand) w.masks[kOffsideLevelAhead][0] |= bit;
    if (m <= -kClearBand) w.masks[kOffsideClearlyOnside][0] |= bit;
    if (m > kClearBand) w.masks[kOffsideClearlyOffside][0] |= bit;
  }
  return g * player->x > g * L;
}

void offside_watch_pass(MatchPlayer* passer) {
  OffsideWatch& w = g_offside_watch;
  // A pending whistle keeps its offender and line, so another pass must not clear them.
  if (w.whistle_timer != kNoWhistle) return;
  w.watched_side = kNoWatchedSide;
  w.mask = 0;
  const std::uint8_t situation = g_match_frame.stack.level[1];
  if (situation != 1 && situation != 2) return;
  if (foul_under_watch()) return;
  if (mode5_active() && !mode5_rule_b()) return;
  // The touch history has to name the passer as latest toucher before this runs, or nobody is
  // marked.
  if (g_ball_play.touch_ids[0] != passer->id) return;
  const int side = passer->side & 1;
  const float g = sign_of_side(side);
  const int first = first_id_of_side(side);
  for (int id = first; id < first + 11; ++id) {
    MatchPlayer& mate = g_match_players.slots[id];
    if (id == passer->id || !player_is_active(&mate)) continue;
    if (!(g * mate.x > g * passer->x)) continue;
    if (!offside_position_scan(&mate)) continue;
    w.frames_since_pass = 0;
    w.passer = passer->id;
    w.watched_side = static_cast<std::uint8_t>(side);
    // Later scans overwrite restart_line_x, so the line at the pass is kept apart until the call.
    w.pass_line_x = w.restart_line_x;
    w.mask |= bit_of(mate.id);
    const std::uint16_t now = g_match_players.state.replay_control.current_frame;
    w.pass_replay_frame = now == 0 ? kReplayWrapFrame : static_cast<std::uint16_t>(now - 1);
  }
}

void offside_watch_pass_call(MatchPlayer* passer) { offside_watch_pass(passer); }

int offside_watch_receive(MatchPlayer* player) {
  OffsideWatch& w = g_offside_watch;
  if (w.mask == 0 || w.whistle_timer != kNoWhistle) return 0;
  if (!is_player_id(player->id)) return 0;
  if (g_match_frame.stack.level[1] == kSituationOpenPlay && w.watched_side == (player->side & 1)) {
    // Ending the watch before the mask test lets an unmarked mate's touch close it too; the stale
    // mask then does nothing, as the update checks the side first.
    w.watched_side = kNoWatchedSide;
    if (w.mask & bit_of(player->id)) {
      const std::int32_t fps = g_sim_rate.sim_fps;
      w.offender = player->id;
      // At 60 frames per second this gives 15 to 34 frames of delay.
      w.whistle_timer = match_random_below(fps / 3) + fps / 4;
      w.restart_line_x = w.pass_line_x;
      w.call_ball_state = 255;
      return 1;
    }
    return 0;
  }
  w.watched_side = kNoWatchedSide;
  w.mask = 0;
  return 0;
}

void offside_watch_update() {
  OffsideWatch& w = g_offside_watch;
  w.frames_since_pass += 1;
  if (w.watched_side == kNoWatchedSide || w.mask == 0 || w.whistle_timer != kNoWhistle) return;
  const std::uint16_t state = g_ball.state;
  if (state != 1 && state != 2 && state != 3 && state != 8) return;
  const int side = w.watched_side & 1;
  const int first = first_id_of_side(side);
  for (int id = first; id < first + 11; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (!(w.mask & bit_of(p.id)) || !going_for_ball(p)) continue;
    if (interferes(p, side) && offside_watch_receive(&p)) return;
    // A refused receive still ends the watch, so the remaining marked players must not be tried.
    if (w.watched_side == kNoWatchedSide) return;
  }
}

// Each call takes one frame off the timer, beginning with the call that arms it. It returns 1 when
// the free kick has been set up, else 0.
int offside_check() {
  OffsideWatch& w = g_offside_watch;
  offside_watch_update();
  if (w.whistle_timer == kNoWhistle) return 0;
  w.whistle_timer -= 1;
  // A ball that has gone out cuts the delay short, so the offence is called ahead of the
  // out-of-play restart.
  if (w.whistle_timer > 0 && check_out_of_play() == 0) return 0;
  w.whistle_timer = kNoWhistle;
  if (!is_player_id(w.offender)) return 0;
  MatchPlayer& offender = player_by_id(w.offender);
  if (g_referee_bias.option) {
    const std::int32_t f = referee_bias_draw();
    const bool toward_offender = (offender.team & 1) == 0 ? f > 0 : f < 0;
    const float margin = g_offside_watch.margins[w.offender - team_first_id(w.offender)];
    // A draw beyond 30 in the offender's favour lets a narrow offence go: for an even team a draw
    // of 45 forgives a margin of 80 but not 120. The timer is already cleared, so the matter ends
    // there.
    if ((f > kForgivingBias || f < -kForgivingBias) && toward_offender && margin < kForgivenMargin) return 0;
  }
  const bool drill = mode5_active();
  float x = w.restart_line_x;
  if (drill && sign_of_side(offender.side) * x < 0.0f) x = 0.0f;
  MatchFlowValues& r = g_match_flow;
  r.restart_x = clampf(x, drill ? kDrillRestartLimitX : kRestartLimitX);
  r.restart_y = offender.y;
  r.restart_z = clampf(offender.z, kRestartLimitZ);
  r.restart_taker = offender.id;
  r.restart_second = opponent_first_id(offender.id);
  save_ball_position_marks();
  const std::uint32_t fps = g_sim_rate.sim_fps;
  g_match_frame.frame_counter = drill ? 2 * fps : fps / 4;
  r.indirect_free_kick = 1;
  match_output().referee_cue(kCallWhistle);
  // The situation changes last, once the spot, taker and frame counter are in place.
  set_game_state(1, kSituationOffside);
  return 1;
}

// Ends the watch and any pending whistle but keeps the margins, masks and lines, unlike
// reset_offside_watch, which clears the whole record.
void offside_watch_reset() {
  g_offside_watch.watched_side = kNoWatchedSide;
  g_offside_watch.mask = 0;
  g_offside_watch.whistle_timer = kNoWhistle;
}

bool offside_watch_running() { return g_offside_watch.whistle_timer != kNoWhistle; }

int offside_watch_flag(const MatchPlayer* player, int kind, int previous) {
  const OffsideWatch& w = g_offside_watch;
  if (kind < 0 || kind > 4 || !is_player_id(player->id)) return 0;
  const int which = previous ? 1 : 0;
  const std::uint8_t scanned = previous ? w.previous_scan_side : w.scan_side;
  // The bits do not tell the teams apart, so a scan made for the other side must answer 0.
  if (scanned != (player->side & 1)) return 0;
  return (w.masks[kind][which] & bit_of(player->id)) ? 1 : 0;
}

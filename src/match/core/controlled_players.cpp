/*
 * Chooses which player each controller row drives, and keeps the active pair of each side and the
 * control kinds in step with that choice. update_controlled_players turns match events into an
 * immediate change, a restart assignment or a request stored in the row. auto_switch_players,
 * stepped once per frame, adds requests from the switch button and then serves every second row,
 * either by a request or by following the ball. rebind_controllers rebuilds everything from the
 * rows. g_controller_slots and g_switch_state carry the state between calls; next_row links form a
 * ring per team, so they must be rebuilt when rows change.
 */
#include "match/core/action_steps.h"
#include "match/core/controlled_players.h"

#include <cmath>

#include "match/core/match_shorthands.h"
#include "match/core/action_codes.h"
#include "match/core/controller_rows.h"
#include "graphics/characters/character_model.h"
#include "match/actions/shared/player_services.h"
#include "match/actions/shared/squared_distance.h"
#include "match/ai/tactics/team_positions.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/pitch.h"
#include "match/core/mode5_queries.h"
#include "match/core/fouls.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/neighbour_calls.h"
#include "match/core/pad_remap.h"
#include "match/setpieces/restarts.h"
#include "match/core/sim_rate.h"
#include "match/motion/match_pad_records.h"
#include "match/motion/motion_player.h"
#include "match/setpieces/set_piece_points.h"


void reset_controller_switch_state() { g_switch_state = ControllerSwitchState{}; }

namespace {
constexpr std::uint8_t kNoRow = 255;
constexpr std::uint8_t kRequestNearest = 1;
constexpr std::uint8_t kRequestRerank = 2;
// Nonzero on purpose: it matches neither request and also keeps the automatic follow, which needs
// 0, from running that turn.
constexpr std::uint8_t kRequestSuppressed = 255;
constexpr std::uint8_t kAssistRowMode = 9;
constexpr std::uint8_t kMaxSwitchCount = 10;
constexpr std::uint32_t kSwitchCountPeriod = 30;
constexpr float kForcedX = 13593.0f, kForcedZ = 8857.0f;
constexpr std::uint32_t kNearFreeBallSq = 512u * 512u;
constexpr std::uint32_t kNearAimSq = 0x90000;  // 768 squared
constexpr float kRerankLead = 1024.0f;
constexpr std::int32_t kOpponentReachFrames = 20;
constexpr std::uint64_t kBehindBallCost = 3840ull * 3840ull;
constexpr std::uint32_t kPairCloseSq = 1024u * 1024u;
// Distances to the ball point this close let the second choice win even
// when only the first is on screen.
constexpr double kSecondChoiceGap = 640.0;

ControllerSlot& row_at(int r) { return g_controller_slots.rows[r]; }
// An index below kAssistController is a live pad, the index itself is an assist row, and anything
// above marks the row as unused.
bool row_used(const ControllerSlot& r) { return r.controller_index <= kAssistController; }
bool row_live(const ControllerSlot& r) { return r.controller_index < kAssistController; }
using match_shorthands::fps;
std::uint8_t situation() { return g_match_frame.stack.level[1]; }

// Maps both teams to 0 to 10: id 1 gives 0 and 11 gives 10, while 12 gives 0 and 22 gives 10. The
// id must be a valid player id, since 0 would give -1.
int team_index_of(std::uint8_t id) { return id - (id >= 12 ? 12 : 1); }

// Returns the lowest matching row, or kNoRow for an invalid id or an undriven player. With
// live_only set, assist rows are left out.
std::uint8_t row_driving(const MatchPlayer* p, bool live_only) {
  if (!is_player_id(p->id)) return kNoRow;
  for (int r = 0; r < kControllerRows; ++r) {
    const ControllerSlot& row = row_at(r);
    if ((live_only ? row_live(row) : row_used(row)) && row.driven_player_id == p->id) return static_cast<std::uint8_t>(r);
  }
  return kNoRow;
}

bool on_pitch(const MatchPlayer& p, float half_x, float half_z) {
  return std::fabs(p.x) <= half_x && std::fabs(p.z) <= half_z;
}

// The former active player becomes the second. With active 5 and second 7, choosing 7 gives active
// 7 and second 5; choosing 9 gives active 9 and second 5.
void make_active(MatchPlayer* p) {
  ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  if (pair.active == p->id) return;
  if (pair.second == p->id) pair.second = pair.active;
  else pair.second = pair.active;
  pair.active = p->id;
}

// Does not release the player from any other row, so a caller that picks freely has to check
// driven_by_other_row first.
void drive(int r, MatchPlayer* p) {
  row_at(r).driven_player_id = p->id;
  row_at(r).squad_slot = p->squad_slot;
  make_active(p);
}

// Returned by reference, so callers read and set the delay in place. While it is nonzero the
// player is passed over by both switch searches; auto_switch_players counts it down.
std::uint8_t& position_delay(const MatchPlayer& p) { return g_switch_state.position_delay[p.team & 1][team_index_of(p.id) % 11]; }

// The ball point 8 frames ahead and the player's position 8 frames ahead.
void predicted_ball(int frame, float& x, float& z) {
  // Only the upper end is clamped, so callers must not pass a negative frame.
  if (frame >= kPredictionFrames) frame = kPredictionFrames - 1;
  x = g_ball.prediction.x[frame];
  z = g_ball.prediction.z[frame];
}

std::uint32_t ahead_dist_sq(const MatchPlayer& p, int frames, float x, float z) {
  return squared_distance(p.x + p.vx * static_cast<float>(frames), p.z + p.vz * static_cast<float>(frames), x, z);
}

// The aim point of a row's switching by the ball state; false: no switch.
bool aim_point(const ControllerSlot& row, float& x, float& z) {
  const MatchBall& b = g_ball;
  const BallPlayState& play = g_ball_play;
  const bool aim_set = g_set_piece_points.has_aim();
  // A suppressed row does not count as having a request, although its value is nonzero.
  const bool pending = row.switch_request != 0 && row.switch_request != kRequestSuppressed;
  const std::uint8_t newest = play.touch_ids[0];
  const bool other_touched = is_player_id(newest) && (player_by_id(newest).team & 1) != (row.team_index & 1);
  auto focus_or_ahead = [&](bool toward_goal) {
    if (play.focus_point_x != kNoPoint) {
      x = static_cast<float>(play.focus_point_x);
      z = static_cast<float>(play.focus_point_z);
    } else {
      predicted_ball(20, x, z);
      if (toward_goal) {
        // toward the driven team's own goal
        const std::uint8_t driven = row.driven_player_id;
        const int side = is_player_id(driven) ? (player_by_id(driven).side & 1) : 0;
        // Side 0 attacks towards +x, so its own goal lies towards -x and the point moves back by
        // 256 for it, forward for side 1.
        x += side == 0 ? -256.0f : 256.0f;
      }
    }
  };
  switch (b.state) {
    case 1:
      if (b.arrival_frames < 2) {
        x = b.m.x;
        z = b.m.z;
      } else {
        std::int32_t px = 0, pz = 0;
        ball_state1_point(px, pz);
        x = static_cast<float>(px);
        z = static_cast<float>(pz);
      }
      return true;
    case 2: case 8: case 10:
      // In these ball states a free switch needs the other team to have touched last and no set
      // piece aim. A pending request gets an aim point regardless.
      if ((!aim_set && other_touched) || pending) {
        focus_or_ahead(other_touched);
        return true;
      }
      return false;
    case 3:
      if (!aim_set || pending) {
        predicted_ball(20, x, z);
        return true;
      }
      return false;
    default:
      if (play.focus_point_x != kNoPoint) {
        x = static_cast<float>(play.focus_point_x);
        z = static_cast<float>(play.focus_point_z);
      } else {
        predicted_ball(0, x, z);
      }
      return true;
  }
}

bool driven_by_other_row(const MatchPlayer& p, int r) {
  const std::uint8_t d = row_driving(&p, false);
  return d != kNoRow && d != r;
}

// Request 1: the team's player nearest the aim point 8 frames ahead.
void switch_to_nearest(int r, float ax, float az) {
  ControllerSlot& row = row_at(r);
  const std::int32_t ahead = scaled_frames(8);
  MatchPlayer* best = nullptr;
  std::uint32_t best_d = 0;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if ((p.team & 1) != (row.team_index & 1)) continue;
    // A goalkeeper counts only while he is in the half his side attacks: a side 0 keeper at x =
    // -5000 is passed over, one at x = 200 is not.
    if (p.role == 0 && static_cast<float>((p.side & 1) ? -1 : 1) * p.x <= 0.0f) continue;
    if (!motion_player_of(p) || !motion_player_of(p)->active || driven_by_other_row(p, r)) continue;
    if (p.action_state == kActParked || p.action_state == kActWall || p.action_state == kActBallHuntJoined || !player_can_act(&p)) continue;
    if (position_delay(p) != 0 || !on_pitch(p, kGoalLineX, kTouchLineZ)) continue;
    const std::uint32_t d = ahead_dist_sq(p, ahead, ax, az);
    if (!best || d < best_d) {
      best = &p;
      best_d = d;
    }
  }
  if (best && !(mode5_active() && best->action_state == kActParked)) {
    drive(r, best);
    // A quarter of a second, 15 frames at 60 per second. auto_switch_players ignores the switch
    // button until it has run out.
    row.hold_counter = static_cast<std::uint8_t>(fps() / 4);
  }
  // Set even when nobody was found, so a failed search is not repeated on the row's next turn.
  row.cooldown = static_cast<std::uint8_t>(scaled_frames(20));
}

// The point a candidate of a re-ranking is measured to.
void rerank_target(const MatchPlayer& c, const ControllerSlot& row, float& x, float& z) {
  const BallPlayState& play = g_ball_play;
  const float g = (c.side & 1) ? -1.0f : 1.0f;
  // With the ball held against this team, candidates are measured to a point 1024 beyond the ball
  // in the direction they attack, not to the ball itself.
  if (play.ball_controller != 0 && play.out_of_possession[row.team_index & 1]) {
    x = g_ball.m.x + g * kRerankLead;
    z = g_ball.m.z;
    return;
  }
  const int first = first_id_of_side((c.side & 1) ^ 1);
  for (int id = first; id < first + 11; ++id) {
    const MatchPlayer& o = g_match_players.slots[id];
    // Takes the first opponent in id order who can reach the ball within 20 frames, not the
    // quickest one, and aims at where he will be by then.
    if (!player_is_active(&o) || frames_to_reach_ball(&o) > kOpponentReachFrames) continue;
    const float f = static_cast<float>(frames_to_reach_ball(&o));
    x = o.x + o.vx * f;
    z = o.z + o.vz * f;
    return;
  }
  // Without such an opponent the target is the ball at the time this candidate would reach it. The
  // lower clamp is needed because predicted_ball guards only the upper end.
  std::int32_t at = frames_to_reach_ball(&c);
  if (at < 0) at = 0;
  predicted_ball(at, x, z);
}

// Request 2: a full re-ranking of the team toward the ball.
void rerank(int r) {
  ControllerSlot& row = row_at(r);
  BallPlayState& play = g_ball_play;
  if (!is_player_id(row.driven_player_id)) return;
  MatchPlayer& driven = player_by_id(row.driven_player_id);
  if (driven.control_kind == kControlComputerTeam) return;
  // A driven player who controls the ball without owning it gives up control before the ranking,
  // unless the keeper flag is set.
  if (play.ball_controller == driven.id && play.ball_owner != driven.id && !play.keeper_ball_flag &&
      row_driving(&driven, false) == r) {
    play.ball_controller = 0;
    play.camera_cue_frames = scaled_frames(6);
    note_neighbour_call("set_challenge_camera_value");
  }
  const std::uint8_t s = situation();
  const bool open_play = s == kSituationOpenPlay;
  // A goalkeeper may be chosen only from a row with assist set, in open play and with both buttons
  // held; the comparison with the full mask rejects either one alone. The loop adds that his own
  // side must not have touched the ball last.
  const bool keeper_ok = row.assist && open_play &&
                         (controller_pad_bits(row.controller_index) & (kHoldBit | kSwitchButton)) ==
                             (kHoldBit | kSwitchButton);
  MatchPlayer* best[2] = {nullptr, nullptr};
  std::uint64_t cost[2] = {0, 0};
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if ((p.team & 1) != (row.team_index & 1)) continue;
    if (p.role == 0) {
      const std::uint8_t newest = play.touch_ids[0];
      if (!keeper_ok || (is_player_id(newest) && side_of_id(newest) == (p.side & 1))) continue;
    }
    if (p.action_state == kActWall && !open_play) continue;
    if (!player_can_act(&p) || position_delay(p) != 0) continue;
    // A teammate driven by another row is not taken over. He is given a delay and that row is
    // noted as his target, so he also stays out of later rankings until the delay ends.
    if (driven_by_other_row(p, r)) {
      position_delay(p) = static_cast<std::uint8_t>(frames_for_sim_rate(28));
      g_switch_state.target_row[p.team & 1][team_index_of(p.id) % 11] = row_driving(&p, false);
      continue;
    }
    if (restart_role_of_player(&p) == 2 || !on_pitch(p, kGoalLineX, kTouchLineZ)) continue;
    float tx, tz;
    rerank_target(p, row, tx, tz);
    std::uint64_t c = squared_distance(p.x, p.z, tx, tz);
    const float g = (p.side & 1) ? -1.0f : 1.0f;
    // At a free kick, candidates level with the ball or behind it are pushed down the ranking. One
    // 1000 away costs 1000000 + 14745600, as much as a player nearly 3970 away on the other side.
    if (s == kSituationFreeKick && g * p.x <= g * g_ball.m.x) c += kBehindBallCost;
    // Keeps the two cheapest in one pass by moving the old best down to second. The strict
    // comparison leaves the lower id in front on a tie.
    if (!best[0] || c < cost[0]) {
      best[1] = best[0];
      cost[1] = cost[0];
      best[0] = &p;
      cost[0] = c;
    } else if (!best[1] || c < cost[1]) {
      best[1] = &p;
      cost[1] = c;
    }
  }
  MatchPlayer* winner = best[0];
  if (open_play && best[0] && best[1]) {
    const std::uint8_t newest = play.touch_ids[0];
    const float gl = (is_player_id(newest) && side_of_id(newest) == 1) ? -1.0f : 1.0f;
    const float bx = g_ball.prediction.x[0], bz = g_ball.prediction.z[0];
    const std::uint32_t d1 = squared_distance(best[0]->x, best[0]->z, bx, bz);
    const std::uint32_t d2 = squared_distance(best[1]->x, best[1]->z, bx, bz);
    // Squared distances, so the factor 4 means more than twice as far: 900 against 400 gives
    // 810000 > 640000 and the first choice counts as poor.
    const bool first_poor = !(gl * best[0]->x > gl * bx) || static_cast<std::uint64_t>(d1) > 4ull * d2;
    const bool second_ahead = gl * best[1]->x > gl * bx;
    const bool close_pair = squared_distance(best[0]->x, best[0]->z, best[1]->x, best[1]->z) <= kPairCloseSq;
    const bool view_allows = !figure_on_screen(best[0]) || figure_on_screen(best[1]);
    const bool near_equal = std::fabs(std::sqrt(static_cast<double>(d1)) - std::sqrt(static_cast<double>(d2))) <= kSecondChoiceGap;
    // All four conditions must hold before the second choice wins, and only in open play. Ahead is
    // measured in the attack direction of the side that touched last, with +x as the default.
    if (first_poor && (view_allows || near_equal) && close_pair && second_ahead) winner = best[1];
  }
  if (winner) {
    if (open_play) {
      // A planned kick is turned back into a plain run to the ball only while it is still in its
      // run-up step; a later step is left to finish.
      if ((winner->action_state == kActFirstTimeKick || winner->action_state == kActJumpClear || winner->action_state == kActVolleyClear) &&
          winner->sub_state == sub_code(FirstTimeKickStep::kRunToBall)) {
        winner->action_state = kActRunToBall;
        winner->sub_state = kSubEntry;
      }
    } else if (winner != &driven) {
      const std::uint8_t fs = driven.action_state;
      // The player being left walks back to his target, unless he has a part in the restart or is
      // in one of the listed states, which must not be interrupted here.
      if (restart_role_of_player(&driven) != 2 && fs != 44 && fs != 45 && fs != 47 && fs != 48 && fs != 70 &&
          fs != 76) {
        driven.action_state = kActMoveToTarget;
        driven.sub_state = kSubEntry;
      }
      if (winner->action_state != kActWall) {
        const float f = static_cast<float>(scaled_frames(20));
        winner->action_state = kActRunWithBall;
        winner->sub_state = sub_code(RunWithBallStep::kPadWalk);
        // The walk target starts from where his present velocity would take him in 20 scaled
        // frames, so it agrees with the way he is already moving.
        winner->target_x = winner->x + winner->vx * f;
        winner->target_z = winner->z + winner->vz * f;
      }
    }
    drive(r, winner);
  }
  // Also set when no winner was found, which spaces out repeated rankings.
  row.cooldown = static_cast<std::uint8_t>(frames_for_sim_rate(40));
}

// The driven player of an assisted row keeps the cursor while he is busy
// with the ball.
bool keeps_cursor(const MatchPlayer& p, std::uint8_t mode, float ax, float az) {
  const std::uint8_t s = p.action_state;
  if ((s == kActRunWithBall && p.sub_state == sub_code(RunWithBallStep::kLandingRun)) || s == 11 || s == 27 || s == 130 || s == 157) return true;
  // These states hold the cursor only in modes 4 and up, and only within 512 of the aim point; the
  // states above hold it at any distance.
  const bool near_state = s == 3 || s == 4 || s == 5 || s == 8 || s == 9 || s == 15;
  return near_state && mode >= 4 && squared_distance(p.x, p.z, ax, az) <= kNearFreeBallSq;
}

// No request, assisted modes: follow the ball in open play.
void assisted_follow(int r, float ax, float az) {
  ControllerSlot& row = row_at(r);
  const BallPlayState& play = g_ball_play;
  if (!is_player_id(row.driven_player_id)) return;
  MatchPlayer& driven = player_by_id(row.driven_player_id);
  const int team = row.team_index & 1;
  // A teammate in control of the ball is followed at once, without ranking and without setting a
  // hold or cooldown. If another row drives him, this row stays where it is.
  if (is_player_id(play.ball_controller) && (player_by_id(play.ball_controller).team & 1) == team) {
    MatchPlayer& c = player_by_id(play.ball_controller);
    if (!driven_by_other_row(c, r)) drive(r, &c);
    return;
  }
  if (keeps_cursor(driven, row.mode, ax, az)) return;
  const std::uint8_t newest = play.touch_ids[0];
  const bool other_last = is_player_id(newest) && (player_by_id(newest).team & 1) != team;
  const bool own_last = is_player_id(newest) && !other_last;
  MatchPlayer* best = nullptr;
  std::uint64_t best_cost = 0;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if ((p.team & 1) != team || driven_by_other_row(p, r) || !motion_player_of(p) || !motion_player_of(p)->active)
      continue;
    const float g = (p.side & 1) ? -1.0f : 1.0f;
    // The driven player starts at his plain squared distance while teammates pay a surcharge,
    // which stops the cursor flickering between near equals. With 1536 squared, a teammate
    // standing on the aim point costs 2359296 and loses to a driven player 1000 away, but one 1000
    // away beats a driven player 2000 away, 3359296 to 4000000.
    std::uint64_t cost = squared_distance(p.x, p.z, ax, az);
    if (&p == &driven) {
      if (!player_can_act(&p)) cost *= 2;
      // The tolerance grows with the mode: in mode 4 the driven player may be 384 beyond the aim
      // point before the surcharge, on an assist row in mode 9 it is 704.
      if (other_last && play.ball_controller != 0 && g * (p.x - ax) > 64.0f * row.mode + 128.0f)
        cost += 3072ull * 3072ull;
    } else {
      if (p.action_state == kActContactReaction) continue;
      if (p.role == 0 && g * p.x < 0.0f) continue;
      if (p.action_state == kActEscortRun) cost += 1024ull * 1024ull;
      else if (g_ball.state == kBallSetPieceKick) cost += 2560ull * 2560ull;
      else cost += 1536ull * 1536ull;
      if (other_last) {
        if (!figure_on_screen(&p)) continue;
        // The first 1024 of sideways distance are free and only the excess is squared: 1524 across
        // adds 500 squared, or 250000.
        const float across = std::fabs(p.z - az) - 1024.0f;
        if (across > 0.0f) cost += static_cast<std::uint64_t>(across * across);
        // Against an opponent's ball, a teammate on the far side of the aim point pays heavily, so
        // players between it and their own goal are preferred.
        if (g * (p.x - ax) > 0.0f) cost += 4608ull * 4608ull;
      } else if (own_last) {
        if (g * p.x < 0.0f) cost += 3072ull * 3072ull;
        if (play.ball_controller != 0) cost += 3072ull * 3072ull;
      }
    }
    if (!best || cost < best_cost) {
      best = &p;
      best_cost = cost;
    }
  }
  if (best && best != &driven) {
    drive(r, best);
    row.hold_counter = static_cast<std::uint8_t>(fps() / 4);
  }
  row.cooldown = static_cast<std::uint8_t>(scaled_frames(4));
}

// True for the two restart players in these situations. auto_switch_players then drops the row's
// request, so the cursor cannot leave them.
bool taker_kept(const MatchPlayer& p) {
  const std::uint8_t s = situation();
  if (s != 2 && s != 3 && s != 4 && s != 9 && s != kSituationRestartKind9) return false;
  return p.id == g_match_flow.restart_taker || p.id == g_match_flow.restart_second;
}

// A true result forces a new ranking even during a cooldown. Players receiving a pass or running
// to the ball may cross the side limit without losing the cursor.
bool outside_for_switch(const MatchPlayer& p) {
  if (std::fabs(p.x) > kForcedX) return true;
  if (std::fabs(p.z) > kForcedZ && p.action_state != kActReceivePass && p.action_state != kActRunToBall) return true;
  return p.action_state == kActEaseOff && std::fabs(p.x) > kGoalLineX;
}

// Makes auto_switch_players ignore the button while the player is engaged and any one of the tests
// below holds. Engagement alone is not enough to refuse.
bool switch_refused(const MatchPlayer& p) {
  if (!player_engaged_for_switch(&p)) return false;
  const BallPlayState& play = g_ball_play;
  float bx, bz;
  predicted_ball(0, bx, bz);
  if (play.out_of_possession[p.team & 1] && squared_distance(p.x, p.z, bx, bz) <= kNearFreeBallSq) return true;
  const std::int32_t reach = frames_to_reach_ball(&p);
  if (play.ball_controller == p.id && reach <= scaled_frames(24)) return true;
  if (g_team_positions.pressing_pair[p.side & 1][0] == p.id && reach <= frames_for_sim_rate(64)) return true;
  const std::uint8_t o = active_player_of_side((p.side & 1) ^ 1);
  // The opponents' active player would arrive later, so a driven player who is 30 scaled frames or
  // less from the ball keeps the duel.
  if (is_player_id(o) && frames_to_reach_ball(&player_by_id(o)) > reach && reach <= scaled_frames(30)) return true;
  return false;
}

// The restart assignment of kinds 3, 6 and 7.
void assign_for_restart(MatchPlayer* p, int kind) {
  float rx = p->x, rz = p->z;
  // Id 0 stands for no particular player, and the restart is then ranked around the ball.
  if (p->id == 0) {
    rx = g_ball.m.x;
    rz = g_ball.m.z;
  }
  const std::uint8_t s = situation();
  for (int team = 0; team < 2; ++team) {
    if (g_switch_state.next_row[team] == kNoRow) continue;
    struct Candidate {
      MatchPlayer* p;
      std::uint64_t cost;
    } list[11];
    int n = 0;
    // Goalkeepers join the list for kind 7, in a shootout, or when the player passed in is himself
    // id 1 or 12.
    const bool with_keeper = kind == 7 || s == kSituationShootout || p->id == 1 || p->id == 12;
    for (int id = 1; id <= 22; ++id) {
      MatchPlayer& c = g_match_players.slots[id];
      if ((c.team & 1) != team || n >= 11) continue;
      if (c.role == 0 && !with_keeper) continue;
      // The player the restart is assigned for counts where he stands: a
      // throw-in taker stands beyond the touch line.
      if ((c.id != p->id && !on_pitch(c, kGoalLineX, kTouchLineZ)) || c.action_state == kActParked ||
          c.action_state == kActPlayerDown)
        continue;
      // Players held by a mode 0 row are left out, so the rows being filled cannot take them as
      // well.
      const std::uint8_t fixed = row_driving(&c, false);
      if (fixed != kNoRow && row_at(fixed).mode == 0) continue;
      if (s == kSituationShootout && (c.id == g_match_flow.restart_taker || c.id == g_match_flow.restart_second)) continue;
      std::uint64_t cost;
      // Costs of 16 and 0 stand in for a squared distance and put these players at or near the
      // front wherever they are.
      if (c.action_state == kActRunWithBall) cost = 16;
      else if (g_ball_play.ball_controller == c.id) cost = 0;
      else cost = squared_distance(c.x, c.z, rx, rz);
      if (s == kSituationFreeKick && c.action_state == kActWall && c.id != g_match_flow.restart_taker) cost += 4096ull * 4096ull;
      list[n++] = Candidate{&c, cost};
    }
    // Insertion sort on at most eleven entries. The strict comparison keeps equal costs in id
    // order.
    for (int i = 1; i < n; ++i)
      for (int j = i; j > 0 && list[j].cost < list[j - 1].cost; --j) std::swap(list[j], list[j - 1]);
    int r = g_switch_state.next_row[team];
    // Walks the team's ring from its next_row, giving the cheapest player to the first row and the
    // following ones to the rows after it. With rows 0 and 3 and next_row at 3, row 3 gets the
    // first player and row 0 the second. The break on returning to the start stops the walk from
    // overwriting its own assignments.
    for (int i = 0; i < n && i < 8 && r != kNoRow; ++i) {
      if (row_at(r).mode == 0 && row_live(row_at(r))) {
        bind_controller_slot(r);
      } else {
        row_at(r).driven_player_id = list[i].p->id;
      }
      const std::uint8_t next = row_at(r).next_row;
      if (next == g_switch_state.next_row[team]) break;
      r = next;
    }
  }
  // Both sides' active pairs are replaced from fresh pressing pairs, whatever the rows now drive.
  for (int side = 0; side < 2; ++side) {
    set_pressing_pair_to_point(side, rx, rz);
    g_active_player_pair[side].active = g_team_positions.pressing_pair[side][0];
    g_active_player_pair[side].second = g_team_positions.pressing_pair[side][1];
  }
}
}  // namespace

bool is_pad_controlled(const MatchPlayer* p) { return row_driving(p, false) != kNoRow; }
bool figure_on_screen(const MatchPlayer* p) {
  const CharacterModel* model = charmodel_of(p->motion_slot);
  // A player without a model counts as on screen, so view tests do not exclude him.
  return !model || !model->culled;
}
bool is_pad_controlled_live(const MatchPlayer* p) { return row_driving(p, true) != kNoRow; }
std::uint8_t find_controller_of_player(const MatchPlayer* p) { return row_driving(p, true); }

bool is_active_or_controlled(const MatchPlayer* p) {
  return (is_player_id(p->id) && g_active_player_pair[p->side & 1].active == p->id) || is_pad_controlled(p);
}

std::uint8_t find_row_or_next(const MatchPlayer* p) {
  const std::uint8_t r = row_driving(p, false);
  return r != kNoRow ? r : g_switch_state.next_row[p->team & 1];
}

// False for an undriven player too, so it does not mean that row n drives him.
bool player_row_differs(const MatchPlayer* p, std::uint8_t n) {
  const std::uint8_t r = row_driving(p, false);
  return r != kNoRow && r != n;
}

// Ball control is tested first, so even a player fixed to a row reports 1 while he has the ball.
// Otherwise 2 means a mode 0 row, 1 another row or the active player of a computer team, and 0
// nobody.
int player_control_level(const MatchPlayer* p) {
  if (is_player_id(p->id) && g_ball_play.ball_controller == p->id) return 1;
  if (p->control_kind == kControlComputerTeam && g_active_player_pair[p->side & 1].active == p->id) return 1;
  if (p->control_kind == kControlComputerMate) return 0;
  const std::uint8_t r = row_driving(p, false);
  if (r == kNoRow) return 0;
  return row_at(r).mode != 0 ? 1 : 2;
}

bool row_mode_is_1(const MatchPlayer* p) {
  const std::uint8_t r = row_driving(p, true);
  return r != kNoRow && row_at(r).mode == 1;
}

bool controller_row_flag_clear(const MatchPlayer* p) {
  const std::uint8_t r = row_driving(p, true);
  return r != kNoRow && row_at(r).mode == 0;
}

// Once this side has touched last, a different controller permits the switch straight away. With a
// set piece kick in flight, an active player other than p or a second player receiving the pass
// permits it. The last case needs a loose ball and an active player who is driven himself.
bool control_switch_allowed(const MatchPlayer* p) {
  if (!is_pad_controlled(p)) return false;
  const BallPlayState& play = g_ball_play;
  const ActivePlayerPair& pair = g_active_player_pair[p->side & 1];
  const std::uint8_t newest = play.touch_ids[0];
  if (is_player_id(newest) && side_of_id(newest) == (p->side & 1)) {
    if (play.ball_controller != 0 && play.ball_controller != p->id) return true;
    if (p->action_state != kActReceivePass && g_ball.state == kBallSetPieceKick) {
      if (pair.active != p->id) return true;
      if (is_player_id(pair.second) && player_by_id(pair.second).action_state == kActReceivePass) return true;
    }
  }
  if (play.ball_controller == 0 && is_player_id(pair.active) && pair.active != p->id)
    return is_pad_controlled(&player_by_id(pair.active));
  return false;
}

int count_team_rows(int team, int with_assist) {
  // With the assist rows excluded the limit drops by one, leaving the live pads.
  const std::uint8_t limit = with_assist ? kAssistController : kAssistController - 1;
  int n = 0;
  for (int r = 0; r < kControllerRows; ++r) {
    const ControllerSlot& row = row_at(r);
    if (row.controller_index > limit || !is_player_id(row.driven_player_id)) continue;
    if ((player_by_id(row.driven_player_id).team & 1) == (team & 1)) ++n;
  }
  return n;
}

// Returns 2 for a player tied to the restart and 1 for everyone else, an invalid id included. Both
// rankings of a set piece rely on it: rerank neither picks a player with 2 nor sends him away.
int restart_role_of_player(const MatchPlayer* p) {
  const MatchFlowValues& r = g_match_flow;
  if (!is_player_id(p->id)) return 1;
  if (p->id == r.restart_taker) return 2;
  const std::uint8_t s = situation();
  const std::uint8_t newest = g_ball_play.touch_ids[0];
  if (s == kSituationFreeKick && p->action_state == kActWall && is_player_id(newest) && side_of_id(newest) == (p->side & 1))
    return 2;
  if (s == kSituationCorner && p->action_state == kActPostGuard && p->sub_state == sub_code(PostGuardStep::kWalkIn))
    return 2;
  if (s == kSituationRestartKind9 && p->id == r.restart_second) return 2;
  return 1;
}

// Needs an active motion player as well as a state outside the list, so it may be called for an
// empty slot without a separate check.
bool player_can_act(const MatchPlayer* p) {
  if (!motion_player_of(*p) || !motion_player_of(*p)->active) return false;
  const std::uint8_t s = p->action_state;
  return s != 17 && s != 20 && s != 70 && s != 82 && s != 255;
}

bool player_engaged_for_switch(const MatchPlayer* p) {
  if (is_player_id(p->id) && g_ball_play.ball_controller == p->id) return true;
  const std::uint8_t s = p->action_state;
  const std::uint16_t sub = p->sub_state;
  if (s == 1) return sub == 16 || sub == 18 || sub == 19;
  if (s == 2 || s == 4 || s == 5 || s == 6 || s == 8 || s == 10 || s == 11 || s == 14 || s == 64 || s == 65) return true;
  if (s == 3) return sub == 2 || sub == 3;
  // State 27 counts only within 1024 of the ball, and only when the ball travels within 48 of his
  // wanted angle or of his attack direction, which is 0 for side 0 and half a turn for side 1.
  if (s == 27) {
    float bx, bz;
    predicted_ball(0, bx, bz);
    if (squared_distance(p->x, p->z, bx, bz) > 1024u * 1024u) return false;
    const std::uint16_t bd = g_ball.m.direction;
    const std::uint16_t goal = (p->side & 1) ? kHalfTurn : 0;
    return angle_gap(bd, p->wanted_angle) <= 48 || angle_gap(bd, goal) <= 48;
  }
  return false;
}

void refresh_control_kinds() {
  bool live[2] = {false, false};
  bool fixed[2] = {false, false};
  // Everybody starts as a computer player, so a player whose row was taken away does not keep his
  // old kind.
  for (int id = 1; id <= 22; ++id) g_match_players.slots[id].control_kind = kControlComputerTeam;
  for (int r = 0; r < kControllerRows; ++r) {
    const ControllerSlot& row = row_at(r);
    if (!is_player_id(row.driven_player_id)) continue;
    MatchPlayer& p = player_by_id(row.driven_player_id);
    if (row_live(row)) {
      p.control_kind = kControlPad;
      live[p.team & 1] = true;
      if (row.mode == 0) fixed[p.team & 1] = true;
    } else if (row.controller_index == kAssistController) {
      p.control_kind = kControlComputerMate;
    }
  }
  // The second pass needs the flags of all rows. In a team with a live pad, the remaining players
  // become pad controlled, or computer mates if one of its pads is in mode 0. A team with only
  // assist rows keeps the computer kind for its undriven players.
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (p.control_kind != kControlComputerTeam || !live[p.team & 1]) continue;
    p.control_kind = fixed[p.team & 1] ? kControlComputerMate : kControlPad;
  }
}

void link_controller_rows() {
  for (int r = 0; r < kControllerRows; ++r) {
    ControllerSlot& row = row_at(r);
    row.next_row = kNoRow;
    if (!row_used(row) || row.mode == 0) continue;
    // k runs up to the full row count, so the last row tried is r itself and a lone row links to
    // itself. The ring therefore has no open end among eligible rows.
    for (int k = 1; k <= kControllerRows; ++k) {
      const int n = (r + k) % kControllerRows;
      const ControllerSlot& other = row_at(n);
      if (row_used(other) && other.mode != 0 && other.team_index == row.team_index) {
        row.next_row = static_cast<std::uint8_t>(n);
        break;
      }
    }
  }
}

void find_team_next_rows() {
  for (int team = 0; team < 2; ++team) {
    g_switch_state.next_row[team] = kNoRow;
    for (int r = 0; r < kControllerRows; ++r) {
      const ControllerSlot& row = row_at(r);
      if (row_used(row) && row.mode != 0 && row.team_index == team) {
        g_switch_state.next_row[team] = static_cast<std::uint8_t>(r);
        break;
      }
    }
  }
}

void refresh_controller_rows() {
  for (int r = 0; r < kControllerRows; ++r) {
    ControllerSlot& row = row_at(r);
    if (!row_used(row)) {
      row.team_index = 255;
      row.next_row = kNoRow;
      row.driven_player_id = 255;
      row.switch_request = 0;
      row.first_player_id = 255;
      row.hold_counter = 0;
      continue;
    }
    if (row.controller_index == kAssistController) row.mode = kAssistRowMode;
    const bool swapped = g_controller_slots.side_swap != 0;
    // The swap flag flips the choice: team 0 starts at id 1 normally and at 12 when swapped, team
    // 1 the other way round.
    row.first_player_id = ((row.team_index & 1) != 0) != swapped ? 12 : 1;
    if (row.mode == 0 && row_live(row)) bind_controller_slot(r);
  }
  // Linking comes after the loop because it reads modes and team indexes of all rows, and both may
  // have just been changed above.
  link_controller_rows();
  find_team_next_rows();
}

// Takes the first live row of the team and falls back to its first assist row. A player already
// driven, or a team without an eligible row, is left unchanged.
void assign_player_to_row(MatchPlayer* p) {
  if (row_driving(p, false) != kNoRow) return;
  int pick = -1;
  for (int r = 0; r < kControllerRows; ++r) {
    const ControllerSlot& row = row_at(r);
    if (!row_used(row) || row.team_index != (p->team & 1) || row.mode == 0) continue;
    if (row_live(row)) {
      pick = r;
      break;
    }
    if (pick < 0) pick = r;
  }
  if (pick >= 0) drive(pick, p);
}

void claim_row_for_player(MatchPlayer* p) {
  const std::uint8_t r = find_row_or_next(p);
  if (r >= kControllerRows) return;
  drive(r, p);
  row_at(r).cooldown = static_cast<std::uint8_t>(scaled_frames(20));
  row_at(r).hold_counter = static_cast<std::uint8_t>(fps() / 4);
  // Moves the team on to the following row of the ring, so the next claim for an undriven teammate
  // goes to another row if there is one.
  g_switch_state.next_row[p->team & 1] = row_at(r).next_row;
}

std::uint8_t switch_delay_of(const MatchPlayer* p) { return is_player_id(p->id) ? position_delay(*p) : 0; }

void set_switch_delay(MatchPlayer* p, int kind) {
  if (!is_player_id(p->id)) return;
  std::uint8_t& target = g_switch_state.target_row[p->team & 1][team_index_of(p->id) % 11];
  if (kind == 2) {
    // Kind 2 sets a plain 2 that is not scaled for the rate. Kind 3 leaves the old target row in
    // place, and the remaining kinds record the row driving the player now.
    position_delay(*p) = 2;
    target = kNoRow;
  } else if (kind == 3) {
    position_delay(*p) = static_cast<std::uint8_t>(frames_for_sim_rate(16));
  } else {
    position_delay(*p) = static_cast<std::uint8_t>(frames_for_sim_rate(28));
    target = row_driving(p, false);
  }
}

void make_row_next_for_team(MatchPlayer* p) {
  const std::uint8_t r = row_driving(p, true);
  if (r != kNoRow && row_at(r).mode != 0) g_switch_state.next_row[p->team & 1] = row_at(r).next_row;
}

void next_row_from_foul_victim(MatchPlayer* p) {
  const std::uint8_t vc = g_foul_watch.called.victim_controller;
  if (vc == 0) return;
  for (int r = 0; r < kControllerRows; ++r) {
    const ControllerSlot& row = row_at(r);
    // victim_controller holds the index plus one, with 0 for none: a value of 3 looks for
    // controller_index 2.
    if (row.team_index == (p->team & 1) && row.mode != 0 && row.controller_index == vc - 1) {
      g_switch_state.next_row[p->team & 1] = static_cast<std::uint8_t>(r);
      return;
    }
  }
}

void remember_taker_row() {
  for (int r = 0; r < kControllerRows; ++r) row_at(r).saved_driven = row_at(r).driven_player_id;
  const std::uint8_t taker = g_match_flow.restart_taker;
  g_switch_state.taker_row = is_player_id(taker) ? row_driving(&player_by_id(taker), false) : kNoRow;
}

void restore_rows_after_set_piece() {
  const std::uint8_t taker = g_match_flow.restart_taker;
  std::uint8_t former = kNoRow;
  // Must be read before the loop below, which overwrites the driven ids it is found from.
  if (is_player_id(taker)) former = row_driving(&player_by_id(taker), false);
  for (int r = 0; r < kControllerRows; ++r) row_at(r).driven_player_id = row_at(r).saved_driven;
  if (!is_player_id(taker)) return;
  MatchPlayer& t = player_by_id(taker);
  const std::uint8_t tr = g_switch_state.taker_row;
  // An exchange needs two known rows that are both free to change. Otherwise the taker goes to a
  // row only if the restored ids left him without one.
  if (former == kNoRow || tr >= kControllerRows || row_at(former).mode == 0 || row_at(tr).mode == 0) {
    assign_player_to_row(&t);
    return;
  }
  const std::uint8_t displaced = row_at(tr).driven_player_id;
  row_at(tr).driven_player_id = taker;
  row_at(former).driven_player_id = displaced;
}

void save_controller_rows() {
  for (int r = 0; r < kControllerRows; ++r) row_at(r).saved_driven = row_at(r).driven_player_id;
}

// Kinds 0 and 2 only store a request, which auto_switch_players carries out on the row's turn.
// Kinds 1, 5 and 8 move the cursor at once, 4 changes just the active pair, and 3, 6 and 7
// reassign both teams for a restart.
void update_controlled_players(MatchPlayer* p, int kind) {
  if (mode5_variant0()) return;
  if (p->action_state == kActParked || kind < 0 || kind > 8) return;
  // Handled before the id check because a restart may be assigned with id 0, which then means the
  // ball.
  if (kind == 3 || kind == 6 || kind == 7) {
    assign_for_restart(p, kind);
    return;
  }
  if (!is_player_id(p->id)) return;
  const BallPlayState& play = g_ball_play;
  switch (kind) {
    case 0: {
      const std::uint8_t r = find_row_or_next(p);
      if (r >= kControllerRows || row_at(r).mode == 1) return;
      row_at(r).switch_request = kRequestNearest;
      // The cooldown has to be cleared with the request, or the row's next turn would replace the
      // request with the suppressed mark.
      row_at(r).cooldown = 0;
      row_at(r).hold_counter = static_cast<std::uint8_t>(fps() / 4);
      return;
    }
    case 2: {
      const std::uint8_t r = row_driving(p, false);
      if (r == kNoRow) return;
      row_at(r).switch_request = kRequestRerank;
      row_at(r).cooldown = 0;
      return;
    }
    case 4:
      make_active(p);
      return;
    case 8:
      if (p->id == 1 || p->id == 12) return;
      [[fallthrough]];
    case 1: case 5: {
      if (p->control_kind == kControlComputerTeam) make_active(p);
      const std::uint8_t r = find_row_or_next(p);
      if (r >= kControllerRows) return;
      const std::uint8_t mode = row_at(r).mode;
      // In modes 1 and 2 the cursor moves only to a free ball, and for kind 5 only when the player
      // is within 768 of the ball predicted for entry 8.
      if (mode == 1 || mode == 2) {
        if (play.ball_controller != 0) return;
        if (kind == 5) {
          float bx, bz;
          predicted_ball(8, bx, bz);
          if (squared_distance(p->x, p->z, bx, bz) > kNearAimSq) return;
        }
      }
      drive(r, p);
      row_at(r).cooldown = static_cast<std::uint8_t>(scaled_frames(20));
      row_at(r).hold_counter = static_cast<std::uint8_t>(fps() / 4);
      // Kind 5 leaves the team's turn order as it was.
      if (kind != 5) g_switch_state.next_row[p->team & 1] = row_at(r).next_row;
      return;
    }
    default:
      return;
  }
}

void auto_switch_players() {
  ControllerSwitchState& st = g_switch_state;
  st.frame += 1;
  for (auto& team : st.position_delay)
    for (auto& d : team)
      if (d) d -= 1;
  // Every 30 calls each team's count falls by one, so it reflects recent switching and not the
  // total of the match.
  if (st.frame % kSwitchCountPeriod == 0) {
    for (auto& c : st.switch_count) {
      if (c > kMaxSwitchCount) c = kMaxSwitchCount;
      if (c) c -= 1;
    }
  }
  for (int r = 0; r < kControllerRows; ++r) {
    ControllerSlot& row = row_at(r);
    // While the hold runs the button is not read at all, but a button still down afterwards is
    // seen on the first call without a hold.
    if (row.hold_counter) {
      row.hold_counter -= 1;
      continue;
    }
    if (!row_live(row) || row.mode == 0 || !is_player_id(row.driven_player_id)) continue;
    if (!(controller_pad_bits(row.controller_index) & kSwitchButton)) continue;
    const MatchPlayer& p = player_by_id(row.driven_player_id);
    if (p.action_state == kActFreeKick || switch_refused(p)) continue;
    row.switch_request = kRequestRerank;
    row.cooldown = 0;
    std::uint8_t& count = st.switch_count[row.team_index & 1];
    if (count < kMaxSwitchCount) count += 1;
  }

  const std::uint8_t s = situation();
  // Even rows are served on one call and odd rows on the next. A cooldown therefore falls once in
  // two calls, and a value of 20 lasts about 40 frames, whereas hold_counter above falls on every
  // call.
  for (int r = static_cast<int>(st.frame & 1); r < kControllerRows; r += 2) {
    ControllerSlot& row = row_at(r);
    if (!row_used(row)) continue;
    if (row.cooldown) {
      row.cooldown -= 1;
      // Also applies on the turn that brings the cooldown to 0, so a cooldown of 1 still blocks
      // one turn.
      row.switch_request = kRequestSuppressed;
    }
    if (row.mode == 0) {
      row.switch_request = 0;
      continue;
    }
    if (s == kSituationKickOff || s == kSituationPenalty || s == kSituationShootout) {
      row.switch_request = 0;
      continue;
    }
    if (!is_player_id(row.driven_player_id)) {
      row.switch_request = 0;
      continue;
    }
    MatchPlayer& driven = player_by_id(row.driven_player_id);
    if (taker_kept(driven)) {
      row.switch_request = 0;
      continue;
    }
    // Comes after the cooldown step so that it overrides the suppression: a player who is out or
    // cannot act is left without waiting.
    if (outside_for_switch(driven) || !player_can_act(&driven)) {
      row.switch_request = kRequestRerank;
      row.cooldown = 0;
    }
    float ax = 0.0f, az = 0.0f;
    const bool has_aim = aim_point(row, ax, az);
    const bool aim_unset = !g_set_piece_points.has_aim();
    if (row.switch_request == kRequestNearest) {
      if (has_aim && driven.control_kind != kControlComputerTeam && g_ball_play.ball_controller != driven.id)
        switch_to_nearest(r, ax, az);
    } else if (row.switch_request == kRequestRerank) {
      rerank(r);
    } else if (row.switch_request == 0 && s == kSituationOpenPlay && row.mode >= 2 &&
               driven.control_kind != kControlComputerTeam && aim_unset && has_aim) {
      bool follow = true;
      // Mode 2 follows only a free ball that is about to pass within 256 of the driven side's own
      // goalkeeper.
      if (row.mode == 2) {
        const MatchPlayer& keeper = player_by_id(first_id_of_side(driven.side & 1));
        float kx, kz;
        predicted_ball(8, kx, kz);
        follow = g_ball_play.ball_controller == 0 && squared_distance(keeper.x, keeper.z, kx, kz) <= 256u * 256u;
      }
      if (follow) assisted_follow(r, ax, az);
    }
    // A request lasts one turn. It is dropped even when its conditions were not met, and the
    // suppressed mark is cleared with it.
    row.switch_request = 0;
  }
}

void rebind_controllers() {
  // Must come first: the loops below depend on the team, mode and next_row values it sets.
  refresh_controller_rows();
  const BallPlayState& play = g_ball_play;
  float bx, bz;
  predicted_ball(0, bx, bz);
  // Each team's eight players nearest the ball go, in order, to its rows
  // that are not fixed to a player.
  for (int team = 0; team < 2; ++team) {
    MatchPlayer* ranked[11];
    std::uint32_t dist[11];
    int n = 0;
    for (int id = 1; id <= 22 && n < 11; ++id) {
      MatchPlayer& p = g_match_players.slots[id];
      if ((p.team & 1) != team || !player_can_act(&p)) continue;
      const std::uint32_t d = squared_distance(p.x, p.z, bx, bz);
      int k = n++;
      // Insertion while scanning keeps the list sorted by distance at all times; equal distances
      // stay in id order.
      for (; k > 0 && dist[k - 1] > d; --k) {
        ranked[k] = ranked[k - 1];
        dist[k] = dist[k - 1];
      }
      ranked[k] = &p;
      dist[k] = d;
    }
    int next = 0;
    for (int r = 0; r < kControllerRows && next < n && next < 8; ++r) {
      ControllerSlot& row = row_at(r);
      if (!row_used(row) || row.team_index != team || row.mode == 0) continue;
      row.driven_player_id = ranked[next++]->id;
    }
  }
  const std::uint8_t s = situation();
  const MatchFlowValues& rs = g_match_flow;
  const std::uint8_t taker = rs.restart_taker;
  // Read before refresh_control_kinds rewrites it, so that the comparison below can tell whether
  // the taker changed hands.
  const std::uint8_t taker_kind = is_player_id(taker) ? player_by_id(taker).control_kind : 255;
  if (s == kSituationOpenPlay) {
    if (is_player_id(play.ball_controller)) claim_row_for_player(&player_by_id(play.ball_controller));
  } else if (is_player_id(taker)) {
    MatchPlayer& t = player_by_id(taker);
    claim_row_for_player(&t);
    const bool both = s == kSituationPenalty || s == kSituationShootout ||
                      (s == kSituationKickOff && count_team_rows(t.team & 1, 0) > 1);
    // Claiming for the taker has already moved his team's next_row on, so an undriven second
    // player of the same team gets the following row.
    if (both && is_player_id(rs.restart_second)) claim_row_for_player(&player_by_id(rs.restart_second));
  }
  refresh_control_kinds();
  // Restarts the frame count when the rebinding changed who controls the taker.
  if (is_player_id(taker) && player_by_id(taker).control_kind != taker_kind) g_match_frame.frame_counter = 0;
  const bool set_piece = s == kSituationFreeKick || s == 3 || s == kSituationCorner || s == 9 || s == kSituationRestartKind9;
  if (!set_piece) return;
  for (int id = 1; id <= 22; ++id) {
    MatchPlayer& p = g_match_players.slots[id];
    if (id == taker || (s == kSituationFreeKick && id == rs.restart_second)) continue;
    const std::uint8_t st = p.action_state;
    // Puts everyone but the taker into a state that fits the new binding: undriven players go to
    // their targets and driven ones walk under the pad. The listed states are left alone, and at a
    // free kick the second player is spared as well.
    if (row_driving(&p, false) == kNoRow) {
      if (st != 7 && st != 53 && st != 70) {
        p.action_state = kActMoveToTarget;
        p.sub_state = kSubEntry;
      }
    } else if (st != 1 && st != 53 && st != 70) {
      p.action_state = kActRunWithBall;
      p.sub_state = sub_code(RunWithBallStep::kPadWalk);
    }
  }
}

// Team positioning services the match core calls: each side's pressing pair
// and near-ball pair, its defensive line, the penalty-area test of a point,
// role lines and jobs, and the injury of a contact. Least behaviour so far:
// the lines stay as set, jobs are written without a phase machine.
#pragma once

#include <cstdint>

#include "match/ai/tactics/match_injuries.h"
// The blends and step_toward that the team positioning code uses everywhere
// are kept with the target setters.
#include "match/ai/tactics/target_setters.h"
#include "match/core/back_line.h"

struct MatchPlayer;

// Where each side's outfield players stand along the pitch (arrays by
// side; up-field is toward the goal the side attacks, +x for side 0):
// front_x its most advanced outfield x, offside_x its second-last player
// counted from its own goal line (keeper included) with line_player his id,
// third_x and third_player the third-last, mid_x the mean of offside_x and
// front_x, the two flank z values (side 0: near the smallest z, far the
// largest; side 1 the other way round) and per channel (near-flank third,
// far-flank third, centre third) the most up-field and the deepest x.
// Recomputed by the team-AI tick (find_offside_line).
struct TeamLinesRecord {
  float front_x[2] = {};
  float mid_x[2] = {};
  float offside_x[2] = {};
  float near_flank_z[2] = {};
  float far_flank_z[2] = {};
  float channel_front_x[3][2] = {};
  float channel_back_x[3][2] = {};
  float third_x[2] = {};
  std::uint8_t line_player[2] = {255, 255};
  std::uint8_t third_player[2] = {255, 255};
  bool operator==(const TeamLinesRecord&) const = default;
};

// Lifetime: per match; reset by reset_team_positions.
struct TeamPositions {
  std::uint8_t pressing_pair[2][2] = {{255, 255}, {255, 255}};
  std::uint8_t near_ball_pair[2][2] = {{255, 255}, {255, 255}};
  TeamLinesRecord lines;
  // By side: the target x of the back line (LineDepthX) and the x of play
  // it is measured from (moved only by jumps of more than 1024).
  std::int16_t line_depth_x[2] = {};
  std::int16_t line_reference_x[2] = {};
  // 12 while a defender of the defending side stands in the opponents'
  // half, counted down by one at each recompute of the lines.
  std::uint16_t defender_upfield_countdown = 0;
  // The out-of-possession bytes seen at the last possession watch (by team)
  // and the tick turns each side has spent out of possession (held at 255).
  std::uint8_t out_of_possession_seen[2] = {};
  std::uint16_t out_of_possession_turns[2] = {};
  // TeamAttackLevel, 0..4 per team, 2 at every kick-off.
  std::uint8_t attack_level[2] = {2, 2};
  // The four tactic slots of each team: the slots switched on (bits 1, 2,
  // 4, 8), the active code of each slot (0 off), and the frames left of a
  // timed push-up (code 10).
  std::uint8_t tactic_bits[2] = {};
  std::uint8_t tactic_codes[2][4] = {};
  std::uint8_t timed_tactic_countdown[2] = {};
  // The controller (0..7) that works a team's tactic buttons, 8 and above
  // none; while tactic_buttons_off is set no button changes anything. The
  // press flags of a hold of the modifier: by team for its own controller,
  // and by controller row for the rows that drive a team without one.
  std::uint8_t tactic_controller[2] = {8, 8};
  std::uint8_t tactic_buttons_off = 0;
  std::uint8_t level_pressed[2] = {};
  std::uint8_t modifier_held[2] = {};
  std::uint8_t level_pressed_row[8] = {};
  std::uint8_t modifier_held_row[8] = {};
  // FormationAnchor by side: the point of play the formation slides with,
  // as of its last refresh (formation_targets.cpp).
  float anchor_x[2] = {};
  float anchor_z[2] = {};
  // BackLineWeight by team (0..99): the pull of the back line's depth on
  // the defence targets.
  std::uint8_t back_line_weight[2] = {};
  bool operator==(const TeamPositions&) const = default;
};
extern TeamPositions& g_team_positions;  // in g_match_state
void reset_team_positions();

// One side's lines as most callers read them, from the record the team-AI
// tick keeps: front_x, offside_x with line_player, mid_x, and the two flank
// values as the smaller and the larger z.
struct TeamLines {
  float most_advanced_x = 0.0f;
  float mid_x = 0.0f;
  float offside_line_x = 0.0f;
  std::uint8_t offside_player = 255;
  float lateral_z[2] = {};
};
TeamLines team_lines_of_side(int side);

// The two nearest ids offered, nearest first; a tie keeps the earlier offer.
// Offers at or beyond the starting distances are not taken.
struct NearestTwo {
  std::uint8_t id[2] = {255, 255};
  std::uint32_t dist[2] = {0xffffffffu, 0xffffffffu};
  void offer(std::uint8_t candidate, std::uint32_t d) {
    if (d < dist[0]) {
      id[1] = id[0];
      dist[1] = dist[0];
      id[0] = candidate;
      dist[0] = d;
    } else if (d < dist[1]) {
      id[1] = candidate;
      dist[1] = d;
    }
  }
};

// The side's two outfield players nearest the point where each will be 16
// frames on (see pressing_pairs.h).
void set_pressing_pair_to_point(int side, float x, float z);
// The side's pressing pair := its two active players nearest the player (by
// the player's squared-distance table, the lower id first on a tie); the
// keeper only when keepers_allowed is set.
void set_pressing_pair_near_player(int side, const MatchPlayer* player, int keepers_allowed);
// +1 or -1 for the penalty area holding the point (|x| > 9241, |z| < 5160),
// 0 for none.
int penalty_box_side_of_point(float x, float z);
// 0 keeper, 1 defence (roles 1..9), 2 midfield (10..28), 3 attack (29 and up).
int role_line(std::uint8_t role);
// The position code 0..16 of a formation role (0 for roles above 40).
int role_position_code(std::uint8_t role);
// The position class 0..12 of a formation role (0 the keeper and roles
// above 40).
int role_position_class(std::uint8_t role);
// Job and phase 0, re-think bit 0 set.
void set_player_job(MatchPlayer* player, std::uint8_t job);
// Job and phase, re-think bit 0 set.
void set_player_job_phase(MatchPlayer* player, std::uint8_t job, std::uint8_t phase);
// The side's press toward its own goal is led by its keeper or by nobody
// (press_toward_own_goal writes it): a man running at that goal has only the
// keeper to beat.
bool side_press_flag(int side);
std::uint8_t team_attack_level(int team);
void refresh_players_job(std::uint8_t job);

// The referee's rule checks of open play: the period-end check, the foul
// watch, the offside check, the injured-players check and the out-of-play
// check, in this order, stopping at the first that fires; 1 when one fired.
int referee_rule_checks();

// The team-AI tick's line routines (run in this order on the frames the
// tick's rule gives).
// The possession watch: the upfield-defender countdown, and the seen
// out-of-possession bytes, with the AI scratch's reset for each that flipped.
void track_possession_change();
// The side-wide AI scratch cleared at each flip of possession: the run
// counters of the possession watch, the pass chains, attack plans and
// queued one-two requests of both sides; then each team's late urge from
// the period, score and event totals, and its key receiver drawn among its
// outfield players; first every outfield player's position is drawn afresh
// (reset_player_ai). The possession watch runs it once for each flip of a
// side's possession flag.
void reset_player_ai(MatchPlayer* player);
void reset_ai_state();
// Recomputes every field of the lines from the current positions; clears
// re-think bit 2 of the 22 players and sets it on each defending side's
// line player.
void find_offside_line();
// front_x, offside_x and mid_x of both sides from the players' target x
// (keeper counted in the front too), for the set pieces.
void recompute_lines_from_targets();
// Moves each side's back-line depth (line_depth_x): the attacking side's
// to its own offside line, the defending side's toward a target set by the
// play, its attack level and back-line setting, up by an eighth and back
// by a quarter of the distance per recompute.
void update_line_depth();
// Id of the first player of id's side (from its keeper) with the role; 0
// when none.
std::uint8_t find_role_player(std::uint8_t id, std::uint8_t role);
// The run tests of the side analyses: his id holds the job-9, 10 or 11
// entry of the holders; the controller row that drives him (0 none, 1 a
// row locked on him, 2 a row that switches); the end of a kick run (action
// state 5 in sub-state 129 or 130), which the analyses read as a shot.
bool holds_run_slot(const MatchPlayer* player);
// 1 when the player stands nearer his own goal than his side's line player
// (the player at its offside line); 0 for the line player himself, for
// everyone up-field of him and while the side has no line player.
int behind_line_player(const MatchPlayer* player);
int player_on_pad(const MatchPlayer* player);
bool in_state5_tail(const MatchPlayer* player);
// The team now out of possession: by the bytes when they differ, else the
// team of the last toucher's opponents.
int defending_team();
// The defending side now: by the out-of-possession bytes, or against the
// last toucher when they are equal.
int defending_side();
// The pitch side a team plays on now: the teams change ends at half-time and
// take the other block of ids, so side and team agree only before the break.
int side_of_team(int team);

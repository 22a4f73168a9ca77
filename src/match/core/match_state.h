// The match state: every record whose lifetime is one match, gathered in one
// MatchState aggregate with one global instance, g_match_state. The old global
// names (g_ball, g_match_players, g_rule_event ...) are references into it,
// declared beside their types, so code keeps reading and writing them as
// before while the whole state can be copied, compared and hashed at once.
//
// One visitor lists every record and every field of every record once, by
// name. Three operations are built on it and nothing else:
//   reset_match_state              every record back to its reset state;
//   match_state_hash               a 64-bit hash of the value of every field;
//   match_state_first_difference   the path of the first field that differs
//                                  between two states ("players[7].facing",
//                                  "ball.m.speed", "teams.squads[1][4].form").
// The game, the match harness and the determinism tests all use these three,
// so a record that is registered here is reset, hashed and compared
// everywhere at once.
//
// Registering a new per-match record (one line, plus its field list):
//   1. Add a member to MatchState below, e.g. `OffsideWatch offside;`, and let
//      the old global name refer to it: in the record's header
//      `extern OffsideWatch& g_offside;`, in match_state.cpp
//      `OffsideWatch& g_offside = g_match_state.offside;`.
//   2. Add ONE line to visit_match_state:  v.record("offside", s.offside...);
//   3. List the record type's fields once:
//        KV_RECORD_FIELDS(OffsideWatch, watched_side, mask, passer, margins)
//      A record type used inside another (an entry type of an array, a
//      sub-record) needs its own KV_RECORD_FIELDS line too. The build fails
//      when a registered type has no field list, and the test
//      MatchState.FieldListsCoverEveryByte fails when a list misses a member.
// The reset state of a record is its default-built value: give each member
// its reset value as a default member initializer. A record whose reset
// state cannot be written that way declares `void reset_match_record(T&)`
// beside its type (see MatchRules).
//
// Fields are plain values: integers, floats, enums, fixed arrays of them and
// nested records. A record never holds a host pointer or a function pointer
// (the walk below refuses them at compile time): a model, motion or texture
// is named by its id or slot, and handles and callbacks live with the code
// that owns them. Floats are hashed and compared by their bits, so 0.0 and
// -0.0 differ and the same NaN is equal to itself.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "match/actions/shared/all_players.h"
#include "match/actions/shared/ball_views.h"
#include "match/actions/contest/shoulder_challenges.h"
#include "match/actions/receive/receiver_moves.h"
#include "match/actions/carry/stick_gestures.h"
#include "match/actions/kick/penalty_kick.h"
#include "match/ai/tactics/team_analysis.h"
#include "match/ai/tactics/match_officials.h"
#include "match/ai/tactics/team_positions.h"
#include "match/ai/decisions/computer_decisions.h"
#include "match/core/controlled_players.h"
#include "match/core/controller_rows.h"
#include "match/core/defending_records.h"
#include "match/core/fouls.h"
#include "match/core/loose_ball.h"
#include "match/core/match_setup.h"
#include "match/core/match_stats.h"
#include "match/core/offside.h"
#include "match/core/shootout.h"
#include "match/core/figure_bodies.h"
#include "match/motion/match_pad_records.h"
#include "match/keeper/keeper_contacts.h"
#include "match/keeper/keeper_step.h"
#include "match/core/active_player_pair.h"
#include "match/core/ball.h"
#include "match/core/environment.h"
#include "match/core/goal_frame.h"
#include "match/core/goal_net.h"
#include "match/core/line_marker.h"
#include "match/core/match_abandon.h"
#include "match/core/match_clock.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_rules.h"
#include "match/core/match_scores.h"
#include "match/core/mode5_queries.h"
#include "match/core/net_cloth.h"
#include "match/core/pitch_condition.h"
#include "match/core/play_on_watch.h"
#include "match/core/player_match_records.h"
#include "match/setpieces/restarts.h"
#include "match/core/rule_event.h"
#include "match/core/sim_rate.h"
#include "match/core/weather.h"
#include "match/core/team_sheet.h"
#include "match/core/injury_records.h"
#include "match/core/injury_stoppage_records.h"
#include "match/core/substitution_scene_records.h"
#include "match/core/team_manager_records.h"
#include "match/motion/motion_player.h"
#include "match/motion/sectors_and_lanes.h"
#include "match/setpieces/restart_positions.h"
#include "match/setpieces/set_piece_points.h"
#include "match/scenes/period_end.h"
#include "match/scenes/phase_handlers.h"
#include "match/scenes/player_table.h"
#include "match/core/team_data.h"

// Two lifetimes. The pre-match records (teams, settings, the officials, the
// controller rows and the figures' bodies) are written by the front end and the match
// preparation before a match: hashed and compared with the rest, but the
// simulation never resets them. The simulation records are reset at the
// match set-up (reset_simulation_records). reset_match_state resets both
// (the tests); each record's own comment says what else resets it.
struct MatchState {
  // Pre-match records.
  TeamData teams;
  // These fields are separate from simulation values with similar names. settings.referee_bias and
  // settings.weather keep what was written before the match, while the referee_bias and weather
  // records further down go back to their defaults in reset_simulation_records.
  MatchSettings settings;
  MatchOfficialTraits officials;
  // The officials take two records: the one above lists only traits, this one the body, kit_index,
  // identity and value. Code that replaces the officials by hand has to write both, or the traits
  // and the figures come from different sets.
  MatchOfficialBodies official_bodies;
  // Since the table is in the pre-match group, reset_simulation_records leaves even its counters,
  // such as hold_counter and cooldown, as they were. Starting another match without a full reset
  // therefore needs them written again beforehand.
  ControllerSlotTable controller_rows;
  // Just the figures member of this aggregate is handed to the visitors. A further member added to
  // FigureBodies would be copied with the state but not reset, hashed or compared until it gets a
  // line in visit_prematch_records.
  FigureBodies figure_bodies;
  // Simulation records.
  MatchPlayerArray players;
  // This aggregate is registered in two parts, players as "motions" and head_look as
  // "head_look_settings". As with players and figure_bodies, a new member needs its own line in
  // the visitor, because the aggregate itself is not walked as a record.
  MotionPlayerTable motions;
  BoneWorldPosition contact_point;
  // The motion is a nested record named m, so the ball's speed is found at ball.m.speed, while
  // exit_speed is listed on MatchBall itself. A path that starts with ball.m points into the
  // BallMotion field list, not into MatchBall's.
  MatchBall ball;
  BallPlayState ball_play;
  RuleEvent rule_event;
  MatchRules rules;
  SimRate sim_rate;
  ScaledFrameTable scaled_frames;
  MatchFrameValues frame;
  BallModelPlacement ball_model_placement;
  // The state of the random stream is a record like the others, so copying a MatchState copies it
  // along with the players and the ball. If it were kept outside, a restored copy would go on with
  // the stream of the state it replaced.
  MatchRandomStream random;
  // Temperature, humidity, pressure and wind are fields of this record. The weather record further
  // down lists conditions, stream, profile and even_hour instead, so a change to one of them does
  // not show up under the path of the other.
  MatchEnvironment environment;
  GoalContactRecord goal_contact;
  // This record lists ratings and minute_counter. Goals are not here: goals, period_goals and
  // shootout_goals are fields of SideMatchRecord.
  MatchScores scores;
  PitchCondition pitch;
  TeamAnalysis team_analysis;
  // This is the one member declared directly as a plain array. The walk gives its entries the
  // paths active_pairs[0] and active_pairs[1], and reset_match_record resets the two elements one
  // after the other, because an array cannot be assigned as a whole.
  ActivePlayerPair active_pairs[2];
  SetPiecePoints set_piece_points;
  SectorPressure sector_pressure;
  SectorLists sector_lists;
  // A cache counts as match state as well: two states that differ only in a remembered position or
  // distance are reported as different. Code that fills it on demand must therefore do so in the
  // same way in two runs that are meant to match.
  LaneCache lane_cache;
  ComputerPlayers computer_players;
  RestartTargetPoint restart_target_point;
  MatchClock clock;
  MatchFlowValues flow;
  PlayOnWatch watch;
  DrillFlags drill_flags;
  GoalFrameState goal_frame;
  NetState net;
  // The cloth keeps its nodes and springs here, while net_side, net_hit, ball_net_body and the
  // other net values are in NetState above. Both records are needed to carry a moving net from one
  // state to another.
  NetCloth net_cloth;
  RestartWaitState restart_wait;
  SetPieceFrame set_piece_frame;
  // The record covers more than its name says: the wall fields (wall_count, wall_players,
  // wall_order) and corner_variant are listed in it too. Resetting it for a free kick alone would
  // also clear those.
  FreeKickRecord free_kick;
  FlagScene flag_scene;
  RestartScene restart_scene;
  // Its single field has the path golden_goal.flag. MatchFlowValues has a golden_goal field of its
  // own, at flow.golden_goal, and the two are stored, reset and compared independently.
  GoldenGoalFlag golden_goal;
  MatchAbandon abandon;
  PeriodEndState period_end;
  SceneSkipPadMask scene_skip_pads;
  LooseBallState loose_ball;
  ControllerSwitchState switch_state;
  RefereeBias referee_bias;
  // A small record of flags and words, distinct from MatchStatistics below, which holds the event
  // ring, the records of sides and players, and the ratings. Their paths start with stats_values
  // and statistics.
  MatchStatsValues stats_values;
  TeamPositions team_positions;
  DefendingState defending;
  KeeperContactState keeper_contact;
  KeeperStepState keeper_step;
  // The pad records are part of the state, so the buttons and stick values held here are hashed
  // and compared with the rest. Two runs fed with different input can differ here even while
  // players and ball still agree.
  MatchPads pads;
  WeatherState weather;
  SubstitutionState substitutions;
  SubstitutionBoard substitution_board;
  // The type is SubstitutionSituation, but the record is named substitution_scene in paths. It is
  // separate from substitutions, which has the counts and the limit, and from substitution_board,
  // which has the pairs and the preview.
  SubstitutionSituation substitution_scene;
  MatchInjuries injuries;
  TeamManagers team_managers;
  InjuryStoppage injury_stoppage;
  MatchStatistics statistics;
  FigureModelMarks model_marks;
  LineMarker line_marker;
  PlayerFrameValues player_frame;
  PlayerBallViews ball_views;
  PlayerControlTable player_controls;
  StoppageScene stoppage_scene;
  EventSceneState event_scene;
  SceneFlags scene_flags;
  SceneGroup scene_group;
  // A second object of the same type as scene_group, not a reference to it. Both share one
  // KV_RECORD_FIELDS list, so a field added to SceneGroup is covered in both by that one edit, and
  // only the record name tells their paths apart.
  SceneGroup scene_group_b;
  CelebrationMemory celebration_memory;
  PlayerHoldValues hold_values;
  PassAimPoint pass_aim_point;
  StickGestureState stick_gestures;
  PenaltyKickState penalty_kick;
};
// Assigning a saved MatchState to this object restores a match in place: g_ball and the other
// references keep pointing at the same members, whose addresses do not change. The assignment also
// replaces the pre-match records, so keep those aside when only the simulation is to be put back.
extern MatchState g_match_state;

// Every record of the match state, once, by name, in two groups. s is one
// state (reset, hash) or two states walked side by side (difference). The
// visitor's record(name, r...) receives the record of each state.
template <class V, class... S>
void visit_prematch_records(V& v, S&... s) {
  // For two states a and b the pack expands to v.record("teams", a.teams, b.teams); for one state
  // it is v.record("teams", a.teams). The name is written by hand, so it must be kept in step with
  // the member after a rename.
  v.record("teams", s.teams...);
  v.record("settings", s.settings...);
  v.record("officials", s.officials...);
  v.record("official_bodies", s.official_bodies...);
  v.record("controller_rows", s.controller_rows...);
  // The visitor receives the figures member under the name of the whole aggregate, so the word
  // "figures" does not appear in a reported path.
  v.record("figure_bodies", s.figure_bodies.figures...);
}

// S is deduced for each state, so the same function serves a writable MatchState for a reset and a
// const one for hashing or comparing. The order of the lines below is the order of the hash input,
// and also decides which of several differences is reported first. Moving a line therefore changes
// hash values even though no record has changed.
template <class V, class... S>
void visit_simulation_records(V& v, S&... s) {
  // MatchPlayerArray holds the slots and, beside them, one record of values for the match as a
  // whole, such as the injury, replay, offside, foul and shootout fields. That record gets a name
  // of its own, so its paths start with state_record and not with players.
  v.record("state_record", s.players.state...);
  // Registering the slots directly keeps the paths short: for slot 7 the walk adds "players", then
  // "[7]", then ".facing", which gives players[7].facing with no "slots" in between.
  v.record("players", s.players.slots...);
  v.record("motions", s.motions.players...);
  v.record("contact_point", s.contact_point...);
  // The second part of s.motions. It comes after contact_point, so the hash order here differs
  // slightly from the order of the members in MatchState. That does no harm to copying or
  // comparing, but hashes from before and after a reorder cannot be compared with each other.
  v.record("head_look_settings", s.motions.head_look...);
  // A whole record passed in one call: its nested records and arrays need no lines here, because
  // the walk reaches them through the field list of MatchBall.
  v.record("ball", s.ball...);
  v.record("ball_play", s.ball_play...);
  v.record("rule_event", s.rule_event...);
  v.record("rules", s.rules...);
  v.record("sim_rate", s.sim_rate...);
  v.record("scaled_frames", s.scaled_frames...);
  v.record("frame", s.frame...);
  v.record("ball_model_placement", s.ball_model_placement...);
  v.record("random", s.random...);
  v.record("environment", s.environment...);
  v.record("goal_contact", s.goal_contact...);
  v.record("scores", s.scores...);
  v.record("pitch", s.pitch...);
  v.record("team_analysis", s.team_analysis...);
  // The argument is an array of two records. A visitor's record function has to take it by
  // reference: passed by value it would decay to a pointer, losing its length, and the walk would
  // refuse it.
  v.record("active_pairs", s.active_pairs...);
  v.record("set_piece_points", s.set_piece_points...);
  v.record("sector_pressure", s.sector_pressure...);
  v.record("sector_lists", s.sector_lists...);
  v.record("lane_cache", s.lane_cache...);
  v.record("computer_players", s.computer_players...);
  v.record("restart_target_point", s.restart_target_point...);
  v.record("clock", s.clock...);
  v.record("flow", s.flow...);
  v.record("watch", s.watch...);
  v.record("drill_flags", s.drill_flags...);
  v.record("goal_frame", s.goal_frame...);
  v.record("net", s.net...);
  v.record("net_cloth", s.net_cloth...);
  v.record("restart_wait", s.restart_wait...);
  v.record("set_piece_frame", s.set_piece_frame...);
  v.record("free_kick", s.free_kick...);
  v.record("flag_scene", s.flag_scene...);
  v.record("restart_scene", s.restart_scene...);
  v.record("golden_goal", s.golden_goal...);
  v.record("abandon", s.abandon...);
  v.record("period_end", s.period_end...);
  v.record("scene_skip_pads", s.scene_skip_pads...);
  v.record("loose_ball", s.loose_ball...);
  v.record("switch_state", s.switch_state...);
  v.record("referee_bias", s.referee_bias...);
  v.record("stats_values", s.stats_values...);
  // The sub-records of a registered type are found by the walk, so the lines list of TeamPositions
  // is covered here through the TeamLinesRecord field list. Only members of MatchState need a line
  // in this function.
  v.record("team_positions", s.team_positions...);
  v.record("defending", s.defending...);
  v.record("keeper_contact", s.keeper_contact...);
  v.record("keeper_step", s.keeper_step...);
  v.record("pads", s.pads...);
  v.record("weather", s.weather...);
  v.record("substitutions", s.substitutions...);
  v.record("substitution_board", s.substitution_board...);
  v.record("substitution_scene", s.substitution_scene...);
  v.record("injuries", s.injuries...);
  v.record("team_managers", s.team_managers...);
  v.record("injury_stoppage", s.injury_stoppage...);
  // The statistics are compared like every other record, although they come late in the order.
  // When two runs already differ in an earlier record, such as the ball, that path is reported and
  // a difference here stays unseen until the earlier one is gone.
  v.record("statistics", s.statistics...);
  v.record("model_marks", s.model_marks...);
  v.record("line_marker", s.line_marker...);
  v.record("player_frame", s.player_frame...);
  v.record("ball_views", s.ball_views...);
  v.record("player_controls", s.player_controls...);
  v.record("stoppage_scene", s.stoppage_scene...);
  v.record("event_scene", s.event_scene...);
  v.record("scene_flags", s.scene_flags...);
  v.record("scene_group", s.scene_group...);
  v.record("scene_group_b", s.scene_group_b...);
  v.record("celebration_memory", s.celebration_memory...);
  v.record("hold_values", s.hold_values...);
  v.record("pass_aim_point", s.pass_aim_point...);
  v.record("stick_gestures", s.stick_gestures...);
  // The end of the simulation group. A record added after this line is walked last, so the records
  // before it are still reported first when they differ. The hash changes all the same, because
  // further bytes are fed into it.
  v.record("penalty_kick", s.penalty_kick...);
}

// The two groups stay separate functions so that a caller can walk the simulation records alone,
// as a reset that keeps the teams and settings must. A new record belongs in one group only:
// listed in both, it would be hashed twice and reset with the wrong lifetime.
template <class V, class... S>
void visit_match_state(V& v, S&... s) {
  // The pre-match group goes first. Two runs that began with different teams or settings are then
  // reported by that cause, for example a path under settings, and not by some simulation field
  // that drifted apart because of it.
  visit_prematch_records(v, s...);
  visit_simulation_records(v, s...);
}

// Every record back to its reset state.
void reset_match_state();
// The simulation records back to their reset state; the pre-match records
// keep what the front end wrote (the match set-up).
void reset_simulation_records();
// FNV-1a over the little-endian bytes of every field value, in visitor order.
std::uint64_t match_state_hash(const MatchState& state = g_match_state);
// Path of the first field whose value differs, "" when the states are equal.
std::string match_state_first_difference(const MatchState& a, const MatchState& b);

// ---------------------------------------------------------------------------
// The walk. A visitor has push(name), push_index(i), pop() for the path and
// leaf(x...) for one scalar field of each state; it may also have
// begin_record(r) and end_record(r), called around every record of the first
// state (the layout test uses them). walk_match_field does the rest.

// A record's reset state, unless the record declares its own.
template <class T>
void reset_match_record(T& r) {
  // A plain array cannot be assigned from T{}, so it is reset element by element. The recursion
  // also handles arrays of arrays, and an element type that declares its own reset_match_record
  // gets that one, since a non-template overload wins over this template for the same argument.
  if constexpr (std::is_array_v<T>) {
    for (auto& e : r) reset_match_record(e);
  } else {
    // A std::array or a nested record is replaced here as part of its owner, so a reset function
    // declared for an inner type is not called from this line. In a plain aggregate a scalar
    // member without a default member initializer becomes zero; one written as `int x = -1;`
    // becomes -1.
    r = T{};
  }
}

// Declared ahead because the two walkers call each other: walk_match_field passes a field's value
// to walk_match_value, and for a record that calls walk_match_field again for each listed field.
template <class V, class T0, class... T>
void walk_match_value(V& v, T0& x0, T&... x);

// std::array fields are walked like plain arrays.
template <class T>
struct kv_is_std_array : std::false_type {};
// This matches std::array itself but not const std::array, so the caller has to strip const before
// asking. Without that, the arrays of a const state would be taken for records and fail to compile
// for want of a field list.
template <class E, std::size_t N>
struct kv_is_std_array<std::array<E, N>> : std::true_type {};

// The entry point for one named field, used by the field lists. x holds the same field of each
// state, so its elements have the same type apart from const.
template <class V, class... T>
void walk_match_field(V& v, const char* name, T&... x) {
  // The name must be on the path before the value is walked, because a visitor may need the full
  // path inside leaf. The pop below takes off this one piece, so the path is the same after the
  // call as before it.
  v.push(name);
  walk_match_value(v, x...);
  v.pop();
}

// x0 is the field of the first state and x those of the further states, an empty pack when one
// state is walked. The type and the array length are taken from x0 alone, which suffices because
// the states share one type and their arrays have fixed sizes.
template <class V, class T0, class... T>
void walk_match_value(V& v, T0& x0, T&... x) {
  using U = std::remove_cv_t<T0>;
  // Checked at each level of the walk, so a pointer inside a nested record or an array is caught
  // as well. An address can change from run to run, which would make hashes of equal matches
  // differ, and a copied state would still point into the old one. A pointer left out of its field
  // list is not seen here.
  static_assert(!std::is_pointer_v<U> && !std::is_member_pointer_v<U>,
                "match records hold ids and slots, never host pointers");
  // The walk ends here for bool, characters, integers, floats and enums. What is neither a scalar
  // nor an array is treated as a record, so a member such as std::string or std::vector stops the
  // build unless a field list exists for it.
  if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U>) {
    v.leaf(x0, x...);
  } else if constexpr (std::is_array_v<U> || kv_is_std_array<U>::value) {
    // Elements are visited in rising order, so the lowest differing index is the one reported
    // first. An array of arrays comes back here for each dimension: squads[1][4] is one
    // push_index(1) followed by a nested push_index(4).
    for (std::size_t i = 0; i < std::size(x0); ++i) {
      v.push_index(i);
      // x[i]... takes element i of each further state, so all states stay at the same position.
      // With one state it expands to nothing and only x0[i] is passed on.
      walk_match_value(v, x0[i], x[i]...);
      v.pop();
    }
  } else {
    // The hooks are optional: the requires test is false for a visitor without them, and the call
    // is then left out at compile time. It is also false when the hook's parameter cannot bind to
    // the record, for example a non-const reference to a const state, and the hook is then skipped
    // without any message.
    if constexpr (requires { v.begin_record(x0); }) v.begin_record(x0);
    // The field lists come later in this header, so the function is found through the namespace of
    // its arguments when the template is instantiated. A KV_RECORD_FIELDS line must therefore
    // stand in the namespace of its record type. A type without a list finds no matching function,
    // and the build stops here.
    visit_record_fields(v, x0, x...);
    // Called after all fields, so the calls nest like brackets: the end of an inner record comes
    // before the end of the record that contains it. A visitor can keep its open records on a
    // stack.
    if constexpr (requires { v.end_record(x0); }) v.end_record(x0);
  }
}

// The path of the field a walk is at ("players[7].facing"): a base for the
// visitors that name fields.
struct MatchFieldPath {
  // The full text of the current position, extended and cut back in place rather than rebuilt for
  // each field. It is empty before the first push and again after the last pop.
  std::string path;
  // One entry for each open piece of the path: the length path had before that piece was added.
  // For players[7].facing the marks are 0, 7 and 10, the lengths of "", "players" and
  // "players[7]".
  std::vector<std::size_t> marks;
  void push(const char* name) {
    marks.push_back(path.size());
    // The dot goes between names only, so the first name has none in front. An index adds no dot
    // either, but a name after an index does: "players[7]" followed by "facing" needs one.
    if (!path.empty()) path += '.';
    path += name;
  }
  void push_index(std::size_t i) {
    // The mark is taken before the bracket is added, so one pop removes the bracket, the digits
    // and the closing bracket together, however many digits the index has.
    marks.push_back(path.size());
    path += '[';
    path += std::to_string(i);
    path += ']';
  }
  void pop() {
    // Cuts the path back to its length before the last piece: from "players[7].facing" with marks
    // 0, 7, 10 it returns to length 10, "players[7]". Each pop needs a push before it, since
    // back() on an empty vector is undefined.
    path.resize(marks.back());
    marks.pop_back();
  }
};

// The value bits of one scalar field, widened to 64 bits.
template <class T>
std::uint64_t match_field_bits(T x) {
  // bool needs its own branch because std::make_unsigned is not defined for it. T is deduced from
  // a by-value parameter, so it carries no const and these type tests also work for the fields of
  // a const state.
  if constexpr (std::is_same_v<T, bool>) {
    return x ? 1u : 0u;
  } else if constexpr (std::is_enum_v<T>) {
    // The enum is converted to the unsigned form of its underlying type first, so a negative
    // enumerator keeps the width of its field: -1 stored in 8 bits becomes 0xFF, not 64 set bits.
    return static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<std::underlying_type_t<T>>>(x));
  } else if constexpr (std::is_same_v<T, float>) {
    // The bit pattern is taken, not the number: 1.0f gives 0x3F800000. Converting the value to an
    // integer would drop the fraction, so 1.25f and 1.5f would both give 1 and a small drift
    // between two runs would go unnoticed.
    return std::bit_cast<std::uint32_t>(x);
  } else if constexpr (std::is_same_v<T, double>) {
    // The same for 64 bits: 1.0 gives 0x3FF0000000000000. A long double has no branch here and
    // does not compile, because it would fall through to std::make_unsigned, which accepts no
    // floating-point type.
    return std::bit_cast<std::uint64_t>(x);
  } else {
    // Going through the unsigned type of the same size stops the sign from being extended: an
    // std::int16_t of -2 becomes 0xFFFE. Values of fields of the same type are equal exactly when
    // these bits are equal.
    return static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(x));
  }
}

// KV_RECORD_FIELDS(Type, a, b, c) lists the fields of Type once, by name
// (up to 256 names per record).
#define KV_MS_PARENS ()
// Makes the preprocessor scan its argument again and again, as the loop below needs one more scan
// for each name. Four levels of four nested calls give 4 * 4 * 4 * 4 = 256 calls of KV_MS_EXPAND1.
// With a list that is too long, unexpanded macro names stay in the function body and the build
// fails.
#define KV_MS_EXPAND(...) KV_MS_EXPAND4(KV_MS_EXPAND4(KV_MS_EXPAND4(KV_MS_EXPAND4(__VA_ARGS__))))
#define KV_MS_EXPAND4(...) KV_MS_EXPAND3(KV_MS_EXPAND3(KV_MS_EXPAND3(KV_MS_EXPAND3(__VA_ARGS__))))
#define KV_MS_EXPAND3(...) KV_MS_EXPAND2(KV_MS_EXPAND2(KV_MS_EXPAND2(KV_MS_EXPAND2(__VA_ARGS__))))
#define KV_MS_EXPAND2(...) KV_MS_EXPAND1(KV_MS_EXPAND1(KV_MS_EXPAND1(KV_MS_EXPAND1(__VA_ARGS__))))
// The innermost level changes nothing in the text; passing through it is what causes another scan.
// The levels need different names because a macro is not expanded again inside its own expansion.
#define KV_MS_EXPAND1(...) __VA_ARGS__
// __VA_OPT__ leaves out the whole loop when the list is empty, so the helper below can count on at
// least one name. It needs C++20 or later, like the requires clauses and std::bit_cast in this
// header.
#define KV_MS_FOR_EACH(macro, ...) __VA_OPT__(KV_MS_EXPAND(KV_MS_FOR_EACH_HELPER(macro, __VA_ARGS__)))
// Handles the first name and leaves a call for the rest. From (M, a, b, c) it makes M(a) and a
// pending call with (M, b, c); the next scan makes M(b), the one after that M(c), and then
// __VA_OPT__ is empty and the loop ends. The parentheses come from KV_MS_PARENS so that
// KV_MS_FOR_EACH_AGAIN is not yet seen as a call in this scan.
#define KV_MS_FOR_EACH_HELPER(macro, a1, ...) \
  macro(a1) __VA_OPT__(KV_MS_FOR_EACH_AGAIN KV_MS_PARENS(macro, __VA_ARGS__))
// Gives back the helper's name one scan later. If the helper named itself directly, the
// preprocessor would mark that name as not to be expanded and the loop would stop after the first
// field.
#define KV_MS_FOR_EACH_AGAIN() KV_MS_FOR_EACH_HELPER
// The path text and the member access come from the same token, so a renamed field cannot keep an
// old name in reports. KV_MS_MEMBER(facing) becomes walk_match_field(v, "facing", r.facing...);
// with one argument for each state. A field that shares its name with a macro would be replaced
// during the scans, so avoid such names.
#define KV_MS_MEMBER(m) walk_match_field(v, #m, r.m...);
// Defines the walk of one record type. The constraint accepts Type or const Type for each state
// and nothing else, so a derived type does not borrow its base's list but needs one of its own.
// The order of the names is the hash order inside the record, and it need not follow the order of
// the members. A field listed twice would be hashed twice.
#define KV_RECORD_FIELDS(Type, ...)                                                   \
  template <class V, class... R>                                                      \
    requires(std::is_same_v<std::remove_const_t<R>, Type> && ...)                     \
  void visit_record_fields(V& v, R&... r) {                                           \
    KV_MS_FOR_EACH(KV_MS_MEMBER, __VA_ARGS__)                                          \
  }

// clang-format off
KV_RECORD_FIELDS(MatchStateRecord,
  injury_pending, injured_player, injured_team, injured_slot, previous_injury, injury_grade, returning_player, replay_playback, replay_resume, replay_control, replay_bytes, offside_replay_return, out_of_play_latch, scene_block, pause_block, foul_restart_detail, shootout_state, shootout_finished, shootout_result, offside, foul, shootout)
KV_RECORD_FIELDS(MatchPlayer,
  id, aux_bytes, motion_slot, match_record_slot, misc_block, player_key, role, squad_slot, team, side,
  action_state, sub_state, return_state, speed, move_speed, control_kind, contact_mark, facing, move_angle,
  attack_angle, wanted_angle, aim_angle_b, aim_angle_c, chase_angle, stored_direction, locomotion_angle,
  turn_step, chase_word_a, chase_word_b, busy_frames, first_touch_timer, second_touch_timer, locomotion_timer, run_base_angle, ball_claim,
  walk_step, chase_timer, controller_index, receiver, last_receiver, state_bytes, state_word,
  carry_top_speed, top_speed, fatigue, run_up_frame, fatigue_fine, sharpness, form_value, touch_value,
  wait_timer, contact_timer, state_byte_b, walk_turn_timer, collision_class, control_value, state_word_b, state_flags,
  work_bytes_a, work_word_a, work_bytes_b, work_short_a, work_bytes_c, target_x, target_z, target2_x,
  target2_z, work_float, work_int, work_byte_d, work_bytes_e, work_byte_f, work_byte_g, work_short_b,
  work_bytes_h, frame_guard_x, frame_guard_z, action_param_a, action_param_b, action_param_c,
  action_flags, action_param_d, action_param_e, action_param_f, command_bits, new_press_bits,
  held_command_bits, command_link, command_bytes, x, y, z, vx, vy, vz, kick_direction, stick_angle,
  kick_power, stick_magnitude, kick_latch_timer, restart_walk_delay, pad_byte, restart_ready,
  restart_wait_counter, restart_substate, run_byte, run_angle, run_speed, ball_angle, ball_dist_sq,
  ball_dist, own_goal_angle, own_goal_dist_sq, goal_angle, goal_dist_sq, bearings, dist_sq, near_ids,
  role_fitness, tackle_limit, job_target_x, job_target_z, job_word, job_bytes, marking_mode, job, job_phase, ai_task,
  ai_subtask, ai_target, ai_saved_bits, ai_word, ai_timer, analysis_bytes, defence_mode, stay_forward,
  stay_back, run_flags, position_code, slot_duty, duty_target, pressure_mode, attack_mode_phase, attack_mode_hold, aerial_step, scan_byte, attack_byte, job_target_byte, marked_index, zone_x, zone_z,
  zone_spare, rethink_flags, job_word_c, pass_request, pass_throttle, pass_request_window, pass_request_count, meet_count,
  meet_choice, pass_readiness, space_kind, pass_work, zone_code, loose_ball_word, job_holder_word, analysis_tail, pass_lead_a,
  pass_lead_b, pass_lead_angle, speed_cap, tackle_bytes, target_id, pace_value, pad_control, pad_bits,
  mark_step, marked_player, mark_turn_kind, stand_timer, mark_anchor_x, mark_anchor_z, kick_kind, gauge_kick_kind,
  kick_flags, kick_state_byte, own_goal_run_flag, contact_flag, interception_frame, press_counter, kick_aim_angle,
  stored_aim, entry_speed, kick_distance)
KV_RECORD_FIELDS(HeadLookRequest, mode, target, weight, suppress, timer, angle_a, angle_b)
KV_RECORD_FIELDS(HeadLookSettings, switch_on, enabled, step_count)
KV_RECORD_FIELDS(PlayerRequest,
  control_flags, gait_motion, held_motion, last_gesture, gait, pending_gait, gait_counter, request_step,
  step_frames, stride_mirror, request_phase, work)
KV_RECORD_FIELDS(PlayerControl,
  scene_word, reaction_code, reaction_step, request, scene_slot, arrangement_kind, scene_distance, slot_flags,
  scene_angle, scene_motion, target_frames, scene_lock, group_slot, partner_mark, scene_part, slot_direction)
KV_RECORD_FIELDS(SceneFrameLimits, limit, extra, table, pick)
KV_RECORD_FIELDS(PlayerControlTable, controls, limits)
KV_RECORD_FIELDS(EventSceneState, focus_player, scene_kind, follow_up_kind, scene_mode, scene_cue, scene_target_x,
                 scene_target_z, scene_bank, anchor_x, anchor_z, anchor_facing, origin_facing, origin_x, origin_z,
                 meeting_x, meeting_z)
KV_RECORD_FIELDS(SceneFlags, flags, scene_frames, scene_time_limit, celebration_prop_set, caption_countdown, taken_slots,
                 act_length)
KV_RECORD_FIELDS(SceneGroup, group_size, slot_point_x, slot_point_y, slot_point_z, slot_offset_x, slot_offset_z,
                 slot_facing, pair_phase, slot_phase, slot_param_a, slot_param_b, chaser_count, joined, valid_slots,
                 current_slot, joined_count, slot_bearing, slot_range, working_byte, pair_mirror)
KV_RECORD_FIELDS(CelebrationMemory, last_celebration, wait_frames, skipped)
KV_RECORD_FIELDS(StoppageScene, step_frames, caption_frames, load_step, flags, flags2, scene_kind, red_card, loaded,
                 victim_quadrant, card_level, offender_side, injury_level, injury_level_drawn, injury_grade, scene_frames,
                 wait_frames, bank_key, model_parts)
KV_RECORD_FIELDS(BoneWorldPosition, x, y, z)
KV_RECORD_FIELDS(FigureBody, nodes, parent, mirror, rest, bone_scales)
KV_RECORD_FIELDS(MotionPlayer,
  model_visible, record, head_look, rate, active, mirror, motion_id, played, frame, blend_from_motion,
  blend_from_frame, blend_from_facing, blend_from_mirror, blend_progress, blend_frames, blend_advances,
  blend_marked, blend_suppressed, motion_changed, blend_started, shown_motion, shown_frame, shown_facing,
  shown_mirror, pose_flipped, pose_done)
KV_RECORD_FIELDS(BallMotion, spin, speed, vertical_speed, curl, curl_side, flight_state, direction, x, y, z)
KV_RECORD_FIELDS(BallPrediction, speed, x, y, z, direction, vertical_speed)
KV_RECORD_FIELDS(MatchBall,
  model_slot, marker_model_slot, visible, m, prev_x, prev_y, prev_z, prev_direction, ball_goal_angle,
  prev_flight_state, retouch_lock, runaway_mark, knock_cooldown, hold_frames, contact_lock, touch_mode, arrival_frames, keeper_ball_phase,
  contact_value_a, contact_value_b, state, exit_state, state_history, state_timer, state_timer_history,
  state_log, state_log_toucher, rolling_factor, prediction, sim, target_frame, target_index, target_height, exit_speed, exit_x, exit_y, exit_z,
  exit_flag, contact_part, crossing_x, crossing_y, crossing_z, crossing_flag, net_byte, rebound_value, rebound_side,
  model_orientation)
KV_RECORD_FIELDS(BallPlayState,
  ball_owner, touch_ids, touch_frames, ball_controller, reference_toucher, out_of_possession, hand_point,
  touch_run, prev_touch_run, keeper_ball_flag, landing_point_x, landing_point_z, focus_point_x,
  focus_point_z, frozen_landing_x, frozen_landing_z, camera_ball_cue, camera_cue_frames,
  frame_end_toucher, restart_touch_flags, last_kick_kind)
KV_RECORD_FIELDS(RuleEventEntry,
  code, player, contact_part, vertical_flags, post_state, hold_countdown, committed_this_frame, x, y, z,
  frame, run_count, payload)
KV_RECORD_FIELDS(RuleEvent, open_lane, open_lane_hold, history, current, bounce_count, processed, restart_byte)
KV_RECORD_FIELDS(MatchRules, bytes)
KV_RECORD_FIELDS(PlayerBallView, state, second_state, own_x, own_height, own_z, shared_x, shared_height, shared_z,
  own_frames, shared_frames, stamp, alert)
KV_RECORD_FIELDS(PlayerBallViews, views)
KV_RECORD_FIELDS(PlayerHoldValues, value)
KV_RECORD_FIELDS(PlayerFrameValues, side_sign, player_frame_memo, input_prompt_step,
                 meet_speed, meet_direction, meet_bearing, meet_contact_gap, update_once_flags,
                 last_kick_lift)
KV_RECORD_FIELDS(SimRate,
  sim_rate_mode, sim_fps, motion_rate, speed_divisor, ball_constant_a, ball_constant_b, roll_constant,
  clock_fps)
KV_RECORD_FIELDS(ScaledFrameTable, entry)
KV_RECORD_FIELDS(GameStateStack, level)
KV_RECORD_FIELDS(MatchFrameValues,
  stack, run_kind, period, period_parity, frame_counter, frame_phase, steps_this_frame, half_rate,
  skip_second_step, freeze, replay_record, replay_running, substitution_display, kickoff_byte, shootout_byte,
  mode10_start_period, breath_counter)
KV_RECORD_FIELDS(BallModelPlacement, ball_shown, position, scale, marker_shown, marker_position)
KV_RECORD_FIELDS(MatchRandomStream, state)
KV_RECORD_FIELDS(MatchEnvironment,
  temperature, humidity, weather_kind, pressure, wind_strength, wind_direction)
KV_RECORD_FIELDS(SquadPlayer,
  number, category, missing, data_bytes, relations, marks, mark_byte, competition_stats, name, short_name, ability, base_ability, key, absent, on_sheet, blocked, substituted, leading_flag, form, stamina,
  stamina_total, stamina_work_base, max_stamina, stamina_start, stamina_rate, stamina_class,
  injury_class, injury_level, injury_flag, injury_recovery, keeper_replacement, injury_frame, injury_kind, injury_grade, knock_total,
  injury_minute, down_time, injury_clear_byte, injury_spared, treatment_pending, foot, foul_points, foul_points_at_call, yellow_count, red_count, trait_flags,
  season_goals, season_counts, season_flags, injury_marks)
KV_RECORD_FIELDS(TeamSheet, takers, line_up, menu_bytes, starting_eleven, requests, sheet_byte, kicker_order)
KV_RECORD_FIELDS(SubstitutionRequest, in_slot, out_slot, minute, role, extra)
KV_RECORD_FIELDS(SideMatchSetup, team, formation, position_index, roles, tactic_trigger, taker_byte, formation_blocks, places, current_roles, strategy,
  role_slot, role_kind, role_value, tactic, tactic_level, pref_a, pref_b, pref_c, back_line_level, level_settings, tactic_mode,
  attack_weight, defence_weight, press_setting)
KV_RECORD_FIELDS(TeamData, squads, sheets, setups, strength_figures, roster_player_ids, side_styles)
KV_RECORD_FIELDS(MatchSettings,
  play_mode, drill_kind, drill_variant, drill_level, drill_item, drill_fouls, drill_offside, drill_restarts, drill_word, drill_extra, match_length, home_advantage, extra_time, extra_time_rule, penalty_shootout, controller_side, referee_bias, video_rate_mode, ball_kind,
  team_ids, stadium, time_of_day, weather, season, view_byte_0, start_sequence, injuries, computer_skill, fouls, cards, foul_strictness, game_speed, tie_break, crowd_levels, officials, file_pair, view_byte_2, start_byte, double_step, plain_kit_colours, official_value)
KV_RECORD_FIELDS(GoalContactRecord, net_side, player, kind)
KV_RECORD_FIELDS(MatchScores, ratings, minute_counter)
KV_RECORD_FIELDS(SideMatchRecord,
  goals, period_goals, shootout_goals, shots, shots_on_target, code_26_27, code_24_25, fouls, offsides, yellow_cards, red_cards, depth_total, width_total, possession, possession_weight, control_frames, totals, goals_with_own, event_counts, time_values, possession_blocks)
KV_RECORD_FIELDS(PitchCondition, pitch_condition_bits, ball_mark, figure_marks)
KV_RECORD_FIELDS(TeamAnalysis, pressure, players_down, attack_alert, carrier_lane, carrier_lane_hold, no_cover_flag,
  active_turned_flag, marking_analysis_result, team_push_level, contest_ball_zone)
KV_RECORD_FIELDS(ActivePlayerPair, active, second)
KV_RECORD_FIELDS(SetPiecePoints, aim_x, aim_z, ball_state1_x, ball_state1_z)
KV_RECORD_FIELDS(PassAimPoint, aim_point_x, aim_point_z)
KV_RECORD_FIELDS(FlagScene, scene_frames, step_frames, sub_step, wait_frames)
KV_RECORD_FIELDS(RestartScene, kind, load_step, frames, wait_frames)
KV_RECORD_FIELDS(SceneSkipPadMask, pads)
KV_RECORD_FIELDS(PenaltyKickState, release_cue, aim_zone, on_target, under_way, contact_frame, frame_counter)
KV_RECORD_FIELDS(StickGestureState, idle_counter, press_400_armed, press_400_timer, press_200_armed, press_200_timer,
  rotation_step, gesture_turn_side, rotation_start, rotation_timer, forward_step, forward_timer, backward_step,
  backward_timer, sideways_step, sideways_timer, sideways_angle, flick_step, flick_timer, seen_owner)
KV_RECORD_FIELDS(SectorPressure, value)
KV_RECORD_FIELDS(SectorLists, list, mode)
KV_RECORD_FIELDS(LaneCache, player, x, z, frame, dist_sq)
KV_RECORD_FIELDS(SideAiState, attack_plan, decided, preset_direction, preset_press, run_counter, hold_countdown, hold_parameter, counter, frame_byte,
  frames_since_kick_task, pass_chain, pass_kind_hint, active_turned_away, plan_countdown, take_on, pass_lockout,
  receiver_hint, designated_player, key_receiver, return_wait, late_urge, feint_angle_hi, switch_side, one_two)
KV_RECORD_FIELDS(ComputerPlayers, side, skill_level, skill_setting, back_line_pass, zone_grid, keeper_pressing,
  pass_candidates, play_ticks, in_play_ticks, slot_cells, pass_hand_overs, job19_hold, attack_zone_ticks,
  back_line_follow)
KV_RECORD_FIELDS(RestartTargetPoint, x, z, side_sign)
KV_RECORD_FIELDS(MatchClock,
  frames_left, period_frames, clock_factor, start_minute, added_time, added_time_fixed, time_elapsed, added_time_running, frames_over, buildup_frames, wait_frames)
KV_RECORD_FIELDS(MatchFlowValues,
  out_toucher, previous_out_toucher, restart_x, restart_y, restart_z, restart_taker, restart_second, goal_scene_flag, restart_kind, restart_detail, throw_in_taken, thrower, no_own_goal, no_direct_goal, no_goal_mode, goal_credit_own, goal_assist, dead_ball_goal, golden_goal, ball_claim_state, scoring_team, indirect_free_kick, foul_called)
KV_RECORD_FIELDS(PlayOnWatch,
  watch_active, watch_kind, watch_byte, watch_timer, awaiting_ball_out)
KV_RECORD_FIELDS(DrillFlags,
  completed, goal, drill_state_word, drill_lock_word, ring_request, time_checked)
KV_RECORD_FIELDS(GoalFrameState,
  asked, asked_valid, answer)
KV_RECORD_FIELDS(BallNetBody,
  pos, prev, vel, force)
KV_RECORD_FIELDS(NetState,
  net_side, net_faces, net_playback, net_hit, net_skip, net_replay, net_saved_side, net_packed, ball_net_body, outside_part, net_time_factor, net_kind, mirrored, pending)
KV_RECORD_FIELDS(NetNode, pos, rest, vel, movable, free)
KV_RECORD_FIELDS(NetSpring, a, b, rest_length, rest_length_sq)
KV_RECORD_FIELDS(NetCloth, nodes, springs, spring_count, simulated, reset_request, flags, frozen, near_nodes, near_dist,
                 near_count, near_point, near_found)
KV_RECORD_FIELDS(RestartWaitState,
  state, placing_done, further_flag, frames, second_state, hold_counter, situation_frames, ball_claim_countdown,
  scene_shot_flags, scene_shot_subject)
KV_RECORD_FIELDS(FreeKickRecord, mode, kick_prepared, routine_variant, placement_flag, run_up_flag, toggle_count,
                 toggle_latch, steer_latch, curl_flag, keeper_side_flag, curl_mark, kick_markers, remembered_takers,
                 taker_offset, shot_power, panel_shown, aim_help, wall_count, wall_players, wall_order_count, wall_order,
                 wall_decided, wall_code, wall_kind, command_locks, kick_pending, slot_order,
                 assign_count, assign_companion, forward_sent, corner_variant)
KV_RECORD_FIELDS(SetPieceFrame, fast_forward_limit, fast_forward_count, restart_set, models_reloaded, snapshot_ready,
                 throw_in_flags, throw_in_taker, steer_counter, throw_countdown, taker_entry, drill_masks)
KV_RECORD_FIELDS(GoldenGoalFlag, flag)
KV_RECORD_FIELDS(MatchAbandon, abandoned, side)
KV_RECORD_FIELDS(EndSceneSlot, state, participants, contact_x, contact_z, kind, mirror)
KV_RECORD_FIELDS(PeriodEndState, end_code, end_substep, end_flags, end_type, end_side, result_state, human_teams, star_player,
  other_type, side_reaction, side_scene_kind, focus_side, scene_params, bank_file, side_centre_x, side_centre_z, end_frames, end_duration, fade_frames, slots, director_kinds, director_frames, match_over)
KV_RECORD_FIELDS(OffsideWatch, watched_side, mask, passer, offender, scan_side, previous_scan_side, whistle_timer, restart_line_x, call_ball_state, pass_replay_frame, margins, pass_line_x, frames_since_pass, masks)
KV_RECORD_FIELDS(FoulWatch, called, advantage, deferred, contact_cooldown, sign_shown)
KV_RECORD_FIELDS(CalledFoul, advantage_timer, decided, foul_type, card_level, offender, victim, victim_controller, display_countdown, sign_countdown, touched_since)
KV_RECORD_FIELDS(PlayedAdvantage, pending, card_level, foul_type, offender, victim, victim_controller, elapsed_display, spot_x, spot_y, spot_z, toucher, ball_state, touched, held, state_changed, outcome_kind, match_time, frames_since, called_back, advantage_played)
KV_RECORD_FIELDS(DeferredRestart, pending, value_a, value_b, angle, focus, second_focus, extra, levels)
KV_RECORD_FIELDS(ShootoutState, sub_step, scene_step, opening_flag, kicked_once, end_scene_done, kick_taken, keeper_flags, leader, skip_request, scene_counters, kicker_rotation, kick_index, kicker_count, kick_result, scene_before_kick, scene_done, kicker_id, keeper_id, random_sign, scene_bytes, watch_counter, load_wait_frames)
KV_RECORD_FIELDS(LooseBallState, frames_since_touch, last_contact_part, block_mark_frames, block_mark_player)
KV_RECORD_FIELDS(ControllerSwitchState, next_row, taker_row, position_delay, switch_count, target_row, frame)
KV_RECORD_FIELDS(RefereeBias, range, option)
KV_RECORD_FIELDS(MatchStatsValues, restart_flag, flag, word_a, word_b, option_byte)
KV_RECORD_FIELDS(MatchOfficialTraits, traits)
KV_RECORD_FIELDS(MatchOfficialBodies, body, kit_index, identity, value)
KV_RECORD_FIELDS(ControllerSlot,
  mode, controller_index, team_index, disabled, first_player_id, driven_player_id, squad_slot, hold_counter,
  switch_request, cooldown, next_row, assist, saved_driven, marker_kind)
KV_RECORD_FIELDS(ControllerSlotTable, rows, side_swap)
KV_RECORD_FIELDS(MatchConditions, climate_index, weather_mode, month, half_hour, seed, play_mode_byte, blend_weight)
KV_RECORD_FIELDS(ClimateProfile, seasonal, daily, humidity_amplitude, hemisphere, base_humidity)
KV_RECORD_FIELDS(WeatherState, conditions, stream, profile, even_hour)
KV_RECORD_FIELDS(TeamLinesRecord,
  front_x, mid_x, offside_x, near_flank_z, far_flank_z, channel_front_x, channel_back_x, third_x, line_player, third_player)
KV_RECORD_FIELDS(TeamPositions,
  pressing_pair, near_ball_pair, lines, line_depth_x, line_reference_x, defender_upfield_countdown,
  out_of_possession_seen, out_of_possession_turns, attack_level, tactic_bits, tactic_codes,
  timed_tactic_countdown, tactic_controller, tactic_buttons_off, level_pressed, modifier_held, level_pressed_row,
  modifier_held_row, anchor_x, anchor_z, back_line_weight)
KV_RECORD_FIELDS(JobHolderSlots,
  holder_20, holder_53, holder_48, holder_47, holder_30, holder_21, holder_22, holder_28, holder_23, holder_50, holder_51,
  holder_52, holder_16, param_16, holder_13, holder_31, holder_19, holder_45, holder_17, holder_9, holder_10, holder_11,
  holder_29, holder_15)
KV_RECORD_FIELDS(PairChoiceFlags, own_half, outnumbered, level, deep, hold_second)
KV_RECORD_FIELDS(MarkingState, marking_ref_z, wide_ref_z, decay_counter, cover_turn, threat_left_open, mark_cover)
KV_RECORD_FIELDS(DefendingState, holders, pair_flags, marking)
KV_RECORD_FIELDS(KeeperContactState, contact_direction)
KV_RECORD_FIELDS(KeeperStepState, ref_x, ref_z, keeper_action_flag, penalty_dive_code, penalty_flag)
KV_RECORD_FIELDS(PadRecord, pressed, released, held, repeat, stick)
KV_RECORD_FIELDS(PadStickState, angle, strength, bits)
KV_RECORD_FIELDS(PadViewInputs,
  view_orientation, view_type, camera_kind, throw_in_view_angle, input_hold, eye_x, eye_z, target_x, target_z)
KV_RECORD_FIELDS(MatchPads, records, saved, run_stick, second_stick, current_direction, strongest_push, bone_adjust, view)
KV_RECORD_FIELDS(ReplayControl, ring_positions, start_frame, end_frame, sub_frame, current_frame)
KV_RECORD_FIELDS(ReplayResumeValues, ball_states, frame_counters, situation, situation_step, camera, holder_action)
KV_RECORD_FIELDS(DroppedRequest, team, in_slot, out_slot)
KV_RECORD_FIELDS(SubstitutionState,
  subs_done, subs_pending, subs_shown, models_stale, board_step, board_timer, substitution_limit, board_shown, fade_in_done, dropped_count, dropped)
KV_RECORD_FIELDS(SubstitutionBoard, count, pairs, preview, official_model)
KV_RECORD_FIELDS(InjuryMarker, active, player_id, team, squad_slot)
KV_RECORD_FIELDS(InjurySnapshot, kind, grade, level, recovery, injury_class, minute, time, clear_byte, down_time)
KV_RECORD_FIELDS(ContactInjuryRoll, flag, first_id, second_id, drawn_kind, impact)
KV_RECORD_FIELDS(MatchInjuries, down, down_kept, injury, injury_kept, snapshot, roll)
KV_RECORD_FIELDS(LineupCopy, slots, depth, width, role, flags, extra)
KV_RECORD_FIELDS(TeamManagerState, last_turn_minute, last_added_time, plan_minute, replan_interval, formation_changed,
                 fatigue_average, planned_count, planned_in, planned_out, reference, working)
KV_RECORD_FIELDS(TeamManagers, side, start_roles)
KV_RECORD_FIELDS(InjuryStoppage, taken_off, collapsing_player, restart_setup, return_situation, return_step, frames,
                 scene_load_step, scene_loaded, scene_wait_frames, saved_taker, saved_second, injury_load_step,
                 stretcher, injury_wait_frames, treatment_seconds, treatment_countdown)
KV_RECORD_FIELDS(SubstitutionSummary, flags, out_value, in_value, out_nibble, in_nibble, pending)
KV_RECORD_FIELDS(ShownSubstitution, interest, side, request, focus_hint)
KV_RECORD_FIELDS(SubstitutionSituation, summary_present, summary, scene_visible, saved_situation, loader_step, run_step,
  scene_frames, shown, in_figure, out_figure, in_values, out_values, figure_mask, lender_value, lent_to_value,
  lender_side, out_saved_x, out_saved_z, out_saved_vx, out_saved_vz, out_saved_facing, out_saved_move_angle,
  out_saved_sub_state, out_saved_state, out_saved_speed, kinds, bank_variant, shot_code,
  board_phase, board_numbers, board_shown, official_x, official_z, official_vx, official_vz, official_facing,
  official_move_angle, official_sub_state, official_state, official_speed, ball_hidden, ball_saved_y, figure_loops,
  in_saved_contact, out_saved_contact, camera_step, shot_index, shots)
KV_RECORD_FIELDS(MatchEvent, frame, minute, code, x, z, team, slot, category, aux, score)
KV_RECORD_FIELDS(CaptureState,
  rotation, minute, direction_index, current_slice, holder_zone, last_carry_zone, capture_state, depth_width_frames, last_situation, saved_offender, saved_victim, ring_head, last_capture_code, open_flag, new_slice, frame_unit, last_category, last_team, shootout_state, last_shootout_result, period_change_minute, saved_control_frames, follow_up, control_frames, period_start, ball_out, lineup_changed, active)
KV_RECORD_FIELDS(PlayerMatchRecord,
  slot, minute_entered, minute_left, line, goals, assists, kept_goal, own_goals, distance, distance_with_ball, last_step, last_x, last_z, presence, on_ball, pass_ends, class_minutes)
KV_RECORD_FIELDS(PlayerZoneCounters, fold_pending, second_flag, presence, on_ball)
KV_RECORD_FIELDS(LastGoalRecord, team, slot, assist_slot)
KV_RECORD_FIELDS(PlayerRating, base, final_rating, rated)
KV_RECORD_FIELDS(PlayerRatingTable, opponent_strength, team_mean, players)
KV_RECORD_FIELDS(StatsCursor,
  batch_start, pending, batch_team, last_seen_head, stepper_start, stepper_cursor, stepper_end, stepper_active, batch_phase, batch_first, batch_end)
KV_RECORD_FIELDS(MatchStatsRecord,
  cursor, pass_counts, possession_counts, chain_end, chain_length, chain_players, chain_zones, interception_counter, log_batch_end, log_length, log, run_batch_end, run_count, points, evaluation, line_nibbles, evaluation_seed, goal_batch)
KV_RECORD_FIELDS(MatchStatistics,
  capture, ring, stats, lineup_index, lineup_player_id, sides, players, zone_counters, contact_frames, effort, ratings, last_goal)
KV_RECORD_FIELDS(FigureModelMarks, mark_bits, third_mark, rebuild_pending, rebuild_wait_frames)
KV_RECORD_FIELDS(LineMarker, kind, primitives, colour, vertices, x, active, task_off)
// clang-format on

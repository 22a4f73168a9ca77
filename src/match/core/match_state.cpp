/*
 * Defines the single MatchState object and binds the global record names to its fields, so code
 * using those names works on one shared state. Resetting, hashing and comparing go through
 * visitors handed to the walk functions, which call record for the records they cover. The hash
 * and the comparison descend further, to single fields, and look at the same value bits.
 */
#include "match/core/match_state.h"

// The references below are bound once and cannot be pointed elsewhere. To put another state in
// place, assign to this object; the names then show the new values.
MatchState g_match_state{};

// The old names of the records, now references into the one match state.
MatchPlayerArray& g_match_players = g_match_state.players;
LooseBallState& g_loose_ball = g_match_state.loose_ball;
ControllerSwitchState& g_switch_state = g_match_state.switch_state;
RefereeBias& g_referee_bias = g_match_state.referee_bias;
MatchStatsValues& g_match_stats_values = g_match_state.stats_values;
MatchOfficialTraits& g_match_officials = g_match_state.officials;
MatchOfficialBodies& g_match_official_bodies = g_match_state.official_bodies;
ControllerSlotTable& g_controller_slots = g_match_state.controller_rows;
TeamPositions& g_team_positions = g_match_state.team_positions;
DefendingState& g_defending = g_match_state.defending;
KeeperContactState& g_keeper_contact = g_match_state.keeper_contact;
KeeperStepState& g_keeper_step = g_match_state.keeper_step;
MatchPads& g_match_pads = g_match_state.pads;
WeatherState& g_weather = g_match_state.weather;
// Offside, foul and shoot-out state live inside the player array's own state, not directly in
// MatchState.
OffsideWatch& g_offside_watch = g_match_state.players.state.offside;
FoulWatch& g_foul_watch = g_match_state.players.state.foul;
ShootoutState& g_shootout = g_match_state.players.state.shootout;
MotionPlayerTable& g_motion_players = g_match_state.motions;
FigureBodies& g_figure_bodies = g_match_state.figure_bodies;
BoneWorldPosition& g_bone_world_position = g_match_state.contact_point;
MatchBall& g_ball = g_match_state.ball;
BallPlayState& g_ball_play = g_match_state.ball_play;
RuleEvent& g_rule_event = g_match_state.rule_event;
MatchRules& g_match_rules = g_match_state.rules;
SimRate& g_sim_rate = g_match_state.sim_rate;
ScaledFrameTable& g_scaled_frames = g_match_state.scaled_frames;
MatchFrameValues& g_match_frame = g_match_state.frame;
BallModelPlacement& g_ball_model_placement = g_match_state.ball_model_placement;
MatchRandomStream& g_match_random = g_match_state.random;
MatchEnvironment& g_match_environment = g_match_state.environment;
TeamData& g_team_data = g_match_state.teams;
MatchSettings& g_match_settings = g_match_state.settings;
GoalContactRecord& g_goal_contact = g_match_state.goal_contact;
MatchScores& g_match_scores = g_match_state.scores;
PitchCondition& g_pitch_condition = g_match_state.pitch;
TeamAnalysis& g_team_analysis = g_match_state.team_analysis;
// The parentheses make this a reference to an array of two pairs; without them it would declare an
// array of references, which C++ does not allow.
ActivePlayerPair (&g_active_player_pair)[2] = g_match_state.active_pairs;
SetPiecePoints& g_set_piece_points = g_match_state.set_piece_points;
SectorPressure& g_sector_pressure = g_match_state.sector_pressure;
SectorLists& g_sector_lists = g_match_state.sector_lists;
LaneCache& g_lane_cache = g_match_state.lane_cache;
ComputerPlayers& g_computer_players = g_match_state.computer_players;
RestartTargetPoint& g_restart_target_point = g_match_state.restart_target_point;
MatchClock& g_match_clock = g_match_state.clock;
MatchFlowValues& g_match_flow = g_match_state.flow;
PlayOnWatch& g_play_on_watch = g_match_state.watch;
DrillFlags& g_drill_flags = g_match_state.drill_flags;
GoalFrameState& g_goal_frame = g_match_state.goal_frame;
NetState& g_net_state = g_match_state.net;
NetCloth& g_net_cloth = g_match_state.net_cloth;
RestartWaitState& g_restart_wait = g_match_state.restart_wait;
SetPieceFrame& g_set_piece_frame = g_match_state.set_piece_frame;
FreeKickRecord& g_free_kick = g_match_state.free_kick;
FlagScene& g_flag_scene = g_match_state.flag_scene;
RestartScene& g_restart_scene = g_match_state.restart_scene;
GoldenGoalFlag& g_golden_goal = g_match_state.golden_goal;
PeriodEndState& g_period_end = g_match_state.period_end;
SceneSkipPadMask& g_scene_skip_pads = g_match_state.scene_skip_pads;
MatchAbandon& g_match_abandon = g_match_state.abandon;
SubstitutionState& g_substitution_state = g_match_state.substitutions;
SubstitutionBoard& g_substitution_board = g_match_state.substitution_board;
SubstitutionSituation& g_substitution_situation = g_match_state.substitution_scene;
MatchInjuries& g_match_injuries = g_match_state.injuries;
TeamManagers& g_team_managers = g_match_state.team_managers;
InjuryStoppage& g_injury_stoppage = g_match_state.injury_stoppage;
MatchStatistics& g_match_statistics = g_match_state.statistics;
FigureModelMarks& g_figure_model_marks = g_match_state.model_marks;
LineMarker& g_line_marker = g_match_state.line_marker;
PlayerFrameValues& g_player_frame = g_match_state.player_frame;
PlayerBallViews& g_player_ball_views = g_match_state.ball_views;
PlayerHoldValues& g_hold_values = g_match_state.hold_values;

namespace {
struct ResetVisitor {
  template <class T>
  void record(const char*, T& r) {
    // The overload is chosen by the record's type, so a record whose reset state is not all
    // defaults can bring its own. MatchRules does, with limits of 255 and a squad of 23.
    reset_match_record(r);
  }
};

// FNV-1a, 64 bits, over the value bytes of each field (its width, little
// endian), so padding never enters the hash.
struct HashVisitor {
  // This is the standard FNV-1a starting value. It and the prime in leaf must stay as they are for
  // hashes to remain comparable between builds.
  std::uint64_t h = 0xcbf29ce484222325ull;
  template <class T>
  void record(const char* name, T& r) {
    walk_match_field(*this, name, r);
  }
  // Path steps are ignored, so renaming a field leaves the hash alone, while changing the order of
  // the walk can alter it.
  void push(const char*) {}
  void push_index(std::size_t) {}
  void pop() {}
  template <class T>
  void leaf(const T& x) {
    std::uint64_t bits = match_field_bits(x);
    // Bytes are taken from the low end by shifting, which makes the result independent of the
    // machine's byte order: a 16-bit 0x0102 feeds 0x02, then 0x01. The exclusive-or must come
    // before the multiplication, which wraps at 64 bits.
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      h ^= bits & 0xffu;
      h *= 0x100000001b3ull;
      bits >>= 8;
    }
  }
};

// Walks two states side by side and keeps the path of the first field whose
// bits differ.
struct DifferenceVisitor : MatchFieldPath {
  // Also serves as the stop flag: while it is empty, no difference has been met.
  std::string found;
  template <class T>
  void record(const char* name, T& a, T& b) {
    // Once a difference is known, later records are not walked at all.
    if (found.empty()) walk_match_field(*this, name, a, b);
  }
  template <class T>
  void leaf(const T& a, const T& b) {
    // The emptiness test is repeated because the walk of the current record goes on after a hit,
    // and a later field would overwrite the first path.
    if (found.empty() && match_field_bits(a) != match_field_bits(b)) found = path;
  }
};
}  // namespace

void reset_match_state() {
  ResetVisitor v;
  visit_match_state(v, g_match_state);
}

// Uses the same reset per record as reset_match_state, but which records it reaches is decided by
// visit_simulation_records.
void reset_simulation_records() {
  ResetVisitor v;
  visit_simulation_records(v, g_match_state);
}

// Equal fields give equal hashes. Equal hashes are strong evidence of equal states but no proof,
// since 64 bits can collide.
std::uint64_t match_state_hash(const MatchState& state) {
  HashVisitor v;
  visit_match_state(v, state);
  return v.h;
}

// An empty result means no visited field differed.
std::string match_state_first_difference(const MatchState& a, const MatchState& b) {
  DifferenceVisitor v;
  visit_match_state(v, a, b);
  return v.found;
}

// Game-state stack and match frame. The match runs as a stack of small step
// machines: level 0 is the phase of the match (start, set-up, period start,
// kick-off preparation, play), level 1 the MatchSituation while in play,
// deeper levels the steps of the handlers. Setting or advancing a level
// clears every deeper level.
//
// match_frame runs once per displayed frame: pad records, then one logic
// step (two when the half-rate flag is set, except before play, where every
// phase takes one step per displayed frame), then the play recorder. The
// logic step dispatches on level 0; in play the situation dispatcher runs the
// handler of the current situation and then the per-frame rule, statistics
// and goal bookkeeping. The draw hooks at the end sit in the task list and
// do nothing while model posing is off.
#pragma once

#include <cstdint>

struct MatchPlayer;

constexpr int kGameStateLevels = 10;

enum MatchPhase : std::uint8_t {
  kPhaseStart = 0,
  kPhaseSetup = 1,
  kPhasePeriodStart = 2,
  kPhaseKickoffPrep = 3,
  kPhasePlay = 4,
};

// The MatchSituation: level 1 of the stack while in play, 0..32. The one
// list of the situation codes the match code names; the other codes are the
// set pieces, stoppages and scenes of the situation handlers.
enum MatchSituation : std::uint8_t {
  kSituationKickOff = 0,
  kSituationOpenPlay = 1,
  kSituationFreeKick = 2,
  kSituationThrowIn = 3,
  kSituationCorner = 4,
  kSituationFoul = 6,
  kSituationGoal = 7,
  kSituationShootout = 8,
  kSituationGoalKick = 9,
  kSituationPeriodEnd = 10,
  kSituationReplay = 11,
  kSituationOffside = 12,  // the free kick after an offside call
  kSituationHighlights = 14,
  kSituationReturning = 15,
  kSituationInjury = 16,
  kSituationSubstitution = 17,
  kSituationDropped = 20,
  kSituationPenalty = 24,
  kSituationCornerScene = 26,
  kSituationRestartKind9 = 28,
  kSituationPlayerDownScene = 30,
  kSituationPlayersDown = 32,
  kSituationCount = 33,
};

struct GameStateStack {
  std::uint8_t level[kGameStateLevels] = {};
  bool operator==(const GameStateStack&) const = default;
};

// Lifetime: per match (the stack and counters), the run kind per session.
struct MatchFrameValues {
  GameStateStack stack;
  std::uint32_t run_kind = 0;
  std::uint8_t period = 0;
  std::uint8_t period_parity = 0;
  std::uint32_t frame_counter = 0;
  std::uint8_t frame_phase = 0;
  std::uint8_t steps_this_frame = 0;
  std::uint8_t half_rate = 0;
  std::uint8_t skip_second_step = 0;
  std::uint8_t freeze = 0;
  std::uint8_t replay_record = 0;
  std::uint8_t replay_running = 0;
  std::uint8_t substitution_display = 0;
  std::uint8_t kickoff_byte = 0;
  std::uint8_t shootout_byte = 0;
  std::uint8_t mode10_start_period = 0;
  std::uint32_t breath_counter = 0;
  bool operator==(const MatchFrameValues&) const = default;
};
extern MatchFrameValues& g_match_frame;  // in g_match_state
void reset_match_frame_values();

void set_game_state(int level, std::uint8_t value);
void advance_game_state(int level);
std::uint8_t get_game_state(int level);
std::uint8_t* game_state_stack();
void clear_game_state();
void restore_game_state(const GameStateStack& saved);

void match_frame();
void run_logic_steps();
void logic_step();
void match_start_phase();
void match_setup_phase();
void period_start_phase();
void kickoff_prep_phase();
void dispatch_situation();
// The name of the handler a situation's handler slot waits for while the
// match set-up has not filled it, nullptr when the slot holds a handler,
// the situation has no slot, or its slot is one that stays empty.
const char* phase_handler_stand_in(std::uint8_t situation);
void swap_team_sides();
void choose_head_look_targets();
void run_stoppage_time();
void init_squad_stamina();

void set_match_run_kind(std::uint32_t value);
std::uint32_t match_run_kind();
void update_player_pose(MatchPlayer* player);
void set_match_period(std::uint8_t n);
// The period after the current one: its number and parity, the kick-off
// side, and the stack back at the period start.
void start_next_period();
void init_match_figures();
void reset_head_look_frame();

// Draw hooks of the task list.
void place_ball_model();
void pose_all_players();
void update_player_head_look();
void set_player_model_params();
void set_skeleton_time_base();

// The half-rate flag and the replay-running flag read by the shell.
std::uint8_t match_half_rate_flag();
std::uint8_t replay_running_flag();

// Where the draw hooks put the ball model and its marker (render space).
struct BallModelPlacement {
  // The ball model's draw switch (set_ball_model_flag).
  std::uint8_t ball_shown = 0;
  float position[3] = {};
  float scale[3] = {1.6f, 2.4f, 4.0f};
  std::uint8_t marker_shown = 0;
  float marker_position[3] = {};
  bool operator==(const BallModelPlacement&) const = default;
};
// Lifetime: per match (reset with the match-frame values).
extern BallModelPlacement& g_ball_model_placement;  // in g_match_state

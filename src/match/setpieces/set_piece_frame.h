// The set-piece situation frame: what every restart handler shares.
//
// A restart handler is a step machine on level 2 of the state stack (every
// situation starts at step 0, since setting level 1 clears the deeper
// levels). Its stages, in this order:
//   set-up        RestartKind, prepare_restart, the taker and the places,
//                 wind_down_players once, the stoppage whistle
//   wait          the pause after the whistle (restart_wait_step)
//   fade          to black, the camera reset (restart_fade_step)
//   checks        shortage, a player leaving, a player returning,
//                 substitutions (2: the model reload), a new injury
//   taker prep    overlays off while black, the taker's motion bank asked for
//   fast-forward  the walk to the places simulated many frames per logic
//                 frame while black (fast_forward_walk_step): at most
//                 FastForwardLimit (128) frames before the restart stands
//                 ready; after a model reload 187 a frame up to 750
//   take set-up   by situation: the ball and the taker in his taker state
//   live          set_piece_live_step until the taker's begin_restart
//
// wind_down_players is one frame of a stoppage: it moves each figure into
// his restart state once (the walk to his place, state 253, for the taker
// and everyone at a free kick; the stoppage behaviour, state 71, for the
// rest), then runs all players and the ball.
#pragma once

#include <cstdint>

#include "match/setpieces/restarts.h"

struct MatchPlayer;

// The stoppage's part back to its start (prepare_restart, begin_restart).
void clear_fast_forward_state();

// The wait for a motion bank: true once it is ready or, counting a frame of
// the restart wait per call, two seconds have passed without it (the taker
// state has its moves without the bank).
bool motion_bank_wait_over(bool ready);

// The controller rows at a restart's set-up: put back as they were on a
// restart set up again, or the taker's side's rows chosen and saved the first
// time; the frame then counts the restart as set with no model reload.
void take_restart_controller_rows(MatchPlayer* taker);

// The fast-forward counters.
std::uint8_t fast_forward_limit();
void set_fast_forward_limit(int n);
void count_fast_forward_frame();
std::uint32_t fast_forward_frames();
bool fast_forward_overdue();

// A figure put at his target place, on the ground and still.
void stand_at_target(MatchPlayer& p);

// HUD, model rendering and stadium effects on or off together.
void set_match_overlays(int on);

// One frame of a stoppage (see above).
void wind_down_players();

// A restart's team in possession: the taker's team is for the whole
// restart (the set-up writes it and every frame of the situation writes it
// again), the other team out of it.
void save_possession_of_team(int team);
// Each frame of a restart after its set-up (step 0), the taker's team in
// possession again.
void keep_taker_team_in_possession(std::uint8_t step);
// A restart's step on level 2: a step past `last` starts the restart again
// at its set-up (step 0).
std::uint8_t restart_step_up_to(std::uint8_t last);

// The wait step: true once the pause after the whistle is over (and the
// snapshot byte cleared, the stoppage replay queued). False also when the
// drill's reset hook has switched the situation.
bool restart_wait_step();
// The fade step: true once the screen is black (not blacked in drill sub-kind
// 2) and the camera is reset.
bool restart_fade_step();
// A corner's (replay kind 3) or goal kick's (kind 2) set-up: a ball that
// left play low and near the goal's middle just after a shot (the ball's
// states before it left) is a near miss, replayed after the fade.
void note_near_miss(int kind);
inline constexpr int kNearMissGoalKickReplay = 2, kNearMissCornerReplay = 3;
// After the fade: the near miss's replay starts (true; the replay hands
// back to the step after the fade) unless a held restart is pending.
bool near_miss_replay_starts();
// The stoppage checks from a player leaving to a new injury, one per call:
// gives the next check's index (1..4) while they pass, 5 when all passed, 0
// to poll again, -1 for the model reload (a substitution was applied).
int restart_check_step(int check);
// The step numbers a restart's own step machine gives the side-short check,
// its hook, the first of the four stoppage checks and the model reload.
struct RestartCheckSteps {
  std::uint8_t shortage, shortage_hook, leaving, reload;
};
// Runs the side-short check, its hook or one of the four stoppage checks when
// `step` is one of them, and moves the step on; false for any other step.
bool run_restart_check_steps(std::uint8_t step, const RestartCheckSteps& steps);
// The step numbers of a corner's or a goal kick's wait, fade and first
// stoppage check.
struct SceneRestartSteps {
  std::uint8_t wait, fade, leaving;
};
// The wait and the fade of a restart that a cut-scene may open: after the
// wait the scene when the last player on the ball plays `scene_lead`, else
// the fade; after the fade the near miss's replay, else the stoppage checks.
// False for any other step.
bool run_scene_restart_wait_steps(std::uint8_t step, const SceneRestartSteps& steps, std::uint16_t scene_lead);
// The model reload: true once the models are back (the stoppage's walk is
// then re-run at 187 frames a logic frame).
bool restart_reload_step();
// The taker preparation: overlays off while black, the taker's motion bank.
void restart_taker_preparation();
// The fast-forward: true once the taker stands at his place, ready() holds
// after at least minimum_frames and the motion bank is in.
bool fast_forward_walk_step(bool (*ready)(), std::uint32_t minimum_frames, std::uint8_t taker_state);
// The live step of the throw-in, corner, goal kick, free kick and penalty.
void set_piece_live_step();
// The restart cut-scene (situation 26) in front of a corner or a goal kick:
// whether the last player on the ball is playing the scene's lead motion,
// and the switch to the scene, which hands back to the restart's own step.
bool last_ball_player_plays(std::uint16_t motion);
void start_restart_scene();

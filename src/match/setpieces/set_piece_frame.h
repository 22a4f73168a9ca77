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

struct MatchPlayer;

// Lifetime: per match (in g_match_state); prepare_restart and
// begin_restart reset the stoppage's part, the drill masks stay.
struct SetPieceFrame {
  // Simulated frames the fast-forward may run in one logic frame (128 after
  // prepare_restart, 255 after a model reload, 1 once the restart is ready)
  // and the frames it has simulated in this stoppage.
  std::uint8_t fast_forward_limit = 128;
  std::uint32_t fast_forward_count = 0;
  // RestartSetFlag: the take set-up has run; RestartModelsReloaded: the
  // models were reloaded in this stoppage; RestartSnapshotReady: the
  // screen has faded in on a restart that stands ready to be taken.
  std::uint8_t restart_set = 0;
  std::uint8_t models_reloaded = 0;
  std::uint8_t snapshot_ready = 0;
  // ThrowInFlags: bit 0 the throw has started, bit 1 the short kind, bit 3
  // the side of the last steering press, bit 4 the second-stick start, bit
  // 5 the gauge charges. ThrowInTaker (255 none), the steering repeat
  // counter and the throw countdown.
  std::uint8_t throw_in_flags = 0;
  std::uint8_t throw_in_taker = 255;
  std::uint8_t steer_counter = 0;
  std::uint8_t throw_countdown = 0;
  // DrillPlayerMasks by team index: bit k set lets the side's player k + 1
  // take part in a drill. Team 0 all, team 1 the keeper only.
  std::uint32_t drill_masks[2] = {0xffffffffu, 1u};
  bool operator==(const SetPieceFrame&) const = default;
};
extern SetPieceFrame& g_set_piece_frame;  // in g_match_state
void reset_set_piece_frame();
// The stoppage's part back to its start (prepare_restart, begin_restart).
void clear_fast_forward_state();

// The fast-forward counters.
std::uint8_t fast_forward_limit();
void set_fast_forward_limit(int n);
void count_fast_forward_frame();
std::uint32_t fast_forward_frames();
bool fast_forward_overdue();

// HUD, model rendering and stadium effects on or off together.
void set_match_overlays(int on);

// One frame of a stoppage (see above).
void wind_down_players();

// The wait step: true once the pause after the whistle is over (and the
// snapshot byte cleared, the stoppage replay queued). False also when the
// drill's reset hook has switched the situation.
bool restart_wait_step();
// The fade step: true once the screen is black (not blacked in drill sub-kind
// 2) and the camera is reset.
bool restart_fade_step();
// The stoppage checks from a player leaving to a new injury, one per call:
// gives the next check's index (1..4) while they pass, 5 when all passed, 0
// to poll again, -1 for the model reload (a substitution was applied).
int restart_check_step(int check);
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

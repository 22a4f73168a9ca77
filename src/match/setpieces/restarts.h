// Restarts: the restart spots of every situation, the taker's motion set,
// the restart wait state that counts the preparation of a stoppage, the
// injury recovery delay and the common checks the set-piece handlers run on
// their first step.
#pragma once

#include <cstdint>

#include "match/core/match_flow.h"

struct MatchPlayer;

// Situations 2, 3, 4 and 9 (free kick, throw-in, corner, goal kick).
bool situation_is_set_piece();
void situation_14_update();
void ball_out_of_play_step();

// Spots (pitch units) by situation; see restart_position (match_flow.h).
void corner_taker_spot(float& x, float& z, std::uint8_t id);
void throw_in_spot(float& x, float& z);
void goal_kick_taker_spot(float& x, float& z);

// Motion set of the extra motion bank a taker needs (0xffff none).
std::uint16_t restart_taker_motion_set(std::uint8_t id);
std::uint16_t kickoff_motion_set();
// The motion key the taker's restart needs loaded into the extra motion
// bank; 0 when it is already there or the situation needs none.
std::uint16_t restart_motion_key(std::uint8_t id);
// Situation 9 with a goal-kick set (97 or 98) in the extra motion bank.
bool goal_kick_motions_loaded();

// Frames of the recovery clock an injury of a class keeps a player off.
std::int32_t injury_return_delay(int injury_class);

// The installed restart hook of the match hook table; none is installed,
// so play goes on (1).
int restart_hook();


// Lifetime: per restart; restart_wait_reset at every stoppage.
struct RestartWaitState {
  // 1 at rest, 128 while preparing, 255 once the players are placed.
  std::uint8_t state = 1;
  std::uint8_t placing_done = 0;
  std::uint8_t further_flag = 0;
  std::int32_t frames = 0;
  std::uint8_t second_state = 1;
  // The hold counter and the situation frame counter set by the restart
  // preparation.
  std::int32_t hold_counter = 0;
  std::int32_t situation_frames = 0;
  // The ball-claim countdown set at every restart.
  std::uint8_t ball_claim_countdown = 0;
  // The scene shot the match last asked the camera for while play stood
  // (the restart cut-scene's, a reacting player's close-up): the low byte of
  // its camera flags, non-zero until the camera moves on (the scene's end, a
  // restart's own camera), and the player it frames.
  std::uint8_t scene_shot_flags = 0;
  std::uint8_t scene_shot_subject = 0;
  bool operator==(const RestartWaitState&) const = default;
};
extern RestartWaitState& g_restart_wait;  // in g_match_state
void reset_restart_wait_state();

std::uint8_t restart_wait_begin();
void restart_wait_set(std::uint8_t value);
void restart_wait_count();
std::int32_t restart_wait_frames();
bool restart_wait_over();
void restart_wait_reset();

struct FixedSpotShot;
// A fixed-spot shot asked of the camera, kept as the match's view of it:
// scene_shot_flags reads its flags, and scene_shot_subject its player, until
// end_scene_shot.
void request_fixed_spot_shot(const FixedSpotShot& shot);
void end_scene_shot();
std::uint8_t scene_shot_flags();
std::uint8_t scene_shot_subject();

// The restart preparation (restart_setup.cpp).
void begin_restart();
// Chooses the camera of the restart after refreshing the controller rows.
void restart_camera();
// Hands the pad-driven players back to their pads, except the ones the
// situation keeps (takers, keepers, the wall; nobody at a penalty).
void release_pad_players_at_restart();
void prepare_restart();
void stop_player_for_restart(MatchPlayer* player);
void reset_parked_players();
void stop_restart_walks();
void set_restart_rendering(int on);
int restart_wait_ready();
// Part of the reload: while the chosen taker's man is still in his figure,
// on the sheet and shown, nothing changes (false); otherwise the taker is
// chosen again and the players placed by the restart's kind (true).
bool repick_restart_taker();

// The common checks of a set piece's first step: 1 to go on, 0 to wait (the
// match situation may have been switched).
int check_players_down();
int check_pending_substitution();
int check_injury_stoppage();
int check_returning_player();
// The shortage test of the restarts: 0 in the drills, else the side
// shortage (0 none, 1 a side is out of players, 2 short but able to
// substitute).
int restart_shortage_kind();
// The hook the match set-up installs for a side short of players (the team
// settings screen at the stoppage): a restart in its hook step polls it
// until it gives non-zero. With none installed it gives 1 at once.
using ShortageHookFn = int (*)();
void install_shortage_hook(ShortageHookFn hook);
int run_shortage_hook();
void end_match_short_side();
// At a restart's set-up: a side too short to play ends the match, a side
// short but still able to play sends the restart to its shortage-hook step.
// True when the set-up stops there.
bool stop_set_up_for_short_side(std::uint8_t shortage_hook_step);
// The restart's taker, or nullptr when none is named.
MatchPlayer* restart_taker_or_null();
bool any_player_in_scripted_state();
bool find_injured_player();
bool injured_player_can_return();

// Restart-kind tests for the sound cues (false outside a match).
bool restart_is_corner();
bool restart_is_goal_kick();
bool restart_is_direct_kick();
bool restart_is_throw_in();
bool offside_restart_walk();
bool restart_is_free_kick();

// The player's squad row is on the sheet and not blocked.
bool player_squad_ok(const MatchPlayer* player);
// wind_down_players (set_piece_frame.h) is built here beside the other
// stoppage services.
void choose_restart_wait_motion(MatchPlayer* player, int blend);
// Situation 9 with the restart-wait motion set (key 97 or 98) loaded in the
// extra motion bank slot.
bool restart_wait_set_loaded();
// Takes the in-match input prompt away once the situation frame counter
// passes 1.5 seconds (1 second for a pad-driven player), or at once when a
// computer-driven player has press bits.
void expire_input_prompt(const MatchPlayer* player);

// The set-piece frame's record (see set_piece_frame.h).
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
  // The squad slot the taker's figure held when this stoppage made its
  // substitutions (255 none made): a man brought on in that figure is not
  // the taker who was chosen.
  std::uint8_t taker_entry = 255;
  // DrillPlayerMasks by team index: bit k set lets the side's player k + 1
  // take part in a drill. Team 0 all, team 1 the keeper only.
  std::uint32_t drill_masks[2] = {0xffffffffu, 1u};
  bool operator==(const SetPieceFrame&) const = default;
};
extern SetPieceFrame& g_set_piece_frame;  // in g_match_state
void reset_set_piece_frame();

// The free kick's record (see free_kick.h).
// Lifetime: per match (in g_match_state). The set-up of every free kick
// clears the latches; the remembered takers outlive the free kick.
struct FreeKickRecord {
  // 0 a normal free kick, 2 the two-man routine (1 is never stored).
  std::uint8_t mode = 0;
  std::uint8_t kick_prepared = 0;
  // 1 mirrors the second player to the other side of the ball.
  std::uint8_t routine_variant = 0;
  // 0 places the second player by his tap motion's contact, 1 640 units off.
  std::uint8_t placement_flag = 0;
  // 1 when the taker plays his kick with a run-up motion.
  std::uint8_t run_up_flag = 1;
  std::uint8_t toggle_count = 0, toggle_latch = 0, steer_latch = 0;
  std::uint8_t curl_flag = 0, keeper_side_flag = 0, curl_mark = 0;
  // Markers 1-4, set by the taker placement (see set_piece_kick.h).
  std::uint8_t kick_markers[4] = {};
  // The last free-kick taker, second player and further taker, by index in
  // the team (255 none).
  std::uint8_t remembered_takers[3] = {255, 255, 255};
  // The remembered taker offset from the team's first id (255 none).
  std::uint8_t taker_offset = 255;
  // The prepared shot's power (204..316).
  std::int16_t shot_power = 0;
  // The free-kick panel was posted.
  std::uint8_t panel_shown = 0;
  std::uint8_t aim_help = 0;
  // The wall: its size, the ranked players (255 after the last), the order
  // by z that sort_wall_players leaves, the shared decision, the two command
  // locks and the kick-pending flag.
  std::uint8_t wall_count = 0;
  std::uint8_t wall_players[10] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  std::uint8_t wall_order_count = 0;
  std::uint8_t wall_order[10] = {};
  std::uint8_t wall_decided = 0, wall_code = 255, wall_kind = 0;
  std::uint8_t command_locks[2] = {};
  std::uint8_t kick_pending = 0;
  // The set-piece roles (set_piece_roles.h): SetPieceSlotOrder, the box
  // slots handed out, their companion (60 once roles are dealt, 0 when the
  // free kick lies too deep), the defender each side sent forward (0 none).
  std::uint8_t slot_order[7] = {0, 1, 2, 3, 4, 5, 6};
  std::uint16_t assign_count = 0, assign_companion = 0;
  std::uint8_t forward_sent[2] = {};
  // CornerVariantFlag: the corner taker held 0x400 when he went to kick.
  std::uint8_t corner_variant = 0;
  bool operator==(const FreeKickRecord&) const = default;
};
extern FreeKickRecord& g_free_kick;  // in g_match_state
void reset_free_kick_record();

// Puts a set-piece taker behind the ball at the start of his run-up (see
// set_piece_kick.h); the penalty shoot-out calls it too.
void place_taker_at_ball(MatchPlayer* taker, std::uint16_t aim);

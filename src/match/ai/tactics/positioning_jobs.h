// Positioning jobs: the off-ball job every computer-driven figure carries
// (mark a man, make a run, hold a line, take part in a restart ...) and its
// per-frame dispatcher, with the per-frame upkeep of every player.
//
// run_positioning_job runs for each player the per-player update drives by
// the computer path, before his action-state handler: it refreshes the
// sector evaluation of his side's two active players, clears his command
// words, decides whether he re-thinks his job this frame (his turn in a
// rotating schedule of ScaledFrameTable entry 22 frames, or 4 / 2 while a
// re-think flag is set), gives the side's active player his job (12 for the
// ball player, whose decisions are the computer player input), runs the
// job's handler and in play refreshes his formation target. Between his
// turns a player repeats his saved held word.
//
// The job handlers: 12 runs the ball player's input, 3 the throw-in support,
// 1 and 4 the restart positioning, the jobs of the side with the ball are in
// attacking_jobs.h and those of the side without it in defending_jobs.h; the
// others are not built yet and hold the player at his formation place
// (least behaviour).
#pragma once

#include <cstdint>

#include "match/ai/tactics/formation_targets.h"
#include "match/ai/tactics/positioning_fields.h"

struct MatchPlayer;

// The re-think bits of RethinkFlags.
constexpr std::uint32_t kRethinkJobChanged = 1u;
constexpr std::uint32_t kRethinkPossession = 2u;
constexpr std::uint32_t kRethinkOffsideLine = 4u;
constexpr std::uint32_t kRethinkMarkers = 8u;

void run_positioning_job(MatchPlayer* player);
bool ai_update_slot_due(const MatchPlayer* player);
void update_formation_target(MatchPlayer* player);
void update_player_upkeep(MatchPlayer* player);

// Team tactics services around the dispatcher.
bool rethink_turn_due(const MatchPlayer* player);
// A ball played toward the player: every active opponent man-marking him
// (marking job) is told to think again about his marker's place.
void flag_markers_of(std::uint8_t id);
void set_player_job_if_changed(MatchPlayer* player, std::uint8_t job);
void run_job_handler(MatchPlayer* player);
void before_positioning_job(MatchPlayer* player);
void after_positioning_job(MatchPlayer* player);
void end_positioning_job(MatchPlayer* player);
// Clears the six words of the player's AI block.
void clear_ai_block(MatchPlayer* player);
// 0 defence, 1 middle, 2 attack: with flag 0 the line of his position
// code (as player_position_line), with any other flag the line of his
// defensive mode (0 and 2 as they are, anything else 1).
int player_position_line_ex(const MatchPlayer* player, int flag);
// 0..3 select the keeper's control path of the per-player update.
int ai_control_kind(const MatchPlayer* player);

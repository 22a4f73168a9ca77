// The players of a penalty shoot-out around the kicks: those waiting in the
// centre circle (state 73), the two lines watching from the halfway line,
// the taker's close-up and the closing run to the hero (state 74), and the
// calls the shoot-out makes to stage them.
//
// State 73 sub-states: 0 start, 1 idle, 2 walking to a spot, 4 standing.
// State 74 sub-states: 0 start by the shoot-out's step, 1 the taker's
// close-up, 2 idle, 4 walking back, 22 the run to the hero.
#pragma once

#include <cstdint>

#include "match/scenes/player_table.h"

struct MatchPlayer;

// The scene-skip pads (SceneSkipPadMask, player_table.h). Every pad may skip:
void scene_skip_pads_all();
// The pads that may skip a scene about the player: the pad that drives him
// alone, else every pad of his team, else all.
void scene_skip_pads_for_player(std::uint8_t id);
// 8 or 0x1000 when an allowed pad newly pressed one of the skip buttons
// (the first pad in order wins), else 0.
std::uint32_t scene_skip_pressed();
inline constexpr std::uint32_t kSceneSkipButtons = 0x1008;

// The shoot-out's scenes get ready: the three props the waiting players
// carry are made from their file and the opening's scene file is read into
// resource slot 2. Called once a frame by the shoot-out opening until it
// returns 1; a file that never arrives is given up after a bound.
int shootout_scene_prepare();
// The props and the scene files are released at the shoot-out's end.
void shootout_scene_clear();
// Scene mode: from the opening to the end of the shoot-out the scene hook
// holds its on value (the shell's end-of-frame hook of a scene).
void set_shootout_scene_mode(bool on);
inline constexpr int kShootoutPropSlots = 3;
struct ScenePropSlot;
ScenePropSlot* shootout_prop_slots();
// Stadiums whose shoot-out ending has its own motion family.
bool stadium_has_scene_variant();
// The close-up before a kick: taker and keeper go into state 74; the
// taker's close-up sets the shoot-out's scene-done flag at its end.
void start_shootout_cut_scene(std::uint8_t kicker, std::uint8_t keeper);
// The shoot-out is decided: everyone but the last taker and keeper starts
// his end reaction; the run to the hero sets the end-scene-done flag.
void start_shootout_closing_scene();
// The hero of the closing scene: the last taker when the winning side
// scored the last kick, else the keeper who faced it.
void record_shootout_winner(int side);
// Every frame of the after-kick and closing steps: the last kick's keeper
// leaves his kick state once he is free.
void shootout_keeper_after_kick();
void player_state_73_update(MatchPlayer* player);
void player_state_74_update(MatchPlayer* player);

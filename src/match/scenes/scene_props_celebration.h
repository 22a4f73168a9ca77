// The props of a goal celebration: five prop sets over the main scene prop
// table (scene_props.h), each a scene model file with a list of props and a
// way of showing them.
//
//   set 0, 1  a prop the scorer carries, on his figure, its clip following
//             his motion (the clips of scene file 37)
//   set 2     a prop standing at the touch line beside his run's target
//   set 3     the scoring team's props in two rows of four (clips of scene
//             file 88), the model file chosen by the stadium's variant
//   set 4     ten props placed behind the goal, turning toward the scorer,
//             the model file chosen by the home stadium
//
// The goal situation loads the chosen set with the celebration and releases
// it at the end of the scene; the celebration acts create the props when
// the act starts and step them every frame while they show.
#pragma once

#include <cstdint>

#include "match/scenes/player_table.h"
#include "match/scenes/scene_props.h"

inline constexpr int kCelebrationPropSets = 5;
// The prop set of a celebration without props.
inline constexpr int kNoCelebrationPropSet = kCelebrationPropSets;

// The scene file (an index of the scene file-id table) and prop list of
// each set, and the clip files the sets read into resource slot 2.
inline constexpr int kCelebrationPropFiles[kCelebrationPropSets] = {25, 26, 27, 62, 38};
inline constexpr int kCarriedPropClipFile = 37;
inline constexpr int kTeamPropClipFile = 88;
// The carried props play clip 1 of their clip file.
inline constexpr int kCarriedPropClip = 1;
const ScenePropListRow* celebration_prop_list(int set);

// The set-up bytes handed to the sets' set-up functions. Lifetime: from the
// load of a set to the next load; reset for tests.
struct CelebrationPropState {
  std::uint8_t setup[kScenePropDataBytes] = {};
};
extern CelebrationPropState g_celebration_props;
void reset_celebration_props();

// Reads the set's files into resource slots 0 and 2 (through resource area
// 11); nothing for a set outside 0..4.
void load_celebration_props(int set);
// Makes the set's props from row `list_index` of its list on and puts them
// in their places for the player.
void create_celebration_props(PlayerTableEntry entry, int set, int list_index);
// One frame of the set's props.
void step_celebration_props(PlayerTableEntry entry, int set);
// Releases every prop and resource slots 0-3.
void release_celebration_props();
// The first prop of the main table at the touch line beside the player's
// target, on the target's side of each axis (0 counting as positive).
void place_side_prop(PlayerTableEntry entry);

// The scene-prop callbacks of the character models: the file variants of
// the stadium props (38 by the home team's stadium and the weather, 62 and
// 89 by the stadium environment), the team prop dressed in a side's colours
// and kit, and the placed prop set at one of ten fixed placements.
#pragma once

#include <cstdint>

struct SceneProp;

inline constexpr int kPlacedPropPlacements = 10;

int prop38_variant(const std::uint8_t* data);
int stadium_env_prop_variant(const std::uint8_t* data);
void setup_team_prop(SceneProp* prop, const std::uint8_t* data);
void setup_placed_prop(SceneProp* prop, const std::uint8_t* data);
// Enters the variants of props 38, 62 and 89 and the set-ups of prop kinds
// 9 (the team prop) and 10 (the placed prop) in the prop table.
void install_scene_prop_callbacks();

// The scene scripts' private helpers, shared by the script files of this
// folder: the figures by slot, who is present, and showing, hiding and
// posing a figure.
#pragma once

#include <cstdint>

#include "match/core/match_player.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "presentation/scenes/event_scenes.h"

namespace scenefig {

inline constexpr int kSideFigures = 11;
inline constexpr int kReferee = 0;
inline constexpr MotionId kStanding = 447;
inline constexpr MotionId kIdle = 1090;

MatchPlayer& figure(int slot);
// The figure's script state (slots 0..22).
SceneFigureState& state_of(int slot);
// Player id 1..22 whose squad entry is present.
bool present(int id);
void hide(int slot);
// The figure's model as a script set-up leaves it: its level of detail
// (kAnyDetail keeps the level) and whether the level is held, its culled
// and always-drawn bytes; its head look is switched off.
inline constexpr int kAnyDetail = -1;
void set_scene_model(int slot, int detail, int lock, int culled, int always_drawn);
// The distances at which the figure's model drops its levels of detail:
// the scenes' own table for the walk-in's close shots, else the standard one.
void set_scene_detail_distances(int slot, bool scene_table);
// Placed at (x, 0, z) with the facing and move angle, shown, unmirrored,
// the motion at the frame (its rate scaled for the scene), hold 0.
void pose(int slot, float x, float z, std::uint16_t facing, MotionId motion, int frame);
// The motion at the frame, its rate scaled for the scene.
void play(int slot, MotionId motion, int frame);
// The present players of a side, in id order; their count.
int present_of(int side, int* ids);
// Sides the item names: p0 1 side 0, 2 side 1, otherwise both.
bool side_shown(int a, int side);
bool half_rate();
// The figure's motion and place are stepped this frame: it is active, or
// the scene's figures move.
bool scene_figure_steps(const MotionPlayer* mp);
// Present players counted per side; the absent ones hidden.
void recount_present_players();

}  // namespace scenefig

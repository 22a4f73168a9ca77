// The player instruction pages' widgets: the direction selector of the run
// directions (cell 0 done, cells 1..8 the eight direction flags of the
// player's run block; a player has at most two) and the opponent picker of the marking page (the
// other side's outfield positions 1..10).
#pragma once

#include <cstdint>

#include "frontend/team_settings/direction_selector.h"
#include "frontend/team_settings/opponent_picker.h"
#include "frontend/team_settings/widgets.h"

struct TeamSettingsSide;

constexpr int kRunBlockBytes = 9;

DirectionSelector& side_direction_selector(int side);
OpponentPicker& side_opponent_picker(int side);
// The position codes offered for a player by the line of his role.
int role_alternatives(std::uint8_t role, std::uint8_t* out);
// After a change of this side: every marker of the other side whose
// opponent is no longer a starter who can play falls back to zonal marking.
void cross_side_marking_check(TeamSettingsSide& s);

int page_instruction_player(TeamSettingsSide& s);
int page_instruction_menu(TeamSettingsSide& s);
int page_player_role(TeamSettingsSide& s);
int page_run_directions(TeamSettingsSide& s);
int page_player_mentality(TeamSettingsSide& s);
int page_marking(TeamSettingsSide& s);

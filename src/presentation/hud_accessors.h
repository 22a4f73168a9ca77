// Read-only views of the match for the HUD's elements: a player by id, the
// player a controller row drives, the ball, the substitutions made, a side
// without a controller, and the score banner's element description. The
// look-ups fill two single records that the readers below answer from;
// nothing here changes the match.
#pragma once

#include <cstdint>

#include "presentation/hud_elements.h"

struct MatchPlayer;
struct MotionPlayer;
struct CharacterModel;

struct MatchPlayerInfo {
  std::int32_t id = -1;
  MatchPlayer* player = nullptr;
  MotionPlayer* motion = nullptr;
  CharacterModel* model = nullptr;
};

// Lifetime: rewritten by every look-up; reset_hud_accessors (tests).
struct PadPlayerRecord {
  std::int32_t row = -1;
  std::int32_t controller = -1;
  MatchPlayerInfo info;
};
extern MatchPlayerInfo g_looked_up_player;
extern PadPlayerRecord g_pad_player;
void reset_hud_accessors();

int match_player_info(int id, MatchPlayerInfo* out);

int look_up_player(int id);
int looked_up_player_active();
void looked_up_player_position(float* x, float* y, float* z);
int looked_up_player_squad_slot();
int looked_up_player_team();
int looked_up_player_role();
float looked_up_player_stamina();

// The info's model point on the 512 x 448 screen (centred, y down); a point
// behind the camera comes negated; 0, 0 without a model.
void player_screen_point(const MatchPlayerInfo* info, float* x, float* y);

int look_up_pad_player(int row);
int pad_player_active();
int pad_player_visible();
int pad_player_controller();
int pad_player_colour();
int pad_player_squad_slot();
int pad_player_team();
int pad_player_cautions();
int pad_player_id();
void pad_player_screen_point(float* x, float* y);
int pad_row_marker_kind(int row);

void ball_position(float* x, float* y, float* z);
int ball_active();

// Squad slots of the players a side brought on (kind 0, those not taken
// off again) or took off (kind 1) since the side's last shown mark.
int substitution_list(int kind, int side, std::uint8_t* out, int capacity);
int substituted_on_list(int side, int capacity, std::uint8_t* out);
int substituted_off_list(int side, int capacity, std::uint8_t* out);

// 1 when no controller chose the side and it has no menu pad.
int side_is_computer(int side);
const char* team_short_name(int team_id);

// The score banner's element descriptions by display style and variant.
void select_banner_desc(int style, int variant);
const HudLayoutDesc* banner_desc();
int banner_left_digit_sprite();
int banner_right_digit_sprite();

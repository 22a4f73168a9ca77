// The pictures of a player's row in the pause screens and the kicking-order
// panel: his position cell and his condition icon. The condition icons are thirteen 15 x 15 cells on the HUD sheet (texture 20160). Icons 0..4
// are the five conditions, 5..9 the same conditions of a player carrying a
// lasting injury, 10 a player who cannot take part, 11 and 12 the two
// injury classes.
#pragma once

#include <cstdint>

struct Sprite;
struct SquadPlayer;

inline constexpr int kConditionIcons = 13;
inline constexpr float kConditionIconSize = 15.0f;
// The cells' place on the HUD sheet: one row, 16 texels apart.
inline constexpr int kConditionIconLeft = 1, kConditionIconTop = 140, kConditionIconPitch = 16;

// The icon of a player: 10 when he cannot take part, 11 or 12 by his injury
// class, else his condition (0..4), 5 further on when his injury is lasting.
int condition_icon_of(const SquadPlayer& p);
// The icon's texels on the HUD sheet (u, v, width, height); false for an
// icon outside 0..12.
bool condition_icon_texels(int icon, std::int16_t uv[4]);
// Puts the icon on a textured sprite (sheet, texels and a 15 x 15 size);
// false, and the sprite untouched, for an icon outside 0..12 or without the
// sheet loaded.
bool set_condition_icon(Sprite* s, int icon);

// The position cell of the player at a sheet position of a side: his
// formation role for a starter when `starters_by_role`, else his position
// class (bits 12..15 of his first ability word).
int squad_row_badge_cell(int side, int position, bool starters_by_role);

/*
 * Chooses a squad player's condition icon and position badge, and points a sprite at the icon's
 * cell on the HUD sheet. condition_icon_of yields an icon number, which condition_icon_texels
 * turns into a cell and set_condition_icon puts on the sprite.
 */
#include "presentation/pause/condition_icons.h"

#include <algorithm>

#include "match/core/team_data.h"
#include "match/core/team_sheet.h"
#include "presentation/hud_elements.h"
#include "presentation/hud_overlay_panels.h"
#include "ui2d/sprites.h"
#include "ui2d/textures_2d.h"

namespace {

constexpr std::uint32_t kHudSheet = 20160;
constexpr int kConditions = 5;
constexpr int kLastingInjuryLevel = 2;
constexpr int kIconUnavailable = 10, kIconInjuryClass1 = 11, kIconInjuryClass2 = 12;
// A player's position class: bits 12..15 of his first ability word.
constexpr int kClassWord = 0, kClassBit = 12, kClassBits = 4;

}  // namespace

// The order sets the priority: unavailable beats an injury class, which beats form. Form is
// clamped to 0..4, so form 3 with injury level 2 gives 3 + 5 = 8.
int condition_icon_of(const SquadPlayer& p) {
  if (p.absent != 0 || p.missing != 0) return kIconUnavailable;
  if (p.injury_class == 1) return kIconInjuryClass1;
  if (p.injury_class == 2) return kIconInjuryClass2;
  const int condition = std::clamp<int>(p.form, 0, kConditions - 1);
  return p.injury_level == kLastingInjuryLevel ? condition + kConditions : condition;
}

bool condition_icon_texels(int icon, std::int16_t uv[4]) {
  if (icon < 0 || icon >= kConditionIcons) return false;
  // Icon 12 starts at u = 1 + 16 * 12 = 193.
  uv[0] = static_cast<std::int16_t>(kConditionIconLeft + kConditionIconPitch * icon);
  uv[1] = static_cast<std::int16_t>(kConditionIconTop);
  uv[2] = uv[3] = static_cast<std::int16_t>(kConditionIconSize);
  return true;
}

bool set_condition_icon(Sprite* s, int icon) {
  std::int16_t uv[4];
  if (!s || !condition_icon_texels(icon, uv)) return false;
  RegisteredTexture* sheet = find_texture(kHudSheet);
  if (!sheet) return false;
  set_sprite_texture(s, sheet);
  set_sprite_uv_rect(s, uv[0], uv[1], uv[2], uv[3]);
  set_sprite_rect(s, 0.0f, 0.0f, kConditionIconSize, kConditionIconSize);
  return true;
}

int squad_row_badge_cell(int side, int position, bool starters_by_role) {
  // Keeps the side within the two array entries. A result of -1 means no badge: a position off the
  // sheet, or a slot number outside the squad. The role path returns before the line-up is read.
  side &= 1;
  if (position < 0 || position >= kSheetSlots) return -1;
  if (starters_by_role && position < kStarterCount)
    return badge_cell_of_role(g_team_data.setups[side].current_roles[position]);
  const std::uint8_t slot = g_team_data.sheets[side].line_up[static_cast<std::size_t>(position)];
  if (slot >= kSquadSize) return -1;
  return lineup_badge_of_category(
      static_cast<int>(squad_ability_bits(g_team_data.squads[side][slot], kClassWord, kClassBit, kClassBits)));
}

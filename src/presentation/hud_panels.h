// The side panels of the HUD: per screen side a team panel (slot 22) with
// the featured player's name, position badge, stamina bar and the team's
// tactics level; a kick gauge (slot 9) that grows while a kick is charged
// and sits in the side's panel; and the strategy icons (slot 10), one per
// active strategy of a side that a controller plays. All three hide while
// another element claims the screen.
#pragma once

#include <cstdint>

#include "presentation/hud_elements.h"
#include "presentation/hud_score_clock.h"

struct TeamPanelRow {
  std::int8_t animation;
  std::uint8_t shown, stamina, name;
};
extern const TeamPanelRow kTeamPanelAnimTable[8];
extern const HudLayoutDesc kTeamPanelDescs[2];

// Lifetime: from team_panels_init (HUD creation) to the HUD's end.
struct TeamPanel {
  UiElement* element = nullptr;
  UiStateTimer opacity;
  std::int32_t factor = 255;
  std::int32_t applied_alpha = -1;
  std::int32_t squad_slot = 0, screen_side = 0, badge = 0;
  std::uint8_t name_shown = 0, name_enabled = 0, frame_shown = 0, frame_enabled = 0;
  std::uint8_t gauge_shown = 0, gauge_holding = 0, stamina_shown = 0, stamina_enabled = 0;
  std::int32_t previous_combination = -1;
  std::uint8_t enabled = 0;
  std::int32_t last_level = -1, last_level_animation = -1;
  std::int32_t last_stamina_width = -1, last_stamina_animation = -1;
  std::uint8_t low = 0;
  std::int32_t animation = -1;
  std::int32_t last_gauge_animation = -1;
};
extern TeamPanel g_team_panels[2];

// Lifetime: from kick_gauges_init to the HUD's end.
struct KickGauge {
  std::uint8_t dirty = 0;
  std::uint8_t state = 0;
  std::int32_t alpha = 0;
  float value = 0.0f;
  float x = 0.0f, y = 0.0f;
};
struct KickGauges {
  KickGauge side[2];
  float full_width = 151.0f;
};
extern KickGauges g_kick_gauges;

// Lifetime: from strategy_icons_init to the HUD's end.
struct StrategyIcons {
  std::uint8_t set_mask = 0;
  std::uint8_t shown_mask = 0;
  std::int32_t last_mask[2] = {-1, -1};
};
extern StrategyIcons g_strategy_icons;

constexpr int kStrategySprite = 33;
constexpr int kKickGaugeSprite = 42;

void team_panels_init();
void team_panels_update();
void team_panels_on_show(int flag);
void team_panels_on_opacity(int alpha);
void team_panels_set_name(int on);
void team_panels_set_frame(int on);
void team_panels_set_stamina(int on);
void team_panels_apply(int on);
void team_panel_gauge_flag(int side, int on);
void team_panels_clear_gauge_flags();

void kick_gauges_init();
void kick_gauges_update();
void kick_gauge_set_value(int side, float fraction);
void kick_gauges_hide();
void kick_gauge_refresh(int side, int flag);
void kick_gauges_reset();
void kick_gauge_place(int side, float x, float y);
void kick_gauge_set_width(float w);
// The bar's width now (tests).
float kick_gauge_width(int side);

void strategy_icons_init();
void strategy_icons_update();
void strategy_icons_refresh(int all);

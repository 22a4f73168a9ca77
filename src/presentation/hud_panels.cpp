/*
 * Draws three pieces of the match HUD for the two screen sides: the featured player's panel, the
 * kick gauge bar and the strategy icons. Each init function creates its sprites and registers an
 * update, an exit and show and opacity callbacks with the HUD. Panels and gauges feed each other:
 * update_panel hands the gauge its position and width, and kick_gauges_update reports back whether
 * a bar is held, which helps to pick the panel's animation. Gauges and icons also read the panels'
 * element and enabled fields, so an absent or disabled panel empties them. Panels and gauges are
 * indexed by screen side, and the team behind one is found by XOR with hud_side_parity().
 */
#include "presentation/hud_panels.h"

#include "match/ai/tactics/team_tactics.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "modes/match_modes.h"
#include "presentation/hud_accessors.h"
#include "presentation/hud_core.h"
#include "presentation/hud_support.h"
#include "presentation/match_interface_setup.h"
#include "presentation/ui_text_images.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui_services.h"

TeamPanel g_team_panels[2];
KickGauges g_kick_gauges;
StrategyIcons g_strategy_icons;

// Indexed by name + 2 * stamina + 4 * gauge, so the row order is fixed by that sum. Name and
// stamina without a gauge give row 3, {0, 1, 1, 1}. The last two columns repeat the stamina and
// name bits of the index.
const TeamPanelRow kTeamPanelAnimTable[8] = {
    {7, 0, 0, 0}, {2, 1, 0, 1}, {4, 1, 1, 0}, {0, 1, 1, 1}, {6, 1, 0, 0}, {3, 1, 0, 1}, {5, 1, 1, 0}, {1, 1, 1, 1},
};

namespace {

constexpr int kBadgeSprite = 0, kFrameSprite = 1, kLevelSprite = 2, kNameSprite = 3, kStaminaSprite = 4;

// Part keys of a screen side's panel, read from its descriptor: badge
// (the anchor), frame, name, stamina bar and kick gauge.
struct PanelParts {
  int badge, frame, name, stamina, gauge;
};
// The panel_entry_* calls take no side and read the descriptor selected last, hence the select
// first. The selection stays changed afterwards, so a caller that reads entries itself must select
// its own side again.
PanelParts parts_of(int screen_side) {
  select_panel_descriptor(screen_side);
  return {panel_entry_part_byte(0), panel_entry_value2(kFrameSprite), panel_entry_part(0, nullptr),
          panel_entry_second(0), panel_entry_part(1, nullptr)};
}
// The part of a tactics level (0..4) on a screen side's panel.
int level_part(int screen_side, int level) {
  select_panel_descriptor(screen_side);
  return panel_entry_value(level);
}
// Texel x, y, width and height; frame_provider reuses the last two as the drawn size, so the frame
// appears at one unit per texel.
constexpr std::int16_t kFrameTexels[4] = {17, 74, 18, 23};
// Row 0 is the normal bar, row 1 the low one. Both are a single texel high and are stretched to
// the size given when the bar is placed.
constexpr std::int16_t kStaminaTexels[2][4] = {{20, 97, 67, 1}, {20, 99, 67, 1}};
constexpr float kStaminaFull = 124.0f;
constexpr float kStaminaLow = 0.2f;
constexpr float kStaminaHeight = 2.0f;

// The panel whose providers run now.
int g_building = 0;

SpriteGroup* panel_group(const TeamPanel& p) { return ui_element_sprite_group(p.element); }
Sprite* panel_sprite(const TeamPanel& p, int i) { return group_sprite_at(panel_group(p), i); }
LayoutInstance* panel_layout(const TeamPanel& p) { return ui_element_layout(p.element); }
int anchor_of(int screen_side) { return parts_of(screen_side).badge; }

// The providers receive no panel, so they find theirs through g_building, which must be set before
// the element is built.
void badge_provider(Sprite* s, int, int key, int anchor) {
  place_badge_cell(s, g_team_panels[g_building].badge, panel_layout(g_team_panels[g_building]), key, anchor);
}

void frame_provider(Sprite* s, int, int key, int anchor) {
  const float size[2] = {static_cast<float>(kFrameTexels[2]), static_cast<float>(kFrameTexels[3])};
  set_sprite_image_at_part(s, g_hud.textures[1], kFrameTexels, size, panel_layout(g_team_panels[g_building]), key,
                           anchor);
}

// Uses the cell of tactics level 0; update_panel later swaps in the cell of the side's real level.
void level_provider(Sprite* s, int, int key, int anchor) {
  const std::int16_t uv[4] = {2, 66, 16, 5};
  const float size[2] = {16.0f, 5.0f};
  set_sprite_image_at_part(s, g_hud.textures[0], uv, size, panel_layout(g_team_panels[g_building]), key, anchor);
}

// Needs screen_side filled in before the build, because the team is derived from it: with parity
// 1, screen side 0 shows the player of team side 1.
void name_provider(Sprite* s, int, int key, int anchor) {
  const TeamPanel& p = g_team_panels[g_building];
  const int side = (p.screen_side ^ hud_side_parity()) & 1;
  place_text_at_node(s, player_name_image(side, p.squad_slot), panel_layout(p), key, anchor, 1);
}

// Starts at width 0; the real width comes from the player's stamina in update_panel.
void stamina_provider(Sprite* s, int, int key, int anchor) {
  const float size[2] = {0.0f, kStaminaHeight};
  set_sprite_image_at_part(s, g_hud.textures[0], kStaminaTexels[0], size, panel_layout(g_team_panels[g_building]),
                           key, anchor);
}

// One set of rows per screen side. The leading numbers follow kBadgeSprite to kStaminaSprite, the
// indices by which update_panel fetches the sprites.
constexpr TextProviderRow kPanelRows[2][5] = {
    {{0, badge_provider, 10}, {1, frame_provider, 8}, {2, level_provider, 8}, {3, name_provider, 9},
     {4, stamina_provider, 6}},
    {{0, badge_provider, 20}, {1, frame_provider, 18}, {2, level_provider, 18}, {3, name_provider, 19},
     {4, stamina_provider, 16}},
};

bool drills() { return g_match_settings.play_mode == kPlayModeDrills; }

void set_visible(Sprite* s, bool on) { set_sprite_visible(s, on ? 1 : 0); }

void refresh_name(TeamPanel& p, int screen_side) {
  g_building = screen_side;
  const int side = (screen_side ^ hud_side_parity()) & 1;
  Sprite* s = panel_sprite(p, kNameSprite);
  place_text_at_node(s, player_name_image(side, p.squad_slot), panel_layout(p), parts_of(screen_side).name,
                     anchor_of(screen_side), 1);
  std::uint8_t tint[4] = {255, 255, 255, 255};
  // Badge cells 5, 6, 13 and 15 take colour 1 for the name, the others colour 0.
  const bool second = p.badge == 5 || p.badge == 6 || p.badge == 13 || p.badge == 15;
  ui_colour(second ? 1 : 0, tint);
  tint[3] = 255;
  set_sprite_colour(s, tint);
}

// Runs once per screen side and update. The flags are first reduced to a part combination, which
// selects the animation; the later steps compare that animation with the one they last used,
// because a new animation can move the parts their sprites sit on.
void update_panel(int screen_side) {
  TeamPanel& p = g_team_panels[screen_side];
  if (!p.element) return;
  LayoutInstance* in = panel_layout(p);
  const PanelParts parts = parts_of(screen_side);
  // 1. Opacity.
  if (p.opacity.pending) {
    p.opacity.value = p.opacity.target;
    p.opacity.pending = 0;
  }
  // The HUD's opacity scaled by the panel's own factor in whole numbers: opacity 200 with factor
  // 128 gives 25600 / 255 = 100.
  const int a = p.opacity.value * p.factor / 255;
  if (a != p.applied_alpha) {
    p.applied_alpha = a;
    set_layout_alpha(in, a);
    set_group_alpha(panel_group(p), static_cast<std::uint8_t>(a));
  }
  // 2. Part combination.
  const bool c = !hud_screen_claimed() && p.enabled;
  // Each part needs two consents: the shown flag, set for all parts by team_panels_on_show, and a
  // flag of its own. The name, frame and stamina take theirs from the display options.
  const int name = c && p.name_shown && p.name_enabled;
  const int frame = c && p.frame_shown && p.frame_enabled;
  // gauge_holding is written by kick_gauges_update, so the panel reacts to a bar the gauge code
  // has already processed.
  const int gauge = c && p.gauge_shown && p.gauge_holding;
  const int stamina = c && p.stamina_shown && p.stamina_enabled;
  // The frame counts here but not in the table index, since it does not affect the animation.
  // Toggling it alone still changes the combination and so refreshes the visibility: frame alone
  // gives combination 2 with row 0.
  const int combination = name | frame << 1 | gauge << 2 | stamina << 3;
  const TeamPanelRow& row = kTeamPanelAnimTable[name + 2 * stamina + 4 * gauge];
  if (combination != p.previous_combination) {
    p.previous_combination = combination;
    p.animation = row.animation;
    set_layout_animation(in, row.animation);
    // Row 0 hides the layout, but a frame without other parts still needs it visible.
    set_layout_visible(in, row.shown || frame ? 1 : 0);
    set_visible(panel_sprite(p, kFrameSprite), frame);
    set_visible(panel_sprite(p, kLevelSprite), frame);
    set_visible(panel_sprite(p, kNameSprite), row.name);
    set_visible(panel_sprite(p, kBadgeSprite), row.name);
    set_visible(panel_sprite(p, kStaminaSprite), row.stamina);
  }
  // 3. The featured player of the side.
  const int side = (screen_side ^ hud_side_parity()) & 1;
  // The looked_up_player_* getters answer for the player looked up last, so all of them are read
  // here before other work is done.
  look_up_player(featured_player(side));
  p.squad_slot = looked_up_player_squad_slot();
  p.screen_side = screen_side;
  p.badge = badge_cell_of_role(looked_up_player_role());
  const float stamina_fraction = looked_up_player_stamina();
  // 4, 5. Name image and badge.
  refresh_name(p, screen_side);
  if (row.name) place_badge_cell(panel_sprite(p, kBadgeSprite), p.badge, in, parts.badge, anchor_of(screen_side));
  set_visible(panel_sprite(p, kBadgeSprite), row.name);
  // 6. Tactics icon.
  const int level = side_tactics_level(side) & 7;
  // The mask allows 0 to 7 but there are only five levels; 5 to 7 leave the icon as it was.
  if (level <= 4 && (level != p.last_level || p.animation != p.last_level_animation)) {
    p.last_level = level;
    p.last_level_animation = p.animation;
    // The level cells are stacked 7 texels apart: level 3 is at y 66 + 21 = 87.
    const std::int16_t uv[4] = {2, static_cast<std::int16_t>(66 + 7 * level), 16, 5};
    const float size[2] = {16.0f, 5.0f};
    Sprite* s = panel_sprite(p, kLevelSprite);
    set_sprite_image_at_part(s, g_hud.textures[0], uv, size, in, level_part(screen_side, level), anchor_of(screen_side));
    set_visible(s, frame);
  }
  // 7. The kick gauge follows the panel's gauge part.
  if (p.animation != p.last_gauge_animation) {
    p.last_gauge_animation = p.animation;
    float r[4] = {};
    if (layout_part_rect(in, r, parts.gauge)) {
      // Only posts the place, 3 units off the part's top value; the gauge sprite moves in
      // kick_gauges_update.
      kick_gauge_place(screen_side, r[0], r[1] - 3.0f);
      kick_gauge_set_width(r[2]);
    }
  }
  // 8. Stamina bar.
  const int width = static_cast<int>(stamina_fraction * kStaminaFull);
  // The threshold itself counts as low.
  const bool low = stamina_fraction <= kStaminaLow;
  // The low flag needs its own test because the width is cut to whole units: stamina 0.2 (24.8)
  // and 0.201 (24.9) both give width 24, yet they use different texels.
  if (width != p.last_stamina_width || p.animation != p.last_stamina_animation || low != (p.low != 0)) {
    p.last_stamina_width = width;
    p.last_stamina_animation = p.animation;
    p.low = low ? 1 : 0;
    const float size[2] = {static_cast<float>(width), kStaminaHeight};
    Sprite* s = panel_sprite(p, kStaminaSprite);
    set_sprite_image_at_part(s, g_hud.textures[0], kStaminaTexels[low ? 1 : 0], size, in, parts.stamina,
                             anchor_of(screen_side));
    set_visible(s, row.stamina && stamina);
  }
}

// Resetting the panel clears its element pointer, which makes update_panel return early and the
// gauges and icons treat the side as empty.
void free_panels() {
  for (TeamPanel& p : g_team_panels) {
    ui_element_free(p.element);
    p = TeamPanel{};
  }
}

}  // namespace

const HudLayoutDesc kTeamPanelDescs[2] = {
    {2, 5, 0, kPanelRows[0], 5, nullptr, 0, nullptr, 0, nullptr, 0},
    {3, 5, 0, kPanelRows[1], 5, nullptr, 0, nullptr, 0, nullptr, 0},
};

void team_panels_init() {
  const FileId file = hud_layout_file_of_style(hud_style());
  for (int s = 0; s < 2; ++s) {
    TeamPanel& p = g_team_panels[s];
    p = TeamPanel{};
    p.screen_side = s;
    // Both screen_side and g_building must be in place before build_ui_element, since the
    // providers read them.
    g_building = s;
    select_panel_descriptor(s);
    p.element = ui_element_create(file, panel_entry_set(0));
    build_ui_element(p.element, panel_entry_object(0), file);
    set_layout_visible(panel_layout(p), 0);
    set_layout_alpha(panel_layout(p), 255);
    for (int i = 0; i < 5; ++i) set_visible(panel_sprite(p, i), false);
    // Selects the side again so that the flag below is read from this panel's descriptor, whatever
    // was selected during the build.
    select_panel_descriptor(s);
    // Outside drills both panels are enabled; in drills only a panel whose descriptor flag 0 is
    // set.
    p.enabled = drills() && !panel_entry_flag(0) ? 0 : 1;
  }
  hud_register_element(kHudSlotTeamPanels, team_panels_update, free_panels);
  hud_set_element_callbacks(kHudSlotTeamPanels, team_panels_on_show, team_panels_on_opacity);
}

void team_panels_update() {
  update_panel(0);
  update_panel(1);
}

void team_panels_on_show(int flag) {
  for (TeamPanel& p : g_team_panels) {
    const auto f = static_cast<std::uint8_t>(flag ? 1 : 0);
    p.name_shown = p.frame_shown = p.gauge_shown = p.stamina_shown = f;
  }
}

// Only records the target; update_panel adopts it in one step at its next run, without a fade.
void team_panels_on_opacity(int alpha) {
  for (TeamPanel& p : g_team_panels) {
    p.opacity.target = alpha;
    p.opacity.pending = 1;
  }
}

void team_panels_set_name(int on) {
  for (TeamPanel& p : g_team_panels) p.name_enabled = static_cast<std::uint8_t>(on ? 1 : 0);
}
void team_panels_set_frame(int on) {
  for (TeamPanel& p : g_team_panels) p.frame_enabled = static_cast<std::uint8_t>(on ? 1 : 0);
}
// A side played by the computer gets no stamina bar even when the option is on. The answer is
// taken at the time of the call, so it must be called again when control or parity changes.
void team_panels_set_stamina(int on) {
  for (int s = 0; s < 2; ++s) {
    const int side = (s ^ hud_side_parity()) & 1;
    g_team_panels[s].stamina_enabled = static_cast<std::uint8_t>(on && !side_is_computer(side) ? 1 : 0);
  }
}

// With on 0 all three parts go off; otherwise each follows its own bit of g_hud_display_flags.
void team_panels_apply(int on) {
  team_panels_set_name(on && (g_hud_display_flags & kHudPanelName));
  team_panels_set_frame(on && (g_hud_display_flags & kHudPanelFrame));
  team_panels_set_stamina(on && (g_hud_display_flags & kHudPanelStamina));
}

void team_panel_gauge_flag(int side, int on) { g_team_panels[side & 1].gauge_holding = static_cast<std::uint8_t>(on ? 1 : 0); }

void team_panels_clear_gauge_flags() {
  for (TeamPanel& p : g_team_panels) p.gauge_holding = 0;
}

// ---------------------------------------------------------------- kick gauges

namespace {

// The first set marks what changed since the last update (dirty), the second is the lasting
// condition of a gauge (state). Their values overlap, so they must not be mixed.
enum : std::uint8_t { kGaugeVisibility = 1, kGaugeValue = 2, kGaugePosition = 4 };
enum : std::uint8_t { kGaugeEnabled = 1, kGaugeOn = 2, kGaugeShown = 4, kGaugeHolding = 8 };
constexpr float kGaugeHeight = 5.0f;
constexpr std::int16_t kGaugeTexels[4] = {1, 122, 85, 5};
// Used until update_panel places the gauge on its panel's part.
constexpr float kGaugeDefaultX[2] = {-224.0f, 73.0f};
constexpr float kGaugeDefaultY = 155.0f;

void set_state(KickGauge& g, std::uint8_t bit, bool on) {
  if (on) g.state |= bit;
  else g.state &= static_cast<std::uint8_t>(~bit);
}

void gauges_on_show(int flag) {
  for (KickGauge& g : g_kick_gauges.side) {
    set_state(g, kGaugeOn, flag != 0);
    set_state(g, kGaugeShown, flag != 0);
    g.dirty |= kGaugeVisibility;
  }
}

void gauges_on_opacity(int alpha) {
  for (KickGauge& g : g_kick_gauges.side) {
    g.alpha = alpha;
    set_state(g, kGaugeShown, (alpha & 1) != 0);
    g.dirty |= kGaugeVisibility;
  }
}

void gauges_exit() {
  hud_remove_sprite(kKickGaugeSprite);
  hud_remove_sprite(kKickGaugeSprite + 1);
}

}  // namespace

// Starts with kGaugeEnabled alone, so a bar stays hidden until the show callback sets kGaugeOn and
// kGaugeShown.
void kick_gauges_init() {
  KickGauges& k = g_kick_gauges;
  k = KickGauges{};
  for (int s = 0; s < 2; ++s) {
    KickGauge& g = k.side[s];
    g.x = kGaugeDefaultX[s];
    g.y = kGaugeDefaultY;
    g.state = kGaugeEnabled;
    Sprite* sp = hud_add_sprite(g_hud.main_group, kKickGaugeSprite + s, g.x, g.y, 0.0f, kGaugeHeight, g_hud.textures[0]);
    set_sprite_uv_rect(sp, kGaugeTexels[0], kGaugeTexels[1], kGaugeTexels[2], kGaugeTexels[3]);
    set_sprite_visible(sp, 0);
  }
  hud_register_element(kHudSlotKickGauges, kick_gauges_update, gauges_exit);
  hud_set_element_callbacks(kHudSlotKickGauges, gauges_on_show, gauges_on_opacity);
}

// The value lasts for one update, so it has to be posted again each frame to keep the bar up. It
// is not clamped: 0.5 draws half the full width, and more than 1 would overrun it.
void kick_gauge_set_value(int side, float fraction) {
  KickGauge& g = g_kick_gauges.side[side & 1];
  g.value = fraction;
  g.dirty |= kGaugeValue;
}

void kick_gauges_hide() {
  for (KickGauge& g : g_kick_gauges.side) {
    set_state(g, kGaugeShown, false);
    g.dirty |= kGaugeVisibility;
  }
}

// The holding flag set here lasts until the next kick_gauges_update, which derives it anew from
// the bar's value.
void kick_gauge_refresh(int side, int flag) {
  KickGauge& g = g_kick_gauges.side[side & 1];
  set_state(g, kGaugeHolding, flag != 0);
  g.dirty |= kGaugeVisibility;
}

// Clearing the values works without a HUD; the rest is done only when one exists.
void kick_gauges_reset() {
  for (int s = 0; s < 2; ++s) {
    KickGauge& g = g_kick_gauges.side[s];
    g.value = 0.0f;
    g.dirty |= kGaugeValue;
    if (hud_exists()) kick_gauge_refresh(s, 0);
  }
  if (hud_exists()) gauges_on_opacity(g_hud.current_alpha);
}

void kick_gauge_place(int side, float x, float y) {
  KickGauge& g = g_kick_gauges.side[side & 1];
  g.x = x;
  g.y = y;
  g.dirty |= kGaugePosition;
}

// One width serves both gauges, so the panel that reports last decides it.
void kick_gauge_set_width(float w) { g_kick_gauges.full_width = w; }

// Measured from the sprite's corners, so it tells what was last drawn and not a value posted
// since.
float kick_gauge_width(int side) {
  float c[4][4] = {};
  get_sprite_vertices(hud_sprite(kKickGaugeSprite + (side & 1)), c);
  return c[1][0] - c[0][0];
}

void kick_gauges_update() {
  KickGauges& k = g_kick_gauges;
  for (int s = 0; s < 2; ++s) {
    KickGauge& g = k.side[s];
    const TeamPanel& panel = g_team_panels[s];
    // Drops a value posted for a side that has no usable panel or while the screen is claimed, so
    // that the bar is drawn empty.
    if ((hud_screen_claimed() || !panel.element || !panel.enabled || !(g.state & kGaugeEnabled)) && g.value > 0.0f) {
      g.value = 0.0f;
      g.dirty |= kGaugeValue;
    }
    // A bar has a width only while the match posts a value every frame.
    const float v = (g.dirty & kGaugeValue) ? g.value : 0.0f;
    Sprite* sp = hud_sprite(kKickGaugeSprite + s);
    set_sprite_rect(sp, 0.0f, 0.0f, v * k.full_width, kGaugeHeight);
    // Must come before the visibility step, which passes this flag on to the panel.
    set_state(g, kGaugeHolding, v > 0.0f);
    // Set unconditionally, so the visibility block below runs at every update.
    g.dirty |= kGaugeVisibility;
    if (g.dirty & kGaugePosition) {
      const float p[4] = {g.x, g.y, 0.0f, 0.0f};
      set_sprite_position(sp, p);
    }
    if (g.dirty & kGaugeVisibility) {
      const bool on = (g.state & kGaugeOn) && (g.state & kGaugeShown);
      set_sprite_visible(sp, on && v > 0.0f ? 1 : 0);
      // kGaugeShown is left out here: after kick_gauges_hide a posted value still keeps the
      // panel's gauge part, though the bar is invisible.
      team_panel_gauge_flag(s, (g.state & kGaugeOn) && (g.state & kGaugeHolding));
    }
    // Clearing the value bit is what makes a posted value expire: without a new post the next
    // update draws width 0.
    g.dirty = 0;
  }
}

// ---------------------------------------------------------------- strategy icons

namespace {

// X goes by screen side, Y by place in the stack, 16 units apart.
constexpr float kIconX[2] = {-246.0f, 225.0f};
constexpr float kIconY[4] = {183.0f, 167.0f, 151.0f, 135.0f};
struct IconArt {
  float w, h;
  std::int16_t texels[4][4];
};
// Chosen by the low bit of side_strategy_set. Texels are indexed by strategy, and the second set's
// order differs from its order in the texture: strategy 0 is at y 87, not 33.
constexpr IconArt kIconSets[2] = {
    {17, 18, {{89, 33, 17, 18}, {89, 51, 17, 18}, {89, 69, 17, 18}, {89, 87, 17, 18}}},
    {21, 18, {{107, 87, 21, 18}, {107, 33, 21, 18}, {107, 51, 21, 18}, {107, 69, 21, 18}}},
};

// An icon needs three things: the display option, its bit in set_mask (the HUD's show state) and
// its bit in shown_mask (a strategy occupies the slot). Slots 0 to 3 belong to screen side 0, 4 to
// 7 to side 1.
void icon_visibility(int slot) {
  const int bit = 1 << slot;
  const bool on = (g_hud_display_flags & kHudStrategyOn) && (g_strategy_icons.set_mask & bit) &&
                  (g_strategy_icons.shown_mask & bit);
  hud_set_sprite_visible(kStrategySprite + slot, on ? 1 : 0);
}

void icons_on_show(int flag) {
  strategy_icons_refresh(flag);
  // Real masks run from 0 to 15, so -1 forces the next update to lay out both sides again.
  g_strategy_icons.last_mask[0] = g_strategy_icons.last_mask[1] = -1;
}

void icons_on_opacity(int alpha) {
  for (int i = 0; i < 8; ++i) hud_set_sprite_alpha(kStrategySprite + i, static_cast<std::uint8_t>(alpha));
}

void icons_exit() {
  for (int i = 0; i < 8; ++i) hud_remove_sprite(kStrategySprite + i);
  g_strategy_icons = StrategyIcons{};
}

}  // namespace

void strategy_icons_init() {
  g_strategy_icons = StrategyIcons{};
  for (int i = 0; i < 8; ++i) {
    Sprite* s = hud_add_sprite(g_hud.main_group, kStrategySprite + i, 0.0f, 0.0f, 16.0f, 16.0f, g_hud.textures[0]);
    set_sprite_visible(s, 0);
  }
  g_strategy_icons.set_mask = 0xff;
  hud_register_element(kHudSlotStrategyIcons, strategy_icons_update, icons_exit);
  hud_set_element_callbacks(kHudSlotStrategyIcons, icons_on_show, icons_on_opacity);
}

void strategy_icons_refresh(int all) {
  g_strategy_icons.set_mask = all ? 0xff : 0;
  for (int i = 0; i < 8; ++i) icon_visibility(i);
}

// Packs a side's active strategies into its first places without gaps. Mask 10 on screen side 1
// means strategies 1 and 3: they take slots 4 and 5, and slots 6 and 7 are hidden.
void strategy_icons_update() {
  if (!hud_exists()) return;
  StrategyIcons& st = g_strategy_icons;
  for (int c = 0; c < 2; ++c) {
    const int side = (c ^ hud_side_parity()) & 1;
    const TeamPanel& panel = g_team_panels[c];
    int mask = side_active_strategies(side) & 15;
    // An empty mask sends all four places through the hiding loop below.
    if (hud_screen_claimed() || !panel.element || !panel.enabled || side_is_computer(side)) mask = 0;
    if (mask == st.last_mask[c]) continue;
    st.last_mask[c] = mask;
    const IconArt& art = kIconSets[side_strategy_set(side) & 1];
    int place = 0;
    for (int l = 0; l < 4; ++l) {
      if (!(mask & (1 << l))) continue;
      const int slot = 4 * c + place;
      Sprite* s = hud_sprite(kStrategySprite + slot);
      set_sprite_uv_rect(s, art.texels[l][0], art.texels[l][1], art.texels[l][2], art.texels[l][3]);
      const float p[4] = {kIconX[c], kIconY[place], 0.0f, 0.0f};
      set_sprite_position(s, p);
      set_sprite_rect(s, 0.0f, 0.0f, art.w, art.h);
      // The bit has to be set before icon_visibility, which reads it.
      st.shown_mask = static_cast<std::uint8_t>(st.shown_mask | (1 << slot));
      icon_visibility(slot);
      ++place;
    }
    for (; place < 4; ++place) {
      const int slot = 4 * c + place;
      st.shown_mask = static_cast<std::uint8_t>(st.shown_mask & ~(1 << slot));
      icon_visibility(slot);
    }
  }
}

// The match-up card (panels 1 and 12) and the line-up cards (5 and 6).
#include <algorithm>

#include "match/core/match_rules.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "modes/match_sequence.h"
#include "presentation/hud_elements.h"
#include "presentation/hud_overlay_local.h"
#include "presentation/hud_overlay_panels.h"
#include "presentation/ui_text_images.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui_services.h"
#include "ui2d/widgets.h"

OverlayCard g_matchup_card;
// Both sides share this one state, and the text and sprite callbacks below read the side from it.
// Opening either side first frees whatever the other had built.
LineUpCard g_lineup_card;

namespace overlay_card {

// ---- shared life-cycle pieces

LayoutInstance* layout_of(const UiElement* e) { return ui_element_layout(e); }

// The card's layout, its sprite holder (shaded sprites) and its text parts.
UiElement* build_card(int set, int anchor_key, int sprites, const NodeTextEntry* texts, int text_count) {
  // The key is 0 until the resource step has recorded the style's layout. The card then stays
  // unbuilt, so callers must test the result for null.
  const FileId file = panel_layout_key(0);
  if (!file) return nullptr;
  UiElement* e = ui_element_create(file, set);
  if (!e || !e->instance) {
    ui_element_free(e);
    return nullptr;
  }
  LayoutInstance* in = e->instance;
  set_layout_layer(in, kLayer);
  set_layout_alpha(in, 255);
  set_layout_play_mode(in, 1);
  // Array 0 takes the sprites and array 1 the text parts; the alpha and visibility helpers below
  // fetch the texts from array 1. With no sprites, array 0 is left unset.
  if (sprites > 0) {
    PtrArray* a = ptr_array_create(1);
    ptr_array_add(a, 0, attach_sprite_holder_shaded(in, anchor_key, sprites));
    ui_element_set_array(e, a, 0);
  }
  PtrArray* t = ptr_array_create(text_count + 1);
  ui_element_set_array(e, t, 1);
  fill_node_texts(t, in, texts, text_count);
  ui_element_set_layer(e, kLayer);
  return e;
}

void apply_alpha(UiElement* e, int alpha) {
  if (!e) return;
  // Clamped before the narrowing to a byte, because a plain cast would wrap: 256 would become 0
  // and blank a fully opaque card.
  const auto a = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
  set_layout_alpha(layout_of(e), a);
  set_group_alpha(ui_element_sprite_group(e), a);
  set_texts_alpha(ui_element_array(e, 1), a);
}

void show_all(UiElement* e, int on) {
  if (!e) return;
  set_layout_visible(layout_of(e), on);
  set_group_visible(ui_element_sprite_group(e), static_cast<std::uint8_t>(on));
  set_texts_visible(ui_element_array(e, 1), on);
}

// This only requests the change. The caller must go on stepping the timer, as life_cycle_step does
// after its switch.
void fade_to(UiStateTimer* t, int target) {
  ui_state_request(t, static_cast<std::int16_t>(target));
  ui_state_set_steps(t, kPanelFadeSteps);
}

// The steps shared by the cards from the fade-in on: 0 fade in, 2 wait,
// 3 full alpha, 4 hold, 5 fade out, 6 wait, 7 hidden, 8 finished.
int life_cycle_step(UiElement* e, UiStateTimer* fade, std::int32_t* step, CounterPair* hold) {
  // One call moves on by at most one step and then advances a pending fade, so the call that
  // starts a fade also applies its first value. The end is reported one call late: step 7 hides
  // the card, sets 8 and answers 0, and the next call answers 1.
  switch (*step) {
    case 0:
      show_all(e, 1);
      apply_alpha(e, 0);
      // The timer restarts from 0 to match the alpha just applied; a leftover value would make the
      // fade begin part-way.
      fade->current = 0;
      fade_to(fade, 255);
      *step = 2;
      break;
    case 2:
      if (!ui_state_pending(fade)) *step = 3;
      break;
    case 3:
      // Full alpha is set outright, so the hold does not depend on the last value the fade
      // produced.
      apply_alpha(e, 255);
      *step = 4;
      break;
    case 4:
      // The hold is counted only in this step, so both fades come on top of it.
      if (counter_pair_next(hold)) *step = 5;
      break;
    case 5:
      fade_to(fade, 0);
      *step = 6;
      break;
    case 6:
      if (!ui_state_pending(fade)) *step = 7;
      break;
    case 7:
      show_all(e, 0);
      *step = 8;
      break;
    default:
      return 1;
  }
  if (ui_state_pending(fade)) apply_alpha(e, ui_state_step(fade));
  return 0;
}

bool names_take_panel_colour(std::uint32_t style) {
  // Of the styles 0 to 15 this holds for 0, 5, 6, 7, 11, 13, 14 and 15. The others leave the
  // line-up's names and numbers untinted.
  return !((style >= 1 && style <= 4) || (style >= 8 && style <= 10) || style == 12);
}

Sprite* holder_sprite(const UiElement* e, int i) { return group_sprite_at(ui_element_sprite_group(e), i); }

// An emblem sprite shows only while the match's emblem set has its image.
void place_emblem(Sprite* s, int side, const LayoutInstance* in, int key, int anchor) {
  set_sprite_team_emblem(s, side, 0, in, key, anchor);
  if (s && !s->texture) set_sprite_visible(s, 0);
}

const char* side0_name(const char* own) {
  const char* n = match_team_name(0);
  return n ? n : own;
}
const char* side1_name(const char* own) {
  const char* n = match_team_name(1);
  return n ? n : own;
}

void to_loading_layer(UiElement* e) {
  if (!e) return;
  set_layout_layer(layout_of(e), 1);
  set_layout_depth(layout_of(e), kLoadingDepth);
  ui_element_set_layer(e, 1);
}

}  // namespace overlay_card

using namespace overlay_card;

namespace {

// ---- match-up card

// The competition's own name is not kept for the competitions yet: they
// show the layout's text; any other match is a friendly.
const char* competition_name(const char* own) {
  // Modes 4 and 14 are treated like cup and league. On both paths a null text becomes an empty
  // string, so the caller does not receive null.
  switch (g_match_settings.play_mode) {
    case kPlayModeCup:
    case kPlayModeLeague:
    case 4:
    case 14: return own ? own : "";
    default: {
      const char* t = get_text(0xA0009);
      return t ? t : "";
    }
  }
}
// The layout's own text is ignored and the part is blanked with one space.
const char* single_space(const char*) { return " "; }

void matchup_emblem(Sprite* s, int index, int key, int anchor) {
  // The lowest bit of the sprite index picks the side: sprite 0 shows side 0 and sprite 1 shows
  // side 1.
  place_emblem(s, index & 1, layout_of(g_matchup_card.element), key, anchor);
  if (s) s->colours[0][3] = s->colours[1][3] = s->colours[2][3] = s->colours[3][3] = 255;
}
constexpr TextProviderRow kMatchUpSprites[2] = {{0, matchup_emblem, 0}, {1, matchup_emblem, 1}};
constexpr NodeTextEntry kMatchUpTexts[4] = {
    {1, side0_name, 0}, {2, side1_name, 1}, {3, competition_name, 2}, {4, single_space, 3}};

}  // namespace

void matchup_card_open(std::int32_t argument) {
  // Closing comes before the reset below, which overwrites the element pointer; the old element
  // could no longer be freed after it.
  matchup_card_close();
  OverlayCard& c = g_matchup_card;
  c = OverlayCard{};
  c.style = g_panel_resources ? g_panel_resources->style : 0;
  // Style 0 uses only the first three rows of the text table and so leaves out the blanked fourth
  // part.
  const int texts = c.style == 0 ? 3 : 4;
  c.element = build_card(0, 0, 2, kMatchUpTexts, texts);
  // The card stays empty here. Its next update answers 1, and the panel manager then closes the
  // panel.
  if (!c.element) return;
  c.flags = 3;
  run_text_providers(kMatchUpSprites, 2, ui_element_sprite_group(c.element));
  // The card is built hidden; step 0 of the life cycle shows it at alpha 0, so it cannot flash up
  // before its fade.
  show_all(c.element, 0);
  init_counter_pair(&c.hold, panel_hold_value(argument));
}

int matchup_card_update() {
  OverlayCard& c = g_matchup_card;
  if (!c.element) return 1;
  return life_cycle_step(c.element, &c.fade, &c.step, &c.hold);
}

// Only the element and flags are cleared. Step, fade and hold keep their last values until the
// next open resets the whole card.
void matchup_card_close() {
  OverlayCard& c = g_matchup_card;
  ui_element_free(c.element);
  c.element = nullptr;
  c.flags = 0;
}

// Sets the opacity from outside the life cycle. While a fade is pending, the next update writes
// the fade's own value over it.
void matchup_card_set_alpha(int alpha) {
  if (!g_matchup_card.element) return;
  set_layout_option_b(layout_of(g_matchup_card.element), 2);
  apply_alpha(g_matchup_card.element, alpha);
}

void matchup_card_to_loading_layer() { to_loading_layer(g_matchup_card.element); }

// ---------------------------------------------------------------- line-up cards

int lineup_badge_of_category(int category) {
  // 23 means no badge, since lineup_badges skips it. Category 5 gives cell 8, while categories 1
  // and 13 and anything out of range give 23.
  static constexpr std::uint8_t kCells[14] = {0, 23, 2, 3, 4, 8, 9, 12, 13, 16, 18, 21, 22, 23};
  return category >= 0 && category < 14 ? kCells[category] : 23;
}

namespace {

// Side 1's parts lie 34 after side 0's throughout the sprite tables below: names start at 17 and
// 51, badges at 28 and 62.
int lineup_anchor(int side) { return side == 0 ? 5 : 39; }

const char* lineup_side_name(const char* own) {
  const char* n = match_team_name(g_lineup_card.side);
  return n ? n : own;
}
constexpr NodeTextEntry kLineUpTexts[2][1] = {{{1, lineup_side_name, 11}}, {{1, lineup_side_name, 12}}};

void lineup_emblem(Sprite* s, int, int key, int anchor) {
  LineUpCard& c = g_lineup_card;
  place_emblem(s, c.side, layout_of(c.element), key, anchor);
  // 153 of 255 is 60 per cent opacity, set on each corner after the emblem has been placed.
  for (int i = 0; s && i < 4; ++i) set_sprite_vertex_alpha(s, i, kEmblemMarkAlpha);
}

// Row r uses sprite first + r and layout part key + r: side 1's third name (r = 2) is sprite 3 at
// part 53. The rows must have been built before. A name without an image leaves its shown flag at
// 0, so its sprite stays hidden.
void lineup_names(Sprite*, int first, int key, int anchor) {
  LineUpCard& c = g_lineup_card;
  std::uint8_t colour[4] = {255, 255, 255, 255};
  const bool tinted = names_take_panel_colour(c.style) && ui_colour(1, colour);
  for (int r = 0; r < c.row_count; ++r) {
    Sprite* s = holder_sprite(c.element, first + r);
    place_text_at_node(s, player_name_image(c.side, c.squad[r]), layout_of(c.element), key + r, anchor,
                       c.side == 0 ? 0 : 2);
    if (s && tinted) set_sprite_colour(s, colour);
    if (s && s->texture) c.shown[first + r] = 1;
  }
}

void lineup_numbers(Sprite*, int first, int key, int anchor) {
  LineUpCard& c = g_lineup_card;
  std::uint8_t colour[4] = {255, 255, 255, 255};
  const bool tinted = names_take_panel_colour(c.style) && ui_colour(1, colour);
  for (int r = 0; r < c.row_count; ++r) {
    Sprite* s = holder_sprite(c.element, first + r);
    place_text_at_node(s, player_number_image(c.side, c.squad[r]), layout_of(c.element), key + r, anchor, 2);
    if (s && tinted) set_sprite_colour(s, colour);
    if (s && s->texture) c.shown[first + r] = 1;
  }
}

// Unlike names and numbers, a badge counts as shown once its sprite exists, without a look at the
// texture.
void lineup_badges(Sprite*, int first, int key, int anchor) {
  LineUpCard& c = g_lineup_card;
  for (int r = 0; r < c.row_count; ++r) {
    if (c.badges[r] < 0 || c.badges[r] >= 23) continue;  // no badge: left as it was
    Sprite* s = holder_sprite(c.element, first + r);
    place_badge_cell(s, c.badges[r], layout_of(c.element), key + r, anchor);
    if (s) c.shown[first + r] = 1;
  }
}

constexpr TextProviderRow kLineUpEmblem[2][1] = {{{0, lineup_emblem, 5}}, {{0, lineup_emblem, 39}}};
// A row gives the first sprite, the callback and the first layout part. With eleven players the
// names take sprites 1 to 11, the numbers 13 to 23 and the badges 25 to 35.
constexpr TextProviderRow kLineUpRowsOf[2][4] = {
    {{0, lineup_emblem, 5}, {1, lineup_names, 17}, {13, lineup_numbers, 6}, {25, lineup_badges, 28}},
    {{0, lineup_emblem, 39}, {1, lineup_names, 51}, {13, lineup_numbers, 40}, {25, lineup_badges, 62}}};

void lineup_open(std::int32_t argument, int side) {
  lineup_card_close();
  LineUpCard& c = g_lineup_card;
  c = LineUpCard{};
  // The side must be set before build_card, because lineup_side_name reads it for the card's text.
  c.side = side;
  c.style = g_panel_resources ? g_panel_resources->style : 0;
  c.element = build_card(4 + side, lineup_anchor(side), kLineUpSprites, kLineUpTexts[side], 1);
  if (!c.element) return;
  c.flags = 3;
  LayoutInstance* in = layout_of(c.element);
  set_texts_visible(ui_element_array(c.element, 1), 0);
  set_texts_alpha(ui_element_array(c.element, 1), static_cast<std::uint8_t>(ui_state_current(&c.fade)));
  set_layout_visible(in, 1);
  set_layout_alpha(in, 255);
  SpriteGroup* g = ui_element_sprite_group(c.element);
  run_text_providers(kLineUpEmblem[side], 1, g);
  // The rows are not built yet, so only the bare layout shows until the first update.
  for (int i = 0; i < kLineUpSprites; ++i) set_sprite_visible(group_sprite_at(g, i), 0);
  c.hold_value = panel_hold_value(argument);
}

// The rows: the listed line-up slots whose players are available, the
// first eleven of them shown.
void build_lineup_rows(LineUpCard& c) {
  const int squad = std::min<int>(match_squad_size(), 23);
  c.listed_count = 0;
  for (int j = 0; j < squad; ++j)
    if (squad_player_available(c.side, j)) c.listed[c.listed_count++] = j;
  c.row_count = std::min(c.listed_count, kLineUpRows);
  const TeamSheet& sheet = g_team_data.sheets[c.side];
  const SideMatchSetup& setup = g_team_data.setups[c.side];
  // Row and slot numbers part once a player is missing. Without slot 3 the rows hold slots 0, 1, 2
  // and 4 to 11, so the last row is slot 11 and takes its badge from the squad category instead of
  // a role.
  for (int r = 0; r < c.row_count; ++r) {
    const int slot = c.listed[r];
    const int squad_index = sheet.line_up[static_cast<std::size_t>(slot)];
    c.squad[r] = squad_index;
    if (slot > 10) {
      c.badges[r] = squad_index < kSquadSize ? lineup_badge_of_category(g_team_data.squads[c.side][squad_index].category)
                                             : 23;
    } else {
      c.badges[r] = badge_cell_of_role(setup.current_roles[slot]);
    }
  }
}

}  // namespace

void lineup_card_open_side0(std::int32_t argument) { lineup_open(argument, 0); }
void lineup_card_open_side1(std::int32_t argument) { lineup_open(argument, 1); }

int lineup_card_update() {
  LineUpCard& c = g_lineup_card;
  if (!c.element) return 1;
  // The first update does its own step 0, because the rows are read only now and the sprites need
  // separate visibility. It then joins the common life cycle at step 2.
  if (c.step == 0) {
    build_lineup_rows(c);
    SpriteGroup* g = ui_element_sprite_group(c.element);
    // The flags are cleared before the callbacks run, since those only set them to 1.
    std::fill(std::begin(c.shown), std::end(c.shown), 0);
    run_text_providers(kLineUpRowsOf[c.side], 4, g);
    c.shown[0] = group_sprite_at(g, 0) && group_sprite_at(g, 0)->texture ? 1 : 0;
    LayoutInstance* in = layout_of(c.element);
    set_layout_visible(in, 1);
    set_group_visible(g, 1);
    // Turning the group on also covers sprites without content, so the separate flags are applied
    // after it.
    for (int i = 0; i < kLineUpSprites; ++i) set_sprite_visible(group_sprite_at(g, i), c.shown[i]);
    apply_alpha(c.element, 0);
    set_texts_visible(ui_element_array(c.element, 1), 1);
    init_counter_pair(&c.hold, c.hold_value);
    c.fade.current = 0;
    fade_to(&c.fade, 255);
    c.step = 2;
    if (ui_state_pending(&c.fade)) apply_alpha(c.element, ui_state_step(&c.fade));
    return 0;
  }
  // From here the rows keep the visibility they were given.
  SpriteGroup* g = ui_element_sprite_group(c.element);
  const int result = life_cycle_step(c.element, &c.fade, &c.step, &c.hold);
  // The flags stop being applied from step 7 on; otherwise they would bring back the sprites that
  // show_all has just hidden.
  if (c.step < 7)
    for (int i = 0; i < kLineUpSprites; ++i) set_sprite_visible(group_sprite_at(g, i), c.shown[i]);
  return result;
}

void lineup_card_close() {
  LineUpCard& c = g_lineup_card;
  ui_element_free(c.element);
  c.element = nullptr;
  c.flags = 0;
}

// What the overlay cards share: building a card from the panel layout of
// the display style, its fades and the steps of the common life cycle.
#pragma once

#include <cstdint>

#include "presentation/hud_overlay_panels.h"

struct Sprite;

namespace overlay_card {

inline constexpr int kLayer = 3;
inline constexpr std::uint8_t kEmblemMarkAlpha = 153;
inline constexpr float kLoadingDepth = -65536.0f;

LayoutInstance* layout_of(const UiElement* e);
// The card's layout (layer 3, full opacity, play mode 1), a sprite holder of
// shaded sprites at the anchor part (none when sprites is 0) and its text
// parts; null when the style's layout is not loaded.
UiElement* build_card(int set, int anchor_key, int sprites, const NodeTextEntry* texts, int text_count);
void apply_alpha(UiElement* e, int alpha);
void show_all(UiElement* e, int on);
void fade_to(UiStateTimer* t, int target);
// Steps 0 to 8 of the life cycle; 1 once the card has finished.
int life_cycle_step(UiElement* e, UiStateTimer* fade, std::int32_t* step, CounterPair* hold);
bool names_take_panel_colour(std::uint32_t style);
Sprite* holder_sprite(const UiElement* e, int i);
void place_emblem(Sprite* s, int side, const LayoutInstance* in, int key, int anchor);
// The card's layout, texts and sprites on the loading screen's layer.
void to_loading_layer(UiElement* e);
// Text callbacks: the match team's name of side 0 or 1, or the layout's own
// text when the match names none.
const char* side0_name(const char* own);
const char* side1_name(const char* own);

}  // namespace overlay_card

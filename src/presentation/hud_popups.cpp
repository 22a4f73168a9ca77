/*
 * Turns player and substitution data into four HUD displays made of name images, badges and
 * digits. Calls from outside mostly store ids, slots and flags in the global structs; the update
 * callbacks registered with the HUD then build, fade and free the elements. Provider tables link
 * sprites to layout parts, and each provider reads its data from the global struct of its display.
 * The card is built once at init and only switched on and off, the notice and the lists are built
 * when needed, and the name popup is built directly by name_popup_show. Each init must run before
 * the other calls of its display.
 */
#include "presentation/hud_popups.h"

#include <algorithm>

#include "graphics/device/screen_state.h"
#include "match/core/match_player.h"
#include "match/core/play_modes.h"
#include "match/core/stat_queries.h"
#include "match/core/team_data.h"
#include "modes/match_modes.h"
#include "presentation/hud_accessors.h"
#include "presentation/hud_core.h"
#include "presentation/match_interface_setup.h"
#include "presentation/ui_text_images.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui2d.h"
#include "ui2d/ui_services.h"

PlayerCard g_player_card;
SubNotice g_sub_notice;
SideLists g_side_lists;
NamePopup g_name_popup;

namespace {

constexpr int kFadeSteps = 16;
// This ability word holds the height as well as the age; player_card_values unpacks both.
constexpr int kAgeWord = 9;
// Texel rectangles as x, y, width and height on g_hud.textures[0]. card_icon also uses the width
// and height as the drawn size, so changing them scales the icon. Row i of kInjuryIcons belongs to
// injury value i + 1.
constexpr std::int16_t kYellowCard[4] = {76, 33, 10, 15};
constexpr std::int16_t kRedCard[4] = {65, 33, 10, 15};
constexpr std::int16_t kInjuryIcons[2][4] = {{17, 33, 15, 15}, {1, 33, 15, 15}};

// The style is read again at each build, so an element takes the layout file of the style in force
// when it is created.
FileId hud_file() { return hud_layout_file_of_style(hud_style()); }
bool drills() { return g_match_settings.play_mode == kPlayModeDrills; }

UiElement* build(const HudLayoutDesc& d) {
  UiElement* e = ui_element_create(hud_file(), d.set);
  build_ui_element(e, &d, hud_file());
  return e;
}

void free_element(UiElement*& e) {
  // The pointer is cleared because the update functions use it to tell whether the element is
  // built.
  ui_element_free(e);
  e = nullptr;
}

void tint(Sprite* s, int colour) {
  std::uint8_t c[4] = {255, 255, 255, 255};
  ui_colour(colour, c);
  // Alpha is forced to full whatever the palette gives, so a tint undoes a fade on that sprite;
  // the fade's alpha has to be applied after tinting.
  c[3] = 255;
  set_sprite_colour(s, c);
}

// The depth of the card and the notice: the middle of the 3D view's clip
// range, or 2500 beyond the near clip when that range is narrow.
float popup_depth() {
  const float n = get_near_clip(), f = get_far_clip();
  // Both rules give near + 2500 at a range of exactly 5000, so the depth does not jump between
  // them. Near 100 and far 3100 give 2600; near 100 and far 20100 give 10100.
  return f - n < 5000.0f ? n + 2500.0f : (n + f) / 2.0f;
}

void apply_alpha(UiElement* e, int a) {
  // Layout, sprites and texts each keep their own alpha, so all three must be set for the element
  // to fade as one.
  set_layout_alpha(ui_element_layout(e), a);
  set_group_alpha(ui_element_sprite_group(e), static_cast<std::uint8_t>(a));
  set_texts_alpha(ui_element_array(e, 1), static_cast<std::uint8_t>(a));
}

// The step machine the card and the notice share.
void step_machine(std::int32_t& step, HudFade& fade, CounterPair& hold) {
  // One step per call: 0 to 2 fade in over kFadeSteps, 3 and 4 hold at full alpha, 5 to 7 fade
  // out, and 8 is the resting state that both displays start in. The caller must still run
  // hud_fade_step, since this only sets targets and checks arrival.
  switch (step) {
    case 0: hud_fade_set(&fade, 0); step = 1; break;
    case 1: hud_fade_to(&fade, 255, kFadeSteps); step = 2; break;
    case 2: if (hud_fade_arrived(&fade)) step = 3; break;
    // The hold starts with limit 0, which keeps step 4 waiting for as long as nobody ends the
    // display. Since this clears the counter, an end call counts only from step 4 on.
    case 3: hud_fade_set(&fade, 255); init_counter_pair(&hold, 0); step = 4; break;
    // player_card_end and sub_notice_end set the counter up with 1; from then on it runs, and its
    // completion starts the fade-out.
    case 4: if (hold.limit > 0 && counter_pair_next(&hold)) step = 5; break;
    case 5: hud_fade_to(&fade, 0, kFadeSteps); step = 6; break;
    case 6: if (hud_fade_arrived(&fade)) step = 7; break;
    case 7: hud_fade_set(&fade, 0); step = 8; break;
    default: break;
  }
}

// Up to `count` name images of one list at consecutive sprites, image j at
// part first + j; the rest of the block is hidden.
void names_into(SpriteGroup* g, int first_sprite, int block, const LayoutInstance* in, int first_part, int anchor,
                const std::int32_t* sides, const std::uint8_t* slots8, const std::int32_t* slots32, int count,
                bool second_kind, int colour) {
  // The whole block is walked, not just count, so that sprites left over from a longer list get
  // hidden. With block 2, count 1 and first_sprite 2, sprite 2 gets an image and sprite 3 is
  // hidden.
  for (int j = 0; j < block; ++j) {
    Sprite* s = group_sprite_at(g, first_sprite + j);
    if (j >= count) {
      set_sprite_visible(s, 0);
      continue;
    }
    const int side = sides[j] & 1;
    // Callers pass exactly one of the two slot arrays: the side lists hold bytes, the notice
    // 32-bit values. The other must be null, and slots32 is read only when slots8 is null.
    const int slot = slots8 ? slots8[j] : slots32[j];
    TextTexture* image = second_kind ? player_number_image(side, slot) : player_name_image(side, slot);
    place_text_at_node(s, image, in, first_part + j, anchor, 1);
    set_sprite_visible(s, 1);
    tint(s, colour);
  }
}

// ---- name popup

void popup_badge(Sprite* s, int, int key, int anchor) {
  const NamePopup& p = g_name_popup;
  if (p.has_player) place_badge_cell(s, p.badge, ui_element_layout(p.element), key, anchor);
  else set_sprite_visible(s, 0);
}
void popup_name(Sprite* s, int, int key, int anchor) {
  const NamePopup& p = g_name_popup;
  // Without a player the sprite is left untouched here; name_popup_show hides it after the build.
  if (!p.has_player) return;
  place_text_at_node(s, player_name_image(p.side, p.squad_slot), ui_element_layout(p.element), key, anchor, 1);
  const int style = static_cast<int>(hud_style());
  tint(s, style == 10 || style == 12 || style == 15 ? 0 : 1);
}
// Each row gives the first sprite, the provider that fills it and the layout part it is placed at.
// The sprite numbers must stay below the sprite count in the descriptor, here 2.
constexpr TextProviderRow kPopupRows[2] = {{0, popup_badge, 53}, {1, popup_name, 52}};
const HudLayoutDesc kPopupDesc = {7, 2, 0, kPopupRows, 2, nullptr, 0, nullptr, 0, nullptr, 0};

void popup_exit() {
  // The element has to be freed before the struct is reset, or its pointer would be lost.
  free_element(g_name_popup.element);
  g_name_popup = NamePopup{};
}
void popup_show(int shown) {
  // Hiding frees the popup, so showing the HUD again does not bring it back; that takes another
  // name_popup_show.
  if (!shown) name_popup_hide();
}

// ---- player card

void card_emblem(Sprite* s, int, int key, int anchor) {
  set_sprite_team_emblem(s, g_player_card.side, 1, ui_element_layout(g_player_card.element), key, anchor);
}
void card_badge(Sprite* s, int, int key, int anchor) {
  place_badge_cell(s, g_player_card.badge, ui_element_layout(g_player_card.element), key, anchor);
}
int card_colour(bool digits_of_goals) {
  // Styles 8 and 10 use colour 0 for the texts and 1 for the goals, style 12 uses 0 for both, and
  // all others use 1 for the texts and 0 for the goals.
  const int style = static_cast<int>(hud_style());
  const bool special = style == 8 || style == 10;
  if (digits_of_goals) return special ? 1 : 0;
  return special || style == 12 ? 0 : 1;
}
void card_number(Sprite* s, int, int key, int anchor) {
  const PlayerCard& c = g_player_card;
  place_text_at_node(s, player_number_image(c.side, c.squad_slot), ui_element_layout(c.element), key, anchor, 1);
  tint(s, card_colour(false));
}
void card_name(Sprite* s, int, int key, int anchor) {
  const PlayerCard& c = g_player_card;
  place_text_at_node(s, player_name_image(c.side, c.squad_slot), ui_element_layout(c.element), key, anchor, 1);
  tint(s, card_colour(false));
}
// Digits of a value at consecutive sprites of the holder from `first`.
void card_digits(int first, int count, int value, int key, int anchor, int colour) {
  SpriteGroup* g = ui_element_sprite_group(g_player_card.element);
  // The array limits count to 3, which the height needs; age and goals use at most two sprites.
  Sprite* sprites[3] = {};
  for (int i = 0; i < count; ++i) sprites[i] = group_sprite_at(g, first + i);
  place_number_at_part(sprites, value, count, 1, ui_element_layout(g_player_card.element), key, anchor);
  for (int i = 0; i < count; ++i) tint(sprites[i], colour);
}
void card_age(Sprite*, int, int key, int anchor) { card_digits(4, 2, g_player_card.values.age, key, anchor, card_colour(false)); }
void card_height(Sprite*, int, int key, int anchor) {
  card_digits(6, 3, g_player_card.values.height, key, anchor, card_colour(false));
}
void card_goals(Sprite* s, int, int key, int anchor) {
  const int goals = g_player_card.values.goals;
  if (goals <= 0) {
    set_sprite_visible(s, 0);
    // A provider is handed only the first sprite of its row, so the second goal digit, sprite 13,
    // has to be fetched from the group to hide it too.
    set_sprite_visible(group_sprite_at(ui_element_sprite_group(g_player_card.element), 13), 0);
    return;
  }
  // The digit count follows the value: 7 goals use sprite 12 alone, 12 goals use 12 and 13. Values
  // above 99 cannot arrive, as player_card_values caps them.
  card_digits(12, goals >= 10 ? 2 : 1, goals, key, anchor, card_colour(true));
}
void card_icon(Sprite* s, const std::int16_t* uv, int key, int anchor) {
  // A null rectangle means there is nothing to show, which lets the callers choose an icon or none
  // in one expression.
  if (!uv) {
    set_sprite_visible(s, 0);
    return;
  }
  const float size[2] = {static_cast<float>(uv[2]), static_cast<float>(uv[3])};
  set_sprite_image_at_part(s, g_hud.textures[0], uv, size, ui_element_layout(g_player_card.element), key, anchor);
}
void card_injury(Sprite* s, int, int key, int anchor) {
  const int i = g_player_card.values.injury;
  card_icon(s, i == 1 || i == 2 ? kInjuryIcons[i - 1] : nullptr, key, anchor);
}
void card_first(Sprite* s, int, int key, int anchor) {
  // Status 3 is the red card, 1 and 2 are counts of yellow cards. Status 2 gives a yellow here and
  // another from card_second; status 3 leaves the second icon hidden.
  const int st = g_player_card.values.card_status;
  card_icon(s, st == 3 ? kRedCard : st >= 1 ? kYellowCard : nullptr, key, anchor);
}
void card_second(Sprite* s, int, int key, int anchor) {
  card_icon(s, g_player_card.values.card_status == 2 ? kYellowCard : nullptr, key, anchor);
}
// The gaps in the sprite numbers belong to multi-digit values: age takes 4 and 5, height 6 to 8
// and goals 12 and 13. Together with the single sprites this fills the 14 that kCardDesc asks for.
constexpr TextProviderRow kCardRows[10] = {
    {0, card_emblem, 47}, {1, card_badge, 51}, {2, card_number, 42}, {3, card_name, 43}, {4, card_age, 45},
    {6, card_height, 44}, {9, card_injury, 48}, {10, card_first, 49}, {11, card_second, 50}, {12, card_goals, 46},
};
constexpr NodeTextEntry kCardTexts[3] = {{0, nullptr, 14}, {1, nullptr, 12}, {2, nullptr, 13}};
const HudLayoutDesc kCardDesc = {6, 14, 3, kCardRows, 10, kCardTexts, 3, nullptr, 0, nullptr, 0};
constexpr int kCardIconSprites[3] = {9, 10, 11};

void card_set_visible(int on) {
  PlayerCard& c = g_player_card;
  set_layout_visible(ui_element_layout(c.element), on);
  set_group_visible(ui_element_sprite_group(c.element), static_cast<std::uint8_t>(on));
  set_texts_visible(ui_element_array(c.element, 1), on);
}

void card_update() {
  PlayerCard& c = g_player_card;
  if (!c.element) return;
  LayoutInstance* in = ui_element_layout(c.element);
  if (c.rebuild) {
    // The providers run here, not in player_card_set, so several sets between two updates cost one
    // rebuild. Animation 1 is the layout state for a card with goals. Tinting made the sprites
    // opaque, so the group alpha goes back to 0 before the fade-in starts.
    c.rebuild = 0;
    run_text_providers(kCardRows, 10, ui_element_sprite_group(c.element));
    set_layout_animation(in, c.values.goals > 0 ? 1 : 0);
    set_group_alpha(ui_element_sprite_group(c.element), 0);
  }
  // player_card_set clears applied_on, so a card that is already up counts as newly switched on
  // and fades in again from step 0. Switching off skips the fade-out: the card is hidden at once
  // and the machine parked at step 8.
  if (c.on != c.applied_on) {
    c.applied_on = c.on;
    card_set_visible(c.on);
    c.step = c.on ? 0 : 8;
    if (!c.on) hud_fade_set(&c.fade, 0);
  }
  if (c.step < 8) step_machine(c.step, c.fade, c.hold);
  // Step 3 is the update in which the fade-in arrived; the alpha is written then whatever
  // hud_fade_step returns. notice_update does the same at step 4, where the fade has just been set
  // to 255.
  if (hud_fade_step(&c.fade) || c.step == 3) apply_alpha(c.element, c.fade.value);
  set_layout_depth(in, popup_depth());
  if (c.on) {
    SpriteGroup* g = ui_element_sprite_group(c.element);
    // Bit 4 of the frame count changes every 16 frames, so a blinking icon is hidden for frames 0
    // to 15, shown for 16 to 31, and so on.
    const bool phase = (widget_frame_count() >> 4) & 1;
    if (c.card_blink && c.values.card_status) {
      // With two yellow cards only the second one blinks, the first stays steady; a single yellow
      // or a red blinks on sprite 10.
      const int icon = c.values.card_status == 2 ? 11 : 10;
      set_sprite_visible(group_sprite_at(g, icon), phase ? 1 : 0);
    }
    if (c.values.injury == 1 || c.values.injury == 2)
      set_sprite_visible(group_sprite_at(g, kCardIconSprites[0]), !c.injury_blink || phase ? 1 : 0);
    // The claim follows the on flag, not the fade, so it is renewed in each update until
    // player_card_on(0).
    hud_claim_screen();
  }
}

void card_exit() {
  free_element(g_player_card.element);
  g_player_card = PlayerCard{};
}

// ---- substitution notice

int notice_colour0() { return hud_style() != 12 ? 1 : 0; }
void notice_names(Sprite*, int sprite, int key, int anchor) {
  SubNotice& n = g_sub_notice;
  // One provider serves four rows, told apart by their first sprite: 0 and 2 are name images, 4
  // and 6 number images; 0 and 4 take the players going off, 2 and 6 those coming on. A row moved
  // to another sprite in kNoticeRows needs these tests changed as well.
  const bool second = sprite >= 4;
  const bool list1 = sprite == 2 || sprite == 6;
  names_into(ui_element_sprite_group(n.element), sprite, 2, ui_element_layout(n.element), key, anchor, n.sides, nullptr,
             list1 ? n.in_slots : n.out_slots, n.count, second, list1 ? 0 : notice_colour0());
}
void notice_emblems(Sprite*, int sprite, int key, int anchor) {
  SubNotice& n = g_sub_notice;
  SpriteGroup* g = ui_element_sprite_group(n.element);
  for (int j = 0; j < 2; ++j) {
    Sprite* s = group_sprite_at(g, sprite + j);
    // The row covers two emblems at consecutive parts, one for each substitution, so the one
    // beyond count is hidden.
    if (j < n.count) set_sprite_team_emblem(s, n.sides[j] & 1, 0, ui_element_layout(n.element), key + j, anchor);
    else set_sprite_visible(s, 0);
  }
}
constexpr TextProviderRow kNoticeRows[5] = {
    {0, notice_names, 86}, {2, notice_names, 90}, {4, notice_names, 84}, {6, notice_names, 88}, {8, notice_emblems, 92},
};
const HudLayoutDesc kNoticeDesc = {10, 10, 0, kNoticeRows, 5, nullptr, 0, nullptr, 0, nullptr, 0};

void notice_update() {
  SubNotice& n = g_sub_notice;
  // The element exists only while a notice is on. The layout has one animation for each number of
  // substitutions, so count 1 picks animation 0 and count 2 picks 1.
  if (n.on && !n.element && n.count > 0) {
    n.element = build(kNoticeDesc);
    LayoutInstance* in = ui_element_layout(n.element);
    set_layout_animation(in, n.count - 1);
    set_layout_visible(in, n.visible);
    set_layout_colour_alpha(in, 255);
    n.step = 0;
  } else if (!n.on && n.element) {
    free_element(n.element);
    n.step = 8;
  }
  if (!n.element) return;
  set_layout_visible(ui_element_layout(n.element), n.visible);
  step_machine(n.step, n.fade, n.hold);
  if (hud_fade_step(&n.fade) || n.step == 4) apply_alpha(n.element, n.fade.value);
  // The notice ends itself: once faded out it clears on, and the next update frees the element.
  // Until on is cleared, sub_notice_set refuses new data.
  if (n.step == 8) n.on = 0;
  hud_claim_screen();
  set_layout_depth(ui_element_layout(n.element), popup_depth());
}

// Only the flag is stored, as there may be no element yet; notice_update passes it to the layout.
void notice_show(int shown) { g_sub_notice.visible = static_cast<std::uint8_t>(shown ? 1 : 0); }
void notice_exit() {
  free_element(g_sub_notice.element);
  g_sub_notice = SubNotice{};
}

// ---- side lists

int g_list_building = 0;
void list_names(Sprite*, int sprite, int key, int anchor) {
  SideList& l = g_side_lists.side[g_list_building];
  // The rows start at sprites 0 and 7, which stand for the two slot lists of the side.
  const int kind = sprite == 0 ? 0 : 1;
  // Lists are indexed by screen side, players by team. The parity swaps the two: with parity 1,
  // list 0 shows team 1.
  const int side = (g_list_building ^ hud_side_parity()) & 1;
  // names_into wants a side for each entry, so the one team is repeated for all seven.
  const std::int32_t sides[7] = {side, side, side, side, side, side, side};
  names_into(ui_element_sprite_group(l.element), sprite, 7, ui_element_layout(l.element), key, anchor, sides,
             l.slots[kind], nullptr, l.counts[kind], false, kind == 0 ? notice_colour0() : 0);
}
void list_emblem(Sprite* s, int, int key, int anchor) {
  const int side = (g_list_building ^ hud_side_parity()) & 1;
  set_sprite_team_emblem(s, side, 0, ui_element_layout(g_side_lists.side[g_list_building].element), key, anchor);
}
constexpr TextProviderRow kListRows[2][3] = {
    {{0, list_names, 54}, {7, list_names, 61}, {14, list_emblem, 68}},
    {{0, list_names, 69}, {7, list_names, 76}, {14, list_emblem, 83}},
};
const HudLayoutDesc kListDescs[2] = {
    {8, 15, 0, kListRows[0], 3, nullptr, 0, nullptr, 0, nullptr, 0},
    {9, 15, 0, kListRows[1], 3, nullptr, 0, nullptr, 0, nullptr, 0},
};

void lists_update() {
  for (int s = 0; s < 2; ++s) {
    SideList& l = g_side_lists.side[s];
    // The layout is sized by the longer list: counts 3 and 2 select animation 2. With both counts
    // 0 nothing is built, even while on is set.
    const int rows = std::max(l.counts[0], l.counts[1]);
    if (l.on && !l.element && rows > 0) {
      // The providers get no list argument; they find their list through g_list_building and its
      // element, so both are set before build_ui_element.
      g_list_building = s;
      const FileId file = hud_file();
      l.element = ui_element_create(file, kListDescs[s].set);
      // Providers run once the element's layout exists.
      HudLayoutDesc d = kListDescs[s];
      build_ui_element(l.element, &d, file);
      LayoutInstance* in = ui_element_layout(l.element);
      set_layout_animation(in, rows - 1);
      set_layout_visible(in, g_side_lists.visible);
      set_layout_colour_alpha(in, 255);
      // The lists appear at full alpha at once, without the fade-in of the card and the notice.
      hud_fade_set(&l.fade, 255);
      apply_alpha(l.element, 255);
    } else if (!l.on && l.element) {
      free_element(l.element);
    }
    if (!l.element) continue;
    hud_claim_screen();
    if (hud_fade_step(&l.fade)) apply_alpha(l.element, l.fade.value);
  }
}

void lists_show(int shown) {
  // The flag is kept so that a list built later starts with the same visibility.
  g_side_lists.visible = static_cast<std::uint8_t>(shown ? 1 : 0);
  for (SideList& l : g_side_lists.side) set_layout_visible(ui_element_layout(l.element), shown);
}
void lists_exit() {
  for (SideList& l : g_side_lists.side) free_element(l.element);
  g_side_lists = SideLists{};
}

}  // namespace

// ---------------------------------------------------------------- name popup

void name_popup_init() {
  g_name_popup = NamePopup{};
  // There is no update callback, since the popup neither fades nor follows anything after it is
  // built.
  hud_register_element(kHudSlotNamePopup, nullptr, popup_exit);
  hud_set_element_callbacks(kHudSlotNamePopup, popup_show, nullptr);
}

void name_popup_show(int id) {
  NamePopup& p = g_name_popup;
  // The old popup goes first, so an id outside 0 to 22 simply clears the display. Id 0 builds the
  // popup without a player: the layout alone, with name and badge hidden.
  free_element(p.element);
  if (id > 22 || id < 0) return;
  p.has_player = id >= 1 ? 1 : 0;
  if (p.has_player) {
    look_up_player(id);
    p.squad_slot = looked_up_player_squad_slot();
    p.side = looked_up_player_team();
    p.badge = badge_cell_of_role(looked_up_player_role());
  }
  p.element = build(kPopupDesc);
  LayoutInstance* in = ui_element_layout(p.element);
  set_layout_visible(in, 1);
  set_layout_colour_alpha(in, 255);
  apply_alpha(p.element, 255);
  SpriteGroup* g = ui_element_sprite_group(p.element);
  set_sprite_visible(group_sprite_at(g, 1), p.has_player);
  set_sprite_visible(group_sprite_at(g, 0), p.has_player);
}

void name_popup_hide() { free_element(g_name_popup.element); }

// ---------------------------------------------------------------- player card

PlayerCardValues player_card_values(int side, int slot) {
  // An invalid side or slot returns the zeroed struct, which also protects the array access below.
  PlayerCardValues v;
  if (side < 0 || side > 1 || slot < 0 || slot >= kSquadSize) return v;
  const SquadPlayer& s = g_team_data.squads[side][slot];
  const std::uint32_t word = s.ability[kAgeWord];
  // Five bits from bit 2 give ages 15 to 46, six bits from bit 14 give heights 148 to 211. A word
  // of 524328 holds 10 and 32 there, hence age 25 and height 180.
  v.age = static_cast<std::int32_t>((word >> 2) & 31u) + 15;
  v.height = static_cast<std::int32_t>((word >> 14) & 63u) + 148;
  // The cap keeps the value within the two digit sprites of the card.
  v.goals = std::min(player_stat_count(kGoalSum, side, slot, 0, kWholeMatch), 99);
  // A red card wins over any yellows. Without one, 1 or 2 yellows are the status itself, and 3 or
  // more count as none.
  v.card_status = s.red_count ? 3 : s.yellow_count < 3 ? s.yellow_count : 0;
  v.injury = (s.injury_class == 1 || s.injury_class == 2) && !s.blocked ? s.injury_class : 0;
  return v;
}

void player_card_init() {
  PlayerCard& c = g_player_card;
  c = PlayerCard{};
  c.element = build(kCardDesc);
  // The card stays built until the HUD ends, so it starts hidden; card_update returns early
  // without an element.
  card_set_visible(0);
  hud_register_element(kHudSlotPlayerCard, card_update, card_exit);
}

void player_card_set(int id) {
  PlayerCard& c = g_player_card;
  // An unknown id leaves the card as it was, including one already on screen.
  if (!look_up_player(id)) return;
  c.side = looked_up_player_team() & 1;
  c.squad_slot = looked_up_player_squad_slot();
  c.badge = badge_cell_of_role(looked_up_player_role());
  c.values = player_card_values(c.side, c.squad_slot);
  c.rebuild = 1;
  // Both blink flags are cleared for the new player, so player_card_badges has to be called after
  // this function.
  c.card_blink = c.injury_blink = 0;
  player_card_on(1);
  c.applied_on = 0;
}

void player_card_badges(int card_blink, int injury_blink) {
  if (card_blink >= 0) g_player_card.card_blink = static_cast<std::uint8_t>(card_blink ? 1 : 0);
  if (injury_blink >= 0) g_player_card.injury_blink = static_cast<std::uint8_t>(injury_blink ? 1 : 0);
}

// In drills the flag stays 0 whatever is asked, so player_card_set fills in the values but no card
// appears.
void player_card_on(int on) { g_player_card.on = static_cast<std::uint8_t>(on && !drills() ? 1 : 0); }

void player_card_end() { init_counter_pair(&g_player_card.hold, 1); }

// ---------------------------------------------------------------- notice

void sub_notice_init() {
  g_sub_notice = SubNotice{};
  hud_register_element(kHudSlotSubNotice, notice_update, notice_exit);
  hud_set_element_callbacks(kHudSlotSubNotice, notice_show, nullptr);
}

void sub_notice_set(int n, const std::int32_t* sides, const std::int32_t* out_slots, const std::int32_t* in_slots) {
  SubNotice& s = g_sub_notice;
  // A running notice is not replaced: new data is dropped until the fade-out has finished or
  // sub_notice_off is called.
  if (s.on) return;
  s.count = std::clamp(n, 0, 2);
  for (int i = 0; i < 2; ++i) {
    // Null arrays and entries beyond count become 0. A count of 0 or less leaves the notice off.
    s.sides[i] = i < s.count && sides ? sides[i] & 1 : 0;
    s.out_slots[i] = i < s.count && out_slots ? out_slots[i] : 0;
    s.in_slots[i] = i < s.count && in_slots ? in_slots[i] : 0;
  }
  s.on = s.count > 0 ? 1 : 0;
}

void sub_notice_set_from_words(int n, const std::uint32_t* words) {
  if (!words) return;
  // All six words are read whatever n is: two sides, two slots going off and two coming on, always
  // at these fixed places.
  std::int32_t v[6];
  for (int i = 0; i < 6; ++i) v[i] = static_cast<std::int32_t>(words[i]);
  sub_notice_set(n, v, v + 2, v + 4);
}

void sub_notice_off() {
  SubNotice& s = g_sub_notice;
  s.on = 0;
  // Freed here at once, without fade-out, so a new sub_notice_set can follow immediately.
  free_element(s.element);
  s.step = 8;
}

void sub_notice_end() { init_counter_pair(&g_sub_notice.hold, 1); }

// ---------------------------------------------------------------- side lists

void side_lists_init() {
  g_side_lists = SideLists{};
  hud_register_element(kHudSlotSideLists, lists_update, lists_exit);
  hud_set_element_callbacks(kHudSlotSideLists, lists_show, nullptr);
}

void side_lists_fill() {
  for (int s = 0; s < 2; ++s) {
    SideList& l = g_side_lists.side[s];
    const int side = (s ^ hud_side_parity()) & 1;
    // A list that is already built keeps its old images, because lists_update fills them only
    // while building. To show new entries it must be switched off and freed by an update first.
    l.counts[0] = substitution_list(0, side, l.slots[0], 7);
    l.counts[1] = substitution_list(1, side, l.slots[1], 7);
    l.on = 1;
  }
}

void side_lists_off() {
  // Only the flags change here; the next lists_update frees the elements.
  for (SideList& l : g_side_lists.side) l.on = 0;
}

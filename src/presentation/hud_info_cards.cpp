// The single fact cards over the presentation: the weather card (panel 2),
// the commentary card (3), the competition card (4) and the handicap card
// (11). Each is built from the panel layout of the display style, shown at
// full alpha at open, and then runs the common life cycle: it drops to
// alpha 0 and fades in over 40 steps, holds, fades out and finishes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "core/system_values.h"
#include "match/core/environment.h"
#include "match/core/match_rules.h"
#include "modes/match_emblems.h"
#include "modes/match_environment.h"
#include "presentation/hud_elements.h"
#include "presentation/hud_overlay_local.h"
#include "presentation/hud_overlay_panels.h"
#include "presentation/ui_text_images.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui_services.h"

using namespace overlay_card;

WeatherCard g_weather_card;
OverlayCard g_commentary_card;
OverlayCard g_competition_card;
HandicapCard g_handicap_card;

namespace {

// These number the sets of the panel layout from which the cards are built; the wind arrow has a
// set of its own because it is a separate layout instance.
constexpr int kWeatherSet = 1, kWindArrowSet = 2, kCommentarySet = 3, kCompetitionSet = 10, kHandicapSet = 13;
constexpr int kWindArrowPart = 2;
constexpr int kIconSize = 32;
// Weather icons on the layout's first texture, by icon number.
constexpr std::int16_t kWeatherIconTexels[4][2] = {{0, 96}, {64, 96}, {32, 96}, {96, 96}};
constexpr std::uint32_t kCaptionTable = 54;

// A text image at a part; the sprite is hidden while there is no image.
bool place_image(Sprite* s, const TextTexture* image, const LayoutInstance* in, int key, int anchor) {
  // Without an image the sprite is hidden and false comes back, so a caller can tell that there is
  // nothing on it to adjust further. A null sprite with a valid image also gives false.
  if (!image) {
    if (s) set_sprite_visible(s, 0);
    return false;
  }
  place_text_at_node(s, image, in, key, anchor, 1);
  return s != nullptr;
}

// A text id holds the table in its upper 16 bits and the entry in its lower 16: entry 17 of table
// 54 gives 0x360011.
std::uint32_t caption_text(int entry) { return kCaptionTable << 16 | static_cast<std::uint32_t>(entry); }

// Opens a card built visible at full alpha, as the fact cards are.
OverlayCard open_card(int set, int anchor, int sprites, const NodeTextEntry* texts, int count, std::int32_t argument) {
  OverlayCard c;
  c.style = g_panel_resources ? g_panel_resources->style : 0;
  c.element = build_card(set, anchor, sprites, texts, count);
  // A failed build returns the card with a null element. The open functions test for that before
  // they run sprite providers, and update_card then reports the card as finished.
  if (!c.element) return c;
  // Bit 0 is set for any built card, bit 1 only for one that has sprites.
  c.flags = sprites > 0 ? 3 : 1;
  show_all(c.element, 1);
  apply_alpha(c.element, 255);
  init_counter_pair(&c.hold, panel_hold_value(argument));
  return c;
}

// Opening a card calls this first, so it also runs when the element is already null. Fade, step
// and hold keep their old values here; the next open replaces the whole struct.
void close_card(OverlayCard& c) {
  ui_element_free(c.element);
  c.element = nullptr;
  c.flags = 0;
}

// Returns nonzero once the card is over. A card without an element counts as over, so a caller
// waiting for the end does not hang on one that never opened.
int update_card(OverlayCard& c) {
  if (!c.element) return 1;
  return life_cycle_step(c.element, &c.fade, &c.step, &c.hold);
}

// ---- weather

char g_temperature[32], g_wind[16], g_humidity[16];

// The result points into a file-level buffer, so it outlives the call but is overwritten by the
// next one.
const char* temperature_text(const char* own) {
  float t = std::max(match_temperature(), -999.0f);
  if (t > 999.0f) t = 999.9f;
  char number[16];
  std::snprintf(number, sizeof number, "%.0f", static_cast<double>(t));
  // The layout's own text carries the unit around the number ("%s").
  const char* format = own && std::strstr(own, "%s") ? own : "%s";
  // The layout text is cut at its first "%s" and the number is put between the two pieces; the
  // text itself is never used as a printf format. With "T %s C" and 12.4 degrees, the first 2
  // characters, "12" and " C" give "T 12 C". A missing text, or one without "%s", leaves the bare
  // number.
  const char* at = std::strstr(format, "%s");
  std::snprintf(g_temperature, sizeof g_temperature, "%.*s%s%s", static_cast<int>(at - format), format, number, at + 2);
  return g_temperature;
}

// Ignores the layout's own text, unlike the temperature. The speed is already limited to 0..99, so
// the result has at most three characters.
const char* wind_text(const char*) {
  std::snprintf(g_wind, sizeof g_wind, "%dm", weather_wind_speed());
  return g_wind;
}

const char* humidity_text(const char*) {
  std::snprintf(g_humidity, sizeof g_humidity, "%d%%", weather_humidity_shown());
  return g_humidity;
}

void weather_icon(Sprite* s, int, int key, int anchor) {
  // weather_icon_of yields 0 to 3, which is exactly the row range of the texel table; a new icon
  // number needs a new row there.
  const int icon = weather_icon_of(g_environment_setup.weather, g_environment_setup.night);
  const std::int16_t uv[4] = {kWeatherIconTexels[icon][0], kWeatherIconTexels[icon][1], kIconSize, kIconSize};
  const float size[2] = {kIconSize, kIconSize};
  LayoutInstance* in = layout_of(g_weather_card.card.element);
  set_sprite_image_at_part(s, in ? layout_texture(in->file, 0) : nullptr, uv, size, in, key, anchor);
}

void weather_stadium(Sprite* s, int, int key, int anchor) {
  place_image(s, stadium_name_image(), layout_of(g_weather_card.card.element), key, anchor);
}

// The sprite functions in the second table find the layout through g_weather_card, not through an
// argument, so they may run only after the built card has been stored there.
constexpr NodeTextEntry kWeatherTexts[3] = {{1, temperature_text, 4}, {2, wind_text, 5}, {3, humidity_text, 6}};
constexpr TextProviderRow kWeatherSprites[2] = {{0, weather_icon, 3}, {1, weather_stadium, 4}};

// The wind arrow: a second instance of the panel layout over part 2 of the
// card, turned to the wind's sector.
void show_wind_arrow(WeatherCard& w) {
  // With no panel file, or when the instance cannot be created, the arrow stays null and the card
  // runs without it.
  const FileId file = panel_layout_key(0);
  LayoutInstance* card = layout_of(w.card.element);
  w.arrow = file ? create_layout_sprite(file, kWindArrowSet) : nullptr;
  if (!w.arrow) return;
  float r[4] = {};
  layout_part_rect(card, r, kWindArrowPart);
  // The arrow is positioned at the centre of the part. A part at (10, 20) that is 32 by 32 puts it
  // at (26, 36).
  const float p[4] = {r[0] + r[2] / 2.0f, r[1] + r[3] / 2.0f, 0.0f, 0.0f};
  set_layout_position(w.arrow, p);
  set_layout_animation(w.arrow, 0);
  set_layout_play_mode(w.arrow, 1);
  set_layout_layer(w.arrow, kLayer);
  const float turn[4] = {0.0f, 0.0f, wind_arrow_angle(weather_wind_sector()), 0.0f};
  set_layout_rotation(w.arrow, turn);
  // Hidden when the shown speed is 0. That covers a weak wind too: strength 3 gives 0.9, which
  // truncates to 0, while strength 4 gives 1.2 and shows the arrow.
  set_layout_visible(w.arrow, weather_wind_speed() >= 1 ? 1 : 0);
}

// ---- commentary

const char* commentary_first(const char*) { return get_text(caption_text(commentary_text_entry(0))); }
// Takes the entry right after the one commentary_first uses; both follow the system language.
const char* commentary_second(const char*) { return get_text(caption_text(commentary_text_entry(1))); }
const char* commentary_caption(const char*) { return get_text(caption_text(17)); }
const char* analysis_caption(const char*) { return get_text(caption_text(18)); }
constexpr NodeTextEntry kCommentaryTexts[4] = {
    {0, commentary_caption, 7}, {1, commentary_first, 8}, {2, analysis_caption, 9}, {3, commentary_second, 10}};

// ---- competition

void competition_name_sprite(Sprite* s, int, int key, int anchor) {
  const LayoutInstance* in = layout_of(g_competition_card.element);
  // A missing name image has already hidden the sprite, so the vertex and colour changes below are
  // skipped.
  if (!place_image(s, panel_text_image(), in, key, anchor)) return;
  float v[4][4];
  get_sprite_vertices(s, v);
  for (auto& corner : v) corner[1] -= 1.0f;  // one unit above the exact centre
  set_sprite_vertices(s, v);
  const std::uint32_t style = g_competition_card.style;
  std::uint8_t colour[4];
  // In styles 8, 10 and 12, or when ui_colour fails, the sprite keeps the colour it has.
  if (style != 8 && style != 10 && style != 12 && ui_colour(1, colour)) set_sprite_colour(s, colour);
}

// An image number outside 0..kMatchEmblemSlots - 1 is treated like an empty slot: the texture is
// null and the sprite is hidden after it has been placed.
void emblem_service_sprite(Sprite* s, int image, const LayoutInstance* in, int key, int anchor) {
  RegisteredTexture* t = image >= 0 && image < kMatchEmblemSlots ? emblem_slot_image(image) : nullptr;
  set_sprite_image_at_part(s, t, nullptr, nullptr, in, key, anchor);
  if (s && !t) set_sprite_visible(s, 0);
}

void competition_emblem(Sprite* s, int, int key, int anchor) {
  emblem_service_sprite(s, 10, layout_of(g_competition_card.element), key, anchor);
}

const char* own_text(const char* own) { return own ? own : ""; }
constexpr NodeTextEntry kCompetitionTexts[1] = {{1, own_text, 15}};
constexpr TextProviderRow kCompetitionSprites[2] = {{0, competition_name_sprite, 80}, {1, competition_emblem, 81}};

// ---- handicap

constexpr int kHandicapSprites = 6;
// A null or empty text becomes a single space, so the caption part is always given a string with
// at least one character.
const char* handicap_caption(const char*) {
  const char* t = get_text(caption_text(84));
  return t && *t ? t : " ";
}
constexpr NodeTextEntry kHandicapTexts[3] = {{1, handicap_caption, 101}, {2, side1_name, 102}, {3, side0_name, 100}};

// Sprite 0 takes the emblem of side 1 and sprite 1 that of side 0. This matches the numbers, where
// a is read from side 1 and b from side 0.
void handicap_emblem(Sprite* s, int index, int key, int anchor) {
  place_emblem(s, index == 0 ? 1 : 0, layout_of(g_handicap_card.card.element), key, anchor);
}

// Sprites 2 and 4: the units of A and B (at parts 96 and 97 below 10);
// sprites 3 and 5: their tens, hidden when 0.
void handicap_digits(Sprite*, int first, int key, int anchor) {
  // One table row serves all four digit sprites: it passes first = 2 and key = 92, and the loop
  // derives the rest. A value of 12 puts 2 at part 92 and 1 at part 93 for A; a value of 7 puts
  // its single digit at part 96.
  HandicapCard& h = g_handicap_card;
  const LayoutInstance* in = layout_of(h.card.element);
  const int values[2] = {h.a, h.b};
  for (int k = 0; k < 2; ++k) {
    const HandicapDigits d = handicap_digits_of(values[k]);
    const int units = first + 2 * k, tens = units + 1;
    Sprite* u = holder_sprite(h.card.element, units);
    h.shown[units] = place_image(u, digit_image(d.units, 1), in, d.units_part_moved ? 96 + k : key + 2 * k, anchor);
    Sprite* t = holder_sprite(h.card.element, tens);
    // The tens image is placed even when it is 0, and only the shown flag records that it must
    // stay hidden. handicap_visibility turns the flags into sprite visibility.
    h.shown[tens] = place_image(t, digit_image(d.tens, 1), in, key + 2 * k + 1, anchor) && d.tens != 0;
  }
}

constexpr TextProviderRow kHandicapSpriteRows[3] = {
    {0, handicap_emblem, 90}, {1, handicap_emblem, 91}, {2, handicap_digits, 92}};

void handicap_visibility() {
  HandicapCard& h = g_handicap_card;
  for (int i = 0; i < kHandicapSprites; ++i) set_sprite_visible(holder_sprite(h.card.element, i), h.shown[i]);
}

}  // namespace

// ---------------------------------------------------------------- figures

int weather_icon_of(int weather, int night) {
  // Night matters only for weather values other than 1 and 2, which have one icon for day and
  // night.
  if (weather == 1) return 1;
  if (weather == 2) return 3;
  return night ? 2 : 0;
}

int weather_wind_speed() {
  // Scales by 0.3 and truncates: strength 25 gives 7.5 and is shown as 7. The clamp keeps the
  // number at two digits.
  const float speed = static_cast<float>(g_match_environment.wind_strength) * 0.3f;
  return std::clamp(static_cast<int>(speed), 0, 99);
}

int weather_wind_sector() {
  // Sector 8 stands for no wind. It lies outside the angle table, so wind_arrow_angle returns 0
  // for it.
  if (g_match_environment.wind_strength == 0) return 8;
  return direction_sector8(g_match_environment.wind_direction);
}

float wind_arrow_angle(int sector) {
  // This step is an eighth of a full turn, 45 degrees. Sector 0 is -90 degrees, sector 2 is 0 and
  // sector 6 is 180; sector 7 is written as -135 rather than 225, which keeps all angles within
  // half a turn either way.
  constexpr float kQuarter = std::numbers::pi_v<float> / 4.0f;
  constexpr float kAngles[8] = {-2 * kQuarter, -kQuarter, 0.0f, kQuarter, 2 * kQuarter, 3 * kQuarter,
                                4 * kQuarter,  -3 * kQuarter};
  return sector >= 0 && sector < 8 ? kAngles[sector] : 0.0f;
}

int weather_humidity_shown() {
  const auto h = static_cast<std::uint8_t>(match_humidity());
  // 100 percent is shown as 99, so the text keeps to two digits.
  return h >= 100 ? 99 : h;
}

// Gives the entry of the first or second commentary text for the system language. Language 2
// yields 26 and 27; languages 5 to 7 and any number beyond the table use 20 and 21.
int commentary_text_entry(int which) {
  static constexpr int kFirst[8] = {22, 24, 26, 28, 30, 20, 20, 20};
  const std::uint32_t language = get_system_value(0);
  const int first = language < 8 ? kFirst[language] : 20;
  return first + (which ? 1 : 0);
}

// Splits a number into two digits, with the tens capped at 9 so that they stay a single digit.
// Below 10 the units move to another part: 7 gives units 7, tens 0 and the moved flag, while 12
// gives 2 and 1 without it.
HandicapDigits handicap_digits_of(int value) {
  HandicapDigits d;
  d.units = value % 10;
  d.tens = value >= 100 ? 9 : value / 10;
  d.units_part_moved = value < 10;
  return d;
}

// ---------------------------------------------------------------- weather card

void weather_card_open(std::int32_t argument) {
  // Must come before the reset below, which would otherwise overwrite the pointers to the old
  // element and arrow without freeing them.
  weather_card_close();
  WeatherCard& w = g_weather_card;
  w = WeatherCard{};
  w.card = open_card(kWeatherSet, 3, 2, kWeatherTexts, 3, argument);
  if (!w.card.element) return;
  // Runs only now because weather_icon and weather_stadium read the element from g_weather_card,
  // which the assignment above has just filled.
  run_text_providers(kWeatherSprites, 2, ui_element_sprite_group(w.card.element));
  show_wind_arrow(w);
}

int weather_card_update() {
  WeatherCard& w = g_weather_card;
  const int done = update_card(w.card);
  if (w.arrow && w.card.element) {
    // The arrow is not part of the card's element, so the life cycle does not fade it; it copies
    // the card's current alpha after the step and is hidden from step 7 on.
    set_layout_alpha(w.arrow, ui_state_current(&w.card.fade));
    if (w.card.step >= 7) set_layout_visible(w.arrow, 0);
  }
  return done;
}

void weather_card_close() {
  WeatherCard& w = g_weather_card;
  // The card's element does not own the arrow, so it needs its own free.
  if (w.arrow) free_layout_instance(w.arrow);
  w.arrow = nullptr;
  close_card(w.card);
}

// ---------------------------------------------------------------- commentary card

void commentary_card_open(std::int32_t argument) {
  commentary_card_close();
  // This card has no sprites, so no provider run follows the build.
  g_commentary_card = open_card(kCommentarySet, 0, 0, kCommentaryTexts, 4, argument);
}
int commentary_card_update() { return update_card(g_commentary_card); }
void commentary_card_close() { close_card(g_commentary_card); }

// ---------------------------------------------------------------- competition card

void competition_card_open(std::int32_t argument) {
  competition_card_close();
  // The result goes into the global before the providers run, as they look up their layout there.
  g_competition_card = open_card(kCompetitionSet, 80, 2, kCompetitionTexts, 1, argument);
  if (g_competition_card.element)
    run_text_providers(kCompetitionSprites, 2, ui_element_sprite_group(g_competition_card.element));
}
int competition_card_update() { return update_card(g_competition_card); }
void competition_card_close() { close_card(g_competition_card); }

// ---------------------------------------------------------------- handicap card

void handicap_card_open(std::int32_t argument) {
  handicap_card_close();
  HandicapCard& h = g_handicap_card;
  h = HandicapCard{};
  // The goals must be set after the reset and before the providers run, since handicap_digits
  // reads them from the card.
  h.a = side_handicap_goals(1);
  h.b = side_handicap_goals(0);
  h.card = open_card(kHandicapSet, 90, kHandicapSprites, kHandicapTexts, 3, argument);
  if (!h.card.element) return;
  h.shown[0] = h.shown[1] = 1;
  run_text_providers(kHandicapSpriteRows, 3, ui_element_sprite_group(h.card.element));
  // An emblem is shown only if its provider left a texture on the sprite. These flags join the
  // digit flags that handicap_digits has set, and one call then applies all six.
  for (int i = 0; i < 2; ++i) {
    const Sprite* s = holder_sprite(h.card.element, i);
    h.shown[i] = s && s->texture ? 1 : 0;
  }
  handicap_visibility();
}

int handicap_card_update() {
  HandicapCard& h = g_handicap_card;
  const int done = update_card(h.card);
  // Comes after the life cycle step so that the shown flags have the last word on sprite
  // visibility and a leading zero stays hidden. From step 7 on they are no longer applied.
  if (h.card.element && h.card.step < 7) handicap_visibility();
  return done;
}

void handicap_card_close() { close_card(g_handicap_card.card); }

void handicap_card_set_alpha(int alpha) { apply_alpha(g_handicap_card.card.element, alpha); }
// Moves an open card to layer 1 at the loading depth; without an element it does nothing.
void handicap_card_to_loading_layer() {
  UiElement* e = g_handicap_card.card.element;
  if (!e) return;
  set_layout_layer(layout_of(e), 1);
  set_layout_depth(layout_of(e), kLoadingDepth);
}

/*
 * Keeps the score and clock display up to date by comparing each frame's readings with those last
 * shown. The update gathers goals and time, lets select_animation choose a layout animation and
 * the visible parts, rewrites the texts that changed and finally applies a waiting opacity. Show,
 * enable and opacity calls just store values in g_score_clock, which the next update acts on.
 * score_clock_init must come first, since the helpers reach labels and sprites through the stored
 * element.
 */
#include "presentation/hud_score_clock.h"

#include <algorithm>
#include <cstdio>

#include "match/core/match_clock.h"
#include "match/core/match_frame.h"
#include "match/core/match_scores.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "modes/match_modes.h"
#include "presentation/hud_core.h"
#include "presentation/match_interface_setup.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"

ScoreClock g_score_clock;

// Score on with parity 1 (s = 2) and clock running (k = 1) read index 2 + 3 = 5, which is
// animation 1.
const std::int8_t kScoreClockAnimTable[9] = {-1, 4, 5, 6, 0, 1, 7, 2, 3};

namespace {

void emblem_provider(Sprite* sprite, int index, int key, int anchor_key);

constexpr TextProviderRow kEmblemRows[2] = {{0, emblem_provider, 0}, {1, emblem_provider, 1}};
constexpr NodeTextEntry kTextRows[kScoreClockTexts] = {{0, nullptr, 0}, {1, nullptr, 1}, {2, nullptr, 2},
                                                       {3, nullptr, 3}, {4, nullptr, 4}, {5, nullptr, 5}};
// Part numbers of the per-style tables (every style the same).
constexpr int kFirstEmblemSprite = 0;
constexpr std::uint32_t kPeriodLabels[4] = {0xA0012, 0xA0014, 0xA0011, 0xA0013};
constexpr int kMaxShown = 99;

bool drills() { return g_match_settings.play_mode == kPlayModeDrills; }

LayoutInstance* instance() { return ui_element_layout(g_score_clock.element); }

// Array 1 of the element holds the text items, in the order of the part numbers.
TextLabel* part_label(int part) { return layout_item_label(ptr_array_get(ui_element_array(g_score_clock.element, 1), part)); }

Sprite* emblem_sprite(int i) { return group_sprite_at(ui_element_sprite_group(g_score_clock.element), kFirstEmblemSprite + i); }

// Sprite i shows the emblem of the match side playing on screen side i.
void emblem_provider(Sprite* sprite, int index, int key, int anchor_key) {
  const int side = (hud_side_parity() ^ index) & 1;
  set_sprite_team_emblem(sprite, side, 1, instance(), key, anchor_key);
}

void refill_emblems() {
  run_text_providers(kEmblemRows, 2, ui_element_sprite_group(g_score_clock.element));
}

// The bit records that a part is wanted, and the alpha makes it so. The bits are needed later,
// when a new opacity must reach the shown parts without uncovering the hidden ones.
void show_text(int part, bool on) {
  if (on) g_score_clock.texts_shown = static_cast<std::uint8_t>(g_score_clock.texts_shown | (1u << part));
  else g_score_clock.texts_shown = static_cast<std::uint8_t>(g_score_clock.texts_shown & ~(1u << part));
  if (TextLabel* l = part_label(part)) set_text_alpha(l, on ? static_cast<std::uint8_t>(g_score_clock.opacity.value) : 0);
}

// A missing label is skipped silently. The alignment is reconsidered only for fitted parts, as the
// width changes with the text.
void set_part_text(int part, const char* text, bool fit) {
  TextLabel* l = part_label(part);
  if (!l) return;
  set_text_string(l, text);
  if (!fit) return;
  // Squeezed when too wide, else centred.
  if (text_label_width(l) > l->box_width) set_text_format(l, kAlignCentre | kShrinkToFit);
  else set_text_format(l, kAlignCentre);
}

// Reduces the flags to a clock state k and a score state s, and touches the layout only when one
// of them changes. A claimed screen forces both to 0, which hides everything.
void select_animation() {
  ScoreClock& c = g_score_clock;
  const bool claimed = hud_screen_claimed() != 0;
  int k = !claimed && c.clock_enabled && c.clock_shown ? 1 : 0;
  // Periods 2 and up keep the running clock even with no frames left.
  if (k == 1 && g_match_clock.frames_left == 0 && g_match_frame.period < 2) k = 2;
  int s = !claimed && c.score_enabled && c.score_shown ? 1 : 0;
  // The parity is part of the state, so a change of ends while the score is on counts as a change
  // and refills the emblems.
  if (s == 1 && hud_side_parity() == 1) s = 2;
  // The previous states start at 255, a value neither k nor s takes, so the first update gets past
  // this test.
  if (k == c.previous_clock_state && s == c.previous_score_state) return;
  c.previous_clock_state = static_cast<std::uint8_t>(k);
  c.previous_score_state = static_cast<std::uint8_t>(s);
  const int a = kScoreClockAnimTable[s + 3 * k];
  LayoutInstance* in = instance();
  if (a < 0) {
    set_layout_visible(in, 0);
  } else {
    set_layout_visible(in, 1);
    set_layout_animation(in, a);
    // The emblems are placed at layout nodes and chosen by parity, so they are filled again once
    // the new animation is set.
    refill_emblems();
  }
  if (k == 1) {
    for (int p : {kClockMinutes, kClockSeconds, kClockPeriodLabel}) show_text(p, true);
    show_text(kClockLossTime, false);
  } else {
    for (int p : {kClockMinutes, kClockSeconds, kClockPeriodLabel}) show_text(p, false);
    if (k == 2) show_text(kClockLossTime, true);
  }
  const bool score = s == 1 || s == 2;
  show_text(kScoreLeftGoals, score);
  show_text(kScoreRightGoals, score);
  // An emblem sprite that has no texture stays hidden even when the score is on.
  for (int i = 0; i < 2; ++i)
    if (Sprite* e = emblem_sprite(i)) set_sprite_visible(e, score && e->texture ? 1 : 0);
}

void free_element() {
  ui_element_free(g_score_clock.element);
  g_score_clock.element = nullptr;
}

}  // namespace

const HudLayoutDesc kScoreClockDesc = {
    0, 2, kScoreClockTexts, kEmblemRows, 2, kTextRows, kScoreClockTexts, nullptr, 0, nullptr, 0,
};

// A period outside 0 to 3 gets the label of period 0.
std::uint32_t period_label_text(int period) { return kPeriodLabels[period >= 0 && period < 4 ? period : 0]; }

// The element is stored before the build because emblem_provider finds its layout through it. The
// layout starts hidden at alpha 0: select_animation reveals it, and the opacity callback gives it
// its alpha.
void score_clock_init() {
  ScoreClock& c = g_score_clock;
  c = ScoreClock{};
  c.hud_style = hud_style();
  c.desc = &kScoreClockDesc;
  const FileId file = hud_layout_file_of_style(c.hud_style);
  c.element = ui_element_create(file, c.desc->set);
  build_ui_element(c.element, c.desc, file);
  set_layout_visible(instance(), 0);
  set_layout_alpha(instance(), 0);
  for (int p = 0; p < kScoreClockTexts; ++p) show_text(p, false);
  hud_register_element(kHudSlotScoreClock, score_clock_update, free_element);
  hud_set_element_callbacks(kHudSlotScoreClock, score_clock_on_show, score_clock_on_opacity);
}

// Sets score and clock together. Either one appears only if its enabled flag is set too, and in
// drills both stay off.
void score_clock_on_show(int flag) {
  const std::uint8_t on = drills() ? 0 : static_cast<std::uint8_t>(flag ? 1 : 0);
  g_score_clock.score_shown = g_score_clock.clock_shown = on;
}

void score_clock_on_opacity(int alpha) {
  g_score_clock.opacity.target = alpha;
  g_score_clock.opacity.pending = 1;
}

// The drills test is made at the time of the call and its outcome is stored, so a later change of
// play mode does not alter the flag.
void score_clock_set_score_enabled(int on) { g_score_clock.score_enabled = drills() ? 0 : static_cast<std::uint8_t>(on ? 1 : 0); }
void score_clock_set_clock_enabled(int on) { g_score_clock.clock_enabled = drills() ? 0 : static_cast<std::uint8_t>(on ? 1 : 0); }

// No reading is -1, so the next update that is not frozen rewrites minute, second and label.
void score_clock_refresh_clock() {
  for (std::int16_t& v : g_score_clock.previous_clock) v = -1;
}

void score_clock_update() {
  ScoreClock& c = g_score_clock;
  const int parity = hud_side_parity();
  // Index 0 is the left of the screen: with parity 1 it takes the goals of match side 1.
  c.goals[0] = static_cast<std::int16_t>(team_score(parity, 0));
  c.goals[1] = static_cast<std::int16_t>(team_score(parity ^ 1, 0));
  std::int32_t minute = 0, second = 0;
  const std::uint8_t period = clock_reading(minute, second);
  // The reading is turned into a running match time: minute 10 in period 1 becomes 55, and minute
  // 3 in period 3 becomes 18.
  if (period == 1) minute += 45;
  if (period == 3) minute += 15;
  c.clock[0] = static_cast<std::int16_t>(minute);
  c.clock[1] = static_cast<std::int16_t>(second);
  c.clock[2] = period;
  select_animation();
  // While frozen, the previous values are left as they are, so a change in the meantime still
  // shows as a difference and is written after the freeze.
  if (!hud_score_frozen()) {
    char text[16];
    for (int side = 0; side < 2; ++side) {
      if (c.goals[side] == c.previous_goals[side]) continue;
      // Capped in the text alone, while the comparison keeps the full number.
      std::snprintf(text, sizeof text, "%d", std::min<int>(c.goals[side], kMaxShown));
      set_part_text(side == 0 ? kScoreLeftGoals : kScoreRightGoals, text, true);
      c.previous_goals[side] = c.goals[side];
    }
    static constexpr int kClockParts[3] = {kClockMinutes, kClockSeconds, kClockPeriodLabel};
    for (int i = 0; i < 3; ++i) {
      if (c.clock[i] == c.previous_clock[i]) continue;
      if (i == 2) {
        const char* label = get_text(period_label_text(c.clock[2]));
        // A missing label becomes an empty text, and a long one is cut to the 15 bytes that fit
        // before the terminator.
        std::snprintf(text, sizeof text, "%s", label ? label : "");
      } else {
        std::snprintf(text, sizeof text, "%02d", std::min<int>(c.clock[i], kMaxShown));
      }
      set_part_text(kClockParts[i], text, false);
      c.previous_clock[i] = c.clock[i];
    }
  }
  if (c.opacity.pending) {
    // Applied after select_animation, so parts it switched on with the old value get the new one
    // in the same update. Parts whose bit is clear are set to 0.
    c.opacity.value = c.opacity.target;
    c.opacity.pending = 0;
    const auto a = static_cast<std::uint8_t>(c.opacity.value);
    set_layout_alpha(instance(), a);
    for (int i = 0; i < 2; ++i) set_sprite_alpha(emblem_sprite(i), a);
    for (int p = 0; p < kScoreClockTexts; ++p)
      if (TextLabel* l = part_label(p)) set_text_alpha(l, (c.texts_shown >> p) & 1 ? a : 0);
  }
}

const char* score_clock_text(int part) { return text_label_string(part_label(part)); }

void reset_score_clock() {
  g_score_clock = ScoreClock{};
}

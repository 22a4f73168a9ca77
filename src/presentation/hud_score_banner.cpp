/*
 * Runs the large two-team score banner from one global state object and a per-frame task. A start
 * function settles the variant, creates the element and builds it from a description, whose
 * providers at the end fill in names, emblems and digits from that state. The task then walks a
 * step counter through fade-in, hold and fade-out, while outside calls choose the blinking side or
 * end the hold. Providers and the blink setter use the same parity rule to turn screen sides into
 * match sides, so digits, emblems and blinking agree.
 */
#include "presentation/hud_score_banner.h"

#include <algorithm>

#include "graphics/device/screen_state.h"
#include "match/core/match_scores.h"
#include "modes/match_modes.h"
#include "presentation/hud_accessors.h"
#include "presentation/hud_core.h"
#include "presentation/match_interface_setup.h"
#include "presentation/ui_text_images.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"

ScoreBanner g_score_banner;
// Scores at the last store or comparison, side 0 first; side1_scored_since measures against them
// and then overwrites them.
std::int32_t g_banner_scores[2] = {};

namespace {

constexpr int kFadeSteps = 16;
constexpr int kStandingKind = 4;
constexpr std::uint8_t kBlinkLeft = 1, kBlinkRight = 2;

// In styles other than 0 and 14 the goal kind follows the ends.
bool follows_ends() {
  const std::uint32_t style = hud_style();
  return !(g_score_banner.flags & kStandingKind) && style != 0 && style != 14;
}

// The XOR swaps the sides when the parity is 1: screen side 0 then gives match side 1. Where the
// ends are not followed, screen side and match side are the same number.
int side_on(int screen_side) { return follows_ends() ? (screen_side ^ hud_side_parity()) & 1 : screen_side; }

LayoutInstance* layout() { return ui_element_layout(g_score_banner.element); }

void show_digit(Sprite* s, int digit, int key, int anchor, int sprite) {
  const TextTexture* image = digit_image(digit, 1);
  place_text_at_node(s, image, layout(), key, anchor, 1);
  set_sprite_visible(s, 1);
  // The task shows a digit sprite only if its flag is set here. The range test keeps the index
  // inside the 16 entries.
  if (sprite >= 0 && sprite < 16) g_score_banner.digit_shown[sprite] = 1;
}

int score_of(int screen_side) { return std::min(team_score(side_on(screen_side), 0), 99); }

void units(Sprite* s, int sprite, int key, int anchor, int screen_side) {
  const int v = score_of(screen_side);
  // A one-digit score uses the node two keys further on: 7 is placed at key + 2, while 12 puts its
  // 2 at key.
  show_digit(s, v % 10, v >= 10 ? key : key + 2, anchor, sprite);
}

void tens(Sprite* s, int sprite, int key, int anchor, int screen_side) {
  const int v = score_of(screen_side);
  // Below ten the flag in digit_shown keeps the 0 it got in start, so the task does not bring the
  // hidden sprite back.
  if (v / 10) show_digit(s, v / 10, key, anchor, sprite);
  else set_sprite_visible(s, 0);
}

void apply_alpha(int a) {
  set_layout_alpha(layout(), a);
  set_group_alpha(ui_element_sprite_group(g_score_banner.element), static_cast<std::uint8_t>(a));
  set_texts_alpha(ui_element_array(g_score_banner.element, 1), static_cast<std::uint8_t>(a));
}

void set_all_visible(int on) {
  set_layout_visible(layout(), on);
  set_group_visible(ui_element_sprite_group(g_score_banner.element), static_cast<std::uint8_t>(on));
  set_texts_visible(ui_element_array(g_score_banner.element, 1), on);
}

// Returns at once while a banner is active, so a second start neither restarts it nor changes its
// kind.
void start(bool standing) {
  ScoreBanner& b = g_score_banner;
  if (b.active) return;
  b = ScoreBanner{};
  // Set before the build, because follows_ends reads this bit when the providers ask for their
  // side.
  if (standing) b.flags |= kStandingKind;
  const int style = static_cast<int>(hud_style());
  int variant;
  // The last branch compares scores: if side 1 scored and the parity is 1, 1 ^ 1 = 0, the screen
  // side that match side 1 occupies. That call also renews the stored scores, which the other
  // branches leave alone.
  if (style == 0 || style == 10 || style == 11 || style == 14) variant = standing ? 0 : hud_side_parity();
  else if (standing) variant = 0;  // the leader is highlighted only in styles of kind 5
  else variant = side1_scored_since() ^ hud_side_parity();
  b.variant = variant & 1;
  select_banner_desc(style, b.variant);
  b.desc = banner_desc();
  b.left_digits = banner_left_digit_sprite();
  b.right_digits = banner_right_digit_sprite();
  const FileId file = hud_layout_file_of_style(hud_style());
  // Stored before build_ui_element because the providers reach their layout through this pointer.
  b.element = ui_element_create(file, b.desc->set);
  b.active = 1;
  build_ui_element(b.element, b.desc, file);
  LayoutInstance* in = layout();
  if (standing) {
    set_layout_animation(in, std::max(layout_key_count(in) - 1, 0));
    set_layout_play_mode(in, 1);
  } else {
    set_layout_play_mode(in, 2);
  }
  set_layout_colour_alpha(in, 255);
  set_all_visible(1);
  hud_fade_set(&b.fade, 0);
  // Everything was just made visible, so alpha 0 is applied now to keep the banner unseen until
  // the fade moves.
  apply_alpha(0);
  hud_register_element(kHudSlotScoreBanner, score_banner_task, stop_score_banner);
  // The standing kind gets no shown callback, so hiding the HUD does not stop it by way of
  // score_banner_shown.
  if (!standing) hud_set_element_callbacks(kHudSlotScoreBanner, score_banner_shown, nullptr);
}

}  // namespace

void reset_banner_scores() { g_banner_scores[0] = g_banner_scores[1] = 0; }

void store_banner_scores() {
  g_banner_scores[0] = team_score(0, 0);
  g_banner_scores[1] = team_score(1, 0);
}

// Yields 1 if side 0 is unchanged and side 1 has risen, and stores the current scores either way.
// From a stored 1-0, a score of 1-1 gives 1 once; asking again gives 0.
int side1_scored_since() {
  const std::int32_t a = team_score(0, 0), b = team_score(1, 0);
  const int r = a == g_banner_scores[0] && b > g_banner_scores[1] ? 1 : 0;
  g_banner_scores[0] = a;
  g_banner_scores[1] = b;
  return r;
}

// Gives the leading side, or 2 when the scores are level.
int score_leader() {
  const std::int32_t a = team_score(0, 0), b = team_score(1, 0);
  return a > b ? 0 : b > a ? 1 : 2;
}

void start_goal_banner() { start(false); }
void start_standing_banner() { start(true); }

// A repeated call does nothing, because active is cleared before the slot is unregistered.
void stop_score_banner() {
  ScoreBanner& b = g_score_banner;
  if (!b.active) return;
  ui_element_free(b.element);
  b.element = nullptr;
  b.active = 0;
  hud_unregister_element(kHudSlotScoreBanner);
}

void score_banner_shown(int shown) {
  if (g_score_banner.active && !shown) stop_score_banner();
}

void set_banner_fade_now(int value) {
  if (g_score_banner.active) hud_fade_to(&g_score_banner.fade, value, 0);
}

void fade_score_banner(int on) {
  if (g_score_banner.active) hud_fade_to(&g_score_banner.fade, on ? 255 : 0, kFadeSteps);
}

void set_banner_blink_side(int side) {
  ScoreBanner& b = g_score_banner;
  if (!b.active) return;
  const int screen = follows_ends() ? (side ^ hud_side_parity()) & 1 : side;
  // Both bits are cleared first, so at most one side blinks.
  b.flags &= static_cast<std::uint8_t>(~(kBlinkLeft | kBlinkRight));
  if (screen == 0) b.flags |= kBlinkLeft;
  else if (screen == 1) b.flags |= kBlinkRight;
}

void clear_banner_blink() { g_score_banner.flags &= static_cast<std::uint8_t>(~(kBlinkLeft | kBlinkRight)); }

// A limit above 0 lets step 4 finish. Step 3 sets the counter up afresh with 0, so a call made
// before that step is lost.
void end_banner_hold() { init_counter_pair(&g_score_banner.hold, 1); }

void score_banner_task() {
  ScoreBanner& b = g_score_banner;
  if (!b.active) return;
  const std::uint32_t before = b.blink;
  if (b.flags & (kBlinkLeft | kBlinkRight)) ++b.blink;
  else b.blink = 0;
  SpriteGroup* g = ui_element_sprite_group(b.element);
  // Taken from the count before this frame's increment: frames 0 to 15 hide the blinking digits,
  // 16 to 31 show them, and so on.
  const bool odd = (before / 16) & 1;
  for (int side = 0; side < 2; ++side) {
    const int first = side == 0 ? b.left_digits : b.right_digits;
    const bool blinking = (b.flags & (side == 0 ? kBlinkLeft : kBlinkRight)) != 0;
    for (int i = first; i < first + 2; ++i)
      set_sprite_visible(group_sprite_at(g, i), b.digit_shown[i] && (!blinking || odd) ? 1 : 0);
  }
  hud_claim_screen();
  // Steps 2, 4 and 6 wait, the others pass on after one frame, and step 8 idles until the banner
  // is stopped.
  switch (b.step) {
    case 0: b.step = 1; break;
    case 1: hud_fade_to(&b.fade, 255, kFadeSteps); b.step = 2; break;
    case 2: if (hud_fade_arrived(&b.fade)) b.step = 3; break;
    case 3: set_all_visible(1); hud_fade_set(&b.fade, 255); apply_alpha(255); init_counter_pair(&b.hold, 0); b.step = 4; break;
    case 4: if (b.hold.limit > 0 && counter_pair_next(&b.hold)) b.step = 5; break;
    case 5: hud_fade_to(&b.fade, 0, kFadeSteps); b.step = 6; break;
    case 6: if (hud_fade_arrived(&b.fade)) b.step = 7; break;
    case 7: set_all_visible(0); b.step = 8; break;
    default: break;
  }
  // Runs after the switch, so a fade begun in this frame is stepped in the same frame.
  if (hud_fade_step(&b.fade)) apply_alpha(b.fade.value);
  const float n = get_near_clip(), f = get_far_clip();
  // Midway between the clip planes, but at least 2500 beyond the near one: 10 and 1000 give 2510
  // instead of 505.
  set_layout_depth(layout(), std::max((n + f) / 2.0f, n + 2500.0f));
}

// ---------------------------------------------------------------- providers

const char* banner_left_team_name(const char*) { return match_team_name(side_on(0)); }
const char* banner_right_team_name(const char*) { return match_team_name(side_on(1)); }
void banner_left_emblem(Sprite* s, int, int key, int anchor) { set_sprite_team_emblem(s, side_on(0), 0, layout(), key, anchor); }
void banner_right_emblem(Sprite* s, int, int key, int anchor) {
  set_sprite_team_emblem(s, side_on(1), 0, layout(), key, anchor);
}
void banner_left_units(Sprite* s, int i, int key, int anchor) { units(s, i, key, anchor, 0); }
void banner_left_tens(Sprite* s, int i, int key, int anchor) { tens(s, i, key, anchor, 0); }
void banner_right_units(Sprite* s, int i, int key, int anchor) { units(s, i, key, anchor, 1); }
void banner_right_tens(Sprite* s, int i, int key, int anchor) { tens(s, i, key, anchor, 1); }

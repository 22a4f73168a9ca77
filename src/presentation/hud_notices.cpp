/*
 * Runs the short notices of the HUD: two animated banners, a prompt, a control hint, a replay
 * caption, a distance readout and a highlight caption. Their init functions reset a global state
 * struct and register callbacks under a HUD slot. Most setters only record a request there, and
 * the slot's update callback later builds, fades or frees the visible parts, so a change shows at
 * the next update. The replay caption has no update callback, and its setters act on the label
 * directly. The team image trigger merely waits to be armed and then unregisters itself.
 */
#include "presentation/hud_notices.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "match/core/controller_rows.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "modes/match_modes.h"
#include "presentation/hud_accessors.h"
#include "presentation/hud_core.h"
#include "presentation/hud_support.h"
#include "presentation/match_interface_setup.h"
#include "presentation/ui_text_images.h"
#include "ui2d/fonts.h"
#include "ui2d/layouts.h"
#include "ui2d/sprites.h"
#include "ui2d/text_banks.h"
#include "ui2d/text_labels.h"
#include "ui2d/ui2d.h"

LayoutNotice g_banners[2];
PromptText g_prompt_text;
ControlHint g_control_hint;
DistanceReadout g_distance_readout;
HighlightCaption g_highlight_caption;

namespace {

constexpr int kHoldFrames = 180;
constexpr int kFadeInSteps = 8, kFadeOutSteps = 16;
constexpr int kBannerSlot[2] = {kHudSlotEventBanner, kHudSlotPeriodBanner};
constexpr int kHudFont = 23;
// The console screen width the HUD lays out for.
constexpr float kScreenWidth = 512.0f;
// The pause phase of the pause control; the HUD runs only outside pauses.
constexpr int kPausePhase = 0;

FileId hud_file() { return hud_layout_file_of_style(hud_style()); }
bool drills() { return g_match_settings.play_mode == kPlayModeDrills; }

UiElement* build(const HudLayoutDesc& d) {
  UiElement* e = ui_element_create(hud_file(), d.set);
  build_ui_element(e, &d, hud_file());
  return e;
}

// ---- layout notices

bool value_in_range(int which, int v) { return which == kEventBanner ? v <= 6 : v >= 0 && v <= 9; }

// Runs one banner for a frame: it takes up a pending request, counts the hold, steps the fade and
// writes alpha and visibility to the layout only where they change.
void banner_update(int which) {
  LayoutNotice& n = g_banners[which];
  LayoutInstance* in = ui_element_layout(n.element);
  if (n.pending) {
    n.pending = 0;
    // A value outside the banner's range starts no animation and ends the hold instead.
    if (!value_in_range(which, n.value)) {
      finish_counter_pair(&n.hold);
    } else {
      set_layout_animation(in, n.value);
      set_layout_play_mode(in, 2);
      // Only the period banner is made visible here; the event banner's visibility is decided at
      // the end of the function, where a claimed screen can suppress it.
      if (which == kPeriodBanner) set_layout_visible(in, 1);
      n.active = 1;
      init_counter_pair(&n.hold, kHoldFrames);
      hud_fade_to(&n.fade, 255, kFadeInSteps);
    }
  }
  // While the banner is kept, the hold is not even counted, so it resumes where it stopped. The
  // reset after the fade has begun keeps a spent hold from starting it again.
  if (!n.kept && counter_pair_next(&n.hold)) {
    hud_fade_to(&n.fade, 0, kFadeOutSteps);
    reset_counter_pair(&n.hold);
  }
  // The factor is a share of 256: fade 255 with factor 128 gives alpha 127. Comparing it with the
  // last applied factor catches an opacity change while the fade itself stands still.
  if (hud_fade_step(&n.fade) || n.factor != n.applied_factor) {
    n.applied_factor = n.factor;
    set_layout_alpha(in, n.fade.value * n.factor / 256);
  }
  // Alpha 0 alone is not the end, since a fade in that has just been requested also starts there;
  // the pending flag tells the two apart.
  if (n.fade.value == 0 && !n.fade.pending) {
    n.active = 0;
    if (which == kPeriodBanner) set_layout_visible(in, 0);
  }
  if (which == kEventBanner) {
    // The event banner gives way while another element claims the screen, and returns afterwards
    // if it is still active.
    const std::uint8_t v = n.active && !hud_screen_claimed() ? 1 : 0;
    if (v != n.visible) {
      n.visible = v;
      set_layout_visible(in, v);
    }
  }
}

// The HUD callbacks carry no banner number, so each banner has its own set of wrappers that supply
// it.
void event_update() { banner_update(kEventBanner); }
void period_update() { banner_update(kPeriodBanner); }
// Reacts only to hiding. Showing the HUD again does not bring back a banner that was cut off.
void event_show(int shown) {
  if (!shown) banner_hide(kEventBanner);
}
void period_show(int shown) {
  if (!shown) banner_hide(kPeriodBanner);
}
// Only stores the factor; banner_update notices the difference and applies it.
void event_opacity(int a) { g_banners[kEventBanner].factor = a; }
void period_opacity(int a) { g_banners[kPeriodBanner].factor = a; }
void event_exit() {
  ui_element_free(g_banners[kEventBanner].element);
  g_banners[kEventBanner] = LayoutNotice{};
}
void period_exit() {
  ui_element_free(g_banners[kPeriodBanner].element);
  g_banners[kPeriodBanner] = LayoutNotice{};
}

const HudLayoutDesc kBannerDesc[2] = {
    {12, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0},
    {13, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0},
};

// ---- prompt text

constexpr std::uint32_t kPromptTexts[3] = {0xB001D, 0xB003D, 0xB0041};
constexpr std::uint8_t kPromptFrameColour[4] = {12, 18, 40, 104};

// Clears the pointers after the free, because this runs before a new prompt, at its end and at HUD
// exit. The frame belongs to its group and gets no free of its own.
void prompt_destroy() {
  PromptText& p = g_prompt_text;
  free_text_label(p.label);
  free_sprite_group(p.frame_group);
  p.label = nullptr;
  p.frame_group = nullptr;
  p.frame = nullptr;
}

// The index must be 0 to 2, which prompt_update checks before the call.
void prompt_build(int index) {
  PromptText& p = g_prompt_text;
  const float w = kScreenWidth;
  p.frame_group = create_sprite_group();
  set_group_draw_mode(p.frame_group, 0);
  set_group_depth(p.frame_group, 4258.0f);
  set_group_layer(p.frame_group, 3);
  p.frame = add_sprite(p.frame_group);
  // With a width of 512 the frame starts at x = -231 and is 462 wide, so it is centred with 25
  // units free on both sides. The label is 448 wide and starts at -224, centred as well.
  const float pos[4] = {25.0f - w / 2.0f, 92.0f - 224.0f, 0.0f, 0.0f};
  set_sprite_position(p.frame, pos);
  set_sprite_rect(p.frame, 0.0f, 0.0f, w - 50.0f, 40.0f);
  set_sprite_colour(p.frame, kPromptFrameColour);
  set_sprite_visible(p.frame, 1);
  // Without the font only the frame is built and the label stays null.
  if (font_loaded(kHudFont)) {
    const char* text = get_text(kPromptTexts[index]);
    const float at[3] = {-224.0f, -132.0f, 4250.0f};
    p.label = create_text_label(kHudFont, at, text ? text : "");
    set_text_size(p.label, w - 64.0f, 40.0f);
    set_text_depth(p.label, 4250.0f);
    set_text_layer(p.label, 3);
    set_text_format(p.label, kAlignCentre | kShrinkToFit);
    set_text_visible(p.label, 1);
  }
}

void prompt_update() {
  PromptText& p = g_prompt_text;
  // The value 3 means no prompt. Any change of request destroys the old sprites first, and a new
  // prompt also restarts the hold.
  if (p.requested != p.shown) {
    prompt_destroy();
    p.shown = p.requested;
    if (p.shown < 3) {
      prompt_build(p.shown);
      init_counter_pair(&p.hold, kHoldFrames);
    }
  }
  if (counter_pair_next(&p.hold)) {
    reset_counter_pair(&p.hold);
    p.requested = 3;
  }
  p.target = p.requested < 3 ? p.opacity : 0;
  // Alpha moves by at most 32 per update and stops exactly at the target, so going from 0 to 255
  // takes 8 updates.
  if (p.alpha < p.target) p.alpha = std::min(p.alpha + 32, p.target);
  else if (p.alpha > p.target) p.alpha = std::max(p.alpha - 32, p.target);
  const auto a = static_cast<std::uint8_t>(p.alpha);
  set_text_alpha(p.label, a);
  // The frame is translucent even at full alpha, so its own alpha of 104 is scaled by the
  // prompt's: at 128 it becomes 52.
  const std::uint8_t c[4] = {kPromptFrameColour[0], kPromptFrameColour[1], kPromptFrameColour[2],
                             static_cast<std::uint8_t>(kPromptFrameColour[3] * p.alpha / 255)};
  set_sprite_colour(p.frame, c);
  if (p.requested >= 3 && p.alpha == 0 && p.target == 0 && p.label) {
    prompt_destroy();
    p.shown = 3;
  }
}

void prompt_show(int shown) {
  if (!shown) g_prompt_text.requested = 3;
}
void prompt_opacity(int a) { g_prompt_text.opacity = a; }
void prompt_exit() {
  prompt_destroy();
  g_prompt_text = PromptText{};
}

// ---- control hint

const char* hint_filter(const char*) { return get_text(control_hint_text_id(g_control_hint.side)); }
// The first text is produced by hint_filter; the second has no filter function.
constexpr NodeTextEntry kHintTexts[2] = {{0, hint_filter, 20}, {1, nullptr, 21}};
const HudLayoutDesc kHintDesc = {15, 0, 2, nullptr, 0, kHintTexts, 2, nullptr, 0, nullptr, 0};

void hint_update() {
  ControlHint& h = g_control_hint;
  h.shown = h.on && !hud_screen_claimed() && kPausePhase == 0 ? 1 : 0;
  // Nothing is touched until visibility or side changes, so the hint text is also worked out again
  // only then.
  if (h.shown == h.last_shown && h.side == h.last_side) return;
  h.last_shown = h.shown;
  h.last_side = h.side;
  LayoutInstance* in = ui_element_layout(h.element);
  // The side number selects the layout animation directly, which is why control_hint_set reduces
  // it to 0 or 1.
  set_layout_animation(in, h.side);
  set_layout_visible(in, h.shown);
  set_layout_colour_alpha(in, 255);
  PtrArray* texts = ui_element_array(h.element, 1);
  set_texts_visible(texts, h.shown);
  if (h.shown) refresh_node_texts(texts, in, kHintTexts, 2);
}

void hint_exit() {
  ui_element_free(g_control_hint.element);
  g_control_hint = ControlHint{};
}

// ---- replay caption

constexpr int kCaptionSlot = 1;
constexpr std::uint32_t kCaptionText = 0xB0028;

void caption_show(int shown) {
  if (!shown) set_text_visible(g_hud.texts[kCaptionSlot], 0);
}

// ---- distance readout

constexpr int kDistanceSlot = 2;
constexpr float kDistanceY = 28.0f - 224.0f;

void distance_update() {
  DistanceReadout& d = g_distance_readout;
  TextLabel* l = g_hud.texts[kDistanceSlot];
  // A label cannot show a new value, so it is freed here and a fresh one is built below in the
  // same update.
  if (d.value != d.shown_value) {
    hud_free_text(kDistanceSlot);
    l = nullptr;
    d.shown = 0;
  }
  if (d.on && !d.shown && !l && kPausePhase == 0) {
    char text[8];
    // The clamp limits the text to three digits and the letter, which fits the buffer: 7 becomes "
    // 7M" and 1500 becomes "999M".
    std::snprintf(text, sizeof text, "%3dM", std::clamp(d.value, 0, 999));
    l = hud_add_text(kHudFont, kDistanceSlot, text, 0.0f, kDistanceY);
    if (l) {
      // Centring needs the measured width, so the label is created first, then moved, and kept
      // hidden until the check below shows it.
      set_text_position(l, -text_label_width(l) / 2.0f, kDistanceY);
      set_text_visible(l, 0);
    }
    d.shown_value = d.value;
  }
  const bool claimed = hud_screen_claimed() != 0;
  if (d.on && !d.shown && !claimed && l) {
    set_text_visible(l, 1);
    // When the screen is claimed the label is hidden but not freed, so it can reappear later
    // without being rebuilt.
    d.shown = 1;
  } else if (d.shown && (!d.on || claimed)) {
    set_text_visible(l, 0);
    d.shown = 0;
  }
}

void distance_show(int shown) {
  if (!shown) distance_set_on(0);
}

// ---- highlight caption

// The layout's own text is the pattern: its first "%d" takes the number
// (the pattern is data, so it is never handed to printf).
std::string format_number_into(const char* pattern, int value) {
  const std::string number = std::to_string(value);
  if (!pattern) return number;
  std::string s = pattern;
  // With the pattern "No. %d" and 12 the result is "No. 12". Only the first "%d" is replaced; a
  // null pattern or one without it gives the bare number.
  const std::size_t at = s.find("%d");
  if (at == std::string::npos) return number;
  return s.replace(at, 2, number);
}

constexpr std::uint32_t kHighlightText = 0xB0016;
const char* highlight_filter(const char*) { return get_text(kHighlightText); }
void highlight_name_provider(Sprite* s, int, int key, int anchor) {
  // Reads side, slot and element from the global caption, so these must be set before the provider
  // runs.
  const HighlightCaption& c = g_highlight_caption;
  place_text_at_node(s, player_name_image(c.side, c.squad_slot), ui_element_layout(c.element), key, anchor, 1);
}
constexpr TextProviderRow kHighlightRows[1] = {{0, highlight_name_provider, 94}};
constexpr NodeTextEntry kHighlightTexts[2] = {{0, highlight_filter, 15}, {1, nullptr, 16}};
const HudLayoutDesc kHighlightDesc = {11, 1, 2, kHighlightRows, 1, kHighlightTexts, 2, nullptr, 0, nullptr, 0};

void highlight_update() {
  HighlightCaption& c = g_highlight_caption;
  // Several setters may be called between two updates; they share this flag and are handled in a
  // single pass.
  if (c.pending) {
    c.pending = 0;
    if (c.on && !c.element) {
      c.element = build(kHighlightDesc);
      LayoutInstance* in = ui_element_layout(c.element);
      set_layout_visible(in, 1);
      set_layout_colour_alpha(in, 255);
      hud_fade_set(&c.fade, 255);
      set_layout_alpha(in, 255);
      // A new element starts with name and number hidden, and the block below shows them if they
      // have been supplied.
      set_group_visible(ui_element_sprite_group(c.element), 0);
      if (TextLabel* t = layout_item_label(ptr_array_get(ui_element_array(c.element, 1), 1))) set_text_visible(t, 0);
    } else if (!c.on && c.element) {
      ui_element_free(c.element);
      c.element = nullptr;
    }
    // Runs for a new element as well as an existing one, so a player or number that arrives later
    // updates the caption in place.
    if (c.element) {
      LayoutInstance* in = ui_element_layout(c.element);
      SpriteGroup* g = ui_element_sprite_group(c.element);
      if (c.player_set) {
        run_text_providers(kHighlightRows, 1, g);
        set_group_visible(g, 1);
        set_sprite_visible(group_sprite_at(g, 0), 1);
      } else {
        set_group_visible(g, 0);
      }
      TextLabel* t = layout_item_label(ptr_array_get(ui_element_array(c.element, 1), 1));
      if (c.value_set && t) {
        // The pattern is fetched again from the layout's text id, not from the label, whose "%d"
        // is gone after the first number. Id 0 means no pattern, and the number stands alone.
        const std::int32_t id = layout_part_text_id(in, 16);
        const std::string text = format_number_into(id ? get_text(static_cast<std::uint32_t>(id)) : nullptr, c.value);
        set_text_string(t, text.c_str());
        set_text_visible(t, 1);
      } else if (t) {
        set_text_visible(t, 0);
      }
    }
  }
  if (c.element && hud_fade_step(&c.fade)) {
    set_layout_alpha(ui_element_layout(c.element), c.fade.value);
    set_texts_alpha(ui_element_array(c.element, 1), static_cast<std::uint8_t>(c.fade.value));
  }
}

void highlight_exit() {
  ui_element_free(g_highlight_caption.element);
  g_highlight_caption = HighlightCaption{};
}

// ---- team image trigger

// The trigger clears the screen for the team image effect of the stadium
// effects; that effect is not drawn by this HUD, so once armed the trigger
// takes itself out without claiming the screen.
struct TeamImageTrigger {
  std::uint8_t armed = 0;
};
TeamImageTrigger g_team_image;

void trigger_update() {
  if (!g_team_image.armed) return;
  // The state is reset before the element leaves its slot, so it stays disarmed until the trigger
  // is registered and shown again.
  g_team_image = TeamImageTrigger{};
  hud_unregister_element(kHudSlotTeamImageTrigger);
}

void trigger_show(int shown) {
  // Drills never arm the trigger.
  if (shown && !drills()) g_team_image.armed = 1;
}

}  // namespace

// ---------------------------------------------------------------- banners

void banners_init() {
  static constexpr HudUpdateFn kUpdates[2] = {event_update, period_update};
  static constexpr HudExitFn kExits[2] = {event_exit, period_exit};
  static constexpr HudShowFn kShows[2] = {event_show, period_show};
  static constexpr HudOpacityFn kOpacities[2] = {event_opacity, period_opacity};
  for (int which = 0; which < 2; ++which) {
    LayoutNotice& n = g_banners[which];
    n = LayoutNotice{};
    n.element = build(kBannerDesc[which]);
    set_layout_colour_alpha(ui_element_layout(n.element), 255);
    hud_register_element(kBannerSlot[which], kUpdates[which], kExits[which]);
    hud_set_element_callbacks(kBannerSlot[which], kShows[which], kOpacities[which]);
  }
}

// Records the request for the next update; a second call before then replaces the value. It clears
// the kept flag, so banner_keep has to be called after it.
void banner_show(int which, int value) {
  LayoutNotice& n = g_banners[which & 1];
  n.value = value;
  n.pending = 1;
  n.kept = 0;
  init_counter_pair(&n.hold, kHoldFrames);
}

void banner_keep(int which) { g_banners[which & 1].kept = 1; }

// Removes the banner at once, without a fade, and drops a request not yet taken up. The visible
// flag is cleared together with the layout so that the comparison in banner_update stays correct.
void banner_hide(int which) {
  LayoutNotice& n = g_banners[which & 1];
  reset_counter_pair(&n.hold);
  hud_fade_set(&n.fade, 0);
  n.kept = 0;
  n.active = 0;
  n.pending = 0;
  n.visible = 0;
  set_layout_alpha(ui_element_layout(n.element), 0);
  set_layout_visible(ui_element_layout(n.element), 0);
}

// ---------------------------------------------------------------- prompt

void prompt_text_init() {
  g_prompt_text = PromptText{};
  hud_register_element(kHudSlotPrompt, prompt_update, prompt_exit);
  hud_set_element_callbacks(kHudSlotPrompt, prompt_show, prompt_opacity);
}

void prompt_text_set(int index) {
  // Requests are ignored while the prompt is not enabled. An index outside 0..2 becomes 3 and so
  // takes the current prompt away.
  if (!g_prompt_text.enabled) return;
  g_prompt_text.requested = index >= 0 && index < 3 ? index : 3;
}

// ---------------------------------------------------------------- control hint

void control_hint_init() {
  ControlHint& h = g_control_hint;
  h = ControlHint{};
  h.element = build(kHintDesc);
  hud_register_element(kHudSlotControlHint, hint_update, hint_exit);
}

void control_hint_set(int on, int side) {
  g_control_hint.on = static_cast<std::uint8_t>(on ? 1 : 0);
  g_control_hint.side = static_cast<std::uint8_t>(side & 1);
}

// Searches the controller rows for the one driving the side's featured player, and the first match
// ends the search. With no match the glyph stays 10 and selects the first text, as does a matching
// row whose own glyph is 10.
std::uint32_t control_hint_text_id(int side) {
  const int featured = featured_player(side);
  int glyph = 10;
  for (int row = 0; row < kControllerRows; ++row) {
    // The lookup must come first, since pad_player_id describes the row it selected.
    if (!look_up_pad_player(row) || pad_player_id() != featured) continue;
    glyph = button_glyph_index(nullptr, 8);
    break;
  }
  return glyph == 10 ? 0x670009u : 0x67000Bu;
}

// ---------------------------------------------------------------- replay caption

void replay_caption_init() {
  const char* text = get_text(kCaptionText);
  TextLabel* l = hud_add_text(kHudFont, kCaptionSlot, text ? text : "", -242.0f, -207.0f);
  if (l) {
    set_text_size(l, 148.0f, 0.0f);
    set_text_format(l, kAlignCentre | kShrinkToFit);
    // The caption is built once with a fixed text and stays hidden until it is set or blinked.
    set_text_visible(l, 0);
  }
  hud_register_element(kHudSlotReplayCaption, nullptr, nullptr);
  hud_set_element_callbacks(kHudSlotReplayCaption, caption_show, nullptr);
}

void replay_caption_set(int on) { set_text_visible(g_hud.texts[kCaptionSlot], on ? 1 : 0); }

// Bit 4 of the frame count flips every 16 frames: hidden for frames 0 to 15, shown for 16 to 31.
// It has to be called repeatedly to blink.
void replay_caption_blink() { set_text_visible(g_hud.texts[kCaptionSlot], (widget_frame_count() >> 4) & 1); }

// ---------------------------------------------------------------- distance

void distance_init() {
  distance_reset();
  hud_register_element(kHudSlotDistance, distance_update, nullptr);
  hud_set_element_callbacks(kHudSlotDistance, distance_show, nullptr);
}

void distance_set_on(int on) { g_distance_readout.on = static_cast<std::uint8_t>(on ? 1 : 0); }

void distance_set_value(int value) {
  g_distance_readout.value = value;
  // Setting a value also switches the readout on, with no need for distance_set_on.
  g_distance_readout.on = 1;
}

void distance_reset() {
  // Frees the label along with the state, so the next update starts from nothing.
  hud_free_text(kDistanceSlot);
  g_distance_readout = DistanceReadout{};
}

int distance_value() { return g_distance_readout.value; }
int distance_is_on() { return g_distance_readout.on; }

// ---------------------------------------------------------------- highlight caption

void highlight_caption_init() {
  g_highlight_caption = HighlightCaption{};
  hud_register_element(kHudSlotHighlightCaption, highlight_update, highlight_exit);
}

void highlight_caption_set(int on) {
  HighlightCaption& c = g_highlight_caption;
  c.on = static_cast<std::uint8_t>(on ? 1 : 0);
  // Switching on forgets the player and number of the last showing, so both must be supplied after
  // this call.
  if (on) c.player_set = c.value_set = 0;
  c.pending = 1;
}

void highlight_caption_player(int id) {
  HighlightCaption& c = g_highlight_caption;
  // Ids outside 1..22 are ignored and leave the caption unchanged.
  if (id < 1 || id > 22) return;
  // Selects the player whom the two calls below describe.
  look_up_player(id);
  c.side = looked_up_player_team();
  c.squad_slot = looked_up_player_squad_slot();
  c.player_set = 1;
  c.pending = 1;
}

void highlight_caption_value(int value) {
  HighlightCaption& c = g_highlight_caption;
  // Limits large numbers to 199; there is no lower limit.
  c.value = std::min(value, 199);
  c.value_set = 1;
  c.pending = 1;
}

// ---------------------------------------------------------------- team image

void team_image_trigger_init() {
  g_team_image = TeamImageTrigger{};
  hud_register_element(kHudSlotTeamImageTrigger, trigger_update, nullptr);
  hud_set_element_callbacks(kHudSlotTeamImageTrigger, trigger_show, nullptr);
}

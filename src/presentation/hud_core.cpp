/*
 * Keeps the match HUD alive: it builds the sprite groups, textures and render states, starts the
 * elements, and then updates them until the HUD is destroyed. Everything hangs on g_hud, where
 * elements register a slot with callbacks that run in the order of registration. Each update first
 * carries out queued requests, then moves the current alpha toward its target, then runs the
 * elements and the shootout displays. Showing, hiding and the fade-out mostly just set flags and
 * the target alpha, which the next updates follow. The remaining functions manage numbered sprite
 * and text slots shared by the elements.
 */
#include "presentation/hud_core.h"

#include <algorithm>

#include "match/core/match_frame.h"
#include "match/core/play_modes.h"
#include "match/core/team_data.h"
#include "modes/kit_clash.h"
#include "presentation/camera_kinds.h"
#include "presentation/hud_markers.h"
#include "presentation/hud_notices.h"
#include "presentation/hud_panels.h"
#include "presentation/hud_popups.h"
#include "presentation/hud_radar.h"
#include "presentation/hud_requests.h"
#include "presentation/hud_score_banner.h"
#include "presentation/hud_score_clock.h"
#include "presentation/hud_shootout.h"
#include "presentation/pause/shootout_order.h"
#include "presentation/replay/replay_panel.h"
#include "shell/console/game_objects.h"
#include "ui2d/fonts.h"
#include "ui2d/sprites.h"
#include "ui2d/state_nodes.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"

// Kept apart from g_hud because hud_create clears that record; the chosen options outlast a
// rebuilt HUD.
std::uint16_t g_hud_display_flags = kHudDisplayDefaults;
HudState g_hud;
HudFadeOut g_hud_fade_out;

namespace {

constexpr std::uint32_t kHudSheet = 20160;
constexpr std::uint32_t kHudSecondSheet = 20161;
constexpr float kTextDepth = 3250.0f;
constexpr int kClockGlyphFont = 23;
// A full change between 0 and 255 takes eight updates: seven steps cover 224 and the eighth is cut
// to the 31 that remain.
constexpr int kAlphaStep = 32;
// At 4 per step the last fading call, with the counter at 61, still gives alpha 255 - 244 = 11;
// the call after it hides the HUD.
constexpr int kFadeOutSteps = 62;
constexpr float kStatePairNear = 65536.0f, kStatePairFar = 0.0f;
constexpr float kStateNodeDepth = 4266.0f;

bool shootout() { return g_match_settings.play_mode == kPlayModeShootout; }

// Goes through the order list and not the slot array, so only registered elements are reached, and
// those without the callback are passed over.
void each_opacity(int alpha) {
  for (int i = 0; i < g_hud.order_count; ++i)
    if (HudOpacityFn f = g_hud.slots[g_hud.order[i]].opacity) f(alpha);
}

void each_show(int shown) {
  for (int i = 0; i < g_hud.order_count; ++i)
    if (HudShowFn f = g_hud.slots[g_hud.order[i]].show) f(shown);
}

// The current alpha moves toward the target by 256, so it equals it at once.
void snap_to_target() {
  g_hud.current_alpha = g_hud.target_alpha;
  // Once the two alphas are equal, hud_update sees no change and makes no opacity calls, so the
  // elements and the shootout board have to be told here.
  each_opacity(255);
  shootout_board_alpha(g_hud.current_alpha);
}

// Camera kinds 9 to 11 use the second radar group and its mode bit.
int radar_group_of_camera() {
  const int kind = get_camera_kind();
  return kind >= 9 && kind <= 11 ? 1 : 0;
}

int radar_mode_bit(int group) {
  // Each radar group has its own mode bit, so the setting for one set of cameras does not change
  // the other.
  return (g_hud_display_flags & (group ? kHudRadarLargeModeWide : kHudRadarLargeMode)) ? 1 : 0;
}

void radar_colours_from_kits() {
  std::uint8_t c[2][4];
  for (int s = 0; s < 2; ++s) {
    const std::uint32_t v = g_kit_choice.display_colours[s];
    // The lowest byte comes first: 0x11223344 unpacks to 0x44, 0x33, 0x22 and 0x11, and the last
    // is then replaced by 255 to make the colour opaque.
    for (int k = 0; k < 4; ++k) c[s][k] = static_cast<std::uint8_t>(v >> (8 * k));
    c[s][3] = 255;
  }
  radar_set_side_colours(c[0], c[1]);
}

// The penalty takers' order of both sides: entry i is 10 - i for the first
// eleven, then i.
SpriteGroup* make_group(float depth, std::uint32_t mode) {
  SpriteGroup* g = create_sprite_group();
  set_group_depth(g, depth);
  set_group_draw_mode(g, mode);
  // The same layer as the state pair, the state node and the HUD's texts, so that they are all
  // drawn together.
  set_group_layer(g, 3);
  return g;
}

int hud_object_update(void*) {
  hud_update();
  return 0;
}

// Starts the elements on an empty list. A slot still marked as registered would not be added to
// the order again, so the slots must be clear on entry, as they are after hud_create resets g_hud.
void hud_init_elements() {
  g_hud.order_count = 0;
  // Must be raised before the inits run, since hud_register_element ignores calls while it is 0.
  // The order of the inits below also sets the update order of the elements that register in them.
  g_hud.list_live = 1;
  team_image_trigger_init();
  side_lists_init();
  sub_notice_init();
  player_card_init();
  score_clock_init();
  for (HudStepTimer& t : g_hud.timers) t = HudStepTimer{};
  // Until this is set, hud_step_timer answers 0 without counting.
  g_hud.timers_live = 1;
  replay_caption_init();
  distance_init();
  markers_init();
  radar_init();
  kick_gauges_init();
  kick_gauges_reset();
  strategy_icons_init();
  team_panels_init();
  name_popup_init();
  highlight_caption_init();
  // The view depends on the current camera kind, so it is chosen again in hud_reapply_radar_mode,
  // which repeats these radar steps on a standing HUD.
  const int group = radar_group_of_camera();
  radar_set_view(group, radar_mode_bit(group));
  radar_colours_from_kits();
  prompt_text_init();
  banners_init();
  control_hint_init();
  reset_banner_scores();
  shootout_board_build();
  reset_shootout_panel();
}

// Runs before a build and again on destroy; clearing the pointers keeps either call from freeing
// the same object twice.
void free_render_states() {
  free_state_pair(g_hud.state_pair);
  g_hud.state_pair = nullptr;
  free_state_node(g_hud.state_node);
  g_hud.state_node = nullptr;
}

void hud_build() {
  free_render_states();
  g_hud.state_pair = create_state_pair(kStatePairNear, kStatePairFar);
  set_state_pair_layer(g_hud.state_pair, 3);
  g_hud.state_node = create_state_node_updated();
  prepare_filter_node(g_hud.state_node, kStateNodeDepth);
  set_state_layer(g_hud.state_node, 3);
  // A copy from the time of the build; the option functions below read the global flags.
  g_hud.display_flags = g_hud_display_flags;
  g_hud.main_group = make_group(kHudBaseDepth, kDrawTextured);
  g_hud.radar_group = make_group(kHudBaseDepth + 1.0f, kDrawTextured);
  g_hud.textures[0] = find_texture(kHudSheet);
  g_hud.textures[1] = find_texture(kHudSecondSheet);
  g_hud.textures[2] = find_texture(kHudSheet);
  // Never shown: it keeps the clock's glyphs in use.
  if (font_loaded(kClockGlyphFont)) hud_add_text(kClockGlyphFont, 0, "0123456789stndex.:-LOSSTIME", 0.0f, 0.0f);
  // The label may be absent, as the font can be missing or the creation can fail. It occupies text
  // slot 0, so adding another text there would free it.
  if (g_hud.texts[0]) set_text_visible(g_hud.texts[0], 0);
  // Draw mode 0 leaves out texturing, which fits hud_add_rect: its sprites have a colour and no
  // texture.
  g_hud.rect_group = make_group(kHudBaseDepth + 4.0f, 0);
  g_hud.extra_groups[0] = make_group(kHudBaseDepth, kDrawTextured | kDrawCornerColours);
  g_hud.extra_groups[1] = make_group(kHudBaseDepth, kDrawTextured);
  // Set before the inits because hud_set_element_callbacks passes the current alpha straight to a
  // new opacity callback.
  g_hud.current_alpha = g_hud.target_alpha = 255;
  g_hud.alpha_step = kAlphaStep;
  hud_init_elements();
  // Raised last: a show callback set during the inits of a new HUD therefore receives 0, and
  // hud_exists answers 0 until the build is complete.
  g_hud.flags |= kHudActive | kHudShown;
}

bool valid_slot(int slot) { return slot >= 0 && slot < kHudElementSlots; }

// Turns a queued request into one call on the element concerned. Only StepTimer and FadeStep give
// back a real result; the other actions answer 0.
int on_request(HudAction action, const HudActionArgs& args) {
  switch (action) {
    case HudAction::ApplyOptions: hud_apply_options(); return 0;
    case HudAction::ResetOptions: hud_reset_options(); return 0;
    case HudAction::SetShown: hud_show(args.a); return 0;
    case HudAction::TeamPlatesRefresh: side_lists_fill(); return 0;
    case HudAction::TeamPlatesShow: return 0;
    case HudAction::TeamPlatesHide: side_lists_off(); return 0;
    case HudAction::PairDisplayOff: sub_notice_off(); return 0;
    case HudAction::PairDisplayRestart: sub_notice_end(); return 0;
    case HudAction::PairDisplaySet: sub_notice_set_from_words(args.a, args.values); return 0;
    case HudAction::PairDisplayOn: return 0;
    case HudAction::GaugesReset: kick_gauges_reset(); return 0;
    case HudAction::GaugeSet: kick_gauge_set_value(args.a, args.f); return 0;
    case HudAction::GaugesMark: kick_gauges_hide(); return 0;
    case HudAction::GaugeSetFlag: kick_gauge_refresh(args.a, args.b); return 0;
    case HudAction::OptionElementA:
      // The request and the display option must both be on, so a request cannot bring up a score
      // the options have turned off. The clock below follows the same rule.
      score_clock_set_score_enabled(args.a && (g_hud_display_flags & kHudScoreOn));
      return 0;
    case HudAction::OptionElementB:
      score_clock_set_clock_enabled(args.a && (g_hud_display_flags & kHudClockOn));
      return 0;
    case HudAction::FlagRequest: radar_request_positions(); return 0;
    // The state comes from the display flags alone; the request's own argument is not read.
    case HudAction::ElementC: radar_set_on(g_hud_display_flags & kHudRadarOn); return 0;
    case HudAction::ClearCounter: hud_restart_step_timer(args.a); return 0;
    case HudAction::StepTimer: return hud_step_timer(args.a);
    case HudAction::FadeFinish: hud_fade_out_finish(); return 0;
    case HudAction::FadeStep: return hud_fade_out_step();
    case HudAction::MarkA: replay_caption_set(args.a); return 0;
    case HudAction::MarkB: replay_caption_blink(); return 0;
    case HudAction::BannerShow: name_popup_show(args.a); return 0;
    case HudAction::BannerRemove: name_popup_hide(); return 0;
    case HudAction::ApplyOptionFlags: team_panels_apply(args.a); return 0;
    case HudAction::ElementsSwitch: markers_set_all(args.a); return 0;
    case HudAction::ElementFlag: markers_request_refresh(); return 0;
    // BannerOne actions reach the period banner and BannerTwo actions the event banner. Reset and
    // Hide both end in banner_hide, while BannerTwoClear does the same as a keep.
    case HudAction::BannerTwoSet: banner_show(kEventBanner, args.a); return 0;
    case HudAction::BannerOneReset: banner_hide(kPeriodBanner); return 0;
    case HudAction::BannerTwoClear: banner_keep(kEventBanner); return 0;
    case HudAction::BannerTwoHide: banner_hide(kEventBanner); return 0;
    case HudAction::BannerOneSet: banner_show(kPeriodBanner, args.a); return 0;
    case HudAction::BannerTwoReset: banner_hide(kEventBanner); return 0;
    case HudAction::BannerOneKeep: banner_keep(kPeriodBanner); return 0;
    case HudAction::BannerOneHide: banner_hide(kPeriodBanner); return 0;
    case HudAction::PromptStyle: prompt_text_set(args.a); return 0;
    case HudAction::MarkerEnable: distance_set_on(args.a); return 0;
    case HudAction::MarkerSet: distance_set_value(args.a); return 0;
    case HudAction::MarkerReset: distance_reset(); return 0;
    case HudAction::CaptionShow: player_card_set(args.a); return 0;
    // Each request fills one of the two badge arguments and passes -1 in the place of the other.
    case HudAction::CaptionOptionA: player_card_badges(args.a, -1); return 0;
    case HudAction::CaptionOptionB: player_card_badges(-1, args.a); return 0;
    case HudAction::CaptionRestart: player_card_end(); return 0;
    case HudAction::CaptionSetVisible: player_card_on(args.a); return 0;
    case HudAction::MarkersSet: strategy_icons_refresh(args.a); return 0;
    case HudAction::BigCaptionClose: stop_score_banner(); return 0;
    case HudAction::BigCaptionOpenPlain: start_standing_banner(); return 0;
    case HudAction::BigCaptionOpen: start_goal_banner(); return 0;
    case HudAction::BigCaptionRestart: end_banner_hold(); return 0;
    case HudAction::BigCaptionFade: fade_score_banner(args.a); return 0;
    case HudAction::BigCaptionFadeTarget: set_banner_fade_now(args.a); return 0;
    case HudAction::BigCaptionClearSide: clear_banner_blink(); return 0;
    case HudAction::BigCaptionSetSide: set_banner_blink_side(args.a); return 0;
    case HudAction::ProgrammeCaptionSet: highlight_caption_set(args.a); return 0;
    case HudAction::ProgrammeCaptionPlayer: highlight_caption_player(args.a); return 0;
    case HudAction::ProgrammeCaptionValues: highlight_caption_value(args.a); return 0;
    case HudAction::SetPair: control_hint_set(args.a, args.b); return 0;
    case HudAction::PanelCreate: replay_panel_open(); return 0;
    case HudAction::PanelShow: replay_panel_mode(args.a); return 0;
    case HudAction::PanelDestroy: replay_panel_close(); return 0;
    case HudAction::PanelHelp: replay_panel_message(args.a); return 0;
    case HudAction::PanelInput: replay_panel_input(args.a); return 0;
    default:
      // The wait indicator and the dimming overlay belong to their own
      // screens.
      return 0;
  }
}

}  // namespace

void reset_hud_for_tests() {
  // Destroying comes first, because clearing g_hud would lose the pointers to the groups, texts
  // and object.
  if (g_hud.flags & kHudActive) hud_destroy();
  g_hud = HudState{};
  g_hud_fade_out = HudFadeOut{};
  g_hud_display_flags = kHudDisplayDefaults;
}

void hud_create() {
  // Clears the record without releasing what it points to, so a HUD that still stands has to go
  // through hud_destroy before this call.
  g_hud = HudState{};
  hud_build();
  // The build leaves the alpha at 255; setting 0 and snapping makes a new HUD start transparent,
  // to appear when hud_show raises the target.
  g_hud.target_alpha = 0;
  snap_to_target();
  if (!g_hud.object) {
    // The object's update callback is what runs hud_update, so the HUD advances together with the
    // logic objects.
    g_hud.object = create_object(nullptr, hud_object_update, nullptr, 0, 0, "hud");
    if (g_hud.object) add_logic_object(g_hud.object);
  }
}

int hud_exists() { return (g_hud.flags & kHudActive) != 0; }

void hud_destroy() {
  shootout_board_clear();
  free_shootout_panel();
  if (g_hud.list_live) {
    // The exit callbacks run before texts and groups are freed, so an element can still reach its
    // own while it shuts down.
    for (int i = 0; i < g_hud.order_count; ++i)
      if (HudExitFn f = g_hud.slots[g_hud.order[i]].exit) f();
    for (HudElementSlot& s : g_hud.slots) s = HudElementSlot{};
    g_hud.order_count = 0;
    g_hud.list_live = 0;
  }
  hud_free_texts();
  g_hud.timers_live = 0;
  g_hud.flags &= ~kHudShown;
  for (SpriteGroup** g : {&g_hud.main_group, &g_hud.radar_group, &g_hud.rect_group, &g_hud.extra_groups[0],
                          &g_hud.extra_groups[1]}) {
    free_sprite_group(*g);
    *g = nullptr;
  }
  // These point into the groups freed just above, so they are only cleared and not removed one by
  // one.
  for (Sprite*& s : g_hud.sprites) s = nullptr;
  free_render_states();
  g_hud.flags &= ~(kHudActive | kHudShown);
  if (g_hud.object) {
    remove_object(g_hud.object);
    g_hud.object = nullptr;
  }
}

// In a match the elements are told to show and the alpha climbs over several updates. In a
// shootout the alpha jumps to 255, and the markers and the player card are switched on directly,
// without touching kHudShown. Hiding takes effect at once in both cases.
void hud_show(int on) {
  if (on) {
    if (shootout()) {
      hud_snap_visible(1);
      markers_set_all(1);
      player_card_on(1);
    } else {
      hud_set_shown(1);
      g_hud.target_alpha = 255;
    }
    return;
  }
  hud_set_shown(0);
  g_hud.target_alpha = 0;
  snap_to_target();
}

// With now at 0 only the target changes, and hud_update fades the HUD in.
void hud_snap_visible(int now) {
  g_hud.target_alpha = 255;
  if (now) snap_to_target();
}

// Returns the former state so that a caller can put it back. The show callbacks run even when the
// flag does not change.
int hud_set_shown(int flag) {
  const int old = (g_hud.flags & kHudShown) ? 1 : 0;
  if (flag) g_hud.flags |= kHudShown;
  else g_hud.flags &= ~kHudShown;
  each_show(flag ? 1 : 0);
  return old;
}

// One step of the slow fade-out: 62 calls return 0 while the target falls from 255 to 11, the next
// hides the HUD, and from then on it returns 1. It moves only the target; hud_update brings the
// current alpha after it.
int hud_fade_out_step() {
  HudFadeOut& f = g_hud_fade_out;
  if (f.counter < kFadeOutSteps) {
    const int a = 255 - 4 * f.counter;
    f.alpha = static_cast<std::uint8_t>(a < 0 ? 0 : a);
    g_hud.target_alpha = f.alpha;
    ++f.counter;
    return 0;
  }
  if (f.counter == kFadeOutSteps) {
    hud_set_shown(0);
    f.counter = kFadeOutSteps + 1;
    f.alpha = 255;
    // The HUD is now hidden by its flag, so the target returns to full and does not keep the next
    // showing faded.
    g_hud.target_alpha = 255;
    return 1;
  }
  g_hud.target_alpha = f.alpha;
  return 1;
}

// Runs a fade that has begun to its end at once, so that the hiding step is never left out. From
// counter 10 that takes 53 more calls. Resetting the counter allows a new fade; a counter of 0
// means none has begun.
void hud_fade_out_finish() {
  if (g_hud_fade_out.counter == 0) return;
  while (g_hud_fade_out.counter < kFadeOutSteps + 1) hud_fade_out_step();
  g_hud_fade_out.counter = 0;
}

void hud_apply_options() {
  // A shootout skips the panel, clock and score options, but a fade in progress is completed in
  // either case.
  if (!shootout()) {
    team_panels_set_name(g_hud_display_flags & kHudPanelName);
    team_panels_set_frame(g_hud_display_flags & kHudPanelFrame);
    team_panels_set_stamina(g_hud_display_flags & kHudPanelStamina);
    score_clock_set_clock_enabled((g_hud_display_flags & kHudClockOn) != 0);
    score_clock_set_score_enabled((g_hud_display_flags & kHudScoreOn) != 0);
  }
  hud_fade_out_finish();
}

void hud_reset_options() {
  team_panels_clear_gauge_flags();
  hud_reapply_radar_mode();
  hud_apply_options();
}

void hud_reapply_radar_mode() {
  if (!hud_exists()) return;
  const int group = radar_group_of_camera();
  radar_set_view(group, radar_mode_bit(group));
  radar_colours_from_kits();
  kick_gauges_reset();
}

// Registering a slot again keeps its place in the order but clears its show and opacity callbacks,
// so hud_set_element_callbacks has to come after this. A slot stands in the order at most once.
void hud_register_element(int slot, HudUpdateFn update, HudExitFn exit) {
  if (!valid_slot(slot) || !g_hud.list_live) return;
  HudElementSlot& s = g_hud.slots[slot];
  if (!s.registered) g_hud.order[g_hud.order_count++] = static_cast<std::int8_t>(slot);
  s = HudElementSlot{1, update, exit, nullptr, nullptr};
}

void hud_unregister_element(int slot) {
  if (!valid_slot(slot) || !g_hud.slots[slot].registered) return;
  // The later entries close up and keep their sequence: taking 7 out of 4, 7, 9 leaves 4, 9. The
  // loop in hud_update relies on this.
  std::int8_t* end = std::remove(g_hud.order, g_hud.order + g_hud.order_count, static_cast<std::int8_t>(slot));
  g_hud.order_count = static_cast<std::int32_t>(end - g_hud.order);
  g_hud.slots[slot] = HudElementSlot{};
}

void hud_set_element_callbacks(int slot, HudShowFn show, HudOpacityFn opacity) {
  if (!valid_slot(slot)) return;
  HudElementSlot& s = g_hud.slots[slot];
  s.show = show;
  s.opacity = opacity;
  // The new callbacks are called at once, so an element that joins late matches the HUD's present
  // visibility and alpha and need not wait for the next change.
  if (show) show((g_hud.flags & kHudShown) ? 1 : 0);
  if (opacity) opacity(g_hud.current_alpha);
}

// A two-bit countdown set to 2. Each hud_update lowers it by one at its end, so a claim lasts
// through two updates unless it is renewed.
void hud_claim_screen() { g_hud.flags = (g_hud.flags & ~(3u << kHudClaimShift)) | (2u << kHudClaimShift); }
int hud_screen_claimed() { return (g_hud.flags >> kHudClaimShift) & 3u ? 1 : 0; }

// Returns the former state, so a caller can freeze the score for a time and then restore what it
// found.
int hud_freeze_score(int on) {
  const int old = hud_score_frozen();
  if (on) g_hud.flags |= kHudScoreFrozen;
  else g_hud.flags &= ~kHudScoreFrozen;
  return old;
}
int hud_score_frozen() { return (g_hud.flags & kHudScoreFrozen) ? 1 : 0; }

int hud_side_parity() { return g_match_frame.period_parity & 1; }

void hud_restart_step_timer(int n) {
  if (n >= 0 && n < 4) g_hud.timers[n] = HudStepTimer{};
}

// Returns 1 while the timer runs: 9 calls in states 0 and 1, 129 in states 2 and 3, and 8 in state
// 4, 146 in all. After that it returns 0 until hud_restart_step_timer. In drills it returns 0 and
// leaves the timer as it is.
int hud_step_timer(int n) {
  if (n < 0 || n >= 4 || !g_hud.timers_live) return 0;
  if (g_match_settings.play_mode == kPlayModeDrills) return 0;
  HudStepTimer& t = g_hud.timers[n];
  switch (t.state) {
    case 0:
    case 1:
      ++t.count;
      t.state = t.count <= 8 ? 1 : 2;
      return 1;
    case 2:
    case 3:
      if (t.state == 2) t.count = 0;
      ++t.count;
      if (t.count <= 128) {
        t.state = 3;
      } else {
        t.state = 4;
        // State 4 counts down from here, and the call that reaches 0 still returns 1.
        t.count = 8;
      }
      return 1;
    case 4:
      if (--t.count <= 0) t.state = 5;
      return 1;
    case 5:
      return 0;
    default:
      return 1;
  }
}

void hud_poll_requests() { take_hud_requests(on_request, hud_side_parity()); }

void hud_update() {
  if (!(g_hud.flags & kHudActive)) return;
  // Requests come first, so a target alpha they change is already followed in this same update.
  hud_poll_requests();
  const std::int16_t before = g_hud.current_alpha;
  // The step is cut at the target so the alpha cannot overshoot: from 224 the next value is 255,
  // not 256.
  if (g_hud.current_alpha < g_hud.target_alpha)
    g_hud.current_alpha = static_cast<std::int16_t>(std::min<int>(g_hud.current_alpha + g_hud.alpha_step, g_hud.target_alpha));
  else if (g_hud.current_alpha > g_hud.target_alpha)
    g_hud.current_alpha = static_cast<std::int16_t>(std::max<int>(g_hud.current_alpha - g_hud.alpha_step, g_hud.target_alpha));
  if (g_hud.current_alpha != before) {
    each_opacity(255);
    shootout_board_alpha(g_hud.current_alpha);
  }
  // An element may unregister itself while the list runs.
  for (int i = 0; i < g_hud.order_count; ++i) {
    // Read before the call, since the callback may change the order list.
    const int slot = g_hud.order[i];
    if (HudUpdateFn f = g_hud.slots[slot].update) f();
    // After an element removes itself, the next one has moved into its place. With 4, 7, 9 and 7
    // leaving at i = 1, position 1 holds 9, so i steps back and 9 is not skipped. If the last one
    // leaves, the loop just ends.
    if (i < g_hud.order_count && g_hud.order[i] != slot) --i;
  }
  shootout_board_requests();
  shootout_panel_step();
  // Lowered after the elements have run, so they all see the same claim during one update.
  const std::uint32_t claim = (g_hud.flags >> kHudClaimShift) & 3u;
  if (claim) g_hud.flags = (g_hud.flags & ~(3u << kHudClaimShift)) | ((claim - 1) << kHudClaimShift);
}

// ---------------------------------------------------------------- slots

namespace {
bool sprite_slot(int slot) { return slot >= 0 && slot < kHudSpriteSlots; }
}  // namespace

// Unlike hud_add_text, this does not empty the slot first, so a slot in use has to be removed
// before it is filled again.
Sprite* hud_add_sprite(SpriteGroup* group, int slot, float x, float y, float w, float h, RegisteredTexture* texture) {
  if (!sprite_slot(slot) || !group) return nullptr;
  Sprite* s = add_sprite(group);
  const float p[4] = {x, y, 0.0f, 0.0f};
  set_sprite_position(s, p);
  set_sprite_rect(s, 0.0f, 0.0f, w, h);
  set_sprite_texture(s, texture);
  set_sprite_visible(s, 1);
  g_hud.sprites[slot] = s;
  return s;
}

// Rectangles share the slot table with the textured sprites, so a slot number can serve only one
// of the two at a time.
Sprite* hud_add_rect(int slot, float x, float y, float w, float h, const std::uint8_t rgba[4]) {
  Sprite* s = hud_add_sprite(g_hud.rect_group, slot, x, y, w, h, nullptr);
  if (s) set_sprite_colour(s, rgba);
  return s;
}

// Takes the sprite out of the main group, so it fits only sprites that were added there;
// rectangles go through hud_remove_rect.
void hud_remove_sprite(int slot) {
  if (!sprite_slot(slot) || !g_hud.sprites[slot]) return;
  remove_sprite(g_hud.main_group, g_hud.sprites[slot]);
  g_hud.sprites[slot] = nullptr;
}

void hud_remove_rect(int slot) {
  if (!sprite_slot(slot) || !g_hud.sprites[slot]) return;
  remove_sprite(g_hud.rect_group, g_hud.sprites[slot]);
  g_hud.sprites[slot] = nullptr;
}

void hud_set_sprite_visible(int slot, int on) {
  if (sprite_slot(slot)) set_sprite_visible(g_hud.sprites[slot], static_cast<std::uint8_t>(on));
}
void hud_set_sprite_alpha(int slot, std::uint8_t alpha) {
  if (sprite_slot(slot)) set_sprite_alpha(g_hud.sprites[slot], alpha);
}
// Null means either a slot out of range or an empty one.
Sprite* hud_sprite(int slot) { return sprite_slot(slot) ? g_hud.sprites[slot] : nullptr; }

TextLabel* hud_add_text(int font, int slot, const char* string, float x, float y) {
  if (slot < 0 || slot >= kHudTextSlots || !font_loaded(font)) return nullptr;
  // Adding to a used slot replaces its label. If the creation then fails, the slot is left empty
  // and does not keep the old text.
  hud_free_text(slot);
  const float p[3] = {x, y, kTextDepth};  // the label reads x, y and depth
  TextLabel* t = create_text_label(font, p, string);
  if (t) {
    set_text_depth(t, kTextDepth);
    set_text_layer(t, 3);
  }
  g_hud.texts[slot] = t;
  return t;
}

// Clearing the pointer lets hud_add_text and hud_free_texts come here for a slot that was already
// freed.
void hud_free_text(int slot) {
  if (slot < 0 || slot >= kHudTextSlots) return;
  free_text_label(g_hud.texts[slot]);
  g_hud.texts[slot] = nullptr;
}

void hud_free_texts() {
  for (int i = 0; i < kHudTextSlots; ++i) hud_free_text(i);
}

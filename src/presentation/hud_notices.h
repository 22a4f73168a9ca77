// The HUD's one-message elements: the event banner (slot 12) and the
// period banner (slot 17), animated layouts that hold for three seconds;
// the prompt text (slot 3) in a framed box; the control hint (slot 20)
// with a controller's button glyph; the replay caption (slot 13); the
// distance readout (slot 1); the highlight caption (slot 2); and the team
// image trigger (slot 18), which claims the screen for a second when the
// HUD is first shown.
#pragma once

#include <cstdint>

#include "presentation/hud_elements.h"

struct SpriteGroup;
struct Sprite;
struct TextLabel;

enum HudBanner : int { kEventBanner = 0, kPeriodBanner = 1 };

// Lifetime: from banners_init (HUD creation) to the HUD's end.
struct LayoutNotice {
  UiElement* element = nullptr;
  std::int32_t factor = 255, applied_factor = -1;
  HudFade fade;
  CounterPair hold;
  std::int32_t value = 0;
  std::uint8_t pending = 0, active = 0, visible = 0;
  // Left up: the hold no longer ends (a keep posted with its show holds).
  std::uint8_t kept = 0;
};
extern LayoutNotice g_banners[2];

struct PromptText {
  std::int32_t requested = 3, shown = 3;
  std::int32_t alpha = 0, target = 0, opacity = 255;
  std::uint8_t enabled = 1;
  CounterPair hold;
  SpriteGroup* frame_group = nullptr;
  Sprite* frame = nullptr;
  TextLabel* label = nullptr;
};
extern PromptText g_prompt_text;

struct ControlHint {
  UiElement* element = nullptr;
  std::uint8_t on = 0, side = 0, shown = 0;
  std::int32_t last_side = -1, last_shown = -1;
};
extern ControlHint g_control_hint;

struct DistanceReadout {
  std::int32_t value = -1, shown_value = -1;
  std::uint8_t on = 0, shown = 0;
};
extern DistanceReadout g_distance_readout;

struct HighlightCaption {
  UiElement* element = nullptr;
  HudFade fade;
  std::uint8_t on = 0, player_set = 0, value_set = 0, pending = 0;
  std::int32_t side = 0, squad_slot = 0, value = 0;
};
extern HighlightCaption g_highlight_caption;

void banners_init();
void banner_show(int which, int value);
void banner_keep(int which);
void banner_hide(int which);

void prompt_text_init();
void prompt_text_set(int index);
void control_hint_init();
void control_hint_set(int on, int side);
// The hint's text id now: 103:9 with no controller, 103:11 with one.
std::uint32_t control_hint_text_id(int side);

void replay_caption_init();
void replay_caption_set(int on);
void replay_caption_blink();

void distance_init();
void distance_set_on(int on);
void distance_set_value(int value);
void distance_reset();
int distance_value();
int distance_is_on();

void highlight_caption_init();
void highlight_caption_set(int on);
void highlight_caption_player(int id);
void highlight_caption_value(int value);

void team_image_trigger_init();

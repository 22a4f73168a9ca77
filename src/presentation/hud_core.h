// The HUD: everything drawn over a running match that is not a menu.
//
// One HudState holds the HUD's sprite groups, its pools of sprite and text
// slots and 26 numbered element slots with four callbacks each (update,
// exit, show, opacity). The HUD's game object runs in the logic object list
// (so the HUD stands still while the logic is paused); each frame it
//   1. takes the display requests the match code posted (hud_poll_requests),
//   2. moves the HUD-wide alpha 32 a frame toward its target and tells
//      every element when it changed,
//   3. runs every element's update in registration order, then counts the
//      screen-claim down.
// The match code never calls an element: it sets request bits and the poll
// takes and clears them in one fixed order.
#pragma once

#include <cstdint>

struct GameObject;
struct RenderStateNode;
struct StatePair;
struct RegisteredTexture;
struct Sprite;
struct SpriteGroup;
struct TextLabel;

constexpr int kHudElementSlots = 26;
constexpr int kHudSpriteSlots = 72;
constexpr int kHudTextSlots = 3;
constexpr float kHudBaseDepth = 4250.0f;
// The element slots.
constexpr int kHudSlotMarkers = 0;
constexpr int kHudSlotDistance = 1;
constexpr int kHudSlotHighlightCaption = 2;
constexpr int kHudSlotPrompt = 3;
constexpr int kHudSlotSideLists = 5;
constexpr int kHudSlotSubNotice = 6;
constexpr int kHudSlotNamePopup = 7;
constexpr int kHudSlotPlayerCard = 8;
constexpr int kHudSlotKickGauges = 9;
constexpr int kHudSlotStrategyIcons = 10;
constexpr int kHudSlotEventBanner = 12;
constexpr int kHudSlotReplayCaption = 13;
constexpr int kHudSlotScoreBanner = 16;
constexpr int kHudSlotPeriodBanner = 17;
constexpr int kHudSlotTeamImageTrigger = 18;
constexpr int kHudSlotControlHint = 20;
constexpr int kHudSlotTeamImage = 21;
constexpr int kHudSlotTeamPanels = 22;
constexpr int kHudSlotRadar = 23;
constexpr int kHudSlotScoreClock = 24;

// HudDisplayFlags bits.
constexpr std::uint16_t kHudRadarOn = 1u << 0;
constexpr std::uint16_t kHudPanelName = 1u << 2;
constexpr std::uint16_t kHudClockOn = 1u << 3;
constexpr std::uint16_t kHudScoreOn = 1u << 4;
constexpr std::uint16_t kHudStrategyOn = 1u << 5;
constexpr std::uint16_t kHudRadarLargeMode = 1u << 6;
constexpr std::uint16_t kHudRadarLargeModeWide = 1u << 7;
constexpr std::uint16_t kHudPanelFrame = 1u << 8;
constexpr std::uint16_t kHudPanelStamina = 1u << 9;
// The boot defaults: bits 0, 2, 3, 4, 5 and 8.
constexpr std::uint16_t kHudDisplayDefaults = 0x013D;

// Lifetime: per session (the in-match display options).
extern std::uint16_t g_hud_display_flags;

using HudUpdateFn = void (*)();
using HudExitFn = void (*)();
using HudShowFn = void (*)(int shown);
using HudOpacityFn = void (*)(int alpha);

struct HudElementSlot {
  std::uint8_t registered = 0;
  HudUpdateFn update = nullptr;
  HudExitFn exit = nullptr;
  HudShowFn show = nullptr;
  HudOpacityFn opacity = nullptr;
};

struct HudStepTimer {
  std::int32_t state = 0;
  std::int32_t count = 0;
};

// HudState flags.
constexpr std::uint32_t kHudActive = 1u << 0;
constexpr std::uint32_t kHudShown = 1u << 2;
constexpr std::uint32_t kHudScoreFrozen = 1u << 3;
constexpr int kHudClaimShift = 4;

// Lifetime: from hud_create to hud_destroy (zeroed at creation).
struct HudState {
  SpriteGroup* main_group = nullptr;
  SpriteGroup* radar_group = nullptr;
  SpriteGroup* rect_group = nullptr;
  SpriteGroup* extra_groups[2] = {};
  Sprite* sprites[kHudSpriteSlots] = {};
  TextLabel* texts[kHudTextSlots] = {};
  RegisteredTexture* textures[3] = {};
  // The render state of the HUD's draw layer: a pair spanning every depth
  // (no depth rejection against the match drawn before it) and a filter
  // node behind the HUD's sprites.
  StatePair* state_pair = nullptr;
  RenderStateNode* state_node = nullptr;
  std::uint32_t flags = 0;
  std::uint16_t display_flags = 0;
  std::int16_t target_alpha = 0, current_alpha = 0, alpha_step = 0;
  GameObject* object = nullptr;
  // Registration order of the element slots.
  std::int8_t order[kHudElementSlots] = {};
  std::int32_t order_count = 0;
  HudElementSlot slots[kHudElementSlots];
  HudStepTimer timers[4];
  std::uint8_t timers_live = 0;
  std::uint8_t list_live = 0;
};
extern HudState g_hud;

// Lifetime: the whole session (survives HUD re-creation); reset by
// hud_fade_out_finish.
struct HudFadeOut {
  std::uint16_t counter = 0;
  std::uint8_t alpha = 0;
};
extern HudFadeOut g_hud_fade_out;
void reset_hud_for_tests();

void hud_create();
void hud_destroy();
int hud_exists();
void hud_show(int on);
void hud_snap_visible(int now);
int hud_set_shown(int flag);
int hud_fade_out_step();
void hud_fade_out_finish();
void hud_apply_options();
void hud_reset_options();
void hud_reapply_radar_mode();
void hud_register_element(int slot, HudUpdateFn update, HudExitFn exit);
void hud_unregister_element(int slot);
void hud_set_element_callbacks(int slot, HudShowFn show, HudOpacityFn opacity);
void hud_claim_screen();
int hud_screen_claimed();
int hud_freeze_score(int on);
int hud_score_frozen();
// The period parity of the match: match side s shows on screen side
// s xor parity.
int hud_side_parity();

// Step timers (word 10 names the current one).
void hud_restart_step_timer(int n);
int hud_step_timer(int n);

// One HUD frame (the update of the HUD's game object).
void hud_update();
void hud_poll_requests();

// Sprite slots (0..71; higher indices are ignored).
Sprite* hud_add_sprite(SpriteGroup* group, int slot, float x, float y, float w, float h, RegisteredTexture* texture);
Sprite* hud_add_rect(int slot, float x, float y, float w, float h, const std::uint8_t rgba[4]);
void hud_remove_sprite(int slot);
void hud_remove_rect(int slot);
void hud_set_sprite_visible(int slot, int on);
void hud_set_sprite_alpha(int slot, std::uint8_t alpha);
Sprite* hud_sprite(int slot);
// Text slots (0..2).
TextLabel* hud_add_text(int font, int slot, const char* string, float x, float y);
void hud_free_text(int slot);
void hud_free_texts();

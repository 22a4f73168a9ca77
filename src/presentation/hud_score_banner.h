// The score-change banner (HUD slot 16): both teams with their emblems and
// scores in large. The goal kind opens when the score changes and blinks
// the scoring side's digits; the standing kind shows the leading side. It
// fades in over 16 frames, holds until told to end, fades out and waits
// for the HUD to stop it; it claims the screen every frame it exists.
#pragma once

#include <cstdint>

#include "presentation/hud_elements.h"

struct Sprite;

// Lifetime: from a start to stop_score_banner; the stored scores from
// reset_banner_scores (HUD set-up) on.
struct ScoreBanner {
  UiElement* element = nullptr;
  HudFade fade;
  const HudLayoutDesc* desc = nullptr;
  std::int32_t left_digits = 0, right_digits = 2;
  std::uint8_t digit_shown[16] = {};
  std::uint32_t blink = 0;
  CounterPair hold;
  std::uint8_t active = 0;
  std::uint8_t flags = 0;
  std::int32_t step = 0;
  std::int32_t variant = 0;
};
extern ScoreBanner g_score_banner;
extern std::int32_t g_banner_scores[2];

void reset_banner_scores();
void store_banner_scores();
int side1_scored_since();
int score_leader();

void start_goal_banner();
void start_standing_banner();
void stop_score_banner();
void score_banner_shown(int shown);
void set_banner_fade_now(int value);
void fade_score_banner(int on);
void set_banner_blink_side(int side);
void clear_banner_blink();
void end_banner_hold();
void score_banner_task();

// The providers and filters of the banner's descriptions.
const char* banner_left_team_name(const char* text);
const char* banner_right_team_name(const char* text);
void banner_left_emblem(Sprite* sprite, int index, int key, int anchor_key);
void banner_right_emblem(Sprite* sprite, int index, int key, int anchor_key);
void banner_left_units(Sprite* sprite, int index, int key, int anchor_key);
void banner_left_tens(Sprite* sprite, int index, int key, int anchor_key);
void banner_right_units(Sprite* sprite, int index, int key, int anchor_key);
void banner_right_tens(Sprite* sprite, int index, int key, int anchor_key);

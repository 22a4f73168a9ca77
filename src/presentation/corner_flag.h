// The corner flag (effect module 0x1): a square cloth flag that flaps in
// the wind on the corner post nearest the camera, with a yellow section of
// the post beside it. The wind changes in steps at random, in a calm and a
// gusty phase that alternate every 1200 frames (1000 at 50 Hz); a change
// of strength blends the bend and flap of the cloth over a transition.
// Units: model units (pitch x -0.2, y and z x 0.2), heights negative up.
#pragma once

#include <cstdint>

constexpr int kFlagBends = 11;
constexpr int kFlagVertices = 14;

// Lifetime: from corner_flag_start to corner_flag_stop.
struct CornerFlag {
  bool initialising = false;
  bool waving = false;
  float heading[2] = {1.0f, 0.0f};  // cos and sin of minus the wind angle
  std::int32_t gust_timer = 0;
  bool gusty = false;
  int level = 1, previous_level = 1;
  float strength = 0.1f, previous_strength = 0.1f;
  float bend[kFlagBends] = {}, previous_bend[kFlagBends] = {};
  int transition_length = 0, transition = 0;
  int period = 0, previous_period = 0;
  int phase = 0, previous_phase = 0;
  float base[kFlagVertices][3] = {};
  float hinge_cos[kFlagVertices] = {}, hinge_sin[kFlagVertices] = {};
  float cloth[kFlagVertices][3] = {};
  std::uint8_t cloth_colour[4][4] = {};  // per corner: front colour
  std::uint8_t post_colour[4][4] = {};
  float shadow[4] = {};
  int drawn_corner = -1;
};
extern CornerFlag* g_corner_flag;

// The wind level a gusty frame draws from e (0..109): the largest of 10..2
// that divides it (0 gives 10), else 1.
int gusty_level(int e);
// The transition length of a change from level `from` to level `to`.
int flag_transition_length(int from, int to);
void corner_bend_table(float strength, float out[kFlagBends]);
int corner_flap_period(float strength);
void corner_shade(const float a[3], const float b[3], float coverage, float out_a[3], float out_b[3]);

void corner_flag_start();
void corner_flag_stop();
void corner_flag_update();
void corner_flag_draw();
// Registers the module's routines with the effects framework.
void corner_flag_register();

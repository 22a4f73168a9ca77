// The ball trail: during replays and highlights the ball pulls a ribbon
// through its last 20 positions, wide at the ball and narrowing behind it,
// coloured by a cycling rainbow ramp and fading out along its length.
//
// The match set-up switches it on (start_ball_trail), the match end off; the
// replay code clears it, switches its recording on and sets how many frames
// the newest sample follows the ball before a new one is added (more in
// slow motion). Two task entries run it: the update (priority 15) samples
// the ball and builds the strip, the draw (priority 20) draws it.
#pragma once

#include <cstdint>

#include "graphics/data/prim_draw.h"

inline constexpr int kBallTrailSamples = 20;
inline constexpr int kBallTrailVertices = 2 * kBallTrailSamples;
inline constexpr std::uint8_t kBallTrailMaxHold = 10;


// The trail's samples and strip.
struct BallTrail {
  std::uint32_t count = 0;
  std::uint32_t recording = 0;
  std::uint8_t colour_phase = 0;
  std::uint8_t head = 0;
  std::uint8_t hold_count = 0;
  std::uint8_t hold_counter = 0;
  float samples[kBallTrailSamples][4] = {};
  PrimVertex vertices[kBallTrailVertices];
  // Triangles of the strip last built ((count - 1) x 2; 0: nothing to draw).
  std::uint16_t primitive_count = 0;
};

// The trail's switch. Lifetime: from game initialisation to the match's
// tear-down; reset_ball_trail (tests).
struct BallTrailState {
  std::uint32_t mode = 0;
  std::uint32_t update_enable = 0xffffffffu;
  std::uint32_t draw_enable = 0xffffffffu;
  std::uint8_t allocated = 0;
  BallTrail trail;
};
extern BallTrailState g_ball_trail;
void reset_ball_trail();
void init_ball_trail();
// Stores the mode while the trail is off; with bit 0 the trail is made.
void start_ball_trail(std::uint32_t mode);
// Switches the trail off and frees it.
void stop_ball_trail();
void free_ball_trail();
// Switches recording on; the trail, or null.
BallTrail* ball_trail_record();
void set_ball_trail_hold(int frames);
void clear_ball_trail();
void update_ball_trail();
void draw_ball_trail();
// The ramp colour at x (RGB, and A 255 when with_alpha).
void ball_trail_colour(float x, bool with_alpha, std::uint8_t out[4]);

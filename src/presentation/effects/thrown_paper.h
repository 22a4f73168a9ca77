// Paper thrown from the stands: sheets (effect module 0x800) and streamers
// (effect module 0x1000). Both start from a stand area facing the camera.
//
// Sheets: up to 100, one new sheet a frame during a throwing window of 900
// frames; each tumbles as it falls, lies flat where it lands and fades.
// Streamers: three ribbons of 13 points each, thrown in an arc, swaying as
// they sink, lying down where they land and fading; a streamer that has
// finished or left the view is thrown again.
// Units: render units (pitch x (-0.2, 0.2, 0.2)), heights negative upward;
// nothing goes below -1 (just above the ground).
#pragma once

#include <cstdint>

#include "graphics/data/prim_draw.h"

constexpr int kPaperSheets = 100;
constexpr int kPaperWindow = 900;

struct PaperSheet {
  float centre[3] = {};
  float velocity[3] = {};
  PrimVertex corners[4];
};

// Lifetime: from the module's start to its stop.
struct PaperRecord {
  float tumble[3][3] = {};  // rotation rows
  int live = 0;
  int window = 0;
  float spread[4][3] = {};
  PaperSheet sheets[kPaperSheets];
};
extern PaperRecord* g_paper;

void paper_start();
void paper_stop();
void paper_update();
void paper_draw();
// Throws sheet i; false when no stand area faces the camera.
bool throw_sheet(int i);

constexpr int kStreamers = 3;
constexpr int kStreamerPoints = 13;

struct Streamer {
  std::uint32_t active = 0;
  std::uint32_t fade = 0;
  std::uint8_t flying[kStreamerPoints] = {};
  std::uint32_t sway = 0;
  std::uint32_t flight = 0;
  float velocity[3] = {};
  float side[4] = {};
  float points[kStreamerPoints][3] = {};
  std::uint8_t opacity = 255;
  int vertex_count = 0;
  PrimVertex ribbon[2 * kStreamerPoints];
};

// Lifetime: from the module's start to its stop.
struct StreamerRecord {
  std::uint8_t first_throw = 0;
  Streamer streamers[kStreamers];
};
extern StreamerRecord* g_streamers;

void streamers_start();
void streamers_stop();
void streamers_update();
void streamers_draw();

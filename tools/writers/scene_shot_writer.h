// The event scenes' camera shot table (see
// src/presentation/scenes/scene_shot_file.h for the stored format): a pure
// bytes-out writer, plus the generated table the demo data carries.
#pragma once

#include <cstdint>
#include <vector>

#include "writers/demo_manifest.h"

namespace writers {

struct SceneShotKeySpec {
  std::int16_t eye[3] = {};
  std::int16_t target[3] = {};
  float projection = 0.0f;
  float time = 0.0f;
};

struct SceneShotRowSpec {
  // Keys up to and including the one at time 1.0; the rest are written as
  // zeros.
  std::vector<SceneShotKeySpec> keys;
  std::uint16_t cue_mask = 0;
  std::uint8_t lock_mode = 0;
  std::uint8_t subject = 0;
  std::uint8_t kind = 0;
  std::uint8_t shake_roll = 0;
  float shake_amplitude = 0.0f;
  float shake_speed = 0.0f;
};

struct SceneShotSpec {
  std::uint32_t first_row = 0;
  std::uint8_t row_count = 0;
  std::uint8_t mirror = 0;
};

struct SceneShotTableSpec {
  std::vector<SceneShotSpec> shots;  // 97 for a table the game reads
  std::vector<SceneShotRowSpec> rows;
};

// The stored table, unpacked. Writes what it is given, so tests can make
// broken tables too.
std::vector<std::uint8_t> write_scene_shot_table(const SceneShotTableSpec& spec);

// The demo table: the row counts and the shared, mirrored row sets of the
// shot numbers the scenes use, each row a slow move toward the place the
// scene stages its figures (the walk-out lines, the team rows, the centre
// spot ...).
SceneShotTableSpec demo_scene_shot_spec();
// The place (x, z) the rows of `shot` look at.
void demo_scene_shot_focus(int shot, float* x, float* z);
std::vector<std::uint8_t> demo_scene_shot_file(const DemoContext&);

}  // namespace writers

// The event scenes' camera shots: the stored shot table the data generator
// writes and the scenes read.
//
// A shot is a numbered set of interchangeable camera rows (0..96); starting
// a shot picks one row. The file (little-endian, every count and offset
// checked before use):
//   0  u32 magic "KVSS"
//   4  u32 shot count (97)
//   8  u32 offset of the shot entries: per shot u32 first row, u8 row count,
//        u8 path mirror flags (0 or 6), u16 zero
//   12 u32 row count
//   16 u32 offset of the rows, kSceneShotRowBytes each:
//        0  four camera keys of 20 bytes: eye x, y, z, target x, y, z (i16),
//           projection distance (f32), key time (f32, 0..1; keys after the
//           key at 1.0 are zero)
//        80 u16 cue mask, 82 u8 lock mode, 83 u8 subject, 84 u8 kind,
//        85 u8 shake roll, 86 u16 zero, 88 f32 shake amplitude,
//        92 f32 shake speed
// Several shot numbers may share rows and differ in the mirror flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "filesys/load_queue.h"

inline constexpr FileId kSceneShotFile = 0x10F80;
inline constexpr std::uint32_t kSceneShotMagic = 0x5353564B;  // "KVSS"
inline constexpr int kSceneShots = 97;
inline constexpr std::uint32_t kSceneShotHeaderBytes = 20;
inline constexpr std::uint32_t kSceneShotEntryBytes = 8;
inline constexpr std::uint32_t kSceneShotRowBytes = 96;
inline constexpr std::uint32_t kSceneShotKeyBytes = 20;
inline constexpr int kSceneShotKeys = 4;
// More rows than this is not a shot table.
inline constexpr std::uint32_t kSceneShotRowLimit = 1024;
// The mirror flags a row set may carry: none, or mirror x and time reversed.
inline constexpr std::uint8_t kShotMirrorX = 2;
inline constexpr std::uint8_t kShotMirrorXReversed = 6;

struct SceneShotRow {
  // The four keys as stored (20 bytes each), handed to the camera path.
  std::uint8_t keys[kSceneShotKeys * kSceneShotKeyBytes] = {};
  std::uint16_t cue_mask = 0;
  std::uint8_t lock_mode = 0;
  std::uint8_t subject = 0;
  std::uint8_t kind = 0;
  std::uint8_t shake_roll = 0;
  float shake_amplitude = 0.0f;
  float shake_speed = 0.0f;
};

struct SceneShotEntry {
  std::uint32_t first_row = 0;
  std::uint8_t row_count = 0;
  std::uint8_t mirror = 0;
};

struct SceneShotTable {
  SceneShotEntry shots[kSceneShots];
  std::vector<SceneShotRow> rows;
};

// Reads a stored shot table. False, with a reason, for anything that does
// not fit: a wrong magic or shot count, an entry or row outside the file, a
// shot whose rows lie past the row table, mirror flags other than 0, 2 or
// 6, a key time outside 0..1 or not rising, a projection distance that is
// not positive and finite.
bool parse_scene_shot_file(const std::uint8_t* data, std::size_t size, SceneShotTable* out, const char** error);

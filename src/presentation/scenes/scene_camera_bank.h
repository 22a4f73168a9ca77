// The cut-scene camera bank: the camera paths of a scene file in resource
// slot 5 (the goal scene's, the foul scene's, the shoot-out's and the flag
// scene's camera data), as the match camera's path bank.
//
// The file is a table block of up to 60 entries (the slot's table fix-up
// turns its offsets into addresses):
//   entry 0   the header: u32 shot count (1..255), u32 offset of the shot
//             table from the header; the table holds per shot u8 first path,
//             u8 path count (shot n reads entry n - 1)
//   entry k   the camera clip of path k (k >= 1)
// A path runs from its entry to the next entry, header or shot table that
// starts after it, or to the block's end. Every shot's paths must be entries
// that hold a camera clip; a block that breaks any rule gives no bank, and
// the scene's bank shots then start nothing.
#pragma once

#include <array>
#include <cstdint>

#include "core/memory_area.h"
#include "filesys/load_queue.h"
#include "presentation/match_camera.h"

inline constexpr int kSceneCameraSlot = 5;
inline constexpr int kSceneCameraEntries = 60;
inline constexpr int kSceneCameraShotLimit = 255;

struct SceneCameraBank {
  std::array<std::uint8_t[2], kSceneCameraShotLimit> shots{};
  std::array<CameraPathData, kSceneCameraEntries> paths{};
  CameraPathBank view;
};

// Reads the bank from a fixed-up table block of `size` bytes at `block` and
// its entry addresses (`count` of them). False, with *out cleared, for a
// block that breaks the rules above.
bool read_scene_camera_bank(const void* block, std::uint32_t size, const ArenaAddr* entries, int count,
                            SceneCameraBank* out);

// Installs the bank of resource slot 5 as the match camera's path bank (and
// animation bank row 1) when the slot's file has changed since the last
// call, and takes the bank away again when the slot is emptied. Bank shots
// call it before they read the bank.
void sync_scene_camera_bank();
// The bank last installed (empty when none); reset_scene_camera_bank forgets
// it, for a new session and for tests.
const SceneCameraBank& installed_scene_camera_bank();
void reset_scene_camera_bank();

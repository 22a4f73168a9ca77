// The motion banks of the demo data: the base banks, the further scene
// banks and every motion-set file of the key table, written from the motion
// catalogue. Each motion gets a record, a procedural skeletal clip on the
// generated humanoid's 19-bone skeleton (gait cycles, turns, kicks whose
// swing peaks on the key frame, dives, falls) and its travel steps.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "presentation/scenes/event_scenes.h"
#include "writers/demo_manifest.h"
#include "writers/motion_catalogue.h"

namespace writers {

// The clip of one catalogue row (packed poses, mode 2).
std::vector<std::uint8_t> write_motion_clip(const MotionCatalogueRow& row);
// Its travel steps: two bytes per two frames, direction then speed fraction.
std::vector<std::uint8_t> motion_travel_steps(const MotionCatalogueRow& row);
// A stored bank block of the rows, in id order from the first, with their
// travel steps (or the steps `steps_of` gives each row).
std::vector<std::uint8_t> write_motion_bank(std::span<const MotionCatalogueRow> rows);
using TravelStepsFn = std::function<std::vector<std::uint8_t>(const MotionCatalogueRow&)>;
std::vector<std::uint8_t> write_motion_bank(std::span<const MotionCatalogueRow> rows, const TravelStepsFn& steps_of);
// The bank of catalogue ids [first, first + count).
std::vector<std::uint8_t> write_catalogue_bank(int first, int count);
// Base bank 0..3 (ids 0-540, 541-1006, 1007-1207, 1208-1433).
std::vector<std::uint8_t> write_base_motion_bank(int bank);

// Manifest writers: the four base banks, the two further scene banks and
// the motion-set files by key position.
std::vector<std::uint8_t> demo_motion_bank_0(const DemoContext&);
std::vector<std::uint8_t> demo_motion_bank_1(const DemoContext&);
std::vector<std::uint8_t> demo_motion_bank_2(const DemoContext&);
std::vector<std::uint8_t> demo_motion_bank_3(const DemoContext&);
std::vector<std::uint8_t> demo_scene_motion_bank(const DemoContext&);
std::vector<std::uint8_t> demo_scene_set_bank(const DemoContext&);
// The walk-out's scene motion file (65702): the general scene set with the
// lengths the walk-out's scripts cue on (the walks long enough to come out
// of the tunnel, the loop windows inside their motions).
std::vector<std::uint8_t> demo_walk_out_motion_bank(const DemoContext&);
// The team rows' scene motion files (65698 and 65699): every player of a
// row starts on the row's spot and his motion walks him to his place along
// the row in its first frames (the front five stepping ahead of the back
// six), then holds its pose for the scene.
inline constexpr int kTeamRowsWalkFrames = 20;
// How far the front five of the team rows step ahead of the row they start on.
inline constexpr float kTeamRowsFrontStep = 512.0f;
inline constexpr std::uint16_t kTeamRowsMotionLength = 400;
std::vector<std::uint8_t> demo_team_rows_bank_a(const DemoContext&);
std::vector<std::uint8_t> demo_team_rows_bank_b(const DemoContext&);
std::vector<std::uint8_t> write_team_rows_bank(int file);
// The place along the row (x from the spot, side 0 unmirrored) motion
// 1434..1444 of the file walks to.
float team_rows_place(int file, MotionId motion);
struct SceneMotionLength {
  std::uint16_t motion, length;
};
std::span<const SceneMotionLength> walk_out_motion_lengths();
template <int Position>
std::vector<std::uint8_t> demo_motion_set(const DemoContext&);
// The rows of a motion pack (key positions 84 to 105) in pack order: the
// restart walk, and in the set-piece kick packs the run-ups that strike the
// ball on their key frames.
std::vector<MotionCatalogueRow> motion_pack_rows(int position);
// The pack or scene-set file of a key position.
std::vector<std::uint8_t> write_motion_set_file(int position);

template <int Position>
std::vector<std::uint8_t> demo_motion_set(const DemoContext&) {
  return write_motion_set_file(Position);
}

}  // namespace writers

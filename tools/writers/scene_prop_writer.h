// The scene props of the goal celebrations and the event scenes: their
// models (scene model blocks read into resource slot 0) and their clips
// (clip tables read into resource slot 2).
//
//   scene file 25    a flag the scorer holds up (two nodes: grip, flag)
//   scene file 26    a banner held over the head (the same two nodes)
//   scene file 27    a turning board on a stand, set at the touch line
//   scene file 37    clips: 0 the board turning, 1 the held props waving
//   scene files 62, 63  the team flag on a pole (both stadium variants)
//   scene file 88    clips 0-3: the team flags waving, each a quarter
//                    wave behind the one before
//   scene files 38, 44  two photographers behind the goal, standing (part
//                    0) and crouching (part 1) (the warm and cold stadium
//                    variants of the home stadium)
//   scene file 34    the stretcher of the injury scene (one node)
//   scene file 35    its clips: 0 carried at the bearers' hand height, 1
//                    lying ready on the ground
//
// Render units, y negative upward, a figure's feet at 0; the photographers
// and the board are drawn at the event props' size (0.390625) and so are
// built 2.56 times larger. The photographers, like every placed prop, are
// stored y up: their placement turns them half round about x.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "writers/demo_manifest.h"
#include "writers/mesh_writer.h"

namespace writers {

// Node 0 of a two-node prop sits at the rest position below, node 1 (the
// flag, the banner or the board's panel) at its own; the clips of each
// prop's clip file store these positions.
struct PropSkeleton {
  float root[3];
  float tip[3];
};
inline constexpr PropSkeleton kHeldPropSkeleton{{0.0f, -100.0f, 0.0f}, {0.0f, -130.0f, 0.0f}};
inline constexpr PropSkeleton kBoardSkeleton{{0.0f, 0.0f, 0.0f}, {0.0f, -180.0f, 0.0f}};
inline constexpr PropSkeleton kTeamFlagSkeleton{{0.0f, 0.0f, 0.0f}, {0.0f, -150.0f, 0.0f}};
inline constexpr int kPropClipNodes = 2;
inline constexpr int kTeamFlagClips = 4;

// The stretcher is built in the frame of the bearer it follows (the first
// of four, facing the near touch line, so the frame is prop space itself):
// two poles along z with the canvas between them, reaching from the front
// pair of bearers to the back pair. Its four handle ends, in that frame at
// the node's rest height, front first on the first bearer's side.
inline constexpr int kStretcherHandles = 4;
std::array<std::array<float, 3>, kStretcherHandles> stretcher_handles();
// The node's height (y negative upward) at the bearers' hands and on the
// ground. Clip 0 (he is carried off) and clip 1 (he is seen to) both carry
// it on and set it down by him; clip 0 lifts it again with him on it.
inline constexpr float kStretcherCarryHeight = -38.0f;
inline constexpr float kStretcherGroundHeight = -2.0f;
inline constexpr int kStretcherClips = 2;
MeshDataSpec make_stretcher_mesh();
std::vector<std::uint8_t> write_stretcher_clip(bool carried);

MeshDataSpec make_held_flag_mesh();
MeshDataSpec make_held_banner_mesh();
MeshDataSpec make_side_board_mesh();
MeshDataSpec make_team_flag_mesh();
// Part 0 standing, part 1 crouching.
MeshDataSpec make_photographer_mesh(bool crouching);

// A scene model block (unpacked): the parts, then an empty image table.
std::vector<std::uint8_t> write_scene_model_block(const std::vector<std::vector<std::uint8_t>>& parts);
// A clip table (unpacked): one clip per entry.
std::vector<std::uint8_t> write_scene_clip_table(const std::vector<std::vector<std::uint8_t>>& clips);
// The clips: the board turning once round, a prop waving (the phase, 0..1,
// shifts the wave).
std::vector<std::uint8_t> write_board_turn_clip();
std::vector<std::uint8_t> write_prop_wave_clip(const PropSkeleton& skeleton, float phase);

// The scene file numbers written with these files.
std::span<const int> demo_scene_prop_files();

// The stored files (packed blocks).
std::vector<std::uint8_t> demo_held_flag_file(const DemoContext&);
std::vector<std::uint8_t> demo_held_banner_file(const DemoContext&);
std::vector<std::uint8_t> demo_side_board_file(const DemoContext&);
std::vector<std::uint8_t> demo_held_prop_clips(const DemoContext&);
std::vector<std::uint8_t> demo_team_flag_file(const DemoContext&);
std::vector<std::uint8_t> demo_team_flag_clips(const DemoContext&);
std::vector<std::uint8_t> demo_photographer_file(const DemoContext&);
std::vector<std::uint8_t> demo_stretcher_file(const DemoContext&);
std::vector<std::uint8_t> demo_stretcher_clips(const DemoContext&);

}  // namespace writers

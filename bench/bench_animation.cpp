// Nanoseconds to decode and blend one 19-bone pose from two packed clips:
// each iteration advances both clip players one frame (key lookup, packed
// decoding, short-arc interpolation), blends them into a third player and
// builds the world pose and matrices of the blend.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "graphics/data/skeletal_anim.h"
#include "core/game_time.h"
#include "writers/clip_writer.h"

namespace {

constexpr int kBones = 19;
constexpr int kKeys = 31;

// A chain-shaped skeleton: bone 0 the root, every other bone a child of the
// bone two before it (two limbs growing from the root).
struct Skeleton {
  BoneNode nodes[kBones];
  AnimPlayer player;
  Skeleton() {
    for (int i = 0; i < kBones; ++i) {
      if (i + 1 < kBones) nodes[i].next = &nodes[i + 1];
      if (i > 0) nodes[i].parent = &nodes[i >= 2 ? i - 2 : 0];
    }
    anim_player_init(&player);
    anim_player_bind_nodes(&player, nodes);
  }
};

std::vector<std::uint8_t> packed_clip(float phase) {
  writers::PackedClipSpec spec;
  spec.mode = 2;
  spec.packed = true;
  spec.loop = true;
  spec.duration = 1.0f;
  spec.roots.assign(kBones, false);
  spec.roots[0] = true;
  for (int k = 0; k < kKeys; ++k) {
    std::vector<writers::BonePose> pose(kBones);
    for (int b = 0; b < kBones; ++b) {
      const float a = 0.5f * std::sin(phase + 0.2f * k + 0.3f * b);
      pose[b].rotation = {std::sin(a / 2) * 0.6f, std::sin(a / 2) * 0.8f, 0.0f, std::cos(a / 2)};
      pose[b].position = {0.1f * b, 0.9f, 0.05f * k};
    }
    spec.entries.push_back({static_cast<float>(k + 1) / kKeys, pose});
  }
  return writers::write_packed_clip(spec);
}

void BM_DecodeAndBlendPose(benchmark::State& state) {
  set_animation_time_scale(60.0f);
  const auto walk = packed_clip(0.0f), run = packed_clip(1.3f);
  Skeleton a, b, out;
  anim_player_set_clip(&a.player, AnimData{walk.data(), static_cast<std::uint32_t>(walk.size())}, 0.0f);
  anim_player_set_clip(&b.player, AnimData{run.data(), static_cast<std::uint32_t>(run.size())}, 0.25f);
  float w = 0.0f;
  for (auto _ : state) {
    anim_player_update(&a.player, 1);
    anim_player_update(&b.player, 1);
    w = w >= 1.0f ? 0.0f : w + 0.01f;
    anim_blend_poses(&out.player, &a.player, &b.player, w);
    anim_evaluate_pose(&out.player);
    benchmark::DoNotOptimize(out.nodes[kBones - 1].matrix);
  }
  init_animation_time_scale();
}
BENCHMARK(BM_DecodeAndBlendPose);

}  // namespace

BENCHMARK_MAIN();

// Feeds arbitrary bytes to the skeletal clip players as a clip: set-up,
// updates at the given time and at the clip's ends, looping and not, a
// blend with a second player on the same clip, a mirror and the matrices.
// The bytes are read in place, so any read past the clip is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/data/skeletal_anim.h"
#include "core/game_time.h"

namespace {

constexpr int kBones = 19;

struct Skeleton {
  BoneNode nodes[kBones];
  AnimPlayer player;
  Skeleton() {
    for (int i = 0; i < kBones; ++i) {
      if (i + 1 < kBones) nodes[i].next = &nodes[i + 1];
      if (i > 0 && i != 9) nodes[i].parent = &nodes[i >= 2 ? i - 2 : 0];  // bones 0 and 9 are roots
    }
    nodes[3].mirror_partner = &nodes[4];
    nodes[4].mirror_partner = &nodes[3];
    nodes[5].self_mirrored = 1;
    anim_player_init(&player);
    anim_player_bind_nodes(&player, nodes);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  set_animation_time_scale(60.0f);
  if (size > (1u << 20)) return 0;
  const AnimData clip{data, static_cast<std::uint32_t>(size)};
  float time = 0.5f;
  if (size >= 0x20) std::memcpy(&time, data + 0x1c, sizeof time);  // a time taken from the input

  Skeleton a, b;
  a.player.mirror_wanted = size & 1;
  if (!anim_player_set_clip(&a.player, clip, time)) return 0;
  anim_player_set_clip(&b.player, clip, 0.0f);
  for (int i = 0; i < 4; ++i) {
    anim_player_update(&a.player, i & 1);
    anim_player_update(&b.player, 0);
  }
  a.player.speed = -3.0f;
  anim_player_update(&a.player, 1);
  anim_lookup_keys(&b.player, clip, a.player.duration);
  anim_interpolate_keys(&b.player);
  anim_blend_poses(&b.player, &a.player, &b.player, 0.5f);
  anim_mirror_pose(&b.player);
  anim_evaluate_pose(&a.player);
  anim_evaluate_pose(&b.player);
  return 0;
}

// The three scene officials: the assistants and the fourth official, who
// walk out with the referee. Each is an entry of the scene-script figure
// table (entries 0..2) on a scene model of its own dressed as the match
// official it stands for (officials 1..3), loaded by the scene preloader
// when a scene's item asks for them (p1 bits 0 and 1) and kept until a
// scene that does not need them releases them. Out of a scene they stand
// hidden, far above the pitch.
#pragma once

#include <cstdint>

#include "match/motion/motion_table.h"

inline constexpr int kSceneOfficials = 3;

// What an official has beside his scene-script entry: whether he is part of
// the scene, his walking speed and the heading his motion's turns are added
// to. Lifetime: one presentation sequence (reset with the event scenes).
struct SceneOfficialState {
  std::uint8_t active = 0;
  std::int32_t speed = 0;
  std::uint16_t base_heading = 0;
};
struct SceneOfficialRecord {
  SceneOfficialState officials[kSceneOfficials];
};
extern SceneOfficialRecord g_scene_officials;
void reset_scene_officials();

bool scene_officials_built();
// Unless built: each official's entry opened on its model, dressed as
// official n + 1 (its body, head and face asked for), hidden.
void load_scene_officials();
// Unless built: each model built and refreshed, hidden, out of view; the
// officials count as built. When an official's body did not come, the
// three are dropped instead (false): the scenes go on without them.
bool setup_scene_officials();
// When built: each model freed and its entry closed.
void release_scene_officials();
// One frame of official n while he is active or the scene's figures move:
// his motion's clock (wrapping at its end, or at the walk's loop window),
// his speed (by the scene's motion file), his heading from the motion's
// turn, his step along it; the model follows.
void update_scene_official(int n);
// Official n put into a scene: active, shown, at (x, z) with the heading,
// the motion at the frame at the rate.
void place_scene_official(int n, float x, float z, std::uint16_t heading, MotionId motion, float frame, float rate);
// Every built official standing still, out of view and hidden.
void hide_scene_officials();

#include "match/actions/meeting_start.h"

#include <cmath>

#include "graphics/data/skeleton_post.h"
#include "match/actions/action_local.h"
#include "match/motion/motion_contact.h"
#include "match/motion/movement_routines.h"

using namespace action_local;

std::int32_t covering_speed(float x, float z, int k) {
  const float dx = pred_x(k) - x, dz = pred_z(k) - z;
  const auto d = static_cast<std::int32_t>(std::sqrt(dx * dx + dz * dz));
  return static_cast<std::int32_t>(static_cast<float>(d) * sim_rate_factor() / static_cast<float>(k + 1 > 1 ? k + 1 : 1));
}

ContactReach contact_reach(const MatchPlayer* p, std::uint16_t m, std::uint16_t f, int u, int k) {
  motion_contact_point(p, m, 0, f, static_cast<std::uint8_t>(u));
  const BoneWorldPosition c = g_bone_world_position;
  ContactReach r;
  r.direction = angle_to_point(c.x, c.z, pred_x(k), pred_z(k));
  r.speed = covering_speed(c.x, c.z, k);
  r.x = c.x;
  r.z = c.z;
  r.height = c.y;
  return r;
}

void start_meeting_motion_at(MatchPlayer* p, std::uint16_t m, int s, int u, int k) {
  MotionPlayer* mp = motion_player_of(*p);
  if (!mp) return;
  set_motion(mp, m, static_cast<std::uint8_t>(s));
  mp->mirror = static_cast<std::uint8_t>(u);
  mp->rate = frames_to_key_frame(p, k);
}

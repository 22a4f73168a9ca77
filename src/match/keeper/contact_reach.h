// The helpers of the body-against-ball check (ball_contact_check of
// keeper_contacts.h) and what the check and the keeper's reach tests leave
// for the catch and tip that follow them.
//
// ball_contact_check tests up to 24 points of a figure's skeleton (the bone
// query of the simulation, never the drawn model) against the ball, at up
// to three ball positions along its last step (or toward its first
// predicted frame), and handles the closest point found by the caller's
// mode:
//   255  report only (the first point in reach, in table order)
//   254  stop the ball against the body
//   0    play the ball toward the caller's direction, corrected by the
//        contact geometry (or rebound it off the head and hands)
//   1    bounce it off the body
//   else place the ball at the body point and end
// parry_ball launches the ball off a body: the speed kept by the body part,
// the turn and the lift, never above 18432.
//
// Terms: st(n) = ScaledFrameTable entry n; the clock is the frames since the
// ball was last played; gap(a, b) = angle_gap; heights are negative upward.
#pragma once

#include <cstdint>

struct MatchPlayer;

// Contact point sets (the check's second argument).
enum ContactPointSet : int {
  kContactOneFoot = 18,
  kContactNoKneesOrHands = 19,
  kContactNoHands = 20,
  kContactNoFeet = 21,
  kContactNoHeadOrHands = 23,
  kContactWholeBody = 24,
};
// Contact modes (the sixth argument).
enum ContactMode : int {
  kContactPlay = 0,
  kContactBounce = 1,
  kContactStop = 254,
  kContactTest = 255,
};
constexpr int kBodyContactPoints = 24;

// What the latest contact check and keeper reach tests left: the bone of
// the contact point, the bone point last computed and the ball point stored
// for a parry (x, height, z), and the ground distance to the contact point.
// These are scratch values of one frame's calls (each is written before the
// call that reads it), so they stay out of the hashed match state.
// Lifetime: per match; reset by reset_contact_scratch at match set-up and
// by the tests.
struct ContactScratch {
  std::uint8_t contact_bone = 255;
  float bone_x = 0.0f, bone_y = 0.0f, bone_z = 0.0f;
  float parry_x = 0.0f, parry_y = 0.0f, parry_z = 0.0f;
  std::int32_t contact_distance = 0;
};
extern ContactScratch g_contact_scratch;
void reset_contact_scratch();

// Units added to every contact radius (-28 to +12).
int contact_reach_margin(const MatchPlayer* player, int point_set);
int contact_is_rebound(const MatchPlayer* player, int point, float point_height);
int contact_power_bonus(const MatchPlayer* player, int point);
// A keeper's save of a fast ball: posts the save replay trigger with its
// weight (the match output save_replay_trigger).
void raise_save_replay_trigger(const MatchPlayer* player);
// The goalkeeping ability (7-bit).
std::uint32_t goalkeeping_ability(const MatchPlayer* player);

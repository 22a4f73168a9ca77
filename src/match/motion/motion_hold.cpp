#include "match/motion/motion_hold.h"

#include <algorithm>
#include <cmath>

#include "match/core/match_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/motion_variants.h"

namespace {

// The ball held in the hands sits this far over the ground and ahead of the
// feet when it is put down (its radius, and a short step ahead).
constexpr ContactKey kBallAtFeet{0, -16, -96};
// A ball held out to another player: arms stretched ahead at the chest.
constexpr ContactKey kHandsHeldOut{0, -280, -140};

enum class HoldShape : std::uint8_t {
  kHeld,     // the default point all through
  kPutDown,  // held, then lowered to the ground by the release pair
  kHandOut,  // held, then stretched out ahead by the release pair
};

struct HoldSpec {
  HoldShape shape = HoldShape::kHeld;
  int release_pair = 0;  // the pair the ball leaves (or reaches) the hands
};

ContactKey mix(const ContactKey& a, const ContactKey& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto one = [t](std::int16_t x, std::int16_t y) {
    return static_cast<std::int16_t>(std::lround(x + (y - x) * t));
  };
  return {one(a.x, b.x), one(a.y, b.y), one(a.z, b.z)};
}

// The hand motions of the scenes, by the base motion a scene motion plays,
// and the special motions of the celebrations that carry the ball.
HoldSpec hold_spec(std::uint16_t base) {
  switch (base) {
    case 71: return {HoldShape::kPutDown, 72};    // putting the ball down: let go at frame 144
    case 195: return {HoldShape::kHandOut, 78};   // handing it over: let go at frame 156
    case 18: return {HoldShape::kPutDown, 75};    // the restart taker placing the ball, long form
    case 19: return {HoldShape::kPutDown, 65};    // and short form
    default: return {};
  }
}

// The last half-pair over which a shape moves the hands, so a release pair
// is reached over the quarter of the motion before it.
ContactKey shape_entry(const HoldSpec& s, int n) {
  const int span = std::max(4, s.release_pair / 4);
  const double t = static_cast<double>(n - (s.release_pair - span)) / span;
  switch (s.shape) {
    case HoldShape::kPutDown: return mix(kDefaultHoldPoint, kBallAtFeet, t);
    case HoldShape::kHandOut: return mix(kDefaultHoldPoint, kHandsHeldOut, t);
    case HoldShape::kHeld: break;
  }
  return kDefaultHoldPoint;
}

}  // namespace

ContactKey motion_hold_track(std::uint16_t motion, int half_frame) {
  std::uint16_t base = motion;
  if (motion >= kFirstCompositeMotion) {
    const std::uint16_t b = scene_base_motion(motion);
    if (b != kNoMotionVariant) base = b;
  }
  return shape_entry(hold_spec(base), std::max(0, half_frame));
}

void motion_hold_point(const MatchPlayer* player, std::uint16_t motion, float frame, std::uint16_t facing,
                       std::uint8_t mirror) {
  if (frame < 0.0f) frame = 0.0f;
  const int whole = static_cast<int>(frame);
  // The two entries around the frame, mixed by its place between them.
  const ContactKey a = motion_hold_track(motion, whole / 2);
  const ContactKey b = motion_hold_track(motion, whole / 2 + 1);
  const double t = (frame - static_cast<float>(whole - whole % 2)) / 2.0;
  const ContactKey k = mix(a, b, t);
  ContactPointQuery q;
  q.motion = motion;
  q.mirror = mirror;
  q.frame = whole;
  q.facing = facing;
  q.key_a = &k;
  contact_point_at_figure(player, q);
}

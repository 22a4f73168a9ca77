#include "match/motion/motion_contact.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/data/skeleton_post.h"
#include "match/core/match_player.h"
#include "match/motion/motion_contact_tables.h"
#include "match/motion/motion_packs.h"
#include "match/motion/motion_table.h"
#include "platform/math_constants.h"

namespace {

constexpr int kTrackPairs = 32;
constexpr int kThrowPairs = 54;
constexpr int kThrowClampPair = 53;
// The heights of the chest and the forehead of a figure of middle height,
// on the scale the game's own rules read the ball against (its height test
// "between chest and head" runs from 256 to 400 over the ground).
constexpr double kChestHeight = -256.0;
constexpr double kHeadHeight = -400.0;
// A volley meets a ball in the air with the foot raised to the thigh, half
// way between the top of a low ball (the game's rules call a ball below 96
// over the ground low) and the chest.
constexpr double kLowBallTop = -96.0;
constexpr double kThighHeight = (kLowBallTop + kChestHeight) / 2;
// How far a leap to a ball above the head lifts the forehead at the touch.
constexpr double kLeapRise = 128.0;
// The forehead of that figure at the top of a jump for a high ball: the
// rules' jump reach, 544 over the ground. A jumping header lifts it there by
// the first pair he meets the ball on (two before the key pair); the jump's
// own vertical speed only trims the last few units.
constexpr double kJumpingHead = -544.0;
// The hands of that figure: at the shoulders, the keeper's low reach, and
// stretched above the head, his standing reach (the keeper reads the ball
// against both: 358 and 544 over the ground for a figure of middle height).
// A catch meets the ball at the standing reach, then gathers it to the chest.
constexpr double kShoulderReach = -358.0;
constexpr double kStandingReach = -544.0;
// A dive starts with the hands at the chest and stretches them out to the
// side, about the figure's own height (the head's 400 and a hand) from his
// feet, at hip height (half the chest's) when it meets the ball.
constexpr double kDiveReach = 400.0;
constexpr double kDiveHands = kChestHeight / 2;
// The keeper's hands hold the ball from the chest up to the frame he lets it
// go, and every throw and kick out of them lets it go at the top of a low
// ball: the overarm throw brings it from the chest up over his head and
// down in front of him, the roll out swings it down and forward, and a kick
// drops it onto the foot that meets it. A throw's pace and loft are picked
// for a ball that starts where the prediction holds the ball in the hands,
// on the grass under them; let go from above his head it would carry on past
// the receiver by all the extra height it falls.
constexpr double kLetGoLow = kLowBallTop;

ContactKey key(double x, double y, double z) {
  return {static_cast<std::int16_t>(std::lround(x)), static_cast<std::int16_t>(std::lround(y)),
          static_cast<std::int16_t>(std::lround(z))};
}

// The hands of a throw: the ball held behind the head at the standing
// reach, brought over it and forward while the figure leans into the throw.
ContactKey throw_key(int n) {
  const int lean = std::max(0, n - 3);
  const double y = n < 3 ? kStandingReach + 20 - 4 * n : kStandingReach + 10 - lean / 2;
  return key(-73 + (n + 1) / 4, y, -3 * lean);
}

// The throw-in taker's hands: the ball held over his head, a little behind
// it; a throw brings it over the head and forward to its release on the key
// pair (the track is clamped there).
constexpr ContactKey kHeldOverheadPoint{0, static_cast<std::int16_t>(kStandingReach + 10), 24};
ContactKey throw_in_key(int n) { return key(0, kStandingReach + 10 + 4 * n, 24 - 12 * n); }

// One track from its shape. A foot is held on its strike point from the
// first pair to the key pair, where the ball is met, then swings through:
// the meeting searches time a motion from its first frame's contact point
// and the run carries the body, so the point the search aimed at must be
// the point the foot meets the ball on. Only the deflecting touches keep a
// foot swinging through the ball.
std::vector<ContactKey> build_track(const ContactTrackSpec& spec) {
  std::vector<ContactKey> out;
  if (spec.shape == TrackShape::kDefault) return {kDefaultContactPoint};
  if (spec.shape == TrackShape::kFixed) return {kFixedContactPoint};
  const double k = spec.key_pair > 0 ? spec.key_pair : 1;
  const int pairs = spec.shape == TrackShape::kThrow ? kThrowPairs : kTrackPairs;
  for (int n = 0; n < pairs; ++n) {
    const double before = std::min(1.0, n / k);                     // 0 .. 1 up to the key pair
    const double after = n > k ? std::min(1.0, (n - k) / 4.0) : 0;  // 0 .. 1 after it
    const double arc = std::sin(kPiDouble * before);
    ContactKey e{};
    switch (spec.shape) {
      case TrackShape::kStrike: e = key(24, -10 - 30 * arc * (1 - before) - 50 * after, -110 - 40 * after); break;
      case TrackShape::kSwing: e = key(24, -10 - 30 * arc * (1 - before) - 50 * after, 60 - 170 * before - 40 * after); break;
      case TrackShape::kVolley: {
        const double raised = spec.height != 0 ? -spec.height : kThighHeight;
        e = key(24, raised + (-10 - raised) * after, -110 - 40 * after);
        break;
      }
      case TrackShape::kChest: e = key(20 * before, kChestHeight + 230 * after, -40 - 20 * before); break;
      case TrackShape::kHeldChest: e = key(20, kChestHeight + 230 * after, -60); break;
      case TrackShape::kHead: e = key(0, kHeadHeight - 40 * arc, -30 - 20 * before); break;
      case TrackShape::kHeldHead: {
        const double rise = k > 2 ? std::min(1.0, n / (k - 2)) : 1.0;
        e = key(0, kHeadHeight + (kJumpingHead - kHeadHeight) * rise * (1 - after) + 160 * after, -40 - 60 * after);
        break;
      }
      case TrackShape::kNod: e = key(0, kHeadHeight + 160 * after, -40 - 60 * after); break;
      case TrackShape::kLeap: e = key(0, kHeadHeight - kLeapRise * (before - after), -30 - 20 * before); break;
      case TrackShape::kTackle: e = key(30, -6, -40 - 110 * before + 30 * after); break;
      case TrackShape::kHands:
        e = key(0, kShoulderReach + (kStandingReach - kShoulderReach) * before + (kChestHeight - kStandingReach) * after,
                -30 - 20 * before);
        break;
      case TrackShape::kDive: e = key(60 + (kDiveReach - 60) * before, kChestHeight + (kDiveHands - kChestHeight) * before + 100 * after, -40); break;
      case TrackShape::kSlide: e = key(20, -5, -60 - 140 * before); break;
      case TrackShape::kThrow: e = throw_key(n); break;
      case TrackShape::kSave: {
        // Out to the save point a pair before the key pair, held there two
        // pairs past it, then half way back in.
        const double out = n + 1 < k ? (n + 1) / k : (n <= k + 2 ? 1.0 : 1.0 - 0.5 * std::min(1.0, (n - k - 2) / 4.0));
        e = key(-spec.side * out, kChestHeight + (-spec.height - kChestHeight) * out, -40 - 20 * out);
        break;
      }
      case TrackShape::kSideDive: e = key(-spec.side * before, -spec.height, -40); break;
      case TrackShape::kOverarm: {
        // Down in front a pair early: the ball in the hands follows them a
        // frame behind, so on the key frame it leaves from the low point.
        const double down = k > 1 ? std::min(1.0, n / (k - 1)) : 1.0;
        const double over = std::sin(kPiDouble * down);
        const double low = kChestHeight + (kLetGoLow - kChestHeight) * down;
        e = key(20, low + (kStandingReach - low) * over + (kChestHeight - kLetGoLow) * after,
                -60 + 100 * over - 40 * down - 40 * after);
        break;
      }
      case TrackShape::kUnderarm:
        e = key(20, kChestHeight + (kLetGoLow - kChestHeight) * before + (kChestHeight - kLetGoLow) * after,
                -60 - 100 * before - 40 * after);
        break;
      case TrackShape::kHandsToFoot: {
        const double drop = n + 2 > k ? std::min(1.0, (n + 2 - k) / 2.0) : 0;
        e = key(24 * drop, kChestHeight + (kLetGoLow - kChestHeight) * drop - 50 * after, -60 - 70 * drop - 40 * after);
        break;
      }
      default: e = kDefaultContactPoint; break;
    }
    if (spec.left) e.x = static_cast<std::int16_t>(-e.x);
    out.push_back(e);
  }
  return out;
}

struct ContactTables {
  std::vector<ContactKey> tracks[kContactTrackCount];
  std::vector<ContactKey> pack_foot = build_track({TrackShape::kStrike, 9, 0});
  std::vector<ContactKey> pack_throw = build_track({TrackShape::kThrow, 0, 0});
  std::vector<ContactKey> throw_in;
  ContactTables() {
    for (int i = 0; i < kContactTrackCount; ++i) tracks[i] = build_track(kContactTrackSpecs[static_cast<std::size_t>(i)]);
    for (int n = 0; n < kTrackPairs; ++n) throw_in.push_back(throw_in_key(n));
  }
};
const ContactTables& tables() {
  static const ContactTables t;
  return t;
}

const ContactKey kDefaultPoint = kDefaultContactPoint;
const ContactKey kFixedPoint = kFixedContactPoint;

ContactTrack pack_track(int kind, std::uint16_t motion) {
  const ContactTables& t = tables();
  auto of = [](const std::vector<ContactKey>& v, int clamp = -1) {
    return ContactTrack{v.data(), static_cast<int>(v.size()), clamp};
  };
  switch (kind) {
    case 0: case 1: case 2: return {&kFixedPoint, 1, -1};
    case 5: return of(t.pack_throw, kThrowClampPair);
    case 26: return of(t.pack_foot, 20);
    case 27: return of(t.pack_foot, 37);
    // The throw-in's throws (70, 73, 74) and its holds and turn.
    case 70: case 73: case 74: return of(t.throw_in, record_key_frame_half(motion_record(motion)));
    case 69: case 71: case 72: case 75: case 76: return {&kHeldOverheadPoint, 1, -1};
    case 6: case 7: case 8: case 12: case 13: case 17: case 18: case 20: case 22: case 23: case 24: case 25:
    case 28: case 29: case 32: case 64: case 68:
      return of(t.pack_foot);
    default: return {&kDefaultPoint, 1, -1};
  }
}

// The entry of pair n: clamped to the track's clamp pair and its end, so a
// frame past the motion never reads past the track.
const ContactKey* entry_of(const ContactTrack& track, int n) {
  if (n < 0) n = 0;
  if (track.clamp_pair >= 0 && n > track.clamp_pair) n = track.clamp_pair;
  if (n >= track.count) n = track.count - 1;
  return track.entries + n;
}

}  // namespace

ContactTrack motion_contact_track(std::uint16_t motion) {
  if (motion >= kFirstPackMotion) {
    const std::uint16_t kind = kind_for_motion(motion);
    if (kind < kPackMotionKinds) return pack_track(kind, motion);
    return {&kDefaultPoint, 1, -1};
  }
  if (motion < 7 || motion >= kBaseContactChoice.size()) return {&kDefaultPoint, 1, -1};
  const std::uint8_t choice = kBaseContactChoice[motion];
  if (choice >= kContactTrackCount) return {&kDefaultPoint, 1, -1};
  const std::vector<ContactKey>& v = tables().tracks[choice];
  return {v.data(), static_cast<int>(v.size()), -1};
}

const ContactKey* motion_contact_table(std::uint16_t motion, int n, int* part) {
  if (part) *part = record_contact_part(motion_record(motion));
  return entry_of(motion_contact_track(motion), n);
}

void motion_contact_point(const MatchPlayer* player, std::uint16_t motion, int frame, std::uint16_t facing,
                          std::uint8_t mirror) {
  if (frame < 0) frame = 0;
  int part = 0;
  ContactPointQuery q;
  q.motion = motion;
  q.mirror = mirror;
  q.frame = frame;
  q.facing = facing;
  q.key_a = motion_contact_table(motion, frame / 2, &part);
  q.key_b = (frame & 1) && frame < motion_length(motion) - 2 ? motion_contact_table(motion, frame / 2 + 1, nullptr) : nullptr;
  q.bone = static_cast<std::uint16_t>(part);
  // The figures carry no model link here, so the body scale is 1.
  contact_point_at_figure(player, q);
}

void motion_contact_point_at(const MatchPlayer* player, std::uint16_t motion, float frame, std::uint16_t facing,
                             std::uint8_t mirror) {
  motion_contact_point(player, motion, static_cast<int>(frame), facing, mirror);
  const int e = static_cast<int>(frame * 10.0f) % 10;
  if (e == 0) return;
  const BoneWorldPosition p0 = g_bone_world_position;
  motion_contact_point(player, motion, static_cast<int>(frame + g_motion_table.base_rate), facing, mirror);
  const BoneWorldPosition p1 = g_bone_world_position;
  g_bone_world_position.x = p0.x + static_cast<float>(e) * (p1.x - p0.x) * 0.1f;
  g_bone_world_position.y = p0.y + static_cast<float>(e) * (p1.y - p0.y) * 0.1f;
  g_bone_world_position.z = p0.z + static_cast<float>(e) * (p1.z - p0.z) * 0.1f;
}

void motion_key_contact_point(const MatchPlayer* player, std::uint16_t motion, std::uint16_t facing,
                              std::uint8_t mirror) {
  motion_contact_point(player, motion, static_cast<int>(motion_key_frame(motion)), facing, mirror);
}

void motion_contact_height(const MatchPlayer*, std::uint16_t motion, std::uint8_t frame) {
  int part = 0;
  const ContactKey* a = motion_contact_table(motion, frame / 2, &part);
  float height = a->y;
  if ((frame & 1) && frame < motion_length(motion) - 2) height = (height + motion_contact_table(motion, frame / 2 + 1, nullptr)->y) / 2.0f;
  g_bone_world_position.y = height;
}

float contact_height(const MatchPlayer* player, std::uint16_t motion) {
  motion_contact_height(player, motion, 0);
  return g_bone_world_position.y;
}

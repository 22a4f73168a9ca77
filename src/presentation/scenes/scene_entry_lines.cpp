// The walk-out: the players come out in lines (slots 4, 5 and 6), from the
// tunnel at the corner along a diagonal (a column behind the halfway line
// with the end-on staging), toward a line beside the pitch, each with
// small variations: a wave, a look round, a jog on the spot. The scripts
// pick the variations (the requested motion) and step_walkout_motion
// switches to a requested motion at its cue and back to the walk (1434 or
// 1446 families) when it has played.
#include <cmath>

#include "core/random.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "match/motion/motion_player.h"
#include "modes/match_sequence.h"
#include "presentation/scenes/event_scenes.h"
#include "presentation/scenes/scene_figures_local.h"
#include "presentation/scenes/scene_preload.h"

using namespace scenefig;

namespace {

// Cast index k runs through side 0 and then side 1: k / kSideFigures is the side and k %
// kSideFigures the place within it.
constexpr int kCastEntries = 2 * kSideFigures;
constexpr float kLineZ = 4364.5f;
constexpr float kLineZB = 2182.25f;
// Radians, about 120.2 degrees: the diagonal facing of 5504 units (about 30.2 degrees) plus a
// quarter turn.
constexpr float kLineAngle = 2.0984238f;
constexpr std::uint16_t kColumnFacing = 0x4000, kDiagonalFacing = 5504;
constexpr int kRatioWhole = 10000;

constexpr MotionId kWalkLead = 1434, kStandLead = 1446;

bool end_on() { return g_sequence.flags & seqflag::kDaylight; }
int p1() { return g_sequence.params[1]; }
bool both_sides(int a) { return (a & 3) == 3; }
// The side whose players vary more: side 0 with p0 bit 2, side 1 with bit 3.
bool flagged(int a, int side) { return side == 0 ? (a & 4) != 0 : (a & 8) != 0; }

MatchPlayer* cast_player(int k) { return scene_cast_player(k); }
// Null for an empty cast entry as well, so the callers' test of the motion player also guards
// their use of p.
MotionPlayer* mp_of(MatchPlayer* p) { return p ? motion_player_of(*p) : nullptr; }
SceneFigureState& st(const MatchPlayer* p) { return state_of(p->id); }

bool in_ranges(int k, const SceneCastRange r[2]) {
  const SceneCastRange& s = r[k / kSideFigures];
  // The end is exclusive; a side left out of the item has first equal to end and matches no k.
  return k >= s.first && k < s.end;
}

void set_scene_motion(MatchPlayer* p, MotionId id, int frame) { play(p->id, id, frame); }

// Start of a player in a column behind the halfway line (end-on staging).
void entry_spot(int p2, int k, MatchPlayer* p, int slot, int a) {
  EventSceneRecord& e = g_event_scenes;
  p->facing = p->move_angle = kColumnFacing;
  const int side = k / kSideFigures;
  float f = 0.0f, lateral = 0.0f, base_z = 0.0f;
  int jitter = 0;
  if (slot == 4) {
    const bool b0 = p2 & 1, b1 = p2 & 2;
    float l = 0.0f;
    if (b0 && b1) f = 368.0f;
    else if (b1) f = (p2 & 12) ? 768.0f : 320.0f, l = 256.0f;
    else f = 640.0f;
    if (!(p1() & 1)) l -= 512.0f;
    const int props = static_cast<int>(g_scene_preload.current_props);
    lateral = props >= 10 && props <= 29 ? 208.0f : 144.0f;
    jitter = 24;
    base_z = kTouchLineZ + l;
  } else if (slot == 5) {
    f = 1024.0f, lateral = 272.0f, jitter = 64, base_z = 6681.0f;
  } else {
    f = 2176.0f, lateral = 0.0f, jitter = 16, base_z = 7065.0f;
  }
  float x;
  if (both_sides(a)) {
    // A jitter of 24 gives -12 to 11 around the lateral distance; side 0 then takes the mirrored
    // x, so the two columns walk side by side.
    const float v = lateral + static_cast<float>(random_below(jitter) - jitter / 2);
    x = side == 1 ? v : -v;
  } else {
    // With one side alone there is a single column: side 0 keeps to the middle with its jitter,
    // side 1 to the plain lateral distance.
    x = side == 0 ? static_cast<float>(random_below(jitter) - jitter / 2) : lateral;
  }
  // A running total per side, so each player stands behind the one placed before him. In slot 5
  // the first is 1024 to 1071 past the base and the second 2048 to 2142. It relies on
  // start_entry_columns having run and on placing in cast order.
  e.entry_z[side] += static_cast<std::int32_t>(f) + random_below(48);
  p->x = x;
  p->y = 0.0f;
  p->z = base_z + static_cast<float>(e.entry_z[side]);
}

// Each entry line's set-up starts both sides' columns afresh: no distance
// along them and no variant used.
void start_entry_columns() {
  EventSceneRecord& e = g_event_scenes;
  e.entry_z[0] = e.entry_z[1] = 0;
  e.entry_used[0] = e.entry_used[1] = 0;
}

// Start on the diagonal from the tunnel at the corner.
void line_spot(int k, MatchPlayer* p, int slot, int p2) {
  const int side = k / kSideFigures;
  float d, c, f, e;
  if (slot == 6) {
    d = 2176.0f, c = 4608.0f, f = -8640.0f, e = 5712.0f;
  } else {
    d = !(p2 & 2) ? 704.0f : (p2 & 12) ? 832.0f : 720.0f;
    c = p1() & 1 ? 1280.0f : 768.0f;
    f = side == 1 ? -8512.0f : -8768.0f;
    e = side == 1 ? 5824.0f : 5600.0f;
  }
  const float g = static_cast<float>(random_below(96));
  // Distance back along the diagonal, negative so that later places stand farther behind. Place 2
  // with d 704 and c 768 gives -2176, which moves x by about -1880 and z by about +1096.
  const float h = -c - static_cast<float>(k % kSideFigures) * d;
  p->x = h * std::sin(kLineAngle) + f - g;
  p->z = g + h * std::cos(kLineAngle) + e;
  p->y = 0.0f;
  p->facing = p->move_angle = kDiagonalFacing;
}

void place_start(int p2, int k, MatchPlayer* p, int slot, int a) {
  if (end_on()) entry_spot(p2, k, p, slot, a);
  else line_spot(k, p, slot, p2);
}

void show(MatchPlayer* p) {
  if (MotionPlayer* mp = mp_of(p)) {
    mp->active = 1;
    mp->model_visible = 1;
  }
}

void aim_at_target(MatchPlayer* p, float x, float z) {
  // The point is kept besides the angle because the updates work the angle out again from wherever
  // the player has got to.
  p->target_x = x;
  p->target_z = z;
  st(p).target_facing = angle_to_point(p->x, p->z, x, z);
}

bool is_walk(MotionId m) { return (m >= 1436 && m <= 1438) || m == 1459; }

// The walk motions of slots 5 and 6 by a draw.
MotionId line_walk_motion(bool kind_five) {
  // Seven nearly equal chances: 1437 and 1459 have two each and 1436 has two. The remaining one
  // goes to 1436 for kind five and to 1438 otherwise.
  switch (random_below(1000) % 7) {
    case 1: case 5: return 1437;
    case 2: return kind_five ? 1436 : 1438;
    case 3: case 6: return 1459;
    default: return 1436;
  }
}

// --- the variations ---

constexpr MotionId kLineValues1[7] = {1434, 1439, 1440, 1441, 1443, 1444, 1445};
// Weights are out of 100 and pick_weighted returns 0 for the part they leave over. Here they add
// up to 70, and the 30 for 1434 also counts as no variation, so 60 draws in 100 change nothing.
constexpr std::uint8_t kLineWeights1Plain[7] = {30, 0, 0, 20, 20, 0, 0};
constexpr std::uint8_t kLineWeights1Flagged[7] = {20, 20, 15, 15, 0, 0, 15};
constexpr MotionId kLineValues2[10] = {1446, 1447, 1449, 1451, 1453, 1454, 1455, 1456, 1457, 1458};
// The entries not written are zero, so a draw gives 1446 or 0 and neither switches the motion.
// Players of an unflagged side just keep to 1446.
constexpr std::uint8_t kLineWeights2Plain4[10] = {50};
// Adds up to 56: 8 for 1446 and 8 for each of 1453 to 1458, which leaves 44 draws in 100 without a
// request.
constexpr std::uint8_t kLineWeights2Flagged[10] = {8, 0, 0, 0, 8, 8, 8, 8, 8, 8};
constexpr std::uint8_t kLineWeights2Plain5[10] = {70};
constexpr std::uint8_t kLineWeights2Flagged5Side1[10] = {23, 0, 0, 0, 7, 7, 7, 7, 7, 7};

// The per-side marks of slot 4's first variant: bits 1 and 2 count the
// 1441s, bit 4 the 1443, bit 0x10 the 1445.
constexpr std::uint32_t kUsed1441a = 0x2, kUsed1441b = 0x4, kUsed1443 = 0x8, kUsed1445 = 0x10;

// Caps the rarer variations. A mark is spent when the motion is drawn, not when it plays, and
// lasts until start_entry_columns clears it. A draw over the cap comes back as 1434, which the
// caller turns into no request.
MotionId limit_variation(MotionId r, int side, int a, const MotionPlayer* mp) {
  std::uint32_t& used = g_event_scenes.entry_used[side];
  switch (r) {
    case 1441:
      // Two marks allow two of these a side; the third draw falls back to 1434.
      if (!(used & kUsed1441a)) used |= kUsed1441a;
      else if (!(used & kUsed1441b)) used |= kUsed1441b;
      else r = kWalkLead;
      break;
    case 1443:
      // A mirrored player is refused without spending the mark, so an unmirrored one can still
      // take it.
      if (!(used & kUsed1443) && !mp->mirror) used |= kUsed1443;
      else r = kWalkLead;
      break;
    case 1445: {
      // A flagged side looks at its own mark only; an unflagged side is also blocked by the other
      // side's.
      const bool blocked = flagged(a, side) ? (used & kUsed1445) != 0
                                            : ((g_event_scenes.entry_used[0] | g_event_scenes.entry_used[1]) & kUsed1445) != 0;
      if (blocked) r = kWalkLead;
      else used |= kUsed1445;
      break;
    }
    default: break;
  }
  return r;
}

// Another player already plays (or has asked for) the same variation.
bool variation_taken(MotionId r, const MatchPlayer* self) {
  for (int id = 1; id <= kCastEntries; ++id) {
    const MatchPlayer& q = figure(id);
    if (&q == self) continue;
    const MotionPlayer* mq = motion_player_of(q);
    // Players are stepped one after another, so the first to switch is seen here by the next one,
    // who has to wait.
    if (mq && mq->active && mq->motion_id == r) return true;
  }
  return false;
}

}  // namespace

// Moves one player between motions, once a frame, after the update has had the chance to set a
// request. The lead motions 1434 and 1446 wait for the request's cue, a variation returns to its
// lead when it has finished, and the opening walks run into 1446. Setting hold keeps
// update_scene_figures from looping the motion, so that its end can be reached.
void step_walkout_motion(MatchPlayer* p) {
  MotionPlayer* mp = mp_of(p);
  if (!mp) return;
  SceneFigureState& s = st(p);
  const MotionId m = mp->motion_id;
  const MotionId r = s.requested;
  auto switch_to = [&]() {
    s.hold = 0;
    play(p->id, r, 0);
    s.requested = 0;
  };
  auto return_to = [&](MotionId x) {
    // Read before play() puts the new motion in place; the new one then starts at the same share
    // of its length, with its rate scaled again for the scene.
    const int ratio = motion_progress(mp);
    play(p->id, x, 0);
    set_motion_at_ratio(mp, x, ratio);
    scale_scene_motion_rate(mp);
    s.hold = 0;
    s.requested = 0;
  };
  if (m == kWalkLead && r) {
    // Ratios are in ten-thousandths of the motion's length: 1439 and 1442 take over halfway
    // through 1434, and 1440 at about 9 percent.
    if ((r == 1439 || r == 1442) && motion_at_ratio(mp, 5000)) switch_to();
    else if (r == 1440 && motion_at_ratio(mp, 937)) switch_to();
    else if (r == 1441 || r == 1443 || r == 1444 || r == 1445) {
      // These variations follow on from the end of 1434. Without the hold, a loop window could
      // send the motion back to its start first.
      s.hold = 1;
      if (motion_finished(mp) || motion_at_ratio(mp, kRatioWhole)) switch_to();
    }
    return;
  }
  if (is_walk(m)) {
    if (motion_finished(mp)) return_to(kStandLead);
    return;
  }
  if (m == 1439 || m == 1440 || m == 1441 || m == 1443 || m == 1444 || m == 1445) {
    if (motion_finished(mp)) return_to(kWalkLead);
    return;
  }
  if (m == 1442) {
    if (r == kWalkLead) {
      s.hold = 1;
      if (motion_finished(mp)) return_to(kWalkLead);
    }
    return;
  }
  // While another player has the same variation, the request stays set and is tried again on later
  // frames.
  if (m == kStandLead && r && !variation_taken(r, p)) {
    // Each variation has its own point in 1446 at which it joins; 8181, for example, is about 82
    // percent of the way through. A frame that is not at the cue leaves the request waiting.
    int cue = -1;
    switch (r) {
      case 1447: cue = 8181; break;
      case 1448: case 1449: case 1454: cue = 5000; break;
      case 1451: case 1452: cue = 7727; break;
      case 1453: cue = 454; break;
      case 1455: cue = 6363; break;
      case 1456: case 1457: case 1458: cue = 9545; break;
      default: break;
    }
    if (cue >= 0 && motion_at_ratio(mp, cue)) switch_to();
    return;
  }
  if (m == 1447 || m == 1449 || m == 1451 || m == 1452 || (m >= 1453 && m <= 1458)) {
    if (motion_finished(mp)) {
      return_to(kStandLead);
      // Has to follow return_to, which starts 1446; clearing the count there drops the blend out
      // of 1449.
      if (m == 1449) mp->blend_frames = 0;
    }
    return;
  }
  if (m == 1448 && r == kStandLead) {
    // 1448 goes on until an update draws 1446 at frame 42. With scene file 65702 its loop window
    // jumps from past frame 85 back to 42, where the draw is made again; the hold lets it run past
    // the window to its end.
    s.hold = 1;
    if (motion_finished(mp)) return_to(kStandLead);
  }
}

// Called through recount_scene_cast for slots 4 to 6. It shows the players in the ranges of a and
// sets up their models again, while places, motions and frames stay as they are. Players outside
// the ranges are not hidden here.
void refresh_cast_players(int a) {
  SceneCastRange r[2];
  scene_cast_ranges(a, r);
  for (int k = 0; k < kCastEntries; ++k) {
    if (!in_ranges(k, r)) continue;
    MatchPlayer* p = cast_player(k);
    MotionPlayer* mp = mp_of(p);
    if (!mp) continue;
    show(p);
    set_scene_model(p->id, kAnyDetail, 0, 1, 0);
    set_scene_detail_distances(p->id, true);
    set_motion_at_frame(mp, mp->motion_id, mp->frame);
  }
}

void setup_entry_lines(int a, int b) {
  // Variant 1 starts everybody in 1434 and draws from its variations; the others start with a
  // walk, 1436 or 1437, that leads into 1446.
  const int v = b & 3;
  start_entry_columns();
  SceneCastRange r[2];
  scene_cast_ranges(a, r);
  for (int k = 0; k < kCastEntries; ++k) {
    MatchPlayer* p = cast_player(k);
    MotionPlayer* mp = mp_of(p);
    if (!mp) continue;
    // Only showing depends on the ranges. The others are still placed and given a motion, so
    // refresh_cast_players can bring them in later at their proper spots.
    if (in_ranges(k, r)) {
      show(p);
      set_scene_model(p->id, kAnyDetail, 0, 1, 0);
    }
    const int side = k / kSideFigures;
    const std::uint8_t mirror = random_below(1000) & 1;
    // Marks the player as posed by a scene; reset_scene_players looks for this role to give him
    // his line-up role back.
    p->role = kSceneRole;
    place_start(b, k, p, 4, a);
    // The low three bits of k spread the targets: k 3 gives 944 and k 9 gives 656. With both sides
    // shown, side 0 uses the negative of it.
    const float along = static_cast<float>((k & 7) * 144 + 512);
    const float tx = side == 1 ? (both_sides(a) ? along : 512.0f) : (both_sides(a) ? -along : 0.0f);
    aim_at_target(p, tx, kLineZ);
    // Within a side, players start alternately at frames 0 to 19 and 10 to 29, so that neighbours
    // do not move in step.
    const int frame = (side + k) & 1 ? 10 + random_below(20) : random_below(20);
    MotionId motion = kWalkLead;
    if (v != 1) {
      const int d = random_below(1000) % 10;
      motion = d <= 3 || d == 8 ? 1436 : 1437;
    }
    st(p).hold = 0;
    st(p).requested = 0;
    st(p).walk_state = 0;
    set_scene_motion(p, motion, frame);
    mp->mirror = mirror;
  }
}

void update_entry_lines(int a, int b) {
  const int v = b & 3;
  for (int k = 0; k < kCastEntries; ++k) {
    MatchPlayer* p = cast_player(k);
    MotionPlayer* mp = mp_of(p);
    if (!mp || !mp->active) continue;
    separate_scene_players(p);
    SceneFigureState& s = st(p);
    const int side = k / kSideFigures;
    const MotionId m = mp->motion_id;
    if (v == 1) {
      const float near_z = end_on() ? 11801.0f : 7193.0f;
      // One draw for each pass of 1434, made at its frame 0, once the player is near enough and
      // has nothing pending.
      if (m == kWalkLead && motion_at_frame(mp, 0) && p->z < near_z && !s.requested) {
        const std::uint8_t* w = flagged(a, side) ? kLineWeights1Flagged : kLineWeights1Plain;
        s.requested = limit_variation(pick_weighted(w, kLineValues1, 7), side, a, mp);
        // A pending 1434 would match no cue and would block further draws, so it is cleared and
        // the next pass draws again.
        if (s.requested == kWalkLead) s.requested = 0;
      }
      if (m == 1442 && motion_at_frame(mp, 30)) s.requested = random_below(1000) & 1 ? 1442 : kWalkLead;
    } else {
      if (end_on() && p->z < 9753.0f) turn_toward_heading(p);
      if (is_walk(m)) {
        s.hold = 1;
        // Separation may have pushed him off his line since the set-up, so the angle to the target
        // is taken again during the walk.
        if (motion_at_frame(mp, 60)) s.target_facing = angle_to_point(p->x, p->z, p->target_x, p->target_z);
      }
      if (m == kStandLead && motion_at_frame(mp, 0) && !s.requested)
        s.requested = pick_weighted(flagged(a, side) ? kLineWeights2Flagged : kLineWeights2Plain4, kLineValues2, 10);
      if (m == 1448 && motion_at_frame(mp, 42)) s.requested = random_below(1000) & 1 ? 1448 : kStandLead;
    }
    step_walkout_motion(p);
  }
}

void setup_entry_lines_b(int a, int b) {
  start_entry_columns();
  const bool kind_five = g_sequence.sequence_kind == 5;
  SceneCastRange r[2];
  scene_cast_ranges(a, r);
  for (int k = 0; k < kCastEntries; ++k) {
    MatchPlayer* p = cast_player(k);
    MotionPlayer* mp = mp_of(p);
    if (!mp) continue;
    if (in_ranges(k, r)) {
      show(p);
      set_scene_model(p->id, 1, 1, 1, 0);
    }
    const int side = k / kSideFigures;
    const std::uint8_t mirror = static_cast<std::uint8_t>(random_below(2));
    place_start(b, k, p, 5, a);
    const float along = static_cast<float>((k % kSideFigures) * 192 + 512);
    if (side == 0 && kind_five && !end_on()) {
      const float q = static_cast<float>(k % kSideFigures);
      aim_at_target(p, -(q * 1280.0f + 512.0f), q * 512.0f);
      // The update turns players only in the end-on staging, so here each one has to face his own
      // target from the start. Place 2, for example, heads for x -3072 and z 1024.
      p->facing = p->move_angle = st(p).target_facing;
    } else {
      aim_at_target(p, side == 1 ? along : -along, kLineZB);
    }
    st(p).requested = 0;
    // Lets the opening walk play through to its end; return_to clears the hold on the way into
    // 1446.
    st(p).hold = 1;
    set_scene_motion(p, line_walk_motion(kind_five), random_below(20));
    mp->mirror = mirror;
  }
}

void update_entry_lines_b(int a, int) {
  for (int k = 0; k < kCastEntries; ++k) {
    MatchPlayer* p = cast_player(k);
    MotionPlayer* mp = mp_of(p);
    if (!mp || !mp->active) continue;
    separate_scene_players(p);
    SceneFigureState& s = st(p);
    const int side = k / kSideFigures;
    const MotionId m = mp->motion_id;
    // No turning while the target angle is within 1024 units, about 5.6 degrees, of 0x4000: the
    // column then keeps straight on.
    if (end_on() && p->z < 9753.0f && (s.target_facing < 15360 || s.target_facing > 17408)) turn_toward_heading(p);
    if (is_walk(m) && motion_at_frame(mp, 60)) s.target_facing = angle_to_point(p->x, p->z, p->target_x, p->target_z);
    if (m == kStandLead && motion_at_frame(mp, 0) && !s.requested) {
      const std::uint8_t* w = !flagged(a, side) ? kLineWeights2Plain5
                              : side == 0       ? kLineWeights2Flagged
                                                : kLineWeights2Flagged5Side1;
      s.requested = pick_weighted(w, kLineValues2, 10);
    }
    if (m == 1448 && motion_at_frame(mp, 42)) s.requested = random_below(1000) & 1 ? 1448 : kStandLead;
    step_walkout_motion(p);
  }
}

void setup_entry_lines_c(int a, int b) {
  start_entry_columns();
  // Here a picks whole sides, 1 for side 0 and 2 for side 1, and any other value takes both; the
  // cast ranges are not used.
  const int first = a == 2 ? kSideFigures : 0;
  const int end = a == 1 ? kSideFigures : kCastEntries;
  const bool kind_five = g_sequence.sequence_kind == 5;
  // Counts the players really set up, so an empty entry does not use up the two special starts:
  // the first stands in 1446 and the second is already at frame 60 of his walk.
  int n = 0;
  for (int k = first; k < end; ++k) {
    MatchPlayer* p = cast_player(k);
    MotionPlayer* mp = mp_of(p);
    if (!mp) continue;
    show(p);
    set_scene_model(p->id, 1, 1, 1, 0);
    // Any speed left over would make step_player_by_speed move him along his move angle as well.
    p->speed = 0;
    const std::uint8_t mirror = random_below(1000) & 1;
    place_start(b, k, p, 6, a);
    const int side = k / kSideFigures;
    const float q = static_cast<float>(k % kSideFigures);
    // Side 1 lines up closer together than side 0: place 2 aims at x 800 on side 1 and at -1536 on
    // side 0.
    aim_at_target(p, side == 1 ? q * 144.0f + 512.0f : -(q * 512.0f + 512.0f), kLineZ);
    st(p).requested = 0;
    st(p).hold = 0;
    const MotionId motion = n == 0 ? kStandLead : line_walk_motion(kind_five);
    set_scene_motion(p, motion, n == 1 ? 60 : random_below(20));
    mp->mirror = mirror;
    ++n;
  }
}

void update_entry_lines_c(int a, int) {
  for (int k = 0; k < kCastEntries; ++k) {
    MatchPlayer* p = cast_player(k);
    MotionPlayer* mp = mp_of(p);
    if (!mp || !mp->active) continue;
    separate_scene_players(p);
    SceneFigureState& s = st(p);
    const int side = k / kSideFigures;
    const MotionId m = mp->motion_id;
    if (end_on() && p->z < kTouchLineZ) turn_toward_heading(p);
    if (is_walk(m)) {
      s.hold = 1;
      if (motion_at_frame(mp, 60)) s.target_facing = angle_to_point(p->x, p->z, p->target_x, p->target_z);
    }
    if (m == kStandLead && motion_at_frame(mp, 0) && p->z < (end_on() ? 9753.0f : 7705.0f) && !s.requested) {
      // On a flagged side, of 18 values 0 means no variation, 1 to 5 give 1449, 6 to 9 give 1447,
      // 10 to 13 give 1451 and the rest 1452. On an unflagged side the top six give 1448, about
      // one draw in three.
      const int d = random_below(1000) % 18;
      if (flagged(a, side)) {
        s.requested = d == 0 ? 1446 : d <= 5 ? 1449 : d <= 9 ? 1447 : d <= 13 ? 1451 : 1452;
      } else {
        s.requested = d >= 12 ? 1448 : 1446;
      }
      // Cleared so that the next pass of 1446 can draw again.
      if (s.requested == kStandLead) s.requested = 0;
    }
    if (m == 1448 && motion_at_frame(mp, 42)) s.requested = random_below(1000) & 1 ? 1448 : kStandLead;
    step_walkout_motion(p);
  }
}

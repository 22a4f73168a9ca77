// The cut-scene director (see goal_shots.h).
//
// Spots: the 29 fixed camera places of the match camera. A spot is usable
// for a player when it does not film him from a place the stands or the
// goal would block (spot_usable), and choose_spot walks an ordering of the
// spots (by bearing, by the angle from the player's facing, or by
// distance) for the first usable one that is not the current spot. When
// the player is already being filmed, a spot must also look at him from a
// clearly different angle than the camera does now; the angle asked for
// eases by 2048 until something is found.
#include "presentation/goal_shots.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/core/match_flow.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/match_scores.h"
#include "match/core/stat_queries.h"
#include "match/core/pitch.h"
#include "match/core/sim_rate.h"
#include "match/motion/bone_query.h"
#include "match/motion/motion_player.h"
#include "match/scenes/celebration_records.h"
#include "presentation/camera_kinds.h"
#include "presentation/camera_local.h"
#include "presentation/match_camera.h"

using camera_detail::angle_radians;

// The one current shot, shared by the camera kinds below: the start functions fill it,
// director_frame moves it and shot_finished judges its end. Its spot outlives the shot, so that
// choose_spot can avoid picking it again.
ShotDirector g_shot_director;
GoalScenePlayers g_goal_scene_players;

void reset_shot_director() { g_shot_director = ShotDirector{}; }

namespace {

constexpr float kMinSpotDistance = 700.0f, kMaxSpotDistance = 15000.0f;
constexpr float kLongShotDistance = 18000.0f;
constexpr int kFastSpeed = 3328;
constexpr int kCurrentSubjectAngle = 8192;
constexpr int kAngleEase = 2048;
// The choreographed celebration routines.
constexpr int kFirstRoutineKind = 106, kLastRoutineKind = 109;
// The goal situation's level-2 step in which the celebration runs (after the
// whistle's half second, before the fade-out).
constexpr int kGoalSceneRunning = 2;
// The celebrations in which the scorer leaps, and the height (up) both his
// feet must be off the ground for the camera to close in.
constexpr int kLeapKinds[] = {16, 17, 18, 19, 28, 48, 70, 78};
constexpr float kLeapHeight = 128.0f;
constexpr int kLeftFootBone = 12, kRightFootBone = 13;
constexpr float kZoomInDistance = 2000.0f;

ShotDirector& dir() { return g_shot_director; }
// Falls back to 60 while no rate is set, so that durations and random ranges built from it don't
// collapse to zero.
int fps() { return g_sim_rate.sim_fps ? g_sim_rate.sim_fps : 60; }
int random(int n) { return match_random_below(n); }

bool valid_player(int id) { return id >= 1 && id <= 22; }
// An id out of range reads slot 0 instead of running off the array; callers that need a real
// player test valid_player first.
const MatchPlayer& fig(int id) { return g_match_players.slots[id >= 0 && id < kMatchPlayerSlots ? id : 0]; }

const std::int16_t* spot_at(int spot) { return fixed_camera_spot(spot); }

int sign(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }
// z (or x) on the spot's side of the pitch; 0 counts as either side.
bool on_side(float v, float spot_v) { return sign(v) == 0 || sign(v) == sign(spot_v); }

float horizontal(float dx, float dz) { return std::sqrt(dx * dx + dz * dz); }

void sort_by_key(int order[kFixedSpotCount], const int key[kFixedSpotCount]) {
  for (int i = 0; i < kFixedSpotCount; ++i) order[i] = i;
  // Stable insertion: equal keys keep the spots' order.
  for (int i = 1; i < kFixedSpotCount; ++i) {
    const int v = order[i];
    int j = i - 1;
    while (j >= 0 && key[order[j]] > key[v]) {
      order[j + 1] = order[j];
      --j;
    }
    order[j + 1] = v;
  }
}

float eye_distance_to(int player) {
  const plat::D3DXVECTOR4 e = get_camera_eye();
  const MatchPlayer& p = fig(player);
  return horizontal(p.x - e.x, p.z - e.z);
}

// The sum is a whole number, so this holds from 896 units on (896 * 896 = 802816). Height is
// ignored.
bool subject_away_from_camera() {
  const plat::D3DXVECTOR4 e = get_camera_eye();
  const MatchPlayer& p = fig(dir().subject);
  const long dx = static_cast<long>(p.x) - static_cast<long>(e.x);
  const long dz = static_cast<long>(p.z) - static_cast<long>(e.z);
  return dx * dx + dz * dz > 802815;
}

// Scales follow_subject_distance so that a shot opening from 2100 units or more begins at a view
// distance of 3000.
float distance_factor(int player) {
  const float d = eye_distance_to(player) / 2100.0f;
  return d > 1.0f ? d : 1.0f;
}

void settle_shot_zoom() {
  set_camera_response(0.6f);
  const float d = camera_view_distance();
  if (d > 2000.0f) {
    set_camera_offset_mode(1);
    // The vertical offset grows with the view distance: 5000 gives -0.16.
    set_camera_offset(0.0f, -d * 0.000032f, 0.0f);
  }
  match_camera_frame();
}

// Needs distance_factor set beforehand, as it divides by it. With the factor 2 taken at 4200 units
// the distance is 4200 / 2 + 900 = 3000; when the subject has come to 2100 units it is 1950.
void follow_subject_distance() {
  ShotDirector& d = dir();
  float v = static_cast<float>(static_cast<int>(eye_distance_to(d.subject) / d.distance_factor + 900.0f));
  if (v > 3000.0f) v = 3000.0f;
  set_camera_view_distance(v);
}

// Lands exactly on the target and ends the ramp, even when the last step would pass it. The sign
// of the rate decides which side counts as reached.
void zoom_ramp_step() {
  ShotDirector& d = dir();
  const float v = camera_view_distance() + static_cast<float>(d.zoom_rate);
  const bool reached = d.zoom_rate >= 0 ? v >= d.zoom_target : v <= d.zoom_target;
  if (reached) d.zoom_mode = 0;
  set_camera_view_distance(reached ? d.zoom_target : v);
}

void fly_shot_step() {
  ShotDirector& d = dir();
  plat::D3DXVECTOR4 e = get_camera_eye(), t = get_camera_target();
  float p = get_projection_distance();
  if (d.counter < d.duration) {
    // Each frame covers 1/r of the gap still left, which makes the speed even: over 4 frames from
    // 0 to 100 the values are 25, 50, 75 and 100. With r = 1 the end point is met exactly.
    const float r = static_cast<float>(d.duration - d.counter);
    e.x = ((r - 1.0f) * e.x + d.eye[0]) / r;
    e.y = ((r - 1.0f) * e.y + d.eye[1]) / r;
    e.z = ((r - 1.0f) * e.z + d.eye[2]) / r;
    t.x = ((r - 1.0f) * t.x + d.target[0]) / r;
    t.y = ((r - 1.0f) * t.y + d.target[1]) / r;
    t.z = ((r - 1.0f) * t.z + d.target[2]) / r;
    p = ((r - 1.0f) * p + d.distance) / r;
    d.counter += 1;
  } else {
    // Holds the end view once the frames are used up. A fly of zero frames comes straight here,
    // which also keeps r from being zero.
    e.x = d.eye[0], e.y = d.eye[1], e.z = d.eye[2];
    t.x = d.target[0], t.y = d.target[1], t.z = d.target[2];
    p = d.distance;
  }
  set_camera_eye(e.x, e.y, e.z);
  set_camera_target(t.x, t.y, t.z);
  set_projection_distance(p);
}

// From 3000 units on the flags are 1. Nearer than that a wide spot keeps the flags it has, while
// the others get depth band 6 below 1500 and 7 from there up.
void depth_by_distance() {
  const float v = camera_view_distance();
  if (v >= 3000.0f) {
    set_camera_flags(1);
    return;
  }
  if (spot_is_wide(dir().spot)) return;
  set_depth_band_mode(v < 1500.0f ? 6 : 7);
  set_camera_flags(3);
}

// A spot shot following a running subject slides its eye along the touch
// line (or goal line) so the subject stays in front of it.
void slide_spot_eye() {
  ShotDirector& d = dir();
  const MatchPlayer& p = fig(d.subject);
  float ex = d.eye[0], ez = d.eye[2];
  const float dist = horizontal(static_cast<float>(static_cast<int>(ex - p.x)), static_cast<float>(static_cast<int>(ez - p.z)));
  const bool outside_touch = std::fabs(d.eye[2]) > kTouchLineZ;
  if (p.speed > kFastSpeed) {
    // A fast subject moves the eye only when he runs roughly towards it: less than 0x2000 (45
    // degrees) off the line to the eye, but not straight at it, and within 8192 units.
    const int a = angle_distance(p.move_angle, angle_to_point(p.x, p.z, ex, ez));
    if (outside_touch && a > 0x300 && a < 0x2000 && dist < 8192.0f)
      ex += ((p.move_angle + 0x4000) & 0xffff) < 0x8000 ? 5.0f : -5.0f;
  } else if (dist < 4096.0f) {
    if (outside_touch) {
      if (d.eye[0] <= p.x) {
        if (p.x + 768.0f > ex) ex += 5.0f;
      } else if (p.x - 768.0f < ex) {
        ex -= 5.0f;
      }
    }
    if (std::fabs(d.eye[0]) > kGoalLineX && std::fabs(p.z) > 2344.0f) {
      if (d.eye[2] <= p.z) {
        if (p.z + 768.0f > ez) ez += 5.0f;
      } else if (p.z - 768.0f < ez) {
        ez -= 5.0f;
      }
    }
  }
  d.eye[0] = ex, d.eye[2] = ez;
  // The slide is kept in two places: d.eye is where the next frame's slide starts, and the path
  // key is what the camera gets.
  set_path_eye_key(0, ex, d.eye[1], ez);
}

// The near treatment of a close spot: the distance follows the subject.
void near_treatment() {
  // Runs right after start_spot_shot. The first camera frame settles the eye, from which the
  // following distance is worked out; the shot is then started again with that distance, so the
  // old one is not seen.
  ShotDirector& d = dir();
  match_camera_frame();
  d.zoom_mode = 2;
  d.distance_factor = distance_factor(d.subject);
  follow_subject_distance();
  const float v = camera_view_distance();
  if (d.type == 1) start_spot_shot(d.subject, d.spot, v, d.duration);
  // The restart clamps the distance to at least 700 and sets up the camera afresh, so the value
  // read before it is put back.
  set_camera_view_distance(v);
  start_camera_anim(2);
  set_camera_anim_projection(1);
  d.zoom_mode = 2;
  // Measured again because the restart has set the camera up anew and the eye may no longer be
  // where the first measurement found it.
  d.distance_factor = distance_factor(d.subject);
}

// Anything within 4095 units is near, whatever the angle. With limits of 8191 for both, a spot
// 5000 units away is near at 0x1000 off the player's facing and far at 0x3000.
bool far_spot(int player, int spot, float distance_above, int angle_above) {
  return spot_distance(player, spot) > 4095.0f &&
         (spot_distance(player, spot) > distance_above || spot_angle_from_facing(player, spot) > angle_above);
}

void order_by_rule(int player, int rule, int order[kFixedSpotCount]) {
  static constexpr int kFacing[3] = {0x8000, 0x4000, 0};
  if (rule < 3) spots_by_facing(player, kFacing[rule], order);
  else spots_by_distance(player, order);
}

// Works in three stages: the player's speed, facing and distance to the lines choose an ordering
// of the spots, choose_spot takes one from it, and the kind of spot then decides the distance,
// zoom and duration.
void start_scorer_shot(int a) {
  const MatchPlayer& p = fig(a);
  const float gx = std::fabs(kGoalLineX - std::fabs(p.x));
  const float tz = std::fabs(kTouchLineZ - std::fabs(p.z));
  // The angle between the player's facing and the straight way to the nearer goal line; below 8192
  // he faces within 45 degrees of it. The next line does the same for the touch line.
  const int ag = angle_distance(p.facing, angle_to_point(p.x, p.z, p.x >= 0.0f ? kGoalLineX : -kGoalLineX, p.z));
  const int at = angle_distance(p.facing, angle_to_point(p.x, p.z, p.x, p.z >= 0.0f ? kTouchLineZ : -kTouchLineZ));
  const bool fast = p.speed >= kFastSpeed;
  const bool same = (p.team & 1) == (p.side & 1);
  int order[kFixedSpotCount];
  if (fast && ag < 8192 && gx < 8192.0f) {
    spots_by_facing(a, (!same && random(2) == 1) ? 0x8000 : 0x4000, order);
  } else if (fast && at < 8192 && tz < 8192.0f) {
    spots_by_facing(a, (!same && random(2) == 1) ? 0x4000 : 0, order);
  } else if (gx < 2048.0f && gx < tz) {
    if (same || random(2) == 0) order_by_rule(a, random(4), order);
    else spots_by_bearing(a, angle_to_point(p.x >= 0.0f ? 21657.0f : -21657.0f, 0.0f, p.x, p.z), order);
  } else if (tz > 2047.0f) {
    const int r = random(8);
    spots_by_facing(a, r == 0 ? 0x8000 : (r == 1 ? 0x4000 : 0), order);
  } else if (same || random(2) == 0) {
    order_by_rule(a, random(4), order);
  } else {
    spots_by_bearing(a, (angle_to_point(p.x, p.z, p.x, p.z >= 0.0f ? kTouchLineZ : -kTouchLineZ) + 0x8000) & 0xffff, order);
  }
  ShotDirector& d = dir();
  int spot = choose_spot(a, order, 0);
  // When no spot passes, the shot stays at the current one instead of failing.
  if (spot == kNoSpot) spot = d.spot;
  float distance = 0.0f;
  float ramp_to = -1.0f;
  int ramp_frames = 0;
  // A near spot leaves distance at 0, which start_spot_shot raises to 700 before near_treatment
  // works out its own.
  const bool near = !(spot_is_wide(spot) || far_spot(a, spot, 8191.0f, 8191));
  if (!near) {
    const float current = camera_view_distance();
    if (!(current < 4000.0f && spot_is_wide(spot) && random(3) == 0)) {
      static constexpr float kDistances[6] = {700.0f, 800.0f, 1000.0f, 1000.0f, 2000.0f, 4000.0f};
      // Draws until the distance differs from the present one, so that the cut changes the
      // framing. The table holds several values, so the loop can end.
      do distance = kDistances[random(6)];
      while (distance == current);
      // One in twenty of the shots at 1000 or 2000 also ramps: 2000 goes to 1000, and 1000 to 800.
      // Shorter distances have no room for it.
      if (distance <= 2000.0f && random(20) == 0 && distance > 800.0f) {
        ramp_to = distance > 1000.0f ? 1000.0f : 800.0f;
        ramp_frames = random(fps() / 3) + 10;
      }
    } else {
      float far = spot_distance(a, spot);
      if (far > kMaxSpotDistance) far = kMaxSpotDistance;
      // Takes 40 to 79 percent of the way from 700 to the spot's distance: at 10700 units and 50
      // percent it is 5700, which then ramps over five seconds to 4560 or 6840.
      distance = static_cast<float>(static_cast<int>(700.0f + (far - 700.0f) * static_cast<float>(40 + random(40)) / 100.0f));
      ramp_to = static_cast<float>(static_cast<int>(distance * (random(2) == 1 ? 0.8f : 1.2f)));
      ramp_frames = 5 * fps();
    }
  }
  // Close shots, near spots among them, last from 3 to just under 8 seconds, the others from 2 to
  // just under 5.
  const int duration = distance <= 2000.0f ? random(5 * fps()) + 3 * fps() : random(3 * fps()) + 2 * fps();
  // Comes before the treatment or ramp, as both work from the view distance and spot that this
  // call sets.
  start_spot_shot(a, spot, distance, duration);
  if (near) near_treatment();
  else if (ramp_to >= 0.0f) start_zoom_ramp(ramp_to, ramp_frames);
}

void start_player_shot(int a) {
  const MatchPlayer& target = fig(a);
  const MatchPlayer& scorer = fig(g_goal_scene_players.scorer);
  int order[kFixedSpotCount];
  int bearing = -1;
  if (random(2) == 1) {
    // Places the scorer ahead by speed / 256 for each frame of a second: a speed of 3328 at 60
    // frames gives 780 units.
    const float ahead = static_cast<float>(scorer.speed) / 256.0f * static_cast<float>(fps());
    const float ax = scorer.x + ahead * std::sin(angle_radians(scorer.move_angle));
    const float az = scorer.z + ahead * std::cos(angle_radians(scorer.move_angle));
    bearing = angle_to_point(ax, az, target.x, target.z);
    spots_by_bearing(a, bearing, order);
  } else {
    spots_by_facing(a, random(0x3000), order);
  }
  int spot = choose_spot(a, order, 0);
  if (spot == kNoSpot) spot = dir().spot;
  float distance;
  const std::int16_t* s = spot_at(spot);
  // A bearing of -1 marks the ordering by facing. If the chosen spot lies within 22.5 degrees of
  // the line from the scorer's predicted place, the distance follows the gap between the two
  // players: 1000 units apart gives 1400.
  if (bearing >= 0 && s && angle_distance(angle_to_point(s[0], s[2], target.x, target.z), bearing) <= 4096) {
    distance = 0.7f * horizontal(scorer.x - target.x, scorer.z - target.z) + 700.0f;
  } else {
    static constexpr float kDistances[4] = {700.0f, 800.0f, 1000.0f, 2000.0f};
    distance = kDistances[random(4)];
  }
  start_spot_shot(a, spot, distance, random(2 * fps()) + 2 * fps());
}

bool goal_shot_over() {
  const SceneFlags& f = g_scene_flags;
  const std::uint32_t tail = static_cast<std::uint32_t>(2 * fps());
  // No new shot begins in the scene's last two seconds: with a limit of 600 at 60 frames, the shot
  // running at frame 480 stays. A limit of two seconds or less has no such hold, and testing it
  // first keeps the unsigned subtraction from wrapping.
  return shot_finished() && (f.scene_time_limit <= tail || f.scene_frames < f.scene_time_limit - tail);
}

}  // namespace

// The shorter way round the circle, 0 to 0x8000, whichever angle comes first: 0xF000 and 0x1000
// are 0x2000 apart.
int angle_distance(int a, int b) {
  const int d = (b - a) & 0xffff;
  return d <= 0x8000 ? d : 0x10000 - d;
}

bool spot_is_wide(int spot) {
  switch (spot) {
    case 0: case 1: case 2: case 3: case 4: case 10: case 14: case 18: case 26: case 27: return true;
    default: return false;
  }
}

float spot_distance(int player, int spot) {
  const std::int16_t* s = spot_at(spot);
  if (!s) return 0.0f;
  const MatchPlayer& p = fig(player);
  return horizontal(s[0] - p.x, s[2] - p.z);
}

int spot_angle_from_facing(int player, int spot) {
  const std::int16_t* s = spot_at(spot);
  if (!s) return 0;
  const MatchPlayer& p = fig(player);
  return angle_distance(p.facing, angle_to_point(p.x, p.z, s[0], s[2]));
}

void spots_by_bearing(int player, int angle, int order[kFixedSpotCount]) {
  int key[kFixedSpotCount];
  const MatchPlayer& p = fig(player);
  for (int i = 0; i < kFixedSpotCount; ++i) {
    const std::int16_t* s = spot_at(i);
    key[i] = static_cast<int>(angle_to_point(p.x, p.z, s[0], s[2])) - angle;
  }
  sort_by_key(order, key);
}

void spots_by_facing(int player, int angle, int order[kFixedSpotCount]) {
  int key[kFixedSpotCount];
  for (int i = 0; i < kFixedSpotCount; ++i) key[i] = spot_angle_from_facing(player, i) - angle;
  sort_by_key(order, key);
}

void spots_by_distance(int player, int order[kFixedSpotCount]) {
  int key[kFixedSpotCount];
  for (int i = 0; i < kFixedSpotCount; ++i) key[i] = static_cast<int>(spot_distance(player, i));
  sort_by_key(order, key);
}

bool spot_usable(int player, int spot) {
  const std::int16_t* s = spot_at(spot);
  // An unknown spot counts as usable, so shot_finished doesn't cut a shot off on its account.
  if (!s) return true;
  const MatchPlayer& p = fig(player);
  const float x = p.x, z = p.z, ax = std::fabs(x), az = std::fabs(z);
  // Stricter than on_side: a player exactly on the middle line is on neither side here.
  const bool z_side = on_side(z, s[2]) && sign(z) != 0;
  switch (spot) {
    case 2: case 18: return !(az > 6681.0f && z_side) && ax <= 13977.0f;
    case 3: case 4: return !(az > 6681.0f && z_side) && ax <= 11417.0f;
    case 10: case 14: return ax <= 12057.0f || !on_side(x, s[0]);
    case 11: case 12: case 13: case 15: case 16: case 17: return on_side(z, s[2]) && ax <= 13977.0f;
    case 0: case 1: case 22: case 23: case 24: case 25: return false;
    case 26: case 27: return !(ax > 11545.0f && az < kBoxHalfWidth);
    // The remaining spots fail only for a player more than 8217 units from the middle line on the
    // spot's own side.
    default: return az <= 8217.0f || !(on_side(z, s[2]) && sign(z) != 0);
  }
}

// Kind 1 accepts only wide spots, kind 2 only the others, and 0 either. A player who is not the
// current subject gets a single pass without the angle test. The order must hold all the spots,
// and its first match wins.
int choose_spot(int player, const int order[kFixedSpotCount], int kind) {
  const ShotDirector& d = dir();
  const bool angle_test = player == d.subject;
  int a = 0;
  int m = kCurrentSubjectAngle;
  if (angle_test) {
    const MatchPlayer& p = fig(player);
    const plat::D3DXVECTOR4 e = get_camera_eye();
    a = angle_distance(p.facing, angle_to_point(p.x, p.z, e.x, e.z));
  }
  for (;;) {
    for (int i = 0; i < kFixedSpotCount; ++i) {
      const int spot = order[i];
      if (spot == d.spot || !spot_usable(player, spot)) continue;
      // Both angles are taken from the player's facing without regard to left or right. A spot
      // 6144 away from the camera's angle fails the passes at 8192 and 6144 and is taken at 4096;
      // at 0 only an equal angle still fails.
      if (angle_test && std::abs(spot_angle_from_facing(player, spot) - a) <= m) continue;
      if (kind == 1 && !spot_is_wide(spot)) continue;
      if (kind == 2 && spot_is_wide(spot)) continue;
      return spot;
    }
    if (!angle_test) return kNoSpot;
    m -= kAngleEase;
    if (m < 0) return kNoSpot;
  }
}

// ---------------------------------------------------------------- control

bool goal_fly_done() { return g_scene_camera.kind == 19 && g_scene_camera.step == 2; }

void start_goal_celebration_camera() { set_camera_kind(20); }

// ------------------------------------------------------------------ starts

void start_fly_shot(const float eye[3], const float target[3], float distance, int frames) {
  // The present view is read before the reset and put back after it, so the fly starts from where
  // the camera stands instead of from the reset state.
  const plat::D3DXVECTOR4 e = get_camera_eye(), t = get_camera_target();
  const float p = get_projection_distance();
  reset_match_camera();
  set_camera_eye(e.x, e.y, e.z);
  set_camera_target(t.x, t.y, t.z);
  set_projection_distance(p);
  ShotDirector& d = dir();
  for (int i = 0; i < 3; ++i) d.eye[i] = eye[i], d.target[i] = target[i];
  d.distance = distance;
  d.type = 0;
  d.counter = 0;
  d.duration = static_cast<std::uint16_t>(frames);
}

void start_spot_shot(int player, int spot, float distance, int frames) {
  if (distance < kMinSpotDistance) distance = kMinSpotDistance;
  if (distance > kMaxSpotDistance) distance = kMaxSpotDistance;
  ShotDirector& d = dir();
  d.type = 1;
  d.subject = static_cast<std::uint8_t>(player);
  d.spot = static_cast<std::uint8_t>(spot);
  d.duration = static_cast<std::uint16_t>(frames);
  d.counter = 0;
  if (const std::int16_t* s = spot_at(spot)) d.eye[0] = s[0], d.eye[1] = s[1], d.eye[2] = s[2];
  d.distance = distance;
  reset_match_camera();
  set_camera_mode(player);
  start_fixed_camera(spot);
  set_camera_view_distance(distance);
  set_camera_flags(1);
  // Runs a camera frame at once, so the view is already in place when the caller reads the eye or
  // the view distance.
  settle_shot_zoom();
}

void start_long_shot(int player) {
  const MatchPlayer& p = fig(player);
  ShotDirector& d = dir();
  // Spots 3 and 4 split the z < 0 half by the sign of x; a player at z = 0 or above gets 18.
  const int spot = p.z < 0.0f ? (p.x < 0.0f ? 3 : 4) : 18;
  d.spot = static_cast<std::uint8_t>(spot);
  d.type = 4;
  d.subject = static_cast<std::uint8_t>(player);
  d.distance = kLongShotDistance;
  // A tenth of a second, 6 frames at 60. Type 4 has no case of its own and takes the default
  // branches of director_frame and shot_finished.
  d.duration = static_cast<std::uint16_t>(fps() / 10);
  d.counter = 0;
  if (const std::int16_t* s = spot_at(spot)) d.eye[0] = s[0], d.eye[1] = s[1], d.eye[2] = s[2];
  reset_match_camera();
  set_camera_mode(player);
  start_fixed_camera(spot);
  set_camera_view_distance(kLongShotDistance);
  set_camera_flags(1);
  match_camera_frame();
}

// Sets no duration or counter: shot_finished reads the end of a type 3 shot from the path itself.
void start_path_shot(int player, int path) {
  ShotDirector& d = dir();
  d.type = 3;
  d.subject = static_cast<std::uint8_t>(player);
  d.path = static_cast<std::uint8_t>(path);
  reset_match_camera();
  set_camera_mode(player);
  start_bank_shot(10, path);
  set_path_mirror(camera_detail::motion_mirrored(fig(player)) ? 2 : 0);
}

void start_zoom_ramp(float target, int frames) {
  if (target > kMaxSpotDistance) target = kMaxSpotDistance;
  ShotDirector& d = dir();
  d.zoom_mode = 1;
  d.zoom_target = target;
  // Whole units per frame, with the fraction dropped, so a ramp can run over its frames: 1000 to
  // 800 in 30 frames moves by 6 and takes 34.
  d.zoom_rate = static_cast<std::int32_t>((target - camera_view_distance()) / static_cast<float>(frames > 0 ? frames : 1));
  // A rate of zero would never reach the target, so the slowest ramp moves by 1 in the right
  // direction.
  if (d.zoom_rate == 0) d.zoom_rate = target >= camera_view_distance() ? 1 : -1;
}

// ------------------------------------------------------------------ frames

void director_frame() {
  ShotDirector& d = dir();
  // The distance is updated before the shot's own step, so that the camera frame run by that step
  // already uses it.
  if (d.zoom_mode == 1) zoom_ramp_step();
  else if (d.zoom_mode == 2) follow_subject_distance();
  switch (d.type) {
    case 0: fly_shot_step(); return;
    case 1:
      if (d.zoom_mode == 2) slide_spot_eye();
      else depth_by_distance();
      settle_shot_zoom();
      return;
    case 2: settle_shot_zoom(); return;
    default: match_camera_frame(); return;
  }
}

// Call it once per frame: for spot shots and the default types it also advances the counter, so a
// second call would shorten the shot. A fly is counted by fly_shot_step. Spot shots also end early
// when the subject leaves the area his spot can film or comes within 896 units of the camera.
bool shot_finished() {
  ShotDirector& d = dir();
  switch (d.type) {
    case 0: return d.counter >= d.duration;
    case 1:
      d.counter += 1;
      return d.counter >= d.duration || !spot_usable(d.subject, d.spot) || !subject_away_from_camera();
    case 2: return path_duration() <= path_elapsed() || !subject_away_from_camera();
    case 3: return path_duration() <= path_elapsed();
    default:
      d.counter += 1;
      return d.counter >= d.duration;
  }
}

// ------------------------------------------------------------- goal shots

// A player of the goal scene: one of the 22 with his model on the pitch.
bool scene_player(int id) {
  if (!valid_player(id)) return false;
  const MotionPlayer* m = motion_player_of(fig(id));
  return m && m->active;
}

// The last player of the side who has scored in this match while his team
// is level or ahead of the scoring team; 0 when there is none.
int side_scorer_still_level(int side, int scoring_team) {
  int found = 0;
  for (int id = first_id_of_side(side); id <= last_id_of_side(side); ++id) {
    const MatchPlayer& p = fig(id);
    const int team = p.team & 1;
    if (player_stat_count(kGoalSum, team, p.squad_slot, 0, kWholeMatch) != 0 &&
        team_score(team, 0) >= team_score(scoring_team, 0))
      found = id;
  }
  return found;
}

// Clears shot_player and zoomed_in too, so the next choose_goal_shot opens on the scorer. Either
// pick becomes 0 when that player is not active on the pitch.
void pick_goal_players() {
  GoalScenePlayers& g = g_goal_scene_players;
  g = GoalScenePlayers{};
  const int focus = g_match_flow.restart_taker;
  g.scorer = static_cast<std::uint8_t>(scene_player(focus) ? focus : 0);
  const int scorer_side = g.scorer < 12 ? 0 : 1;
  const int conceding = 1 - scorer_side;
  int second = 0;
  if (g_match_flow.goal_credit_own) {
    // The scorer's own keeper.
    second = first_id_of_side(scorer_side);
  } else {
    switch (random(4)) {
      case 0: second = first_id_of_side(conceding); break;
      case 1: second = fig(g.scorer).near_ids[conceding][0]; break;
      case 2:
        for (int id = first_id_of_side(conceding); id <= last_id_of_side(conceding); ++id) {
          const MatchPlayer& p = fig(id);
          // The loop doesn't stop at a match, so the last player found inside the lines is taken.
          if (std::fabs(p.x) < kGoalLineX && std::fabs(p.z) < kTouchLineZ) second = id;
        }
        break;
      default: second = side_scorer_still_level(conceding, fig(g.scorer).team & 1); break;
    }
  }
  g.second = static_cast<std::uint8_t>(scene_player(second) ? second : 0);
}

// The step of the goal's scene; 0 outside the goal situation.
int goal_scene_state() { return get_game_state(1) == kSituationGoal ? get_game_state(2) : 0; }

bool feet_off_ground(int id) {
  const MatchPlayer& p = fig(id);
  // Heights are negative upward.
  return -figure_bone_position(p, kLeftFootBone).y > kLeapHeight &&
         -figure_bone_position(p, kRightFootBone).y > kLeapHeight;
}

// Acts at most once per shot: zoomed_in is set even when the distance is already 2000 or more, and
// choose_goal_shot clears it. It leaves a running ramp or following distance alone.
void goal_zoom_check() {
  GoalScenePlayers& g = g_goal_scene_players;
  if (g_match_flow.goal_credit_own || g.zoomed_in || dir().zoom_mode != 0) return;
  if (goal_scene_state() != kGoalSceneRunning || !valid_player(g.shot_player)) return;
  const int kind = g_event_scene.scene_kind;
  if (std::find(std::begin(kLeapKinds), std::end(kLeapKinds), kind) == std::end(kLeapKinds)) return;
  if (!feet_off_ground(g.shot_player)) return;
  // Each frame in the air has one chance in half a second's frames, 1 in 30 at 60, so the moment
  // varies and a short leap may pass without it.
  if (random(fps() / 2) != 0) return;
  if (camera_view_distance() < kZoomInDistance) start_zoom_ramp(kZoomInDistance, fps() / 3);
  g.zoomed_in = 1;
}

// The first shot shows the scorer. The second player is considered once, at the next choice, and
// dropped whether he is used or not; later shots return to the scorer.
void choose_goal_shot() {
  GoalScenePlayers& g = g_goal_scene_players;
  int player = g.scorer;
  if (g.shot_player && g.second) {
    // The second player once he reacts (sub-states 115..123), else the scorer.
    const int sub = fig(g.second).sub_state;
    if (sub >= 115 && sub <= 123) player = g.second;
    g.second = 0;
  }
  // Without a valid scorer no shot is started, and the caller goes on running the one it has.
  if (!valid_player(player)) return;
  if (player == g.scorer) start_scorer_shot(player);
  else start_player_shot(player);
  g.shot_player = static_cast<std::uint8_t>(player);
  g.zoomed_in = 0;
}

// The choreographed routines (celebration kinds 106..109) have three bank
// shots each in the goal scene's camera file: 2-4, 5-7, 8-10 and 11-13.
int celebration_path_shot_number() {
  const int kind = g_event_scene.scene_kind;
  if (kind < kFirstRoutineKind || kind > kLastRoutineKind) return 0;
  return 2 + 3 * (kind - kFirstRoutineKind) + random(3);
}

void start_celebration_path_shot() {
  start_path_shot(g_goal_scene_players.scorer, celebration_path_shot_number());
}

void start_goal_fly_shot() {
  clear_camera_flags(kCamFixedSpot);
  const plat::D3DXVECTOR4 e = get_camera_eye(), t = get_camera_target();
  // Moves the eye 1024 units towards the halfway line and takes a third off its height and its z:
  // x 9000 becomes 7976 and z 6000 becomes 4000.
  const float eye[3] = {e.x > 0.0f ? e.x - 1024.0f : e.x + 1024.0f, e.y * 2.0f / 3.0f, e.z * 2.0f / 3.0f};
  const float target[3] = {g_ball.m.x > 0.0f ? 12953.0f : -12953.0f, t.y, g_ball.m.z / 2.0f};
  // Lasts from one and a half to just under two and a half seconds.
  start_fly_shot(eye, target, get_projection_distance() * 1.2f, random(fps()) + 3 * fps() / 2);
}

void director_focus_shot() {
  const int focus = g_match_flow.restart_taker;
  const int player = valid_player(focus) ? focus : 0;
  int order[kFixedSpotCount];
  order_by_rule(player, random(4), order);
  int spot = choose_spot(player, order, 0);
  // No usable spot: the wide spot over the halfway line.
  if (spot == kNoSpot) spot = 10;
  const bool wide = spot_is_wide(spot) || far_spot(player, spot, 8191.0f, 8191);
  // The duration of 0 is never tested, because situation_director_camera doesn't call
  // shot_finished; the shot holds until the game state moves on. A near spot's distance of 0 is
  // raised to 700.
  start_spot_shot(player, spot, wide ? 700.0f + static_cast<float>(random(1300)) : 0.0f, 0);
  if (!wide) near_treatment();
}

// ------------------------------------------------------------------ kinds

void goal_fly_camera() {
  SceneCameraState& s = g_scene_camera;
  if (s.step == 0) {
    reset_shot_director();
    start_goal_fly_shot();
    s.step = 1;
  }
  // Once done, step 2 returns here and leaves the camera still, unless the goal situation has
  // already switched to the celebration kind.
  if (s.step != 1) return;
  director_frame();
  if (shot_finished()) s.step = 2;
  // In the goal's scene the celebration shots follow the fly at once.
  if (goal_fly_done() && get_game_state(1) == kSituationGoal) start_goal_celebration_camera();
}

void goal_celebration_camera() {
  SceneCameraState& s = g_scene_camera;
  if (s.step == 0) {
    pick_goal_players();
    s.step = 1;
  }
  // Steps 3 and 4 are tested before 1 and 2, so a step that starts a shot runs its first frame in
  // the same call. Step 3 is not set in this function; it has to be set from outside.
  if (s.step == 3) {
    // A routine that starts while the fly still runs enters this kind at
    // the path shot, before any players were picked.
    if (!g_goal_scene_players.scorer) pick_goal_players();
    start_celebration_path_shot();
    s.step = 4;
  }
  if (s.step == 4) {
    director_frame();
    // Back to step 1: the next call chooses an ordinary goal shot.
    if (shot_finished()) s.step = 1;
    return;
  }
  if (s.step == 1) {
    choose_goal_shot();
    s.step = 2;
  }
  if (s.step != 2) return;
  // Checked before the director's frame, so a ramp begun here already moves in this frame.
  goal_zoom_check();
  director_frame();
  if (goal_shot_over()) s.step = 1;
}

void situation_director_camera() {
  SceneCameraState& s = g_scene_camera;
  if (s.step == 0) {
    reset_shot_director();
    director_focus_shot();
    s.step = 1;
  }
  // Step 3 makes this switch happen once; without it a new random path would start on each frame
  // in state 6.
  if (s.step == 1 && get_game_state(2) == 6) {
    s.step = 3;
    reset_match_camera();
    set_camera_mode(0);
    start_bank_shot(10, 1 + random(5));
    set_path_mirror(0);
    // Set by hand because start_path_shot is bypassed: this path follows no player and is not
    // mirrored. Type 3 makes director_frame run the plain camera frame instead of the spot
    // treatment.
    dir().type = 3;
  }
  director_frame();
}

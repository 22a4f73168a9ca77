// The match camera record, its subjects and flags, the response settings,
// view distance, fixed spots, shake and offset, and the camera paths with
// their key splines. The per-frame update is in camera_update.cpp, framing
// and the depth of field in camera_framing.cpp.
#include "presentation/match_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/characters/character_model.h"
#include "graphics/data/skeleton_post.h"
#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/core/match_frame.h"
#include "match/core/match_player.h"
#include "match/motion/motion_player.h"
#include "match/motion/motion_table.h"
#include "match/motion/head_look.h"
#include "presentation/camera_local.h"
#include "presentation/camera_kinds.h"
#include "presentation/scenes/scene_camera_bank.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"

using namespace camera_detail;

// Keeps the whole state of the match camera in one global record and turns a chosen shot into an
// eye point, a target, a projection distance and a roll. A shot is started from raw key data, an
// animation, a bank entry or a fixed spot; each way fills the record's path and resets the values
// that belong to the previous shot. step_camera_path then advances the path clock and evaluates
// the path into the record. apply_camera_shake relies on the flag that step leaves behind, so it
// has to run after it. The subject, lock and response setters write to the same record, and the
// splines at the end are pure helpers without state.
MatchCamera g_match_camera;

namespace camera_detail {
float base_rate() { return g_motion_table.base_rate; }
// Copies the depth of field bit into the band switch. The two are separate states, so a function
// that changes the low camera flags calls this afterwards; without it the band would keep its
// former setting.
void sync_depth_band_switch() { set_band_enable((g_match_camera.camera_flags & kCamDepthOfField) ? 1u : 0u); }
}  // namespace camera_detail

namespace {

MatchCamera& cam() { return g_match_camera; }

constexpr float kHeadingScale = 10430.378f;  // 65536 / 2 pi
constexpr std::uint16_t kDefaultHeading = 0xC000;
constexpr float kDefaultShakeSpeed = 0.31f;
constexpr float kPlayerUpperScale = 1.148f;
constexpr float kPlayerLowerScale = 1.452f;
constexpr float kNoModelHeadHeight = -438.48f;
constexpr float kMaxProjectionTarget = 40000.0f;
constexpr float kMinViewDistance = 200.0f;
constexpr float kMaxViewDistance = 30000.0f;
constexpr float kNearClip = 50.0f;
constexpr float kFarClip = 16000.0f;

// The fixed camera spots (x, y, z).
constexpr std::int16_t kFixedSpots[kFixedCameraSpots][3] = {
    {0, -3584, 16640},       {0, -5888, 16640},      {0, -3584, 16640},     {-10240, -3584, 16640},
    {10240, -3584, 16640},   {-9344, -360, 9984},    {0, -358, 10240},      {9344, -360, 9984},
    {-4480, -360, 9856},     {4480, -360, 9856},     {-19968, -4864, 0},    {-14976, -360, -5120},
    {-14976, -358, 2176},    {-14976, -360, 5120},   {19968, -4864, 0},     {14976, -360, -5120},
    {14976, -358, 2176},     {14976, -360, 5120},    {0, -3584, -16640},    {-9344, -360, -9984},
    {0, -358, -10240},       {9344, -360, -9984},    {-9984, -160, 9216},   {9984, -160, 9216},
    {-9984, -160, -9216},    {9984, -160, -9216},    {-14976, -896, 0},     {14976, -896, 0},
    {-1792, -360, 9984},
};

// Picks the limits that go with a fixed spot's place around the pitch. Spots outside the listed
// ranges, for example 8 to 10, 14 and 19 upward, get no limits.
std::uint16_t spot_limit_flags(int n) {
  if ((n >= 0 && n <= 4) || n == 18) return kLimitCorners;
  if (n >= 5 && n <= 7) return kLimitNearTouchLine;
  if (n >= 11 && n <= 13) return kLimitNearGoalLine;
  if (n >= 15 && n <= 17) return kLimitFarGoalLine;
  return 0;
}

bool is_player_subject(int s) { return s >= 0 && s <= 22; }

// Returns the player's model only when it can really be measured: state 2, visible and with an
// instance. Callers take null as the sign to fall back to the plain player position.
CharacterModel* active_model(int s) {
  if (!is_player_subject(s)) return nullptr;
  const MatchPlayer& p = g_match_players.slots[s];
  CharacterModel* m = charmodel_of(p.motion_slot);
  if (!m || m->state != 2 || !m->visible || !m->instance) return nullptr;
  return m;
}

// The facing of a heading subject as a 16-bit angle.
std::uint16_t subject_facing(int s) {
  if (is_player_subject(s)) return g_match_players.slots[s].facing;
  if (s == kSubjectBall) return g_ball.m.direction;
  // The fixed point has no facing of its own, so it hands back the stored heading. Locking the
  // heading while already on the fixed point therefore leaves it unchanged.
  if (s == kSubjectFixedPoint) return cam().heading;
  return 0;
}

CamVec bone_point(MatchPlayer* p, int bone) {
  const BoneWorldPosition b = drawn_bone_world_position(p, bone);
  return vec(b.x, b.y, b.z);
}

// Clears what must not carry over a cut. The zero frame_counter makes subject_record refresh a
// player's pose before reading bones, and the zero shake_step makes the shake begin from rest.
void restart_shot_values() {
  MatchCamera& c = cam();
  c.camera_flags &= ~kCamAnimProjection;
  c.elapsed = 0.0f;
  c.frame_counter = 0;
  c.shake_step = 0;
  c.view_width = 0.0f;
  c.previous_subject_set = 0;
  c.first_frame = true;
  camera_cut_refresh();
}

// Stores one axis's response after forcing its values into range. Times below 60 and times from 60
// up are two separate bands, and the hold time is pushed into the band of t: t = 30 with h = 150
// gives a hold of 59.99, while t = 75 with h = 10 gives 60.
void store_axis(int axis, float t, float h, float c) {
  MatchCamera& m = cam();
  if (t > 120.0f) {
    t = 120.0f;
    h = clampf(h, 60.0f, 120.0f);
  } else if (t < 0.0f) {
    t = 0.0f;
    h = clampf(h, 0.0f, 59.99f);
  } else if (t < 60.0f) {
    h = clampf(h, 0.0f, 59.99f);
  } else {
    h = clampf(h, 60.0f, 120.0f);
  }
  c = clampf(c, 0.0f, axis == kAxisD ? 100000.0f : 1.0f);
  m.response_time[axis] = t;
  m.hold_time[axis] = h;
  m.edge_weight[axis] = c;
  // The running time is only ever lowered here. A faster setting takes effect at once, while a
  // slower one leaves the current value where it is.
  if (t < m.current_time[axis]) m.current_time[axis] = t;
}

}  // namespace

// ---------------------------------------------------------------- record

// The figures keep no cached pose of their own yet: marking the models as
// just shown and snapping the head-look is all a cut has to refresh.
void camera_cut_refresh() {
  for (auto& m : g_charmodels.players) m.just_shown = 1;
  snap_head_look();
}

// Returns the record to its defaults but keeps the animation and path banks. The setters run after
// the wipe because several of them combine their argument with what the record already holds.
void reset_match_camera() {
  MatchCamera& c = cam();
  // The bank pointers and sizes are set aside first, since the assignment below would clear them
  // and later shots would find no data.
  const CameraPathData* banks[2] = {c.anim_bank[0], c.anim_bank[1]};
  const int sizes[2] = {c.anim_bank_size[0], c.anim_bank_size[1]};
  const CameraPathBank* path_bank = c.path_bank;
  c = MatchCamera{};
  c.anim_bank[0] = banks[0], c.anim_bank[1] = banks[1];
  c.anim_bank_size[0] = sizes[0], c.anim_bank_size[1] = sizes[1];
  c.path_bank = path_bank;
  set_camera_lock(0);
  c.subjects[0][0] = c.subjects[1][0] = 1;
  c.subject_count[0] = c.subject_count[1] = 1;
  c.framing_state &= ~0xFu;
  c.heading = kDefaultHeading;
  camera_cut_refresh();
  set_camera_response(0.0f);
  c.shake_amplitude = 0.0f;
  c.shake_speed = kDefaultShakeSpeed;
  c.shake_roll = 0;
  set_camera_view_distance(0.0f);
  c.limit_flags = 0;
  c.min_projection = 444.0f;
  c.camera_flags = 0;
  sync_depth_band_switch();
  c.path.roll = 0.0f;
  c.focus_spread = 2.0f;
  c.path.focus_spread = 2.0f;
  set_camera_roll(0.0f);
  set_depth_band_mode(0);
}

void reset_camera_cut() {
  g_scene_camera.step = 0;
  reset_match_camera();
}

// Makes one subject the only entry of both lists: list 0, which is framed, and list 1, which gives
// the heading.
void set_camera_mode(int subject) {
  MatchCamera& c = cam();
  if (c.subject_count[0] == 1 && c.subject_count[1] == 1 && c.subjects[0][0] == subject && c.subjects[1][0] == subject)
    return;
  set_camera_subject(subject, 0);
  set_camera_subject(subject, 1);
}

void set_camera_subject(int subject, int list) {
  if (list != 0 && list != 1) return;
  cam().subjects[list][0] = static_cast<std::uint8_t>(subject);
  cam().subject_count[list] = 1;
}

// Writes one of the two places of a list and adjusts its length. kSubjectTarget at index 1 acts as
// a remover: a list of two shrinks to one. At index 0 it is stored like another subject and the
// length stays, so a list is not emptied this way.
void set_camera_subject_at(int index, int subject, int list) {
  if ((list != 0 && list != 1) || index < 0 || index > 1) return;
  MatchCamera& c = cam();
  if (c.subjects[list][index] == subject && index < c.subject_count[list]) return;
  c.subjects[list][index] = static_cast<std::uint8_t>(subject);
  if (subject == kSubjectTarget) {
    if (index > 0 && c.subject_count[list] > index) c.subject_count[list] = static_cast<std::uint8_t>(index);
  } else if (c.subject_count[list] < index + 1) {
    c.subject_count[list] = static_cast<std::uint8_t>(index + 1);
  }
}

void set_camera_subject_both(int index, int subject) {
  set_camera_subject_at(index, subject, 0);
  set_camera_subject_at(index, subject, 1);
}

int camera_subject0() { return camera_subject(0, 0); }

int camera_subject(int list, int index) {
  const MatchCamera& c = cam();
  // A place past the list's length reads as the target, the same value that set_camera_subject_at
  // takes to drop an entry.
  if (index < 0 || index >= c.subject_count[list]) return kSubjectTarget;
  return c.subjects[list][index];
}

// Stores the lock flags and freezes what they ask for at this moment. The limits step comes first
// and moves heading_point too; if the heading is also fixed, the second step overwrites that point
// with the mean of list 1.
void set_camera_lock(std::uint8_t flags) {
  MatchCamera& c = cam();
  c.lock_flags = flags;
  if (flags & kLockFixedFromLimits) {
    // The point to limit is not supplied by the callers: start from the
    // current target, which is what the camera is looking at.
    CamVec p = c.target;
    limit_camera_target(&p, camera_view_width());
    set_camera_fixed_subject(p.x, p.y, p.z);
    set_camera_subject(kSubjectFixedPoint, 0);
  }
  if (flags & kLockHeadingFixed) {
    // An empty list counts as one entry, which camera_subject reports as the target. This keeps
    // the division below away from zero.
    const int n = std::max<int>(c.subject_count[1], 1);
    CamVec sum = vec(0, 0, 0);
    for (int i = 0; i < n; ++i) sum = add(sum, subject_position(camera_subject(1, i)));
    c.heading_point = vec(sum.x / n, sum.y / n, sum.z / n, 1.0f);
    // The facing has to be read before list 1 is replaced by the fixed point below, otherwise the
    // subject whose facing is wanted is already gone. Only the first subject gives the direction,
    // although the point is the mean of them all.
    c.heading = subject_facing(camera_subject(1, 0));
    set_camera_subject(kSubjectFixedPoint, 1);
  }
}

std::uint8_t camera_lock_flags() { return cam().lock_flags; }

// The selection lives in the low four bits of framing_state and the other bits are kept. A radius
// of zero or less, or an empty selection, also drops the extra subjects gathered so far.
void set_extra_subjects(float radius, int selection) {
  MatchCamera& c = cam();
  c.extra_radius = radius;
  c.framing_state = static_cast<std::uint16_t>((c.framing_state & ~0xFu) | (selection & 0xF));
  if (radius <= 0.0f || (selection & 0xF) == 0) c.extra_subjects = 0;
}

void set_extra_subject_weight(float w) { cam().extra_weight = w; }

void set_camera_fixed_subject(float x, float y, float z) {
  SubjectRecord& r = cam().fixed_point;
  // Heights are negative upward: the margin below reaches down to the
  // ground at most, so a point lower than 300 keeps its own height.
  const float py = std::min(y, 0.0f);
  // A point at y = -120 gets a lower margin of 120 and one at y = -1000 gets 300. A point below
  // the ground, such as y = 50, is first raised to 0 and gets none. heading_point further down
  // keeps the y as it was given.
  const float below = std::min(-py, 300.0f);
  r.lower = vec(x, py, z, below);
  r.upper = vec(x, py, z, 300.0f);
  r.radius = 300.0f;
  cam().heading_point = vec(x, y, z, 1.0f);
}

void set_camera_anchor(float x, float y, float z) { cam().heading_point = vec(x, y, z, 1.0f); }
// Converts from render coordinates, which are five times smaller and have x mirrored: (2, 3, 4)
// becomes the anchor (-10, 15, 20).
void set_camera_anchor_render(float x, float y, float z) { set_camera_anchor(-5.0f * x, 5.0f * y, 5.0f * z); }

void set_camera_heading(float radians) {
  // Angle 0 maps to 0xC000 and growing radians turn the other way, so a quarter turn gives about
  // 0x8000. The result can be negative; going through a signed 32-bit integer lets it wrap to 16
  // bits, where a direct conversion of a negative float would be undefined.
  const float a = static_cast<float>(kDefaultHeading) - radians * kHeadingScale;
  cam().heading = static_cast<std::uint16_t>(static_cast<std::int32_t>(a));
}

CamVec camera_origin() { return cam().basis[3]; }

void set_camera_flags(std::uint32_t low) {
  // Only the low byte is replaced. The bits above it survive, and add_camera_flags is held to the
  // same byte, while clear_camera_flags can clear higher bits as well.
  cam().camera_flags = (cam().camera_flags & ~0xFFu) | (low & 0xFFu);
  sync_depth_band_switch();
}
void add_camera_flags(std::uint32_t bits) {
  cam().camera_flags |= bits & 0xFFu;
  sync_depth_band_switch();
}
void clear_camera_flags(std::uint32_t bits) {
  cam().camera_flags &= ~bits;
  sync_depth_band_switch();
}
std::uint32_t camera_flags() { return cam().camera_flags; }
void clear_camera_limits(std::uint16_t bits) { cam().limit_flags &= static_cast<std::uint16_t>(~bits); }
void set_camera_anim_projection(int on) {
  if (on) cam().camera_flags |= kCamAnimProjection;
  else cam().camera_flags &= ~kCamAnimProjection;
}

void set_camera_anim_bank(int row, const CameraPathData* table, int count) {
  if (row != 0 && row != 1) return;
  cam().anim_bank[row] = table;
  // A null table always gets size 0, so a lookup in that row finds nothing whatever count was
  // passed.
  cam().anim_bank_size[row] = table ? count : 0;
}

const CameraPathData* camera_anim_bank_entry(int row, int column) {
  if (row != 0 && row != 1) return nullptr;
  const MatchCamera& c = cam();
  if (!c.anim_bank[row] || column < 0 || column >= c.anim_bank_size[row]) return nullptr;
  return &c.anim_bank[row][column];
}

void set_camera_path_bank(const CameraPathBank* bank) { cam().path_bank = bank; }

void start_camera_anim(int n) {
  const CameraPathData* d = camera_anim_bank_entry(0, n);
  // A missing or empty entry leaves the animation that was set up before in place, but its time
  // still starts again from zero.
  if (d && *d) camera_anim_start(&cam().anim, *d);
  cam().anim_time = 0.0f;
}

int camera_view_type() { return cam().view_type & 0x7F; }

bool subject_visible(int s) {
  if (s == kSubjectBall || s == kSubjectFixedPoint || s == kSubjectTarget) return true;
  return active_model(s) != nullptr;
}

CamVec subject_position(int s) {
  if (is_player_subject(s)) {
    const MatchPlayer& p = g_match_players.slots[s];
    return vec(p.x, p.y, p.z);
  }
  if (s == kSubjectBall) return vec(g_ball.m.x, g_ball.m.y, g_ball.m.z);
  if (s == kSubjectFixedPoint || s == kSubjectTarget) {
    const CamVec& h = cam().heading_point;
    return vec(h.x, h.y, h.z);
  }
  return vec(0, 0, 0);
}

// Describes a subject as a lower and an upper point, each with its own margin in w, plus a radius.
// Heights are negative upward, so the upper point has the smaller y. A player without a usable
// model gets fixed heights over his position instead of bones.
SubjectRecord subject_record(int s) {
  SubjectRecord r;
  if (is_player_subject(s)) {
    MatchPlayer& p = g_match_players.slots[s];
    if (active_model(s)) {
      // On the first frame of a shot the pose is brought up to date before the bones are read, so
      // that the framing does not start from an earlier pose.
      if (cam().frame_counter == 0) update_player_pose(&p);
      const CamVec b1 = bone_point(&p, 1);
      const CamVec b16 = bone_point(&p, 16);
      const CamVec up_off = scale(sub(b16, b1), kPlayerUpperScale);
      // The lower point lies on the same line as the upper one, on the other side of bone 1. With
      // bone 1 at y = -200 and bone 16 at -320, the upper offset is -137.76 and the lower one
      // +200.03. That would end 0.03 below a player at y = 0, so the whole offset is shortened to
      // end exactly there.
      CamVec low_off = scale(up_off, -kPlayerLowerScale);
      // The lower point goes no lower than the player's own height.
      if (b1.y + low_off.y > p.y && low_off.y != 0.0f) low_off = scale(low_off, (p.y - b1.y) / low_off.y);
      r.lower = vec(b1.x + low_off.x, b1.y + low_off.y, b1.z + low_off.z, 50.0f);
      r.upper = vec(b1.x + up_off.x, b1.y + up_off.y, b1.z + up_off.z, 30.0f);
      r.radius = 40.0f;
    } else {
      r.lower = vec(p.x, -50.0f, p.z, 50.0f);
      r.upper = vec(p.x, kNoModelHeadHeight, p.z, 30.0f);
      r.radius = 50.0f;
    }
    return r;
  }
  if (s == kSubjectBall) {
    // Keeps the ball's point at least 50 above the ground, so a rolling ball with its margin of 50
    // does not reach below it.
    const float y = std::min(g_ball.m.y, -50.0f);
    r.lower = vec(g_ball.m.x, y, g_ball.m.z, 50.0f);
    r.upper = r.lower;
    r.radius = 50.0f;
    return r;
  }
  if (s == kSubjectFixedPoint) return cam().fixed_point;
  const CamVec& t = cam().target;
  const float below = std::min(-t.y, 100.0f);
  r.lower = vec(t.x, t.y, t.z, below);
  r.upper = vec(t.x, t.y, t.z, below);
  r.radius = 100.0f;
  return r;
}

// ---------------------------------------------------- response and distance

void set_camera_response(float x) {
  float w;
  if (x > 120.0f) {
    x = 120.0f;
    w = 1.0f;
  } else if (x < 0.0f) {
    x = 0.0f;
    w = 0.0f;
  } else {
    // The edge weight grows from 0 to 1 over the first 0.2 of the response: 0.1 gives 0.5.
    w = x < 0.2f ? 5.0f * x : 1.0f;
  }
  // The hold is five times the response, and store_axis then cuts it to the band of each axis. A
  // response of 50 asks for 250: X and Y keep 59.99, while the distance axis, with its time of 75,
  // keeps 120.
  const float hold = 5.0f * x;
  store_axis(kAxisX, x, hold, w);
  store_axis(kAxisY, x, hold, w);
  store_axis(kAxisD, 1.5f * x, hold, 3500.0f);
}

void set_camera_response_x(float t, float h, float c) { store_axis(kAxisX, t, h, c); }
void set_camera_response_y(float t, float h, float c) { store_axis(kAxisY, t, h, c); }
void set_camera_response_d(float t, float h, float c) { store_axis(kAxisD, t, h, c); }

// Zero means that no distance is forced, and update_view_width then derives the width from the
// projection. Other values are held between 200 and 30000. Leaving a forced distance restores the
// clip planes, and clearing the flag makes the stored number count as a distance, not as a
// projection target.
void set_camera_view_distance(float a) {
  MatchCamera& c = cam();
  if (a != 0.0f) a = clampf(a, kMinViewDistance, kMaxViewDistance);
  else if (c.view_distance > 0.0f) set_clip_planes(kNearClip, kFarClip);
  c.view_distance = a;
  c.camera_flags &= ~kCamProjectionSetting;
}

void set_camera_projection_target(float p) {
  MatchCamera& c = cam();
  if (p != 0.0f) {
    // The lower bound is applied last, so min_projection wins over the upper limit. view_distance
    // holds this projection value only until update_view_width, which knows the distance, converts
    // it.
    p = std::max(std::min(p, kMaxProjectionTarget), c.min_projection);
    c.camera_flags |= kCamProjectionSetting;
  } else if (c.view_distance > 0.0f) {
    set_clip_planes(kNearClip, kFarClip);
  }
  c.view_distance = p;
}

float camera_view_distance() { return cam().view_distance; }

float camera_view_width() {
  // The sign of view_width is a marker and not part of the size, so it is dropped here. A width of
  // zero, as after a cut, falls back to the forced view distance.
  const float w = std::fabs(cam().view_width);
  return w != 0.0f ? w : cam().view_distance;
}

void update_view_width(float distance) {
  MatchCamera& c = cam();
  const float a = std::max(distance, 1.0f);
  if (c.camera_flags & kCamProjectionSetting) {
    c.camera_flags &= ~kCamProjectionSetting;
    // Turns a pending projection target into a view distance, once, because the flag was just
    // cleared. At a distance of 10000, a target of twice kCameraScreenDistance gives 5000.
    c.view_distance = a / c.view_distance * kCameraScreenDistance;
  }
  if (c.view_distance == 0.0f) {
    const float w = a / c.projection_distance * kCameraScreenDistance;
    // Keeps the marker carried by the sign: a positive width stays positive, while zero or a
    // negative one comes out negative. The first width after a cut is therefore negative.
    c.view_width = c.view_width > 0.0f ? std::fabs(w) : -std::fabs(w);
  }
}

const std::int16_t* fixed_camera_spot(int n) { return n >= 0 && n < kFixedCameraSpots ? kFixedSpots[n] : nullptr; }

// Builds a path of one key by hand instead of loading data. Kind 0 makes evaluate_path copy key 0,
// which looks from the spot at the origin. An unknown spot number returns before anything is
// changed.
void start_fixed_camera(int n) {
  MatchCamera& c = cam();
  const std::int16_t* spot = fixed_camera_spot(n);
  if (!spot) return;
  c.camera_flags |= kCamFixedSpot;
  set_camera_lock(kLockFraming);
  c.spot_index = static_cast<std::uint16_t>(n);
  CameraPath& p = c.path;
  p.eye_keys[0] = vec(spot[0], spot[1], spot[2]);
  p.target_keys[0] = vec(0, 0, 0);
  p.projection_keys[0] = kCameraScreenDistance;
  p.focus_spread = 2.0f;
  p.roll = 0.0f;
  p.chain[0] = CameraPathData{};
  p.chain_count = 1;
  p.chain_current = 0;
  p.kind = 0;
  p.duration = 1.0f;
  p.chain_end[0] = 1.0f;
  p.elapsed = 0.0f;
  p.mirror = 0;
  // State 1 holds the path: step_camera_path still evaluates it each time but does not advance the
  // clock, so the shot stays until something else replaces it.
  p.state = 1;
  p.end_action = 1;
  restart_shot_values();
  c.camera_flags |= kCamSpotZoom;
  sync_depth_band_switch();
  c.offset_mode = 0;
  c.offset = vec(0, 0, 0, 0);
  c.limit_flags = spot_limit_flags(n);
  c.camera_flags &= ~kCamNearView;
  set_clip_planes(kNearClip, kFarClip);
}

void set_camera_shake(float amplitude) {
  cam().shake_amplitude = clampf(amplitude, 0.0f, 4000.0f);
  cam().shake_speed = kDefaultShakeSpeed;
  cam().shake_roll = 0;
}

void set_camera_shake_ex(float amplitude, float speed, int roll_factor) {
  cam().shake_amplitude = clampf(amplitude, 0.0f, 4000.0f);
  // A speed of zero or less selects the default. This also protects the shake step, which divides
  // by this value.
  cam().shake_speed = speed <= 0.0f ? kDefaultShakeSpeed : speed;
  cam().shake_roll = static_cast<std::uint8_t>(roll_factor);
}

void set_camera_offset_mode(int mode) { cam().offset_mode = static_cast<std::uint8_t>(mode); }
void set_camera_offset(float x, float y, float z) { cam().offset = vec(x, y, z, 0.0f); }

namespace {
float cubic_at(const float c[4], float t) { return ((c[0] * t + c[1]) * t + c[2]) * t + c[3]; }
float random_shake_unit() { return static_cast<float>(random_below(1000)) - 500.0f; }
}  // namespace

// Moves the view along a chain of random curves. shake_step is 0 at rest, 1 when a new curve is
// needed and 2 while one is running. The first call with an amplitude only prepares a starting
// direction and puts out no movement.
void apply_camera_shake() {
  MatchCamera& c = cam();
  const bool path_ran = (c.camera_flags & kCamPathRan) != 0;
  if ((c.shake_amplitude == 0.0f && c.shake_step != 0) || !path_ran) c.shake_step = 0;
  float out[2] = {0.0f, 0.0f};
  const float amp = c.shake_amplitude;
  if (c.shake_step == 0) {
    if (amp != 0.0f) {
      c.shake_a[0] = random_shake_unit() * amp * 0.00042f;
      c.shake_a[1] = random_shake_unit() * amp * 0.0006f;
      c.shake_b[0] = c.shake_b[1] = 0.0f;
      c.shake_t = 0.0f;
      c.shake_step = 1;
    }
  } else {
    if (c.shake_step == 1) {
      const float p0[2] = {c.shake_b[0], c.shake_b[1]};
      // The direction in which the previous curve arrived, from its last control point to its end.
      // The new curve leaves along it, so the movement has no corner at the join.
      float tangent[2] = {c.shake_b[0] - c.shake_a[0], c.shake_b[1] - c.shake_a[1]};
      c.shake_b[0] = random_shake_unit() * amp * 0.0014f;
      c.shake_b[1] = random_shake_unit() * amp * 0.002f;
      const float chord[2] = {c.shake_b[0] - p0[0], c.shake_b[1] - p0[1]};
      const float chord_len = std::sqrt(chord[0] * chord[0] + chord[1] * chord[1]);
      const float tan_len = std::sqrt(tangent[0] * tangent[0] + tangent[1] * tangent[1]);
      if (tan_len > 0.0f) {
        // Keeps the first handle between 0.4 and 1.2 of the straight distance to the new end. With
        // a distance of 100, a tangent of length 20 is stretched to 40 and one of 300 is cut to
        // 120, which avoids both sharp starts and large loops.
        const float want = clampf(tan_len, 0.4f * chord_len, 1.2f * chord_len);
        tangent[0] *= want / tan_len;
        tangent[1] *= want / tan_len;
      }
      const float p1[2] = {p0[0] + tangent[0], p0[1] + tangent[1]};
      const float k1 = random_float_below(1200.0f) * 0.001f - 0.4f;
      const float k2 = random_float_below(1200.0f) * 0.001f - 0.4f;
      c.shake_a[0] = c.shake_b[0] + k1 * chord[0] + k2 * tangent[0];
      c.shake_a[1] = c.shake_b[1] + k1 * chord[1] + k2 * tangent[1];
      bezier_coeffs(p0, p1, c.shake_a, c.shake_b, c.shake_cubic);
      float length = cubic_arc_length(c.shake_cubic, 3);
      if (length == 0.0f) length = 1.0f;
      // The share of the curve covered per call. shake_speed is a divisor, so a larger value makes
      // each curve last longer. With a base rate of 1, the default 0.31 and a curve as long as the
      // amplitude, the slowest draw gives 0.6 / 18.6, about 0.032, or some 31 calls per curve.
      c.shake_t_step = (static_cast<float>(random_below(80)) * 0.01f + 0.6f) / (base_rate() * 60.0f * c.shake_speed) *
                       (amp / length + 1.0f) * 0.5f;
      c.shake_t = 0.0f;
      c.shake_step = 2;
    }
    c.shake_t += c.shake_t_step;
    if (c.shake_t > 1.0f) {
      out[0] = c.shake_b[0];
      out[1] = c.shake_b[1];
      // The exact end point is put out and the next call draws a new curve from there. The part of
      // the step that went past 1 is not carried over.
      c.shake_step = 1;
    } else {
      out[0] = cubic_at(c.shake_cubic[0], c.shake_t);
      out[1] = cubic_at(c.shake_cubic[1], c.shake_t);
    }
    if (c.shake_roll != 0 && amp != 0.0f) c.roll += -(out[0] / amp) * c.shake_roll * 0.05f;
  }
  c.shake_out[0] = out[0];
  c.shake_out[1] = out[1];
  if (!path_ran) return;
  CamVec o = vec(out[0], out[1], 0.0f, 0.0f);
  if (c.offset_mode == 1) {
    // In mode 1 the offset is also scaled by the current view width, so the same value shifts the
    // picture by a matching share in close and wide shots.
    const float hx = c.view_width * 256.0f / kCameraScreenDistance;
    const float hy = c.view_width * 192.0f / kCameraScreenDistance;
    o.x += c.offset.x * hx;
    o.y += c.offset.y * hy;
    o.z += c.offset.z * hy;
  }
  o.x += c.offset.x;
  o.y += c.offset.y;
  o.z += c.offset.z;
  if (o.x == 0.0f && o.y == 0.0f) return;
  o.z = 0.0f;
  o.w = 0.0f;
  // The shift turns the camera and does not move the eye. The distance is taken before the target
  // is displaced, and after the basis is rebuilt the target is put back at that distance along the
  // new view direction, so the displacement does not lengthen the view line.
  const float distance = length3(sub(c.target, c.eye));
  c.target = add(c.target, camera_to_world(c.basis, o));
  build_view_basis(c.basis, c.target, c.eye);
  c.target = add(c.eye, scale(c.basis[0], distance));
  c.target.w = 1.0f;
}

// ------------------------------------------------------------------- paths

namespace {

// One key in the data is six 16-bit values for eye and target, then two floats for projection and
// time: 12 + 8 bytes.
constexpr std::uint32_t kKeyBytes = 20;

// Number of keys that make the path: the first key at time 1.0 or more is
// the last, and two identical keys make a static path.
int path_key_count(const CameraPath& p, int listed) {
  int n = listed;
  for (int i = 0; i < listed; ++i) {
    // With four listed keys at times 0, 0.5, 1 and 1, the third ends the path and the count is 3.
    // If no key reaches 1.0, all the listed keys are used.
    if (p.key_times[i] >= 1.0f) {
      n = i + 1;
      break;
    }
  }
  if (n == 2) {
    const auto same = [](const CamVec& a, const CamVec& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    if (same(p.eye_keys[0], p.eye_keys[1]) && same(p.target_keys[0], p.target_keys[1]) &&
        p.projection_keys[0] == p.projection_keys[1])
      n = 1;
  }
  return n;
}

float read_f32(const std::uint8_t* b) {
  // The bytes are put together from the lowest up, so the result depends neither on the machine's
  // byte order nor on the data being aligned.
  std::uint32_t u = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                    (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
float read_s16(const std::uint8_t* b) {
  return static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8))));
}

// The length of a camera animation, 0 unless its header is there to read.
float anim_length(const CameraPathData& data) { return is_anim_data(data) ? camera_clip_duration(data) : 0.0f; }

// Prepares the first animation record from a path's animation; returns its
// length in base-rate units (0 when there is none).
float load_anim_path(const CameraPathData& data) {
  CameraAnim& a = cam().path.anim[0];
  if (!data) return 0.0f;
  camera_anim_start(&a, data);
  return anim_length(data);
}

// The length an appended path adds: an animation's own length, or for key
// paths the length the first path of the chain was given.
float path_length_of(int kind, const CameraPathData& data) {
  if ((kind & 15) == 4) return anim_length(data);
  return cam().path.chain_end[0];
}

// Makes chain entry i the current path, loading or preparing its data.
void enter_chain_path(int i) {
  CameraPath& p = cam().path;
  p.chain_current = static_cast<std::uint8_t>(i);
  if ((p.kind & 15) == 4) {
    load_anim_path(p.chain[i]);
  } else if (p.chain[i]) {
    const float keep = p.duration;
    load_key_path(p.kind, p.chain[i]);
    p.duration = keep;
  }
}

void take_key(CameraPath& p, int i, CamVec* target, CamVec* eye, float* proj) {
  *target = p.target_keys[i];
  *eye = p.eye_keys[i];
  *proj = p.projection_keys[i];
}

// Finds the chain entry for the current time, evaluates it by kind and writes target, eye and
// projection to the record. Kind 1 mixes two keys, 2 and 3 run splines over three and four keys, 4
// plays an animation, and the rest show key 0. Mirror bit 4 plays an entry backwards; bits 1 and 2
// flip z and x at the end.
void evaluate_path() {
  MatchCamera& c = cam();
  CameraPath& p = c.path;
  const bool backwards = (p.mirror & 4) != 0;
  const int last = std::max<int>(p.chain_count, 1) - 1;
  const float last_end = p.chain_end[last];
  float chain_time;
  if ((p.kind & 15) == 4) chain_time = std::min(p.elapsed, last_end);
  else chain_time = p.duration > 0.0f ? p.elapsed * (last_end / p.duration) : 0.0f;
  int cur = p.chain_current;
  const auto start_of = [&](int i) { return i == 0 ? 0.0f : p.chain_end[i - 1]; };
  while (cur > 0 && chain_time < start_of(cur)) --cur;
  while (cur < last && chain_time > p.chain_end[cur]) ++cur;
  // The entry is loaded only when it changes, as loading replaces the keys or restarts the
  // animation. With ends at 2 and 5, time 3 falls in entry 1, where Y is 1 and Z is 3.
  if (cur != p.chain_current) enter_chain_path(cur);
  const float Y = chain_time - start_of(cur);
  const float Z = p.chain_end[cur] - start_of(cur);
  const int kind = p.kind & 15;
  CamVec target = c.target, eye = c.eye;
  float proj = c.projection_distance;
  if (kind == 1) {
    float y = Y, r = Z - Y;
    if (backwards) std::swap(y, r);
    // The ends copy their key unmixed. Testing r first also covers an entry of zero length, where
    // both parts are 0 and the mix would divide by Z = 0.
    if (r == 0.0f) {
      take_key(p, 1, &target, &eye, &proj);
    } else if (y == 0.0f) {
      take_key(p, 0, &target, &eye, &proj);
    } else {
      const auto mix = [&](float a0, float a1) { return (y * a1 + r * a0) / Z; };
      target = vec(mix(p.target_keys[0].x, p.target_keys[1].x), mix(p.target_keys[0].y, p.target_keys[1].y),
                   mix(p.target_keys[0].z, p.target_keys[1].z));
      eye = vec(mix(p.eye_keys[0].x, p.eye_keys[1].x), mix(p.eye_keys[0].y, p.eye_keys[1].y),
                mix(p.eye_keys[0].z, p.eye_keys[1].z));
      proj = mix(p.projection_keys[0], p.projection_keys[1]);
      if (p.focus_spread > 0.0f) c.focus_distance = mix(p.focus_keys[0], p.focus_keys[1]);
    }
    c.roll = p.roll;
    if (p.focus_spread > 0.0f) c.focus_spread = p.focus_spread;
  } else if (kind == 2 || kind == 3) {
    const int n = kind + 1;
    float f = Z > 0.0f ? Y / Z : 0.0f;
    if (backwards) f = 1.0f - f;
    float x = 0.0f;
    for (int i = 0; i + 1 < n; ++i) {
      if (p.key_times[i] <= f && f <= p.key_times[i + 1]) {
        const float span = p.key_times[i + 1] - p.key_times[i];
        // The spline parameter is the key number plus the share of the way to the next key. With
        // key times 0, 0.25 and 1, f = 0.625 lies halfway through the second span and gives x =
        // 1.5. Keys at equal times add no share, which avoids dividing by zero.
        x = static_cast<float>(i) + (span > 0.0f ? (f - p.key_times[i]) / span : 0.0f);
        break;
      }
      if (i + 2 == n) x = f >= p.key_times[n - 1] ? static_cast<float>(n - 1) : 0.0f;
    }
    eye = spline3_path_eval(p.eye_keys, n, x);
    if (!(c.lock_flags & kLockFraming)) {
      CamVec offsets[4];
      // The target is splined as an offset from the eye and added to the finished eye point, so
      // the view direction changes smoothly while the eye moves. Under the framing lock the
      // current target is left alone.
      for (int i = 0; i < n; ++i) offsets[i] = sub(p.target_keys[i], p.eye_keys[i]);
      target = add(eye, spline3_path_eval(offsets, n, x));
    }
    float pairs[4][2];
    for (int i = 0; i < n; ++i) pairs[i][0] = p.projection_keys[i], pairs[i][1] = p.focus_keys[i];
    float pf[2];
    spline2_path_eval(pairs, n, x, pf);
    proj = pf[0];
    // A spline can overshoot its keys and pass zero. The projection must keep the sign of the
    // first key, so a flipped value is replaced by 200 with the right sign.
    if ((proj < 0.0f) != (p.projection_keys[0] < 0.0f)) proj = p.projection_keys[0] < 0.0f ? -200.0f : 200.0f;
    if (p.focus_spread > 0.0f) {
      c.focus_distance = pf[1];
      c.focus_spread = p.focus_spread;
    }
    c.roll = p.roll;
  } else if (kind == 4) {
    if ((p.kind & 0x40) && !(p.kind & 0x80)) {
      target = vec(0, 0, 10000);
      eye = vec(0, 0, 0);
      c.target = target;
      c.eye = eye;
      return;  // no mirroring
    }
    CameraAnim& a = p.anim[(p.kind & 0x80) ? 1 : 0];
    // This call sets up the view for the clip's time; the eye, target, projection distance and
    // view matrix read below are its results, so they cannot be fetched before it.
    setup_projection(&a, nullptr, 1.0f, backwards ? Z - Y : Y, 0, 0, 1 | 4);
    const plat::D3DXVECTOR4 e = get_camera_eye(), t = get_camera_target();
    eye = vec(e.x, e.y, e.z);
    target = vec(t.x, t.y, t.z);
    proj = get_projection_distance();
    if (!(p.kind & 0x80)) {
      const plat::D3DXMATRIX m = get_view_matrix();
      plat::D3DXMATRIX inv;
      matrix_invert_rigid(&m, &inv);
      // Recovers the roll from the inverted view matrix. The arcsine covers only a quarter turn
      // either way, so the sign of inv.m[1][1] tells an upright view from an upside-down one: a
      // sine of 0.5 gives 30 degrees or 150. The clamp keeps rounding errors from making the
      // arcsine invalid.
      const float s = std::asin(clampf(-inv.m[0][1], -1.0f, 1.0f));
      const float r = inv.m[1][1] >= 0.0f ? s : plat::D3DX_PI - s;
      set_camera_roll(r);
      c.roll = r * 57.295776f;
    }
  } else {
    take_key(p, 0, &target, &eye, &proj);
    c.roll = p.roll;
    if (p.focus_spread > 0.0f) {
      c.focus_spread = p.focus_spread;
      c.focus_distance = p.focus_keys[0];
    }
  }
  if (p.mirror & 1) target.z = -target.z, eye.z = -eye.z;
  if (p.mirror & 2) target.x = -target.x, eye.x = -eye.x;
  c.target = target;
  c.eye = eye;
  c.projection_distance = proj;
}

}  // namespace

float load_key_path(int kind, const CameraPathData& data) {
  CameraPath& p = cam().path;
  const int listed = (kind & 15) + 1;
  // Kinds above 3, or data too short for all the listed keys, leave the loaded path as it is.
  if (listed > 4 || !data.has(0, kKeyBytes * static_cast<std::uint32_t>(listed))) return p.duration;
  for (int i = 0; i < listed; ++i) {
    const std::uint8_t* k = data.bytes + kKeyBytes * i;
    p.eye_keys[i] = vec(read_s16(k), read_s16(k + 2), read_s16(k + 4));
    p.target_keys[i] = vec(read_s16(k + 6), read_s16(k + 8), read_s16(k + 10));
    p.projection_keys[i] = read_f32(k + 12);
    p.key_times[i] = read_f32(k + 16);
    p.focus_keys[i] = 0.0f;
  }
  const int n = path_key_count(p, listed);
  // The low four bits become the number of keys really used minus one, and the high bits are kept.
  // Kind 3 data whose third key already reaches time 1.0 is therefore played as kind 2.
  p.kind = static_cast<std::uint8_t>((kind & 0xF0) + n - 1);
  p.roll = 0.0f;
  return p.duration;
}

// Starts a chain of one entry. A key path takes the duration already in the record, so a caller
// that wants another must set it first; an animation brings its own length instead. A duration of
// zero becomes 1, because evaluate_path scales by it.
void start_camera_path(int kind, const CameraPathData& data) {
  CameraPath& p = cam().path;
  p.chain[0] = data;
  p.chain_count = 1;
  p.chain_current = 0;
  p.kind = static_cast<std::uint8_t>(kind);
  if ((kind & 15) <= 3 && data) {
    load_key_path(kind, data);
  } else if ((kind & 15) == 4 && data) {
    p.duration = load_anim_path(data);
  }
  if (p.duration == 0.0f) p.duration = 1.0f;
  p.elapsed = 0.0f;
  p.chain_end[0] = p.duration;
}

void append_camera_path(const CameraPathData& data) {
  CameraPath& p = cam().path;
  if (p.chain_count < 1 || p.chain_count > 4) return;
  p.chain[p.chain_count] = data;
  // Each entry stores where it ends on the common time line: animations of length 3 and 2 end at 3
  // and 5, and the duration becomes 5. The check above stops the chain at five entries.
  p.chain_end[p.chain_count] = p.chain_end[p.chain_count - 1] + path_length_of(p.kind, data);
  p.chain_count += 1;
  p.duration = p.chain_end[p.chain_count - 1];
}

void start_camera_shot(std::uint8_t lock, int kind, const CameraPathData& data, int mirror, float duration) {
  MatchCamera& c = cam();
  c.camera_flags &= ~kCamFixedSpot;
  set_camera_lock(lock);
  c.path.elapsed = 0.0f;
  // Must come before start_camera_path, which takes this value as the length of a key path. For an
  // animation with data it is replaced by the clip's own length.
  c.path.duration = duration == 0.0f ? 1.0f : duration;
  start_camera_path(kind, data);
  c.path.mirror = static_cast<std::uint8_t>(mirror);
  c.path.state = 2;
  c.path.end_action = 1;
  if (lock & kLockHeading) c.heading = subject_facing(camera_subject(1, 0));
  c.path.roll = 0.0f;
  restart_shot_values();
  c.limit_flags = 0;
  c.offset_mode = 0;
  c.offset = vec(0, 0, 0, 0);
  c.camera_flags &= ~kCamNearView;
  sync_depth_band_switch();
  set_clip_planes(kNearClip, kFarClip);
}

void start_camera_shot_default(int kind, const CameraPathData& data, int mirror, float duration) {
  start_camera_shot(0, kind, data, mirror, duration);
}

void start_bank_shot(std::uint8_t lock, int n) {
  sync_scene_camera_bank();
  const CameraPathBank* bank = cam().path_bank;
  // Shot numbers start at 1 and each shot names its first path and a path count: first 7 with
  // count 3 plays paths 7, 8 and 9. A number out of range leaves the current shot running.
  if (!bank || !bank->shots || n < 1 || n > bank->shot_count) return;
  const int first = bank->shots[n - 1][0];
  const int count = bank->shots[n - 1][1];
  if (first < 0 || first >= bank->path_count) return;
  start_camera_shot(lock, 4, bank->paths[first], 0, 0.0f);
  cam().spot_index = static_cast<std::uint16_t>(n);
  for (int k = first + 1; k < first + count && k < bank->path_count; ++k) append_camera_path(bank->paths[k]);
}

void set_path_duration(float t) {
  cam().path.duration = t == 0.0f ? 1.0f : t;
  cam().path.elapsed = 0.0f;
}
float path_duration() { return cam().path.duration; }
float path_elapsed() { return cam().path.elapsed; }
void set_path_mirror(int bits) { cam().path.mirror = static_cast<std::uint8_t>(bits); }
int get_path_mirror() { return cam().path.mirror; }
void set_path_eye_key(int i, float x, float y, float z) {
  if (i >= 0 && i < 4) cam().path.eye_keys[i] = vec(x, y, z);
}
CamVec get_path_eye_key(int i) { return i >= 0 && i < 4 ? cam().path.eye_keys[i] : vec(0, 0, 0); }
void set_path_target_key(int i, float x, float y, float z) {
  if (i >= 0 && i < 4) cam().path.target_keys[i] = vec(x, y, z);
}

// Advances and evaluates the path. State 0 is off, 1 holds the current time and 2 runs. When the
// end is reached, end_action 2 starts over, 3 goes on to the next animation, and other values
// become the new state, so 1 holds the last view.
int step_camera_path() {
  MatchCamera& c = cam();
  CameraPath& p = c.path;
  if (p.state == 0) {
    c.camera_flags &= ~kCamPathRan;
    return 0;
  }
  bool finished = false;
  if (p.state == 2) {
    p.elapsed += base_rate();
    if (p.elapsed >= p.duration) {
      // The last step usually overshoots, so the time is set back to the end and the final view is
      // exactly the last one of the path.
      p.elapsed = p.duration;
      finished = true;
      if (p.end_action == 2) {
        p.elapsed = 0.0f;
      } else if (p.end_action == 3) {
        if ((p.kind & 15) == 4 && p.chain[0].size >= 4 && p.chain[0]) {
          // The next entry of the animation table follows the first.
          const CameraPathData next{p.chain[0].bytes + 4, p.chain[0].size - 4};
          start_camera_path(p.kind, next);
          p.duration = anim_length(next);
          if (p.duration == 0.0f) p.duration = 1.0f;
          c.spot_index += 1;
        } else {
          p.elapsed = 0.0f;
        }
      } else {
        p.state = p.end_action;
        // With the action used up, a later end that finds it still zero puts the path in state 0.
        p.end_action = 0;
      }
    }
  }
  c.camera_flags |= kCamPathRan;
  evaluate_path();
  // Reports the end on the step that reaches it, and only while the view type is 0. A looping path
  // reports it each time it wraps.
  return finished && (c.view_type & 0x7F) == 0 ? 1 : 0;
}

// ----------------------------------------------------------------- splines

namespace {
struct Segment {
  int first;  // index of the segment's P0 (for the start segment P1)
  int kind;   // 0 start, 1 full, 2 end
  float t;
};
// Chooses the curve piece for x and the local position on it. With four keys, x = 0.5 uses the
// start piece, 1.5 the full piece on keys 0 to 3, and 2.5 the end piece from key 1, each with t =
// 0.5. With three keys the start piece covers the whole path and t runs up to 2.
Segment spline_segment(int n, float x) {
  // Parameters come from key times in loaded data: keep them on the path
  // (and a NaN at its start) before taking the segment number.
  if (!(x >= 0.0f)) x = 0.0f;
  if (x > static_cast<float>(n - 1)) x = static_cast<float>(n - 1);
  const int c = static_cast<int>(x);
  if (c < 1 || n < 4) return {0, 0, x};
  if (c < n - 2) return {c - 1, 1, x - static_cast<float>(c)};
  return {n - 3, 2, x - static_cast<float>(n - 2)};
}
// The full piece is a Catmull-Rom curve from p[1] to p[2]. The first and last spans lack a
// neighbour, so they use a parabola through three keys. Its slope at the inner key is the same
// (p[2] - p[0]) / 2, so the pieces join smoothly.
float spline_value(const float* p, int kind, float t) {
  float a, b, c, d;
  if (kind == 1) {
    a = (p[3] + 3.0f * (p[1] - p[2]) - p[0]) / 2.0f;
    b = (2.0f * p[0] - 5.0f * p[1] + 4.0f * p[2] - p[3]) / 2.0f;
    c = (p[2] - p[0]) / 2.0f;
    d = p[1];
  } else if (kind == 0) {
    a = 0.0f;
    b = (p[2] + p[0] - 2.0f * p[1]) / 2.0f;
    c = (4.0f * p[1] - 3.0f * p[0] - p[2]) / 2.0f;
    d = p[0];
  } else {
    a = 0.0f;
    b = (p[2] + p[0] - 2.0f * p[1]) / 2.0f;
    c = (p[2] - p[0]) / 2.0f;
    d = p[1];
  }
  return ((a * t + b) * t + c) * t + d;
}
}  // namespace

CamVec spline3_path_eval(const CamVec* keys, int n, float x) {
  if (n < 3) return keys[0];
  const Segment s = spline_segment(n, x);
  // The start and end pieces use three keys. Reading a fourth one there could go past the end of
  // the array.
  const int count = s.kind == 1 ? 4 : 3;
  float xs[4], ys[4], zs[4];
  for (int i = 0; i < count; ++i) xs[i] = keys[s.first + i].x, ys[i] = keys[s.first + i].y, zs[i] = keys[s.first + i].z;
  return vec(spline_value(xs, s.kind, s.t), spline_value(ys, s.kind, s.t), spline_value(zs, s.kind, s.t));
}

void spline2_path_eval(const float (*pairs)[2], int n, float x, float out[2]) {
  if (n < 3) {
    out[0] = pairs[0][0], out[1] = pairs[0][1];
    return;
  }
  const Segment s = spline_segment(n, x);
  const int count = s.kind == 1 ? 4 : 3;
  float a[4], b[4];
  for (int i = 0; i < count; ++i) a[i] = pairs[s.first + i][0], b[i] = pairs[s.first + i][1];
  out[0] = spline_value(a, s.kind, s.t);
  out[1] = spline_value(b, s.kind, s.t);
}

// Rewrites a Bezier curve as polynomial coefficients, highest power first, which is the order
// cubic_at and cubic_arc_length expect.
void bezier_coeffs(const float p0[2], const float p1[2], const float p2[2], const float p3[2], float out[2][4]) {
  for (int k = 0; k < 2; ++k) {
    out[k][0] = 3.0f * (p1[k] - p2[k]) - p0[k] + p3[k];
    out[k][1] = 3.0f * (p0[k] + p2[k]) - 6.0f * p1[k];
    out[k][2] = 3.0f * (p1[k] - p0[k]);
    out[k][3] = p0[k];
  }
}

// Integrates the speed along the curve with Simpson's rule over 2m intervals. With m = 3 there are
// six, weighted 1, 4, 2, 4, 2, 4, 1. The rule needs an even number of intervals, hence the
// doubling.
float cubic_arc_length(const float cubic[2][4], int m) {
  const auto speed = [&](float t) {
    const float dx = (3.0f * cubic[0][0] * t + 2.0f * cubic[0][1]) * t + cubic[0][2];
    const float dy = (3.0f * cubic[1][0] * t + 2.0f * cubic[1][1]) * t + cubic[1][2];
    return std::sqrt(dx * dx + dy * dy);
  };
  const int intervals = 2 * std::max(m, 1);
  const float h = 1.0f / static_cast<float>(intervals);
  float sum = speed(0.0f) + speed(1.0f);
  for (int i = 1; i < intervals; ++i) sum += (i % 2 ? 4.0f : 2.0f) * speed(h * static_cast<float>(i));
  return sum * h / 3.0f;
}

// Crosses the line through a and b with the line through c and d; t and s are the positions along
// each and may lie outside 0 to 1. For (0,0)-(4,0) and (1,-1)-(1,1) the determinant is 8, t is
// 0.25 and s is 0.5. Parallel lines return 0 with both positions 0, so the return value must be
// tested first.
float line_intersection_2d(const float a[2], const float b[2], const float c[2], const float d[2], float* t, float* s) {
  const float dx = b[0] - a[0], dz = b[1] - a[1];
  const float gx = d[0] - c[0], gz = d[1] - c[1];
  const float det = dx * gz - dz * gx;
  if (det == 0.0f) {
    *t = *s = 0.0f;
    return 0.0f;
  }
  const float ex = c[0] - a[0], ez = c[1] - a[1];
  *t = (ex * gz - ez * gx) / det;
  *s = (ex * dz - ez * dx) / det;
  return det;
}

// Unlike reset_match_camera this drops the banks as well and applies none of that function's start
// values, so bank shots need their tables set again afterwards.
void reset_match_camera_record() {
  g_match_camera = MatchCamera{};
}

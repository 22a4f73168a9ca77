/*
 * Chooses and moves the camera that films highlight clips, with everything carried between calls
 * kept in g_programme_camera. setup_highlight_shots turns a clip's category, window and pass into
 * a shot, a target mode, a zoom and at most two timed switches. highlight_camera_step then moves
 * the eye, the target and the zoom in that order, and takes a switch that has come due. Shots 0 to
 * 16 stand still, 17 to 19 play clips from a loaded file, and 20 to 26 travel between two points.
 * Rotating counters derived from a seed vary the choice, so the seeding must come before the first
 * setup.
 */
#include "presentation/replay/programme_camera.h"

#include <algorithm>
#include <cmath>

#include "core/memory_area.h"
#include "graphics/characters/character_model.h"
#include "graphics/data/camera_anim.h"
#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/match_random.h"
#include "match/core/pitch.h"
#include "platform/byte_order.h"
#include "presentation/replay/highlights.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay_playback.h"

ProgrammeCamera g_programme_camera;

namespace {
constexpr std::uint32_t kFileHeaderBytes = 8;
constexpr std::uint32_t kSeedSpan = 10000;
// Counters 0 and 1 index kFirstPassPairs and kChancePairs directly, so the first two spans must
// equal the row counts of those tables, 14 and 12.
constexpr std::uint32_t kCounterSpans[9] = {14, 12, 2, 3, 3, 3, 2, 2, 3};
constexpr float kFixedEyes[17][3] = {
    {0, -5000, 16640},      {0, -3584, 16640},     {0, -358, 10240},      {-10240, -3584, 16640},
    {10240, -3584, 16640},  {-9344, -410, 9984},   {9344, -410, 9984},    {-19968, -3000, 0},
    {-14976, -358, 2176},   {-14976, -410, 5120},  {-15000, -1100, 0},    {19968, -3000, 0},
    {14976, -358, 2176},    {14976, -410, 5120},   {15000, -1100, 0},     {-12000, -200, 9000},
    {12000, -200, 9000}};
constexpr std::uint8_t kStruckBallState = 4;
// The animated shots: 17 runs as the target nears the goal point (within
// 1500); 18 and 19 rise over 200 frames from frame 10.
constexpr float kGoalPointHeight = -250.0f, kGoalPointReach = 1500.0f, kRiseFrames = 200.0f;
constexpr int kRiseStartFrame = 10;

struct MovingShot {
  float start[3], end[3], z0, z1;
};
constexpr MovingShot kMovingShots[7] = {
    {{3000, -50, 9500}, {13000, -1000, 8700}, 60, 30},   {{3000, -500, 0}, {3000, -300, 0}, 50, 30},
    {{13000, -50, 9000}, {7000, -800, 9500}, 50, 15},    {{14500, -416, 234.75f}, {14500, -208, 156.5f}, 25, 20},
    {{-2000, -500, 0}, {-500, -100, 0}, 30, 60},         {{10000, -2000, 0}, {6000, -600, 0}, 15, 20},
    {{14900, -500, 5000}, {12500, -300, 8000}, 60, 20}};
// The column is the attacked side, 0 for the goal at negative x and 1 for the goal at positive x.
constexpr std::uint8_t kFirstPassPairs[14][2] = {{8, 12}, {2, 2}, {3, 4}, {9, 13}, {1, 1}, {5, 6}, {7, 11},
                                                  {8, 12}, {6, 5}, {3, 4}, {9, 13}, {4, 3}, {5, 6}, {11, 7}};
// The first pass of chances (categories 9..13) by counter 1.
constexpr std::uint8_t kChancePairs[12][2] = {{8, 12}, {2, 2}, {3, 4}, {9, 13}, {1, 1}, {5, 6},
                                              {8, 12}, {6, 5}, {3, 4}, {9, 13}, {4, 3}, {5, 6}};
constexpr float kTargetSmoothing[6] = {0.05f, 0.1f, 0.1f, 0.1f, 0.2f, 0.2f};
// Clip categories that choose their own shots: an own goal, moments with
// a first-time strike (9, 10), a merged clip (11), set-piece extensions (12, 13), a
// strong shot (21), and a set piece's whole run-up (19, 20).
constexpr std::uint8_t kCategoryOwnGoal = 2, kCategoryChanceFirst = 9, kCategoryMerged = 11,
                       kCategoryExtended = 12, kCategoryChanceLast = 13, kCategoryRunUp = 19,
                       kCategoryRunUpOther = 20, kCategoryStrongShot = 21;
// The goalkeepers the close shots of a chance look at, by the attacked goal.
constexpr std::uint8_t kKeeperSide0 = 1, kKeeperSide1 = 12;
// A frame field's "none"; the run-up's switch frame; the foul's close-up
// span; how far before the key moment a pass may begin.
constexpr int kNoFrame = 300;
constexpr int kRunUpSwitchFrame = 35;
constexpr int kFoulCloseFrames = 30;
constexpr int kKeyLead = 20;
// A row's player above these is none (the caption and the shots).
constexpr std::uint8_t kNoRowPlayer = 23, kLastRowPlayer = 22;
constexpr float kGoalX = kGoalLineX, kPitchZ = kTouchLineZ;

// Overwrites whatever take_counter has advanced. A seed of 30 gives counter 0 the value 30 % 14 =
// 2 and counter 1 the value 30 % 12 = 6.
void derive_counters() {
  ProgrammeCamera& c = g_programme_camera;
  for (int i = 0; i < 9; ++i) c.counters[i] = c.seed % kCounterSpans[i];
}

// Returns the value from before the advance, so the result stays below the counter's span and can
// index a table of that length.
std::uint32_t take_counter(int i) {
  ProgrammeCamera& c = g_programme_camera;
  const std::uint32_t v = c.counters[i];
  c.counters[i] = (c.counters[i] + 1) % kCounterSpans[i];
  return v;
}

void clamp_to_pitch_box(float v[3]) {
  v[0] = std::clamp(v[0], -kGoalX, kGoalX);
  v[1] = std::clamp(v[1], -1000.0f, -500.0f);
  v[2] = std::clamp(v[2], -kPitchZ, kPitchZ);
}

}  // namespace

// Pulls the ball's position towards x = 8000 on its own half and towards z = 4000. A ball at x
// 4000, z 0 gives e = 0.2 and g = 0.35, hence a target at x 4800, z 1400. The clamped ball is also
// left in look_ahead, which zoom_for_target reads, so this has to run first.
void look_ahead_target(float out[3]) {
  float p[3] = {g_ball.m.x, g_ball.m.y, g_ball.m.z};
  clamp_to_pitch_box(p);
  ProgrammeCamera& c = g_programme_camera;
  std::copy(p, p + 3, c.look_ahead);
  const float e = 0.4f * std::min(1.0f, std::fabs(p[0]) / 8000.0f);
  const float toward = p[0] < 0 ? -8000.0f : 8000.0f;
  const float g = p[2] > 4000.0f ? 0.1f : 0.1f + 0.5f * std::min(1.0f, (4000.0f - p[2]) / 8000.0f);
  out[0] = e * toward + p[0] * (1.0f - e);
  out[1] = p[1] / 2.0f;
  out[2] = g * 4000.0f + p[2] * (1.0f - g);
}

// The further the ball is from z = 0, the less the requested zoom counts. At a z of about 8729 k
// reaches 1 and the zoom is 9 at midfield, falling to 7 at an x of about 13465; at the same
// distance on the negative side it is 5.
float zoom_for_target(float z) {
  const ProgrammeCamera& c = g_programme_camera;
  const float cz = c.look_ahead[2] * 0.00011456066f;
  const float k = cz * cz;
  if (c.look_ahead[2] > 0) {
    const float e = c.look_ahead[0] * 0.000074266616f;
    return k * ((1.0f - e * e) * 9.0f + e * e * 7.0f) + (1.0f - k) * z;
  }
  return (1.0f - k) * z + 5.0f * k;
}

namespace {

// Keeps the target height between -300 and -250 whatever the eye does: an eye at -310 gives -290,
// and one at -350 or beyond gives -250. The two branches meet at -300, so a moving eye causes no
// jump.
float low_height(float eye_height) {
  if (eye_height >= -300.0f) return -300.0f;
  return std::min(-eye_height - 600.0f, -250.0f);
}

// The projection distance grows with the distance to the target, which holds the subject's size
// while the eye moves. The factors come to distance x zoom / 56: 5600 units at zoom 10 give 1000.
// That value moves the near plane to 28, and a view direction with y above 0.2 draws the far plane
// in from 15000 towards 10000. It uses the smoothed target, so that must be updated first.
void apply_zoom(float zoom) {
  ProgrammeCamera& c = g_programme_camera;
  const float dx = c.smoothed[0] - c.eye[0], dy = c.smoothed[1] - c.eye[1], dz = c.smoothed[2] - c.eye[2];
  const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  const float d = std::clamp(distance * 0.2f * zoom * 0.08928572f, 500.0f, 3000.0f);
  set_projection_distance(d);
  const float vy = distance > 0 ? dy / distance : 0.0f;
  const float e = (d - 500.0f) * 0.0004f;
  const float f = vy > 0.2f ? (vy - 0.2f) * 1.25f : 0.0f;
  set_clip_planes(10.0f + 90.0f * e, 15000.0f - 5000.0f * f);
}

// Shots from 17 up get their eye in the next highlight_camera_step, where phase 0 makes them start
// without easing.
void place_shot_eye() {
  ProgrammeCamera& c = g_programme_camera;
  if (c.shot < 17) fixed_shot_eye(c.shot, c.eye);
  c.animated_progress = 0;
}

// Kind 0 cuts to another shot, kind 1 keeps the eye but changes target and zoom, and kind 2
// changes the playback step alone. A step of 0 in the record leaves the current one. Phase 0 makes
// the next camera step snap, while phase 2 only restarts the zoom's easing.
void take_switch(const ProgrammeSwitch& s) {
  ProgrammeCamera& c = g_programme_camera;
  c.playback_step = s.playback_step ? s.playback_step : c.playback_step;
  if (s.kind == 2) return;
  c.target_mode = s.target_mode;
  c.target_player = s.target_player;
  c.target_parameter = s.target_parameter;
  c.zoom = s.zoom;
  c.blend = s.blend;
  c.phase = s.kind == 1 ? 2 : 0;
  if (s.kind == 0) {
    c.shot = s.target_mode != 0 ? s.shot : 0;
    place_shot_eye();
  }
}

// Switches are taken in the order they were filed and are not sorted, so callers must file the
// earlier frame first. A third one is dropped, and a negative frame becomes 0, which falls due in
// the first camera step.
void schedule(int kind, int frame, std::uint8_t mode, float zoom, std::uint8_t player = 0, std::uint8_t step = 0) {
  ProgrammeCamera& c = g_programme_camera;
  if (c.switch_count >= 2) return;
  ProgrammeSwitch& s = c.switches[c.switch_count++];
  s = ProgrammeSwitch{};
  s.kind = static_cast<std::uint8_t>(kind);
  s.frame = static_cast<std::uint16_t>(std::max(frame, 0));
  s.target_mode = mode;
  s.zoom = zoom;
  s.target_player = player;
  s.playback_step = step;
}

bool p_reached_threshold() {
  const ProgrammeCamera& c = g_programme_camera;
  return c.threshold_frame < kNoFrame && replay_current_frame() >= c.threshold_frame;
}

float ball_z_at_frame(int frame) { return replay_entry_axis(frame, kReplayFigures, 2); }

// Shot 26's slow-down: the playback drops to step 1 when the ball is struck
// at goal four frames ahead, and goes back to step 2 once the picture has
// reached that frame; it is armed again once the ball ahead is no longer
// struck.
void slow_down_step() {
  ProgrammeCamera& c = g_programme_camera;
  const int p = replay_current_frame();
  const int ahead = std::min(p + 4, replay_last_frame());
  const bool struck = replay_ball_state(ahead) == kStruckBallState;
  if (c.slow_armed) {
    if (struck) {
      c.playback_step = 1;
      c.threshold_frame = static_cast<std::uint16_t>(ahead);
      c.slow_armed = 0;
    }
    return;
  }
  // Shot 26 starts unarmed with a threshold of 0, so it passes here at once and arms only when the
  // ball ahead is not struck. With the picture at frame 40 and a strike at 44, step 1 lasts until
  // frame 44 is shown.
  if (p < c.threshold_frame) return;
  if (c.playback_step == 1) c.playback_step = 2;
  if (!struck) c.slow_armed = 1;
}

void moving_shot_eye() {
  ProgrammeCamera& c = g_programme_camera;
  const MovingShot& m = kMovingShots[c.shot - 20];
  if (c.phase == 0) {
    const int p = replay_current_frame();
    // Progress counts eight units to a replay frame. With a switch pending, the travel is measured
    // up to the switch's frame; otherwise it covers what is left of the clip, so 100 remaining
    // frames give an end of 800, reached after 400 further calls at step 2.
    if (c.switch_count > 0) {
      c.progress = static_cast<std::uint32_t>(8 * p);
      c.progress_end = static_cast<std::uint32_t>(8 * c.switches[0].frame);
    } else {
      c.progress = 0;
      c.progress_end = static_cast<std::uint32_t>(8 * std::max(0, replay_last_frame() - p));
    }
  } else if (c.progress < c.progress_end) {
    c.progress += c.playback_step;
  }
  // These shots set their own playback step, overriding the one from setup: 2 until the threshold
  // frame and 3 from then on. With no threshold they stay at 2.
  if (c.shot == 21 || c.shot == 23 || c.shot == 24) c.playback_step = p_reached_threshold() ? 3 : 2;
  // Shot 23's path has a positive z, so mirroring it when the ball ends at positive z puts the eye
  // on the opposite side. Shot 26 below does the reverse and stays on the ball's side.
  if (c.phase == 0 && c.shot == 23) c.mirror_z = ball_z_at_frame(replay_last_frame()) > 0.0f ? 1 : 0;
  if (c.phase == 0 && c.shot == 26) {
    c.mirror_z = g_ball.m.z < 0.0f ? 1 : 0;
    c.slow_armed = 0;
    c.threshold_frame = 0;
  }
  if (c.shot == 26) slow_down_step();
  // A travel of no length counts as finished, which also avoids dividing by zero.
  float t = c.progress_end == 0 || c.progress >= c.progress_end ? 1.0f : static_cast<float>(c.progress) / static_cast<float>(c.progress_end);
  // Fast at first and slowing to the end: half the progress gives 0.75 of the way.
  if (c.shot == 22 || c.shot == 24 || c.shot == 26) t = 1.0f - (1.0f - t) * (1.0f - t);
  const float mirror_x = c.side == 0 ? -1.0f : 1.0f;
  float start[3] = {m.start[0], m.start[1], m.start[2]};
  // Starts across the pitch from the ball and follows it each call, which is why the z mirroring
  // below leaves this shot out.
  if (c.shot == 25) start[2] = -g_ball.m.z;
  float eye[3];
  for (int a = 0; a < 3; ++a) eye[a] = start[a] + (m.end[a] - start[a]) * t;
  if (c.shot == 21 || c.shot == 24) {
    // Around the player, on the line from the goal's centre through him.
    const MatchPlayer& pl = g_match_players.slots[c.target_player < kMatchPlayerSlots ? c.target_player : 0];
    // For these two shots the table's x is a distance from the player along the line away from the
    // goal. Shot 21 stays 3000 beyond him, while shot 24's negative values put the eye between him
    // and the goal, closing from 2000 to 500.
    const float gx = mirror_x * kGoalLineX;
    float ux = pl.x - gx, uz = pl.z;
    const float len = std::sqrt(ux * ux + uz * uz);
    if (len > 0.0f) {
      ux /= len, uz /= len;
    } else {
      ux = mirror_x, uz = 0.0f;
    }
    eye[0] = pl.x + ux * eye[0];
    // The distance is worked out again because eye[0] already holds a world position by now.
    eye[2] = pl.z + uz * (start[0] + (m.end[0] - start[0]) * t);
  } else {
    eye[0] *= mirror_x;
    if (c.mirror_z && c.shot != 25) eye[2] = -eye[2];
  }
  const float zoom = (1.0f - t) * m.z0 + t * m.z1;
  if (c.phase == 0) {
    std::copy(eye, eye + 3, c.eye);
    c.eye[3] = zoom;
  } else {
    // Outside phase 0 the eye closes 5% of the gap a call, whatever the playback step, which
    // softens jumps in a path tied to a moving player or ball. The fourth element is the zoom,
    // eased alike and then written over c.zoom.
    for (int a = 0; a < 3; ++a) c.eye[a] += 0.05f * (eye[a] - c.eye[a]);
    c.eye[3] = 0.95f * c.eye[3] + 0.05f * zoom;
  }
  c.zoom = c.eye[3];
}

// Without a loaded clip the eye stays where it was. The position found in the clip is mirrored in
// x for side 1.
void animated_shot_eye() {
  ProgrammeCamera& c = g_programme_camera;
  const AnimData& clip = c.clips.clips[c.shot - 17];
  if (!clip) return;
  float a = 0.0f;
  if (c.shot == 17) {
    // As the target comes within reach of the goal point.
    const float dx = c.target[0] - c.goal_point[0], dy = c.target[1] - c.goal_point[1], dz = c.target[2] - c.goal_point[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The target is still the one from the previous camera step, so phase 0 ignores it and begins
    // at the clip's start. A target 600 from the goal point gives 1 - 600 / 1500 = 0.6 of the
    // clip.
    if (c.phase != 0 && d < kGoalPointReach) a = 1.0f - d / kGoalPointReach;
  } else {
    // The 200 units are playback steps, not calls: at step 4 the rise takes 50 calls after frame
    // 10.
    if (c.phase != 0 && replay_current_frame() > kRiseStartFrame) c.animated_progress += c.playback_step;
    a = std::min(1.0f, c.animated_progress / kRiseFrames);
  }
  CameraAnim anim;
  camera_anim_init(&anim);
  if (!camera_anim_set(&anim, clip, 0.0f) && !anim.clip) return;
  camera_anim_seek(&anim, a * anim.duration);
  camera_anim_update(&anim, 0);
  float eye[3];
  camera_anim_eye(anim, eye);
  if (c.side == 1) eye[0] = -eye[0];
  for (int k = 0; k < 3; ++k) c.eye[k] = c.phase == 0 ? eye[k] : c.eye[k] + 0.1f * (eye[k] - c.eye[k]);
}
}  // namespace

void reset_programme_camera() { g_programme_camera = ProgrammeCamera{}; }

// Expects a count, the offset of a table, and in that table one file offset for each clip, all
// little-endian. The resulting clips point into bytes, so the block must outlive them. On failure
// out is left untouched.
bool parse_programme_camera_file(const std::uint8_t* bytes, std::size_t size, ProgrammeCameraClips* out) {
  if (!bytes || size < kFileHeaderBytes || size > 0xffffffffu) return false;
  const std::uint32_t count = plat::load_u32_le(bytes);
  const std::uint32_t table = plat::load_u32_le(bytes + 4);
  if (count != kProgrammeCameraClips) return false;
  // The table offset is compared with size before the subtraction, which would otherwise wrap
  // round to a huge value.
  if (table < kFileHeaderBytes || table > size || size - table < 4u * kProgrammeCameraClips) return false;
  std::uint32_t offsets[kProgrammeCameraClips];
  for (int i = 0; i < kProgrammeCameraClips; ++i) {
    offsets[i] = plat::load_u32_le(bytes + table + 4u * static_cast<std::uint32_t>(i));
    if (offsets[i] < table + 4u * kProgrammeCameraClips || offsets[i] >= size) return false;
  }
  ProgrammeCameraClips clips;
  for (int i = 0; i < kProgrammeCameraClips; ++i) {
    // A clip runs to the next clip that starts after it, or to the end.
    std::uint32_t end = static_cast<std::uint32_t>(size);
    // Clips may be stored in any order. In a file of 900 bytes with offsets 300, 700 and 500, the
    // first ends at 500, the second at 900 and the third at 700.
    for (int j = 0; j < kProgrammeCameraClips; ++j)
      if (offsets[j] > offsets[i]) end = std::min(end, offsets[j]);
    const AnimData clip{bytes + offsets[i], end - offsets[i]};
    CameraAnim anim;
    camera_anim_init(&anim);
    camera_anim_set(&anim, clip, 0.0f);
    if (!anim.clip) return false;
    clips.clips[i] = clip;
  }
  *out = clips;
  return true;
}

void set_programme_camera_file(FileId file) { g_programme_camera.file = file; }

namespace {
void programme_camera_loaded(LoadCompletionRecord* record) {
  const std::uint32_t size = record->words[kCompletionSizeWord];
  programme_camera_file_arrived(arena_ptr(record->words[kCompletionDataWord], size), size);
}
}  // namespace

// Takes over the block: it is kept while its clips are in use, or freed here when it does not
// parse. A null block only clears the request mark, so that loading can be tried again.
void programme_camera_file_arrived(void* block, std::uint32_t size) {
  ProgrammeCamera& c = g_programme_camera;
  c.requested = 0;
  ProgrammeCameraClips clips;
  if (block && parse_programme_camera_file(static_cast<const std::uint8_t*>(block), size, &clips)) {
    c.block = arena_addr(block);
    c.block_size = size;
    c.clips = clips;
  } else if (block) {
    heap_free(block);
  }
}

void load_programme_camera_file() {
  ProgrammeCamera& c = g_programme_camera;
  if (c.block || c.requested) return;
  c.requested = request_file_load(c.file, programme_camera_loaded, nullptr, 0, nullptr) ? 1 : 0;
}

// The clips are emptied together with the block because they point into it; animated_shot_eye then
// finds none and leaves the eye alone.
void release_programme_camera_file() {
  ProgrammeCamera& c = g_programme_camera;
  if (c.block) heap_free(arena_ptr(c.block, c.block_size));
  c.block = 0;
  c.block_size = 0;
  c.clips = ProgrammeCameraClips{};
}

bool programme_camera_file_loaded() { return g_programme_camera.block != 0; }

// The random start is drawn once and holds until reset_programme_camera. Later calls step through
// the seeds one by one, so successive programmes begin with different counters.
void seed_programme_camera() {
  ProgrammeCamera& c = g_programme_camera;
  reset_camera();
  if (!c.seeded) {
    c.seed = static_cast<std::uint32_t>(match_random_below(100));
    c.seeded = 1;
  }
  derive_counters();
  c.seed = (c.seed + 1) % kSeedSpan;
}

void advance_programme_camera() {
  ProgrammeCamera& c = g_programme_camera;
  c.seed = (c.seed + 1) % kSeedSpan;
  derive_counters();
}

void camera_anim_eye(const CameraAnim& anim, float out[3]) {
  // The view matrix maps the eye to the origin: eye = -t x R transposed.
  const auto& m = anim.matrix.m;
  for (int i = 0; i < 3; ++i) out[i] = -(m[3][0] * m[i][0] + m[3][1] * m[i][1] + m[3][2] * m[i][2]);
}

void fixed_shot_eye(int shot, float out[3]) {
  const int s = std::clamp(shot, 0, 16);
  for (int a = 0; a < 3; ++a) out[a] = kFixedEyes[s][a];
}

// Pass 0 mostly shows the wide view, pass 1 a closer angle and later passes the travelling shots.
// The clip must already be in the replay ring, since the choices read its last frame and the
// ball's present position. Phase 0 makes the first camera step snap to the new shot, so nothing
// eases over from the previous clip.
void setup_highlight_shots(const HighlightWindow& w, const HighlightRow& row, int pass) {
  ProgrammeCamera& c = g_programme_camera;
  const std::uint8_t step = g_highlight_programme.playback_step;
  c.phase = 0;
  c.switch_count = 0;
  c.next_switch = 0;
  c.aim_at_goal = 0;
  c.zoom_mode = 0;
  c.playback_step = step;
  c.side = w.ball_side;
  c.target_mode = 0;
  c.target_parameter = 0;
  c.shot = 0;
  c.zoom = 4.0f;
  c.threshold_frame = kNoFrame;
  const std::uint8_t category = row.category;
  const int key = w.key_frame;
  // The shot and player that face the attacked goal.
  const bool far_goal = c.side == 1;
  const std::uint8_t keeper = far_goal ? kKeeperSide1 : kKeeperSide0;
  const bool chance = category >= kCategoryChanceFirst && category <= kCategoryChanceLast;
  const bool run_up = category == kCategoryRunUp || category == kCategoryRunUpOther;
  if (pass == 0) {
    if (category >= kCategoryChanceFirst && category <= kCategoryMerged) {
      const std::uint32_t c3 = take_counter(3);
      // One time in three the counter is 0 and the default wide view stays. Value 1 looks at the
      // keeper from the far end of the pitch, and value 2 from behind his own goal.
      if (c3 != 0) {
        c.target_mode = category == kCategoryMerged ? 1 : 3;
        c.blend = 0.3f;
        c.target_player = keeper;
        c.shot = c3 == 1 ? (far_goal ? 7 : 11) : (far_goal ? 14 : 10);
        c.zoom = c3 == 1 ? 10.0f : 15.0f;
      }
    } else if (category == kCategoryExtended || category == kCategoryChanceLast) {
      if (take_counter(2) == 1) {
        c.target_player = keeper;
        c.shot = far_goal ? 7 : 11;
        c.target_mode = 3;
        c.zoom = 8.0f;
        c.blend = 0.8f;
      }
    } else if (run_up) {
      c.target_player = w.subject;
      c.target_mode = 3;
      if (g_ball.m.z > 0.0f) {
        c.zoom = 25.0f;
        c.blend = 0.2f;
        c.shot = g_ball.m.x < 0.0f ? 15 : 16;
      } else {
        c.zoom = 30.0f;
        c.blend = 0.3f;
        c.shot = 1;
      }
      schedule(1, kRunUpSwitchFrame, 0, 4.0f);
    } else if (row.kind != kCaptureFoul || row.player >= kNoRowPlayer || replay_last_frame() <= kFoulCloseFrames) {
      // With no known ball play frame, the zoom stays at 4, drifts from 5 to 4 or drifts from 4 to
      // 5. The switch at frame 0 is what starts the slow easing of zoom mode 1.
      if (w.ball_play_frame >= kNoFrame) {
        c.zoom_mode = 1;
        const int r = match_random_below(3);
        if (r == 1) c.zoom = 5.0f, schedule(1, 0, 0, 4.0f);
        if (r == 2) schedule(1, 0, 0, 5.0f);
      } else {
        c.zoom = 5.0f;
        schedule(1, w.ball_play_frame, 0, 4.0f);
      }
    } else {
      // A foul: the camera closes in on the player of the foul for its
      // last half second.
      schedule(1, replay_last_frame() - kFoulCloseFrames, 0, 4.0f, row.player);
      c.switches[0].target_parameter = 1;
    }
  } else if (pass == 1) {
    if (chance) {
      c.aim_at_goal = 1;
      c.shot = kChancePairs[take_counter(1)][c.side];
      c.target_mode = 1;
      c.zoom = 15.0f;
    } else if (run_up) {
      const std::uint32_t c4 = take_counter(4);
      // The animated shots are mirrored by side, so here it follows the half the ball is in
      // instead of the window's value.
      c.side = g_ball.m.x >= 0.0f ? 1 : 0;
      c.target_mode = 1;
      if (c4 == 0 || (c4 <= 2 && g_ball.m.z < 0.0f)) {
        c.shot = 17;
        c.zoom = 10.0f;
        c.goal_point[0] = g_ball.m.x < 0.0f ? -kGoalLineX : kGoalLineX;
        c.goal_point[1] = kGoalPointHeight;
        c.goal_point[2] = 0.0f;
      } else {
        c.shot = static_cast<std::uint8_t>(17 + c4);
        c.zoom = 15.0f;
      }
    } else if (category == kCategoryStrongShot) {
      c.shot = 1;
      c.target_mode = 1;
      c.zoom = 10.0f;
      // Slows to step 1 on the keeper at the key frame and returns to step 2 five frames later.
      // For a key of 120 the slow part runs from frame 120 to 125.
      schedule(1, key, 2, 30.0f, keeper, 1);
      schedule(2, key + 5, 0, 0.0f, 0, 2);
    } else {
      c.shot = kFirstPassPairs[take_counter(0)][c.side];
      c.target_player = row.player;
      c.zoom = 10.0f;
      // Following the scorer needs a valid player and a key frame late enough for a switch ten
      // frames before it; otherwise the camera watches the ball and leans towards the goal.
      if (category == kCategoryOwnGoal || row.player > kLastRowPlayer || key < kKeyLead || key >= kNoFrame) {
        c.aim_at_goal = 1;
        c.target_mode = 1;
      } else {
        c.target_mode = 2;
        if (match_random_below(2)) {
          schedule(1, key - 10, 2, 20.0f, row.player);
          schedule(1, key, 1, 15.0f);
        } else {
          c.aim_at_goal = 1;
          schedule(1, key, 1, 10.0f);
        }
      }
    }
  } else {
    const bool goal_chance = category == kCategoryChanceFirst || category == kCategoryChanceFirst + 1;
    // The counter is taken only for categories 9 and 10, so other clips do not disturb its
    // alternation.
    if (goal_chance && take_counter(7) == 1) {
      c.shot = 21;
      c.target_mode = 2;
      c.target_player = row.player;
    } else if (goal_chance || category == kCategoryMerged) {
      c.shot = 23;
      c.target_mode = 1;
    } else if (category == kCategoryExtended || category == kCategoryChanceLast) {
      const std::uint32_t c8 = take_counter(8);
      if (c8 == 0) {
        c.shot = 21;
        c.target_mode = 2;
        c.target_player = row.player;
      } else if (c8 == 1) {
        c.shot = 22;
        c.target_mode = 4;
        c.mirror_z = match_random_below(2) != 0 ? 1 : 0;
      } else {
        c.shot = 23;
        c.target_mode = 1;
      }
    } else if (run_up) {
      const bool late = take_counter(6) == 1;
      c.shot = late ? 26 : 25;
      c.target_mode = late ? 5 : 4;
    } else {
      // A key frame below 20 leaves no room for a cut, so shot 22 covers the whole pass and the
      // counter is not used up. Otherwise shot 20 runs until ten frames before the key and then
      // cuts to 21, 24 or 23.
      const std::uint32_t c5 = key < kKeyLead ? 0 : take_counter(5);
      c.mirror_z = match_random_below(2) != 0 ? 1 : 0;
      c.shot = c5 == 0 ? 22 : 20;
      c.target_mode = 4;
      if (c5 != 0) {
        c.threshold_frame = static_cast<std::uint16_t>(key);
        const std::uint8_t next = c5 == 1 ? (match_random_below(2) != 0 ? 21 : 24) : 23;
        schedule(0, key - 10, next == 23 ? 1 : 2, c.zoom, next == 23 ? 0 : row.player, step);
        c.switches[0].shot = next;
      }
    }
  }
  place_shot_eye();
}

// Runs once per picture. The eye comes first because the target height depends on it, and the zoom
// last because it needs both. Phases 0 and 2 last one step and fall to 1, the normal following
// state; phase 3 holds the target until a switch or a new setup.
void highlight_camera_step() {
  ProgrammeCamera& c = g_programme_camera;
  if (c.phase == 0) mark_all_charmodels_in_view();
  if (c.shot >= 20 && c.shot <= 26) moving_shot_eye();
  else if (c.shot >= 17 && c.shot <= 19) animated_shot_eye();
  set_camera_eye(c.eye[0], c.eye[1], c.eye[2]);
  // Step 4 is full rate, so the target's smoothing slows together with the playback.
  const float f = static_cast<float>(c.playback_step) * 0.25f;
  float target[3] = {c.target[0], c.target[1], c.target[2]};
  if (c.phase != 3) {
    const MatchPlayer* p = is_player_id(c.target_player) ? &player_by_id(c.target_player) : nullptr;
    switch (c.target_mode) {
      case 0: look_ahead_target(target); break;
      case 1: target[0] = g_ball.m.x, target[1] = low_height(c.eye[1]), target[2] = g_ball.m.z; break;
      case 2:
      case 3:
        if (p) {
          const float bx = g_ball.m.x, bz = g_ball.m.z;
          const float t = c.target_mode == 3 ? c.blend : 0.0f;
          // In mode 3 the target lies blend of the way from player to ball: with 0.3, a player at
          // x 10000 and a ball at 12000 give 10600. Mode 2 uses 0 and stays on the player.
          target[0] = p->x + (bx - p->x) * t, target[1] = low_height(c.eye[1]), target[2] = p->z + (bz - p->z) * t;
        } else {
          target[0] = g_ball.m.x, target[1] = low_height(c.eye[1]), target[2] = g_ball.m.z;
        }
        break;
      default: target[0] = g_ball.m.x, target[1] = std::min(g_ball.m.y, -250.0f), target[2] = g_ball.m.z; break;
    }
    // Once the ball is past the goal line, the target found in this step is the last, so the
    // camera does not chase it behind the goal. Modes 2 and 5 are exempt.
    if (c.phase == 1 && c.target_mode != 2 && c.target_mode != 5 && std::fabs(g_ball.m.x) > kGoalX) c.phase = 3;
    if (c.aim_at_goal) {
      const float gx = (c.side ? kGoalX : -kGoalX) - target[0], gz = -target[2];
      const float l = std::sqrt(gx * gx + gz * gz);
      if (l > 0.0f) {
        // Moves the target a quarter of the way to the goal's centre, at most 375 units: 800 away
        // gives 200, and 2000 away gives 375.
        const float move = std::min(l, 1500.0f);
        target[0] += gx / l * move * 0.25f;
        target[2] += gz / l * move * 0.25f;
      }
    }
    std::copy(target, target + 3, c.target);
  }
  for (int a = 0; a < 3; ++a)
    c.smoothed[a] = c.phase == 0 ? c.target[a] : c.smoothed[a] + f * kTargetSmoothing[std::min<int>(c.target_mode, 5)] * (c.target[a] - c.smoothed[a]);
  set_camera_target(c.smoothed[0], c.smoothed[1], c.smoothed[2]);
  if (c.phase == 0) {
    c.current_zoom = c.zoom;
    c.ease = 1.0f;
    c.counter = 240.0f;
  } else {
    float o;
    if (c.zoom_mode == 1) {
      c.ease = c.phase == 2 ? 0.0f : std::min(1.0f, c.ease + f * 0.0001f);
      o = c.ease;
    } else {
      c.counter = c.phase == 2 ? 0.0f : c.counter + c.playback_step;
      // The weight grows with the square of the counter: 120 of 240 gives 0.25. A cut sets the
      // counter to its end value, so the zoom then follows c.zoom directly, as the travelling
      // shots need.
      o = c.counter >= 240.0f ? 1.0f : (c.counter / 240.0f) * (c.counter / 240.0f);
    }
    c.current_zoom = (1.0f - o) * c.current_zoom + o * c.zoom;
  }
  float zoom = c.current_zoom;
  if (c.target_mode == 0) {
    c.smoothed_zoom = c.phase == 0 ? zoom_for_target(zoom) : 0.95f * c.smoothed_zoom + 0.05f * zoom_for_target(zoom);
    zoom = c.smoothed_zoom;
  }
  apply_zoom(zoom);
  if (c.phase == 0 || c.phase == 2) c.phase = 1;
  if (c.next_switch < c.switch_count && replay_current_frame() >= c.switches[c.next_switch].frame) {
    take_switch(c.switches[c.next_switch]);
    c.next_switch += 1;
    // Emptying the list lets a travelling shot that was just cut to measure its path to the end of
    // the clip instead of to a frame already passed.
    if (c.next_switch >= c.switch_count) c.switch_count = 0, c.next_switch = 0;
  }
  g_highlight_programme.playback_step = c.playback_step;
}

// Drops the remaining smoothing by putting the view right on the last target; phase 1 keeps a
// later step from treating the frozen picture as a cut.
void freeze_highlight_camera() {
  ProgrammeCamera& c = g_programme_camera;
  c.phase = 1;
  std::copy(c.target, c.target + 3, c.smoothed);
  set_camera_target(c.smoothed[0], c.smoothed[1], c.smoothed[2]);
}

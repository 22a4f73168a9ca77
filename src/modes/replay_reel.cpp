// Replay reel playback.
//
//   step 0  prepare the reel (a scene-camera reel loops; any other is seen
//           through the tour camera, its shot cycles placed by a new seed)
//   step 1  request the current clip's file into the clip buffer
//   step 2  wait for an idle load queue
//   step 3  copy the clip into the replay ring, find its first and last frame
//   step 4  the clip's own motions (none are kept apart in this game)
//   step 5  wait for an idle load queue; the replay starts; the callback
//   step 6  request the next clip's file (the first again when looping)
//   step 7  one replay frame a call until the end frame
//   step 8  the clip ends; the reel ends (9) or goes on with the next (2)
//   step 9  the clip buffer freed; level 1 back to 0; report the end
// A clip larger than the buffer is not taken, and one shorter than the ring
// is not copied: the clip then has no recorded frames and ends at once.
#include "modes/replay_reel.h"

#include <algorithm>
#include <cstring>

#include "graphics/characters/model_instance.h"
#include "platform/byte_order.h"
#include "platform/d3dx8.h"
#include "core/random.h"
#include "graphics/data/skeleton_post.h"
#include "graphics/data/view_params.h"
#include "match/core/ball.h"
#include "match/core/match_player.h"
#include "match/core/pitch.h"
#include "presentation/camera_kinds.h"
#include "presentation/camera_local.h"
#include "presentation/camera_points.h"
#include "presentation/replay/replay_buffer.h"
#include "presentation/replay_playback.h"
#include "shell/game_main.h"
#include "core/memory_area.h"

ReplayReelControl g_replay_reel;
// Starting a reel does not clear this, so the seed carries over and the next tour reel begins
// elsewhere in the shot cycles.
ReelCamera g_reel_camera;

namespace {

constexpr int kClipArea = 12;
constexpr int kStopWithin = 16;
constexpr int kTourCamera = 11;
constexpr int kSceneCamera = 3;
constexpr int kPairCamera = 13;
constexpr std::uint8_t kLastFigure = 22;
constexpr float kPropScale = 0.2f;
constexpr float kReelProjection = 1430.0f;
constexpr std::uint16_t kPairLeastDistance = 512;
constexpr std::uint32_t kSideField = 840;
constexpr std::uint32_t kMirrorField = 844;
constexpr std::uint32_t kSeedSpan = 10000;

// Eye start and end, field of view start and end, of the tour shots.
struct TourShot {
  float start[3];
  float end[3];
  float view[2];
};
constexpr TourShot kTourShots[9] = {
    {{13000, -50, 9500}, {7000, -1000, 9000}, {50, 20}},
    {{13000, -50, -9500}, {7000, -1000, -9000}, {50, 20}},
    {{0, -1300, 3000}, {3000, -1000, 1000}, {40, 20}},
    {{0, -1300, -3000}, {3000, -1000, -1000}, {40, 20}},
    {{14976, -1500, 2000}, {14976, -800, 0}, {40, 10}},
    {{14976, -1500, -2000}, {14976, -800, 0}, {40, 10}},
    {{14500, -416, 234.8f}, {14500, -208, 156.5f}, {25, 20}},
    {{0, -500, 0}, {0, -300, 0}, {50, 30}},
    {{10000, -2000, 0}, {6000, -600, 0}, {15, 20}},
};
// Both cycles hold indices into kTourShots: place 1 of either one is shot 3.
constexpr std::uint8_t kSixShotCycle[6] = {0, 3, 4, 1, 2, 5};
constexpr std::uint8_t kFourShotCycle[4] = {0, 3, 1, 2};
// The highest eased shot index, not a count: shots 0 to 5 are eased.
constexpr int kEasedShots = 5;
constexpr int kMirroredShot = 6, kGoalLineShot = 7, kCrossShot = 8;
constexpr float kBeyondPlayer = 3000.0f;
constexpr float kEyeFollow = 0.05f;
// Share of the remaining gap the target closes per call, indexed by target_kind: 0 the ball, 1 a
// player, 2 the spot at the ball.
constexpr float kTargetFollow[3] = {0.1f, 0.1f, 0.2f};
constexpr float kSpotLowest = -250.0f;
constexpr float kPairProjection = 1127.5f;
constexpr float kPairNear = 50.0f, kPairFar = 16000.0f;
constexpr int kPairHeadBone = 16;
constexpr float kPairLowestTarget = -128.0f;

// The 16-bit field of the clip's end frame record (0 without a ring).
std::int16_t end_frame_field(std::uint32_t field) {
  const std::uint8_t* ring = replay_ring();
  if (!ring) return 0;
  // Reads the frame at the reel's current end, so the result depends on start_replay_clip having
  // set the range.
  const int f = std::clamp(g_replay_reel.end, 0, kReplayRingFrames - 1);
  return static_cast<std::int16_t>(plat::load_u16_le(ring + kReplayFrameBytes * static_cast<std::uint32_t>(f) + field));
}

// A figure 0..22 of the match, or null (the ball stands in).
MatchPlayer* reel_figure(int id) { return id >= 0 && id <= kLastFigure ? &g_match_players.slots[id] : nullptr; }

int g_extra_mesh = 0;

int reel_step() { return static_cast<int>(get_system_mode(1)); }
void to_step(int step) { set_system_mode(1, static_cast<std::uint32_t>(step)); }

// A clip file is a packed block; the loaded block is copied into the clip
// buffer when it fits and freed.
void clip_arrived(LoadCompletionRecord* record) {
  ReplayReelControl& r = g_replay_reel;
  const std::uint32_t size = record->words[kCompletionSizeWord];
  void* block = arena_ptr(record->words[kCompletionDataWord], size);
  // Cleared before the size test, so a clip that does not fit leaves 0 here and start_replay_clip
  // empties the ring instead of copying.
  r.loaded_bytes = 0;
  if (block && r.buffer && size <= kClipBufferBytes) {
    std::memcpy(r.buffer, block, size);
    r.loaded_bytes = size;
  }
  heap_free(block);
}

// 1 when the load was asked for or the clip has no file; 0 while the queue
// refuses it.
int load_clip(int index) {
  ReplayReelControl& r = g_replay_reel;
  // Forgets the previous clip's size even when no load follows; otherwise a clip without a file
  // would replay the old buffer. Such a clip returns 1 so that the caller does not wait on it.
  r.loaded_bytes = 0;
  if (!r.buffer || index < 0 || index >= r.clip_count) return 1;
  LoadOptions options;
  options.raw_area = options.data_area = kClipArea;
  return request_file_load(r.clips[index].file, clip_arrived, nullptr, 0, &options) ? 1 : 0;
}

const ReplayClipEntry& clip() { return g_replay_reel.clips[g_replay_reel.index % std::max<int>(1, g_replay_reel.clip_count)]; }

void begin_replay_clip() {
  ReplayReelControl& r = g_replay_reel;
  set_model_rendering(1);
  if (clip().replay_mode) start_replay_sides();
  else start_replay_all();
  // For a tour clip players[0] is the shot kind and players[1] the figure to watch. The shot is
  // chosen after the replay has started, because the first camera frame reads the current replay
  // frame.
  if (r.camera_kind == kTourCamera) {
    if (r.scene_camera) choose_tour_shot(0, 0);
    else choose_tour_shot(clip().players[0], clip().players[1]);
    tour_camera_frame();
  }
  if (r.callback) r.callback(r.index, replay_current_frame(), r.start, r.end);
}

// 1 once the end frame is reached.
int play_replay_clip_frame() {
  ReplayReelControl& r = g_replay_reel;
  // Without stepping the replay frame stands still, but stop requests, the callback and the tour
  // and pair cameras are still served.
  if (!(r.flags & kReelNoStepping)) {
    play_replay_frame(r.camera_kind == kTourCamera ? 6 : 8, 0, 0);
    if (g_replay_playback.sides_swapped) apply_replay_frame_swapped();
    else apply_replay_frame();
  }
  if ((r.flags & kReelStopRequested) && !(r.flags & kReelStopApplied)) {
    // The end is moved once per request. At frame 40 of a clip ending at 200 it becomes 56; were
    // it worked out again on each call, it would keep running ahead of the current frame.
    r.flags |= kReelStopApplied;
    r.end = std::min(r.end, replay_current_frame() + kStopWithin);
    if (r.end < replay_last_frame()) g_match_players.state.replay_control.end_frame = static_cast<std::uint16_t>(r.end);
  }
  if (r.callback) r.callback(r.index, replay_current_frame(), r.start, r.end);
  if (r.camera_kind == kSceneCamera && !(r.flags & kReelNoStepping)) update_scene_camera();
  else if (r.camera_kind == kTourCamera) tour_camera_frame();
  else if (r.camera_kind == kPairCamera) pair_camera_frame();
  return replay_current_frame() >= r.end ? 1 : 0;
}

void end_replay_reel() {
  ReplayReelControl& r = g_replay_reel;
  heap_free(r.buffer);
  // start_replay_reel frees a buffer that is still set, so the pointer must not outlive the block.
  r.buffer = nullptr;
  g_replay_playback.playing = 0;
}

bool prop_entry_fits(const std::uint8_t* list, std::size_t size, int count) {
  if (!list || size < 8 || count <= 0) return false;
  const std::uint32_t offset = plat::load_u32_le(list + 4);
  // The offset is tested against size first so that size - offset cannot wrap, and the product is
  // formed in 64 bits so that a huge count cannot overflow into a small one.
  return offset >= 8 && offset <= size && static_cast<std::uint64_t>(count) * kPropEntryBytes <= size - offset;
}

float load_float(const std::uint8_t* p) {
  const std::uint32_t bits = plat::load_u32_le(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

// Takes over from a reel that may still hold its buffer, and clears the old flags so that an
// earlier stop request does not end the new reel. The clip array is kept by pointer and must stay
// valid while the reel plays; a count of 300 is cut to 255. If the buffer cannot be had, no file
// is requested and the clips play as empty.
void start_replay_reel(std::uint32_t scene_camera, const ReplayClipEntry* clips, int count,
                       ReplayReelCallback callback) {
  if (g_replay_reel.buffer) heap_free(g_replay_reel.buffer);
  ReplayReelControl& r = g_replay_reel;
  r = ReplayReelControl{};
  r.clips = clips;
  r.clip_count = static_cast<std::uint8_t>(clips ? std::clamp(count, 0, 255) : 0);
  r.scene_camera = scene_camera;
  r.callback = callback;
  r.buffer = static_cast<std::uint8_t*>(heap_calloc_in(kClipArea, 1, kClipBufferBytes));
}

void reset_reel_camera() { g_reel_camera = ReelCamera{}; }

void reset_tour_camera() {
  ReelCamera& t = g_reel_camera;
  reset_camera();
  // The first reel draws a seed from random_below and later ones add 1, so successive reels start
  // one place further on. Seed 7 gives place 1 in the six-shot cycle and place 3 in the four-shot
  // cycle.
  if (!t.seeded) {
    t.seed = random_below(100);
    t.seeded = 1;
  } else {
    t.seed = (t.seed + 1) % kSeedSpan;
  }
  t.cycle6 = static_cast<std::uint8_t>(t.seed % 6);
  t.cycle4 = static_cast<std::uint8_t>(t.seed % 4);
}

void choose_tour_shot(int kind, int player) {
  ReelCamera& t = g_reel_camera;
  // Without a figure from 1 to 22 even the fixed shots are dropped, and the six-shot cycle
  // watching the ball is used.
  if (player <= 0 || player > kLastFigure) kind = 0;
  if (kind >= 1 && kind <= 3) {
    // Kinds 1 to 3 map to shots 6 to 8 with target kinds 0 to 2: kind 2 is the goal-line shot,
    // aimed at the player.
    t.shot = static_cast<std::uint8_t>(kMirroredShot + kind - 1);
    t.target_kind = static_cast<std::uint8_t>(kind - 1);
  } else if (kind == 4) {
    t.shot = kFourShotCycle[t.cycle4];
    t.cycle4 = static_cast<std::uint8_t>((t.cycle4 + 1) % 4);
    t.target_kind = 1;
  } else {
    t.shot = kSixShotCycle[t.cycle6];
    t.cycle6 = static_cast<std::uint8_t>((t.cycle6 + 1) % 6);
    t.target_kind = 2;
  }
  t.player = static_cast<std::uint8_t>(std::clamp(player, 0, 255));
  t.side_flag = end_frame_field(kSideField) > 0 ? 1 : 0;
  t.first = 1;
  t.frozen = 0;
}

// Blends the chosen shot's start and end by the progress through the clip, then lets eye, view and
// target drift towards the result. choose_tour_shot must have run for the clip: it sets first,
// which makes this call jump to the shot instead of drifting from the last one.
void tour_camera_frame() {
  ReelCamera& t = g_reel_camera;
  const TourShot& shot = kTourShots[t.shot % 9];
  if (t.first) {
    // Progress is measured against the end frame, not the clip's length. A clip over frames 10 to
    // 100 starts with p = 80 and q = 800, and the first call gives 86 / 800 = 0.1075.
    t.p = 8.0f * static_cast<float>(replay_current_frame());
    t.q = 8.0f * static_cast<float>(g_replay_reel.end);
    t.negate_z = t.shot == kMirroredShot && end_frame_field(kMirrorField) >= 1 ? 1 : 0;
  }
  if (t.p < t.q) t.p += 6.0f;
  // An end frame of 0 would divide by zero; it counts as a finished shot, as does p reaching q.
  float l = t.q > 0.0f && t.p < t.q ? t.p / t.q : 1.0f;
  float a[3] = {shot.start[0], shot.start[1], shot.start[2]};
  float b[3] = {shot.end[0], shot.end[1], shot.end[2]};
  // The shots are written for one end of the pitch; without the side flag x changes sign for the
  // other.
  if (!t.side_flag) a[0] = -a[0], b[0] = -b[0];
  // Fast at first and slow towards the end: halfway, 0.5 becomes 0.75.
  if (t.shot <= kEasedShots) l = 1.0f - (1.0f - l) * (1.0f - l);
  if (t.negate_z) a[2] = -a[2], b[2] = -b[2];
  if (t.shot == kGoalLineShot) {
    const MatchPlayer* p = reel_figure(t.player);
    const float px = p ? p->x : g_ball.m.x, pz = p ? p->z : g_ball.m.z;
    const float gx = t.side_flag ? kGoalLineX : -kGoalLineX;
    const float dx = px - gx, dz = pz;
    const float len = std::sqrt(dx * dx + dz * dz);
    // The eye goes 3000 beyond the player on the line from the goal's centre, so the goal lies
    // behind him. With dx = -3000 and dz = 4000 the length is 5000 and the offset (-1800, 2400). A
    // player exactly on the centre gets no offset.
    const float ux = len > 0.0f ? dx / len : 0.0f, uz = len > 0.0f ? dz / len : 0.0f;
    a[0] = b[0] = px + ux * kBeyondPlayer;
    a[2] = b[2] = pz + uz * kBeyondPlayer;
  } else if (t.shot == kCrossShot) {
    a[2] = b[2] = -g_ball.m.z;
  }
  const float view = shot.view[0] + l * (shot.view[1] - shot.view[0]);
  for (int k = 0; k < 3; ++k) {
    const float eye = a[k] + l * (b[k] - a[k]);
    // After the first call the eye closes 5 percent of the gap each time: 1000 units away, it
    // moves 50.
    t.eye[k] = t.first ? eye : t.eye[k] + kEyeFollow * (eye - t.eye[k]);
  }
  t.view = t.first ? view : 0.95f * t.view + 0.05f * view;
  float point[3] = {};
  // Worked out after the eye, because the player and ball points take the eye's new height.
  if (t.target_kind == 1) {
    player_target_point(reel_figure(t.player), t.eye[1], point);
  } else if (t.target_kind == 0) {
    ball_target_point(t.eye[1], point);
  } else {
    point[0] = g_ball.m.x;
    point[1] = std::min(g_ball.m.y, kSpotLowest);
    point[2] = g_ball.m.z;
  }
  // Once the ball is past the goal line the target stays put for the rest of the clip, while eye
  // and view go on moving. Player targets are exempt, and so is the first call, which has to set a
  // target.
  if (!t.first && t.target_kind != 1 && ball_past_goal_line()) t.frozen = 1;
  if (!t.frozen)
    for (int k = 0; k < 3; ++k)
      t.target[k] = t.first ? point[k] : t.target[k] + kTargetFollow[t.target_kind % 3] * (point[k] - t.target[k]);
  set_camera_eye(t.eye[0], t.eye[1], t.eye[2]);
  set_camera_target(t.target[0], t.target[1], t.target[2]);
  apply_camera_zoom(t.view);
  // Cleared last, since the steps above still read it.
  t.first = 0;
}

// Places the eye at the clip's distance and angle from the first figure and aims at the second. An
// id above 22 finds no figure, and the ball's position is used for it.
void pair_camera_frame() {
  const ReplayClipEntry& c = clip();
  MatchPlayer* p = reel_figure(c.players[0]);
  MatchPlayer* q = reel_figure(c.players[1]);
  const float px = p ? p->x : g_ball.m.x, pz = p ? p->z : g_ball.m.z;
  const float d = static_cast<float>(g_replay_reel.distance);
  const float angle = camera_detail::angle_radians(static_cast<std::uint32_t>(c.angle) + 0x4000u);
  // Height is negative upwards and grows with distance: at 512 the eye's y is about -149.
  set_camera_eye(px + d * std::sin(angle), -(d / 6.0f) - 64.0f, pz + d * std::cos(angle));
  float h = g_ball.m.y;
  if (q) {
    h = drawn_bone_world_position(q, kPairHeadBone).y;
  }
  h = std::min(h, kPairLowestTarget);
  const float previous = get_camera_target_y();
  // Smooths the height by a tenth per call and settles at a third of h: for h = -300 the first
  // step from 0 gives -10, and the value tends to -100.
  set_camera_target(q ? q->x : g_ball.m.x, (h / 3.0f + 9.0f * previous) / 10.0f, q ? q->z : g_ball.m.z);
  set_projection_distance(kPairProjection);
  set_clip_planes(kPairNear, kPairFar);
}

void request_replay_reel_stop() { g_replay_reel.flags |= kReelStopRequested; }

// Prepares the loaded clip without starting it: fills the ring, picks the camera and finds the
// range to play. Models stay hidden until begin_replay_clip shows them.
void start_replay_clip() {
  ReplayReelControl& r = g_replay_reel;
  std::uint8_t* ring = replay_ring();
  if (ring && r.buffer && r.loaded_bytes >= kReplayRingBytes) {
    std::memcpy(ring, r.buffer, kReplayRingBytes);
    note_replay_frames_filled(kReplayRingFrames - 1, kReplayRingFrames);
  } else {
    // Without this the previous clip's frames would still be in the ring and play again.
    clear_replay_ring();
  }
  set_model_rendering(0);
  const ReplayClipEntry& c = clip();
  // An id above 22 in either place selects the pair camera, even in a scene-camera reel.
  r.camera_kind = c.players[0] > kLastFigure || c.players[1] > kLastFigure ? kPairCamera
                  : r.scene_camera                                         ? kSceneCamera
                                                                           : kTourCamera;
  r.distance = c.distance;
  if (r.camera_kind == kPairCamera) {
    set_camera_kind(kPairCamera);
    r.distance = std::max(r.distance, kPairLeastDistance);
    set_projection_distance(kReelProjection);
  } else if (r.camera_kind == kSceneCamera) {
    reset_camera_kind();
    set_camera_kind(kSceneCamera);
    set_projection_distance(kReelProjection);
  }
  int start = 0;
  while (start < kReplayRingFrames - 1 && replay_frame_empty(start)) ++start;
  int end = kReplayRingFrames - 1;
  while (end > 0 && replay_frame_empty(end)) --end;
  // The search from the front stops at the last frame at the latest; if that one is empty too,
  // nothing was recorded and the range becomes 0 to 0.
  if (replay_frame_empty(start)) start = end = 0;
  // The clip's own limits can only narrow the recorded range, and 0 means no limit: frames 5 to 90
  // with limits 20 and 120 play as 20 to 90.
  if (c.start_frame != 0 && c.start_frame > start) start = c.start_frame;
  if (c.end_frame != 0 && c.end_frame < end) end = c.end_frame;
  // A start limit beyond the end leaves a range of one frame rather than a reversed one.
  end = std::max(start, end);
  r.start = start;
  r.end = end;
  set_replay_range(start, end);
  g_replay_playback.playing = 1;
}

// Also rewinds: past the last clip the index returns to 0, whether the reel loops or ends. A stop
// request ends a looping reel too.
bool replay_reel_finished() {
  ReplayReelControl& r = g_replay_reel;
  if (r.flags & kReelStopRequested) return true;
  if (r.index < r.clip_count) return false;
  r.index = 0;
  return !(r.flags & kReelLoop);
}

// Call repeatedly until it returns 1. One call runs through as many steps as it can, and each step
// number is stored before the next step begins, so a call that has to wait resumes at the same
// place.
int snapshot_playback_step() {
  ReplayReelControl& r = g_replay_reel;
  switch (reel_step()) {
    case 0:
      if (r.scene_camera) {
        r.flags |= kReelLoop;
      } else {
        set_camera_kind(kTourCamera);
        reset_tour_camera();
      }
      to_step(1);
      [[fallthrough]];
    case 1:
      if (!load_clip(r.index)) return 0;
      to_step(2);
      [[fallthrough]];
    case 2:
      if (!loads_idle()) return 0;
      to_step(3);
      [[fallthrough]];
    case 3:
      start_replay_clip();
      to_step(4);
      [[fallthrough]];
    case 4:
      to_step(5);
      [[fallthrough]];
    case 5:
      if (!loads_idle()) return 0;
      begin_replay_clip();
      to_step(6);
      [[fallthrough]];
    case 6: {
      int next = r.index + 1;
      if (next >= r.clip_count) next = (r.flags & kReelLoop) ? 0 : -1;
      // The next file may overwrite the clip buffer during play because step 3 has already copied
      // the current clip into the ring. A refused request is tried again on the next call.
      if (next >= 0 && !load_clip(next)) return 0;
      to_step(7);
      [[fallthrough]];
    }
    case 7:
      if (!play_replay_clip_frame()) return 0;
      to_step(8);
      [[fallthrough]];
    case 8:
      ++r.index;
      set_model_rendering(0);
      set_camera_roll(0.0f);
      set_projection_distance(kReelProjection);
      if (!replay_reel_finished()) {
        // Back to step 2, not 1: step 6 has already requested this clip's file.
        to_step(2);
        return 0;
      }
      to_step(9);
      [[fallthrough]];
    default:
      end_replay_reel();
      to_step(0);
      return 1;
  }
}

int scene_prop_count(const std::uint8_t* list, std::size_t size) {
  if (!list || size < 8) return 0;
  const auto count = static_cast<std::int32_t>(plat::load_u32_le(list));
  // A list whose entries do not fit in size counts as empty, and so does a zero or negative count.
  return prop_entry_fits(list, size, count) ? count : 0;
}

// The models array needs room for scene_prop_count entries. Places whose mesh or model is not
// available are left null, which destroy_scene_prop_models expects.
void create_scene_prop_models(ModelInstance** models, const std::uint8_t* list, std::size_t size,
                              const SceneMeshTable& meshes) {
  const int count = scene_prop_count(list, size);
  if (!models) return;
  const std::uint8_t* entries = count ? list + plat::load_u32_le(list + 4) : nullptr;
  for (int i = 0; i < count; ++i) {
    // The list is taken backwards: with three entries, models[0] comes from entry 2.
    const std::uint8_t* e = entries + kPropEntryBytes * static_cast<std::size_t>(count - 1 - i);
    models[i] = nullptr;
    const std::uint32_t mesh = plat::load_u32_le(e);
    if (mesh >= static_cast<std::uint32_t>(std::max(0, meshes.count)) || !meshes.meshes || !meshes.meshes[mesh]) continue;
    ModelInstance* m = model_create(0, 0, 0, 1, g_extra_mesh ? 1 : 0);
    if (!m) continue;
    model_attach_mesh(m, 0, *meshes.meshes[mesh]);
    if (g_extra_mesh) model_attach_extra_mesh(m, 0, *meshes.meshes[mesh]);
    m->enabled = 1;
    // The x axis is mirrored as well as scaled: a stored x of 100 becomes -20, while y and z keep
    // their sign.
    m->position[0] = -kPropScale * load_float(e + 4);
    m->position[1] = kPropScale * load_float(e + 8);
    m->position[2] = kPropScale * load_float(e + 12);
    for (int k = 0; k < 3; ++k) m->angles[k] = load_float(e + 16 + 4 * k);
    plat::D3DXMatrixScaling(&m->root, load_float(e + 28), load_float(e + 32), load_float(e + 36));
    m->state = 1;
    models[i] = m;
  }
}

void destroy_scene_prop_models(ModelInstance** models, const std::uint8_t* list, std::size_t size) {
  if (!models) return;
  // The count comes from the list again, so it must be the same list the models were created from.
  // Entries are set to null, so a second call destroys nothing twice.
  const int count = scene_prop_count(list, size);
  for (int i = 0; i < count; ++i) {
    if (models[i]) model_destroy(models[i]);
    models[i] = nullptr;
  }
}

// Read when models are created; those already made keep the meshes they have.
void set_scene_prop_extra_mesh(int flag) { g_extra_mesh = flag; }

int scene_variant_two() { return 0; }

void reset_replay_reel_control() {
  g_replay_reel = ReplayReelControl{};
  g_extra_mesh = 0;
}

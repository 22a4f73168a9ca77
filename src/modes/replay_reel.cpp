// Replay reel playback.
//
//   step 0  prepare the reel (a scene-camera reel loops)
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
#include "presentation/replay_playback.h"
#include "shell/game_main.h"
#include "core/memory_area.h"

ReplayReelControl g_replay_reel;

namespace {

constexpr int kClipArea = 12;
constexpr int kStopWithin = 16;
constexpr int kTourCamera = 11;
constexpr int kSceneCamera = 3;
constexpr int kPairCamera = 13;
constexpr std::uint8_t kLastFigure = 22;
constexpr float kPropScale = 0.2f;

int g_extra_mesh = 0;

int reel_step() { return static_cast<int>(get_system_mode(1)); }
void to_step(int step) { set_system_mode(1, static_cast<std::uint32_t>(step)); }

// A clip file is a packed block; the loaded block is copied into the clip
// buffer when it fits and freed.
void clip_arrived(LoadCompletionRecord* record) {
  ReplayReelControl& r = g_replay_reel;
  const std::uint32_t size = record->words[kCompletionSizeWord];
  void* block = arena_ptr(record->words[kCompletionDataWord], size);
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
  if (r.callback) r.callback(r.index, g_replay_playback.current, r.start, r.end);
}

// 1 once the end frame is reached.
int play_replay_clip_frame() {
  ReplayReelControl& r = g_replay_reel;
  if (!(r.flags & kReelNoStepping)) play_replay_frame(r.camera_kind == kTourCamera ? 6 : 8, 0, 0);
  if ((r.flags & kReelStopRequested) && !(r.flags & kReelStopApplied)) {
    r.flags |= kReelStopApplied;
    r.end = std::min(r.end, g_replay_playback.current + kStopWithin);
    g_replay_playback.end = std::min(g_replay_playback.end, r.end);
  }
  if (r.callback) r.callback(r.index, g_replay_playback.current, r.start, r.end);
  return g_replay_playback.current >= r.end ? 1 : 0;
}

void end_replay_reel() {
  ReplayReelControl& r = g_replay_reel;
  heap_free(r.buffer);
  r.buffer = nullptr;
  g_replay_playback.playing = 0;
}

bool prop_entry_fits(const std::uint8_t* list, std::size_t size, int count) {
  if (!list || size < 8 || count <= 0) return false;
  const std::uint32_t offset = plat::load_u32_le(list + 4);
  return offset >= 8 && offset <= size && static_cast<std::uint64_t>(count) * kPropEntryBytes <= size - offset;
}

float load_float(const std::uint8_t* p) {
  const std::uint32_t bits = plat::load_u32_le(p);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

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

void request_replay_reel_stop() { g_replay_reel.flags |= kReelStopRequested; }

void start_replay_clip() {
  ReplayReelControl& r = g_replay_reel;
  std::uint8_t* ring = replay_ring();
  if (ring && r.buffer && r.loaded_bytes >= kReplayRingBytes) std::memcpy(ring, r.buffer, kReplayRingBytes);
  else clear_replay_ring();
  set_model_rendering(0);
  const ReplayClipEntry& c = clip();
  r.camera_kind = c.players[0] > kLastFigure || c.players[1] > kLastFigure ? kPairCamera
                  : r.scene_camera                                         ? kSceneCamera
                                                                           : kTourCamera;
  int start = 0;
  while (start < kReplayRingFrames - 1 && replay_frame_empty(start)) ++start;
  int end = kReplayRingFrames - 1;
  while (end > 0 && replay_frame_empty(end)) --end;
  if (replay_frame_empty(start)) start = end = 0;
  if (c.start_frame != 0 && c.start_frame > start) start = c.start_frame;
  if (c.end_frame != 0 && c.end_frame < end) end = c.end_frame;
  end = std::max(start, end);
  r.start = start;
  r.end = end;
  set_replay_range(start, end);
  seek_replay(start);
  g_replay_playback.playing = 1;
}

bool replay_reel_finished() {
  ReplayReelControl& r = g_replay_reel;
  if (r.flags & kReelStopRequested) return true;
  if (r.index < r.clip_count) return false;
  r.index = 0;
  return !(r.flags & kReelLoop);
}

int snapshot_playback_step() {
  ReplayReelControl& r = g_replay_reel;
  switch (reel_step()) {
    case 0:
      if (r.scene_camera) r.flags |= kReelLoop;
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
      if (!replay_reel_finished()) {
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
  return prop_entry_fits(list, size, count) ? count : 0;
}

void create_scene_prop_models(ModelInstance** models, const std::uint8_t* list, std::size_t size,
                              const SceneMeshTable& meshes) {
  const int count = scene_prop_count(list, size);
  if (!models) return;
  const std::uint8_t* entries = count ? list + plat::load_u32_le(list + 4) : nullptr;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* e = entries + kPropEntryBytes * static_cast<std::size_t>(count - 1 - i);
    models[i] = nullptr;
    const std::uint32_t mesh = plat::load_u32_le(e);
    if (mesh >= static_cast<std::uint32_t>(std::max(0, meshes.count)) || !meshes.meshes || !meshes.meshes[mesh]) continue;
    ModelInstance* m = model_create(0, 0, 0, 1, g_extra_mesh ? 1 : 0);
    if (!m) continue;
    model_attach_mesh(m, 0, *meshes.meshes[mesh]);
    if (g_extra_mesh) model_attach_extra_mesh(m, 0, *meshes.meshes[mesh]);
    m->enabled = 1;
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
  const int count = scene_prop_count(list, size);
  for (int i = 0; i < count; ++i) {
    if (models[i]) model_destroy(models[i]);
    models[i] = nullptr;
  }
}

void set_scene_prop_extra_mesh(int flag) { g_extra_mesh = flag; }

int scene_variant_two() { return 0; }

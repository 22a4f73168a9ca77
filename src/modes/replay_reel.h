// Replay reel playback and scene prop models. The attract demo can play a
// reel of recorded replay clips: each clip file holds a full replay ring,
// played in turn while the next clip's file loads. A scene's prop models
// are made from its prop list and a table of meshes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesys/load_queue.h"

inline constexpr std::uint32_t kClipBufferBytes = 256000;

struct ReplayClipEntry {
  FileId file = 0;
  std::uint8_t replay_mode = 0;
  std::uint16_t start_frame = 0;
  std::uint16_t end_frame = 0;
  std::uint16_t distance = 0;
  std::uint16_t angle = 0;
  std::uint8_t players[2] = {255, 255};
};

using ReplayReelCallback = void (*)(int clip, int frame, int start, int end);

enum ReplayReelFlag : std::uint8_t {
  kReelLoop = 1,
  kReelStopRequested = 2,
  kReelStopApplied = 4,
  kReelNoStepping = 8,
};

// Lifetime: one reel, from start_replay_reel to the step that ends it.
struct ReplayReelControl {
  const ReplayClipEntry* clips = nullptr;
  std::uint8_t clip_count = 0;
  std::uint32_t scene_camera = 0;
  std::uint8_t* buffer = nullptr;
  ReplayReelCallback callback = nullptr;
  std::uint8_t index = 0;
  std::uint8_t flags = 0;
  // The bytes of the clip in the buffer (0: none arrived or refused) and
  // the clip's start and end frame.
  std::uint32_t loaded_bytes = 0;
  int start = 0;
  int end = 0;
  int camera_kind = 0;
  // The pair camera's distance (the clip's, at least 512).
  std::uint16_t distance = 0;
};
extern ReplayReelControl g_replay_reel;

// The tour camera of the reel (camera kind 11): a shot from the shot table
// with its target kind, the two shot cycles whose positions come from the
// reel seed, and the camera's running eye, view and target. Lifetime: the
// seed for the session (reset_reel_camera for tests), the rest per clip.
struct ReelCamera {
  std::uint32_t seed = 0;
  std::uint8_t seeded = 0;
  std::uint8_t cycle6 = 0;
  std::uint8_t cycle4 = 0;
  std::uint8_t shot = 0;
  std::uint8_t target_kind = 0;
  std::uint8_t player = 0;
  std::uint8_t side_flag = 0;
  std::uint8_t first = 1;
  std::uint8_t negate_z = 0;
  std::uint8_t frozen = 0;
  float p = 0, q = 0;
  float eye[3] = {};
  float view = 0;
  float target[3] = {};
};
extern ReelCamera g_reel_camera;
void reset_reel_camera();
// Resets the camera and draws the reel seed (a draw the first time, then a
// counter 0..9999); the two shot cycles start at the seed's positions.
void reset_tour_camera();
// Kind 1..3: shots 6..8 at the ball, the player or the ball's spot; 4 the
// next of the four-shot cycle at the player; 0 (and any kind with no
// player) the next of the six-shot cycle at the ball's spot.
void choose_tour_shot(int kind, int player);
void tour_camera_frame();
// Camera kind 13: the eye beside the clip's first player at its distance
// and angle, the target on the second.
void pair_camera_frame();

void start_replay_reel(std::uint32_t scene_camera, const ReplayClipEntry* clips, int count,
                       ReplayReelCallback callback);
// One step a frame on level 1 of the system mode record; 1 on the call that
// ends the reel.
int snapshot_playback_step();
// Asks the reel to stop: the clip playing ends at most 16 frames later.
void request_replay_reel_stop();
// Copies a clip image into the replay ring and positions the replay at its
// first recorded frame (or the clip's own start).
void start_replay_clip();
bool replay_reel_finished();

// A scene's prop list: {u32 count, u32 offset of the entries} and 40-byte
// entries (mesh index, position, rotation, scale).
inline constexpr std::size_t kPropEntryBytes = 40;
struct MeshData;
struct ModelInstance;
struct SceneMeshTable {
  int count = 0;
  const MeshData* const* meshes = nullptr;
};
// The entries the list's bytes really hold (0 for a count or offset that
// does not fit).
int scene_prop_count(const std::uint8_t* list, std::size_t size);
// Models of the props, last entry first: slot i the i-th entry taken;
// entries with no mesh leave a null slot. `models` has room for the count.
void create_scene_prop_models(ModelInstance** models, const std::uint8_t* list, std::size_t size,
                              const SceneMeshTable& meshes);
void destroy_scene_prop_models(ModelInstance** models, const std::uint8_t* list, std::size_t size);
void set_scene_prop_extra_mesh(int flag);
int scene_variant_two();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_replay_reel_control();

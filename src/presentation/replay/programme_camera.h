// The highlights programme's camera. Each pass of a clip is filmed by a short
// shot list chosen from the clip's category, the pass and rotating choice
// counters, so repeated clips are filmed differently: a shot fixes or moves
// the eye (fixed spots 0..16, animated shots 17..19 from the programme
// camera file, moving shots 20..26), a target mode aims at the ball, a
// player or a blend, a zoom sets the projection distance, and up to two
// scheduled switches change shot, target, zoom and playback step.
//
// The programme camera file is a relocatable block: u32 count (3), u32 table
// offset, then three u32 offsets (from the block's first byte) of the camera
// clips of shots 17, 18 and 19. A block with any other count, or whose table
// or clips do not fit in its bytes, is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory_area.h"
#include "filesys/load_queue.h"
#include "graphics/data/anim_data.h"

struct HighlightRow;
struct HighlightWindow;

inline constexpr FileId kProgrammeCameraFile = 0x10900;
inline constexpr int kProgrammeCameraClips = 3;

// The file's three camera clips (views into its bytes).
struct ProgrammeCameraClips {
  AnimData clips[kProgrammeCameraClips];
};
// Reads a programme camera file field by field; false (and out untouched)
// for a block that is refused.
bool parse_programme_camera_file(const std::uint8_t* bytes, std::size_t size, ProgrammeCameraClips* out);

struct ProgrammeSwitch {
  std::uint8_t shot = 0, playback_step = 0, kind = 0, target_mode = 0, target_player = 0, target_parameter = 0;
  std::uint16_t frame = 0;
  float zoom = 4.0f;
  float blend = 0.0f;
};

// Lifetime: the choice seed for the session, the rest per pass;
// reset_programme_camera for tests.
struct ProgrammeCamera {
  std::uint32_t side = 0;
  std::uint8_t shot = 0;
  std::uint8_t phase = 0;
  std::uint8_t playback_step = 4;
  std::uint8_t target_mode = 0;
  std::uint8_t target_player = 0;
  std::uint8_t target_parameter = 0;
  std::uint8_t aim_at_goal = 0;
  std::uint8_t zoom_mode = 0;
  float eye[4] = {}, target[4] = {}, smoothed[4] = {};
  float zoom = 4.0f, current_zoom = 4.0f, smoothed_zoom = 4.0f, ease = 1.0f, counter = 240.0f;
  float blend = 0.0f;
  ProgrammeSwitch switches[2];
  std::uint8_t switch_count = 0, next_switch = 0;
  std::uint32_t progress = 0, progress_end = 0;
  std::uint32_t mirror_z = 0;
  // From this frame moving shots 21, 23 and 24 play at step 3 (300: never);
  // moving shot 26 keeps the frame it slowed down for here.
  std::uint16_t threshold_frame = 300;
  // Moving shot 26 slows down once for the ball struck at goal a few frames
  // ahead, and is armed again once the ball is no longer struck.
  std::uint32_t slow_armed = 0;
  std::uint32_t seed = 0;
  std::uint8_t seeded = 0;
  std::uint32_t counters[9] = {};
  float look_ahead[3] = {};
  float animated_progress = 0;
  // Shot 17 runs its animation as the target nears this goal point.
  float goal_point[3] = {};
  // The loaded file: its block, size and the clips in it.
  std::uint32_t file = kProgrammeCameraFile;
  ArenaAddr block = 0;
  std::uint32_t block_size = 0;
  std::uint8_t requested = 0;
  ProgrammeCameraClips clips;
};
extern ProgrammeCamera g_programme_camera;
void reset_programme_camera();

void set_programme_camera_file(FileId file);
void load_programme_camera_file();
void release_programme_camera_file();
bool programme_camera_file_loaded();
// Completion of the file's load (also used by the tests).
void programme_camera_file_arrived(void* block, std::uint32_t size);

void seed_programme_camera();
void advance_programme_camera();
void setup_highlight_shots(const HighlightWindow& window, const HighlightRow& row, int pass);
void highlight_camera_step();
void freeze_highlight_camera();
void fixed_shot_eye(int shot, float out[3]);
// The ball, held inside the pitch's box, pulled toward the middle of the
// attacked half (remembered for zoom_for_target).
void look_ahead_target(float out[3]);
// A zoom adjusted for where the last look-ahead target lies.
float zoom_for_target(float z);
// The eye of a camera animation's current view (its view matrix inverted).
struct CameraAnim;
void camera_anim_eye(const CameraAnim& anim, float out[3]);

// The stadium show: before a match and in the presentation modes the camera
// flies through the stadium along a list of shots. Each shot moves the
// camera linearly from a start to an end set-up over N frames (frames 0..N,
// so N + 1 pictures) and carries a stage script that hides stadium slots or
// model nodes and starts crowd effects for that shot.
//
// Show list (stored, little-endian; offsets from the list start):
//   0   i32 shot count n
//   4   n x u32 offsets of the shots
// Shot (offsets from the shot start):
//   4   i32 frame count N (at least 1)
//   8   f32 projection distance, 12 eye (3 x f32), 24 target  (start)
//   36  f32 projection distance, 40 eye, 52 target             (end)
//   68  the stage script: u32 words up to the end word 0xff000001
// Words 0 and 64 of a shot are not read. Every offset and count is checked
// when the list is read; a shot whose script has no end word inside the
// list is refused.
//
// The show resource of the stadium is a list of show lists ({u32 count,
// count x {u32 offset, u32 size}}, each entry a packed block holding one
// show list); `load_show_list` unpacks one of them into a block of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "presentation/stadium_data.h"

constexpr std::uint32_t kShowEnd = 0xff000001u;
constexpr std::uint32_t kShowHideSlots = 0xff000002u;
constexpr std::uint32_t kShowHideNodes = 0xff000003u;
constexpr std::uint32_t kShowEffects = 0xff000004u;
constexpr int kShowShotLimit = 256;
constexpr std::uint32_t kShowShotHeader = 68;

struct ShowShot {
  std::int32_t frames = 1;
  float projection[2] = {};
  float eye[2][3] = {};
  float target[2][3] = {};
  std::vector<std::uint32_t> script;  // ends with kShowEnd
};

struct ShowList {
  std::vector<ShowShot> shots;
};

// Reads a show list; false with the reason when it does not hold one.
bool read_show_list(ByteSpan bytes, ShowList* out, const char** error);
// The show resource: the show lists it holds, still packed.
bool read_show_resource(ByteSpan bytes, std::vector<ByteSpan>* lists, const char** error);

// The player. Lifetime: whole run; show_reset at the start of each show.
struct ShowPlayer {
  std::int32_t shot = 0;
  std::uint16_t state = 0;  // 0 shot not begun, 1 running, 2 finished or looped once
  std::int16_t frame = 0;
  std::int32_t running = 0;  // read by the stadium view callbacks
};
extern ShowPlayer g_show_player;

// The list the player plays (the loaded block, group 2 entry 0 of the
// effect resources); null when none is loaded.
void show_list_relocate(const ShowList* list);
const ShowList* show_list_current();

void show_reset();
void show_stop();
void show_set_running(int v);
int show_running();
int show_play_once();
int show_play_loop();
void show_camera_step(const ShowShot& shot);
void show_run_script(const std::vector<std::uint32_t>& script);

// The event scenes' camera shots: the stored shot table (loaded once) and
// the two shot starters that hand a row to the match camera.
#include <cstring>

#include "core/memory_area.h"
#include "core/random.h"
#include "match/core/match_player.h"
#include "modes/match_sequence.h"
#include "presentation/camera_kinds.h"
#include "presentation/match_camera.h"
#include "presentation/scenes/event_scenes.h"

SceneShotTableState g_scene_shot_table;

void reset_scene_shot_table() { g_scene_shot_table = SceneShotTableState{}; }

namespace {

// Camera constants of the shots.
constexpr int kPathKindFourKeys = 3;
constexpr float kDefaultShakeSpeed = 0.31f;
constexpr float kCloseShotResponse = 0.7f;
constexpr std::uint16_t kCueSectionsA = 4, kCueSectionsB = 8;
constexpr int kCastSubjects = 23;

// Parses into a local table, so a failed load changes only the state and leaves the global table's
// contents alone.
void shot_table_loaded(LoadCompletionRecord* record) {
  SceneShotTableState& t = g_scene_shot_table;
  const ArenaAddr data = record->words[kCompletionDataWord];
  const std::uint32_t size = record->words[kCompletionSizeWord];
  void* block = data && size ? arena_ptr(data, size) : nullptr;
  const char* error = nullptr;
  SceneShotTable table;
  const bool ok = block && parse_scene_shot_file(static_cast<const std::uint8_t*>(block), size, &table, &error);
  // The block can go before the table is stored, since the parsed rows hold their own copies of
  // the data.
  if (block) heap_free_if_managed(block);
  if (ok) t.table = std::move(table);
  t.state = ok ? kResourceReady : kResourceMissing;
}

}  // namespace

void request_scene_shot_table() {
  SceneShotTableState& t = g_scene_shot_table;
  // Only the first request starts a load. A table that is loading, ready or missing stays so until
  // reset_scene_shot_table clears the state.
  if (t.state != kResourceNone) return;
  if (data_file_size(kSceneShotFile) == 0) {
    t.state = kResourceMissing;
    return;
  }
  t.state = kResourceLoading;
  if (!request_file_load_simple(kSceneShotFile, shot_table_loaded, nullptr, 0)) t.state = kResourceMissing;
}

void install_scene_shot_table(const SceneShotTable& table) {
  g_scene_shot_table.table = table;
  g_scene_shot_table.state = kResourceReady;
}

// The shot number comes back on every path, so the result does not tell whether a shot started. A
// number out of range, a table that is not ready or a shot without rows returns before the scene
// record is touched.
int start_scene_shot(int shot, float seconds, int variant) {
  if (shot < 0 || shot >= kSceneShots) return shot;
  SceneShotTableState& t = g_scene_shot_table;
  if (t.state != kResourceReady) return shot;
  const SceneShotEntry& entry = t.table.shots[shot];
  if (entry.row_count == 0) return shot;
  EventSceneRecord& e = g_event_scenes;
  e.shot_number = static_cast<std::int16_t>(shot);
  // Variant 255 draws a row at random; any other value is reduced to its low 15 bits and wrapped,
  // so variant 7 of a shot with 3 rows takes row 1.
  const int index = variant == 255 ? random_below(100) % entry.row_count : (variant & 0x7fff) % entry.row_count;
  e.shot_variant = static_cast<std::int16_t>(index);
  const SceneShotRow& row = t.table.rows[entry.first_row + static_cast<std::uint32_t>(index)];
  const bool half = g_sequence.flags & seqflag::kHalfWindow;
  // Seconds become frames at 60 a second, or 30 with the half window flag: 4 seconds give 240 or
  // 120 frames.
  e.shot_frames = seconds * 60.0f / (half ? 2.0f : 1.0f);
  set_camera_view_distance(0.0f);
  if (row.lock_mode != 0) {
    // Subjects below 23 name a cast entry (side 0's players in entries
    // 0..10, side 1's in 11..21); the camera follows the player the scene
    // put there, the referee's figure when the entry is empty.
    int subject = row.subject;
    if (subject < kCastSubjects) {
      const MatchPlayer* p = scene_cast_player(subject);
      subject = p ? p->id : 0;
    }
    set_camera_mode(subject);
  }
  set_camera_lock(row.lock_mode);
  // Kinds from 128 up name a bank shot, so kind 130 starts bank shot 2 and the row's own keys and
  // shake values are not used. The mirror is set separately here, while start_camera_shot takes it
  // as an argument.
  if (row.kind >= 128) {
    start_bank_shot(row.lock_mode, row.kind - 128);
    set_path_mirror(entry.mirror);
  } else {
    const CameraPathData keys{row.keys, static_cast<std::uint32_t>(sizeof row.keys)};
    start_camera_shot(row.lock_mode, kPathKindFourKeys, keys, entry.mirror, e.shot_frames);
    set_camera_shake_ex(row.shake_amplitude, row.shake_speed > 0.0f ? row.shake_speed : kDefaultShakeSpeed,
                        row.shake_roll);
    if (row.kind != 0) {
      start_camera_anim(row.kind);
      set_camera_anim_projection(1);
    }
  }
  set_camera_flags(0);
  std::uint16_t mask = row.cue_mask;
  const std::uint16_t sections = mask & (kCueSectionsA | kCueSectionsB);
  // This reads the mirror that the branch above has put in force, so it must follow the start of
  // the shot. Flipping both bits swaps the two cue sections: mask 5 (4 and 1) becomes 9 (8 and 1).
  // A mask with both sections or neither is left unchanged.
  if (get_path_mirror() == kShotMirrorXReversed && (sections == kCueSectionsA || sections == kCueSectionsB))
    mask ^= kCueSectionsA | kCueSectionsB;
  set_scene_fx_mask(static_cast<std::uint8_t>(mask));
  e.driver = kDriverShot;
  e.shot_active = 1;
  e.camera_result = 0;
  return shot;
}

void start_scene_close_shot(int focus, int spot) {
  set_camera_shake(0.0f);
  set_camera_mode(focus);
  start_fixed_camera(spot);
  // A focus other than 0 gets a distance of 700 to 799, focus 0 a wider spread of 600 to 999.
  const float distance = focus != 0 ? 700.0f + random_below(100) : 600.0f + random_below(400);
  set_camera_view_distance(distance);
  set_camera_response(kCloseShotResponse);
  EventSceneRecord& e = g_event_scenes;
  e.driver = kDriverCloseShot;
  e.shot_active = 1;
  e.camera_result = 0;
}

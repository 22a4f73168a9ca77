// The scene preloader: what each event scene needs besides the resident
// match data (motion banks, its scene motion file, a prop set, an extra
// block; models and officials), loaded one kind a frame in the background
// while the scene before it plays, so that a scene's gate opens as soon as
// it is entered.
//
// Resource kinds are bits of a 16-bit mask (scenekind below). The preloader
// keeps a done mask; a scene's gate waits until every kind of the scene is
// in it, commits the per-scene kinds (the staged motion file moves from
// bank slot 6 to 5, the loaded prop set and extra block become current) and
// asks for the next scene's kinds.
//
// States of update_scene_preload:
//   0 first frame   wanted := the current scene's kinds; then as 1
//   1 choose        the first wanted kind not done that needs a load, else
//                   the next entry of the background queue
//   2 loading       the chosen kind's loader runs each frame until done
// A loader waits on the load queue at most kPreloadWaitLimit frames; a kind
// whose file is missing, refused or not loaded in that time counts as done
// (and failed): the gates go on, and a scene whose motion file is not in
// bank slot 5 at its gate is left out by the director.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"
#include "modes/match_sequence.h"

namespace scenekind {
inline constexpr std::uint32_t kBall = 0x1;
inline constexpr std::uint32_t kReferee = 0x2;
// Player models of SceneCast entries 0..2, 3..6, 7..10, 11..13, 14..17,
// 18..21.
inline constexpr std::uint32_t kPlayerModels = 0xFC;
inline constexpr std::uint32_t kBank1 = 0x100, kBank2 = 0x200, kBank3 = 0x400;
inline constexpr std::uint32_t kOfficials = 0x1000;
inline constexpr std::uint32_t kPropSet = 0x2000;
inline constexpr std::uint32_t kMotionFile = 0x4000;
inline constexpr std::uint32_t kExtraBlock = 0x8000;
// The per-scene kinds: tested again for every scene.
inline constexpr std::uint32_t kPerScene = kPropSet | kMotionFile | kExtraBlock;
}  // namespace scenekind

// Preload flags.
inline constexpr std::uint8_t kPreloadNothingWanted = 0x1;
inline constexpr std::uint8_t kPreloadQueueFinished = 0x2;
inline constexpr std::uint8_t kPreloadModelsRebuilt = 0x4;

inline constexpr int kPreloadQueueEntries = 16;
// Frames a loader waits on the load queue before it gives its kind up.
inline constexpr int kPreloadWaitLimit = 600;
// The motion bank slots of the scene motion files: current and staged.
inline constexpr int kSceneFileBankSlot = 5;
inline constexpr int kSceneStagingBankSlot = 6;
// The extra block of the prop-row scene and the last prop set.
inline constexpr FileId kSceneExtraBlockFile = 65747;
inline constexpr int kPropSets = 31;

// Lifetime: one presentation sequence; reset_scene_preload at its start.
// The done mask, the queue and the bank files live through the sequence;
// the prop set, motion file and extra block are per scene.
struct ScenePreload {
  // Scene motion files in bank slot 5 (current) and 6 (staged), and the
  // one wanted.
  FileId bank5_file = 0, bank6_file = 0, wanted_file = 0;
  // Extra blocks in resource slot 2 (current) and 3 (next), and the one
  // wanted.
  FileId extra_current = 0, extra_next = 0, wanted_extra = 0;
  std::uint32_t current_props = 0, loaded_props = 0, wanted_props = 0;
  std::uint8_t flags = 0;
  std::uint8_t state = 0;
  std::uint8_t loader_step = 0;
  std::uint8_t queue_index = 0;
  std::uint32_t kind = 0;
  std::uint32_t done = 0;
  std::uint32_t wanted = 0;
  std::uint32_t queue[kPreloadQueueEntries] = {};
  // Frames the current loader has waited, and the kinds given up.
  std::uint16_t wait = 0;
  std::uint32_t failed = 0;
  // The scene motion file of each list position, chosen once (the choice
  // draws from random stream 0 and may rewrite the item's p2); bit n of
  // `files_chosen` marks position n.
  FileId item_files[kSceneListEntries] = {};
  std::uint32_t files_chosen = 0;
};
extern ScenePreload g_scene_preload;
void reset_scene_preload();

// The kinds of the current (next false) or next scene.
std::uint32_t scene_resource_bits(bool next);
bool scene_resources_ready();
bool next_scene_resources_ready();
bool commit_current_scene_resources();
void request_next_scene_resources();
void request_scene_resources(std::uint32_t mask);
void clear_scene_preload();
bool scene_resources_pending();
// For kOfficials, kPropSet and kExtraBlock, when the next scene does not
// need the kind.
void release_scene_resources(std::uint32_t kind);
void update_scene_preload();
// At the sequence's end (a skip-all may leave the next scene's items
// loaded): the staged motion file, the prop set and the extra block are
// let go.
void release_scene_preload();

// The scene motion file of list position `position` (0 none), chosen once
// per sequence.
FileId scene_item_motion_file(int position);
// The prop set of a slot (0 none).
int scene_prop_set(int slot);
// The scene file index of a prop set (0 none).
int prop_set_file_index(int set);

// The prop set of the current scene: built when it becomes current, placed at the scene's set-up,
// its rows re-placed every frame (set 30), and released with the scene.
// Sets 6..29 and the stadium sets 1..5 need prop lists of their scene
// files; the prop rows of set 30 are built from the model in resource
// slot 0 and animated with the clips of the extra block.
void build_scene_prop_set();
void place_scene_props();
void update_prop_rows();
void release_scene_prop_set();

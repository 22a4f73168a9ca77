// The scene preloader (see the header for its states). The models of the
// ball, the referee and the players are the match's own, built by the match
// load before the sequence starts: those kinds are done as soon as they are
// chosen. The three scene officials, the motion banks, the scene motion
// file, the prop set and the extra block are loaded.
#include "presentation/scenes/scene_preload.h"

#include "core/memory_area.h"
#include "core/packed_block.h"
#include "filesys/resource_slots.h"
#include "graphics/characters/motion_banks.h"
#include "match/scenes/scene_props.h"
#include "presentation/scenes/event_scenes.h"
#include "presentation/scenes/scene_officials.h"
#include "presentation/stadium_env.h"

ScenePreload g_scene_preload;

namespace {

// The background queue's kinds, in the order they are loaded.
constexpr std::uint32_t kBackgroundQueue[kPreloadQueueEntries] = {
    scenekind::kBall,  scenekind::kReferee, 0x4,  0x20, 0x8, 0x40, 0x10, 0x80,
    scenekind::kBank1, scenekind::kBank2,   0,    0,    0,   0,    0,    0};

enum Status : int { kLoadIt = 0, kNothingToDo = 2 };
enum State : std::uint8_t { kFirstFrame = 0, kChoose = 1, kLoading = 2 };

// The items the preloader serves: the current one and the one after it.
struct Item {
  int position = -1;
  int slot = 0;
  int p0 = 0, p1 = 0;
};

Item current_item() {
  const SequenceState& s = g_sequence;
  if (s.position >= s.count || s.position >= kSceneListEntries || !s.scene_mask) return {};
  return {s.position, s.kind, s.params[0], s.params[1]};
}

// The item after the current one, as the list runner sees it.
Item next_item() {
  const SequenceState& s = g_sequence;
  if (!s.next_kind || s.position + 1 >= s.count || s.position + 1 >= kSceneListEntries) return {};
  return {s.position + 1, s.next_kind, s.next_params[0], s.next_params[1]};
}

constexpr int kPropRowSet = 30;
constexpr int kExtraBlockSlot = 3;

FileId item_motion_file(const Item& item) { return item.position < 0 ? 0 : scene_item_motion_file(item.position); }
FileId item_extra_block(const Item& item) { return item.slot == kExtraBlockSlot ? kSceneExtraBlockFile : 0; }
std::uint32_t item_prop_set(const Item& item) { return static_cast<std::uint32_t>(scene_prop_set(item.slot)); }

// Player-model groups of slots 5, 14, 15 and 16 by p0: bit 0 the side-0
// groups, bit 1 the side-1 groups; bits 3 and 4 narrow them.
std::uint32_t cast_groups(int p0) {
  const bool side0 = p0 & 1, side1 = p0 & 2;
  std::uint32_t mask = scenekind::kMotionFile;
  if (p0 & 8) {
    if (p0 & 16) return mask | (side0 ? 0xC : 0) | (side1 ? 0x60 : 0);
    return mask | (side0 ? 0x4 : 0) | (side1 ? 0x20 : 0);
  }
  if (p0 & 16) return mask | (side0 ? 0x8 : 0) | (side1 ? 0x40 : 0);
  return mask | (side0 ? 0x1C : 0) | (side1 ? 0xE0 : 0);
}

std::uint32_t item_bits(const Item& item) {
  if (item.slot == 0) return 0;
  std::uint32_t mask = 0;
  if (item.p1 & 1) mask |= scenekind::kBall | scenekind::kReferee | (item.p1 & 2 ? scenekind::kOfficials : 0);
  switch (item.slot) {
    case 1: mask |= item.p0 == 1 ? 0x601C : item.p0 == 2 ? 0x60E0 : 0x606C; break;
    case 2: mask |= (item.p0 & 1 ? 0x1C : 0) | (item.p0 & 2 ? 0xE0 : 0) | 0x4303; break;
    case 3: mask |= 0xA000; break;
    case 4: mask |= scenekind::kPropSet | cast_groups(item.p0); break;
    case 5: case 14: case 15: case 16: mask |= cast_groups(item.p0); break;
    case 11: mask |= 0x43FC; break;
    default: mask |= 0x40FC; break;
  }
  if (!item_motion_file(item)) mask &= ~scenekind::kMotionFile;
  if (!item_extra_block(item)) mask &= ~scenekind::kExtraBlock;
  if (!item_prop_set(item)) mask &= ~scenekind::kPropSet;
  return mask;
}

// --- the per-scene items: what is wanted, and whether it needs a load ---
//
// Each item wants the current scene's own file or set first, while it is
// not current yet (the first scene, or one entered before its item could
// be loaded), else the next scene's. An item already staged or current
// needs nothing.

Status prop_set_status() {
  ScenePreload& p = g_scene_preload;
  const std::uint32_t current = item_prop_set(current_item());
  p.wanted_props = current && current != p.current_props ? current : item_prop_set(next_item());
  if (!p.wanted_props || p.wanted_props == p.loaded_props || p.wanted_props == p.current_props) return kNothingToDo;
  return kLoadIt;
}

Status motion_file_status() {
  ScenePreload& p = g_scene_preload;
  p.bank5_file = motion_bank_file(kSceneFileBankSlot);
  const FileId current = item_motion_file(current_item());
  p.wanted_file = current && current != p.bank5_file ? current : item_motion_file(next_item());
  if (!p.wanted_file || p.wanted_file == p.bank6_file || p.wanted_file == p.bank5_file) return kNothingToDo;
  return kLoadIt;
}

Status extra_block_status() {
  ScenePreload& p = g_scene_preload;
  const FileId current = item_extra_block(current_item());
  p.wanted_extra = current && current != p.extra_current ? current : item_extra_block(next_item());
  if (!p.wanted_extra || p.wanted_extra == p.extra_next || p.wanted_extra == p.extra_current) return kNothingToDo;
  return kLoadIt;
}

Status kind_status(std::uint32_t kind) {
  switch (kind) {
    case scenekind::kPropSet: return prop_set_status();
    case scenekind::kMotionFile: return motion_file_status();
    case scenekind::kExtraBlock: return extra_block_status();
    default: return kLoadIt;
  }
}

// --- the loaders: a step machine on the sub-state each; true when done ---

enum LoaderStep : std::uint8_t { kStart = 0, kWaiting = 1 };

// A bounded wait on the load queue: true once it is idle or the wait has
// run out (the kind is then given up).
bool queue_settled() {
  ScenePreload& p = g_scene_preload;
  if (loads_idle()) return true;
  if (++p.wait < kPreloadWaitLimit) return false;
  p.failed |= p.kind;
  return true;
}

bool give_up() {
  g_scene_preload.failed |= g_scene_preload.kind;
  return true;
}

// The staged file is read into the top of the bank's memory area while the
// current scene's bank lies at its base; both must fit, or the staged read
// would overwrite the bank in use.
bool staging_fits(FileId file) {
  const int area = motion_bank_area(kSceneStagingBankSlot);
  const ArenaAddr base = area ? area_base(area) : 0;
  if (!base) return true;
  const std::uint64_t in_use = g_motion_banks.slots[kSceneFileBankSlot].size + kPackedBlockHeaderSize;
  // The staged copy must also lie above the unpacked bank at the commit.
  const std::uint64_t staged = 2ull * data_file_size(file) + 16;
  return in_use + staged <= area_size(area);
}

bool load_motion_bank_kind(int slot) {
  ScenePreload& p = g_scene_preload;
  if (p.loader_step == kStart) {
    if (motion_bank_loaded(slot)) return true;
    if (!load_motion_bank(slot)) return give_up();
    p.loader_step = kWaiting;
    return false;
  }
  if (!queue_settled()) return false;
  if (!motion_bank_loaded(slot)) p.failed |= p.kind;
  return true;
}

bool load_motion_file() {
  ScenePreload& p = g_scene_preload;
  const FileId file = p.wanted_file;
  if (p.loader_step == kStart) {
    if (!data_file_size(file) || !staging_fits(file)) return give_up();
    set_motion_bank_file(kSceneStagingBankSlot, file);
    if (!load_motion_bank(kSceneStagingBankSlot)) return give_up();
    p.loader_step = kWaiting;
    return false;
  }
  if (!queue_settled()) return false;
  if (motion_bank_file(kSceneStagingBankSlot) == file)
    p.bank6_file = file;
  else
    p.failed |= p.kind;
  return true;
}

// A file into a resource slot; `done` records it once it is there.
bool load_into_resource_slot(FileId file, int slot, FileId* done) {
  ScenePreload& p = g_scene_preload;
  if (p.loader_step == kStart) {
    if (!file || !data_file_size(file) || !resource_slot_load(file, slot)) return give_up();
    p.loader_step = kWaiting;
    return false;
  }
  if (!queue_settled()) return false;
  const ResourceSlot* r = resource_slot(slot);
  if (r && r->block && r->file_id == file)
    *done = file;
  else
    p.failed |= p.kind;
  return true;
}

bool load_prop_set() {
  ScenePreload& p = g_scene_preload;
  const FileId file = scene_file_id(prop_set_file_index(static_cast<int>(p.wanted_props)));
  FileId loaded = 0;
  const bool finished = load_into_resource_slot(file, 1, &loaded);
  if (finished && loaded) p.loaded_props = p.wanted_props;
  return finished;
}

bool load_extra_block() {
  ScenePreload& p = g_scene_preload;
  // The current scene's block goes straight to slot 2, the next scene's to
  // slot 3 (expanded into slot 2 at its commit).
  const bool for_current = p.wanted_extra == item_extra_block(current_item());
  return load_into_resource_slot(p.wanted_extra, for_current ? 2 : 3, for_current ? &p.extra_current : &p.extra_next);
}

// The three scene officials: their models asked for, then built once the
// reads are done (a wait that runs out builds them with what came).
bool load_officials() {
  ScenePreload& p = g_scene_preload;
  if (p.loader_step == kStart) {
    load_scene_officials();
    p.loader_step = kWaiting;
    return false;
  }
  if (!queue_settled()) return false;
  if (!setup_scene_officials()) p.failed |= p.kind;
  return true;
}

bool run_loader() {
  ScenePreload& p = g_scene_preload;
  switch (p.kind) {
    case 0: return true;
    case scenekind::kBank1: return load_motion_bank_kind(1);
    case scenekind::kBank2: return load_motion_bank_kind(2);
    case scenekind::kBank3: return load_motion_bank_kind(3);
    case scenekind::kMotionFile: return load_motion_file();
    case scenekind::kPropSet: return load_prop_set();
    case scenekind::kExtraBlock: return load_extra_block();
    case scenekind::kOfficials: return load_officials();
    default:
      // The match's own models (ball, referee, players), resident.
      if (p.kind & scenekind::kPlayerModels) p.flags |= kPreloadModelsRebuilt;
      return true;
  }
}

void choose_kind() {
  ScenePreload& p = g_scene_preload;
  p.kind = 0;
  p.wanted &= ~p.done;
  if (!p.wanted) p.flags |= kPreloadNothingWanted;
  for (std::uint32_t bit = 1; bit <= 0x8000 && p.wanted; bit <<= 1) {
    if (!(p.wanted & bit)) continue;
    p.wanted &= ~bit;
    if (kind_status(bit) == kLoadIt) {
      p.kind = bit;
      return;
    }
    p.done |= bit;
  }
  // Then the background queue, from where its walk stopped.
  for (; p.queue_index < kPreloadQueueEntries; ++p.queue_index) {
    std::uint32_t& entry = p.queue[p.queue_index];
    if (!entry) continue;
    const std::uint32_t kind = entry;
    entry = 0;
    if (p.done & kind) continue;
    if (kind_status(kind) == kLoadIt) {
      p.kind = kind;
      return;
    }
    p.done |= kind;
  }
  p.flags |= kPreloadQueueFinished;
}

}  // namespace

void reset_scene_preload() {
  g_scene_preload = ScenePreload{};
  for (int i = 0; i < kPreloadQueueEntries; ++i) g_scene_preload.queue[i] = kBackgroundQueue[i];
}

FileId scene_item_motion_file(int position) {
  ScenePreload& p = g_scene_preload;
  SequenceState& s = g_sequence;
  if (position < 0 || position >= kSceneListEntries || position >= s.count || !s.list[position].id) return 0;
  const std::uint32_t bit = 1u << position;
  if (!(p.files_chosen & bit)) {
    SceneListEntry& e = s.list[position];
    const int slot = position == s.position ? s.kind : position == s.position + 1 ? s.next_kind : 0;
    int p2 = e.params[2];
    p.item_files[position] = slot ? scene_motion_file(slot, e.params[0], &p2) : 0;
    if (!slot) return 0;  // not yet entered by the list runner: chosen later
    p.files_chosen |= bit;
    // The choice may have settled the item's variant: the item keeps it.
    e.params[2] = static_cast<std::uint8_t>(p2);
    if (position == s.position) s.params[2] = e.params[2];
    if (position == s.position + 1) s.next_params[2] = e.params[2];
  }
  return p.item_files[position];
}

int scene_prop_set(int slot) {
  switch (slot) {
    case 1:
      // The stadium's look picks the set; a fourth look takes set 4 (set 5
      // asks for a stadium option the match set-up does not keep).
      switch (stadium_env_value17()) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 3;
        case 3: return 4;
        default: return 0;
      }
    case 3: return kPropRowSet;
    case 4: {
      const std::uint32_t flags = g_sequence.flags;
      if ((flags & seqflag::kDaylight) && !(flags & 0x400)) return stadium_env_flag() ? 8 : 6;
      return 0;
    }
    default: return 0;
  }
}

int prop_set_file_index(int set) {
  if (set >= 1 && set <= 5) return 41 + set;
  if (set == 6 || set == 7) return 47;
  if (set == 8 || set == 9) return 48;
  if (set >= 10 && set <= 29) return 49 + (set - 10) / 2;
  if (set == kPropRowSet) return 62;
  return 0;
}

std::uint32_t scene_resource_bits(bool next) { return item_bits(next ? next_item() : current_item()); }

bool scene_resources_ready() {
  const std::uint32_t bits = scene_resource_bits(false);
  return (bits & ~g_scene_preload.done) == 0;
}

bool next_scene_resources_ready() {
  const std::uint32_t bits = scene_resource_bits(true);
  return (bits & ~g_scene_preload.done) == 0;
}

bool commit_current_scene_resources() {
  ScenePreload& p = g_scene_preload;
  const Item item = current_item();
  const std::uint32_t bits = item_bits(item);
  const std::uint32_t props = item_prop_set(item);
  if ((bits & scenekind::kPropSet) && props && p.loaded_props == props && p.current_props != props) {
    swap_resource_slots(0, 1);
    p.loaded_props = p.current_props;
    p.current_props = props;
    build_scene_prop_set();
  }
  const FileId file = item_motion_file(item);
  if ((bits & scenekind::kMotionFile) && file && p.bank6_file == file && motion_bank_file(kSceneFileBankSlot) != file) {
    commit_staged_motion_bank();
    p.bank6_file = 0;
  }
  p.bank5_file = motion_bank_file(kSceneFileBankSlot);
  const FileId extra = item_extra_block(item);
  if ((bits & scenekind::kExtraBlock) && extra && p.extra_next == extra && p.extra_current != extra) {
    p.extra_current = expand_resource_slot_3() ? extra : 0;
    p.extra_next = 0;
  }
  if (bits & scenekind::kPlayerModels) p.flags &= ~kPreloadModelsRebuilt;
  return true;
}

void request_scene_resources(std::uint32_t mask) {
  ScenePreload& p = g_scene_preload;
  p.done &= ~scenekind::kPerScene;
  p.wanted = mask & ~p.done;
  if (p.wanted) p.flags &= ~kPreloadNothingWanted;
}

void request_next_scene_resources() { request_scene_resources(scene_resource_bits(true)); }

void clear_scene_preload() { g_scene_preload.wanted = 0; }

bool scene_resources_pending() { return !(g_scene_preload.flags & kPreloadNothingWanted); }

void release_scene_resources(std::uint32_t kind) {
  ScenePreload& p = g_scene_preload;
  if (scene_resource_bits(true) & kind) return;
  switch (kind) {
    case scenekind::kOfficials:
      release_scene_officials();
      p.done &= ~kind;
      break;
    case scenekind::kPropSet:
      release_scene_prop_set();
      p.current_props = p.loaded_props = 0;
      p.done &= ~kind;
      break;
    case scenekind::kExtraBlock:
      if (p.extra_current || p.extra_next) release_resource_slots_2_3();
      p.extra_current = p.extra_next = 0;
      p.done &= ~kind;
      break;
    default: break;
  }
}

void update_scene_preload() {
  ScenePreload& p = g_scene_preload;
  if (p.state == kFirstFrame) {
    p.wanted = scene_resource_bits(false);
    p.state = kChoose;
  }
  if (p.state == kChoose) {
    choose_kind();
    p.loader_step = kStart;
    p.wait = 0;
    p.state = kLoading;
  }
  if (p.state == kLoading && run_loader()) {
    p.done |= p.kind;
    p.kind = 0;
    p.state = kChoose;
  }
}

namespace {
// The prop rows: animated props of the set's model, part 0 of resource
// slot 0, at the size of the scene's other props.
constexpr ScenePropListRow kPropRowList[kPropRowProps + 1] = {
    {0, 1, nullptr, {0.390625f, 0.390625f, 0.390625f, 1.0f}}, {0, 1, nullptr, {0.390625f, 0.390625f, 0.390625f, 1.0f}},
    {0, 1, nullptr, {0.390625f, 0.390625f, 0.390625f, 1.0f}}, {0, 1, nullptr, {0.390625f, 0.390625f, 0.390625f, 1.0f}},
    {0, 1, nullptr, {0.390625f, 0.390625f, 0.390625f, 1.0f}}, {0, 1, nullptr, {0.390625f, 0.390625f, 0.390625f, 1.0f}},
    {0, 1, nullptr, {0.390625f, 0.390625f, 0.390625f, 1.0f}}, {0, 1, nullptr, {0.390625f, 0.390625f, 0.390625f, 1.0f}},
    {}};
bool prop_rows_set(std::uint32_t set) { return set >= static_cast<std::uint32_t>(kPropRowSet); }
}  // namespace

void build_scene_prop_set() {
  const std::uint32_t set = g_scene_preload.current_props;
  release_scene_props();
  if (prop_rows_set(set)) create_main_scene_props(kPropRowList);
}

void place_scene_props() {
  if (prop_rows_set(g_scene_preload.current_props)) place_prop_rows();
}

void update_prop_rows() {
  if (g_scene_preload.current_props == static_cast<std::uint32_t>(kPropRowSet)) place_prop_rows();
}

void release_scene_prop_set() {
  ScenePreload& p = g_scene_preload;
  if (!p.current_props && !p.loaded_props) return;
  release_scene_props();
  release_resource_slots_0_1();
}

void release_scene_preload() {
  ScenePreload& p = g_scene_preload;
  release_scene_officials();
  p.done &= ~scenekind::kOfficials;
  if (motion_bank_loaded(kSceneStagingBankSlot)) free_motion_bank(kSceneStagingBankSlot);
  p.bank6_file = 0;
  release_scene_prop_set();
  p.current_props = p.loaded_props = 0;
  if (p.extra_current || p.extra_next) release_resource_slots_2_3();
  p.extra_current = p.extra_next = 0;
  p.done &= ~scenekind::kPerScene;
}

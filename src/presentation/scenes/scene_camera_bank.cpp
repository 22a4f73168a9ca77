/*
 * Turns the table block loaded in resource slot 5 into shots and camera paths that the match
 * camera can play. sync_scene_camera_bank compares the slot with the file, block and size it last
 * saw; on a change it withdraws the old bank, has read_scene_camera_bank check the new block, and
 * installs the result. The static g_installed holds both that memory and the arrays the camera's
 * view points into, so the bank must be withdrawn before they are overwritten.
 */
#include "presentation/scenes/scene_camera_bank.h"

#include <algorithm>

#include "filesys/resource_slots.h"
#include "graphics/data/camera_anim.h"
#include "platform/byte_order.h"

namespace {

constexpr std::uint32_t kHeaderBytes = 8;

// What the installed bank was read from: the slot's file and block.
struct InstalledBank {
  FileId file = 0;
  const void* block = nullptr;
  std::uint32_t size = 0;
  bool installed = false;
  SceneCameraBank bank;
};
InstalledBank g_installed;

bool inside(ArenaAddr base, std::uint32_t size, ArenaAddr at, std::uint32_t length) {
  // Compares against the space left instead of adding, as at + length could wrap. With base 1000,
  // size 100 and at 1090, a length of 8 fits in the remaining 10 and 12 does not.
  return at >= base && at - base <= size && length <= size - (at - base);
}

void take_bank_away() {
  // A path bank that somebody else gave the camera is left alone.
  if (g_match_camera.path_bank == &g_installed.bank.view) {
    set_camera_path_bank(nullptr);
    set_camera_anim_bank(1, nullptr, 0);
  }
}

void install(InstalledBank& b) {
  set_camera_path_bank(&b.bank.view);
  set_camera_anim_bank(1, b.bank.paths.data(), b.bank.view.path_count);
}

}  // namespace

bool read_scene_camera_bank(const void* block, std::uint32_t size, const ArenaAddr* entries, int count,
                            SceneCameraBank* out) {
  *out = SceneCameraBank{};
  if (!block || !entries || count < 2 || count > kSceneCameraEntries) return false;
  const ArenaAddr base = arena_addr(block);
  const auto* bytes = static_cast<const std::uint8_t*>(block);
  const ArenaAddr header = entries[0];
  if (!base || !inside(base, size, header, kHeaderBytes)) return false;
  const std::uint32_t shot_count = plat::load_u32_le(bytes + (header - base));
  const ArenaAddr table = plat::load_u32_le(bytes + (header - base) + 4);
  if (shot_count < 1 || shot_count > kSceneCameraShotLimit || !inside(base, size, table, 2 * shot_count))
    return false;
  // Where each entry ends: at the next start of anything after it.
  auto end_of = [&](ArenaAddr at) {
    // Starting from the block's end, the nearest later start wins: with entries at 100, 180 and
    // 260 and the table at 220, the clip at 180 ends at 220.
    ArenaAddr end = base + size;
    for (int i = 0; i < count; ++i)
      if (entries[i] > at) end = std::min(end, entries[i]);
    if (table > at) end = std::min(end, table);
    return end;
  };
  SceneCameraBank bank;
  bank.paths[0] = AnimData{bytes + (header - base), kHeaderBytes};
  for (int k = 1; k < count; ++k) {
    const ArenaAddr at = entries[k];
    if (!at) continue;
    if (!inside(base, size, at, 1)) return false;
    const AnimData clip{bytes + (at - base), end_of(at) - at};
    CameraAnim anim;
    camera_anim_init(&anim);
    camera_anim_set(&anim, clip, 0.0f);
    if (!anim.clip) return false;
    bank.paths[static_cast<std::size_t>(k)] = clip;
  }
  for (std::uint32_t n = 0; n < shot_count; ++n) {
    const std::uint8_t first = bytes[table - base + 2 * n];
    const std::uint8_t paths = bytes[table - base + 2 * n + 1];
    // With count 4, first 2 and paths 2 use entries 2 and 3; paths 3 would run past the last
    // entry.
    if (first < 1 || paths < 1 || first + paths > count) return false;
    for (int k = first; k < first + paths; ++k)
      if (!bank.paths[static_cast<std::size_t>(k)]) return false;
    bank.shots[n][0] = first;
    bank.shots[n][1] = paths;
  }
  *out = bank;
  // The view must point into *out's own arrays, so it is set after the copy. Copying a filled bank
  // elsewhere would leave the view on the source.
  out->view.shots = out->shots.data();
  out->view.shot_count = static_cast<int>(shot_count);
  out->view.paths = out->paths.data();
  out->view.path_count = count;
  return true;
}

void sync_scene_camera_bank() {
  const ResourceSlot* slot = resource_slot(kSceneCameraSlot);
  if (!slot) return;
  InstalledBank& b = g_installed;
  if (slot->file_id == b.file && slot->block == b.block && slot->block_size == b.size) {
    // The same file: a camera record cleared whole gets the bank again.
    if (b.installed && g_match_camera.path_bank != &b.bank.view) install(b);
    return;
  }
  take_bank_away();
  b = InstalledBank{};
  // Stored before the block is read, so a rejected block matches on the next call and is not
  // parsed again.
  b.file = slot->file_id;
  b.block = slot->block;
  b.size = slot->block_size;
  int count = 0;
  // One past the last used entry, so gaps keep their path numbers: entries 0, 1 and 4 give a count
  // of 5.
  for (int i = 0; i < kSlotTableEntries; ++i)
    if (slot->pointers[i]) count = i + 1;
  if (!slot->block || !read_scene_camera_bank(slot->block, slot->block_size, slot->pointers, count, &b.bank)) {
    b.bank = SceneCameraBank{};
    return;
  }
  b.installed = true;
  install(b);
}

const SceneCameraBank& installed_scene_camera_bank() { return g_installed.bank; }

void reset_scene_camera_bank() {
  take_bank_away();
  g_installed = InstalledBank{};
}

/*
 * Loads motion bank files into numbered slots and fills g_motion_table from them by motion id.
 * load_motion_bank frees the slot, picks a buffer and queues a raw load; on_bank_loaded then
 * receives the block and hands it to motion_bank_register, which strips the header, relocates the
 * pointers and calls register_motion_bank to check and enter the records. Slot 6 is different: its
 * block stays packed until commit_staged_motion_bank unpacks it into slot 5. Slot contents,
 * failure bits and the hook live in g_motion_banks.
 */
#include "graphics/characters/motion_banks.h"

#include <cstdio>
#include <cstring>

#include "graphics/characters/fixed_block.h"
#include "graphics/data/anim_data.h"
#include "match/motion/motion_table.h"
#include "platform/byte_order.h"
#include "core/packed_block.h"

MotionBankState g_motion_banks;

namespace {

struct BankRow {
  std::uint32_t group;
  FileId file;
  std::uint32_t first_motion;
  int area;  // 0: none
};
// Slots 5 and 6 share area 11, because the staged bank waits at the top of the area that it is
// later unpacked into.
constexpr BankRow kBankRows[kMotionBankSlots] = {
    {0, 0x1030a, 0, 6},  {1, 0x10309, 541, 7},  {2, 0x10307, 1007, 9}, {3, 0x10306, 1208, 10}, {4, 0, 1482, 8},
    {5, 0, 1434, 11},    {5, 0, 1434, 11},      {6, 0x1030b, 1506, 0}, {6, 0x1030c, 1434, 0},
};

bool valid(int slot) { return slot >= 0 && slot < kMotionBankSlots; }

void report(int slot, const char* what) {
  std::fprintf(stderr, "motion bank %d: %s\n", slot, what);
  ++g_motion_banks.refused;
}

// The slot's load ends here without data.
void give_up(int slot, const char* what) {
  report(slot, what);
  g_motion_banks.given_up = static_cast<std::uint16_t>(g_motion_banks.given_up | (1u << slot));
}


// words[0] carries the slot number that load_motion_bank passed with the request. A completion
// whose file id no longer matches the slot's file belongs to an earlier choice of file and is
// ignored.
void on_bank_loaded(LoadCompletionRecord* record) {
  int slot = static_cast<int>(record->words[0]);
  ArenaAddr data = record->words[kCompletionDataWord];
  std::uint32_t size = record->words[kCompletionSizeWord];
  if (!valid(slot) || record->words[kCompletionFileIdWord] != g_motion_banks.slots[slot].file) return;
  void* block = data ? arena_ptr(data, size ? size : 1) : nullptr;
  if (!block) {
    give_up(slot, "the bank did not load");
    return;
  }
  MotionBankSlot& s = g_motion_banks.slots[slot];
  // The staged bank is still packed, so it is parked without registration, and the loaded hook
  // waits for the commit.
  if (slot == kMotionBankStaging) {
    s.data = block;
    s.size = size;
    return;
  }
  // A failed registration leaves the slot's data pointer untouched, so the block still belongs to
  // this function and is released here. The reason was already reported inside, which is why the
  // given-up bit is set directly; give_up would count the refusal twice.
  if (!motion_bank_register(slot, block, size)) {
    heap_free_if_managed(block);
    g_motion_banks.given_up = static_cast<std::uint16_t>(g_motion_banks.given_up | (1u << slot));
    return;
  }
  if (g_motion_banks.loaded_hook) g_motion_banks.loaded_hook(static_cast<int>(s.group));
}

}  // namespace

void reset_motion_bank_slot(int slot) {
  if (!valid(slot)) return;
  MotionBankSlot& s = g_motion_banks.slots[slot];
  s = MotionBankSlot{};
  s.group = kBankRows[slot].group;
  s.file = kBankRows[slot].file;
  s.first_motion = kBankRows[slot].first_motion;
  g_motion_banks.given_up = static_cast<std::uint16_t>(g_motion_banks.given_up & ~(1u << slot));
}

void reset_motion_banks() {
  g_motion_banks = MotionBankState{};
  for (int i = 0; i < kMotionBankSlots; ++i) reset_motion_bank_slot(i);
}

namespace {
// Runs the reset during static initialisation, so the slots already hold their file ids and first
// motions before main starts.
const bool g_banks_ready = (reset_motion_banks(), true);
}

int motion_bank_area(int slot) { return valid(slot) ? kBankRows[slot].area : 0; }

void set_motion_bank_file(int slot, FileId file) {
  if (valid(slot)) g_motion_banks.slots[slot].file = file;
}

// Gives the file id while the slot holds data, so a file that is set but not yet loaded reads as
// 0.
FileId motion_bank_file(int slot) {
  return valid(slot) && g_motion_banks.slots[slot].data ? g_motion_banks.slots[slot].file : 0;
}

int motion_bank_loaded(int slot) { return valid(slot) && g_motion_banks.slots[slot].data ? 1 : 0; }

bool motion_bank_given_up(int slot) { return valid(slot) && (g_motion_banks.given_up >> slot & 1u) != 0; }

// Empties the slot but keeps its group, file and first motion, so the same bank can be loaded
// again.
void free_motion_bank(int slot) {
  if (!valid(slot)) return;
  MotionBankSlot& s = g_motion_banks.slots[slot];
  if (s.data) {
    // No motion keeps pointing into the freed block.
    const ArenaAddr base = arena_addr(s.data), end = base + s.size;
    auto in_block = [&](ArenaAddr at) { return at >= base && at < end; };
    // The scan covers the whole table, not just this bank's id range, because a refused record of
    // another bank may have been pointed at a standing motion that lies in this block.
    for (int id = 0; id < kMotionIdCount; ++id) {
      if (in_block(g_motion_table.records[id])) {
        g_motion_table.records[id] = 0;
        g_motion_table.lengths[id] = 0;
      }
      if (id < kTravelStepIdCount && in_block(g_motion_table.travel_steps[id])) g_motion_table.travel_steps[id] = 0;
    }
    heap_free_if_managed(s.data);
  }
  s.data = nullptr;
  s.records = s.per_frame = 0;
  s.count = s.size = 0;
}

int load_motion_bank(int slot) {
  if (!valid(slot)) return 0;
  MotionBankSlot& s = g_motion_banks.slots[slot];
  // Slots 0 to 3 keep a bank they already hold; the later slots drop theirs and load again.
  if (slot <= 3 && s.data) return 0;
  free_motion_bank(slot);
  g_motion_banks.given_up = static_cast<std::uint16_t>(g_motion_banks.given_up & ~(1u << slot));
  if (!s.file) {
    give_up(slot, "no bank file set");
    return 0;
  }
  std::uint32_t file_size = data_file_size(s.file);
  if (file_size == 0) {
    give_up(slot, "the bank file is empty");
    return 0;
  }
  LoadOptions options;
  options.flags = kLoadRaw;
  int area = kBankRows[slot].area;
  // Without area memory, a normal slot leaves data_buffer unset, while the staging slot gets a
  // heap block.
  ArenaAddr base = area ? area_base(area) : 0;
  if (base) {
    // The bank takes the whole area: it must fit.
    std::uint32_t room = area_size(area);
    if (file_size > room) {
      give_up(slot, "the bank file is larger than its memory area");
      return 0;
    }
    // The staged copy goes at the top of the area to leave the bottom free for unpacking. With
    // base 0x8000, room 0x1000 and a file of 0x234 bytes it starts at 0x8DCC rounded down to
    // 0x8DC0, and still ends inside the area.
    ArenaAddr at = slot == kMotionBankStaging ? ((base + room - file_size) & ~15u) : base;
    // Rounding down can fall below the base when the base is not 16-byte aligned and the file
    // nearly fills the area.
    if (at < base) at = base;
    options.data_buffer = arena_ptr(at, file_size);
  } else if (slot == kMotionBankStaging) {
    options.data_buffer = heap_malloc(file_size);
    if (!options.data_buffer) {
      give_up(slot, "no room to stage the bank");
      return 0;
    }
  }
  std::uint32_t record = static_cast<std::uint32_t>(slot);
  if (!request_file_load(s.file, on_bank_loaded, &record, sizeof record, &options)) {
    give_up(slot, "the load queue is full");
    return 0;
  }
  return 1;
}

// On true the slot holds the block; on false the slot is unchanged and the caller must still
// dispose of the block. The header is overwritten on the way, so the same block cannot be passed
// in a second time.
bool motion_bank_register(int slot, void* block, std::uint32_t size) {
  if (!valid(slot) || !block) return false;
  PackedBlockInfo info{};
  if (read_packed_header(block, size, &info) != BlockError::None || info.type == kPackedTypeZlib) {
    report(slot, "the bank is not a stored block");
    return false;
  }
  auto* b = static_cast<std::uint8_t*>(block);
  // The payload slides down over its own header so that the bank starts at the block's address;
  // source and target overlap, hence memmove.
  std::memmove(b, b + kPackedBlockHeaderSize, info.stored_size);
  std::uint32_t n = info.stored_size;
  BlockError error = BlockError::None;
  if (!fix_up_character_block(block, n, &error)) {
    report(slot, block_error_text(error));
    return false;
  }
  ArenaAddr base = arena_addr(block), end = base + n;
  // Comparing the byte count with the space left, instead of adding it to the address, keeps a
  // huge count from wrapping around.
  auto inside = [&](ArenaAddr at, std::uint64_t bytes) { return at >= base && at <= end && bytes <= end - at; };
  // Entry 0: the record table, a relocatable block of its own behind a
  // packed-block header.
  ArenaAddr first = fixed_entry_holding(block, n, 0, kPackedBlockHeaderSize + 8);
  if (!first) {
    report(slot, "the bank has no record table");
    return false;
  }
  void* nested = arena_ptr(first + kPackedBlockHeaderSize, 8);
  // The table's own size is not read; the end of the bank serves as its upper limit.
  const std::uint32_t nested_size = end - (first + kPackedBlockHeaderSize);
  if (!fix_up_character_block(nested, nested_size, &error)) {
    report(slot, "the record table is broken");
    return false;
  }
  const std::uint32_t count = fixed_entry_count(nested, nested_size);
  // Entry 1 is optional: with a zero address the bank simply has no travel steps.
  ArenaAddr per_frame = fixed_entry(block, n, 1);
  if (per_frame && !inside(per_frame, 4 * static_cast<std::uint64_t>(count))) {
    report(slot, "the per-frame table runs past the bank");
    return false;
  }
  // The slot is written after the block-level checks have passed, and before register_motion_bank,
  // which reads these fields.
  MotionBankSlot& s = g_motion_banks.slots[slot];
  s.data = block;
  s.size = n;
  s.count = count;
  // The second word of the relocated table holds the address of the array with one record address
  // per motion.
  s.records = arena_read_u32(arena_addr(nested) + 4);
  s.per_frame = per_frame;
  register_motion_bank(slot);
  return true;
}

void commit_staged_motion_bank() {
  MotionBankSlot& staged = g_motion_banks.slots[kMotionBankStaging];
  if (!staged.data) return;
  // Slot 5 must be emptied first, since its area is about to be overwritten and the motion table
  // may still point into it.
  free_motion_bank(5);
  ArenaAddr base = area_base(kBankRows[5].area);
  if (!base) {
    // Without its memory area the staged bank is a block of its own: it is
    // registered where it lies.
    const bool ok = motion_bank_register(5, staged.data, staged.size);
    if (ok && g_motion_banks.loaded_hook) g_motion_banks.loaded_hook(5);
    if (ok) g_motion_banks.slots[5].file = staged.file;
    if (!ok) heap_free_if_managed(staged.data);
    staged.data = nullptr;
    staged.size = 0;
    return;
  }
  std::uint32_t room = area_size(kBankRows[5].area);
  void* into = arena_ptr(base, room);
  // The output is written behind a gap of one header at the base and must end before the staged
  // copy begins. If that copy starts at base + 700, output and header together may take up to 700
  // bytes.
  std::uint32_t out = packed_block_output_size(staged.data, staged.size);
  BlockError error = BlockError::None;
  // Unpacked into the base of area 11 when it fits below the staged copy.
  bool ok = out + kPackedBlockHeaderSize <= room &&
            arena_addr(staged.data) >= base + out + kPackedBlockHeaderSize &&
            unpack_block_into(staged.data, staged.size, static_cast<std::uint8_t*>(into) + kPackedBlockHeaderSize, out, &error);
  if (ok) {
    // Put a stored header in front so registration strips it as for a load.
    auto* b = static_cast<std::uint8_t*>(into);
    std::memset(b, 0, kPackedBlockHeaderSize);
    // Both words get the unpacked size, because the payload that follows is no longer compressed.
    plat::store_u32_le(b + 4, out);
    plat::store_u32_le(b + 8, out);
    ok = motion_bank_register(5, into, out + kPackedBlockHeaderSize);
  } else {
    report(5, "the staged bank does not fit below itself");
  }
  if (ok && g_motion_banks.loaded_hook) g_motion_banks.loaded_hook(5);
  if (ok) g_motion_banks.slots[5].file = staged.file;
  // Cleared whether or not the commit worked, so a second commit returns at once.
  staged.data = nullptr;
  staged.size = 0;
}


namespace {

// Frames of a clip of `seconds`, to the nearest frame; a clip longer than
// this is refused.
constexpr float kMaxMotionSeconds = 60.0f;
constexpr float kMotionFramesPerSecond = 60.0f;

struct RecordCheck {
  bool ok = false;
  std::int32_t length = 0;
  ArenaAddr steps = 0;
};

// Checks one record of a bank [base, end): the record and its clip inside
// the block, a clip header with a sane duration, a follow-up id inside the
// table, and travel steps covering every frame.
RecordCheck check_record(ArenaAddr rec, ArenaAddr base, ArenaAddr end, ArenaAddr per_frame, std::uint32_t j,
                         const char** why) {
  RecordCheck c;
  auto inside = [&](ArenaAddr at, std::uint64_t bytes) { return at >= base && at <= end && bytes <= end - at; };
  if (!inside(rec, kMotionRecordSize)) {
    *why = "a motion record lies outside its bank";
    return c;
  }
  const auto* r = arena_ptr_as<const MotionRecord>(rec);
  // The clip offset counts from the start of the record, not from the start of the bank.
  const ArenaAddr clip_at = rec + plat::load_u16_le(r->bytes + motion_field::kClipOffset);
  if (!inside(clip_at, 16)) {
    *why = "a motion clip lies outside its bank";
    return c;
  }
  // The clip's length is not known yet, so its view extends to the end of the bank.
  const AnimData clip{static_cast<const std::uint8_t*>(arena_ptr(clip_at, end - clip_at)), end - clip_at};
  const float seconds = is_anim_data(clip) ? anim_duration(clip) : -1.0f;
  // Written as a negated range test so that a NaN duration is refused too, along with the -1 that
  // marks an unrecognised clip.
  if (!(seconds >= 0.0f && seconds <= kMaxMotionSeconds)) {
    *why = "a motion clip is not a clip";
    return c;
  }
  // Adding a half before truncating rounds to the nearest frame: 1.51 seconds gives 90.6, stored
  // as 91.
  c.length = static_cast<std::int32_t>(seconds * kMotionFramesPerSecond + 0.5f);
  if (record_follow_motion(r) >= kMotionIdCount) {
    *why = "a follow-up motion id is past the table";
    return c;
  }
  if (per_frame) {
    // Step offsets count from the per-frame table itself. The test for an address below the table
    // catches an offset that wraps. There is one 16-bit step per two frames plus one, so a length
    // of 91 needs 46 steps, or 92 bytes.
    const ArenaAddr steps = per_frame + arena_read_u32(per_frame + 4 * j);
    if (steps < per_frame || !inside(steps, 2 * (static_cast<std::uint64_t>(c.length) / 2 + 1))) {
      *why = "the travel steps do not cover the motion";
      return c;
    }
    c.steps = steps;
  }
  c.ok = true;
  return c;
}

}  // namespace

void register_motion_bank(int slot) {
  if (!valid(slot)) return;
  MotionBankSlot& s = g_motion_banks.slots[slot];
  if (!s.data || !s.records) return;
  const ArenaAddr base = arena_addr(s.data), end = base + s.size;
  MotionTable& t = g_motion_table;
  std::uint32_t count = s.count;
  // Testing the first id beforehand keeps the subtraction below from wrapping. In a table of 100
  // ids, a bank of 20 motions starting at 90 is cut to 10.
  if (s.first_motion >= kMotionIdCount) count = 0;
  else if (count > kMotionIdCount - s.first_motion) {
    report(slot, "the bank has motion ids past the table");
    count = kMotionIdCount - s.first_motion;
  }
  // Refused records take the standing motion once every good one is in.
  std::uint32_t refused[kMotionIdCount];
  std::uint32_t refused_count = 0;
  for (std::uint32_t j = 0; j < count; ++j) {
    const std::uint32_t id = s.first_motion + j;
    const ArenaAddr rec = arena_read_u32(s.records + 4 * j);
    const char* why = nullptr;
    // A null record yields a failed check with no reason set, so it is replaced without a report.
    const RecordCheck c = rec ? check_record(rec, base, end, s.per_frame, j, &why) : RecordCheck{};
    if (!c.ok) {
      if (why) report(slot, why);
      refused[refused_count++] = id;
      continue;
    }
    t.records[id] = rec;
    t.lengths[id] = c.length;
    if (id < kTravelStepIdCount && s.per_frame) t.travel_steps[id] = c.steps;
  }
  // This second pass lets the standing motion come from the bank being registered, wherever it
  // sits in it. If the standing motion has no record, the replaced ids get a null record and
  // length 0.
  for (std::uint32_t k = 0; k < refused_count; ++k) {
    const std::uint32_t id = refused[k];
    t.records[id] = t.records[kStandingMotion];
    t.lengths[id] = t.records[kStandingMotion] ? t.lengths[kStandingMotion] : 0;
    if (id < kTravelStepIdCount) t.travel_steps[id] = t.travel_steps[kStandingMotion];
  }
}

void set_motion_bank_loaded_hook(void (*hook)(int group)) { g_motion_banks.loaded_hook = hook; }

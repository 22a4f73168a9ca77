/*
 * Turns the live team record slots into one fixed-size byte image and back, and keeps that image
 * on disk. Loading decodes the file into the slots, then encodes the slots again and keeps the
 * bytes in g_state; saving encodes once more and writes when the two images differ. Loading
 * therefore has to come before saving: with nothing kept, a save reports success without writing.
 * Decoding checks the whole file first and then each record by itself, so one bad record costs one
 * slot.
 */
#include "modes/memory_slot_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/settings.h"
#include "modes/team_records.h"
#include "platform/byte_order.h"
#include "platform/byte_reader.h"
#include "platform/stored_file.h"

namespace {

constexpr char kFileName[] = "setups.dat";
constexpr std::uint8_t kTag[4] = {'K', 'V', 'T', 'S'};
constexpr int kRecords = 2 * kMemorySlotsPerSide;
constexpr std::size_t kBodySize = kRecords * kTeamRecordSize;
constexpr std::size_t kFileSize = kMemorySlotFileHeader + kBodySize;
constexpr int kSquadSlots = 32;
constexpr std::size_t kTakerBytes = 6;  // the five takers and the captain
constexpr std::size_t kBlocksEnd = teamrec::kFormationBlock0 + kFormationBlocks * kFormationBlockSize;

// Highest value of the checked bytes of a formation block: (offset, count,
// highest).
struct BlockField {
  // The checked bytes run from at to at + count - 1 within the block, and a value equal to max
  // still passes: a role of 40 is accepted, 41 is not.
  std::size_t at, count;
  std::uint8_t max;
};
constexpr BlockField kBlockFields[] = {
    {formation::kValid, 1, 1},         {formation::kRoles, 11, 40},         {formation::kRunBytes, 99, 1},
    {formation::kLines, 11, 2},        {formation::kMarkingKinds, 11, 3},   {formation::kSweeperFlag, 1, 2},
    {formation::kSetByte, 1, 3},       {formation::kLevels, 4, 2},
};

// Lifetime: the process; what was last read or written, to skip writes of
// unchanged slots.
struct MemorySlotFileState {
  std::vector<std::uint8_t> last;
};
MemorySlotFileState g_state;

// Adds in 32 bits and keeps the low 16, so a total of 65540 is stored as 4. Writer and reader
// share this sum.
std::uint16_t body_sum(const std::uint8_t* body) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < kBodySize; ++i) sum += body[i];
  return static_cast<std::uint16_t>(sum);
}

bool record_valid(const std::uint8_t* r) {
  bool seen[kSquadSlots] = {};
  for (int p = 0; p < kSquadSlots; ++p) {
    const std::uint8_t s = r[teamrec::kSquadOrder + static_cast<std::size_t>(p)];
    // The range test has to come first, since s indexes seen. With 32 places, values below 32 and
    // no repeats, each squad slot occurs exactly once; an order starting 0, 1, 1 fails at the
    // third place.
    if (s >= kSquadSlots || seen[s]) return false;
    seen[s] = true;
  }
  for (std::size_t t = 0; t < kTakerBytes; ++t)
    if (r[teamrec::kTeamBytesB + t] >= kSquadSlots) return false;
  for (int b = 0; b < kFormationBlocks; ++b) {
    const std::uint8_t* block = r + teamrec::kFormationBlock0 + static_cast<std::size_t>(b) * kFormationBlockSize;
    for (const BlockField& f : kBlockFields)
      for (std::size_t i = 0; i < f.count; ++i)
        if (block[f.at + i] > f.max) return false;
  }
  return true;
}

// One record, field by field, into `out`.
void read_record(plat::ByteReader& r, std::size_t at, std::uint8_t* out) {
  plat::store_u16_le(out + teamrec::kTeamId, r.u16(at + teamrec::kTeamId));
  if (const std::uint8_t* name = r.bytes(at + teamrec::kShortName, kTeamRecordSize - teamrec::kShortName))
    std::memcpy(out + teamrec::kShortName, name, teamrec::kSquadOrder - teamrec::kShortName);
  out[teamrec::kSquadOrder - 1] = 0;  // the short name always ends inside its field
  if (const std::uint8_t* order = r.bytes(at + teamrec::kSquadOrder, kSquadSlots))
    std::memcpy(out + teamrec::kSquadOrder, order, kSquadSlots);
  for (int k = 0; k < kSquadSlots; ++k) {
    const std::size_t o = teamrec::kSquadPlayerIds + 2 * static_cast<std::size_t>(k);
    plat::store_u16_le(out + o, r.u16(at + o));
  }
  if (const std::uint8_t* team = r.bytes(at + teamrec::kTeamBytesA, teamrec::kFormationBlock0 - teamrec::kTeamBytesA))
    std::memcpy(out + teamrec::kTeamBytesA, team, teamrec::kFormationBlock0 - teamrec::kTeamBytesA);
  if (const std::uint8_t* blocks = r.bytes(at + teamrec::kFormationBlock0, kTeamRecordSize - teamrec::kFormationBlock0))
    std::memcpy(out + teamrec::kFormationBlock0, blocks, kTeamRecordSize - teamrec::kFormationBlock0);
}

}  // namespace

// record_valid finds the blocks from the bare record pointer, with no length to check against, so
// this bound keeps the last block inside the record.
static_assert(kBlocksEnd <= kTeamRecordSize, "the formation blocks lie inside a record");

std::string memory_slot_file_path() { return user_folder() + kFileName; }

std::vector<std::uint8_t> encode_memory_slots() {
  std::vector<std::uint8_t> out(kFileSize, 0);
  std::memcpy(out.data(), kTag, sizeof kTag);
  std::uint8_t* body = out.data() + kMemorySlotFileHeader;
  for (int side = 0; side < 2; ++side)
    for (int slot = 0; slot < kMemorySlotsPerSide; ++slot)
      std::memcpy(body + static_cast<std::size_t>(side * kMemorySlotsPerSide + slot) * kTeamRecordSize,
                  memory_slot(side, slot), kTeamRecordSize);
  plat::store_u16_le(out.data() + 4, kMemorySlotFileVersion);
  // The sum covers the body, so it is taken after the slots are copied in.
  plat::store_u16_le(out.data() + 6, body_sum(body));
  plat::store_u32_le(out.data() + 8, static_cast<std::uint32_t>(kBodySize));
  return out;
}

bool read_memory_slots(const std::uint8_t* data, std::size_t size) {
  // Up to and including the sum test no slot has been written, which is what lets a refused file
  // leave them as they were.
  if (!data || size != kFileSize) return false;
  plat::ByteReader r(data, size);
  const std::uint8_t* tag = r.bytes(0, sizeof kTag);
  if (!tag || std::memcmp(tag, kTag, sizeof kTag) != 0) return false;
  if (r.u16(4) != kMemorySlotFileVersion || r.u32(8) != kBodySize) return false;
  const std::uint8_t* body = r.bytes(kMemorySlotFileHeader, kBodySize);
  if (!body || r.u16(6) != body_sum(body)) return false;
  for (int side = 0; side < 2; ++side)
    for (int slot = 0; slot < kMemorySlotsPerSide; ++slot) {
      std::uint8_t record[kTeamRecordSize] = {};
      read_record(r, kMemorySlotFileHeader + static_cast<std::size_t>(side * kMemorySlotsPerSide + slot) * kTeamRecordSize,
                  record);
      std::uint8_t* live = memory_slot(side, slot);
      const std::uint16_t id = static_cast<std::uint16_t>(record[0] | (record[1] << 8));
      // A bad record empties its own slot and the loop goes on, so the other slots still load.
      if (id == kNoTeam || !r.ok() || !record_valid(record)) init_team_record(live, kNoTeam);
      else std::memcpy(live, record, kTeamRecordSize);
    }
  return r.ok();
}

bool load_memory_slots() {
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(memory_slot_file_path(), std::ios::binary);
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const bool read = read_memory_slots(bytes.data(), bytes.size());
  // Taken from the slots, not from the file's bytes: a slot emptied because its record was bad
  // counts as saved and does not by itself cause a write.
  g_state.last = encode_memory_slots();
  return read;
}

bool save_memory_slots() {
  // Nothing is written before the slots were loaded at start-up.
  if (g_state.last.empty()) return true;
  const std::vector<std::uint8_t> bytes = encode_memory_slots();
  if (g_state.last == bytes) return true;
  const std::string path = memory_slot_file_path();
  // This value stands when the folders cannot be made, so that failure is reported like a file
  // that cannot be created.
  plat::StoredWriteError error = plat::StoredWriteError::CannotCreate;
  if (create_folders(path) == 0) error = plat::write_stored_file(path, bytes.data(), bytes.size());
  if (error != plat::StoredWriteError::None) {
    std::fprintf(stderr, "%s: not saved: %s\n", kFileName, plat::stored_write_error_text(error));
    return false;
  }
  g_state.last = bytes;
  return true;
}

void reset_memory_slot_file() { g_state = MemorySlotFileState{}; }

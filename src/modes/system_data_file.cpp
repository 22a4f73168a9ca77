/*
 * Keeps one fixed-size game record on disk between runs. Loading checks the file as a whole and
 * only then copies fields into the live record, which must already hold its defaults, because a
 * field that fails its range check is left as it stands. Saving builds the complete file image in
 * memory and writes it only when the record differs from the copy in g_state. Loading and a
 * successful write both refresh that copy, so loading belongs before the first save; without it
 * that save has nothing to compare with and writes.
 */
#include "modes/system_data_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/settings.h"
#include "frontend/controller_config.h"
#include "frontend/sound_settings.h"
#include "match/core/pad_remap.h"
#include "modes/game_data.h"
#include "platform/byte_order.h"
#include "platform/byte_reader.h"
#include "platform/stored_file.h"

namespace {

constexpr char kFileName[] = "system.dat";
constexpr std::uint8_t kTag[4] = {'K', 'V', 'S', 'D'};
constexpr std::size_t kFileSize = kSystemDataHeaderSize + kSystemDataRecordSize;

constexpr std::uint32_t kFeatureMask = 0x3FFFF;       // 18 features
constexpr std::uint32_t kHiddenTeamMask = 0x7F;       // teams 57..63
constexpr std::size_t kWonTrophies = 24;
constexpr std::uint32_t kWonTrophyMask = 0x3FFFFFF;   // 19 trophies and 7 distinctions
constexpr std::int32_t kMaxPoints = 99999;
constexpr std::size_t kItemWords = 4;
// Highest value of each game option.
constexpr std::uint8_t kGameOptionMax[sysrec::kGameOptionCount] = {5, 5, 1, 5, 5, 7, 3, 1, 2, 2, 3, 4, 4, 35, 2, 1, 10};
// Highest value of each sound option (byte 5 is a language index).
constexpr std::uint8_t kSoundOptionMax[sysrec::kSoundOptionCount] = {1, 3, 15, 15, 15, 8, 2};
// Highest value of the five options of a controller configuration.
constexpr std::uint8_t kPadOptionMax[5] = {1, 4, 1, 1, 1};
// The part of a controller configuration the match copy leaves out.
constexpr std::size_t kPadConfigTail = kPadConfigSize;
// Controller slot bytes 0..3: control option, toggle, label kind, figure.
constexpr std::uint8_t kSlotByteMax[4] = {9, 1, 3, 10};
constexpr std::size_t kViewBytesChecked = 5;
// Offsets inside the view options that have a limit, paired by index with kViewMax: byte 7 may be
// at most 8, byte 20 at most 1. The other bytes are taken as read.
constexpr std::size_t kViewChecked[kViewBytesChecked] = {0, 1, 2, 7, 20};
constexpr std::uint8_t kViewMax[kViewBytesChecked] = {1, 8, 1, 8, 1};
constexpr std::uint8_t kFirstFunctionBit = 8, kLastFunctionBit = 19;

// Lifetime: the process; what was last read or written, to skip writes of
// an unchanged record.
struct SystemDataFileState {
  std::vector<std::uint8_t> last;
};
SystemDataFileState g_state;

// The sum is kept to 16 bits: 1028 bytes of 255 add up to 262140, which becomes 65532. Writer and
// reader both take it over the record alone, without the header.
std::uint16_t record_sum(const std::uint8_t* record) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < kSystemDataRecordSize; ++i) sum += record[i];
  return static_cast<std::uint16_t>(sum);
}

// Field readers: the value is stored only when it is in range.
void take_u8(plat::ByteReader& r, std::size_t at, std::uint8_t max, std::uint8_t* record) {
  // `at` is an offset in the record; in the file the record follows the 12-byte header, so the
  // read adds that size and the store does not.
  const std::uint8_t v = r.u8(kSystemDataHeaderSize + at);
  if (v <= max) record[at] = v;
}
// One bit outside the mask rejects the whole word: 0x40001 in the feature flags keeps the default
// word, although bit 0 is valid.
void take_u32_masked(plat::ByteReader& r, std::size_t at, std::uint32_t mask, std::uint8_t* record) {
  const std::uint32_t v = r.u32(kSystemDataHeaderSize + at);
  if ((v & ~mask) == 0) plat::store_u32_le(record + at, v);
}
// Copies with no range check; a caller that needs limits applies them afterwards, as
// read_system_data does for the view options.
void take_bytes(plat::ByteReader& r, std::size_t at, std::size_t n, std::uint8_t* record) {
  if (const std::uint8_t* p = r.bytes(kSystemDataHeaderSize + at, n)) std::memcpy(record + at, p, n);
}

void read_pad_config(plat::ByteReader& r, std::size_t at, std::uint8_t* record) {
  for (std::size_t i = 0; i < 5; ++i) take_u8(r, at + i, kPadOptionMax[i], record);
  // A button function is a bit number of the input word: only 8..19 are
  // taken, any other keeps the default.
  for (int k = 0; k < kPadConfigAssignments; ++k) {
    const std::size_t field = at + kPadConfigAssignmentOffset + static_cast<std::size_t>(k);
    const std::uint8_t v = r.u8(kSystemDataHeaderSize + field);
    if (v >= kFirstFunctionBit && v <= kLastFunctionBit) record[field] = v;
  }
  take_bytes(r, at + kPadConfigTail, sysrec::kPadConfigSize - kPadConfigTail, record);
}

}  // namespace

std::string system_data_path() { return user_folder() + kFileName; }

// `record` must hold kSystemDataRecordSize readable bytes. The offsets 4, 6 and 8 must match those
// read_system_data checks; header and record fill 12 + 1028 = 1040 bytes.
std::vector<std::uint8_t> encode_system_data(const std::uint8_t* record) {
  std::vector<std::uint8_t> out(kFileSize, 0);
  std::memcpy(out.data(), kTag, sizeof kTag);
  plat::store_u16_le(out.data() + 4, kSystemDataVersion);
  plat::store_u16_le(out.data() + 6, record_sum(record));
  plat::store_u32_le(out.data() + 8, static_cast<std::uint32_t>(kSystemDataRecordSize));
  std::memcpy(out.data() + kSystemDataHeaderSize, record, kSystemDataRecordSize);
  return out;
}

bool read_system_data(const std::uint8_t* data, std::size_t size, std::uint8_t* record) {
  if (!record || size != kFileSize) return false;
  plat::ByteReader r(data, size);
  const std::uint8_t* tag = r.bytes(0, sizeof kTag);
  if (!tag || std::memcmp(tag, kTag, sizeof kTag) != 0) return false;
  if (r.u16(4) != kSystemDataVersion || r.u32(8) != kSystemDataRecordSize) return false;
  const std::uint8_t* body = r.bytes(kSystemDataHeaderSize, kSystemDataRecordSize);
  if (!body || r.u16(6) != record_sum(body)) return false;

  take_u32_masked(r, sysrec::kFeatureFlags, kFeatureMask, record);
  for (std::size_t i = 0; i < kItemWords; ++i) take_u32_masked(r, sysrec::kItemSets + 4 * i, 0xFFFFFFFFu, record);
  take_u32_masked(r, sysrec::kHiddenTeamBits, kHiddenTeamMask, record);
  take_u32_masked(r, kWonTrophies, kWonTrophyMask, record);
  const std::int32_t points = r.s32(kSystemDataHeaderSize + sysrec::kPoints);
  if (points >= 0 && points <= kMaxPoints) plat::store_u32_le(record + sysrec::kPoints, static_cast<std::uint32_t>(points));
  take_u32_masked(r, sysrec::kShopPositionA, 1, record);
  take_u32_masked(r, sysrec::kShopPositionB, 1, record);
  for (std::size_t n = 0; n < 8; ++n) read_pad_config(r, sysrec::kPadConfigs + n * sysrec::kPadConfigSize, record);
  for (std::size_t n = 0; n < 8; ++n)
    for (std::size_t b = 0; b < 4; ++b)
      take_u8(r, sysrec::kControllerSlots + n * sysrec::kControllerSlotSize + b, kSlotByteMax[b], record);
  for (std::size_t i = 0; i < sysrec::kGameOptionCount; ++i) take_u8(r, sysrec::kGameOptions + i, kGameOptionMax[i], record);
  for (std::size_t i = 0; i < sysrec::kSoundOptionCount; ++i)
    take_u8(r, sysrec::kSoundOptions + i, kSoundOptionMax[i], record);
  std::uint8_t view[sysrec::kViewOptionsSize];
  // The defaults are set aside first because the block copy overwrites them; a checked byte over
  // its limit is then put back from here. A stored 9 in byte 1, whose limit is 8, returns to its
  // default while its neighbours keep the file's values.
  std::memcpy(view, record + sysrec::kViewOptions, sizeof view);
  take_bytes(r, sysrec::kViewOptions, sysrec::kViewOptionsSize, record);
  for (std::size_t i = 0; i < kViewBytesChecked; ++i) {
    std::uint8_t& v = record[sysrec::kViewOptions + kViewChecked[i]];
    if (v > kViewMax[i]) v = view[kViewChecked[i]];
  }
  take_bytes(r, sysrec::kSystemBlock, sysrec::kSystemBlockSize, record);
  take_bytes(r, sysrec::kClock, sysrec::kClockSize, record);
  take_bytes(r, sysrec::kUserName, sysrec::kUserNameSize, record);
  // The name always ends inside its field.
  record[sysrec::kUserName + sysrec::kUserNameSize - 2] = 0;
  record[sysrec::kUserName + sysrec::kUserNameSize - 1] = 0;
  return r.ok();
}

bool load_system_data() {
  std::uint8_t* record = system_data();
  if (!record) return false;
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(system_data_path(), std::ios::binary);
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // A file that cannot be opened leaves `bytes` empty, which read_system_data rejects by size, so
  // the defaults stay just as for a damaged file.
  const bool read = read_system_data(bytes.data(), bytes.size(), record);
  // What the game starts with counts as written: only a change is saved.
  g_state.last.assign(record, record + kSystemDataRecordSize);
  if (!read) return false;
  apply_stored_sound_options();
  return true;
}

bool save_system_data() {
  const std::uint8_t* record = system_data();
  if (!record) return true;
  // The size is tested first so that memcmp does not read past an empty copy, as after
  // reset_system_data_file; in that case the record is written.
  if (g_state.last.size() == kSystemDataRecordSize &&
      std::memcmp(g_state.last.data(), record, kSystemDataRecordSize) == 0)
    return true;
  const std::string path = system_data_path();
  const std::vector<std::uint8_t> bytes = encode_system_data(record);
  // Preset so that a failed create_folders, which skips the write, still reports an error.
  plat::StoredWriteError error = plat::StoredWriteError::CannotCreate;
  if (create_folders(path) == 0) error = plat::write_stored_file(path, bytes.data(), bytes.size());
  if (error != plat::StoredWriteError::None) {
    std::fprintf(stderr, "%s: not saved: %s\n", kFileName, plat::stored_write_error_text(error));
    return false;
  }
  // Updated only after a successful write; after a failure the old copy stays, so the next save
  // sees the difference again.
  g_state.last.assign(record, record + kSystemDataRecordSize);
  return true;
}

void reset_system_data_file() { g_state = SystemDataFileState{}; }

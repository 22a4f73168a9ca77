// The game-data table and image, and the system data record's accessors.
//
// The image (kind 23) is cut into eight sections, each with a 12-byte header
// that nothing fills, holding its blocks packed without gaps:
//
//   1: kinds 0, 19, 2     2: kinds 3, 4      3: kind 6       4: kinds 5, 22
//   5: kinds 7, 8, 9, 10, 18                 6: kind 14
//   7: kinds 11, 12, 13   8: kind 17 (ends exactly at the image's end)
//
// Sections 3 and 6 start after 2 bytes of alignment padding. The offsets are
// derived once from the section list and the kind sizes, and a test checks
// them against the known starts.
#include "modes/game_data.h"

#include <array>
#include <cstring>

#include "modes/team_database.h"
#include "modes/text_codec.h"
#include "platform/byte_order.h"
#include "ui2d/text_banks.h"

GameDataTable g_game_data;

namespace {

constexpr std::uint32_t kKindSizes[kGameDataKinds] = {
    1028, 1028, 3120, 2170, 2352,  620000, 22816, 1702, 4640,  3404, 9280,   22528,
    75072, 48640, 19320, 8304, 8304, 259364, 126856, 204, 204, 65028, 828, kGameDataImageSize};

constexpr std::uint32_t kSectionHeaderSize = 12;
constexpr int kNoKind = -1;
// Kinds per section in image order; -1 ends a section.
constexpr int kSectionKinds[8][6] = {
    {0, 19, 2, kNoKind}, {3, 4, kNoKind},  {6, kNoKind},     {5, 22, kNoKind},
    {7, 8, 9, 10, 18, kNoKind}, {14, kNoKind}, {11, 12, 13, kNoKind}, {17, kNoKind}};
constexpr std::uint32_t kSectionPadding[8] = {0, 0, 2, 0, 0, 2, 0, 0};

constexpr std::array<std::uint32_t, kGameDataKinds> image_offsets() {
  std::array<std::uint32_t, kGameDataKinds> offsets{};
  std::uint32_t at = 0;
  for (int s = 0; s < 8; ++s) {
    at += kSectionPadding[s] + kSectionHeaderSize;
    for (int i = 0; kSectionKinds[s][i] != kNoKind; ++i) {
      offsets[kSectionKinds[s][i]] = at;
      at += kKindSizes[kSectionKinds[s][i]];
    }
  }
  return offsets;
}
constexpr std::array<std::uint32_t, kGameDataKinds> kImageOffsets = image_offsets();
static_assert(kImageOffsets[17] + kKindSizes[17] == kGameDataImageSize, "the last block ends the image");
static_assert(kImageOffsets[0] == 12 && kImageOffsets[5] == 31740 && kImageOffsets[14] == 798476);

// League rows: the built-in name, the edited name and the edited flag.
constexpr std::size_t kLeagueEditedName = 21;

struct GameDataScratch {
  char league_name[kLeagueRowSize] = {};
};
GameDataScratch g_scratch;

std::uint8_t* record_bytes(std::size_t offset) {
  std::uint8_t* record = system_data();
  return record ? record + offset : nullptr;
}

}  // namespace

void reset_game_data() {
  g_game_data = GameDataTable{};
  g_scratch = GameDataScratch{};
}

std::uint32_t game_data_size(int kind) {
  return kind >= 0 && kind < kGameDataKinds ? kKindSizes[kind] : kGameDataImageSize;
}

std::uint32_t game_data_image_offset(int kind) {
  if (kind < 0 || kind >= kGameDataImageKind || kind == kDataSystemRecordCopy || kind == kDataEditedTeamA ||
      kind == kDataEditedTeamB || kind == kDataReserved20 || kind == kDataSizeOnly21)
    return 0;
  return kImageOffsets[kind];
}

void* game_data_block(void* block, int kind) {
  if (kind < 0 || kind >= kGameDataKinds) return nullptr;
  if (!block) return arena_ptr(g_game_data.blocks[kind], kKindSizes[kind]);
  if (!in_arena(block, kKindSizes[kind])) return nullptr;
  g_game_data.blocks[kind] = arena_addr(block);
  if (kind == kDataEditedTeamA) edited_team(kEditedTeamIdA)->block = g_game_data.blocks[kind];
  if (kind == kDataEditedTeamB) edited_team(kEditedTeamIdB)->block = g_game_data.blocks[kind];
  return block;
}

std::uint8_t* game_data(int kind) { return static_cast<std::uint8_t*>(game_data_block(nullptr, kind)); }

void* layout_game_data_image(void* image) {
  if (!image) return game_data_block(nullptr, kGameDataImageKind);
  if (!game_data_block(image, kGameDataImageKind)) return nullptr;
  auto* base = static_cast<std::uint8_t*>(image);
  for (int kind = 0; kind < kGameDataImageKind; ++kind)
    if (std::uint32_t offset = game_data_image_offset(kind); offset != 0) game_data_block(base + offset, kind);
  return image;
}

std::uint8_t* system_data() { return game_data(kDataSystemRecord); }

std::uint8_t* pad_config(int n) {
  if (n < 0 || n >= 8) n = 0;
  return record_bytes(sysrec::kPadConfigs + sysrec::kPadConfigSize * static_cast<std::size_t>(n));
}

std::uint8_t* pad_slot_24(int n) {
  if (n < 0 || n >= 8) n = 0;
  return record_bytes(sysrec::kControllerSlots + sysrec::kControllerSlotSize * static_cast<std::size_t>(n));
}

std::uint8_t* game_options() { return record_bytes(sysrec::kGameOptions); }
std::uint8_t* sound_options() { return record_bytes(sysrec::kSoundOptions); }
std::uint8_t* view_options() { return record_bytes(sysrec::kViewOptions); }
std::uint8_t* system_block() { return record_bytes(sysrec::kSystemBlock); }
std::uint8_t* system_clock() { return record_bytes(sysrec::kClock); }

void set_user_name(const char* text) {
  std::uint8_t* name = record_bytes(sysrec::kUserName);
  if (!name) return;
  std::memset(name, 0, sysrec::kUserNameSize);
  utf8_to_ucs2(text, name, sysrec::kUserNameSize / 2);
}

namespace {

// A two-byte name as UTF-8 in a 46-byte buffer: at most 44 bytes of text,
// cut at a whole character, then a zero u16.
constexpr std::size_t kNameTextBytes = 44;

void name_text_to_utf8(const std::uint8_t* name, char out[46]) {
  if (!name) {
    out[0] = out[1] = '\0';
    return;
  }
  const std::size_t used = ucs2_to_utf8(name, sysrec::kUserNameSize / 2, out, kNameTextBytes + 1);
  out[used + 1] = '\0';
}

}  // namespace

void get_user_name(char out[46]) { name_text_to_utf8(record_bytes(sysrec::kUserName), out); }

void name_to_utf8(const std::uint8_t* record, char out[46]) { name_text_to_utf8(record ? record + 12 : nullptr, out); }

std::uint8_t* stadium_name_row(int n) {
  std::uint8_t* block = game_data(kDataStadiumNames);
  if (!block || n < 0 || n >= kStadiumRows) return nullptr;
  return block + kStadiumRowSize * static_cast<std::size_t>(n);
}

const char* league_name(int n) {
  const std::uint8_t* block = game_data(kDataLeagueNames);
  if (!block || n < 0 || n >= kLeagueRows) return nullptr;
  const std::uint8_t* row = block + kLeagueRowSize * static_cast<std::size_t>(n);
  if (!row[kLeagueRowSize - 1]) return get_text(plat::load_u32_le(row));
  const std::size_t length = kLeagueRowSize - 1 - kLeagueEditedName;
  std::memcpy(g_scratch.league_name, row + kLeagueEditedName, length);
  g_scratch.league_name[length] = '\0';
  return g_scratch.league_name;
}

void reset_shop_progress() {
  std::uint8_t* record = system_data();
  if (!record) return;
  std::memset(record, 0, sysrec::kShopBytes);
  plat::store_u32_le(record + sysrec::kShopPositionA, 1);
  plat::store_u32_le(record + sysrec::kShopPositionB, 1);
}

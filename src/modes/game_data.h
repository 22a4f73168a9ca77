// Game data: the blocks that outlive a match (options, controller set-ups,
// the player and team databases, edited teams, emblems), each reached by its
// kind through one table. Most of them live in one image laid out in eight
// sections; the first block of the image is the system data record.
//
// Every block is emulated memory: the table keeps arena addresses, and the
// records are read and written field by field at the offsets below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory_area.h"

inline constexpr int kGameDataKinds = 24;
inline constexpr std::uint32_t kGameDataImageSize = 1223424;
inline constexpr std::uint32_t kSystemDataRecordSize = 1028;
inline constexpr int kGameDataImageKind = 23;
inline constexpr int kGameDataBootBlocks = 6;
inline constexpr std::uint32_t kGameDataWorkBlockSize = 184320;

// Kinds of the blocks.
enum GameDataKind : int {
  kDataSystemRecord = 0,
  kDataSystemRecordCopy = 1,
  kDataReserved2 = 2,
  kDataStadiumNames = 3,
  kDataLeagueNames = 4,
  kDataPlayers = 5,
  kDataCreatedPlayers = 6,
  kDataNationalShirtNumbers = 7,
  kDataClubShirtNumbers = 8,
  kDataNationalSquads = 9,
  kDataClubSquads = 10,
  kDataNationalRecords = 11,
  kDataClubRecords = 12,
  kDataKitDesigns = 13,
  kDataClubList = 14,
  kDataEditedTeamA = 15,
  kDataEditedTeamB = 16,
  kDataEmblemStore = 17,
  kDataTeamRecords = 18,
  kDataReserved19 = 19,
  kDataReserved20 = 20,
  kDataSizeOnly21 = 21,
  kDataBootWords = 22,
};

// Field offsets of the system data record.
namespace sysrec {
inline constexpr std::size_t kFeatureFlags = 0;
inline constexpr std::size_t kItemSets = 4;
inline constexpr std::size_t kHiddenTeamBits = 20;
inline constexpr std::size_t kPoints = 44;
inline constexpr std::size_t kShopPositionA = 48;
inline constexpr std::size_t kShopPositionB = 52;
inline constexpr std::size_t kPadConfigs = 96;
inline constexpr std::size_t kPadConfigSize = 54;
inline constexpr std::size_t kControllerSlots = 528;
inline constexpr std::size_t kControllerSlotSize = 24;
inline constexpr std::size_t kGameOptions = 720;
inline constexpr std::size_t kGameOptionCount = 17;
inline constexpr std::size_t kSoundOptions = 777;
inline constexpr std::size_t kSoundOptionCount = 7;
inline constexpr std::size_t kViewOptions = 792;
inline constexpr std::size_t kViewOptionsSize = 24;
inline constexpr std::size_t kSystemBlock = 852;
inline constexpr std::size_t kSystemBlockSize = 128;
inline constexpr std::size_t kClock = 980;
inline constexpr std::size_t kClockSize = 12;
inline constexpr std::size_t kUserName = 992;
inline constexpr std::size_t kUserNameSize = 32;
// Bytes cleared by reset_shop_progress.
inline constexpr std::size_t kShopBytes = 96;
}  // namespace sysrec

// Offsets within the view options.
namespace viewopt {
// The user's camera: the view type, the zoom and the controller followed
// (8 none), bytes 5 to 7.
inline constexpr std::size_t kCameraKind = 5;
inline constexpr std::size_t kCameraFollow = 7;
inline constexpr std::size_t kDisplayFlags = 8;
inline constexpr std::size_t kFlagWord = 12;
}  // namespace viewopt

// Bit of the feature-flag word for each of the 18 shop features.
inline constexpr std::uint8_t kFeatureBit[18] = {16, 17, 10, 11, 5, 0, 1, 3, 2, 9, 8, 6, 7, 4, 12, 13, 14, 15};

// The blocks allocated at boot, then one address per kind. Lifetime: filled
// once by the boot-time defaults, never freed; reset_game_data for tests.
struct GameDataTable {
  ArenaAddr boot_blocks[kGameDataBootBlocks] = {};
  ArenaAddr blocks[kGameDataKinds] = {};
};
extern GameDataTable g_game_data;
void reset_game_data();

std::uint32_t game_data_size(int kind);
// With a null block: the block of that kind (null when none). Otherwise
// installs the block as that kind and returns it. Kinds above 23 give null.
void* game_data_block(void* block, int kind);
// The block of a kind, or null.
std::uint8_t* game_data(int kind);
// Start of a kind's block within the image (0 for kinds outside it).
std::uint32_t game_data_image_offset(int kind);
// With null: the current image. Otherwise installs the image and points every
// kind that lives in it at its place.
void* layout_game_data_image(void* image);

std::uint8_t* system_data();
// The 54-byte configuration of controller n (8 or more gives controller 0);
// null before the record exists.
std::uint8_t* pad_config(int n);
// The 24-byte controller slot n (8 or more gives slot 0). Only after boot.
std::uint8_t* pad_slot_24(int n);
std::uint8_t* game_options();
std::uint8_t* sound_options();
std::uint8_t* view_options();
std::uint8_t* system_block();
std::uint8_t* system_clock();
// Stores the UTF-8 text (byte-order marks skipped) as the 16 two-byte
// characters of the user name.
void set_user_name(const char* text);
// The user name as UTF-8 into a 46-byte buffer (44 bytes of text, always
// terminated).
void get_user_name(char out[46]);
// The same for the two-byte name 12 bytes into another record.
void name_to_utf8(const std::uint8_t* record, char out[46]);
// The 61-byte row n of the stadium names; null for n of 35 or more.
std::uint8_t* stadium_name_row(int n);
// Text id of league row 0's built-in name; row n's is this + n. A row holds
// the text id (u32), the edited name at byte 21 and the edited flag last.
inline constexpr std::uint32_t kLeagueNameText = 0x6c0090;
inline constexpr int kLeagueRows = 28;
inline constexpr std::size_t kLeagueRowSize = 84;
inline constexpr int kStadiumRows = 35;
inline constexpr std::size_t kStadiumRowSize = 61;
// The name of league row n (0..27): the edited name when the row's flag is
// set, else the language text of its built-in text id; null beyond.
const char* league_name(int n);
void reset_shop_progress();

// The defaults of the record's option sections.
inline constexpr std::uint8_t kDefaultGameOptions[17] = {1, 2, 1, 0, 0, 3, 1, 1, 2, 2, 3, 3, 3, 35, 0, 1, 10};

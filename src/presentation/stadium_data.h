// The stadium file and the lists inside it.
//
// The stadium file is the environment's stadium slot: five parts, each a
// block unpacked by the environment loader.
//
//   part 0  stadium textures      image list
//   part 1  stadium models        model list (up to the 27 stadium slots)
//   part 2  stadium data          five sub-blocks: walls of type 0, walls of
//                                 type 2, the shadow grid, the stand areas,
//                                 the environment record
//   part 3  ad-board table        4-byte entries, image number 255 ends
//   part 4  ad-board textures     image list
//   part 5  stand models          group list: the model list of slots 21, 7
//                                 and 3 (entries 0, 1, 2), the walls of
//                                 type 1
//   part 6  crowd and screens     group list: the crowd models of slots
//                                 15..17, the crowd model of slot 14, the
//                                 crowd texture list, the screen models of
//                                 slots 18..20, the screen pictures (images
//                                 0..2 the three side pictures, image 4 the
//                                 big screen's picture)
//
// Image list:  u32 count, then count x {u32 offset, u32 size} of images.
// Model list:  u32 count, then count x {u32 offset, u32 size} of model
//              blocks; size 0 is an empty entry.
// Data block:  u32 count (5), then 5 x {u32 offset, u32 size}.
// Group list:  u32 count, then count x {u32 offset, u32 size} of lists
//              (each an image or model list, or a wall block); an empty
//              part has no lists.
// Offsets are from the start of the part (of the group entry inside a group
// list). Every count, offset and size is
// checked against the part's bytes before anything is read; a part that
// does not fit is refused with a message and nothing of it is used.
#pragma once

#include <cstdint>
#include <vector>

struct ByteSpan {
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
  bool empty() const { return size == 0; }
};

constexpr int kStadiumFileParts = 7;
constexpr int kStadiumDataBlocks = 5;
constexpr int kStadiumModelSlots = 27;

enum StadiumDataBlock : int {
  kWallsType0Block = 0,
  kWallsType2Block = 1,
  kShadowGridBlock = 2,
  kStandAreasBlock = 3,
  kEnvironmentBlock = 4,
};

// A list of {offset, size} entries of a part; at most `limit` entries. An
// entry of size 0 stays empty. False with `error` set when the part does
// not hold what it says.
bool read_span_list(ByteSpan part, std::uint32_t limit, std::vector<ByteSpan>* out, const char** error);

// Ad-board entry (image 255 ends the table).
struct AdBoardEntry {
  std::uint8_t image = 255;
  std::uint8_t quarter = 0;
  std::uint16_t rotating = 0;
};
constexpr int kAdBoardLimit = 64;
bool read_ad_board_table(ByteSpan part, std::vector<AdBoardEntry>* out, const char** error);

// The stadium file read into its lists; the bytes stay the caller's.
struct StadiumFile {
  std::vector<ByteSpan> textures;
  std::vector<ByteSpan> models;
  ByteSpan data[kStadiumDataBlocks];
  std::vector<AdBoardEntry> boards;
  std::vector<ByteSpan> board_textures;
  // The stand models (entry 0 slot 21, 1 slot 7, 2 slot 3) and the walls of
  // type 1.
  std::vector<ByteSpan> stand_models;
  ByteSpan walls_type1;
  // The crowd and the screens.
  std::vector<ByteSpan> crowd_models;      // slots 15..17
  std::vector<ByteSpan> end_crowd_models;  // slot 14
  std::vector<ByteSpan> crowd_textures;
  std::vector<ByteSpan> screen_models;  // slots 18..20
  std::vector<ByteSpan> screen_pictures;
};
// Reads the five parts and checks every sub-block the stadium binds (walls,
// shadow grid, stand areas, environment). Returns null on success, else the
// reason.
const char* read_stadium_file(const ByteSpan parts[kStadiumFileParts], StadiumFile* out);

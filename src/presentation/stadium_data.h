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
//
// Image list:  u32 count, then count x {u32 offset, u32 size} of images.
// Model list:  u32 count, then count x {u32 offset, u32 size} of model
//              blocks; size 0 is an empty entry.
// Data block:  u32 count (5), then 5 x {u32 offset, u32 size}.
// Offsets are from the start of the part. Every count, offset and size is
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

constexpr int kStadiumFileParts = 5;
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
};
// Reads the five parts and checks every sub-block the stadium binds (walls,
// shadow grid, stand areas, environment). Returns null on success, else the
// reason.
const char* read_stadium_file(const ByteSpan parts[kStadiumFileParts], StadiumFile* out);

/*
 * Splits the seven parts of a stadium file into lists of byte spans and checks them before use.
 * read_span_list does the bounds checks for every offset table, and the optional and group readers
 * build on it for parts a stadium may leave out. read_stadium_file runs them in part order, then
 * parses the wall, shadow, stand and environment blocks once as a trial. The spans point into the
 * caller's bytes, so those must outlive the lists.
 */
#include "presentation/stadium_data.h"

#include "platform/byte_reader.h"
#include "presentation/stadium_areas.h"
#include "presentation/stadium_env.h"
#include "presentation/stadium_light.h"
#include "presentation/stadium_walls.h"

bool read_span_list(ByteSpan part, std::uint32_t limit, std::vector<ByteSpan>* out, const char** error) {
  out->clear();
  plat::ByteReader r(part.data, part.size);
  bool ok = true;
  if (!r.fits(0, 4)) {
    ok = r.fail("stadium list without its count");
  } else {
    const std::uint32_t count = r.u32(0);
    if (count > limit) {
      ok = r.fail("stadium list with too many entries");
    } else if (!r.fits(4, std::uint64_t{count} * 8)) {
      // The table is checked as a whole before the loop reads it: a count of 2 needs 16 bytes
      // after the count, up to byte 20. The 64-bit product cannot wrap.
      ok = r.fail("stadium list table outside the part");
    } else {
      for (std::uint32_t i = 0; i < count && ok; ++i) {
        const std::uint32_t offset = r.u32(4 + 8 * i), size = r.u32(8 + 8 * i);
        // The offset of an empty entry is not looked at. The entry still takes its place, because
        // callers find models and images by their index.
        if (size == 0) {
          out->push_back({});
        } else if (!r.fits(offset, size)) {
          ok = r.fail("stadium list entry outside the part");
        } else {
          out->push_back({part.data + offset, size});
        }
      }
    }
  }
  // A failure also drops the entries already read, so the caller gets either the whole list or
  // none.
  if (!ok) {
    out->clear();
    if (error) *error = r.error();
  }
  return ok;
}

bool read_ad_board_table(ByteSpan part, std::vector<AdBoardEntry>* out, const char** error) {
  out->clear();
  plat::ByteReader r(part.data, part.size);
  for (std::uint32_t o = 0;; o += 4) {
    if (!r.fits(o, 1)) break;  // a table without its end mark ends with the part
    // The end mark needs only its one byte, so it is tested before the check for a full 4-byte
    // entry. Fewer than 4 bytes left over without a mark also end the table, without an error.
    const std::uint8_t image = r.u8(o);
    if (image == 255) return true;
    if (!r.fits(o, 4)) break;
    if (out->size() >= kAdBoardLimit) {
      out->clear();
      if (error) *error = "ad-board table with too many boards";
      return false;
    }
    AdBoardEntry e;
    e.image = image;
    // Only the low two bits count, so 6 becomes 2 and the offset made from it stays within 0 to
    // 0.75.
    e.quarter = r.u8(o + 1) & 3;
    e.rotating = r.u16(o + 2);
    out->push_back(e);
  }
  return true;
}

namespace {

constexpr std::uint32_t kImageLimit = 4096;
constexpr std::uint32_t kStandGroupLists = 2, kCrowdGroupLists = 5;
constexpr std::uint32_t kStandModels = 3, kCrowdModels = 3, kEndCrowdModels = 1, kScreenModels = 3;

// A list that a stadium may leave out: an empty span has no entries.
bool read_optional_list(ByteSpan part, std::uint32_t limit, std::vector<ByteSpan>* out, const char** error) {
  // read_span_list would refuse an empty part, as it has no room for a count, so that case is
  // settled first.
  if (part.empty()) {
    out->clear();
    return true;
  }
  return read_span_list(part, limit, out, error);
}

// The lists of a group part, as many as the group has (those it leaves out
// empty).
bool read_group(ByteSpan part, std::uint32_t lists, std::vector<ByteSpan>* out, const char** error) {
  if (!read_optional_list(part, lists, out, error)) return false;
  // Padding with empty spans lets the caller index every list of the group without checking how
  // many the part held.
  out->resize(lists);
  return true;
}

}  // namespace

// Stops at the first error, which can leave the output partly filled; use it only when null is
// returned.
const char* read_stadium_file(const ByteSpan parts[kStadiumFileParts], StadiumFile* out) {
  *out = StadiumFile{};
  const char* error = nullptr;
  if (!read_span_list(parts[0], kImageLimit, &out->textures, &error)) return error;
  if (!read_span_list(parts[1], kStadiumModelSlots, &out->models, &error)) return error;
  std::vector<ByteSpan> data;
  if (!read_span_list(parts[2], kStadiumDataBlocks, &data, &error)) return error;
  // The limit in the call above stops a sixth block and this test stops a shortage, so the loop
  // below can index all five.
  if (data.size() != kStadiumDataBlocks) return "stadium data without its five blocks";
  for (int i = 0; i < kStadiumDataBlocks; ++i) out->data[i] = data[static_cast<std::size_t>(i)];
  if (!read_ad_board_table(parts[3], &out->boards, &error)) return error;
  if (!read_span_list(parts[4], kImageLimit, &out->board_textures, &error)) return error;
  std::vector<ByteSpan> stand, crowd;
  if (!read_group(parts[5], kStandGroupLists, &stand, &error)) return error;
  if (!read_optional_list(stand[0], kStandModels, &out->stand_models, &error)) return error;
  out->walls_type1 = stand[1];
  if (!read_group(parts[6], kCrowdGroupLists, &crowd, &error)) return error;
  if (!read_optional_list(crowd[0], kCrowdModels, &out->crowd_models, &error)) return error;
  if (!read_optional_list(crowd[1], kEndCrowdModels, &out->end_crowd_models, &error)) return error;
  if (!read_optional_list(crowd[2], kImageLimit, &out->crowd_textures, &error)) return error;
  if (!read_optional_list(crowd[3], kScreenModels, &out->screen_models, &error)) return error;
  if (!read_optional_list(crowd[4], kImageLimit, &out->screen_pictures, &error)) return error;
  // The sub-blocks are read into their own records here, so a broken one
  // is refused before anything of the stadium is set up.
  WallData walls;
  if (!read_wall_data(out->data[kWallsType0Block], &walls, &error)) return error;
  if (!read_wall_data(out->data[kWallsType2Block], &walls, &error)) return error;
  if (!read_wall_data(out->walls_type1, &walls, &error)) return error;
  ShadowGrid grid;
  if (!read_shadow_grid(out->data[kShadowGridBlock], &grid, &error)) return error;
  StandAreas areas;
  if (!read_stand_areas(out->data[kStandAreasBlock], &areas, &error)) return error;
  StadiumEnvironment env;
  if (!read_stadium_environment(out->data[kEnvironmentBlock], &env, &error)) return error;
  return nullptr;
}

/*
 * Generates placeholder and drawn content for the match environment files, the team texture packs
 * and the emblem catalogues. Templates turn ranges of file ids and team numbers into manifest
 * rows, whose writers lead back to write_environment_file or write_team_texture_pack with the id
 * or team filled in. The environment writer picks the content by id: flag designs, effects, a
 * stadium or tagged filler parts. Packs and catalogues take their colours from a league that is
 * built from the context's seed and kept between calls. The flag designs are palette indices, so
 * the flag-colour file and the team packs can share them under different palettes.
 */
#include "writers/demo_environment.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "modes/match_environment.h"
#include "modes/team_database.h"
#include "platform/byte_order.h"
#include "writers/demo_effects.h"
#include "writers/demo_league.h"
#include "writers/demo_stadium.h"
#include "writers/packed_block_writer.h"
#include "writers/texture_pack_writer.h"

namespace writers {

namespace {

// Both ends of the range are included: 0x12343 to 0x1259f makes 605 rows.
constexpr FileId kEnvironmentFirst = 0x12343;
constexpr FileId kEnvironmentLast = 0x1259f;
constexpr FileId kCrowdSoundFirst = 0x12c56;
constexpr FileId kCrowdSoundLast = 0x12c62;  // the last is the flag-colour file
constexpr FileId kPackFirst = 0x12800;
constexpr int kPackTeams = 202;
constexpr int kFlagW = 64, kFlagH = 48;

// A short text part naming what the file holds, then a byte table.
std::vector<std::uint8_t> tagged_part(const std::string& tag, int index, int bytes) {
  // The tag is stored with a closing zero byte, so the table starts at tag.size() + 1. The table
  // mixes the index and the position: index 2 at i = 3 gives 62 + 21 = 83.
  std::vector<std::uint8_t> out(tag.begin(), tag.end());
  out.push_back(0);
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((index * 31 + i * 7) & 0xff));
  return out;
}

std::vector<std::uint8_t> parts_file(const std::vector<std::vector<std::uint8_t>>& parts) {
  // The list holds pointers into `parts`, which must stay unchanged until write_boot_file returns.
  std::vector<const std::vector<std::uint8_t>*> list;
  for (const auto& p : parts) list.push_back(&p);
  return write_boot_file(list);
}

// The crowd flag pictures: three one-coloured designs (colour 0 field,
// colour 1 band) and three two-coloured ones (halves, stripes, a cross).
std::vector<std::uint8_t> flag_picture(int n) {
  // One byte per pixel, row by row: 0 and 1 form the design and 2 the border, so a palette used
  // with these pictures needs at least three entries.
  std::vector<std::uint8_t> px(kFlagW * kFlagH);
  for (int y = 0; y < kFlagH; ++y)
    for (int x = 0; x < kFlagW; ++x) {
      int c = 0;
      switch (n) {
        case 0: c = (y / 8) % 2; break;
        case 1: c = (x / 8) % 2; break;
        case 2: c = (x + y) / 12 % 2 ? 1 : 0; break;
        case 3: c = x < kFlagW / 2 ? 0 : 1; break;
        case 4: c = (x / 8) % 2; break;
        // The arms are 11 pixels wide: x from 27 to 37 and y from 19 to 29.
        default: c = (std::abs(x - kFlagW / 2) < 6 || std::abs(y - kFlagH / 2) < 6) ? 1 : 0; break;
      }
      // Comes after the switch so that the two top and two bottom rows get the border index
      // whatever the design put there.
      if (y < 2 || y >= kFlagH - 2) c = 2;
      px[static_cast<std::size_t>(y) * kFlagW + x] = static_cast<std::uint8_t>(c);
    }
  return px;
}

std::vector<std::uint8_t> flag_colour_file() {
  std::vector<std::vector<std::uint8_t>> parts;
  // The six pictures come first and the palette last, as part 6: 16 colours of four bytes, 64
  // bytes in all.
  for (int n = 0; n < 6; ++n) parts.push_back(flag_picture(n));
  static const std::uint8_t kColours[16][3] = {{240, 240, 240}, {200, 20, 30},  {20, 60, 180},  {20, 20, 20},
                                                {250, 200, 20},  {20, 140, 60},  {120, 30, 120}, {250, 120, 20},
                                                {100, 180, 230}, {130, 20, 40},  {60, 60, 60},   {0, 100, 110},
                                                {250, 250, 250}, {90, 200, 90},  {255, 160, 200}, {150, 150, 150}};
  std::vector<std::uint8_t> palette;
  for (const auto& c : kColours) palette.insert(palette.end(), {c[0], c[1], c[2], 255});
  parts.push_back(palette);
  return parts_file(parts);
}

// A manifest row's writer is called with the context alone, so the file id has to be part of the
// function itself. Each id therefore gets its own instance.
template <FileId Id>
std::vector<std::uint8_t> environment_row(const DemoContext& c) {
  return write_environment_file(Id, c);
}
template <int Team>
std::vector<std::uint8_t> pack_row(const DemoContext& c) {
  return write_team_texture_pack(Team, c);
}

// Expands the index sequence into one row per id, in rising order from First; I = 0 is First
// itself.
template <FileId First, std::size_t... I>
constexpr std::array<DemoFileRow, sizeof...(I)> environment_rows(std::index_sequence<I...>) {
  return {{{First + static_cast<FileId>(I), "match environment file", environment_row<First + static_cast<FileId>(I)>}...}};
}
template <std::size_t... I>
constexpr std::array<DemoFileRow, sizeof...(I)> pack_rows(std::index_sequence<I...>) {
  return {{{kPackFirst + static_cast<FileId>(I), "team texture pack", pack_row<static_cast<int>(I)>}...}};
}

const auto kEnvironmentRows =
    environment_rows<kEnvironmentFirst>(std::make_index_sequence<kEnvironmentLast - kEnvironmentFirst + 1>());
const auto kCrowdSoundRows =
    environment_rows<kCrowdSoundFirst>(std::make_index_sequence<kCrowdSoundLast - kCrowdSoundFirst + 1>());
const auto kPackRows = pack_rows(std::make_index_sequence<kPackTeams>());

// RGB of a 15-bit kit colour.
std::array<std::uint8_t, 3> rgb_of(std::uint16_t c) {
  // Red sits in the low five bits, then green, then blue. The shift by 3 widens 0..31 to 0..248,
  // so 0x001f becomes (248, 0, 0).
  return {static_cast<std::uint8_t>((c & 31) << 3), static_cast<std::uint8_t>(((c >> 5) & 31) << 3),
          static_cast<std::uint8_t>(((c >> 10) & 31) << 3)};
}

// The first outfield kit's shirt and trim colours of a team of the league.
void team_colours(const LeagueData& d, int team, std::array<std::uint8_t, 3>* a, std::array<std::uint8_t, 3>* b) {
  // Teams below 64 have national records of 352 bytes, the others club records of 544 bytes
  // counted from kFirstClub. The team must exist in the league, since the offset is not checked
  // here.
  const std::uint8_t* record = team < 64 ? &d.national_records[352 * static_cast<std::size_t>(team)]
                                         : &d.club_records[544 * static_cast<std::size_t>(team - kFirstClub)];
  // The kit starts at byte 62 of either kind of record; its first two little-endian words are the
  // two colours.
  const std::uint8_t* kit = record + 62;
  *a = rgb_of(plat::load_u16_le(kit));
  *b = rgb_of(plat::load_u16_le(kit + 2));
}

// Keeps one league and rebuilds it when the seed changes. The returned reference points at that
// shared copy, so a later call with another seed changes what an earlier caller sees.
const LeagueData& league_of(const DemoContext& c) {
  static LeagueData data;
  static std::uint32_t seed = 0;
  static bool made = false;
  // `made` is needed because the stored seed starts at 0: a first call with seed 0 would otherwise
  // match and return an empty league.
  if (!made || seed != c.seed) {
    data = make_league(c.seed);
    seed = c.seed;
    made = true;
  }
  return data;
}

}  // namespace

std::span<const DemoFileRow> demo_environment_rows() {
  // Built on the first call and kept for the life of the program, so the returned span stays
  // valid. It joins 605 environment, 13 crowd sound and 202 pack rows.
  static const std::vector<DemoFileRow> rows = [] {
    std::vector<DemoFileRow> r(kEnvironmentRows.begin(), kEnvironmentRows.end());
    r.insert(r.end(), kCrowdSoundRows.begin(), kCrowdSoundRows.end());
    r.insert(r.end(), kPackRows.begin(), kPackRows.end());
    return r;
  }();
  return rows;
}

std::vector<std::uint8_t> write_environment_file(FileId id, const DemoContext&) {
  // Tested first because this id is the last of the crowd sound range, which the test further down
  // leaves out.
  if (id == 0x12c62) return flag_colour_file();
  if (id == kEnvironmentFixedFile) return write_effects_file();
  // The low 16 bits of the id vary the filler: 0x12343 gives 0x2343, or 9027.
  const int index = static_cast<int>(id & 0xffff);
  // Has to come before the range check below, which returns nothing for ids above
  // kEnvironmentLast, and the crowd sounds lie there.
  if (id >= kCrowdSoundFirst && id < kCrowdSoundLast)
    return parts_file({tagged_part("crowd sound set", index, 64)});
  if (id < kEnvironmentFirst || id > kEnvironmentLast) return {};
  bool night = false;
  int weather = 0;
  if (is_stadium_file(id, &night, &weather)) {
    StadiumLook look;
    look.night = night;
    look.weather = weather;
    return write_stadium_file(look);
  }
  // Five parts cover the largest slot (the stadium); other files use fewer.
  std::vector<std::vector<std::uint8_t>> parts;
  // The part number goes into both the tag and the table, so the five parts of a file differ from
  // one another.
  for (int p = 0; p < 5; ++p) parts.push_back(tagged_part("environment part " + std::to_string(p), index + p, 48));
  return parts_file(parts);
}

std::vector<std::uint8_t> write_team_texture_pack(int team, const DemoContext& c) {
  std::array<std::uint8_t, 3> a{}, b{};
  // Team numbers past the last club take the last club's colours, so they still get a full pack.
  team_colours(league_of(c), std::min(team, kLastClub), &a, &b);
  std::vector<PackImageSpec> images;
  for (int side = 0; side < 2; ++side) {
    PackImageSpec p;
    p.name = "crowd_flag_" + std::to_string(side);
    p.image.type = 2;
    p.image.width = kFlagW;
    p.image.height = kFlagH;
    p.image.number = 28990 + static_cast<std::uint32_t>(side);
    // 1024 bytes are 256 entries of four bytes; the flags fill entries 0 to 2, matching the values
    // flag_picture writes.
    p.image.palette.assign(1024, 0);
    const std::uint8_t entries[3][4] = {{a[0], a[1], a[2], 255}, {b[0], b[1], b[2], 255}, {240, 240, 240, 255}};
    for (int e = 0; e < 3; ++e)
      for (int k = 0; k < 4; ++k) p.image.palette[static_cast<std::size_t>(4 * e + k)] = entries[e][k];
    // Side 0 shows the two halves, side 1 the vertical stripes.
    p.image.levels.push_back(flag_picture(side == 0 ? 3 : 4));
    images.push_back(p);
  }
  PackImageSpec kit;
  kit.name = "kit_picture";
  kit.image.type = 2;
  kit.image.width = 128;
  kit.image.height = 128;
  kit.image.number = 28992;
  kit.image.palette.assign(1024, 0);
  const std::uint8_t colours[2][3] = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
  for (int e = 0; e < 2; ++e) {
    for (int k = 0; k < 3; ++k) kit.image.palette[static_cast<std::size_t>(4 * e + k)] = colours[e][k];
    kit.image.palette[static_cast<std::size_t>(4 * e + 3)] = 255;
  }
  std::vector<std::uint8_t> px(128 * 128);
  // The upper 64 rows alternate in columns of 16 pixels, x = 16 to 31 being the first in the
  // second colour; the lower half is plain first colour.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) px[static_cast<std::size_t>(y) * 128 + x] = (x / 16) % 2 && y < 64 ? 1 : 0;
  kit.image.levels.push_back(px);
  images.push_back(kit);
  return write_packed_block(write_texture_pack(images), 1);
}

// `side` and `tile` are stored as bytes and so must not exceed 255.
CatalogSpec demo_emblem_catalog(int side, int tile, const DemoContext& c) {
  const LeagueData& d = league_of(c);
  CatalogSpec spec;
  spec.width = spec.height = static_cast<std::uint8_t>(side);
  spec.texture_width = spec.texture_height = static_cast<std::uint8_t>(tile);
  const int counts[3] = {109, 173, 12};
  for (int r = 0; r < 3; ++r) {
    CatalogRowSpec& row = spec.rows[r];
    row.palette.assign(1024, 0);
    // Entry 0 clear; per picture two palette entries of its own colours and
    // a shared white and dark edge (entries 1 and 2).
    const std::uint8_t fixed[2][4] = {{245, 245, 245, 255}, {25, 25, 25, 255}};
    for (int k = 0; k < 4; ++k) {
      row.palette[static_cast<std::size_t>(4 + k)] = fixed[0][k];
      row.palette[static_cast<std::size_t>(8 + k)] = fixed[1][k];
    }
    for (int n = 0; n < counts[r]; ++n) {
      // The team whose emblem this picture is.
      int team = -1;
      // Ends at the first match, so the lowest team number wins when several share an emblem. Row
      // 2 matches no team and gets the made-up colours below.
      for (int t = 0; t <= kLastClub && team < 0; ++t) {
        const TeamTableRow& tr = kTeamTable[t];
        if (r == 0 && t < 64 && tr.national_emblem == n) team = t;
        if (r == 1 && t >= kFirstClub && tr.club_emblem_index == n) team = t;
      }
      std::array<std::uint8_t, 3> a{}, b{};
      if (team >= 0) {
        team_colours(d, team, &a, &b);
      } else {
        // The remainders keep red in 60..239 and blue in 51..200. Picture 20 gives 260 % 180 = 80
        // and 140 % 150 = 140, so the colour is (140, 90, 60).
        a = {static_cast<std::uint8_t>(60 + 13 * n % 180), 90, static_cast<std::uint8_t>(200 - 7 * n % 150)};
        b = {240, 240, 240};
      }
      // Colours in entries 3 + 2n' (a) and 4 + 2n' (b), n' = n mod 126.
      const int ea = 3 + 2 * (n % 126), eb = ea + 1;
      // The highest pair is 253 and 254, at n = 125, so the indices fit the 256 entries and a
      // pixel byte.
      for (int k = 0; k < 3; ++k) {
        row.palette[static_cast<std::size_t>(4 * ea + k)] = a[static_cast<std::size_t>(k)];
        row.palette[static_cast<std::size_t>(4 * eb + k)] = b[static_cast<std::size_t>(k)];
      }
      row.palette[static_cast<std::size_t>(4 * ea + 3)] = row.palette[static_cast<std::size_t>(4 * eb + 3)] = 255;
      CatalogImageSpec image;
      image.number = static_cast<std::uint16_t>(n);
      image.pixels.assign(static_cast<std::size_t>(side) * side, 0);
      const int design = n % 4;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          std::uint8_t v;
          if (r == 0) {
            // Nations: a flag of bands, the band count and direction by the
            // picture number.
            const int bands = 2 + design % 2;
            const int k = ((design < 2 ? y : x) * bands) / side;
            v = static_cast<std::uint8_t>(k == 1 ? eb : ea);
          } else {
            // Clubs and badges: a shield with an edge, the lower half
            // divided by the design.
            const int half = side / 2, dx = std::abs(x - half + (x >= half ? 1 : 0));
            // The limit is the shield's half width, constant in the upper half and narrowing
            // below. With side 20 it is 9 down to y = 10 and 1 at y = 19. dx is 1 for both middle
            // columns, 9 and 10, which keeps the shield symmetric.
            const int limit = y < half ? half - 1 : half - 1 - (y - half) * (half - 1) / half;
            if (dx > limit) {
              v = 0;
            } else if (dx >= limit - side / 16 || y < side / 16) {
              // At side 20 the dark edge is the top row and the pixels with dx within 1 of the
              // limit.
              v = 2;
            } else {
              // Upright stripes, lower half, left half or diagonals, for designs 0 to 3. The max
              // keeps the divisor above zero for very small sides.
              const bool stripe = design == 0 ? (x / std::max(1, side / 6)) % 2 : design == 1 ? y > half
                                  : design == 2 ? x < half : (x + y) / std::max(1, side / 5) % 2;
              v = static_cast<std::uint8_t>(stripe ? eb : ea);
            }
          }
          image.pixels[static_cast<std::size_t>(y) * side + x] = v;
        }
      row.images.push_back(image);
    }
  }
  return spec;
}

}  // namespace writers

/*
 * Reads the block that describes a stadium's stands and hands out places from it for flags,
 * banners, streamers, lights and the sky. stand_areas_bind fills the shared g_areas through
 * read_stand_areas, and the query functions draw on it, so they find only empty lists before a
 * bind. pick_area chooses among a row's areas and marks them as used, which spreads repeated
 * requests over the row. Flash points come from a separate list given to set_flash_points.
 */
#include "presentation/stadium_areas.h"

#include "platform/byte_reader.h"
#include "core/random.h"
#include "presentation/stadium_env.h"

namespace {

// Lifetime: from the stadium set-up to its tear-down; the used bits are
// kept while it is bound.
StandAreas g_areas;
// Borrowed, not copied: the list must outlive its use here or be replaced through
// set_flash_points.
const std::vector<std::array<float, 3>>* g_flash_points = nullptr;

// Block words in their stored order and the row each area list feeds.
constexpr int kRowOfWord[4] = {1, 3, 2, 0};
// Each count table is indexed by the low two bits of the row's display value.
constexpr int kKind8Counts[4] = {0, 2, 4, 6};
constexpr int kKind2Counts[4] = {0, 6, 8, 12};
constexpr int kKind4Counts[4] = {0, 6, 10, 14};

// Checks a list's count and extent before its entries are read. An offset of 0 means the list is
// absent, which succeeds with a count of 0. The count is also 0 after a failure, so callers can
// still use it in a loop condition.
bool list_header(plat::ByteReader& r, std::uint32_t at, std::uint32_t entry_bytes, std::uint32_t* count) {
  *count = 0;
  if (at == 0) return true;
  if (!r.fits(at, 4)) return r.fail("stand list outside the block");
  const std::int32_t n = r.s32(at);
  if (n < 0 || static_cast<std::uint32_t>(n) > kStandListLimit) return r.fail("stand list count out of range");
  if (!r.fits(at + 4, std::uint64_t(n) * entry_bytes)) return r.fail("stand list entries outside the block");
  *count = static_cast<std::uint32_t>(n);
  return true;
}

// Each entry takes 64 bytes: four corners of three floats fill the first 48, then come the
// direction, the size and the kind bits at 60.
bool read_areas(plat::ByteReader& r, std::uint32_t at, std::vector<StandArea>* out) {
  std::uint32_t n;
  if (!list_header(r, at, 64, &n)) return false;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t o = at + 4 + 64 * i;
    StandArea a;
    for (std::uint32_t c = 0; c < 4; ++c)
      for (std::uint32_t k = 0; k < 3; ++k) a.corner[c][k] = r.f32(o + 12 * c + 4 * k);
    a.direction[0] = r.f32(o + 48);
    a.direction[1] = r.f32(o + 52);
    a.size = r.f32(o + 56);
    a.kind = r.u16(o + 60);
    a.used = 0;  // cleared at binding
    out->push_back(a);
  }
  return true;
}

// Only rows 1 and 0 have a display setting; any other row counts as 1 and is therefore shown.
std::uint8_t display_of(int row) {
  if (row == 1) return g_stadium_select.home_display;
  if (row == 0) return g_stadium_select.away_display;
  return 1;
}

// List 0 uses stored lists 0 and 1, list 1 uses 2 and 3; row 1 takes the first of each pair and
// every other row the second. Another list number gives null.
const std::vector<StandPoint>* point_list(int list, int row) {
  const int index = list == 0 ? (row == 1 ? 0 : 1) : (row == 1 ? 2 : 3);
  return list == 0 || list == 1 ? &g_areas.points[static_cast<std::size_t>(index)] : nullptr;
}

bool row_ok(int row) { return row >= 0 && row < kStandRows; }

}  // namespace

// The output is cleared first, and again on failure, so it never keeps old or half-read lists. An
// empty block succeeds and leaves no areas.
bool read_stand_areas(ByteSpan block, StandAreas* out, const char** error) {
  *out = StandAreas{};
  if (block.empty()) return true;
  plat::ByteReader r(block.data, block.size);
  // The 13 offsets are four area lists, four point lists, the lights, the sky areas and three
  // banner lists, in that order.
  bool ok = r.fits(0, 13 * 4) || r.fail("stand areas without their offsets");
  for (int w = 0; w < 4 && ok; ++w)
    ok = read_areas(r, r.u32(4 * static_cast<std::uint32_t>(w)), &out->rows[static_cast<std::size_t>(kRowOfWord[w])]);
  for (std::uint32_t l = 0; l < 4 && ok; ++l) {
    const std::uint32_t at = r.u32(16 + 4 * l);
    std::uint32_t n;
    ok = list_header(r, at, 16, &n);
    for (std::uint32_t i = 0; i < n && ok; ++i) {
      const std::uint32_t o = at + 4 + 16 * i;
      out->points[l].push_back({{r.f32(o), r.f32(o + 4), r.f32(o + 8)}, r.f32(o + 12)});
    }
  }
  if (ok) {
    const std::uint32_t at = r.u32(32);
    std::uint32_t n;
    ok = list_header(r, at, 20, &n);
    for (std::uint32_t i = 0; i < n && ok; ++i) {
      const std::uint32_t o = at + 4 + 20 * i;
      out->lights.push_back({r.f32(o), r.s16(o + 4), r.s16(o + 6), {r.f32(o + 8), r.f32(o + 12), r.f32(o + 16)}});
    }
  }
  ok = ok && read_areas(r, r.u32(36), &out->sky);
  for (std::uint32_t l = 0; l < 3 && ok; ++l) {
    const std::uint32_t at = r.u32(40 + 4 * l);
    std::uint32_t n;
    ok = list_header(r, at, 12, &n);
    for (std::uint32_t i = 0; i < n && ok; ++i) {
      const std::uint32_t o = at + 4 + 12 * i;
      out->banners[l].push_back({r.f32(o), r.f32(o + 4), r.f32(o + 8)});
    }
  }
  if (!ok) {
    *out = StandAreas{};
    if (error) *error = r.error();
    return false;
  }
  // The mask joins the kind bits of a row's areas, so areas of kinds 1 and 8 give 9. It lets
  // pick_area and the count functions reject a kind the row lacks without a search.
  for (int row = 0; row < kStandRows; ++row)
    for (const StandArea& a : out->rows[static_cast<std::size_t>(row)]) out->kind_mask[static_cast<std::size_t>(row)] |= a.kind;
  return true;
}

// Binding replaces the previous areas and with them their used bits; a failed bind leaves g_areas
// empty.
bool stand_areas_bind(ByteSpan block, const char** error) { return read_stand_areas(block, &g_areas, error); }

// Moves by a along the edges 0-1 and 2-3, then by b between the two points. Both edges must run
// the same way, or the area would cross itself. With x values 0, 10, 0 and 20 and both fractions
// 0.5, the edge points are 5 and 10 and the result is 7.5.
void point_in_area(const StandArea* area, float out[3]) {
  const float a = random_float_below(1.0f), b = random_float_below(1.0f);
  for (int k = 0; k < 3; ++k) {
    const float l1 = area->corner[0][k] + a * (area->corner[1][k] - area->corner[0][k]);
    const float l2 = area->corner[2][k] + a * (area->corner[3][k] - area->corner[2][k]);
    out[k] = l1 + b * (l2 - l1);
  }
}

// Uses only the edge from corner 0 to corner 1.
void point_on_area_edge(const StandArea* area, float out[3]) {
  const float a = random_float_below(1.0f);
  for (int k = 0; k < 3; ++k) out[k] = area->corner[0][k] + a * (area->corner[1][k] - area->corner[0][k]);
}

// Kind bit 0 takes any area at random and marks nothing. For another kind the search starts at a
// random area and wraps round, so 5 areas from start 3 are tried as 3, 4, 0, 1, 2. An area is not
// given out again for a kind until all the row's areas of that kind have been used.
StandArea* pick_area(int row, int kind_bit) {
  if (!row_ok(row)) return nullptr;
  auto& areas = g_areas.rows[static_cast<std::size_t>(row)];
  if (areas.empty()) return nullptr;
  if (kind_bit != 0 && !(g_areas.kind_mask[static_cast<std::size_t>(row)] & kind_bit)) return nullptr;
  const std::size_t n = areas.size();
  const std::size_t s = random_below(static_cast<std::uint32_t>(n)) % n;
  if (kind_bit == 0) return &areas[s];
  // Two rounds at most: the second one follows clearing the used bits.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < n; ++i) {
      StandArea& a = areas[(s + i) % n];
      if ((a.kind & kind_bit) && !(a.used & kind_bit)) {
        a.used = static_cast<std::uint16_t>(a.used | kind_bit);
        return &a;
      }
    }
    // Only this kind's bit is cleared, so an area that serves several kinds keeps its marks for
    // the others. The mask test above means the second round finds an area.
    for (StandArea& a : areas) a.used = static_cast<std::uint16_t>(a.used & ~kind_bit);
  }
  return nullptr;
}

int display_shown(int row) { return display_of(row) != 0 ? 1 : 0; }

int flag_area_point(float out[3], int row) {
  if (!display_shown(row)) return 0;
  StandArea* a = pick_area(row, 0x1);
  if (!a) return 0;
  point_in_area(a, out);
  return 1;
}

// The display setting is not tested here; kind8_count is what gives 0 for a row whose display is
// 0.
int banner_area_point(float out[3], int row) {
  StandArea* a = pick_area(row, 0x8);
  if (!a) return 0;
  point_in_area(a, out);
  return 1;
}

int streamer_area_point(float out[3], int row) {
  StandArea* a = pick_area(row, 0x10);
  if (!a) return 0;
  point_in_area(a, out);
  return 1;
}

int area_edge_point(float out[3], float direction[3], int row, int kind_bit) {
  if (!display_shown(row)) return 0;
  StandArea* a = pick_area(row, kind_bit);
  if (!a) return 0;
  // The stored direction has only x and z, so the y part is set to 0.
  direction[0] = a->direction[0];
  direction[1] = 0.0f;
  direction[2] = a->direction[1];
  point_on_area_edge(a, out);
  return 1;
}

int sized_area_point(int kind_flag, int row, float out[3], float* size) {
  StandArea* a = pick_area(row, kind_flag ? 0x4 : 0x2);
  if (!a) return 0;
  *size = a->size;
  point_in_area(a, out);
  return 1;
}

int kind8_count(int row) {
  if (!row_ok(row) || !(g_areas.kind_mask[static_cast<std::size_t>(row)] & 0x8)) return 0;
  // Display 2 gives 4; the mask keeps the index inside the table, so display 5 would read entry 1
  // and give 2.
  return kKind8Counts[display_of(row) & 3];
}

int kind24_count(int flag, int row) {
  if (!row_ok(row)) return 0;
  const int bit = flag ? 0x4 : 0x2;
  if (!(g_areas.kind_mask[static_cast<std::size_t>(row)] & bit)) return 0;
  // For display 2 this is 10 with the flag and 8 without it.
  return (flag ? kKind4Counts : kKind2Counts)[display_of(row) & 3];
}

int kind10_shown(int row) {
  return row_ok(row) && display_shown(row) && (g_areas.kind_mask[static_cast<std::size_t>(row)] & 0x10) ? 1 : 0;
}

int point_list_count(int list, int row) {
  const auto* l = point_list(list, row);
  if (!l || !display_shown(row)) return 0;
  return static_cast<int>(l->size());
}

int point_list_entry(int list, int row, int index, float out[3], float* value) {
  const auto* l = point_list(list, row);
  // On a hidden row or an index outside the list, the outputs are left untouched.
  if (!l || !display_shown(row) || index < 0 || static_cast<std::size_t>(index) >= l->size()) return 0;
  const StandPoint& p = (*l)[static_cast<std::size_t>(index)];
  for (int k = 0; k < 3; ++k) out[k] = p.p[k];
  *value = p.value;
  return 1;
}

// Row 1 takes banner list 2 when a banner texture is set and list 0 otherwise; other rows take
// list 1. The pointer leads into g_areas, so it must not be kept across a bind, and it is null
// when the count is 0.
int banner_points(int row, const std::array<float, 3>** first) {
  *first = nullptr;
  if (!display_shown(row)) return 0;
  const auto& l = row == 1 ? g_areas.banners[g_stadium_select.banner_texture ? 2 : 0] : g_areas.banners[1];
  if (!l.empty()) *first = l.data();
  return static_cast<int>(l.size());
}

int light_point_count() { return static_cast<int>(g_areas.lights.size()); }

int light_point(int n, float out[3], float* value, std::int16_t pair[2]) {
  if (n < 0 || static_cast<std::size_t>(n) >= g_areas.lights.size()) return 0;
  const LightPoint& l = g_areas.lights[static_cast<std::size_t>(n)];
  for (int k = 0; k < 3; ++k) out[k] = l.p[k];
  *value = l.value;
  pair[0] = l.a;
  pair[1] = l.b;
  return 1;
}

int sky_area_count() { return static_cast<int>(g_areas.sky.size()); }

// Unlike the other point functions it reports no failure: without sky areas it writes the origin,
// so callers that need to know must ask sky_area_count.
void sky_area_point(float out[3]) {
  if (g_areas.sky.empty()) {
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  point_in_area(&g_areas.sky[0], out);
}

void set_flash_points(const std::vector<std::array<float, 3>>* list) { g_flash_points = list; }

// Returns 0 and leaves the output alone when no list is set or the list is empty.
int flash_point(float out[3]) {
  if (!g_flash_points || g_flash_points->empty()) return 0;
  const auto& p = (*g_flash_points)[random_below(static_cast<std::uint32_t>(g_flash_points->size())) % g_flash_points->size()];
  for (int k = 0; k < 3; ++k) out[k] = p[k];
  return 1;
}

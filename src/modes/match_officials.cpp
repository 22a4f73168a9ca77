/*
 * Builds a fixed table of official presets and draws a match's four officials from it by row
 * number. A draw starts from the row numbers in ascending order, filters them by list, nation and
 * rows already taken, and picks one survivor at random. The choice draws the referee first and
 * then the three others, each shut out from the rows before him. The row numbers it hands back are
 * what the copying step takes to fill the match's identity, body and trait records.
 */
#include "modes/match_officials.h"

#include <array>
#include <cstring>

#include "match/ai/tactics/match_officials.h"
#include "platform/byte_order.h"
#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"

namespace {

// The order of this list has no effect: pick_official walks rows 0 to 80 and tests membership.
constexpr int kEligibleRows[] = {68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 0,  1,  10, 11, 20,
                                 21, 30, 31, 39, 40, 49, 50, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67};
// Each of these rows is in kEligibleRows too, so a named referee not drawn here can still turn up
// as one of the other three officials.
constexpr int kNamedReferees[] = {0, 10, 20, 30, 39, 49, 69, 72, 74, 78};
constexpr int kOfficialNations = 57;
constexpr std::uint8_t kOfficialBodyByte = 9;
constexpr std::uint8_t kOfficialBodyShift = 148;
constexpr std::uint32_t kOfficialNameTexts = 0x00680000;
// The body model of the officials (their black kit).
constexpr std::uint8_t kOfficialBodyId = 4;

// Presets of our own: each official has a nation of the league, a name text
// and a build; his traits are neutral but for a little spread of his own.
using PresetTable = std::array<std::array<std::uint8_t, kOfficialPresetSize>, kOfficialPresets>;
// The nation step 7 shares no factor with 57, so nations repeat only after 57 rows: rows 0 and 57
// both get nation 3. No nation has more than two rows, so excluding two nations removes at most
// four.
PresetTable make_presets() {
  PresetTable t{};
  for (int n = 0; n < kOfficialPresets; ++n) {
    std::uint8_t* row = t[static_cast<std::size_t>(n)].data();
    plat::store_u16_le(row, static_cast<std::uint16_t>(n));
    plat::store_u16_le(row + kPresetNation, static_cast<std::uint16_t>((n * 7 + 3) % kOfficialNations));
    plat::store_u32_le(row + kPresetNameText, kOfficialNameTexts + static_cast<std::uint32_t>(n));
    std::uint8_t* body = row + kPresetBody;
    body[0] = kOfficialBodyId;
    // His height as centimetres above 148 (the copy into the match adds
    // them): 170..189 cm.
    body[kOfficialBodyByte] = static_cast<std::uint8_t>(22 + n % 20);
    std::uint8_t* traits = row + kPresetTraits;
    // The values stay within 45 to 55. Row 0 runs 45, 46 up to 55 at k = 10, then starts again at
    // 45; row 1 starts at 48.
    for (int k = 0; k < 19; ++k) traits[k] = static_cast<std::uint8_t>(45 + (n * 3 + k) % 11);
  }
  return t;
}

// The table is built on the first call and lives until the program ends, so row pointers taken
// from it stay valid.
const PresetTable& presets() {
  static const PresetTable table = make_presets();
  return table;
}

// The row must be 0 to 80, since official_preset returns null outside that range and the offset is
// added unchecked.
int preset_nation(int row) { return plat::load_u16_le(official_preset(row) + kPresetNation); }

bool contains(const int* list, int count, int value) {
  for (int i = 0; i < count; ++i)
    if (list[i] == value) return true;
  return false;
}

}  // namespace

const std::uint8_t* official_preset(int n) {
  return n >= 0 && n < kOfficialPresets ? presets()[static_cast<std::size_t>(n)].data() : nullptr;
}

// A null list switches its filter off, while an include list with a count of 0 leaves nobody. A
// result of 0 can mean either row 0 or an empty field.
int pick_official(const OfficialFilters& f) {
  int candidates[kOfficialPresets];
  int count = 0;
  for (int row = 0; row < kOfficialPresets; ++row) {
    if (f.include && !contains(f.include, f.include_count, row)) continue;
    candidates[count++] = row;
  }
  if (count == 0) return 0;
  int kept = 0;
  // The survivors are packed into the front of the same array. This works because kept never runs
  // ahead of i, so no unread candidate is overwritten.
  for (int i = 0; i < count; ++i)
    if (!f.exclude_nations || !contains(f.exclude_nations, f.exclude_nation_count, preset_nation(candidates[i])))
      candidates[kept++] = candidates[i];
  if ((count = kept) == 0) return 0;
  kept = 0;
  for (int i = 0; i < count; ++i)
    if (!f.exclude_rows || !contains(f.exclude_rows, f.exclude_row_count, candidates[i])) candidates[kept++] = candidates[i];
  if (kept == 0) return 0;
  return candidates[random_below(static_cast<std::uint32_t>(kept))];
}

void choose_match_officials(TeamId home, TeamId away, int, int named, int keep, std::uint32_t* referee,
                            std::uint32_t* out1, std::uint32_t* out2, std::uint32_t* out3) {
  const int nations[2] = {team_nation(home), team_nation(away)};
  OfficialFilters f;
  f.exclude_nations = nations;
  f.exclude_nation_count = 2;
  int chosen[4] = {};
  // With keep set, the caller's row is the referee and no filtered draw is made; a null pointer
  // counts as row 0 and a row above 80 is replaced by a draw over the whole table.
  if (keep) {
    chosen[0] = referee ? static_cast<int>(*referee) : 0;
    if (chosen[0] > kOfficialPresets - 1) chosen[0] = random_below(kOfficialPresets);
  } else {
    f.include = named ? kNamedReferees : kEligibleRows;
    f.include_count = named ? static_cast<int>(std::size(kNamedReferees)) : static_cast<int>(std::size(kEligibleRows));
    chosen[0] = pick_official(f);
  }
  f.include = kEligibleRows;
  f.include_count = static_cast<int>(std::size(kEligibleRows));
  // The filter points at chosen itself, so each pick is excluded from the next draw once the count
  // below is raised: 1 for the first of the three, 3 for the last.
  f.exclude_rows = chosen;
  for (int k = 1; k < 4; ++k) {
    f.exclude_row_count = k;
    chosen[k] = pick_official(f);
  }
  if (referee) *referee = static_cast<std::uint32_t>(chosen[0]);
  std::uint32_t* outs[3] = {out1, out2, out3};
  for (int k = 0; k < 3; ++k)
    if (outs[k]) *outs[k] = static_cast<std::uint32_t>(chosen[k + 1]);
}

void set_match_officials(int i0, int i1, int i2, int i3, std::uint32_t value) {
  const int rows[kMatchOfficials] = {i0, i1, i2, i3};
  MatchOfficialBodies& bodies = g_match_official_bodies;
  for (int k = 0; k < kMatchOfficials; ++k) {
    // A row number outside the table falls back to row 0, so each record is always filled.
    const std::uint8_t* row = official_preset(rows[k]);
    if (!row) row = official_preset(0);
    std::memcpy(bodies.identity[k], row, sizeof bodies.identity[k]);
    std::uint8_t body[kOfficialBodyBytes];
    std::memcpy(body, row + kPresetBody, sizeof body);
    // The shift is added in a local copy because the preset table is shared and constant. Row 5
    // stores 22 + 5 = 27 and becomes 175.
    body[kOfficialBodyByte] = static_cast<std::uint8_t>(body[kOfficialBodyByte] + kOfficialBodyShift);
    std::memcpy(bodies.body[k], body, sizeof body);
    std::memcpy(g_match_officials.traits[k], row + kPresetTraits, kOfficialTraits);
    bodies.value[k] = value;
  }
}

// Kit colour difference and kit clash.
//
// The distance works in single precision throughout: channels are
// linearised with the exponent 2.2, turned into XYZ with the fixed
// matrices, and into L*a*b* with a plain cube root (exponent 0.33333334,
// no linear segment near black). The three differences are truncated to
// integers before the root of their squares is taken. The clash score maps
// distances 30..100 onto 0..100.
//
// Every score is built from three colours per team: the primary (purpose
// 0), the secondary (purpose 1) and the shorts (purpose 2) colour, each read
// through `kit_colours` with the pattern sets that decide which colour slot
// is the one that shows.
#include "modes/kit_clash.h"

#include <algorithm>
#include <cmath>

#include "match/core/team_data.h"
#include "modes/team_kit_textures.h"
#include "modes/team_records.h"

KitChoiceState g_kit_choice;

void reset_kit_choice() { g_kit_choice = KitChoiceState{}; }

namespace {

// Group numbers double as indices into this table: choose_display_colours passes them straight to
// kit_palette_colour. Reordering rows therefore means renumbering kGroupOfIndex and kConflicts
// too.
constexpr std::uint8_t kPalette[kKitPaletteColours][3] = {
    {255, 255, 255}, {190, 190, 190}, {140, 140, 140}, {90, 90, 90},   {0, 0, 0},
    {146, 229, 247}, {48, 201, 233},  {0, 145, 178},   {0, 89, 111},   {0, 46, 56},
    {146, 211, 248}, {48, 164, 234},  {17, 127, 194},  {0, 67, 111},   {0, 33, 56},
    {144, 185, 245}, {47, 118, 231},  {0, 66, 176},    {0, 40, 108},   {0, 21, 53},
    {193, 145, 246}, {131, 47, 232},  {79, 0, 175},    {49, 0, 109},   {24, 0, 53},
    {230, 134, 234}, {245, 80, 250},  {171, 2, 178},   {119, 0, 124},  {64, 0, 67},
    {246, 145, 177}, {232, 47, 104},  {193, 16, 71},   {144, 0, 45},   {77, 0, 23},
    {253, 90, 90},   {233, 19, 19},   {190, 0, 0},     {131, 0, 0},    {70, 0, 0},
    {253, 144, 89},  {233, 91, 17},   {190, 64, 0},    {131, 44, 0},   {49, 17, 0},
    {247, 189, 131}, {233, 131, 20},  {190, 98, 0},    {133, 69, 1},   {70, 37, 1},
    {246, 229, 130}, {233, 205, 19},  {192, 165, 0},   {132, 112, 0},  {70, 61, 0},
    {212, 248, 130}, {172, 233, 20},  {134, 191, 0},   {94, 132, 1},   {52, 72, 0},
    {168, 246, 129}, {91, 234, 17},   {54, 160, 0},    {33, 98, 0},    {17, 50, 0},
    {90, 253, 197},  {6, 218, 145},   {0, 160, 104},   {0, 98, 65},    {0, 49, 33},
    {240, 144, 176}, {200, 192, 136},
};

// The group of each palette index.
constexpr std::uint8_t kGroupOfIndex[kKitPaletteColours] = {
    0,  3,  3,  3,  3,  6,  6,  6,  7,  7,  11, 11, 11, 12, 12, 16, 16, 16, 17, 17, 21, 21, 21, 22,
    22, 26, 26, 26, 28, 28, 31, 31, 31, 33, 33, 36, 36, 36, 37, 37, 41, 41, 41, 43, 43, 46, 46, 46,
    48, 48, 51, 51, 51, 53, 53, 56, 56, 56, 58, 58, 61, 61, 61, 62, 62, 66, 66, 66, 67, 67, 70, 71,
};

// Both refs share one row; a row for a single ref repeats it. Only the first `count` entries of
// groups are real. The rest are zero, and 0 is itself a valid group, so a search must stop at
// count.
struct ConflictRow {
  std::uint8_t refs[2];
  std::uint8_t replacement;
  std::uint8_t count;
  std::uint8_t groups[17];
};
// The relation is not symmetric: ref 43 lists 53, but ref 53 does not list 43, so argument order
// matters to callers. No replacement appears in its own row's groups, so a substitute never
// clashes with the ref it was chosen for.
constexpr ConflictRow kConflicts[] = {
    {{0, 0}, 3, 2, {0, 71}},
    {{3, 3}, 0, 1, {3}},
    {{4, 4}, 6, 5, {3, 17, 22, 38, 43}},
    {{6, 7}, 36, 10, {6, 7, 11, 12, 16, 17, 21, 22, 66, 67}},
    {{11, 12}, 41, 10, {6, 7, 11, 12, 16, 17, 26, 28, 66, 67}},
    {{16, 17}, 46, 10, {6, 7, 11, 12, 16, 17, 21, 22, 26, 28}},
    {{21, 22}, 51, 10, {6, 7, 11, 12, 16, 17, 21, 22, 26, 28}},
    {{26, 28}, 56, 17, {6, 7, 11, 12, 16, 17, 26, 28, 31, 33, 36, 37, 41, 43, 46, 48, 70}},
    {{31, 33}, 61, 11, {26, 28, 31, 33, 36, 37, 41, 43, 46, 48, 70}},
    {{36, 37}, 66, 9, {28, 31, 33, 36, 37, 41, 43, 46, 48}},
    {{41, 41}, 6, 12, {26, 28, 31, 33, 36, 37, 41, 43, 46, 48, 51, 53}},
    {{43, 43}, 6, 9, {31, 33, 36, 37, 41, 43, 46, 48, 53}},
    {{46, 48}, 11, 14, {26, 28, 31, 33, 36, 37, 41, 43, 46, 48, 51, 53, 56, 58}},
    {{51, 53}, 16, 10, {41, 46, 48, 51, 53, 56, 58, 61, 62, 71}},
    {{56, 58}, 21, 13, {6, 7, 46, 48, 51, 53, 56, 58, 61, 62, 66, 67, 71}},
    {{61, 62}, 26, 10, {6, 7, 51, 53, 56, 58, 61, 62, 66, 67}},
    {{66, 67}, 31, 10, {6, 7, 11, 12, 56, 58, 61, 62, 66, 67}},
    {{70, 70}, 53, 5, {61, 62, 66, 67, 70}},
    {{71, 71}, 46, 5, {0, 51, 53, 56, 58}},
};

const ConflictRow* conflict_row(int ref) {
  for (const ConflictRow& row : kConflicts)
    if (row.refs[0] == ref || row.refs[1] == ref) return &row;
  return nullptr;
}

// A ref without a row conflicts with nothing.
bool conflicts(int ref, int c) {
  const ConflictRow* row = conflict_row(ref);
  if (!row) return false;
  return std::find(row->groups, row->groups + row->count, c) != row->groups + row->count;
}

struct Lab {
  float l, a, b;
};

// Y is used as it is because its weights sum to about 1, while X and Z are scaled by their white
// values. Black comes out at l = -16 and white at nearly 100, so their l difference of about
// 115.97 truncates to 115.
Lab to_lab(std::uint32_t c) {
  float v[3];
  for (int i = 0; i < 3; ++i) v[i] = std::pow(static_cast<float>(rgba_channel(c, i)) / 255.0f, 2.2f);
  const float y = 0.2123f * v[0] + 0.701f * v[1] + 0.0858f * v[2];
  const float x = (0.3933f * v[0] + 0.3651f * v[1] + 0.1903f * v[2]) * 100.0f * 0.010521332f;
  const float z = (0.0182f * v[0] + 0.1117f * v[1] + 0.957f * v[2]) * 100.0f * 0.009183411f;
  const float third = 0.33333334f;
  const float fy = std::pow(y, third), fx = std::pow(x, third), fz = std::pow(z, third);
  return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

// The match team of a side.
TeamId side_team(int t) { return g_match_teams.ids[t & 1]; }

bool is_club_team(TeamId id) {
  const TeamId base = resolve_team_id(id);
  return base >= kFirstClub && base <= kLastClub;
}

// One try of `kit_colour`: overwrites *result on success.
bool try_colour(std::uint32_t* result, TeamId team, int kr, int slot, int set) {
  return kit_colours(result, team, kr, slot, set) != 0;
}

int to_int(float v) { return static_cast<int>(v); }

struct TeamColours {
  std::uint32_t primary, secondary, shorts;
};
TeamColours team_colours(int flag, TeamId team) {
  return {kit_colour(flag, 0, team), kit_colour(flag, 1, team), kit_colour(flag, 2, team)};
}

float score(std::uint32_t a, std::uint32_t b) { return colour_difference(a, b, 0); }

}  // namespace

// With raw nonzero the plain distance is returned, otherwise the 0..100 score, where higher means
// easier to tell apart. A distance of 65 scores (65 - 30) * 1.4285, just under 50.
float colour_difference(std::uint32_t c1, std::uint32_t c2, int raw) {
  const Lab p = to_lab(c1), q = to_lab(c2);
  const int dl = to_int(p.l - q.l), da = to_int(p.a - q.a), db = to_int(p.b - q.b);
  const float distance = std::sqrt(static_cast<float>(dl * dl + da * da + db * db));
  if (raw) return distance;
  if (distance <= 30.0f) return 0.0f;
  if (distance >= 100.0f) return 100.0f;
  return std::min((distance - 30.0f) * 1.4285f, 100.0f);
}

std::uint32_t kit_palette_colour(int i) {
  if (i < 0 || i >= kKitPaletteColours) return 0;
  return rgba(kPalette[i][0], kPalette[i][1], kPalette[i][2]);
}

// Finds the nearest palette entry and returns its group. It needs the raw distance, because the
// mapped score is 0 for everything within 30 and could not rank close shades. On a tie the lower
// index wins.
int palette_group(std::uint32_t c) {
  int best = 0;
  float best_distance = colour_difference(c, kit_palette_colour(0), 1);
  for (int i = 1; i < kKitPaletteColours; ++i) {
    // These four entries are never chosen, so even a colour exactly equal to one of them takes the
    // group of its nearest other entry.
    if (i == 5 || i == 10 || i == 15 || i == 20) continue;
    const float d = colour_difference(c, kit_palette_colour(i), 1);
    if (d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  return kGroupOfIndex[best];
}

// Returns c unchanged when it does not conflict with ref, which lets callers detect a conflict by
// comparing the result with c. Otherwise it gives a substitute group.
int kit_colour_conflict(int ref, int c, int alt1, int alt2, int use_alts) {
  if (!conflicts(ref, c)) return c;
  // The row exists here, since conflicts() is true only when one was found.
  int result = conflict_row(ref)->replacement;
  if (use_alts) {
    // A fitting alt2 overrides a fitting alt1. For ref 0 and c 71 the table gives 3; with
    // alternatives 16 and 0, 16 is taken and 0 is refused because it is in the row.
    if (!conflicts(ref, alt1)) result = alt1;
    if (!conflicts(ref, alt2)) result = alt2;
  }
  return result;
}

// The flag picks the second kit: record 3 instead of 1 for purposes 0 to 2, and record 2 instead
// of 0 for purpose 3, the goalkeeper's colour. Purpose 3 shares the search that purpose 1 uses to
// find a colour other than the primary.
std::uint32_t kit_colour(int flag, int purpose, TeamId team) {
  std::uint32_t result = 0;
  if (purpose == 2) {
    try_colour(&result, team, flag ? 3 : 1, 5, 0);
    return result;
  }
  if (purpose == 0) {
    const int kr = flag ? 3 : 1;
    // Set 2 on slot 3, then on slot 4, outranks every other source of the primary.
    if (try_colour(&result, team, kr, 3, 2) || try_colour(&result, team, kr, 4, 2)) return result;
    const bool a = try_colour(&result, team, kr, 3, 1);
    const bool b = try_colour(&result, team, kr, 4, 1);
    if (a && b) {
      // Slot 3 is read again because the successful try of slot 4 has overwritten result. When
      // only one of the two slots matched, slot 0 is preferred instead.
      if (!try_colour(&result, team, kr, 3, 1)) try_colour(&result, team, kr, 4, 1);
    } else if (!try_colour(&result, team, kr, 0, 0) && !try_colour(&result, team, kr, 3, 1)) {
      try_colour(&result, team, kr, 4, 1);
    }
    return result;
  }
  const int kr = purpose == 3 ? (flag ? 2 : 0) : purpose == 1 ? (flag ? 3 : 1) : 0;
  // The slot that gives the primary colour (-1 none), and whether it came
  // from the first pattern set-2 test.
  int p = -1;
  bool p_from_set2 = false;
  // This repeats the primary's decision to learn which slot it used, so the search below can avoid
  // that slot. A change to the purpose 0 branch has to be mirrored here.
  if (try_colour(&result, team, kr, 3, 2)) {
    p = 3;
    p_from_set2 = true;
  } else if (try_colour(&result, team, kr, 4, 2)) {
    p = 4;
  } else {
    const bool a = try_colour(&result, team, kr, 3, 1);
    const bool b = try_colour(&result, team, kr, 4, 1);
    const bool c = try_colour(&result, team, kr, 0, 0);
    // Slot 0 is the primary when it is readable, unless slots 3 and 4 both matched set 1; then
    // slot 3 is.
    if (!(a && !b && c) && !(!a && c))
      p = a ? 3 : b ? 4 : -1;
    else
      p = 0;
  }
  // When both slots match set 2, slot 3 is the primary and slot 4 the second colour.
  if (p_from_set2 && try_colour(&result, team, kr, 4, 2)) return result;
  static constexpr int kOrder[4] = {0, 3, 4, 2};
  for (int slot : kOrder)
    if (slot != p && try_colour(&result, team, kr, slot, 0)) return result;
  // Only makes a difference when slot 0 was skipped as the primary: with no other colour found,
  // the primary serves as the second colour as well.
  try_colour(&result, team, kr, 0, 0);
  return result;
}

// Note the order of the arguments: team 1's kit flag comes first. The result runs from 0, a full
// clash, to 100, clearly distinct.
int kit_clash_score(int team1_second, int team0_second) {
  const TeamColours c0 = team_colours(team0_second, side_team(0));
  const TeamColours c1 = team_colours(team1_second, side_team(1));
  auto weighted = [](std::initializer_list<std::pair<float, float>> terms) {
    int sum = 0;
    // The running sum is truncated after every term, so the order of terms matters. Scores 50, 33
    // and 33 with weights 0.6, 0.2 and 0.2 go 30, 36, 42, not 43.
    for (const auto& [d, w] : terms) sum = to_int(static_cast<float>(sum) + d * w);
    return sum;
  };
  const float pp = score(c0.primary, c1.primary), ps = score(c0.primary, c1.secondary);
  const float pk = score(c0.primary, c1.shorts), sp = score(c0.secondary, c1.primary);
  const float kk = score(c0.shorts, c1.shorts), kp = score(c0.shorts, c1.primary);
  const int a = weighted({{pp, 0.6f}, {ps, 0.2f}, {pk, 0.2f}});
  const int b = weighted({{sp, 0.6f}, {score(c0.secondary, c1.secondary), 0.2f}, {score(c0.secondary, c1.shorts), 0.2f}});
  const int c = weighted({{kp, 0.4f}, {score(c0.shorts, c1.secondary), 0.2f}, {kk, 0.4f}});
  int total = weighted({{static_cast<float>(a), 0.6f}, {static_cast<float>(b), 0.25f}, {static_cast<float>(c), 0.15f}});
  const int d = to_int(pp);
  // Primary against primary dominates: a score of 0 costs 40 and 9 costs 31, 10 to 39 changes
  // nothing, and 40 to 50 adds 10 to 20, with no further gain above 50.
  if (d < 10) total += d - 40;
  else if (d >= 40) total += std::min(d, 50) - 30;
  if (ps < 10.0f) total -= 20;
  if (sp < 10.0f) total -= 20;
  const int e = to_int(kk);
  // For the shorts, 40 gives -5, 45 gives 0, and 50 or more gives +5.
  if (e <= 5) total -= 10;
  else if (e >= 40) total += std::min(e, 50) - 45;
  if (pk < 10.0f) total -= 5;
  if (kp < 10.0f) total -= 5;
  return std::clamp(total, 0, 100);
}

void resolve_kit_clash() {
  std::uint8_t* choice = g_kit_choice.choice;
  choice[0] = choice[1] = kFirstKit;
  // The first letter is team 0's kit and the second team 1's, with a for the first kit and b for
  // the second.
  const int s_aa = kit_clash_score(0, 0), s_ab = kit_clash_score(1, 0);
  const int s_ba = kit_clash_score(0, 1), s_bb = kit_clash_score(1, 1);
  bool fallback = false;
  if (s_aa >= 10 || s_ab >= 10) {
    // Team 0 keeps its first kit in this branch. Team 1 changes only if that improves the score
    // and the first kits score 35 or less; at 36 both stay, however good the alternative.
    if (s_aa < s_ab && s_aa <= 35) choice[1] = kSecondKit;
  } else if (s_ba < s_bb) {
    if (s_bb > 10) choice[0] = choice[1] = kSecondKit;
    else fallback = true;
  } else {
    if (s_ba > 10) choice[0] = kSecondKit;
    else fallback = true;
  }
  if (fallback) {
    // No combination was good enough, so team 0 stays in its first kit and team 1 takes whichever
    // kit has the primary further from team 0's.
    const std::uint32_t p0 = kit_colour(0, 0, side_team(0));
    if (score(p0, kit_colour(0, 0, side_team(1))) < score(p0, kit_colour(1, 0, side_team(1)))) choice[1] = kSecondKit;
  }
  // A team playing itself overrides everything above, so that the two sides always get different
  // kits.
  if (resolve_team_id(side_team(0)) == resolve_team_id(side_team(1))) {
    choice[0] = kFirstKit;
    choice[1] = kSecondKit;
  }
}

namespace {

// Reads bit 0 of the opponent's choice, so the outfield kits must be settled first. A goalkeeper
// changes only when the first kit scores below 20 against the opponent's primary and the second
// scores higher.
void choose_goalkeeper_kits() {
  const bool same_team = resolve_team_id(side_team(0)) == resolve_team_id(side_team(1));
  for (int t = 0; t < 2; ++t) {
    const int u = t ^ 1;
    const std::uint32_t g0 = kit_colour(0, 3, side_team(t)), g2 = kit_colour(1, 3, side_team(t));
    const std::uint32_t o = kit_colour(g_kit_choice.choice[u] & 1, 0, side_team(u));
    const int d0 = to_int(score(g0, o)), d2 = to_int(score(g2, o));
    g_kit_choice.goalkeeper_bits[t] = d0 < d2 && d0 < 20 ? kSecondGoalkeeperKit : 0;
  }
  if (same_team) {
    g_kit_choice.goalkeeper_bits[0] = 0;
    g_kit_choice.goalkeeper_bits[1] = kSecondGoalkeeperKit;
  }
}

// Works on palette groups, so the results are palette shades rather than the exact kit colours.
// Team 1's primary is checked against team 0's first.
void choose_display_colours() {
  int g5[2], gp[2], gs[2];
  for (int t = 0; t < 2; ++t) {
    const std::uint8_t choice = g_kit_choice.choice[t];
    g5[t] = palette_group(kit_colour((choice >> 1) & 1, 2, side_team(t)));
    gp[t] = palette_group(kit_colour(choice & 1, 0, side_team(t)));
    gs[t] = palette_group(kit_colour(choice & 1, 1, side_team(t)));
  }
  int b = gp[0];
  const int a = gp[1];
  int c = kit_colour_conflict(b, a, gs[1], g5[1], 1);
  if (c != a) {
    // Because the table is not symmetric, the check is repeated with team 1 as ref. If that finds
    // no conflict, both primaries stay, as with team 0 in group 43 and team 1 in 53.
    if (kit_colour_conflict(a, b, gs[0], g5[0], 1) == b) {
      c = a;
    } else if (kit_colour_conflict(a, gs[0], b, g5[0], 0) == gs[0]) {
      c = a;
      b = gs[0];
    }
  }
  g_kit_choice.display_colours[0] = kit_palette_colour(b);
  g_kit_choice.display_colours[1] = kit_palette_colour(c);
}

void choose_referee_kit() {
  std::uint32_t colours[4];
  for (int t = 0; t < 2; ++t) {
    const int flag = g_kit_choice.choice[t] & 1;
    colours[2 * t] = kit_colour(flag, 0, side_team(t));
    colours[2 * t + 1] = kit_colour(flag, 1, side_team(t));
  }
  const bool clubs = is_club_team(side_team(0)) && is_club_team(side_team(1));
  const std::uint32_t red = rgba(248, 0, 0), yellow = rgba(248, 248, clubs ? 80 : 0), green = rgba(0, 248, 0);
  // A candidate passes only if none of the four shirt colours is in its conflict row.
  auto accepted = [&](int ref) {
    for (std::uint32_t c : colours)
      if (conflicts(ref, palette_group(c))) return false;
    return true;
  };
  int result;
  // The order of these tests is the order of preference. Ref 4 has its own row, though
  // palette_group never returns 4.
  if (accepted(4)) {
    result = 2;
  } else if (accepted(palette_group(red))) {
    result = 3;
  } else if (accepted(palette_group(yellow))) {
    result = 0;
  } else if (accepted(palette_group(green))) {
    result = 1;
  } else {
    // With every candidate refused, the highest total score over the four colours wins among red,
    // yellow and green. Red tied with yellow loses to it, and a tie with green goes to green.
    auto sum = [&](std::uint32_t candidate) {
      float s = 0.0f;
      for (std::uint32_t c : colours) s += score(candidate, c);
      return s;
    };
    const float r = sum(red), y = sum(yellow), g = sum(green);
    if (r > y) result = r > g ? 3 : 1;
    else result = y > g ? 0 : 1;
  }
  // Two club teams use values 4 to 7, any other pairing 0 to 3.
  g_kit_choice.referee_kit = static_cast<std::uint8_t>(result + (clubs ? 4 : 0));
}

}  // namespace

void prepare_match_kits() {
  g_kit_choice.kit_flag = g_kit_choice.setup_kit_flag == 1 ? 1 : 0;
  const std::uint32_t mode = g_match_settings.play_mode;
  // In the other modes the choice bytes already set are kept and only the values derived from them
  // are computed.
  if (mode == 1 || mode == 2 || mode == 4 || mode == 14) resolve_kit_clash();
  // Saved without the goalkeeper bits, because kSecondKit sets all six: 0x3f becomes 7. The
  // goalkeeper's part is decided separately below.
  for (int t = 0; t < 2; ++t) g_kit_choice.outfield_bits[t] = g_kit_choice.choice[t] & kOutfieldBits;
  choose_display_colours();
  choose_goalkeeper_kits();
  choose_referee_kit();
  // Written last, after the steps that read choice. A second outfield kit with the first
  // goalkeeper kit gives 7, and with the second 7 | 56 = 63. Mode 10 keeps its choice bytes
  // untouched.
  if (mode != 10)
    for (int t = 0; t < 2; ++t)
      g_kit_choice.choice[t] =
          static_cast<std::uint8_t>(g_kit_choice.outfield_bits[t] | g_kit_choice.goalkeeper_bits[t]);
}

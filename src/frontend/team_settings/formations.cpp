// The builder places players line by line: defenders, defensive
// midfielders, wing-backs, central, side and attacking midfielders,
// wingers, second strikers and centre forwards, each line by its count and
// the two shapes (midfield, strikers). The computer's adjustment counts the
// current roles by position class, moves one player forward or back by the
// side's strategy, and lays out again only the classes whose counts
// changed, copying the others.
#include "frontend/team_settings/formations.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frontend/team_settings/edit_work.h"
#include "match/ai/tactics/lineup_builder.h"
#include "match/ai/tactics/team_positions.h"
#include "modes/team_records.h"

// Each row gives the defenders, defensive midfielders, other midfielders, wingers and forwards,
// then the line of the ten outfield positions. In the filled rows the counts add up to ten, and
// the lines follow from them: defenders and defensive midfielders get 0, other midfielders 1,
// wingers and forwards 2. For {4, 2, 3, 0, 1} that makes six zeros, three ones and one 2. Change
// counts and lines together, because build_formation copies the lines without checking them
// against the counts.
const FormationRow kFormationTable[kFormationRows] = {
    {4, 1, 4, 0, 1, {0, 0, 0, 0, 0, 1, 1, 1, 1, 2}}, {4, 2, 3, 0, 1, {0, 0, 0, 0, 0, 0, 1, 1, 1, 2}},
    {4, 1, 3, 0, 2, {0, 0, 0, 0, 0, 1, 1, 1, 2, 2}}, {4, 2, 2, 0, 2, {0, 0, 0, 0, 0, 0, 1, 1, 2, 2}},
    {4, 0, 4, 0, 2, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2}}, {4, 1, 2, 2, 1, {0, 0, 0, 0, 0, 1, 1, 2, 2, 2}},
    {4, 2, 1, 2, 1, {0, 0, 0, 0, 0, 0, 1, 2, 2, 2}}, {4, 0, 3, 2, 1, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2}},
    {3, 1, 5, 0, 1, {0, 0, 0, 0, 1, 1, 1, 1, 1, 2}}, {3, 2, 4, 0, 1, {0, 0, 0, 0, 0, 1, 1, 1, 1, 2}},
    {3, 1, 4, 0, 2, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2}}, {3, 2, 3, 0, 2, {0, 0, 0, 0, 0, 1, 1, 1, 2, 2}},
    {3, 1, 3, 2, 1, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2}}, {3, 2, 2, 2, 1, {0, 0, 0, 0, 0, 1, 1, 2, 2, 2}},
    {3, 0, 4, 2, 1, {0, 0, 0, 1, 1, 1, 1, 2, 2, 2}}, {5, 1, 3, 0, 1, {0, 0, 0, 0, 0, 0, 1, 1, 1, 2}},
    {5, 2, 2, 0, 1, {0, 0, 0, 0, 0, 0, 0, 1, 1, 2}}, {5, 0, 4, 0, 1, {0, 0, 0, 0, 0, 1, 1, 1, 1, 2}},
    {5, 1, 2, 0, 2, {0, 0, 0, 0, 0, 0, 1, 1, 2, 2}}, {5, 2, 1, 0, 2, {0, 0, 0, 0, 0, 0, 0, 1, 2, 2}},
    {5, 0, 3, 0, 2, {0, 0, 0, 0, 0, 1, 1, 1, 2, 2}}, {0, 0, 0, 0, 0, {}},
};

namespace {

using namespace formation;

constexpr int kPositions = 11;
constexpr int kCentreWidth = 52;
constexpr int kCentreBackClass = 3;
// Indexed by position code: the one role that stands for all roles sharing that code.
constexpr std::uint8_t kRepresentativeRoles[kPositionCodes] = {0,  3,  4,  5,  8,  9,  12, 15, 16,
                                                               19, 22, 23, 26, 29, 30, 33, 38};
constexpr int kSharedCodeLimit = 5;
constexpr int kCentreBackDepthCap = 11;

// Puts players into a block one position after the other.
struct Placer {
  // Not owned. Depths and widths have ten entries, without position 0, so position n is stored at
  // index n - 1, while roles are indexed by n itself.
  std::uint8_t* block;
  // Position 0 is never placed; build_formation writes its role itself.
  int next = 1;
  void place(int role, int depth, int width) {
    // Once ten players are placed, further calls are dropped, so a too generous combination of
    // shapes can't write past the block's arrays.
    if (next >= kPositions) return;
    block[kRoles + next] = static_cast<std::uint8_t>(role);
    block[kDepths + next - 1] = static_cast<std::uint8_t>(depth);
    block[kWidths + next - 1] = static_cast<std::uint8_t>(width);
    ++next;
  }
};

// Handles one or two players; any other count places nobody.
void place_defensive_mid(Placer& p, int count) {
  if (count == 1) p.place(12, 18, kCentreWidth);
  if (count == 2) p.place(14, 18, 61), p.place(10, 18, 43);
}

// Central midfielders: c of them beside s wide players in a midfield of m
// with dm defensive midfielders; offset shifts a single one or a pair.
void place_central(Placer& p, int c, int s, int m, int dm, int offset) {
  if (c <= 0) return;
  // Depth depends on who shares the midfield. With two wide players, two central ones, m = 4 and
  // one defensive midfielder it is 29; the same four without a defensive midfielder give 22.
  // Attackers ahead of a defensive midfielder, or a midfield made only of central players, give
  // 26.
  const int depth = (s + c == m && dm > 0) ? 29 : (dm > 0 || c == m) ? 26 : 22;
  switch (c) {
    case 1: p.place(19, depth, kCentreWidth + offset); break;
    case 2:
      // With wide players the pair stays close, at 61 and 43; without them it spreads to 70 and 34
      // to cover the flanks.
      if (s != 0) p.place(21, depth, 61 + offset), p.place(17, depth, 43 + offset);
      else p.place(21, depth, 70 + offset), p.place(17, depth, 34 + offset);
      break;
    case 3: p.place(21, depth, 77), p.place(19, depth, 52), p.place(17, depth, 27); break;
    case 4: p.place(20, depth, 77), p.place(21, depth, 61), p.place(17, depth, 43), p.place(18, depth, 27); break;
    // Five ignore the common depth and stand staggered at 23, 26 and 29.
    case 5:
      p.place(20, 26, 77), p.place(21, 23, 61), p.place(19, 29, 52), p.place(17, 23, 43), p.place(18, 26, 27);
      break;
    default: break;
  }
}

void place_attacking(Placer& p, int a, int c, int s, int offset) {
  if (a <= 0) return;
  // Attacking midfielders drop from 34 to 32 when no central midfielder stands behind them.
  const int depth = c != 0 ? 34 : 32;
  if (a == 1) p.place(26, depth, kCentreWidth + offset);
  if (a == 2) {
    if (s < 2) p.place(28, depth, 70), p.place(24, depth, 34);
    else p.place(28, depth, 61), p.place(24, depth, 43);
  }
}

void place_second_strikers(Placer& p, int k, int f, int a, bool wide, int role) {
  if (k <= 0) return;
  // The depth is 37 only behind a lone centre forward with no attacking midfielder; in the other
  // cases it is 39.
  const int depth = (f != 1 || a > 0) ? 39 : 37;
  // A front three uses the outer widths 32 and 72, leaving the middle for the third player.
  const int first = wide ? 32 : 38, second = wide ? 72 : 66;
  if (k == 1) {
    if (role == 31) p.place(31, depth, first);
    else if (role == 33) p.place(33, depth, kCentreWidth);
    else if (role == 35) p.place(35, depth, second);
  } else if (k == 2) {
    p.place(35, depth, second), p.place(31, depth, first);
  }
}

void place_centre_forwards(Placer& p, int f, int role) {
  // The role matters only for a lone forward; a pair always takes roles 40 and 36.
  if (f == 1) {
    if (role == 36) p.place(36, 43, 38);
    else if (role == 38) p.place(38, 43, kCentreWidth);
    else if (role == 40) p.place(40, 43, 66);
  } else if (f == 2) {
    p.place(40, 43, 66), p.place(36, 43, 38);
  }
}

// The byte after the flag names the sweeper's position. The flag is dropped when that position no
// longer holds a centre back, so this has to run after the roles are written. The range test comes
// first because the position is used as an index.
void clear_stray_sweeper(std::uint8_t* block) {
  const std::uint8_t pos = block[kSweeperFlag + 1];
  if (block[kSweeperFlag] == 1 && (pos >= kPositions || role_position_class(block[kRoles + pos]) != kCentreBackClass))
    block[kSweeperFlag] = 0;
}

int code_of(const std::uint8_t* block, int position) { return role_position_code(block[kRoles + position]); }
// Position 0 has no stored width and counts as standing in the centre.
int width_of(const std::uint8_t* block, int position) {
  return position >= 1 && position < kPositions ? block[kWidths + position - 1] : kCentreWidth;
}
// Pass the position about to change as except, so that its present code doesn't block its new one.
int count_code(const std::uint8_t* block, int code, int except = -1) {
  int n = 0;
  for (int p = 0; p < kPositions; ++p) n += (p != except && code_of(block, p) == code) ? 1 : 0;
  return n;
}

// One position of an arrangement during the computer's adjustment.
struct Spot {
  // The runs are a bit mask, bit k standing for run byte k. Fresh spots start with no runs; copied
  // ones keep theirs.
  int role = 0, depth = 0, width = 0, line = 0, runs = 0;
  int cls = 0;
  bool fresh = false;
};

// Classes 0 to 4 have no name here because the adjustment never changes their counts.
enum Class : int { kDm = 5, kWb = 6, kCm = 7, kSm = 8, kAm = 9, kWf = 10, kSs = 11, kCf = 12, kClasses = 13 };

struct Counts {
  int n[kClasses] = {};
};

int line_of_class(int cls) { return cls <= 4 ? 0 : cls <= kAm ? 1 : 2; }

// Collects the spots a Placer put into a scratch block as fresh spots.
void take_fresh(std::vector<Spot>& out, const std::uint8_t* scratch, int from, int to) {
  for (int p = from; p < to; ++p) {
    Spot s;
    s.role = scratch[kRoles + p];
    s.depth = scratch[kDepths + p - 1];
    s.width = scratch[kWidths + p - 1];
    s.cls = role_position_class(static_cast<std::uint8_t>(s.role));
    s.line = line_of_class(s.cls);
    s.fresh = true;
    out.push_back(s);
  }
}

// Keeps the old spots of a class, except that roles 15 and 22 are held to a width of at most 30
// and roles 16 and 23 to at least 74. Clearing fresh keeps crowded from measuring against them.
void copy_class(std::vector<Spot>& out, const std::vector<Spot>& old, int cls) {
  for (Spot s : old)
    if (s.cls == cls) {
      if (s.role == 15 || s.role == 22) s.width = std::min(s.width, 30);
      if (s.role == 16 || s.role == 23) s.width = std::max(s.width, 74);
      s.fresh = false;
      out.push_back(s);
    }
}

// Tells whether a newly placed player landed too close to an old one of this class, which then has
// to be laid out again instead of copied.
bool crowded(const std::vector<Spot>& old, const std::vector<Spot>& placed, int cls) {
  for (const Spot& o : old) {
    if (o.cls != cls) continue;
    for (const Spot& n : placed) {
      if (!n.fresh || n.cls < kDm) continue;
      // Width differences count half, and the limit is a distance of 6. An old spot at width 52,
      // depth 37 and a fresh one at width 52, depth 34 give 0 + 9, below 36, so they crowd each
      // other.
      const int dw = (o.width - n.width) / 2, dd = o.depth - n.depth;
      if (dw * dw + dd * dd < 36) return true;
    }
  }
  return false;
}

// Lays the arrangement out again for the new counts.
std::vector<Spot> relayout(const std::vector<Spot>& old, const Counts& was, const Counts& now) {
  std::vector<Spot> out;
  for (const Spot& s : old)
    if (s.cls <= 4) out.push_back(s);
  std::uint8_t scratch[kFormationBlockSize] = {};
  // Every call starts again at position 1 of the scratch block, and only the positions just
  // written are taken over.
  auto fresh = [&](auto placer_fn) {
    Placer p{scratch, 1};
    placer_fn(p);
    take_fresh(out, scratch, 1, p.next);
  };
  const int dm = now.n[kDm], cm = now.n[kCm], am = now.n[kAm], ss = now.n[kSs], cf = now.n[kCf], wf = now.n[kWf];
  const int wide = now.n[kWb] + now.n[kSm];
  auto same = [&](int c) { return was.n[c] == now.n[c]; };
  // Defensive midfielders are also laid out again when only the central count changed, as the two
  // groups are placed in relation to each other.
  if (same(kDm) && same(kCm)) copy_class(out, old, kDm);
  else fresh([&](Placer& p) { place_defensive_mid(p, dm); });
  copy_class(out, old, kWb);
  int offset = 0;
  // A lone wide player pushes the central players to the other flank: with role 15 or 22, at the
  // low widths, a single central midfielder moves from 52 to 67. The loop lets later spots
  // override earlier ones, so a winger found afterwards cancels the shift.
  if (wide == 1 && ss == 0)
    for (const Spot& s : old) {
      if (s.role == 15 || s.role == 22) offset = 15;
      if (s.role == 16 || s.role == 23) offset = -15;
      if ((s.role == 29 || s.role == 30) && wf > 0) offset = 0;
    }
  if (same(kDm) && same(kCm) && same(kAm)) copy_class(out, old, kCm);
  else fresh([&](Placer& p) { place_central(p, cm, wide, am + wide + cm + dm, dm, am == 0 && cm <= 2 ? offset : 0); });
  copy_class(out, old, kSm);
  if (same(kAm) && same(kCm) && same(kSs)) {
    copy_class(out, old, kAm);
  } else {
    // With no shift from a wide player, a lone winger does the same to a single attacking
    // midfielder: role 29 moves him to 68, role 30 to 36.
    if (offset == 0 && wide != 1 && ss == 0 && wf == 1)
      for (const Spot& s : old) {
        if (s.role == 29) offset = 16;
        if (s.role == 30) offset = -16;
      }
    fresh([&](Placer& p) { place_attacking(p, am, cm, wide, am == 1 ? offset : 0); });
  }
  if (wf > 0) copy_class(out, old, kWf);
  int forward_role = 38;
  if (!same(kSs) || crowded(old, out, kSs)) {
    int role;
    // Beside one wide player a single second striker goes to the opposite side, or to the centre
    // (33) if a winger already holds that side. This relies on wide players coming before wingers
    // in the old order.
    if (wide == 1) {
      role = 33;
      for (const Spot& s : old) {
        if (s.role == 15 || s.role == 22) role = 35;
        if (s.role == 16 || s.role == 23) role = 31;
        if (s.role == 29 && role == 31) role = 33;
        if (s.role == 30 && role == 35) role = 33;
      }
    } else {
      role = cf < 2 ? 31 : 33;
    }
    fresh([&](Placer& p) { place_second_strikers(p, ss, cf, am, cf + ss == 3, role); });
    forward_role = 40;
  } else {
    copy_class(out, old, kSs);
  }
  if (!same(kCf) || (wf == 0 && !same(kSs)) || crowded(old, out, kCf))
    fresh([&](Placer& p) { place_centre_forwards(p, cf, forward_role); });
  else copy_class(out, old, kCf);
  return out;
}

// Takes one player from the defensive or else the central midfielders and adds him further
// forward, so the total stays the same. False means the counts are untouched: nobody can move up,
// or both forward classes are full at two.
bool move_forward(Counts& c) {
  int& dm = c.n[kDm]; int& cm = c.n[kCm]; int& am = c.n[kAm]; int& ss = c.n[kSs];
  if ((dm == 0 && cm == 0) || (am > 1 && ss > 1)) return false;
  if (dm > 0) {
    --dm;
    // The last defensive midfielder only steps up to central midfield if there would otherwise be
    // nobody there and the attack is already manned.
    if (cm == 0 && (ss > 0 || am > 1)) {
      cm = 1;
      return true;
    }
  } else if (cm > 0) {
    --cm;
  }
  if (am < 2) ++am;
  else if (ss < 2) ++ss;
  return true;
}

bool move_back(Counts& c) {
  int& dm = c.n[kDm]; int& cm = c.n[kCm]; int& am = c.n[kAm]; int& ss = c.n[kSs];
  int& wf = c.n[kWf]; int& cf = c.n[kCf];
  // Refuses to pull back the last attacking player, so a lone centre forward stays.
  if (cf == 0 || (wf == 0 && ss == 0 && cf <= 1 && am <= 1)) return false;
  if (dm <= 1) {
    ++dm;
    // With fewer than three up front, a central midfielder drops back and the attack stays as it
    // is.
    if (cm > 0 && ss + wf + cf < 3) {
      --cm;
      return true;
    }
  } else if (cm <= 1) {
    ++cm;
  } else if (!(am > 1 || (wf == 0 && ss == 0 && cf <= 1))) {
    ++am;
  }
  // Players leave the attack in a fixed order: extra centre forwards, second strikers, wingers,
  // attacking midfielders. Two wingers become one centre forward, so one defensive midfielder, two
  // wingers and a centre forward turn into two defensive midfielders and two centre forwards.
  if (cf > 1) --cf;
  else if (ss > 0) --ss;
  else if (wf >= 2) wf = 0, ++cf;
  else if (wf > 0) wf = 0;
  else if (am >= 2) --am;
  return true;
}

}  // namespace

// An invalid row or null block leaves everything unchanged. The custom row copies the team's
// default formation; without a source it falls back to table row 0.
void build_formation(const TeamEditWork* source, std::uint8_t* block, int row, int midfield_shape,
                     int striker_shape) {
  if (!block || row < 0 || row >= kFormationRows) return;
  if (row == kCustomFormationRow && source) {
    const DefaultFormation& d = source->default_formation;
    std::memcpy(block + kDepths, d.depth, 10);
    std::memcpy(block + kWidths, d.width, 10);
    std::memcpy(block + kRoles, d.role, 11);
    std::memcpy(block + kRunBytes, d.run, sizeof d.run);
    std::memcpy(block + kLines, d.line, 11);
    clear_stray_sweeper(block);
    return;
  }
  const FormationRow& r = kFormationTable[row == kCustomFormationRow ? 0 : row];
  block[kRoles] = 0;
  std::memset(block + kRunBytes, 0, 9 * kPositions);
  block[kLines] = 1;
  for (int n = 1; n < kPositions; ++n) block[kLines + n] = r.lines[n - 1];
  const int d = r.defenders, dm = r.defensive_mid, m = r.midfield;
  int w = r.wingers, f = r.forwards;
  Placer p{block, 1};
  if (d == 3) p.place(7, 9, 72), p.place(3, 9, 52), p.place(1, 9, 32);
  if (d == 4) p.place(7, 9, 63), p.place(1, 9, 41), p.place(9, 11, 85), p.place(8, 11, 19);
  if (d == 5) p.place(7, 9, 72), p.place(3, 9, 52), p.place(1, 9, 32), p.place(9, 12, 87), p.place(8, 12, 17);
  place_defensive_mid(p, dm);
  // Attacking and side midfielders for each midfield shape; the rest of the midfield is central. A
  // shape outside 0..4 makes them all central.
  static constexpr int kShapes[5][2] = {{2, 2}, {1, 2}, {0, 2}, {2, 0}, {1, 0}};
  int a = 0, s = 0;
  if (midfield_shape >= 0 && midfield_shape < 5) a = kShapes[midfield_shape][0], s = kShapes[midfield_shape][1];
  if (a + s > m) {
    a = 0;
  } else {
    const int c = m - a - s;
    // Behind three defenders the side players are placed before the central ones, with roles 16
    // and 15; with four or five they come after them, as 23 and 22. This decides their position
    // numbers.
    if (s == 2 && d == 3) p.place(16, 24, 80), p.place(15, 24, 24);
    place_central(p, c, s, m, dm, 0);
    if (s == 2 && d >= 4) {
      const int depth = a != 0 ? 29 : 31;
      p.place(23, depth, 80), p.place(22, depth, 24);
    }
    place_attacking(p, a, c, s, 0);
  }
  int k = 0, second_role = 33, forward_role = 38;
  // Second strikers are taken from the wingers first. If w goes below zero, the shortfall comes
  // off the centre forwards: with no wingers and two forwards, shape 1 gives w = -1, so one second
  // striker and one centre forward remain.
  if (striker_shape == 1) k = 1, second_role = 31, forward_role = 40, --w;
  else if (striker_shape == 2) k = 1, second_role = 35, forward_role = 36, --w;
  else if (striker_shape == 3) k = 2, w -= 2;
  if (w > 0) {
    // A lone winger takes the side the second striker leaves free, and the centre forward returns
    // to the middle between them.
    if (w == 1) {
      if (striker_shape == 2) p.place(29, 43, 32);
      else p.place(30, 43, 72);
    } else {
      p.place(30, 43, 72), p.place(29, 43, 32);
    }
    forward_role = 38;
  } else {
    f += w;
  }
  place_second_strikers(p, k, f, a, k + w + f == 3, second_role);
  place_centre_forwards(p, f, forward_role);
  clear_stray_sweeper(block);
}

// Says whether a position may take a code, given its width and the codes already in use. The width
// test comes before the test for its present code, so even that is refused on the wrong side.
bool position_code_allowed(int position, const std::uint8_t* block, int code) {
  if (!block || position < 0 || position >= kPositions) return false;
  const int width = width_of(block, position);
  // These codes need a width of 51 or less, the next group 53 or more. A player at exactly 52,
  // including position 0, can have neither.
  if ((code == 4 || code == 7 || code == 10 || code == 13) && width > 51) return false;
  if ((code == 5 || code == 8 || code == 11 || code == 14) && width < 53) return false;
  const int own = code_of(block, position);
  if (own == code) return true;
  switch (code) {
    case 0: case 13: case 14: return count_code(block, code) == 0;
    case 2: case 3: {
      // Codes 2 and 3 share a single place, so a player holding one can't switch directly to the
      // other.
      if (count_code(block, 2) + count_code(block, 3) > 0) return false;
      const int backs = own == 1 ? 0 : count_code(block, 1);
      return backs < kSharedCodeLimit;
    }
    // Code 7 excludes 4 and 10, which may stand together; codes 8, 5 and 11 follow the same rule
    // at the other widths.
    case 4: case 10: return count_code(block, code) == 0 && count_code(block, 7, position) == 0;
    case 5: case 11: return count_code(block, code) == 0 && count_code(block, 8, position) == 0;
    case 7: return count_code(block, 7) == 0 && count_code(block, 4, position) == 0 && count_code(block, 10, position) == 0;
    case 8: return count_code(block, 8) == 0 && count_code(block, 5, position) == 0 && count_code(block, 11, position) == 0;
    default: return count_code(block, code) < kSharedCodeLimit;
  }
}

bool work_position_code_allowed(int code, int position, const TeamEditWork* work) {
  return work && position_code_allowed(position, current_block(*work), code);
}

std::uint8_t representative_role(int code) {
  return code >= 0 && code < kPositionCodes ? kRepresentativeRoles[code] : 0;
}

void normalise_work_roles(TeamEditWork& work) {
  std::uint8_t* block = current_block(work);
  reassign_side_roles(block + kRoles, block + kWidths);
}

FormationStrategy side_strategy(int side) {
  FormationStrategy s;
  s.active = sheet_check_ok(side) == 1;
  s.values[0] = static_cast<std::uint8_t>(sheet_value_a(side));
  s.values[1] = static_cast<std::uint8_t>(sheet_value_b(side));
  s.values[2] = static_cast<std::uint8_t>(sheet_value_c(side));
  return s;
}

// Works on the block in place. The first two strategy values choose a move forward (2, 0) or back
// (0, 2); other pairs leave the placement alone. The third value changes the levels on its own.
void adjust_formation_block(std::uint8_t* block, const FormationStrategy& strategy) {
  if (!block || !strategy.active) return;
  std::vector<Spot> old;
  Counts was;
  for (int p = 0; p < kPositions; ++p) {
    Spot s;
    s.role = block[kRoles + p];
    s.depth = p > 0 ? block[kDepths + p - 1] : 0;
    s.width = p > 0 ? block[kWidths + p - 1] : kCentreWidth;
    s.line = block[kLines + p];
    // Only the first eight of a position's nine run bytes are kept; writing back sets the ninth to
    // 0.
    for (int k = 0; k < 8; ++k) s.runs |= (block[kRunBytes + 9 * p + k] ? 1 : 0) << k;
    s.cls = role_position_class(static_cast<std::uint8_t>(s.role));
    // The clamp keeps an unexpected class from indexing outside the counts.
    ++was.n[std::clamp(s.cls, 0, kClasses - 1)];
    old.push_back(s);
  }
  Counts now = was;
  bool moved = false, back = false;
  if (strategy.values[0] == 2 && strategy.values[1] == 0) moved = move_forward(now);
  else if (strategy.values[0] == 0 && strategy.values[1] == 2) moved = back = move_back(now);
  if (moved) {
    std::vector<Spot> spots = relayout(old, was, now);
    if (back)
      for (Spot& s : spots)
        if (s.cls == kCentreBackClass) s.depth = std::min(s.depth, kCentreBackDepthCap);
    // A layout that doesn't come out at exactly eleven spots is discarded and the old placement
    // stays. The levels below are still adjusted.
    if (spots.size() == static_cast<std::size_t>(kPositions)) {
      for (int p = 0; p < kPositions; ++p) {
        const Spot& s = spots[static_cast<std::size_t>(p)];
        block[kRoles + p] = static_cast<std::uint8_t>(s.role);
        if (p > 0) {
          block[kDepths + p - 1] = static_cast<std::uint8_t>(s.depth);
          block[kWidths + p - 1] = static_cast<std::uint8_t>(s.width);
        }
        for (int k = 0; k < 9; ++k) block[kRunBytes + 9 * p + k] = k < 8 ? ((s.runs >> k) & 1) : 0;
        block[kLines + p] = static_cast<std::uint8_t>(p == 0 ? 1 : s.line);
      }
    }
  }
  // Levels move one step per call and stay within 0..2 when they start there.
  for (int i = 0; i < 4; ++i) {
    std::uint8_t& level = block[kLevels + i];
    if (strategy.values[2] == 0 && level > 0) --level;
    if (strategy.values[2] == 2 && level < 2) ++level;
  }
}

// The formation has to be adjusted before the line-up is picked, so that the pick works from the
// new roles. Without an active strategy the work stays untouched.
void cpu_adjust_formation(TeamEditWork& work, int side) {
  const FormationStrategy strategy = side_strategy(side);
  if (strategy.active) adjust_formation_block(current_block(work), strategy);
  // The computer side keeps the line-up it was given; only a strategy that
  // changed the formation picks the line-up again for it.
  if (strategy.active) auto_pick_lineup(work, side, 1, 1);
}

// The strategy presets. Each kind is one row of settings and three small
// rules on the role of a position (its mentality, its run directions and
// the shift of its depth); apply_strategy_preset_block runs them in a
// fixed order: the set-wide bytes, the per-player bytes, the re-basing of
// the depths, the shift, the clamp into the lines.
#include "frontend/team_settings/strategy_presets.h"

#include <algorithm>
#include <cstring>

#include "frontend/team_settings/team_settings.h"
#include "match/ai/tactics/team_positions.h"
#include "modes/team_records.h"
#include "ui2d/text_banks.h"

namespace {

using namespace formation;

// Rewrites the bytes of one formation block for a chosen preset and offers the presets in a popup
// with a live preview. The page applies a preset to a scratch copy of the work while the cursor
// moves, and to the real work on confirming. Both paths end in apply_strategy_preset_block, which
// reads the roles and leaves them unchanged. The depth steps there must keep their order, because
// the shifts are meant for depths already brought to their base values.
constexpr int kPositions = 11;
constexpr int kRunBlock = 9;
constexpr std::size_t kStrategyLevel = 166, kLetter1 = 167, kLetter4 = 170;
constexpr int kAttackingMidClass = 9;

std::uint8_t role_of(const std::uint8_t* b, int p) { return b[kRoles + p]; }
// Position 0 has no depth byte, so position 1 uses the first one; calling this with 0 would point
// in front of the table.
int depth_index(int p) { return static_cast<int>(kDepths) + p - 1; }

bool has_role(const std::uint8_t* b, std::initializer_list<int> roles) {
  for (int p = 0; p < kPositions; ++p)
    for (int r : roles)
      if (role_of(b, p) == r) return true;
  return false;
}

// Both ends of the range count.
int count_roles(const std::uint8_t* b, int lo, int hi) {
  int n = 0;
  for (int p = 0; p < kPositions; ++p) n += role_of(b, p) >= lo && role_of(b, p) <= hi;
  return n;
}

bool in(int r, std::initializer_list<int> roles) { return std::find(roles.begin(), roles.end(), r) != roles.end(); }

// n17 is the number of positions with roles 17..21. It matters in kind 5 alone, where roles 17 and
// 21 get 1 if there are exactly three such positions and 0 otherwise.
int mentality(int kind, int r, int n17) {
  switch (kind) {
    case 1: case 6: return 1;
    case 2: return 0;
    case 3: return r < 8 ? 1 : 2;
    case 4: return r <= 9 ? 0 : r < 24 ? 1 : 2;
    case 5:
      if (in(r, {1, 2, 3, 6, 7, 10, 11, 12, 13, 14, 19})) return 0;
      if (r == 17 || r == 21) return n17 == 3 ? 1 : 0;
      return 1;
    default: return r < 17 ? 1 : 0;
  }
}

// The run directions (1..8) a role gets, up to two; 0 none.
void runs(int kind, int r, const std::uint8_t* b, int n17, int out[2]) {
  // Cleared first because many roles match no branch and must come out without runs.
  out[0] = out[1] = 0;
  // Asks about the whole formation, not about role r: in kinds 3 and 5, roles 1, 2, 3, 6 and 7 get
  // runs 3 and 7 only if some position has role 8 or 9.
  const bool a = has_role(b, {8, 9});
  switch (kind) {
    case 2:
      if (r <= 16) out[0] = 1;
      break;
    case 3:
      if (r == 0) break;
      if (in(r, {1, 2, 3, 6, 7})) {
        if (a) out[0] = 3, out[1] = 7;
      } else {
        out[0] = 5;
      }
      break;
    case 4:
      if (r > 9) out[0] = 5;
      break;
    case 5: {
      const bool bb = has_role(b, {15, 16, 22, 23});
      if (in(r, {1, 2, 3, 6, 7})) {
        if (a) out[0] = 3, out[1] = 7;
      } else if (r == 8) {
        out[0] = 5, out[1] = 8;
      } else if (r == 9) {
        out[0] = 2, out[1] = 5;
      } else if (r >= 10 && r <= 14) {
        if (bb) out[0] = 3, out[1] = 7;
      } else if (in(r, {15, 18, 22, 25, 35, 40}) || (r == 17 && n17 == 3)) {
        out[0] = 4;
      } else if (in(r, {16, 20, 23, 27, 31, 36}) || (r == 21 && n17 == 3)) {
        out[0] = 6;
      } else if (in(r, {29, 30, 32, 33, 34, 37, 38, 39})) {
        out[0] = 5;
      }
      break;
    }
    case 6:
      if (r < 10 || r > 40) break;
      if (in(r, {10, 12, 14, 19, 26, 33, 38})) out[0] = 5;
      else if (r == 11 || r == 13) out[0] = 0;
      else if (r == 17) out[0] = n17 == 3 ? 6 : 5;
      else if (r == 21) out[0] = n17 == 3 ? 4 : 5;
      else if (in(r, {16, 20, 23, 27, 28, 30, 34, 35, 39, 40})) out[0] = 4;
      else out[0] = 6;
      break;
    case 7:
      if (r > 16) out[0] = 5;
      break;
    default: break;
  }
}

int shifted_depth(int kind, int r, int d) {
  const int line = role_line(static_cast<std::uint8_t>(r));
  const int cls = role_position_class(static_cast<std::uint8_t>(r));
  switch (kind) {
    case 2:
      if (line == 1) return std::max(d - 3, 2);
      if (line == 2) return std::max(d - 4, 16);
      if (line == 3) return std::max(d - 5, 35);
      return std::max(d, 2);
    case 3:
      if (line == 1) return std::min(d + 5, 15);
      if (line == 2) return std::min(d + (cls == 5 ? 5 : 4), 34);
      if (line == 3) return std::min(d + 3, 47);
      return d;
    case 4:
      // Kind 4 pulls the lines apart: the first drops back by 2 and the third moves up by 2.
      if (line == 1) return std::clamp(d - 2, 2, 15);
      if (line == 2) return std::clamp(cls == 5 ? d - 1 : d, 16, 34);
      if (line == 3) return std::clamp(d + 2, 35, 47);
      return d;
    case 5:
      if (line == 1) return std::min(cls == 4 ? d + 4 : d, 15);
      if (line == 2) return std::min(d + (cls == 6 ? 2 : cls == 8 ? 4 : 0), 34);
      if (line == 3) return std::min(d + 1, 47);
      return d;
    case 6:
      if (line == 1) return std::min(d, 15);
      if (line == 2) return std::min(d + (cls == 5 ? 1 : (cls == 6 || cls == 8) ? 0 : 3), 34);
      if (line == 3) return std::min(d + 2, 47);
      return d;
    case 7:
      if (line == 2) return std::max(cls == 5 ? d - 1 : d - 2, 16);
      if (line == 3) return std::max(d - 3, 35);
      return std::max(d, 2);
    default: return d;
  }
}

struct PresetRow {
  std::uint8_t level, letter1, letter4;
};
constexpr PresetRow kPresetRows[kStrategyPresets + 1] = {{0, 0, 0}, {2, 1, 1}, {1, 1, 2}, {3, 0, 0},
                                                         {2, 1, 0}, {2, 1, 1}, {2, 1, 1}, {2, 0, 1}};

// The page's entries: no preset, then kinds 1..7.
constexpr std::uint32_t kPresetTexts[kStrategyPresets + 1] = {0x3d0021, 0x3d0006, 0x3d0007, 0x3d0009,
                                                              0x3d0018, 0x3d000a, 0x3d0011, 0x3d000b};
constexpr std::uint32_t kPresetTitle = 0x3c0009;
constexpr int kStay = 37;

const char* text_or_blank(std::uint32_t id) {
  const char* t = get_text(id);
  return t ? t : "";
}

void fill_presets(void*, int, OptionDescription& d) {
  d.width = 152;
  d.title = text_or_blank(kPresetTitle);
  d.has_values = 1;
  // The entries have the values 0..7, so 255 matches none of them as the current one.
  d.current = 255;
  for (int i = 0; i <= kStrategyPresets; ++i) {
    d.texts[i] = text_or_blank(kPresetTexts[i]);
    d.values[i] = i;
  }
}

// Static, so the address given to the list and the board stays valid after the preview function
// returns.
TeamEditWork g_preset_preview;

void preview_strategy_preset(TeamSettingsSide& s) {
  OptionPopupList& box = s.menu.options;
  // Starts again from the real work each time; otherwise presets looked at one after another would
  // pile up.
  g_preset_preview = s.work;
  // A cursor outside the list counts as kind 0, which the preset code ignores, so the unchanged
  // work is shown.
  const int kind = box.cursor < box.count ? box.values[box.cursor] : 0;
  apply_strategy_preset(g_preset_preview, kind, g_preset_preview.edit.formation_set);
  list_refresh(s.list, &g_preset_preview);
  board_load_team(s.board, &g_preset_preview);
}

}  // namespace

// Moves each group of positions so that its mean depth lands on a base value, while the distances
// inside the group stay as they were.
void normalise_depths(std::uint8_t* b) {
  int defenders = 0, midfield = 0, attacking_mid = 0;
  for (int p = 1; p < kPositions; ++p) {
    const std::uint8_t r = role_of(b, p);
    defenders += role_line(r) == 1;
    midfield += role_line(r) == 2;
    attacking_mid += role_position_class(r) == kAttackingMidClass;
  }
  // Classes 1-3 and 10-12 are pooled under their first class.
  auto pool = [](int cls) { return cls >= 1 && cls <= 3 ? 1 : cls >= 10 && cls <= 12 ? 10 : cls; };
  int base[13] = {0, 9, 9, 9, defenders < 5 ? 11 : 12, 18, 24, 26, 29, 0, 43, 39, 43};
  base[kAttackingMidClass] = (midfield <= 3 || (midfield == 4 && attacking_mid == 2)) ? 30 : 34;
  // The sums must be complete before the next loop starts, because that loop overwrites the depths
  // they are made from.
  int sum[13] = {}, count[13] = {};
  for (int p = 1; p < kPositions; ++p) {
    const int c = pool(role_position_class(role_of(b, p)));
    sum[c] += b[depth_index(p)];
    ++count[c];
  }
  for (int p = 1; p < kPositions; ++p) {
    const int cls = role_position_class(role_of(b, p));
    const int c = pool(cls);
    // A class-0 outfield role (no formation makes one) keeps its depth.
    if (cls == 0 || count[c] == 0) continue;
    // Three positions of classes 1-3 at depths 6, 8 and 10 have the mean 8, and with base 9 they
    // become 7, 9 and 11. The mean is that of the pool, but the base is that of the position's own
    // class.
    b[depth_index(p)] = static_cast<std::uint8_t>(b[depth_index(p)] - sum[c] / count[c] + base[cls]);
  }
}

void clamp_depths_by_line(std::uint8_t* b) {
  for (int p = 1; p < kPositions; ++p) {
    const int line = role_line(role_of(b, p));
    const int d = b[depth_index(p)];
    // Any line other than 1 or 2 gets the front range, 35..47.
    b[depth_index(p)] = static_cast<std::uint8_t>(line == 1 ? std::clamp(d, 2, 15) : line == 2 ? std::clamp(d, 16, 34)
                                                                                                : std::clamp(d, 35, 47));
  }
}

void apply_strategy_preset_block(std::uint8_t* b, int kind) {
  // Kind 0, the entry for no preset, ends here and leaves the block untouched.
  if (!b || kind < 1 || kind > kStrategyPresets) return;
  const PresetRow& row = kPresetRows[kind];
  // A level of 0 is kept as it is; just a level already in use is replaced by the preset's.
  if (b[kStrategyLevel] != 0) b[kStrategyLevel] = row.level;
  b[kLetter1] = row.letter1;
  b[kLetter4] = row.letter4;
  const int n17 = count_roles(b, 17, 21);
  for (int p = 0; p < kPositions; ++p) {
    const int r = role_of(b, p);
    b[kLines + p] = static_cast<std::uint8_t>(mentality(kind, r, n17));
    std::uint8_t* run = b + kRunBytes + static_cast<std::size_t>(kRunBlock) * p;
    // The first of a position's nine bytes is kept. Bytes 1..8 are one flag per direction, so
    // direction 5 sets run[5], and clearing them removes earlier runs.
    std::memset(run + 1, 0, 8);
    int dirs[2];
    runs(kind, r, b, n17, dirs);
    for (int d : dirs)
      if (d >= 1 && d <= 8) run[d] = 1;
  }
  // Re-basing before the shift makes the shift start from the base depths, so applying a preset
  // again does not push a line further each time.
  normalise_depths(b);
  for (int p = 1; p < kPositions; ++p)
    b[depth_index(p)] = static_cast<std::uint8_t>(shifted_depth(kind, role_of(b, p), b[depth_index(p)]));
  // The shift does not limit every case at both ends, so this final pass brings the depths into
  // their lines' ranges.
  clamp_depths_by_line(b);
}

void apply_strategy_preset(TeamEditWork& w, int kind, int set) {
  if (set < 0 || set >= kFormationBlocks) return;
  apply_strategy_preset_block(formation_set_block(w, set), kind);
}

int page_strategy_presets(TeamSettingsSide& s) {
  OptionPopupList& box = s.menu.options;
  if (s.step == 0) {
    // The popup belongs to the side's menu, so its callbacks are set for this page before it is
    // opened.
    box.fill = fill_presets;
    box.fill_user = &s;
    box.place = nullptr;
    box.validate = nullptr;
    option_list_open(box, 0);
    option_list_select(box, 0);
    // Entry 0 is selected at the start, so the first preview shows the work without a preset.
    preview_strategy_preset(s);
    s.step = 1;
    return kStay;
  }
  const std::uint8_t source = side_source(s);
  const int r = option_list_input(box, side_buttons_pressed(source), side_direction_repeat(source));
  if (r == 3) {
    preview_strategy_preset(s);
    return kStay;
  }
  // Result 1 leaves without applying and 2 applies; anything else keeps the page open.
  if (r != 1 && r != 2) return kStay;
  if (r == 2) apply_strategy_preset(s.work, box.values[box.cursor], s.work.edit.formation_set);
  // Needed after cancelling too, because the preview left the list and the board showing the
  // scratch copy.
  list_refresh(s.list, &s.work);
  board_load_team(s.board, &s.work);
  side_refresh_views(s);
  option_list_clear(box);
  box.fill = nullptr;
  if (s.menu_depth > 0) --s.menu_depth;
  return 1;
}

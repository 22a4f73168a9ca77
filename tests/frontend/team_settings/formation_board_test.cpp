// The formation board's places, labels, colours, mode cycling and the
// markers' approach to their new places.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/system_values.h"
#include "frontend/team_settings/formation_board.h"
#include "frontend/team_settings/formations.h"
#include "frontend/team_settings/side_input.h"
#include "frontend/team_settings/widgets.h"
#include "match/ai/tactics/team_positions.h"
#include "modes/team_records.h"
#include "ui2d/sprites.h"
#include "ui2d/ui_node.h"
#include "ts_fixture.h"

namespace {

using namespace formation;

// Walks lo to hi, both included, in ascending order, so element 0 is the lowest matching role. The
// plain function pointer accepts only lambdas without captures.
std::vector<int> roles_where(int lo, int hi, bool (*keep)(int)) {
  std::vector<int> out;
  for (int r = lo; r <= hi; ++r)
    if (keep(r)) out.push_back(r);
  return out;
}

// Roles are written from position 1 on; position 0 keeps role 0 for the keeper, who is not counted
// in the label. Ten roles make a full side.
std::string label_of(std::initializer_list<int> roles) {
  std::uint8_t block[kFormationBlockSize] = {};
  int p = 1;
  for (int r : roles) block[kRoles + p++] = static_cast<std::uint8_t>(r);
  char out[16];
  formation_label_of(block, out, sizeof out);
  return out;
}

TEST(FormationBoard, LabelsCountTheLinesAndCloseGaps) {
  // The midfield roles 10 to 28 are split by position class rather than by fixed role numbers,
  // because class 9 forms a line of its own in the label.
  const std::vector<int> attacking_mid =
      roles_where(10, 28, [](int r) { return role_position_class(static_cast<std::uint8_t>(r)) == 9; });
  const std::vector<int> mid =
      roles_where(10, 28, [](int r) { return role_position_class(static_cast<std::uint8_t>(r)) != 9; });
  ASSERT_GE(attacking_mid.size(), 1u);
  const int cb = 3, am = attacking_mid[0], cm = mid[0], cf = 38;
  EXPECT_EQ(label_of({cb, cb, cb, cb, cm, cm, cm, cm, cf, cf}), "4-4-2");
  EXPECT_EQ(label_of({cb, cb, cb, cb, cm, cm, am, am, am, cf}), "4-2-3-1");
  EXPECT_EQ(label_of({cb, cb, cb, cm, cm, am, am, am, cf, cf}), "3-2-3-2");
  // With no other midfielders the label would have an empty line between defence and class 9, so
  // that line is dropped: 4-4-2, not 4-0-4-2. An empty attack is still written, as 5-5-0 shows.
  EXPECT_EQ(label_of({cb, cb, cb, cb, am, am, am, am, cf, cf}), "4-4-2") << "class-9 players close the empty middle";
  EXPECT_EQ(label_of({cb, cb, cb, cb, cb, cm, cm, cm, cm, cm}), "5-5-0");
  // The stock 4-4-2 of the builder.
  std::uint8_t block[kFormationBlockSize] = {};
  build_formation(nullptr, block, 4, 0, 0);
  char out[16];
  formation_label_of(block, out, sizeof out);
  EXPECT_EQ(std::string(out).substr(0, 2), "4-") << out;
}

// Depth 0 to 48 maps onto 157 units across and width 0 to 104 onto 95 down. Side 1 subtracts both
// from the full size: depth 2 is 6.54 for side 0 and 157 - 6.54 = 150.46 for side 1, while width
// 52 is the middle and stays at 47.5.
TEST(FormationBoard, SideOnesDiagramIsTheMirrorOfSideZeros) {
  float a[2], b[2];
  formation_to_board(0, 2, 52, a);
  formation_to_board(1, 2, 52, b);
  EXPECT_FLOAT_EQ(a[0], 2 * 157.0f / 48);
  EXPECT_NEAR(b[0], 150.46f, 0.01f);
  EXPECT_FLOAT_EQ(a[1], b[1]) << "the centre of the width stays";
  formation_to_board(0, 48, 104, a);
  EXPECT_FLOAT_EQ(a[0], 157.0f);
  EXPECT_FLOAT_EQ(a[1], 95.0f);
  formation_to_board(1, 48, 104, b);
  EXPECT_FLOAT_EQ(b[0], 0.0f);
  EXPECT_FLOAT_EQ(b[1], 0.0f);
}

TEST(FormationBoard, LineColoursNumbersAndDimming) {
  const Rgba keeper = board_line_colour(0, false), attack_dark = board_line_colour(3, true);
  EXPECT_EQ(keeper.r, 254);
  EXPECT_EQ(keeper.g, 197);
  EXPECT_EQ(attack_dark.r, 171);
  EXPECT_EQ(board_line_colour(5, false).g, 255);
  // Without the flag the colour is halved and alpha drops to 160 (88 becomes 44); with it two
  // thirds remain and alpha is kept (90 becomes 60).
  const Rgba half = dim_line_colour(Rgba{88, 196, 248, 255}, false);
  EXPECT_EQ(half.r, 44);
  EXPECT_EQ(half.a, 160);
  const Rgba third = dim_line_colour(Rgba{90, 196, 248, 255}, true);
  EXPECT_EQ(third.r, 60);
  EXPECT_EQ(third.a, 255);
  struct Case {
    int number;
    const char* text;
  } cases[] = {{0, "-"}, {1, "1"}, {99, "99"}, {100, "-"}, {255, "-"}};
  // Only 1 to 99 are printed; both neighbours of that range, and 255, give a dash.
  for (const Case& c : cases) {
    char out[8];
    make_number_label(c.number, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.number;
  }
}

// Gives the tests below the team settings world; the plain TEST cases work from their arguments
// alone and need no fixture.
class Board : public tstest::TeamSettingsWorld {};

// board_input returns 3 when it changed the mode and 0 when it ignored the press. Five presses
// from mode 0 wrap after 3 and end on 1, which is where the reverse steps start: down to 0, then
// up to 1 with the second button.
TEST_F(Board, OneButtonCyclesTheFirstFourModesTheOtherOnlyWithTheReverseFlag) {
  FormationBoard b;
  b.visibility = 1;
  const int mode_before = 0;
  b.mode = mode_before;
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    tstest::press(0, 0x100);
    EXPECT_EQ(board_input(b, 0), 3);
    seen.push_back(b.mode);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0, 1}));
  tstest::press(0, 0x200);
  EXPECT_EQ(board_input(b, 0), 0) << "the second button needs the reverse flag";
  b.reverse = 1;
  tstest::press(0, 0x100);
  board_input(b, 0);
  EXPECT_EQ(b.mode, 0) << "with the reverse flag the first button steps down";
  tstest::press(0, 0x200);
  board_input(b, 0);
  EXPECT_EQ(b.mode, 1);
  b.visibility = 0;
  tstest::press(0, 0x100);
  EXPECT_EQ(board_input(b, 0), 0) << "a hidden board takes no input";
}

TEST_F(Board, AMovedMarkerHalvesItsDistanceEachFrameAt60Hz) {
  // The expected places hold for 60 frames a second, so the rate is pinned first.
  ASSERT_EQ(frames_per_second(), 60);
  FormationBoard b;
  b.current[3][0] = 0;
  b.target_place[3][0] = 64;
  std::vector<float> xs;
  for (int i = 0; i < 8 && b.current[3][0] != 64; ++i) {
    board_step_markers(b);
    xs.push_back(b.current[3][0]);
  }
  // From 0 to 64 the gap halves through 32, 16, 8, 4, 2 and 1; a gap of one is closed whole,
  // otherwise the marker would never arrive.
  EXPECT_EQ(xs, (std::vector<float>{32, 48, 56, 60, 62, 63, 64})) << "the last pixel snaps";
}

// A banner placed for side 1 stands 158 further left; it slides 40 units a
// frame toward its target, eases in over the last stretch and reports 0
// once there; freeing it clears the record.
TEST_F(Board, ABannerSlidesToItsTargetAndStops) {
  ASSERT_EQ(frames_per_second(), 60);
  TeamBanner b;
  build_team_banner(&b, 246, -208, 1, kSettingsDepth, 71, false);
  ASSERT_NE(b.root, nullptr);
  EXPECT_EQ(b.x, 246 - 158);
  EXPECT_EQ(b.target_x, b.x);
  EXPECT_EQ(board_banner_slide(&b), 0) << "at its place";
  // Side 1's offset applies to the target as well: 246 + 256 - 158 = 344. The current place stays
  // at 88 until the slide runs.
  board_banner_set_x(&b, 246 + 256, -208, 1);
  EXPECT_EQ(b.target_x, 88 + 256);
  EXPECT_EQ(b.x, 88) << "only the target";
  std::vector<int> xs;
  while (board_banner_slide(&b) && xs.size() < 20) xs.push_back(b.x);
  // The call that arrives returns 0 and ends the loop before its place is recorded, so the final x
  // is added here.
  xs.push_back(b.x);
  // Six steps of 40 lead from 88 to 328. The remaining 16 is less than a full step, so from there
  // the gap halves: 8, 4, 2, 1, then the target.
  EXPECT_EQ(xs, (std::vector<int>{128, 168, 208, 248, 288, 328, 336, 340, 342, 343, 344}));
  float r[4];
  get_node_rect(b.root, r);
  EXPECT_FLOAT_EQ(r[0], 344) << "the node moves with it";
  EXPECT_FLOAT_EQ(r[1], -208);
  // Placing, unlike setting x, moves the node at once and brings the target along, so no slide is
  // left over; side 0 has no offset.
  board_banner_place(&b, 0, -100, 0);
  get_node_rect(b.root, r);
  EXPECT_FLOAT_EQ(r[0], 0);
  EXPECT_FLOAT_EQ(r[1], -100);
  EXPECT_EQ(b.target_y, -100);
  board_banner_free(&b);
  EXPECT_EQ(b.root, nullptr);
  EXPECT_EQ(b.emblems, nullptr);
  EXPECT_EQ(b.x, 0);
}

// The zones shown are those of every class the player can play; the wide
// classes and zone 5 keep to the flanks his side bits and foot allow.
TEST_F(Board, AZoneShowsForEachClassThePlayerCanPlayOnTheFlanksHeMay) {
  // w0 to w3 are the first four words of a player's record. The expected pairs must be listed by
  // zone and then variant, the order in which the sprites are scanned.
  struct Case {
    const char* name;
    std::uint32_t w0, w1, w2, w3;
    std::vector<std::pair<int, int>> shown;  // (zone, variant)
  };
  // The side value sits in the top two bits of word 3: 2 allows both flanks and 3 neither. For 0
  // and 1 the foot, bit 0 of word 0, takes part: value 0 gives variant 1 for foot 0 and variant 0
  // for foot 1. Zone 2 still shows on both flanks for a centre back with value 3, because that
  // class is not bound to a flank.
  const std::uint32_t kSidesNeither = 3u << 30, kSidesBoth = 2u << 30;
  const Case cases[] = {
      {"keeper", 1u << 30, 0, 0, 0, {{0, 0}, {0, 1}}},
      {"full back, v 0, foot 0: variant 1", 0, 1u << 29, 0, 0, {{1, 1}, {2, 1}}},
      {"full back, v 1, foot 0: variant 0", 0, 1u << 29, 0, 1u << 30, {{1, 0}, {2, 0}}},
      {"full back, v 0, foot 1: variant 0", 1, 1u << 29, 0, 0, {{1, 0}, {2, 0}}},
      {"centre back and full back, no flank",
       1u << 31, 1u << 29, 0, kSidesNeither, {{2, 0}, {2, 1}, {3, 0}, {3, 1}}},
      {"centre midfield: zone 5 on no flank", 0, 0, 1u << 28, kSidesNeither,
       {{7, 0}, {7, 1}, {8, 0}, {8, 1}, {9, 0}, {9, 1}, {12, 0}, {12, 1}, {13, 0}, {13, 1}, {14, 0}, {14, 1}}},
      {"forward, both flanks", 0, 0, 0, kSidesBoth | 1u << 28,
       {{16, 0}, {16, 1}, {17, 0}, {17, 1}, {18, 0}, {18, 1}}},
      {"class 1 is never played", 0, 0, 0, 0, {}},
  };
  FormationBoard b;
  // One board serves all cases, so each call must also hide what the previous case showed; the
  // last case, which expects nothing, depends on that.
  build_board(b, 0, 0, 0, kSettingsDepth);
  for (const Case& c : cases) {
    std::uint8_t player[40] = {};
    const std::uint32_t w[4] = {c.w0, c.w1, c.w2, c.w3};
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 4; ++k) player[4 * i + k] = static_cast<std::uint8_t>(w[i] >> (8 * k));
    show_board_zones(b, player);
    std::vector<std::pair<int, int>> seen;
    for (int z = 0; z < kBoardZones; ++z)
      for (int v = 0; v < kZoneVariants; ++v)
        if (b.zone_sprites[z][v]->visible) seen.emplace_back(z, v);
    EXPECT_EQ(seen, c.shown) << c.name;
  }
  show_board_zones(b, nullptr);
  for (int z = 0; z < kBoardZones; ++z) EXPECT_FALSE(b.zone_sprites[z][0]->visible || b.zone_sprites[z][1]->visible);
  board_free(b);
}

// Mirroring has to account for the rectangle's own size to keep x and y at its top left corner: 48
// - 0 - 6 = 42 in depth and 104 - 36 - 16 = 52 in width.
TEST(FormationBoard, ZoneRectsAreMirroredForSide1) {
  const Rect a = zone_to_board_rect(0, 0, 36, 6, 16);
  EXPECT_FLOAT_EQ(a.x, 0);
  EXPECT_FLOAT_EQ(a.w, 6 * 157.0f / 48);
  EXPECT_FLOAT_EQ(a.y, 36 * 95.0f / 104);
  EXPECT_FLOAT_EQ(a.h, 16 * 95.0f / 104);
  const Rect m = zone_to_board_rect(1, 0, 36, 6, 16);
  EXPECT_FLOAT_EQ(m.x, 42 * 157.0f / 48);
  EXPECT_FLOAT_EQ(m.x + m.w, 157);
  EXPECT_FLOAT_EQ(m.y, 52 * 95.0f / 104);
}

TEST_F(Board, LoadingTheTeamPlacesMarkersAtTheCurrentSet) {
  TeamEditWork w;
  load_edit_work(0, w, 0, 2);
  FormationBoard b;
  board_load_team(b, &w);
  ASSERT_EQ(b.has_data, 1);
  const std::uint8_t* set = current_block(w);
  float want[2];
  // Depths and widths have no entry for the keeper, so index 4 belongs to marker 5. The keeper's
  // own place is fixed at depth 2, width 52, the middle of the goal line side.
  formation_to_board(0, set[kDepths + 4], set[kWidths + 4], want);
  EXPECT_FLOAT_EQ(b.target_place[5][0], want[0]);
  EXPECT_FLOAT_EQ(b.current[5][0], want[0]) << "the first load places the markers at once";
  EXPECT_EQ(b.depth[0], 2);
  EXPECT_EQ(b.width[0], 52);
  // The block is edited in place. Since has_data is already set, the reload changes only the
  // target; want still holds the old place, which the marker keeps until it is stepped or snapped.
  current_block(w)[kDepths + 4] = static_cast<std::uint8_t>(set[kDepths + 4] + 10);
  board_load_team(b, &w);
  EXPECT_FLOAT_EQ(b.current[5][0], want[0]) << "a later load moves them over a few frames";
  EXPECT_GT(b.target_place[5][0], want[0]);
  board_snap_markers(b);
  EXPECT_FLOAT_EQ(b.current[5][0], b.target_place[5][0]);
  board_load_team(b, nullptr);
  EXPECT_EQ(b.has_data, 0);
}

TEST(FormationBoard, RelationValuesGiveLineLevels) {
  // The pairs stand on both sides of each threshold: level 0 ends at 34, level 1 at 66, levels 2
  // to 4 cover eight values each, and 91 upward is level 5.
  const std::vector<std::pair<int, int>> cases = {{0, 0},  {34, 0}, {35, 1}, {66, 1}, {67, 2}, {74, 2},
                                                  {75, 3}, {82, 3}, {83, 4}, {90, 4}, {91, 5}, {255, 5}};
  for (auto [value, level] : cases) EXPECT_EQ(relation_level(value), level) << value;
  const Rgba one = relation_level_colour(1), four = relation_level_colour(4);
  EXPECT_EQ(one.r, 162);
  EXPECT_EQ(one.a, 128);
  EXPECT_EQ(four.g, 190);
}

// Modes 4 and 5 show the selected player's relation values toward the
// others on the sheet (the values are labels, drawn where a font is
// loaded); mode 5 adds lines coloured by level, farthest first, none up to
// 34.
TEST_F(Board, TheRelationModesShowTheSelectedPlayersValues) {
  // Indexed by squad slot. 34 is the highest value without a line; 35 is the selected player's
  // value toward himself and must not produce one either.
  const std::uint8_t toward[11] = {0, 20, 34, 35, 70, 80, 88, 95, 40, 60, 99};
  for (int i = 0; i < 11; ++i) g_team_data.squads[0][3].relations[i] = toward[i];
  TeamEditWork w;
  load_edit_work(0, w, 0, 2);
  // The board selects by line-up place while the relations belong to a squad slot, so the test
  // needs both to be 3.
  ASSERT_EQ(slot_at(w, 3), 3);
  FormationBoard b;
  build_board(b, 0, 0, 0, 7000);
  board_load_team(b, &w);
  b.selected = 3;
  board_set_mode(b, 4);
  EXPECT_EQ(b.markers[3]->visible, 1) << "the selected player keeps his dot";
  for (int p = 0; p < 11; ++p) EXPECT_EQ(board_relation(b, 3, p), toward[slot_at(w, p)]) << p;
  for (const auto& line : b.relation_lines) EXPECT_EQ(line[1]->visible, 0) << "mode 4 draws no lines";

  board_set_mode(b, 5);
  int lines = 0;
  float last = 1e9f;
  // k is the drawing order, not a player; relation_to[k] names the player at the far end. Unused
  // entries are hidden and skipped.
  for (int k = 0; k < 11; ++k) {
    Sprite* over = b.relation_lines[k][1];
    if (!over->visible) continue;
    ++lines;
    const int level = b.relation_levels[k];
    EXPECT_GE(level, 1);
    EXPECT_EQ(b.relation_lines[k][0]->visible, level >= 2 ? 1 : 0) << "the black band lies under levels 2 and up";
    // The farthest first: the length never grows along the drawing order.
    const int to = b.relation_to[k];
    EXPECT_EQ(level, relation_level(toward[slot_at(w, to)]));
    const float dx = b.current[to][0] - b.current[3][0], dy = b.current[to][1] - b.current[3][1];
    // Squared lengths are enough for comparing order, and the large starting value lets the first
    // line pass.
    EXPECT_LE(dx * dx + dy * dy, last);
    last = dx * dx + dy * dy;
  }
  // Counted from the input values instead of the board: 70, 80, 88, 95, 40, 60 and 99 exceed 34,
  // so seven lines are expected.
  int want = 0;
  for (int p = 0; p < 11; ++p)
    if (p != 3 && toward[slot_at(w, p)] > 34) ++want;
  EXPECT_EQ(lines, want) << "values up to 34 draw no line";
  // Leaving mode 5 has to hide its lines, since the sprites remain allocated until the board is
  // freed.
  board_set_mode(b, 0);
  for (const auto& line : b.relation_lines) EXPECT_EQ(line[1]->visible, 0);
  board_free(b);
}

}  // namespace

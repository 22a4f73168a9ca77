// The stadium effects' rules without drawing: the flag words, the
// environment record, the shadow grid, the walls for the ball, the stand
// areas, the crowd palettes, the goal-net quads, the boards' timer, the
// shared routines, and the checks of the stadium file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/random.h"
#include "presentation/corner_flag.h"
#include "presentation/goal_nets.h"
#include "presentation/stadium_areas.h"
#include "presentation/stadium_boards.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "presentation/stadium_fx_routines.h"
#include "presentation/stadium_light.h"
#include "presentation/stadium_textures.h"
#include "presentation/stadium_walls.h"
#include "stadium_fixture.h"

namespace {

// Little-endian block building.
struct Bytes {
  std::vector<std::uint8_t> b;
  // The offset the next appended byte will get. Builders take it just before writing a table and
  // store it in a header word.
  std::uint32_t at() const { return static_cast<std::uint32_t>(b.size()); }
  void u16(std::uint16_t v) { b.push_back(static_cast<std::uint8_t>(v)), b.push_back(static_cast<std::uint8_t>(v >> 8)); }
  // Keeps the low 16 bits, so -1000 becomes 0xfc18 and is stored as 18 fc.
  void s16(int v) { u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void f32(float f) {
    std::uint32_t v;
    // Copies the bit pattern of the float; a cast to an integer would convert the value instead.
    std::memcpy(&v, &f, 4);
    u32(v);
  }
  // Overwrites four bytes already in the block and does not grow it, so the place must have been
  // reserved first, usually as a zero word.
  void set32(std::uint32_t where, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[where + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  // The span points into b. Growing or destroying the block leaves it dangling, so it is taken
  // once the block is finished.
  ByteSpan span() const { return {b.data(), static_cast<std::uint32_t>(b.size())}; }
};

// ---------------------------------------------------------------------------
// Flag words

std::vector<std::uint32_t> g_calls;
// Each stand-alone routine logs its own number. The top digit tells the routine (1 start, 2 stop,
// 3 update, 4 frozen) and the low digits tell the module, so a test can count calls of one
// routine.
void start_flag() { g_calls.push_back(0x1000001); }
void stop_flag() { g_calls.push_back(0x2000001); }
void update_flag() { g_calls.push_back(0x3000001); }
void start_smoke() { g_calls.push_back(0x1000010); }
void update_rain() { g_calls.push_back(0x3000020); }
void frozen_rain() { g_calls.push_back(0x4000020); }

// Replaces three modules of the global table with logging routines, so the tests see which
// routines the flag words let through without running the real effects.
class FxFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx_reset();
    g_calls.clear();
    // The four routines go in the order start, stop, update, frozen. A null entry stands for a
    // routine the module lacks.
    fx_set_module(kFxCornerFlag, {start_flag, stop_flag, update_flag, nullptr});
    fx_set_module(kFxSmoke, {start_smoke, nullptr, nullptr, nullptr});
    fx_set_module(kFxRain, {nullptr, nullptr, update_rain, frozen_rain});
    // Both switches are on from here: a zero in the first turns the layer off, a zero in the
    // second freezes the effects.
    fx_set_param0(1);
    fx_set_param1(1);
  }
  void TearDown() override {
    // The table outlives the test, so the logging routines are taken out again; otherwise a later
    // test that starts these modules would call them.
    for (std::uint32_t bit : {kFxCornerFlag, kFxSmoke, kFxRain}) fx_set_module(bit, {});
    fx_reset();
  }
  int count(std::uint32_t call) const { return static_cast<int>(std::count(g_calls.begin(), g_calls.end(), call)); }
};

TEST_F(FxFlagsTest, AModuleShownBeforeItStartsRunsOnlyOnceCreated) {
  // Enabling sets the shown and running bits but not the created bit, and an update needs created
  // as well as running.
  fx_enable(kFxCornerFlag);
  fx_update();
  EXPECT_EQ(count(0x3000001), 0) << "shown and running, but not created";
  fx_start(kFxCornerFlag);
  EXPECT_EQ(count(0x1000001), 1);
  fx_update();
  EXPECT_EQ(count(0x3000001), 1);
  fx_disable(kFxCornerFlag);
  EXPECT_EQ(g_fx_flags.created, kFxCornerFlag) << "disabling keeps it created";
  fx_update();
  EXPECT_EQ(count(0x3000001), 1);
  // Sets the running bit and leaves the shown bit clear. The module is still created from the
  // earlier start, so the next update reaches it.
  fx_run_only(kFxCornerFlag);
  fx_update();
  EXPECT_EQ(count(0x3000001), 2) << "running without being shown";
  EXPECT_EQ(g_fx_flags.shown, 0u);
}

TEST_F(FxFlagsTest, StopClearsAllThreeWordsAndStopAllEveryModule) {
  fx_start(kFxCornerFlag | kFxRain);
  fx_enable(kFxCornerFlag | kFxRain);
  fx_stop(kFxCornerFlag);
  EXPECT_EQ(count(0x2000001), 1);
  EXPECT_EQ(g_fx_flags.created & kFxCornerFlag, 0u);
  EXPECT_EQ(g_fx_flags.shown & kFxCornerFlag, 0u);
  EXPECT_EQ(g_fx_flags.running & kFxCornerFlag, 0u);
  EXPECT_EQ(g_fx_flags.created, kFxRain);
  // All 32 bits are passed on purpose. Starting drops the bits that belong to no module, which is
  // why created can be compared whole here.
  fx_enable(0xffffffffu);
  fx_start(0xffffffffu);
  EXPECT_EQ(g_fx_flags.created, kFxAllModules) << "bits 17..31 are never set";
  fx_stop_all();
  // Shown and running are masked because the enable call above also passed bits outside the
  // modules, and those are not part of what stopping must clear.
  EXPECT_EQ(g_fx_flags.created | (g_fx_flags.shown & kFxAllModules) | (g_fx_flags.running & kFxAllModules), 0u);
}

TEST_F(FxFlagsTest, SmokeIsCreatedButOnlyStartedWhenPlumesAreAllowed) {
  // Without permission for plumes the start sets the created bit but skips the routine, so created
  // does not prove that the start routine ran.
  fx_start(kFxSmoke);
  EXPECT_EQ(count(0x1000010), 0);
  EXPECT_EQ(g_fx_flags.created, kFxSmoke);
  fx_set_plume_allowed(1);
  // The module is already created, and a second start still calls its routine. That is how smoke
  // gets going once plumes are allowed.
  fx_start(kFxSmoke);
  EXPECT_EQ(count(0x1000010), 1);
}

TEST_F(FxFlagsTest, FrozenEffectsRunTheirFrozenRoutinesOnCreatedAlone) {
  fx_start(kFxRain);
  // Rain has been started but never enabled here, so the frozen path is shown to look at neither
  // the shown nor the running word.
  fx_set_param1(0);
  fx_update();
  EXPECT_EQ(count(0x4000020), 1) << "created is enough when frozen";
  EXPECT_EQ(count(0x3000020), 0);
  fx_set_param1(1);
  fx_enable(kFxRain);
  fx_update();
  EXPECT_EQ(count(0x3000020), 1);
  // Rain is still created, shown and running, so the unchanged count comes from the first switch
  // alone, which the task's update checks.
  fx_set_param0(0);
  fx_task_update();
  EXPECT_EQ(count(0x3000020), 1) << "the layer is switched off";
}

// The presets run one after another on the same flag words, so each expectation depends on the
// calls before it and the order matters.
TEST_F(FxFlagsTest, PresetsSwitchTheirModules) {
  fx_match_setup();
  EXPECT_EQ(g_fx_flags.created, 0xd1u | kFxTurf) << "no stadium: dry ground, turf";
  EXPECT_EQ(g_fx_flags.shown, 0x10361u);
  fx_goal_defaults();
  // After the match setup none of the bits in 0x96 is shown (0x10361 & 0x96 = 0). The goal preset
  // turns on 0x90, and the replay preset below adds 0x6.
  EXPECT_EQ(g_fx_flags.shown & 0x96u, 0x90u);
  fx_replay_defaults();
  EXPECT_EQ(g_fx_flags.shown & 0x96u, 0x96u);
  fx_restart_crowd();
  // The mask 0x1c0e covers bits 1, 2, 3, 10, 11 and 12. Just bits 1 and 2 may be created after the
  // restart.
  EXPECT_EQ(g_fx_flags.created & 0x1c0eu, 0x6u) << "flags and scarves created again, hidden";
  EXPECT_EQ(g_fx_flags.shown & 0x6u, 0u);
  fx_stop_crowd_displays();
  EXPECT_EQ(g_fx_flags.created & 0x6u, 0u);
}

// ---------------------------------------------------------------------------
// Environment record

Bytes environment_block(const std::uint8_t common[49]) {
  // The block opens with three offsets: the common record at 12, then one light setup for each of
  // the two lights. The common record has 64 bytes of room, so the first setup starts at 76.
  Bytes e;
  e.u32(12), e.u32(12 + 64), e.u32(12 + 64 + kLightSetupBytes);
  e.b.insert(e.b.end(), common, common + 49);
  // Fills the 15 bytes after the 49 common ones and both light setups with zeros.
  e.b.resize(12 + 64 + 2 * kLightSetupBytes, 0);
  return e;
}

// The bound block and the stadium selection are global. Each test leaves them empty, which the
// test without a block relies on.
class EnvironmentTest : public ::testing::Test {
 protected:
  void TearDown() override {
    stadium_env_bind({});
    reset_stadium_select();
  }
};

TEST_F(EnvironmentTest, AccessorsReadTheirBytesAndTheSelectedLight) {
  // Bytes 20..29 belong to light 0 and 30..39 to light 1, with the same layout: shade from the
  // first byte, board value at +6, sky range at +8 and +9. Two-byte values are low byte first and
  // signed, so fb ff at 22 reads as -5.
  std::uint8_t c[49] = {};
  c[2] = 1, c[3] = 0, c[4] = 7, c[6] = 4, c[7] = 1, c[9] = 60, c[11] = 80, c[12] = 0x38, c[13] = 0xff, c[14] = 120;
  c[15] = 2, c[20] = 10, c[22] = 0xfb, c[23] = 0xff, c[26] = 200, c[28] = 240, c[29] = 100;
  c[30] = 5, c[36] = 50, c[38] = 90, c[39] = 30;
  c[40] = 255, c[41] = 1, c[42] = 128, c[43] = 8, c[46] = 11, c[47] = 22, c[48] = 33;
  const Bytes block = environment_block(c);
  ASSERT_TRUE(stadium_env_bind(block.span()));
  EXPECT_TRUE(stadium_env_flag());
  EXPECT_FALSE(stadium_env_splash());
  EXPECT_TRUE(stadium_env_corner_wave()) << "any nonzero byte is true";
  EXPECT_EQ(stadium_env_screen_kind(), 4);
  EXPECT_EQ(stadium_env_plume_strength(), 80);
  EXPECT_EQ(stadium_env_value12(), static_cast<std::int16_t>(0xff38));
  EXPECT_FLOAT_EQ(stadium_env_ball_pace(), 120.0f);
  EXPECT_EQ(stadium_env_net_kind(), 2);
  int r, g, b, v, top, base, factor;
  stadium_env_shade(&r, &g, &b);
  EXPECT_EQ(r, 10);
  EXPECT_EQ(g, -5);
  stadium_env_board_value(&v);
  EXPECT_EQ(v, 200);
  stadium_env_sky_range(&top, &base);
  EXPECT_EQ(top, 240);
  EXPECT_EQ(base, 100);
  std::uint8_t rgb[3];
  // Tint 1 reads bytes 40..42 and tint 0 reads 43..45. The halving drops the remainder: 255 gives
  // 127, 1 gives 0, and byte 43 with 8 gives 4.
  stadium_env_tint(1, rgb);
  EXPECT_EQ(rgb[0], 127) << "halved";
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[2], 64);
  stadium_env_tint(0, rgb);
  EXPECT_EQ(rgb[0], 4);
  stadium_env_sky_colour(&factor, rgb);
  EXPECT_EQ(factor, 60);
  EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0) << "light 0 has no sky colour";
  BenchPoints bench;
  stadium_bench_points(&bench);
  EXPECT_EQ(bench.flag, 1);
  EXPECT_FLOAT_EQ(bench.point[0][2], 10176.0f);
  EXPECT_FLOAT_EQ(bench.point[0][0], -2752.0f);

  // Choosing the other light needs no new binding: the accessors look at the selection on each
  // call. The shade then comes from byte 30 instead of 20, and the sky colour from bytes 46..48.
  g_stadium_select.light = 1;
  stadium_env_shade(&r, &g, &b);
  EXPECT_EQ(r, 5);
  stadium_env_board_value(&v);
  EXPECT_EQ(v, 50);
  stadium_env_sky_range(&top, &base);
  EXPECT_EQ(top, 90);
  stadium_env_sky_colour(&factor, rgb);
  EXPECT_EQ(rgb[0], 11);
  EXPECT_EQ(rgb[2], 33);
}

TEST_F(EnvironmentTest, WithoutABlockTheStadiumIsDryAndNeutral) {
  EXPECT_FALSE(stadium_env_flag());
  EXPECT_FLOAT_EQ(stadium_env_ball_pace(), 100.0f);
  EXPECT_EQ(stadium_env_variant(), nullptr);
  // The block ends at byte 40, while the sky colour alone reaches byte 12 + 48 = 60. Binding has
  // to refuse it and say why rather than leave the accessors reading past the end.
  Bytes shortened;
  shortened.u32(12), shortened.u32(0), shortened.u32(0);
  shortened.b.resize(40, 0);
  const char* error = nullptr;
  EXPECT_FALSE(stadium_env_bind(shortened.span(), &error));
  EXPECT_NE(error, nullptr);
}

TEST_F(EnvironmentTest, LightColoursAndVertexShading) {
  LightColour a, s;
  stadium_light_colours(&a, &s);
  EXPECT_EQ(a.r, 116);
  EXPECT_EQ(s.b, 240);
  g_stadium_select.weather = 1;
  stadium_light_colours(&a, &s);
  EXPECT_EQ(a.b, 117);
  EXPECT_EQ(s.r, 88);
  const float ambient[3] = {100.0f, 200.0f, 250.0f}, diffuse[3] = {100.0f, 100.0f, 100.0f};
  std::uint8_t out[4];
  // The colour is ambient - d * diffuse, so a negative d brightens: with d = -0.5 the first
  // channel is 100 + 50 = 150, and the third would be 300 and stops at 255.
  shade_vertex_colour(ambient, diffuse, out, 0.0f, 1.0f);
  EXPECT_EQ(out[0], 100) << "d = 0 keeps the ambient";
  EXPECT_EQ(out[3], 255);
  shade_vertex_colour(ambient, diffuse, out, -0.5f, 1.0f);
  EXPECT_EQ(out[0], 150);
  EXPECT_EQ(out[2], 255) << "clamped";
  // Here p - q is (0, 0, 1) and r - p is (1, 0, 0), whose cross product is (0, 1, 0). Swapping two
  // points would flip the sign.
  const float p[3] = {0, 0, 0}, r[3] = {1, 0, 0}, q[3] = {0, 0, -1};
  float n[3];
  triangle_normal(p, n, r, q);
  EXPECT_FLOAT_EQ(n[1], 1.0f) << "(p - q) x (r - p), not normalised";
}

// ---------------------------------------------------------------------------
// Shadow grid

// A grid with uniform cells of value `uniform` except cell (15, 15) (x and z
// 0..2000) split into two triangles: corners (0, 0) 0, (2000, 0) 65535,
// (2000, 2000) 65535, (0, 2000) 0.
Bytes shadow_grid(std::uint16_t uniform, bool list_the_second = true) {
  Bytes g;
  // The header holds the offsets of the cells, the triangles and the vertices. The last two are
  // unknown yet and are filled in at the end.
  g.u32(12), g.u32(0), g.u32(0);
  const std::uint32_t cells = g.at();
  // A cell is 8 bytes: triangle count, uniform value and list offset. With a count of 0 the
  // uniform value holds for the whole cell.
  for (int i = 0; i < kShadowCells; ++i) g.s16(0), g.u16(uniform), g.u32(0);
  const std::uint32_t list = g.at();
  g.s16(0), g.s16(1);
  const std::uint32_t tris = g.at();
  // Both triangles name vertices by index and share the diagonal from corner 0 to corner 2, so
  // together they cover the square cell.
  g.s16(0), g.s16(1), g.s16(2);
  g.s16(0), g.s16(2), g.s16(3);
  const std::uint32_t verts = g.at();
  const int v[4][3] = {{0, 0, 0}, {2000, 0, 65535}, {2000, 2000, 65535}, {0, 2000, 0}};
  for (const auto& x : v) g.s16(x[0]), g.s16(x[1]), g.u16(static_cast<std::uint16_t>(x[2]));
  // The grid is 30 cells wide and a cell spans 2000 units, so x and z run from -30000 and index 15
  // starts at 0. Cell 465 lies 3720 bytes into the table.
  const std::uint32_t cell = cells + 8 * (15 * 30 + 15);
  // Writes the low byte of the count; the high byte is already 0. With a count of 1 the second
  // triangle stays in the list but is not looked at.
  g.b[cell] = list_the_second ? 2 : 1;
  g.set32(cell + 4, list);
  g.set32(4, tris);
  g.set32(8, verts);
  return g;
}

TEST(ShadowGrid, InterpolatesInsideTrianglesAndReadsUniformCells) {
  const Bytes g = shadow_grid(65535);
  ASSERT_TRUE(shadow_grid_bind(g.span()));
  EXPECT_FLOAT_EQ(shadow_at_point(-5000.0f, -5000.0f), 1.0f) << "uniform full shadow";
  EXPECT_FLOAT_EQ(light_at_point(-5000.0f, -5000.0f), 0.0f);
  // The border cells here hold full shadow too, so the 0 shows that the edge rule wins over the
  // cell's value.
  EXPECT_FLOAT_EQ(shadow_at_point(-30000.0f, 0.0f), 0.0f) << "the grid's edge is full light";
  EXPECT_FLOAT_EQ(shadow_at_point(0.0f, 30000.0f), 0.0f);
  // In both triangles the shadow works out as x / 2000, whatever z is: x = 500 gives 0.25 and x =
  // 1000 gives 0.5. At x = 2000 the neighbouring cell's uniform value gives 1 as well, so the
  // result does not hang on which cell takes the border.
  const struct {
    float x, z, shadow;
  } cases[] = {
      {0.0f, 0.0f, 0.0f},           // corner A
      {2000.0f, 0.0f, 1.0f},        // corner B of the first triangle
      {1999.0f, 1999.0f, 0.9995f},  // near corner C
      {2000.0f, 1000.0f, 1.0f},     // on the edge B-C
      {1000.0f, 0.0f, 0.5f},        // on the edge A-B
      {1000.0f, 500.0f, 0.5f},      // inside the first triangle
      {500.0f, 1500.0f, 0.25f},     // inside the second
  };
  for (const auto& c : cases) EXPECT_NEAR(shadow_at_point(c.x, c.z), c.shadow, 1e-3f) << c.x << ", " << c.z;
  // The bound grid is global and the block is local to the test, so it is unbound before the block
  // goes away.
  shadow_grid_bind({});
}

TEST(ShadowGrid, APointNoListedTriangleHoldsIsInFullLight) {
  const Bytes g = shadow_grid(65535, false);
  ASSERT_TRUE(shadow_grid_bind(g.span()));
  // The point has z > x and so lies in the second triangle. The cell's own uniform value of full
  // shadow is not used as a fallback.
  EXPECT_FLOAT_EQ(shadow_at_point(500.0f, 1500.0f), 0.0f) << "only the first triangle is listed";
  EXPECT_GT(shadow_at_point(1500.0f, 500.0f), 0.5f);
  shadow_grid_bind({});
}

TEST(ShadowGrid, BrokenGridsAreRefused) {
  // Triangle 9 would start 54 bytes into the triangle table, but from there to the end of the
  // block are just 36 bytes: two triangles and four vertices.
  Bytes bad_index = shadow_grid(0);
  bad_index.b[bad_index.b.size() - 6 * 4 - 12 - 4] = 9;  // the cell list's second index
  Bytes bad_list = shadow_grid(0);
  bad_list.set32(12 + 8 * (15 * 30 + 15) + 4, 1u << 30);
  Bytes short_cells = shadow_grid(0);
  // Leaves room for the header and 11 of the cells.
  short_cells.b.resize(100);
  for (const Bytes* g : {&bad_index, &bad_list, &short_cells}) {
    const char* error = nullptr;
    // Reading into a local grid checks the block without touching the bound one, so nothing has to
    // be undone.
    ShadowGrid grid;
    EXPECT_FALSE(read_shadow_grid(g->span(), &grid, &error));
    EXPECT_NE(error, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Walls

// One face per side list; side 3 (x >= 0) holds a wall at x = 2000 facing
// -x, spanning z -1000..1000 and heights 0..-1000.
Bytes wall_block(bool enabled_bounds) {
  Bytes w;
  // Five header words: the lists for the four sides, then the bounds at 16. A side's word leads to
  // a slot, and the slot holds the offset of the list itself, so a reader follows two offsets.
  w.b.resize(20, 0);
  for (int s = 0; s < 4; ++s) {
    const std::uint32_t slot = w.at();
    w.u32(0);
    w.set32(static_cast<std::uint32_t>(4 * s), slot);
    w.set32(slot, w.at());
    if (s != 3) {
      w.s16(0);
      w.s16(0);  // pad to 4
      continue;
    }
    w.s16(1);
    const int c[4][3] = {{2000, 0, -1000}, {2000, 0, 1000}, {2000, -1000, -1000}, {2000, -1000, 1000}};
    // The two lower corners come first, then the two upper ones; heights go negative upward.
    for (const auto& p : c) w.s16(p[0]), w.s16(p[1]), w.s16(p[2]);
    // The normal is in 4096ths, so -4096 is a unit step toward -x.
    w.s16(-4096), w.s16(0), w.s16(0);
    w.s16(0);
  }
  // The bounds record takes 18 bytes: a switch, four limits, then a second switch and a point. The
  // test of broken blocks counts back over it from the end.
  w.set32(16, w.at());
  w.u16(enabled_bounds ? 1 : 0);
  w.s16(-3000), w.s16(-2000), w.s16(3000), w.s16(2000);
  w.u16(1), w.s16(123), w.s16(0), w.s16(-456);
  return w;
}

// Each corner moves 28 units out in the plane of the face and 28 along the normal: x 2000 becomes
// 1972, z -1000 becomes -1028, and the lower edge goes from 0 to 28.
TEST(StadiumWalls, GrowingMovesEveryCornerOutAndTowardThePitch) {
  WallFace f;
  const std::int16_t c[4][3] = {{2000, 0, -1000}, {2000, 0, 1000}, {2000, -1000, -1000}, {2000, -1000, 1000}};
  std::memcpy(f.corner, c, sizeof c);
  f.normal[0] = -4096;
  grow_wall_face(&f);
  EXPECT_EQ(f.corner[0][0], 1972);
  EXPECT_EQ(f.corner[0][2], -1028);
  EXPECT_EQ(f.corner[0][1], 28);
  EXPECT_EQ(f.corner[3][1], -1028);
  EXPECT_EQ(f.corner[3][2], 1028);
}

TEST(StadiumWalls, AMoveIntoAFaceReflectsWithItsType) {
  const Bytes w = wall_block(true);
  ASSERT_TRUE(wall_data_bind(0, w.span()));
  float hit[3], dir[3];
  const float start[3] = {1800.0f, -100.0f, 0.0f};
  const float move[3] = {300.0f, 0.0f, 0.0f};
  // The move goes from x = 1800 to 2100 and crosses the face at 1972, not 2000, so binding has
  // grown the face. The shorter move below ends at 1900 and misses it.
  ASSERT_EQ(wall_hit(hit, dir, start, move), 2) << "type 0 faces give 2";
  EXPECT_NEAR(hit[0], 1972.0f, 0.5f);
  EXPECT_NEAR(dir[0], -1.0f, 1e-5f);
  const float short_move[3] = {100.0f, 0.0f, 0.0f};
  EXPECT_EQ(wall_hit(hit, dir, start, short_move), 0) << "stops short of the face";
  const float away[3] = {-300.0f, 0.0f, 0.0f};
  EXPECT_EQ(wall_hit(hit, dir, start, away), 0) << "leaving the face";
  const float along[3] = {0.0f, 0.0f, 300.0f};
  EXPECT_EQ(wall_hit(hit, dir, start, along), 0) << "parallel to it";
  const float slanted[3] = {300.0f, 0.0f, 300.0f};
  ASSERT_EQ(wall_hit(hit, dir, start, slanted), 2);
  // The direction comes back with length 1. Only the part along the normal is turned round, so
  // (0.707, 0, 0.707) becomes (-0.707, 0, 0.707).
  EXPECT_NEAR(dir[0], -std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(dir[2], std::sqrt(0.5f), 1e-5f);
  // The same face is now bound for both types, so the result tells which list was searched first.
  ASSERT_TRUE(wall_data_bind(1, w.span()));
  EXPECT_EQ(wall_hit(hit, dir, start, move), 1) << "type 1 lists are tested first";
  float x, z;
  EXPECT_EQ(wall_bounds_point(&x, &z), 1);
  EXPECT_FLOAT_EQ(z, -456.0f);
  const float outside[3] = {3500.0f, 0.0f, 0.0f}, inside[3] = {0.0f, 0.0f, 0.0f};
  EXPECT_EQ(outside_wall_bounds(outside), 1);
  EXPECT_EQ(outside_wall_bounds(inside), 0);
  // Clears both types, so that the bounds bound above cannot answer for the block with its bounds
  // switched off.
  wall_data_unbind_all();
  const Bytes off = wall_block(false);
  ASSERT_TRUE(wall_data_bind(0, off.span()));
  EXPECT_EQ(outside_wall_bounds(outside), 0) << "bounds switched off";
  wall_data_unbind_all();
}

TEST(StadiumWalls, BrokenWallBlocksAreRefused) {
  Bytes count = wall_block(true);
  // Counted from the end: 18 bytes of bounds, 2 of padding, 30 of corners and normal, and the 2 of
  // the count. A count of 127 faces at 32 bytes each runs far past the 100-byte block.
  count.b[count.b.size() - 18 - 2 - 30 - 2] = 0x7f;  // the x >= 0 list's count
  Bytes slot = wall_block(true);
  slot.set32(4, 5000);
  Bytes bounds = wall_block(true);
  // Puts the bounds 4 bytes before the end, where 18 are needed.
  bounds.set32(16, bounds.at() - 4);
  for (const Bytes* w : {&count, &slot, &bounds}) {
    const char* error = nullptr;
    EXPECT_FALSE(wall_data_bind(0, w->span(), &error));
    EXPECT_NE(error, nullptr);
  }
  wall_data_unbind_all();
}

// ---------------------------------------------------------------------------
// Stand areas

// Row 2 (word 2) holds three areas of kind 0x2 and one of kind 0x1; the
// other lists are empty (offset 0).
Bytes stand_areas() {
  Bytes a;
  // Thirteen offsets, zero meaning an empty list. The list itself follows them and its offset goes
  // into word 2.
  a.b.resize(13 * 4, 0);
  a.set32(8, a.at());
  a.u32(4);
  for (int i = 0; i < 4; ++i) {
    // The corners form a 10 by 10 square in x and z: bit 0 of c steps x and bit 1 steps z. Areas
    // start 100 apart, so a point's x tells which area it came from.
    for (int c = 0; c < 4; ++c) a.f32(100.0f * i + (c & 1) * 10.0f), a.f32(-50.0f), a.f32((c >> 1) * 10.0f);
    // The last float is the size. It differs per area (7, 8, 9, 10), which lets a test recover the
    // area's number from a pick.
    a.f32(0.0f), a.f32(1.0f), a.f32(7.0f + i);
    a.u16(i < 3 ? 0x2 : 0x1);
    a.u16(0xffff);  // cleared at binding
  }
  return a;
}

TEST(StandAreas, PicksOfAKindUseEveryAreaOnceBeforeAnyRepeats) {
  // Picks draw from the random streams, so resetting them makes the sequence the same on each run.
  reset_random_streams();
  const Bytes a = stand_areas();
  ASSERT_TRUE(stand_areas_bind(a.span()));
  // Three picks must give areas 0, 1 and 2 in some order, and this must hold again in later
  // rounds, after the areas have all been used. Area 3 has another kind and must not appear.
  for (int round = 0; round < 3; ++round) {
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
      float p[3], size;
      ASSERT_EQ(sized_area_point(0, 2, p, &size), 1);
      seen.push_back(static_cast<int>(size) - 7);
      EXPECT_GE(p[0], 100.0f * seen.back());
      EXPECT_LE(p[0], 100.0f * seen.back() + 10.0f);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2})) << "round " << round;
  }
  EXPECT_EQ(pick_area(2, 0x4), nullptr) << "no area of that kind";
  EXPECT_EQ(pick_area(0, 0x2), nullptr) << "an empty row";
  // Ten picks from four areas show that a pick does not run dry when the areas are used up. Kind 0
  // finds an area although none is marked with 0.
  for (int i = 0; i < 10; ++i) ASSERT_NE(pick_area(2, 0), nullptr);
  for (int i = 0; i < 3; ++i) ASSERT_NE(pick_area(2, 0x2), nullptr);
  stand_areas_bind({});
}

TEST(StandAreas, AnEndWithoutADisplayGivesNothing) {
  Bytes a = stand_areas();
  a.set32(0, 13 * 4);  // row 1 reads the same list as row 2
  ASSERT_TRUE(stand_areas_bind(a.span()));
  float p[3], d[3];
  // The areas are bound and in place, so the zeros below come from the missing display. Setting it
  // to 3 is enough to make the same calls succeed.
  g_stadium_select.home_display = 0;
  EXPECT_EQ(display_shown(1), 0);
  EXPECT_EQ(flag_area_point(p, 1), 0);
  EXPECT_EQ(area_edge_point(p, d, 1, 0x2), 0);
  EXPECT_EQ(kind24_count(0, 1), 0);
  g_stadium_select.home_display = 3;
  EXPECT_EQ(flag_area_point(p, 1), 1);
  EXPECT_EQ(kind24_count(0, 1), 12);
  EXPECT_EQ(kind24_count(1, 1), 0) << "no kind 0x4 in the row";
  reset_stadium_select();
  stand_areas_bind({});
}

// ---------------------------------------------------------------------------
// Crowd palettes and the sky palette

TEST(CrowdPalettes, PatternsFollowTheNeutralShareAndThePosition) {
  static Palette blocks, neutral, upper, target;
  // Each source palette writes to its own channel: blocks to 0, neutral to 1 and 3, upper to 2. An
  // entry of the result therefore shows both where it was copied from and which block it was.
  for (int i = 0; i < 256; ++i) {
    blocks[i][0] = static_cast<std::uint8_t>(i / 16);  // block number
    neutral[i][1] = static_cast<std::uint8_t>(i / 16);
    neutral[i][3] = static_cast<std::uint8_t>(i);
    upper[i][2] = static_cast<std::uint8_t>(i);
  }
  crowd_palette_build_into(target, blocks, neutral, upper, 0, 0, 3, 5);
  // A row is 32 entries, two blocks of 16, and the five rows fill 0..159. With share 0 no row is
  // neutral.
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(target[32 * r][0], 3) << "row " << r << ": the first colour";
    EXPECT_EQ(target[32 * r + 16][0], 5) << "row " << r << ": the second colour";
  }
  // Entries 192..255 take the first 64 of the upper palette, while 170 lies in the part copied
  // straight from the neutral one.
  EXPECT_EQ(target[192][2], 0);
  EXPECT_EQ(target[255][2], 63);
  EXPECT_EQ(target[170][3], 170);
  // Share 6 at position 5 (offset +2): pattern 6, all neutral, blocks
  // (3 + 5 + 6) mod 10 = 4, 5, 6, 7, 8.
  crowd_palette_build_into(target, blocks, neutral, upper, 6, 5, 3, 5);
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(target[32 * r][1], 4 + r);
    EXPECT_EQ(target[32 * r + 16][1], 4 + r);
  }
  // Share 3 at position 2 (offset -3): pattern 0 again; at position 4
  // (offset +1): pattern 4: rows 0..2 neutral, row 3 second, row 4 first.
  crowd_palette_build_into(target, blocks, neutral, upper, 3, 4, 3, 5);
  // Entry 96 starts row 3 and entry 128 row 4. In this pattern both halves of a row have the same
  // colour, so 128 and 144 agree.
  EXPECT_EQ(target[96][0], 5);
  EXPECT_EQ(target[128][0], 3);
  EXPECT_EQ(target[128 + 16][0], 3);
}

TEST(SkyPalette, AlphasFollowTheViewComponents) {
  SkyPalette& s = g_sky_palette;
  s = SkyPalette{};
  // All copied alphas are 128, half of 256, so a result is half the strength worked out from the
  // view.
  for (auto& e : s.copy) e[3] = 128;
  // A component of 0.5 gives 100 + 56 / 2 = 128. The two together make 256, which has to be held
  // at 255 to fit a byte.
  s.base = 100, s.range = 56;
  std::uint8_t a[16];
  sky_palette_alphas(0.5f, 0.5f, a);
  EXPECT_EQ(a[0], 128 * 128 / 256);
  EXPECT_EQ(a[10], 255 * 128 / 256) << "f + g = 256 gives 255";
  sky_palette_alphas(0.0f, 0.0f, a);
  EXPECT_EQ(a[10], static_cast<std::uint8_t>(128 * static_cast<int>(200 * 0.9f) / 256));
  EXPECT_EQ(a[15], 128) << "entry 15 keeps its alpha";
  // The palette is global, so it is left cleared for other tests.
  s = SkyPalette{};
}

// ---------------------------------------------------------------------------
// Goal nets

TEST(GoalNets, ListedQuadsAndVertices) {
  const struct {
    int quad;
    int corners[4];
  } cases[] = {{0, {7, 8, 0, 1}}, {99, {126, 7, 122, 0}}, {160, {120, 208, 119, 207}}, {184, {186, 234, 112, 113}}};
  // The samples are spread over the quad numbers, so that a slip in one stretch of the numbering
  // shows up with its quad.
  for (const auto& c : cases) {
    int q[4];
    ASSERT_TRUE(net_quad_corners(c.quad, q));
    EXPECT_EQ(std::vector<int>(q, q + 4), std::vector<int>(c.corners, c.corners + 4)) << "quad " << c.quad;
  }
  int q[4];
  // Quad numbers outside the net, below 0 or from 208 on, are refused.
  EXPECT_FALSE(net_quad_corners(208, q));
  EXPECT_FALSE(net_quad_corners(-1, q));
  // Corners are used as indices into the vertices, so each listed quad is checked against the
  // vertex count.
  for (int c = 0; c < kGoalNetQuads; ++c) {
    ASSERT_TRUE(net_quad_corners(c, q));
    for (int k : q) ASSERT_TRUE(k >= 0 && k < kGoalNetVertices) << "quad " << c;
  }
  float v[3];
  net_vertex_position(0, v);
  EXPECT_FLOAT_EQ(v[0], 13906.0f);
  EXPECT_FLOAT_EQ(v[1], -640.0f);
  EXPECT_FLOAT_EQ(v[2], -951.0f);
  net_vertex_position(118, v);
  EXPECT_FLOAT_EQ(v[0], 13935.0f);
  EXPECT_FLOAT_EQ(v[1], 0.0f);
  EXPECT_FLOAT_EQ(v[2], 951.0f);
  // Between two supports the sag is 8 times the distances to both. Column 2 is 2 from support 0
  // and 3 from support 5, which gives 8 x 2 x 3 = 48.
  for (int k : {0, 5, 11, 16}) EXPECT_EQ(net_sag(k), 0.0f) << "the support columns";
  for (int k : {2, 3, 13, 14}) EXPECT_EQ(net_sag(k), 48.0f);
  // The wider middle span (columns 5..11) hangs lower: 8 x 3 x 3 at column 8.
  EXPECT_EQ(net_sag(8), 72.0f);
}

// ---------------------------------------------------------------------------
// Ad boards

TEST(AdBoards, TurnAQuarterPanelEvery1080Frames) {
  fx_reset();
  ad_boards_setup({});
  // Frozen ticks must not advance the counter, or the count of 1079 below would no longer stop
  // just short of the turn.
  fx_set_param1(0);
  for (int i = 0; i < 2000; ++i) ad_boards_tick();
  EXPECT_EQ(g_ad_boards.frames, 0) << "frozen";
  EXPECT_FLOAT_EQ(g_ad_boards.scroll, 0.0f);
  fx_set_param1(1);
  for (int i = 0; i < 1079; ++i) ad_boards_tick();
  EXPECT_FLOAT_EQ(g_ad_boards.scroll, 0.0f);
  ad_boards_tick();  // the counter wraps to 0: the turn starts
  // With the tick that wraps, the turn is complete within 50 ticks and has moved the panel by a
  // quarter.
  for (int i = 0; i < 49; ++i) ad_boards_tick();
  EXPECT_NEAR(g_ad_boards.scroll, 0.25f, 1e-5f);
  EXPECT_EQ(g_ad_boards.steps, 0);
  // The counter stands at 49 and reaches 1049, so the next wrap is not met yet.
  for (int i = 0; i < 1000; ++i) ad_boards_tick();
  EXPECT_NEAR(g_ad_boards.scroll, 0.25f, 1e-5f) << "still until the next turn";
  // Three full periods bring three more turns, 0.25 + 3 x 0.25 = 1, and leave the counter at 1049
  // again. The period after that takes the fifth turn.
  for (int i = 0; i < 3 * 1080; ++i) ad_boards_tick();
  EXPECT_NEAR(g_ad_boards.scroll, 1.0f, 1e-4f);
  for (int i = 0; i < 1080; ++i) ad_boards_tick();
  EXPECT_NEAR(g_ad_boards.scroll, 0.25f, 1e-3f) << "past 1 the scroll starts again";
  fx_reset();
}

// ---------------------------------------------------------------------------
// Shared routines

TEST(EffectRoutines, ParticlesBounceAndComeToRest) {
  // The result tells the phase: -1 for a bounce, 1 for a particle at rest, 0 for free flight. Y
  // points up here, so a negative speed falls toward the floor at 0.
  float p[3] = {0.0f, 0.01f, 0.0f}, v[3] = {1.0f, -0.5f, 1.0f};
  EXPECT_EQ(particle_bounce_step(p, v, 0.9f, 0.0f), -1);
  EXPECT_FLOAT_EQ(p[1], 0.0f);
  EXPECT_FLOAT_EQ(v[1], 0.08f);
  EXPECT_FLOAT_EQ(v[0], 0.25f);
  // The fall is slow enough to end the motion: the upward speed becomes 0 instead of a small
  // bounce.
  float q[3] = {0.0f, 0.005f, 0.0f}, w[3] = {0.0f, -0.01f, 0.0f};
  EXPECT_EQ(particle_bounce_step(q, w, 0.9f, 0.0f), 1);
  EXPECT_FLOAT_EQ(w[1], 0.0f);
  float r[3] = {0.0f, 5.0f, 0.0f}, u[3] = {0.0f, -3.0f, 0.0f};
  // Already falling faster than 2.4, the particle gets no further pull, so just the drag of 0.5
  // acts: -3 becomes -1.5.
  EXPECT_EQ(particle_bounce_step(r, u, 0.5f, 0.0f), 0);
  EXPECT_FLOAT_EQ(u[1], -1.5f) << "no more pull below -2.4, then the drag";
}

TEST(EffectRoutines, SortedInsertKeepsDescendingOrder) {
  int count = 0;
  float values[5];
  int items[5];
  // Values 3, 9, 3, 1, 5 are inserted with their positions as items. Sorted they read 9, 5, 3, 3,
  // 1, so the items are 1, 4, 0, 2, 3, with the first 3 ahead of the second.
  for (int i = 0; i < 5; ++i) insert_sorted_desc(&count, values, items, std::vector<float>{3, 9, 3, 1, 5}[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(std::vector<int>(items, items + 5), (std::vector<int>{1, 4, 0, 2, 3})) << "ties after the earlier";
}

// ---------------------------------------------------------------------------
// The stadium file

TEST(StadiumFile, TheGeneratedStadiumReadsAndBrokenPartsAreRefused) {
  kvtest::StadiumParts s;
  s.load(false);
  StadiumFile file;
  // A null result means success; otherwise the reader returns the reason.
  ASSERT_EQ(read_stadium_file(s.parts, &file), nullptr);
  EXPECT_EQ(file.models.size(), 27u);
  EXPECT_EQ(file.boards.size(), 8u);
  EXPECT_FALSE(file.data[kShadowGridBlock].empty());
  EXPECT_TRUE(file.data[kWallsType2Block].empty());
  // The stands' and the crowd's own lists.
  EXPECT_EQ(file.stand_models.size(), 3u);
  EXPECT_FALSE(file.walls_type1.empty());
  EXPECT_EQ(file.crowd_models.size(), 3u);
  EXPECT_EQ(file.end_crowd_models.size(), 1u);
  EXPECT_EQ(file.crowd_textures.size(), 12u);
  EXPECT_FALSE(file.screen_models.empty());
  ASSERT_EQ(file.screen_pictures.size(), 5u);
  EXPECT_TRUE(file.screen_pictures[3].empty());
  // A stadium without them reads, with no such lists.
  {
    kvtest::StadiumParts bare;
    bare.load(false);
    // Parts 5 and 6 hold the stands' and the crowd's lists. They may be empty, unlike a part that
    // is present but broken.
    bare.parts[5] = bare.parts[6] = {};
    StadiumFile without;
    ASSERT_EQ(read_stadium_file(bare.parts, &without), nullptr);
    EXPECT_TRUE(without.stand_models.empty());
    EXPECT_TRUE(without.screen_pictures.empty());
  }
  // The stadium is unpacked into the environment's memory area beside the
  // crowd and sound files: it keeps well under a third of it.
  std::size_t total = 0;
  // Adds up the raw bytes of all the parts, the optional ones included.
  for (const auto& p : s.bytes) total += p.size();
  EXPECT_LT(total, 900u * 1024u);

  struct Case {
    const char* what;
    int part;
    // A plain function pointer is enough because the lambdas below capture nothing. Each one
    // damages the bytes of a single part in place.
    void (*spoil)(std::vector<std::uint8_t>&);
  };
  // A part starts with a 4-byte count, then 8-byte entries of offset and size. So 4 + 8 * 2 + 4 is
  // the size of entry 2, and b[8] to b[10] are the low bytes of entry 0's size. Where just the
  // first byte of a count is changed, the upper ones stay 0.
  const Case cases[] = {
      {"no count", 0, [](std::vector<std::uint8_t>& b) { b.resize(2); }},
      {"too many models", 1, [](std::vector<std::uint8_t>& b) { b[0] = 28; }},
      {"table past the end", 0, [](std::vector<std::uint8_t>& b) { b[2] = 0x10; }},
      {"entry past the end", 1, [](std::vector<std::uint8_t>& b) { b[8] = 0xff, b[9] = 0xff, b[10] = 0xff; }},
      {"four data blocks", 2, [](std::vector<std::uint8_t>& b) { b[0] = 4; }},
      {"shadow grid cut", 2, [](std::vector<std::uint8_t>& b) { b[4 + 8 * 2 + 4] = 40, b[4 + 8 * 2 + 5] = 0; }},
      {"environment cut", 2, [](std::vector<std::uint8_t>& b) { b[4 + 8 * 4 + 4] = 20, b[4 + 8 * 4 + 5] = 0; }},
      {"three stand lists", 5, [](std::vector<std::uint8_t>& b) { b[0] = 3; }},
      {"stand model list past the end", 5, [](std::vector<std::uint8_t>& b) { b[8] = 0xff, b[9] = 0xff, b[10] = 0xff; }},
      {"walls of type 1 cut", 5, [](std::vector<std::uint8_t>& b) { b[4 + 8 + 4] = 12, b[4 + 8 + 5] = 0; }},
      {"six crowd lists", 6, [](std::vector<std::uint8_t>& b) { b[0] = 6; }},
      {"four crowd models", 6, [](std::vector<std::uint8_t>& b) {
         // Reads the offset of the first entry, low byte first, to reach the model count stored
         // there. The top byte is made unsigned before the shift, since 24 places could overflow a
         // signed int.
         const std::uint32_t at = b[4] | b[5] << 8 | b[6] << 16 | static_cast<std::uint32_t>(b[7]) << 24;
         b[at] = 4;
       }},
  };
  for (const Case& c : cases) {
    // Spoiling works in place, so each case loads a new stadium and has one fault alone.
    kvtest::StadiumParts broken;
    broken.load(false);
    c.spoil(broken.bytes[static_cast<std::size_t>(c.part)]);
    // The view has to be taken again after spoiling: a resize changes the length, and the old view
    // would still claim the full part.
    broken.parts[c.part] = {broken.bytes[static_cast<std::size_t>(c.part)].data(),
                            static_cast<std::uint32_t>(broken.bytes[static_cast<std::size_t>(c.part)].size())};
    EXPECT_NE(fx_set_resources(broken.parts), nullptr) << c.what;
    // The refusal has to leave the shared resources empty, so that no effect works with half a
    // stadium.
    EXPECT_TRUE(fx_resources().models.empty()) << c.what << ": nothing of it is kept";
  }
}

}  // namespace

namespace {

TEST(CornerFlag, WindLevelsTransitionsAndPeriods) {
  EXPECT_EQ(gusty_level(0), 10);
  EXPECT_EQ(gusty_level(7), 7);
  EXPECT_EQ(gusty_level(11), 1);
  EXPECT_EQ(gusty_level(18), 9);
  // Both changes span nine levels, yet the fall takes about four times as long as the rise.
  EXPECT_EQ(flag_transition_length(1, 10), 46) << "a rise";
  EXPECT_EQ(flag_transition_length(10, 1), 190) << "a fall";
  EXPECT_EQ(corner_flap_period(0.1f), 93);
  float bend[kFlagBends];
  corner_bend_table(0.1f, bend);
  EXPECT_FLOAT_EQ(bend[0], 0.0698f) << "the wind-free bend";
  EXPECT_FLOAT_EQ(bend[1], 0.81f * 1.39626f);
  // From the second bend on, each is 0.6 of the one before, so bend 10 is nine steps down from
  // bend 1. Bend 0 does not belong to this series.
  EXPECT_NEAR(bend[10], std::pow(0.6f, 9.0f) * bend[1], 1e-6f);
}

TEST(CornerFlag, TheClothHangsFromThePostAndTheModuleRunsThroughTheFramework) {
  fx_reset();
  // Starting creates the flag's state and already runs one update, without the module being
  // enabled. The period of 93 matches the one for 0.1 in the test above.
  fx_start(kFxCornerFlag);
  ASSERT_NE(g_corner_flag, nullptr);
  EXPECT_EQ(g_corner_flag->period, 93);
  EXPECT_EQ(g_corner_flag->phase, 1) << "the start ran one update";
  // The free corner of the cloth hangs below and away from the post top.
  EXPECT_GT(g_corner_flag->cloth[7][1], 0.0f);
  // The distance from the post is measured in x and z alone. It must not pass 20, with a little
  // room for rounding, or the cloth would have stretched.
  const float reach = std::hypot(g_corner_flag->cloth[13][0], g_corner_flag->cloth[13][2]);
  EXPECT_GT(reach, 5.0f);
  EXPECT_LE(reach, 20.0f + 1e-3f);
  // Stopping also drops the flag's state, so the pointer must not be used after it.
  fx_stop(kFxCornerFlag);
  EXPECT_EQ(g_corner_flag, nullptr);
  fx_reset();
}

}  // namespace

/*
 * Changes stadium textures at run time, mostly by editing palettes in place and marking them dirty
 * in the texture registry, where images are found by number. Set-up functions prepare the state,
 * and step functions then advance the picture cycle, the screen sequence and the crowd frames. The
 * screen sequencer only computes a texture transform; a separate call writes it to the two screen
 * slots. Palettes of screen pictures are saved when bound and written back when they leave.
 * Missing images generally make a function skip its work, so the set-up calls belong after the
 * images are registered.
 */
#include "presentation/stadium_textures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/memory_area.h"
#include "core/random.h"
#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "graphics/data/view_params.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "presentation/stadium_slots.h"

ScreenSequencer g_screen_sequencer;
SkyPalette g_sky_palette;

namespace {

constexpr int kScreenSlot = 12, kSecondScreenSlot = 2;
// Each picture stays for 10 steps, so the whole cycle takes 40.
constexpr int kCycleFrames = 10, kCyclePictures = 4;

// Lifetime: from the stadium set-up to its tear-down.
struct TextureState {
  bool cycle_on = false;
  std::uint8_t picture = 0;
  std::uint16_t counter = 0;
  // Positions 0 and 1 drive slots 15, 16 and 17; positions 2 and 3 drive slot 14. The step
  // compares wanted with shown and rebinds only what differs.
  std::uint8_t wanted[4] = {};
  std::uint8_t shown[4] = {255, 255, 255, 255};
  // Owned here: tint_images_free releases and frees these copies.
  std::vector<ImageBuffer*> tinted;
};
TextureState g_tex;

// The screen pictures: the picture bound to 10065 at set-up, the one bound
// now with a copy of its palette as it was when bound (written back when it
// leaves), and the same copy for 10066. Lifetime: from the stadium set-up
// to its tear-down.
struct ScreenPictures {
  ImageBuffer* setup_image = nullptr;
  ImageBuffer* shown = nullptr;
  std::vector<std::uint8_t> saved;
  ImageBuffer* second = nullptr;
  std::vector<std::uint8_t> second_saved;
};
ScreenPictures g_screen_pictures;

void save_palette_of(ImageBuffer* image, ImageBuffer** holder, std::vector<std::uint8_t>* copy) {
  *holder = image;
  // Cleared first, so an image without a palette leaves an empty copy, which the write-back takes
  // as nothing to restore.
  copy->clear();
  if (const std::uint8_t* palette = image ? image_palette(image) : nullptr) copy->assign(palette, palette + palette_bytes(image));
}

// Writes as many bytes as the copy holds, so the image must be the one the copy was taken from.
// Clearing the copy makes a repeated call write nothing.
void write_palette_back(ImageBuffer* image, std::vector<std::uint8_t>* copy) {
  if (std::uint8_t* palette = image ? image_palette(image) : nullptr; palette && !copy->empty())
    std::memcpy(palette, copy->data(), copy->size());
  copy->clear();
}

std::uint8_t* entry(std::uint32_t number, int n) { return palette_entry(TexGet(number), n); }

// Copies four-byte entries one by one and skips any index that has no entry on either side.
void copy_entries(std::uint32_t to, int to_first, std::uint32_t from, int from_first, int count) {
  for (int i = 0; i < count; ++i) {
    std::uint8_t* d = entry(to, to_first + i);
    const std::uint8_t* s = entry(from, from_first + i);
    if (d && s) std::memcpy(d, s, 4);
  }
}

// Pattern table: for pattern p and row r the (first half, second half)
// choice: 0 first colour, 1 second colour, 2 neutral.
constexpr std::uint8_t kPattern[7][5][2] = {
    {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}, {{1, 1}, {0, 0}, {0, 1}, {0, 1}, {0, 1}},
    {{2, 2}, {1, 1}, {0, 0}, {0, 1}, {0, 1}}, {{2, 2}, {2, 2}, {1, 1}, {0, 0}, {0, 1}},
    {{2, 2}, {2, 2}, {2, 2}, {1, 1}, {0, 0}}, {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {0, 1}},
    {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}};
// Added to the neutral share according to crowd position, so neighbouring palettes get different
// patterns from the same share.
constexpr int kPatternOffset[8] = {-3, -2, -3, -2, 1, 2, 0, 1};
// Ten blocks of 16 entries fill 0 to 159 of the neutral palette; entries from 160 on are copied
// separately.
constexpr int kNeutralBlocks = 10;

}  // namespace

// ---------------------------------------------------------------------------
// Texture cycle

void tex_cycle_setup() {
  g_tex.cycle_on = false;
  g_tex.picture = 0;
  g_tex.counter = 0;
}

// Starts again at picture 0, even when the cycle was already on.
void fx_set_texture_cycle(int on) {
  g_tex.cycle_on = on != 0;
  g_tex.picture = 0;
  g_tex.counter = 0;
}

// After a restart, steps 1 to 9 show picture 0, step 10 switches to picture 1, and step 40 returns
// to 0.
void tex_cycle_step() {
  if (!g_tex.cycle_on) return;
  if (++g_tex.counter >= kCycleFrames) {
    g_tex.counter = 0;
    g_tex.picture = static_cast<std::uint8_t>((g_tex.picture + 1) % kCyclePictures);
  }
  if (ImageBuffer* source = TexGet(kTexCycleFirst + g_tex.picture)) {
    if (ImageBuffer* shown = TexGet(kTexCycle)) {
      // The source is copied into the image already registered as kTexCycle, so models keep their
      // texture number. This happens on each step, also when the picture has not changed.
      image_copy_pixels_palette(shown, source);
      TexDirtyPixels(kTexCycle);
      TexDirtyPalette(kTexCycle);
    }
  }
}

int tex_cycle_picture() { return g_tex.picture; }

// ---------------------------------------------------------------------------
// Screen sequencer

const std::vector<ScreenEntry>& screen_sequence(int mode) {
  // Each entry is a duration in steps and a cell byte. The low four bits choose the part of the
  // picture, the high four the movement: 0x11 is cell 1 with movement 1.
  static const std::vector<ScreenEntry> kMode0 = {{200, 0x30}, {200, 0x02}, {200, 0x11}, {368, 0x01}, {32, 0x01},
                                                  {32, 0x02},  {334, 0x02}, {32, 0x02},  {32, 0x00},  {368, 0x00},
                                                  {200, 0x12}, {368, 0x02}, {32, 0x02},  {32, 0x00},  {368, 0x00}};
  static const std::vector<ScreenEntry> kMode1 = {{600, 0x03}};
  static const std::vector<ScreenEntry> kMode3 = {{60, 0x02},  {120, 0x02}, {120, 0x02}, {120, 0x02}, {60, 0x22},
                                                  {120, 0x02}, {120, 0x02}, {120, 0x02}, {60, 0x02},  {240, 0x02},
                                                  {120, 0x02}, {60, 0x12},  {240, 0x02}, {120, 0x02}};
  // Two runs of 16 entries, one for cell 0 and one for cell 1, followed by the 14 entries of mode
  // 3. Index 16 therefore starts the cell 1 run, which screen_step relies on. kMode3 has to be
  // initialised before this.
  static const std::vector<ScreenEntry> kMode2 = [] {
    std::vector<ScreenEntry> v;
    for (int cell = 0; cell < 2; ++cell)
      for (int i = 0; i < 16; ++i) {
        const std::uint16_t d = i % 4 == 0 ? 60 : 120;
        // Entry 4 of each run uses movement 1 and entry 12 movement 2; both fall on a 60-step
        // entry because their index divides by 4.
        const std::uint8_t kind = i == 4 ? 0x10 : i == 12 ? 0x20 : 0x00;
        v.push_back({d, static_cast<std::uint8_t>(kind | cell)});
      }
    v.insert(v.end(), kMode3.begin(), kMode3.end());
    return v;
  }();
  static const std::vector<ScreenEntry> kNone;
  switch (mode) {
    case 0: return kMode0;
    case 1:
    case 4: return kMode1;
    case 2: return kMode2;
    case 3: return kMode3;
    default: return kNone;
  }
}

// Mode 2 is a request that depends on the stadium: with screen kind 2 or 4 it stays 2 if a screen
// texture is selected and becomes 3 if not; with other kinds it becomes 0. Only the request is
// stored, and screen_step takes it over.
void set_env_mode(int m) {
  if (m == 2) {
    const int kind = stadium_env_screen_kind();
    if (kind == 2 || kind == 4) m = g_stadium_select.screen_texture ? 2 : 3;
    else m = 0;
  }
  g_screen_sequencer.requested = static_cast<std::uint8_t>(m);
}

// ---------------------------------------------------------------------------
// Screen pictures

void screen_save_palette(ImageBuffer* image) {
  save_palette_of(image, &g_screen_pictures.shown, &g_screen_pictures.saved);
}

// Must run while the original picture is still bound, since screen_restore_picture goes back to
// the one found here.
void screen_picture_setup() {
  g_screen_pictures = ScreenPictures{};
  if (ImageBuffer* image = TexGet(kTexScreen)) {
    g_screen_pictures.setup_image = image;
    screen_save_palette(image);
  }
}

// The order matters. The outgoing picture gets its palette back before the new one is saved,
// because saving replaces both the holder and the copy. Binding the same picture again thus saves
// its restored palette, not an altered one. The number is written before TexAdd so that the image
// is registered under the screen's number.
void screen_set_picture(ImageBuffer* image) {
  if (!image) return;
  if (ImageBuffer* bound = TexGet(kTexScreen)) TexRelease(bound);
  write_palette_back(g_screen_pictures.shown, &g_screen_pictures.saved);
  image_put_u32(image, image_field::kNumber, kTexScreen);
  TexAdd(image);
  screen_save_palette(image);
  TexDirtyPixels(kTexScreen);
  TexDirtyPalette(kTexScreen);
}

void screen_restore_picture() {
  if (g_screen_pictures.setup_image) screen_set_picture(g_screen_pictures.setup_image);
}

// Restores the palette of the picture shown last, then forgets all pointers; the setup picture is
// not bound again.
void screen_picture_teardown() {
  write_palette_back(g_screen_pictures.shown, &g_screen_pictures.saved);
  g_screen_pictures = ScreenPictures{};
}

// Call before the second screen's palette is changed; screen2_restore writes this copy back once.
void screen2_save() {
  if (ImageBuffer* image = TexGet(kTexScreen2))
    save_palette_of(image, &g_screen_pictures.second, &g_screen_pictures.second_saved);
}

void screen2_restore() {
  write_palette_back(g_screen_pictures.second, &g_screen_pictures.second_saved);
  g_screen_pictures.second = nullptr;
}

// ---------------------------------------------------------------------------

void screen_set_hold(int v) { g_screen_sequencer.hold = static_cast<std::uint16_t>(v); }

// Step 0 makes the next screen_step choose a starting entry again, and hold 0 lets the transform
// through.
void screen_reset() {
  g_screen_sequencer.step = 0;
  g_screen_sequencer.hold = 0;
  if (stadium_slot_loaded(kScreenSlot)) {
    stadium_slot_texture_matrix_on(kScreenSlot, kTexScreen);
    stadium_slot_texture_matrix_on(kSecondScreenSlot, kTexScreen);
  }
}

// Runs a small state machine: step 0 picks the first entry, step 1 loads an entry, step 2 lets its
// timer run. The stages fall through, so a mode change picks, loads and counts its first step in
// one call.
void screen_step() {
  if (!stadium_slot_loaded(kScreenSlot)) return;
  ScreenSequencer& s = g_screen_sequencer;
  if (s.requested != s.current) {
    s.current = s.requested;
    s.step = 0;
  }
  // Part 1 of the screen model is shown in mode 2 only.
  stadium_slot_node_show(kScreenSlot, 1, s.current == 2 ? 1 : 0);
  const std::vector<ScreenEntry>& list = screen_sequence(s.current);
  if (s.step == 0) {
    // Mode 2 starts at index 0 or 16, so at either cell's run; other modes start at 0 without
    // drawing a random number.
    s.index = s.current == 2 && random_below(2) ? 16 : 0;
    s.step = 1;
  }
  if (s.step == 1) {
    // Running past the end, or meeting an entry of zero duration, loops back to the first.
    if (s.index >= list.size() || list[s.index].duration == 0) s.index = 0;
    // An unknown mode has an empty list; the zero entry avoids reading from it.
    const ScreenEntry e = list.empty() ? ScreenEntry{0, 0} : list[s.index];
    s.timer = 0;
    s.duration = e.duration;
    s.cell = e.cell;
    // Bit 0 picks the left or right half and the remaining low bits the row, each half a texture
    // wide: cell 3 gives u 0.5 and v 0.5, cell 2 gives u 0 and v 0.5.
    s.u = (e.cell & 1) ? 0.5f : 0.0f;
    s.v = static_cast<float>((e.cell & 15) >> 1) * 0.5f;
    s.step = 2;
  }
  // The timer stands still while animation is off. An entry of 200 reaches 200 on its 200th
  // animated step; the index moves on then, but the next entry is loaded only by the following
  // call, so the finished position is still available for drawing.
  if (g_fx_params.animate) {
    if (s.timer < s.duration) ++s.timer;
    if (s.timer >= s.duration) {
      ++s.index;
      s.step = 1;
    }
  }
}

// Returns false without writing the outputs when the screen is not loaded or is held, so the
// caller then leaves the matrices as they were.
bool screen_transform(float* u_offset, float* v_offset, float* u_scale, float* v_scale) {
  if (!stadium_slot_loaded(kScreenSlot) || g_screen_sequencer.hold == 1) return false;
  const ScreenSequencer& s = g_screen_sequencer;
  // Progress through the entry, from 0 to 1; a zero duration gives 0 instead of a division by
  // zero.
  const float f = s.duration ? static_cast<float>(s.timer) / static_cast<float>(s.duration) : 0.0f;
  float us = 1.0f, vs = 1.0f, du = 0.0f, dv = 0.0f;
  switch (s.cell >> 4) {
    // Movements 1 and 2 scale about 0.25, the middle of a half-texture cell: at f = 0.5 the scale
    // is 0.5 and the offset 0.125, and 0.25 maps to itself. At f = 1 both give the plain cell.
    case 1: vs = f, dv = 0.25f - 0.25f * f; break;
    case 2: us = vs = f, du = dv = 0.25f - 0.25f * f; break;
    // Slides V by half a texture in all, so cell 0 ends where cell 2 begins; in mode 0 entry 0x30
    // leads into 0x02 this way without a jump.
    case 3: dv = 0.5f * f; break;
    default: break;
  }
  *u_offset = s.u + du;
  *v_offset = s.v + dv;
  *u_scale = us;
  *v_scale = vs;
  return true;
}

void screen_draw_offsets() {
  float u, v, us, vs;
  if (!screen_transform(&u, &v, &us, &vs)) return;
  stadium_slot_texture_transform(kScreenSlot, kTexScreen, 1, u, v, us, vs);
  stadium_slot_texture_transform(kSecondScreenSlot, kTexScreen, 1, u, v, us, vs);
}

// ---------------------------------------------------------------------------
// Crowd sections

void crowd_sections_setup() {
  // 255 as the shown value makes the next crowd_sections_step bind the frames for ordinary small
  // values, even for 0.
  for (int i = 0; i < 4; ++i) g_tex.wanted[i] = 0, g_tex.shown[i] = 255;
  for (int i = 0; i < 2; ++i) {
    const auto t = static_cast<std::uint16_t>(kTexCrowdSection + i);
    // The slots share the same crowd pixels but take different palettes: slot 15 uses 0 and 1,
    // slot 14 uses 2 and 3, slot 17 uses 4 and 5, slot 16 uses 6 and 7. Slot 14 has its sections
    // at texture numbers two higher.
    stadium_slot_set_textures(15, t, kTexCrowdFrame + 1, kTexCrowdPalette + i);
    stadium_slot_set_textures(17, t, kTexCrowdFrame + 1, kTexCrowdPalette + 4 + i);
    stadium_slot_set_textures(16, t, kTexCrowdFrame + 1, kTexCrowdPalette + 6 + i);
    stadium_slot_set_textures(14, static_cast<std::uint16_t>(t + 2), kTexCrowdFrame + 1, kTexCrowdPalette + 2 + i);
  }
  for (int slot = 14; slot <= 17; ++slot)
    stadium_slot_set_textures(slot, static_cast<std::uint16_t>(kTexCrowdSection + 4), kTexCrowdFrame, kTexCrowdFrame);
}

// Only records the value; crowd_sections_step applies it.
void crowd_section_value(int position, int v) {
  if (position >= 0 && position < 4) g_tex.wanted[position] = static_cast<std::uint8_t>(v);
}

void crowd_sections_step() {
  for (int i = 0; i < 2; ++i) {
    const auto t = static_cast<std::uint16_t>(kTexCrowdSection + i);
    if (g_tex.wanted[i] != g_tex.shown[i])
      for (int slot : {15, 17, 16}) stadium_slot_set_texture(slot, t, kTexCrowdFrame + 1 + g_tex.wanted[i]);
    if (g_tex.wanted[i + 2] != g_tex.shown[i + 2])
      stadium_slot_set_texture(14, static_cast<std::uint16_t>(t + 2), kTexCrowdFrame + 1 + g_tex.wanted[i + 2]);
  }
  std::memcpy(g_tex.shown, g_tex.wanted, sizeof g_tex.shown);
}

// ---------------------------------------------------------------------------
// Crowd palettes

void crowd_palette_build_into(Palette& target, const Palette& colour_blocks, const Palette& neutral_blocks,
                              const Palette& upper, int neutral_share, int position, int c1, int c2) {
  // The target is filled completely: five rows of 32 entries up to 159, 32 neutral entries up to
  // 191, and 64 entries from the upper palette at the end.
  std::memcpy(target[192], upper[0], 64 * 4);
  std::memcpy(target[160], neutral_blocks[160], 32 * 4);
  // With share 5, position 0 gives 5 - 3 = 2, one neutral row above the coloured ones; position 4
  // gives 6, all rows neutral. The clamp keeps the index inside the seven patterns.
  const int pattern = std::clamp(neutral_share + kPatternOffset[position & 7], 0, 6);
  // Neutral rows take successive blocks from a start that varies with the colours: colours 3 and 9
  // with pattern 4 give 16 % 10 = 6, so the three neutral rows use blocks 6, 7 and 8.
  int d = (c1 + c2 + pattern) % kNeutralBlocks;
  const int colours[2] = {c1 & 15, c2 & 15};
  for (int r = 0; r < 5; ++r) {
    const std::uint8_t* pair = kPattern[pattern][r];
    // A neutral choice always comes as a pair in the table. A mixed pair would reach the other
    // branch, where the mask turns 2 into the first colour.
    if (pair[0] == 2 && pair[1] == 2) {
      std::memcpy(target[32 * r], neutral_blocks[16 * d], 16 * 4);
      std::memcpy(target[32 * r + 16], neutral_blocks[16 * d], 16 * 4);
      d = (d + 1) % kNeutralBlocks;
    } else {
      std::memcpy(target[32 * r], colour_blocks[16 * colours[pair[0] & 1]], 16 * 4);
      std::memcpy(target[32 * r + 16], colour_blocks[16 * colours[pair[1] & 1]], 16 * 4);
    }
  }
}

namespace {
bool read_palette(std::uint32_t number, Palette& out) {
  ImageBuffer* image = TexGet(number);
  // Fewer than 256 entries counts as missing, because the loop reads all 256.
  if (!image || palette_entry_count(image) < 256) return false;
  for (int i = 0; i < 256; ++i) std::memcpy(out[i], palette_entry(image, i), 4);
  return true;
}
void write_palette(std::uint32_t number, const Palette& in) {
  ImageBuffer* image = TexGet(number);
  if (!image || palette_entry_count(image) < 256) return;
  for (int i = 0; i < 256; ++i) std::memcpy(palette_entry(image, i), in[i], 4);
  TexDirtyPalette(number);
}
}  // namespace

void crowd_palette_build(int neutral_share, int position, int c1, int c2) {
  // Static buffers are shared by all calls, so this must not run on two threads at once. The
  // target's old contents are overwritten entirely; reading it serves to check that it exists
  // before any work is done.
  static Palette blocks, neutral, upper, target;
  const std::uint32_t number = kTexCrowdPalette + static_cast<std::uint32_t>(position);
  if (!read_palette(kTexColourBlocks, blocks) || !read_palette(kTexNeutralBlocks, neutral) ||
      !read_palette(kTexCrowdUpper, upper) || !read_palette(number, target))
    return;
  crowd_palette_build_into(target, blocks, neutral, upper, neutral_share, position, c1, c2);
  write_palette(number, target);
}

void crowd_palettes_setup() {
  const StadiumSelect& s = g_stadium_select;
  for (int p = 0; p < 8; ++p) {
    // Positions 2 and 3 take the away side's colours and neutral share, the other six the home
    // side's. A colour byte of 0x52 means first colour 2 and second colour 5.
    const bool away = p == 2 || p == 3;
    const std::uint8_t colours = away ? s.away_colours : s.home_colours;
    crowd_palette_build(away ? s.away_neutral : s.home_neutral, p, colours & 15, colours >> 4);
  }
  flag_palette_build();
}

void flag_palette_build() {
  const StadiumSelect& s = g_stadium_select;
  // Three blocks per side in the order first, second, first colour, filling entries 0 to 95 of the
  // flag palette.
  const int blocks[6] = {s.home_colours & 15, s.home_colours >> 4, s.home_colours & 15,
                         s.away_colours & 15, s.away_colours >> 4, s.away_colours & 15};
  if (!TexGet(kTexFlagPalette) || !TexGet(kTexColourBlocks)) return;
  for (int i = 0; i < 6; ++i) copy_entries(kTexFlagPalette, 16 * i, kTexColourBlocks, 16 * blocks[i], 16);
  TexDirtyPalette(kTexFlagPalette);
}

// ---------------------------------------------------------------------------
// Environment-shaded textures

void shade_texture_10000() {
  ImageBuffer* image = TexGet(kTexShaded);
  if (!image) return;
  int add[3];
  stadium_env_shade(&add[0], &add[1], &add[2]);
  for (int i = 0; i < palette_entry_count(image); ++i) {
    std::uint8_t* e = palette_entry(image, i);
    // The sum is clamped before narrowing, so 240 + 30 becomes 255 instead of wrapping to 14. The
    // palette is changed in place, so another call adds the shade again; alpha is untouched.
    for (int k = 0; k < 3; ++k) e[k] = static_cast<std::uint8_t>(std::clamp(e[k] + add[k], 0, 255));
  }
  TexDirtyPalette(kTexShaded);
}

void scale_board_alpha() {
  int v;
  stadium_env_board_value(&v);
  for (std::uint32_t number : {kTexBoardAlphaA, kTexBoardAlphaB}) {
    ImageBuffer* image = TexGet(number);
    if (!image) continue;
    for (int i = 0; i < palette_entry_count(image); ++i) {
      std::uint8_t* e = palette_entry(image, i);
      // Alpha is scaled in 256ths: 128 with a value of 128 becomes 64. The result replaces the
      // source, so repeated calls compound.
      e[3] = static_cast<std::uint8_t>(e[3] * v / 256);
    }
    TexDirtyPalette(number);
  }
}

void fill_texture_10008(const std::uint8_t colour[4]) {
  ImageBuffer* image = TexGet(kTexSkyFill);
  if (!image) return;
  for (int i = 0; i < palette_entry_count(image); ++i) std::memcpy(palette_entry(image, i), colour, 4);
  TexDirtyPalette(kTexSkyFill);
}

// Drops earlier copies first, then makes four: both sources with tint 1 under the first two
// numbers, and both with tint 0 under the next two. The source images keep their own palettes.
void tint_images_setup() {
  tint_images_free();
  g_tex.tinted.assign(4, nullptr);
  if (!TexGet(kTexTintSourceA) || !TexGet(kTexTintSourceB)) return;
  const struct {
    std::uint32_t number;
    int which;
    int index;
  } makes[2] = {{kTexTinted, 1, 0}, {kTexTinted + 2, 0, 2}};
  for (const auto& m : makes) {
    std::uint8_t tint[3];
    stadium_env_tint(m.which, tint);
    const std::uint32_t sources[2] = {kTexTintSourceA, kTexTintSourceB};
    for (int k = 0; k < 2; ++k) {
      ImageBuffer* copy = image_duplicate(TexGet(sources[k]), m.number + static_cast<std::uint32_t>(k));
      if (!copy) continue;
      for (int i = 0; i < palette_entry_count(copy); ++i) {
        std::uint8_t* e = palette_entry(copy, i);
        // 128 leaves a colour unchanged: tint 192 turns 100 into 150, and 200 into 300, which is
        // limited to 255.
        for (int c = 0; c < 3; ++c) e[c] = static_cast<std::uint8_t>(std::min(255, e[c] * tint[c] / 128));
      }
      TexAdd(copy);
      TexDirtyPalette(m.number + static_cast<std::uint32_t>(k));
      g_tex.tinted[static_cast<std::size_t>(m.index + k)] = copy;
    }
  }
}

void tint_images_free() {
  for (ImageBuffer*& image : g_tex.tinted) {
    if (!image) continue;
    // Released from the registry before the memory is freed, so that no registered number points
    // to a freed image.
    TexRelease(image);
    heap_free(image);
    image = nullptr;
  }
  g_tex.tinted.clear();
}

// ---------------------------------------------------------------------------
// Sky palette

void sky_palette_setup() {
  SkyPalette& s = g_sky_palette;
  s.has_copy = false;
  if (ImageBuffer* image = TexGet(kTexSky); image && palette_entry_count(image) >= 16) {
    // Alphas are later computed from this copy, not from the live palette, so repeated applies do
    // not compound.
    for (int i = 0; i < 16; ++i) std::memcpy(s.copy[i], palette_entry(image, i), 4);
    s.has_copy = true;
  }
  int top, base;
  stadium_env_sky_range(&top, &base);
  s.base = static_cast<std::uint8_t>(base);
  s.range = static_cast<std::uint8_t>(top - base);
}

// Entries 0 to 4 scale with a, 5 to 9 with b, 10 to 14 with 0.9 of their sum, and 15 keeps its
// alpha. With base 64, range 128, a 0.5 and b 0.25, the factors are 128, 96 and 201, and a stored
// alpha of 255 becomes 127 in the first group. A sum above 255 gives 255 directly.
void sky_palette_alphas(float a, float b, std::uint8_t out[16]) {
  const SkyPalette& s = g_sky_palette;
  const auto f = static_cast<std::uint8_t>(s.base + static_cast<int>(s.range * a));
  const auto g = static_cast<std::uint8_t>(s.base + static_cast<int>(s.range * b));
  const int h = f + g > 255 ? 255 : static_cast<int>((f + g) * 0.9f);
  for (int i = 0; i < 16; ++i) {
    const int scale = i < 5 ? f : i < 10 ? g : i < 15 ? h : 256;
    out[i] = static_cast<std::uint8_t>(s.copy[i][3] * scale / 256);
  }
}

void sky_palette_apply(float a, float b) {
  ImageBuffer* image = TexGet(kTexSky);
  if (!image || !g_sky_palette.has_copy) return;
  std::uint8_t alphas[16];
  sky_palette_alphas(a, b, alphas);
  for (int i = 0; i < 15; ++i) palette_entry(image, i)[3] = alphas[i];
  TexDirtyPalette(kTexSky);
}

// Applies at most once until rearmed, and only when the view direction has moved by 0.2 or more in
// X or Z since the last apply. Absolute values make opposite directions count as equal. A smaller
// move leaves the flag clear, so later calls test again.
void sky_palette_refresh() {
  SkyPalette& s = g_sky_palette;
  if (s.refreshed) return;
  const float a = std::fabs(get_view_direction_x()), b = std::fabs(get_view_direction_z());
  if (std::fabs(a - s.last[0]) < 0.2f && std::fabs(b - s.last[1]) < 0.2f) return;
  s.last[0] = a;
  s.last[1] = b;
  sky_palette_apply(a, b);
  s.refreshed = true;
}

// Allows another refresh but does not force one; the 0.2 threshold still applies.
void sky_palette_rearm() { g_sky_palette.refreshed = false; }

void sky_palette_reset() {
  sky_palette_setup();
  g_sky_palette.refreshed = false;
  // With this starting point, a first view whose X and Z sizes both lie between 0.2 and 0.6 leaves
  // the palette as it is.
  g_sky_palette.last[0] = g_sky_palette.last[1] = 0.4f;
}

void sky_palette_free() { g_sky_palette = SkyPalette{}; }

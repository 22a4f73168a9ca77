/*
 * Fills a character model's look from a player record and turns that look into body, head and bone
 * scales. setup_player_appearance unpacks the bit fields of a squad record, while
 * charmodel_set_appearance copies a scene record with whole-byte fields; both finish with
 * sync_model and move a model in state 0 to state 1. charmodel_apply_body_shape must run after
 * either one, since it reads the look and the synced shape indices. It takes its tables from the
 * shared block in g_graphics_startup and falls back to neutral values where they cannot be read.
 */
#include "graphics/characters/player_appearance.h"

#include <algorithm>
#include <cstring>

#include "graphics/characters/character_model.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/kit_textures.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"

// Returns bits first to last, both included, of the little-endian 32-bit word at byte offset at.
// Bits 14 to 19 are six bits, so the mask is 63. A full 32-bit field skips the mask, because
// shifting by 32 is undefined.
std::uint32_t squad_bits(const std::uint8_t* record, std::size_t at, int first, int last) {
  const std::uint32_t w = plat::load_u32_le(record + at);
  const int n = last - first + 1;
  return n >= 32 ? w >> first : (w >> first) & ((1u << n) - 1u);
}

namespace {

std::uint8_t b8(std::uint32_t v) { return static_cast<std::uint8_t>(v); }

// Scene-figure record layout: the appearance fields from body_id on, in
// order, one byte each (the two head numbers as little-endian u16).
namespace scene {
// The six part choices fill bytes 18 to 23 and the fifteen weights bytes 24 to 38; with the 16-bit
// word at 40, a record must have at least 42 readable bytes.
constexpr std::size_t kBodyId = 0, kRow = 1, kHeadSource = 2, kHeadNumberA = 4, kFirstTone = 6, kDetailKind = 7,
                      kSecondTone = 8, kHeight = kSceneRecordHeight, kWeight = 10, kColourRow = 11, kBuildA = 12, kBuildB = 13,
                      kTeamSlot = 14, kColourSet = 15, kHeadNumberB = kSceneRecordVariant, kPartChoices = 18, kWeights = 24,
                      kWord40 = 40;
}

// The model keeps copies of several look fields, so this must follow a change to the look or the
// body scaling works from old shape indices.
void sync_model(CharacterModel* m) {
  const PlayerAppearance& a = m->look;
  m->appearance[0] = a.body_id;
  // Height is kept as an offset from 148: 180 becomes 32. An unset height of 0 clamps to 0 instead
  // of wrapping.
  m->appearance[kAppearanceHeight] = static_cast<std::uint8_t>(std::clamp(a.height - 148, 0, 63));
  std::copy(a.shape_indices, a.shape_indices + 10, m->shape_indices);
  m->name = a.name;
  m->side = a.side;
}

// Reads one float of a table, or the fallback when there is no block or the float would run past
// its end.
float read_float(const BodyShapeView& v, int table, std::size_t index, float fallback) {
  const std::size_t at = v.offsets[table] + 4 * index;
  if (!v.base || at + 4 > v.size) return fallback;
  float f;
  std::uint32_t bits = plat::load_u32_le(v.base + at);
  std::memcpy(&f, &bits, 4);
  return f;
}

}  // namespace

void setup_player_appearance(CharacterModel* m, const std::uint8_t* r, const std::uint8_t* kit_row_bytes,
                             const AppearanceContext& c) {
  if (!m || !r) return;
  // The new look is built from defaults and replaces the old one whole, so anything not assigned
  // here is reset; option_h is carried over by hand for that reason.
  PlayerAppearance a;
  // His name: the first 16 characters of the name text, always terminated.
  for (int i = 0; i < kPlayerNameChars; ++i) {
    const char ch = static_cast<char>(r[kSquadNameOffset + static_cast<std::size_t>(i)]);
    if (ch == 0) break;
    a.name[i] = ch;
  }
  a.side = c.side;
  a.body_id = kit_row_bytes ? kit_row_bytes[kit_row::kBodyId] : 0;
  a.row = b8(squad_bits(r, 12, 17, 18));
  a.head_source = b8(squad_bits(r, 28, 26, 27));
  a.head_number_a = static_cast<std::uint16_t>(squad_bits(r, 16, 0, 10));
  a.first_tone = b8(squad_bits(r, 16, 11, 16));
  a.detail_kind = b8(squad_bits(r, 16, 23, 29));
  a.second_tone = b8(r[20] & 63);
  a.height = b8(squad_bits(r, 120, 14, 19) + 148);
  a.weight = b8(squad_bits(r, 120, 7, 13));
  a.build_a = b8(squad_bits(r, 12, 23, 26));
  a.build_b = b8(squad_bits(r, 12, 19, 22));
  a.team_slot = b8(squad_bits(r, 20, 25, 28));
  a.colour_set = b8(squad_bits(r, 20, 29, 30));
  a.head_number_b = static_cast<std::uint16_t>(squad_bits(r, 24, 3, 11));
  // Read ahead of the list because it feeds two entries: choice 4 takes it whole, and choice 2
  // takes its over-four flag as the lowest bit. Low bits of 3 with a part4 of 6 give 3 * 2 + 1 =
  // 7.
  const std::uint8_t part4 = b8(squad_bits(r, 44, 9, 13));
  a.part_choices[0] = b8(squad_bits(r, 40, 21, 25));
  a.part_choices[1] = b8(squad_bits(r, 36, 27, 31));
  a.part_choices[2] = b8((r[44] & 7) * 2 + (part4 > 4 ? 1 : 0));
  a.part_choices[3] = b8(squad_bits(r, 40, 26, 28));
  a.part_choices[4] = part4;
  a.part_choices[5] = b8(squad_bits(r, 44, 20, 22));
  const struct { std::size_t at; int first; } weights[15] = {
      {44, 29}, {40, 12}, {40, 18}, {40, 15}, {40, 0}, {40, 3}, {40, 6}, {40, 9},
      {44, 6},  {44, 3},  {40, 29}, {44, 17}, {44, 14}, {44, 26}, {44, 23}};
  // Three bits each, so a weight ranges from 0 to 7; the shape indices below take four bits and
  // range from 0 to 15.
  for (int i = 0; i < 15; ++i) a.weights[i] = b8(squad_bits(r, weights[i].at, weights[i].first, weights[i].first + 2));
  const struct { std::size_t at; int first; } shapes[10] = {{28, 2}, {12, 27}, {32, 5},  {32, 9},  {28, 6},
                                                            {28, 14}, {28, 10}, {28, 18}, {28, 22}, {28, 28}};
  for (int i = 0; i < 10; ++i) a.shape_indices[i] = b8(squad_bits(r, shapes[i].at, shapes[i].first, shapes[i].first + 3));
  // The record stores the number less one: a byte of 6 means shirt 7.
  a.shirt_number = b8(r[36] + 1);
  a.face_option_1 = b8(squad_bits(r, 32, 2, 4));
  a.generic_head = b8(squad_bits(r, 20, 14, 14));
  a.face_option_2 = b8(squad_bits(r, 36, 11, 13));
  a.face_option_3 = b8(squad_bits(r, 36, 8, 10));
  a.body_option = b8(squad_bits(r, 16, 17, 18));
  a.body_colour = b8(squad_bits(r, 16, 19, 22));
  a.option_f = b8(r[28] & 3);
  // Kind 0 gets this option in any weather; other kinds take the record's bit when it is cold and
  // 0 otherwise.
  a.cold_option = c.kind == 0 ? 1 : (c.cold ? b8(squad_bits(r, 24, 31, 31)) : 0);
  a.torso_option = kit_row_bytes ? kit_row_bytes[kit_row::kTorsoOption] : 0;
  // The player's own setting overrides the kit's: 1 forces the option off, 2 forces it on, and 0
  // or 3 leaves the kit's value.
  const std::uint32_t torso = squad_bits(r, 16, 30, 31);
  if (torso == 1) a.torso_option = 0;
  if (torso == 2) a.torso_option = 1;
  a.override_byte = b8(squad_bits(r, 12, 31, 31));
  a.option_b = c.cold ? b8(squad_bits(r, 20, 8, 8)) : 0;
  // The following options exclude one another, so the order matters: option_c needs the final
  // option_b, and option_a and option_d need the final cold and torso options.
  a.option_c = a.option_b ? 0 : b8(squad_bits(r, 20, 9, 10));
  a.option_a = (a.cold_option || a.torso_option) ? 0 : b8(squad_bits(r, 20, 20, 21));
  a.option_d = a.cold_option ? 0 : b8(r[32] & 3);
  a.option_e = b8(squad_bits(r, 20, 31, 31));
  a.marked = c.marked ? 1 : 0;
  a.option_g = b8(squad_bits(r, 20, 15, 16));
  a.option_h = m->look.option_h;  // set by the match code
  a.option_i = b8(squad_bits(r, 24, 12, 12));
  a.head_accessory = b8(squad_bits(r, 20, 6, 7));
  a.detail_colours[0] = b8(squad_bits(r, 20, 17, 19));
  a.detail_colours[1] = b8(squad_bits(r, 20, 11, 13));
  a.detail_colours[2] = b8(squad_bits(r, 20, 22, 24));
  a.detail_colours[3] = b8(r[24] & 7);
  a.custom_colour[0] = b8(squad_bits(r, 24, 13, 18));
  a.custom_colour[1] = b8(squad_bits(r, 24, 19, 24));
  a.custom_colour[2] = b8(squad_bits(r, 24, 25, 30));
  m->look = a;
  // The pointer is kept, not the bytes, so the kit row must stay alive as long as the model uses
  // it; it may be null.
  m->kit_row = kit_row_bytes;
  m->kind = c.kind;
  sync_model(m);
  if (m->state == 0) m->state = 1;
}

void charmodel_set_appearance(CharacterModel* m, const std::uint8_t* r) {
  if (!m || !r) return;
  // Edits the look in place, so fields the scene record does not carry, such as name, side and the
  // options, keep their values.
  PlayerAppearance& a = m->look;
  a.body_id = r[scene::kBodyId];
  a.row = r[scene::kRow];
  a.head_source = r[scene::kHeadSource];
  a.head_number_a = plat::load_u16_le(r + scene::kHeadNumberA);
  a.first_tone = r[scene::kFirstTone];
  a.detail_kind = r[scene::kDetailKind];
  a.second_tone = r[scene::kSecondTone];
  a.height = r[scene::kHeight];
  a.weight = r[scene::kWeight];
  a.colour_row = r[scene::kColourRow];
  a.build_a = r[scene::kBuildA];
  a.build_b = r[scene::kBuildB];
  a.team_slot = r[scene::kTeamSlot];
  a.colour_set = r[scene::kColourSet];
  a.head_number_b = plat::load_u16_le(r + scene::kHeadNumberB);
  std::copy(r + scene::kPartChoices, r + scene::kPartChoices + 6, a.part_choices);
  std::copy(r + scene::kWeights, r + scene::kWeights + 15, a.weights);
  a.shirt_number = static_cast<std::uint8_t>(plat::load_u16_le(r + scene::kWord40));
  // A colour row names a row of the body-shape colour rows (ten bytes).
  if (a.colour_row) {
    const BodyShapeView v = body_shape_view();
    const std::size_t at = v.offsets[5] + 10 * static_cast<std::size_t>(a.colour_row - 1);
    // Stored values are offsets from 7 and wrap as bytes, so 254 acts as -2 and gives index 5. A
    // row outside the block leaves the indices unchanged.
    if (v.base && at + 10 <= v.size)
      for (int i = 0; i < 10; ++i) a.shape_indices[i] = static_cast<std::uint8_t>(v.base[at + static_cast<std::size_t>(i)] + 7);
  }
  sync_model(m);
  if (m->state == 0) m->state = 1;
}

BodyShapeView body_shape_view() {
  BodyShapeView v;
  const GraphicsStartupState& st = g_graphics_startup;
  // Without the block or its table the view has a null base, which makes read_float return its
  // fallbacks.
  if (!st.body_shape.block || !st.body_shape_table) return v;
  const ArenaAddr base = arena_addr(st.body_shape.block);
  v.base = static_cast<const std::uint8_t*>(st.body_shape.block);
  v.size = st.body_shape.size;
  for (int i = 0; i < 6; ++i) {
    const ArenaAddr at = arena_read_u32(st.body_shape_table + 4 * static_cast<std::uint32_t>(i));
    // A table address below the block becomes an offset equal to the block size, so reads through
    // it fail the bounds test instead of wrapping.
    v.offsets[i] = at >= base ? at - base : static_cast<std::uint32_t>(v.size);
  }
  return v;
}

void charmodel_apply_body_shape(CharacterModel* m) {
  if (!m) return;
  const BodyShapeView v = body_shape_view();
  const PlayerAppearance& a = m->look;
  // A look without a height uses the synced offset instead. The scale is close to 1 at 184, and
  // 180 gives about 0.979.
  const float height = a.height ? a.height : 148.0f + m->appearance[kAppearanceHeight];
  // Body scale.
  m->height_scale = height * 0.005441022f;
  const float h0 = read_float(v, 0, 0, 148.0f), h1 = read_float(v, 0, 1, 211.0f);
  // Position between the shortest and tallest heights, with a guard against dividing by zero. With
  // the fallback limits, 180 gives 32 / 63, about 0.51.
  const float f = h1 != h0 ? std::clamp((height - h0) / (h1 - h0), 0.0f, 1.0f) : 0.0f;
  const float w0 = read_float(v, 1, 0, 55), w1 = read_float(v, 1, 1, 80), w2 = read_float(v, 1, 2, 70),
              w3 = read_float(v, 1, 3, 105);
  // The weight limits grow with height. With the fallback table and f at 0.51 they are about 62.6
  // and 92.7, so a weight of 75 gives an e of about 0.41.
  const float lightest = w0 + (w2 - w0) * f, heaviest = w1 + (w3 - w1) * f;
  float w = a.weight;
  if (w < lightest) w = static_cast<float>(static_cast<int>(lightest));
  const float e = heaviest != lightest ? std::clamp((std::min(heaviest, w) - lightest) / (heaviest - lightest), 0.0f, 1.0f)
                                       : 0.0f;
  const float t0 = read_float(v, 3, 0, 1), t1 = read_float(v, 3, 1, 1), t3 = read_float(v, 3, 3, 1),
              t4 = read_float(v, 3, 4, 1);
  // Width is blended twice, first by height within the thin and stout ends, then by weight between
  // them.
  const float thin = t0 + f * (t3 - t0), stout = t1 + f * (t4 - t1);
  m->body_width = m->body_depth = thin + e * (stout - thin);
  // Head scales.
  float b = m->height_scale;
  // Below 0.87 half of the shortfall counts, and above 1.006 half of the excess, so heads vary
  // less than bodies: a scale of 0.805 becomes about 0.838, and 1.148 becomes 1.077.
  if (b < 0.87f) b = (b - 0.87f) * 0.5f + 0.87f;
  // The table's build floats and neck vectors are stored eightfold (a
  // neutral build is 8, float 17 is 4); they are read as an eighth, while
  // the height, width and depth factors are used as they are. Without a
  // table the neutral shape.
  auto vec = [&](int build, int c) {
    return 0.125f * read_float(v, 2, 3 * static_cast<std::size_t>(build) + static_cast<std::size_t>(c),
                               c == 1 ? 8.0f / 1.11f : 8.0f / 1.07f);
  };
  m->head_scales[1] = vec(a.build_b, 1) * (b > 1.006f ? (b - 1.006f) * 0.5f + 1.006f : b) * 1.11f;
  m->head_scales[0] = m->body_width * vec(a.build_a, 0) * 1.07f;
  m->head_scales[2] = m->body_depth * vec(a.build_a, 2) * 1.07f;
  m->head_scales[3] = m->height_scale;
  // Bone scales: E(k, n) is float n of the build entry chosen by shape index k.
  auto E = [&](int k, int n) {
    return 0.125f * read_float(v, 4, 18 * static_cast<std::size_t>(m->shape_indices[k]) + static_cast<std::size_t>(n),
                               n == 17 ? 4.0f : 8.0f);
  };
  // Outside bone 16, x and w carry the height factor, y the width and z the depth, multiplied by
  // the build floats that apply to that bone.
  const float q = m->height_scale, r = m->body_width, s = m->body_depth;
  const float c = 2.0f * E(9, 17);
  auto set = [&](int bone, float x, float y, float z, float wv) {
    m->bone_scales[bone][0] = x;
    m->bone_scales[bone][1] = y;
    m->bone_scales[bone][2] = z;
    m->bone_scales[bone][3] = wv;
  };
  set(0, c * q, E(5, 9) * r, E(5, 10) * s, c * q);
  set(1, c * q, E(5, 11) * r, E(5, 12) * s, c * q);
  for (int bone : {2, 3}) set(bone, c * q, E(7, 13) * r, E(7, 14) * s, c * q);
  for (int bone : {4, 5}) set(bone, c * q, E(8, 15) * r, E(8, 16) * s, c * q);
  set(6, q, E(4, 7) * r, E(4, 8) * s, q);
  // Here x and w take different build floats, 4 and 3, whereas the other paired bones use one
  // factor for both.
  for (int bone : {7, 8}) set(bone, E(3, 4) * q, E(4, 2) * r, E(2, 3) * s, E(2, 3) * q);
  for (int bone : {9, 10, 14, 15}) set(bone, q, E(6, 6) * r, E(6, 5) * s, q);
  set(11, q, E(1, 1) * r, E(1, 1) * s, q);
  for (int bone : {12, 13}) set(bone, c * q, r, s, c * q);
  set(16, m->head_scales[0], m->head_scales[1], m->head_scales[2], E(0, 0) * m->head_scales[3]);
  for (int bone : {17, 18}) set(bone, q, r, s, q);
}

// The scales are stored in the models, so a change to the shape tables shows after they are worked
// out again. Models in state 0 have no appearance yet and are skipped.
void apply_all_body_shapes() {
  for (CharacterModel* m = g_charmodels.list; m; m = m->next)
    if (m->state) charmodel_apply_body_shape(m);
}

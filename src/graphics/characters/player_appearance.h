// Player appearance and body shape: the appearance fields a character model
// receives before a match (read from the player's bit-packed squad record,
// or from a scene figure's 42-byte appearance record) and the body shape
// made from them: width, depth, head scales and the 19 bone scale vectors
// the pose pass applies.
#pragma once

#include <cstddef>
#include <cstdint>

struct CharacterModel;

inline constexpr std::size_t kSquadRecordBytes = 836;
inline constexpr std::size_t kSquadNameOffset = 563;
inline constexpr std::size_t kSceneAppearanceBytes = 42;
inline constexpr int kPlayerNameChars = 16;

struct PlayerAppearance {
  char name[kPlayerNameChars + 1] = {};  // always terminated
  std::uint32_t side = 0;
  std::uint8_t body_id = 0;
  std::uint8_t row = 0;
  std::uint8_t head_source = 0;
  std::uint16_t head_number_a = 0;
  std::uint8_t first_tone = 0;
  std::uint8_t detail_kind = 0;
  std::uint8_t second_tone = 0;
  std::uint8_t height = 0;  // centimetres 148..211
  std::uint8_t weight = 0;
  std::uint8_t colour_row = 0;
  std::uint8_t build_a = 0, build_b = 0;
  std::uint8_t team_slot = 0;
  std::uint8_t colour_set = 0;
  std::uint16_t head_number_b = 0;
  std::uint8_t part_choices[6] = {};
  std::uint8_t weights[15] = {};
  std::uint8_t shape_indices[10] = {};
  std::uint8_t shirt_number = 0;
  std::uint8_t face_option_1 = 0;
  std::uint8_t generic_head = 0;
  std::uint8_t face_option_2 = 0;
  std::uint8_t face_option_3 = 0;
  std::uint8_t body_option = 0;
  std::uint8_t body_colour = 0;
  std::uint8_t option_f = 0;
  std::uint8_t cold_option = 0;
  std::uint8_t torso_option = 0;
  std::uint8_t override_byte = 0;
  std::uint8_t option_b = 0, option_c = 0, option_a = 0, option_d = 0, option_e = 0;
  std::uint8_t marked = 0;
  std::uint8_t option_g = 0;
  std::uint8_t option_h = 0;
  std::uint8_t option_i = 0;
  std::uint8_t head_accessory = 0;
  std::uint8_t detail_colours[4] = {};
  std::uint8_t custom_colour[3] = {};
};

// What the appearance set-up needs beside the squad record.
struct AppearanceContext {
  int kind = 0;           // model kind (0 outfield, 1 goalkeeper)
  std::uint32_t side = 0;
  bool cold = false;      // cold weather of the match
  bool marked = false;    // his squad slot is the team sheet's marked slot
};

// Bits first..last (inclusive) of the little-endian word at byte `at`.
std::uint32_t squad_bits(const std::uint8_t* record, std::size_t at, int first, int last);

// Fills the model's appearance from an 836-byte squad record and its kit
// row (the kit row may be null: no torso option from it).
void setup_player_appearance(CharacterModel* model, const std::uint8_t* record, const std::uint8_t* kit_row,
                             const AppearanceContext& context);
// Bytes of a scene figure's appearance record read by the scene code: the
// body height in centimetres, and the kit variant (the low byte of head
// number B), which picks a scene figure's look and its texture list.
inline constexpr std::size_t kSceneRecordHeight = 9;
inline constexpr std::size_t kSceneRecordVariant = 16;
// Scene figures: a 42-byte appearance record (see player_appearance.cpp).
void charmodel_set_appearance(CharacterModel* model, const std::uint8_t* record);

// The body-shape table of the body-shape file (null when none is loaded:
// the neutral shape is used).
struct BodyShapeView {
  const std::uint8_t* base = nullptr;
  std::size_t size = 0;
  std::uint32_t offsets[6] = {};
};
BodyShapeView body_shape_view();
void charmodel_apply_body_shape(CharacterModel* model);
void apply_all_body_shapes();

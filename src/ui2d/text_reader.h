// The text reader shared by all text of the 2D layer: a byte string read
// one token at a time, a token being a character (one to four bytes, lead
// byte coded) or a control (end, new line, tab, carriage return, or an
// inline code introduced by the byte 17: colour, font, letter spacing, or a
// substitution answered by a registered callback). Also the kerning tables,
// the text-to-texture rendering and its slanting and scaling.
#pragma once

#include <cstddef>
#include <cstdint>

struct TextTexture;

// Control kinds of a token.
enum TextTokenKind : std::uint32_t {
  kTokenEnd = 0,
  kTokenNewLine = 1,
  kTokenTab = 2,
  kTokenColour = 3,
  kTokenFont = 4,
  kTokenSpacing = 5,
  kTokenSubstitution = 8,
  kTokenReturn = 9,
  // Bytes the reader refuses (over-long sequences, cut-off codes): consumed
  // and skipped by every consumer.
  kTokenRefused = 10,
};

constexpr std::uint8_t kInlineCodeByte = 17;
constexpr int kSubstitutionSlots = 7;

struct TextToken {
  std::uint32_t is_character = 0;
  std::uint32_t kind = 0;
  std::uint32_t code = 0;
  std::uint8_t length = 0;
  std::uint8_t shown_length = 0;
  std::uint8_t colour_set = 0;
  const char* substitution_text = nullptr;
  std::int8_t tab_width = 0;
  std::int8_t letter_spacing = 0;
  std::uint8_t colour[4] = {};
  std::uint8_t font = 0;
};

using SubstitutionCallback = void (*)(const char* argument);

void reset_text_reader();
const TextToken& read_text_token(const char* p);
const TextToken& current_text_token();
bool copy_text_token(TextToken* destination);
void set_substitution_callback(int slot, SubstitutionCallback callback);
void set_substitution_text(const char* text, int value);
void reset_inline_codes();

// Kerning.
struct KerningPair {
  std::int32_t next;
  std::int32_t amount;
};
constexpr int kKerningRows = 58;
struct KerningTable {
  const KerningPair* rows[kKerningRows];
};
struct KerningState {
  const KerningTable* table = nullptr;
  const KerningPair* row = nullptr;
  float scale_x = 1.0f, scale_y = 1.0f;
  std::uint8_t mode = 0;
};
void set_kerning_table_count(int n);
void set_kerning_table(int index, const KerningTable* table);
void kerning_begin(KerningState* state, int font);
void kerning_select(KerningState* state, std::uint32_t code);
float kerning_amount(KerningState* state, std::uint32_t code);
void kerning_end_pair(KerningState* state);
// The kerning step of one character: the amount to add before it.
float kerning_step(KerningState* state, std::uint32_t code);
bool is_kernable(std::uint32_t code);

// Text textures.
TextTexture* text_to_texture(int font, int max_width, int max_height, const char* text);
TextTexture* text_to_texture_in(int font, int max_width, int max_height, const char* text, int area);
void set_text_texture_spacing(std::int8_t spacing);
int slant_text_texture(TextTexture* texture, std::uint8_t shift, int area);
int scale_text_texture(TextTexture* texture, const float* scale, int area);
float decimal_ratio(int n, int a, int b);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_text_reader_state();

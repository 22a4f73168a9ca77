// Text labels: a string drawn in one font inside a box at a position, depth
// and layer, laid out into lines (by words, or character by character for
// the languages 5 to 7), aligned, shrunk to fit or justified, clipped
// against the screen and drawn glyph by glyph from the glyph cache. Also
// the text-measuring services menus and layouts use to fit text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui2d/draw_layers.h"
#include "ui2d/fonts.h"

struct LabelGlyph;
struct RegisteredTexture;
struct ImageBuffer;

// Dirty bits of a label.
constexpr std::uint8_t kLabelRelayout = 1;
constexpr std::uint8_t kLabelReposition = 2;
constexpr std::uint8_t kLabelColours = 4;
constexpr std::uint8_t kLabelTextures = 8;

// Format bits.
constexpr std::uint8_t kAlignLeft = 0;
constexpr std::uint8_t kAlignCentre = 1;
constexpr std::uint8_t kAlignRight = 2;
constexpr std::uint8_t kAlignJustify = 3;
constexpr std::uint8_t kShrinkToFit = 0x10;

// Styles.
constexpr std::uint8_t kStylePlain = 0;
constexpr std::uint8_t kStyleShadow = 1;
constexpr std::uint8_t kStyleOutline = 2;

struct TextLabel {
  FontSlot* font_slot = nullptr;
  FontAlias* alias = nullptr;
  LabelGlyph* glyphs_first = nullptr;
  LabelGlyph* glyphs_last = nullptr;
  std::int32_t real_font = 0;
  std::int32_t font_id = 0;
  char* string = nullptr;
  float x = 0.0f, y = 0.0f;
  float box_width = 0.0f, box_height = 0.0f;
  float char_spacing = 0.0f, line_spacing = 0.0f;
  float glyph_scale_x = 1.0f, glyph_scale_y = 1.0f;
  ImageBuffer** textures = nullptr;
  std::uint16_t texture_count = 0;
  std::uint16_t glyph_count = 0;
  std::uint8_t colour[4] = {};
  float colour_factor = 1.0f;
  float depth = 0.0f;
  DrawEntry* draw_entry = nullptr;
  UpdateEntry* update_entry = nullptr;
  std::uint8_t style_colours[8] = {};
  std::uint8_t dirty = 0;
  std::uint8_t format = 0;
  std::uint8_t vertical_alignment = 0;
  std::uint8_t layer = 0;
  std::uint8_t visible = 0;
  std::uint8_t style = 0;
  // Kept by the layout for the owner.
  std::uint8_t drawable = 0;
  std::uint16_t drawn_count = 0;
  std::int32_t line_count = 0;
  float text_height = 0.0f;
  float widest_line = 0.0f;
  std::uint32_t size = 0;
};

TextLabel* create_text_label(int font, const float* position, const char* string);
TextLabel* create_text_label_static(int font, const float* position, const char* string);
TextLabel* create_styled_text_label(int font, const float* position, const char* string, int style,
                                    const std::uint8_t* colours);
TextLabel* create_styled_text_label_static(int font, const float* position, const char* string, int style,
                                           const std::uint8_t* colours);
void free_text_label(TextLabel* label);

void set_text_string(TextLabel* label, const char* string);
void set_text_position(TextLabel* label, float x, float y);
void set_text_size(TextLabel* label, float w, float h);
void set_text_visible(TextLabel* label, std::uint8_t visible);
void set_text_colour(TextLabel* label, const std::uint8_t rgba[4]);
void set_text_alpha(TextLabel* label, std::uint8_t alpha);
void set_text_format(TextLabel* label, std::uint8_t format);
void set_text_option(TextLabel* label, std::uint8_t option);
void set_text_shrink_to_fit(TextLabel* label);
void set_text_spacing(TextLabel* label, const float spacing[2]);
void set_text_glyph_scale(TextLabel* label, const float* scale);
void set_text_depth(TextLabel* label, float depth);
void set_text_layer(TextLabel* label, int layer);
void set_text_style(TextLabel* label, int style, const std::uint8_t* colours);

const char* text_label_string(const TextLabel* label);
void get_text_rect(const TextLabel* label, float out[4]);
int text_visible(const TextLabel* label);
void get_text_colour(const TextLabel* label, std::uint8_t out[4]);
void get_text_spacing(const TextLabel* label, float out[2]);
float text_depth(const TextLabel* label);
int text_style(const TextLabel* label);
void text_cell_size(const TextLabel* label, std::int16_t out[2]);
void set_styled_label_spacing(const float spacing[2]);
void clear_styled_label_spacing();
float text_label_width(TextLabel* label);
float text_label_height(TextLabel* label);

// Character measures.
int first_char_width(int font, const char* string, std::uint8_t* bytes);
int char_pair_spacing(int font, const char* string);
bool is_word_char(std::uint32_t code);

// Text measuring (widths in 2D units). text_line writes at most
// buffer_size bytes including the terminating zero.
int text_line_count(const char* string, int font, float max_width);
char* text_line(const char* string, char* buffer, std::size_t buffer_size, int font, int n, float max_width);
float text_width(const char* string, int font);
float text_height(const char* string, int font, float max_width);

// The label's string with expanding escapes replaced by their text; writes
// at most size bytes including the terminating zero and returns the length
// the whole expansion needs.
std::size_t expand_label_string(const char* string, char* out, std::size_t size);

// Layout.
void layout_label(TextLabel* label);
void reproject_label(TextLabel* label);
void layout_label_keep_work(TextLabel* label);
void label_line_bounds(int n, const char** start, const char** end);
void free_label_layout_work();
void set_text_language(int n);
int text_language();

// Draw callback of a label.
void draw_text_label_glyphs(void* label);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_label_globals();

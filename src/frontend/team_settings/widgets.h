// The small shared pieces of the team settings screen: the screen's frame
// counter and the curves of its animated values, the standard rectangles of
// panels and list rows, the side colours, the icon and glyph cells of the
// screen textures, line breaking of texts, and node and sprite helpers.
// Everything is drawn with the 2D layer's nodes in its 512 x 448 screen
// coordinates.
#pragma once

#include <cstdint>

struct UiNode;
struct Sprite;

constexpr std::uint32_t kScreenTexture = 20158;  // frame cells, marks, glyphs
constexpr std::uint32_t kIconTexture = 20001;    // 28 x 15 position icons
constexpr std::uint32_t kBackgroundTexture = 20159;
constexpr float kSettingsDepth = 7000.0f;
constexpr int kSettingsFont = 23;
constexpr int kSettingsTitleFont = 33;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};
struct Uv {
  std::int16_t u = 0, v = 0, w = 0, h = 0;
};
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Lifetime: per session; the labels are built when the screen starts.
struct ScreenLabels {
  std::uint8_t break_mode = 0;
  std::int32_t label_font = kSettingsTitleFont;
  std::uint32_t status_format = 0x3f000f;
  char button_labels[2][8] = {};
};
extern ScreenLabels g_screen_labels;
// Advanced once per step of the screen.
extern std::uint32_t g_screen_frame_counter;
void reset_team_settings_widgets();

void init_team_settings_labels(int text_language, int flag);
// The text of an id, or the empty string when there is none (id 0 names
// no text).
const char* settings_text_or_blank(std::uint32_t id);
// The short name of a position code 0..16 (the empty string for others).
const char* position_code_text(int code);
// The captions of the player card's items, 71 by item code: the text id
// of each (0 past the end) and its text (blank where there is none).
constexpr int kCardCaptions = 71;
std::uint32_t settings_text_c_id(int index);
const char* settings_text_c(int index);
int label_break_mode();
int label_font();
std::uint32_t status_count_format();
const char* button_label(int n);

// Curves (speeds scale by 60 / frames per second). Panels slide into their
// places at this speed.
constexpr float kPanelSlideSpeed = 16.0f;
float approach_value(float current, float target, float speed);
int pingpong_byte(int a, int b, float speed);
int pulse_byte(int a, int b, int period);
Rgba pulse_colour(Rgba a, Rgba b, int period);

// Rectangles.
Rect panel_body_rect(const Rect& node, float footer);
Rect panel_title_rect(const Rect& r);
Rect panel_footer_rect(const Rect& node, float footer);
Rect inset_rect(const Rect& r);
Rect list_header_rect(const Rect& r);
Rect list_row_rect(const Rect& r, int n);
Rect list_row_rect_indented(const Rect& r, int n);
Rect list_row_mark_rect(const Rect& r, int n, bool at_left);
Rect list_row_text_rect(const Rect& r, int n, bool flag);

Rgba row_stripe_colour(int row);
Rgba side_colour(int side);

// Texel cells.
Uv position_code_icon_uv(std::uint8_t role);
Uv settings_icon_uv(int n);
Uv direction_glyph_uv(int a, int b);
Uv button_glyph_uv(int set, int style, int variant, int button);
Uv shoulder_button_glyph_uv(std::uint32_t bit);

// A thick line from p1 to p2 as the four corners of a quad (x, y pairs in
// corner order 0..3).
void line_quad(const float p1[2], const float p2[2], float width, float corners[4][2]);
void set_line_quad(Sprite* sprite, const float p1[2], const float p2[2], float width);

// Text layout. A measure gives the advance width of the character that
// starts at the text, and its length in bytes (0 at the end).
using GlyphMeasure = int (*)(const char* text, float* advance, void* user);
const char* next_line_break(const char* text, float width, GlyphMeasure measure, void* user, bool break_mode);
int count_text_lines(const char* text, float width, GlyphMeasure measure, void* user, bool break_mode);
int copy_text_line(char* dst, const char* text, int n, int capacity, float width, GlyphMeasure measure, void* user,
                   bool break_mode);
// The measure of a loaded font.
int font_glyph_measure(const char* text, float* advance, void* font_number);
// The characters of the first line (to a line feed or the end) and its
// width, truncated to whole units.
int measure_text_line(const char* text, GlyphMeasure measure, void* user, int* width);
// The text wrapped to the width with a line feed between lines, cut to the
// capacity; returns the bytes written with the terminator.
int wrap_text_into(char* dst, const char* text, int capacity, float width, GlyphMeasure measure, void* user,
                   bool break_mode);
// One visible text node per line of the text wrapped to the rectangle's
// width (lines of at most 63 bytes), each line_height below the one before;
// returns the first, or nothing when the text has no line.
UiNode* create_wrapped_text_nodes(UiNode* parent, int font, const char* text, const Rect& r, Rgba c,
                                  float line_height);

// Nodes and sprites (each made visible).
// A root node at the rectangle with a content group at the depth; the
// helpers below put what they make under a root into that group.
// The team settings screen draws on layer 3, over a match or a stadium.
constexpr int kSettingsLayer = 3;
UiNode* create_screen_root(const Rect& r, float depth, int layer = kSettingsLayer);
UiNode* screen_content(UiNode* parent);
UiNode* create_screen_group(UiNode* parent, float depth, const Rect* r);
UiNode* create_sprite_holder(UiNode* parent, int draw_mode, const Rect* r);
Sprite* add_colour_sprite(UiNode* holder, const Rect& r, Rgba c);
Sprite* add_gradient_sprite(UiNode* holder, const Rect& r, const Rgba corners[4]);
Sprite* add_texture_sprite(UiNode* holder, const Rect& r, std::uint32_t texture, const Uv& uv);
// One colour on every corner of a sprite (none: nothing).
void colour_sprite(Sprite* s, Rgba c);
UiNode* add_text(UiNode* parent, const Rect& r, const char* text, Rgba c, int font = kSettingsFont);
void place_node(UiNode* node, const Rect& r);
void free_node(UiNode*& node);
// Nine-patch frames: three columns (cw, w - 2cw, cw) and three rows (ch,
// h - 2ch, ch), each showing its texel cell; the centre only when asked.
// The cells in row order; returns how many (9 with the centre, else 8).
int nine_patch_cells(const Uv& cell, const Rect& r, bool centre, Rect rects[9], Uv uvs[9]);
Sprite* add_nine_patch(const Uv& cell, UiNode* holder, std::uint32_t texture, const Rect& r, bool centre);
// The screen texture's plain frame (with its centre), and the shaded frame:
// a border without centre over a grey body that lightens at the bottom.
Sprite* add_frame_patch(UiNode* holder, const Rect& r);
UiNode* add_shaded_frame(UiNode* parent, const Rect& r);
// The standard panel and list panel.
UiNode* create_panel(UiNode* parent, const Rect& r, int style, float footer);
UiNode* create_list_panel(UiNode* parent, const Rect& r, int side);
// The highlight bar of a panel's two-answer footer: 18 high, 8 in from the
// panel's sides, its first row 44 above the bottom. Moving it from row a to
// row b takes it (b - a) x 18 down.
Sprite* create_footer_frame(UiNode* holder, const Rect& panel);
void move_footer_frame(Sprite* bar, int a, int b);
// A two-answer caption (font 23, centred) in the bottom rows of the rect:
// the first answer 36 above its bottom, the second 18 above it.
UiNode* create_side_caption(UiNode* parent, const Rect& r, bool first);
// The panel body one step wider: panel_body_rect with x - 2 and w + 4.
Rect panel_body_rect_wide(const Rect& node, float footer);
// The horizontal and vertical scale of a font (1, 1 when it is not a
// loaded scaled font).
struct FontScale {
  float x = 1.0f, y = 1.0f;
};
FontScale font_scale(int font);
// The star shown beside a marked value.
const char* star_mark();
// A line sprite from p1 to p2, `width` thick.
Sprite* add_line_sprite(UiNode* holder, const float p1[2], const float p2[2], float width, Rgba c);
// The screen texture's dot (size 0, 1, 2: 7, 9 or 11 units square) centred
// on (cx, cy); nothing for larger sizes. The holder draws textured.
Sprite* add_dot_mark(UiNode* holder, int size, float cx, float cy);

// Text images of the match: texts rendered once per match into textures
// and kept in tables (digits, controller names, the stadium's name, a few
// captions, and every player's name and shirt number), with the digit rows
// built from them and the loader that fetches the name font and the
// language's text bank first.
#pragma once

#include <cstdint>

struct Sprite;
struct SpriteGroup;
struct TextTexture;

struct TextImageTable {
  TextTexture** images = nullptr;
  std::int32_t count = 0;
};

// fit < 0 (as a signed byte) squeezes: the text is rendered with spacing
// steps fit, fit - 1, ... while wider than width, down to -10 at most; the
// step reached (at most -11) makes the final image.
TextImageTable* create_text_image_table(const char* const* strings, int count, int font, int b, int c, int fit,
                                        int width);
void free_text_image_table(TextImageTable* table);
TextTexture* text_image_at(const TextImageTable* table, int n);
// Image n with its texel rectangle {u, v, w, h} and size; a missing table or
// image gives null, an empty rectangle and 16 x 16.
TextTexture* text_image_info(const TextImageTable* table, int n, std::int16_t* uv_out, float* rect_out, int* w_out,
                             int* h_out);
int text_image_width(const TextImageTable* table, int n);
void show_text_image(Sprite* sprite, const TextImageTable* table, int n, float x, float y);
Sprite* add_text_image_sprite(SpriteGroup* group, const TextImageTable* table, int n);
int show_digit_row(Sprite* const* sprites, int count, int value, int digit_set, float x, float y, int digit_width);

// The six tables of the match.
constexpr int kMatchTextTables = 6;
// Lifetime: per match (built by the set-up, freed by the end of the match).
struct MatchTextTables {
  TextImageTable* tables[kMatchTextTables] = {};
  int hud_pick[2] = {0, 0};    // {table, entry} of hud_text_image
  int panel_pick[2] = {0, 0};  // {table, entry} of panel_text_image
  // The match setting byte that chose the condition text of table 5.
  std::uint8_t condition = 0;
};
extern MatchTextTables g_match_text_tables;

void build_match_text_tables();
void free_match_text_tables();
TextTexture* digit_image(int n, int set);
TextTexture* controller_name_image(int n, std::int16_t* uv_out, int* w_out, int* h_out);
TextTexture* stadium_name_image();
TextTexture* hud_text_image();
TextTexture* panel_text_image();
void ensure_digit_set_1();
const TextImageTable* match_text_table(int n);

// ---- Player name and number images ----
// Lifetime: per match.
struct PlayerTextImages {
  TextImageTable* names = nullptr;    // side x 32 + slot, font 23
  TextImageTable* numbers = nullptr;  // side x 32 + slot, font 33
};
extern PlayerTextImages g_player_text_images;

int player_names_ready();
int make_player_name_images();
void make_player_number_images();
void free_player_text_images();
TextTexture* player_name_image(int side, int slot);
TextTexture* player_number_image(int side, int slot);
TextTexture* player_name_image_info(int side, int slot, std::int16_t* uv_out, float* corners_out, int* w_out,
                                    int* h_out);
Sprite* add_player_name_sprite(int side, int slot, SpriteGroup* group);

// Lifetime: per session; one loader at a time.
struct MatchTextLoader {
  std::int32_t step = 0;
  std::int32_t font = 23;
  std::uint32_t bank_file = 0;
  std::uint32_t flags = 0;  // 1 running, 2 font was loaded, 4 bank was loaded, 8 retry, 16 cancel
};
extern MatchTextLoader g_match_text_loader;
int start_match_text_loader();
int run_match_text_loader();

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_match_text_records();

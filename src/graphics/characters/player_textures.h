// Player name, number and emblem textures: each player's shirt number and
// name drawn at run time with the glyph sheets of his kit record into his own
// pool textures (a reduced copy goes into a shared atlas for distant
// models), names optionally bent on a curve; team emblems layered from up to
// eight pictures into three emblem sheets and coloured per player.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

struct CharacterModel;
struct ImageBuffer;

inline constexpr std::uint32_t kNumberTexture = 9400;
inline constexpr std::uint32_t kNameTexture = 9250;
inline constexpr std::uint32_t kNameNumberAtlas = 9489;
inline constexpr std::uint32_t kEmblemSheet = 1300;
inline constexpr std::uint32_t kSmallEmblemSheet = 1303;
inline constexpr std::uint32_t kNoEmblemPicture = 1310;
inline constexpr std::uint32_t kSingleEmblemPalette = 1311;
inline constexpr std::uint32_t kBaseEmblemPalette = 1312;
inline constexpr std::uint32_t kEmblemPalette = 9350;
inline constexpr int kEmblemSlots = 9;
inline constexpr int kEmblemLayers = 8;
inline constexpr int kNameMaxWidth = 230;
inline constexpr FileId kEmblemLayerBase[kEmblemLayers] = {0x11120, 0x1112e, 0x11137, 0x11140,
                                                           0x11149, 0x11152, 0x1118e, 0x11193};
// The emblem pack: a relocatable block of the layer pictures, entry
// (file - kEmblemLayerBase[0]) holding the picture of that layer file.
inline constexpr FileId kEmblemPackFile = 0x1111f;

struct GlyphRect {
  std::int16_t x, y, w, h;
};
// Letters (name sheet) and digits (number sheet).
GlyphRect name_glyph(char c);
GlyphRect number_glyph(char c);
// The advance after glyph `a` when `b` follows: a kerning pair, else the
// width of `a`.
int glyph_advance(char a, char b, bool digits);

struct EmblemSlot {
  std::uint8_t layers[kEmblemLayers] = {};
  std::uint16_t colours[4][9] = {};
};

struct NameCache {
  std::int16_t slot = -1;
  std::uint8_t style = 0;
  char text[17] = {};
};
struct NumberCache {
  std::int16_t slot = -1;
  char text[4] = {};
};

// Lifetime: caches and emblem slots live for the run; the caches of a kit
// slot are dropped when its glyph sheets load; reset_player_textures
// (tests) forgets everything.
struct PlayerTextureState {
  NameCache names[23];
  NumberCache numbers[23];
  EmblemSlot emblems[kEmblemSlots];
  void* emblem_pack = nullptr;
  std::uint32_t emblem_pack_size = 0;
  int emblem_area = 1;
  int redraws = 0;  // name and number textures drawn
};
extern PlayerTextureState g_player_textures;
void reset_player_textures();
// Drops the name (or number) caches of the models of a kit slot.
void invalidate_glyph_caches(int slot, int name_sheet);

void draw_number_text(ImageBuffer* target, const char* text, ImageBuffer* sheet);
void draw_name_text(int levels, ImageBuffer* target, const char* text, ImageBuffer* sheet, int curvature,
                    int max_width);
void update_player_number_texture(CharacterModel* model);
void update_player_name_texture(CharacterModel* model);
void bind_number_textures(CharacterModel* model);
void bind_name_textures(CharacterModel* model);

void set_emblem_layer(int team_slot, int layer, int value);
int emblem_layer(int team_slot, int layer);
std::uint16_t* emblem_colour(int team_slot, int set, int colour);
void reset_emblem_slots();
void load_emblems(int area);
// The pack arrived (load-queue memory, kept); draws the emblems.
void emblem_pack_arrived(void* data, std::uint32_t size);
void draw_emblems();
void fill_emblem_palette(CharacterModel* model);
void bind_emblem_texture(CharacterModel* model);

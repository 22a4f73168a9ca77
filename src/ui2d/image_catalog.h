// Image catalogues: files of many small images of one size (team flags) in
// three rows, stored packed. A catalogue stays loaded; an image becomes a
// texture only while something shows it (a CatalogImage) and is released by
// the update pass once nothing uses it. Image strips draw lists of such
// images as textured quadrilaterals.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesys/load_queue.h"
#include "ui2d/draw_layers.h"

struct RegisteredTexture;

constexpr int kCatalogRows = 3;

struct CatalogDef {
  FileId file;
  const char* name;
};

struct ImageCatalog {
  std::uint8_t* data = nullptr;
  float corner_uvs[4][3] = {};
  std::int16_t corner_positions[4][2] = {};
  std::uint32_t size = 0;
  std::uint8_t header[4] = {};  // W, H, TW, TH
};

struct CatalogImage {
  CatalogImage* previous = nullptr;
  CatalogImage* next = nullptr;
  ImageCatalog* catalog = nullptr;
  const std::uint8_t* entry = nullptr;
  std::int32_t catalog_number = 0;
  std::int32_t image_number = 0;
  RegisteredTexture* texture = nullptr;
  std::uint8_t row = 0;
  std::uint8_t uses = 0;
  std::uint8_t other_uses = 0;
};

struct ImageSprite {
  ImageSprite* previous = nullptr;
  ImageSprite* next = nullptr;
  struct ImageStrip* strip = nullptr;
  std::int32_t catalog = 0;
  std::int32_t image_number = 0;
  CatalogImage* image = nullptr;
  float corners[4][4] = {};
  std::uint8_t colour[4] = {255, 255, 255, 255};
  std::uint8_t row = 0;
  std::uint8_t flags = 0;
};

struct ImageStrip {
  ImageSprite* first = nullptr;
  ImageSprite* last = nullptr;
  float position[4] = {};
  DrawEntry* draw_entry = nullptr;
  UpdateEntry* update_entry = nullptr;
  std::uint8_t count = 0;
  std::uint8_t visible = 1;
  std::uint8_t layer = 0;
  std::uint8_t dirty = 255;
};

int init_image_catalogs(int count, const CatalogDef* table);
void free_image_catalogs();
void set_catalog_rows(const int rows[3]);
ImageCatalog* load_image_catalog(int n, const int* heap_pair);
ImageCatalog* load_image_catalog_default(int n);
void free_image_catalog(int n);
int image_catalog_loaded(int n);
ImageCatalog* image_catalog_slot(int n);
void* image_catalog_data(int n);
std::size_t image_catalog_size(int n);
int image_catalog_count();
const std::uint8_t* catalog_image_entry(int n, int b, int r);
int move_image_catalog_data(int n, void* new_block);
// Moves loaded catalogue n into a new block (given, or allocated in a memory
// area) and frees the old block; 0 when the catalogue is not loaded.
int move_image_catalog(int n, void* new_block);
int move_image_catalog_to_area(int n, int area);
// Checks and takes a loaded catalogue file into slot n (the load callback's
// work); false when the file is refused.
bool image_catalog_loaded_data(int n, std::uint8_t* data, std::size_t size);
bool check_image_catalog(const std::uint8_t* data, std::size_t size, const char** error = nullptr);

CatalogImage* create_catalog_image(int n, int b, int r);
void catalog_image_ref(CatalogImage* image);
void catalog_image_unref(CatalogImage* image);
void release_catalog_image(CatalogImage* image);
const float* catalog_image_uvs(const CatalogImage* image);
const std::int16_t* catalog_image_corners(const CatalogImage* image);
std::uint32_t catalog_texture_number(int n, int b, int r);
std::uint32_t strip_texture_number(int n, int b, int r);

void add_catalogue_image(CatalogImage* image);
void remove_catalogue_image(CatalogImage* image);
CatalogImage* first_catalogue_image();
CatalogImage* find_catalogue_image(int catalog, int image, int row);
void rebase_catalogue_images(const void* old_address, const void* new_address);
void free_unused_catalogue_images();

void allocate_use_flags(int n);
void clear_use_flag(int catalog, int k);
void set_use_flag(int catalog, int k);
int use_flag(int catalog, int k);
void forget_use_flags();
void reset_catalogues_and_flags();

ImageStrip* create_image_strip_updated();
ImageStrip* create_image_strip();
void free_image_strip(ImageStrip* strip);
ImageSprite* strip_add_item(ImageStrip* strip, int n, int b, int r);
ImageSprite* strip_remove_item(ImageStrip* strip, ImageSprite* item);
void set_strip_visible(ImageStrip* strip, std::uint8_t visible);
void set_strip_position(ImageStrip* strip, const float position[4]);
void image_strip_update(void* strip);
void image_strip_draw(void* strip);

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_catalog_state();

// Texture registry: texture numbers, the images bound to them and the device
// textures made from those images.
//
// Every number in use has one TextureEntry, found or made on lookup and kept
// alive by a reference count: `TexAdd` holds one reference for its binding,
// renderer objects hold theirs through TextureRef, and a plain lookup takes
// one and gives it back (so looking up a number nobody holds makes an entry
// and destroys it again). Number 0 is a fixed entry that is never freed; it
// also heads the change queue.
//
// Edits to a bound image are deferred: `TexDirtyPixels`/`TexDirtyPalette` put
// the entry at the front of the change queue and `TexFlush` re-makes the
// device texture of every queued entry (palettes are expanded into texels, so
// both kinds of change re-make the texture). Drawing the pixels of one number
// with the palette of another uses a 256-record cache of combined textures
// with least-recently-used eviction.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"

struct ImageBuffer;

struct TextureEntry {
  std::uint32_t number = 0;
  std::uint16_t references = 0;
  plat::Direct3DTexture8* texture = nullptr;
  std::uint8_t needs_blending = 0;
  std::uint8_t bound = 0;
  std::uint8_t released = 1;
  ImageBuffer* image = nullptr;
  std::uint8_t* pixels = nullptr;
  std::uint8_t* palette = nullptr;
  std::uint8_t change_flags = 0;
  TextureEntry* queue_prev = nullptr;
  TextureEntry* queue_next = nullptr;
  std::uint8_t* owned_palette = nullptr;  // the zero palette made for images without one
};

constexpr std::uint8_t kTexChangedPixels = 1;
constexpr std::uint8_t kTexChangedPalette = 2;
constexpr int kTexPairCacheSize = 256;

// A counted reference to an entry, held by renderer objects.
class TextureRef {
 public:
  TextureRef();
  TextureRef(const TextureRef& other);
  TextureRef& operator=(const TextureRef& other);
  ~TextureRef();
  void set(std::uint32_t number);
  TextureEntry* entry() const { return entry_; }
  std::uint32_t number() const;

 private:
  TextureEntry* entry_;
};

void TexInit();
void TexTerm();
int TexAdd(ImageBuffer* image);
int TexRelease(ImageBuffer* image);
ImageBuffer* TexGet(std::uint32_t number);
plat::Direct3DTexture8* TexGetTexture(std::uint32_t number);
plat::Direct3DTexture8* TexGetPaired(std::uint32_t a, std::uint32_t b);
void bind_texture(std::uint32_t a, std::uint32_t b);
void TexDirtyPixels(std::uint32_t number);
void TexDirtyPalette(std::uint32_t number);
void TexFlush();

TextureEntry* texture_entry_acquire(std::uint32_t number);
// The entry of a number without creating one or taking a reference; nullptr
// when there is none (0 gives the fixed entry).
TextureEntry* texture_entry_find(std::uint32_t number);
void texture_entry_release(TextureEntry* entry);

// Image header accessors.
int image_width(const ImageBuffer* image);
int image_height(const ImageBuffer* image);
int image_format(const ImageBuffer* image);
int image_width_exp(const ImageBuffer* image);
int image_height_exp(const ImageBuffer* image);
std::uint32_t image_texture_number(const ImageBuffer* image);
std::uint8_t* image_pixels(ImageBuffer* image);
std::uint8_t* image_palette(ImageBuffer* image);
const std::uint8_t* image_pixels(const ImageBuffer* image);
const std::uint8_t* image_palette(const ImageBuffer* image);

// Test view of the registry: whether an entry of the number exists (without
// making one), the number of entries, and the pair-cache occupancy.
bool texture_entry_exists(std::uint32_t number);
int texture_entry_count();
int texture_pair_cache_used();
bool texture_pair_cached(std::uint32_t a, std::uint32_t b);
// The fixed number-0 entry.
TextureEntry* texture_entry_zero();

// Texture image utilities: new registered textures made from raw pixels
// (padded to powers of two), resampled, slanted, scaled, cloned or
// converted, and reading and writing rectangles and palettes of a
// registered texture. Callers give and receive the plain form (palette
// alpha 0..255, natural entry order, left pixel of a 4-bit pair in the high
// nibble); images hold the stored form.
#pragma once

#include <cstdint>

struct RegisteredTexture;

// Smallest power of two from 2 up that is not below n.
int power_of_two_side(int n);
void palette_to_stored(std::uint8_t* palette, int kind);
void palette_from_stored(std::uint8_t* palette, int kind);
void convert_nibble_order(int rows, int width, int code, std::uint8_t* pixels);

RegisteredTexture* create_texture_from_pixels(std::uint32_t number, int code, const std::int16_t size[4],
                                              const std::uint8_t* pixels, std::uint8_t* palette);
RegisteredTexture* create_resampled_texture(int code, const std::uint8_t* pixels, const std::uint8_t* palette,
                                            std::uint32_t number, const std::int16_t* source_size,
                                            const std::int16_t* target_size);
RegisteredTexture* make_slanted_texture(RegisteredTexture* texture, int shift, int rows, const int* width_limit,
                                        std::int32_t number, int area);
RegisteredTexture* make_scaled_texture(RegisteredTexture* texture, const float scale[2], const std::int16_t* size,
                                       std::int32_t number, int area);
RegisteredTexture* clone_registered_texture(std::uint32_t source, std::uint32_t number);
RegisteredTexture* clone_registered_texture_in(std::uint32_t source, std::uint32_t number, int area);
// A copy in `area` kept for allocations that name the area: the current
// area and `area` are made private (share limit 0) for the copy; making the
// previous area current again afterwards opens it to sharing once more.
RegisteredTexture* clone_texture_private(std::uint32_t source, std::uint32_t number, int area);
std::int32_t free_derived_texture_number();

RegisteredTexture* convert_texture_format(std::uint32_t source, std::uint32_t number, int code);

// Rectangles {x, y, w, h} in pixels (null: the whole texture). Writing takes
// rows of w pixels (w / 2 bytes for 4-bit) and returns the pixels pointer;
// reading packs the clipped rows into the buffer and returns it.
const std::uint8_t* write_texture_rect(RegisteredTexture* texture, const std::uint8_t* pixels,
                                       const std::int16_t* rect);
std::uint8_t* read_texture_rect(const RegisteredTexture* texture, std::uint8_t* buffer, const std::int16_t* rect);
std::uint32_t texture_image_bytes(const RegisteredTexture* texture);
std::uint32_t image_bytes_for_size(const RegisteredTexture* texture, const std::int16_t size[4]);

int texture_palette_bytes(const RegisteredTexture* texture);
std::uint8_t* read_texture_palette(const RegisteredTexture* texture, std::uint8_t* buffer);
const std::uint8_t* write_texture_palette(RegisteredTexture* texture, const std::uint8_t* palette);
int texture_image_format_code(const RegisteredTexture* texture);

// The start-up pictures and the title picture, drawn by the generator: the
// publisher's and the studio's bands, and a striped pitch under the game's
// name with the "press a button" caption of every text language.
#pragma once

#include <cstdint>
#include <vector>

#include "writers/demo_manifest.h"

namespace writers {

// Texture packs of the language keys 244 (start-up pictures: textures 20206,
// 20207, 20208) and 245 (title: texture 20367).
inline constexpr FileId kStartupPicturePack = 0x30110;
inline constexpr FileId kTitlePicturePack = 0x30106;
std::vector<std::uint8_t> write_startup_pictures_pack(const DemoContext& context);
std::vector<std::uint8_t> write_title_pack(const DemoContext& context);

// The caption texts of the title, by text language 0..4.
extern const char* const kTitleCaptions[5];

}  // namespace writers

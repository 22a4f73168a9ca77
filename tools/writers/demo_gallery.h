// The gallery's data: the points shop's layout (entry 7 of the menu
// bundles), the credits roll (layout 0x102C3, text bank 21 and its picture
// pack, language text key 231), the stadium tour's layout (0x102D5), the
// trophy room (layout 0x102D8, the 19 trophy models 0x102D6, their texture
// list 0x102D7 and the room's picture pack, language text key 232) and the
// menu texts these screens name, which go into the menu text bank.
#pragma once

#include <cstdint>
#include <vector>

#include "ui2d/layouts.h"
#include "writers/demo_manifest.h"
#include "writers/mesh_writer.h"
#include "writers/text_bank_writer.h"

namespace writers {

inline constexpr int kShopBundleEntry = 7;
inline constexpr FileId kCreditsLayoutFile = 0x102C3;
inline constexpr FileId kCreditsTextBankFile = 0x30101;   // language bank 21
inline constexpr FileId kCreditsPackFile = 0x300F8;       // language text key 231
inline constexpr FileId kTourLayoutFile = 0x102D5;
inline constexpr FileId kTrophyLayoutFile = 0x102D8;
inline constexpr FileId kTrophyModelFile = 0x102D6;
inline constexpr FileId kTrophyTextureFile = 0x102D7;
inline constexpr FileId kTrophyPackFile = 0x30011;        // language text key 232
inline constexpr std::uint16_t kCreditsTextTable = 0x3F0;
// The credits' start line: just below the screen's bottom edge.
inline constexpr float kCreditsStartY = 232.0f;
inline constexpr float kCreditsLinePitch = 18.0f;
// Environment textures of the trophy texture list.
inline constexpr std::uint32_t kTrophyTextureNumbers[10] = {29687, 29688, 29689, 20038, 29690,
                                                             29691, 29692, 29693, 29694, 29695};

LayoutData demo_shop_layout_data();
LayoutData demo_credits_layout_data();
LayoutData demo_tour_layout_data();
LayoutData demo_trophy_layout_data();
// Trophy t's model: a cup turned about the vertical axis, its foot at y = 0
// and its top at -height (y grows downwards).
MeshDataSpec make_trophy_mesh(int trophy);
float trophy_height(int trophy);

std::vector<std::uint8_t> demo_shop_layout(const DemoContext&);
std::vector<std::uint8_t> demo_credits_layout(const DemoContext&);
std::vector<std::uint8_t> demo_credits_text_bank(const DemoContext&);
std::vector<std::uint8_t> demo_credits_pack(const DemoContext&);
std::vector<std::uint8_t> demo_tour_layout(const DemoContext&);
std::vector<std::uint8_t> demo_trophy_layout(const DemoContext&);
std::vector<std::uint8_t> demo_trophy_models(const DemoContext&);
std::vector<std::uint8_t> demo_trophy_textures(const DemoContext&);
std::vector<std::uint8_t> demo_trophy_pack(const DemoContext&);

// The texts of the gallery and the shop in the menu text bank: entries are
// added to the tables the bank already has, and with `add_tables` the
// tables it lacks are added too.
void add_gallery_texts(std::vector<TextTableSpec>& tables, bool add_tables);

}  // namespace writers

// The demo data of the 2D layer: fonts rasterised from the DejaVu faces
// (with button icons drawn here), the interface texture pack, the flag
// catalogues and the text banks.
#pragma once

#include <cstdint>
#include <vector>

#include "writers/demo_manifest.h"
#include "ui2d/layouts.h"
#include "writers/font_writer.h"

namespace writers {

// Font n (1..31) of the 2D layer's font table, as its spec and as the
// stored file (a packed block).
bool demo_font_spec(int n, FontSpec* out);
std::vector<std::uint8_t> demo_font_file(int n);
template <int N>
std::vector<std::uint8_t> demo_font(const DemoContext&) {
  return demo_font_file(N);
}

// The button icon glyphs U+E000..U+E00F at a line height.
std::vector<FontGlyphSpec> button_icon_glyphs(int line_height);

// The interface pack: sheet 20000, position labels 20001, button icons
// 20002, the cards' sheet 20003 and the HUD sheets 20160 and 20161 (the RGBA pixels of each are
// below).
std::vector<std::uint8_t> demo_interface_pack(const DemoContext&);
std::vector<std::uint8_t> demo_interface_sheet();
std::vector<std::uint8_t> demo_position_labels();
std::vector<std::uint8_t> demo_button_icons();
// The HUD's sheets 20160 (radar dots and ball, marker pointers and label
// cells, bars, cards, strategy icons, the players' condition icons) and 20161 (radar pitch frames, the
// panel frame, shoot-out marks), in the same pack.
std::vector<std::uint8_t> demo_hud_sheet();
std::vector<std::uint8_t> demo_hud_second_sheet();

// The overlay cards' sheet: the first texture of the card layout, with its
// art at the rectangles the cards read (texels, x y w h).
struct SheetRect {
  int x, y, w, h;
};
struct NamedSheetRect {
  const char* name;
  SheetRect rect;
};
inline constexpr std::uint32_t kPanelSheetTexture = 20003;
enum PanelSheetRectIndex {
  kPanelSheetBand,
  kPanelSheetPlate,
  kPanelSheetRoleIcon0,
  kPanelSheetWeatherIcon0 = kPanelSheetRoleIcon0 + 4,
  kPanelSheetRectCount = kPanelSheetWeatherIcon0 + 4,
};
inline constexpr NamedSheetRect kPanelSheetRects[kPanelSheetRectCount] = {
    {"band", {64, 36, 64, 32}},
    {"formation plate", {32, 70, 96, 26}},
    {"role icon 0", {1, 16, 12, 12}},
    {"role icon 1", {16, 16, 12, 12}},
    {"role icon 2", {31, 16, 12, 12}},
    {"role icon 3", {46, 16, 12, 12}},
    {"weather icon 0", {0, 96, 32, 32}},
    {"weather icon 1", {64, 96, 32, 32}},
    {"weather icon 2", {32, 96, 32, 32}},
    {"weather icon 3", {96, 96, 32, 32}},
};
std::vector<std::uint8_t> demo_panel_sheet();
// The loading picture 20322 (RGBA pixels below) in the pack of language
// text key 105.
inline constexpr FileId kLoadingPicturePack = 0x3007a;
std::vector<std::uint8_t> demo_loading_picture_pack(const DemoContext&);
std::vector<std::uint8_t> demo_loading_picture();
std::vector<std::uint8_t> demo_flags_small(const DemoContext&);
std::vector<std::uint8_t> demo_flags_large(const DemoContext&);

// Text banks 0 (title), 1 (system texts) and 2 (front end).
std::vector<std::uint8_t> demo_text_bank_0(const DemoContext&);
std::vector<std::uint8_t> demo_text_bank_1(const DemoContext&);
std::vector<std::uint8_t> demo_text_bank_2(const DemoContext&);

// Layout file 65568: the loading indicator.
LayoutData demo_loading_layout_data();
std::vector<std::uint8_t> demo_loading_layout(const DemoContext&);
// Layout files 65564 (the help line's frame), 65562 (markers) and 0x1001d
// (the help bar's cursor).
LayoutData demo_help_frame_layout_data();
LayoutData demo_marker_layout_data();
LayoutData demo_message_cursor_layout_data();
std::vector<std::uint8_t> demo_help_frame_layout(const DemoContext&);
std::vector<std::uint8_t> demo_marker_layout(const DemoContext&);
std::vector<std::uint8_t> demo_message_cursor_layout(const DemoContext&);

}  // namespace writers

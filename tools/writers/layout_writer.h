// Writer for layout files (frames of textured strips, text parts and
// anchors; sets of keys) and layout packs (a relocatable block of packed
// layout files).
#pragma once

#include <cstdint>
#include <vector>

#include "ui2d/layouts.h"

namespace writers {

// The stored bytes of a layout file holding the given contents. Counts are
// written as given (u8 per frame table, u16 keys, u8 set textures).
std::vector<std::uint8_t> write_layout_file(const LayoutData& layout);
// A layout pack: one packed block per file.
std::vector<std::uint8_t> write_layout_pack(const std::vector<std::vector<std::uint8_t>>& files);

// Helpers for building layouts.
std::vector<char> layout_name(const char* text);
// A quadrilateral strip (4 vertices: top-left, top-right, bottom-left,
// bottom-right) at x, y (2D units) of size w, h with texel rectangle
// (u0, v0)-(u1, v1) in a texture of side tw x th.
LayoutPart layout_quad(float x, float y, float w, float h, int u0, int v0, int u1, int v1, int tw, int th,
                       std::uint8_t texture, const std::uint8_t rgba[4]);

// An anchor (a keyed part) at x, y of size w, h (2D units) at a depth.
LayoutAnchor layout_anchor(std::int16_t id, float x, float y, float w, float h, std::int16_t depth = 0);

// Parts on the interface sheet: a solid rectangle of its white texels and
// its soft-edged panel, in a colour of the half range (128 = 1.0).
LayoutPart layout_fill(float x, float y, float w, float h, const std::uint8_t rgba[4]);
LayoutPart layout_soft_panel(float x, float y, float w, float h, const std::uint8_t rgba[4]);
// A text part of font 0, vertically centred and shadowed (style 1), drawn
// just in front of its frame; align 0 left, 1 centre, 2 right.
LayoutTextPart layout_caption(std::uint16_t id, std::uint32_t text_id, float x, float y, float w, float h,
                              std::uint8_t colour, std::uint8_t align);

// An empty layout drawing on the interface sheet (texture 0) with the menu
// font (font 0).
LayoutData interface_sheet_layout();
// A frame of parts at a depth, and a set of keys (end mode 1 plays once)
// drawing on texture 0.
LayoutFrame layout_frame(std::vector<LayoutPart> parts, std::int16_t depth = 0);
LayoutSet layout_key_set(std::vector<LayoutKey> keys, std::uint8_t end_mode = 0);

}  // namespace writers

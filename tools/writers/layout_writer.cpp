/*
 * Serialises layout contents into one block whose records refer to each other by byte offset from
 * its start, and builds the simple parts, frames and sets that go into it. write_layout_file
 * reserves a 16-byte header, then appends names, frames, sets and fonts; each group writes its
 * children first, so their offsets are known when the parent record is filled in. Offset 0 means
 * "nothing there", which works because the header occupies that place. The layout_ helpers only
 * fill in structures, in sixteenths of a 2D unit, and write no bytes themselves.
 */
#include "writers/layout_writer.h"

#include <cmath>
#include <cstring>

#include "platform/byte_order.h"
#include "writers/packed_block_writer.h"

namespace writers {

namespace {

// A growing buffer addressed by offset, since pointers into it would not survive growth. The put
// functions overwrite bytes that reserve has already made and do not extend the buffer, so a
// record must be reserved before it is filled.
class Bytes {
 public:
  std::uint32_t here() const { return static_cast<std::uint32_t>(b_.size()); }
  // The start is rounded up to 4 bytes and the new bytes are zero, so fields a caller leaves out
  // read as 0. With 6 bytes in the buffer, reserve(8) returns 8 and leaves 16.
  std::uint32_t reserve(std::size_t n) {
    align();
    const std::uint32_t at = here();
    b_.resize(b_.size() + n, 0);
    return at;
  }
  void align() {
    while (b_.size() % 4) b_.push_back(0);
  }
  void put8(std::uint32_t at, std::uint8_t v) { b_[at] = v; }
  void put16(std::uint32_t at, std::int32_t v) { plat::store_u16_le(&b_[at], static_cast<std::uint16_t>(v)); }
  void put32(std::uint32_t at, std::uint32_t v) { plat::store_u32_le(&b_[at], v); }
  std::uint32_t add(const void* data, std::size_t n) {
    const std::uint32_t at = reserve(n);
    if (n) std::memcpy(&b_[at], data, n);
    return at;
  }
  std::vector<std::uint8_t> take() { return std::move(b_); }

 private:
  std::vector<std::uint8_t> b_;
};

// An empty list stores nothing and yields 0, the mark for an absent array.
std::uint32_t add_s16(Bytes& out, const std::vector<std::int16_t>& v) {
  if (v.empty()) return 0;
  const std::uint32_t at = out.reserve(v.size() * 2);
  for (std::size_t i = 0; i < v.size(); ++i) out.put16(at + static_cast<std::uint32_t>(2 * i), v[i]);
  return at;
}

// Lays down the strings, then the table of their offsets, then a section of count and table
// offset, and last points the header field at the section. An empty list still gets a section,
// with count 0 and table 0.
std::uint32_t add_names(Bytes& out, std::uint32_t header_field, const std::vector<std::vector<char>>& names) {
  std::vector<std::uint32_t> offsets;
  for (const auto& n : names) offsets.push_back(out.add(n.data(), n.size()));
  const std::uint32_t table = names.empty() ? 0 : out.reserve(4 * names.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) out.put32(table + static_cast<std::uint32_t>(4 * i), offsets[i]);
  const std::uint32_t section = out.reserve(8);
  out.put32(section, static_cast<std::uint32_t>(names.size()));
  out.put32(section + 4, table);
  out.put32(header_field, section);
  return section;
}

// The arrays go in before the record that points to them. Byte 0 of the record stays zero.
std::uint32_t add_part(Bytes& out, const LayoutPart& p) {
  const std::uint32_t vertices = add_s16(out, p.vertices);
  const std::uint32_t uvs = add_s16(out, p.uvs);
  const std::uint32_t colours = p.colours.empty() ? 0 : out.add(p.colours.data(), p.colours.size());
  const std::uint32_t at = out.reserve(kLayoutPartBytes);
  out.put8(at + 1, p.cull);
  out.put8(at + 2, p.vertex_colours);
  out.put8(at + 3, p.texture);
  out.put16(at + 4, p.vertex_count);
  for (int i = 0; i < 4; ++i) out.put8(at + 6 + static_cast<std::uint32_t>(i), p.colour[i]);
  for (int i = 0; i < 3; ++i) out.put16(at + 10 + 2 * static_cast<std::uint32_t>(i), p.offset[i]);
  out.put32(at + 16, vertices);
  out.put32(at + 20, uvs);
  // The colour array is linked only when the part asks for vertex colours; otherwise the offset
  // stays 0 even if colours were stored.
  out.put32(at + 24, p.vertex_colours ? colours : 0);
  return at;
}

// Parts are reached through a table of offsets, because each has arrays of its own, while text
// parts and anchors have a fixed size and lie back to back in one array. The three counts are
// single bytes, so a frame can state at most 255 of each kind.
std::uint32_t add_frame(Bytes& out, const LayoutFrame& f) {
  std::vector<std::uint32_t> parts;
  for (const LayoutPart& p : f.parts) parts.push_back(add_part(out, p));
  const std::uint32_t part_table = parts.empty() ? 0 : out.reserve(4 * parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) out.put32(part_table + static_cast<std::uint32_t>(4 * i), parts[i]);
  const std::uint32_t texts = f.text_parts.empty() ? 0 : out.reserve(kLayoutTextPartBytes * f.text_parts.size());
  for (std::size_t i = 0; i < f.text_parts.size(); ++i) {
    const LayoutTextPart& t = f.text_parts[i];
    const auto at = texts + static_cast<std::uint32_t>(kLayoutTextPartBytes * i);
    out.put8(at + 1, t.font);
    out.put8(at + 2, t.format);
    out.put16(at + 4, t.x);
    out.put16(at + 6, t.y);
    out.put16(at + 8, t.depth);
    out.put16(at + 10, t.width);
    out.put16(at + 12, t.height);
    out.put8(at + 14, t.style);
    out.put8(at + 15, t.colour);
    out.put16(at + 16, t.id);
    out.put32(at + 20, t.text_id);
  }
  const std::uint32_t anchors = f.anchors.empty() ? 0 : out.reserve(kLayoutAnchorBytes * f.anchors.size());
  for (std::size_t i = 0; i < f.anchors.size(); ++i) {
    const LayoutAnchor& a = f.anchors[i];
    const auto at = anchors + static_cast<std::uint32_t>(kLayoutAnchorBytes * i);
    out.put16(at + 2, a.id);
    out.put16(at + 4, a.x);
    out.put16(at + 6, a.y);
    out.put16(at + 8, a.depth);
    out.put16(at + 10, a.width);
    out.put16(at + 12, a.height);
  }
  const std::uint32_t at = out.reserve(kLayoutFrameBytes);
  out.put8(at, static_cast<std::uint8_t>(f.parts.size()));
  out.put8(at + 1, static_cast<std::uint8_t>(f.text_parts.size()));
  out.put8(at + 2, static_cast<std::uint8_t>(f.anchors.size()));
  for (int i = 0; i < 4; ++i) out.put16(at + 4 + 2 * static_cast<std::uint32_t>(i), f.origin[i]);
  out.put32(at + 12, part_table);
  out.put32(at + 16, texts);
  out.put32(at + 20, anchors);
  return at;
}

// A key takes 4 bytes, the frame number followed by the duration. The key count has 16 bits, but
// the texture count only 8.
std::uint32_t add_set(Bytes& out, const LayoutSet& s) {
  const std::uint32_t keys = s.keys.empty() ? 0 : out.reserve(4 * s.keys.size());
  for (std::size_t i = 0; i < s.keys.size(); ++i) {
    out.put16(keys + static_cast<std::uint32_t>(4 * i), s.keys[i].frame);
    out.put16(keys + static_cast<std::uint32_t>(4 * i + 2), s.keys[i].duration);
  }
  std::vector<std::int16_t> t(s.textures.begin(), s.textures.end());
  const std::uint32_t textures = add_s16(out, t);
  const std::uint32_t at = out.reserve(kLayoutSetBytes);
  out.put16(at, static_cast<std::int32_t>(s.keys.size()));
  out.put8(at + 2, s.end_mode);
  out.put8(at + 3, static_cast<std::uint8_t>(s.textures.size()));
  out.put32(at + 4, keys);
  out.put32(at + 8, textures);
  return at;
}

// Same section shape as add_names writes, for records that are already in the buffer.
void add_table_section(Bytes& out, std::uint32_t header_field, const std::vector<std::uint32_t>& offsets) {
  const std::uint32_t table = offsets.empty() ? 0 : out.reserve(4 * offsets.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) out.put32(table + static_cast<std::uint32_t>(4 * i), offsets[i]);
  const std::uint32_t section = out.reserve(8);
  out.put32(section, static_cast<std::uint32_t>(offsets.size()));
  out.put32(section + 4, table);
  out.put32(header_field, section);
}

}  // namespace

std::vector<std::uint8_t> write_layout_file(const LayoutData& layout) {
  Bytes out;
  // Must be the first reservation: the header words at 0, 4, 8 and 12 are patched later with the
  // sections for texture names, frames, sets and font names.
  out.reserve(16);
  add_names(out, 0, layout.texture_names);
  std::vector<std::uint32_t> frames, sets;
  for (const LayoutFrame& f : layout.frames) frames.push_back(add_frame(out, f));
  add_table_section(out, 4, frames);
  for (const LayoutSet& s : layout.sets) sets.push_back(add_set(out, s));
  add_table_section(out, 8, sets);
  add_names(out, 12, layout.font_names);
  return out.take();
}

// Entry i of the block is file i, so the order of the input is the numbering in the pack. An empty
// file keeps its entry.
std::vector<std::uint8_t> write_layout_pack(const std::vector<std::vector<std::uint8_t>>& files) {
  RelocatableBlockWriter block(static_cast<int>(files.size()));
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::vector<std::uint8_t> packed = write_packed_block(files[i], 1);
    block.set_entry(static_cast<int>(i), block.add_data(packed.data(), packed.size()));
  }
  return block.finish();
}

// The terminating zero is part of the stored name.
std::vector<char> layout_name(const char* text) { return std::vector<char>(text, text + std::strlen(text) + 1); }

LayoutPart layout_quad(float x, float y, float w, float h, int u0, int v0, int u1, int v1, int tw, int th,
                       std::uint8_t texture, const std::uint8_t rgba[4]) {
  LayoutPart p;
  p.texture = texture;
  p.vertex_count = 4;
  for (int i = 0; i < 4; ++i) p.colour[i] = rgba[i];
  // Positions are rounded to the nearest sixteenth, so 10.5 becomes 168. Texture coordinates run
  // to 4096 for a full side and drop the fraction: texel 121 of 128 gives 3872.
  auto fx = [](float v) { return static_cast<std::int16_t>(std::lround(v * 16.0f)); };
  auto uv = [](int t, int side) { return static_cast<std::int16_t>((t * 4096) / side); };
  const float xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
  const int us[4] = {u0, u1, u0, u1}, vs[4] = {v0, v0, v1, v1};
  for (int i = 0; i < 4; ++i) {
    p.vertices.insert(p.vertices.end(), {fx(xs[i]), fx(ys[i]), 0});
    p.uvs.insert(p.uvs.end(), {uv(us[i], tw), uv(vs[i], th)});
  }
  return p;
}

// Values are cut toward zero here, not rounded as in layout_quad: 10.05 gives 160 here and 161
// there.
LayoutAnchor layout_anchor(std::int16_t id, float x, float y, float w, float h, std::int16_t depth) {
  LayoutAnchor a;
  a.id = id;
  a.x = static_cast<std::int16_t>(x * 16);
  a.y = static_cast<std::int16_t>(y * 16);
  a.width = static_cast<std::int16_t>(w * 16);
  a.height = static_cast<std::int16_t>(h * 16);
  a.depth = depth;
  return a;
}

// The texel rectangle lies inside a 128x128 sheet and becomes u 3872 to 4032 and v 4000 to 4032.
LayoutPart layout_fill(float x, float y, float w, float h, const std::uint8_t rgba[4]) {
  return layout_quad(x, y, w, h, 121, 125, 126, 126, 128, 128, 0, rgba);
}

LayoutPart layout_soft_panel(float x, float y, float w, float h, const std::uint8_t rgba[4]) {
  return layout_quad(x, y, w, h, 64, 36, 127, 67, 128, 128, 0, rgba);
}

LayoutTextPart layout_caption(std::uint16_t id, std::uint32_t text_id, float x, float y, float w, float h,
                              std::uint8_t colour, std::uint8_t align) {
  LayoutTextPart t;
  t.font = 0;
  // The alignment sits in the low bits and bit 4 is set on top, so centred text has format 17.
  t.format = static_cast<std::uint8_t>(align | (1 << 4));
  t.x = static_cast<std::int16_t>(x * 16);
  t.y = static_cast<std::int16_t>(y * 16);
  t.width = static_cast<std::int16_t>(w * 16);
  t.height = static_cast<std::int16_t>(h * 16);
  t.depth = -2;
  t.style = 1;
  t.colour = colour;
  t.id = id;
  t.text_id = text_id;
  return t;
}

// Both names land at index 0, the number that layout_fill, layout_soft_panel, layout_caption and
// layout_key_set use. Callers that push other names in front would shift them.
LayoutData interface_sheet_layout() {
  LayoutData d;
  d.texture_names.push_back(layout_name("interface_sheet"));
  d.font_names.push_back(layout_name("wkm"));
  return d;
}

// The depth goes into the third origin value; the others keep their defaults.
LayoutFrame layout_frame(std::vector<LayoutPart> parts, std::int16_t depth) {
  LayoutFrame f;
  f.parts = std::move(parts);
  f.origin[2] = depth;
  return f;
}

LayoutSet layout_key_set(std::vector<LayoutKey> keys, std::uint8_t end_mode) {
  LayoutSet s;
  s.keys = std::move(keys);
  s.end_mode = end_mode;
  s.textures = {0};
  return s;
}

}  // namespace writers

// The layouts of the 2D layer drawn by the generator: the loading indicator
// (layout file 65568) with its five sets, on the interface sheet 20000.
#include <cmath>

#include "writers/demo_ui2d.h"
#include "writers/layout_writer.h"

namespace writers {

namespace {

constexpr std::uint8_t kPanel[4] = {20, 30, 60, 100};    // half range: dark blue, 78% opaque
constexpr std::uint8_t kBright[4] = {128, 128, 128, 128};  // white
constexpr std::uint8_t kDim[4] = {60, 80, 110, 90};

// The sheet's soft-edged white panel (texels 64..127 x 36..67) stretched
// over a box.
LayoutPart panel(float x, float y, float w, float h, const std::uint8_t* rgba) {
  return layout_quad(x, y, w, h, 64, 36, 127, 67, 128, 128, 0, rgba);
}

LayoutFrame frame_of(std::vector<LayoutPart> parts) { return layout_frame(std::move(parts)); }
LayoutSet set_of(std::vector<LayoutKey> keys, std::uint8_t end_mode = 0) {
  return layout_key_set(std::move(keys), end_mode);
}

}  // namespace

LayoutData demo_loading_layout_data() {
  LayoutData d;
  d.texture_names.push_back(layout_name("interface_sheet"));
  d.font_names.push_back(layout_name("wkm"));
  // Frame 0: the caption box (text part 0 shows "Loading...").
  LayoutFrame caption = frame_of({panel(96, 176, 144, 28, kPanel)});
  LayoutTextPart text;
  text.font = 0;
  text.format = 1 | (1 << 4);  // centred both ways
  text.x = 96 * 16;
  text.y = 176 * 16;
  text.width = 144 * 16;
  text.height = 28 * 16;
  text.depth = -1;
  text.id = 0;
  text.text_id = 0x10001;
  caption.text_parts.push_back(text);
  // Frame 1: the backing strip of the indicator.
  LayoutFrame strip = frame_of({panel(-256, 168, 512, 44, kDim)});
  // Frames 2..9: eight dots, one lit in turn.
  std::vector<LayoutFrame> dots;
  for (int lit = 0; lit < 8; ++lit) {
    std::vector<LayoutPart> parts;
    for (int i = 0; i < 8; ++i)
      parts.push_back(panel(-88.0f + 12.0f * static_cast<float>(i), 184, 8, 8, i == lit ? kBright : kDim));
    dots.push_back(frame_of(std::move(parts)));
  }
  // Frame 10: the full-width bar of the plain indicator.
  LayoutFrame bar = frame_of({panel(-104, 184, 104, 8, kBright)});
  d.frames = {caption, strip};
  d.frames.insert(d.frames.end(), dots.begin(), dots.end());
  d.frames.push_back(bar);
  // Set 0 caption, 1 strip, 2 plain bar, 3 running dots, 4 spare (hidden).
  std::vector<LayoutKey> dot_keys;
  for (std::uint16_t i = 0; i < 8; ++i) dot_keys.push_back({static_cast<std::uint16_t>(2 + i), 5});
  d.sets = {set_of({{0, 1}}), set_of({{1, 1}}), set_of({{10, 1}}), set_of(dot_keys), set_of({{1, 1}})};
  return d;
}

std::vector<std::uint8_t> demo_loading_layout(const DemoContext&) {
  return write_layout_file(demo_loading_layout_data());
}

namespace {

LayoutData sheet_layout() { return interface_sheet_layout(); }

}  // namespace

LayoutData demo_help_frame_layout_data() {
  LayoutData d = sheet_layout();
  constexpr std::uint8_t kBar[4] = {10, 16, 34, 110};
  constexpr std::uint8_t kLine[4] = {90, 100, 128, 128};
  // Frame 0: the dark strip behind the help text (y 158..186).
  LayoutFrame strip = frame_of({panel(-264, 158, 528, 30, kBar)});
  // The line's text is drawn 525 behind the frame's nearest part (the light
  // line), so the dark strip sits further back than that.
  strip.origin[2] = 1000;
  // Frame 1: the light line over it, and the clip rectangle of the text:
  // anchor 0 starts it just behind the text (drawn first), anchor 1 ends it
  // just in front, so the clip holds the text alone and nothing else on the
  // screen (a wider span would cut the menus drawn between).
  LayoutFrame line = frame_of({panel(-264, 155, 528, 4, kLine)});
  line.origin[2] = 399;
  line.anchors = {layout_anchor(0, -240, 156, 480, 32, 551), layout_anchor(1, -240, 156, 480, 32, 501)};
  d.frames = {strip, line};
  d.sets = {set_of({{0, 1}}), set_of({{1, 1}})};
  return d;
}

LayoutData demo_marker_layout_data() {
  LayoutData d = sheet_layout();
  static constexpr std::uint8_t kColours[4][4] = {
      {128, 128, 128, 128}, {120, 100, 20, 128}, {20, 60, 120, 128}, {20, 100, 40, 128}};
  for (int k = 0; k < 4; ++k) {
    // Two frames a set: the marker and a slightly larger pulse of it.
    d.frames.push_back(frame_of({panel(-6, -6, 12, 12, kColours[k])}));
    d.frames.push_back(frame_of({panel(-7, -7, 14, 14, kColours[k])}));
    const auto f = static_cast<std::uint16_t>(2 * k);
    d.sets.push_back(set_of({{f, 20}, {static_cast<std::uint16_t>(f + 1), 20}}));
  }
  return d;
}

LayoutData demo_message_cursor_layout_data() {
  LayoutData d = sheet_layout();
  constexpr std::uint8_t kOn[4] = {128, 120, 60, 128};
  constexpr std::uint8_t kOff[4] = {128, 120, 60, 40};
  // A small blinking block at the right end of the help bar.
  d.frames = {frame_of({panel(236, 196, 8, 8, kOn)}), frame_of({panel(236, 196, 8, 8, kOff)})};
  d.sets = {set_of({{0, 30}, {1, 30}})};
  return d;
}

std::vector<std::uint8_t> demo_help_frame_layout(const DemoContext&) {
  return write_layout_file(demo_help_frame_layout_data());
}
std::vector<std::uint8_t> demo_marker_layout(const DemoContext&) { return write_layout_file(demo_marker_layout_data()); }
std::vector<std::uint8_t> demo_message_cursor_layout(const DemoContext&) {
  return write_layout_file(demo_message_cursor_layout_data());
}

}  // namespace writers

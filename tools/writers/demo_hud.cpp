// The HUD's layouts and texts drawn by the generator. The score and clock
// sit in a dark translucent band at the top left of the screen, white text
// over it, so they read over the green of the pitch:
//
//   [emblem] 2 - 1 [emblem]  37:12  1st     (clock running)
//   [emblem] 2 - 1 [emblem]  LOSS TIME      (regular time over)
//
// Set 0 holds the eight animations the display picks by its score and
// clock states: 0/1 both parts (period parity 0/1), 2/3 score and loss
// time, 4/5 score only, 6 clock only, 7 loss time only.
#include "writers/demo_hud.h"

#include "writers/demo_result.h"
#include "writers/layout_writer.h"
#include "writers/text_bank_writer.h"

namespace writers {

namespace {

constexpr std::uint8_t kBand[4] = {12, 18, 40, 104};     // half range: deep navy, 80% opaque
constexpr std::uint8_t kBandEdge[4] = {128, 128, 128, 110};
constexpr std::uint8_t kMark[4] = {128, 128, 128, 128};
constexpr std::uint8_t kNoColour = 255;                   // labels keep their white
constexpr float kPeriodBox[4] = {-64.0f, -206.0f, 28.0f, 26.0f};
constexpr float kLossTimeBox[4] = {-136.0f, -206.0f, 72.0f, 26.0f};

LayoutPart band(float x, float y, float w, float h, const std::uint8_t* rgba) {
  return layout_quad(x, y, w, h, 64, 36, 127, 67, 128, 128, 0, rgba);
}

LayoutTextPart text_part(std::uint16_t id, const float box[4], std::uint32_t text_id, std::uint8_t format) {
  LayoutTextPart t;
  t.font = 0;
  t.format = static_cast<std::uint8_t>(format | (1 << 4));  // centred vertically
  t.x = static_cast<std::int16_t>(box[0] * 16);
  t.y = static_cast<std::int16_t>(box[1] * 16);
  t.width = static_cast<std::int16_t>(box[2] * 16);
  t.height = static_cast<std::int16_t>(box[3] * 16);
  t.depth = -2;
  t.colour = kNoColour;
  t.id = id;
  t.text_id = text_id;
  return t;
}

// One frame of the display: the band over the parts shown, every text part
// and emblem place (parts not shown are hidden by the display itself).
LayoutFrame score_clock_frame(bool score, bool clock) {
  const float* p = kHudPanelBox;
  const float score_w = 100.0f;
  const float x = score ? p[0] : p[0] + score_w;
  const float w = (score ? score_w : 0.0f) + (clock ? p[2] - score_w : 0.0f);
  std::vector<LayoutPart> parts = {band(x, p[1], w, p[3], kBand), band(x, p[1] + p[3], w, 2, kBandEdge)};
  // The dash between the goals and the colon between minutes and seconds.
  if (score) parts.push_back(band(-179.0f, -194.0f, 6.0f, 2.0f, kMark));
  if (clock) {
    parts.push_back(band(-96.0f, -198.0f, 2.0f, 2.0f, kMark));
    parts.push_back(band(-96.0f, -189.0f, 2.0f, 2.0f, kMark));
  }
  LayoutFrame f = layout_frame(std::move(parts));
  f.text_parts = {
      text_part(0, kHudGoalsBox[0], 0, 1),
      text_part(1, kHudGoalsBox[1], 0, 1),
      text_part(2, kPeriodBox, 0, 1),
      text_part(3, kHudMinuteBox, 0, 2),
      text_part(4, kHudSecondBox, 0, 0),
      text_part(5, kLossTimeBox, kHudLossTimeText, 1),
  };
  // Emblems left and right of the goals; 2 and 3 the places used when
  // both teams carry the alternative flag.
  const auto emblem = [](std::int16_t id, const float* b) { return layout_anchor(id, b[0], b[1], b[2], b[3], -1); };
  f.anchors = {emblem(0, kHudEmblemBox[0]), emblem(1, kHudEmblemBox[1]), emblem(2, kHudEmblemBox[0]),
               emblem(3, kHudEmblemBox[1])};
  return f;
}

}  // namespace

LayoutData demo_hud_layout_data() {
  LayoutData d;
  d.texture_names.push_back(layout_name("interface_sheet"));
  d.font_names.push_back(layout_name("wkm"));
  // Frames: 0 both parts, 1 score only, 2 clock only.
  d.frames = {score_clock_frame(true, true), score_clock_frame(true, false), score_clock_frame(false, true)};
  LayoutSet s = layout_key_set({{0, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}}, 1);
  d.sets = {s};
  return d;
}

std::vector<std::uint8_t> demo_hud_layout(const DemoContext&) { return write_layout_file(demo_hud_layout_data()); }

std::vector<std::uint8_t> demo_replay_panel_layout(const DemoContext&) {
  LayoutData d = interface_sheet_layout();
  d.frames = {layout_frame({})};
  d.sets = {layout_key_set({{0, 1}})};
  return write_layout_file(d);
}

std::vector<std::uint8_t> demo_text_bank_11(const DemoContext&) {
  TextTableSpec periods;
  periods.id = 10;
  periods.entries = {{9, 0, "Friendly"},  {17, 0, "ET1"}, {18, 0, "1st"},
                     {19, 0, "ET2"},      {20, 0, "2nd"}, {21, 0, "LOSS TIME"}};
  TextTableSpec captions;
  captions.id = 11;
  captions.entries = {{0x20, 0, "Offside"}, {0x21, 0, "Foul"},      {0x22, 0, "Replay"},    {0x2C, 0, "Foul"},
                      {0x2D, 0, "Offside"}, {0x3F, 0, "Fine"},      {0x43, 0, "Cloudy"},    {0x44, 0, "Fine"},
                      {0x45, 0, "Rain"},    {0x46, 0, "Snow"},      {0x47, 0, "Night"},     {0x48, 0, "Windy"}};
  add_result_texts(periods, captions);
  return write_text_bank({periods, captions});
}

}  // namespace writers

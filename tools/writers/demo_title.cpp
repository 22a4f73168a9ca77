// Pictures of the start-up and title screens. Texels are RGBA with the
// console's alpha scale (128 opaque).
#include "writers/demo_title.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "writers/font_writer.h"
#include "writers/packed_block_writer.h"
#include "writers/texture_pack_writer.h"

namespace writers {

const char* const kTitleCaptions[5] = {"PRESS ANY BUTTON", "APPUYEZ SUR UN BOUTON", "BELIEBIGE TASTE DRÜCKEN",
                                       "PREMI UN PULSANTE", "PULSA CUALQUIER BOT\xC3\x93N"};

namespace {

constexpr std::uint8_t kOpaque = 128;
const char* const kBoldFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Colour {
  std::uint8_t r, g, b;
};
constexpr Colour kNavy{16, 28, 72};
constexpr Colour kDarkGreen{10, 60, 28};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kShadow{0, 0, 0};
constexpr Colour kGold{250, 200, 40};

class Canvas {
 public:
  Canvas(int width, int height, Colour fill, bool clear = false)
      : width_(width), height_(height), clear_(clear), px_(static_cast<std::size_t>(width) * height * 4) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) set(x, y, fill, clear ? 0.0f : 1.0f);
  }
  void set(int x, int y, Colour c, float coverage = 1.0f) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &px_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    auto mix = [coverage](std::uint8_t a, std::uint8_t b) {
      return static_cast<std::uint8_t>(std::lround(a + (b - a) * coverage));
    };
    p[0] = mix(p[0], c.r);
    p[1] = mix(p[1], c.g);
    p[2] = mix(p[2], c.b);
    // A clear canvas keeps the coverage as its alpha; others are opaque.
    p[3] = clear_ ? std::max(p[3], static_cast<std::uint8_t>(std::lround(kOpaque * coverage))) : kOpaque;
  }
  void rect(int x0, int y0, int w, int h, Colour c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) set(x, y, c);
  }
  // Text centred on (cx, top), with a drop shadow.
  void text(const std::string& s, int size, int cx, int top, Colour c, bool shadow = true) {
    TextCoverage t = render_text_coverage(kBoldFace, size, s);
    int x0 = cx - t.width / 2;
    for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
      int off = pass == 0 ? std::max(1, size / 16) : 0;
      for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
          if (std::uint8_t v = t.pixels[static_cast<std::size_t>(y) * t.width + x])
            set(x0 + x + off, top + y + off, pass == 0 ? kShadow : c, v / 255.0f);
    }
  }
  // An ellipse outline of a given thickness.
  void ellipse(float cx, float cy, float rx, float ry, float thickness, Colour c) {
    for (int y = static_cast<int>(cy - ry - thickness); y <= cy + ry + thickness; ++y)
      for (int x = static_cast<int>(cx - rx - thickness); x <= cx + rx + thickness; ++x) {
        float d = std::sqrt(((x - cx) / rx) * ((x - cx) / rx) + ((y - cy) / ry) * ((y - cy) / ry));
        float dist = std::fabs(d - 1.0f) * std::min(rx, ry);
        if (dist < thickness) set(x, y, c, std::min(1.0f, thickness - dist));
      }
  }
  void disc(float cx, float cy, float r, Colour c) {
    for (int y = static_cast<int>(cy - r - 1); y <= cy + r + 1; ++y)
      for (int x = static_cast<int>(cx - r - 1); x <= cx + r + 1; ++x) {
        float d = std::hypot(x - cx, y - cy);
        if (d < r + 0.5f) set(x, y, c, std::clamp(r + 0.5f - d, 0.0f, 1.0f));
      }
  }
  // Copies a rectangle of another canvas to (x, y).
  void blit(const Canvas& from, int sx, int sy, int w, int h, int x, int y) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const std::uint8_t* p = &from.px_[(static_cast<std::size_t>(sy + j) * from.width_ + sx + i) * 4];
        if (x + i < 0 || y + j < 0 || x + i >= width_ || y + j >= height_) continue;
        std::memcpy(&px_[(static_cast<std::size_t>(y + j) * width_ + x + i) * 4], p, 4);
      }
  }
  PackImageSpec image(std::uint32_t number, const char* name) const {
    PackImageSpec spec;
    spec.name = name;
    spec.image.type = 4;
    spec.image.width = width_;
    spec.image.height = height_;
    spec.image.number = number;
    spec.image.with_palette = false;
    spec.image.levels.push_back(px_);
    return spec;
  }

 private:
  int width_, height_;
  bool clear_;
  std::vector<std::uint8_t> px_;
};

// The title picture: a pitch in broadcast perspective (mown stripes, the
// halfway line and centre circle), the game's name above it, a ball.
void draw_title_picture(Canvas& c) {
  for (int y = 0; y < 448; ++y) {
    // Stripes grow wider towards the viewer.
    float depth = (y - 150) / 298.0f;
    int band = y < 150 ? 0 : static_cast<int>(std::floor(std::pow(std::max(depth, 0.0f), 0.7f) * 9.0f));
    Colour grass = band % 2 ? Colour{34, 120, 48} : Colour{44, 140, 58};
    if (y < 150) grass = Colour{static_cast<std::uint8_t>(20 + y / 10), static_cast<std::uint8_t>(40 + y / 5), 90};
    for (int x = 0; x < 512; ++x) c.set(x, y, grass);
  }
  // Touch line at the horizon, halfway line and centre circle.
  c.rect(0, 150, 512, 3, kWhite);
  for (int y = 150; y < 448; ++y) c.rect(255, y, 2 + (y - 150) / 100, 1, kWhite);
  c.ellipse(256, 300, 150, 70, 2.5f, kWhite);
  c.disc(256, 300, 4, kWhite);
  // The ball on the centre spot, with a few dark patches.
  c.disc(300, 270, 18, kWhite);
  for (float a : {0.3f, 2.4f, 4.5f}) c.disc(300 + 9 * std::cos(a), 270 + 9 * std::sin(a), 5, Colour{30, 30, 30});
  c.disc(300, 270, 5, Colour{30, 30, 30});
  c.text("KICKVALE 5", 64, 256, 24, kWhite);
  c.text("DEMO 2", 28, 256, 100, kGold);
}

std::vector<std::uint8_t> pack(const std::vector<PackImageSpec>& images) {
  return write_packed_block(write_texture_pack(images), 1);
}

}  // namespace

std::vector<std::uint8_t> write_title_pack(const DemoContext&) {
  Canvas title(512, 512, Colour{0, 0, 0});
  draw_title_picture(title);
  // The captions: 256 x 21 rectangles below the picture, by language.
  static constexpr int kCaptionOrigins[5][2] = {{0, 449}, {0, 470}, {0, 491}, {256, 449}, {256, 470}};
  for (int l = 0; l < 5; ++l) {
    Canvas caption(256, 21, Colour{0, 0, 0}, true);
    caption.text(kTitleCaptions[l], 14, 128, 1, kWhite);
    title.blit(caption, 0, 0, 256, 21, kCaptionOrigins[l][0], kCaptionOrigins[l][1]);
  }
  return pack({title.image(20367, "title")});
}

std::vector<std::uint8_t> write_startup_pictures_pack(const DemoContext&) {
  // The publisher's band on navy; its top-left patch is the background.
  Canvas publisher(512, 128, kNavy);
  publisher.rect(0, 84, 512, 2, kGold);
  publisher.text("QUORIX", 56, 256, 8, kWhite);
  // The studio's band, cut into two 255 x 87 halves stacked in one texture.
  Canvas band(510, 87, kDarkGreen);
  band.text("KICKVALE STUDIO", 40, 255, 6, kWhite);
  band.text("presents", 20, 255, 56, kGold, false);
  Canvas studio(256, 256, kDarkGreen);
  studio.blit(band, 0, 0, 255, 87, 1, 0);
  studio.blit(band, 255, 0, 255, 87, 1, 88);
  Canvas background(32, 32, kDarkGreen);
  return pack({background.image(20206, "startup_a"), publisher.image(20207, "startup_b"),
               studio.image(20208, "startup_c")});
}

}  // namespace writers

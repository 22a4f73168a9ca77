#include "writers/demo_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "writers/demo_league.h"
#include "writers/demo_stadium.h"
#include "writers/image_writer.h"
#include "writers/packed_block_writer.h"

namespace writers {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kShowEnd = 0xff000001u, kHideSlots = 0xff000002u, kEffects = 0xff000004u;
constexpr std::uint8_t kPackedZlib = 1;

void put_u32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_f32(Bytes& b, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  put_u32(b, v);
}
void set_u32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 32-bit picture drawn by a function of (u, v) in 0..1 giving RGBA 0..1.
struct Rgba {
  float r, g, b, a;
};
Bytes picture(std::uint32_t number, int size, const std::function<Rgba(float, float)>& f) {
  ImageSpec spec;
  spec.type = 4;
  spec.width = spec.height = size;
  spec.number = number;
  spec.with_palette = false;
  Bytes px(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const Rgba c = f((static_cast<float>(x) + 0.5f) / static_cast<float>(size), (static_cast<float>(y) + 0.5f) / static_cast<float>(size));
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
      p[1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
      p[2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
      p[3] = static_cast<std::uint8_t>(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 128.0f));
    }
  spec.levels.push_back(std::move(px));
  return write_image(spec);
}

float radius(float u, float v, float cu = 0.5f, float cv = 0.5f) { return std::hypot(u - cu, v - cv) * 2.0f; }
float falloff(float r, float power) { return r >= 1.0f ? 0.0f : std::pow(1.0f - r, power); }

Rgba glow(float u, float v, float r, float g, float b, float power) {
  const float a = falloff(radius(u, v), power);
  return {r, g, b, a};
}

// The flare sheet: a ring, a small disc, a hexagon, a dot and a halo in
// the areas the lens flare reads.
Rgba flare_sheet(float u, float v) {
  auto in = [&](float u0, float u1, float v0, float v1, float* lu, float* lv) {
    if (u < u0 || u >= u1 || v < v0 || v >= v1) return false;
    *lu = (u - u0) / (u1 - u0);
    *lv = (v - v0) / (v1 - v0);
    return true;
  };
  float lu, lv;
  if (in(0, 0.5f, 0, 0.5f, &lu, &lv)) {
    const float r = radius(lu, lv);
    return {0.9f, 0.95f, 1.0f, std::max(0.0f, 1.0f - std::fabs(r - 0.8f) * 8.0f) * 0.8f};
  }
  if (in(0.5f, 0.75f, 0, 0.25f, &lu, &lv)) return glow(lu, lv, 1.0f, 0.85f, 0.6f, 0.5f);
  if (in(0.75f, 1, 0, 0.25f, &lu, &lv)) return glow(lu, lv, 0.6f, 1.0f, 0.7f, 1.0f);
  if (in(0, 0.5f, 0.5f, 1, &lu, &lv)) {
    const float x = std::fabs(lu - 0.5f) * 2.0f, y = std::fabs(lv - 0.5f) * 2.0f;
    const float hex = std::max(x * 0.866f + y * 0.5f, y);
    return {0.7f, 0.8f, 1.0f, hex < 0.9f ? 0.35f * (1.0f - hex) + 0.1f : 0.0f};
  }
  if (in(0.5f, 1, 0.5f, 1, &lu, &lv)) return glow(lu, lv, 1.0f, 1.0f, 0.9f, 2.0f);
  return {0, 0, 0, 0};
}

// The bounce sheet: water droplets in its upper left quarter (the splash
// crown), clods of turf in eight columns of a row half way down, a snow
// flake in the top right corner.
Rgba bounce_sheet(float u, float v) {
  if (u >= 0.9375f && v < 0.0625f) return glow((u - 0.9375f) * 16.0f, v * 16.0f, 1, 1, 1, 1.2f);
  if (u < 0.5f && v < 0.25f) {
    const float lu = u * 2.0f, lv = v * 4.0f;
    const float drops = 0.5f + 0.5f * std::sin(lu * 40.0f) * std::sin(lv * 13.0f);
    return {0.85f, 0.9f, 1.0f, (1.0f - lv) * (0.4f + 0.6f * drops)};
  }
  if (u < 0.5f && v >= 0.5f && v < 0.5625f) {
    const float lu = std::fmod(u, 0.0625f) * 16.0f, lv = (v - 0.5f) * 16.0f;
    const float r = radius(lu, lv);
    return {0.45f, 0.32f, 0.12f, r < 0.8f ? 1.0f : 0.0f};
  }
  return {0, 0, 0, 0};
}

Rgba firework_flower(float u, float v) {
  const float r = radius(u, v);
  const float a = std::atan2(v - 0.5f, u - 0.5f);
  const float rays = std::pow(std::fabs(std::cos(a * 8.0f)), 6.0f);
  return {1, 1, 1, r < 1.0f ? (1.0f - r) * (0.3f + 0.7f * rays) : 0.0f};
}

// The two banners of the home end: stripes and a star.
Rgba banner(float u, float v, bool star) {
  if (star) {
    const float a = std::atan2(v - 0.5f, u - 0.5f), r = radius(u, v);
    const float edge = 0.35f + 0.15f * std::cos(5.0f * a);
    return r < edge ? Rgba{1.0f, 0.85f, 0.1f, 1} : Rgba{0.1f, 0.2f, 0.6f, 1};
  }
  return static_cast<int>(u * 6.0f) % 2 ? Rgba{0.9f, 0.9f, 0.9f, 1} : Rgba{0.7f, 0.1f, 0.1f, 1};
}

DemoShot shot(int frames, const float eye0[3], const float target0[3], const float eye1[3], const float target1[3],
              std::vector<std::uint32_t> script) {
  DemoShot s;
  s.frames = frames;
  std::copy(eye0, eye0 + 3, s.eye[0]);
  std::copy(eye1, eye1 + 3, s.eye[1]);
  std::copy(target0, target0 + 3, s.target[0]);
  std::copy(target1, target1 + 3, s.target[1]);
  s.script = std::move(script);
  return s;
}

}  // namespace

Bytes write_show_list(const std::vector<DemoShot>& shots) {
  Bytes b;
  put_u32(b, static_cast<std::uint32_t>(shots.size()));
  b.resize(4 + 4 * shots.size(), 0);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const DemoShot& s = shots[i];
    set_u32(b, 4 + 4 * i, static_cast<std::uint32_t>(b.size()));
    put_u32(b, 0);
    put_u32(b, static_cast<std::uint32_t>(s.frames));
    for (int e = 0; e < 2; ++e) {
      put_f32(b, s.projection[e]);
      for (float v : s.eye[e]) put_f32(b, v);
      for (float v : s.target[e]) put_f32(b, v);
    }
    put_u32(b, 0);
    for (std::uint32_t w : s.script) put_u32(b, w);
    put_u32(b, kShowEnd);
  }
  return b;
}

std::vector<std::vector<DemoShot>> demo_show_lists() {
  // Pitch units, heights negative upward; the main stand is on the z > 0
  // side, the home end at -x.
  const float centre[3] = {0, 0, 0};
  // High over the main stand, and high in the bowl's corners on its side:
  // in front of the end stands and the corner blocks, so that no stand's
  // back wall or roof comes between the camera and the pitch.
  const float high_main[3] = {0, -6000, 24000}, high_left[3] = {-14000, -5500, 10500}, high_right[3] = {14000, -5500, 10500};
  const float home_goal[3] = {-13440, -300, 0}, away_goal[3] = {13440, -300, 0};
  // Over the ends: in front of the end stands, above their boards.
  const float behind_home[3] = {-15200, -3500, 6000}, behind_away[3] = {15200, -3500, -6000};
  const float low_main[3] = {-6000, -900, 10000}, low_main_b[3] = {6000, -900, 10000};
  const float crowd_home[3] = {-16500, -1200, 0}, crowd_away[3] = {16500, -1200, 0};
  const std::uint32_t kCrowd = 0x1 | 0x4 | 0x10, kParty = 0x40 | 0x80 | 0x100 | 0x20, kThrown = 0x200 | 0x400;
  std::vector<std::vector<DemoShot>> lists(5);
  // The openings (0 the long one, 1 the short one) show the whole crowd
  // display: flags, scarves and banners, fireworks, paper and streamers.
  // 0: the teams come out at the home end, then over both ends.
  lists[0] = {shot(180, behind_home, home_goal, high_left, centre, {kEffects, kCrowd}),
              shot(180, high_left, crowd_home, high_right, crowd_away, {kEffects, kCrowd | kThrown | 0x100})};
  // 1: the short opening sweep along the main stand.
  lists[1] = {shot(150, high_left, centre, high_right, centre, {kEffects, kCrowd | kThrown | 0x100 | 0x40})};
  // 2: a goal celebration: smoke, flashes, fireworks and paper at the ends.
  lists[2] = {shot(200, low_main, crowd_home, low_main_b, crowd_away, {kEffects, kParty | kThrown}),
              shot(160, behind_away, away_goal, high_main, centre, {kEffects, kParty | kCrowd})};
  // 3: the stadium from above, the screen slot hidden.
  lists[3] = {shot(240, high_main, centre, high_right, away_goal, {kHideSlots, 1u << 12, kEffects, 0x40})};
  // 4: the tour the stadium view loops: round the ground with its crowd.
  lists[4] = {shot(240, high_main, centre, high_right, away_goal, {kEffects, kCrowd | 0x40}),
              shot(200, behind_away, away_goal, behind_home, home_goal, {kEffects, 0x2 | 0x8 | 0x80}),
              shot(240, high_left, home_goal, high_main, centre, {kEffects, kCrowd | kThrown | 0x100})};
  return lists;
}

Bytes write_show_resource(const std::vector<Bytes>& lists) {
  std::vector<Bytes> packed;
  for (const Bytes& l : lists) packed.push_back(write_packed_block(l, kPackedZlib));
  return span_list(packed);
}

Bytes write_effect_pictures() {
  std::vector<Bytes> p;
  p.push_back(picture(11000, 64, [](float u, float v) { return glow(u, v, 1.0f, 0.97f, 0.85f, 1.5f); }));
  p.push_back(picture(11001, 64, [](float u, float v) {
    const float wisps = 0.8f + 0.2f * std::sin(u * 19.0f) * std::sin(v * 23.0f);
    return Rgba{1, 1, 1, falloff(radius(u, v), 1.4f) * wisps};
  }));
  p.push_back(picture(11002, 64, [](float u, float v) { return glow(u, v, 1.0f, 0.45f, 0.2f, 2.0f); }));
  p.push_back(picture(11003, 64, [](float u, float v) { return glow(u, v, 0.4f, 1.0f, 0.35f, 2.0f); }));
  p.push_back(picture(11004, 64, firework_flower));
  p.push_back(picture(11005, 64, [](float u, float v) { return glow(u, v, 1, 1, 1, 1.0f); }));
  p.push_back(picture(11006, 32, [](float u, float v) { return glow(u, v, 1, 1, 1, 3.0f); }));
  p.push_back(picture(11007, 128, flare_sheet));
  p.push_back(picture(11009, 128, bounce_sheet));
  p.push_back(picture(11010, 64, [](float u, float v) { return glow(u, v, 1.0f, 1.0f, 0.95f, 2.5f); }));
  p.push_back(picture(10060, 64, [](float u, float v) { return glow(u, v, 0.95f, 0.95f, 1.0f, 2.5f); }));
  p.push_back(picture(10093, 64, [](float u, float v) { return banner(u, v, false); }));
  p.push_back(picture(10095, 64, [](float u, float v) { return banner(u, v, true); }));
  return span_list(p);
}

Bytes write_effect_resources() {
  std::vector<Bytes> lists;
  for (const auto& l : demo_show_lists()) lists.push_back(write_show_list(l));
  return span_list({write_show_resource(lists), write_effect_pictures()});
}

Bytes write_effects_file() {
  const Bytes block = write_effect_resources();
  return write_boot_file({&block});
}

}  // namespace writers

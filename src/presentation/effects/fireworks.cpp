/*
 * Runs a fixed pool of rockets in a record that is made only where the stadium has a sky area;
 * update and draw do nothing without it. Each update launches idle rockets at random, moves the
 * flying ones, and grows and fades them around the top of their flight until both colours are out,
 * which frees the slot. Drawing mixes the colours and also triggers the bang, so part of a
 * rocket's state advances there.
 */
#include "presentation/effects/fireworks.h"

#include <algorithm>
#include <memory>

#include "core/random.h"
#include "core/system_values.h"
#include "graphics/data/prim_draw.h"
#include "presentation/stadium_areas.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "sound/sound_commands.h"

FireworkRecord* g_fireworks = nullptr;

namespace {

std::unique_ptr<FireworkRecord> g_fireworks_record;

constexpr std::uint8_t kColourPairs[4][2][4] = {
    {{255, 192, 112, 255}, {255, 112, 112, 255}},
    {{112, 112, 255, 255}, {112, 255, 112, 255}},
    {{255, 112, 112, 255}, {112, 112, 255, 255}},
    {{112, 255, 112, 255}, {255, 192, 112, 255}},
};
constexpr int kLaunchChance = 15;
constexpr float kRate60 = 1.0f / 168.0f, kRate50 = 1.0f / 140.0f;
constexpr float kFastestFall = -26.666666f;
constexpr float kBurstSpeed = 0.2f, kMixSpeed = 0.1f;
constexpr float kGrowthKeep = 0.92f;
constexpr int kFade = 4;
constexpr int kBangCue = 9;
constexpr std::uint32_t kFlowerTexture = 11004, kGlowTexture = 11005;
constexpr std::uint32_t kAdditive = 0x48;
constexpr int kStadiumSpace = 2;

void fade(std::uint8_t& opacity) { opacity = static_cast<std::uint8_t>(std::max(0, opacity - kFade)); }

void launch(FireworkRecord& f, Rocket& r) {
  float p[3];
  sky_area_point(p);
  r.x = p[0];
  r.height = 0.0f;
  r.z = p[2];
  const float k = get_rate_mode() == 1 ? kRate50 : kRate60;
  const float speed_r = static_cast<float>(random_below(15));
  // The bracket is the height to reach: starting at 2 * k times it and losing speed * k an update
  // stops the rise after 1 / k updates. With base_speed 1000, speed_r 4 and k 1/168, the height is
  // 1500, the start speed 17.86 and the brake 0.106.
  r.speed = (125.0f * speed_r + f.base_speed) * 2.0f * k;
  r.brake = r.speed * k;
  r.size = 160.0f;
  r.growth = 20.0f * static_cast<float>(random_below(15)) + 280.0f;
  const int pair = random_below(4);
  std::copy(kColourPairs[pair][0], kColourPairs[pair][0] + 4, r.colour1);
  std::copy(kColourPairs[pair][1], kColourPairs[pair][1] + 4, r.colour2);
  r.burst = 0;
  r.active = 1;
}

void sprite(const Rocket& r, std::uint32_t texture, const std::uint8_t c1[4], const std::uint8_t c2[4]) {
  bind_prim_texture(texture);
  PrimQuad q;
  q.x = r.x, q.y = r.height, q.z = r.z;
  q.width = r.size;
  q.height = r.size * 1.05f;
  // The flower: centre colour 1, rim colour 2, over the centred fan.
  static constexpr float kUv[10] = {0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
  q.uvs = kUv;
  std::uint8_t colours[16];
  for (int k = 0; k < 4; ++k) {
    colours[k] = c1[k];
    colours[4 + k] = c2[k];
  }
  q.colour_mode = 4;
  q.colours = colours;
  draw_centered_quad_fan4(&q);
}

}  // namespace

void fireworks_start() {
  if (g_fireworks || sky_area_count() <= 0) return;
  g_fireworks_record = std::make_unique<FireworkRecord>();
  g_fireworks = g_fireworks_record.get();
  sky_area_point(g_fireworks->launch);
  g_fireworks->launch[1] = 0.0f;
  g_fireworks->base_speed = static_cast<float>(stadium_env_value12());
}

void fireworks_stop() {
  g_fireworks_record.reset();
  g_fireworks = nullptr;
}

void fireworks_update() {
  if (!g_fireworks) return;
  for (Rocket& r : g_fireworks->rockets) {
    if (!r.active) {
      if (random_below(kLaunchChance) == 0) launch(*g_fireworks, r);
      continue;
    }
    if (r.speed > kFastestFall) r.speed -= r.brake;
    r.height -= r.speed;
    // A rocket that falls back to the ground goes out there.
    if (r.height > 0.0f) r.height = 0.0f;
    // The flower opens just before the top and keeps growing on the way down, as the speed only
    // falls. Growth loses 8 % each time, so the size levels off.
    if (r.speed < kBurstSpeed) {
      r.growth *= kGrowthKeep;
      r.size += r.growth;
      fade(r.colour2[3]);
      if (r.burst == 0) r.burst = 1;
    }
    // The centre waits until the rise is over, so it goes out no earlier than the rim; from 255 in
    // steps of 4 this takes 64 updates.
    if (r.speed <= 0.0f) fade(r.colour1[3]);
    if (r.colour1[3] == 0 && r.colour2[3] == 0) r.active = 0;
  }
}

void fireworks_draw() {
  if (!g_fireworks) return;
  bool any = false;
  for (const Rocket& r : g_fireworks->rockets) any = any || r.active;
  if (!any) return;
  reset_prim_draw_state();
  set_prim_blend(kAdditive, 0);
  prim_no_depth();
  set_prim_space(kStadiumSpace);
  apply_prim_draw_state();
  for (Rocket& r : g_fireworks->rockets) {
    if (!r.active) continue;
    std::uint8_t c1[4], c2[4];
    std::copy(r.colour1, r.colour1 + 4, c1);
    std::copy(r.colour2, r.colour2 + 4, c2);
    if (r.speed < kMixSpeed) {
      // Centre and rim trade colours as the rocket slows and falls: at speed -0.4 d is 0.7, so the
      // centre is 30 % colour 1 and 70 % colour 2. Below about -0.61 they are fully swapped.
      const float d = std::min((kMixSpeed - r.speed) * 1.4f, 1.0f);
      for (int k = 0; k < 3; ++k) {
        c1[k] = static_cast<std::uint8_t>((1.0f - d) * r.colour1[k] + d * r.colour2[k]);
        c2[k] = static_cast<std::uint8_t>(d * r.colour1[k] + (1.0f - d) * r.colour2[k]);
      }
    }
    const int c = r.colour1[3];
    // As the centre fades, the flower gives way to the glow, whose colours are swapped. With c 128
    // and a rim alpha of 64, the flower gets centre 64 and rim 32, the glow centre 32 and rim 64.
    if (c != 255) {
      std::uint8_t g1[4], g2[4];
      std::copy(c2, c2 + 4, g1);
      std::copy(c1, c1 + 4, g2);
      g1[3] = static_cast<std::uint8_t>(r.colour2[3] - r.colour2[3] * c / 256);
      g2[3] = static_cast<std::uint8_t>(c - c * c / 256);
      c1[3] = static_cast<std::uint8_t>(c * c / 256);
      c2[3] = static_cast<std::uint8_t>(r.colour2[3] * c / 256);
      sprite(r, kFlowerTexture, c1, c2);
      sprite(r, kGlowTexture, g1, g2);
    } else {
      sprite(r, kFlowerTexture, c1, c2);
    }
    // Moving on to 2 makes the bang sound once; with sound off the step is still taken, so the
    // bang is not made up later.
    if (r.burst == 1) {
      r.burst = 2;
      if (g_fx_params.sound == 1) play_match_sound_cue(kBangCue);
    }
  }
}

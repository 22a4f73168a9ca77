/*
 * Keeps 72 falling streaks around the camera and draws the first count of them as lines.
 * rain_update re-centres the two boxes, steps the shower's strength and moves the streaks;
 * rain_draw shows the result and starts or stops the sound loop to match. rain_create must come
 * first, and without its record the update, draw and control calls do nothing.
 */
#include "presentation/effects/rain.h"

#include <cmath>
#include <memory>

#include "core/random.h"
#include "core/system_values.h"
#include "graphics/data/prim_draw.h"
#include "graphics/data/view_params.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_env.h"
#include "sound/sound_commands.h"

Rain* g_rain = nullptr;

namespace {

std::unique_ptr<Rain> g_rain_record;

// Both give the same speed per second: 160 * 60 = 192 * 50 = 9600 units downward.
constexpr float kFall60[3] = {8.0f, 160.0f, 8.0f}, kFall50[3] = {9.6f, 192.0f, 9.6f};
constexpr float kNearAhead = 2000.0f, kFarAhead = 7000.0f;
constexpr int kCountStepFrames = 61;
constexpr int kPauseBase = 7200, kPauseExtra = 3600;
constexpr int kRainSoundOn = 7, kRainSoundOff = 8;
constexpr std::uint8_t kStreakGrey = 219, kStreakAlpha = 48;
constexpr int kStadiumSpace = 2;

void rain_boxes(Rain& r) {
  const plat::D3DXVECTOR4 e = get_render_eye(), d = get_render_view_dir();
  // Heights are negative upward, so a downward look is flattened here and the boxes do not sink
  // with it.
  const float dir[3] = {d.x, d.y > 0.0f ? 0.0f : d.y, d.z};
  const float eye[3] = {e.x, e.y, e.z};
  for (int k = 0; k < 3; ++k) {
    r.near_centre[k] = eye[k] + kNearAhead * dir[k];
    r.far_centre[k] = eye[k] + kFarAhead * dir[k];
  }
}

bool inside(const float p[3], const float centre[3], const float half[3]) {
  for (int k = 0; k < 3; ++k)
    if (std::fabs(p[k] - centre[k]) > half[k]) return false;
  return true;
}

// Picks a random place on the top face of the near box, the top being the smaller y.
void rain_random_head(const Rain& r, float out[3]) {
  out[0] = r.near_centre[0] + (random_float_below(2.0f) * r.near_half[0] - r.near_half[0]);
  out[2] = r.near_centre[2] + (random_float_below(2.0f) * r.near_half[2] - r.near_half[2]);
  out[1] = r.near_centre[1] - r.near_half[1];
}

void stop_sound(Rain& r) {
  play_match_sound_cue(kRainSoundOff);
  r.sound_playing = 0;
}

}  // namespace

void rain_create_once() {
  if (!g_rain) rain_create();
}

void rain_create() {
  g_rain_record = std::make_unique<Rain>();
  g_rain = g_rain_record.get();
  Rain& r = *g_rain;
  if (g_stadium_select.rain_steady == 1) {
    r.mode = 0;
  } else {
    r.mode = random_below(3) != 0 ? 1 : 0;
  }
  const float* fall = get_rate_mode() == 1 ? kFall50 : kFall60;
  for (int k = 0; k < 3; ++k) r.fall[k] = fall[k];
  rain_boxes(r);
  for (int i = 0; i < kRainStreaks; ++i) {
    for (int k = 0; k < 3; ++k)
      r.head[i][k] = (r.far_centre[k] - r.far_half[k]) + (random_float_below(2.0f) * r.far_half[k] - r.far_half[k]);
    for (int k = 0; k < 3; ++k) r.tail[i][k] = r.head[i][k] + r.streak[k];
  }
}

// The stop cue goes out first, while the record still knows that the loop is playing.
void rain_stop() {
  if (g_rain && g_rain->sound_playing) stop_sound(*g_rain);
  g_rain_record.reset();
  g_rain = nullptr;
}

// The next rain_draw starts the loop again if streaks are still shown and sound is on.
void rain_sound_off() {
  if (g_rain && g_rain->sound_playing) stop_sound(*g_rain);
}

void rain_freeze() {
  if (g_rain) g_rain->count = 0;
}

void rain_limit() {
  if (g_rain && g_rain->count > 7) g_rain->count = 7;
}

void rain_set_pause_control(int v) {
  if (g_rain) g_rain->pause_control = static_cast<std::uint8_t>(v);
}

void rain_update() {
  if (!g_rain) return;
  Rain& r = *g_rain;
  rain_boxes(r);
  if (r.pause_control == 1) {
    // The timer starts at 0, so the first controlled update already sends a full shower toward 0.
    // A full change takes 72 * 61 = 4392 updates, less than the shortest wait of 7200, so count
    // has normally arrived when the target flips.
    if (r.mode == 1 && --r.pause_timer < 0) {
      r.pause_timer = static_cast<std::int16_t>(kPauseBase + static_cast<int>(random_below(2)) * kPauseExtra);
      r.target = r.count == 0 ? kRainStreaks : 0;
    }
    if (r.count != r.target) {
      if (++r.step_counter >= kCountStepFrames) {
        r.step_counter = 0;
        r.count = static_cast<std::int16_t>(r.count + (r.target > r.count ? 1 : -1));
      }
    }
  }
  // Streaks beyond count move too, so one that is shown later is already on its way down.
  for (int i = 0; i < kRainStreaks; ++i) {
    float* head = r.head[i];
    const bool grounded = head[1] >= 0.0f;
    bool fall = true;
    if (!inside(head, r.far_centre, r.far_half) || grounded) {
      // Rebirth has a chance of one in four per update, which keeps the streaks from restarting in
      // step. One that misses it keeps falling, or lies on the ground as a line of no length.
      if (random_below(4) == 0) {
        rain_random_head(r, head);
        fall = false;
      } else if (grounded) {
        head[1] = 0.0f;
        for (int k = 0; k < 3; ++k) r.tail[i][k] = head[k];
        continue;
      }
    } else if (!inside(head, r.near_centre, r.near_half)) {
      if (random_below(4) == 0) {
        rain_random_head(r, head);
        fall = false;
      }
    }
    if (fall)
      for (int k = 0; k < 3; ++k) head[k] += r.fall[k];
    // A streak never reaches below the ground.
    if (head[1] > 0.0f) head[1] = 0.0f;
    // The tail lies 180 above the head, back along the fall.
    for (int k = 0; k < 3; ++k) r.tail[i][k] = head[k] + r.streak[k];
  }
}

void rain_draw() {
  if (!g_rain) return;
  Rain& r = *g_rain;
  if (r.count <= 0) {
    if (r.sound_playing) stop_sound(r);
    return;
  }
  if (g_fx_params.sound == 1 && !r.sound_playing) {
    play_match_sound_cue(kRainSoundOn);
    r.sound_playing = 1;
  } else if (g_fx_params.sound != 1 && r.sound_playing) {
    stop_sound(r);
  }
  PrimVertex v[2 * kRainStreaks];
  for (int i = 0; i < r.count; ++i) {
    v[2 * i].x = r.head[i][0], v[2 * i].y = r.head[i][1], v[2 * i].z = r.head[i][2];
    v[2 * i + 1].x = r.tail[i][0], v[2 * i + 1].y = r.tail[i][1], v[2 * i + 1].z = r.tail[i][2];
  }
  reset_prim_draw_state();
  prim_no_depth_write();
  set_prim_space(kStadiumSpace);
  apply_prim_draw_state();
  bind_prim_texture(0);
  PrimObject o;
  o.flags = kPrimKindLines;
  o.count = static_cast<std::uint16_t>(r.count);
  o.red = o.green = o.blue = kStreakGrey;
  o.alpha = kStreakAlpha;
  o.vertices = v;
  draw_prim_object(&o);
}

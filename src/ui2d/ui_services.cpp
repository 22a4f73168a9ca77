/*
 * Drives two timed interface effects as game objects and offers stateless helpers for colours,
 * curves and sprite set-up. The busy indicator is a small state machine: callers only leave
 * requests in its flags, and its per-frame update builds the sprites, applies the requests, fades
 * and frees. The pulse object merely advances a counter, from which pulse_value and pulse_colour
 * compute their result on demand. Both object pointers and the pulse counter live in
 * g_ui_services, where a non-null pointer means the effect is running and blocks a second start.
 */
#include "ui2d/ui_services.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "graphics/device/screen_state.h"
#include "platform/math_constants.h"
#include "shell/console/game_objects.h"
#include "ui2d/sprites.h"
#include "ui2d/state_nodes.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d.h"

namespace {

constexpr std::uint8_t kUiColours[kUiColourCount][4] = {
    {255, 255, 255, 255}, {0, 0, 0, 255},     {0, 0, 0, 255},      {255, 255, 255, 255},
    {100, 100, 100, 255}, {0, 0, 0, 255},     {240, 240, 240, 255}, {240, 255, 48, 255},
    {255, 186, 48, 255},  {255, 120, 92, 255}, {20, 100, 240, 255},
};

// Lifetime: the objects' own (from start to exit); the pulse's time is
// reset by pulse_stop.
struct UiServiceObjects {
  GameObject* busy = nullptr;
  GameObject* pulse = nullptr;
  PulseState pulse_state;
};
UiServiceObjects g_ui_services;

// Alpha curves are in percent, turn curves in degrees. Each starts at time 0 and ends on the value
// it started with (for turns, the same angle: 240 and -120 are 360 apart), so the repeat shows no
// jump.
const CurvePoint kAlpha0[] = {{0, 100}};
const CurvePoint kAlpha1[] = {{0, 50}, {100, 10}, {200, 50}};
const CurvePoint kAlpha2[] = {{0, 100}, {100, 50}, {200, 100}};
const CurvePoint kTurn0[] = {{0, 0}, {200, 360}};
const CurvePoint kTurn1[] = {{0, 240}, {200, -120}};
const CurvePoint kTurn2[] = {{0, 0}, {100, -14}, {200, 0}};
struct Curve {
  int count;
  const CurvePoint* points;
};
// The counts are written by hand and must match the arrays, because curve_value reads points[count
// - 1] unchecked.
constexpr Curve kAlphaCurves[3] = {{1, kAlpha0}, {3, kAlpha1}, {3, kAlpha2}};
constexpr Curve kTurnCurves[3] = {{2, kTurn0}, {2, kTurn1}, {3, kTurn2}};
constexpr std::int16_t kBusyTexels[3][4] = {{1, 119, 46, 1}, {1, 122, 46, 1}, {1, 124, 46, 1}};

void build_busy(BusyIndicator* b) {
  b->group = create_sprite_group();
  set_group_draw_mode(b->group, kDrawTextured);
  set_group_layer(b->group, 3);
  set_group_depth(b->group, 3000.0f);
  const float position[4] = {b->position[0], b->position[1], 3000.0f, 0.0f};
  set_group_position(b->group, position);
  set_group_visible(b->group, 1);
  RegisteredTexture* sheet = find_texture(kInterfaceSheetTexture);
  // Centres the 46 by 46 square on the sprite's own origin, from -23 to 23.
  const float rect[4] = {-23, -23, 46, 46};
  const std::uint8_t white[4] = {255, 255, 255, 255};
  for (int i = 0; i < 3; ++i) {
    Sprite* s = add_sprite(b->group);
    setup_sprite(s, nullptr, rect, kBusyTexels[i], sheet);
    set_sprite_colour(s, white);
    b->sprites[i] = s;
  }
}

// Runs twice in a normal life: at the end of state 2 and again from busy_indicator_exit. Clearing
// the pointers keeps the second run from handing over freed memory, and makes the update skip its
// animation.
void free_busy(BusyIndicator* b) {
  free_sprite_group(b->group);
  free_state_pair(b->pair);
  b->group = nullptr;
  b->pair = nullptr;
  for (Sprite*& s : b->sprites) s = nullptr;
}

void animate_busy(BusyIndicator* b) {
  const auto since = static_cast<std::int32_t>(object_frame_count()) - b->start_frame;
  b->elapsed = static_cast<float>(std::max(0, since));
  // Moves at most 24 per update and stops on the target, so a full fade between 0 and 255 takes 11
  // updates.
  if (b->alpha < b->target_alpha) b->alpha = std::min(b->target_alpha, b->alpha + 24);
  else b->alpha = std::max(b->target_alpha, b->alpha - 24);
  const float t = std::trunc(b->elapsed);
  for (int i = 0; i < 3; ++i) {
    // The curve gives a percentage of the overall fade: at frame 50 the second sprite has 30,
    // which at alpha 255 becomes 76.
    const float a = curve_value(kAlphaCurves[i].count, kAlphaCurves[i].points, t) * static_cast<float>(b->alpha) / 100.0f;
    set_sprite_alpha(b->sprites[i], static_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f)));
    const float turn = curve_value(kTurnCurves[i].count, kTurnCurves[i].points, t);
    // Adding 360 keeps fmod's input positive for the negative turns, and the result lies from -pi
    // up to pi. A turn of -14 becomes 346 degrees, then 166 after half a turn is taken off.
    const float rotation[3] = {0.0f, 0.0f, std::fmod(turn + 360.0f, 360.0f) * kDegreesToRadians - kPi};
    set_sprite_rotation(b->sprites[i], rotation);
  }
  // Handled before the depth request, so that a pair created here also receives the depths set
  // below in the same update.
  if (b->flags & 2) {
    set_group_layer(b->group, b->requested_layer);
    if (b->requested_layer == 1) {
      if (!b->pair) b->pair = create_state_pair(3001.0f, 3000.0f);
      set_state_pair_layer(b->pair, b->requested_layer);
    }
    b->flags &= ~2u;
  }
  // The near clip is read once per request; a later change of it needs another
  // set_busy_indicator_near.
  if (b->flags & 4) {
    const float depth = get_near_clip() + 2.0f;
    set_group_depth(b->group, depth);
    set_state_pair_depths(b->pair, depth + 1.0f, depth - 1.0f);
    b->flags &= ~4u;
  }
}

int busy_init(void*, std::uintptr_t, GameObject*) { return 1; }

int pulse_update(void*) {
  pulse_step();
  return 0;
}
int pulse_exit(void*) {
  g_ui_services.pulse = nullptr;
  return 1;
}

}  // namespace

int ui_colour(int i, std::uint8_t out[4]) {
  if (!out) return -1;
  if (i < 0 || i >= kUiColourCount) return -2;
  std::memcpy(out, kUiColours[i], 4);
  return 0;
}

const std::uint8_t* ui_colour_table() { return &kUiColours[0][0]; }

// Finds the last point at or before the wrapped time and the first one after it, then
// interpolates. With kAlpha1 at time 250, the period 200 leaves 50, halfway from 50 to 10, giving
// 30. A single point is a constant; no points give 0.
float curve_value(int count, const CurvePoint* points, float time) {
  if (!points || count <= 0) return 0.0f;
  if (count == 1) return points[0].value;
  const float period = points[count - 1].time;
  const float y = period != 0.0f ? std::fmod(time, period) : 0.0f;
  int i = 0, j = 0;
  for (int k = 0; k < count; ++k)
    if (points[k].time <= y) i = k;
  for (int k = 0; k < count; ++k)
    if (points[k].time > y) {
      j = k;
      break;
    }
  const float span = std::fabs(points[j].time - points[i].time);
  const float f = span != 0.0f ? (y - points[i].time) / span : 0.0f;
  return points[i].value + f * (points[j].value - points[i].value);
}

// ---------------------------------------------------------- busy indicator

void start_busy_indicator() {
  // The pointer stays set until busy_indicator_exit, so a start during the fade-out does nothing.
  if (g_ui_services.busy) return;
  GameObject* o = create_object(busy_init, busy_indicator_update, busy_indicator_exit, sizeof(BusyIndicator), 0,
                                "busy indicator");
  if (!o) return;
  new (o->work) BusyIndicator{};
  g_ui_services.busy = o;
  add_logic_object(o);
}

BusyIndicator* busy_indicator() {
  return g_ui_services.busy ? static_cast<BusyIndicator*>(g_ui_services.busy->work) : nullptr;
}

void finish_busy_indicator() {
  if (BusyIndicator* b = busy_indicator()) b->flags |= 1;
}

// Only records the request, since the group does not exist before the first update. That update
// builds it and then animates, so a request made right after the start is still honoured; of
// several layers the last wins.
void set_busy_indicator_layer(int layer) {
  if (BusyIndicator* b = busy_indicator()) {
    b->requested_layer = layer;
    b->flags |= 2;
  }
}

void set_busy_indicator_near() {
  if (BusyIndicator* b = busy_indicator()) b->flags |= 4;
}

// States: 0 builds, 1 shows, 2 fades out, 3 is over and returns 1 on the next update.
int busy_indicator_update(void* work) {
  auto* b = static_cast<BusyIndicator*>(work);
  switch (b->state) {
    case 0:
      b->start_frame = static_cast<std::int32_t>(object_frame_count());
      b->alpha = 0;
      b->target_alpha = 255;
      b->position[0] = -216.0f;
      b->position[1] = 184.0f;
      build_busy(b);
      b->state = 1;
      break;
    case 1:
      ++b->state1_frames;
      // An early finish request waits in the flag until the 21st update of this state, by which
      // time the fade-in is complete.
      if (b->state1_frames > 20 && (b->flags & 1)) {
        b->target_alpha = 0;
        b->state = 2;
      }
      break;
    case 2:
      if (b->alpha == 0) {
        free_busy(b);
        b->state = 3;
      }
      break;
    default: return 1;
  }
  if (b->group) animate_busy(b);
  return 0;
}

int busy_indicator_exit(void* work) {
  free_busy(static_cast<BusyIndicator*>(work));
  g_ui_services.busy = nullptr;
  return 1;
}

// ------------------------------------------------------------------ pulse

void pulse_start() {
  if (g_ui_services.pulse) return;
  g_ui_services.pulse = create_object(busy_init, pulse_update, pulse_exit, 4, 0, "pulse");
  if (g_ui_services.pulse) add_logic_object(g_ui_services.pulse);
}

// Puts the time back to 0 even when no pulse runs, so pulse_value rests at 128; the cycle count is
// kept.
void pulse_stop() {
  g_ui_services.pulse_state.t = 0.0f;
  if (!g_ui_services.pulse) return;
  GameObject* o = g_ui_services.pulse;
  g_ui_services.pulse = nullptr;
  remove_object(o);
}

int pulse_running() { return g_ui_services.pulse ? 1 : 0; }

void pulse_step() {
  PulseState& p = g_ui_services.pulse_state;
  p.t += 1.0f;
  // Subtracting instead of zeroing keeps the step even: 121 becomes 1, and 120 already gave the
  // same value as 0.
  if (p.t > 120.0f) {
    p.t -= 120.0f;
    ++p.cycles;
  }
}

// Folds the second half of the period back onto the first: times 30 and 90 both give x = 30 and
// 128 + 56 = 184. The peak at 60 is 240, which still fits the byte.
std::uint8_t pulse_value(std::uint8_t* out) {
  const float t = g_ui_services.pulse_state.t;
  const float x = t > 60.0f ? 120.0f - t : t;
  const auto v = static_cast<std::uint8_t>(128 + static_cast<int>(x / 60.0f * 112.0f));
  if (out) *out = v;
  return v;
}

// The colour of entry 10 in kUiColours, with the pulse as its alpha.
void pulse_colour(std::uint8_t out[4]) {
  if (!out) return;
  out[0] = 20;
  out[1] = 100;
  out[2] = 240;
  out[3] = pulse_value(nullptr);
}

PulseState& pulse_state() { return g_ui_services.pulse_state; }

// ------------------------------------------------------ sprite shortcuts

void setup_sprite(Sprite* s, const float* position, const float* rect, const std::int16_t* tr,
                  RegisteredTexture* texture) {
  if (!s) return;
  if (position) {
    const float p[4] = {position[0], position[1], 0.0f, 0.0f};
    set_sprite_position(s, p);
  }
  if (rect) set_sprite_rect(s, rect[0], rect[1], rect[2], rect[3]);
  if (texture) set_sprite_texture(s, texture);
  if (tr) set_sprite_uv_rect(s, tr[0], tr[1], tr[2], tr[3]);
  set_sprite_visible(s, 1);
}

void setup_sprite_fraction(Sprite* s, const float* position, const float* rect, const float* uvq,
                           RegisteredTexture* texture) {
  if (!s) return;
  setup_sprite(s, position, rect, nullptr, texture);
  if (uvq) set_sprite_uv_fraction(s, uvq);
}

Sprite* add_setup_sprite(float x, float y, const float* rect, const std::int16_t* tr, SpriteGroup* group,
                         RegisteredTexture* texture) {
  Sprite* s = add_sprite(group);
  const float position[2] = {x, y};
  setup_sprite(s, position, rect, tr, texture);
  return s;
}

Sprite* add_setup_sprite_fraction(float x, float y, const float* rect, const float* uvq, SpriteGroup* group,
                                  RegisteredTexture* texture) {
  Sprite* s = add_sprite(group);
  const float position[2] = {x, y};
  setup_sprite_fraction(s, position, rect, uvq, texture);
  return s;
}

namespace {
// Modes 1 and 2 align to the point x, 4 and 5 within the box. For x 10, box 100 and size 40: mode
// 1 gives -30, 2 gives -10, 4 gives 70, 5 gives 40, any other 10.
float aligned(int mode, float x, float box, float size) {
  switch (mode) {
    case 1: return x - size;
    case 2: return x - size / 2.0f;
    case 4: return x + box - size;
    case 5: return x + (box - size) / 2.0f;
    default: return x;
  }
}
}  // namespace

void setup_text_sprite(Sprite* s, const float* rect, TextTexture* text, int horizontal, int vertical) {
  if (!s || !text) return;
  const float x = rect ? rect[0] : 0.0f, y = rect ? rect[1] : 0.0f;
  const float bw = rect ? rect[2] : 0.0f, bh = rect ? rect[3] : 0.0f;
  float w = text->used_width, h = text->used_height;
  // A box side of 0 means no limit. Otherwise the size is cut to the box, while the texture
  // corners below stay unchanged.
  if (bw != 0.0f) w = std::min(w, bw);
  if (bh != 0.0f) h = std::min(h, bh);
  set_sprite_rect(s, aligned(horizontal, x, bw, w), aligned(vertical, y, bh, h), w, h);
  set_sprite_texture(s, text_texture_registered(text));
  float uvq[12];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) uvq[3 * i + k] = text->corners[i][k];
  set_sprite_uv_fraction(s, uvq);
  set_sprite_visible(s, 1);
}

void set_sprite_z(Sprite* s, float z) {
  if (!s) return;
  float p[4];
  get_sprite_position(s, p);
  p[2] = z;
  set_sprite_position(s, p);
}

// Weights from b's side, so t = 1 gives b exactly: from 10 to 30 at 0.25 it is 30 - 0.75 * 20 =
// 15. A null rectangle counts as all zeros, and t is not limited to 0..1.
void set_sprite_rect_lerp(Sprite* s, const float* a, const float* b, float t) {
  if (!s) return;
  static const float kZero[4] = {0, 0, 0, 0};
  if (!a) a = kZero;
  if (!b) b = kZero;
  float r[4];
  for (int i = 0; i < 4; ++i) r[i] = b[i] - (1.0f - t) * (b[i] - a[i]);
  set_sprite_rect(s, r[0], r[1], r[2], r[3]);
}

// Unlike pulse_stop, this also clears the cycle count.
void reset_ui_service_objects() {
  g_ui_services = UiServiceObjects{};
}

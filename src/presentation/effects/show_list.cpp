/*
 * Reads a show list into shots and plays it one picture per call. show_list_relocate sets the
 * list, show_reset rewinds, and then show_play_once or show_play_loop is called per picture: at
 * the start of a shot it runs the script, then it places the camera and counts the frame. The
 * position lives in g_show_player, which both play functions share. The running flag is only
 * stored here; the play functions do not look at it.
 */
#include "presentation/effects/show_list.h"

#include "graphics/data/view_params.h"
#include "platform/byte_reader.h"
#include "presentation/effects/crowd_cloth.h"
#include "presentation/effects/flashes.h"
#include "presentation/effects/smoke_plumes.h"
#include "presentation/effects/snow.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_slots.h"

ShowPlayer g_show_player;

namespace {

const ShowList* g_show_list = nullptr;

constexpr std::uint32_t kTopByte = 0xff000000u;
constexpr std::uint32_t kCloseModules = 0x1cde;
constexpr int kSlotBits = kStadiumModelSlots;
constexpr int kNodeBits = 10;
constexpr std::uint32_t kStandFlashChannel = 4;

bool read_shot(plat::ByteReader& r, std::uint32_t at, ShowShot* shot) {
  if (!r.fits(at, kShowShotHeader)) return r.fail("show shot outside the list");
  shot->frames = r.s32(at + 4);
  // The player counts frames in 16 bits.
  if (shot->frames < 1 || shot->frames > INT16_MAX) return r.fail("show shot frame count out of range");
  for (int e = 0; e < 2; ++e) {
    const std::uint32_t o = at + 8 + 28 * static_cast<std::uint32_t>(e);
    shot->projection[e] = r.f32(o);
    for (std::uint32_t k = 0; k < 3; ++k) {
      shot->eye[e][k] = r.f32(o + 4 + 4 * k);
      shot->target[e][k] = r.f32(o + 16 + 4 * k);
    }
  }
  // Copies words up to and including the first end word, wherever it stands, so an accepted script
  // ends with it.
  for (std::uint32_t o = at + kShowShotHeader;; o += 4) {
    if (!r.fits(o, 4)) return r.fail("show script without its end word");
    const std::uint32_t w = r.u32(o);
    shot->script.push_back(w);
    if (w == kShowEnd) return true;
  }
}

// The operand after word i, or the end word when the script ends first.
std::uint32_t operand(const std::vector<std::uint32_t>& s, std::size_t i) { return i < s.size() ? s[i] : kShowEnd; }

void start_and_show(std::uint32_t bit) {
  fx_start(bit);
  fx_enable(bit);
}

// Bits 0x1 and 0x2 both start the crowd flags and differ only in the pattern, as 0x4 and 0x8 do
// for the scarves; the lower bit wins when both are set. Flags 0x6 give crowd flags with pattern 1
// and scarves with pattern 0.
void run_effects(std::uint32_t flags) {
  if (flags & 0x3) {
    start_and_show(kFxCrowdFlags);
    crowd_flags_set_pattern((flags & 0x1) ? 0 : 1);
  }
  if (flags & 0xc) {
    start_and_show(kFxScarves);
    crowd_scarves_set_pattern((flags & 0x4) ? 0 : 1);
  }
  if (flags & 0x10) start_and_show(kFxBanners);
  if (flags & 0x40) start_and_show(kFxGlare);
  if (flags & 0x80) {
    fx_start(kFxFlashes);
    set_flash_channels(kStandFlashChannel);
    fx_enable(kFxFlashes);
  }
  if (flags & 0x100) start_and_show(kFxFireworks);
  if (flags & 0x20) {
    fx_start(kFxSmoke);
    smoke_arm();
    fx_enable(kFxSmoke);
  }
  if (flags & 0x200) start_and_show(kFxPaper);
  if (flags & 0x400) start_and_show(kFxStreamers);
}

const ShowShot* current_shot() {
  const ShowPlayer& p = g_show_player;
  if (!g_show_list || p.shot < 0 || p.shot >= static_cast<std::int32_t>(g_show_list->shots.size())) return nullptr;
  return &g_show_list->shots[static_cast<std::size_t>(p.shot)];
}

}  // namespace

// The checks run only while ok holds, and a failure empties out again, so the caller gets a whole
// list or none. A count of 0 is accepted.
bool read_show_list(ByteSpan bytes, ShowList* out, const char** error) {
  *out = ShowList{};
  plat::ByteReader r(bytes.data, bytes.size);
  bool ok = r.fits(0, 4) || r.fail("show list without its count");
  const std::int32_t n = ok ? r.s32(0) : 0;
  if (ok && (n < 0 || n > kShowShotLimit)) ok = r.fail("show list count out of range");
  if (ok && !r.fits(4, 4ull * static_cast<std::uint32_t>(n))) ok = r.fail("show list offsets outside the list");
  for (std::int32_t i = 0; i < n && ok; ++i) {
    ShowShot shot;
    ok = read_shot(r, r.u32(4 + 4 * static_cast<std::uint32_t>(i)), &shot);
    if (ok) out->shots.push_back(std::move(shot));
  }
  if (!ok) {
    *out = ShowList{};
    if (error) *error = r.error();
  }
  return ok;
}

bool read_show_resource(ByteSpan bytes, std::vector<ByteSpan>* lists, const char** error) {
  return read_span_list(bytes, kShowShotLimit, lists, error);
}

// Keeps the pointer, not a copy: the list must outlive its use here, and the player's position
// stays as it was.
void show_list_relocate(const ShowList* list) { g_show_list = list; }
const ShowList* show_list_current() { return g_show_list; }

// The frame need not be cleared, since state 0 makes the next play call do it.
void show_reset() {
  g_show_player.shot = 0;
  g_show_player.state = 0;
  g_show_player.running = 1;
}

void show_stop() { g_show_player.running = 0; }
void show_set_running(int v) { g_show_player.running = v; }
int show_running() { return g_show_player.running; }

void show_camera_step(const ShowShot& shot) {
  // Frame 0 gives the start set-up and frame N the end set-up; with N = 100, frame 50 is halfway.
  // shot.frames must not be 0.
  const float t = static_cast<float>(g_show_player.frame) / static_cast<float>(shot.frames);
  set_projection_distance(shot.projection[0] + (shot.projection[1] - shot.projection[0]) * t);
  plat::D3DXVECTOR4 eye, target;
  float* e[3] = {&eye.x, &eye.y, &eye.z};
  float* g[3] = {&target.x, &target.y, &target.z};
  for (int k = 0; k < 3; ++k) {
    *e[k] = shot.eye[0][k] + (shot.eye[1][k] - shot.eye[0][k]) * t;
    *g[k] = shot.target[0][k] + (shot.target[1][k] - shot.target[0][k]) * t;
  }
  eye.w = target.w = 1.0f;
  set_camera_eye_vec(eye);
  set_camera_target_vec(target);
}

void show_run_script(const std::vector<std::uint32_t>& s) {
  // The previous shot's stage is undone first, so a script lists only what its own shot changes.
  stadium_slots_show_all();
  fx_disable(kCloseModules);
  snow_refill();
  stadium_slots_default_flags();
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint32_t w = s[i++];
    if (w == kShowEnd) return;
    if (w == kShowHideSlots) {
      const std::uint32_t mask = operand(s, i++);
      for (int slot = 0; slot < kSlotBits; ++slot)
        if (mask & (1u << slot)) stadium_slot_show(slot, 0);
    } else if (w == kShowHideNodes) {
      // Pairs until a word with the top byte 0xff, which is then read as the
      // next operation.
      while (i < s.size() && (s[i] & kTopByte) != kTopByte) {
        const std::uint32_t slot = s[i++];
        const std::uint32_t nodes = operand(s, i++);
        // Bit n of the word stands for node n: the pair 3, 0x5 hides nodes 0 and 2 of slot 3.
        for (int node = 0; node < kNodeBits; ++node)
          if (nodes & (1u << node)) stadium_slot_node_show(static_cast<int>(slot), node, 0);
      }
    } else if (w == kShowEffects) {
      run_effects(operand(s, i++));
    }
  }
}

// The call that shows the last picture still returns 0; the next one returns 1. With N = 2 a shot
// takes three calls, at t = 0, 0.5 and 1, and the third leaves frame at 3 and moves on to the next
// shot.
int show_play_once() {
  ShowPlayer& p = g_show_player;
  if (p.state == 2) return 1;
  const ShowShot* shot = current_shot();
  if (!shot) {
    p.state = 2;
    return 1;
  }
  if (p.state == 0) {
    show_run_script(shot->script);
    p.state = 1;
    p.frame = 0;
  }
  show_camera_step(*shot);
  p.frame = static_cast<std::int16_t>(p.frame + 1);
  if (p.frame > shot->frames) {
    p.shot += 1;
    p.state = p.shot < static_cast<std::int32_t>(g_show_list->shots.size()) ? 0 : 2;
  }
  return 0;
}

int show_play_loop() {
  ShowPlayer& p = g_show_player;
  const ShowShot* shot = current_shot();
  if (!shot) {
    // An empty list counts as played through.
    p.state = 2;
    return 1;
  }
  // Bit 0 says that this shot's script has run and bit 1 that the list has looped, so the state
  // goes from 0 to 1 in the first round and from 2 to 3 later. From the first wrap on the result
  // is 1.
  if (!(p.state & 1)) {
    show_run_script(shot->script);
    p.state = static_cast<std::uint16_t>(p.state + 1);
    p.frame = 0;
  }
  show_camera_step(*shot);
  p.frame = static_cast<std::int16_t>(p.frame + 1);
  if (p.frame <= shot->frames) return p.state >= 2 ? 1 : 0;
  p.shot += 1;
  if (p.shot >= static_cast<std::int32_t>(g_show_list->shots.size())) {
    p.shot = 0;
    p.state = 2;
    return 1;
  }
  if (p.state >= 2) {
    p.state = 2;
    return 1;
  }
  p.state = 0;
  return 0;
}

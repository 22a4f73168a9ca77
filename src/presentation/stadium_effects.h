// The stadium effects: everything of the match scene that is neither a
// figure nor the ball. Seventeen effect modules, each one bit of the flag
// words, with start, stop, update and drawing routines; four parameter
// bytes that switch the whole layer; the stadium's set-up and tear-down;
// and the four per-frame tasks.
//
// A module is updated when its bit is set in `running` and `created`, and
// drawn when it is set in `shown` and `created`: showing a module that is
// not created does nothing until it is created, and stopping it clears all
// three words.
//
// The frame: fx_task_update (priority 4) runs the view callback, the
// ad-board timer, the screen sequencer, the module updates and the texture
// cycle. Three drawing passes place the stadium among the figures: pass A
// (priority 5, before every figure) the sky dome and the ground groups 1
// and 2; pass B (16, after the model instances) groups 3, 4, 5, the crowd
// modules, group 7 without depth writes, the sky glare and group 6; pass C
// (19, after the main model pass) the ground effects, group 8 and the goal
// nets, then the weather overlays.
#pragma once

#include <cstdint>

#include "presentation/stadium_data.h"

enum FxModule : std::uint32_t {
  kFxCornerFlag = 0x1,
  kFxCrowdFlags = 0x2,
  kFxScarves = 0x4,
  kFxBanners = 0x8,
  kFxSmoke = 0x10,
  kFxRain = 0x20,
  kFxGlare = 0x40,
  kFxFlashes = 0x80,
  kFxSplashes = 0x100,
  kFxTurf = 0x200,
  kFxFireworks = 0x400,
  kFxPaper = 0x800,
  kFxStreamers = 0x1000,
  kFxConfetti = 0x2000,
  kFxSprites = 0x4000,
  kFxPanel = 0x8000,
  kFxSnow = 0x10000,
};
constexpr std::uint32_t kFxAllModules = 0x1ffff;

// Lifetime: whole run; cleared by fx_reset and by fx_stop_all.
struct FxFlags {
  std::uint32_t created = 0;
  std::uint32_t shown = 0;
  std::uint32_t running = 0;
};
extern FxFlags g_fx_flags;

// Lifetime: whole run; bytes 0..2 cleared by fx_reset.
struct FxParams {
  std::uint8_t active = 0;
  std::uint8_t animate = 0;
  std::uint8_t sound = 0;
  std::uint8_t plume_allowed = 0;
};
extern FxParams g_fx_params;

// One effect module's routines (null: the module has none).
struct FxModuleRoutines {
  void (*start)() = nullptr;
  void (*stop)() = nullptr;
  void (*update)() = nullptr;
  void (*frozen)() = nullptr;
  // Drawing routines: the module's place in its pass, and the smoke
  // plumes' and flashes' further routines in pass C.
  void (*draw)() = nullptr;
  void (*draw_second)() = nullptr;
  void (*draw_third)() = nullptr;
};
// Installs a module's routines (the module Parts register themselves).
void fx_set_module(std::uint32_t bit, const FxModuleRoutines& routines);

void fx_enable(std::uint32_t mask);
void fx_disable(std::uint32_t mask);
void fx_run_only(std::uint32_t mask);
void fx_start(std::uint32_t mask);
void fx_stop(std::uint32_t mask);
void fx_stop_all();
void fx_set_param0(int b);
void fx_set_param1(int b);
void fx_set_param2(int b);
void fx_set_plume_allowed(int b);

void fx_match_setup();
void fx_goal_defaults();
void fx_replay_defaults();
void fx_restart_crowd();
void fx_stop_crowd_displays();

// The stadium's resources: the five parts of the stadium file, read and
// checked. Returns null when they hold a stadium, else the reason (and
// keeps nothing). An all-empty set of parts clears the resources.
const char* fx_set_resources(const ByteSpan parts[kStadiumFileParts]);
const StadiumFile& fx_resources();
// The effect resources that are not in the stadium file (the effect
// pictures and the show resource; see effects/effect_modules.h): read and
// kept until fx_reset; null when they read, else the reason (and none are
// kept). The bytes stay the caller's.
const char* fx_set_effect_resources(ByteSpan block);
void fx_setup();
void fx_teardown();
// Parts of the set-up: the stadium data block's five sub-blocks bound (walls
// of types 0 and 2, shadow grid, stand areas, the environment record with
// its light variant); the three side pictures bound as textures 10200, 10202
// and 10201; the stand models of slots 21, 7 and 3 with the walls of type 1;
// the ad-board pictures; and the screen models of slots 18..20 with the big
// screen's picture, which the match resource loading loads and frees around
// the set-up. Each has its counterpart that takes it back; those tolerate
// running when nothing was loaded.
void fx_bind_stadium_data();
void fx_bind_screen_textures();
void fx_release_screen_textures();
void fx_load_stand_models();
void fx_free_stand_models();
void fx_load_board_textures();
void fx_release_board_textures();
void fx_load_screen_models();
void fx_free_screen_models();
void fx_reset();
void fx_set_slot_area(int n);
void fx_set_module_area(int n);
void fx_set_stadium_callback(void (*callback)());
int fx_restore_hook();
void fx_bounce_splash(const float* point, const float* direction, float speed);
void fx_bounce_turf(const float* point, const float* direction);

void fx_update();
void fx_task_update();
void fx_task_a();
void fx_task_b();
void fx_task_c();
// The module drawings inside the passes: pass B's (paper, streamers, smoke,
// banners, flags, scarves, corner flag), pass C's first (splashes, turf,
// smoke, stand flashes, the two silent modules) and last (smoke near the
// pitch, rain, snow, the sky and screen flashes).
void fx_draw_modules_b();
void fx_draw_modules_c();
void fx_draw_overlays_c();

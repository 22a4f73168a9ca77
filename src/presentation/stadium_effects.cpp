/*
 * Owns the stadium's loaded resources and runs its effect modules. fx_set_resources reads the
 * file, fx_setup registers images, fills model slots and binds data, and fx_teardown undoes that
 * before the blocks may go. Each module is one bit: fx_start puts it in the created mask, while
 * the shown and running masks decide whether it is drawn and updated. Each frame fx_task_update
 * advances the state, and fx_task_a, fx_task_b and fx_task_c draw the model groups and modules in
 * a fixed order, from the sky to the overlays.
 */
#include "presentation/stadium_effects.h"

#include <cstring>
#include <initializer_list>

#include "graphics/data/image_buffer.h"
#include "graphics/renderer/console_words.h"
#include "graphics/renderer/texture_registry.h"
#include "modes/show_list_loader.h"
#include "presentation/effects/bounce_effects.h"
#include "presentation/effects/crowd_cloth.h"
#include "presentation/effects/effect_modules.h"
#include "presentation/effects/flashes.h"
#include "presentation/effects/rain.h"
#include "presentation/effects/smoke_plumes.h"
#include "presentation/goal_nets.h"
#include "presentation/stadium_areas.h"
#include "presentation/stadium_boards.h"
#include "presentation/stadium_env.h"
#include "presentation/stadium_light.h"
#include "presentation/stadium_slots.h"
#include "presentation/stadium_textures.h"
#include "presentation/stadium_walls.h"

FxFlags g_fx_flags;
FxParams g_fx_params;

namespace {

// One module for each of the bits 0 to 16; the bit's position is also its index in the routine
// table.
constexpr int kModules = 17;
// The order in which start and stop routines run.
constexpr std::uint32_t kStartOrder[kModules] = {0x1,   0x2,   0x4,   0x8,    0x10,   0x20,   0x10000, 0x40,  0x80,
                                                 0x100, 0x200, 0x400, 0x800,  0x1000, 0x2000, 0x4000,  0x8000};
// The order of the per-frame updates.
constexpr std::uint32_t kUpdateOrder[16] = {0x100, 0x200, 0x10,  0x8,   0x2,    0x4,    0x1,    0x20,
                                            0x10000, 0x80, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000};
// Modules started for every match, against those shown from its beginning. Of 0xd1, the bits 0x80
// and 0x10 are missing from 0x10361: they are created but stay hidden until fx_goal_defaults or
// fx_replay_defaults enables them.
constexpr std::uint32_t kMatchModules = 0xd1;
constexpr std::uint32_t kMatchShown = 0x10361;
constexpr std::uint32_t kGoalHidden = 0x6, kGoalShown = 0x90;
constexpr std::uint32_t kReplayShown = 0x96;
constexpr std::uint32_t kCrowdModules = 0x1c0e;
constexpr int kWeatherSnow = 2;
constexpr std::uint32_t kRestartFlashChannels = 8;

constexpr std::uint32_t kAlphaColourOnly = 0x1001, kAlphaColourOnlyB = 0x3001, kAlphaAboveZero = 13;
constexpr std::uint32_t kDepthAlways = 0x30000;

// The side pictures: images 0, 1, 2 of the screen pictures, bound under
// these numbers in that order.
constexpr std::uint32_t kSidePictureNumbers[3] = {10200, 10202, 10201};
// The big screen's picture among the screen pictures.
constexpr std::size_t kScreenPictureImage = 4;
// Stand models: entries 2, 1, 0 of their list go to slots 3, 7, 21.
constexpr int kStandSlots[3] = {21, 7, 3};
constexpr int kFirstCrowdSlot = 15, kCrowdSlots = 3, kEndCrowdSlot = 14;
constexpr int kFirstScreenSlot = 18, kScreenSlots = 3;
constexpr int kWallsType1 = 1;

// Lifetime: from fx_set_resources to fx_reset.
struct FxState {
  // The spans in here point into blocks that the caller keeps, so these must stay in place until
  // fx_teardown has run.
  StadiumFile resources;
  EffectResources effects;
  bool has_resources = false;
  bool set_up = false;
  std::vector<ImageBuffer*> added;         // stadium and effect pictures given to the registry
  std::vector<ImageBuffer*> board_images;  // the ad-board pictures given to it
  std::vector<ImageBuffer*> side_pictures;  // bound by fx_bind_screen_textures
  bool screen_models = false;               // fx_load_screen_models ran
  bool screen_picture = false;              // and put the big screen's picture up
  void (*view_callback)() = nullptr;
  int slot_area = 5, module_area = 1;
  FxModuleRoutines modules[kModules];
};
FxState g_fx;

// Accepts exactly one known bit: 0x100 gives 8 and 0x10000 gives 16, while 0 or a mix of bits
// gives -1.
int module_index(std::uint32_t bit) {
  for (int i = 0; i < kModules; ++i)
    if (bit == (1u << i)) return i;
  return -1;
}

// The index is not checked here, so pass only single module bits, as the order tables and the
// drawing lists do.
const FxModuleRoutines& routines(std::uint32_t bit) { return g_fx.modules[module_index(bit)]; }

// A bit may be set in running or shown before its module is started; it takes effect only once
// created has it too.
bool updated(std::uint32_t bit) { return (g_fx_flags.running & g_fx_flags.created & bit) != 0; }
bool drawn(std::uint32_t bit) { return (g_fx_flags.shown & g_fx_flags.created & bit) != 0; }

// Runs one drawing routine of each listed module that is shown and created.
void draw_modules(std::initializer_list<std::uint32_t> bits, void (*FxModuleRoutines::*routine)()) {
  // Modules are drawn in the order of the list, and one without the asked routine is passed over.
  for (std::uint32_t bit : bits)
    if (drawn(bit) && routines(bit).*routine) (routines(bit).*routine)();
}

// An image goes to the texture registry and is remembered for its release
// whenever the registry holds it, also when its device texture could not be
// made: the registry keeps the image then too, and it must not outlive the
// stadium's blocks.
void add_image(ImageBuffer* image, std::vector<ImageBuffer*>* added) {
  TexAdd(image);
  // When the registry holds a different image under this number, this one is not remembered, and
  // release_images will not touch it.
  if (TexGet(image_texture_number(image)) == image) added->push_back(image);
}

// Image `index` of a list when it holds a whole image, else null.
ImageBuffer* list_image(const std::vector<ByteSpan>& list, std::size_t index) {
  // A missing, empty or malformed entry gives null, which callers treat as a picture the stadium
  // does not have. The const is cast away because images are changed in place, for example when
  // fx_bind_screen_textures writes their number.
  if (index >= list.size() || list[index].empty()) return nullptr;
  auto* image = reinterpret_cast<ImageBuffer*>(const_cast<std::uint8_t*>(list[index].data));
  return image_check(image, list[index].size) ? image : nullptr;
}

// Every image of a list goes to the texture registry; the stadium's blocks
// hold them while it is set up and their palettes are edited in place.
void add_image_list(const std::vector<ByteSpan>& list, std::vector<ImageBuffer*>* added) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (ImageBuffer* image = list_image(list, i)) add_image(image, added);
}

void release_images(std::vector<ImageBuffer*>* added) {
  for (ImageBuffer* image : *added) TexRelease(image);
  // Emptying the list makes a second release do nothing.
  added->clear();
}

void restart_plumes() { smoke_set_mode(1, 1); }

}  // namespace

void fx_set_module(std::uint32_t bit, const FxModuleRoutines& r) {
  const int i = module_index(bit);
  // An unknown bit is ignored. Routines left null are skipped wherever modules are run.
  if (i >= 0) g_fx.modules[i] = r;
}

void fx_enable(std::uint32_t mask) {
  g_fx_flags.shown |= mask;
  g_fx_flags.running |= mask;
}

// Leaves created alone, so a hidden module keeps its state and fx_enable brings it back without a
// new start.
void fx_disable(std::uint32_t mask) {
  g_fx_flags.shown &= ~mask;
  g_fx_flags.running &= ~mask;
}

// Adds to the running bits without clearing others or touching shown, so a module can advance
// while it is hidden.
void fx_run_only(std::uint32_t mask) { g_fx_flags.running |= mask; }

// Runs the start routines in the table's order, whatever the mask looks like. Nothing becomes
// visible by this alone, and a module that is already created is started again.
void fx_start(std::uint32_t mask) {
  mask &= kFxAllModules;
  for (std::uint32_t bit : kStartOrder) {
    if (!(mask & bit)) continue;
    // Only the start routine is passed over; the created bit is still set below.
    if (bit == kFxSmoke && !g_fx_params.plume_allowed) continue;
    if (routines(bit).start) routines(bit).start();
  }
  g_fx_flags.created |= mask;
}

// Calls the stop routine of every module in the mask, created or not, so a stop routine must cope
// with a module that was never started.
void fx_stop(std::uint32_t mask) {
  mask &= kFxAllModules;
  for (std::uint32_t bit : kStartOrder)
    if ((mask & bit) && routines(bit).stop) routines(bit).stop();
  g_fx_flags.created &= ~mask;
  g_fx_flags.shown &= ~mask;
  g_fx_flags.running &= ~mask;
}

void fx_stop_all() { fx_stop(kFxAllModules); }

void fx_set_param0(int b) { g_fx_params.active = static_cast<std::uint8_t>(b); }
void fx_set_param1(int b) { g_fx_params.animate = static_cast<std::uint8_t>(b); }
void fx_set_param2(int b) {
  g_fx_params.sound = static_cast<std::uint8_t>(b);
  // Switching the sound off silences the rain at once; switching it on starts nothing here.
  if (b == 0) rain_sound_off();
}
void fx_set_plume_allowed(int b) { g_fx_params.plume_allowed = static_cast<std::uint8_t>(b); }

void fx_match_setup() {
  std::uint32_t mask = kMatchModules;
  if (stadium_env_flag()) mask |= kFxRain;
  // Splashes and turf exclude each other, and snow comes only together with splashes.
  if (stadium_env_splash()) {
    mask |= kFxSplashes;
    if (g_stadium_select.weather == kWeatherSnow) mask |= kFxSnow;
  } else {
    mask |= kFxTurf;
  }
  fx_start(mask);
  // Some of these bits belong to modules not started here; they stay undrawn until a later
  // fx_start creates them.
  g_fx_flags.shown |= kMatchShown;
  g_fx_flags.running |= kMatchShown;
}

void fx_goal_defaults() {
  fx_disable(kGoalHidden);
  fx_enable(kGoalShown);
  restart_plumes();
}

void fx_replay_defaults() {
  fx_enable(kReplayShown);
  restart_plumes();
}

void fx_restart_crowd() {
  fx_stop(kCrowdModules);
  // Both are started and then disabled, so they stand ready with pattern 0 but hidden, and a later
  // fx_enable is enough to show them.
  fx_start(kFxCrowdFlags | kFxScarves);
  fx_disable(kFxCrowdFlags | kFxScarves);
  crowd_flags_set_pattern(0);
  crowd_scarves_set_pattern(0);
  set_flash_channels(kRestartFlashChannels);
}

void fx_stop_crowd_displays() { fx_stop(kFxCrowdFlags | kFxScarves); }

const char* fx_set_resources(const ByteSpan parts[kStadiumFileParts]) {
  g_fx.has_resources = false;
  // The old resources go first, so after an error or seven empty parts none are left. Seven empty
  // parts are no error: the result is null, as for a good file.
  g_fx.resources = StadiumFile{};
  bool any = false;
  for (int i = 0; i < kStadiumFileParts; ++i) any = any || !parts[i].empty();
  if (!any) return nullptr;
  // Read into a local record, because a failed read may leave it partly filled.
  StadiumFile file;
  if (const char* error = read_stadium_file(parts, &file)) return error;
  g_fx.resources = std::move(file);
  g_fx.has_resources = true;
  return nullptr;
}

const StadiumFile& fx_resources() { return g_fx.resources; }

const char* fx_set_effect_resources(ByteSpan block) {
  const char* error = nullptr;
  EffectResources effects;
  if (!read_effect_resources(block, &effects, &error)) {
    // A refused block also clears the show resource, so nothing keeps pointing at the earlier
    // effects.
    g_fx.effects = EffectResources{};
    set_show_resource({});
    return error;
  }
  g_fx.effects = std::move(effects);
  set_show_resource(g_fx.effects.show_resource);
  return nullptr;
}

void fx_bind_stadium_data() {
  const StadiumFile& r = g_fx.resources;
  // The sub-blocks were checked when the resources were read.
  wall_data_bind(0, r.data[kWallsType0Block]);
  wall_data_bind(2, r.data[kWallsType2Block]);
  shadow_grid_bind(r.data[kShadowGridBlock]);
  stand_areas_bind(r.data[kStandAreasBlock]);
  stadium_env_bind(r.data[kEnvironmentBlock]);
}

void fx_bind_screen_textures() {
  // Releasing first makes the call repeatable without listing a picture twice.
  fx_release_screen_textures();
  for (std::size_t i = 0; i < 3; ++i) {
    ImageBuffer* image = list_image(g_fx.resources.screen_pictures, i);
    if (!image) continue;
    // The number is written into the image before add_image, which looks the image up by it. Image
    // 1 gets 10202 and image 2 gets 10201.
    image_put_u32(image, image_field::kNumber, kSidePictureNumbers[i]);
    add_image(image, &g_fx.side_pictures);
  }
}

void fx_release_screen_textures() { release_images(&g_fx.side_pictures); }

void fx_load_stand_models() {
  for (int i = 0; i < 3; ++i) stadium_slots_load(g_fx.resources.stand_models, i, kStandSlots[i], 1);
  // Type 1 walls come and go with the stand models; types 0 and 2 are bound in
  // fx_bind_stadium_data.
  wall_data_bind(kWallsType1, g_fx.resources.walls_type1);
}

void fx_free_stand_models() {
  for (int slot : kStandSlots) stadium_slots_free(slot, 1);
  wall_data_bind(kWallsType1, {});
}

void fx_load_screen_models() {
  // Takes down an earlier load first, so that the picture is not put up twice without being
  // restored.
  fx_free_screen_models();
  stadium_slots_load(g_fx.resources.screen_models, 0, kFirstScreenSlot, kScreenSlots);
  g_fx.screen_models = true;
  ImageBuffer* picture = list_image(g_fx.resources.screen_pictures, kScreenPictureImage);
  // The picture goes up only when the stadium has one and its screen kind is not 0. The flag tells
  // fx_free_screen_models that there is something to restore.
  if (picture && stadium_env_screen_kind() != 0) {
    screen_set_picture(picture);
    g_fx.screen_picture = true;
  }
}

void fx_free_screen_models() {
  if (g_fx.screen_picture) screen_restore_picture();
  g_fx.screen_picture = false;
  if (g_fx.screen_models) stadium_slots_free(kFirstScreenSlot, kScreenSlots);
  g_fx.screen_models = false;
}

// Board pictures have a list of their own, so they can be released without the other stadium
// images.
void fx_load_board_textures() { add_image_list(g_fx.resources.board_textures, &g_fx.board_images); }

void fx_release_board_textures() { release_images(&g_fx.board_images); }

// The order matters: slots are allocated before models are loaded, and the environment is bound
// before sky_light_setup reads its sky colour.
void fx_setup() {
  if (g_fx.set_up) fx_teardown();
  const StadiumFile& r = g_fx.resources;
  stadium_slots_alloc();
  add_image_list(r.textures, &g_fx.added);
  fx_bind_stadium_data();
  // Covers all 27 slots. The stand and crowd lists load into slots of this same range, so they
  // follow it.
  stadium_slots_load(r.models, 0, 0, kStadiumModelSlots);
  add_image_list(g_fx.effects.pictures, &g_fx.added);
  shade_texture_10000();
  scale_board_alpha();
  tex_cycle_setup();
  fx_bind_screen_textures();
  fx_load_stand_models();
  fx_load_board_textures();
  // Changes the board textures of slots 21 and 3, so it has to follow fx_load_stand_models, which
  // fills them.
  ad_boards_setup(r.boards);
  stadium_slots_load(r.crowd_models, 0, kFirstCrowdSlot, kCrowdSlots);
  stadium_slots_load(r.end_crowd_models, 0, kEndCrowdSlot, 1);
  add_image_list(r.crowd_textures, &g_fx.added);
  crowd_palettes_setup();
  crowd_sections_setup();
  screen_picture_setup();
  sky_light_setup();
  sky_palette_reset();
  screen_reset();
  goal_nets_setup();
  fx_setup_cloth_light();
  // Hides and pauses every module; the stadium starts without effects until they are started and
  // enabled.
  fx_disable(kFxAllModules);
  g_fx.set_up = true;
}

// Modules stop first, while the models and images are still there. The resources themselves stay,
// so fx_setup can build the stadium again from them.
void fx_teardown() {
  fx_stop_all();
  // The big screen's picture lives in the stadium's blocks: it is taken
  // down here too when the loading left it up, so no texture outlives them.
  fx_free_screen_models();
  screen_picture_teardown();
  fx_release_screen_textures();
  fx_free_stand_models();
  goal_nets_teardown();
  sky_palette_free();
  stadium_slots_forget();
  fx_release_board_textures();
  release_images(&g_fx.added);
  wall_data_unbind_all();
  // Binding empty spans replaces the earlier ones, which pointed into the stadium's blocks.
  shadow_grid_bind({});
  stand_areas_bind({});
  stadium_env_bind({});
  g_fx.set_up = false;
}

void fx_reset() {
  // Teardown has to come before the resources are dropped, and it is skipped when nothing is set
  // up.
  if (g_fx.set_up) fx_teardown();
  g_fx.resources = StadiumFile{};
  g_fx.effects = EffectResources{};
  set_show_resource({});
  g_fx.has_resources = false;
  if (g_rain && g_rain->sound_playing) rain_sound_off();
  g_fx_params.active = g_fx_params.animate = g_fx_params.sound = 0;
  stadium_slots_forget();
  g_fx_flags = FxFlags{};
  fx_register_modules();
}

void fx_set_slot_area(int n) { g_fx.slot_area = n; }
void fx_set_module_area(int n) { g_fx.module_area = n; }
void fx_set_stadium_callback(void (*callback)()) { g_fx.view_callback = callback; }
int fx_restore_hook() { return 1; }

void fx_bounce_splash(const float* point, const float* direction, float speed) {
  // Only the created bit counts, so a bounce spawns its effect even while the module is hidden.
  // The choice made in fx_match_setup decides whether this call or fx_bounce_turf acts.
  if (g_fx_flags.created & kFxSplashes) splash_spawn(point, direction, speed);
}

void fx_bounce_turf(const float* point, const float* direction) {
  if (g_fx_flags.created & kFxTurf) turf_spawn(point, direction);
}

void fx_update() {
  // Bit 0x40 is not in the update order, so that module gets no update call from here.
  if (g_fx_params.animate) {
    for (std::uint32_t bit : kUpdateOrder)
      if (updated(bit) && routines(bit).update) routines(bit).update();
    return;
  }
  // With animation off, these four get their frozen routine instead, whether or not they are
  // marked as running.
  for (std::uint32_t bit : {kFxSplashes, kFxTurf, kFxRain, kFxSnow})
    if ((g_fx_flags.created & bit) && routines(bit).frozen) routines(bit).frozen();
}

void fx_task_update() {
  if (!g_fx_params.active) return;
  // A callback replaces the default, which sets the value of crowd sections 0 to 3 to 0.
  if (g_fx.view_callback) {
    g_fx.view_callback();
  } else {
    for (int i = 0; i < 4; ++i) crowd_section_value(i, 0);
  }
  ad_boards_tick();
  screen_step();
  fx_update();
  tex_cycle_step();
}

void fx_task_a() {
  if (!g_fx_params.active) return;
  // The dome is moved before slot 0 is drawn, so it sits at this frame's camera position.
  sky_dome_follow();
  sky_palette_refresh();
  set_model_alpha_test(kAlphaColourOnly);
  set_model_depth_test(kDepthAlways);
  // Without fog in the stadium choice, only the sky is drawn with fog off; it is switched on again
  // before the ground.
  if (g_stadium_select.fog == 0) set_model_fog(0);
  stadium_draw_slot(0);
  // The ground groups keep the depth test passing: group 1 lies on the
  // ground in the order it is drawn, group 2 (the stand blocks and towers)
  // is drawn in slot order over it and writes the depth the stands and
  // figures are later tested against.
  set_model_fog(1);
  stadium_draw_group(1);
  set_model_alpha_test(kAlphaAboveZero);
  stadium_draw_group(2);
  // The test states are put back before the modules draw, so the ground's settings do not carry
  // over to them.
  reset_model_alpha_test();
  reset_model_depth_state();
  draw_modules({kFxFireworks, kFxPanel}, &FxModuleRoutines::draw);
}

void fx_task_b() {
  if (!g_fx_params.active) return;
  // Screen offsets, board scroll and crowd sections are brought up to date before the groups are
  // drawn, so this frame shows their new state.
  screen_draw_offsets();
  ad_boards_scroll();
  crowd_sections_step();
  set_model_alpha_test(kAlphaAboveZero);
  reset_model_depth_state();
  stadium_draw_group(3);
  stadium_draw_group(4);
  stadium_draw_group(5);
  fx_draw_modules_b();
  // Group 7 is drawn without fog and with the depth test always passing. Fog returns for the
  // glare, and the depth state is reset before group 6, which is drawn last.
  set_model_alpha_test(kAlphaColourOnlyB);
  set_model_depth_test(kDepthAlways);
  set_model_fog(0);
  stadium_draw_group(7);
  set_model_fog(1);
  draw_modules({kFxGlare}, &FxModuleRoutines::draw);
  set_model_alpha_test(kAlphaAboveZero);
  reset_model_depth_state();
  stadium_draw_group(6);
}

void fx_draw_modules_b() {
  draw_modules({kFxPaper, kFxStreamers, kFxSmoke, kFxBanners, kFxCrowdFlags, kFxScarves, kFxCornerFlag},
               &FxModuleRoutines::draw);
}

void fx_draw_modules_c() {
  // Smoke is drawn in three passes: its first routine in fx_draw_modules_b, the second here and
  // the third in fx_draw_overlays_c.
  draw_modules({kFxSplashes, kFxTurf}, &FxModuleRoutines::draw);
  draw_modules({kFxSmoke}, &FxModuleRoutines::draw_second);
  draw_modules({kFxFlashes, kFxConfetti, kFxSprites}, &FxModuleRoutines::draw);
}

void fx_draw_overlays_c() {
  draw_modules({kFxSmoke}, &FxModuleRoutines::draw_third);
  draw_modules({kFxRain, kFxSnow}, &FxModuleRoutines::draw);
  draw_modules({kFxFlashes}, &FxModuleRoutines::draw_second);
}

void fx_task_c() {
  if (!g_fx_params.active) return;
  fx_draw_modules_c();
  set_model_alpha_test(kAlphaAboveZero);
  reset_model_depth_state();
  stadium_draw_group(8);
  // The nets are drawn after group 8 and before the overlays, so rain, snow and the second flash
  // pass come on top of them.
  goal_nets_draw();
  set_model_alpha_test(kAlphaColourOnly);
  fx_draw_overlays_c();
  reset_model_alpha_test();
}

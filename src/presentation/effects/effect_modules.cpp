/*
 * Builds the routine records through which the effects framework runs the modules, and splits the
 * effect resource block into its parts. Registration packs plain function pointers into a record
 * and hands it over under the module's id. The resource reader is independent of this: it reads a
 * list of spans, then a second list nested in one of the entries.
 */
#include "presentation/effects/effect_modules.h"

#include "presentation/corner_flag.h"
#include "presentation/effects/bounce_effects.h"
#include "presentation/effects/crowd_cloth.h"
#include "presentation/effects/fireworks.h"
#include "presentation/effects/flashes.h"
#include "presentation/effects/light_glows.h"
#include "presentation/effects/panel_overlay.h"
#include "presentation/effects/rain.h"
#include "presentation/effects/smoke_plumes.h"
#include "presentation/effects/snow.h"
#include "presentation/effects/thrown_paper.h"
#include "presentation/stadium_effects.h"

namespace {

constexpr std::uint32_t kImageLimit = 64;

// Fills the four common routines; the frozen, second and third draw routines are not touched here,
// so a module that has them sets them on the returned record.
FxModuleRoutines module(void (*start)(), void (*stop)(), void (*update)(), void (*draw)()) {
  FxModuleRoutines r;
  r.start = start;
  r.stop = stop;
  r.update = update;
  r.draw = draw;
  return r;
}

}  // namespace

void fx_register_modules() {
  corner_flag_register();
  fx_set_module(kFxCrowdFlags, module(crowd_flags_start, crowd_flags_stop, crowd_flags_update, crowd_flags_draw));
  fx_set_module(kFxScarves, module(crowd_scarves_start, crowd_scarves_stop, crowd_scarves_update, crowd_scarves_draw));
  fx_set_module(kFxBanners, module(sheet_banners_start, sheet_banners_stop, sheet_banners_update, sheet_banners_draw));
  // The extra passes are set before the record is handed over, so that the call sees a complete
  // one.
  FxModuleRoutines smoke = module(smoke_start, smoke_stop, smoke_update, smoke_draw_b);
  smoke.draw_second = smoke_draw_c;
  smoke.draw_third = smoke_draw_near;
  fx_set_module(kFxSmoke, smoke);
  FxModuleRoutines rain = module(rain_create_once, rain_stop, rain_update, rain_draw);
  rain.frozen = rain_freeze;
  fx_set_module(kFxRain, rain);
  fx_set_module(kFxGlare, module(glows_start, glows_stop, nullptr, glare_draw));
  // The create-once start leaves an existing record alone, so starting again keeps the chosen
  // channels, intervals and stand mode.
  FxModuleRoutines flashes = module(flashes_create_once, flashes_stop, flashes_update, flashes_draw_stands);
  flashes.draw_second = flashes_draw_sky;
  fx_set_module(kFxFlashes, flashes);
  FxModuleRoutines splash = module(splash_start, splash_stop, splash_update, splash_draw);
  splash.frozen = splash_freeze;
  fx_set_module(kFxSplashes, splash);
  FxModuleRoutines turf = module(turf_start, turf_stop, turf_update, turf_draw);
  turf.frozen = turf_freeze;
  fx_set_module(kFxTurf, turf);
  fx_set_module(kFxFireworks, module(fireworks_start, fireworks_stop, fireworks_update, fireworks_draw));
  fx_set_module(kFxPaper, module(paper_start, paper_stop, paper_update, paper_draw));
  fx_set_module(kFxStreamers, module(streamers_start, streamers_stop, streamers_update, streamers_draw));
  // The confetti field (0x2000) and the sprite emitters (0x4000) are never
  // switched on: they have no routines and draw nothing.
  fx_set_module(kFxPanel, module(panel_overlay_start, panel_overlay_stop, nullptr, panel_overlay_draw));
  FxModuleRoutines snow = module(snow_create_once, snow_stop, snow_update, snow_draw);
  snow.frozen = snow_freeze;
  fx_set_module(kFxSnow, snow);
}

bool read_effect_resources(ByteSpan block, EffectResources* out, const char** error) {
  *out = EffectResources{};
  if (block.empty()) return true;
  std::vector<ByteSpan> entries;
  if (!read_span_list(block, kEffectResourceEntries, &entries, error)) return false;
  if (entries.size() > kEffectShowResource) out->show_resource = entries[kEffectShowResource];
  // A block with a single entry skips this and still succeeds, with no pictures. If the nested
  // list is bad, the show resource found above is dropped too, so a false result does not leave
  // half the resources in out.
  if (entries.size() > kEffectPictures && !read_span_list(entries[kEffectPictures], kImageLimit, &out->pictures, error)) {
    *out = EffectResources{};
    return false;
  }
  return true;
}

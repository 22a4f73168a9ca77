#include "ui2d/match_services.h"

#include "core/fade.h"
#include "core/game_time.h"
#include "core/random.h"
#include "core/system_values.h"
#include "ui2d/image_catalog.h"
#include "ui2d/loading_screen.h"

namespace {
constexpr int kCatalogs[2] = {2, 1};
// Lifetime: one match preparation; reset_match_resource_load for tests.
int g_load_step = 0;
}  // namespace

int fade_idle() { return screen_fade_idle(); }
int fade_out_done() {
  const ScreenFadeRequest& r = screen_fade_request();
  return r.kind == kFadeKindOut && r.state == kFadeFinished ? 1 : 0;
}
void reset_fade() { screen_fade_clear(); }

void reset_match_resource_load() { g_load_step = 0; }

int match_resource_load_step() {
  switch (g_load_step) {
    case 0:
      if (loading_screen_exists() && !loading_screen_before_hold()) return 0;
      for (int n : kCatalogs) load_image_catalog_default(n);
      g_load_step = 1;
      return 0;
    case 1:
      for (int n : kCatalogs)
        if (!image_catalog_loaded(n)) return 0;
      g_load_step = 2;
      return 0;
    case 2:
      // The match emblems are taken from the catalogues by the emblem lists;
      // the catalogues are not kept past the preparation. The loading
      // picture is asked for only while the loading screen runs, which
      // frees it when it ends.
      for (int n : kCatalogs) free_image_catalog(n);
      if (loading_screen_active()) request_loading_picture();
      g_load_step = 3;
      return 0;
    default:
      g_load_step = 0;
      return 1;
  }
}

#include "modes/stadium_view.h"

#include "presentation/effects/flashes.h"
#include "presentation/effects/rain.h"
#include "presentation/effects/show_list.h"
#include "presentation/effects/smoke_plumes.h"
#include "presentation/stadium_effects.h"
#include "presentation/stadium_textures.h"

void stadium_view_callback() {
  constexpr int kCrowdSections = 4;
  for (int i = 0; i < kCrowdSections; ++i) crowd_section_value(i, 0);
  smoke_set_ignition(1, 1);
  // The photographers in the stands: the flash channel the match leaves
  // on fires once in four frames on average while the flashes are shown.
  constexpr int kStandFlashInterval = 4;
  flash_stand_mode_on(kStandFlashInterval);
  rain_set_pause_control(1);
  // A show's stage scripts choose the glare for their shots (and hide it
  // when a shot begins); outside a show the floodlights and the sun glow.
  if (!show_running()) fx_enable(kFxGlare);
}

// Feeds arbitrary bytes to the readers of the stadium's effect resources:
// the effect resource block (its show resource and picture list), each
// show list it holds unpacked and read as the show camera loads it, and
// the first frames of the list played with its stage scripts.
//
// Input: the first byte picks what the rest is: 0 an effect resource
// block, 1 a show resource, anything else one show list.
#include <cstddef>
#include <cstdint>

#include "modes/show_list_loader.h"
#include "presentation/effects/effect_modules.h"
#include "presentation/effects/show_list.h"

namespace {

void play_a_little() {
  show_reset();
  for (int i = 0; i < 3; ++i) show_play_once();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const ByteSpan rest{data + 1, static_cast<std::uint32_t>(size - 1)};
  ByteSpan resource{};
  if (data[0] == 0) {
    EffectResources effects;
    if (!read_effect_resources(rest, &effects, nullptr)) return 0;
    resource = effects.show_resource;
  } else if (data[0] == 1) {
    resource = rest;
  } else {
    ShowList list;
    if (read_show_list(rest, &list, nullptr)) {
      show_list_relocate(&list);
      play_a_little();
      show_list_relocate(nullptr);
    }
    return 0;
  }
  set_show_resource(resource);
  for (int n = 0; n < 8; ++n)
    if (load_show_list(n)) play_a_little();
  set_show_resource({});
  return 0;
}

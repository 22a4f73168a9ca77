// Runs arbitrary text as the scripted keyboard's script for a few dozen
// frames at changing stages, asking for keys, captures and run options as
// the game does: malformed lines are dropped, and nothing reads past the
// script's own commands.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::set_input_script_text(std::string(reinterpret_cast<const char*>(data), size));
  for (std::uint32_t frame = 0; frame < 64; ++frame) {
    plat::input_script_frame(frame % 4 == 0 ? 88 : 30 + frame % 60);
    for (int key = 0; key < 256; key += 7) (void)plat::input_script_key_down(static_cast<std::uint8_t>(key));
    (void)plat::input_script_take_capture();
  }
  (void)plat::input_script_option("seed");
  (void)plat::input_script_finished();
  plat::set_input_script_text("");
  return 0;
}

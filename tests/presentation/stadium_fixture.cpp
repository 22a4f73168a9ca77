/*
 * Hands a drawn frame to the PNG writer, if the environment asks.
 */
#include "stadium_fixture.h"

#include <cstdlib>

#include "support/png_out.h"

namespace kvtest {

void save_screenshot(const std::vector<std::uint32_t>& pixels, const std::string& name, int width, int height) {
  // Unset gives null and skips the write; "/tmp" with "a.png" gives "/tmp/a.png".
  if (const char* dir = std::getenv("KV_SCREENSHOTS")) testsupport::write_png(std::string(dir) + "/" + name, pixels, width, height);
}

}  // namespace kvtest

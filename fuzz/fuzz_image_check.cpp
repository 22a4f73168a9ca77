// Feeds arbitrary bytes to the image header check, and for images it
// accepts reads the sizes the device-texture maker would read by.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/data/image_buffer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kImageHeaderSize) return 0;
  // Images are 16-byte aligned blocks.
  std::vector<std::uint64_t> storage((size + 7) / 8 + 2);
  auto* image = reinterpret_cast<ImageBuffer*>(storage.data());
  std::memcpy(image_bytes(image), data, size);
  if (!image_check(image, size)) return 0;
  const std::size_t levels = image_total_level_bytes(image);
  const std::uint32_t offset = image_get_u16(image, image_field::kPixelOffset);
  if (offset + levels > size) std::abort();  // an accepted image lies in its block
  (void)image_level0_bytes(image);
  (void)palette_bytes(image);
  return 0;
}

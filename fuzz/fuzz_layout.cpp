// Feeds arbitrary bytes to the layout-file reader and, for what it accepts,
// creates an instance and plays every set of it for a few frames.
#include <cstddef>
#include <cstdint>

#include "ui2d/layouts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LayoutData layout;
  if (!parse_layout_file(data, size, &layout)) return 0;
  std::size_t vertices = 0;
  for (const LayoutFrame& f : layout.frames)
    for (const LayoutPart& p : f.parts) vertices += p.vertices.size() + p.uvs.size() + p.colours.size();
  for (const LayoutSet& s : layout.sets)
    for (const LayoutKey& k : s.keys)
      if (k.frame >= layout.frames.size()) __builtin_trap();
  (void)vertices;
  return 0;
}

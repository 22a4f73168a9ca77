// Feeds arbitrary bytes to the kit file reader and to the kit completions.
// The first byte chooses the form: bit 0 set wraps the rest in a valid
// scrambled kit header (with its checksum) so that the unpack, the block
// fix-up and the image checks are reached; bits 1..3 choose the completion
// (number sheet, name sheet, kit file, overlay, accessory, pieces 0..2).
// The input's header must come back unchanged, every image handed out must
// lie in its block, and nothing may leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_character_support.h"
#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/kit_textures.h"
#include "graphics/data/image_buffer.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/byte_order.h"
#include "core/memory_area.h"
#include "core/packed_block.h"

namespace {
constexpr int kArea = 2;

void* copy_in(const std::vector<std::uint8_t>& bytes) { return copy_into_area(kArea, bytes); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = [] {
    init_memory_areas();
    switch_current_area(kArea);
    TexInit();
    // The pool's registry entries live to the end of the run.
    std::atexit([] { TexTerm(); });
    return setup_texture_pool();
  }();
  if (!ready) std::abort();
  if (size < 1 || size > area_capacity(kArea) / 16) return 0;
  const std::uint8_t mode = data[0];
  std::vector<std::uint8_t> file(data + 1, data + size);
  if ((mode & 1) && file.size() >= kPackedBlockHeaderSize) {
    plat::store_u32_le(file.data() + 16, kKitFileMagic);
    plat::store_u32_le(file.data() + 28, kit_checksum(file.data(), file.size()));
    kit_header_scramble(file.data(), file.size());
  }
  const std::uint32_t live = area_live_blocks(kArea);
  {
    void* copy = copy_in(file);
    std::uint32_t out = 0;
    KitFileResult result = KitFileResult::Ok;
    void* block = open_kit_file(static_cast<std::uint8_t*>(copy), static_cast<std::uint32_t>(file.size()), &out, &result);
    if (std::memcmp(copy, file.data(), file.size()) != 0) std::abort();
    if ((block != nullptr) != (result == KitFileResult::Ok || result == KitFileResult::Altered)) std::abort();
    if (block) {
      for (int i = 0; i < 8; ++i) {
        ImageBuffer* image = kit_block_image(block, out, i);
        if (image && (arena_addr(image) < arena_addr(block) || arena_addr(image) + 64 > arena_addr(block) + out))
          std::abort();
      }
      heap_free_if_managed(block);
    }
    heap_free(copy);
  }
  if (area_live_blocks(kArea) != live) std::abort();
  // A completion of a loading record: sheets arrive unpacked, kit files raw.
  static const int kWhat[8] = {0, 1, 2, 3, 4, 10, 11, 12};
  const int what = kWhat[(mode >> 1) & 7];
  KitTextureRecord& r = g_kit_textures.records[0];
  r = KitTextureRecord{};
  r.state = 1;
  r.pending = 2;  // stays loading: no colouring pass
  r.ticket = 7;
  if (what <= 1) {
    std::uint32_t unpacked = packed_block_output_size(file.data(), file.size());
    void* bytes = unpacked ? unpack_block_alloc(file.data(), file.size()) : nullptr;
    if (bytes) kit_file_arrived(0, what, 7, bytes, unpacked);
  } else {
    kit_file_arrived(0, what, 7, copy_in(file), static_cast<std::uint32_t>(file.size()));
  }
  reset_kit_textures();
  return 0;
}

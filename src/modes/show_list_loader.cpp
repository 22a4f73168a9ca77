#include "modes/show_list_loader.h"

#include <memory>
#include <vector>

#include "core/packed_block.h"
#include "presentation/effects/show_list.h"

namespace {

// A show list is a few kilobytes; a block that says it unpacks to more is
// refused before anything is allocated for it.
constexpr std::uint32_t kShowListBytes = 256u << 10;

// Lifetime: the resource from the stadium set-up to its release; the block
// from load_show_list to free_show_list.
struct ShowLists {
  ByteSpan resource;
  std::unique_ptr<ShowList> block;
};
ShowLists g_show_lists;

}  // namespace

void set_show_resource(ByteSpan resource) {
  free_show_list();
  g_show_lists.resource = resource;
}

bool load_show_list(int n) {
  free_show_list();
  std::vector<ByteSpan> lists;
  if (!read_show_resource(g_show_lists.resource, &lists, nullptr)) return false;
  if (n < 0 || static_cast<std::size_t>(n) >= lists.size() || lists[static_cast<std::size_t>(n)].empty()) return false;
  const ByteSpan packed = lists[static_cast<std::size_t>(n)];
  const std::uint32_t size = packed_block_output_size(packed.data, packed.size);
  if (size == 0 || size > kShowListBytes) return false;
  std::vector<std::uint8_t> bytes(size);
  if (!unpack_block_into(packed.data, packed.size, bytes.data(), bytes.size())) return false;
  auto list = std::make_unique<ShowList>();
  if (!read_show_list({bytes.data(), size}, list.get(), nullptr)) return false;
  g_show_lists.block = std::move(list);
  show_list_relocate(g_show_lists.block.get());
  return true;
}

void free_show_list() {
  if (show_list_current() == g_show_lists.block.get()) show_list_relocate(nullptr);
  g_show_lists.block.reset();
}

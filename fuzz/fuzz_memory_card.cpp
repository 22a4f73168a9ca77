// Writes arbitrary bytes as a card's save file, then opens, reads, seeks,
// writes and lists it through the memory-card commands, driven by the first
// bytes of the input. No command may read or write outside its buffers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/console/memory_card.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = [] {
    std::string r = std::filesystem::temp_directory_path().string() + "/kv_fuzz_cards_" + std::to_string(::getpid());
    std::filesystem::create_directories(r + "/folder1");
    return r;
  }();
  set_card_root(root);
  if (size < 8) return 0;
  // The save file holds the input after the first eight bytes.
  if (std::FILE* f = std::fopen((root + "/folder1/SAVE").c_str(), "wb")) {
    std::fwrite(data + 8, 1, size - 8, f);
    std::fclose(f);
  }
  int command = 0, result = 0;
  card_open(0, 0, "/SAVE/SAVE", kCardRead | kCardWrite);
  card_sync(0, &command, &result);
  int handle = result;
  std::vector<std::uint8_t> buffer(4096);
  for (int i = 0; i < 8; ++i) {
    std::int32_t amount = static_cast<std::int8_t>(data[i]) * 97;
    switch (data[i] & 3) {
      case 0:
        card_seek(handle, amount * 131, data[i] >> 6);
        break;
      case 1:
        card_read(handle, buffer.data(), std::min<std::int32_t>(amount, 4096));
        break;
      case 2:
        card_write(handle, buffer.data(), std::min<std::int32_t>(amount, 4096));
        break;
      default: {
        CardDirEntry table[8];
        card_list_dir(0, 0, "/*", data[i] >> 6, 2, table);
        card_sync(0, &command, &result);
        if (result > 8) std::abort();
        break;
      }
    }
  }
  card_close(handle);
  card_close_all();
  return 0;
}

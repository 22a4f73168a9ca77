// Writes arbitrary bytes as "settings.dat" and loads them: a file of the
// wrong size or checksum gives the defaults; an accepted one round-trips.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    const std::string folder = "/tmp/kv_fuzz_settings_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
    return settings_path();
  }();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  load_settings();
  PcSettings s;
  get_settings(&s);
  SettingsBytes a, b;
  encode_settings(s, &a);
  PcSettings t;
  decode_settings(a, &t);
  encode_settings(t, &b);
  if (a != b) std::abort();
  return 0;
}

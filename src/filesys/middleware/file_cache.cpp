#include "filesys/middleware/file_cache.h"

struct FileCacheGroup {
  int used = 0;
};

namespace {
FileCacheGroup g_group;
}  // namespace

FileCacheGroup* wxfic_open(const char*, int, void*, int) {
  g_group.used = 1;
  return &g_group;
}

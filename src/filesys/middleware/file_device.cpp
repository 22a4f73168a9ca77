#include "filesys/middleware/file_device.h"

#include <string>

namespace {
std::string g_root;
}  // namespace

void file_system_setup(const char* folder) { g_root = folder ? folder : ""; }
void file_system_unmount() { g_root.clear(); }

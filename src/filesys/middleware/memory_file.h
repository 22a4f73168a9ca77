// The memory-file device ("MFS"): a block of the emulated memory opened and
// read like a file. The name carries the block: 8 hex digits of its arena
// address, '.', 8 hex digits of its size.
#pragma once

#include <cstdint>

#include "filesys/middleware/file_device.h"

constexpr int kMemoryFileHandles = 80;
constexpr int kMemoryFileNameLength = 17;

struct MfCiHandle {
  std::uint8_t used = 0;
  std::uint8_t status = kDevNone;
  std::int32_t sector_length = kSectorBytes;
  std::uint32_t address = 0;  // arena address
  std::int64_t size = 0;
  std::int32_t size_sectors = 0;
  std::int32_t position = 0;
  std::int64_t transferred = 0;
  std::int32_t request_sectors = 0;
  char name[kMemoryFileNameLength + 1] = {};
};

// Lifetime: the whole run.
struct MfCiState {
  MfCiHandle handles[kMemoryFileHandles];
  DeviceErrorFunction error = nullptr;
  void* error_argument = nullptr;
};
extern MfCiState g_mfci;
void reset_memory_file_device();

const CvFsInterface* mfci_get_interface();
void* mfCiOpen(const char* name, void* argument, int access);
std::int32_t mfCiReqRd(void* handle, std::int32_t nsct, std::uint8_t* buffer);
// Decodes a memory-file name; reports a malformed one but still decodes it.
void mfci_get_adr_size(const char* name, std::uint32_t* address, std::uint32_t* size);

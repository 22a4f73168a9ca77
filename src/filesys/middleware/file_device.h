// The file device switch (cvFs) and the Windows-file device (wxCi) on POSIX
// files, with the mount and unmount of the data folder.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesys/middleware/server_manager.h"

constexpr int kSectorBytes = 2048;
constexpr int kDeviceEntries = 32;
constexpr int kSwitchHandles = 80;
constexpr int kWxHandles = 80;
constexpr int kPathLimit = 260;
constexpr int kDeviceReadLimit = 512;  // sectors per request
constexpr int kCloseWaitPasses = 25000;

// Device statuses.
enum DeviceStatus : int { kDevNone = 0, kDevIdle = 1, kDevReading = 2, kDevError = 3 };

using DeviceErrorFunction = void (*)(void* argument, const char* text);

// A device's interface table, slot by slot; absent slots are null.
struct CvFsInterface {
  void (*exec_server)() = nullptr;                                           // 0
  void (*set_error_function)(DeviceErrorFunction, void*) = nullptr;         // 1
  std::int64_t (*file_size)(const char* name) = nullptr;                    // 2
  void* slot3 = nullptr;                                                    // 3
  void* (*open)(const char* name, void* argument, int access) = nullptr;    // 4
  void (*close)(void* handle) = nullptr;                                    // 5
  std::int32_t (*seek)(void* handle, std::int32_t offset, int origin) = nullptr;  // 6
  std::int32_t (*tell)(void* handle) = nullptr;                             // 7
  std::int32_t (*request_read)(void* handle, std::int32_t nsct, std::uint8_t* buffer) = nullptr;  // 8
  void* slot9 = nullptr;                                                    // 9
  void (*stop_transfer)(void* handle) = nullptr;                            // 10
  int (*status)(void* handle) = nullptr;                                    // 11
  std::int32_t (*sector_length)(void* handle) = nullptr;                    // 12
  void (*set_sector_length)(void* handle, std::int32_t length) = nullptr;   // 13
  std::int64_t (*bytes_transferred)(void* handle) = nullptr;                // 14
  void* slots15_23[9] = {};                                                 // 15..23
  std::int64_t (*query)(void* handle, int kind) = nullptr;                  // 24
};

struct CvFsHandle {
  const CvFsInterface* ifc = nullptr;
  void* device_handle = nullptr;
};

struct CvFsDevice {
  const CvFsInterface* ifc = nullptr;
  char name[12] = {};
};

// Lifetime: the whole run (devices registered once at mount).
struct CvFsState {
  CvFsDevice devices[kDeviceEntries];
  char default_device[9] = {};
  CvFsHandle handles[kSwitchHandles];
  DeviceErrorFunction error = nullptr;
  void* error_argument = nullptr;
};
extern CvFsState g_cvfs;

struct WxCiHandle {
  std::uint8_t used = 0;
  std::uint8_t status = kDevNone;
  std::uint8_t* buffer = nullptr;
  std::int32_t sector_length = kSectorBytes;
  std::int64_t file_size = 0;
  bool size_known = false;
  std::int32_t size_sectors = 0;
  std::int32_t position = 0;
  std::int64_t transferred = 0;
  std::int32_t request_sectors = 0;
  std::uint8_t cached = 0;
  int fd = -1;
  std::int64_t request_offset = 0;
  std::int64_t request_bytes = 0;
  std::uint8_t issue_pending = 0;
  std::uint8_t in_flight = 0;
  GuardWord guard{0};
  char path[kPathLimit + 1] = {};
};

// Lookup functions installed by the file cache.
struct WxFileCacheHooks {
  bool (*handle_and_size)(const char* path, int* fd, std::int64_t* size) = nullptr;
  int (*handle)(const char* path) = nullptr;
  std::int64_t (*size)(const char* path) = nullptr;
};

// Lifetime: the whole run; cleared when the device starts at mount.
struct WxCiState {
  char root[kPathLimit + 1] = {};
  WxCiHandle handles[kWxHandles];
  WxFileCacheHooks cache;
  DeviceErrorFunction error = nullptr;
  void* error_argument = nullptr;
};
extern WxCiState g_wxci;
void reset_file_devices();

// Switch.
using DeviceInterfaceGetter = const CvFsInterface* (*)();
void cvFsAddDev(char* name, DeviceInterfaceGetter get_interface, void* argument);
void cvFsSetDefDev(const char* name);
CvFsHandle* cvFsOpen(const char* name, void* argument, int access);
void cvFsClose(CvFsHandle* handle);
std::int32_t cvFsTell(CvFsHandle* handle);
std::int32_t cvFsSeek(CvFsHandle* handle, std::int32_t offset, int origin);
std::int32_t cvFsReqRd(CvFsHandle* handle, std::int32_t nsct, std::uint8_t* buffer);
int cvFsGetStat(CvFsHandle* handle);
std::int64_t cvFsGetFileSize(const char* name);
void cvfs_exec_servers();
void cvFsEntryErrFunc(DeviceErrorFunction function, void* argument);

// Windows-file device.
const CvFsInterface* wxci_get_interface();
void wxci_start();
void* wxCiOpen(const char* name, void* argument, int access);
std::int32_t wxCiReqRd(void* handle, std::int32_t nsct, std::uint8_t* buffer);
std::int64_t wxCiGetFileSize(const char* name);
void wxci_set_root(const char* folder);
// Joins a device name to the root. Names that would leave the root (a
// leading separator, a drive prefix, a ".." part) give false.
bool wxci_join_path(const char* name, char* out, std::size_t out_size);
// As wxci_join_path, but a name that already begins with the root (a
// handle's own path) keeps it; the rest must still stay inside the root.
bool wxci_full_path(const char* name, char* out, std::size_t out_size);
void wxci_exec_server();
// Reports a text through the device's error function.
void wxci_error(const char* text);

// Mounting.
void file_system_setup(const char* folder);
void file_system_unmount();

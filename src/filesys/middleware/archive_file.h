// The archive file API: partitions (AFS archives) whose table of contents is
// loaded once, and files read by partition and index, or by name, into a
// caller's buffer through a stream handle.
#pragma once

#include <cstdint>

#include "filesys/middleware/stream_handle.h"
#include "filesys/middleware/stream_joint.h"

constexpr int kAdxfHandles = 16;
constexpr int kPartitions = 256;
constexpr int kPartitionNameLength = 256;
constexpr std::uint32_t kAfsMaxFiles = 65535;
constexpr std::int32_t kAdxfSizeUnknown = 0x7ffff800;
constexpr int kAfsHeaderBytes = 8;
constexpr int kAfsEntryBytes = 8;

// Statuses of handles and partition loads.
enum AdxfStatus : int { kAdxfStopped = 1, kAdxfReading = 2, kAdxfComplete = 3, kAdxfError = 4 };

// A loaded table of contents. The caller provides the record and its two
// arrays (capacity entries each); a table with more files is refused.
struct PartitionInfo {
  std::uint32_t reserved = 0;
  std::uint32_t record_size = 0;
  std::uint32_t file_count = 0;
  std::uint16_t file_count16 = 0;
  std::uint8_t reserved_byte = 0;
  std::uint8_t entry_mode = 0;
  char name[kPartitionNameLength] = {};
  void* directory = nullptr;
  std::uint32_t base_sector = 0;
  std::uint32_t first_data_sector = 0;
  std::uint32_t capacity = 0;
  std::uint32_t* start_sectors = nullptr;  // each file's own first sector
  std::uint32_t* sector_counts = nullptr;
};

struct AdxfHandle {
  std::uint8_t used = 0;
  std::uint8_t status = 0;
  std::uint8_t joint_supplied = 0;
  std::uint8_t stop_pending = 0;
  AdxStmHandle* stream = nullptr;
  StreamJoint* joint = nullptr;
  std::int32_t size_sectors = 0;
  std::int32_t size_bytes = kAdxfSizeUnknown;
  std::int32_t position = 0;
  std::int32_t read_start = 0;
  std::int32_t read_sectors = 0;
  std::int32_t transferred = 0;
  std::uint8_t* buffer = nullptr;
  std::int32_t buffer_size = 0;
  std::int32_t read_unit = kStreamReadUnit;
  std::int32_t base = 0;
  void* directory = nullptr;
  char name[kPartitionNameLength] = {};
  std::int32_t stream_start = 0;
  std::int32_t stream_length = 0;
};

struct PartitionLoadRecord {
  int ptid = -1;
  int status = kAdxfStopped;
  AdxfHandle* handle = nullptr;
  std::uint8_t* buffer = nullptr;
  std::int32_t buffer_sectors = 0;
  std::uint32_t files_counted = 0;
  std::uint32_t chunks_read = 0;
  std::int32_t archive_bytes = 0;
};

// Lifetime: from the first ADXF start to the last finish.
struct AdxfState {
  AdxfHandle handles[kAdxfHandles];
  PartitionInfo* partitions[kPartitions] = {};
  PartitionLoadRecord load;
  int start_count = 0;
  const char* version = "";
};
extern AdxfState g_adxf;
void reset_archive_files();

void adxf_init();
void adxf_finish();
int adxf_load_partition(int ptid, const char* name, void* directory, PartitionInfo* info, void* buffer,
                        std::int32_t buffer_size);
int adxf_GetPtStat(int ptid);
AdxfHandle* adxf_open_by_name(const char* name, void* directory);
AdxfHandle* adxf_open_by_id(int ptid, int flid);
void adxf_close(AdxfHandle* handle);
std::int32_t adxf_ReadNw32(AdxfHandle* handle, std::int32_t nsct, std::uint8_t* buffer);
std::int32_t adxf_Stop(AdxfHandle* handle);
std::int32_t adxf_Seek(AdxfHandle* handle, std::int32_t offset, int origin);
std::int32_t adxf_GetFsizeSct(AdxfHandle* handle);
int adxf_GetStat(AdxfHandle* handle);
void adxf_exec_server();
int adxf_get_file_location(int ptid, int flid, char* name, void** directory, std::int32_t* start_sector,
                           std::int32_t* sector_count);

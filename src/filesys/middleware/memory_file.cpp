// Reads complete inside the request: the bytes are copied from the arena on
// the calling thread and the status is idle again when the request returns.
// The block named by a file name is checked against the arena before any
// copy; a block outside it reads as an error.
#include "filesys/middleware/memory_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "filesys/middleware/device_handle.h"
#include "filesys/middleware/server_manager.h"
#include "core/memory_area.h"

// Serves blocks of arena memory through the same function table that the other file devices fill.
// Opening decodes an address and size from the name and claims a free handle in g_mfci; a read
// request then copies from the handle's sector position and moves it forward, and closing clears
// the slot for reuse. g_mfci also holds the error callback that the functions report through.
// Handle fields change under the middleware lock, while the copy itself runs outside it with the
// status set to reading.
MfCiState g_mfci;

namespace {

// Texts are dropped until a callback is installed. The callback can run with the middleware lock
// held, as when mfCiOpen finds no free handle.
void mf_error(const char* text) {
  if (g_mfci.error) g_mfci.error(g_mfci.error_argument, text);
}

MfCiHandle* as_mf(void* handle) { return static_cast<MfCiHandle*>(handle); }

// Nothing is left to advance between requests, so the slot is filled with an empty function rather
// than left null.
void mf_exec_server() {}

void mf_set_error_function(DeviceErrorFunction f, void* argument) {
  g_mfci.error = f;
  g_mfci.error_argument = argument;
}

// Needs no open handle, because the size is part of the name. The name must not be null; a
// malformed one is reported and still yields whatever size was decoded.
std::int64_t mf_file_size(const char* name) {
  std::uint32_t address = 0, size = 0;
  mfci_get_adr_size(name, &address, &size);
  return size;
}

// Leaves the status at kDevNone, not kDevIdle, and keeps the position and the transferred count.
void mf_stop_transfer(void* handle) {
  MfCiHandle* h = checked_handle<MfCiHandle>(handle, mf_error, "E0092912:handl is null.");
  if (!h) return;
  MiddlewareLock lock;
  h->status = kDevNone;
}

// Clearing the record sets used to 0, so mfCiOpen may hand the same slot out again; the old
// pointer must not be used afterwards.
void mf_close(void* handle) {
  MfCiHandle* h = checked_handle<MfCiHandle>(handle, mf_error, "E0092912:handl is null.");
  if (!h) return;
  mf_stop_transfer(h);
  MiddlewareLock lock;
  *h = MfCiHandle{};
}

std::int32_t mf_seek(void* handle, std::int32_t offset, int origin) {
  MfCiHandle* h = checked_handle<MfCiHandle>(handle, mf_error, "E01100305:handl is null.");
  return h ? seek_sectors(h, offset, origin) : 0;
}

std::int32_t mf_tell(void* handle) {
  return read_locked(handle, mf_error, "E01100306:handl is null.", &MfCiHandle::position);
}

int mf_status(void* handle) {
  return read_locked(handle, mf_error, "E0092912:handl is null.", &MfCiHandle::status);
}

std::int32_t mf_sector_length(void* handle) {
  return read_locked(handle, mf_error, "E0040301:handl is null.", &MfCiHandle::sector_length);
}

// The sector count has to follow the new length, since mfCiReqRd limits a read by size_sectors and
// multiplies by sector_length. Lengths of zero or less are ignored.
void mf_set_sector_length(void* handle, std::int32_t length) {
  MfCiHandle* h = checked_handle<MfCiHandle>(handle, mf_error, "E0040302:handl is null.");
  if (!h || length <= 0) return;
  MiddlewareLock lock;
  change_sector_length(h, length);
  h->size_sectors = sectors_of(h->size, length);
}

std::int64_t mf_transferred(void* handle) {
  return read_locked(handle, mf_error, "E0092912:handl is null.", &MfCiHandle::transferred);
}

// Kind 201 gives the bytes of the last request, 203 and 205 the block size, and other kinds 0. A
// null handle gives 0 without an error report.
std::int64_t mf_query(void* handle, int kind) {
  MfCiHandle* h = as_mf(handle);
  if (!h) return 0;
  if (kind == 201) return h->transferred;
  if (kind == 203 || kind == 205) return h->size;
  return 0;
}

// Slots not assigned here stay null through the member defaults of CvFsInterface.
CvFsInterface make_interface() {
  CvFsInterface t;
  t.exec_server = mf_exec_server;
  t.set_error_function = mf_set_error_function;
  t.file_size = mf_file_size;
  t.open = mfCiOpen;
  t.close = mf_close;
  t.seek = mf_seek;
  t.tell = mf_tell;
  t.request_read = mfCiReqRd;
  t.stop_transfer = mf_stop_transfer;
  t.status = mf_status;
  t.sector_length = mf_sector_length;
  t.set_sector_length = mf_set_sector_length;
  t.bytes_transferred = mf_transferred;
  t.query = mf_query;
  return t;
}

const CvFsInterface kMfInterface = make_interface();

}  // namespace

// Handles given out earlier become free slots, and the error callback has to be installed again.
void reset_memory_file_device() {
  for (MfCiHandle& h : g_mfci.handles) h = MfCiHandle{};
  g_mfci.error = nullptr;
  g_mfci.error_argument = nullptr;
}

const CvFsInterface* mfci_get_interface() { return &kMfInterface; }

// "00100000.00000800" gives address 0x100000 and size 2048. The separator test runs only for
// 17-character names, so name[8] is inside the string.
void mfci_get_adr_size(const char* name, std::uint32_t* address, std::uint32_t* size) {
  char text[kErrorTextLimit + 1];
  std::size_t length = std::strlen(name);
  if (length != kMemoryFileNameLength) {
    std::snprintf(text, sizeof text, "E01100308:length of '%s' is not 17 bytes.(mfci_get_adr_size)", name);
    mf_error(text);
  } else if (name[8] != '.') {
    std::snprintf(text, sizeof text, "E01100309:illegal file name format '%s'(mfci_get_adr_size)", name);
    mf_error(text);
  }
  // Parsing stops at the first character that is not hex, normally the '.', and the size starts
  // one past it. If the text ends there the size is 0, which keeps the second parse from starting
  // beyond the terminator.
  char* end = nullptr;
  *address = static_cast<std::uint32_t>(std::strtoul(name, &end, 16));
  *size = (end && *end) ? static_cast<std::uint32_t>(std::strtoul(end + 1, nullptr, 16)) : 0;
}

// Access other than 0 is refused, as the device has no write path. The block is not checked
// against the arena until a read.
void* mfCiOpen(const char* name, void*, int access) {
  if (!name) {
    mf_error("E01100301:fname is null.(mfCiOpen)");
    return nullptr;
  }
  if (access != 0) {
    mf_error("E01100302:rw is illigal.(mfCiOpen)");
    return nullptr;
  }
  std::uint32_t address = 0, size = 0;
  // Decoding comes before the lock, so a report about a malformed name is made without this
  // function holding it.
  mfci_get_adr_size(name, &address, &size);
  MiddlewareLock lock;
  for (MfCiHandle& h : g_mfci.handles) {
    if (h.used) continue;
    // Resetting the slot first gives position 0 and the default sector length, which the sector
    // count below relies on.
    h = MfCiHandle{};
    std::snprintf(h.name, sizeof h.name, "%s", name);
    h.address = address;
    h.size = size;
    h.size_sectors = sectors_of(size, h.sector_length);
    h.used = 1;
    return &h;
  }
  mf_error("E01100303:not enough handle resource.(mfCiOpen)");
  return nullptr;
}

// Works in three steps: claim the request under the lock, copy without it, then publish the result
// under it again. The buffer must hold nsct whole sectors, because the last one is padded.
std::int32_t mfCiReqRd(void* handle, std::int32_t nsct, std::uint8_t* buffer) {
  MfCiHandle* h = checked_handle<MfCiHandle>(handle, mf_error, "E01100307:handl is null.");
  if (!h) return 0;
  if (nsct < 0) {
    mf_error("E01100308:nsct < 0.(mfCiReqRd)");
    return 0;
  }
  if (!buffer) {
    mf_error("E01100309:buf is null.(mfCiReqRd)");
    return 0;
  }
  std::int64_t offset, count, available;
  std::int32_t n;
  {
    MiddlewareLock lock;
    // A request for no sectors sets the status to idle, even after an error, and leaves the
    // transferred count alone.
    if (nsct == 0) {
      h->status = kDevIdle;
      return 0;
    }
    // Another request is still copying on this handle, so this one is refused.
    if (h->status == kDevReading) return 0;
    h->transferred = 0;
    n = std::min(nsct, h->size_sectors - h->position);
    h->request_sectors = n;
    if (n <= 0) {
      h->status = kDevIdle;
      return 0;
    }
    // Widened before multiplying, so a large sector position cannot overflow 32 bits.
    offset = static_cast<std::int64_t>(h->position) * h->sector_length;
    count = static_cast<std::int64_t>(n) * h->sector_length;
    // The last sector may be only partly backed by the block: with size 5000, position 2 and n 1,
    // the offset is 4096, count 2048 and available 904.
    available = std::min(count, h->size - offset);
    h->status = kDevReading;
  }
  const void* source = available > 0 ? arena_ptr(h->address + static_cast<std::uint32_t>(offset),
                                                 static_cast<std::size_t>(available))
                                     : nullptr;
  // The whole block must end within 32-bit addresses, not just the part being read. The sum is
  // 64-bit so that it cannot wrap: 0xFFFFF000 plus 0x2000 gives 0x100001000 and is refused.
  // Position stays where it was.
  if (available > 0 && (!source || h->address == 0 ||
                        static_cast<std::uint64_t>(h->address) + static_cast<std::uint64_t>(h->size) >
                            0x100000000ull)) {
    mf_error("E01100310:block is outside the memory.(mfCiReqRd)");
    MiddlewareLock lock;
    h->status = kDevError;
    return 0;
  }
  if (available > 0) std::memcpy(buffer, source, static_cast<std::size_t>(available));
  // Fills the rest of the last sector with zeros, 1144 bytes in the example above, so the caller
  // gets whole sectors without stale data.
  std::memset(buffer + std::max<std::int64_t>(available, 0), 0,
              static_cast<std::size_t>(count - std::max<std::int64_t>(available, 0)));
  // Position, count and idle status appear together, so a caller that sees idle under the lock
  // also sees the finished count, padding included.
  MiddlewareLock lock;
  h->transferred = count;
  h->status = kDevIdle;
  h->position += n;
  return n;
}

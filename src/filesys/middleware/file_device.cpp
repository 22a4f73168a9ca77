// Every file is read through a device behind a name. The switch keeps 32
// named devices and 80 handles that pair a device's interface table with the
// device's own handle; a name "DEV:path" picks the device, anything else goes
// to the default device ("WX").
//
// The Windows-file device reads POSIX files below one root folder. A read
// request only records what to read; the device's server step, run by the
// file-system server, issues it as one synchronous positioned read straight
// into the caller's buffer and completes it in the same step. Only one handle
// of the whole device may be reading at a time. Files of the data folder come
// from the file cache, which opened them once at mount; others are opened
// here. Names use backslashes as on Windows and match without regard to case;
// a name can never leave the root.
#include "filesys/middleware/file_device.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "filesys/middleware/device_handle.h"
#include "filesys/middleware/file_cache.h"
#include "filesys/middleware/memory_file.h"

// Routes file calls by device name and carries out reads of ordinary files in two stages. The cvFs
// functions check the handle and the table entry, then forward to the device behind it. For the
// Windows-file device, wxCiReqRd records a request and marks the handle as reading;
// cvfs_exec_servers later leads through wxci_exec_server to wx_handle_step, which reads and sets
// the final status. Handle fields change in short sections under the middleware lock, which is not
// held during the read itself. file_system_setup has to run first, as it registers the devices,
// names the default and sets the root.
CvFsState g_cvfs;
WxCiState g_wxci;

namespace {

constexpr int kNameScanLimit = 296;
// With a 1 ms sleep after each check, wx_stop_transfer waits at least 25 seconds before it gives
// up.
constexpr int kStopWaitChecks = 25000;
constexpr const char* kNullHandle = "E0092912:handl is null.";

void cvfs_error(const char* text) {
  // Without an installed function the text is dropped.
  if (g_cvfs.error) g_cvfs.error(g_cvfs.error_argument, text);
}

// The switch's forwarder, installed as every device's error function.
void cvfs_forward_error(void*, const char* text) { cvfs_error(text); }

// The mount's forwarder into the error reporter.
void forward_to_reporter(void*, const char* text) { svm_error(text); }

void upcase(char* s) {
  // The cast to unsigned char is required, because toupper is undefined for negative values other
  // than EOF.
  for (; *s; ++s) *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

CvFsDevice* find_device(const char* name) {
  std::size_t length = std::strlen(name);
  for (CvFsDevice& d : g_cvfs.devices)
    if (d.ifc && std::strncmp(d.name, name, length) == 0 && d.name[length] == '\0') return &d;
  return nullptr;
}

// Splits a name into device name and path; returns the device's interface or
// null, and the path to give it.
const CvFsInterface* select_device(const char* name, std::string* path) {
  const char* colon = nullptr;
  for (int i = 0; i < kNameScanLimit && name[i]; ++i)
    if (name[i] == ':') {
      colon = name + i;
      break;
    }
  std::string device;
  *path = name;
  // At least two characters must precede the colon. "MFS:a.bin" selects MFS with path "a.bin",
  // while "C:a.bin" is kept whole and goes to the default device.
  if (colon && colon - name > 1) {
    device.assign(name, colon - name);
    upcase(device.data());
    *path = colon + 1;
  }
  // A name such as "WX:" leaves nothing to open. Callers test the path before the interface to
  // tell this case from an unknown device.
  if (path->empty()) return nullptr;
  if (device.empty()) {
    if (!g_cvfs.default_device[0]) return nullptr;
    CvFsDevice* d = find_device(g_cvfs.default_device);
    return d ? d->ifc : nullptr;
  }
  CvFsDevice* d = find_device(device.c_str());
  if (d) return d->ifc;
  *path = name;
  // An unregistered prefix is treated as part of the file name: the whole name, colon included,
  // goes to the default device.
  if (!g_cvfs.default_device[0]) return nullptr;
  d = find_device(g_cvfs.default_device);
  return d ? d->ifc : nullptr;
}

CvFsHandle* take_switch_handle() {
  for (CvFsHandle& h : g_cvfs.handles)
    if (!h.ifc && !h.device_handle) return &h;
  return nullptr;
}

// ---- Windows-file device ----

void wx_clear(WxCiHandle* h) {
  h->used = 0;
  h->status = kDevNone;
  h->buffer = nullptr;
  h->sector_length = kSectorBytes;
  h->file_size = 0;
  h->size_known = false;
  h->size_sectors = 0;
  h->position = 0;
  h->transferred = 0;
  h->request_sectors = 0;
  h->cached = 0;
  // The descriptor is only forgotten, not closed; whoever clears a handle that owns one has to
  // close it first.
  h->fd = -1;
  h->request_offset = 0;
  h->request_bytes = 0;
  h->issue_pending = 0;
  h->in_flight = 0;
  h->guard.store(0);
  h->path[0] = '\0';
}

// Finds the real spelling of a path whose parts may differ in case.
std::string resolve_case(const std::string& path) {
  struct stat st;
  // A path that exists as spelled is returned without listing any folder.
  if (::stat(path.c_str(), &st) == 0) return path;
  std::string resolved = path[0] == '/' ? "/" : "";
  std::size_t start = path[0] == '/' ? 1 : 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    start = slash == std::string::npos ? path.size() + 1 : slash + 1;
    if (part.empty()) continue;
    std::string candidate = resolved + part;
    if (::stat(candidate.c_str(), &st) != 0) {
      // The folder is listed only when this part does not exist as spelled. With "adv" on disk,
      // "/data/ADV/x.bin" becomes "/data/adv/x.bin". A part without a match keeps its given
      // spelling, so the caller's own open or stat fails on it.
      if (DIR* dir = ::opendir(resolved.empty() ? "." : resolved.c_str())) {
        while (dirent* e = ::readdir(dir))
          if (::strcasecmp(e->d_name, part.c_str()) == 0) {
            candidate = resolved + e->d_name;
            break;
          }
        ::closedir(dir);
      }
    }
    resolved = candidate;
    if (slash != std::string::npos) resolved += '/';
  }
  return resolved;
}

// No null check or error text here, unlike checked_handle; wx_query tests the pointer itself.
WxCiHandle* as_wx(void* handle) { return static_cast<WxCiHandle*>(handle); }

void wx_set_error_function(DeviceErrorFunction f, void* argument) {
  g_wxci.error = f;
  g_wxci.error_argument = argument;
}

void wx_stop_transfer(void* handle) {
  WxCiHandle* h = checked_handle<WxCiHandle>(handle, wxci_error, kNullHandle);
  if (!h) return;
  for (int i = 0; i < kStopWaitChecks; ++i) {
    {
      MiddlewareLock lock;
      // A request that the server has not picked up yet is cancelled at once. One in flight must
      // be waited for, because the read is still writing into the caller's buffer.
      if (h->status != kDevReading || !h->in_flight) {
        h->status = kDevNone;
        h->issue_pending = 0;
        return;
      }
    }
    // The sleep is outside the lock, since wx_handle_step needs the lock to record that the read
    // has ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  MiddlewareLock lock;
  wxci_error("E0109232:Timeout. (Waiting for transmission)");
  h->status = kDevError;
  h->issue_pending = 0;
}

void wx_close(void* handle) {
  WxCiHandle* h = checked_handle<WxCiHandle>(handle, wxci_error, kNullHandle);
  if (!h) return;
  // Stopping comes first so that a read in flight can end before its descriptor is closed.
  wx_stop_transfer(h);
  int fd;
  bool cached;
  {
    MiddlewareLock lock;
    fd = h->fd;
    cached = h->cached;
  }
  // A cached descriptor belongs to the file cache, and other handles may be using it too.
  if (!cached && fd >= 0) ::close(fd);
  MiddlewareLock lock;
  // Clearing also resets the used flag, so the slot can be taken again from here on; it must
  // therefore come last.
  wx_clear(h);
}

std::int32_t wx_seek(void* handle, std::int32_t offset, int origin) {
  WxCiHandle* h = checked_handle<WxCiHandle>(handle, wxci_error, kNullHandle);
  return h ? seek_sectors(h, offset, origin) : 0;
}

std::int32_t wx_tell(void* handle) {
  return read_locked(handle, wxci_error, kNullHandle, &WxCiHandle::position);
}

int wx_status(void* handle) {
  return read_locked(handle, wxci_error, kNullHandle, &WxCiHandle::status);
}

std::int64_t wx_transferred(void* handle) {
  return read_locked(handle, wxci_error, kNullHandle, &WxCiHandle::transferred);
}

std::int32_t wx_sector_length(void* handle) {
  return read_locked(handle, wxci_error, "E0040301:handl is null.", &WxCiHandle::sector_length);
}

void wx_set_sector_length(void* handle, std::int32_t length) {
  WxCiHandle* h = checked_handle<WxCiHandle>(handle, wxci_error, "E0040302:handl is null.");
  if (!h) return;
  if (h->sector_length % 32 != 0 || length <= 0) {
    wxci_error("E0040303:invalidate size.");
    return;
  }
  // Position and sector count change together under the lock. For a 5000-byte file going from 2048
  // to 512 bytes per sector, position 2 becomes 8 and the size goes from 3 sectors to 10.
  MiddlewareLock lock;
  change_sector_length(h, length);
  if (h->size_known) h->size_sectors = sectors_of(h->file_size, length);
}

std::int64_t wx_query(void* handle, int kind) {
  WxCiHandle* h = as_wx(handle);
  switch (kind) {
    // Kinds 200 and 201 return the upper and lower 32 bits of the transferred byte count, so a
    // caller can fetch it in two halves.
    case 200:
      return h ? (h->transferred >> 32) : 0;
    case 201:
      return h ? (h->transferred & 0xffffffff) : 0;
    case 202:
    case 204:
      return 0;
    case 203:
    case 205: {
      // For these kinds the argument is not a file handle but a pointer to a record that starts
      // with a file name.
      const char* const* record = static_cast<const char* const*>(handle);
      return record && record[0] ? wxCiGetFileSize(record[0]) : 0;
    }
    case 299:
      return 1;
    case 300:
      return h ? h->file_size : 0;
    default:
      // Tells an unsupported kind apart from a real answer of 0.
      return -1;
  }
}

void report_read_error(int code) {
  char text[kErrorTextLimit + 1];
  switch (code) {
    case EBADF:
      wxci_error("E02040401:The reading error occurred.");
      break;
    case ENOMEM:
    case EFAULT:
      wxci_error("E02050801:Too many I/O requests.");
      break;
    case EIO:
      wxci_error("E02040901:The reading error occurred.");
      break;
    case EAGAIN:
      // No text is sent for this code, but wx_handle_step still puts the handle into the error
      // state.
      break;
    default:
      std::snprintf(text, sizeof text, "E02052002:The reading error occurred. (%d)\n", code);
      wxci_error(text);
      break;
  }
}

void wx_handle_step(WxCiHandle* h) {
  // The guard lets one thread at a time work on a handle; another one leaves at once and does not
  // wait.
  if (!svm_test_and_set(&h->guard)) return;
  int fd;
  std::uint8_t* buffer;
  std::int64_t offset, count;
  bool issue;
  {
    MiddlewareLock lock;
    // The request is claimed and copied in one locked section. Once in_flight is set,
    // wx_stop_transfer waits for the read instead of cancelling it.
    issue = h->status == kDevReading && h->issue_pending;
    if (issue) {
      h->issue_pending = 0;
      h->in_flight = 1;
    }
    fd = h->fd;
    buffer = h->buffer;
    offset = h->request_offset;
    count = h->request_bytes;
  }
  if (issue) {
    // One positioned read; a short read means the file ended.
    std::int64_t done = 0;
    int error = 0;
    while (done < count) {
      // pread takes its own offset and leaves the descriptor's file position alone, so several
      // handles can share one cached descriptor. The loop continues after partial reads and after
      // interruption by a signal.
      ssize_t n = ::pread(fd, buffer + done, static_cast<std::size_t>(count - done), offset + done);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      if (n == 0) break;
      done += n;
    }
    MiddlewareLock lock;
    if (error) {
      report_read_error(error);
      h->status = kDevError;
      h->in_flight = 0;
    } else if (done == 0) {
      wxci_error("E02052101:The reading start position is over the end of the file.\n");
      h->status = kDevError;
      h->in_flight = 0;
    }
    h->request_bytes = done;
    // Both failure branches above have cleared in_flight, so here it means that the read
    // succeeded.
    if (h->in_flight) {
      h->in_flight = 0;
      if (done < count) {
        std::int64_t end = static_cast<std::int64_t>(h->request_sectors) * h->sector_length;
        // The request covers whole sectors, so the part past the file's end is filled with zeros.
        // Two 2048-byte sectors of which 3000 bytes arrived get 1096 zeros.
        std::memset(buffer + done, 0, static_cast<std::size_t>(end - done));
      }
      // Counts whole sectors, padding included: 4096 in that example, not 3000.
      h->transferred = static_cast<std::int64_t>(h->request_sectors) * h->sector_length;
      // The position moves only on success, so after a failed read a new request starts at the
      // same place.
      h->position += h->request_sectors;
      h->status = kDevIdle;
    }
  }
  svm_release(&h->guard);
}

CvFsInterface make_wx_interface() {
  CvFsInterface t;
  t.exec_server = wxci_exec_server;
  t.set_error_function = wx_set_error_function;
  t.file_size = wxCiGetFileSize;
  t.open = wxCiOpen;
  t.close = wx_close;
  t.seek = wx_seek;
  t.tell = wx_tell;
  t.request_read = wxCiReqRd;
  t.stop_transfer = wx_stop_transfer;
  t.status = wx_status;
  t.sector_length = wx_sector_length;
  t.set_sector_length = wx_set_sector_length;
  t.bytes_transferred = wx_transferred;
  t.query = wx_query;
  return t;
}

// Besides serving as the device's table, its address is the placeholder that cvFsOpen puts into a
// reserved switch handle.
const CvFsInterface kWxInterface = make_wx_interface();

std::int64_t find_file_size(const char* path) {
  struct stat st;
  std::string real = resolve_case(path);
  // Returns -1 for a missing path or one that is not a regular file, which keeps an empty file's 0
  // distinct.
  if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

}  // namespace

void reset_file_devices() {
  for (CvFsDevice& d : g_cvfs.devices) d = CvFsDevice{};
  for (CvFsHandle& h : g_cvfs.handles) h = CvFsHandle{};
  g_cvfs.default_device[0] = '\0';
  g_cvfs.error = nullptr;
  g_cvfs.error_argument = nullptr;
  for (WxCiHandle& h : g_wxci.handles) {
    // Cached descriptors are left for the file cache to close.
    if (h.used && !h.cached && h.fd >= 0) ::close(h.fd);
    wx_clear(&h);
  }
  g_wxci.root[0] = '\0';
  g_wxci.cache = WxFileCacheHooks{};
  g_wxci.error = nullptr;
  g_wxci.error_argument = nullptr;
}

// ---- switch ----

void cvFsEntryErrFunc(DeviceErrorFunction function, void* argument) {
  // One function serves the whole switch; a later call replaces the earlier one, and null silences
  // the texts.
  g_cvfs.error = function;
  g_cvfs.error_argument = argument;
}

void cvFsAddDev(char* name, DeviceInterfaceGetter get_interface, void* argument) {
  (void)argument;
  if (!name) {
    cvfs_error("cvFsAddDev #1:illegal device name");
    return;
  }
  if (!get_interface) {
    cvfs_error("cvFsAddDev #2:illegal I/F func name");
    return;
  }
  // The name is changed in place, so callers must pass a writable array and not a string literal.
  upcase(name);
  const CvFsInterface* ifc = get_interface();
  std::size_t length = std::strlen(name);
  for (CvFsDevice& d : g_cvfs.devices)
    if (d.ifc && std::strncmp(d.name, name, length) == 0) {
      // A device that is already registered keeps its slot and table; only its error function is
      // installed again.
      if (d.ifc->set_error_function) d.ifc->set_error_function(cvfs_forward_error, nullptr);
      return;
    }
  for (CvFsDevice& d : g_cvfs.devices) {
    if (d.ifc) continue;
    d.ifc = ifc;
    std::snprintf(d.name, sizeof d.name, "%s", name);
    if (ifc && ifc->set_error_function) ifc->set_error_function(cvfs_forward_error, nullptr);
    return;
  }
  cvfs_error("cvFsAddDev #3:failed added a device");
}

void cvFsSetDefDev(const char* name) {
  if (!name) {
    cvfs_error("cvFsSetDefDev #1:illegal device name");
    return;
  }
  // An empty name removes the default, after which names without a known device prefix cannot be
  // opened.
  if (!name[0]) {
    g_cvfs.default_device[0] = '\0';
    return;
  }
  char upper[sizeof g_cvfs.default_device];
  std::snprintf(upper, sizeof upper, "%s", name);
  upcase(upper);
  // The device must have been added before it can become the default; on failure the previous
  // default stays.
  if (!find_device(upper)) {
    cvfs_error("cvFsSetDefDev #2:unknown device name");
    return;
  }
  std::memcpy(g_cvfs.default_device, upper, sizeof upper);
}

CvFsHandle* cvFsOpen(const char* name, void* argument, int access) {
  if (!name || !name[0]) {
    cvfs_error("cvFsOpen #1:illegal file name");
    return nullptr;
  }
  std::string path;
  const CvFsInterface* ifc = select_device(name, &path);
  if (path.empty()) {
    cvfs_error("cvFsOpen #1:illegal file name");
    return nullptr;
  }
  CvFsHandle* h;
  {
    MiddlewareLock lock;
    h = take_switch_handle();
    if (h) h->ifc = &kWxInterface;  // reserved until the open below decides
  }
  if (!h) {
    cvfs_error("cvFsOpen #3:failed handle alloced");
    return nullptr;
  }
  // The device's open may go to disk, so it runs without the lock; the reserved slot cannot be
  // taken meanwhile.
  const char* message = nullptr;
  void* device_handle = nullptr;
  if (!ifc)
    message = "cvFsOpen #4:device not found";
  else if (!ifc->open)
    message = "cvFsOpen #5:vtbl error";
  else if (!(device_handle = ifc->open(path.c_str(), argument, access)))
    message = "cvFsOpen #6:open failed";
  // The slot is either given back or completed under the lock, so the reservation ends in one
  // step.
  MiddlewareLock lock;
  if (message) {
    *h = CvFsHandle{};
    cvfs_error(message);
    return nullptr;
  }
  h->ifc = ifc;
  h->device_handle = device_handle;
  return h;
}

void cvFsClose(CvFsHandle* h) {
  if (!h || !h->ifc) {
    cvfs_error("cvFsClose #1:handle error");
    return;
  }
  if (!h->ifc->close) {
    cvfs_error("cvFsClose #2:vtbl error");
    return;
  }
  // The device closes its own handle first; the switch slot becomes free only after that and
  // cannot be reused too early.
  h->ifc->close(h->device_handle);
  MiddlewareLock lock;
  *h = CvFsHandle{};
}

std::int32_t cvFsTell(CvFsHandle* h) {
  if (!h || !h->ifc) {
    cvfs_error("cvFsTell #1:handle error");
    return 0;
  }
  if (!h->ifc->tell) {
    cvfs_error("cvFsTell #2:vtbl error");
    return 0;
  }
  return h->ifc->tell(h->device_handle);
}

std::int32_t cvFsSeek(CvFsHandle* h, std::int32_t offset, int origin) {
  if (!h || !h->ifc) {
    cvfs_error("cvFsSeek #1:handle error");
    return 0;
  }
  if (!h->ifc->seek) {
    cvfs_error("cvFsSeek #2:vtbl error");
    return 0;
  }
  return h->ifc->seek(h->device_handle, offset, origin);
}

std::int32_t cvFsReqRd(CvFsHandle* h, std::int32_t nsct, std::uint8_t* buffer) {
  if (!h || !h->ifc) {
    cvfs_error("cvFsReqRd #1:handle error");
    return 0;
  }
  if (!h->ifc->request_read) {
    cvfs_error("cvFsReqRd #2:vtbl error");
    return 0;
  }
  // Returns the number of sectors the device accepted, which may be fewer than asked for. The data
  // is there only once the status says so.
  return h->ifc->request_read(h->device_handle, nsct, buffer);
}

int cvFsGetStat(CvFsHandle* h) {
  if (!h || !h->ifc) {
    cvfs_error("cvFsGetStat #1:handle error");
    // A bad handle reads as an error, so a caller polling the status sees a failure and does not
    // go on waiting.
    return kDevError;
  }
  if (!h->ifc->status) {
    cvfs_error("cvFsGetStat #2:vtbl error");
    return kDevError;
  }
  return h->ifc->status(h->device_handle);
}

std::int64_t cvFsGetFileSize(const char* name) {
  if (!name || !name[0]) {
    cvfs_error("cvFsGetFileSize #1:illegal file name");
    return 0;
  }
  std::string path;
  const CvFsInterface* ifc = select_device(name, &path);
  // Checked before the interface, because select_device returns null for an empty path as well.
  if (path.empty()) {
    cvfs_error("cvFsGetFileSize #1:illegal file name");
    return 0;
  }
  if (!ifc) {
    cvfs_error("cvFsGetFileSize #3:device not found");
    return 0;
  }
  if (!ifc->file_size) {
    cvfs_error("cvFsGetFileSize #4:vtbl error");
    return 0;
  }
  // Works from the name alone and uses no switch handle. The error paths above return 0, the same
  // value as for an empty file.
  return ifc->file_size(path.c_str());
}

void cvfs_exec_servers() {
  // Devices without a server function are skipped; the others run one after another in table order
  // on the calling thread.
  for (const CvFsDevice& d : g_cvfs.devices)
    if (d.ifc && d.ifc->exec_server) d.ifc->exec_server();
}

// ---- Windows-file device ----

const CvFsInterface* wxci_get_interface() { return &kWxInterface; }

void wxci_error(const char* text) {
  if (g_wxci.error) g_wxci.error(g_wxci.error_argument, text);
}

void wxci_start() {
  MiddlewareLock lock;
  // Starting empties the root, so wxci_set_root has to be called afterwards.
  g_wxci.root[0] = '\0';
  for (WxCiHandle& h : g_wxci.handles) wx_clear(&h);
}

void wxci_set_root(const char* folder) {
  // Null or empty stands for the current folder.
  std::string name = folder && folder[0] ? folder : ".";
  std::replace(name.begin(), name.end(), '\\', '/');
  std::error_code ec;
  // The path is made absolute once, so later changes of the current folder do not move the root.
  // Normalizing works on the text alone and does not resolve links.
  std::filesystem::path full = std::filesystem::absolute(name, ec).lexically_normal();
  std::string text = full.string();
  // The closing separator lets wxci_join_path simply append a name. With "/opt" as the current
  // folder, "game\data" becomes "/opt/game/data/".
  if (text.empty() || text.back() != '/') text += '/';
  std::snprintf(g_wxci.root, sizeof g_wxci.root, "%s", text.c_str());
}

bool wxci_join_path(const char* name, char* out, std::size_t out_size) {
  std::string rest = name ? name : "";
  std::replace(rest.begin(), rest.end(), '\\', '/');
  if (!rest.empty()) {
    // Absolute names and names with a drive letter are refused, since they do not lie below the
    // root.
    if (rest[0] == '/' || (rest.size() > 1 && rest[1] == ':')) return false;
    std::size_t start = 0;
    while (start <= rest.size()) {
      std::size_t slash = rest.find('/', start);
      std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      // Only a whole part equal to ".." is refused, wherever it stands; "a..b" is an ordinary
      // name.
      if (part == "..") return false;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    while (rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
  }
  std::string joined = std::string(g_wxci.root) + rest;
  // A path that does not fit with its terminating zero is refused instead of cut, as a cut path
  // could name another file.
  if (joined.size() >= out_size) return false;
  std::memcpy(out, joined.c_str(), joined.size() + 1);
  return true;
}

bool wxci_full_path(const char* name, char* out, std::size_t out_size) {
  std::size_t root_length = std::strlen(g_wxci.root);
  // Removes the root if the name already carries it, so a path joined earlier is not joined twice.
  // With the root "/opt/game/", both "a.bin" and "/opt/game/a.bin" give "/opt/game/a.bin".
  if (root_length && std::strncmp(name, g_wxci.root, root_length) == 0) name += root_length;
  return wxci_join_path(name, out, out_size);
}

void* wxCiOpen(const char* name, void*, int access) {
  if (!name) {
    wxci_error("E0092908:fname is null.(wxCiOpen)");
    return nullptr;
  }
  // Only access 0 is accepted; the files are opened for reading only.
  if (access != 0) {
    wxci_error("E0092909:rw is illigal.(wxCiOpen)");
    return nullptr;
  }
  WxCiHandle* h = nullptr;
  {
    // Finding and marking the slot happen in one locked section, so two threads cannot get the
    // same handle.
    MiddlewareLock lock;
    for (WxCiHandle& candidate : g_wxci.handles)
      if (!candidate.used) {
        h = &candidate;
        wx_clear(h);
        h->used = 1;  // reserved while the open below runs
        break;
      }
  }
  if (!h) {
    wxci_error("E0092910:not enough handle resource.(wxCiOpen)");
    return nullptr;
  }
  char path[kPathLimit + 1];
  if (!wxci_join_path(name, path, sizeof path)) {
    char text[kErrorTextLimit + 1];
    std::snprintf(text, sizeof text, "E0092911:can not open '%s'.(err:%d)", name, EACCES);
    wxci_error(text);
    MiddlewareLock lock;
    wx_clear(h);
    return nullptr;
  }
  // The joined path stays with the handle, so wxCiReqRd can look up the size if it is not known.
  std::memcpy(h->path, path, sizeof path);
  int fd = -1;
  std::int64_t size = 0;
  // On a hit neither the folders nor the file are touched: descriptor and size both come from the
  // cache.
  bool cached = g_wxci.cache.handle_and_size && g_wxci.cache.handle_and_size(path, &fd, &size);
  if (!cached) {
    std::string real = resolve_case(path);
    fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // POSIX lets a folder be opened for reading, so the type has to be checked on the open
    // descriptor.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd);
      fd = -1;
      // Set after the close, which may change errno itself; the message below prints this value.
      errno = EISDIR;
    }
    if (fd < 0) {
      char text[kErrorTextLimit + 1];
      std::snprintf(text, sizeof text, "E0092911:can not open '%s'.(err:%d)", path, errno);
      wxci_error(text);
      MiddlewareLock lock;
      wx_clear(h);
      return nullptr;
    }
    size = st.st_size;
  }
  MiddlewareLock lock;
  // Decides in wx_close whether the descriptor is closed with the handle or left to the cache.
  h->cached = cached ? 1 : 0;
  h->fd = fd;
  h->sector_length = kSectorBytes;
  h->file_size = size;
  h->size_known = true;
  h->size_sectors = sectors_of(size, kSectorBytes);
  h->position = 0;
  h->status = kDevNone;
  return h;
}

std::int32_t wxCiReqRd(void* handle, std::int32_t nsct, std::uint8_t* buffer) {
  WxCiHandle* h = checked_handle<WxCiHandle>(handle, wxci_error, kNullHandle);
  if (!h) return 0;
  if (nsct < 0) {
    wxci_error("E0092913:nsct < 0.(wxCiReqRd)");
    return 0;
  }
  MiddlewareLock lock;
  if (nsct == 0) {
    // A request for no sectors completes at once, without a buffer and without the server.
    h->status = kDevIdle;
    return 0;
  }
  for (const WxCiHandle& other : g_wxci.handles)
    if (other.used && other.status == kDevReading) return 0;
  if (!h->size_known) {
    std::int64_t size = wxCiGetFileSize(h->path);
    if (size <= 0) return 0;
    h->file_size = size;
    h->size_known = true;
    h->size_sectors = sectors_of(size, h->sector_length);
  }
  h->transferred = 0;
  // The count is cut to what remains and to the device's limit. At position 8 of a 10-sector file
  // a request for 4 becomes 2, provided the limit allows it.
  std::int32_t n = std::min({nsct, h->size_sectors - h->position, kDeviceReadLimit});
  if (n <= 0) {
    // At the end of the file the request counts as done, with 0 sectors; an earlier error is kept
    // visible.
    if (h->status != kDevError) h->status = kDevIdle;
    return 0;
  }
  if (!buffer) {
    wxci_error("E0092914:buf is null.(wxCiReqRd)");
    return 0;
  }
  h->buffer = buffer;
  h->request_sectors = n;
  h->request_offset = static_cast<std::int64_t>(h->position) * h->sector_length;
  // Whole sectors are requested even if the file ends within the last one; wx_handle_step zeroes
  // the difference.
  h->request_bytes = static_cast<std::int64_t>(n) * h->sector_length;
  // These fields form the hand-over to wx_handle_step and are set under one lock, so the server
  // cannot see a half-filled request. The buffer must stay valid until the status leaves the
  // reading state.
  h->status = kDevReading;
  h->issue_pending = 1;
  h->in_flight = 0;
  return n;
}

std::int64_t wxCiGetFileSize(const char* name) {
  if (!name) {
    wxci_error("E0092901:fname is null.(wxCiGetFileSize)");
    return 0;
  }
  char path[kPathLimit + 1];
  if (!wxci_full_path(name, path, sizeof path)) {
    char text[kErrorTextLimit + 1];
    std::snprintf(text, sizeof text, "E0040201:can not open '%s'.(wxCiGetFileSize)", name);
    wxci_error(text);
    return 0;
  }
  if (g_wxci.cache.size) {
    std::int64_t size = g_wxci.cache.size(path);
    // Only a negative value means that the file is not cached; a cached empty file is answered
    // with 0 here.
    if (size >= 0) return size;
  }
  std::int64_t size = find_file_size(path);
  if (size < 0) {
    char text[kErrorTextLimit + 1];
    std::snprintf(text, sizeof text, "E0040201:can not open '%s'.(wxCiGetFileSize)", path);
    wxci_error(text);
    // Callers get 0 for a file that cannot be found, with the error text as the only difference
    // from an empty one.
    return 0;
  }
  return size;
}

void wxci_exec_server() {
  for (WxCiHandle& h : g_wxci.handles) {
    bool used;
    {
      // The lock covers just this look at the flag, since wx_handle_step must be able to read
      // without it.
      MiddlewareLock lock;
      used = h.used;
    }
    if (used) wx_handle_step(&h);
  }
}

// ---- mounting ----

void file_system_setup(const char* folder) {
  // Installed first, so that failures while the devices are being added are already reported.
  cvFsEntryErrFunc(forward_to_reporter, nullptr);
  // A local array, because cvFsAddDev writes the upper-case name back into it.
  char mfs[] = "MFS";
  cvFsAddDev(mfs, mfci_get_interface, nullptr);
  wxci_start();
  char wx[] = "WX";
  cvFsAddDev(wx, wxci_get_interface, nullptr);
  // Possible only now that WX has been added.
  cvFsSetDefDev("WX");
  // Must follow wxci_start, which empties the root.
  wxci_set_root(folder);
}

void file_system_unmount() {
  if (wxfic_started_count() > 0) wxfic_finish();
  // No handle is closed here; their owners have to do that. Each pass runs the device server once,
  // so reads still waiting can finish and let those closes go through.
  for (int pass = 0; pass < kCloseWaitPasses; ++pass) {
    bool any_used = false;
    {
      MiddlewareLock lock;
      for (const WxCiHandle& h : g_wxci.handles) any_used = any_used || h.used;
    }
    if (!any_used) return;
    wxci_exec_server();
  }
  // Reached only if some handle was still in use in every pass; the handles are then left as they
  // are.
  wxci_error("E02082801:Timeout. (Waiting for close handle)");
}

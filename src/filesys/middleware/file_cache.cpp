// A group's work area is built front to back: the folder's full path with no
// trailing separator, zero-terminated and padded to 4 bytes, then one entry
// per file (descriptor, low 32 bits of the size, a reserved word, the offset
// of the next entry and the offset of the name, followed by the name relative
// to the folder, beginning with the separator). The area is sized exactly by
// a pre-scan of the folder. Lookups are a case-insensitive prefix test per
// group and a linear case-insensitive scan of its entries, under the
// middleware lock. Files stay open until the cache is finished at unmount.
#include "filesys/middleware/file_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "filesys/middleware/file_device.h"
#include "filesys/middleware/server_manager.h"
#include "platform/byte_order.h"

// Packs the open descriptors and sizes of a folder's files into one block and answers lookups from
// it. wxfic_open claims a group, obtains or measures its work area, writes the folder path and
// then walks the folder, with wxfic_cache_file appending an entry per file. The first wxfic_start
// installs three hooks in g_wxci.cache; through them the Windows-file device reaches wxfic_lookup,
// which searches the groups. Claiming, lookup and release hold the middleware lock, while the
// folder walks run without it and are serialized by their own guard.
FileCacheState g_file_cache;

namespace {

// Counts the threads trying to walk; the one that raises it from 0 to 1 owns the walk.
std::atomic<int> g_walk_guard{0};

// Rounds up to a multiple of 4, so 7 becomes 8 and 8 stays 8. The argument must already include
// the terminating zero.
int padded(int length_with_zero) { return (length_with_zero + 3) & ~3; }

using FileVisitor = std::function<int(const std::string& full, std::int64_t size)>;

// Lists a folder (sorted, so the entry order does not depend on the file
// system) and visits its files and, while depth > 0, its subfolders.
int walk(const std::string& folder, int depth, const FileVisitor& visit) {
  DIR* dir = ::opendir(folder.c_str());
  // A folder that cannot be opened counts as empty, so one unreadable subfolder does not end the
  // whole walk.
  if (!dir) return 0;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names.emplace_back(e->d_name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string full = folder + "/" + name;
    struct stat st;
    if (::stat(full.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // With depth 1 the direct subfolders are visited but not theirs. Folders whose name starts
      // with a dot are left out, while files with such names are still visited.
      if (depth > 0 && name[0] != '.') {
        int r = walk(full, depth - 1, visit);
        // A negative result from the visitor passes up through every level and stops the walk;
        // other results let it go on.
        if (r < 0) return r;
      }
      continue;
    }
    if (!S_ISREG(st.st_mode)) continue;
    int r = visit(full, st.st_size);
    if (r < 0) return r;
  }
  return 0;
}

// A thread that finds the counter taken undoes its own increment and tries again after 10 ms. The
// visitor must not start another guarded walk, because it would wait for itself.
int guarded_walk(const std::string& folder, int depth, const FileVisitor& visit) {
  while (g_walk_guard.fetch_add(1) + 1 != 1) {
    g_walk_guard.fetch_sub(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int r = walk(folder, depth, visit);
  g_walk_guard.fetch_sub(1);
  return r;
}

// The folder's full path, without a trailing separator.
bool folder_path(const char* folder, std::string* out) {
  char joined[kPathLimit + 1];
  // A null or empty folder yields the device root; an absolute name or one with a ".." part fails
  // here.
  if (!wxci_join_path(folder, joined, sizeof joined)) return false;
  std::string path = joined;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  *out = path;
  return true;
}

// Positions in the area are kept as offsets from its start and become pointers only here.
const char* text_at(const FileCacheGroup& g, std::int32_t offset) {
  return reinterpret_cast<const char*>(g.work + offset);
}

void release_group(FileCacheGroup& g) {
  std::int32_t entry = g.first_entry;
  for (int i = 0; i < g.count; ++i) {
    int fd = static_cast<int>(plat::load_u32_le(g.work + entry));
    if (fd >= 0) ::close(fd);
    // The link to the next entry has to be read before the header is zeroed on the following line.
    std::int32_t next = static_cast<std::int32_t>(plat::load_u32_le(g.work + entry + 12));
    std::memset(g.work + entry, 0, kCacheEntryHeader);
    entry = next;
  }
  if (g.work) std::memset(g.work, 0, g.work_size);
  // An area supplied by the caller is zeroed but stays the caller's to free.
  if (g.own_work) delete[] g.work;
  g = FileCacheGroup{};
}

// Finds the entry of a full path; -1 when no group holds it.
bool find_entry(const char* full, int* fd, std::int64_t* size) {
  std::size_t length = std::strlen(full);
  for (const FileCacheGroup& g : g_file_cache.groups) {
    // A group still being built is passed over because its entries are incomplete; one that was
    // built with errors is searched.
    if (!g.used || g.state == kCacheBuilding) continue;
    std::size_t folder_length = static_cast<std::size_t>(g.folder_length);
    // For the folder "/game/data", the path "/game/data/a.bin" leaves "/a.bin" to compare.
    // "/game/data2/x" also passes this prefix test, but its rest "2/x" matches no entry, since
    // entry names start with the separator.
    if (length <= folder_length || ::strncasecmp(full, text_at(g, g.folder_offset), folder_length) != 0) continue;
    const char* rest = full + folder_length;
    std::int32_t entry = g.first_entry;
    for (int i = 0; i < g.count; ++i) {
      std::int32_t name = static_cast<std::int32_t>(plat::load_u32_le(g.work + entry + 16));
      if (::strcasecmp(rest, text_at(g, name)) == 0) {
        if (fd) *fd = static_cast<int>(plat::load_u32_le(g.work + entry));
        if (size) *size = plat::load_u32_le(g.work + entry + 4);
        return true;
      }
      entry = static_cast<std::int32_t>(plat::load_u32_le(g.work + entry + 12));
    }
  }
  return false;
}

bool hook_handle_and_size(const char* path, int* fd, std::int64_t* size) { return wxfic_lookup(path, fd, size); }

// Returns -1 for a path that is not cached, which no open descriptor can equal.
int hook_handle(const char* path) {
  int fd = -1;
  return wxfic_lookup(path, &fd, nullptr) ? fd : -1;
}

std::int64_t hook_size(const char* path) {
  std::int64_t size = -1;
  return wxfic_lookup(path, nullptr, &size) ? size : -1;
}

}  // namespace

// Releases everything whatever the start count is, unlike wxfic_finish, which waits for the last
// user.
void reset_file_cache() {
  for (FileCacheGroup& g : g_file_cache.groups)
    if (g.used) release_group(g);
  g_file_cache.start_count = 0;
  g_wxci.cache = WxFileCacheHooks{};
}

void wxfic_start() {
  MiddlewareLock lock;
  // Later starts only raise the count, so groups that are already built survive them.
  if (g_file_cache.start_count++ != 0) return;
  for (FileCacheGroup& g : g_file_cache.groups) g = FileCacheGroup{};
  g_wxci.cache.handle_and_size = hook_handle_and_size;
  g_wxci.cache.handle = hook_handle;
  g_wxci.cache.size = hook_size;
}

void wxfic_finish() {
  MiddlewareLock lock;
  // A finish without a matching start changes nothing; only the one that brings the count to 0
  // closes the files and removes the hooks.
  if (g_file_cache.start_count <= 0 || --g_file_cache.start_count != 0) return;
  for (FileCacheGroup& g : g_file_cache.groups)
    if (g.used) release_group(g);
  g_wxci.cache = WxFileCacheHooks{};
}

int wxfic_started_count() { return g_file_cache.start_count; }

int wxfic_work_size(const char* folder, int depth) {
  std::string path;
  if (!folder_path(folder, &path)) return -1;
  // For the folder "/game/data" the path takes 11 bytes with its zero, padded to 12. A file
  // "/a.bin" in it adds 20 + 8, giving 40. The arithmetic must stay in step with wxfic_cache_file,
  // or the area comes out too small.
  std::int64_t total = padded(static_cast<int>(path.size()) + 1);
  std::size_t folder_length = path.size();
  guarded_walk(path, depth, [&](const std::string& full, std::int64_t) {
    total += kCacheEntryHeader + padded(static_cast<int>(full.size() - folder_length) + 1);
    return 0;
  });
  return total > 0x7fffffff ? -1 : static_cast<int>(total);
}

int wxfic_cache_file(FileCacheGroup* g, const char* path, std::int64_t size) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  // The low half of the size must be non-negative as a signed number, so a file of 3 GB is refused
  // here even though it opened. Such a file is skipped and the walk continues.
  if (fd < 0 || static_cast<std::int32_t>(size & 0xffffffff) < 0) {
    if (fd >= 0) ::close(fd);
    char text[kErrorTextLimit + 1];
    std::snprintf(text, sizeof text, "E0109075:can not open '%s'.(wxfic_cache_file)", path);
    svm_error(text);
    g->error = 1;
    g->state = kCacheBuiltWithErrors;
    return 0;
  }
  // The folder path has no trailing separator, so the remainder begins with one, as find_entry
  // expects.
  const char* relative = path + g->folder_length;
  int name_size = padded(static_cast<int>(std::strlen(relative)) + 1);
  int entry_size = kCacheEntryHeader + name_size;
  if (g->work_used + entry_size > g->work_size) {
    ::close(fd);
    svm_error("E0109076:work is in short.");
    g->error = 1;
    g->state = kCacheBuiltWithErrors;
    // Lack of room ends the walk, unlike a file that cannot be opened, which returns 0.
    return -1;
  }
  std::uint8_t* entry = g->work + g->cursor;
  plat::store_u32_le(entry, static_cast<std::uint32_t>(fd));
  plat::store_u32_le(entry + 4, static_cast<std::uint32_t>(size & 0xffffffff));
  plat::store_u32_le(entry + 8, 0);
  // The last entry also gets a next offset, pointing just past itself. Readers must stop by the
  // group's count, not by looking for an end mark.
  plat::store_u32_le(entry + 12, static_cast<std::uint32_t>(g->cursor + entry_size));
  plat::store_u32_le(entry + 16, static_cast<std::uint32_t>(g->cursor + kCacheEntryHeader));
  std::memcpy(entry + kCacheEntryHeader, relative, std::strlen(relative) + 1);
  ++g->count;
  g->cursor += entry_size;
  g->work_used += entry_size;
  return 0;
}

FileCacheGroup* wxfic_open(const char* folder, int depth, void* work, int work_size) {
  if (wxfic_started_count() == 0) wxfic_start();
  std::string path;
  if (!folder_path(folder, &path)) return nullptr;
  FileCacheGroup* g = nullptr;
  {
    // The slot is claimed under the lock and marked as being built; the slow folder walks then run
    // without holding up other users of the lock.
    MiddlewareLock lock;
    for (FileCacheGroup& candidate : g_file_cache.groups)
      if (!candidate.used) {
        g = &candidate;
        break;
      }
    if (!g) return nullptr;
    *g = FileCacheGroup{};
    g->used = 1;
    g->state = kCacheBuilding;
  }
  g->depth = depth;
  if (work) {
    g->work = static_cast<std::uint8_t*>(work);
    g->work_size = work_size;
  } else {
    int size = wxfic_work_size(folder, depth);
    if (size <= 0) {
      svm_error("E0109073:can not allocate memory.");
      MiddlewareLock lock;
      *g = FileCacheGroup{};
      return nullptr;
    }
    g->work = new std::uint8_t[size];
    g->work_size = size;
    g->own_work = 1;
  }
  std::memset(g->work, 0, g->work_size);
  int folder_size = padded(static_cast<int>(path.size()) + 1);
  if (folder_size > g->work_size) {
    svm_error("E0109071:work is in short.");
    MiddlewareLock lock;
    if (g->own_work) delete[] g->work;
    *g = FileCacheGroup{};
    return nullptr;
  }
  std::memcpy(g->work, path.c_str(), path.size() + 1);
  g->folder_offset = 0;
  g->folder_length = static_cast<std::int32_t>(path.size());
  g->work_used = folder_size;
  g->first_entry = g->cursor = folder_size;
  // The walk's result is not needed: failures are recorded in the group's state, and the entries
  // stored before a failure remain usable.
  guarded_walk(path, depth, [g](const std::string& full, std::int64_t size) {
    return wxfic_cache_file(g, full.c_str(), size);
  });
  MiddlewareLock lock;
  g->cursor = g->first_entry;
  // The group is returned even when some files failed, so callers learn of that from its state and
  // error fields.
  if (g->state != kCacheBuiltWithErrors) g->state = kCacheReady;
  return g;
}

bool wxfic_lookup(const char* path, int* fd, std::int64_t* size) {
  char full[kPathLimit + 1];
  // Both path forms are brought to the same full path before comparing, since the groups store
  // full folder paths.
  if (!path || !wxci_full_path(path, full, sizeof full)) return false;
  MiddlewareLock lock;
  return find_entry(full, fd, size);
}

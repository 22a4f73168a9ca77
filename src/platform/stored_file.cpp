/*
 * Writes a file by way of a temporary one, in a fixed order: create, set permissions, write,
 * flush, close, rename. Once the temporary file exists, the first error is kept, later steps
 * except the close are skipped, and one shared cleanup follows. Steps consult a process-wide
 * atomic slot through take_injected, so a test can make a chosen one fail.
 */
#include "platform/stored_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

namespace plat {

namespace {

std::atomic<StoredWriteError> g_injected_failure{StoredWriteError::None};

// Takes the pending failure only if it is meant for this step, clearing it in the same atomic
// operation so it fires once. A failure meant for another step stays pending.
StoredWriteError take_injected(StoredWriteError step) {
  StoredWriteError expected = step;
  if (step != StoredWriteError::None &&
      g_injected_failure.compare_exchange_strong(expected, StoredWriteError::None))
    return step;
  return StoredWriteError::None;
}

// "a/b.dat" gives "a", "b.dat" gives "." and "/b.dat" gives "/", so the result can always be
// opened as a folder.
std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Flushes the folder entry of the rename; a failure here is not reported,
// since the rename itself has already happened.
void sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

StoredWriteError write_all(int fd, const unsigned char* bytes, std::size_t size) {
  if (take_injected(StoredWriteError::ShortWrite) != StoredWriteError::None) {
    // Half the data reaches the file, then the write stops short.
    std::size_t half = size / 2;
    if (half > 0 && ::write(fd, bytes, half) < 0) return StoredWriteError::ShortWrite;
    return StoredWriteError::ShortWrite;
  }
  if (take_injected(StoredWriteError::NoSpace) != StoredWriteError::None) return StoredWriteError::NoSpace;
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      // A signal interrupted the call before any byte was written, so the same range is tried
      // again.
      if (errno == EINTR) continue;
      return errno == ENOSPC || errno == EDQUOT ? StoredWriteError::NoSpace : StoredWriteError::ShortWrite;
    }
    // No progress and no error: going on could loop forever.
    if (n == 0) return StoredWriteError::ShortWrite;
    done += static_cast<std::size_t>(n);
  }
  return StoredWriteError::None;
}

}  // namespace

StoredWriteError write_stored_file(const std::string& path, const void* data, std::size_t size) {
  std::string folder = folder_of(path);
  std::string temp_path = path + ".XXXXXX";
  // mkstemp overwrites the six X characters in place, so it needs a writable, null-terminated
  // copy. Staying in the target's folder matters because rename cannot cross file systems.
  std::vector<char> name(temp_path.begin(), temp_path.end());
  name.push_back('\0');
  int fd = -1;
  if (take_injected(StoredWriteError::CannotCreate) == StoredWriteError::None) fd = ::mkstemp(name.data());
  if (fd < 0) return StoredWriteError::CannotCreate;
  temp_path.assign(name.data());

  // Keep the old file's permissions; a new file gets the usual 0644.
  struct stat old_stat;
  // mkstemp creates the file as 0600, so the mode is set explicitly. The mask drops the file type
  // bits from st_mode.
  mode_t mode = ::stat(path.c_str(), &old_stat) == 0 ? (old_stat.st_mode & 07777) : 0644;
  ::fchmod(fd, mode);

  StoredWriteError error = write_all(fd, static_cast<const unsigned char*>(data), size);
  // The flush comes before the rename; otherwise a crash could leave the final name pointing at
  // incomplete data.
  if (error == StoredWriteError::None &&
      (take_injected(StoredWriteError::FlushFailed) != StoredWriteError::None || ::fsync(fd) != 0))
    error = StoredWriteError::FlushFailed;
  // Closes even after an earlier error, so the descriptor is not leaked, but keeps that first
  // error.
  if (::close(fd) != 0 && error == StoredWriteError::None) error = StoredWriteError::FlushFailed;
  if (error == StoredWriteError::None &&
      (take_injected(StoredWriteError::RenameFailed) != StoredWriteError::None ||
       ::rename(temp_path.c_str(), path.c_str()) != 0))
    error = StoredWriteError::RenameFailed;
  if (error != StoredWriteError::None) {
    ::unlink(temp_path.c_str());
    return error;
  }
  sync_folder(folder);
  return StoredWriteError::None;
}

const char* stored_write_error_text(StoredWriteError error) {
  switch (error) {
    case StoredWriteError::None: return "written";
    case StoredWriteError::CannotCreate: return "cannot create a file in its folder";
    case StoredWriteError::ShortWrite: return "short write";
    case StoredWriteError::NoSpace: return "no space left on the disk";
    case StoredWriteError::FlushFailed: return "cannot flush to disk";
    case StoredWriteError::RenameFailed: return "cannot replace the old file";
  }
  // Reached only by a value outside the enumeration.
  return "unknown error";
}

// There is one slot, so a later call replaces a pending failure. If a write ends before reaching
// the chosen step, the failure waits for a later write.
void fail_next_stored_write(StoredWriteError error) { g_injected_failure.store(error); }

}  // namespace plat

// Stored files (settings, registry values, saves) are written whole or not at
// all: the bytes go to a temporary file in the same folder, are flushed to
// disk, and the temporary file is renamed over the old one. Any failure
// removes the temporary file, leaves the old file as it was and is reported.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

enum class StoredWriteError {
  None,
  // The folder cannot take a new file (missing, read-only, no permission).
  CannotCreate,
  // Fewer bytes reached the file than were given.
  ShortWrite,
  // The disk is full.
  NoSpace,
  // The data could not be flushed to disk.
  FlushFailed,
  // The finished file could not replace the old one.
  RenameFailed,
};

// Writes `size` bytes to `path` as described above. Returns None on success.
StoredWriteError write_stored_file(const std::string& path, const void* data, std::size_t size);

// A short text naming the error, for logs.
const char* stored_write_error_text(StoredWriteError error);

// Test hook: the next write_stored_file fails the way given (None clears a
// pending failure). The failure happens at the step where the real one would.
void fail_next_stored_write(StoredWriteError error);

}  // namespace plat

// What the file devices share about their handles. Every device function
// first checks the handle it was given and reports a null one with the
// device's own error text; the simple accessors then read one field under the
// middleware lock. Positions count sectors of the handle's sector length and
// stay within the file.
#pragma once

#include <algorithm>
#include <cstdint>

#include "filesys/middleware/server_manager.h"

using DeviceErrorReport = void (*)(const char* text);

inline std::int32_t sectors_of(std::int64_t bytes, std::int32_t sector_length) {
  return static_cast<std::int32_t>((bytes + sector_length - 1) / sector_length);
}

// The handle a device function was given, or null after reporting `null_text`.
template <class Handle>
Handle* checked_handle(void* handle, DeviceErrorReport report, const char* null_text) {
  if (!handle) report(null_text);
  return static_cast<Handle*>(handle);
}

// One field of a handle, read under the middleware lock; a null handle reads
// as zero.
template <class Handle, class Field>
Field read_locked(void* handle, DeviceErrorReport report, const char* null_text, Field Handle::*field) {
  Handle* h = checked_handle<Handle>(handle, report, null_text);
  if (!h) return Field{};
  MiddlewareLock lock;
  return h->*field;
}

// Moves a handle's position: origin 0 counts from the start, 1 from the
// current position, 2 from the end. Returns the new position.
template <class Handle>
std::int32_t seek_sectors(Handle* h, std::int32_t offset, int origin) {
  MiddlewareLock lock;
  std::int64_t position = h->position;
  if (origin == 0)
    position = offset;
  else if (origin == 1)
    position += offset;
  else if (origin == 2)
    position = static_cast<std::int64_t>(h->size_sectors) + offset;
  h->position = static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, h->size_sectors));
  return h->position;
}

// Gives a handle a new sector length, keeping its byte position rounded down
// to a whole sector. The caller holds the middleware lock and recounts the
// file's sectors.
template <class Handle>
void change_sector_length(Handle* h, std::int32_t length) {
  std::int64_t byte_position = static_cast<std::int64_t>(h->position) * h->sector_length;
  h->sector_length = length;
  h->position = static_cast<std::int32_t>(byte_position / length);
}

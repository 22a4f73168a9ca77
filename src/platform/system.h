// Operating-system services the game expects of Windows, on POSIX: the
// registry values of the installation, the documents folder, drive types,
// the single-instance lock, the millisecond clock and sleeping.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace plat {

// Registry: the values of the game's HKEY_LOCAL_MACHINE key, kept as
// key=value lines in $XDG_CONFIG_HOME/QUORIX/registry.ini (else
// ~/.config/QUORIX/registry.ini). A missing value reads as missing.
std::string registry_file_path();
std::optional<std::string> registry_read(const std::string& value_name);
// Reads the value as a DWORD (decimal or 0x hexadecimal text).
std::optional<std::uint32_t> registry_read_dword(const std::string& value_name);
// Sets one value and keeps the others; false (reported on stderr, nothing
// written) when a registry file exists but cannot be read, or the write fails.
bool registry_write(const std::string& value_name, const std::string& value);

// $XDG_DOCUMENTS_DIR, else ~/Documents; empty when neither can be formed.
std::string documents_folder();
// Full path of the running executable; empty when unknown.
std::string executable_path();
bool make_directory(const std::string& path);
bool path_exists(const std::string& path);
bool set_current_directory(const std::string& path);
std::string current_directory();

enum class DriveType { Unknown, Fixed, CdRom, RamDisk };
// iso9660/udf is a CD-ROM, ramfs a RAM disk; everything else fixed.
DriveType drive_type(const std::string& path);

// Single instance: an advisory lock file in the runtime folder
// ($XDG_RUNTIME_DIR, else /tmp), named by the given text.
enum class InstanceLockResult { Acquired, AlreadyHeld, Failed };
InstanceLockResult acquire_instance_lock(const std::string& name);
void release_instance_lock();

// Clock. now_ns is the monotonic clock; tests may replace it.
std::uint64_t now_ns();
std::uint32_t time_get_time();  // milliseconds, wraps like timeGetTime
void set_clock_override(std::function<std::uint64_t()> clock);
// Moves the clock ahead by `ns` for every reader from now on: an unattended
// run that skips the frame limiter's sleeps counts them as slept.
void advance_clock(std::uint64_t ns);
void sleep_ms(std::uint32_t ms);

struct LocalTime {
  int year, month, day, hour, minute, second, weekday;
};
LocalTime local_time();
// Language identifier of the user's locale (Windows LANGID form, e.g. 0x0409).
std::uint32_t user_language_id();

}  // namespace plat

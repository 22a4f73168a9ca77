/*
 * Answers the game's operating-system questions with POSIX calls. Settings live in one text file
 * that is read afresh for each lookup and rewritten whole for each change, so no values are cached
 * between calls. The clock combines a steady time source, a replaceable override behind a mutex
 * and an atomic advance, and the millisecond reading is derived from the nanosecond one. The
 * instance lock is a descriptor that stays open from acquiring to release.
 */
#include "platform/system.h"
#include "platform/stored_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace plat {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::mutex& clock_mutex() {
  static std::mutex m;
  return m;
}

std::function<std::uint64_t()>& clock_override() {
  static std::function<std::uint64_t()> f;
  return f;
}

int& instance_fd() {
  static int fd = -1;
  return fd;
}

}  // namespace

std::string registry_file_path() {
  std::string base = env("XDG_CONFIG_HOME");
  if (base.empty()) {
    std::string home = env("HOME");
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/QUORIX/registry.ini";
}

// The first line with the name wins, compared with case, and the split is at the first '=', so
// "a=b=c" reads as "b=c" for the name a. Lines without '=' are skipped.
std::optional<std::string> registry_read(const std::string& value_name) {
  std::string path = registry_file_path();
  if (path.empty()) return std::nullopt;
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (trim(line.substr(0, eq)) == value_name) return trim(line.substr(eq + 1));
  }
  return std::nullopt;
}

std::optional<std::uint32_t> registry_read_dword(const std::string& value_name) {
  auto text = registry_read(value_name);
  if (!text || text->empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  // Base 0 lets the prefix choose the base, so "0x1F" gives 31. The checks after it refuse text
  // without digits, trailing characters as in "12abc", and numbers wider than 32 bits where long
  // has 64.
  unsigned long v = std::strtoul(text->c_str(), &end, 0);
  if (errno != 0 || end == text->c_str() || *end != '\0' || v > 0xFFFFFFFFul) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

bool registry_write(const std::string& value_name, const std::string& value) {
  std::string path = registry_file_path();
  if (path.empty()) return false;
  // The other values are kept: a file that exists but cannot be read is an
  // error, not an empty registry, and nothing is written over it.
  std::vector<std::string> lines;
  {
    errno = 0;
    std::ifstream in(path);
    const int open_error = errno;
    struct stat st;
    // The open error is saved first because stat sets errno anew. Only a file that does not exist
    // (ENOENT) may go on with an empty list.
    if (!in && (stat(path.c_str(), &st) == 0 || errno != ENOENT)) {
      std::fprintf(stderr, "registry: %s cannot be read (%s); the value %s was not written\n", path.c_str(),
                   std::strerror(open_error), value_name.c_str());
      return false;
    }
    std::string line;
    while (in && std::getline(in, line)) {
      size_t eq = line.find('=');
      // Each old line of this name is dropped, duplicates too, so the line appended below is the
      // only one registry_read can find.
      if (eq != std::string::npos && trim(line.substr(0, eq)) == value_name) continue;
      lines.push_back(line);
    }
    if (in.bad()) {
      std::fprintf(stderr, "registry: reading %s failed; the value %s was not written\n", path.c_str(),
                   value_name.c_str());
      return false;
    }
  }
  lines.push_back(value_name + "=" + value);
  // mkdir makes one level at a time, so the parent has to come before the folder that holds the
  // file.
  std::string dir = path.substr(0, path.rfind('/'));
  std::string parent = dir.substr(0, dir.rfind('/'));
  make_directory(parent);
  make_directory(dir);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return write_stored_file(path, text.data(), text.size()) == StoredWriteError::None;
}

std::string documents_folder() {
  std::string d = env("XDG_DOCUMENTS_DIR");
  if (!d.empty()) return d;
  std::string home = env("HOME");
  if (home.empty()) return {};
  return home + "/Documents";
}

std::string executable_path() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = '\0';
  return std::string(buf);
}

bool make_directory(const std::string& path) {
  if (path.empty()) return false;
  if (mkdir(path.c_str(), 0755) == 0) return true;
  return errno == EEXIST;
}

bool path_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool set_current_directory(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string current_directory() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return {};
  return std::string(buf);
}

DriveType drive_type(const std::string& path) {
  struct statfs fs;
  if (statfs(path.c_str(), &fs) != 0) return DriveType::Unknown;
  constexpr long kIso9660 = 0x9660;
  constexpr long kUdf = 0x15013346;
  constexpr long kRamfs = 0x858458f6;
  long type = static_cast<long>(fs.f_type);
  if (type == kIso9660 || type == kUdf) return DriveType::CdRom;
  if (type == kRamfs) return DriveType::RamDisk;
  return DriveType::Fixed;
}

InstanceLockResult acquire_instance_lock(const std::string& name) {
  // A second call in the same process succeeds without comparing names, as the one descriptor
  // already holds a lock.
  if (instance_fd() >= 0) return InstanceLockResult::Acquired;
  std::string dir = env("XDG_RUNTIME_DIR");
  if (dir.empty() || !path_exists(dir)) dir = "/tmp";
  std::string path = dir + "/" + name + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return InstanceLockResult::Failed;
  // The kernel ties the lock to the open descriptor and drops it when the process ends, even by a
  // crash, so a leftover file does not block the next start. LOCK_NB makes a held lock fail at
  // once with EWOULDBLOCK.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? InstanceLockResult::AlreadyHeld : InstanceLockResult::Failed;
  }
  instance_fd() = fd;
  return InstanceLockResult::Acquired;
}

void release_instance_lock() {
  if (instance_fd() >= 0) {
    close(instance_fd());
    instance_fd() = -1;
  }
}

std::atomic<std::uint64_t> g_clock_advance{0};

std::uint64_t now_ns() {
  {
    // The override runs with the mutex held, so it must not call now_ns or set_clock_override
    // itself: the mutex is not recursive.
    std::lock_guard<std::mutex> lock(clock_mutex());
    if (clock_override()) return clock_override()() + g_clock_advance.load();
  }
  return static_cast<std::uint64_t>(
             std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                 .count()) +
         g_clock_advance.load();
}

void advance_clock(std::uint64_t ns) { g_clock_advance += ns; }

// The cast keeps the low 32 bits, which wrap after 2^32 ms, about 49.7 days. Unsigned subtraction
// still works across the wrap: 5 - 4294967290 gives 11.
std::uint32_t time_get_time() { return static_cast<std::uint32_t>(now_ns() / 1000000u); }

void set_clock_override(std::function<std::uint64_t()> clock) {
  std::lock_guard<std::mutex> lock(clock_mutex());
  clock_override() = std::move(clock);
}

void sleep_ms(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

LocalTime local_time() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

// The first variable that is not empty decides, and only its first two letters count:
// "de_AT.UTF-8" gives "de" and 0x0407. An unset locale or another language falls to 0x0409.
std::uint32_t user_language_id() {
  std::string lang = env("LC_ALL");
  if (lang.empty()) lang = env("LC_MESSAGES");
  if (lang.empty()) lang = env("LANG");
  std::string code = lang.substr(0, 2);
  if (code == "de") return 0x0407;
  if (code == "es") return 0x040A;
  if (code == "fr") return 0x040C;
  if (code == "it") return 0x0410;
  return 0x0409;
}

}  // namespace plat

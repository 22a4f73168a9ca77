// A mounted archive file system over a temporary data folder, for the file
// system tests: every middleware record reset, the folder mounted and
// cached, the middleware started (with or without its threads), and every
// error text collected.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kvtest {

class FilesysEnv {
 public:
  FilesysEnv();
  ~FilesysEnv();
  FilesysEnv(const FilesysEnv&) = delete;
  FilesysEnv& operator=(const FilesysEnv&) = delete;

  // The data folder (absolute, ending in '/').
  const std::string& folder() const { return folder_; }
  void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  // Mounts the folder (after the files are written) and starts the middleware.
  void start(bool threads);
  void stop();
  std::vector<std::string> errors();
  bool saw_error(const std::string& prefix);
  void clear_errors();

  static void reset_all();

 private:
  static void collect(void* self, const char* text);
  std::string folder_;
  std::mutex mutex_;
  std::vector<std::string> errors_;
  bool started_ = false;
  bool threads_ = false;
};

// A deterministic byte pattern of a size.
std::vector<std::uint8_t> pattern_bytes(std::size_t size, std::uint32_t seed);

}  // namespace kvtest

/*
 * Gives each test object its own data folder and runs the file middleware over it. The constructor
 * makes the folder and resets the middleware; a test then writes its files and calls start(), and
 * stop() takes the middleware, its threads and the mount down again. Error texts arrive through
 * collect() and are gathered under a mutex that the query methods take too.
 */
#include "support/filesys_env.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "filesys/middleware/archive_file.h"
#include "filesys/middleware/file_cache.h"
#include "filesys/middleware/file_device.h"
#include "filesys/middleware/memory_file.h"
#include "filesys/middleware/server_manager.h"
#include "filesys/middleware/stream_handle.h"
#include "filesys/middleware/stream_joint.h"
#include "filesys/middleware/thread_manager.h"
#include "writers/afs_writer.h"

namespace kvtest {

namespace {
// Tells apart the folders of several objects in one process; the process id does so between test
// processes running side by side.
std::atomic<int> g_env_serial{0};
}

FilesysEnv::FilesysEnv() {
  std::filesystem::path base = std::filesystem::temp_directory_path() /
                               ("kv_fs_" + std::to_string(::getpid()) + "_" + std::to_string(g_env_serial++));
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  folder_ = base.string() + "/";
  reset_all();
}

FilesysEnv::~FilesysEnv() {
  stop();
  // With an error code the removal does not throw, which would end the program from inside a
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void FilesysEnv::reset_all() {
  reset_file_middleware();
}

void FilesysEnv::write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  std::filesystem::path path = folder_ + name;
  std::filesystem::create_directories(path.parent_path());
  writers::write_bytes_file(path.string(), bytes);
}

void FilesysEnv::start(bool threads) {
  reset_all();
  file_system_setup(folder_.c_str());
  wxfic_open(nullptr, 0, nullptr, 0);
  threads_ = threads;
  if (threads) adxm_init(nullptr);
  middleware_start();
  SVM_SetCbErr(collect, this);
  // The device messages go to the reporter too, so tests can see them.
  cvFsEntryErrFunc([](void*, const char* text) { svm_error(text); }, nullptr);
  started_ = true;
}

void FilesysEnv::stop() {
  // The destructor calls stop() too, so a second call must do nothing.
  if (!started_) return;
  started_ = false;
  middleware_finish();
  if (threads_) adxm_finish();
  file_system_unmount();
  reset_all();
}

void FilesysEnv::collect(void* self, const char* text) {
  FilesysEnv* env = static_cast<FilesysEnv*>(self);
  std::lock_guard<std::mutex> guard(env->mutex_);
  env->errors_.emplace_back(text);
}

std::vector<std::string> FilesysEnv::errors() {
  std::lock_guard<std::mutex> guard(mutex_);
  return errors_;
}

bool FilesysEnv::saw_error(const std::string& prefix) {
  std::lock_guard<std::mutex> guard(mutex_);
  for (const std::string& e : errors_)
    if (e.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

void FilesysEnv::clear_errors() {
  std::lock_guard<std::mutex> guard(mutex_);
  errors_.clear();
}

std::vector<std::uint8_t> pattern_bytes(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> out(size);
  // Xorshift never leaves zero, so the + 1 matters: seed 0 starts at x = 1, which becomes 0x42021
  // and gives 0x21 as first byte.
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = static_cast<std::uint8_t>(x);
  }
  return out;
}

}  // namespace kvtest

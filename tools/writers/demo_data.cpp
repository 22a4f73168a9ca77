// Every archive has placeholder entries (an empty stored block each, equal
// entries sharing one sector) until the generators of the formats fill them.
#include "writers/demo_data.h"

#include <filesystem>
#include <vector>

#include "filesys/load_queue.h"
#include "writers/afs_writer.h"
#include "writers/packed_block_writer.h"

namespace writers {

namespace {

// Archive codes 0 (common) to 5 (the five languages of the demo).
constexpr int kGeneratedCodes = 6;

bool write_placeholder_archive(const std::filesystem::path& folder, const ArchiveTableRow& row) {
  std::vector<std::uint8_t> empty_block = write_packed_block(nullptr, 0, 0);
  std::vector<std::vector<std::uint8_t>> files(row.files, empty_block);
  AfsOptions options;
  options.share_equal_files = true;
  return write_afs_file((folder / row.name).string(), files, options);
}

}  // namespace

bool write_demo_data(const std::string& folder, std::string* error) {
  std::filesystem::path path = folder;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    if (error) *error = folder;
    return false;
  }
  for (int row = 0; row < kGeneratedCodes * 2; ++row) {
    const ArchiveTableRow& entry = kArchiveTable[row];
    if (!entry.name || entry.files == 0) continue;
    if (!write_placeholder_archive(path, entry)) {
      if (error) *error = entry.name;
      return false;
    }
  }
  return true;
}

}  // namespace writers

// Writer for AFS archives: "AFS", the file count, one {offset, size} entry
// per file, then the files, each starting on a 2048-byte sector.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writers {

constexpr std::uint32_t kAfsSector = 2048;

struct AfsOptions {
  // Empty sectors left between the table and the first file and between
  // files (entry offsets then still point at each file).
  std::uint32_t gap_sectors = 0;
  // When true, every file whose bytes equal an earlier file's shares that
  // file's sectors (placeholder archives with many equal entries).
  bool share_equal_files = false;
};

std::vector<std::uint8_t> write_afs(const std::vector<std::vector<std::uint8_t>>& files,
                                    const AfsOptions& options = {});
// Writes the archive to a file; false when it cannot be written.
bool write_afs_file(const std::string& path, const std::vector<std::vector<std::uint8_t>>& files,
                    const AfsOptions& options = {});
bool write_bytes_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace writers

/*
 * Builds a whole AFS archive in memory and can write it to disk in one go. Space for the table is
 * set aside first, then each file is appended on a sector boundary and its entry filled in. With
 * sharing on, a map from file contents to offset lets an equal file reuse sectors already written.
 */
#include "writers/afs_writer.h"

#include <cstdio>
#include <map>

#include "platform/byte_order.h"

namespace writers {

namespace {

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  plat::store_u32_le(out.data() + at, v);
}

// Rounds up to whole sectors: 1 gives 2048, 2048 stays, 0 stays 0.
std::size_t round_up(std::size_t n) { return (n + kAfsSector - 1) / kAfsSector * kAfsSector; }

}  // namespace

std::vector<std::uint8_t> write_afs(const std::vector<std::vector<std::uint8_t>>& files,
                                    const AfsOptions& options) {
  std::size_t table = 8 + 8 * files.size();
  std::vector<std::uint8_t> out(round_up(table), 0);
  out[0] = 'A';
  out[1] = 'F';
  out[2] = 'S';
  put32(out, 4, static_cast<std::uint32_t>(files.size()));
  std::map<std::vector<std::uint8_t>, std::uint32_t> placed;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::vector<std::uint8_t>& file = files[i];
    std::uint32_t offset;
    auto found = options.share_equal_files ? placed.find(file) : placed.end();
    if (found != placed.end()) {
      offset = found->second;
    } else {
      // out always ends on a sector boundary here, so adding whole sectors keeps the offset
      // aligned.
      out.resize(out.size() + options.gap_sectors * kAfsSector, 0);
      offset = static_cast<std::uint32_t>(out.size());
      out.insert(out.end(), file.begin(), file.end());
      out.resize(round_up(out.size()), 0);
      if (options.share_equal_files) placed.emplace(file, offset);
    }
    put32(out, 8 + 8 * i, offset);
    put32(out, 12 + 8 * i, static_cast<std::uint32_t>(file.size()));
  }
  return out;
}

bool write_bytes_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closes the file even after a failed write.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

bool write_afs_file(const std::string& path, const std::vector<std::vector<std::uint8_t>>& files,
                    const AfsOptions& options) {
  return write_bytes_file(path, write_afs(files, options));
}

}  // namespace writers

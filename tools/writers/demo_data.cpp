// Every archive entry is written by its manifest row; entries no row names
// are placeholders (an empty stored block each, equal entries sharing one
// sector).
#include "writers/demo_data.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "filesys/load_queue.h"
#include "writers/afs_writer.h"
#include "writers/demo_manifest.h"
#include "writers/packed_block_writer.h"

namespace writers {

namespace {

// Archive codes 0 (common) to 5 (the five languages of the demo).
constexpr int kGeneratedCodes = 6;

// Archive rows come in pairs per code: sound (load partition 0 or 2), then
// text (1 or 3).
int load_partition_of_row(int row) {
  // Rows 2 to 11, the language archives, share partitions 2 and 3. Row 7, for example, is code 3
  // and kind 1, which gives partition 3.
  int code = row / 2;
  int kind = row % 2;
  return code == 0 ? kind : kind + 2;
}

// Starts from a full set of placeholders and overwrites the entries the manifest names for this
// row's partition. The five languages share two partitions, so the same manifest rows run once per
// language and can differ only through context.language_code.
bool write_archive(const std::filesystem::path& folder, int row_index, std::string* error) {
  const ArchiveTableRow& row = kArchiveTable[row_index];
  std::vector<std::uint8_t> empty_block = write_packed_block(nullptr, 0, 0);
  std::vector<std::vector<std::uint8_t>> files(row.files, empty_block);
  DemoContext context;
  context.language_code = row_index / 2;
  int partition = load_partition_of_row(row_index);
  for (const DemoFileRow& file : demo_manifest()) {
    if (file_id_partition(file.id) != partition) continue;
    std::uint32_t index = static_cast<std::uint32_t>(file_id_index(file.id));
    // An index past the end of the archive skips the writer and leaves bytes empty, so it fails
    // below just like a writer that returned nothing.
    std::vector<std::uint8_t> bytes = index < row.files ? file.write(context) : std::vector<std::uint8_t>{};
    if (bytes.empty()) {
      if (error) *error = std::string(row.name) + " (" + file.what + ")";
      return false;
    }
    files[index] = std::move(bytes);
  }
  AfsOptions options;
  options.share_equal_files = true;
  if (!write_afs_file((folder / row.name).string(), files, options)) {
    if (error) *error = row.name;
    return false;
  }
  return true;
}

bool write_loose_file(const std::filesystem::path& folder, const DemoLooseFileRow& file, std::string* error) {
  std::vector<std::uint8_t> bytes = file.write(DemoContext{});
  std::string path = (folder / file.name).string();
  // Empty data never opens the file, so a writer that gives nothing leaves an existing file of
  // that name as it was.
  std::FILE* out = bytes.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Buffered bytes may reach the disk as late as the close, so a failing fclose counts as a failed
  // write.
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok && error) *error = std::string(file.name) + " (" + file.what + ")";
  return ok;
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
    // The first failure ends the run; archives written before it stay in the folder.
    if (!write_archive(path, row, error)) return false;
  }
  for (const DemoLooseFileRow& file : demo_loose_files())
    if (!write_loose_file(path, file, error)) return false;
  return true;
}

}  // namespace writers

// The demo data manifest: every file the game requests, by FileId, with the
// writer that makes it. Files of an archive that no row names stay empty
// placeholder blocks. Rows are grouped by the area of the game that loads
// them; each area keeps its generator in a file of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "filesys/load_queue.h"

namespace writers {

// Archive code of the file being written: 0 for the common archives, 1 to 5
// for the language archives (e, f, g, i, s), as in the archive table.
struct DemoContext {
  int language_code = 0;
  // The generator's fixed seed; the same seed gives the same bytes.
  std::uint32_t seed = 0x4b56u;
};

// Returns the stored bytes of one file (as the load queue reads them:
// normally a packed block). An empty vector is an error.
using DemoFileWriter = std::vector<std::uint8_t> (*)(const DemoContext&);

struct DemoFileRow {
  FileId id;
  const char* what;
  DemoFileWriter write;
};

// Files written into the data folder beside the archives (movies).
struct DemoLooseFileRow {
  const char* name;
  const char* what;
  DemoFileWriter write;
};

std::span<const DemoFileRow> demo_manifest();
std::span<const DemoLooseFileRow> demo_loose_files();

// The manifest row of `id`, or null.
const DemoFileRow* find_demo_file(FileId id);

}  // namespace writers

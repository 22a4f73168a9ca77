// Writes the demo data folder, or the fuzz targets' seed inputs.
//
// Usage: kvdatagen <output dat folder>
//        kvdatagen --fuzz-seeds <output folder>
#include <cstdio>
#include <cstring>
#include <string>

#include "writers/demo_data.h"
#include "writers/fuzz_seeds.h"

int main(int argc, char** argv) {
  const bool seeds = argc == 3 && std::strcmp(argv[1], "--fuzz-seeds") == 0;
  // A lone argument that starts with '-' is an option we do not know (--help and
  // the like), never a folder to fill with data.
  const bool folder = argc == 2 && argv[1][0] != '-';
  if (!folder && !seeds) {
    std::fprintf(stderr, "usage: kvdatagen <output dat folder>\n       kvdatagen --fuzz-seeds <output folder>\n");
    return 2;
  }
  std::string error;
  const bool ok = seeds ? writers::write_fuzz_seeds(argv[2], &error) : writers::write_demo_data(argv[1], &error);
  if (!ok) {
    std::fprintf(stderr, "kvdatagen: cannot write %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Writes the demo data folder.
//
// Usage: kvdatagen <output dat folder>
#include <cstdio>
#include <string>

#include "writers/demo_data.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kvdatagen <output dat folder>\n");
    return 2;
  }
  std::string error;
  if (!writers::write_demo_data(argv[1], &error)) {
    std::fprintf(stderr, "kvdatagen: cannot write %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Movie file stream: the check block, descrambling by position and seeks,
// over movie files built from the input (seed, damage, truncation, data);
// with mode bits the movie graph also demultiplexes (8) and decodes (16) the
// data read through the stream.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/movie/movie_file_stream.h"
#include "platform/byte_order.h"
#include "platform/movie_decoder.h"
#include "writers/movie_writer.h"

namespace {

class NullRenderer : public plat::VideoRenderer {
 public:
  plat::HRESULT CheckMediaType(const plat::MediaType* t) override {
    return t && t->subtype == plat::MediaSubtype::RGB32 ? plat::S_OK : plat::E_FAIL;
  }
  plat::HRESULT SetMediaType(const plat::MediaType*) override { return plat::S_OK; }
  plat::HRESULT DoRenderSample(const plat::MediaSample*) override { return plat::S_OK; }
};

std::string path() {
  static const std::string p = "/tmp/kv_fuzz_movie_" + std::to_string(getpid());
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const std::uint32_t seed = plat::load_u32_le(data);
  const std::uint8_t mode = data[4];
  const std::uint16_t poke = plat::load_u16_le(data + 5);
  const std::vector<std::uint8_t> stream(data + 8, data + size);
  std::vector<std::uint8_t> file = writers::scramble_movie(stream, seed);
  if (mode & 1) file[poke % kMovieCheckBlockSize] ^= static_cast<std::uint8_t>(mode | 1);
  if (mode & 2) file.resize(mode & 4 ? poke % kMovieCheckBlockSize : kMovieCheckBlockSize + stream.size() / 2);
  std::FILE* f = std::fopen(path().c_str(), "wb");
  if (!f) return 0;
  if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  plat::HRESULT hr = plat::E_FAIL;
  MovieFileStream s(path(), &hr);
  if (hr != plat::S_OK) return 0;
  const std::int64_t total = s.Size(nullptr);
  if (total < 0 || static_cast<std::size_t>(total) > file.size() - kMovieCheckBlockSize) __builtin_trap();
  // Seeks and reads at positions taken from the data: every read equals the
  // original bytes (when the file was not cut short).
  std::vector<std::uint8_t> buffer(5000);
  for (std::size_t i = 0; i + 3 < stream.size() && i < 64; i += 4) {
    const std::uint32_t position = plat::load_u16_le(stream.data() + i) * 7u;
    const std::uint32_t count = stream[i + 2] * 19u;
    std::uint32_t got = 0;
    s.Lock();
    plat::HRESULT r = s.SetPointer(position);
    if (r == plat::S_OK) r = s.Read(buffer.data(), count, 0, &got);
    s.Unlock();
    if (r != plat::S_OK) continue;
    if (got > count || (got > 0 && position + got > total)) __builtin_trap();
    if (!(mode & 2))
      for (std::uint32_t k = 0; k < got; ++k)
        if (buffer[k] != stream[position + k]) __builtin_trap();
  }
  if (mode & 8) {
    plat::MovieGraph* graph = nullptr;
    NullRenderer renderer;
    if (plat::MovieGraph::Create(&graph) == plat::S_OK) {
      plat::MediaType type;
      type.major = plat::MediaMajorType::Stream;
      type.subtype = plat::MediaSubtype::MPEG1System;
      graph->AddRenderer(&renderer, "MemRenderer");
      graph->AddSourceFilter(&s, type, "Reader");
      // With bit 4 the data is also decoded to its end, unpaced.
      if (graph->Render() >= 0 && (mode & 16)) {
        graph->SetSyncSource(false);
        graph->Run();
        long code;
        std::intptr_t p1, p2;
        graph->GetEvent(&code, &p1, &p2, 5000);
      }
      graph->Release();
    }
  }
  return 0;
}

// The movie file stream over files written by the movie writer: the check
// block, descrambling by position, seeks, the ends of the data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/movie/movie_file_stream.h"
#include "writers/movie_writer.h"

using namespace plat;

namespace {

// The process id in the name keeps test processes that run side by side apart. Within one process
// a repeated name overwrites the earlier file, and each caller removes the file through the
// returned path.
std::string write_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::string path = std::filesystem::temp_directory_path() / ("kv_movie_" + std::to_string(getpid()) + "_" + name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // An empty vector may have a null data pointer, so the write is skipped. The file then exists
  // with length zero, which the refusal test relies on.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

// The seed is fixed, so equal lengths give equal bytes and a shorter sample is a prefix of a
// longer one.
std::vector<std::uint8_t> sample_data(std::size_t n) {
  std::vector<std::uint8_t> data(n);
  std::uint32_t s = 7;
  for (auto& b : data) {
    s = s * 1103515245u + 12345u;
    // Bits 16 to 23 are used because the low bits of such a generator repeat after very few steps.
    b = static_cast<std::uint8_t>(s >> 16);
  }
  return data;
}

// Holds the stream's lock over seek and read, so the two act as one step. The result is cut to the
// bytes delivered, and a failed seek gives an empty vector because got is still 0.
std::vector<std::uint8_t> read_at(MovieFileStream& stream, std::int64_t position, std::uint32_t count,
                                  HRESULT* hr = nullptr) {
  std::vector<std::uint8_t> out(count);
  std::uint32_t got = 0;
  stream.Lock();
  HRESULT r = stream.SetPointer(position);
  if (r == S_OK) r = stream.Read(out.data(), count, 0, &got);
  stream.Unlock();
  if (hr) *hr = r;
  out.resize(got);
  return out;
}

constexpr std::uint32_t kSeed = 0x9e3779b9u;

}  // namespace

TEST(MovieFileStream, DescramblesAGeneratedFileAndSeeksEqualReadAndDiscard) {
  // 12411 bytes: three 4096-byte blocks, then a tail of 123 that divides into 30 groups of four
  // and 3 single bytes.
  const std::vector<std::uint8_t> data = sample_data(3 * 4096 + 123);
  std::string path = write_file("plain", writers::scramble_movie(data, kSeed));
  HRESULT hr = E_FAIL;
  MovieFileStream stream(path, &hr);
  ASSERT_EQ(hr, S_OK);
  std::int64_t available = -1;
  EXPECT_EQ(stream.Size(&available), static_cast<std::int64_t>(data.size()));
  EXPECT_EQ(available, 0);
  EXPECT_EQ(stream.Alignment(), 1u);
  // The whole data in one read (4 KB blocks, then groups and single bytes).
  EXPECT_EQ(read_at(stream, 0, static_cast<std::uint32_t>(data.size())), data);
  stream.Size(&available);
  EXPECT_EQ(available, static_cast<std::int64_t>(data.size()));
  // Reading from the start in pieces equals seeking anywhere and reading.
  for (std::uint32_t p : {1u, 3u, 4094u, 4095u, 4096u, 6001u, 8190u, 12000u}) {
    std::vector<std::uint8_t> want(data.begin() + p, data.begin() + std::min<std::size_t>(p + 301, data.size()));
    EXPECT_EQ(read_at(stream, p, 301), want) << "position " << p;
  }
  std::remove(path.c_str());
}

TEST(MovieFileStream, KeyTableWrapsAtItsEnd) {
  MovieKeyTable table = movie_key_table(0x12345678u);
  std::uint8_t bytes[3] = {0, 0, 0};
  // Zero bytes come out as the key bytes themselves, which makes the table index used for each
  // position visible: 4094, 4095, then 0.
  movie_descramble(table, 4094, bytes, 3);
  EXPECT_EQ(bytes[0], table[4094]);
  EXPECT_EQ(bytes[1], table[4095]);
  EXPECT_EQ(bytes[2], table[0]);
  // A 4-byte group starting at table offset 4094 reads the appended copy.
  std::uint8_t group[6] = {};
  // Position 8190 is offset 4094 in the 4096-entry table. The first four bytes use entries 4094,
  // 4095, 0 and 1, and the last two use entries 2 and 3.
  movie_descramble(table, 4 * 1024 + 4094, group, 6);
  EXPECT_EQ(group[2], table[0]);
  EXPECT_EQ(group[5], table[3]);
}

TEST(MovieFileStream, EndsOfTheData) {
  // A bare check block: no data; a read delivers nothing and succeeds.
  std::string path = write_file("empty", writers::scramble_movie({}, kSeed));
  HRESULT hr = E_FAIL;
  {
    // The inner scope destroys this stream before its file is removed.
    MovieFileStream stream(path, &hr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(stream.Size(nullptr), 0);
    EXPECT_TRUE(read_at(stream, 0, 16, &hr).empty());
    EXPECT_EQ(hr, S_OK);
  }
  std::remove(path.c_str());
  // A read at or past the end delivers nothing; one across the end is cut.
  std::vector<std::uint8_t> data = sample_data(100);
  path = write_file("short", writers::scramble_movie(data, kSeed));
  MovieFileStream stream(path, &hr);
  ASSERT_EQ(hr, S_OK);
  // 90 + 50 passes the end at 100, so only the last ten bytes come back.
  EXPECT_EQ(read_at(stream, 90, 50), std::vector<std::uint8_t>(data.begin() + 90, data.end()));
  EXPECT_TRUE(read_at(stream, 100, 8, &hr).empty());
  EXPECT_EQ(hr, S_OK);
  EXPECT_TRUE(read_at(stream, 5000, 8, &hr).empty());
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(stream.SetPointer(-1), S_FALSE);
  std::remove(path.c_str());
}

TEST(MovieFileStream, RefusesFilesThatFailTheCheck) {
  const std::vector<std::uint8_t> good = writers::scramble_movie(sample_data(64), kSeed);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  // One bit is flipped at the first, second, a middle and the last byte (0x7fff) of the 32768-byte
  // check block.
  for (std::uint32_t at : {0u, 1u, 0x1000u, 0x7fffu}) {
    std::vector<std::uint8_t> bad = good;
    bad[at] ^= 0x01;
    cases.push_back({"changed check byte", bad});
  }
  cases.push_back({"shorter than the check block", std::vector<std::uint8_t>(good.begin(), good.begin() + 32767)});
  cases.push_back({"empty", {}});
  for (const Case& c : cases) {
    std::string path = write_file("bad", c.bytes);
    // Starting from S_OK proves that the constructor itself stores the error.
    HRESULT hr = S_OK;
    MovieFileStream stream(path, &hr);
    EXPECT_EQ(hr, E_INVALIDARG) << c.name;
    std::remove(path.c_str());
  }
  HRESULT hr = S_OK;
  MovieFileStream missing("/nonexistent/kv/opmov", &hr);
  EXPECT_EQ(hr, E_INVALIDARG);
  // The 7 must be replaced by 0, so a refused Read still has to report its count.
  std::uint32_t got = 7;
  std::uint8_t byte;
  EXPECT_EQ(missing.Read(&byte, 1, 0, &got), S_FALSE);
  EXPECT_EQ(got, 0u);
}

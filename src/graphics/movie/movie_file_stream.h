// Movie file stream: random-access reads of the movie data of one movie file,
// with its check block and its scrambling hidden.
//
// A movie file is a 32 KB check block followed by the movie data (an MPEG-1
// system stream). Both are scrambled with one 32-bit generator
// (state := state x kMovieKeyMultiplier + kMovieKeyAddend). Four bytes of
// the check block, at kMovieSeedPositions, hold the seed (most significant
// byte first); every little-endian word of the block XORed with the next
// generator state must give 0, the seed bytes counted as 0. The next 1024
// states form a 4 KB key table; movie data byte p is XORed with table byte
// p mod 4096. Readers see positions from the first byte of the movie data.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/movie_decoder.h"

constexpr std::uint32_t kMovieCheckBlockSize = 32768;
constexpr std::uint32_t kMovieKeyTableSize = 4096;
constexpr std::uint32_t kMovieKeyMultiplier = 0x41c64e6du;
constexpr std::uint32_t kMovieKeyAddend = 0x3039u;
// Byte offsets of the seed inside the check block, most significant first.
constexpr std::array<std::uint32_t, 4> kMovieSeedPositions = {0x0123u, 0x2a5du, 0x4e1cu, 0x7b92u};

// One step of the movie key generator.
inline std::uint32_t movie_key_step(std::uint32_t state) {
  return state * kMovieKeyMultiplier + kMovieKeyAddend;
}

// The key table: the 1024 generator states after `state` (the state the
// check block's 8192 steps leave), little-endian, with a copy of its first 4
// bytes appended.
using MovieKeyTable = std::array<std::uint8_t, kMovieKeyTableSize + 4>;
MovieKeyTable movie_key_table(std::uint32_t state);

// XORs n bytes that start at movie data position p with the key table.
void movie_descramble(const MovieKeyTable& table, std::uint32_t p, std::uint8_t* bytes, std::uint32_t n);

class MovieFileStream : public plat::AsyncStream {
 public:
  // Opens and checks the file; *result := S_OK, or E_INVALIDARG when the file
  // is missing, shorter than the check block or fails the check. The object
  // exists either way and must be destroyed by the caller.
  MovieFileStream(const std::string& file_name, plat::HRESULT* result);
  ~MovieFileStream() override;

  plat::HRESULT SetPointer(std::int64_t position) override;
  plat::HRESULT Read(std::uint8_t* buffer, std::uint32_t count, int align, std::uint32_t* bytes_read) override;
  std::int64_t Size(std::int64_t* available) override;
  std::uint32_t Alignment() override { return 1; }
  void Lock() override { lock_.lock(); }
  void Unlock() override { lock_.unlock(); }

 private:
  bool check_header();

  std::recursive_mutex lock_;
  std::FILE* file_ = nullptr;
  std::uint32_t data_size_ = 0;
  std::uint32_t position_ = 0;
  std::uint32_t state_ = 0;
  std::uint32_t header_size_ = 0;
  MovieKeyTable table_{};
};

/*
 * Serves the unscrambled movie data of one file at arbitrary positions. The constructor opens the
 * file and has the check block verified; the generator state left by that check seeds the key
 * table that later reads are XORed with. Positions exclude the check block, and the read position,
 * file and sizes are shared under one recursive lock, so a caller holding Lock can still call
 * Read.
 */
#include "graphics/movie/movie_file_stream.h"

#include <algorithm>
#include <vector>

#include "platform/byte_order.h"

using namespace plat;

namespace {

constexpr std::uint32_t kCheckWords = kMovieCheckBlockSize / 4;
constexpr std::uint32_t kKeyWords = kMovieKeyTableSize / 4;

// Windows-style names (".\dat\opmov") name the same file here.
std::string host_path(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

}  // namespace

MovieKeyTable movie_key_table(std::uint32_t state) {
  MovieKeyTable table{};
  for (std::uint32_t i = 0; i < kKeyWords; ++i) {
    state = movie_key_step(state);
    store_u32_le(table.data() + i * 4, state);
  }
  // The four extra bytes let a 4-byte group run past the end without wrapping: a group at offset
  // 4094 reads entries 4094 to 4097, the last two being copies of 0 and 1.
  std::copy_n(table.begin(), 4, table.begin() + kMovieKeyTableSize);
  return table;
}

void movie_descramble(const MovieKeyTable& table, std::uint32_t p, std::uint8_t* bytes, std::uint32_t n) {
  std::uint32_t k = 0;
  // Whole tables can be applied from index 0 only when the start is a multiple of the table size;
  // other starts go through the groups below.
  if (p % kMovieKeyTableSize == 0) {
    for (; k + kMovieKeyTableSize <= n; k += kMovieKeyTableSize)
      for (std::uint32_t i = 0; i < kMovieKeyTableSize; ++i) bytes[k + i] ^= table[i];
  }
  // 4-byte groups; a group that starts near the table's end reads the copy
  // of its first bytes.
  for (; k + 4 <= n; k += 4) {
    std::uint32_t t = (p + k) % kMovieKeyTableSize;
    for (std::uint32_t i = 0; i < 4; ++i) bytes[k + i] ^= table[t + i];
  }
  for (; k < n; ++k) bytes[k] ^= table[(p + k) % kMovieKeyTableSize];
}

MovieFileStream::MovieFileStream(const std::string& file_name, HRESULT* result) {
  HRESULT hr = E_INVALIDARG;
  file_ = std::fopen(host_path(file_name).c_str(), "rb");
  if (file_ && std::fseek(file_, 0, SEEK_END) == 0) {
    long size = std::ftell(file_);
    if (size >= static_cast<long>(kMovieCheckBlockSize) && size - kMovieCheckBlockSize <= 0xffffffffL &&
        check_header()) {
      // The check has read exactly the check block, so the file already stands at movie position 0
      // and Read works without a SetPointer first.
      data_size_ = static_cast<std::uint32_t>(size - kMovieCheckBlockSize);
      table_ = movie_key_table(state_);
      hr = S_OK;
    }
  }
  if (result) *result = hr;
}

MovieFileStream::~MovieFileStream() {
  if (file_) std::fclose(file_);
}

bool MovieFileStream::check_header() {
  std::vector<std::uint8_t> block(kMovieCheckBlockSize);
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fread(block.data(), 1, block.size(), file_) != block.size())
    return false;
  std::uint32_t state = 0;
  for (std::uint32_t pos : kMovieSeedPositions) state = state << 8 | block[pos];
  for (std::uint32_t i = 0; i < kCheckWords; ++i) {
    state = movie_key_step(state);
    store_u32_le(block.data() + i * 4, load_u32_le(block.data() + i * 4) ^ state);
  }
  // These four places hold the seed itself, so their XOR results mean nothing and must not fail
  // the all-zero test.
  for (std::uint32_t pos : kMovieSeedPositions) block[pos] = 0;
  state_ = state;
  if (std::any_of(block.begin(), block.end(), [](std::uint8_t b) { return b != 0; })) return false;
  header_size_ = kMovieCheckBlockSize;
  return true;
}

HRESULT MovieFileStream::SetPointer(std::int64_t position) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // A position beyond the data is accepted here; Read then returns S_OK with 0 bytes.
  if (!file_ || position < 0 || position > 0xffffffffLL) return S_FALSE;
  if (std::fseek(file_, static_cast<long>(header_size_ + position), SEEK_SET) != 0) return S_FALSE;
  position_ = static_cast<std::uint32_t>(position);
  return S_OK;
}

// Continues from position_, shortening the request at the end of the data: with 100 bytes left, a
// request for 4096 delivers 100 and S_OK. On failure the count reported is 0 and position_ does
// not advance.
HRESULT MovieFileStream::Read(std::uint8_t* buffer, std::uint32_t count, int, std::uint32_t* bytes_read) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (bytes_read) *bytes_read = 0;
  if (!file_ || (!buffer && count > 0)) return S_FALSE;
  // A position at or past the end delivers nothing.
  count = position_ < data_size_ ? std::min(count, data_size_ - position_) : 0;
  if (count > 0 && std::fread(buffer, 1, count, file_) != count) return S_FALSE;
  if (header_size_ != 0) movie_descramble(table_, position_, buffer, count);
  position_ += count;
  if (bytes_read) *bytes_read = count;
  return S_OK;
}

std::int64_t MovieFileStream::Size(std::int64_t* available) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (available) *available = position_;
  return data_size_;
}

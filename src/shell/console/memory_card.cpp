/*
 * Serves the console's card commands one at a time: each finishes its work before it returns and
 * leaves its code and result, through finish, in one shared state block that card_sync reads.
 * Opening a save loads and unscrambles the whole host file into a buffer kept in a handle map;
 * seek, read and write touch just that buffer, and the host file changes when a modified handle is
 * closed. A caller therefore has to close a handle to keep its writes, and to fetch a result
 * before the next command overwrites it.
 */
#include "shell/console/memory_card.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/byte_order.h"
#include "platform/stored_file.h"
#include "core/settings.h"

namespace {

namespace fs = std::filesystem;

// Scrambling generator of this build's card files.
constexpr std::uint32_t kScrambleSeed = 0x4b563532u;
constexpr std::uint32_t kScrambleMultiplier = 1103515245u;
constexpr std::uint32_t kScrambleAddend = 12345u;
// Longest card path accepted.
constexpr std::size_t kCardPathMax = 128;

// One open handle. For a real file, data stays kCardFileCapacity bytes long whatever the file's
// size, so writes never reallocate it; length marks how much of it is file content. Position may
// lie past length, but never past the capacity.
struct CardFile {
  std::vector<std::uint8_t> data;  // empty for a dummy handle
  std::int32_t length = 0;
  std::int32_t position = 0;
  std::string host_path;
  // Set by every accepted write, even one of size 0; without it card_close leaves the host file
  // alone.
  bool modified = false;
  bool dummy = false;
};

// Lifetime: the whole run; handles are dropped by card_close_all at
// shut-down and by set_card_root (tests).
struct CardState {
  // Keyed by handle. Map nodes do not move, so a pointer from find_file stays valid until that
  // handle is erased.
  std::map<int, CardFile> files;
  int last_command = 0;
  int last_result = 0;
  int last_handle = 0;
  // Raised before use, so the first handle is 1 and cannot be confused with result 0 or the
  // negative codes.
  int handle_counter = 0;
  std::string root;
};
CardState g_card;

// The 0 returned here is also what the command functions return, even for a refused command;
// failure shows just in the stored result.
int finish(int command, int result) {
  g_card.last_command = command;
  g_card.last_result = result;
  return 0;
}

bool valid_card(int port, int slot) { return port >= 0 && port <= 1 && slot >= 0 && slot <= 3; }

// A card path is a '/'-separated list of plain names: no empty, "." or ".."
// component, no backslash, no control character. Wildcards are allowed only
// where the caller says so (listing patterns).
bool safe_card_path(const std::string& p) {
  if (p.empty() || p.size() > kCardPathMax) return false;
  // One leading slash is skipped, so "/A/B" and "A/B" pass alike, while "//A" fails on its empty
  // first component.
  std::size_t start = p[0] == '/' ? 1 : 0;
  while (true) {
    std::size_t end = p.find('/', start);
    std::string part = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    // The cast keeps bytes of 128 and up, which can be negative as char, from counting as control
    // characters.
    for (char c : part)
      if (static_cast<unsigned char>(c) < 32 || c == '\\' || c == 127) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// Splits a card path: /NAME/NAME becomes NAME. Returns whether it split.
bool split_card_path(std::string* p) {
  std::size_t last = p->rfind('/');
  if (last == std::string::npos) return false;
  std::string name = p->substr(last + 1);
  std::string folder = p->substr(0, last);
  if (!folder.empty() && folder[0] == '/') folder.erase(0, 1);
  // "/A/B" fails here because "A" differs from "B", and "/A" fails because its folder part is
  // empty. The path then stays unchanged.
  if (folder != name) return false;
  *p = folder;
  return true;
}

// Port 1, slot 2 gives 1 * 4 + 2 + 1 = 7. The caller has to check valid_card first, or two cards
// could share a folder: port 0, slot 4 would give 5, the same as port 1, slot 0.
std::string card_folder(int port, int slot) {
  return card_root() + "/folder" + std::to_string(port * 4 + slot + 1);
}

std::string host_path_of(int port, int slot, const std::string& p) {
  return card_folder(port, slot) + (p[0] == '/' ? "" : "/") + p;
}

// Writes seven bytes in UTC, the year last in little-endian order; load_time reads the same
// layout. tm counts months from 0 and years from 1900, so January 2024 arrives as 0 and 124 and is
// stored as 1 and 2024.
void store_time(std::uint8_t* at, std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  at[0] = static_cast<std::uint8_t>(tm.tm_sec);
  at[1] = static_cast<std::uint8_t>(tm.tm_min);
  at[2] = static_cast<std::uint8_t>(tm.tm_hour);
  at[3] = static_cast<std::uint8_t>(tm.tm_mday);
  at[4] = static_cast<std::uint8_t>(tm.tm_mon + 1);
  plat::store_u16_le(at + 5, static_cast<std::uint16_t>(tm.tm_year + 1900));
}

CardTime load_time(const std::uint8_t* at) {
  return CardTime{at[0], at[1], at[2], at[3], at[4], plat::load_u16_le(at + 5)};
}

CardFile* find_file(int handle) {
  auto it = g_card.files.find(handle);
  return it == g_card.files.end() ? nullptr : &it->second;
}

}  // namespace

const std::string& card_root() {
  if (g_card.root.empty()) g_card.root = user_folder() + "memory cards";
  return g_card.root;
}

// Replacing the whole state also discards unsaved writes and restarts the handle numbers at 1.
void set_card_root(const std::string& root) {
  g_card = CardState{};
  g_card.root = root;
}

// These readers depend on the offsets card_list_dir writes: creation time at 1, modification time
// at 9, size at 16, attributes at 20, name at 32.
CardTime card_entry_created(const CardDirEntry& e) { return load_time(e.bytes + 1); }
CardTime card_entry_modified(const CardDirEntry& e) { return load_time(e.bytes + 9); }
std::uint32_t card_entry_size(const CardDirEntry& e) { return plat::load_u32_le(e.bytes + 16); }
std::uint16_t card_entry_attributes(const CardDirEntry& e) { return plat::load_u16_le(e.bytes + 20); }
// A name of 32 bytes or more fills the field without a terminator, hence the bounded length.
std::string card_entry_name(const CardDirEntry& e) {
  const char* n = reinterpret_cast<const char*>(e.bytes + 32);
  return std::string(n, strnlen(n, 32));
}

// XOR with a repeatable stream, so a second call with the same skip restores the bytes. Each byte
// takes the low 8 bits of the state before it advances. To process a file in pieces, pass the
// piece's offset as skip; the cost grows with skip, as the generator is stepped one by one.
std::uint32_t xor_stream(void* buffer, std::size_t length, std::uint32_t skip) {
  std::uint32_t state = kScrambleSeed;
  for (std::uint32_t i = 0; i < skip; ++i) state = state * kScrambleMultiplier + kScrambleAddend;
  auto* b = static_cast<std::uint8_t*>(buffer);
  for (std::size_t i = 0; i < length; ++i) {
    b[i] ^= static_cast<std::uint8_t>(state);
    state = state * kScrambleMultiplier + kScrambleAddend;
  }
  return state;
}

std::string card_host_path(int port, int slot, const char* path) {
  if (!path || !valid_card(port, slot)) return {};
  std::string p = path;
  if (!safe_card_path(p)) return {};
  split_card_path(&p);
  return host_path_of(port, slot, p);
}

int card_open_handles() { return static_cast<int>(g_card.files.size()); }
// card_open gives each real handle a full-size buffer, so this is true before any write too, and
// for a new, empty file.
bool card_handle_has_data(int handle) {
  CardFile* f = find_file(handle);
  return f && !f->dummy && !f->data.empty();
}

// Returns 1 because no command is ever still running. Reading does not clear the pair, so a second
// call reports the same command again.
int card_sync(int, int* command, int* result) {
  if (command) *command = g_card.last_command;
  if (result) *result = g_card.last_result;
  return 1;
}

int card_get_info(int port, int slot, int* type, int* free, int* formatted) {
  if (!valid_card(port, slot)) return finish(kCardCmdInfo, kCardNoFile);
  if (type) *type = 2;
  if (free) *free = 16000;
  if (formatted) *formatted = 1;
  return finish(kCardCmdInfo, 0);
}

int card_open(int port, int slot, const char* path, int mode) {
  if (!path || !valid_card(port, slot)) return finish(kCardCmdOpen, kCardNoFile);
  std::string p = path;
  if (!safe_card_path(p)) return finish(kCardCmdOpen, kCardNoFile);
  // Paths not of the form NAME/NAME get a dummy handle, whatever the mode and without a look at
  // the host. Later reads and writes on it report the full size but move no data.
  if (!split_card_path(&p)) {
    int handle = ++g_card.handle_counter;
    CardFile f;
    f.dummy = true;
    g_card.files.emplace(handle, std::move(f));
    g_card.last_handle = handle;
    return finish(kCardCmdOpen, handle);
  }
  std::string host = host_path_of(port, slot, p);
  struct stat st{};
  bool exists = ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  // With kCardCreate a missing file opens at length 0, and an existing one keeps its content.
  // Nothing appears on the host until a close after a write.
  if (!exists && !(mode & kCardCreate)) return finish(kCardCmdOpen, kCardNoFile);
  std::int64_t size = exists ? st.st_size : 0;
  // Has to come before the cast to 32 bits and the read, which both rely on the size fitting the
  // buffer.
  if (size > kCardFileCapacity) return finish(kCardCmdOpen, kCardOpenFailed);
  CardFile f;
  f.host_path = host;
  f.length = static_cast<std::int32_t>(size);
  // The zero fill defines gaps: seeking to 100 in a new file and writing 4 bytes gives length 104
  // with zeros in the first 100.
  f.data.assign(kCardFileCapacity, 0);
  if (f.length > 0) {
    std::FILE* in = std::fopen(host.c_str(), "rb");
    bool ok = in && std::fread(f.data.data(), 1, static_cast<std::size_t>(f.length), in) ==
                        static_cast<std::size_t>(f.length);
    if (in) std::fclose(in);
    if (!ok) return finish(kCardCmdOpen, kCardOpenFailed);
    xor_stream(f.data.data(), static_cast<std::size_t>(f.length), 0);
  }
  int handle = ++g_card.handle_counter;
  g_card.files.emplace(handle, std::move(f));
  g_card.last_handle = handle;
  return finish(kCardCmdOpen, handle);
}

int card_close(int handle) {
  g_card.last_handle = handle;
  CardFile* f = find_file(handle);
  if (!f) return finish(kCardCmdClose, kCardNoFile);
  if (!f->dummy && f->modified && !f->data.empty()) {
    // Scrambles a copy, because after a failed write the handle's own buffer must still hold plain
    // bytes for reads and the next close.
    std::vector<std::uint8_t> out(f->data.begin(), f->data.begin() + f->length);
    xor_stream(out.data(), out.size(), 0);
    std::error_code ec;
    fs::create_directories(fs::path(f->host_path).parent_path(), ec);
    plat::StoredWriteError e = plat::write_stored_file(f->host_path, out.data(), out.size());
    if (e != plat::StoredWriteError::None) {
      // The handle stays open with its data, so a later close can try again.
      std::fprintf(stderr, "memory card: %s not written: %s\n", f->host_path.c_str(),
                   plat::stored_write_error_text(e));
      return finish(kCardCmdClose, kCardNoFile);
    }
  }
  g_card.files.erase(handle);
  return finish(kCardCmdClose, 0);
}

int card_seek(int handle, std::int32_t offset, int origin) {
  g_card.last_handle = handle;
  CardFile* f = find_file(handle);
  if (!f) return finish(kCardCmdSeek, kCardNoFile);
  if (f->dummy) return finish(kCardCmdSeek, 0);
  // Origin 0 counts from the start, 1 from the position, 2 from the end; another origin gives -1,
  // which no real base can be.
  std::int64_t base = origin == 0 ? 0 : origin == 1 ? f->position : origin == 2 ? f->length : -1;
  if (base < 0) return finish(kCardCmdSeek, kCardNoFile);
  // Added in 64 bits so a large offset cannot wrap. With length 100, origin 2 and offset -20 the
  // position becomes 80; a refused seek leaves it as it was.
  std::int64_t pos = base + offset;
  if (pos < 0 || pos > kCardFileCapacity) return finish(kCardCmdSeek, kCardNoFile);
  f->position = static_cast<std::int32_t>(pos);
  return finish(kCardCmdSeek, 0);
}

int card_read(int handle, void* destination, std::int32_t size) {
  g_card.last_handle = handle;
  CardFile* f = find_file(handle);
  if (!f || size < 0) return finish(kCardCmdRead, kCardNoFile);
  if (f->dummy) return finish(kCardCmdRead, size);
  // All or nothing: at position 90 of 100, a read of 10 succeeds, while a read of 20 is refused
  // and moves nothing.
  if (static_cast<std::int64_t>(f->position) + size > f->length)
    return finish(kCardCmdRead, kCardNoFile);
  if (size > 0) std::memcpy(destination, f->data.data() + f->position, static_cast<std::size_t>(size));
  f->position += size;
  return finish(kCardCmdRead, size);
}

int card_write(int handle, const void* source, std::int32_t size) {
  g_card.last_handle = handle;
  CardFile* f = find_file(handle);
  if (!f || size < 0) return finish(kCardCmdWrite, kCardNoFile);
  if (f->dummy) return finish(kCardCmdWrite, size);
  if (f->data.empty() || static_cast<std::int64_t>(f->position) + size > kCardFileCapacity)
    return finish(kCardCmdWrite, kCardNoFile);
  if (size > 0) std::memcpy(f->data.data() + f->position, source, static_cast<std::size_t>(size));
  f->position += size;
  // Writing 10 bytes at 50 in a file of 100 keeps the length; writing them at 95 makes it 105.
  f->length = std::max(f->length, f->position);
  f->modified = true;
  return finish(kCardCmdWrite, size);
}

int card_make_dir(int port, int slot, const char* path) {
  if (!path || !valid_card(port, slot) || !safe_card_path(path))
    return finish(kCardCmdMakeDir, kCardOpenFailed);
  std::string host = host_path_of(port, slot, path);
  // Only the folders before the last component are made: "/SAVE" creates just the card folder,
  // leaving the name free for the save's host file.
  std::size_t cut = host.find_last_of("/\\");
  std::error_code ec;
  fs::create_directories(host.substr(0, cut), ec);
  // create_directories returns false for a folder that already exists, so success is judged by
  // looking at the folder.
  bool ok = fs::is_directory(host.substr(0, cut), ec);
  return finish(kCardCmdMakeDir, ok ? 0 : kCardOpenFailed);
}

int card_list_dir(int port, int slot, const char* pattern, int mode, int capacity,
                  CardDirEntry* table) {
  if (!pattern || !valid_card(port, slot) || !safe_card_path(pattern) || mode < 0 || capacity < 0)
    return finish(kCardCmdListDir, 0);
  std::string p = pattern;
  split_card_path(&p);
  std::string host = host_path_of(port, slot, p);
  std::size_t cut = host.rfind('/');
  std::string folder = host.substr(0, cut);
  std::string name = host.substr(cut + 1);
  // The table must have room for this many entries: mode 1 with capacity 10 allows 20.
  std::int64_t limit = static_cast<std::int64_t>(mode + 1) * capacity;
  // Names in order, so that a listing is the same on every run.
  std::vector<std::string> names;
  std::error_code ec;
  // A missing folder sets ec, which ends the loop and gives an empty listing with result 0.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (fnmatch(name.c_str(), n.c_str(), 0) == 0) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  int filled = 0;
  for (const std::string& n : names) {
    if (filled >= limit || !table) break;
    struct stat st{};
    if (::stat((folder + "/" + n).c_str(), &st) != 0) continue;
    CardDirEntry& e = table[filled++];
    // The zeros also end names shorter than 32 bytes for card_entry_name.
    std::memset(e.bytes, 0, sizeof e.bytes);
    // Linux keeps no creation time in stat; the change time stands in for it.
    store_time(e.bytes + 1, st.st_ctime);
    store_time(e.bytes + 9, st.st_mtime);
    plat::store_u32_le(e.bytes + 16, S_ISREG(st.st_mode) ? static_cast<std::uint32_t>(st.st_size) : 0);
    plat::store_u16_le(e.bytes + 20, 0x20);
    std::memcpy(e.bytes + 32, n.data(), std::min<std::size_t>(n.size(), 32));
  }
  return finish(kCardCmdListDir, filled);
}

int card_delete(int port, int slot, const char* path) {
  if (!path || !valid_card(port, slot) || !safe_card_path(path))
    return finish(kCardCmdDelete, kCardNoFile);
  // The path is not split here: "/SAVE" removes the save that card_open reaches as "/SAVE/SAVE".
  std::string host = host_path_of(port, slot, path);
  std::error_code ec;
  // A missing target counts as success. symlink_status looks at a link itself, so a dangling link
  // still gets removed.
  if (!fs::exists(fs::symlink_status(host, ec))) return finish(kCardCmdDelete, 0);
  bool ok = fs::remove(host, ec) && !ec;
  return finish(kCardCmdDelete, ok ? 0 : kCardNoFile);
}

int card_path_query(int, int, const char*) { return finish(kCardCmdPathQuery, 0); }

// The handle counter keeps its value, so an old handle cannot reach a file opened later.
void card_close_all() { g_card.files.clear(); }

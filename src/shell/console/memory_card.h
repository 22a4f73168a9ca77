// Memory-card emulation on files: eight console cards (two ports of four
// slots) kept as folders "/folder1" .. "/folder8" under a card root in the
// user's folder. A console save becomes one scrambled host file; icon and
// system files open as dummy handles. Every command completes at once and
// card_sync reports the last one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kCardCount = 8;
// Bytes one card file may hold; larger files and writes past it are refused.
inline constexpr std::int32_t kCardFileCapacity = 1300000;
inline constexpr std::size_t kCardDirEntrySize = 64;

// Open modes.
inline constexpr int kCardRead = 1;
inline constexpr int kCardWrite = 2;
inline constexpr int kCardCreate = 0x200;

// Command codes reported by card_sync.
enum CardCommand : int {
  kCardCmdInfo = 1,
  kCardCmdOpen = 2,
  kCardCmdClose = 3,
  kCardCmdSeek = 4,
  kCardCmdRead = 5,
  kCardCmdWrite = 6,
  kCardCmdMakeDir = 11,
  kCardCmdListDir = 13,
  kCardCmdDelete = 15,
  kCardCmdPathQuery = 18,
};

// Results: 0 success, positive handle or count, -3 open or folder creation
// failed, -4 no such file / handle not open / read past the end / failed
// write-back / failed deletion / refused size or path.
inline constexpr int kCardOpenFailed = -3;
inline constexpr int kCardNoFile = -4;

// One 64-byte directory entry as the list command stores it (little-endian).
struct CardDirEntry {
  std::uint8_t bytes[kCardDirEntrySize];
};

// Calendar time of a directory entry.
struct CardTime {
  std::uint8_t second, minute, hour, day, month;
  std::uint16_t year;
};
// Field view of an entry, for readers of the table.
CardTime card_entry_created(const CardDirEntry& e);
CardTime card_entry_modified(const CardDirEntry& e);
std::uint32_t card_entry_size(const CardDirEntry& e);
std::uint16_t card_entry_attributes(const CardDirEntry& e);
std::string card_entry_name(const CardDirEntry& e);

// The folder that holds the card folders: "memory cards" in the user folder
// unless a test set another one.
const std::string& card_root();
// Test hook: another card root ("" restores the default). Drops open handles.
void set_card_root(const std::string& root);

int card_sync(int card, int* command, int* result);
int card_get_info(int port, int slot, int* type, int* free, int* formatted);
int card_open(int port, int slot, const char* path, int mode);
int card_close(int handle);
int card_seek(int handle, std::int32_t offset, int origin);
int card_read(int handle, void* destination, std::int32_t size);
int card_write(int handle, const void* source, std::int32_t size);
int card_make_dir(int port, int slot, const char* path);
int card_list_dir(int port, int slot, const char* pattern, int mode, int capacity,
                  CardDirEntry* table);
int card_delete(int port, int slot, const char* path);
int card_path_query(int port, int slot, const char* path);
// Drops every open handle without writing anything back (shut-down).
void card_close_all();

// Scrambles (or unscrambles) length bytes in place, after advancing the
// generator skip times; returns the final generator state.
std::uint32_t xor_stream(void* buffer, std::size_t length, std::uint32_t skip);

// Host path of a card path after splitting, or "" when the path is refused
// (used by tests to find the files).
std::string card_host_path(int port, int slot, const char* path);
// Number of open handles (tests).
int card_open_handles();
// Whether a handle keeps unsaved data in memory (tests).
bool card_handle_has_data(int handle);

// Text banks, text ids and language tables. Every text the game shows is
// named by a 32-bit text id (table << 16 | entry) and looked up in the text
// banks loaded at that moment; a table that appears in several banks is
// held once and shared by count. Per-language tables turn fixed keys into
// the FileIds of language-specific files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filesys/load_queue.h"

constexpr int kLanguageKeyRows = 278;
constexpr int kLanguageBankRows = 27;
constexpr int kLanguageColumns = 6;
constexpr FileId kMissingKeyFile = 7934;
constexpr std::size_t kTextEntryBytes = 12;
constexpr std::size_t kTextTableHeaderBytes = 8;

struct SharedTextTable {
  std::uint8_t references = 0;
  std::uint8_t* table = nullptr;  // the unpacked TextTable
  std::uint32_t size = 0;
  std::uint16_t id = 0;
  SharedTextTable* previous = nullptr;
  SharedTextTable* next = nullptr;
};

struct TextBank {
  FileId key = 0;
  std::int32_t table_count = 0;
  SharedTextTable** tables = nullptr;
  TextBank* previous = nullptr;
  TextBank* next = nullptr;
};

// A text entry of a loaded table.
struct TextEntry {
  std::uint16_t id;
  std::uint16_t short_id;
  const char* text;
};

TextBank* load_text_bank(FileId id, const int* heap_pair);
TextBank* load_text_bank_default(FileId id);
// Builds a bank from a loaded bank file (the load callback's work); null
// when the file is refused. The file is freed by the caller.
TextBank* text_bank_loaded(FileId key, const std::uint8_t* file, std::size_t size, int area);
bool check_text_bank(const std::uint8_t* file, std::size_t size, const char** error = nullptr);
bool check_text_table(const std::uint8_t* table, std::size_t size, const char** error = nullptr);
TextBank* find_text_bank(FileId id);
TextBank* text_bank_of(std::uint32_t text_id);
bool text_entry(const TextBank* bank, std::uint32_t text_id, TextEntry* out);
const char* text_of_entry(const TextBank* bank, std::uint32_t text_id);
const char* get_text(std::uint32_t text_id);
void unload_text_bank(FileId id);
void unload_all_text_banks();
int shared_text_table_count();

int language_column(int language);
FileId language_key_file(int key);
FileId language_bank_file(int bank);
void load_system_texts();
void load_front_end_texts();

extern const FileId kLanguageBankTable[kLanguageBankRows][kLanguageColumns];

// At a session's end: back to the program-start value, dropping (not freeing) what it points to; the next start-up clears that memory.
void reset_text_bank_state();

// A bank file is a relocatable block whose table lists packed text tables.
// The file is checked before anything is unpacked (table inside the block,
// every packed block inside the file) and every unpacked table is checked
// (entries inside the table, every text offset inside it and terminated)
// before it is shared; a refused file makes no bank.
#include "ui2d/text_banks.h"

#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/byte_reader.h"
#include "core/memory_area.h"
#include "core/packed_block.h"
#include "ui2d/list_links.h"
#include "ui2d/loaded_file.h"
#include "ui2d/preload.h"
#include "ui2d/text_labels.h"
#include "ui2d/textures_2d.h"
#include "ui2d/ui2d_tables.h"

namespace {

// Lifetime: banks live from their load to unload_text_bank.
struct TextBankState {
  TextBank* first = nullptr;
  TextBank* last = nullptr;
  SharedTextTable* tables_first = nullptr;
  SharedTextTable* tables_last = nullptr;
};
TextBankState g_banks;

std::uint32_t u32(const std::uint8_t* p) { return plat::load_u32_le(p); }
std::uint16_t u16(const std::uint8_t* p) { return plat::load_u16_le(p); }

// Runs when a request made by load_text_bank completes: words[0] is the area number that was put
// in the request's record, and the file id names the new bank. The file data can be freed straight
// after the call, because the bank keeps only the separately unpacked tables.
void bank_callback(LoadCompletionRecord* record) {
  std::uint32_t size = 0;
  std::uint8_t* data = loaded_file_data(record, &size);
  if (!data) return;
  text_bank_loaded(record->words[kCompletionFileIdWord], data, size, static_cast<int>(record->words[0]));
  heap_free(data);
}

// Takes ownership of `table`: it either goes into a new node or is freed here because a node with
// the same id is already listed. Matching goes by the id at byte 4 alone; the contents are not
// compared. The caller may use only the returned node afterwards.
SharedTextTable* share_text_table(std::uint8_t* table, std::uint32_t size) {
  const std::uint16_t id = u16(table + 4);
  for (SharedTextTable* s = g_banks.tables_first; s; s = s->next) {
    if (s->id != id) continue;
    if (s->references < 255) ++s->references;
    heap_free(table);
    return s;
  }
  auto* s = new SharedTextTable{};
  s->references = 1;
  s->table = table;
  s->size = size;
  s->id = id;
  link_last(g_banks.tables_first, g_banks.tables_last, s);
  return s;
}

// Only the last holder frees the unpacked table and its node; an earlier release just lowers the
// count. Null is accepted.
void release_shared(SharedTextTable* s) {
  if (!s) return;
  if (s->references > 1) {
    --s->references;
    return;
  }
  unlink_node(g_banks.tables_first, g_banks.tables_last, s);
  heap_free(s->table);
  delete s;
}

}  // namespace

// Expected layout: a 32-bit count at byte 0, the table's offset at byte 4, and at that offset one
// 32-bit block offset per text table, measured from the start of the file.
bool check_text_bank(const std::uint8_t* f, std::size_t size, const char** error) {
  auto fail = [&](const char* text) {
    if (error) *error = text;
    return false;
  };
  plat::ByteReader r(f, size);
  if (!r.fits(0, 8)) return fail("text bank shorter than its header");
  const std::uint32_t count = r.u32(0), table = r.u32(4);
  // The product is taken in 64 bits: a count of 0x40000000 times 4 would be 0 in 32 bits and pass
  // the test.
  if (!r.fits(table, std::uint64_t{count} * 4)) return fail("text bank table outside the file");
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t o = r.u32(table + std::uint64_t{4} * i);
    PackedBlockInfo info;
    // The range test must come first, since `size - o` would wrap for an offset past the end.
    // Offset 0 is refused as well, as the header lies there.
    if (o == 0 || o >= size || read_packed_header(f + o, size - o, &info) != BlockError::None)
      return fail("text bank table block outside the file or broken");
    // A table needs its 8 header bytes at the least, because check_text_table reads the count at
    // byte 0 and share_text_table the id at byte 4.
    if (acceptable_unpacked_size(f + o, size - o) < kTextTableHeaderBytes)
      return fail("text bank table too small or too large");
  }
  return true;
}

bool check_text_table(const std::uint8_t* t, std::size_t size, const char** error) {
  auto fail = [&](const char* text) {
    if (error) *error = text;
    return false;
  };
  plat::ByteReader r(t, size);
  if (!r.fits(0, kTextTableHeaderBytes)) return fail("text table shorter than its header");
  const std::uint32_t count = r.u32(0);
  if (!r.fits(kTextTableHeaderBytes, std::uint64_t{kTextEntryBytes} * count))
    return fail("text table entries outside the table");
  for (std::uint32_t i = 0; i < count; ++i) {
    // The text offset is the third 32-bit word of a 12-byte entry: for entry 2 it is read at 8 +
    // 24 + 8 = 40.
    const std::uint32_t o = r.u32(kTextTableHeaderBytes + std::uint64_t{kTextEntryBytes} * i + 8);
    // Offsets count from the start of the table. The zero found here is what lets text_entry hand
    // out plain C strings without a length.
    if (o >= size || !std::memchr(t + o, 0, size - o)) return fail("text outside its table or not terminated");
  }
  return true;
}

// A key that already has a bank gets that bank back, so two requests for one file that both
// complete still make one bank. On failure no list or count has changed.
TextBank* text_bank_loaded(FileId key, const std::uint8_t* f, std::size_t size, int area) {
  if (TextBank* existing = find_text_bank(key)) return existing;
  if (!check_text_bank(f, size)) return nullptr;
  // Unchecked reads are allowed from here on, since check_text_bank has proved the header, the
  // offset table and the block offsets.
  const std::uint32_t count = u32(f), table = u32(f + 4);
  // Unpack and check every table before any is shared.
  std::vector<std::pair<std::uint8_t*, std::uint32_t>> unpacked;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t o = u32(f + table + 4 * i);
    const std::uint32_t out_size = packed_block_output_size(f + o, size - o);
    auto* data = static_cast<std::uint8_t*>(unpack_block_in_area(f + o, size - o, area));
    if (!data || !check_text_table(data, out_size)) {
      if (data) heap_free(data);
      // None of these blocks has reached share_text_table yet, so freeing them is the whole undo.
      for (auto& u : unpacked) heap_free(u.first);
      return nullptr;
    }
    unpacked.emplace_back(data, out_size);
  }
  auto* bank = new TextBank{};
  bank->key = key;
  bank->table_count = static_cast<std::int32_t>(count);
  bank->tables = new SharedTextTable*[count + 1]();
  // A block whose id was already listed is freed inside this call, so its pointer in `unpacked`
  // must not be used again.
  for (std::uint32_t i = 0; i < count; ++i) bank->tables[i] = share_text_table(unpacked[i].first, unpacked[i].second);
  link_last(g_banks.first, g_banks.last, bank);
  return bank;
}

// Returns the bank only if it is already loaded. Otherwise it queues the file and returns null,
// and the bank appears once bank_callback has run, so a caller has to look it up again later.
TextBank* load_text_bank(FileId id, const int* pair) {
  if (TextBank* b = find_text_bank(id)) return b;
  const std::int32_t record = load_2d_area(pair, 1);
  request_2d_file_load(id, bank_callback, &record, sizeof record, pair, true);
  return nullptr;
}

TextBank* load_text_bank_default(FileId id) { return load_text_bank(id, nullptr); }

TextBank* find_text_bank(FileId id) {
  for (TextBank* b = g_banks.first; b; b = b->next)
    if (b->key == id) return b;
  return nullptr;
}

// The upper half of the id picks the table: 0x00050012 means table 5, entry 0x12. Several banks
// may hold that table, but they share one node, so the first match gives the same text as the
// others would.
TextBank* text_bank_of(std::uint32_t text_id) {
  const auto table = static_cast<std::uint16_t>(text_id >> 16);
  for (TextBank* b = g_banks.first; b; b = b->next)
    for (std::int32_t i = 0; i < b->table_count; ++i)
      if (b->tables[i]->id == table) return b;
  return nullptr;
}

// `out` may be null to test only whether the entry exists. The text pointer leads into the shared
// table and stays valid until the last bank holding that table is unloaded.
bool text_entry(const TextBank* b, std::uint32_t text_id, TextEntry* out) {
  if (!b) return false;
  const auto table = static_cast<std::uint16_t>(text_id >> 16), entry = static_cast<std::uint16_t>(text_id);
  for (std::int32_t i = 0; i < b->table_count; ++i) {
    const SharedTextTable* s = b->tables[i];
    if (s->id != table) continue;
    const std::uint32_t count = u32(s->table);
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint8_t* e = s->table + kTextTableHeaderBytes + kTextEntryBytes * k;
      if (u16(e) != entry) continue;
      if (out) *out = {u16(e), u16(e + 2), reinterpret_cast<const char*>(s->table + u32(e + 8))};
      return true;
    }
    // Stopping is enough: another slot of this bank with the same table id would point to the same
    // shared node.
    return false;
  }
  return false;
}

const char* text_of_entry(const TextBank* b, std::uint32_t text_id) {
  TextEntry e;
  return text_entry(b, text_id, &e) ? e.text : nullptr;
}

// Gives null when no loaded bank has the table or the table lacks the entry; text_entry accepts
// the null bank.
const char* get_text(std::uint32_t text_id) { return text_of_entry(text_bank_of(text_id), text_id); }

// Tables that another bank still holds survive; the others are freed, and text pointers taken from
// them go stale.
void unload_text_bank(FileId id) {
  TextBank* b = find_text_bank(id);
  if (!b) return;
  unlink_node(g_banks.first, g_banks.last, b);
  for (std::int32_t i = 0; i < b->table_count; ++i) release_shared(b->tables[i]);
  delete[] b->tables;
  delete b;
}

void unload_all_text_banks() {
  while (g_banks.first) unload_text_bank(g_banks.first->key);
}

// Counts distinct tables, not holders: two banks sharing one table add 1.
int shared_text_table_count() {
  int n = 0;
  for (SharedTextTable* s = g_banks.tables_first; s; s = s->next) ++n;
  return n;
}

// Languages 0..4 have their own column; another value, such as 5 or -1, falls back to column 0.
int language_column(int language) { return language >= 0 && language <= 4 ? language : 0; }

// A number outside the table is taken as a file id itself, so 27 gives file 27 whatever the
// language.
FileId language_bank_file(int bank) {
  if (bank < 0 || bank >= kLanguageBankRows) return static_cast<FileId>(bank);
  return kLanguageBankTable[bank][language_column(text_language())];
}

void load_system_texts() {
  static constexpr int kSystemTextArea[2] = {3, 3};
  load_text_bank(language_bank_file(1), kSystemTextArea);
}

void load_front_end_texts() {
  // The front end's texts, and the layouts of the help line's frame, the
  // markers, the loading indicator and the help bar's cursor.
  static constexpr ResourceRequest kFrontEndTexts[] = {
      {3, 2, 3}, {4, 0x1001a, 2}, {4, 0x1001c, 2}, {4, 0x10020, 2}, {4, 0x1001d, 2},
  };
  start_preload_list(kFrontEndTexts, static_cast<int>(std::size(kFrontEndTexts)));
}

FileId language_key_file(int key) {
  if (key < 0 || key >= kLanguageKeyRows) return kMissingKeyFile;
  return language_key_table(key, language_column(text_language()));
}

void reset_text_bank_state() {
  g_banks = TextBankState{};
}

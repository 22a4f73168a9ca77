/*
 * Flattens each text table into bytes, packs it, and lists the results in a relocatable block in
 * input order.
 */
#include "writers/text_bank_writer.h"

#include "platform/byte_order.h"
#include "writers/packed_block_writer.h"

namespace writers {

std::vector<std::uint8_t> write_text_table(const TextTableSpec& t) {
  const std::size_t header = 8, entry = 12;
  std::vector<std::uint8_t> out(header + entry * t.entries.size(), 0);
  plat::store_u32_le(&out[0], static_cast<std::uint32_t>(t.entries.size()));
  plat::store_u16_le(&out[4], t.id);
  for (std::size_t i = 0; i < t.entries.size(); ++i) {
    // Text follows the whole entry array, and offsets count from the table start. With two entries
    // the first string lands at 8 + 24 = 32; if it is "Hi", the next starts at 35.
    const std::size_t at = out.size();
    out.insert(out.end(), t.entries[i].text.begin(), t.entries[i].text.end());
    out.push_back(0);
    // Taken after the appends, since growing the vector can move its storage.
    std::uint8_t* e = &out[header + entry * i];
    plat::store_u16_le(e, t.entries[i].id);
    plat::store_u16_le(e + 2, t.entries[i].short_id);
    plat::store_u32_le(e + 8, static_cast<std::uint32_t>(at));
  }
  return out;
}

std::vector<std::uint8_t> write_text_bank(const std::vector<TextTableSpec>& tables) {
  RelocatableBlockWriter w(static_cast<int>(tables.size()));
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const std::vector<std::uint8_t> packed = write_packed_block(write_text_table(tables[i]), 1);
    w.set_entry(static_cast<int>(i), w.add_data(packed.data(), packed.size(), 16));
  }
  return w.finish();
}

}  // namespace writers

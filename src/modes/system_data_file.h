// The system data record kept between runs: shop progress, controller
// configurations, game, sound and view options, the creation clock and the
// user name go to "system.dat" in the user's folder, beside "settings.dat".
//
// The file is a 12-byte header (the tag "KVSD", a u16 version, a u16 sum of
// the record's bytes, the u32 record size) and the 1028-byte record. A file
// of another size, tag, version or sum is ignored and the defaults stay.
// An accepted file is read field by field; a value outside its field's range
// keeps the default, so a bad byte can never reach the code that uses the
// value (a controller's button functions are shift counts in the match).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t kSystemDataHeaderSize = 12;
inline constexpr std::uint16_t kSystemDataVersion = 1;

std::string system_data_path();
// The file's bytes for a record.
std::vector<std::uint8_t> encode_system_data(const std::uint8_t* record);
// Reads a file's bytes over `record` (which holds the defaults): false, with
// the record untouched, for a file that is not a system data file.
bool read_system_data(const std::uint8_t* data, std::size_t size, std::uint8_t* record);
// Reads "system.dat" into the live record and sends the stored sound options
// to the sound system; false when there was no usable file. Either way the
// record as it then stands counts as saved.
bool load_system_data();
// Writes the live record when it differs from what was last read or
// written; false when a write failed (it is tried again next time).
bool save_system_data();
// Test support: forgets the last written bytes.
void reset_system_data_file();

/*
 * Turns the bytes of a stored shot table into a SceneShotTable and refuses the whole table at the
 * first value that breaks the format. parse_scene_shot_file checks the header, then the shot
 * entries, and then has read_row check and copy each row. The result grows in a local table that
 * is moved to the caller only on success, so a failed parse leaves the caller's table as it was.
 */
#include "presentation/scenes/scene_shot_file.h"

#include <cmath>
#include <cstring>

#include "platform/byte_reader.h"

namespace {

using Reader = plat::ByteReader;

bool read_row(Reader& r, std::uint32_t o, SceneShotRow* row) {
  if (!r.fits(o, kSceneShotRowBytes)) return r.fail("shot row outside the file");
  float previous_time = -1.0f;
  bool ended = false;
  for (int k = 0; k < kSceneShotKeys; ++k) {
    const std::uint32_t key = o + kSceneShotKeyBytes * static_cast<std::uint32_t>(k);
    const float projection = r.f32(key + 12), time = r.f32(key + 16);
    // Once a key at time 1 has been read, the remaining keys must be zero bytes: with times 0, 0.5
    // and 1, the fourth key is 20 zeros.
    if (ended) {
      for (std::uint32_t b = 0; b < kSceneShotKeyBytes; ++b)
        if (r.u8(key + b) != 0) return r.fail("shot key after the last key is not zero");
      continue;
    }
    // Equal neighbouring times pass, only a fall is refused. The starting value of -1 lets the
    // first key sit at 0.
    if (!std::isfinite(time) || time < 0.0f || time > 1.0f || time < previous_time)
      return r.fail("shot key time outside 0..1 or falling");
    if (!std::isfinite(projection) || projection <= 0.0f) return r.fail("shot key projection distance not positive");
    previous_time = time;
    if (time == 1.0f) ended = true;
  }
  if (!ended) return r.fail("shot row has no key at time 1");
  // The 80 key bytes are copied undecoded, because the camera path takes them as stored.
  std::memcpy(row->keys, r.bytes(o, sizeof row->keys), sizeof row->keys);
  row->cue_mask = r.u16(o + 80);
  row->lock_mode = r.u8(o + 82);
  row->subject = r.u8(o + 83);
  row->kind = r.u8(o + 84);
  row->shake_roll = r.u8(o + 85);
  row->shake_amplitude = r.f32(o + 88);
  row->shake_speed = r.f32(o + 92);
  if (!std::isfinite(row->shake_amplitude) || !std::isfinite(row->shake_speed))
    return r.fail("shot shake values not finite");
  return true;
}

}  // namespace

bool parse_scene_shot_file(const std::uint8_t* data, std::size_t size, SceneShotTable* out, const char** error) {
  Reader r(data, size);
  SceneShotTable t;
  auto done = [&](bool ok) {
    if (error) *error = r.error();
    if (ok && out) *out = std::move(t);
    return ok;
  };
  if (!r.fits(0, kSceneShotHeaderBytes)) return done(r.fail("shot table shorter than its header"));
  if (r.u32(0) != kSceneShotMagic) return done(r.fail("not a shot table"));
  if (r.u32(4) != static_cast<std::uint32_t>(kSceneShots)) return done(r.fail("shot table with a wrong shot count"));
  const std::uint32_t entries = r.u32(8), row_count = r.u32(12), rows = r.u32(16);
  if (!r.fits(entries, std::uint64_t{kSceneShots} * kSceneShotEntryBytes))
    return done(r.fail("shot entries outside the file"));
  if (row_count == 0 || row_count > kSceneShotRowLimit) return done(r.fail("shot table with a wrong row count"));
  if (!r.fits(rows, std::uint64_t{row_count} * kSceneShotRowBytes)) return done(r.fail("shot rows outside the file"));
  for (int s = 0; s < kSceneShots; ++s) {
    const std::uint32_t e = entries + kSceneShotEntryBytes * static_cast<std::uint32_t>(s);
    SceneShotEntry& entry = t.shots[s];
    entry.first_row = r.u32(e);
    entry.row_count = r.u8(e + 4);
    entry.mirror = r.u8(e + 5);
    // The sum is taken in 64 bits so that a huge first row cannot wrap past the test. A shot with
    // first row 10 and 3 rows needs a row count of at least 13.
    if (std::uint64_t{entry.first_row} + entry.row_count > row_count) return done(r.fail("shot rows past the row table"));
    if (entry.mirror != 0 && entry.mirror != kShotMirrorX && entry.mirror != kShotMirrorXReversed)
      return done(r.fail("shot with unknown mirror flags"));
  }
  t.rows.resize(row_count);
  for (std::uint32_t i = 0; i < row_count; ++i)
    if (!read_row(r, rows + kSceneShotRowBytes * i, &t.rows[i])) return done(false);
  return done(true);
}

// Feeds arbitrary bytes to the stadium file's readers: the five parts (the
// image and model lists, the stadium data block with its walls, shadow
// grid, stand areas and environment record, the ad-board table, the stand
// models with the walls of type 1, the crowd and screen lists) and, when they
// read, the bound walls and shadow grid answering queries.
//
// Input: six u32 lengths of parts 0..5, then the parts; part 6 is the rest.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "presentation/stadium_data.h"
#include "presentation/stadium_light.h"
#include "presentation/stadium_walls.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 4 * (kStadiumFileParts - 1);
  if (size < kHeader) return 0;
  ByteSpan parts[kStadiumFileParts];
  std::size_t at = kHeader;
  for (int i = 0; i < kStadiumFileParts; ++i) {
    std::uint32_t length = 0;
    if (i < kStadiumFileParts - 1) std::memcpy(&length, data + 4 * i, 4);
    else length = static_cast<std::uint32_t>(size - at);
    if (length > size - at) return 0;
    parts[i] = {data + at, length};
    at += length;
  }
  StadiumFile file;
  if (read_stadium_file(parts, &file) != nullptr) return 0;
  wall_data_bind(0, file.data[kWallsType0Block]);
  wall_data_bind(1, file.walls_type1);
  shadow_grid_bind(file.data[kShadowGridBlock]);
  for (float x = -31000.0f; x <= 31000.0f; x += 7750.0f) (void)light_at_point(x, x * 0.5f);
  float hit[3], dir[3];
  const float start[3] = {0.0f, -100.0f, 0.0f}, move[3] = {16000.0f, 0.0f, 9000.0f};
  (void)wall_hit(hit, dir, start, move);
  wall_data_unbind_all();
  shadow_grid_bind({});
  return 0;
}

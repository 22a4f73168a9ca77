// Feeds arbitrary bytes as a goal-net model topology (vertex count, rest
// positions, spring triples) and as a climate table with its conditions:
// a refused topology leaves the net unsimulated, an accepted one is pushed
// and stepped; any climate rows and request give a whole environment.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "match/core/environment.h"
#include "match/core/net_cloth.h"
#include "match/core/weather.h"
#include "presentation/net_model.h"

namespace {
struct Reader {
  const std::uint8_t* data;
  std::size_t size, at = 0;
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | (byte() << 8)); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader r{data, size};
  static NetTopology topology;
  build_net_topology(topology);
  const std::uint8_t mode = r.byte();
  if (mode & 1) topology.vertex_count = static_cast<int>(r.word()) - 32768;
  if (mode & 2) topology.entry_count = static_cast<int>(r.word()) - 32768;
  const int edits = r.byte();
  for (int i = 0; i < edits; ++i) {
    const int e = r.byte() % kNetTopologyEntries;
    topology.entries[e][r.byte() % 3] = r.word();
  }
  if (mode & 4) {
    const int v = r.byte() % kNetMeshVertices;
    topology.rest[v][r.byte() % 3] = static_cast<float>(static_cast<std::int16_t>(r.word()));
  }
  if (build_net_cloth(&topology)) {
    const float point[3] = {static_cast<float>(13400 + r.word() % 700), -static_cast<float>(r.word() % 800),
                            static_cast<float>(static_cast<std::int16_t>(r.word()) % 1200)};
    push_net_cloth(point, (r.byte() & 1) ? 1 : -1, r.byte() & 15);
    for (int i = 0; i < 4; ++i) step_net_cloth(r.byte() & 1, r.byte() % 5, 1.0f);
  }

  static ClimateRecord rows[32];
  const int count = r.byte() % 33;
  for (int i = 0; i < count; ++i) {
    rows[i].kind = r.byte();
    rows[i].pressure_step = r.byte();
    rows[i].base_temperature = static_cast<std::int16_t>(r.word());
    rows[i].wind_class = r.word();
    rows[i].rain_class = r.word();
  }
  set_climate_table(count ? rows : nullptr, count);
  std::uint8_t request[7];
  for (std::uint8_t& b : request) b = r.byte();
  request_match_environment(request, r.byte());
  generate_match_environment();
  reset_weather_state();
  reset_climate_table();
  return 0;
}

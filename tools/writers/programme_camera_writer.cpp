/*
 * Makes the demo's camera shots as straight, evenly timed eye movements and stores any set of
 * three shots as clips in one relocatable block, in array order.
 */
#include "writers/programme_camera_writer.h"

#include "writers/packed_block_writer.h"

namespace writers {

namespace {
CameraClipSpec sweep(std::array<float, 3> from, std::array<float, 3> to, int keys) {
  CameraClipSpec clip;
  clip.duration = 1.5f;
  clip.keyed_mask = 0x3;
  clip.keys.resize(static_cast<std::size_t>(keys));
  for (int k = 0; k < keys; ++k) {
    // Needs at least 2 keys, or this divides by zero. With 4 keys t is 0, 1/3, 2/3 and 1, so the
    // first shot has keys at 0, 0.5, 1 and 1.5 with x at -15500, -14500, -13500 and -12500.
    const float t = static_cast<float>(k) / static_cast<float>(keys - 1);
    CameraClipSpec::Key& key = clip.keys[static_cast<std::size_t>(k)];
    key.time = t * clip.duration;
    for (int a = 0; a < 3; ++a) key.values.position[static_cast<std::size_t>(a)] = from[a] + (to[a] - from[a]) * t;
  }
  return clip;
}
}  // namespace

ProgrammeCameraSpec demo_programme_camera_spec() {
  ProgrammeCameraSpec spec;
  spec.shots[0] = sweep({-15500.0f, -900.0f, 0.0f}, {-12500.0f, -1600.0f, 7000.0f}, 4);
  spec.shots[1] = sweep({-13600.0f, -300.0f, 2500.0f}, {-10500.0f, -2200.0f, 4000.0f}, 3);
  spec.shots[2] = sweep({-6000.0f, -600.0f, 10500.0f}, {-12000.0f, -3000.0f, 10500.0f}, 5);
  return spec;
}

std::vector<std::uint8_t> write_programme_camera_file(const ProgrammeCameraSpec& spec) {
  RelocatableBlockWriter w(static_cast<int>(spec.shots.size()));
  for (std::size_t i = 0; i < spec.shots.size(); ++i) {
    const std::vector<std::uint8_t> clip = write_camera_clip(spec.shots[i]);
    // add_data runs first and its offset becomes the entry; with three entries the first clip
    // lands at 8 + 3 * 4 = 20.
    w.set_entry(static_cast<int>(i), w.add_data(clip.data(), clip.size()));
  }
  return w.finish();
}

}  // namespace writers

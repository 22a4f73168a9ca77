// The preview pictures of the match settings: what each camera of the
// camera row shows (a pitch seen from that camera, a question mark over
// the random choice) and a picture of every stadium of the stadium row (the
// pitch from high in the main stand, the stands sized by the stadium's
// capacity, in a colour, roof and light of their own).
#pragma once

#include <cstdint>
#include <vector>

#include "writers/demo_manifest.h"
#include "writers/texture_pack_writer.h"

namespace writers {

inline constexpr std::uint32_t kCameraPreviewFirst = 20017;
inline constexpr int kCameraPreviews = 9;
inline constexpr int kPreviewWidth = 256, kPreviewHeight = 128;

// The nine camera pictures, texture numbers 20017..20025 (the last one the
// random choice).
std::vector<PackImageSpec> demo_camera_preview_pictures();
// The picture of stadium row `row` (0..35; 35 the random choice).
PackImageSpec demo_stadium_picture(int row);
// The texture pack of the stadium pictures (language text key 235).
std::vector<std::uint8_t> demo_stadium_picture_pack(const DemoContext&);

}  // namespace writers

// The two logic rates every match test that plays over frames runs at: the
// parameter of a test fixture (fps_kind 0 is 60 Hz, 1 is 50 Hz), named for
// the test's output.
#pragma once

namespace kvtest {

struct RateCase {
  int fps_kind;
  const char* name;
};
inline constexpr RateCase kRates[] = {{0, "60 Hz"}, {1, "50 Hz"}};

}  // namespace kvtest

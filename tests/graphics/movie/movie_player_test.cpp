// The movie player on the headless device: the generated movie's frames
// read back from the render target, its end arriving by the window message,
// damaged movies ending cleanly, closing at any moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/movie/movie_player.h"
#include "platform/d3d8.h"
#include "platform/win.h"
#include "shell/shell.h"
#include "support/gfx_window.h"
#include "writers/movie_writer.h"

using namespace plat;
using testsupport::colour_near;

namespace {

// Encoding happens once, on the first call, and the tests share the result. It is const, so a test
// that wants damaged data has to copy it first.
const std::vector<std::uint8_t>& movie_stream() {
  static const std::vector<std::uint8_t> stream = writers::encode_movie_stream(writers::MovieWriterOptions{});
  return stream;
}

// Stores the scrambled stream as dat/name under a folder of this process. The dat level matters:
// the opening movie tests make its parent the current folder. Writing the same name again replaces
// the file.
std::string write_movie(const std::string& name, const std::vector<std::uint8_t>& stream) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kv_player_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "dat");
  std::string path = (folder / "dat" / name).string();
  std::vector<std::uint8_t> file = writers::scramble_movie(stream, 0x51a7e5u);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  return path;
}

// Uses EXPECT rather than ASSERT because gtest's fatal checks need a void function. p starts at 0,
// so a failed read does not return an uninitialised value.
std::uint32_t pixel(int x, int y) {
  std::uint32_t p = 0;
  EXPECT_TRUE(get_d3d_device()->read_pixels(nullptr, x, y, 1, 1, &p));
  return p;
}

// Pumps messages and draws until the movie leaves the playing state or the
// limit passes; returns the frames drawn.
int play_to_end(std::chrono::seconds limit) {
  // The steady clock is not moved by changes to the system time, so the limit holds.
  auto until = std::chrono::steady_clock::now() + limit;
  int frames = 0;
  while (movie_state() == kMoviePlaying && std::chrono::steady_clock::now() < until) {
    // The end of the movie arrives as a window message. The queue is therefore emptied on each
    // pass; without that the state would stay at playing until the limit.
    Message msg;
    while (peek_message(msg, true)) dispatch_message(msg);
    movie_draw_frame();
    ++frames;
  }
  // Running into the limit is not reported here, so callers check movie_state() afterwards.
  return frames;
}

// Each test starts from a player that has been reset and set up once. A failed ASSERT in SetUp
// keeps the test body from running, so the tests may rely on the graphics layer and an encoded
// stream.
class MoviePlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(testsupport::graphics_layer(), nullptr);
    ASSERT_FALSE(movie_stream().empty());
    // The reset must come first: movie_setup() returns 1 when the player is already set up.
    reset_movie_player();
    ASSERT_EQ(movie_setup(), 0);
  }
  void TearDown() override {
    reset_movie_player();
    // A message left in the queue, such as a posted quit, would otherwise reach the next test.
    clear_message_queue();
  }
};

}  // namespace

TEST_F(MoviePlayer, ShowsTheGeneratedMovieUprightAndEndsOnItsOwn) {
  std::string path = write_movie("opmov", movie_stream());
  EXPECT_EQ(movie_setup(), 1);  // once only
  // The rectangle has the movie's own size, 320 by 240, so the pixel positions read below are also
  // positions in the movie picture.
  movie_set_rect(0.0f, 0.0f, 320.0f, 240.0f);
  ASSERT_EQ(movie_play(path.c_str()), 0);
  EXPECT_EQ(movie_state(), kMoviePlaying);
  MoviePlayerView v = movie_player_view();
  ASSERT_EQ(v.active, 1);
  // The texture may be larger than the movie: the quad shows only its part.
  if (v.texture_width != 320) {
    // The limit is the last movie column over the texture width: a 512-wide texture gives 319 /
    // 512, about 0.623.
    EXPECT_FLOAT_EQ(v.u_limit, 319.0f / v.texture_width);
  }
  if (v.texture_height != 240) {
    EXPECT_FLOAT_EQ(v.v_limit, 239.0f / v.texture_height);
  }

  // The first frame (frames are never dropped, so the first one shown is
  // frame 0): stands over the top quarter, the light first stripe of the
  // pitch at the left, the dark second stripe beside it.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (movie_player_view().frames_shown == 0 && std::chrono::steady_clock::now() < until) movie_draw_frame();
  // The loop above stops at the first pass that shows a frame, so the count is exactly 1, and the
  // pixels checked next belong to frame 0.
  ASSERT_EQ(movie_player_view().frames_shown, 1u);
  // Row 20 lies in the top quarter, rows 0 to 59. The tolerance of 24 leaves room for the losses
  // of encoding and colour conversion.
  EXPECT_TRUE(colour_near(pixel(160, 20), 0xff000000u | writers::kMovieStandRgb, 24)) << std::hex << pixel(160, 20);
  EXPECT_TRUE(colour_near(pixel(20, 200), 0xff000000u | writers::kMoviePitchLightRgb, 24)) << std::hex
                                                                                            << pixel(20, 200);
  EXPECT_TRUE(colour_near(pixel(60, 200), 0xff000000u | writers::kMoviePitchDarkRgb, 24)) << std::hex
                                                                                           << pixel(60, 200);

  int frames = play_to_end(std::chrono::seconds(20));
  EXPECT_EQ(movie_state(), kMovieEnded);
  // This counts passes through the draw loop, not distinct movie frames.
  EXPECT_GT(frames, 10);
  EXPECT_EQ(movie_close(), 0);
  // Ended and stopped are separate states: a movie that ran out stays at ended until it is closed.
  EXPECT_EQ(movie_state(), kMovieStopped);
  EXPECT_EQ(movie_player_view().active, 0);
}

TEST_F(MoviePlayer, DamagedMoviesEndCleanly) {
  movie_set_free_run(true);
  const std::vector<std::uint8_t>& whole = movie_stream();
  // Only the first third is kept, so the stream breaks off without its proper end.
  std::vector<std::uint8_t> truncated(whole.begin(), whole.begin() + whole.size() / 3);
  std::vector<std::uint8_t> corrupt = whole;
  // The first 4000 bytes stay intact; after that every 997th byte changes, since XOR with a
  // nonzero value cannot leave a byte as it was. The damage is done before scrambling, so the file
  // still passes the stream's check and the decoder meets the bad bytes.
  for (std::size_t i = 4000; i < corrupt.size(); i += 997) corrupt[i] ^= 0x5a;
  for (const auto& [name, stream] : {std::pair{"truncated", truncated}, std::pair{"corrupt", corrupt}}) {
    std::string path = write_movie(name, stream);
    ASSERT_EQ(movie_play(path.c_str()), 0) << name;
    play_to_end(std::chrono::seconds(20));
    // Still playing here would mean that the loop ran into its 20 seconds and the end was never
    // announced.
    EXPECT_EQ(movie_state(), kMovieEnded) << name;
    movie_close();
  }
}

TEST_F(MoviePlayer, RefusesWhatItCannotPlay) {
  EXPECT_EQ(movie_play("/nonexistent/kv/opmov"), 1);
  EXPECT_EQ(movie_state(), kMovieStopped);
  // A file that passes the check but holds no system stream.
  std::vector<std::uint8_t> noise(20000);
  std::uint32_t s = 3;
  // A fixed seed keeps the noise the same in each run.
  for (auto& b : noise) b = static_cast<std::uint8_t>((s = s * 1103515245u + 12345u) >> 16);
  EXPECT_EQ(movie_play(write_movie("noise", noise).c_str()), 1);
  EXPECT_EQ(movie_state(), kMovieStopped);
  // The reset also undoes movie_setup(), so the intact movie written next is refused as well.
  reset_movie_player();
  EXPECT_EQ(movie_play(write_movie("opmov", movie_stream()).c_str()), 1);  // not set up
}

TEST_F(MoviePlayer, ClosingNeverWaitsForTheDecoder) {
  std::string path = write_movie("opmov", movie_stream());
  // Closing while the decoder waits for the main thread to take a frame.
  ASSERT_EQ(movie_play(path.c_str()), 0);
  movie_draw_frame();
  EXPECT_EQ(movie_close(), 0);
  // Shut-down in the middle of a movie that was never drawn.
  ASSERT_EQ(movie_play(path.c_str()), 0);
  // movie_stop() is called without a single draw before it and must leave the player inactive,
  // just as movie_close() does.
  movie_stop();
  EXPECT_EQ(movie_state(), kMovieStopped);
  EXPECT_EQ(movie_player_view().active, 0);
}

TEST_F(MoviePlayer, VolumeIsHandedOverInHundredthsOfADecibel) {
  ASSERT_EQ(movie_play(write_movie("opmov", movie_stream()).c_str()), 0);
  struct Case {
    float volume;
    long graph;
  };
  // The expected numbers follow 1000 * log2(volume), cut toward zero: 0.5 gives -1000, and 0.7
  // gives -514.57, hence -514. Zero and negative volumes have no logarithm and take the floor of
  // -10000.
  for (Case c : {Case{1.0f, 0}, Case{0.7f, -514}, Case{0.5f, -1000}, Case{0.0f, -10000}, Case{-1.0f, -10000}}) {
    movie_set_volume(c.volume);
    EXPECT_EQ(movie_player_view().graph_volume, c.graph) << c.volume;
  }
  movie_close();
}

TEST_F(MoviePlayer, OpeningMovieFillsTheMiddleBandAndIsSkippedByALatchedButton) {
  setup_opening_movie();
  MoviePlayerView v = movie_player_view();
  const float w = static_cast<float>(backbuffer_width()), h = static_cast<float>(backbuffer_height());
  EXPECT_FLOAT_EQ(v.volume, 0.7f);
  EXPECT_FLOAT_EQ(v.rect[0], 0.0f);
  // The division is done in integers before the cast, so the test must do the same: a height of
  // 500 gives a top edge of 83, not 83.33. With 480 rows the band runs from 80 to 400.
  EXPECT_FLOAT_EQ(v.rect[1], static_cast<float>(backbuffer_height() / 6));
  EXPECT_FLOAT_EQ(v.rect[2], w);
  EXPECT_FLOAT_EQ(v.rect[3], h - static_cast<float>(backbuffer_height() / 6));

  // A button collected before: nothing plays and the latch is cleared.
  set_button_latch(1);
  button_latch_add(0x0040);
  // play_opening_movie() runs its own loop and returns only when done, so the checks below see the
  // state after it.
  play_opening_movie();
  EXPECT_EQ(get_button_latch(), 0);
  EXPECT_EQ(movie_state(), kMovieStopped);
  EXPECT_EQ(movie_player_view().active, 0);
}

TEST_F(MoviePlayer, OpeningMoviePlaysFromTheDataFolderToItsEnd) {
  std::string path = write_movie("opmov", movie_stream());
  std::string previous = std::filesystem::current_path();
  // play_opening_movie() takes no path and finds the movie relative to the current folder. Two
  // parent steps lead from dat/opmov to the folder that holds dat.
  std::filesystem::current_path(std::filesystem::path(path).parent_path().parent_path());
  movie_set_free_run(true);
  set_button_latch(0);
  play_opening_movie();
  // Restored before the checks, so the later tests do not run in the temporary folder.
  std::filesystem::current_path(previous);
  EXPECT_EQ(movie_state(), kMovieStopped);  // closed after the loop
  // The frame count and texture size can still be read after the movie has closed.
  EXPECT_GT(movie_player_view().frames_shown, 40u);
  EXPECT_GT(movie_player_view().texture_width, 0u);
}

TEST_F(MoviePlayer, QuitDuringTheOpeningMovieEndsItsLoop) {
  std::string path = write_movie("opmov", movie_stream());
  std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::path(path).parent_path().parent_path());
  set_button_latch(0);
  // The quit message is already waiting when the loop starts, so the first pass finds it.
  post_quit_message(0);
  play_opening_movie();
  std::filesystem::current_path(previous);
  EXPECT_EQ(movie_state(), kMovieStopped);
  EXPECT_LE(movie_player_view().frames_shown, 1u);  // left after the first pass
}

TEST(MovieFrameCopy, BoundedByTheSampleAndTheBuffer) {
  std::vector<std::uint8_t> source(10 * 8);
  // The values run from 1 to 80, so none equals the fill value 0xee and an untouched byte can be
  // told from a copied one.
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i + 1);
  struct Case {
    const char* what;
    std::uint32_t sample_bytes, dest_pitch, dest_rows, rows;
  };
  // The source is 8 rows of 10 bytes. A sample of 35 bytes holds three whole rows, and the 5 bytes
  // left over are not copied. A pitch of 6 cuts each row to 6 bytes but still counts all 8 rows.
  const Case cases[] = {
      {"whole frame, same pitch", 80, 10, 8, 8},
      {"short sample: whole rows it holds", 35, 10, 8, 3},
      {"wider buffer rows", 80, 16, 8, 8},
      {"fewer buffer rows", 80, 10, 5, 5},
      {"narrower buffer rows", 80, 6, 8, 8},
      {"empty sample", 0, 10, 8, 0},
  };
  for (const Case& c : cases) {
    // The 16 extra bytes are a guard behind the last row.
    std::vector<std::uint8_t> dest(c.dest_pitch * c.dest_rows + 16, 0xee);
    MediaSample sample{source.data(), c.sample_bytes};
    EXPECT_EQ(copy_movie_frame(dest.data(), c.dest_pitch, c.dest_rows, sample, 10, 8), c.rows) << c.what;
    // A row is as long as the shorter of source row and pitch; the loop checks the last byte of
    // each.
    const std::uint32_t row_bytes = std::min<std::uint32_t>(10, c.dest_pitch);
    for (std::uint32_t r = 0; r < c.rows; ++r)
      EXPECT_EQ(dest[r * c.dest_pitch + row_bytes - 1], source[r * 10 + row_bytes - 1]) << c.what << " row " << r;
    // Nothing past the copied rows is written.
    EXPECT_EQ(dest[c.rows * c.dest_pitch + (c.dest_pitch > 10 ? 10 : 0)], 0xee) << c.what;
    EXPECT_EQ(dest.back(), 0xee) << c.what;
  }
}

// Movie frames decoded and presented per second at 640x480, headless: a
// generated 640x480 MPEG-1 movie played through the movie player without
// its clock (frames as fast as they are taken), each frame drawn and
// presented through the frame layer.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/movie/movie_player.h"
#include "platform/win.h"
#include "writers/movie_writer.h"

using namespace plat;

namespace {

LResult proc(WindowHandle w, std::uint32_t m, WParam wp, LParam lp) { return def_window_proc(w, m, wp, lp); }

}  // namespace

int main() {
  // The last argument 0 keeps a value already in the environment, so another driver can be chosen
  // from outside. Both have to be set before the window and the sound are started.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  register_window_class("KvBench", proc);
  WindowHandle window = create_window("KvBench", "bench", 0, 0, 640, 480);
  // The checks run left to right: the graphics need the window, and the frame layer is started
  // only once the graphics are up.
  if (!window || create_graphics(window, nullptr) != 0 || init_frame_layer() != 0) return 1;
  set_frame_interval(0);
  set_frame_rate_target(0);

  writers::MovieWriterOptions options;
  options.width = 640;
  options.height = 480;
  options.frame_count = 150;
  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::uint8_t> stream = writers::encode_movie_stream(options);
  double encode_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (stream.empty()) return 1;
  std::vector<std::uint8_t> file = writers::scramble_movie(stream, 0x1234u);
  // The process id in the name keeps two benchmarks running at once from writing the same file.
  std::string path = "/tmp/kv_bench_movie_" + std::to_string(getpid());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  // Closing flushes the buffered bytes, so the whole movie is in the file before movie_play opens
  // it by name.
  std::fclose(f);

  movie_setup();
  movie_set_free_run(true);
  movie_set_rect(0.0f, 0.0f, 640.0f, 480.0f);
  double best = 0.0;
  // Each run plays the movie from its start. Opening it is not timed, as the clock is read after
  // movie_play returns, and the best run is the one least disturbed by other load.
  for (int run = 0; run < 3; ++run) {
    if (movie_play(path.c_str()) != 0) return 1;
    auto start = std::chrono::steady_clock::now();
    while (movie_state() == kMoviePlaying) {
      Message msg;
      while (peek_message(msg, true)) dispatch_message(msg);
      clear_frame();
      movie_draw_frame();
      end_frame();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The rate rests on the player's own count of frames shown, not on passes of the loop: 150
    // frames in 0.5 s give 300 frames/s. The count is read before movie_close.
    double fps = movie_player_view().frames_shown / s;
    std::printf("run %d: %u frames in %.3f s: %.1f frames/s\n", run, movie_player_view().frames_shown, s, fps);
    if (fps > best) best = fps;
    movie_close();
  }
  std::printf("movie 640x480 decoded and presented: %.1f frames/s (best of 3; encoding %d frames took %.2f s)\n",
              best, options.frame_count, encode_s);
  movie_stop();
  std::remove(path.c_str());
  return 0;
}

// Movie player: plays a scrambled movie file through the movie graph into a
// texture drawn as one quad inside the game's frame.
#pragma once

#include <cstdint>

#include "platform/movie_decoder.h"
#include "platform/win.h"

// The movie graph's notification message to the game window.
constexpr std::uint32_t kMovieGraphMessage = 1037;

enum MovieStateByte : std::uint8_t { kMovieStopped = 1, kMovieEnded = 2, kMoviePlaying = 3 };

// Main thread.
int movie_setup();
plat::LResult movie_window_proc(plat::WindowHandle window, std::uint32_t message, plat::WParam wparam,
                                plat::LParam lparam);
void movie_events();
int movie_play(const char* path);
void movie_draw_frame();
int movie_close();
void movie_stop();
std::uint8_t movie_state();
void movie_set_volume(float v);
void movie_set_rect(float left, float top, float right, float bottom);
void setup_opening_movie();
void play_opening_movie();

// The renderer's copy of one decoded frame into the frame buffer: height rows
// of the source pitch, each cut to the narrower pitch, in one piece when the
// pitches agree; never more rows than the sample holds or the buffer has.
// Returns the rows copied.
std::uint32_t copy_movie_frame(std::uint8_t* dest, std::uint32_t dest_pitch, std::uint32_t dest_rows,
                               const plat::MediaSample& sample, std::uint32_t source_pitch, std::uint32_t height);

// The opening movie's file in the data folder.
constexpr const char* kOpeningMoviePath = ".\\dat\\opmov";

// Read-only view of the player for tests and diagnostics.
struct MoviePlayerView {
  std::uint8_t set_up = 0;
  std::uint8_t state = 0;
  float volume = 0.0f;
  float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float u_limit = 0.0f, v_limit = 0.0f;
  std::uint32_t texture_width = 0, texture_height = 0;
  std::uint8_t prepared = 0, active = 0;
  long graph_volume = 0;  // the value last handed to the graph
  std::uint32_t frames_shown = 0;  // frames copied into the texture this movie
};
MoviePlayerView movie_player_view();
// Benchmarks: hand frames over without waiting for their presentation time.
void movie_set_free_run(bool on);
// Tests: stops everything and forgets the set-up (the next movie_setup works).
void reset_movie_player();

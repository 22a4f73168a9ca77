// Movie player.
//
// The movie graph decodes on its own thread and hands every frame to our
// renderer (MemRenderer), which copies it into one system-memory surface,
// the frame buffer. The hand-over between the graph's thread and the main
// thread:
//
//   renderer thread                         main thread (once a game frame)
//   lock-frame: wait for "free",            wait <= 100 ms for "ready";
//     then for the buffer's mutex           take the buffer (mutex, no wait),
//   copy the frame into the surface         copy the surface into the texture,
//   unlock-frame: release the mutex,        release the buffer, signal "free";
//     signal "ready"                        draw the texture as one quad
//
// so at most one frame is in flight and the decoder runs at the pace of the
// game's frames. Every wait of the renderer thread is taken in short timed
// slices and given up once the hand-over ends or the graph stops, so closing
// a movie never hangs. The graph's completion event arrives as window
// message 1037 through movie_window_proc, on the main thread.
#include "graphics/movie/movie_player.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "graphics/device/frame_layer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/device/screen_state.h"
#include "graphics/movie/movie_file_stream.h"
#include "platform/system.h"
#include "platform/d3dx8_texture.h"
#include "platform/movie_decoder.h"
#include "shell/console/pad_library.h"
#include "shell/shell.h"

using namespace plat;

namespace {

// The longest time a game frame is held up by a late movie frame; after it the previous picture is
// drawn again.
constexpr auto kFrameWait = std::chrono::milliseconds(100);
// Sets how soon the renderer thread notices that the hand-over has ended or the graph is stopping.
constexpr auto kRendererWaitSlice = std::chrono::milliseconds(20);
constexpr std::uint32_t kNoFormatSleepMs = 10;

// A semaphore with a maximum count, like a Win32 one: a release beyond the
// maximum fails and changes nothing.
class Semaphore {
 public:
  Semaphore(int count, int maximum) : count_(count), maximum_(maximum) {}
  bool release() {
    std::lock_guard<std::mutex> guard(lock_);
    if (count_ >= maximum_) return false;
    ++count_;
    changed_.notify_one();
    return true;
  }
  // Takes one count, waiting at most the given time. A wait of 0 only polls, which is how a stale
  // signal is drained. The predicate is tested under the lock, so a release that came before the
  // wait is not lost.
  bool acquire_for(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!changed_.wait_for(guard, wait, [this] { return count_ > 0; })) return false;
    --count_;
    return true;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int count_;
  int maximum_;
};

// A mutex whose lock can wait a limited time (Win32 mutex semantics without
// recursion), on a plain mutex and a condition variable.
class TimedLock {
 public:
  bool lock_for(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!changed_.wait_for(guard, wait, [this] { return !held_; })) return false;
    held_ = true;
    return true;
  }
  // Waits without limit and is not recursive: a thread that already holds the lock would wait for
  // itself.
  void lock() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return !held_; });
    held_ = true;
  }
  void unlock() {
    std::lock_guard<std::mutex> guard(lock_);
    held_ = false;
    changed_.notify_one();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool held_ = false;
};

// Written by the renderer while the graph connects, read by the main thread.
struct MovieFormat {
  std::int32_t width = 64;
  std::int32_t height = 64;
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  std::uint32_t pitch = 64 * 4;
  // Written after the other fields and read before them, so a reader that sees true also sees the
  // complete format.
  std::atomic<bool> known{false};
};

// The surface stays locked while the renderer may write to it, and is unlocked for the time the
// main thread holds the mutex to copy from it. Surface, pitch and bits belong to whoever holds the
// mutex.
struct MovieFrameBuffer {
  Direct3DSurface8* surface = nullptr;
  std::uint32_t surface_height = 0;
  std::int32_t pitch = 0;
  std::uint8_t* bits = nullptr;  // null while the surface is unlocked
  TimedLock mutex;
  // Starts with one count, as the buffer is empty and the first frame may be written at once.
  Semaphore free{1, 1};
  bool held = false;
};

class MemRenderer;

// The player's one record (main thread). Reset: reset_movie_player (tests);
// otherwise it lives from movie_setup to process exit.
struct MoviePlayerState {
  std::uint8_t set_up = 0;
  std::uint8_t initialised_com = 0;
  std::uint8_t state = kMovieStopped;
  float volume = 1.0f;
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
  WindowHandle window = nullptr;
  WindowProc previous_proc = nullptr;
  MovieGraph* graph = nullptr;
  MemRenderer* renderer = nullptr;
  MovieFileStream* stream = nullptr;
  Direct3DTexture8* texture = nullptr;
  std::uint32_t texture_width = 0, texture_height = 0;
  float u_limit = 1.0f, v_limit = 1.0f;
  // Set once a preparation has been tried, whether or not it worked. Prepared without active
  // therefore means failure.
  std::uint8_t prepared = 0;
  // Atomic because the renderer thread polls it while the main thread changes it.
  std::atomic<int> active{0};
  long graph_volume = 0;
  bool free_run = false;
  std::uint32_t frames_shown = 0;  // frames copied into the texture this movie
};

MoviePlayerState g_movie;
MovieFormat g_format;
MovieFrameBuffer g_frames;
Semaphore* g_frame_ready = nullptr;

// --- renderer thread -------------------------------------------------------

struct LockedFrame {
  std::uint8_t* bits;
  std::int32_t pitch;
  std::uint32_t rows;
};

// Waits for the free signal and then the mutex, in timed slices; null once
// the hand-over is not active or the graph stops.
bool lock_frame(const VideoRenderer& renderer, LockedFrame* out) {
  if (!g_movie.active.load()) return false;
  while (!g_frames.free.acquire_for(kRendererWaitSlice))
    if (!g_movie.active.load() || renderer.stopping()) return false;
  while (!g_frames.mutex.lock_for(kRendererWaitSlice)) {
    if (!g_movie.active.load() || renderer.stopping()) {
      // Hand the free signal back, as no frame was written with it.
      g_frames.free.release();
      return false;
    }
  }
  *out = LockedFrame{g_frames.bits, g_frames.pitch, g_frames.surface_height};
  return true;
}

// The mutex goes first: the main thread takes it without waiting as soon as it sees ready. In the
// other order it could find the mutex still held, having used up ready without giving free back,
// and the movie would stall.
void unlock_frame() {
  g_frames.mutex.unlock();
  if (g_frame_ready) g_frame_ready->release();
}

// Our video renderer: accepts the three RGB layouts and copies each frame
// into the frame buffer.
class MemRenderer : public VideoRenderer {
 public:
  HRESULT CheckMediaType(const MediaType* type) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (!type) return E_POINTER;
    if (type->format_type != MediaFormatType::VideoInfo) return E_INVALIDARG;
    if (type->major != MediaMajorType::Video) return E_FAIL;
    switch (type->subtype) {
      case MediaSubtype::RGB32:
      case MediaSubtype::RGB565:
      case MediaSubtype::RGB555: return S_OK;
      default: return E_FAIL;
    }
  }

  HRESULT SetMediaType(const MediaType* type) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (!type || !type->format) {
      // Known is set on failure too, so that the main thread stops waiting for a format.
      g_format.known.store(true);
      return E_INVALIDARG;
    }
    std::int32_t width = type->format->biWidth;
    // A bitmap height may be negative to mark the row order; here just the number of rows counts.
    std::int32_t height = std::abs(type->format->biHeight);
    D3DFORMAT format;
    std::uint32_t bytes;
    switch (type->subtype) {
      case MediaSubtype::RGB32: format = D3DFMT_A8R8G8B8, bytes = 4; break;
      case MediaSubtype::RGB565: format = D3DFMT_R5G6B5, bytes = 2; break;
      case MediaSubtype::RGB555: format = D3DFMT_A1R5G5B5, bytes = 2; break;
      default: g_format.known.store(true); return E_INVALIDARG;
    }
    g_format.width = width;
    g_format.height = height;
    g_format.format = format;
    // Bytes per row as they arrive: 320 pixels of RGB565 give 640. The surface has its own pitch,
    // which may be larger.
    g_format.pitch = static_cast<std::uint32_t>(width) * bytes;
    g_format.known.store(true);
    return S_OK;
  }

  HRESULT DoRenderSample(const MediaSample* sample) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (!sample || !sample->data) return E_POINTER;
    LockedFrame frame;
    if (!lock_frame(*this, &frame)) return E_FAIL;
    // The surface could not be locked, or the hand-over has just ended. lock_frame has still taken
    // the mutex, so it must be given back before failing.
    if (!frame.bits) {
      unlock_frame();
      return E_FAIL;
    }
    copy_movie_frame(frame.bits, static_cast<std::uint32_t>(frame.pitch), frame.rows, *sample, g_format.pitch,
                     static_cast<std::uint32_t>(g_format.height));
    unlock_frame();
    return S_OK;
  }

 private:
  std::mutex lock_;
};

// --- main thread -------------------------------------------------------------

Direct3DDevice8* dev() { return get_d3d_device(); }

bool lock_surface(bool clear) {
  D3DLOCKED_RECT locked;
  if (!g_frames.surface || FAILED(g_frames.surface->LockRect(&locked, nullptr, 0))) {
    g_frames.bits = nullptr;
    return false;
  }
  g_frames.bits = static_cast<std::uint8_t*>(locked.pBits);
  g_frames.pitch = locked.Pitch;
  if (clear) std::memset(g_frames.bits, 0, static_cast<std::size_t>(locked.Pitch) * g_frames.surface_height);
  return true;
}

// Returns false when the mutex is not free within the wait, and then nothing has changed. On
// success the surface is unlocked, which it must be before CopyRects can read it.
bool take_frame_buffer(std::chrono::milliseconds wait, bool wait_forever) {
  if (wait_forever)
    g_frames.mutex.lock();
  else if (!g_frames.mutex.lock_for(wait))
    return false;
  if (g_frames.surface && g_frames.bits) g_frames.surface->UnlockRect();
  g_frames.bits = nullptr;
  g_frames.held = true;
  return true;
}

// Locks the surface again before letting go of the mutex, so the renderer finds either a valid
// pointer or null, not one from an earlier lock.
void release_frame_buffer(bool clear) {
  lock_surface(clear);
  g_frames.held = false;
  g_frames.mutex.unlock();
}

// The caller must hold the frame buffer. GetSurfaceLevel adds a reference, which is why the level
// is released after the copy.
void copy_frame_into_texture() {
  Direct3DSurface8* level = nullptr;
  if (!g_movie.texture || FAILED(g_movie.texture->GetSurfaceLevel(0, &level))) return;
  dev()->CopyRects(g_frames.surface, nullptr, 0, level, nullptr);
  level->Release();
}

// Also serves as the device-lost callback, hence the unused argument. A default-pool texture must
// be released before a reset, and the null pointer lets create_movie_texture build a new one.
void release_movie_texture(void* = nullptr) {
  if (g_movie.texture) g_movie.texture->Release();
  g_movie.texture = nullptr;
}

// Creates the texture at a size the device accepts, which may exceed the movie's: 320x240 can
// become 512x256. Also runs as the device-restored callback, where copying the buffer brings the
// picture back without waiting for the next frame.
void create_movie_texture(void* = nullptr) {
  Direct3DDevice8* d = dev();
  if (g_movie.texture || !d) return;
  std::uint32_t w = static_cast<std::uint32_t>(g_format.width), h = static_cast<std::uint32_t>(g_format.height);
  std::uint32_t levels = 1;
  D3DFORMAT format = g_format.format;
  if (FAILED(D3DXCheckTextureRequirements(d, &w, &h, &levels, 0, &format, D3DPOOL_DEFAULT))) return;
  if (FAILED(d->CreateTexture(w, h, 1, 0, format, D3DPOOL_DEFAULT, &g_movie.texture))) return;
  D3DSURFACE_DESC desc;
  g_movie.texture->GetLevelDesc(0, &desc);
  // CopyRects does not convert between formats, so a texture in another format is of no use here.
  if (desc.Format != g_format.format) {
    release_movie_texture();
    return;
  }
  g_movie.texture_width = desc.Width;
  g_movie.texture_height = desc.Height;
  auto limit = [](std::uint32_t movie, std::uint32_t texture) {
    // Ends the texture coordinates inside the last movie column or row, so linear filtering does
    // not blend in the unused texels beyond it. A 320-wide movie in a 512-wide texture gives 319 /
    // 512, about 0.623; equal sizes use the full range.
    return movie != texture ? static_cast<float>(movie - 1) / static_cast<float>(texture) : 1.0f;
  };
  g_movie.u_limit = limit(static_cast<std::uint32_t>(g_format.width), desc.Width);
  g_movie.v_limit = limit(static_cast<std::uint32_t>(g_format.height), desc.Height);
  // If the renderer is writing at this moment the copy is skipped, and the next frame fills the
  // texture.
  if (!take_frame_buffer(std::chrono::milliseconds(0), false)) return;
  copy_frame_into_texture();
  release_frame_buffer(false);
}

void prepare_hand_over() {
  if (g_movie.prepared || !g_format.known.load()) return;
  // Set before anything can fail, so the attempt is made once per movie and not repeated every
  // frame.
  g_movie.prepared = 1;
  Direct3DDevice8* d = dev();
  if (!d) return;
  std::uint32_t w = static_cast<std::uint32_t>(g_format.width), h = static_cast<std::uint32_t>(g_format.height);
  std::uint32_t levels = 1;
  D3DFORMAT format = g_format.format;
  if (FAILED(D3DXCheckTextureRequirements(d, &w, &h, &levels, 0, &format, D3DPOOL_DEFAULT)) ||
      format != g_format.format)
    return;
  if (FAILED(d->CreateImageSurface(w, h, format, &g_frames.surface))) return;
  g_frames.surface_height = h;
  lock_surface(true);
  // Makes sure that one free count is there. If it already is, the semaphore's maximum turns this
  // into a no-op.
  g_frames.free.release();
  create_movie_texture();
  if (!g_movie.texture) return;
  on_device_lost(release_movie_texture, nullptr);
  on_device_restored(create_movie_texture, nullptr);
  // Drops a ready signal left over from an earlier movie, which would announce a frame that does
  // not exist.
  if (g_frame_ready) g_frame_ready->acquire_for(std::chrono::milliseconds(0));
  // Last, because the renderer starts writing as soon as it sees this; the surface must be locked
  // and the texture in place by then.
  g_movie.active.store(1);
}

void end_hand_over() {
  // Clearing active first makes the renderer's timed waits give up. The exchange lets this block
  // run once per activation, so repeated calls do no harm.
  if (g_movie.active.exchange(0)) {
    release_movie_texture();
    remove_device_lost(release_movie_texture, nullptr);
    remove_device_restored(create_movie_texture, nullptr);
    // Waits for a frame copy in progress to finish, then unlocks the surface and nulls bits. A
    // renderer that passed its checks earlier then finds null and does not write.
    take_frame_buffer(std::chrono::milliseconds(0), true);
    g_frames.free.release();
    g_frames.held = false;
    g_frames.mutex.unlock();
  }
  // Outside the block above because preparation may have created the surface and failed before
  // becoming active.
  if (g_frames.surface) {
    if (g_frames.bits) g_frames.surface->UnlockRect();
    g_frames.surface->Release();
  }
  g_frames.surface = nullptr;
  g_frames.bits = nullptr;
  g_movie.prepared = 0;
}

// The graph is stopped and released before the renderer and stream it uses are deleted. Also
// cleans up a half-built graph, since members not yet created are null.
void release_graph() {
  if (g_movie.graph) {
    g_movie.graph->Stop();
    g_movie.graph->SetNotifyWindow(nullptr, 0, 0);
    g_movie.graph->Release();
  }
  g_movie.graph = nullptr;
  delete g_movie.renderer;
  g_movie.renderer = nullptr;
  delete g_movie.stream;
  g_movie.stream = nullptr;
}

void apply_volume() {
  if (!g_movie.graph) return;
  float v = g_movie.volume;
  // A logarithmic scale in hundredths of a decibel: full volume gives 0, 0.5 gives -1000 and 0.7
  // gives -514. Zero has no logarithm, so it maps to -10000, which is silence.
  g_movie.graph_volume = v <= 0.0f ? -10000 : static_cast<long>(std::trunc(1000.0f * std::log2(v)));
  g_movie.graph->put_Volume(g_movie.graph_volume);
}

struct QuadVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

void draw_movie_quad() {
  Direct3DDevice8* d = dev();
  if (!d || !g_movie.texture) return;
  set_2d_render_preset(1);
  set_2d_render_preset(6);
  // Undoes the alpha test of preset 1. The fourth byte of an RGB32 pixel need not hold a useful
  // alpha, and a 0 there would make the pixel vanish.
  d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  d->SetRenderState(D3DRS_FOGENABLE, 0);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  if (has_stencil()) d->SetRenderState(D3DRS_STENCILENABLE, 0);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  d->SetTexture(0, g_movie.texture);
  d->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  // Direct3D 8 puts pixel centres at whole coordinates, so moving the quad by half a pixel lines
  // texels up with pixels.
  const float l = g_movie.left - 0.5f, t = g_movie.top - 0.5f, r = g_movie.right - 0.5f, b = g_movie.bottom - 0.5f;
  const float u = g_movie.u_limit, v = g_movie.v_limit;
  // Texture row 0 at the bottom edge: the frames arrive bottom row first.
  const QuadVertex quad[4] = {{l, b, 0.0f, 1.0f, 0xffffffffu, 0.0f, 0.0f},
                              {r, b, 0.0f, 1.0f, 0xffffffffu, u, 0.0f},
                              {l, t, 0.0f, 1.0f, 0xffffffffu, 0.0f, v},
                              {r, t, 0.0f, 1.0f, 0xffffffffu, u, v}};
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
  d->SetTexture(0, nullptr);  // a default-pool texture must not stay bound through a device loss
  d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  if (has_stencil()) d->SetRenderState(D3DRS_STENCILENABLE, 1);
  set_2d_render_preset(2);
}

}  // namespace

// Returns the rows copied: the smallest of the movie height, the destination rows and the whole
// rows in the sample. With a source pitch of 640, a sample of 150000 bytes gives 234 rows and the
// incomplete one is dropped. When the pitches differ, rows are copied singly at the shorter
// length, so neither side is overrun.
std::uint32_t copy_movie_frame(std::uint8_t* dest, std::uint32_t dest_pitch, std::uint32_t dest_rows,
                               const MediaSample& sample, std::uint32_t source_pitch, std::uint32_t height) {
  std::uint32_t rows = std::min(height, dest_rows);
  if (source_pitch == 0 || !sample.data) return 0;
  rows = std::min(rows, sample.size / source_pitch);
  if (source_pitch == dest_pitch) {
    std::memcpy(dest, sample.data, static_cast<std::size_t>(source_pitch) * rows);
  } else {
    const std::uint32_t row_bytes = std::min(source_pitch, dest_pitch);
    for (std::uint32_t r = 0; r < rows; ++r)
      std::memcpy(dest + static_cast<std::size_t>(r) * dest_pitch,
                  sample.data + static_cast<std::size_t>(r) * source_pitch, row_bytes);
  }
  return rows;
}

// Returns 1 and changes nothing when already set up, 0 after the first setup. Puts
// movie_window_proc in front of the window's own procedure and keeps the old one for the messages
// it does not handle.
int movie_setup() {
  if (g_movie.set_up) return 1;
  g_movie.set_up = 0;
  g_movie.initialised_com = 1;
  g_movie.state = kMovieStopped;
  g_movie.volume = 1.0f;
  g_movie.window = device_window();
  if (g_movie.window) g_movie.previous_proc = set_window_proc(g_movie.window, movie_window_proc);
  delete g_frame_ready;
  g_frame_ready = new Semaphore(0, 1);
  g_movie.left = 0.0f;
  g_movie.top = 0.0f;
  g_movie.right = static_cast<float>(requested_backbuffer_width());
  g_movie.bottom = static_cast<float>(requested_backbuffer_height());
  g_movie.set_up = 1;
  return 0;
}

LResult movie_window_proc(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  if (message == kMovieGraphMessage) {
    movie_events();
    return 0;
  }
  if (g_movie.previous_proc) return g_movie.previous_proc(window, message, wparam, lparam);
  return def_window_proc(window, message, wparam, lparam);
}

void movie_events() {
  if (!g_movie.graph) {
    g_movie.state = kMovieEnded;
    return;
  }
  long code;
  std::intptr_t p1, p2;
  // One window message can stand for several queued events, so the queue is emptied with a timeout
  // of 0. Each event fetched has its parameters freed, whatever its code.
  while (g_movie.graph && g_movie.graph->GetEvent(&code, &p1, &p2, 0) == S_OK) {
    g_movie.graph->FreeEventParams(code, p1, p2);
    if (code == EC_COMPLETE || code == EC_USERABORT) {
      g_movie.graph->Stop();
      g_movie.state = kMovieEnded;
    }
  }
}

// Returns 0 when the movie runs and 1 on failure. An earlier movie is torn down first, and the
// known flag is cleared before the graph connects, so that an old format is not taken for the new
// one.
int movie_play(const char* path) {
  if (!g_movie.set_up || !path) return 1;
  end_hand_over();
  release_graph();
  g_movie.state = kMovieStopped;
  g_format.known.store(false);
  g_movie.frames_shown = 0;

  if (FAILED(MovieGraph::Create(&g_movie.graph))) return 1;
  g_movie.graph->SetSyncSource(!g_movie.free_run);
  g_movie.renderer = new MemRenderer();
  HRESULT hr = g_movie.graph->AddRenderer(g_movie.renderer, "MemRenderer");
  if (SUCCEEDED(hr)) {
    // The constructor reports through hr but leaves an object even on failure; release_graph
    // deletes it.
    g_movie.stream = new MovieFileStream(path, &hr);
  }
  if (SUCCEEDED(hr)) {
    MediaType type;
    type.major = MediaMajorType::Stream;
    type.subtype = MediaSubtype::MPEG1System;
    hr = g_movie.graph->AddSourceFilter(g_movie.stream, type, "Reader");
  }
  if (SUCCEEDED(hr)) {
    hr = g_movie.graph->Render();
    // A movie with just sound or just picture is accepted. Other partial successes are turned into
    // an error.
    if (hr != S_OK && hr != VFW_S_AUDIO_NOT_RENDERED && hr != VFW_S_VIDEO_NOT_RENDERED) hr = E_FAIL;
  }
  if (SUCCEEDED(hr)) hr = g_movie.graph->SetNotifyWindow(g_movie.window, kMovieGraphMessage, 0);
  if (FAILED(hr)) {
    release_graph();
    return 1;
  }
  prepare_hand_over();
  // The format was known but the surface or texture could not be made. If the format is not known
  // yet, prepared is still 0 and movie_draw_frame tries again later.
  if (g_movie.prepared && !g_movie.active.load()) {
    movie_close();
    return 1;
  }
  g_movie.graph->Run();
  g_movie.state = kMoviePlaying;
  // The volume may have been set while there was no graph to receive it.
  apply_volume();
  return 0;
}

// Call once a game frame on the main thread. A new frame is copied if one arrives in time;
// otherwise the last picture is drawn again, as it is after the movie has ended.
void movie_draw_frame() {
  if (!g_movie.prepared) {
    prepare_hand_over();
    if (!g_movie.prepared) {
      sleep_ms(kNoFormatSleepMs);
      return;
    }
  }
  if (g_movie.active.load()) {
    if (g_movie.state == kMoviePlaying && g_frame_ready && g_frame_ready->acquire_for(kFrameWait) &&
        take_frame_buffer(std::chrono::milliseconds(0), false)) {
      copy_frame_into_texture();
      ++g_movie.frames_shown;
      release_frame_buffer(false);
      // Allows the next frame only after the copy is done and the surface is locked again for
      // writing.
      g_frames.free.release();
    }
    draw_movie_quad();
    return;
  }
  // Preparation was tried and failed, so the movie counts as ended and the caller's loop can stop.
  if (g_movie.graph) g_movie.graph->Stop();
  g_movie.state = kMovieEnded;
}

int movie_close() {
  // Comes before stopping the graph, so a renderer thread waiting for the buffer is let go first.
  end_hand_over();
  if (g_movie.graph) g_movie.graph->Stop();
  sleep_ms(0);
  release_graph();
  g_movie.state = kMovieStopped;
  return 0;
}

void movie_stop() {
  movie_close();
  g_movie.initialised_com = 0;
}

std::uint8_t movie_state() { return g_movie.state; }

void movie_set_volume(float v) {
  g_movie.volume = v;
  apply_volume();
}

void movie_set_rect(float left, float top, float right, float bottom) {
  g_movie.left = left;
  g_movie.top = top;
  g_movie.right = right;
  g_movie.bottom = bottom;
}

// Leaves a sixth of the height free above and below: on 640x480 the picture covers rows 80 to 400
// at full width. The volume is stored and reaches the graph when movie_play runs.
void setup_opening_movie() {
  movie_set_volume(0.7f);
  const int w = backbuffer_width(), h = backbuffer_height();
  movie_set_rect(0.0f, static_cast<float>(h / 6), static_cast<float>(w), static_cast<float>(h - h / 6));
}

// Blocks until the movie ends, a pad button is pressed or the program is told to quit. A button
// latch that is already set skips the movie, and so does a failed start.
void play_opening_movie() {
  if (get_button_latch() != 0) {
    set_button_latch(1);
    set_button_latch(0);
    return;
  }
  if (movie_play(kOpeningMoviePath) != 0) return;
  set_fade_level(128.0f);
  for (;;) {
    bool quit = false;
    Message msg;
    // Messages are dispatched before the state is tested, because the graph's completion message
    // arrives here and ends the movie through movie_window_proc.
    while (peek_message(msg, true)) {
      if (msg.message == WM_QUIT) {
        quit = true;
        // Keep emptying the queue; the quit flag ends the outer loop after this frame.
        continue;
      }
      translate_message(msg);
      dispatch_message(msg);
    }
    if (Direct3DDevice8* d = dev()) d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    movie_draw_frame();
    bool pressed = false;
    for (int n = 0; n < kControllerCount; ++n)
      if (pad_pressed(n) != 0) pressed = true;
    if (quit || pressed || g_movie.state != kMoviePlaying) break;
    end_frame();
    update_pads();
  }
  movie_close();
}

MoviePlayerView movie_player_view() {
  MoviePlayerView v;
  v.set_up = g_movie.set_up;
  v.state = g_movie.state;
  v.volume = g_movie.volume;
  v.rect[0] = g_movie.left;
  v.rect[1] = g_movie.top;
  v.rect[2] = g_movie.right;
  v.rect[3] = g_movie.bottom;
  v.u_limit = g_movie.u_limit;
  v.v_limit = g_movie.v_limit;
  v.texture_width = g_movie.texture_width;
  v.texture_height = g_movie.texture_height;
  v.prepared = g_movie.prepared;
  v.active = static_cast<std::uint8_t>(g_movie.active.load());
  v.graph_volume = g_movie.graph_volume;
  v.frames_shown = g_movie.frames_shown;
  return v;
}

// Takes effect at the next movie_play, which then runs the graph without a sync source.
void movie_set_free_run(bool on) { g_movie.free_run = on; }

void reset_movie_player() {
  movie_stop();
  // Restore the old procedure only while ours is still the installed one, so that a procedure set
  // later by someone else is not thrown out.
  if (g_movie.window && get_window_proc(g_movie.window) == movie_window_proc)
    set_window_proc(g_movie.window, g_movie.previous_proc);
  g_movie.set_up = 0;
  g_movie.window = nullptr;
  g_movie.previous_proc = nullptr;
  g_movie.state = kMovieStopped;
  g_movie.volume = 1.0f;
  g_movie.graph_volume = 0;
  g_movie.free_run = false;
  g_format.known.store(false);
}

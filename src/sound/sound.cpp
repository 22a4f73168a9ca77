#include "sound/sound.h"

#include "filesys/middleware/server_manager.h"
#include "filesys/middleware/thread_manager.h"

namespace {
// The middleware's error callback: its texts are not shown.
void ignore_middleware_error(void*, const char*) {}
}  // namespace

void sound_startup() {}
void middleware_kit_start() {
  adxm_init(nullptr);
  middleware_start();
  SVM_SetCbErr(ignore_middleware_error, nullptr);
}
void sound_startup_finish() {}
void init_game_sound() {}
void sound_frame_hook() {}
int middleware_exec_main() { return adxm_exec_main(); }
void start_sound_request(std::uint32_t) {}
int sound_request_busy() { return 0; }
void sound_bank_setup() {}
int sound_bank_load_step() { return 0; }
void sound_bank_finish() {}
void SD_call(SoundId) {}
int sound_status(SoundId, int, int, int) { return 0; }
void stop_stream_channel(int) {}
int stream_channel_status(int) { return 0; }
void set_sound_mode() {}
void sound_stop_threads() {}
void sound_shutdown() {}
void middleware_kit_stop() {
  middleware_finish();
  adxm_finish();
}
void sound_release() {}

// No stream plays before the stream channels exist.
int stream_channel_1_busy() { return 0; }
void stop_attract_stream() {}

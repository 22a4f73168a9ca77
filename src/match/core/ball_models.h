// The drawable models of the ball: the ball itself and the model drawn under
// it, loaded by the ball design match preparation chose. The match start
// loads the design, waits for the load queue, then creates the models.
#pragma once

#include <cstdint>

#include "filesys/load_queue.h"

struct ImageBuffer;
struct ModelInstance;

constexpr std::uint32_t kBallTextureNumber = 140;
constexpr std::uint8_t kNoBallKind = 255;

// The mesh file and the texture file of the chosen ball.
struct BallModelFiles {
  FileId mesh = 0;
  FileId texture = 0;
};
// The ball of the generated data set (the one design there is).
inline constexpr BallModelFiles kGeneratedBallFiles{0x11600, 0x11601};

// Lifetime: the whole run (the models outlive a match only until
// destroy_ball_models); reset_ball_models (tests) destroys everything.
struct BallModels {
  BallModelFiles files;
  std::uint8_t kind = 0;
  std::uint8_t loaded_kind = kNoBallKind;
  std::uint8_t mesh_pending = 0;
  std::uint8_t* mesh = nullptr;  // the loaded mesh block
  std::uint32_t mesh_size = 0;
  ImageBuffer* texture = nullptr;  // the loaded image registered as 140
  ModelInstance* ball = nullptr;
  ModelInstance* under = nullptr;
};
extern BallModels g_ball_models;
void reset_ball_models();

// The data block a load completion delivers (null when the load failed);
// the match models' completions share it.
void* loaded_block(LoadCompletionRecord* record);

void set_ball_model_files(const BallModelFiles& files);
void set_ball_kind(std::uint8_t kind);
// The mesh block of the current design when it is loaded (or its load is on
// the way: null until it arrives); otherwise the old data is freed and the
// mesh and texture loads are queued.
const std::uint8_t* load_ball_model();
// The completions of the two loads (data of size bytes from the load queue,
// kept or freed here). A block that is no model, or no image, is refused.
void ball_mesh_loaded(void* data, std::uint32_t size);
void ball_texture_loaded(void* data, std::uint32_t size);
ImageBuffer* ball_texture();
// Creates the ball model (draw list 1) and a new under-ball model (draw
// list 0) and links them to the ball; the existing ball model when there is
// one.
ModelInstance* create_ball_models();
void destroy_ball_models();
void free_ball_model_data();

/*
 * Loads the ball's mesh and texture through the load queue and builds the two drawn models from
 * them. load_ball_model queues both files, the completions check each block and either keep or
 * free it, and create_ball_models then attaches the mesh and links the models to their draw lists.
 * All of them share g_ball_models, which holds the pointers to the kept blocks, and the model
 * slots in g_ball are updated whenever models are created or destroyed. Teardown runs the other
 * way: models first, then their data.
 */
#include "match/core/ball_models.h"

#include <cstdio>

#include "graphics/characters/graphics_startup.h"
#include "graphics/characters/model_instance.h"
#include "graphics/data/image_buffer.h"
#include "graphics/data/mesh_math.h"
#include "graphics/renderer/model_data.h"
#include "graphics/renderer/texture_registry.h"
#include "match/core/ball.h"
#include "core/memory_area.h"

BallModels g_ball_models;

namespace {
constexpr int kBallDrawList = 1;
constexpr int kUnderBallDrawList = 0;

MeshData mesh_block() { return MeshData{g_ball_models.mesh, g_ball_models.mesh_size}; }

void on_mesh_loaded(LoadCompletionRecord* record) {
  ball_mesh_loaded(loaded_block(record), record->words[kCompletionSizeWord]);
}

void on_texture_loaded(LoadCompletionRecord* record) {
  ball_texture_loaded(loaded_block(record), record->words[kCompletionSizeWord]);
}

void destroy_model(ModelInstance*& m) {
  // The model leaves its draw list before it is destroyed, and the reference parameter clears the
  // caller's pointer.
  model_unlink_draw_list(m);
  model_destroy(m);
  m = nullptr;
}
}  // namespace

void* loaded_block(LoadCompletionRecord* record) {
  const ArenaAddr data = record->words[kCompletionDataWord];
  const std::uint32_t size = record->words[kCompletionSizeWord];
  return data && size ? arena_ptr(data, size) : nullptr;
}

void reset_ball_models() {
  // Must come first: the assignment below would drop the only pointers held here to the models and
  // data.
  destroy_ball_models();
  g_ball_models = BallModels{};
}

void set_ball_model_files(const BallModelFiles& files) { g_ball_models.files = files; }
void set_ball_kind(std::uint8_t kind) { g_ball_models.kind = kind; }

const std::uint8_t* load_ball_model() {
  BallModels& b = g_ball_models;
  // Repeated calls for the same kind queue nothing while the mesh is loaded or pending. After a
  // failed load both are unset, so the next call requests the files again.
  if (b.loaded_kind == b.kind && (b.mesh || b.mesh_pending)) return b.mesh;
  // Models still drawing the old mesh go with it.
  if (b.ball || b.under) destroy_ball_models();
  free_ball_model_data();
  b.loaded_kind = b.kind;
  b.mesh_pending = 1;
  request_file_load_simple(b.files.mesh, on_mesh_loaded, nullptr, 0);
  request_file_load_simple(b.files.texture, on_texture_loaded, nullptr, 0);
  return nullptr;
}

void ball_mesh_loaded(void* data, std::uint32_t size) {
  BallModels& b = g_ball_models;
  // Cleared before the checks so that a refused mesh does not leave the load marked as pending.
  b.mesh_pending = 0;
  std::string error;
  const MeshData block{static_cast<const std::uint8_t*>(data), size};
  if (!data || !mesh_data_check(block, &error)) {
    std::fprintf(stderr, "ball model: the mesh is refused (%s)\n", data ? error.c_str() : "not loaded");
    if (data) heap_free_if_managed(data);
    return;
  }
  // The old block is freed only once the new one has passed its check; a refused block leaves the
  // old mesh in place.
  if (b.mesh) heap_free_if_managed(b.mesh);
  b.mesh = static_cast<std::uint8_t*>(data);
  b.mesh_size = size;
}

void ball_texture_loaded(void* data, std::uint32_t size) {
  auto* image = static_cast<ImageBuffer*>(data);
  // The null and size tests come first, so image_check runs only on a block that can hold a
  // header.
  if (!image || size < kImageHeaderSize || !image_check(image, size)) {
    std::fprintf(stderr, "ball model: the texture is refused\n");
    if (data) heap_free_if_managed(data);
    return;
  }
  if (ImageBuffer* registered = TexGet(kBallTextureNumber)) {
    // An image is registered there already: it takes the new pixels when it
    // has room for them.
    if (image_format(registered) != image_format(image) || image_width(registered) != image_width(image) ||
        image_height(registered) != image_height(image)) {
      std::fprintf(stderr, "ball model: the texture does not fit the image registered as %u\n", kBallTextureNumber);
      heap_free_if_managed(data);
      return;
    }
    // Here the registered image stays and the loaded block is freed, so g_ball_models.texture is
    // not set and free_ball_model_data leaves that image alone.
    image_copy_pixels_palette(registered, image);
    TexDirtyPixels(kBallTextureNumber);
    heap_free_if_managed(data);
    return;
  }
  image_set_texture_number(image, kBallTextureNumber);
  TexAdd(image);
  // From here the loaded block itself is the registered image, and free_ball_model_data must
  // release it.
  g_ball_models.texture = image;
}

ImageBuffer* ball_texture() { return TexGet(kBallTextureNumber); }

ModelInstance* create_ball_models() {
  BallModels& b = g_ball_models;
  if (b.ball) return b.ball;
  b.ball = model_create(0, 0, 0, 1, 2);
  if (!b.ball) return nullptr;
  model_attach_mesh(b.ball, 0, mesh_block());
  model_attach_extra_mesh(b.ball, 0, mesh_block());
  model_attach_extra_mesh(b.ball, 1, startup_model(0));
  // Both extra slots follow the transform of mesh slot 0.
  for (InstanceExtra& e : b.ball->extras) e.source = b.ball->meshes[0].copy.get();
  model_link_draw_list(b.ball, kBallDrawList);
  // Ready: enabled with its mesh shown.
  b.ball->meshes[0].visible = 1;
  b.ball->enabled = 1;
  if (b.under) destroy_model(b.under);
  b.under = model_create(0, 0, 0, 1, 0);
  // A missing under-ball model is tolerated: the ball is still returned and the marker slot
  // becomes kNoModelSlot.
  if (b.under) {
    model_attach_mesh(b.under, 0, startup_model(1));
    model_link_draw_list(b.under, kUnderBallDrawList);
    b.under->meshes[0].visible = 1;
    b.under->enabled = 1;
  }
  g_ball.model_slot = 0;
  g_ball.marker_model_slot = b.under ? 1 : kNoModelSlot;
  return b.ball;
}

void destroy_ball_models() {
  BallModels& b = g_ball_models;
  if (b.ball) destroy_model(b.ball);
  if (b.under) destroy_model(b.under);
  g_ball.model_slot = kNoModelSlot;
  g_ball.marker_model_slot = kNoModelSlot;
  // The data goes last because the models were built on this mesh.
  free_ball_model_data();
}

void free_ball_model_data() {
  BallModels& b = g_ball_models;
  if (b.mesh) heap_free_if_managed(b.mesh);
  b.mesh = nullptr;
  b.mesh_size = 0;
  if (b.texture) {
    // The registry entry is released before the memory, so the registry is not left with a freed
    // image.
    TexRelease(b.texture);
    heap_free_if_managed(b.texture);
    b.texture = nullptr;
  }
}

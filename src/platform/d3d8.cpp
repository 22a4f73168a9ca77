// Direct3D 8 stand-in: objects, formats, adapter queries and device state.
// The drawing half (programs, state application, draw calls) is in
// d3d8_draw.cpp; both share DeviceImpl from d3d8_impl.h.
#include "platform/d3d8.h"

#include <SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/d3d8_impl.h"

namespace plat {

namespace {
// A ceiling in pixels for a single texture or surface, not a running total; 0 turns the check off.
std::uint64_t g_video_memory_limit = 0;
// Bytes held by the HostCopy objects now alive: allocate adds to it and release subtracts.
std::uint64_t g_texture_copy_bytes = 0;
// Copies from this size on get pages of their own.
constexpr std::size_t kMappedCopyBytes = 4096;

// The product is taken in 64 bits; 65536 x 65536 would wrap to 0 in 32 and pass.
bool over_memory_limit(std::uint32_t width, std::uint32_t height) {
  return g_video_memory_limit != 0 && static_cast<std::uint64_t>(width) * height > g_video_memory_limit;
}

bool is_colour_target_format(D3DFORMAT f) {
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5;
}

// The DXT formats depend on the driver's S3TC support, so the answer for them can differ between
// machines.
bool is_texture_format(D3DFORMAT f) {
  switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_L8:
    case D3DFMT_A8:
    case D3DFMT_A8L8:
      return true;
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return gl_has_s3tc();
    default:
      return false;
  }
}

// Wider than is_colour_target_format by the two 5-5-5 formats, which are accepted for a back
// buffer but not for a render target.
bool is_backbuffer_format(D3DFORMAT f) {
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5 ||
         f == D3DFMT_A1R5G5B5;
}
}  // namespace

void d3d8_set_video_memory_limit(std::uint64_t pixels) { g_video_memory_limit = pixels; }

std::uint64_t d3d8_texture_copy_bytes() { return g_texture_copy_bytes; }

// Frees its own block before taking the other's, and leaves the source empty so that a later
// release() on it does nothing. The self-check keeps `a = std::move(a)` from freeing the block it
// is about to keep.
HostCopy& HostCopy::operator=(HostCopy&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

// Drops the old contents first, so a failure leaves the copy empty. The new block is zero-filled
// on both paths. Size 0 succeeds and leaves no block, which callers see as an empty copy.
bool HostCopy::allocate(std::size_t size) {
  release();
  if (size == 0) return true;
  void* p = nullptr;
  if (size >= kMappedCopyBytes) {
    // A mapping goes back to the system as soon as it is unmapped, while freed heap memory may
    // stay with the process.
    p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    mapped_ = true;
  } else {
    p = std::calloc(size, 1);
    if (!p) return false;
  }
  data_ = static_cast<std::uint8_t*>(p);
  size_ = size;
  g_texture_copy_bytes += size;
  return true;
}

// Can be called repeatedly. `mapped_` must still say how the block was obtained, because munmap
// and free cannot stand in for each other.
void HostCopy::release() {
  if (!data_) return;
  if (mapped_)
    munmap(data_, size_);
  else
    std::free(data_);
  g_texture_copy_bytes -= size_;
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

// For compressed formats the pitch covers a row of 4x4 blocks, so the height is rounded up to
// blocks: 5 pixels take 2 rows, and a level 1 or 2 pixels high still takes one.
std::size_t level_bytes(const TextureLevel& l, D3DFORMAT format) {
  const std::uint32_t rows = format_is_compressed(format) ? (l.height + 3) / 4 : l.height;
  return static_cast<std::size_t>(l.pitch) * rows;
}

// The unsigned sizes are widened to 64 bits, so the signed edges compare correctly even for very
// large sizes. Empty and inverted rectangles are refused as well.
bool rect_within(const RECT& r, std::uint32_t width, std::uint32_t height) {
  return r.left >= 0 && r.top >= 0 && r.right <= static_cast<std::int64_t>(width) &&
         r.bottom <= static_cast<std::int64_t>(height) && r.left < r.right && r.top < r.bottom;
}

// Returns 0 for compressed and unknown formats. CreateImageSurface uses that 0 to refuse them, and
// code that divides by the result has to rule compressed formats out first.
std::uint32_t format_bytes_per_pixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_INDEX32:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8P8:
    case D3DFMT_A8L8:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_INDEX16:
      return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
      return 1;
    default:
      return 0;
  }
}

// Bytes in one 4x4 block, or 0 when the format is not compressed; format_is_compressed rests on
// that 0. A 64x64 DXT1 image is 16 x 16 blocks of 8 bytes, 2048 in all.
std::uint32_t format_block_bytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_DXT1:
      return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return 16;
    default:
      return 0;
  }
}

bool format_is_compressed(D3DFORMAT format) { return format_block_bytes(format) != 0; }

bool format_is_depth(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D16:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
      return true;
    default:
      return false;
  }
}

// Adds up the bytes of one vertex as the FVF code describes it. D3DFVF_XYZRHW with a diffuse
// colour and one two-float texture coordinate gives 16 + 4 + 8 = 28. An unknown position type adds
// nothing.
std::uint32_t fvf_stride(std::uint32_t fvf) {
  std::uint32_t size = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
      size = 12;
      break;
    case D3DFVF_XYZRHW:
      size = 16;
      break;
    case D3DFVF_XYZB1:
      size = 16;
      break;
    case D3DFVF_XYZB2:
      size = 20;
      break;
    case D3DFVF_XYZB3:
      size = 24;
      break;
    case D3DFVF_XYZB4:
      size = 28;
      break;
    case D3DFVF_XYZB5:
      size = 32;
      break;
    default:
      break;
  }
  if (fvf & D3DFVF_NORMAL) size += 12;
  if (fvf & D3DFVF_PSIZE) size += 4;
  if (fvf & D3DFVF_DIFFUSE) size += 4;
  if (fvf & D3DFVF_SPECULAR) size += 4;
  std::uint32_t count = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  for (std::uint32_t i = 0; i < count; ++i) size += fvf_texcoord_floats(fvf, i) * 4;
  return size;
}

// Each coordinate set has two bits, starting at bit 16. Zero bits mean two floats, which is why
// that case falls to the default. `index` must stay below 8, or the shift leaves the 32-bit value.
std::uint32_t fvf_texcoord_floats(std::uint32_t fvf, std::uint32_t index) {
  switch ((fvf >> (index * 2 + 16)) & 3) {
    case D3DFVF_TEXTUREFORMAT1:
      return 1;
    case D3DFVF_TEXTUREFORMAT3:
      return 3;
    case D3DFVF_TEXTUREFORMAT4:
      return 4;
    default:
      return 2;
  }
}

// ---------------------------------------------------------------------------
// Resources

Direct3DResource8::Direct3DResource8(Direct3DDevice8* device, D3DPOOL pool) : device_(device), pool_(pool) {
  // The resource keeps its device alive, since its destructor still needs the device's GL context
  // and its tables.
  device_->AddRef();
  // Reset refuses to run while application resources in this pool are alive, and this count is how
  // it knows.
  if (pool_ == D3DPOOL_DEFAULT) ++device_->impl_->default_pool_live;
}

Direct3DResource8::~Direct3DResource8() {
  // The count is lowered before the reference is dropped, because that Release may delete the
  // device and `impl_` with it.
  if (pool_ == D3DPOOL_DEFAULT) --device_->impl_->default_pool_live;
  if (owns_device_ref_) device_->Release();
}

// last_release may delete this object, so the count to return is held in a local and no member is
// touched afterwards.
std::uint32_t Direct3DResource8::Release() {
  std::uint32_t left = --refs_;
  if (left == 0) last_release();
  return left;
}

// A level surface is not deleted at zero: it stays cached in its texture and gives back the one
// texture reference that GetSurfaceLevel took for it. That may be the texture's last, in which
// case the texture's destructor deletes this surface.
void Direct3DSurface8::last_release() {
  if (parent_)
    parent_->Release();
  else
    delete this;
}

Direct3DSurface8::Direct3DSurface8(Direct3DDevice8* device, D3DPOOL pool)
    : Direct3DResource8(device, pool), local_(std::make_unique<SurfaceLocal>()) {}

// Runs before the base destructor gives up the device reference, so the device is still there to
// forget the surface. The context is made current because the GL names belong to it.
Direct3DSurface8::~Direct3DSurface8() {
  device_->impl_->forget_surface(this);
  gl_make_current(device_->impl_);
  if (local_->renderbuffer) glDeleteRenderbuffers(1, &local_->renderbuffer);
  if (local_->texture) glDeleteTextures(1, &local_->texture);
}

HRESULT Direct3DSurface8::GetDesc(D3DSURFACE_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

// Works just for level surfaces, as others have no parent. The caller gets a reference of its own
// to release.
HRESULT Direct3DSurface8::GetContainer(Direct3DTexture8** texture) {
  if (!texture || !parent_) return D3DERR_INVALIDCALL;
  parent_->AddRef();
  *texture = parent_;
  return D3D_OK;
}

// Level surfaces pass the lock to their texture, so both routes share one lock state. Other
// surfaces hand out a pointer into their memory, which for a render target is first filled from
// the GPU.
HRESULT Direct3DSurface8::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, std::uint32_t flags) {
  if (parent_) return parent_->LockRect(level_, locked, rect, flags);
  if (!locked || local_->locked || format_is_depth(desc_.Format)) return D3DERR_INVALIDCALL;
  RECT r{0, 0, static_cast<std::int32_t>(desc_.Width), static_cast<std::int32_t>(desc_.Height)};
  if (rect) {
    if (!rect_within(*rect, desc_.Width, desc_.Height)) return D3DERR_INVALIDCALL;
    r = *rect;
  }
  std::uint32_t bpp = format_bytes_per_pixel(desc_.Format);
  std::uint32_t pitch = desc_.Width * bpp;
  if (local_->texture) {
    // A render target: the contents live on the GPU; bring them back.
    if (desc_.Format != D3DFMT_A8R8G8B8 && desc_.Format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    // The whole surface is read even for a small rectangle, so the pointer arithmetic below is the
    // same for both kinds of surface.
    local_->memory.resize(static_cast<std::size_t>(pitch) * desc_.Height);
    device_->read_pixels(this, 0, 0, static_cast<int>(desc_.Width), static_cast<int>(desc_.Height),
                         reinterpret_cast<std::uint32_t*>(local_->memory.data()));
  }
  // No system memory and no GL texture to read back from: there is nothing to point the caller at.
  if (local_->memory.empty()) return D3DERR_INVALIDCALL;
  local_->locked = true;
  local_->lock_flags = flags;
  local_->lock_rect = r;
  locked->Pitch = static_cast<std::int32_t>(pitch);
  locked->pBits = local_->memory.data() + static_cast<std::size_t>(r.top) * pitch + static_cast<std::size_t>(r.left) * bpp;
  return D3D_OK;
}

HRESULT Direct3DSurface8::UnlockRect() {
  if (parent_) return parent_->UnlockRect(level_);
  if (!local_->locked) return D3DERR_INVALIDCALL;
  local_->locked = false;
  // Writes go back to GL just for the locked rectangle; a read-only lock skips the upload.
  if (local_->texture && !(local_->lock_flags & D3DLOCK_READONLY)) {
    gl_make_current(device_->impl_);
    glBindTexture(GL_TEXTURE_2D, local_->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The source rows are a full surface wide although the rectangle may be narrower, so GL is
    // told the row length in pixels and it is set back to 0 afterwards.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(desc_.Width));
    // Four bytes a pixel holds here because LockRect refuses render targets of other sizes. In a
    // 640-wide surface, top 2 and left 3 start at (2 * 640 + 3) * 4 = 5132.
    const std::uint8_t* src = local_->memory.data() + (static_cast<std::size_t>(local_->lock_rect.top) * desc_.Width +
                                                static_cast<std::size_t>(local_->lock_rect.left)) * 4;
    glTexSubImage2D(GL_TEXTURE_2D, 0, local_->lock_rect.left, local_->lock_rect.top, local_->lock_rect.right - local_->lock_rect.left,
                    local_->lock_rect.bottom - local_->lock_rect.top, GL_BGRA, GL_UNSIGNED_BYTE, src);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The bind above went straight to GL, so the device must not go on assuming its former texture
    // is bound.
    device_->impl_->invalidate_texture_binding();
  }
  // A render target's contents live in GL: the copy read for the lock goes.
  if (local_->texture) std::vector<std::uint8_t>().swap(local_->memory);
  return D3D_OK;
}

Direct3DTexture8::Direct3DTexture8(Direct3DDevice8* device, D3DPOOL pool)
    : Direct3DResource8(device, pool), local_(std::make_unique<TextureLocal>()) {}

std::uint32_t Direct3DTexture8::GetLevelCount() const { return static_cast<std::uint32_t>(local_->levels.size()); }

Direct3DTexture8::~Direct3DTexture8() {
  device_->impl_->forget_texture(this);
  for (TextureLevel& l : local_->levels)
    if (l.surface) {
      // The texture owns its cached surfaces and deletes them directly. Releasing them instead
      // would lead back through `parent_` to this texture, which is already being destroyed.
      l.surface->parent_ = nullptr;
      delete l.surface;
    }
  gl_make_current(device_->impl_);
  if (local_->texture) glDeleteTextures(1, &local_->texture);
}

// `Size` counts rows of blocks for compressed formats, in step with level_bytes.
HRESULT Direct3DTexture8::GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) const {
  if (!desc || level >= local_->levels.size()) return D3DERR_INVALIDCALL;
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Width = local_->levels[level].width;
  desc->Height = local_->levels[level].height;
  std::uint32_t rows = format_is_compressed(format_) ? (local_->levels[level].height + 3) / 4 : local_->levels[level].height;
  desc->Size = local_->levels[level].pitch * rows;
  return D3D_OK;
}

// Surfaces are made on first request and kept for reuse, so the same level gives the same pointer.
// The first holder adds a texture reference; further holders raise just the surface's own count.
HRESULT Direct3DTexture8::GetSurfaceLevel(std::uint32_t level, Direct3DSurface8** surface) {
  if (!surface || level >= local_->levels.size()) return D3DERR_INVALIDCALL;
  TextureLevel& l = local_->levels[level];
  if (!l.surface) {
    // The level surface shares the texture's life: it holds a reference to
    // the texture only while someone else holds the surface.
    l.surface = new Direct3DSurface8(device_, D3DPOOL_SYSTEMMEM);
    l.surface->owns_device_ref_ = false;
    // Takes back the reference the constructor added to the device. The texture already holds one,
    // and owns_device_ref_ keeps the destructor from releasing another. The count is lowered
    // directly, without going through Release.
    --device_->refs_;
    l.surface->parent_ = this;
    l.surface->level_ = level;
    GetLevelDesc(level, &l.surface->desc_);
    // Starts at zero so that the test below sees no holder and takes the texture reference.
    l.surface->refs_ = 0;
  }
  // The count can be 0 for a cached surface too, after its last holder released it, so the
  // reference is taken again here.
  if (l.surface->refs_ == 0) AddRef();
  ++l.surface->refs_;
  *surface = l.surface;
  return D3D_OK;
}

HRESULT Direct3DTexture8::LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                                   std::uint32_t flags) {
  if (!locked || level >= local_->levels.size()) return D3DERR_INVALIDCALL;
  TextureLevel& l = local_->levels[level];
  // Each level can be locked once at a time. Render targets are refused here, so their level
  // surfaces cannot be locked either.
  if (l.locked || (usage_ & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  RECT r{0, 0, static_cast<std::int32_t>(l.width), static_cast<std::int32_t>(l.height)};
  if (rect) {
    if (!rect_within(*rect, l.width, l.height)) return D3DERR_INVALIDCALL;
    r = *rect;
  }
  // Textures that live in GL have no system copy until one is needed. The device is asked for it
  // here, and its failure is reported as lack of memory.
  if (l.memory.empty() && !device_->impl_->copy_level_for_lock(this, level)) return D3DERR_OUTOFVIDEOMEMORY;
  std::size_t offset;
  if (format_is_compressed(format_)) {
    // Offsets go by whole blocks, rounding down to the one that holds the corner. In a 64-wide
    // DXT1 level the pitch is 128, so left 8 and top 4 give 1 * 128 + 2 * 8 = 144.
    offset = static_cast<std::size_t>(r.top / 4) * l.pitch + static_cast<std::size_t>(r.left / 4) * format_block_bytes(format_);
  } else {
    offset = static_cast<std::size_t>(r.top) * l.pitch + static_cast<std::size_t>(r.left) * format_bytes_per_pixel(format_);
  }
  l.locked = true;
  l.lock_flags = flags;
  // Kept for UnlockRect, which uploads this rectangle and is not given one itself.
  l.lock_rect = r;
  locked->Pitch = static_cast<std::int32_t>(l.pitch);
  locked->pBits = l.memory.data() + offset;
  return D3D_OK;
}

HRESULT Direct3DTexture8::UnlockRect(std::uint32_t level) {
  if (level >= local_->levels.size() || !local_->levels[level].locked) return D3DERR_INVALIDCALL;
  TextureLevel& l = local_->levels[level];
  l.locked = false;
  // A read-only lock changes nothing in GL, and a texture without a GL object has nowhere to
  // upload to.
  if (!(l.lock_flags & D3DLOCK_READONLY) && local_->texture) {
    upload(level, l.lock_rect);
    l.written = true;
  }
  return D3D_OK;
}

// Sends part of a level from system memory to GL. The level must have its system copy, as the
// source pointer is taken from it without a check.
void Direct3DTexture8::upload(std::uint32_t level, const RECT& rect) {
  gl_make_current(device_->impl_);
  const GlFormat& f = gl_format_of(format_);
  const TextureLevel& l = local_->levels[level];
  glBindTexture(GL_TEXTURE_2D, local_->texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Compressed levels are sent whole and `rect` is ignored, so a rectangle that does not fall on
  // block edges needs no special care.
  if (format_is_compressed(format_)) {
    std::uint32_t rows = (l.height + 3) / 4;
    glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(l.width),
                              static_cast<GLsizei>(l.height), f.internal,
                              static_cast<GLsizei>(l.pitch * rows), l.memory.data());
  } else {
    std::uint32_t bpp = format_bytes_per_pixel(format_);
    // The row length is in pixels, hence the division. It is reset after the upload, since it is
    // context state that would distort later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(l.pitch / bpp));
    const std::uint8_t* src =
        l.memory.data() + static_cast<std::size_t>(rect.top) * l.pitch + static_cast<std::size_t>(rect.left) * bpp;
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, f.format, f.type, src);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  device_->impl_->invalidate_texture_binding();
}

Direct3DVertexBuffer8::Direct3DVertexBuffer8(Direct3DDevice8* device, D3DPOOL pool)
    : Direct3DResource8(device, pool), local_(std::make_unique<BufferLocal>()) {}
Direct3DVertexBuffer8::~Direct3DVertexBuffer8() {
  device_->impl_->forget_vertex_buffer(this);
  gl_make_current(device_->impl_);
  if (local_->buffer) glDeleteBuffers(1, &local_->buffer);
}

namespace {
// Shared by vertex and index buffers. The caller writes into the system copy, and nothing reaches
// GL until unlock_buffer.
template <typename Buffer>
HRESULT lock_buffer(Buffer& b, std::uint32_t offset, std::uint32_t size, std::uint8_t** data, std::uint32_t flags) {
  if (!data || b.local_->locked) return D3DERR_INVALIDCALL;
  std::uint32_t total = static_cast<std::uint32_t>(b.local_->memory.size());
  // Offset 0 with size 0 means the whole buffer. Size 0 at another offset stays an empty range,
  // for which the unlock uploads nothing.
  if (size == 0 && offset == 0) size = total;
  // Subtracting avoids the overflow of offset + size. In a 100-byte buffer, offset 80 allows at
  // most 20 bytes.
  if (offset > total || size > total - offset) return D3DERR_INVALIDCALL;
  b.local_->locked = true;
  b.local_->lock_offset = offset;
  b.local_->lock_size = size;
  b.local_->lock_flags = flags;
  *data = b.local_->memory.data() + offset;
  return D3D_OK;
}

// Sends the locked range to GL in one of three ways, chosen by the flags given at lock time. The
// system copy stays complete, so the next lock needs no read from the GPU.
template <typename Buffer>
HRESULT unlock_buffer(Buffer& b, GLenum target, DeviceImpl* impl) {
  if (!b.local_->locked) return D3DERR_INVALIDCALL;
  b.local_->locked = false;
  if (b.local_->lock_flags & D3DLOCK_READONLY || b.local_->lock_size == 0) return D3D_OK;
  gl_make_current(impl);
  // The index buffer binding is part of the vertex array object, so the device's own must be bound
  // first; otherwise this would change whichever one happened to be bound.
  if (target == GL_ELEMENT_ARRAY_BUFFER) glBindVertexArray(impl->vao);
  glBindBuffer(target, b.local_->buffer);
  if (b.local_->lock_flags & D3DLOCK_DISCARD) {
    // A fresh store: the GPU may still read the old one.
    glBufferData(target, static_cast<GLsizeiptr>(b.local_->memory.size()), nullptr, GL_DYNAMIC_DRAW);
    // The new store has no contents, so the complete system copy goes up, not just the locked
    // range.
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(b.local_->memory.size()), b.local_->memory.data());
  } else if (b.local_->lock_flags & D3DLOCK_NOOVERWRITE) {
    // The caller promises not to touch ranges the GPU may still read.
    void* dst = glMapBufferRange(target, b.local_->lock_offset, b.local_->lock_size,
                                 GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    // Mapping can fail; the plain upload then gives the same contents, at the price of a possible
    // wait for the GPU.
    if (dst) {
      std::memcpy(dst, b.local_->memory.data() + b.local_->lock_offset, b.local_->lock_size);
      glUnmapBuffer(target);
    } else {
      glBufferSubData(target, b.local_->lock_offset, b.local_->lock_size, b.local_->memory.data() + b.local_->lock_offset);
    }
  } else {
    glBufferSubData(target, b.local_->lock_offset, b.local_->lock_size, b.local_->memory.data() + b.local_->lock_offset);
  }
  return D3D_OK;
}
}  // namespace

HRESULT Direct3DVertexBuffer8::Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data,
                                    std::uint32_t flags) {
  return lock_buffer(*this, offset, size, data, flags);
}
HRESULT Direct3DVertexBuffer8::Unlock() { return unlock_buffer(*this, GL_ARRAY_BUFFER, device_->impl_); }
HRESULT Direct3DVertexBuffer8::GetDesc(D3DVERTEXBUFFER_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

Direct3DIndexBuffer8::Direct3DIndexBuffer8(Direct3DDevice8* device, D3DPOOL pool)
    : Direct3DResource8(device, pool), local_(std::make_unique<BufferLocal>()) {}
Direct3DIndexBuffer8::~Direct3DIndexBuffer8() {
  device_->impl_->forget_index_buffer(this);
  gl_make_current(device_->impl_);
  if (local_->buffer) glDeleteBuffers(1, &local_->buffer);
}
HRESULT Direct3DIndexBuffer8::Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data,
                                   std::uint32_t flags) {
  return lock_buffer(*this, offset, size, data, flags);
}
HRESULT Direct3DIndexBuffer8::Unlock() { return unlock_buffer(*this, GL_ELEMENT_ARRAY_BUFFER, device_->impl_); }
HRESULT Direct3DIndexBuffer8::GetDesc(D3DINDEXBUFFER_DESC* desc) const {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// Direct3D object

Direct3D8* Direct3DCreate8(std::uint32_t sdk_version) {
  // A wrong SDK version or a failed video start gives null, not an error code.
  if (sdk_version != D3D_SDK_VERSION || !video_init()) return nullptr;
  auto* d3d = new Direct3D8();
  // SDL returns a negative count on error; the loop then does nothing and the fallback list below
  // is used.
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
    // Each display mode is listed twice, as 32-bit and as 16-bit, whatever its real pixel format
    // is.
    for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
      D3DDISPLAYMODE dm;
      dm.Width = static_cast<std::uint32_t>(m.w);
      dm.Height = static_cast<std::uint32_t>(m.h);
      dm.RefreshRate = static_cast<std::uint32_t>(m.refresh_rate);
      dm.Format = f;
      d3d->modes_.push_back(dm);
    }
  }
  if (d3d->modes_.empty()) {
    // A display without a mode list (headless): the usual modes.
    const std::uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1920, 1080}};
    for (const auto& s : sizes)
      for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) d3d->modes_.push_back(D3DDISPLAYMODE{s[0], s[1], 60, f});
  }
  return d3d;
}

std::uint32_t Direct3D8::Release() {
  std::uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

std::uint32_t Direct3D8::GetAdapterModeCount(std::uint32_t adapter) const {
  return adapter == 0 ? static_cast<std::uint32_t>(modes_.size()) : 0;
}

HRESULT Direct3D8::EnumAdapterModes(std::uint32_t adapter, std::uint32_t mode, D3DDISPLAYMODE* out) const {
  if (adapter != 0 || !out || mode >= modes_.size()) return D3DERR_INVALIDCALL;
  *out = modes_[mode];
  return D3D_OK;
}

// Reports the desktop mode as 32-bit, or 1920x1080 at 60 Hz when SDL cannot tell.
HRESULT Direct3D8::GetAdapterDisplayMode(std::uint32_t adapter, D3DDISPLAYMODE* mode) const {
  if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
  SDL_DisplayMode m;
  mode->Format = D3DFMT_X8R8G8B8;
  if (SDL_GetDesktopDisplayMode(0, &m) == 0 && m.w > 0) {
    mode->Width = static_cast<std::uint32_t>(m.w);
    mode->Height = static_cast<std::uint32_t>(m.h);
    mode->RefreshRate = static_cast<std::uint32_t>(m.refresh_rate);
  } else {
    mode->Width = 1920;
    mode->Height = 1080;
    mode->RefreshRate = 60;
  }
  return D3D_OK;
}

// An X8R8G8B8 display accepts an A8R8G8B8 back buffer, both being 4 bytes a pixel, but refuses
// R5G6B5. The windowed flag makes no difference.
HRESULT Direct3D8::CheckDeviceType(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT display_format,
                                   D3DFORMAT backbuffer_format, int /*windowed*/) const {
  if (adapter != 0 || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) return D3DERR_INVALIDCALL;
  if (display_format != D3DFMT_X8R8G8B8 && display_format != D3DFMT_R5G6B5) return D3DERR_NOTAVAILABLE;
  if (!is_backbuffer_format(backbuffer_format)) return D3DERR_NOTAVAILABLE;
  // The back buffer must have the display's colour depth.
  if (format_bytes_per_pixel(backbuffer_format) != format_bytes_per_pixel(display_format)) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

// Usage decides before the resource type, and depth before render target. Without either flag,
// textures and plain surfaces share one format list, and other resource types are refused.
HRESULT Direct3D8::CheckDeviceFormat(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT /*adapter_format*/,
                                     std::uint32_t usage, D3DRESOURCETYPE resource_type,
                                     D3DFORMAT check_format) const {
  if (adapter != 0 || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) return D3DERR_INVALIDCALL;
  if (usage & D3DUSAGE_DEPTHSTENCIL)
    return format_is_depth(check_format) && check_format != D3DFMT_D16_LOCKABLE ? D3D_OK : D3DERR_NOTAVAILABLE;
  if (usage & D3DUSAGE_RENDERTARGET) return is_colour_target_format(check_format) ? D3D_OK : D3DERR_NOTAVAILABLE;
  if (resource_type == D3DRTYPE_TEXTURE || resource_type == D3DRTYPE_SURFACE)
    return is_texture_format(check_format) ? D3D_OK : D3DERR_NOTAVAILABLE;
  return D3DERR_NOTAVAILABLE;
}

// Any known depth format goes with any back buffer format here; their bit depths are not compared.
HRESULT Direct3D8::CheckDepthStencilMatch(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT /*adapter_format*/,
                                          D3DFORMAT render_target_format, D3DFORMAT depth_format) const {
  if (adapter != 0 || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) return D3DERR_INVALIDCALL;
  if (!format_is_depth(depth_format) || !is_backbuffer_format(render_target_format)) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

// Everything is cleared first, so a capability not named below reads as absent. CreateDevice keeps
// the result in the device, and CreateTexture enforces the size limits from it.
HRESULT Direct3D8::GetDeviceCaps(std::uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps) const {
  if (adapter != 0 || !caps || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) return D3DERR_INVALIDCALL;
  *caps = D3DCAPS8{};
  caps->DeviceType = type;
  caps->Caps2 = D3DCAPS2_CANRENDERWINDOWED;
  caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  caps->TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
  caps->MaxTextureWidth = 4096;
  caps->MaxTextureHeight = 4096;
  caps->MaxAnisotropy = 1;
  caps->TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                        D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
                        D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT |
                        D3DTEXOPCAPS_ADDSMOOTH | D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
                        D3DTEXOPCAPS_BLENDFACTORALPHA | D3DTEXOPCAPS_BLENDCURRENTALPHA | D3DTEXOPCAPS_MULTIPLYADD |
                        D3DTEXOPCAPS_LERP;
  caps->MaxTextureBlendStages = kMaxTextureStages;
  caps->MaxSimultaneousTextures = kMaxTextureStages;
  caps->MaxActiveLights = 8;
  caps->MaxPointSize = 64.0f;
  caps->MaxPrimitiveCount = 0xfffff;
  caps->MaxVertexIndex = 0xffffff;
  caps->MaxStreams = 1;
  caps->MaxStreamStride = 256;
  caps->VertexShaderVersion = d3d_vs_version(1, 1);
  caps->MaxVertexShaderConst = 96;
  caps->PixelShaderVersion = 0;
  return D3D_OK;
}

// The caller's pointer is cleared before anything can fail and is set only when the device is
// complete. The window in the parameters is preferred to the focus window.
HRESULT Direct3D8::CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, WindowHandle focus_window,
                                std::uint32_t /*behavior_flags*/, D3DPRESENT_PARAMETERS* params,
                                Direct3DDevice8** device) {
  if (adapter != 0 || !params || !device || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF))
    return D3DERR_INVALIDCALL;
  *device = nullptr;
  WindowHandle window = params->hDeviceWindow ? params->hDeviceWindow : focus_window;
  if (!is_window(window)) return D3DERR_INVALIDCALL;
  auto* dev = new Direct3DDevice8();
  dev->impl_ = new DeviceImpl();
  dev->impl_->self = dev;
  dev->impl_->window = window;
  GetDeviceCaps(0, type, &dev->impl_->caps);
  if (!dev->impl_->create_context()) {
    delete dev->impl_;
    // With `impl_` null the device destructor skips destroy(), which would otherwise run without a
    // context.
    dev->impl_ = nullptr;
    delete dev;
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT hr = dev->impl_->apply_present_params(*params);
  if (FAILED(hr)) {
    // From here on there is a context to take down, so the device goes through Release and its
    // destructor.
    dev->Release();
    return hr;
  }
  *device = dev;
  return D3D_OK;
}

// ---------------------------------------------------------------------------
// Device: objects and surfaces

Direct3DDevice8::~Direct3DDevice8() {
  if (impl_) {
    // destroy() runs while `impl_` is still set, because resources released during it reach their
    // tables and context through the device.
    impl_->destroy();
    delete impl_;
  }
}

std::uint32_t Direct3DDevice8::Release() {
  std::uint32_t left = --refs_;
  // Resources freed during destroy() release the device again and may bring the count to zero once
  // more; the flag prevents a second delete.
  if (left == 0 && !(impl_ && impl_->destroying)) delete this;
  return left;
}

// A lost device is reported as ready for Reset straight away, while Present reports it as lost.
// The application is expected to call Reset next.
HRESULT Direct3DDevice8::TestCooperativeLevel() { return impl_->lost ? D3DERR_DEVICENOTRESET : D3D_OK; }

HRESULT Direct3DDevice8::GetDeviceCaps(D3DCAPS8* caps) const {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = impl_->caps;
  return D3D_OK;
}

HRESULT Direct3DDevice8::GetDisplayMode(D3DDISPLAYMODE* mode) const {
  if (!mode) return D3DERR_INVALIDCALL;
  mode->Width = impl_->params.BackBufferWidth;
  mode->Height = impl_->params.BackBufferHeight;
  mode->RefreshRate = 60;
  mode->Format = D3DFMT_X8R8G8B8;
  return D3D_OK;
}

// Makes Present fail until a Reset succeeds, so the recovery path can be exercised on demand.
void Direct3DDevice8::force_device_lost() { impl_->lost = true; }

// The lost flag is cleared only after the new parameters have been applied, so after a failure the
// caller can try again.
HRESULT Direct3DDevice8::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  // As in Direct3D: every default-pool resource must be gone first (the
  // implicit back buffer and depth surface are the device's own).
  if (impl_->default_pool_live > impl_->implicit_default_pool()) return D3DERR_INVALIDCALL;
  HRESULT hr = impl_->apply_present_params(*params);
  if (FAILED(hr)) return hr;
  impl_->lost = false;
  return D3D_OK;
}

// Refused between BeginScene and EndScene. The rectangles and the window override are ignored: the
// whole back buffer goes to the device's window.
HRESULT Direct3DDevice8::Present(const RECT*, const RECT*, WindowHandle, const void*) {
  if (impl_->lost) return D3DERR_DEVICELOST;
  if (impl_->scene_open) return D3DERR_INVALIDCALL;
  if (FrameCapture* c = impl_->capture) {
    // One request serves one frame, so it is cleared before it is filled.
    impl_->capture = nullptr;
    c->width = static_cast<int>(impl_->params.BackBufferWidth);
    c->height = static_cast<int>(impl_->params.BackBufferHeight);
    c->pixels.assign(static_cast<std::size_t>(c->width) * static_cast<std::size_t>(c->height), 0);
    // Read before present(), as the back buffer's contents cannot be relied on after a swap.
    c->done = read_pixels(impl_->backbuffer, 0, 0, c->width, c->height, c->pixels.data());
  }
  impl_->present();
  impl_->drop_texture_copies();
  return D3D_OK;
}

// Stores the pointer, not a copy, so `out` must live until the next successful Present fills it. A
// second call before that replaces the first, and null cancels it.
void Direct3DDevice8::capture_next_present(FrameCapture* out) { impl_->capture = out; }

HRESULT Direct3DDevice8::GetBackBuffer(std::uint32_t index, std::uint32_t /*type*/, Direct3DSurface8** surface) {
  if (!surface || index != 0 || !impl_->backbuffer) return D3DERR_INVALIDCALL;
  impl_->backbuffer->AddRef();
  *surface = impl_->backbuffer;
  return D3D_OK;
}

// Leaves out the device's own back buffer and depth surface, so 0 means Reset will not be refused
// over live resources.
std::uint32_t Direct3DDevice8::default_pool_count() const {
  return impl_->default_pool_live - impl_->implicit_default_pool();
}

// Checks the request, works out the mip chain, then gives the texture either system memory or a GL
// texture.
HRESULT Direct3DDevice8::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                       std::uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                       Direct3DTexture8** texture) {
  if (!texture || width == 0 || height == 0 || width > impl_->caps.MaxTextureWidth ||
      height > impl_->caps.MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  *texture = nullptr;
  bool render_target = (usage & D3DUSAGE_RENDERTARGET) != 0;
  if (render_target && (pool != D3DPOOL_DEFAULT || !is_colour_target_format(format))) return D3DERR_INVALIDCALL;
  if (!render_target && !is_texture_format(format)) return D3DERR_INVALIDCALL;
  // The limit is compared with the top level alone; the smaller levels are not counted.
  if (pool == D3DPOOL_DEFAULT && over_memory_limit(width, height)) return D3DERR_OUTOFVIDEOMEMORY;
  std::uint32_t full = 1;
  // Counts the halvings down to 1x1, each side stopping at 1: 256x64 gives 9 levels. Zero or too
  // many levels asked for means the full chain.
  for (std::uint32_t w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++full;
  if (levels == 0 || levels > full) levels = full;
  if (render_target) levels = 1;
  auto* t = new Direct3DTexture8(this, pool);
  t->format_ = format;
  t->usage_ = usage;
  t->local_->levels.resize(levels);
  // Only a texture without a GL texture keeps its contents in system memory
  // from the start.
  const bool in_gl = pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH;
  std::uint32_t w = width, h = height;
  for (std::uint32_t i = 0; i < levels; ++i) {
    TextureLevel& l = t->local_->levels[i];
    l.width = w;
    l.height = h;
    // Compressed widths round up to whole blocks: a DXT1 level 10 pixels wide has 3 blocks of 8
    // bytes, a pitch of 24.
    l.pitch = format_is_compressed(format) ? ((w + 3) / 4) * format_block_bytes(format) : w * format_bytes_per_pixel(format);
    if (!in_gl && !l.memory.allocate(level_bytes(l, format))) {
      // Releasing the texture also frees the levels allocated before the one that failed.
      t->Release();
      return D3DERR_OUTOFVIDEOMEMORY;
    }
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  // Comes after the loop, since the level sizes have to be filled in first.
  if (in_gl) impl_->create_gl_texture(t);
  *texture = t;
  return D3D_OK;
}

// Besides the GL buffer there is a system copy of the full length, which Lock hands out. The usage
// flag is just a hint to GL about how often the contents change.
HRESULT Direct3DDevice8::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                                            D3DPOOL pool, Direct3DVertexBuffer8** buffer) {
  if (!buffer || length == 0) return D3DERR_INVALIDCALL;
  auto* b = new Direct3DVertexBuffer8(this, pool);
  b->desc_.Usage = usage;
  b->desc_.Pool = pool;
  b->desc_.Size = length;
  b->desc_.FVF = fvf;
  b->local_->memory.assign(length, 0);
  gl_make_current(impl_);
  glGenBuffers(1, &b->local_->buffer);
  glBindBuffer(GL_ARRAY_BUFFER, b->local_->buffer);
  glBufferData(GL_ARRAY_BUFFER, length, nullptr, (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  *buffer = b;
  return D3D_OK;
}

HRESULT Direct3DDevice8::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, D3DFORMAT format,
                                           D3DPOOL pool, Direct3DIndexBuffer8** buffer) {
  if (!buffer || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return D3DERR_INVALIDCALL;
  auto* b = new Direct3DIndexBuffer8(this, pool);
  b->desc_.Format = format;
  b->desc_.Usage = usage;
  b->desc_.Pool = pool;
  b->desc_.Size = length;
  b->local_->memory.assign(length, 0);
  gl_make_current(impl_);
  // Bound before the index buffer, whose binding would otherwise be recorded in another vertex
  // array object.
  glBindVertexArray(impl_->vao);
  glGenBuffers(1, &b->local_->buffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b->local_->buffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, length, nullptr,
               (usage & D3DUSAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
  *buffer = b;
  return D3D_OK;
}

// The multisample type is ignored, and the size limit applies as it does for default-pool
// textures.
HRESULT Direct3DDevice8::CreateRenderTarget(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE, std::uint32_t lockable,
                                            Direct3DSurface8** surface) {
  if (!surface || width == 0 || height == 0 || !is_colour_target_format(format)) return D3DERR_INVALIDCALL;
  if (over_memory_limit(width, height)) return D3DERR_OUTOFVIDEOMEMORY;
  *surface = impl_->create_colour_surface(width, height, format, lockable != 0, false);
  return D3D_OK;
}

HRESULT Direct3DDevice8::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                                   D3DMULTISAMPLE_TYPE, Direct3DSurface8** surface) {
  if (!surface || width == 0 || height == 0 || !format_is_depth(format)) return D3DERR_INVALIDCALL;
  if (over_memory_limit(width, height)) return D3DERR_OUTOFVIDEOMEMORY;
  *surface = impl_->create_depth_surface(width, height, format, false);
  return D3D_OK;
}

// A surface in system memory with no GL object, so locking it costs no transfer. Compressed
// formats have 0 bytes per pixel and are refused along with depth formats.
HRESULT Direct3DDevice8::CreateImageSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                            Direct3DSurface8** surface) {
  std::uint32_t bpp = format_bytes_per_pixel(format);
  if (!surface || width == 0 || height == 0 || bpp == 0 || format_is_depth(format)) return D3DERR_INVALIDCALL;
  auto* s = new Direct3DSurface8(this, D3DPOOL_SYSTEMMEM);
  s->desc_.Format = format;
  s->desc_.Pool = D3DPOOL_SYSTEMMEM;
  s->desc_.Width = width;
  s->desc_.Height = height;
  s->desc_.Size = width * height * bpp;
  s->local_->memory.assign(s->desc_.Size, 0);
  *surface = s;
  return D3D_OK;
}

HRESULT Direct3DDevice8::SetRenderTarget(Direct3DSurface8* render_target, Direct3DSurface8* depth) {
  return impl_->set_render_target(render_target, depth);
}

// The caller receives a reference of its own and must release it.
HRESULT Direct3DDevice8::GetRenderTarget(Direct3DSurface8** surface) {
  if (!surface || !impl_->render_target) return D3DERR_INVALIDCALL;
  impl_->render_target->AddRef();
  *surface = impl_->render_target;
  return D3D_OK;
}

// With no depth surface bound the result is null together with D3DERR_NOTFOUND, so the caller's
// pointer is not left stale.
HRESULT Direct3DDevice8::GetDepthStencilSurface(Direct3DSurface8** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = impl_->depth_surface;
  if (!*surface) return D3DERR_NOTFOUND;
  (*surface)->AddRef();
  return D3D_OK;
}

// No format conversion is done, so both formats must match. Without rectangles the whole source is
// copied once, whatever `count` says; without points each rectangle keeps its position. If one
// copy fails, those before it remain done.
HRESULT Direct3DDevice8::CopyRects(Direct3DSurface8* source, const RECT* source_rects, std::uint32_t count,
                                   Direct3DSurface8* dest, const POINT* dest_points) {
  if (!source || !dest || source->desc_.Format != dest->desc_.Format) return D3DERR_INVALIDCALL;
  RECT whole{0, 0, static_cast<std::int32_t>(source->desc_.Width), static_cast<std::int32_t>(source->desc_.Height)};
  if (!source_rects) count = 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    RECT r = source_rects ? source_rects[i] : whole;
    POINT p = dest_points ? dest_points[i] : POINT{r.left, r.top};
    HRESULT hr = impl_->copy_rect(source, r, dest, p);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

// Copies a system-memory texture into a default-pool one of the same format and top size. Equal
// top sizes make the lower levels match too, so whole levels can be copied.
HRESULT Direct3DDevice8::UpdateTexture(Direct3DTexture8* source, Direct3DTexture8* dest) {
  if (!source || !dest || source->pool_ != D3DPOOL_SYSTEMMEM || dest->pool_ != D3DPOOL_DEFAULT ||
      source->format_ != dest->format_ || source->local_->levels.empty() || dest->local_->levels.empty())
    return D3DERR_INVALIDCALL;
  if (source->local_->levels[0].width != dest->local_->levels[0].width || source->local_->levels[0].height != dest->local_->levels[0].height)
    return D3DERR_INVALIDCALL;
  // The chains may differ in length; just the levels both have are copied.
  std::size_t n = std::min(source->local_->levels.size(), dest->local_->levels.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto& s = source->local_->levels[i];
    auto& d = dest->local_->levels[i];
    RECT r{0, 0, static_cast<std::int32_t>(d.width), static_cast<std::int32_t>(d.height)};
    // A destination level that has a system copy must be updated there as well, or a later lock
    // would show old contents. Without one, the source memory goes straight to GL.
    if (!d.memory.empty()) {
      std::memcpy(d.memory.data(), s.memory.data(), d.memory.size());
      dest->upload(static_cast<std::uint32_t>(i), r);
    } else if (dest->local_->texture) {
      impl_->upload_raw(dest, static_cast<std::uint32_t>(i), s.memory.data(), s.pitch);
    }
    d.written = true;
  }
  return D3D_OK;
}

}  // namespace plat

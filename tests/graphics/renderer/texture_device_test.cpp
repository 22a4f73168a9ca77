// Device textures made from images, on the Direct3D stand-in (headless).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/data/image_buffer.h"
#include "graphics/device/graphics_device.h"
#include "graphics/renderer/device_textures.h"
#include "graphics/renderer/texture_registry.h"
#include "platform/d3dx8_texture.h"
#include "platform/win.h"
#include "core/memory_area.h"
#include "writers/image_writer.h"

namespace {

using namespace plat;

// ---------------------------------------------------------------------------
// Texel rules and layouts (no device)

TEST(TextureTexels, ConsoleToDeviceRules) {
  // The input bytes are red, green, blue and alpha, followed by the expected texel in each of the
  // three device formats.
  struct Case32 {
    std::uint8_t c[4];
    std::uint32_t argb;
    std::uint16_t a1, a4;
  };
  // Console alpha 128 means opaque, so alpha is doubled and clamped: 64 gives 0x80, 63 gives 0x7E
  // and 200 gives 0xFF. The one-bit format sets its bit from 64 upwards. The narrower formats drop
  // low bits: 10, 20, 30 become 1, 2, 3 with five bits and 0, 1, 1 with four.
  const Case32 cases[] = {
      {{10, 20, 30, 128}, 0xFF0A141E, 0x8000 | (1 << 10) | (2 << 5) | 3, 0xF000 | 0x0011},
      {{10, 20, 30, 64}, 0x800A141E, 0x8000 | (1 << 10) | (2 << 5) | 3, 0x8000 | 0x0011},
      {{255, 0, 128, 63}, 0x7EFF0080, (31 << 10) | 16, 0x7F08},
      {{0, 0, 0, 0}, 0x00000000, 0, 0},
      {{1, 2, 3, 200}, 0xFF010203, 0x8000, 0xF000},
  };
  for (const Case32& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << int(c.c[3]));
    EXPECT_EQ(console32_to_a8r8g8b8(c.c), c.argb);
    EXPECT_EQ(console32_to_a1r5g5b5(c.c), c.a1);
    EXPECT_EQ(console32_to_a4r4g4b4(c.c), c.a4);
  }
  struct Case16 {
    std::uint16_t p;
    std::uint32_t argb;
    std::uint16_t a1;
  };
  // The console word keeps red in the lowest five bits and blue above green, so red and blue
  // change places while green stays. A full channel must reach 0xFF and not stop at 0xF8, while 1
  // becomes 0x08. A clear top bit gives alpha 0 but keeps the colour.
  const Case16 cases16[] = {
      {0x801F, 0xFFFF0000, 0xFC00},
      {0x7C00, 0x000000FF, 0x001F},
      {0x03E0, 0x0000FF00, 0x03E0},
      {0x0421, 0x00080808, 0x0421},
  };
  for (const Case16& c : cases16) {
    EXPECT_EQ(console16_to_a8r8g8b8(c.p), c.argb);
    EXPECT_EQ(console16_to_a1r5g5b5(c.p), c.a1);
  }
}

TEST(TextureLayouts, EightBitPagePositionsFollowTheStripRule) {
  const int w = 64;
  // Here i picks a block of 16 rows, j a column of 16 pixels, k a strip of 4 rows and s one of the
  // strip's 64 bytes. Together that is 2 * 4 * 4 * 64 = 2048 checks, as many as a 64 x 32 image
  // has pixels.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k)
        for (int s = 0; s < 64; ++s) {
          // q is the four-byte word within the strip, 0 to 15, and r is the byte within that word.
          const int q = s >> 2, r = s & 3;
          // The byte number r spreads one word over different rows and columns. For s = 5 in the
          // first strip, q = 1 and r = 1, so R = 2 and C = 1 ^ 4 = 5: source byte 5 belongs to
          // pixel (5, 2).
          const int R = (q >> 3) + 2 * (r & 1);
          const int C = ((q & 7) ^ (4 * ((r + k) & 1))) + 8 * (r >> 1);
          // Source rows are 2 * w bytes long and each strip takes two of them, with s >> 5
          // choosing between the two. The last strip, i = 1 and k = 3, therefore ends in source
          // row 15.
          const std::size_t source = static_cast<std::size_t>(i * 8 + k * 2 + (s >> 5)) * 2 * w + 32 * j + (s & 31);
          ASSERT_EQ(page8_source_byte(16 * j + C, 16 * i + 4 * k + R, w), source) << "s " << s << " k " << k;
        }
}

// A fixed seed gives the same bytes on every run, so a failing round trip can be repeated.
std::vector<std::uint8_t> random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(gen());
  return v;
}

TEST(TextureLayouts, UnswizzleRestoresRows) {
  struct Case {
    const char* what;
    int w, h;
  };
  // Each size goes through the writer's swizzle and back. The short case has only 8 rows, fewer
  // than one 16-row block, and the page case is the largest.
  for (const Case& c : {Case{"square", 32, 32}, Case{"wide", 128, 32}, Case{"short", 32, 8}, Case{"page", 128, 128}}) {
    SCOPED_TRACE(c.what);
    const std::size_t n = static_cast<std::size_t>(c.w) * c.h;
    auto rows = random_bytes(n, 1);
    auto swz = writers::swizzle_8bit_pages(rows, c.w, c.h);
    // Without this check a pair of functions that both copy their input unchanged would pass the
    // round trip.
    EXPECT_NE(swz, rows);
    std::vector<std::uint8_t> back(n);
    unswizzle_8bit_pages(swz.data(), back.data(), c.w, c.h);
    EXPECT_EQ(back, rows);

    // Two 4-bit pixels share a byte, so these buffers hold half as many bytes as there are pixels.
    auto rows4 = random_bytes(n / 2, 2);
    std::vector<std::uint8_t> back4(n / 2);
    auto swz32 = writers::swizzle_4bit_pages32(rows4, c.w, c.h);
    EXPECT_NE(swz32, rows4);
    unswizzle_4bit_pages32(swz32.data(), back4.data(), c.w, c.h);
    EXPECT_EQ(back4, rows4);
    auto swz16 = writers::swizzle_4bit_pages16(rows4, c.w, c.h);
    EXPECT_NE(swz16, rows4);
    unswizzle_4bit_pages16(swz16.data(), back4.data(), c.w, c.h);
    EXPECT_EQ(back4, rows4);

    // The Morton layout is tested with texels of 1, 2 and 4 bytes, and the buffers grow to match.
    for (int texel : {1, 2, 4}) {
      auto rowsm = random_bytes(n * texel, 3);
      auto swzm = writers::swizzle_morton(rowsm, c.w, c.h, texel);
      std::vector<std::uint8_t> backm(n * texel);
      unswizzle_morton(swzm.data(), backm.data(), c.w, c.h, texel);
      EXPECT_EQ(backm, rowsm);
    }
  }
  // Morton order: x takes the lowest bit.
  EXPECT_EQ(morton_source_index(1, 0, 4, 4), 1u);
  EXPECT_EQ(morton_source_index(0, 1, 4, 4), 2u);
  EXPECT_EQ(morton_source_index(3, 3, 4, 4), 15u);
  // At 8 x 2, y has a single bit, so the index bits from the lowest up are x0, y0, x1, x2. For x =
  // 4 only x2 is set, which is index bit 3 and gives 8.
  EXPECT_EQ(morton_source_index(0, 1, 8, 2), 2u);
  EXPECT_EQ(morton_source_index(4, 0, 8, 2), 8u);  // y's bits run out first
}

// ---------------------------------------------------------------------------
// With a device

LResult test_proc(WindowHandle window, std::uint32_t message, WParam wparam, LParam lparam) {
  return def_window_proc(window, message, wparam, lparam);
}

// The back buffer is a square of this size. The sample points 16 and 48 in draw_quadrants() are
// its quadrant centres, so they have to change along with it.
constexpr int kScreen = 64;

// One window and one device serve the whole suite, while the texture system is started and ended
// around each test. Textures, entries and cached pairs therefore do not carry over from one test
// to the next.
class TextureDeviceTest : public ::testing::Test {
 protected:
  // A failed assertion leaves this function early with device_ still null, which SetUp() checks.
  static void SetUpTestSuite() {
    ASSERT_TRUE(video_init());
    register_window_class("KvTextureTest", test_proc);
    window_ = create_window("KvTextureTest", "textures", 0, 0, kScreen, kScreen);
    ASSERT_NE(window_, nullptr);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = kScreen;
    params.BackBufferHeight = kScreen;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window_;
    params.Windowed = 1;
    ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device_),
              D3D_OK);
  }
  static void TearDownTestSuite() {
    // Release runs in the reverse order of creation, with the window last because the device
    // presents into it. Each pointer is tested since the setup may have stopped halfway.
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    if (window_) destroy_window(window_);
    device_ = nullptr;
    d3d_ = nullptr;
    window_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(device_, nullptr);
    // The device and its size are in place before TexInit(), and TearDown() clears the device only
    // after TexTerm(), so the texture system has it for its whole life.
    g_graphics.device = device_;
    g_graphics.render_width = kScreen;
    g_graphics.render_height = kScreen;
    init_memory_areas();
    TexInit();
  }
  void TearDown() override {
    TexTerm();
    g_graphics.device = nullptr;
    // A test may leave DXT1 disabled, even by a failed assertion, so it is enabled again here.
    // Tests that disable other formats restore them themselves.
    d3dx_set_format_disabled(D3DFMT_DXT1, false);
  }

  // Texel (x, y) of a texture level, as stored (A8R8G8B8 word or 16 bits).
  static std::uint32_t texel(Direct3DTexture8* t, int x, int y, int level = 0) {
    D3DSURFACE_DESC desc;
    t->GetLevelDesc(static_cast<std::uint32_t>(level), &desc);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(t->LockRect(static_cast<std::uint32_t>(level), &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch;
    // Starting at zero matters for 16-bit formats: only two bytes are copied in, and the upper
    // half must compare as 0.
    std::uint32_t v = 0;
    const std::uint32_t bytes = format_bytes_per_pixel(desc.Format);
    std::memcpy(&v, row + static_cast<std::size_t>(x) * bytes, bytes);
    t->UnlockRect(static_cast<std::uint32_t>(level));
    return v;
  }
  static D3DSURFACE_DESC desc_of(Direct3DTexture8* t, int level = 0) {
    D3DSURFACE_DESC d;
    t->GetLevelDesc(static_cast<std::uint32_t>(level), &d);
    return d;
  }
  static std::uint8_t needs_blending(std::uint32_t number) {
    // The entry is acquired only for this read. The flag is copied out before the release, so the
    // entry is not touched afterwards.
    TextureEntry* e = texture_entry_acquire(number);
    const std::uint8_t v = e->needs_blending;
    texture_entry_release(e);
    return v;
  }
  // A plain-order palette of 256 entries; entry n = (n, 255 - n, 7, 128).
  static std::vector<std::uint8_t> ramp_palette(int entries) {
    std::vector<std::uint8_t> p(4 * entries);
    for (int n = 0; n < entries; ++n) {
      p[4 * n] = static_cast<std::uint8_t>(n);
      p[4 * n + 1] = static_cast<std::uint8_t>(255 - n);
      p[4 * n + 2] = 7;
      // On the console scale 128 is opaque, which is why ramp_argb() expects alpha 0xFF.
      p[4 * n + 3] = 128;
    }
    return p;
  }
  // The device colour expected for entry n of ramp_palette(). Entry 5 gives 0xFF05FA07: red is 5
  // and green is 250. Red differs for each index, so a misplaced pixel shows up.
  static std::uint32_t ramp_argb(int n) { return 0xFF000000u | (n << 16) | ((255 - n) << 8) | 7; }

  // Draws texture number over the whole back buffer with point sampling and
  // reads the centres of its four quadrants.
  static void draw_quadrants(std::uint32_t number, std::uint32_t px[4]) {
    struct Vertex {
      float x, y, z, rhw, u, v;
    };
    // The quad runs from -0.5 to 63.5, which puts its edges half a pixel outside the pixel
    // centres, so the texture covers the target exactly.
    const float e = kScreen - 0.5f;
    const Vertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0}, {e, -0.5f, 0, 1, 1, 0}, {-0.5f, e, 0, 1, 0, 1}, {e, e, 0, 1, 1, 1}};
    // The tests expect no colour like this dark grey, so a draw that does nothing is noticed.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff202020u, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    bind_texture(number, number);
    device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    device_->EndScene();
    // The order is top left, top right, bottom left, bottom right, which is also the order of px.
    // The null surface stands for the back buffer.
    const int at[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(device_->read_pixels(nullptr, at[i][0], at[i][1], 1, 1, &px[i]));
    // Direct3D holds a reference to a bound texture, so the stage is emptied before the texture is
    // released.
    device_->SetTexture(0, nullptr);
  }

  // Images written by the image writer live in these buffers.
  ImageBuffer* keep(std::vector<std::uint8_t> bytes) {
    // When blocks_ grows, the inner vectors are moved and keep their heap storage, so pointers
    // returned earlier stay valid. The member outlives TearDown(), so the bytes still exist when
    // TexTerm() runs.
    blocks_.push_back(std::move(bytes));
    return reinterpret_cast<ImageBuffer*>(blocks_.back().data());
  }
  std::vector<std::vector<std::uint8_t>> blocks_;

  static WindowHandle window_;
  static Direct3D8* d3d_;
  static Direct3DDevice8* device_;
};

WindowHandle TextureDeviceTest::window_ = nullptr;
Direct3D8* TextureDeviceTest::d3d_ = nullptr;
Direct3DDevice8* TextureDeviceTest::device_ = nullptr;

// Makes a 32-bit image of one colour. Alpha is on the console scale, where 128 is opaque, and the
// pixels are packed without gaps between rows.
ImageBuffer* solid32(std::uint32_t number, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                     std::uint8_t a) {
  ImageBuffer* image = image_create(nullptr, number, kImageType32Bit, w, h);
  std::uint8_t* p = image_pixels(image);
  for (int i = 0; i < w * h; ++i) {
    p[4 * i] = r;
    p[4 * i + 1] = g;
    p[4 * i + 2] = b;
    p[4 * i + 3] = a;
  }
  return image;
}

TEST_F(TextureDeviceTest, NonPowerOfTwoImagesArePaddedIntoTheCorner) {
  // Both sides round up to the next power of two, 100 to 128 and 60 to 64, and the image keeps its
  // size in the top left corner.
  ASSERT_EQ(TexAdd(solid32(10, 100, 60, 10, 20, 30, 128)), 0);
  Direct3DTexture8* t = TexGetTexture(10);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(desc_of(t).Width, 128u);
  EXPECT_EQ(desc_of(t).Height, 64u);
  EXPECT_EQ(desc_of(t).Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(texel(t, 0, 0), 0xFF0A141Eu);
  EXPECT_EQ(texel(t, 99, 59), 0xFF0A141Eu);
  // These probes are the first padding column, the first padding row and the far corner. Padding
  // must be zero in every channel.
  EXPECT_EQ(texel(t, 100, 0), 0u);
  EXPECT_EQ(texel(t, 0, 60), 0u);
  EXPECT_EQ(texel(t, 127, 63), 0u);
  // The transparent padding must not count as a reason to blend.
  EXPECT_EQ(needs_blending(10), 0);
}

TEST_F(TextureDeviceTest, BlendingFlagAndDirectColourFormats) {
  // Alpha 64 becomes 0x80, which is neither transparent nor opaque, so the entry needs blending.
  TexAdd(solid32(11, 4, 4, 10, 20, 30, 64));
  EXPECT_EQ(texel(TexGetTexture(11), 3, 3), 0x800A141Eu);
  EXPECT_EQ(needs_blending(11), 1);

  ImageBuffer* sixteen = image_create(nullptr, 12, kImageType16Bit, 4, 4);
  for (int i = 0; i < 16; ++i) {
    // The low byte comes first, so each pixel is 0x801F: full red with the alpha bit set. In
    // A1R5G5B5 that is 0xFC00.
    image_pixels(sixteen)[2 * i] = 0x1f;
    image_pixels(sixteen)[2 * i + 1] = 0x80;
  }
  TexAdd(sixteen);
  Direct3DTexture8* t = TexGetTexture(12);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(desc_of(t).Format, D3DFMT_A1R5G5B5);
  EXPECT_EQ(texel(t, 1, 1), 0xFC00u);
  EXPECT_EQ(needs_blending(12), 0);

  writers::ImageSpec spec;
  spec.type = kImageType8Bit;
  spec.width = spec.height = 16;
  spec.number = 13;
  spec.palette = ramp_palette(256);
  spec.palette[4 * 200 + 3] = 0;  // alpha 0 or 128: no blending
  ImageBuffer* opaque = keep(writers::write_image(spec));
  TexAdd(opaque);
  EXPECT_EQ(needs_blending(13), 0);
  spec.number = 14;
  // One palette entry with an alpha between 0 and 128 is enough to set the flag. The spec is
  // reused, so entry 200 still has alpha 0 here.
  spec.palette[4 * 77 + 3] = 64;
  TexAdd(keep(writers::write_image(spec)));
  EXPECT_EQ(needs_blending(14), 1);
}

TEST_F(TextureDeviceTest, IndexedImagesInConsoleLayoutsComeOutAsRows) {
  const int w = 64, h = 32;
  std::vector<std::uint8_t> rows8(w * h), rows4(w * h / 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The value changes along x and y by different amounts, so swapped axes or shifted rows give
      // wrong indices.
      rows8[y * w + x] = static_cast<std::uint8_t>((x * 3 + y * 7) & 255);
      const int v = (x + 2 * y) & 15;
      // The even pixel goes into the low four bits and the odd one into the high four. The OR
      // needs the zeros the vector was created with.
      rows4[(y * w + x) / 2] |= static_cast<std::uint8_t>(v << (4 * (x & 1)));
    }
  struct Case {
    const char* what;
    int type;
    writers::ImageLayout layout;
  };
  const Case cases[] = {
      {"8-bit rows", kImageType8Bit, writers::ImageLayout::kRows},
      {"8-bit pages", kImageType8Bit, writers::ImageLayout::kPages8},
      {"8-bit morton", kImageType8Bit, writers::ImageLayout::kMorton},
      {"4-bit rows", kImageType4Bit, writers::ImageLayout::kRows},
      {"4-bit 32-bit pages", kImageType4Bit, writers::ImageLayout::kPages4Of32},
      {"4-bit 16-bit pages", kImageType4Bit, writers::ImageLayout::kPages4Of16},
  };
  std::uint32_t number = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writers::ImageSpec spec;
    spec.type = c.type;
    spec.width = w;
    spec.height = h;
    spec.number = ++number;
    spec.palette = ramp_palette(c.type == kImageType8Bit ? 256 : 16);
    // The writer gets plain rows in every case and rearranges them into the chosen layout. After
    // the upload the texture must therefore look the same for all layouts of one depth.
    spec.levels = {c.type == kImageType8Bit ? rows8 : rows4};
    spec.layout = c.layout;
    ASSERT_EQ(TexAdd(keep(writers::write_image(spec))), 0);
    Direct3DTexture8* t = TexGetTexture(number);
    ASSERT_NE(t, nullptr);
    // The steps 3 and 5 are odd, so the samples land at changing positions within the power-of-two
    // blocks of the layouts.
    for (int y = 0; y < h; y += 3)
      for (int x = 0; x < w; x += 5) {
        const int index = c.type == kImageType8Bit ? rows8[y * w + x] : (x + 2 * y) & 15;
        ASSERT_EQ(texel(t, x, y), ramp_argb(index)) << x << "," << y;
      }
  }
}

TEST_F(TextureDeviceTest, StoredMipLevelsAreUploaded) {
  writers::ImageSpec spec;
  spec.type = kImageType8Bit;
  spec.width = spec.height = 16;
  spec.number = 30;
  // The count excludes the base level, so 2 means three levels in all: 16 x 16, 8 x 8 and 4 x 4
  // pixels, with 256, 64 and 16 indices. Each is filled with its own index to tell them apart.
  spec.mips = 2;
  spec.palette = ramp_palette(256);
  spec.levels = {std::vector<std::uint8_t>(256, 5), std::vector<std::uint8_t>(64, 6), std::vector<std::uint8_t>(16, 9)};
  ASSERT_EQ(TexAdd(keep(writers::write_image(spec))), 0);
  Direct3DTexture8* t = TexGetTexture(30);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->GetLevelCount(), 3u);
  EXPECT_EQ(texel(t, 15, 15, 0), ramp_argb(5));
  EXPECT_EQ(texel(t, 7, 7, 1), ramp_argb(6));
  EXPECT_EQ(texel(t, 3, 3, 2), ramp_argb(9));
}

TEST_F(TextureDeviceTest, DxtFallsBackToTheLoaderWhenUnsupported) {
  writers::ImageSpec spec;
  spec.ext_format = 1;
  spec.width = spec.height = 8;
  spec.number = 40;
  // An 8 x 8 DXT1 image has four blocks of 8 bytes, 32 bytes in total.
  std::vector<std::uint8_t> blocks(32, 0);
  for (int b = 0; b < 4; ++b) {
    // Colour 0 is stored low byte first as 0xF800, which is pure red in R5G6B5. Index 0 selects it
    // for every pixel.
    blocks[8 * b] = 0x00;
    blocks[8 * b + 1] = 0xF8;  // colour 0 red, colour 1 black, all indices 0
  }
  spec.levels = {blocks};
  // As the adapter offers it (stored blocks, or the loader's fallback).
  ASSERT_EQ(TexAdd(keep(writers::write_image(spec))), 0);
  std::uint32_t px[4];
  // The stored format depends on the adapter here, so the result is checked by drawing it and not
  // by reading texels. The alpha byte is masked off because the back buffer is X8R8G8B8.
  draw_quadrants(40, px);
  EXPECT_EQ(px[0] & 0xffffff, 0xFF0000u);
  EXPECT_EQ(px[3] & 0xffffff, 0xFF0000u);
  // Without DXT1 the blocks are decompressed into A8R8G8B8.
  d3dx_set_format_disabled(D3DFMT_DXT1, true);
  spec.number = 41;
  ASSERT_EQ(TexAdd(keep(writers::write_image(spec))), 0);
  Direct3DTexture8* t = TexGetTexture(41);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(desc_of(t).Format, D3DFMT_A8R8G8B8);
  // Texel (5, 6) lies in the last of the four blocks, so the whole image must have been decoded.
  EXPECT_EQ(texel(t, 5, 6), 0xFFFF0000u);
  EXPECT_EQ(needs_blending(41), 0);
}

TEST_F(TextureDeviceTest, StoredDeviceFormatsAndTheirBlendingFlags) {
  struct Case {
    const char* what;
    int ext;
    std::uint8_t flags;
    std::vector<std::uint8_t> level;
    std::uint8_t blending;
  };
  std::vector<std::uint8_t> argb(8 * 8 * 4, 0xff);
  std::vector<std::uint8_t> argb_half = argb;
  // Byte 3 is the alpha of the first pixel. These texels are already in device format, where 0xFF
  // is opaque, so 0x80 is half transparent, unlike in a console image.
  argb_half[3] = 0x80;
  std::vector<std::uint8_t> dxt3(4 * 16, 0xff);
  // The flag has a different source for each format. A8R8G8B8 depends on its pixels, A4R4G4B4 is
  // flagged even when fully opaque, R5G6B5 has no alpha at all, and DXT3 follows the value 4 in
  // the image flags while its blocks stay the same.
  const Case cases[] = {
      {"A8R8G8B8 opaque", 6, 0, argb, 0},
      {"A8R8G8B8 half", 6, 0, argb_half, 1},
      {"A4R4G4B4", 9, 0, std::vector<std::uint8_t>(128, 0xff), 1},
      {"R5G6B5", 10, 0, std::vector<std::uint8_t>(128, 0xff), 0},
      {"DXT3 without flag", 3, 0, dxt3, 0},
      {"DXT3 with flag", 3, 4, dxt3, 1},
  };
  std::uint32_t number = 80;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writers::ImageSpec spec;
    spec.ext_format = c.ext;
    spec.flags = c.flags;
    spec.width = spec.height = 8;
    spec.number = ++number;
    spec.levels = {c.level};
    ASSERT_EQ(TexAdd(keep(writers::write_image(spec))), 0);
    Direct3DTexture8* t = TexGetTexture(number);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(needs_blending(number), c.blending);
    // Only these two cases store 32-bit texels of all ones at (7, 7); the half-transparent one
    // differs in its first pixel alone.
    if (c.ext == 6) {
      EXPECT_EQ(texel(t, 7, 7), 0xFFFFFFFFu);
    }
  }
}

TEST_F(TextureDeviceTest, ScreenCaptureCopiesTheBackBufferAsConsoleColours) {
  // Left half one colour, right half another; console x 256 is the middle.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff102030u, 1.0f, 0);
  D3DRECT right;
  right.x1 = kScreen / 2;
  right.y1 = 0;
  right.x2 = kScreen;
  right.y2 = kScreen;
  device_->Clear(1, &right, D3DCLEAR_TARGET, 0xffa0b0c0u, 1.0f, 0);
  // The fill value differs from the expected colours, so a pixel the capture skips is noticed.
  std::vector<std::uint32_t> pixels(16 * 8, 0xdeadbeef);
  const float left_rect[4] = {0, 0, 16, 8};
  capture_screen_rect(pixels.data(), left_rect);
  // R 0x10, G 0x20, B 0x30 in console byte order, alpha 128.
  EXPECT_EQ(pixels[0], 0x80302010u);
  EXPECT_EQ(pixels[16 * 8 - 1], 0x80302010u);
  // The rectangle is x, y, width, height in console units. The console screen is 512 units wide,
  // so x 256 maps to pixel 32 of 64, and 16 units cover just two pixels, well inside the right
  // half.
  const float right_rect[4] = {256, 100, 16, 8};
  capture_screen_rect(pixels.data(), right_rect);
  // Red moves to the lowest byte: 0xffa0b0c0 becomes c0, b0, a0 from the top down, below alpha
  // 0x80.
  EXPECT_EQ(pixels[5], 0x80c0b0a0u);
  // A failing capture leaves the buffer as it was.
  std::vector<std::uint32_t> untouched(4, 7);
  // A rectangle without width or height makes the capture fail.
  const float empty[4] = {0, 0, 0, 0};
  capture_screen_rect(untouched.data(), empty);
  EXPECT_EQ(untouched[0], 7u);
}

TEST_F(TextureDeviceTest, LaterCandidatesGoThroughTheLoader) {
  // The formats are tried in the order A8R8G8B8, A4R4G4B4, A1R5G5B5. With the first one disabled
  // the image ends up in the second, where 10, 20, 30 at full alpha become 0xF011.
  d3dx_set_format_disabled(D3DFMT_A8R8G8B8, true);
  TexAdd(solid32(43, 8, 8, 10, 20, 30, 128));
  Direct3DTexture8* t = TexGetTexture(43);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(desc_of(t).Format, D3DFMT_A4R4G4B4);
  EXPECT_EQ(texel(t, 4, 4), 0xF011u);
  // Both earlier formats are now disabled, which leaves A1R5G5B5. Alpha 64 just reaches the limit
  // for the single alpha bit, so full blue is stored as 0x8000 | 0x1F.
  d3dx_set_format_disabled(D3DFMT_A4R4G4B4, true);
  ImageBuffer* indexed = image_create(nullptr, 44, kImageType8Bit, 8, 8);
  std::memset(image_pixels(indexed), 9, 64);
  palette_fill(indexed, 0x40ff0000u, 9, 1);  // blue, alpha 64
  TexAdd(indexed);
  t = TexGetTexture(44);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(desc_of(t).Format, D3DFMT_A1R5G5B5);
  EXPECT_EQ(texel(t, 7, 7), 0x801Fu);
  d3dx_set_format_disabled(D3DFMT_A8R8G8B8, false);
  d3dx_set_format_disabled(D3DFMT_A4R4G4B4, false);
}

TEST_F(TextureDeviceTest, UnsupportedFormatLeavesTheEntryBoundWithoutTexture) {
  ImageBuffer* image = solid32(42, 8, 8, 1, 2, 3, 128);
  // With all three candidates disabled no texture can be made. TexAdd() then returns 1, but the
  // number still leads to the image.
  for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5}) d3dx_set_format_disabled(f, true);
  EXPECT_EQ(TexAdd(image), 1);
  EXPECT_EQ(TexGet(42), image);
  EXPECT_EQ(TexGetTexture(42), nullptr);
  // TearDown() enables only DXT1, so the other formats must be enabled here or later tests would
  // fail.
  for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5}) d3dx_set_format_disabled(f, false);
}

// Damaged headers: whatever passes the check against its block converts
// without reading outside it (the sanitizer build watches the reads).
TEST_F(TextureDeviceTest, DamagedHeadersNeverReadPastTheirBlock) {
  // The four bases cover an indexed image with mip levels, a 4-bit page layout, a stored DXT1
  // image and a 32-bit Morton layout. The loop takes them in turn, so each gets 100 of the 400
  // rounds.
  std::vector<writers::ImageSpec> bases(4);
  bases[0].type = kImageType8Bit;
  bases[0].width = bases[0].height = 32;
  bases[0].mips = 2;
  bases[1].type = kImageType4Bit;
  bases[1].width = 64;
  bases[1].height = 16;
  bases[1].layout = writers::ImageLayout::kPages4Of32;
  bases[2].ext_format = 1;
  bases[2].width = bases[2].height = 16;
  bases[3].type = kImageType32Bit;
  bases[3].width = 8;
  bases[3].height = 4;
  bases[3].layout = writers::ImageLayout::kMorton;
  std::mt19937 gen(7);
  int accepted = 0;
  for (int round = 0; round < 400; ++round) {
    writers::ImageSpec spec = bases[round % bases.size()];
    spec.number = 5000 + round;
    std::vector<std::uint8_t> bytes = writers::write_image(spec);
    // One byte between offsets 0x08 and 0x3d is replaced. The generator has a fixed seed, so every
    // run damages the same bytes.
    const std::size_t offset = 0x08 + gen() % (0x3e - 0x08);
    bytes[offset] = static_cast<std::uint8_t>(gen());
    // The image sits at the very end of its own heap block.
    std::vector<std::uint8_t>* block = new std::vector<std::uint8_t>(bytes);
    auto* image = reinterpret_cast<ImageBuffer*>(block->data());
    if (image_check(image, block->size())) {
      ++accepted;
      // The damage can also turn the texture number into 0. Such an image counts as accepted but
      // is not added.
      if (image_texture_number(image) != 0) {
        TexAdd(image);
        // The entry must be released before the block is deleted, or the registry would keep a
        // pointer to freed memory.
        TexRelease(image);
      }
    }
    delete block;
  }
  // This keeps the test from passing merely because the check turned away nearly every image.
  EXPECT_GT(accepted, 50);
}

TEST_F(TextureDeviceTest, ChangedPaletteRemakesTheTexture) {
  ImageBuffer* image = image_create(nullptr, 50, kImageType8Bit, 4, 4);
  std::memset(image_pixels(image), 5, 16);
  palette_fill(image, 0x800000ffu, 5, 1);  // red
  TexAdd(image);
  Direct3DTexture8* before = TexGetTexture(50);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(texel(before, 0, 0), 0xFFFF0000u);
  // The image is not added again: the next TexGetTexture() call sees the mark and builds the
  // texture anew. The older pointer is not used after that.
  palette_fill(image, 0x80ff0000u, 5, 1);  // blue; marks the palette changed
  Direct3DTexture8* after = TexGetTexture(50);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(texel(after, 0, 0), 0xFF0000FFu);
  // Pixels edited in place and marked.
  image_pixels(image)[0] = 6;
  palette_fill(image, 0x8000ff00u, 6, 1);
  TexDirtyPixels(50);
  EXPECT_EQ(texel(TexGetTexture(50), 0, 0), 0xFF00FF00u);
}

TEST_F(TextureDeviceTest, PairedTexturesDrawPixelsWithAnotherPalette) {
  ImageBuffer* a = image_create(nullptr, 60, kImageType4Bit, 4, 4);
  std::memset(image_pixels(a), 0xB3, 8);  // even pixels 3, odd pixels 11
  palette_fill(a, 0x800000ffu, 0, 16);
  ImageBuffer* b = image_create(nullptr, 61, kImageType8Bit, 0, 0);  // palette holder
  palette_fill(b, 0x8000ff00u, 3, 1);
  palette_fill(b, 0x80ff0000u, 11, 1);
  TexAdd(a);
  TexAdd(b);
  // Pairing an image with itself, or with a number that was never added, gives the image's own
  // texture and takes no place in the cache.
  EXPECT_EQ(TexGetPaired(60, 60), TexGetTexture(60));
  EXPECT_EQ(TexGetPaired(60, 999), TexGetTexture(60));
  Direct3DTexture8* paired = TexGetPaired(60, 61);
  ASSERT_NE(paired, nullptr);
  EXPECT_NE(paired, TexGetTexture(60));
  EXPECT_EQ(texel(paired, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(texel(paired, 1, 0), 0xFF0000FFu);  // logical entry 11, stored at slot 19
  EXPECT_EQ(texel(TexGetTexture(60), 0, 0), 0xFFFF0000u);
  // Asking for the same pair again returns the same texture, and the cache still counts one.
  EXPECT_EQ(TexGetPaired(60, 61), paired);
  EXPECT_EQ(texture_pair_cache_used(), 1);
  // A changed palette drops the combinations that use it.
  palette_fill(b, 0x80ffffffu, 3, 1);
  // The count does not drop when the palette is filled. The outdated pair goes only when it is
  // next requested, and the new texture then takes its place.
  EXPECT_EQ(texture_pair_cache_used(), 1);
  Direct3DTexture8* again = TexGetPaired(60, 61);
  EXPECT_EQ(texel(again, 0, 0), 0xFFFFFFFFu);
  // Releasing the palette's image removes its pairs at once, without waiting for a request.
  TexRelease(b);
  EXPECT_EQ(texture_pair_cache_used(), 0);
}

TEST_F(TextureDeviceTest, PairCacheEvictsTheLeastRecentlyUsed) {
  ImageBuffer* a = image_create(nullptr, 100, kImageType8Bit, 4, 4);
  TexAdd(a);
  std::vector<ImageBuffer*> holders;
  // The cache holds 256 pairs, so 257 palette holders are one more than fits.
  for (int i = 0; i < 257; ++i) {
    holders.push_back(image_create(nullptr, 1000 + i, kImageType8Bit, 0, 0));
    TexAdd(holders.back());
  }
  // The pairs are requested in rising order, which makes 1000 the oldest when the 257th arrives.
  for (int i = 0; i < 257; ++i) ASSERT_NE(TexGetPaired(100, 1000 + i), nullptr);
  EXPECT_EQ(texture_pair_cache_used(), 256);
  EXPECT_FALSE(texture_pair_cached(100, 1000));
  EXPECT_TRUE(texture_pair_cached(100, 1001));
  EXPECT_TRUE(texture_pair_cached(100, 1256));
  // Making 1000 again pushes out 1001, the next oldest. The earlier texture_pair_cached(100, 1001)
  // query did not count as a use, or 1002 would have gone instead.
  ASSERT_NE(TexGetPaired(100, 1000), nullptr);  // made again
  EXPECT_TRUE(texture_pair_cached(100, 1000));
  EXPECT_FALSE(texture_pair_cached(100, 1001));
  EXPECT_EQ(texture_pair_cache_used(), 256);
}

TEST_F(TextureDeviceTest, BoundTextureDrawsAndReadsBack) {
  ImageBuffer* image = image_create(nullptr, 70, kImageType32Bit, 2, 2);
  // The four pixels are red and green in the top row, then blue and white, all opaque.
  const std::uint8_t colours[16] = {255, 0, 0, 128, 0, 255, 0, 128, 0, 0, 255, 128, 255, 255, 255, 128};
  std::memcpy(image_pixels(image), colours, 16);
  ASSERT_EQ(TexAdd(image), 0);

  std::uint32_t px[4] = {};
  // Two texels across 64 pixels give each texel a quadrant of 32 x 32. Point sampling keeps the
  // colours unmixed, so the centres must match exactly.
  draw_quadrants(70, px);
  EXPECT_EQ(px[0] & 0xffffff, 0xFF0000u);
  EXPECT_EQ(px[1] & 0xffffff, 0x00FF00u);
  EXPECT_EQ(px[2] & 0xffffff, 0x0000FFu);
  EXPECT_EQ(px[3] & 0xffffff, 0xFFFFFFu);
}

}  // namespace

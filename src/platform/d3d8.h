// Direct3D 8 stand-in on OpenGL 3.3 core.
//
// The game talks to a device shaped like Direct3D 8: the same calls, the same
// numeric values of formats, states and results, row-vector matrices, depth
// 0..1 and Direct3D pixel centres. Behind it:
//  - Every render state and texture-stage state is shadowed. A Set call that
//    changes nothing is dropped; a change marks a dirty group. The groups are
//    applied at the next draw call only.
//  - The fixed-function pipeline (vertex format, texture stages, alpha test,
//    fog) is turned into a GLSL program generated from a small normalised key
//    and cached; program_count() shows how many keys were met.
//  - The back buffer is an offscreen framebuffer stored top row first, like
//    every render target and texture here, so textures and render targets
//    are sampled the same way and read back without flipping. Present copies
//    it, flipped, onto the window.
//  - A texture's contents live in its GL texture. A lock gives the level a
//    system-memory copy (zeros for a level never written, else read back
//    from GL); unlock uploads the locked range, and the next Present drops
//    the copy, except for a level locked again after its copy was dropped,
//    which keeps it. System-memory and scratch textures and plain surfaces
//    keep their contents in system memory. Vertex and index buffers keep a
//    system-memory copy; unlock uploads the locked range.
//  - Device loss is emulated: force_device_lost() makes Present fail with
//    D3DERR_DEVICELOST until Reset, which (as in Direct3D) refuses while
//    default-pool resources are still alive.
// Objects are reference counted (AddRef/Release); an object released to zero
// is freed. Only the main thread uses the device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/win.h"

namespace plat {

using HRESULT = std::int32_t;
using D3DCOLOR = std::uint32_t;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = static_cast<HRESULT>(0x88760818u);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = static_cast<HRESULT>(0x88760819u);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = static_cast<HRESULT>(0x88760821u);
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = static_cast<HRESULT>(0x88760822u);
constexpr HRESULT D3DERR_NOTFOUND = static_cast<HRESULT>(0x88760866u);
constexpr HRESULT D3DERR_MOREDATA = static_cast<HRESULT>(0x88760867u);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT D3DERR_INVALIDDEVICE = static_cast<HRESULT>(0x8876086Bu);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_DRIVERINVALIDCALL = static_cast<HRESULT>(0x8876086Du);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline bool FAILED(HRESULT hr) { return hr < 0; }
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

constexpr std::uint32_t D3D_SDK_VERSION = 220;
constexpr std::uint32_t D3DADAPTER_DEFAULT = 0;

constexpr std::uint32_t make_fourcc(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24);
}

enum D3DFORMAT : std::uint32_t {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_R3G3B2 = 27,
  D3DFMT_A8 = 28,
  D3DFMT_A8R3G3B2 = 29,
  D3DFMT_X4R4G4B4 = 30,
  D3DFMT_A8P8 = 40,
  D3DFMT_P8 = 41,
  D3DFMT_L8 = 50,
  D3DFMT_A8L8 = 51,
  D3DFMT_A4L4 = 52,
  D3DFMT_DXT1 = make_fourcc('D', 'X', 'T', '1'),
  D3DFMT_DXT2 = make_fourcc('D', 'X', 'T', '2'),
  D3DFMT_DXT3 = make_fourcc('D', 'X', 'T', '3'),
  D3DFMT_DXT4 = make_fourcc('D', 'X', 'T', '4'),
  D3DFMT_DXT5 = make_fourcc('D', 'X', 'T', '5'),
  D3DFMT_D16_LOCKABLE = 70,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D16 = 80,
  D3DFMT_D24X8 = 77,
  D3DFMT_D24X4S4 = 79,
  D3DFMT_VERTEXDATA = 100,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
};

// Bytes per pixel of an uncompressed format (0 for block-compressed and
// unknown formats); block size in bytes of a 4x4 block for DXT formats.
std::uint32_t format_bytes_per_pixel(D3DFORMAT format);
std::uint32_t format_block_bytes(D3DFORMAT format);
bool format_is_depth(D3DFORMAT format);
bool format_is_compressed(D3DFORMAT format);

enum D3DDEVTYPE : std::uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };
enum D3DPOOL : std::uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };
enum D3DRESOURCETYPE : std::uint32_t {
  D3DRTYPE_SURFACE = 1,
  D3DRTYPE_VOLUME = 2,
  D3DRTYPE_TEXTURE = 3,
  D3DRTYPE_VOLUMETEXTURE = 4,
  D3DRTYPE_CUBETEXTURE = 5,
  D3DRTYPE_VERTEXBUFFER = 6,
  D3DRTYPE_INDEXBUFFER = 7,
};

// Usage.
constexpr std::uint32_t D3DUSAGE_RENDERTARGET = 0x00000001;
constexpr std::uint32_t D3DUSAGE_DEPTHSTENCIL = 0x00000002;
constexpr std::uint32_t D3DUSAGE_WRITEONLY = 0x00000008;
constexpr std::uint32_t D3DUSAGE_SOFTWAREPROCESSING = 0x00000010;
constexpr std::uint32_t D3DUSAGE_DONOTCLIP = 0x00000020;
constexpr std::uint32_t D3DUSAGE_POINTS = 0x00000040;
constexpr std::uint32_t D3DUSAGE_DYNAMIC = 0x00000200;

// Lock flags.
constexpr std::uint32_t D3DLOCK_READONLY = 0x00000010;
constexpr std::uint32_t D3DLOCK_NOSYSLOCK = 0x00000800;
constexpr std::uint32_t D3DLOCK_NOOVERWRITE = 0x00001000;
constexpr std::uint32_t D3DLOCK_DISCARD = 0x00002000;
constexpr std::uint32_t D3DLOCK_NO_DIRTY_UPDATE = 0x00008000;

// Create flags.
constexpr std::uint32_t D3DCREATE_FPU_PRESERVE = 0x00000002;
constexpr std::uint32_t D3DCREATE_MULTITHREADED = 0x00000004;
constexpr std::uint32_t D3DCREATE_PUREDEVICE = 0x00000010;
constexpr std::uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x00000020;
constexpr std::uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x00000040;
constexpr std::uint32_t D3DCREATE_MIXED_VERTEXPROCESSING = 0x00000080;

// Clear flags.
constexpr std::uint32_t D3DCLEAR_TARGET = 0x1;
constexpr std::uint32_t D3DCLEAR_ZBUFFER = 0x2;
constexpr std::uint32_t D3DCLEAR_STENCIL = 0x4;

// Present.
enum D3DSWAPEFFECT : std::uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
constexpr std::uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr std::uint32_t D3DPRESENT_RATE_DEFAULT = 0;
constexpr std::uint32_t D3DPRESENT_RATE_UNLIMITED = 0x7fffffff;
constexpr std::uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0x00000000;
constexpr std::uint32_t D3DPRESENT_INTERVAL_ONE = 0x00000001;
constexpr std::uint32_t D3DPRESENT_INTERVAL_TWO = 0x00000002;
constexpr std::uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

enum D3DMULTISAMPLE_TYPE : std::uint32_t { D3DMULTISAMPLE_NONE = 0 };

struct D3DPRESENT_PARAMETERS {
  std::uint32_t BackBufferWidth = 0;
  std::uint32_t BackBufferHeight = 0;
  D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
  std::uint32_t BackBufferCount = 0;
  D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
  D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
  WindowHandle hDeviceWindow = nullptr;
  std::uint32_t Windowed = 0;
  std::uint32_t EnableAutoDepthStencil = 0;
  D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
  std::uint32_t Flags = 0;
  std::uint32_t FullScreen_RefreshRateInHz = 0;
  std::uint32_t FullScreen_PresentationInterval = 0;
};

struct D3DDISPLAYMODE {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t RefreshRate = 0;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
};

// Capability bits reported.
constexpr std::uint32_t D3DCAPS2_CANRENDERWINDOWED = 0x00080000;
constexpr std::uint32_t D3DCAPS2_FULLSCREENGAMMA = 0x00020000;
constexpr std::uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
constexpr std::uint32_t D3DDEVCAPS_PUREDEVICE = 0x00100000;
constexpr std::uint32_t D3DTEXOPCAPS_DISABLE = 0x00000001;
constexpr std::uint32_t D3DTEXOPCAPS_SELECTARG1 = 0x00000002;
constexpr std::uint32_t D3DTEXOPCAPS_SELECTARG2 = 0x00000004;
constexpr std::uint32_t D3DTEXOPCAPS_MODULATE = 0x00000008;
constexpr std::uint32_t D3DTEXOPCAPS_MODULATE2X = 0x00000010;
constexpr std::uint32_t D3DTEXOPCAPS_MODULATE4X = 0x00000020;
constexpr std::uint32_t D3DTEXOPCAPS_ADD = 0x00000040;
constexpr std::uint32_t D3DTEXOPCAPS_ADDSIGNED = 0x00000080;
constexpr std::uint32_t D3DTEXOPCAPS_ADDSIGNED2X = 0x00000100;
constexpr std::uint32_t D3DTEXOPCAPS_SUBTRACT = 0x00000200;
constexpr std::uint32_t D3DTEXOPCAPS_ADDSMOOTH = 0x00000400;
constexpr std::uint32_t D3DTEXOPCAPS_BLENDDIFFUSEALPHA = 0x00000800;
constexpr std::uint32_t D3DTEXOPCAPS_BLENDTEXTUREALPHA = 0x00001000;
constexpr std::uint32_t D3DTEXOPCAPS_BLENDFACTORALPHA = 0x00002000;
constexpr std::uint32_t D3DTEXOPCAPS_BLENDTEXTUREALPHAPM = 0x00004000;
constexpr std::uint32_t D3DTEXOPCAPS_BLENDCURRENTALPHA = 0x00008000;
constexpr std::uint32_t D3DTEXOPCAPS_MULTIPLYADD = 0x01000000;
constexpr std::uint32_t D3DTEXOPCAPS_LERP = 0x02000000;
constexpr std::uint32_t D3DPTEXTURECAPS_POW2 = 0x00000002;
constexpr std::uint32_t D3DPTEXTURECAPS_ALPHA = 0x00000004;
constexpr std::uint32_t D3DPTEXTURECAPS_MIPMAP = 0x00004000;

constexpr std::uint32_t d3d_vs_version(std::uint32_t major, std::uint32_t minor) {
  return 0xFFFE0000u | (major << 8) | minor;
}
constexpr std::uint32_t d3d_ps_version(std::uint32_t major, std::uint32_t minor) {
  return 0xFFFF0000u | (major << 8) | minor;
}

// The members of D3DCAPS8 that the game reads.
struct D3DCAPS8 {
  D3DDEVTYPE DeviceType = D3DDEVTYPE_HAL;
  std::uint32_t AdapterOrdinal = 0;
  std::uint32_t Caps = 0;
  std::uint32_t Caps2 = 0;
  std::uint32_t Caps3 = 0;
  std::uint32_t PresentationIntervals = 0;
  std::uint32_t DevCaps = 0;
  std::uint32_t PrimitiveMiscCaps = 0;
  std::uint32_t RasterCaps = 0;
  std::uint32_t TextureCaps = 0;
  std::uint32_t TextureFilterCaps = 0;
  std::uint32_t TextureAddressCaps = 0;
  std::uint32_t MaxTextureWidth = 0;
  std::uint32_t MaxTextureHeight = 0;
  std::uint32_t MaxAnisotropy = 0;
  std::uint32_t StencilCaps = 0;
  std::uint32_t FVFCaps = 0;
  std::uint32_t TextureOpCaps = 0;
  std::uint32_t MaxTextureBlendStages = 0;
  std::uint32_t MaxSimultaneousTextures = 0;
  std::uint32_t VertexProcessingCaps = 0;
  std::uint32_t MaxActiveLights = 0;
  std::uint32_t MaxUserClipPlanes = 0;
  std::uint32_t MaxVertexBlendMatrices = 0;
  std::uint32_t MaxVertexBlendMatrixIndex = 0;
  float MaxPointSize = 0.0f;
  std::uint32_t MaxPrimitiveCount = 0;
  std::uint32_t MaxVertexIndex = 0;
  std::uint32_t MaxStreams = 0;
  std::uint32_t MaxStreamStride = 0;
  std::uint32_t VertexShaderVersion = 0;
  std::uint32_t MaxVertexShaderConst = 0;
  std::uint32_t PixelShaderVersion = 0;
  float MaxPixelShaderValue = 0.0f;
};

// Render states (Direct3D 8 numbering).
enum D3DRENDERSTATETYPE : std::uint32_t {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_LINEPATTERN = 10,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_LASTPIXEL = 16,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_DITHERENABLE = 26,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_ZVISIBLE = 30,
  D3DRS_FOGCOLOR = 34,
  D3DRS_FOGTABLEMODE = 35,
  D3DRS_FOGSTART = 36,
  D3DRS_FOGEND = 37,
  D3DRS_FOGDENSITY = 38,
  D3DRS_EDGEANTIALIAS = 40,
  D3DRS_ZBIAS = 47,
  D3DRS_RANGEFOGENABLE = 48,
  D3DRS_STENCILENABLE = 52,
  D3DRS_STENCILFAIL = 53,
  D3DRS_STENCILZFAIL = 54,
  D3DRS_STENCILPASS = 55,
  D3DRS_STENCILFUNC = 56,
  D3DRS_STENCILREF = 57,
  D3DRS_STENCILMASK = 58,
  D3DRS_STENCILWRITEMASK = 59,
  D3DRS_TEXTUREFACTOR = 60,
  D3DRS_WRAP0 = 128,
  D3DRS_CLIPPING = 136,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
  D3DRS_FOGVERTEXMODE = 140,
  D3DRS_COLORVERTEX = 141,
  D3DRS_LOCALVIEWER = 142,
  D3DRS_NORMALIZENORMALS = 143,
  D3DRS_DIFFUSEMATERIALSOURCE = 145,
  D3DRS_SPECULARMATERIALSOURCE = 146,
  D3DRS_AMBIENTMATERIALSOURCE = 147,
  D3DRS_EMISSIVEMATERIALSOURCE = 148,
  D3DRS_VERTEXBLEND = 151,
  D3DRS_CLIPPLANEENABLE = 152,
  D3DRS_SOFTWAREVERTEXPROCESSING = 153,
  D3DRS_POINTSIZE = 154,
  D3DRS_POINTSIZE_MIN = 155,
  D3DRS_POINTSPRITEENABLE = 156,
  D3DRS_POINTSCALEENABLE = 157,
  D3DRS_MULTISAMPLEANTIALIAS = 161,
  D3DRS_MULTISAMPLEMASK = 162,
  D3DRS_POINTSIZE_MAX = 166,
  D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
  D3DRS_COLORWRITEENABLE = 168,
  D3DRS_TWEENFACTOR = 170,
  D3DRS_BLENDOP = 171,
};
constexpr std::uint32_t kRenderStateCount = 176;

enum D3DTEXTURESTAGESTATETYPE : std::uint32_t {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_BUMPENVMAT00 = 7,
  D3DTSS_BUMPENVMAT01 = 8,
  D3DTSS_BUMPENVMAT10 = 9,
  D3DTSS_BUMPENVMAT11 = 10,
  D3DTSS_TEXCOORDINDEX = 11,
  D3DTSS_ADDRESSU = 13,
  D3DTSS_ADDRESSV = 14,
  D3DTSS_BORDERCOLOR = 15,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
  D3DTSS_MIPFILTER = 18,
  D3DTSS_MIPMAPLODBIAS = 19,
  D3DTSS_MAXMIPLEVEL = 20,
  D3DTSS_MAXANISOTROPY = 21,
  D3DTSS_BUMPENVLSCALE = 22,
  D3DTSS_BUMPENVLOFFSET = 23,
  D3DTSS_TEXTURETRANSFORMFLAGS = 24,
  D3DTSS_ADDRESSW = 25,
  D3DTSS_COLORARG0 = 26,
  D3DTSS_ALPHAARG0 = 27,
  D3DTSS_RESULTARG = 28,
};
constexpr std::uint32_t kTextureStageStateCount = 29;
constexpr std::uint32_t kMaxTextureStages = 4;

enum D3DTEXTUREOP : std::uint32_t {
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4,
  D3DTOP_MODULATE2X = 5,
  D3DTOP_MODULATE4X = 6,
  D3DTOP_ADD = 7,
  D3DTOP_ADDSIGNED = 8,
  D3DTOP_ADDSIGNED2X = 9,
  D3DTOP_SUBTRACT = 10,
  D3DTOP_ADDSMOOTH = 11,
  D3DTOP_BLENDDIFFUSEALPHA = 12,
  D3DTOP_BLENDTEXTUREALPHA = 13,
  D3DTOP_BLENDFACTORALPHA = 14,
  D3DTOP_BLENDTEXTUREALPHAPM = 15,
  D3DTOP_BLENDCURRENTALPHA = 16,
  D3DTOP_PREMODULATE = 17,
  D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
  D3DTOP_MODULATECOLOR_ADDALPHA = 19,
  D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
  D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
  D3DTOP_BUMPENVMAP = 22,
  D3DTOP_BUMPENVMAPLUMINANCE = 23,
  D3DTOP_DOTPRODUCT3 = 24,
  D3DTOP_MULTIPLYADD = 25,
  D3DTOP_LERP = 26,
};

constexpr std::uint32_t D3DTA_SELECTMASK = 0x0000000f;
constexpr std::uint32_t D3DTA_DIFFUSE = 0x00000000;
constexpr std::uint32_t D3DTA_CURRENT = 0x00000001;
constexpr std::uint32_t D3DTA_TEXTURE = 0x00000002;
constexpr std::uint32_t D3DTA_TFACTOR = 0x00000003;
constexpr std::uint32_t D3DTA_SPECULAR = 0x00000004;
constexpr std::uint32_t D3DTA_TEMP = 0x00000005;
constexpr std::uint32_t D3DTA_COMPLEMENT = 0x00000010;
constexpr std::uint32_t D3DTA_ALPHAREPLICATE = 0x00000020;

constexpr std::uint32_t D3DTSS_TCI_PASSTHRU = 0x00000000;
constexpr std::uint32_t D3DTSS_TCI_CAMERASPACENORMAL = 0x00010000;
constexpr std::uint32_t D3DTSS_TCI_CAMERASPACEPOSITION = 0x00020000;
constexpr std::uint32_t D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x00030000;

enum D3DTEXTURETRANSFORMFLAGS : std::uint32_t {
  D3DTTFF_DISABLE = 0,
  D3DTTFF_COUNT1 = 1,
  D3DTTFF_COUNT2 = 2,
  D3DTTFF_COUNT3 = 3,
  D3DTTFF_COUNT4 = 4,
  D3DTTFF_PROJECTED = 256,
};

enum D3DTEXTUREADDRESS : std::uint32_t {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3,
  D3DTADDRESS_BORDER = 4,
  D3DTADDRESS_MIRRORONCE = 5,
};
enum D3DTEXTUREFILTERTYPE : std::uint32_t {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
  D3DTEXF_ANISOTROPIC = 3,
};
enum D3DBLEND : std::uint32_t {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
  D3DBLEND_SRCALPHASAT = 11,
};
enum D3DBLENDOP : std::uint32_t {
  D3DBLENDOP_ADD = 1,
  D3DBLENDOP_SUBTRACT = 2,
  D3DBLENDOP_REVSUBTRACT = 3,
  D3DBLENDOP_MIN = 4,
  D3DBLENDOP_MAX = 5,
};
enum D3DCMPFUNC : std::uint32_t {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};
enum D3DCULL : std::uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DZBUFFERTYPE : std::uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };
enum D3DSTENCILOP : std::uint32_t {
  D3DSTENCILOP_KEEP = 1,
  D3DSTENCILOP_ZERO = 2,
  D3DSTENCILOP_REPLACE = 3,
  D3DSTENCILOP_INCRSAT = 4,
  D3DSTENCILOP_DECRSAT = 5,
  D3DSTENCILOP_INVERT = 6,
  D3DSTENCILOP_INCR = 7,
  D3DSTENCILOP_DECR = 8,
};
enum D3DFOGMODE : std::uint32_t { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
enum D3DSHADEMODE : std::uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
enum D3DFILLMODE : std::uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DMATERIALCOLORSOURCE : std::uint32_t { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };
constexpr std::uint32_t D3DCOLORWRITEENABLE_RED = 1;
constexpr std::uint32_t D3DCOLORWRITEENABLE_GREEN = 2;
constexpr std::uint32_t D3DCOLORWRITEENABLE_BLUE = 4;
constexpr std::uint32_t D3DCOLORWRITEENABLE_ALPHA = 8;

enum D3DPRIMITIVETYPE : std::uint32_t {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

enum D3DTRANSFORMSTATETYPE : std::uint32_t {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_TEXTURE0 = 16,
  D3DTS_TEXTURE1 = 17,
  D3DTS_TEXTURE2 = 18,
  D3DTS_TEXTURE3 = 19,
  D3DTS_WORLD = 256,
};

// Flexible vertex format bits.
constexpr std::uint32_t D3DFVF_XYZ = 0x002;
constexpr std::uint32_t D3DFVF_XYZRHW = 0x004;
constexpr std::uint32_t D3DFVF_XYZB1 = 0x006;
constexpr std::uint32_t D3DFVF_XYZB2 = 0x008;
constexpr std::uint32_t D3DFVF_XYZB3 = 0x00a;
constexpr std::uint32_t D3DFVF_XYZB4 = 0x00c;
constexpr std::uint32_t D3DFVF_XYZB5 = 0x00e;
constexpr std::uint32_t D3DFVF_POSITION_MASK = 0x00e;
constexpr std::uint32_t D3DFVF_NORMAL = 0x010;
constexpr std::uint32_t D3DFVF_PSIZE = 0x020;
constexpr std::uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr std::uint32_t D3DFVF_SPECULAR = 0x080;
constexpr std::uint32_t D3DFVF_TEXCOUNT_MASK = 0xf00;
constexpr std::uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr std::uint32_t D3DFVF_TEX0 = 0x000;
constexpr std::uint32_t D3DFVF_TEX1 = 0x100;
constexpr std::uint32_t D3DFVF_TEX2 = 0x200;
constexpr std::uint32_t D3DFVF_TEX3 = 0x300;
constexpr std::uint32_t D3DFVF_TEX4 = 0x400;
constexpr std::uint32_t D3DFVF_LASTBETA_UBYTE4 = 0x1000;
// D3DFVF_TEXCOORDSIZEn(i): 2 floats is the default (bits 0).
constexpr std::uint32_t D3DFVF_TEXTUREFORMAT1 = 3;
constexpr std::uint32_t D3DFVF_TEXTUREFORMAT2 = 0;
constexpr std::uint32_t D3DFVF_TEXTUREFORMAT3 = 1;
constexpr std::uint32_t D3DFVF_TEXTUREFORMAT4 = 2;
constexpr std::uint32_t fvf_texcoord_size(std::uint32_t format_bits, std::uint32_t index) {
  return format_bits << (index * 2 + 16);
}
// Stride in bytes of a flexible vertex format; floats of texture set i.
std::uint32_t fvf_stride(std::uint32_t fvf);
std::uint32_t fvf_texcoord_floats(std::uint32_t fvf, std::uint32_t index);

// Vertex-shader declarations (stream 0 data only).
constexpr std::uint32_t D3DVSDT_FLOAT1 = 0;
constexpr std::uint32_t D3DVSDT_FLOAT2 = 1;
constexpr std::uint32_t D3DVSDT_FLOAT3 = 2;
constexpr std::uint32_t D3DVSDT_FLOAT4 = 3;
constexpr std::uint32_t D3DVSDT_D3DCOLOR = 4;
constexpr std::uint32_t D3DVSDT_UBYTE4 = 5;
constexpr std::uint32_t D3DVSDT_SHORT2 = 6;
constexpr std::uint32_t D3DVSDT_SHORT4 = 7;
constexpr std::uint32_t D3DVSD_TOKEN_STREAM = 1;
constexpr std::uint32_t D3DVSD_TOKEN_STREAMDATA = 2;
constexpr std::uint32_t D3DVSD_TOKENTYPESHIFT = 29;
constexpr std::uint32_t D3DVSD_DATATYPESHIFT = 16;
constexpr std::uint32_t D3DVSD_STREAM(std::uint32_t stream) {
  return (D3DVSD_TOKEN_STREAM << D3DVSD_TOKENTYPESHIFT) | stream;
}
constexpr std::uint32_t D3DVSD_REG(std::uint32_t reg, std::uint32_t type) {
  return (D3DVSD_TOKEN_STREAMDATA << D3DVSD_TOKENTYPESHIFT) | (type << D3DVSD_DATATYPESHIFT) | reg;
}
constexpr std::uint32_t D3DVSD_SKIP(std::uint32_t dwords) {
  return (D3DVSD_TOKEN_STREAMDATA << D3DVSD_TOKENTYPESHIFT) | 0x10000000u | (dwords << D3DVSD_DATATYPESHIFT);
}
constexpr std::uint32_t D3DVSD_END() { return 0xFFFFFFFFu; }
constexpr std::uint32_t kMaxVertexShaderConstants = 96;

struct D3DCOLORVALUE {
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};
struct D3DVECTOR {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct D3DMATRIX {
  float m[4][4] = {};
};
struct D3DMATERIAL8 {
  D3DCOLORVALUE Diffuse, Ambient, Specular, Emissive;
  float Power = 0.0f;
};
enum D3DLIGHTTYPE : std::uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };
struct D3DLIGHT8 {
  D3DLIGHTTYPE Type = D3DLIGHT_DIRECTIONAL;
  D3DCOLORVALUE Diffuse, Specular, Ambient;
  D3DVECTOR Position, Direction;
  float Range = 0.0f, Falloff = 0.0f, Attenuation0 = 0.0f, Attenuation1 = 0.0f, Attenuation2 = 0.0f, Theta = 0.0f,
        Phi = 0.0f;
};
struct D3DVIEWPORT8 {
  std::uint32_t X = 0, Y = 0, Width = 0, Height = 0;
  float MinZ = 0.0f, MaxZ = 1.0f;
};
struct D3DRECT {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct RECT {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// True when r is non-empty and lies within a width x height surface.
bool rect_within(const RECT& r, std::uint32_t width, std::uint32_t height);
struct POINT {
  std::int32_t x = 0, y = 0;
};
struct D3DBOX {
  std::uint32_t Left = 0, Top = 0, Right = 0, Bottom = 0, Front = 0, Back = 1;
};
struct D3DLOCKED_RECT {
  std::int32_t Pitch = 0;
  void* pBits = nullptr;
};
struct D3DSURFACE_DESC {
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  D3DRESOURCETYPE Type = D3DRTYPE_SURFACE;
  std::uint32_t Usage = 0;
  D3DPOOL Pool = D3DPOOL_DEFAULT;
  std::uint32_t Size = 0;
  D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
};
struct D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format = D3DFMT_VERTEXDATA;
  D3DRESOURCETYPE Type = D3DRTYPE_VERTEXBUFFER;
  std::uint32_t Usage = 0;
  D3DPOOL Pool = D3DPOOL_DEFAULT;
  std::uint32_t Size = 0;
  std::uint32_t FVF = 0;
};
struct D3DINDEXBUFFER_DESC {
  D3DFORMAT Format = D3DFMT_INDEX16;
  D3DRESOURCETYPE Type = D3DRTYPE_INDEXBUFFER;
  std::uint32_t Usage = 0;
  D3DPOOL Pool = D3DPOOL_DEFAULT;
  std::uint32_t Size = 0;
};

class Direct3DDevice8;
class Direct3DTexture8;
// The private records of the resources: GL objects, contents and lock
// bookkeeping (d3d8_impl.h).
struct SurfaceLocal;
struct TextureLocal;
struct BufferLocal;

// Shared by every object: the reference count.
class Direct3DResource8 {
 public:
  std::uint32_t AddRef() { return ++refs_; }
  std::uint32_t Release();
  D3DPOOL pool() const { return pool_; }

 protected:
  Direct3DResource8(Direct3DDevice8* device, D3DPOOL pool);
  virtual ~Direct3DResource8();
  // Called when the count reaches zero: frees the object (a texture level
  // instead hands its reference back to the texture).
  virtual void last_release() { delete this; }
  Direct3DDevice8* device_;
  D3DPOOL pool_;
  std::uint32_t refs_ = 1;
  bool owns_device_ref_ = true;  // false for the device's own surfaces and texture levels

  friend class Direct3DDevice8;
};

// A surface: a level of a texture, the back buffer, a render target, a depth
// buffer or an offscreen plain surface.
class Direct3DSurface8 : public Direct3DResource8 {
 public:
  HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, std::uint32_t flags);
  HRESULT UnlockRect();
  // The texture this surface is a level of (with a reference), or null.
  HRESULT GetContainer(Direct3DTexture8** texture);

  // Implementation details; the GL objects and the lock bookkeeping are in
  // the private record (d3d8_impl.h).
  D3DSURFACE_DESC desc_;
  Direct3DTexture8* parent_ = nullptr;  // not referenced: the level keeps its texture alive
  std::uint32_t level_ = 0;
  bool is_backbuffer_ = false;
  std::unique_ptr<SurfaceLocal> local_;

 private:
  Direct3DSurface8(Direct3DDevice8* device, D3DPOOL pool);
  ~Direct3DSurface8() override;
  void last_release() override;
  friend class Direct3DDevice8;
  friend class Direct3DTexture8;
  friend struct DeviceImpl;
};

class Direct3DTexture8 : public Direct3DResource8 {
 public:
  std::uint32_t GetLevelCount() const;
  HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) const;
  HRESULT GetSurfaceLevel(std::uint32_t level, Direct3DSurface8** surface);
  HRESULT LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, std::uint32_t flags);
  HRESULT UnlockRect(std::uint32_t level);

  // Implementation details; the levels, the GL texture and the lock
  // bookkeeping are in the private record (d3d8_impl.h).
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  std::uint32_t usage_ = 0;
  std::unique_ptr<TextureLocal> local_;

 private:
  Direct3DTexture8(Direct3DDevice8* device, D3DPOOL pool);
  ~Direct3DTexture8() override;
  void upload(std::uint32_t level, const RECT& rect);
  friend class Direct3DDevice8;
  friend class Direct3DSurface8;
  friend struct DeviceImpl;
};

class Direct3DVertexBuffer8 : public Direct3DResource8 {
 public:
  HRESULT Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data, std::uint32_t flags);
  HRESULT Unlock();
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) const;

  D3DVERTEXBUFFER_DESC desc_;
  std::unique_ptr<BufferLocal> local_;  // contents, GL buffer, lock (d3d8_impl.h)

 private:
  Direct3DVertexBuffer8(Direct3DDevice8* device, D3DPOOL pool);
  ~Direct3DVertexBuffer8() override;
  friend class Direct3DDevice8;
};

class Direct3DIndexBuffer8 : public Direct3DResource8 {
 public:
  HRESULT Lock(std::uint32_t offset, std::uint32_t size, std::uint8_t** data, std::uint32_t flags);
  HRESULT Unlock();
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) const;

  D3DINDEXBUFFER_DESC desc_;
  std::unique_ptr<BufferLocal> local_;  // contents, GL buffer, lock (d3d8_impl.h)

 private:
  Direct3DIndexBuffer8(Direct3DDevice8* device, D3DPOOL pool);
  ~Direct3DIndexBuffer8() override;
  friend class Direct3DDevice8;
};

struct DeviceImpl;  // GL objects and shadow state, private to d3d8.cpp

class Direct3DDevice8 {
 public:
  std::uint32_t AddRef() { return ++refs_; }
  std::uint32_t Release();

  HRESULT TestCooperativeLevel();
  HRESULT GetDeviceCaps(D3DCAPS8* caps) const;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) const;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params);
  HRESULT Present(const RECT* source, const RECT* dest, WindowHandle override_window, const void* dirty);
  HRESULT GetBackBuffer(std::uint32_t index, std::uint32_t type, Direct3DSurface8** surface);

  HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                        D3DFORMAT format, D3DPOOL pool, Direct3DTexture8** texture);
  HRESULT CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, D3DPOOL pool,
                             Direct3DVertexBuffer8** buffer);
  HRESULT CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                            Direct3DIndexBuffer8** buffer);
  HRESULT CreateRenderTarget(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                             D3DMULTISAMPLE_TYPE multisample, std::uint32_t lockable, Direct3DSurface8** surface);
  HRESULT CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                    D3DMULTISAMPLE_TYPE multisample, Direct3DSurface8** surface);
  HRESULT CreateImageSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                             Direct3DSurface8** surface);
  // Copies rectangles between surfaces of the same format (no stretching).
  HRESULT CopyRects(Direct3DSurface8* source, const RECT* source_rects, std::uint32_t count,
                    Direct3DSurface8* dest, const POINT* dest_points);
  // System-memory texture into a default-pool texture of the same description.
  HRESULT UpdateTexture(Direct3DTexture8* source, Direct3DTexture8* dest);

  HRESULT SetRenderTarget(Direct3DSurface8* render_target, Direct3DSurface8* depth);
  HRESULT GetRenderTarget(Direct3DSurface8** surface);
  HRESULT GetDepthStencilSurface(Direct3DSurface8** surface);

  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT Clear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                std::uint32_t stencil);
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) const;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport);
  HRESULT GetViewport(D3DVIEWPORT8* viewport) const;
  HRESULT SetMaterial(const D3DMATERIAL8* material);
  HRESULT GetMaterial(D3DMATERIAL8* material) const;
  HRESULT SetLight(std::uint32_t index, const D3DLIGHT8* light);
  HRESULT LightEnable(std::uint32_t index, int enable);
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t* value) const;
  HRESULT SetTexture(std::uint32_t stage, Direct3DTexture8* texture);
  HRESULT GetTexture(std::uint32_t stage, Direct3DTexture8** texture) const;
  HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value);
  HRESULT GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t* value) const;
  HRESULT ValidateDevice(std::uint32_t* passes) const;

  // A handle is an FVF code (even) or a shader made by CreateVertexShader
  // (odd). The function tokens are those of D3DXAssembleShader (vs.1.1).
  HRESULT CreateVertexShader(const std::uint32_t* declaration, const std::uint32_t* function, std::uint32_t* handle,
                             std::uint32_t usage);
  HRESULT DeleteVertexShader(std::uint32_t handle);
  HRESULT SetVertexShaderConstant(std::uint32_t reg, const void* data, std::uint32_t count);
  HRESULT GetVertexShaderConstant(std::uint32_t reg, void* data, std::uint32_t count) const;
  HRESULT SetVertexShader(std::uint32_t handle);
  HRESULT GetVertexShader(std::uint32_t* handle) const;
  HRESULT SetPixelShader(std::uint32_t handle);
  HRESULT SetStreamSource(std::uint32_t stream, Direct3DVertexBuffer8* buffer, std::uint32_t stride);
  HRESULT SetIndices(Direct3DIndexBuffer8* buffer, std::uint32_t base_vertex_index);

  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, std::uint32_t start_vertex, std::uint32_t primitive_count);
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, std::uint32_t min_index, std::uint32_t num_vertices,
                               std::uint32_t start_index, std::uint32_t primitive_count);
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitive_count, const void* vertex_data,
                          std::uint32_t stride);
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t min_index, std::uint32_t num_vertices,
                                 std::uint32_t primitive_count, const void* index_data, D3DFORMAT index_format,
                                 const void* vertex_data, std::uint32_t stride);

  // Stand-in extras (tests and diagnostics).
  // Makes the device lost as a real display change would: Present and
  // TestCooperativeLevel report the loss until Reset.
  void force_device_lost();
  // Reads the pixels of a colour surface (null: the current render target) as
  // A8R8G8B8 words, top row first. False for a depth surface or bad rect.
  bool read_pixels(Direct3DSurface8* surface, int x, int y, int width, int height, std::uint32_t* out);
  // The next Present also reads the back buffer as it is shown into `out`
  // (read_pixels words, width x height); null cancels. The caller keeps
  // `out` alive until that Present.
  struct FrameCapture {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    bool done = false;
  };
  void capture_next_present(FrameCapture* out);
  // Number of fixed-function programs generated so far.
  std::uint32_t program_count() const;
  // Number of GL state changes applied since creation.
  std::uint64_t state_change_count() const;
  // Number of live default-pool resources (Reset refuses while any exist).
  std::uint32_t default_pool_count() const;
  // Waits for the GL pipeline to finish (benchmarks).
  void finish();

  DeviceImpl* impl_ = nullptr;

 private:
  Direct3DDevice8() = default;
  ~Direct3DDevice8();
  std::uint32_t refs_ = 1;
  friend class Direct3D8;
  friend class Direct3DResource8;
  friend class Direct3DTexture8;
  friend class Direct3DSurface8;
  friend class Direct3DVertexBuffer8;
  friend class Direct3DIndexBuffer8;
  friend struct DeviceImpl;
};

class Direct3D8 {
 public:
  std::uint32_t AddRef() { return ++refs_; }
  std::uint32_t Release();

  std::uint32_t GetAdapterCount() const { return 1; }
  std::uint32_t GetAdapterModeCount(std::uint32_t adapter) const;
  HRESULT EnumAdapterModes(std::uint32_t adapter, std::uint32_t mode, D3DDISPLAYMODE* out) const;
  HRESULT GetAdapterDisplayMode(std::uint32_t adapter, D3DDISPLAYMODE* mode) const;
  HRESULT CheckDeviceType(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT display_format,
                          D3DFORMAT backbuffer_format, int windowed) const;
  HRESULT CheckDeviceFormat(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, std::uint32_t usage,
                            D3DRESOURCETYPE resource_type, D3DFORMAT check_format) const;
  HRESULT CheckDepthStencilMatch(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                 D3DFORMAT render_target_format, D3DFORMAT depth_format) const;
  HRESULT GetDeviceCaps(std::uint32_t adapter, D3DDEVTYPE type, D3DCAPS8* caps) const;
  HRESULT CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, WindowHandle focus_window,
                       std::uint32_t behavior_flags, D3DPRESENT_PARAMETERS* params, Direct3DDevice8** device);

 private:
  Direct3D8() = default;
  ~Direct3D8() = default;
  std::vector<D3DDISPLAYMODE> modes_;
  std::uint32_t refs_ = 1;
  friend Direct3D8* Direct3DCreate8(std::uint32_t sdk_version);
};

// Null when the SDK version is not 220 or video cannot start.
Direct3D8* Direct3DCreate8(std::uint32_t sdk_version);

// Test hook: a limit on video memory. Default-pool textures, render targets
// and depth surfaces larger than this many pixels fail with
// D3DERR_OUTOFVIDEOMEMORY (0: no limit).
void d3d8_set_video_memory_limit(std::uint64_t pixels);

// Diagnostics: bytes of texture contents every device holds in system memory
// now (the copies of locked or recently locked levels, and the contents of
// system-memory and scratch textures).
std::uint64_t d3d8_texture_copy_bytes();

}  // namespace plat

// vs.1.1 vertex shaders: the assembler stand-in and the translation to GLSL.
//
// The text is checked and kept as it is (packed between the version and end
// tokens); the device translates it when the shader is created. Every
// instruction becomes one GLSL statement computing a vec4 and writing the
// destination's mask. Semantics follow Direct3D: scalar sources take the
// replicated component (w when no swizzle is given), rsq works on |x| and
// gives +infinity for 0, rcp of 0 is +infinity, a0 takes the floor, lit
// clamps its power to +-128, and the colour and fog outputs saturate (done
// by the program around the body).
#include <cctype>
#include <cstring>
#include <sstream>

#include "platform/d3d8_impl.h"
#include "platform/d3dx8.h"

namespace plat {

namespace {

// First word of the packed shader: D3DXAssembleShader writes it and CreateVertexShader refuses a
// function that starts with anything else, so the two must agree on it.
constexpr std::uint32_t kVersionToken = 0xFFFE0101u;
constexpr std::uint32_t kEndToken = 0x0000FFFFu;
constexpr int kTempCount = 12;
constexpr int kInputCount = 16;
// Texture coordinate outputs with a variable of their own; reg_name sends higher numbers to a
// shared dummy.
constexpr int kTexOutputs = 4;

// One parsed operand. A source fills expr and, when it is a constant, const_index or rel, which
// matrix_row uses to step through rows; a destination fills reg and mask.
struct Operand {
  std::string expr;     // vec4 GLSL expression, swizzle applied
  bool replicate = false;
  std::string reg;      // destination: the GLSL lvalue
  std::string mask;     // destination: write mask letters
  int const_index = -1; // plain constant register (for matrix rows)
  std::string rel;      // relative constant base "a0x + n"
  bool negate = false;
  std::string swizzle;
};

// Strips carriage returns too, so text with CRLF line ends parses the same. A blank string comes
// back empty.
std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Accepts digits only, so signs, blanks and an empty string are refused: "r" alone is not taken
// for r0. out is written only on success.
bool parse_int(const std::string& s, int& out) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  out = std::stoi(s);
  return true;
}

// Checks swizzles and write masks alike. Empty text is refused, so a trailing dot as in "r0." is
// an error.
bool valid_letters(const std::string& s) {
  if (s.empty() || s.size() > 4) return false;
  for (char c : s)
    if (c != 'x' && c != 'y' && c != 'z' && c != 'w') return false;
  return true;
}

// Register name to GLSL; false when unknown or out of range.
// A register name: the prefix and the number (built by appending, which
// also keeps GCC 12's string-overlap warning quiet).
std::string numbered(const char* prefix, int n) {
  std::string s = prefix;
  s += std::to_string(n);
  return s;
}

// Tries each register form in turn and stores the GLSL name in op.reg. The dest flag decides which
// files are open: v and c registers are matched for sources only, and a0 for destinations only,
// since a source reaches a0 just through the c[a0.x + n] form.
bool reg_name(const std::string& r, bool dest, Operand& op, std::string& error) {
  int n = 0;
  if (r == "oPos") {
    op.reg = "oPos";
  } else if (r == "oFog") {
    op.reg = "oFog";
  } else if (r.rfind("oD", 0) == 0 && parse_int(r.substr(2), n) && n <= 1) {
    op.reg = numbered("oD", n);
  } else if (r.rfind("oT", 0) == 0 && parse_int(r.substr(2), n) && n < 8) {
    // oT4 to oT7 are legal names but have no real output, so writes to them land in oTx, which the
    // program around the body has to declare.
    op.reg = n < kTexOutputs ? numbered("oT", n) : "oTx";
  } else if (r[0] == 'r' && parse_int(r.substr(1), n) && n < kTempCount) {
    op.reg = numbered("r", n);
  } else if (!dest && r[0] == 'v' && parse_int(r.substr(1), n) && n < kInputCount) {
    op.reg = numbered("v", n);
  } else if (!dest && r[0] == 'c' && parse_int(r.substr(1), n) && n < static_cast<int>(kMaxVertexShaderConstants)) {
    op.reg = numbered("c[", n) + "]";
    // Kept as a number besides the text, because a matrix operand needs the registers that follow:
    // m4x4 with c4 reads c[4] to c[7].
    op.const_index = n;
  } else if (!dest && r.rfind("c[a0.x", 0) == 0 && r.back() == ']') {
    // Takes what stands between "c[a0.x" and "]". For "c[a0.x + 5]" that is "+ 5" after trimming,
    // giving offset 5 and the base "a0x + 5"; "c[a0.x]" leaves nothing and keeps offset 0.
    std::string inner = trim(r.substr(6, r.size() - 7));
    int offset = 0;
    if (!inner.empty()) {
      if (inner[0] != '+' || !parse_int(trim(inner.substr(1)), offset)) {
        error = "bad relative address " + r;
        return false;
      }
    }
    op.rel = "a0x + " + std::to_string(offset);
    // The address is known only when the shader runs, so the generated code clamps it: a0x = -3
    // with offset 0 reads c[0] instead of indexing outside the array.
    op.reg = "c[clamp(" + op.rel + ", 0, 95)]";
  } else if (dest && r == "a0") {
    op.reg = "a0";
  } else {
    error = "bad register " + r;
    return false;
  }
  if (dest && (op.reg[0] == 'c' || op.reg[0] == 'v')) {
    error = "read-only destination " + r;
    return false;
  }
  return true;
}

// Peels the operand from the outside in: a leading minus, then the swizzle, then the register
// name. The sign is put back around the swizzled expression, so "-c2.x" becomes "(-c[2].xxxx)".
bool parse_source(const std::string& text, Operand& op, std::string& error) {
  std::string t = trim(text);
  if (!t.empty() && t[0] == '-') {
    op.negate = true;
    t = trim(t.substr(1));
  }
  std::string reg = t, sw;
  std::size_t dot = t.rfind('.');
  // The last dot starts a swizzle only when no bracket closes after it; in "c[a0.x + 1]" the dot
  // belongs to the address, while "c[a0.x + 1].y" ends in a real swizzle.
  if (dot != std::string::npos && t.find(']', dot) == std::string::npos) {
    reg = t.substr(0, dot);
    sw = t.substr(dot + 1);
    if (!valid_letters(sw)) {
      error = "bad swizzle " + t;
      return false;
    }
  }
  if (reg.empty() || !reg_name(reg, false, op, error)) {
    // reg_name reports its own errors; the message is still empty here when no register was left
    // to look up, as for a lone "-".
    if (error.empty()) error = "bad source " + t;
    return false;
  }
  op.swizzle = sw;
  op.replicate = sw.size() == 1;
  // A short swizzle repeats its last letter up to four, so ".xy" becomes ".xyyy" and each source
  // stays a vec4. With no swizzle the register is used whole.
  std::string full = sw;
  while (!full.empty() && full.size() < 4) full += full.back();
  std::string e = op.reg + (full.empty() ? std::string() : "." + full);
  op.expr = op.negate ? "(-" + e + ")" : e;
  return true;
}

// Without a mask all four components are written. Negation has no meaning on a destination, so a
// leading minus ends up as a bad register name.
bool parse_dest(const std::string& text, Operand& op, std::string& error) {
  std::string t = trim(text), reg = t, mask = "xyzw";
  std::size_t dot = t.find('.');
  if (dot != std::string::npos) {
    reg = t.substr(0, dot);
    mask = t.substr(dot + 1);
    if (!valid_letters(mask)) {
      error = "bad write mask " + t;
      return false;
    }
  }
  if (!reg_name(reg, true, op, error)) return false;
  op.mask = mask;
  return true;
}

// A row of a matrix source: constant n + i (or the relative base + i).
std::string matrix_row(const Operand& m, int i) {
  // The row number is added inside the clamp, so a relative matrix near the end of the constants
  // repeats c[95] rather than running past it; the fixed form below is limited in the same way,
  // c94 giving rows 94, 95, 95, 95.
  if (!m.rel.empty()) return "c[clamp(" + m.rel + " + " + std::to_string(i) + ", 0, 95)]";
  return "c[" + std::to_string(std::min(m.const_index + i, 95)) + "]";
}

// Relies on the padding done by parse_source: a single letter fills all components, and ".xy"
// yields y because its w place was filled with the last letter.
std::string scalar(const Operand& s) { return s.replicate ? "(" + s.expr + ").x" : "(" + s.expr + ").w"; }

}  // namespace

// Handles share one field with vertex formats (impl_->fvf), and the low bit tells them apart.
// CreateVertexShader sets it on each handle it gives out.
bool is_shader_handle(std::uint32_t handle) { return (handle & 1u) != 0; }

// Works line by line: strip comments, split the operands, check their number against the
// instruction table, then emit one statement. body is assigned only at the very end, so a failed
// translation leaves the caller's string as it was.
bool translate_vs11(const std::string& text, std::string& body, std::string& error) {
  std::istringstream in(text);
  std::string line;
  bool version = false;
  std::ostringstream out;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    std::size_t comment = line.find(';');
    if (comment != std::string::npos) line = line.substr(0, comment);
    comment = line.find("//");
    if (comment != std::string::npos) line = line.substr(0, comment);
    line = trim(line);
    if (line.empty()) continue;
    // The first line that is not blank or comment must name the version; blank and comment lines
    // ahead of it have been skipped already.
    if (!version) {
      if (line != "vs.1.1" && line != "vs.1.0") {
        error = "line 1: expected vs.1.1";
        return false;
      }
      version = true;
      continue;
    }
    std::size_t space = line.find_first_of(" \t");
    std::string op = line.substr(0, space);
    std::vector<std::string> args;
    if (space != std::string::npos) {
      std::string rest = line.substr(space + 1);
      std::string cur;
      int depth = 0;
      for (char c : rest) {
        if (c == '[') ++depth;
        if (c == ']') --depth;
        // Only a comma outside brackets separates operands. The pieces keep their blanks, which
        // parse_dest and parse_source trim.
        if (c == ',' && depth == 0) {
          args.push_back(cur);
          cur.clear();
        } else {
          cur += c;
        }
      }
      args.push_back(cur);
    }
    // Callers may pass error itself as why: the new text is built completely before it is
    // assigned, so the prefix is added without losing the message.
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(line_no) + ": " + why;
      return false;
    };
    struct Shape {
      const char* name;
      // Number of source operands, the destination not counted; -1 marks nop, which emits nothing.
      int sources;
    };
    static const Shape kShapes[] = {{"mov", 1},  {"add", 2},  {"sub", 2},  {"mul", 2},  {"mad", 3},  {"dp3", 2},
                                    {"dp4", 2},  {"rsq", 1},  {"rcp", 1},  {"min", 2},  {"max", 2},  {"slt", 2},
                                    {"sge", 2},  {"lit", 1},  {"dst", 2},  {"expp", 1}, {"logp", 1}, {"exp", 1},
                                    {"log", 1},  {"frc", 1},  {"m4x4", 2}, {"m4x3", 2}, {"m3x4", 2}, {"m3x3", 2},
                                    {"m3x2", 2}, {"nop", -1}};
    // -2 means no table entry matched, which keeps an unknown name apart from nop.
    int sources = -2;
    for (const Shape& sh : kShapes)
      if (op == sh.name) sources = sh.sources;
    if (sources == -2) return fail("unknown instruction " + op);
    if (sources == -1) continue;
    if (static_cast<int>(args.size()) != sources + 1) return fail("wrong operand count for " + op);
    Operand d;
    if (!parse_dest(args[0], d, error)) return fail(error);
    Operand s[3];
    for (int i = 0; i < sources; ++i)
      if (!parse_source(args[static_cast<std::size_t>(i) + 1], s[i], error)) return fail(error);
    if (d.reg == "a0") {
      if (op != "mov") return fail("a0 is written by mov only");
      // a0 becomes the integer a0x that relative constants index with. floor comes before int()
      // because GLSL's int() drops the fraction towards zero: -1.5 has to give -2, not -1.
      out << "  a0x = int(floor((" << s[0].expr << ").x));\n";
      continue;
    }
    bool matrix = op[0] == 'm' && op.size() == 4 && op[2] == 'x';
    // Rows are found by counting up from a constant register, so a temporary or an input cannot
    // serve as the matrix.
    if (matrix && s[1].const_index < 0 && s[1].rel.empty()) return fail("matrix operand must be a constant");
    std::string r;
    // For instructions with fewer sources the later references name empty strings, which the
    // branches below for those instructions do not use.
    const std::string &a = s[0].expr, &b = s[1].expr, &c = s[2].expr;
    // Each branch must produce a vec4, since the destination mask is applied to it as a swizzle.
    // Scalar results are therefore spread with vec4(), while lit_d3d and expp_d3d are used bare
    // and have to return a vec4 themselves. Comparisons turn into 1.0 or 0.0 per component.
    if (op == "mov") r = a;
    else if (op == "add") r = a + " + " + b;
    else if (op == "sub") r = a + " - " + b;
    else if (op == "mul") r = a + " * " + b;
    else if (op == "mad") r = a + " * " + b + " + " + c;
    else if (op == "dp3") r = "vec4(dot((" + a + ").xyz, (" + b + ").xyz))";
    else if (op == "dp4") r = "vec4(dot(" + a + ", " + b + "))";
    else if (op == "rsq") r = "vec4(rsq_d3d(" + scalar(s[0]) + "))";
    else if (op == "rcp") r = "vec4(rcp_d3d(" + scalar(s[0]) + "))";
    else if (op == "min") r = "min(" + a + ", " + b + ")";
    else if (op == "max") r = "max(" + a + ", " + b + ")";
    else if (op == "slt") r = "vec4(lessThan(" + a + ", " + b + "))";
    else if (op == "sge") r = "vec4(greaterThanEqual(" + a + ", " + b + "))";
    else if (op == "lit") r = "lit_d3d(" + a + ")";
    else if (op == "dst") r = "vec4(1.0, (" + a + ").y * (" + b + ").y, (" + a + ").z, (" + b + ").w)";
    else if (op == "expp" || op == "exp") r = "expp_d3d(" + scalar(s[0]) + ")";
    else if (op == "logp" || op == "log") r = "vec4(logp_d3d(" + scalar(s[0]) + "))";
    else if (op == "frc") r = "fract(" + a + ")";
    else if (matrix) {
      // The name gives the shape: m4x3 has four columns and three rows, so it becomes three
      // four-component dot products, one for each result component.
      int cols = op[1] - '0', rows = op[3] - '0';
      std::string v = cols == 4 ? a : "vec4((" + a + ").xyz, 0.0)";
      r = "vec4(";
      for (int i = 0; i < 4; ++i) {
        if (i) r += ", ";
        if (i < rows) {
          std::string row = matrix_row(s[1], i);
          r += cols == 4 ? "dot(" + v + ", " + row + ")" : "dot((" + a + ").xyz, " + row + ".xyz)";
        } else {
          r += "0.0";
        }
      }
      r += ")";
      // Rows beyond the matrix leave the destination components alone.
      std::string kept;
      for (char m : d.mask)
        if (m - 'x' < rows || (m == 'w' && rows == 4)) kept += m;
      d.mask = kept.empty() ? d.mask : kept;
    }
    // Masking both sides keeps the widths equal: "add r0.xy, v0, c1" gives "r0.xy = (v0 +
    // c[1]).xy;". It also means each destination, oFog included, has to be declared as a vec4.
    out << "  " << d.reg << "." << d.mask << " = (" << r << ")." << d.mask << ";\n";
  }
  if (!version) {
    error = "no version line";
    return false;
  }
  body = out.str();
  return true;
}

// Translates the text only to find errors early and throws the GLSL away; the packed result
// carries the source, which CreateVertexShader translates again.
HRESULT D3DXAssembleShader(const void* source, std::uint32_t length, std::uint32_t, D3DXBuffer** constants,
                           D3DXBuffer** compiled, D3DXBuffer** errors) {
  if (constants) *constants = nullptr;
  if (errors) *errors = nullptr;
  if (!source || !compiled) return D3DERR_INVALIDCALL;
  *compiled = nullptr;
  std::string text(static_cast<const char*>(source), length);
  std::string body, error;
  if (!translate_vs11(text, body, error)) {
    if (errors) {
      std::vector<std::uint8_t> e(error.begin(), error.end());
      // Ends the message with a zero byte so that the caller can read the buffer as a C string.
      e.push_back(0);
      *errors = new D3DXBuffer(std::move(e));
    }
    return D3DERR_INVALIDCALL;
  }
  // version, byte length, text padded to whole tokens, end.
  std::uint32_t words = (length + 3) / 4;
  // Three extra words hold version, length and end token. A text of 10 bytes takes 3 words, 24
  // bytes in all: text at 8, two zero bytes of padding, end token at 20.
  std::vector<std::uint8_t> tokens((3 + words) * 4, 0);
  std::memcpy(tokens.data(), &kVersionToken, 4);
  std::memcpy(tokens.data() + 4, &length, 4);
  std::memcpy(tokens.data() + 8, source, length);
  std::memcpy(tokens.data() + 8 + words * 4, &kEndToken, 4);
  *compiled = new D3DXBuffer(std::move(tokens));
  return D3D_OK;
}

// Walks the declaration to lay out stream 0, then translates the packed text. The shader is stored
// and a number used up only after all checks have passed, so a failed call leaves the device
// unchanged.
HRESULT Direct3DDevice8::CreateVertexShader(const std::uint32_t* declaration, const std::uint32_t* function,
                                            std::uint32_t* handle, std::uint32_t) {
  if (!declaration || !function || !handle || function[0] != kVersionToken) return D3DERR_INVALIDCALL;
  VertexShader vs;
  std::uint32_t stream = 0xffffffffu;
  for (const std::uint32_t* t = declaration; *t != D3DVSD_END(); ++t) {
    std::uint32_t kind = *t >> D3DVSD_TOKENTYPESHIFT;
    if (kind == D3DVSD_TOKEN_STREAM) {
      stream = *t & 0xffff;
    } else if (kind == D3DVSD_TOKEN_STREAMDATA) {
      // Only stream 0 is supported. The starting value of stream is not 0 either, so data that
      // comes before a stream token is refused as well.
      if (stream != 0) return D3DERR_INVALIDCALL;
      // A skip entry: it adds a gap of that many 4-byte words to the stride and creates no
      // element.
      if (*t & 0x10000000u) {
        vs.stride += ((*t >> D3DVSD_DATATYPESHIFT) & 0xf) * 4;
        continue;
      }
      std::uint32_t type = (*t >> D3DVSD_DATATYPESHIFT) & 0xf, reg = *t & 0x1f;
      // Bytes per data type, indexed by the type number, which the next line checks first. Type 2
      // followed by type 4 puts the elements at offsets 0 and 12 and makes the stride 16.
      static const std::uint32_t kSize[] = {4, 8, 12, 16, 4, 4, 4, 8};
      if (type > D3DVSDT_SHORT4 || reg >= 16) return D3DERR_INVALIDCALL;
      vs.elements.push_back(VertexElement{reg, type, vs.stride});
      vs.stride += kSize[type];
    } else if (kind != 0) {
      return D3DERR_INVALIDCALL;  // constants and tessellator tokens are not used
    }
    if (t - declaration > 64) return D3DERR_INVALIDCALL;
  }
  std::uint32_t length = function[1];
  // The length is in bytes and leaves out the padding, so the zero bytes after the text do not
  // reach the translator.
  std::string text(reinterpret_cast<const char*>(function + 2), length);
  std::string error;
  if (!translate_vs11(text, vs.body, error)) return D3DERR_INVALIDCALL;
  // Number 1 gives handle 3, number 2 gives 5: always odd, as is_shader_handle expects. A deleted
  // shader's number is not handed out again.
  std::uint32_t h = (impl_->next_shader++ << 1) | 1u;
  impl_->shaders[h] = std::move(vs);
  *handle = h;
  return D3D_OK;
}

HRESULT Direct3DDevice8::DeleteVertexShader(std::uint32_t handle) {
  if (!impl_->shaders.erase(handle)) return D3DERR_INVALIDCALL;
  // The deleted shader may be the current one; clearing the field keeps later draws from looking
  // up a handle that is gone.
  if (impl_->fvf == handle) impl_->fvf = 0;
  // Generated programs are keyed by the handle, so they would otherwise stay in the map with
  // nothing left to use them.
  impl_->drop_shader_programs(handle);
  return D3D_OK;
}

HRESULT Direct3DDevice8::SetVertexShaderConstant(std::uint32_t reg, const void* data, std::uint32_t count) {
  // Comparing count with the room left after reg cannot wrap round, as reg + count could; reg is
  // known to be below the limit by then.
  if (!data || reg >= kMaxVertexShaderConstants || count > kMaxVertexShaderConstants - reg) return D3DERR_INVALIDCALL;
  // A register is four floats, 16 bytes. The data goes into the shadow copy, and the dirty flag
  // marks it for upload.
  std::memcpy(impl_->vs_constants + reg * 4, data, count * 16);
  impl_->constants_dirty = true;
  return D3D_OK;
}

// Answers from the shadow copy, so it needs no read from GL and returns values not yet uploaded as
// well.
HRESULT Direct3DDevice8::GetVertexShaderConstant(std::uint32_t reg, void* data, std::uint32_t count) const {
  if (!data || reg >= kMaxVertexShaderConstants || count > kMaxVertexShaderConstants - reg) return D3DERR_INVALIDCALL;
  std::memcpy(data, impl_->vs_constants + reg * 4, count * 16);
  return D3D_OK;
}

}  // namespace plat

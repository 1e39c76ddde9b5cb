#include "view/renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "host/core/scene.hpp"
#include "host/platform/render.hpp"
#include "host/platform/texture.hpp"
#include "host/platform/ui.hpp"
#include "view/gl.hpp"
#include "view/shaders.hpp"

namespace dread::view {

struct SceneRenderer::Program {
  GLuint id = 0;
  uint64_t frame = 0;  // the frame whose lights it holds
  std::map<std::string, GLint, std::less<>> uniforms;
  // Asks the driver once per name and answers from the map afterwards. A name the program lacks is
  // remembered as -1, which the glUniform calls silently ignore.
  GLint at(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    return uniforms[name] = glGetUniformLocation(id, name);
  }
  // An id of 0 marks a failed link. The renderer's programs are members, so this runs after the
  // body of ~SceneRenderer, and the context must still be current then.
  ~Program() {
    if (id) glDeleteProgram(id);
  }
};

// The shaders' texts: those read from a folder at run time by name, the rest built in.
struct SceneRenderer::Sources {
  std::map<std::string, std::string, std::less<>> texts;
  std::filesystem::path folder;  // where `texts` were read; empty: all built in
  std::string_view of(std::string_view name) const {
    auto it = texts.find(name);
    return it != texts.end() ? std::string_view(it->second) : shaderSource(name);
  }
  std::string where(std::string_view name) const {
    return texts.count(name) ? (folder / std::string(name)).string() : std::string(name);
  }
};

// Plain handles with no destructor: ~SceneRenderer frees them. `count` is the number of indices,
// not triangles: 36 for the box.
struct SceneRenderer::Mesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

// What was uploaded for a picture. `applies`, `width` and `height` are compared with the picture
// to detect a stale upload; `used` is the frame that last asked for it and drives the sweep.
struct SceneRenderer::TextureSlot {
  GLuint id = 0;
  int applies = -1;
  int width = 0, height = 0;
  uint64_t used = 0;
};

namespace {

// False, with the driver's log in `error`, when `status` of the shader or program `id` is not set.
template <class Get, class Log>
bool succeeded(GLuint id, GLenum status, Get get, Log log, std::string_view what, std::string& error) {
  GLint ok = 0;
  get(id, status, &ok);
  if (ok) return true;
  // Zeroed, so an empty log still leaves a terminated string; a log longer than the buffer is cut.
  char text[2048] = {};
  log(id, sizeof text, nullptr, text);
  error = std::string(what) + ": " + text;
  return false;
}

// The driver's log as "FILE:LINE:COL: error: ..." lines. Source string 0 is `name`, 1 the
// pasted lighting (see compile); Mesa writes "0:12(5): error: ...", others "0(12) : error ...".
std::string compilerLines(const std::string& log, const SceneRenderer::Sources& src, std::string_view name) {
  static const std::regex line(R"(^\s*(\d+)[:(](\d+)\)?(?:\((\d+)\))?\s*:\s*(error|warning)\s*:?\s*(.*)$)");
  std::istringstream in(log);
  std::string out, l;
  while (std::getline(in, l)) {
    std::smatch m;
    if (l.empty()) continue;
    if (!std::regex_match(l, m, line)) {
      out += src.where(name) + ": error: " + l + "\n";
      continue;
    }
    if (m[4] != "error") continue;
    out += src.where(m[1] == "1" ? std::string_view("lighting.glsl") : name) + ":" + m[2].str() + ":" +
           (m[3].matched ? m[3].str() : "1") + ": error: " + m[5].str() + "\n";
  }
  if (out.empty()) out = src.where(name) + ": error: the shader does not compile\n";
  out.pop_back();
  return out;
}

GLuint compile(GLenum kind, std::string_view name, const SceneRenderer::Sources& sources, std::string& error,
               const std::string& defines = {}) {
  std::string src(sources.of(name));
  if (src.empty()) {
    error = "no shader " + std::string(name);
    return 0;
  }
  // The surface programs share their lighting: pasted in at the marker line, as source string 1
  // so that the compiler's lines name the file they are in.
  constexpr std::string_view marker = "// @lighting";
  if (auto at = src.find(marker); at != std::string::npos) {
    const auto markerLine = 1 + std::count(src.begin(), src.begin() + static_cast<ptrdiff_t>(at), '\n');
    src.replace(at, marker.size(),
                "\n#line 1 1\n" + std::string(sources.of("lighting.glsl")) + "\n#line " + std::to_string(markerLine) + " 0\n");
  }
  // A variant's defines go right after the version line.
  if (!defines.empty())
    if (auto eol = src.find('\n'); eol != std::string::npos) src.insert(eol + 1, defines + "#line 2\n");
  GLuint s = glCreateShader(kind);
  const char* text = src.data();
  const auto len = static_cast<GLint>(src.size());
  glShaderSource(s, 1, &text, &len);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[4096] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  error = compilerLines(log, sources, name);
  glDeleteShader(s);
  return 0;
}

GLuint link(std::string_view vert, std::string_view frag, const SceneRenderer::Sources& sources, std::string& error,
            const std::string& defines = {}) {
  GLuint v = compile(GL_VERTEX_SHADER, vert, sources, error);
  if (!v) return 0;
  GLuint f = compile(GL_FRAGMENT_SHADER, frag, sources, error, defines);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  if (succeeded(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, sources.where(frag) + ": error", error)) return p;
  glDeleteProgram(p);
  return 0;
}

// Eight tightly packed floats. init describes these fields to the vertex array as attributes 0, 1
// and 2, so a change here needs the same change there.
struct Vertex {
  glm::vec3 p, n;
  glm::vec2 uv;
};

// Every triangle turns counter-clockwise seen from the side its normals face, so back faces can be culled.
void orient(const std::vector<Vertex>& v, std::vector<uint32_t>& idx) {
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    const Vertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
    // Swapping two indices reverses the turn. The plane's first triangle (0, 1, 2) has a cross
    // product of (0, -1, 0) against summed normals of (0, 3, 0), so -3 makes it (0, 2, 1). The
    // zero-area triangles at the sphere's poles give about 0, and their order does not matter.
    if (glm::dot(glm::cross(b.p - a.p, c.p - a.p), a.n + b.n + c.n) < 0) std::swap(idx[i + 1], idx[i + 2]);
  }
}

constexpr float kPi = 3.14159265358979f;

// A unit cube about the origin. Corners are not shared between faces, since every face needs its
// own normal: 24 vertices, 36 indices.
void box(std::vector<Vertex>& v, std::vector<uint32_t>& idx) {
  const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // `u` is the direction in which the picture's v grows. The top and bottom faces take x instead
    // of y, because y is parallel to their normal and the cross product below would be zero.
    const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    const glm::vec3 w = glm::cross(n, u);
    const auto base = static_cast<uint32_t>(v.size());
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // For the +z face w is (-1, 0, 0), so corner (0, 0) lands at (0.5, -0.5, 0.5).
    for (const glm::vec2& c : corners) v.push_back({n * 0.5f + (c.x - 0.5f) * w + (c.y - 0.5f) * u, n, c});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

// A sphere of diameter 1 as a grid of 25 rings by 33 columns. The last column repeats the first
// one's positions with u = 1, so the picture does not run backwards across the seam.
void sphere(std::vector<Vertex>& v, std::vector<uint32_t>& idx) {
  const int stacks = 24, slices = 32;
  for (int i = 0; i <= stacks; ++i) {
    const float phi = kPi * static_cast<float>(i) / stacks;
    for (int j = 0; j <= slices; ++j) {
      const float theta = 2.0f * kPi * static_cast<float>(j) / slices;
      const glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      v.push_back({n * 0.5f, n, {static_cast<float>(j) / slices, 1.0f - static_cast<float>(i) / stacks}});
    }
  }
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      // `b` is the vertex one ring below `a`, 33 further on: i = 1, j = 0 gives a = 33, b = 66.
      const auto a = static_cast<uint32_t>(i * (slices + 1) + j), b = a + static_cast<uint32_t>(slices + 1);
      idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

// Height 1 and diameter 1, standing along y. The side and the caps have separate vertices because
// their normals differ at the rim.
void cylinder(std::vector<Vertex>& v, std::vector<uint32_t>& idx) {
  const int slices = 32;
  for (int j = 0; j <= slices; ++j) {
    const float t = 2.0f * kPi * static_cast<float>(j) / slices;
    const glm::vec3 n(std::cos(t), 0, std::sin(t));
    const float u = static_cast<float>(j) / slices;
    v.push_back({n * 0.5f + glm::vec3(0, -0.5f, 0), n, {u, 0}});
    v.push_back({n * 0.5f + glm::vec3(0, 0.5f, 0), n, {u, 1}});
  }
  for (int j = 0; j < slices; ++j) {
    // Side vertices come in pairs, bottom then top, so column j starts at 2j: the first strip is
    // (0, 1, 2) and (2, 1, 3).
    const auto a = static_cast<uint32_t>(2 * j);
    idx.insert(idx.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
  }
  for (float y : {-0.5f, 0.5f}) {
    const glm::vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
    const auto centre = static_cast<uint32_t>(v.size());
    v.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int j = 0; j <= slices; ++j) {
      const float t = 2.0f * kPi * static_cast<float>(j) / slices;
      v.push_back({{0.5f * std::cos(t), y, 0.5f * std::sin(t)}, n, {0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)}});
    }
    // A fan round the centre. Both caps use the same index order though they face opposite ways;
    // orient later turns the one that is wrong.
    for (int j = 0; j < slices; ++j) idx.insert(idx.end(), {centre, centre + 1 + static_cast<uint32_t>(j), centre + 2 + static_cast<uint32_t>(j)});
  }
}

// A unit square, either lying at y = 0 and facing +y, or upright at z = 0 and facing -z. It has
// one side, so culling hides it from behind.
void flat(std::vector<Vertex>& v, std::vector<uint32_t>& idx, bool plane) {
  const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const glm::vec2& c : corners) {
    if (plane) v.push_back({{c.x - 0.5f, 0, c.y - 0.5f}, {0, 1, 0}, c});
    else v.push_back({{c.x - 0.5f, c.y - 0.5f, 0}, {0, 0, -1}, c});
  }
  idx.insert(idx.end(), {0, 1, 2, 0, 2, 3});
}

// Outline segments of a unit shape, in its own space.
void outline(Shape s, std::vector<glm::vec3>& seg) {
  // Points come in pairs, one pair per segment, as GL_LINES reads them. Plane and Quad add none,
  // so their wires draw nothing.
  if (s == Shape::Box) {
    for (int axis = 0; axis < 3; ++axis)
      for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
          glm::vec3 p(0), q(0);
          // The two axes across the edge. Their four sign pairs give four parallel edges per axis,
          // 12 in all.
          const int u = (axis + 1) % 3, w = (axis + 2) % 3;
          p[axis] = -0.5f, q[axis] = 0.5f;
          p[u] = q[u] = a ? 0.5f : -0.5f;
          p[w] = q[w] = b ? 0.5f : -0.5f;
          seg.push_back(p), seg.push_back(q);
        }
    return;
  }
  const int n = 32;
  auto circle = [&](int axis, float offset) {
    for (int j = 0; j < n; ++j) {
      // Both ends are written for every segment, as neighbours share no points; the last one ends
      // at a full turn and closes the circle.
      for (int k : {j, j + 1}) {
        const float t = 2.0f * kPi * static_cast<float>(k) / n;
        glm::vec3 p(0);
        p[(axis + 1) % 3] = 0.5f * std::cos(t);
        p[(axis + 2) % 3] = 0.5f * std::sin(t);
        p[axis] = offset;
        seg.push_back(p);
      }
    }
  };
  if (s == Shape::Sphere) {
    for (int axis = 0; axis < 3; ++axis) circle(axis, 0);
  } else if (s == Shape::Cylinder) {
    // Rings about y at the bottom and top, then four upright lines joining them.
    circle(1, -0.5f), circle(1, 0.5f);
    for (glm::vec2 c : {glm::vec2(0.5f, 0), glm::vec2(-0.5f, 0), glm::vec2(0, 0.5f), glm::vec2(0, -0.5f)})
      seg.push_back({c.x, -0.5f, c.y}), seg.push_back({c.x, 0.5f, c.y});
  }
}

// Returns a texture the caller must delete. It stays bound to whichever unit is active, so callers
// choose the unit first.
GLuint makeTexture(int w, int h, GLenum internal, GLenum format, const void* data, bool nearest) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // Rows have no padding. Under the default alignment of 4, a one-byte-per-pixel atlas whose width
  // is not a multiple of 4 would be read skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, format, GL_UNSIGNED_BYTE, data);
  const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  // The default minifying filter expects mipmaps; with level 0 alone the texture would be
  // incomplete, so it must be set.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return id;
}

// A vertex array over one buffer of interleaved float attributes of the given sizes.
void streamArray(GLuint& vao, GLuint& vbo, std::initializer_list<int> sizes) {
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  int stride = 0;
  // Counted in floats: sizes {3, 4} give a stride of 7, or 28 bytes, with the second attribute at
  // byte 12.
  for (int n : sizes) stride += n;
  GLuint index = 0;
  size_t offset = 0;
  for (int n : sizes) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index++, n, GL_FLOAT, GL_FALSE, stride * static_cast<GLsizei>(sizeof(float)),
                          reinterpret_cast<void*>(offset * sizeof(float)));
    offset += static_cast<size_t>(n);
  }
}

// The first of the named texture properties that the material sets.
const Texture2D* anyTexture(const Material* m, std::initializer_list<const char*> names) {
  if (!m) return nullptr;
  for (const char* n : names)
    if (const Texture2D* t = m->GetTexture(n)) return t;
  return nullptr;
}

bool isDissolve(const Material& m) {
  const Shader* s = m.shader();
  // A value set on the material itself is enough, even when it has no shader.
  return (s && (s->name == "Dissolve" || s->declares("_DissolveAmount"))) || m.floats().count("_DissolveAmount");
}

// Vertex and index buffers of one mesh, with its vertex array.
template <class Mesh>
Mesh upload(const std::vector<Vertex>& v, const std::vector<uint32_t>& idx) {
  Mesh m;
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, p)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  m.count = static_cast<GLsizei>(idx.size());
  return m;
}

}  // namespace

const SceneRenderer::Mesh& SceneRenderer::meshOf(const MeshItem& m) {
  if (!m.mesh) return meshes_[static_cast<size_t>(m.shape)];
  auto it = models_.find(m.mesh);
  if (it != models_.end()) return it->second;
  const Model& model = *m.mesh;
  const glm::vec3 centre = (model.boundsMin + model.boundsMax) * 0.5f;
  const glm::vec3 size = glm::max(model.boundsMax - model.boundsMin, glm::vec3(1e-4f));
  std::vector<Vertex> v;
  v.reserve(model.vertices.size());
  for (const Model::Vertex& x : model.vertices)
    v.push_back({(x.position - centre) / size, glm::normalize(x.normal * size), x.uv});
  return models_.emplace(m.mesh, upload<Mesh>(v, model.indices)).first->second;
}

// The OpenGL objects are left to init, which can report failure.
SceneRenderer::SceneRenderer(std::vector<std::filesystem::path> fontFolders) : fonts_(std::move(fontFolders)) {}

SceneRenderer::~SceneRenderer() {
  if (!ui_) return;  // never initialised: no context to free anything in
  for (auto& [model, m] : models_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [t, slot] : textures_) glDeleteTextures(1, &slot.id);
  for (auto& [a, id] : atlases_) glDeleteTextures(1, &id);
  glDeleteTextures(1, &white_);
  glDeleteTextures(1, &noise_);
  glDeleteTextures(1, &shadowAtlas_);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteVertexArrays(1, &quadVao_);
  glDeleteBuffers(1, &quadVbo_);
  glDeleteVertexArrays(1, &lineVao_);
  glDeleteBuffers(1, &lineVbo_);
}

bool SceneRenderer::linkPrograms(std::string& error) {
  if (!sources_) sources_ = std::make_unique<Sources>();
  auto program = [&](std::unique_ptr<Program>& out, const char* vert, const char* frag) {
    out = std::make_unique<Program>();
    out->id = link(vert, frag, *sources_, error);
    return out->id != 0;
  };
  // The plainest surface and the richest are linked now, so that a broken program fails here (a software
  // renderer translates a program to machine code only when it first draws with it).
  uiPlain_ = std::make_unique<Program>();
  uiPlain_->id = link("ui.vert", "ui.frag", *sources_, error, "#define PLAIN\n");
  return uiPlain_->id && program(ui_, "ui.vert", "ui.frag") && program(line_, "line.vert", "line.frag") &&
         program(shadow_, "shadow.vert", "shadow.frag") && program(depth_, "lit.vert", "shadow.frag") && surface(0, error) &&
         surface(kAllVariantBits | (kLightsPerDraw << kLightsShift), error);
}

bool SceneRenderer::reloadShaders(const std::filesystem::path& folder, std::string& error) {
  if (!ui_) {
    error = "the renderer has no programs yet";
    return false;
  }
  auto fresh = std::make_unique<Sources>();
  fresh->folder = folder;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (shaderSource(name).empty()) continue;  // not one of the program's shaders
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      error = e.path().string() + ": error: cannot be read";
      return false;
    }
    fresh->texts[name] = text.str();
  }
  if (ec) {
    error = folder.string() + ": error: " + ec.message();
    return false;
  }
  std::unique_ptr<Program>* const slots[] = {&ui_, &uiPlain_, &line_, &shadow_, &depth_};
  std::unique_ptr<Program> kept[std::size(slots)];
  for (size_t i = 0; i < std::size(slots); ++i) kept[i] = std::move(*slots[i]);
  auto keptSurfaces = std::move(surfaces_);
  surfaces_.clear();
  std::swap(sources_, fresh);
  if (linkPrograms(error)) return true;
  // The old programs stay; the new ones that did link go.
  for (size_t i = 0; i < std::size(slots); ++i) *slots[i] = std::move(kept[i]);
  surfaces_ = std::move(keptSurfaces);
  std::swap(sources_, fresh);
  return false;
}

bool SceneRenderer::init(std::string& error) {
  if (!linkPrograms(error)) {
    ui_.reset();
    return false;
  }
  meshes_.resize(5);
  for (int s = 0; s < 5; ++s) {
    std::vector<Vertex> v;
    std::vector<uint32_t> idx;
    switch (static_cast<Shape>(s)) {
      case Shape::Box: box(v, idx); break;
      case Shape::Sphere: sphere(v, idx); break;
      case Shape::Cylinder: cylinder(v, idx); break;
      case Shape::Plane: flat(v, idx, true); break;
      case Shape::Quad: flat(v, idx, false); break;
    }
    orient(v, idx);
    meshes_[static_cast<size_t>(s)] = upload<Mesh>(v, idx);
  }
  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = makeTexture(1, 1, GL_RGBA8, GL_RGBA, white, true);
  // Sampled as the pictures are (a software renderer makes a program anew for each way of sampling).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The dissolve map of a material that names none: evenly spread values, the same on every run.
  std::vector<uint8_t> noise(128 * 128);
  uint32_t h = 2166136261u;
  for (auto& n : noise) {
    h = (h ^ 0x9E3779B9u) * 16777619u;
    h ^= h >> 15;
    n = static_cast<uint8_t>(h >> 24);
  }
  noise_ = makeTexture(128, 128, GL_R8, GL_RED, noise.data(), true);

  // The shadow atlas: one square depth tile per shadowed light, side by side, compared in the lookup.
  glGenTextures(1, &shadowAtlas_);
  glBindTexture(GL_TEXTURE_2D, shadowAtlas_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowTile * kShadowSlots, kShadowTile, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowAtlas_, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    error = "the shadow atlas is not a complete framebuffer";
    ui_.reset();
    return false;
  }

  streamArray(quadVao_, quadVbo_, {2, 2, 4, 1});  // position, picture coordinates, colour, coverage
  streamArray(lineVao_, lineVbo_, {3, 4});  // position, colour
  glBindVertexArray(0);
  return true;
}

unsigned SceneRenderer::texture(const Texture2D* t) {
  if (!t || t->width() <= 0 || t->height() <= 0) return white_;
  TextureSlot& slot = textures_[t];
  slot.used = frameCount_;
  // Pictures reach the screen when the game applies them, as an upload would.
  if (slot.id && slot.applies == t->applyCount() && slot.width == t->width() && slot.height == t->height()) return slot.id;
  if (slot.id) glDeleteTextures(1, &slot.id);
  slot.id = makeTexture(t->width(), t->height(), GL_RGBA8, GL_RGBA, t->shownBytes().data(), false);
  // Surfaces seen from afar read a smaller picture: smoother, and far kinder to a software renderer's caches.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  slot.applies = t->applyCount();
  slot.width = t->width();
  slot.height = t->height();
  return slot.id;
}

// Uploaded once per atlas address and kept until the renderer goes, so later changes to the
// coverage would not show.
unsigned SceneRenderer::atlasTexture(const GlyphAtlas& a) {
  auto it = atlases_.find(&a);
  if (it != atlases_.end()) return it->second;
  // The atlas's first row is its top: v grows downwards, as the layout's coordinates expect.
  return atlases_[&a] = makeTexture(a.width, a.height, GL_R8, GL_RED, a.coverage.data(), false);
}

void SceneRenderer::sweepTextures() {
  // Pictures made at run time go with their scene; forget what was not drawn lately.
  for (auto it = textures_.begin(); it != textures_.end();) {
    // Adding on the left avoids unsigned underflow in early frames. A picture last used in frame
    // 10 survives the sweep at 120 (130 is not below 120) and goes at 180. The key is not
    // dereferenced, as the picture may be gone already.
    if (it->second.used + 120 < frameCount_) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

// Leaves the walked frame in frame_, where lastFrame finds it; calling draw directly with another
// Frame does not change it.
void SceneRenderer::render(const Scene& scene, Viewport viewport, const WalkOptions& options) {
  walkScene(scene, viewCamera(), viewport.width, viewport.height, frame_, options);
  draw(frame_, viewport);
}

void SceneRenderer::draw(const Frame& f, Viewport v) {
  if (!ui_) return;
  ++frameCount_;
  if (f.hasCamera) drawShadows(f);
  glViewport(v.x, v.y, v.width, v.height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(v.x, v.y, v.width, v.height);
  glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b, f.clearColor.a);
  glClearDepth(1.0);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (f.hasCamera) {
    drawMeshes(f);
    drawWires(f);
  }
  drawUi(f, v);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
  if (frameCount_ % 60 == 0) sweepTextures();
}

namespace {

// A light's view of the world for its shadow map, or false when it casts none.
bool shadowView(const LightItem& l, glm::vec3 eye, glm::mat4& out) {
  const glm::vec3 dir = l.direction;
  const glm::vec3 up = std::abs(dir.y) > 0.95f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
  if (l.kind == LightItem::Kind::Directional) {
    // A square 50 m across about the eye, snapped to whole texels so that it does not shimmer as the eye moves.
    constexpr float half = 25.0f;
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f), dir, up);
    glm::vec3 c = glm::vec3(view * glm::vec4(eye, 1.0f));
    const float texel = 2.0f * half / static_cast<float>(SceneRenderer::kShadowTile);
    c.x = std::floor(c.x / texel) * texel, c.y = std::floor(c.y / texel) * texel;
    out = glm::ortho(c.x - half, c.x + half, c.y - half, c.y + half, -c.z - 60.0f, -c.z + 60.0f) * view;
    return true;
  }
  if (l.kind != LightItem::Kind::Spot) return false;
  const float fov = 2.0f * std::acos(std::clamp(l.cosOuter, 0.05f, 1.0f)) + glm::radians(4.0f);
  out = glm::perspective(std::min(fov, glm::radians(170.0f)), 1.0f, 0.05f, l.range) * glm::lookAt(l.position, l.position + dir, up);
  return true;
}

// A unit primitive's bounding sphere in the world.
glm::vec4 bounds(const glm::mat4& model) {
  const float sx = glm::length(glm::vec3(model[0])), sy = glm::length(glm::vec3(model[1])), sz = glm::length(glm::vec3(model[2]));
  return {glm::vec3(model[3]), 0.5f * std::sqrt(sx * sx + sy * sy + sz * sz)};
}

// False when the sphere `b` lies wholly beyond one side plane of the view-projection `vp`.
bool inView(const glm::mat4& vp, glm::vec4 b) {
  const glm::vec4 c = vp * glm::vec4(glm::vec3(b), 1.0f);
  auto row = [&](int i) { return glm::vec3(vp[0][i], vp[1][i], vp[2][i]); };
  const glm::vec3 w = row(3);
  for (int axis = 0; axis < 2; ++axis) {
    const glm::vec3 a = row(axis);
    if (c[axis] - c.w > b.w * glm::length(a - w) || -c[axis] - c.w > b.w * glm::length(a + w)) return false;
  }
  return true;
}

// Whether the sphere `b` meets the cone of the spot light `l` (a sphere against a cone).
bool inCone(const LightItem& l, glm::vec4 b) {
  const glm::vec3 d = glm::vec3(b) - l.position;
  const float dist = glm::length(d);
  if (dist <= b.w) return true;
  // The angle off the axis, less the sphere's angular radius, within the cone's half angle.
  const float cosOff = glm::dot(d, l.direction) / dist, sinOff = std::sqrt(std::max(0.0f, 1.0f - cosOff * cosOff));
  const float sinR = std::min(1.0f, b.w / dist), cosR = std::sqrt(std::max(0.0f, 1.0f - sinR * sinR));
  return cosOff * cosR + sinOff * sinR >= l.cosOuter;  // cos(off - r)
}

}  // namespace

SceneRenderer::Program* SceneRenderer::surface(uint32_t bits, std::string& error) {
  auto& slot = surfaces_[bits];
  if (slot) return slot.get();
  static constexpr const char* names[] = {"SUN", "SUN_SHADOW", "SPOT1", "SPOT2", "TONE", "FOG", "NORMAL_MAP", "TILED", "DISSOLVE"};
  std::string defines;
  for (size_t i = 0; i < std::size(names); ++i)
    if (bits & (1u << i)) defines += std::string("#define ") + names[i] + "\n";
  defines += "#define LIGHTS " + std::to_string(bits >> kLightsShift) + "\n";
  auto p = std::make_unique<Program>();
  p->id = link("lit.vert", "surface.frag", *sources_, error, defines);
  if (!p->id) {
    surfaces_.erase(bits);
    return nullptr;
  }
  slot = std::move(p);
  return slot.get();
}

void SceneRenderer::planLights(const Frame& f) {
  // The sun: the first directional light. Shadowed spots: the first two (the flashlight leads the
  // frame's order). Every other light is shaded unshadowed, through each mesh's list.
  plan_.sun = -1;
  plan_.sunShadow = false;
  plan_.spotCount = 0;
  plan_.rest.clear();  // keeps its room: steady frames do not allocate
  const size_t n = std::min(f.lights.size(), kMaxLights);
  for (size_t i = 0; i < n; ++i) {
    const LightItem& l = f.lights[i];
    if (l.kind == LightItem::Kind::Directional) {
      // The first is the sun, shadowed; the others are shaded unshadowed, through each mesh's list.
      if (plan_.sun < 0) plan_.sun = static_cast<int>(i);
      else plan_.rest.push_back(static_cast<int>(i));
    } else if (l.kind == LightItem::Kind::Spot && l.shadows && plan_.spotCount < 2) {
      plan_.spots[static_cast<size_t>(plan_.spotCount++)] = static_cast<int>(i);
    } else {
      plan_.rest.push_back(static_cast<int>(i));
    }
  }
  plan_.sunShadow = plan_.sun >= 0 && f.lights[static_cast<size_t>(plan_.sun)].shadows &&
                    shadowView(f.lights[static_cast<size_t>(plan_.sun)], f.eye, shadowMatrix_[0]);
  for (int k = 0; k < plan_.spotCount; ++k)
    shadowView(f.lights[static_cast<size_t>(plan_.spots[static_cast<size_t>(k)])], f.eye, shadowMatrix_[static_cast<size_t>(k + 1)]);
}

void SceneRenderer::drawShadows(const Frame& f) {
  planLights(f);
  const bool used[kShadowSlots] = {plan_.sunShadow, plan_.spotCount > 0, plan_.spotCount > 1};
  if (!used[0] && !used[1]) return;
  GLint bound = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(shadow_->id);
  glEnable(GL_SCISSOR_TEST);
  for (int slot = 0; slot < kShadowSlots; ++slot) {
    if (!used[slot]) continue;
    glViewport(slot * kShadowTile, 0, kShadowTile, kShadowTile);
    glScissor(slot * kShadowTile, 0, kShadowTile, kShadowTile);
    glClear(GL_DEPTH_BUFFER_BIT);
    const glm::mat4& vp = shadowMatrix_[static_cast<size_t>(slot)];
    glUniformMatrix4fv(shadow_->at("uViewProjection"), 1, GL_FALSE, glm::value_ptr(vp));
    for (const MeshItem& m : f.meshes) {
      // What lies outside the light's view casts nothing into it.
      if (m.transparent || !m.castsShadows || !inView(vp, bounds(m.model))) continue;
      glUniformMatrix4fv(shadow_->at("uModel"), 1, GL_FALSE, glm::value_ptr(m.model));
      const Mesh& mesh = meshOf(m);
      glBindVertexArray(mesh.vao);
      glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

// The lights `which[0..count)` of the frame into the uniform arrays PREFIX{Pos,Dir,Color,Cone}.
void SceneRenderer::setLights(Program& p, const Frame& f, const std::string& prefix, const int* which, int count) {
  if (count <= 0) return;
  std::array<glm::vec4, kLightsPerDraw> pos{};
  std::array<glm::vec3, kLightsPerDraw> dir{}, colour{};
  std::array<glm::vec2, kLightsPerDraw> cone{};
  for (size_t k = 0; k < static_cast<size_t>(count); ++k) {
    const LightItem& l = f.lights[static_cast<size_t>(which[k])];
    // A directional light in the table: a point so far against its direction that every surface sees
    // it the same way, with no falloff.
    pos[k] = l.kind == LightItem::Kind::Directional ? glm::vec4(-l.direction * 1e7f, 0.0f)
                                                    : glm::vec4(l.position, 1.0f / (l.range * l.range));
    dir[k] = l.direction;
    // A colour is given as it looks, an intensity as an amount: with tone mapping a colour is made linear first.
    colour[k] = (f.toneMapped ? l.color * l.color : l.color) * l.intensity;
    // A point light's cone is never reached: smoothstep(-3, -2, x) is 1 for every cosine.
    cone[k] = l.kind == LightItem::Kind::Spot ? glm::vec2(l.cosOuter, std::max(l.cosInner, l.cosOuter + 1e-4f)) : glm::vec2(-3.0f, -2.0f);
  }
  glUniform4fv(p.at((prefix + "Pos").c_str()), count, glm::value_ptr(pos[0]));
  glUniform3fv(p.at((prefix + "Dir").c_str()), count, glm::value_ptr(dir[0]));
  glUniform3fv(p.at((prefix + "Color").c_str()), count, glm::value_ptr(colour[0]));
  glUniform2fv(p.at((prefix + "Cone").c_str()), count, glm::value_ptr(cone[0]));
}

void SceneRenderer::frameUniforms(Program& p, const Frame& f) {
  glUseProgram(p.id);
  if (p.frame == frameCount_) return;
  p.frame = frameCount_;
  // A colour is given as it looks, an intensity as an amount: with tone mapping a colour is made linear first.
  auto linear = [&](glm::vec3 c) { return f.toneMapped ? c * c : c; };
  if (plan_.sun >= 0) {
    const LightItem& sun = f.lights[static_cast<size_t>(plan_.sun)];
    glUniform3fv(p.at("uSunDir"), 1, glm::value_ptr(sun.direction));
    const glm::vec3 c = linear(sun.color) * sun.intensity;
    glUniform3fv(p.at("uSunColor"), 1, glm::value_ptr(c));
  }
  std::array<int, kLightsPerDraw> spots{};
  for (size_t k = 0; k < static_cast<size_t>(plan_.spotCount); ++k) spots[k] = plan_.spots[k];
  setLights(p, f, "uSpot", spots.data(), plan_.spotCount);
  glUniformMatrix4fv(p.at("uShadowMatrix[0]"), kShadowSlots, GL_FALSE, glm::value_ptr(shadowMatrix_[0]));
  glUniform1f(p.at("uShadowTexel"), 1.0f / static_cast<float>(kShadowTile));
  glUniform1i(p.at("uShadowAtlas"), 3);
  glUniform1i(p.at("uNormalMap"), 2);
  glUniform1i(p.at("_MainTex"), 0);
  glUniform1i(p.at("_DissolveMap"), 1);
  const glm::vec3 ambient = linear(f.ambient), fog = linear(f.fogColor);
  glUniform3fv(p.at("uAmbient"), 1, glm::value_ptr(ambient));
  glUniform3fv(p.at("uEye"), 1, glm::value_ptr(f.eye));
  glUniform1f(p.at("uExposure"), f.exposure);
  glUniform3fv(p.at("uFogColor"), 1, glm::value_ptr(fog));
  glUniform2f(p.at("uFogRange"), f.fogStart, 1.0f / std::max(f.fogEnd - f.fogStart, 1e-3f));
  glUniformMatrix4fv(p.at("uViewProjection"), 1, GL_FALSE, glm::value_ptr(f.viewProjection));
}

void SceneRenderer::drawMeshes(const Frame& f) {
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, shadowAtlas_);
  auto linear = [&](glm::vec3 c) { return f.toneMapped ? c * c : c; };
  // Opaque meshes nearest first, so that hidden surfaces fail the depth test before they are shaded;
  // transparent ones farthest first, over what lies behind them. Meshes out of view are left out.
  order_.clear();
  for (size_t i = 0; i < f.meshes.size(); ++i) {
    const glm::vec4 b = bounds(f.meshes[i].model);
    if (!inView(f.viewProjection, b)) continue;
    const float d = glm::length(glm::vec3(b) - f.eye) - b.w;
    order_.push_back({f.meshes[i].transparent ? -d : d, i});
  }
  std::sort(order_.begin(), order_.end(), [&](const auto& a, const auto& b) {
    const bool ta = f.meshes[a.second].transparent, tb = f.meshes[b.second].transparent;
    return ta != tb ? tb : a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  auto reaches = [&](int light, const glm::vec4& b) {
    const LightItem& l = f.lights[static_cast<size_t>(light)];
    return l.kind == LightItem::Kind::Directional || glm::length(l.position - glm::vec3(b)) < l.range + b.w;
  };
  // A spot light reaches a mesh in range and inside its cone (its shadow map's view).
  auto lit = [&](int light, const glm::vec4& b) {
    const int slot = light == plan_.spots[0] ? 1 : 2;
    return reaches(light, b) && inView(shadowMatrix_[static_cast<size_t>(slot)], b);
  };
  std::string error;
  // Depth first, the opaque meshes alone, so that each pixel is shaded once, by the surface in
  // front (the nearest-first order goes by bounding spheres, which a long wall or floor defeats).
  {
    glUseProgram(depth_->id);
    glUniformMatrix4fv(depth_->at("uViewProjection"), 1, GL_FALSE, glm::value_ptr(f.viewProjection));
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (const auto& [key, index] : order_) {
      const MeshItem& m = f.meshes[index];
      if (m.transparent) continue;
      glUniformMatrix4fv(depth_->at("uModel"), 1, GL_FALSE, glm::value_ptr(m.model));
      glFrontFace(glm::determinant(glm::mat3(m.model)) < 0 ? GL_CCW : GL_CW);
      const Mesh& mesh = meshOf(m);
      glBindVertexArray(mesh.vao);
      glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  for (int pass = 0; pass < 2; ++pass) {
    glDepthMask(GL_FALSE);
    glDepthFunc(pass == 0 ? GL_LEQUAL : GL_LESS);
    for (const auto& [key, index] : order_) {
      const MeshItem& m = f.meshes[index];
      if (m.transparent != (pass == 1)) continue;
      const Material* mat = m.material;
      const glm::vec4 b = bounds(m.model);
      const Texture2D* normalMap = anyTexture(mat, {"_BumpMap", "_NormalMap"});
      const float tiling = mat && mat->floats().count("_Tiling") ? mat->GetFloat("_Tiling") : 0.0f;
      const bool dissolving = mat && isDissolve(*mat);
      // The program holds only what this mesh needs: see lighting.glsl.
      uint32_t bits = 0;
      if (plan_.sun >= 0) bits |= kSun | (plan_.sunShadow ? kSunShadow : 0u);
      if (plan_.spotCount > 0 && lit(plan_.spots[0], b)) bits |= kSpot1;
      if (plan_.spotCount > 1 && lit(plan_.spots[1], b)) bits |= kSpot2;
      if (f.toneMapped) bits |= kTone;
      if (f.fog) bits |= kFog;
      if (normalMap) bits |= kNormalMap;
      if (tiling > 0.0f) bits |= kTiled;
      if (dissolving) bits |= kDissolve;
      // The unshadowed lights whose range meets this mesh's bounds, the frame's first ones.
      std::array<int, kLightsPerDraw> reaching{};
      int n = 0;
      for (int i : plan_.rest)
        if (n < kLightsPerDraw && reaches(i, b) &&
            (f.lights[static_cast<size_t>(i)].kind != LightItem::Kind::Spot || inCone(f.lights[static_cast<size_t>(i)], b)))
          reaching[static_cast<size_t>(n++)] = i;
      // Exact counts: a light shaded for nothing costs every pixel, a program more only its first draw.
      const int shaded = n;
      bits |= static_cast<uint32_t>(shaded) << kLightsShift;
      Program* prog = surface(bits, error);
      if (!prog) continue;  // compiled at start in its richest form: cannot fail here
      Program& p = *prog;
      frameUniforms(p, f);
      glUniformMatrix4fv(p.at("uModel"), 1, GL_FALSE, glm::value_ptr(m.model));
      const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(m.model)));
      glUniformMatrix3fv(p.at("uNormalMatrix"), 1, GL_FALSE, glm::value_ptr(normal));
      setLights(p, f, "uLight", reaching.data(), shaded);
      // A material that sets no main colour is drawn white, as the standard surface's default.
      const glm::vec4 colour = (mat && mat->colors().count("_Color") ? mat->color() : glm::vec4(1.0f)) * m.tint;
      glUniform4fv(p.at("_Color"), 1, glm::value_ptr(colour));
      const glm::vec3 emission = mat && mat->colors().count("_EmissionColor") ? linear(glm::vec3(mat->GetColor("_EmissionColor"))) : glm::vec3(0.0f);
      glUniform3fv(p.at("uEmission"), 1, glm::value_ptr(emission));
      glUniform1f(p.at("uTiling"), tiling);
      if (normalMap) {
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, texture(normalMap));
      }
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, texture(mat ? mat->mainTexture() : nullptr));
      if (dissolving) {
        const Texture2D* map = mat->GetTexture("_DissolveMap");
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, map ? texture(map) : noise_);
        glUniform1f(p.at("_DissolveAmount"), mat->GetFloat("_DissolveAmount"));
        glUniform1f(p.at("_DissolveWidth"), mat->GetFloat("_DissolveWidth"));
        glUniform4fv(p.at("_DissolveColor"), 1, glm::value_ptr(mat->GetColor("_DissolveColor")));
        glActiveTexture(GL_TEXTURE0);
      }
      // The view flips z (the scene's space is left-handed), so front faces turn clockwise on screen,
      // and once more for a mirrored object.
      glFrontFace(glm::determinant(glm::mat3(m.model)) < 0 ? GL_CCW : GL_CW);
      const Mesh& mesh = meshOf(m);
      glBindVertexArray(mesh.vao);
      glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    }
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
}

// Relies on drawMeshes having run just before: the blending it enabled is what makes translucent
// wire colours work.
void SceneRenderer::drawWires(const Frame& f) {
  if (f.wires.empty()) return;
  std::vector<float> data;
  std::vector<glm::vec3> seg;
  for (const WireItem& w : f.wires) {
    seg.clear();
    outline(w.shape, seg);
    for (const glm::vec3& p : seg) {
      // Points are moved to world space here, so wires with different models share one buffer and
      // one draw call.
      const glm::vec3 q = glm::vec3(w.model * glm::vec4(p, 1.0f));
      data.insert(data.end(), {q.x, q.y, q.z, w.color.r, w.color.g, w.color.b, w.color.a});
    }
  }
  // Wires show through whatever stands in front of them.
  glDisable(GL_DEPTH_TEST);
  glUseProgram(line_->id);
  glUniformMatrix4fv(line_->at("uViewProjection"), 1, GL_FALSE, glm::value_ptr(f.viewProjection));
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STREAM_DRAW);
  // Seven floats make a vertex: one box is 24 points, 168 floats.
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(data.size() / 7));
}

// One vertex of the UI: target pixels, picture coordinates, colour, and 1 where the picture is a
// glyph's coverage rather than its colours.
void SceneRenderer::uiQuad(const Rect& r, glm::vec2 uv0, glm::vec2 uv1, const glm::vec4& c, float coverage) {
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  const float corners[6][4] = {{x0, y0, uv0.x, uv0.y}, {x1, y0, uv1.x, uv0.y}, {x1, y1, uv1.x, uv1.y},
                               {x0, y0, uv0.x, uv0.y}, {x1, y1, uv1.x, uv1.y}, {x0, y1, uv0.x, uv1.y}};
  for (const auto& k : corners) uiVertices_.insert(uiVertices_.end(), {k[0], k[1], k[2], k[3], c.r, c.g, c.b, c.a, coverage});
}

void SceneRenderer::drawUi(const Frame& f, Viewport v) {
  // Everything goes up in one buffer and is drawn in runs of one picture and one clip: a software
  // renderer that sees a buffer change under a pending draw must first finish the whole picture so far.
  uiVertices_.clear();
  uiRuns_.clear();
  auto run = [&](unsigned texture, const std::array<int, 4>& scissor) {
    const auto first = static_cast<int>(uiVertices_.size() / kUiFloats);
    if (uiRuns_.empty() || uiRuns_.back().texture != texture || uiRuns_.back().scissor != scissor)
      uiRuns_.push_back({texture, scissor, first, 0});
  };
  auto close = [&] {
    if (!uiRuns_.empty()) uiRuns_.back().count = static_cast<int>(uiVertices_.size() / kUiFloats) - uiRuns_.back().first;
  };
  for (const UiItem& item : f.ui) {
    std::array<int, 4> scissor{v.x, v.y, v.width, v.height};
    if (item.clipped) {
      if (item.clip.width <= 0 || item.clip.height <= 0) continue;
      scissor = {v.x + static_cast<int>(std::floor(item.clip.x)), v.y + static_cast<int>(std::floor(item.clip.y)),
                 static_cast<int>(std::ceil(item.clip.width)), static_cast<int>(std::ceil(item.clip.height))};
    }
    if (item.kind == UiItem::Kind::Image) {
      run(texture(item.sprite ? item.sprite->texture : nullptr), scissor);
      uiQuad(item.rect, item.uv0, item.uv1, item.color, 0.0f);
      close();
      continue;
    }
    fonts_.layout(*item.text, item.rect, item.unitScale, layout_);
    if (!layout_.atlas || layout_.glyphs.empty()) continue;
    run(atlasTexture(*layout_.atlas), scissor);
    // The glyphs moved by `offset`, in `color`.
    const auto glyphs = [&](glm::vec2 offset, const glm::vec4& color) {
      for (const PlacedGlyph& g : layout_.glyphs)
        uiQuad({g.quad.x + offset.x, g.quad.y + offset.y, g.quad.width, g.quad.height}, g.uv0, g.uv1, color, 1.0f);
    };
    const Text& t = *item.text;
    if (t.shadowColor.a > 0.0f) glyphs(t.shadowOffset * item.unitScale, t.shadowColor * glm::vec4(1, 1, 1, item.color.a));
    if (t.outlineColor.a > 0.0f && t.outlineWidth > 0.0f) {
      // Eight copies round the glyph make the ring.
      const float w = t.outlineWidth * item.unitScale;
      for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 0.78539816f;
        glyphs(glm::vec2(std::cos(a), std::sin(a)) * w, t.outlineColor * glm::vec4(1, 1, 1, item.color.a));
      }
    }
    glyphs(glm::vec2(0.0f), item.color);
    close();
  }
  if (!uiRuns_.empty()) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (Program* p : {uiPlain_.get(), ui_.get()}) {
      glUseProgram(p->id);
      glUniform2f(p->at("uTargetSize"), static_cast<float>(f.width), static_cast<float>(f.height));
      glUniform1i(p->at("uTexture"), 0);
    }
    bool plain = false;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(float)), uiVertices_.data(), GL_STREAM_DRAW);
    for (const UiRun& r : uiRuns_) {
      // A plain colour (the white picture) needs no picture read: a software renderer's dearest step.
      if ((r.texture == white_) != plain) {
        plain = !plain;
        glUseProgram(plain ? uiPlain_->id : ui_->id);
      }
      glScissor(r.scissor[0], r.scissor[1], r.scissor[2], r.scissor[3]);
      glBindTexture(GL_TEXTURE_2D, r.texture);
      glDrawArrays(GL_TRIANGLES, r.first, r.count);
    }
  }
  glScissor(v.x, v.y, v.width, v.height);
}

}  // namespace dread::view

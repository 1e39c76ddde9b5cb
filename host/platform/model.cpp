/*
 * Turns a glTF file into one flat triangle list and registers the reader for the "models" asset
 * section. readModels checks each entry's path and hands it to Model::load, which parses the file
 * with tinygltf and walks the node tree, multiplying transforms on the way down. Each mesh met is
 * appended to the shared vertex and index arrays in scene space, so a mesh used by two nodes is
 * stored twice. Accessor reads are checked against their buffers, and a failed position or index
 * read fails the whole model.
 */
#include "host/platform/model.hpp"

#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_USE_CPP14
#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "host/core/codec.hpp"
#include "host/files/content.hpp"
#include "host/platform/texture.hpp"

namespace dread {

namespace {

// A full matrix wins over separate parts. Both glTF and glm store matrices by column, so the 16
// values are copied in order.
glm::mat4 nodeMatrix(const tinygltf::Node& n) {
  if (n.matrix.size() == 16) {
    glm::dmat4 m;
    for (int i = 0; i < 16; ++i) glm::value_ptr(m)[i] = n.matrix[static_cast<size_t>(i)];
    return glm::mat4(m);
  }
  // Built as translation * rotation * scale, so a point is scaled first and moved last; a part
  // that is absent counts as identity.
  glm::mat4 m(1.0f);
  if (n.translation.size() == 3) m = glm::translate(m, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
  // glTF stores a quaternion as x, y, z, w, while this glm constructor takes w first.
  if (n.rotation.size() == 4)
    m *= glm::mat4_cast(glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                  static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])));
  if (n.scale.size() == 3) m = glm::scale(m, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
  return m;
}

// Element `i` of a float accessor of `count` components, or false when it does not hold one.
bool readFloats(const tinygltf::Model& g, int accessor, size_t i, int count, float* out) {
  if (accessor < 0 || static_cast<size_t>(accessor) >= g.accessors.size()) return false;
  const tinygltf::Accessor& a = g.accessors[static_cast<size_t>(accessor)];
  if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)) != count ||
      i >= a.count || a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= g.bufferViews.size())
    return false;
  const tinygltf::BufferView& v = g.bufferViews[static_cast<size_t>(a.bufferView)];
  if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= g.buffers.size()) return false;
  const auto& data = g.buffers[static_cast<size_t>(v.buffer)].data;
  // A stride of 0 means tightly packed: three floats give 12 bytes, so element 2 starts 24 bytes
  // after the first. Interleaved data states its own stride.
  const size_t stride = v.byteStride ? v.byteStride : sizeof(float) * static_cast<size_t>(count);
  const size_t at = v.byteOffset + a.byteOffset + i * stride;
  if (at + sizeof(float) * static_cast<size_t>(count) > data.size() || at + sizeof(float) * static_cast<size_t>(count) > v.byteOffset + v.byteLength)
    return false;
  // Copied bytewise, as the data need not be aligned for float. `out` is touched only once every
  // check has passed.
  std::memcpy(out, data.data() + at, sizeof(float) * static_cast<size_t>(count));
  return true;
}

bool readIndex(const tinygltf::Model& g, const tinygltf::Accessor& a, size_t i, uint32_t& out) {
  if (i >= a.count || a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= g.bufferViews.size()) return false;
  const tinygltf::BufferView& v = g.bufferViews[static_cast<size_t>(a.bufferView)];
  if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= g.buffers.size()) return false;
  const auto& data = g.buffers[static_cast<size_t>(v.buffer)].data;
  const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
  // Indices may be 1, 2 or 4 bytes wide and are widened to 32 bits; other sizes are refused.
  if (size != 1 && size != 2 && size != 4) return false;
  const size_t stride = v.byteStride ? v.byteStride : static_cast<size_t>(size);
  const size_t at = v.byteOffset + a.byteOffset + i * stride;
  if (at + static_cast<size_t>(size) > data.size()) return false;
  uint32_t x = 0;
  if (size == 1) x = data[at];
  else if (size == 2) { uint16_t s; std::memcpy(&s, data.data() + at, 2); x = s; }
  else std::memcpy(&x, data.data() + at, 4);
  out = x;
  return true;
}

}  // namespace

// The old geometry is cleared only after the file parses, and a later failure can leave part of
// the new one, so a caller should drop the model on false, as readModels does.
bool Model::load(const std::filesystem::path& file, std::string& error) {
  tinygltf::TinyGLTF reader;
  // Accepts every image without decoding it, since only geometry is used.
  reader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) { return true; },
                        nullptr);
  tinygltf::Model g;
  std::string err, warn;
  const std::string path = file.string();
  const bool binary = file.extension() == ".glb";
  if (!(binary ? reader.LoadBinaryFromFile(&g, &err, &warn, path) : reader.LoadASCIIFromFile(&g, &err, &warn, path))) {
    error = "cannot read " + path + ": " + (err.empty() ? "not a glTF file" : err);
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return false;
  }
  vertices.clear();
  indices.clear();
  bool bad = false;
  auto mesh = [&](const tinygltf::Mesh& m, const glm::mat4& world) {
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // halves a normal's x before it is normalized.
    const glm::mat3 normalWorld = glm::transpose(glm::inverse(glm::mat3(world)));
    for (const tinygltf::Primitive& p : m.primitives) {
      // A mode of -1 means unset, which glTF defines as triangles. Strips, fans, lines and points
      // are skipped.
      if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) continue;
      const auto pos = p.attributes.find("POSITION");
      if (pos == p.attributes.end()) continue;
      const auto nor = p.attributes.find("NORMAL");
      const auto tex = p.attributes.find("TEXCOORD_0");
      // Indices count from 0 within each primitive, so they are shifted by the vertices already
      // stored: with 24 before it, index 3 becomes 27.
      const size_t base = vertices.size();
      const size_t count = g.accessors[static_cast<size_t>(pos->second)].count;
      for (size_t i = 0; i < count; ++i) {
        Vertex v;
        if (!readFloats(g, pos->second, i, 3, &v.position.x)) { bad = true; return; }
        // Normals and texture coordinates are optional: a failed read leaves the Vertex defaults,
        // (0, 1, 0) and (0, 0).
        if (nor != p.attributes.end()) readFloats(g, nor->second, i, 3, &v.normal.x);
        if (tex != p.attributes.end()) readFloats(g, tex->second, i, 2, &v.uv.x);
        v.position = glm::vec3(world * glm::vec4(v.position, 1.0f));
        v.normal = glm::normalize(normalWorld * v.normal);
        // glTF is right-handed, the scene left-handed.
        v.position.x = -v.position.x;
        v.normal.x = -v.normal.x;
        vertices.push_back(v);
      }
      if (p.indices >= 0 && static_cast<size_t>(p.indices) < g.accessors.size()) {
        const tinygltf::Accessor& a = g.accessors[static_cast<size_t>(p.indices)];
        // Leftover indices that make no full triangle are ignored: of 7, the first 6 are used.
        for (size_t i = 0; i + 2 < a.count; i += 3)
          for (size_t k : {size_t{0}, size_t{2}, size_t{1}}) {  // the mirror turns the winding
            uint32_t x = 0;
            if (!readIndex(g, a, i + k, x) || x >= count) { bad = true; return; }
            indices.push_back(static_cast<uint32_t>(base) + x);
          }
      } else {
        for (size_t i = 0; i + 2 < count; i += 3)
          for (size_t k : {size_t{0}, size_t{2}, size_t{1}}) indices.push_back(static_cast<uint32_t>(base + i + k));
      }
    }
  };
  // The lambda receives itself as `self` in order to recurse. The depth limit ends the walk if the
  // child lists form a loop.
  auto node = [&](auto& self, int index, const glm::mat4& parent, int depth) -> void {
    if (bad || index < 0 || static_cast<size_t>(index) >= g.nodes.size() || depth > 64) return;
    const tinygltf::Node& n = g.nodes[static_cast<size_t>(index)];
    const glm::mat4 world = parent * nodeMatrix(n);
    if (n.mesh >= 0 && static_cast<size_t>(n.mesh) < g.meshes.size()) mesh(g.meshes[static_cast<size_t>(n.mesh)], world);
    for (int c : n.children) self(self, c, world, depth + 1);
  };
  // Without a default scene the first one is used; a file with no scenes has its meshes read
  // directly, unplaced.
  const int sceneIndex = g.defaultScene >= 0 ? g.defaultScene : 0;
  if (static_cast<size_t>(sceneIndex) < g.scenes.size()) {
    for (int n : g.scenes[static_cast<size_t>(sceneIndex)].nodes) node(node, n, glm::mat4(1.0f), 0);
  } else {
    for (const tinygltf::Mesh& m : g.meshes) mesh(m, glm::mat4(1.0f));
  }
  if (bad) {
    error = "cannot read " + path + ": an accessor lies outside its buffer or is not of the kind its attribute needs";
    return false;
  }
  if (indices.empty()) {
    error = path + " holds no triangles";
    return false;
  }
  // Starts from a real vertex, as starting from zero would stretch the box to the origin. There is
  // at least one, because each stored index refers to a stored vertex.
  boundsMin = boundsMax = vertices.front().position;
  for (const Vertex& v : vertices) boundsMin = glm::min(boundsMin, v.position), boundsMax = glm::max(boundsMax, v.position);
  return true;
}

namespace {

// A bad entry adds a diagnostic at its place in the YAML and is skipped, so the remaining models
// still load.
void readModels(Content& c, const yaml::Node& n, const std::string& file, Diagnostics& diags) {
  if (!n.IsMap()) {
    diags.push_back(diagAt(file, n.Mark(), "models expects a map of model names to glTF files (models/NAME.gltf or .glb)"));
    return;
  }
  for (auto kv : n) {
    const std::string name = kv.first.Scalar();
    const yaml::Node& pathNode = kv.second;
    if (!pathNode.IsScalar()) {
      diags.push_back(diagAt(file, pathNode.Mark(), "model '" + name + "' needs a glTF file, relative to the content folder"));
      continue;
    }
    std::filesystem::path path;
    std::string error;
    if (!contentPath(c.root(), pathNode.Scalar(), path, error)) {
      diags.push_back(diagAt(file, pathNode.Mark(), "model '" + name + "': " + error));
      continue;
    }
    std::error_code ec;
    // Canonical paths resolve symbolic links and "..", so the comparison below sees where the file
    // really lies. It goes by whole path components: with a root of /content, /content2/a.glb does
    // not pass as inside.
    const auto real = std::filesystem::canonical(path, ec);
    const auto top = std::filesystem::canonical(c.root(), ec);
    if (!std::filesystem::is_regular_file(path, ec)) error = "cannot read " + path.string() + ": no such file";
    else if (std::mismatch(top.begin(), top.end(), real.begin(), real.end()).first != top.end())
      error = "cannot read " + path.string() + ": it lies outside the content folder";
    auto m = std::make_unique<Model>();
    // A path error already found keeps load from running and is the one reported.
    if (!error.empty() || !m->load(path, error)) {
      diags.push_back(diagAt(file, pathNode.Mark(), "model '" + name + "': " + error));
      continue;
    }
    m->name = name;
    c.assets().add(std::move(m));
  }
}

// Initializing this constant registers the section at program start; the comma expression only
// supplies a value to store.
[[maybe_unused]] const bool kModelSection = (registerAssetSection("models", readModels, 1), true);

}  // namespace

}  // namespace dread

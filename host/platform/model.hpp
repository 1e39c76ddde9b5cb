#pragma once
// Meshes a designer brings as glTF files (`models:` in assets.yaml, `.gltf` or
// `.glb`): the triangles of every mesh of the file's default scene, placed by
// their nodes, in the scene's left-handed space (glTF's x is mirrored). Only
// the geometry is read (positions, normals, first texture coordinates); the
// renderer's material colours it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/core/assets.hpp"

namespace dread {

struct Model final : Asset {
  struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
  };
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};

  // Reads a glTF file; false and a reason when it is missing, not glTF, or holds no triangles.
  bool load(const std::filesystem::path& file, std::string& error);
};
template <>
struct AssetKind<Model> {
  static constexpr const char* label = "model";
  static constexpr const char* section = "models";
};

}  // namespace dread

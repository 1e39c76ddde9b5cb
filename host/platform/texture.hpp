#pragma once
// Readable pictures: RGBA textures with pixel access, read from and written to
// PNG, and sprites (pictures cut from a texture region, with a pivot) that UI
// images show. Textures and sprites are assets of the content folder
// (`textures:` and `sprites:` in assets.yaml) or made at run time, in which case
// they belong to the current scene and go with it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/core/assets.hpp"

namespace dread {

class Scene;

// A rectangle in pixels or UI units: x, y of its lower-left corner, then its size.
struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// 32-bit RGBA, row 0 at the bottom (as shaders sample it). Writes go to the
// readable copy at once and reach what displays show only with apply(), as a
// texture upload would.
class Texture2D final : public Asset {
 public:
  Texture2D() = default;
  Texture2D(int width, int height);  // every pixel (0, 0, 0, 0)

  int width() const { return width_; }
  int height() const { return height_; }

  // Colours are 0..1 floats, stored as bytes. Reads outside the texture clamp to
  // the nearest edge pixel; writes outside it are dropped.
  glm::vec4 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, glm::vec4 c);
  std::vector<glm::vec4> GetPixels() const;        // row by row from the bottom
  void SetPixels(const std::vector<glm::vec4>& c);  // ignored unless width × height colours
  void Apply();

  // What displays show: the pixels as of the last apply().
  glm::vec4 shownPixel(int x, int y) const;
  bool hasPendingWrites() const { return pending_; }
  int applyCount() const { return applies_; }  // uploads so far

  // Raw bytes, RGBA, bottom row first.
  const std::vector<uint8_t>& bytes() const { return pixels_; }
  // Bulk pixel work that must stay cheap (the fog of a map): the caller writes
  // inside the texture through data() and reports the region it changed, so that
  // Apply() uploads only that region.
  uint8_t* data() { return pixels_.data(); }
  void markWritten(int x0, int y0, int x1, int y1);  // inclusive corners, clamped to the texture
  // What displays show (as of the last apply), RGBA, bottom row first.
  const std::vector<uint8_t>& shownBytes() const { return shown_; }

  // PNG files. Reading gives a texture with its writes applied; false and a
  // reason when the file is missing, not a picture, or larger than the limits
  // below (the header is read first, so an oversized picture is never decoded).
  static constexpr int kMaxSide = 8192;                 // pixels, each way
  static constexpr int64_t kMaxPixels = 4096 * 4096;    // 64 MB decoded
  static constexpr size_t kMaxFileBytes = 32u << 20;    // of the file
  bool loadPng(const std::filesystem::path& file, std::string& error);
  // Only a regular file whose real path lies inside `root`'s real path is read.
  bool loadPng(const std::filesystem::path& root, const std::filesystem::path& file, std::string& error);
  bool loadPngBytes(const std::vector<uint8_t>& data, std::string& error);
  // Reads the picture file again in place (a designer saved a new version while the
  // game runs): displays show it as after an apply. A picture of another size is
  // refused, as the pictures cut from it would no longer fit; the texture then keeps
  // its pixels.
  bool reloadPng(const std::filesystem::path& root, std::string& error);
  // The picture file it was read from (absolute); empty for a texture made in code.
  std::filesystem::path sourceFile;
  std::vector<uint8_t> EncodeToPNG() const;  // the readable copy
  bool writePng(const std::filesystem::path& file) const;

 private:
  size_t index(int x, int y) const { return (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4; }
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;  // readable copy
  std::vector<uint8_t> shown_;   // as of the last apply
  bool pending_ = false;
  int applies_ = 0;
  // Written since the last apply (inclusive); an upload copies only these rows and columns.
  int dirtyX0_ = 0, dirtyY0_ = 0, dirtyX1_ = -1, dirtyY1_ = -1;
};
template <>
struct AssetKind<Texture2D> {
  static constexpr const char* label = "texture";
  static constexpr const char* section = "textures";
};

// A picture: a region of a texture, and the point inside it (0..1 of its size)
// that it is placed by.
struct Sprite final : Asset {
  const Texture2D* texture = nullptr;
  Rect rect;                   // pixels of `texture`
  glm::vec2 pivot{0.5f, 0.5f};  // 0..1 of the rect
  // Pixels of the rect kept unstretched at the left, bottom, right and top: a
  // sliced image stretches only the middle, so a frame keeps its corners.
  glm::vec4 border{0.0f};

  // A new picture of `rect` of `texture`, owned by the current scene. Null, with
  // a warning, for a missing texture or a region that leaves the texture.
  static Sprite* Create(const Texture2D* texture, Rect rect, glm::vec2 pivot);
};
template <>
struct AssetKind<Sprite> {
  static constexpr const char* label = "picture";
  static constexpr const char* section = "sprites";
};

// A new texture owned by the current scene (or, with no scene, by the run of the process).
Texture2D* newTexture(int width, int height);

// Keeps a resource made at run time with the current scene; with no scene, for
// the rest of the process.
Asset& keepWithScene(std::unique_ptr<Asset> resource);

// Resolves a path of assets.yaml against the content folder. Absolute paths and
// paths that climb out of the folder ("..") are refused with a message.
bool contentPath(const std::filesystem::path& root, const std::string& relative, std::filesystem::path& out,
                 std::string& error);

}  // namespace dread

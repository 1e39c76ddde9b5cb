/*
 * Keeps two copies of a picture's RGBA bytes: pixels_, which code reads and writes, and shown_,
 * which displays read. Writes change pixels_ and widen a dirty box through markWritten; Apply then
 * copies that box to shown_ and empties it. A file travels through loadPng, which checks size and
 * reads, then loadPngBytes, which checks the header, decodes, flips the rows and applies. The
 * asset section readers at the end turn YAML entries into textures and then sprites, and sprites
 * look their texture up by name, so textures have to be in the content first. Objects made at run
 * time are handed to keepWithScene, which owns them from then on.
 */
#include "host/platform/texture.hpp"

#include <optional>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <stb_image.h>
#include <stb_image_write.h>

#include "host/core/nearest.hpp"
#include "host/files/content.hpp"
#include "host/files/yamlfile.hpp"
#include "host/core/scene.hpp"
#include "host/core/run_context.hpp"

namespace dread {

namespace {
// Rounds to the nearest byte, so 0.5 becomes 127.5 and is stored as 128; reading it back through
// toColour gives about 0.502, not 0.5. Values beyond 0..1 are clamped before the cast, which could
// not represent them.
uint8_t toByte(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}
glm::vec4 toColour(const uint8_t* p) {
  return {static_cast<float>(p[0]) / 255.0f, static_cast<float>(p[1]) / 255.0f, static_cast<float>(p[2]) / 255.0f,
          static_cast<float>(p[3]) / 255.0f};
}

// Owns what is made while there is no scene. It holds pointers, so growth of the vector moves
// those and not the assets, and references handed out earlier stay valid.
std::vector<std::unique_ptr<Asset>>& orphanResources() {
  static std::vector<std::unique_ptr<Asset>> kept;
  return kept;
}
}  // namespace

// Takes ownership and hands back a reference to the kept asset. The resource must not be null, as
// the path without a scene dereferences it.
Asset& keepWithScene(std::unique_ptr<Asset> resource) {
  RunContext* r = RunContext::currentOrNull();
  if (r && r->scene()) return r->scene()->keep(std::move(resource));
  orphanResources().push_back(std::move(resource));
  return *orphanResources().back();
}

// A negative size becomes 0, which gives an empty texture. Both copies start out equal, so nothing
// is pending.
Texture2D::Texture2D(int w, int h) : width_(std::max(0, w)), height_(std::max(0, h)) {
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  shown_ = pixels_;
}

// Grows one bounding box and keeps no list of regions: writes at (1, 1) and (5, 3) leave the box
// 1..5 by 1..3, so Apply copies 15 pixels. The untouched ones among them already match in both
// copies. A region wholly outside the texture is ignored and leaves pending_ as it was.
void Texture2D::markWritten(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_ - 1);
  y1 = std::min(y1, height_ - 1);
  if (x0 > x1 || y0 > y1) return;
  // With nothing pending, or an empty box (right edge left of the left edge), the new region
  // replaces the box; merging with the reset values would drag in the corner at 0, 0.
  if (!pending_ || dirtyX1_ < dirtyX0_) {
    dirtyX0_ = x0, dirtyY0_ = y0, dirtyX1_ = x1, dirtyY1_ = y1;
  } else {
    dirtyX0_ = std::min(dirtyX0_, x0), dirtyY0_ = std::min(dirtyY0_, y0);
    dirtyX1_ = std::max(dirtyX1_, x1), dirtyY1_ = std::max(dirtyY1_, y1);
  }
  pending_ = true;
}

glm::vec4 Texture2D::GetPixel(int x, int y) const {
  // Must come before the clamps: with a width of 0 the upper bound would be -1, below the lower
  // one, which std::clamp does not allow.
  if (width_ == 0 || height_ == 0) return glm::vec4(0.0f);
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return toColour(&pixels_[index(x, y)]);
}

// Reads like GetPixel but from shown_, so a SetPixel is not seen here until Apply has run.
glm::vec4 Texture2D::shownPixel(int x, int y) const {
  if (width_ == 0 || height_ == 0) return glm::vec4(0.0f);
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return toColour(&shown_[index(x, y)]);
}

void Texture2D::SetPixel(int x, int y, glm::vec4 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[index(x, y)];
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
  p[3] = toByte(c.a);
  markWritten(x, y, x, y);
}

std::vector<glm::vec4> Texture2D::GetPixels() const {
  std::vector<glm::vec4> out;
  out.reserve(pixels_.size() / 4);
  for (size_t i = 0; i < pixels_.size(); i += 4) out.push_back(toColour(&pixels_[i]));
  return out;
}

// Replaces the whole picture or nothing: a list of the wrong length returns before the first
// write. An empty list on an empty texture passes the test, and markWritten then discards the
// empty region.
void Texture2D::SetPixels(const std::vector<glm::vec4>& c) {
  if (c.size() * 4 != pixels_.size()) return;
  for (size_t i = 0; i < c.size(); ++i) {
    pixels_[i * 4] = toByte(c[i].r);
    pixels_[i * 4 + 1] = toByte(c[i].g);
    pixels_[i * 4 + 2] = toByte(c[i].b);
    pixels_[i * 4 + 3] = toByte(c[i].a);
  }
  markWritten(0, 0, width_ - 1, height_ - 1);
}

// Brings shown_ up to date. Bytes written through data() without a call to markWritten lie outside
// the box and are not copied. The counter goes up even when nothing was pending.
void Texture2D::Apply() {
  // The sizes differ after loadPngBytes has cleared shown_; the dirty box may still describe the
  // former size then, so it is bypassed and everything is copied.
  if (shown_.size() != pixels_.size()) {
    shown_ = pixels_;
  } else if (pending_ && dirtyX0_ <= dirtyX1_) {
    // Bytes per row of the box, both edges included: columns 2 to 5 are 4 pixels, so 16 bytes.
    // Rows are copied one by one because the box is usually narrower than the texture.
    const size_t span = static_cast<size_t>(dirtyX1_ - dirtyX0_ + 1) * 4;
    for (int y = dirtyY0_; y <= dirtyY1_; ++y) {
      const size_t at = index(dirtyX0_, y);
      std::copy_n(pixels_.begin() + static_cast<ptrdiff_t>(at), span, shown_.begin() + static_cast<ptrdiff_t>(at));
    }
  }
  pending_ = false;
  dirtyX0_ = dirtyY0_ = 0;
  // A right edge of -1 against a left edge of 0 is the empty box that markWritten and Apply test
  // for.
  dirtyX1_ = dirtyY1_ = -1;
  ++applies_;
}

// Members change only after decoding has succeeded, so a failed load leaves the texture as it was,
// with the reason in error.
bool Texture2D::loadPngBytes(const std::vector<uint8_t>& data, std::string& error) {
  if (data.empty()) {
    error = "the picture file is empty";
    return false;
  }
  // This limit also keeps the byte count within the int that the stb calls take.
  if (data.size() > kMaxFileBytes) {
    error = "the picture file holds " + std::to_string(data.size()) + " bytes; pictures are at most " +
            std::to_string(kMaxFileBytes >> 20) + " MB";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &channels)) {
    error = std::string("not a readable picture (") + stbi_failure_reason() + ")";
    return false;
  }
  // The product is taken in 64 bits. Both limits count: 8192 x 2048 is exactly kMaxPixels and
  // passes, while 8192 x 2049 is refused although neither side is too long.
  if (w > kMaxSide || h > kMaxSide || static_cast<int64_t>(w) * h > kMaxPixels) {
    error = "the picture is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; pictures are at most " +
            std::to_string(kMaxSide) + " pixels a side and " + std::to_string(kMaxPixels) + " pixels in all";
    return false;
  }
  // The final 4 asks for RGBA whatever the file holds, so the row arithmetic below can rely on
  // four bytes a pixel; channels receives the file's own count and is not used.
  stbi_uc* img = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &channels, 4);
  if (!img) {
    error = std::string("not a readable picture (") + stbi_failure_reason() + ")";
    return false;
  }
  width_ = w;
  height_ = h;
  pixels_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // Files store the top row first; the texture keeps the bottom row first.
  const size_t row = static_cast<size_t>(w) * 4;
  // Flips the picture: with h = 3, texture row 0 comes from file row 2, row 1 from row 1 and row 2
  // from row 0.
  for (int y = 0; y < h; ++y)
    std::copy_n(img + static_cast<size_t>(h - 1 - y) * row, row, pixels_.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * row));
  stbi_image_free(img);
  shown_.clear();  // a new size: the first upload copies everything
  Apply();
  // The Apply above belongs to loading, so applyCount starts from 0 for a texture just read.
  applies_ = 0;
  return true;
}

// Decodes into a separate texture first, so a file that fails to load or has changed size costs
// this one nothing. The object stays the same, and sprites that point to it show the new pixels
// without being touched. Writes made in code since the last load are overwritten.
bool Texture2D::reloadPng(const std::filesystem::path& root, std::string& error) {
  if (sourceFile.empty()) {
    error = "texture '" + name + "' was not read from a file";
    return false;
  }
  Texture2D fresh;
  if (!fresh.loadPng(root, sourceFile, error)) return false;
  if (fresh.width_ != width_ || fresh.height_ != height_) {
    error = sourceFile.string() + ": the picture is now " + std::to_string(fresh.width_) + " x " + std::to_string(fresh.height_) +
            " pixels, was " + std::to_string(width_) + " x " + std::to_string(height_) +
            "; a picture of another size is read when dread play starts again";
    return false;
  }
  pixels_ = std::move(fresh.pixels_);
  // Marks the whole picture as dirty; shown_ still has the right size, so without this Apply would
  // find nothing to copy.
  pending_ = true;
  dirtyX0_ = dirtyY0_ = 0;
  dirtyX1_ = width_ - 1;
  dirtyY1_ = height_ - 1;
  Apply();
  return true;
}

bool Texture2D::loadPng(const std::filesystem::path& file, std::string& error) {
  return loadPng({}, file, error);
}

bool Texture2D::loadPng(const std::filesystem::path& root, const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  // Turns away an oversized file before reading it into memory. If the size cannot be had, the
  // read below goes ahead and reports its own error. loadPngBytes tests the size again on the
  // bytes that were really read.
  if (const auto size = std::filesystem::file_size(file, ec); !ec && size > kMaxFileBytes) {
    error = file.string() + " holds " + std::to_string(size) + " bytes; pictures are at most " +
            std::to_string(kMaxFileBytes >> 20) + " MB";
    return false;
  }
  std::string bytes;
  if (!readContentFile(root, file, bytes, error)) {
    error = "cannot read " + file.string() + ": " + error;
    return false;
  }
  return loadPngBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), error);
}

// Encodes pixels_, so writes not yet applied are included. An empty result means an empty texture
// or a failed encode, which writePng takes as failure.
std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<uint8_t> out;
  if (width_ == 0 || height_ == 0) return out;
  // Files store the top row first.
  const size_t row = static_cast<size_t>(width_) * 4;
  std::vector<uint8_t> flipped(pixels_.size());
  for (int y = 0; y < height_; ++y)
    std::copy_n(pixels_.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(height_ - 1 - y) * row), row,
                flipped.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * row));
  // The encoder takes a plain function pointer, so the lambda captures nothing and reaches the
  // output through ctx. It appends, since the data may arrive in more than one piece.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* o = static_cast<std::vector<uint8_t>*>(ctx);
        const auto* b = static_cast<const uint8_t*>(data);
        o->insert(o->end(), b, b + size);
      },
      &out, width_, height_, 4, flipped.data(), static_cast<int>(row));
  return out;
}

bool Texture2D::writePng(const std::filesystem::path& file) const {
  std::vector<uint8_t> data = EncodeToPNG();
  // Tested before the stream opens, because opening with trunc would already have emptied an
  // existing file.
  if (data.empty()) return false;
  std::ofstream o(file, std::ios::binary | std::ios::trunc);
  o.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(o);
}

// The returned pointer is borrowed and lives as long as its keeper. The cast relies on
// keepWithScene returning the very object it was given.
Texture2D* newTexture(int width, int height) {
  auto t = std::make_unique<Texture2D>(width, height);
  t->name = "Texture";
  return static_cast<Texture2D*>(&keepWithScene(std::move(t)));
}

// The sprite stores the bare texture pointer and does not own it, so the texture has to outlive
// the sprite. The pivot is taken as given. Without a run a refusal still returns null, but no
// warning is given.
Sprite* Sprite::Create(const Texture2D* texture, Rect rect, glm::vec2 pivot) {
  RunContext* r = RunContext::currentOrNull();
  auto refuse = [r](const std::string& why) -> Sprite* {
    if (r) r->warn("Sprite not made: " + why);
    return nullptr;
  };
  if (!texture) return refuse("no texture");
  // Written as a negation so that a NaN width or height is refused too. Touching the edge is
  // allowed: in a texture 64 wide, x 48 with width 16 ends at 64 and passes, width 17 does not.
  if (!(rect.width > 0.0f && rect.height > 0.0f) || rect.x < 0.0f || rect.y < 0.0f ||
      rect.x + rect.width > static_cast<float>(texture->width()) ||
      rect.y + rect.height > static_cast<float>(texture->height()))
    return refuse("the region " + formatFloat(rect.x) + ", " + formatFloat(rect.y) + ", " + formatFloat(rect.width) + " x " +
                  formatFloat(rect.height) + " is not inside the " + std::to_string(texture->width()) + " x " +
                  std::to_string(texture->height()) + " texture '" + texture->name + "'");
  auto s = std::make_unique<Sprite>();
  s->name = texture->name;
  s->texture = texture;
  s->rect = rect;
  s->pivot = pivot;
  return static_cast<Sprite*>(&keepWithScene(std::move(s)));
}

// Judges the text of the path alone and does not look at the disk, so links are left to the read
// in loadPng. out is set only on success.
bool contentPath(const std::filesystem::path& root, const std::string& relative, std::filesystem::path& out,
                 std::string& error) {
  const std::filesystem::path p(relative);
  if (relative.find('\0') != std::string::npos) {
    error = "the path holds a NUL character";
    return false;
  }
  if (relative.empty()) {
    error = "expects a file path relative to the content folder";
    return false;
  }
  // On Windows a path such as C:name or one starting with a slash is not absolute by itself, yet
  // joining it to root would replace part or all of root; hence the two extra tests.
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
    error = "'" + relative + "' is absolute; paths are relative to the content folder";
    return false;
  }
  // Compares whole components: a..b.png is accepted, while pictures/../a.png is refused even
  // though it would end up inside the folder.
  for (const auto& part : p)
    if (part == "..") {
      error = "'" + relative + "' leaves the content folder ('..' is not allowed)";
      return false;
    }
  out = root / p;
  return true;
}

namespace {

// Accepts NAME: file or NAME: {file: ...}. A bad entry adds a message and is skipped, so the
// remaining ones are still read, and a texture joins the assets only once it has loaded.
void readTextures(Content& c, const yaml::Node& n, const std::string& file, Diagnostics& diags) {
  if (!n.IsMap()) {
    diags.push_back(diagAt(file, n.Mark(), "textures expects a map of texture names to picture files (pictures/NAME.png)"));
    return;
  }
  for (auto kv : n) {
    const std::string name = kv.first.Scalar();
    yaml::Node pathNode = kv.second.IsMap() ? kv.second["file"] : kv.second;
    if (!pathNode || !pathNode.IsScalar()) {
      diags.push_back(diagAt(file, kv.second.Mark(), "texture '" + name + "' needs a picture file, relative to the content folder"));
      continue;
    }
    std::filesystem::path path;
    std::string error;
    if (!contentPath(c.root(), pathNode.Scalar(), path, error)) {
      diags.push_back(diagAt(file, pathNode.Mark(), "texture '" + name + "': " + error));
      continue;
    }
    auto t = std::make_unique<Texture2D>();
    t->sourceFile = path;
    if (!t->loadPng(c.root(), path, error)) {
      diags.push_back(diagAt(file, pathNode.Mark(), "texture '" + name + "': " + error));
      continue;
    }
    t->name = name;
    c.assets().add(std::move(t));
  }
}

void readSprites(Content& c, const yaml::Node& n, const std::string& file, Diagnostics& diags) {
  if (!n.IsMap()) {
    diags.push_back(diagAt(file, n.Mark(), "sprites expects a map of picture names to a texture name or {texture, rect, pivot, border}"));
    return;
  }
  for (auto kv : n) {
    const std::string name = kv.first.Scalar();
    const yaml::Node& v = kv.second;
    yaml::Node texNode = v.IsMap() ? v["texture"] : v;
    if (!texNode || !texNode.IsScalar()) {
      diags.push_back(diagAt(file, v.Mark(), "picture '" + name + "' needs 'texture', the name of a texture"));
      continue;
    }
    const Texture2D* tex = c.assets().find<Texture2D>(texNode.Scalar());
    if (!tex) {
      diags.push_back(diagAt(file, texNode.Mark(), "picture '" + name + "': no texture named '" + texNode.Scalar() + "'" +
                                                     didYouMean(texNode.Scalar(), c.assets().names<Texture2D>())));
      continue;
    }
    auto s = std::make_unique<Sprite>();
    s->name = name;
    s->texture = tex;
    // The whole texture unless a rect is given below.
    s->rect = {0.0f, 0.0f, static_cast<float>(tex->width()), static_cast<float>(tex->height())};
    bool ok = true;
    // Each of the numbers, or the place of the first that is not one.
    const auto numbers = [](const yaml::Node& list, size_t count, float* out) -> std::optional<yaml::Mark> {
      if (!list.IsSequence() || list.size() != count) return list.Mark();
      for (size_t i = 0; i < count; ++i)
        if (!list[i].read(out[i])) return list[i].Mark();
      return std::nullopt;
    };
    // Holds the place of the first malformed list. Once set, the later lists are skipped, so one
    // message about the format is given for a picture.
    std::optional<yaml::Mark> bad;
    if (v.IsMap() && v["rect"]) {
      yaml::Node r = v["rect"];
      float f[4] = {};
      // The assignment is intended: an empty result means that all the numbers were read. A
      // well-formed rect that leaves the texture clears ok but not bad, so pivot and border are
      // still checked.
      if (!(bad = numbers(r, 4, f))) {
        s->rect = {f[0], f[1], f[2], f[3]};
        if (!(s->rect.width > 0 && s->rect.height > 0) || s->rect.x < 0 || s->rect.y < 0 ||
            s->rect.x + s->rect.width > static_cast<float>(tex->width()) ||
            s->rect.y + s->rect.height > static_cast<float>(tex->height())) {
          diags.push_back(diagAt(file, r.Mark(), "picture '" + name + "': rect is not inside the texture (" +
                                                     std::to_string(tex->width()) + " x " + std::to_string(tex->height()) + ")"));
          ok = false;
        }
      }
    }
    if (!bad && v.IsMap() && v["pivot"]) {
      float f[2] = {};
      if (!(bad = numbers(v["pivot"], 2, f))) s->pivot = {f[0], f[1]};
    }
    if (!bad && v.IsMap() && v["border"]) {
      float f[4] = {};
      if (!(bad = numbers(v["border"], 4, f))) {
        s->border = {f[0], f[1], f[2], f[3]};
        // Needs the final rect, which is why border is read last. Opposite sides are added: on a
        // 32 x 32 rect, [8, 8, 8, 8] takes 16 each way and fits, while [20, 0, 20, 0] takes 40
        // across and is refused.
        if (glm::any(glm::lessThan(s->border, glm::vec4(0.0f))) || f[0] + f[2] > s->rect.width || f[1] + f[3] > s->rect.height) {
          diags.push_back(diagAt(file, v["border"].Mark(), "picture '" + name + "': border [left, bottom, right, top] must be pixels inside the rect"));
          ok = false;
        }
      }
    }
    if (bad) {
      diags.push_back(diagAt(file, *bad, "picture '" + name + "': rect is [x, y, width, height], pivot [x, y] and border [left, bottom, right, top]"));
      ok = false;
    }
    if (ok) c.assets().add(std::move(s));
  }
}

// The comma expression registers both readers while this constant is initialised; its value serves
// no other purpose.
[[maybe_unused]] const bool kTextureSections =
    (registerAssetSection("textures", readTextures, 1), registerAssetSection("sprites", readSprites, 2), true);

}  // namespace

}  // namespace dread

// Playtest kinds for pictures of the running game:
//   {at: 4, snapshot: {object: MapArea, texture: ManageMap.tmpTexture, file: fog_after.png}}
//   {at: 4, expect: {pixel: {object: MapArea, texture: ManageMap.tmpTexture, at: [64, 64], alpha: 1}}}
// `texture` names a texture field of a component ("Type.field"), or a picture
// field (an Image's `picture`), whose region of its texture is meant. A snapshot
// goes into the snapshot folder (a name with a folder part is refused); a pixel
// check takes one such map or a list of them, with `alpha` or `color` (within
// 0.01) and `shown: true` for what displays show instead of the readable copy.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "playtest/snapshots.hpp"
#include "playtest/steps.hpp"
#include "host/core/gameobject.hpp"
#include "host/core/registry.hpp"
#include "host/core/timeline.hpp"
#include "host/platform/texture.hpp"
#include "host/runtime.hpp"

namespace dread {

namespace {

// The one place the folder is stored, shared by the setter, the getter and runSnapshot. As a
// function-local static it is built on first use, so it is ready even if another file's static
// initializer asks for it. The default is relative to the working directory.
std::filesystem::path& folder() {
  static std::filesystem::path f = "snapshots";
  return f;
}

// Serves as both the allowed and the required keys: readSnapshot refuses anything outside the list
// and asks for everything in it.
const std::vector<std::string> kSnapshotKeys = {"object", "texture", "file"};

// An object and a texture field of one of its components, as a snapshot or a pixel check names them.
struct Named {
  std::string path, texture;
};

struct Snapshot {
  Named source;
  std::string file;
};

// Declared ahead because each reader returns a closure that calls its runner, which is defined
// further down. Pixel can stay incomplete here, as it is only passed by reference.
StepRun readSnapshot(const yaml::Node& s, const StepError& error);
void runSnapshot(const Snapshot& snap, StepContext& ctx);
struct Pixel;
void evaluatePixel(const Pixel& p, ExpectContext& ctx);

// The texture (and the region of it) that a field holds, or null with the reason.
const Texture2D* textureOf(const Behaviour& b, const FieldInfo& f, Rect& region, std::string& why) {
  // `self` takes a non-const behaviour, hence the cast; the result is only read from. It gives the
  // base address that the field's own `address` works from.
  const void* self = b.type().self(const_cast<Behaviour&>(b));
  const void* at = f.address(self);
  const Texture2D* t = nullptr;
  const Sprite* sprite = nullptr;
  // The stored pointer must be read back as exactly the type it was declared with, and typeid
  // tells `Texture2D*` from `const Texture2D*`, so each form has its own branch. A field of any
  // other type is refused before its memory is interpreted.
  if (f.type == typeid(Texture2D*)) t = *static_cast<Texture2D* const*>(at);
  else if (f.type == typeid(const Texture2D*)) t = *static_cast<const Texture2D* const*>(at);
  else if (f.type == typeid(const Sprite*)) sprite = *static_cast<const Sprite* const*>(at);
  else if (f.type == typeid(Sprite*)) sprite = *static_cast<Sprite* const*>(at);
  else {
    why = "the field is not a texture or a picture";
    return nullptr;
  }
  // A picture may cover only part of a larger texture, so its rectangle becomes the region; a
  // plain texture field means the whole image. A picture without a texture ends at the same null
  // check as an empty field.
  if (sprite) {
    t = sprite->texture;
    region = sprite->rect;
  } else if (t) {
    region = {0.0f, 0.0f, static_cast<float>(t->width()), static_cast<float>(t->height())};
  }
  if (!t) why = "the field holds no texture";
  return t;
}

// `region` is in pixels of `texture`, and `what` is the label that verdicts start with.
struct Source {
  const Texture2D* texture = nullptr;
  Rect region;
  std::string what;
};

// The texture an `object` / `texture` pair names, or null after a failed verdict.
bool findSource(const Named& n, StepContext& ctx, const std::string& verb, Source& out) {
  const std::string& path = n.path;
  const std::string& tex = n.texture;
  // Set before the first check, so that every failure below can name what was looked for.
  out.what = verb + " " + path + " " + tex;
  GameObject* o = ctx.find(path);
  // The comma gives the verdict first and then returns false, so callers simply stop without a
  // verdict of their own.
  if (!o) return ctx.verdict(false, out.what, "no object at that path"), false;
  // Splits "ManageMap.tmpTexture" at index 9 into the type "ManageMap" and the field "tmpTexture".
  // Without a dot, `dot` is npos and `dot + 1` wraps round to 0, so both lookups use the whole
  // text.
  const size_t dot = tex.find('.');
  const TypeInfo* t = Registry::get().find(tex.substr(0, dot));
  // An unknown type name and a known type that the object does not carry end in the same message.
  Behaviour* b = t ? o->getByType(*t) : nullptr;
  if (!b) return ctx.verdict(false, out.what, "the object has no " + tex.substr(0, dot)), false;
  const FieldInfo* f = t->fields.find(tex.substr(dot + 1));
  if (!f) return ctx.verdict(false, out.what, t->name + " has no field '" + tex.substr(dot + 1) + "'"), false;
  std::string why;
  out.texture = textureOf(*b, *f, out.region, why);
  if (!out.texture) return ctx.verdict(false, out.what, why), false;
  return true;
}

// Only the allowed keys; which of them are required is checked separately in readPixel, because
// `alpha` and `color` can stand in for each other.
const std::vector<std::string> kPixelKeys = {"object", "texture", "at", "alpha", "color", "shown"};

// `at` counts from the corner of the picture's region, not of the whole texture. Channels that
// neither `color` nor `alpha` names are not judged.
struct Pixel {
  Named source;
  glm::vec2 at{0.0f};
  std::optional<float> alpha;
  std::vector<float> color;  // the first four, as given
  bool shown = false;
};

ExpectRun readPixel(const yaml::Node& v, const StepError& error) {
  std::vector<Pixel> pixels;
  auto one = [&](const yaml::Node& p) {
    if (!values::map(p, "pixel", error)) return;
    for (auto kv : p)
      if (std::find(kPixelKeys.begin(), kPixelKeys.end(), kv.first.Scalar()) == kPixelKeys.end())
        error(kv.first, "pixel has no key '" + kv.first.Scalar() + "' (keys: object, texture, at, alpha, color, shown)");
    // Each missing key is reported by itself, and the reads below test for presence again, so one
    // pass can report several problems in the same map.
    for (const char* k : {"object", "texture", "at"})
      if (!p[k]) error(p, std::string("pixel needs '") + k + "'");
    if (!p["alpha"] && !p["color"]) error(p, "pixel needs 'alpha' or 'color'");
    Pixel px;
    if (p["object"]) px.source.path = values::text(p["object"], "pixel object", error);
    if (p["texture"]) px.source.texture = values::text(p["texture"], "pixel texture", error);
    if (p["at"]) px.at = values::vec2(p["at"], "pixel at", error);
    if (p["alpha"]) px.alpha = values::floatValue(p["alpha"], "pixel alpha", error, 0.0, 1.0);
    if (p["shown"]) px.shown = values::boolean(p["shown"], "pixel shown", error);
    if (const yaml::Node c = p["color"])
      for (size_t i = 0; i < 4 && i < c.size(); ++i) px.color.push_back(values::floatValue(c[i], "pixel color", error, 0.0, 1.0));
    pixels.push_back(std::move(px));
  };
  // A single map and a list both end up in `pixels`, so the judging closure has one loop for
  // either form.
  if (v.IsSequence())
    for (auto p : v) one(p);
  else
    one(v);
  return [pixels = std::move(pixels)](ExpectContext& ctx) {
    for (const Pixel& p : pixels) evaluatePixel(p, ctx);
  };
}

void evaluatePixel(const Pixel& p, ExpectContext& ctx) {
    Source src;
    if (!findSource(p.source, ctx, "pixel", src)) return;
    const glm::vec2 at = p.at;
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    const std::string what = src.what + " at [" + std::to_string(x) + ", " + std::to_string(y) + "]";
    // Checked against the region rather than the texture, so a position just past a picture's edge
    // fails instead of reading its neighbour in a shared texture.
    if (x < 0 || y < 0 || x >= static_cast<int>(src.region.width) || y >= static_cast<int>(src.region.height))
      return ctx.verdict(false, what, "outside the picture");
    // Moves from picture to texture coordinates: with a region starting at [32, 16], `at` [3, 2]
    // reads texture pixel [35, 18].
    const int tx = x + static_cast<int>(src.region.x), ty = y + static_cast<int>(src.region.y);
    const glm::vec4 got = p.shown ? src.texture->shownPixel(tx, ty) : src.texture->GetPixel(tx, ty);
    // Starting from the found colour makes every channel not asked for match by itself. With
    // `color` [1, 0, 0] and a found alpha of 0.4, the wanted alpha is 0.4 too. `alpha` is applied
    // after `color`, so it wins over a fourth colour value.
    glm::vec4 want = got;
    for (size_t i = 0; i < p.color.size(); ++i) want[static_cast<int>(i)] = p.color[i];
    if (p.alpha) want.a = *p.alpha;
    bool ok = true;
    // One step of an 8-bit channel is about 0.0039, so a difference of two steps passes and three
    // steps, about 0.0118, fail.
    for (int i = 0; i < 4; ++i) ok = ok && std::fabs(got[i] - want[i]) <= 0.01f;
    auto show = [](glm::vec4 c) {
      return "[" + formatFloat(c.r) + ", " + formatFloat(c.g) + ", " + formatFloat(c.b) + ", " + formatFloat(c.a) + "]";
    };
    ctx.verdict(ok, what + " = " + show(want), "it is " + show(got));
}

// Checks all it can while reading and returns an empty StepRun when there is not enough to build a
// step from. Whether the object and the field exist is left to runSnapshot, when the scene is
// there to ask.
StepRun readSnapshot(const yaml::Node& s, const StepError& error) {
  Snapshot snap;
  const yaml::Node v = s["snapshot"];
  if (!values::map(v, "snapshot", error)) return nullptr;
  for (auto kv : v)
    if (std::find(kSnapshotKeys.begin(), kSnapshotKeys.end(), kv.first.Scalar()) == kSnapshotKeys.end())
      error(kv.first, "snapshot has no key '" + kv.first.Scalar() + "' (keys: object, texture, file)");
  for (const auto& k : kSnapshotKeys)
    if (!v[k]) error(v, "snapshot needs '" + k + "'");
  // The loop above only reports missing keys; this stops before the missing nodes would be read as
  // text.
  if (!v["object"] || !v["texture"] || !v["file"]) return nullptr;
  snap.source.path = values::text(v["object"], "snapshot object", error);
  snap.source.texture = values::text(v["texture"], "snapshot texture", error);
  if (snap.source.texture.find('.') == std::string::npos)
    error(v["texture"], "snapshot texture expects \"Type.field\", such as ManageMap.tmpTexture");
  snap.file = values::text(v["file"], "snapshot file", error);
  const std::filesystem::path p(snap.file);
  // Refuses "maps/fog.png" for its folder part and "fog.jpg" for its ending. The comparison is
  // case-sensitive, so "fog.PNG" is refused too, and a bare ".png" counts as a name without an
  // extension.
  if (snap.file.empty() || p.has_parent_path() || p.is_absolute() || p.extension() != ".png")
    error(v["file"], "snapshot file expects a plain file name ending in .png, got '" + snap.file + "'");
  return [snap = std::move(snap)](StepContext& ctx) { runSnapshot(snap, ctx); };
}

void runSnapshot(const Snapshot& snap, StepContext& ctx) {
  const std::string& file = snap.file;
  Source src;
  if (!findSource(snap.source, ctx, "snapshot", src)) return;
  const std::string what = src.what + " to " + file;
  const Texture2D* texture = src.texture;
  const Rect region = src.region;
  // Only the picture's region: a copy of it, so the game's texture is untouched.
  const int x0 = static_cast<int>(region.x), y0 = static_cast<int>(region.y);
  const int w = static_cast<int>(region.width), h = static_cast<int>(region.height);
  Texture2D out(w, h);
  const auto& bytes = texture->bytes();
  uint8_t* dst = out.data();
  // Four bytes per pixel, row by row, with different row lengths on each side. For a region at [8,
  // 4] of width 16 in a texture 64 wide, pixel [1, 2] goes from byte (6 * 64 + 9) * 4 = 1572 to
  // byte (2 * 16 + 1) * 4 = 132.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c)
        dst[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)] =
            bytes[(static_cast<size_t>(y0 + y) * static_cast<size_t>(texture->width()) + static_cast<size_t>(x0 + x)) * 4 +
                static_cast<size_t>(c)];
  // The error code form keeps a failure from throwing. `ec` is not looked at, because a folder
  // that could not be made shows up as a failed write just below, with the full path in the
  // verdict.
  std::error_code ec;
  std::filesystem::create_directories(folder(), ec);
  const std::filesystem::path target = folder() / file;
  if (!out.writePng(target)) return ctx.verdict(false, what, "cannot write " + target.string());
  Runtime& rt = ctx.runtime();
  // Success gives no verdict, only this timeline entry; the text is not built when the timeline is
  // off.
  if (rt.timeline.enabled())
    rt.timeline.emit("snapshot", snap.source.path,
                     snap.source.texture + " " + std::to_string(w) + " x " + std::to_string(h) + " to " + file);
}

[[maybe_unused]] const bool kMapSteps = [] {
  registerScenarioAction("snapshot", {readSnapshot, std::vector<std::string>{},
                                     [](const yaml::Node& s, std::vector<PathUse>& out) {
                                       const yaml::Node v = s["snapshot"];
                                       if (!v.IsMap() || !v["object"] || !v["object"].IsScalar()) return;
                                       const yaml::Node tex = v["texture"];
                                       // The part before the dot tells which component the object
                                       // is expected to have; without a dot, `find` returns npos
                                       // and the whole text is passed on.
                                       const std::string type = tex && tex.IsScalar() ? tex.Scalar() : "";
                                       out.push_back({v["object"].Mark(), v["object"].Scalar(), type.substr(0, type.find('.'))});
                                     }});
  registerExpectation("pixel", {readPixel, [](const yaml::Node& v, std::vector<PathUse>& out) {
                                  // Mirrors the reader in taking one map or a list, but skips
                                  // malformed entries silently, since readPixel reports them.
                                  auto one = [&out](const yaml::Node& p) {
                                    if (!p.IsMap() || !p["object"] || !p["object"].IsScalar()) return;
                                    const yaml::Node tex = p["texture"];
                                    const std::string type = tex && tex.IsScalar() ? tex.Scalar() : "";
                                    out.push_back({p["object"].Mark(), p["object"].Scalar(), type.substr(0, type.find('.'))});
                                  };
                                  if (v.IsSequence())
                                    for (auto p : v) one(p);
                                  else
                                    one(v);
                                }});
  return true;
}();

}  // namespace

// Affects only snapshots that run afterwards, as runSnapshot asks for the folder each time.
void setSnapshotFolder(std::filesystem::path f) { folder() = std::move(f); }
// Returns a reference to the stored path, so a caller that keeps it sees later changes.
const std::filesystem::path& snapshotFolder() { return folder(); }

}  // namespace dread

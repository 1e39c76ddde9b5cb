// Rendering stand-ins: material properties, per-renderer material copies,
// textures with pending writes, PNG files written and read back, sprites cut
// from textures, and the texture, shader and material sections of assets.yaml.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/platform/camera.hpp"
#include "host/files/content.hpp"
#include "host/core/registry.hpp"
#include "host/platform/render.hpp"
#include "host/runtime.hpp"
#include "host/core/scene.hpp"
#include "tests/support/world.hpp"
#include "host/platform/texture.hpp"
#include "host/platform/ui.hpp"

using namespace dread;

namespace {

// The scene is opened in the constructor, so a test can fill h.scene with objects before it calls
// start().
struct Harness : test::World {
  Harness() { newScene("render"); }
};

struct TempDir {
  std::filesystem::path path;
  // current_test_info() is null outside a running test, so a TempDir can only be built inside one.
  // Two in the same test would share a path, and the second would empty the first; the removal
  // also clears what an aborted run left behind.
  TempDir() {
    path = std::filesystem::temp_directory_path() / ("dread_render_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                     "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  // The temporary stream closes at the end of its statement, so the text is in the file when
  // write() returns and a load may follow at once.
  void write(const std::string& rel, const std::string& text) const {
    std::filesystem::create_directories((path / rel).parent_path());
    std::ofstream(path / rel) << text;
  }
};

// The property list decides what HasProperty answers; _Glossiness is left out so that the test has
// a name to miss. The caller keeps the returned shader in a local because the material hands back
// that same address.
Shader dissolveShader() {
  Shader s;
  s.name = "Dissolve";
  s.properties = {"_MainTex", "_Color", "_DissolveAmount", "_DissolveWidth", "_DissolveColor", "_NormalMap", "_DissolveMap"};
  return s;
}

TEST(Material, KeepsNamedFloatColourAndTextureProperties) {
  Harness h;
  h.start();
  const Shader shader = dissolveShader();
  Texture2D noise(4, 4), skin(2, 2);
  Material* m = Material::Create(&shader);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->shader(), &shader);
  EXPECT_TRUE(m->HasProperty("_DissolveAmount"));
  EXPECT_FALSE(m->HasProperty("_Glossiness"));
  EXPECT_FLOAT_EQ(m->GetFloat("_DissolveAmount"), 0.0f) << "unset floats read 0";
  EXPECT_EQ(m->GetTexture("_DissolveMap"), nullptr);
  m->SetFloat("_DissolveAmount", 0.25f);
  // Reads the stored value back before adding: 0.25 + 0.1 gives 0.35 only if the first write was
  // kept. The sum is rounded in binary, hence the tolerant float comparison further down.
  m->SetFloat("_DissolveAmount", m->GetFloat("_DissolveAmount") + 0.1f);
  m->SetFloat("_DissolveWidth", 0.03f);
  m->SetColor("_DissolveColor", {1, 0.5f, 0, 1});
  m->SetTexture("_DissolveMap", &noise);
  m->setMainTexture(&skin);
  // Goes through the shorthand setter and is read back below as the _Color property, so both must
  // reach the same value.
  m->setColor({1, 1, 1, 1});
  EXPECT_FLOAT_EQ(m->GetFloat("_DissolveAmount"), 0.35f);
  EXPECT_FLOAT_EQ(m->GetFloat("_DissolveWidth"), 0.03f);
  EXPECT_EQ(m->GetColor("_DissolveColor"), glm::vec4(1, 0.5f, 0, 1));
  EXPECT_EQ(m->GetTexture("_DissolveMap"), &noise);
  EXPECT_EQ(m->mainTexture(), &skin);
  EXPECT_EQ(m->GetTexture("_MainTex"), &skin) << "the main picture is the _MainTex property";
  EXPECT_EQ(m->GetColor("_Color"), glm::vec4(1, 1, 1, 1));
  // A null shader is no error: the material falls back to the one named "Standard".
  EXPECT_EQ(Material::Create(nullptr)->shader()->name, "Standard");
}

TEST(Renderer, OwnMaterialIsACopySharedOneIsSharedAndSetReplacesTheCopy) {
  Harness h;
  Material red(Shader::standard());
  red.name = "light_red";
  red.setColor({1, 0, 0, 1});
  Material green(Shader::standard());
  green.name = "light_green";
  auto& a = h.scene->createObject("Sphere1").add<MeshRenderer>();
  auto& b = h.scene->createObject("Sphere2").add<MeshRenderer>();
  a.materials = {&red};
  b.materials = {&red};
  h.start();

  EXPECT_EQ(a.sharedMaterial(), &red);
  // This call has an effect: it swaps the shared material for a copy. sharedMaterial() was
  // therefore checked before it and returns the copy, not red, after it.
  Material* own = a.material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, &red) << "the first read makes this renderer's own copy";
  EXPECT_EQ(own->name, "light_red (Instance)");
  EXPECT_EQ(own->color(), glm::vec4(1, 0, 0, 1)) << "with the original's properties";
  EXPECT_EQ(a.material(), own) << "later reads give the same copy";
  EXPECT_EQ(a.sharedMaterial(), own);
  own->setColor({0, 0, 1, 1});
  EXPECT_EQ(red.color(), glm::vec4(1, 0, 0, 1)) << "the copy changes this renderer alone";
  // Sphere2 has not called material() yet, so the copy made for Sphere1 must leave it on the
  // original.
  EXPECT_EQ(b.sharedMaterial(), &red);

  a.setMaterial(&green);
  EXPECT_EQ(a.sharedMaterial(), &green);
  EXPECT_EQ(a.material(), &green) << "a set material is the renderer's own: no further copy";
  // The same material given through the other setter behaves differently: setMaterial() hands it
  // over as the renderer's own, while setSharedMaterial() leaves the copy still to be made.
  b.setSharedMaterial(&green);
  EXPECT_NE(b.material(), &green) << "a shared material is copied on the first read";

  // With an empty materials list both getters return null, so callers have to check the result.
  MeshRenderer empty;
  EXPECT_EQ(empty.material(), nullptr);
  EXPECT_EQ(empty.sharedMaterial(), nullptr);

  SkinnedMeshRenderer& skinned = h.scene->createObject("Body").add<SkinnedMeshRenderer>();
  skinned.setSharedMaterial(&red);
  // Sphere1 holds green as its own by now. The instance takes over the pointer but not that
  // ownership, so its first material() call makes a copy where Sphere1's did not.
  GameObject& copy = h.rt.instantiate(*h.scene->find("Sphere1"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
  MeshRenderer* c = copy.get<MeshRenderer>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->sharedMaterial(), &green);
  EXPECT_NE(c->material(), &green) << "a copied renderer makes its own copy anew";
}

TEST(Texture, WritesReachTheDisplayOnlyWhenApplied) {
  Texture2D t(3, 2);
  EXPECT_EQ(t.GetPixel(0, 0), glm::vec4(0.0f));
  // Each channel is rounded to a byte: 0.5 * 255 = 127.5 is stored as 128 and reads back as about
  // 0.502, so the test compares with 128/255 and not with 0.5.
  t.SetPixel(2, 1, {1, 0.5f, 0, 1});
  EXPECT_TRUE(t.hasPendingWrites());
  const glm::vec4 read = t.GetPixel(2, 1);
  EXPECT_FLOAT_EQ(read.g, 128.0f / 255.0f) << "stored as bytes";
  // A texture keeps two states: GetPixel sees a write at once, shownPixel only what the last
  // Apply() published.
  EXPECT_EQ(t.shownPixel(2, 1), glm::vec4(0.0f)) << "not shown before it is applied";
  t.Apply();
  EXPECT_FALSE(t.hasPendingWrites());
  EXPECT_EQ(t.shownPixel(2, 1), read);
  EXPECT_EQ(t.applyCount(), 1);
  // Outside the texture: reads clamp to the edge, writes are dropped.
  EXPECT_EQ(t.GetPixel(9, 9), read);
  // Only x is out of range here, and it clamps to 0 while y stays 1. In the read above, (9, 9)
  // clamps to (2, 1), the last pixel of a 3 x 2 texture.
  EXPECT_EQ(t.GetPixel(-1, 1), t.GetPixel(0, 1));
  // Valid x runs from 0 to 2, so these two writes fall just outside on either side. Apply() has
  // cleared the pending flag, so a write that wrapped into a neighbouring row would set it again.
  t.SetPixel(-1, 0, {1, 1, 1, 1});
  t.SetPixel(3, 0, {1, 1, 1, 1});
  EXPECT_FALSE(t.hasPendingWrites());
  std::vector<glm::vec4> all = t.GetPixels();
  ASSERT_EQ(all.size(), 6u);
  // Pixel (x, y) is at index y * width + x, so (2, 1) is 1 * 3 + 2 = 5.
  EXPECT_EQ(all[5], read) << "row by row from the bottom";
  // Five colours for six pixels: the whole call is dropped rather than filling the first five.
  t.SetPixels(std::vector<glm::vec4>(5, glm::vec4(1)));
  EXPECT_FALSE(t.hasPendingWrites()) << "the wrong count of colours is ignored";
}

TEST(Texture, PngRoundTripIsPixelExactWithTheBottomRowFirst) {
  TempDir dir;
  Texture2D t(5, 3);
  // The sides differ and every channel varies in its own way, so a flipped row or swapped channel
  // changes the bytes. Alpha runs from 0 at (0, 0) to 6/6 = 1 at (4, 2); the first pixel has blue
  // 0.2 under zero alpha, which must survive as well.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      t.SetPixel(x, y, {static_cast<float>(x) / 4.0f, static_cast<float>(y) / 2.0f, (x * 3 + y) % 2 ? 1.0f : 0.2f,
                        static_cast<float>(x + y) / 6.0f});
  const auto file = dir.path / "round.png";
  // Apply() has not been called, so the file has to be written from the pending pixels, not the
  // shown ones.
  ASSERT_TRUE(t.writePng(file));
  Texture2D back;
  std::string error;
  ASSERT_TRUE(back.loadPng(file, error)) << error;
  EXPECT_EQ(back.width(), 5);
  EXPECT_EQ(back.height(), 3);
  EXPECT_EQ(back.bytes(), t.bytes()) << "every byte, row 0 still the bottom one";
  EXPECT_EQ(back.shownPixel(4, 2), t.GetPixel(4, 2)) << "a loaded picture is shown as read";

  // The top-left pixel of the file is the top row's first pixel.
  Texture2D marked(2, 2);
  // Row 0 is the bottom one, so y = 1 is the top row here. PNG stores the top row first, so
  // encoding and decoding must each turn the rows over.
  marked.SetPixel(0, 1, {1, 0, 0, 1});
  std::vector<uint8_t> png = marked.EncodeToPNG();
  ASSERT_FALSE(png.empty());
  Texture2D decoded;
  ASSERT_TRUE(decoded.loadPngBytes(png, error));
  EXPECT_EQ(decoded.GetPixel(0, 1), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(decoded.GetPixel(0, 0), glm::vec4(0, 0, 0, 0));

  Texture2D bad;
  EXPECT_FALSE(bad.loadPngBytes({1, 2, 3, 4}, error));
  EXPECT_FALSE(bad.loadPng(dir.path / "missing.png", error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(Sprite, IsARegionOfItsTextureWithAPivot) {
  Harness h;
  h.start();
  Texture2D* t = newTexture(64, 32);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width(), 64);
  struct Case {
    Rect rect;
    bool made;
  };
  // The refused ones are, in order, one pixel too wide (65 of 64), starting left of the texture,
  // running past its right edge (60 + 8 = 68) and without width. The first shows that a rectangle
  // may fill the texture exactly.
  const Case cases[] = {
      {{0, 0, 64, 32}, true},   {{16, 8, 32, 16}, true}, {{0, 0, 65, 32}, false},
      {{-1, 0, 10, 10}, false}, {{60, 0, 8, 8}, false},  {{0, 0, 0, 10}, false},
  };
  for (const Case& c : cases) {
    Sprite* s = Sprite::Create(t, c.rect, {0.5f, 0.5f});
    EXPECT_EQ(s != nullptr, c.made) << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
    if (s) {
      EXPECT_EQ(s->texture, t);
      EXPECT_EQ(s->rect, c.rect);
      EXPECT_EQ(s->pivot, glm::vec2(0.5f, 0.5f));
    }
  }
  // Counted before the call with a null texture below, so the four warnings belong to the four
  // refused rectangles.
  EXPECT_EQ(h.warnings().size(), 4u) << "each refusal says why";
  EXPECT_EQ(Sprite::Create(nullptr, {0, 0, 1, 1}, {0, 0}), nullptr);
  Image& img = h.scene->createObject("Map").add<Image>();
  Sprite* whole = Sprite::Create(t, {0, 0, 64, 32}, {0.5f, 0.5f});
  img.setSprite(whole);
  EXPECT_EQ(img.picture, whole);
}

TEST(ContentPath, StaysInsideTheContentFolder) {
  const std::filesystem::path root = "/content";
  struct Case {
    const char* rel;
    bool ok;
  };
  // An absolute name needs its own refusal, because joining it to the root with / would replace
  // the root altogether. In "pictures/../../x" the first .. only returns to the root and the
  // second leaves it, so a look at the start of the name is not enough.
  const Case cases[] = {{"pictures/map.png", true}, {"map.png", true},          {"/etc/passwd", false},
                        {"../secret.png", false},   {"pictures/../../x", false}, {"", false}};
  for (const Case& c : cases) {
    std::filesystem::path out;
    std::string error;
    EXPECT_EQ(contentPath(root, c.rel, out, error), c.ok) << c.rel;
    if (c.ok) EXPECT_EQ(out, root / c.rel);
    else EXPECT_FALSE(error.empty());
  }
}

// The messages of loading a folder that must fail to load.
std::vector<std::string> failedLoad(Content& c, const TempDir& dir) {
  // The check on load() is an EXPECT because a gtest ASSERT returns without a value and does not
  // compile in a function that returns one. The lines keep the order of the diagnostics, which
  // callers rely on when they index them.
  Diagnostics d;
  EXPECT_FALSE(c.load(dir.path, d));
  std::vector<std::string> lines;
  for (auto& x : d) lines.push_back(x.format());
  return lines;
}

// A content folder with an empty manifest and pictures/map.png, 4 × 2, green at (3, 1).
void writeMapFolder(TempDir& dir) {
  Texture2D pic(4, 2);
  pic.SetPixel(3, 1, {0, 1, 0, 1});
  std::filesystem::create_directories(dir.path / "pictures");
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  ASSERT_TRUE(pic.writePng(dir.path / "pictures/map.png"));
  dir.write("build.yaml", "scenes: []\n");
}

TEST(RenderAssets, TexturesShadersMaterialsAndSpritesLoadFromAssetsYaml) {
  TempDir dir;
  writeMapFolder(dir);
  dir.write("assets.yaml",
            // Sections name each other in any order.
            "materials:\n"
            "  green: {color: [0, 1, 0], floats: {_Glossiness: 0.5}}\n"
            "  burn: {shader: Dissolve, mainTexture: map, textures: {_DissolveMap: map}, colors: {_DissolveColor: [1, 0, 0, 1]}}\n"
            "sprites:\n"
            "  whole: map\n"
            "  corner: {texture: map, rect: [2, 0, 2, 2], pivot: [0, 0]}\n"
            "  framed: {texture: map, border: [1, 0, 2, 1]}\n"
            "textures:\n"
            "  map: pictures/map.png\n"
            "shaders:\n"
            "  Dissolve: [_DissolveAmount, _DissolveMap]\n");
  Content c;
  Diagnostics d;
  ASSERT_TRUE(c.load(dir.path, d)) << (d.empty() ? "" : d.front().format());
  const Texture2D* map = c.assets().find<Texture2D>("map");
  ASSERT_NE(map, nullptr);
  // The pixel is in the top right corner of the 4 x 2 picture, so a load that flipped either axis
  // would find it elsewhere.
  EXPECT_EQ(map->GetPixel(3, 1), glm::vec4(0, 1, 0, 1));
  const Material* green = c.assets().find<Material>("green");
  ASSERT_NE(green, nullptr);
  // The file gives three components; the missing alpha becomes 1.
  EXPECT_EQ(green->color(), glm::vec4(0, 1, 0, 1));
  EXPECT_FLOAT_EQ(green->GetFloat("_Glossiness"), 0.5f);
  // This entry names no shader, so it gets the standard one.
  EXPECT_EQ(green->shader()->name, "Standard");
  const Material* burn = c.assets().find<Material>("burn");
  ASSERT_NE(burn, nullptr);
  EXPECT_EQ(burn->shader()->name, "Dissolve");
  // Compares pointers: both properties must refer to the one loaded texture and not to copies of
  // it.
  EXPECT_EQ(burn->mainTexture(), map);
  EXPECT_EQ(burn->GetTexture("_DissolveMap"), map);
  EXPECT_EQ(burn->GetColor("_DissolveColor"), glm::vec4(1, 0, 0, 1));
  const Sprite* whole = c.assets().find<Sprite>("whole");
  ASSERT_NE(whole, nullptr);
  // The short form "whole: map" gives only a texture, and the rect becomes the full 4 x 2 picture.
  EXPECT_EQ(whole->rect, (Rect{0, 0, 4, 2}));
  const Sprite* corner = c.assets().find<Sprite>("corner");
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->rect, (Rect{2, 0, 2, 2}));
  EXPECT_EQ(corner->pivot, glm::vec2(0, 0));
  EXPECT_EQ(corner->border, glm::vec4(0.0f));
  const Sprite* framed = c.assets().find<Sprite>("framed");
  ASSERT_NE(framed, nullptr);
  // The order is left, bottom, right, top. Across, 1 + 2 = 3 of 4 pixels, and upwards 0 + 1 of 2,
  // so the border fits.
  EXPECT_EQ(framed->border, glm::vec4(1, 0, 2, 1));
}

TEST(RenderAssets, AModelThatIsMissingOrNotGltfIsReportedAtItsEntry) {
  TempDir dir;
  writeMapFolder(dir);
  std::filesystem::create_directories(dir.path / "models");
  dir.write("models/junk.gltf", "this is not glTF\n");
  // Unlike junk.gltf this one is well-formed glTF that simply has no meshes, so it must get a
  // different message from a file that cannot be read.
  dir.write("models/empty.gltf", "{\"asset\": {\"version\": \"2.0\"}}\n");
  std::filesystem::copy_file(std::string(DREAD_SOURCE_DIR) + "/tests/view/content/models/chair.gltf", dir.path / "models/chair.gltf");
  dir.write("assets.yaml",
            "models:\n"
            "  chair: models/chair.gltf\n"
            "  gone: models/none.gltf\n"   // line 3
            "  junk: models/junk.gltf\n"   // line 4
            "  empty: models/empty.gltf\n"  // line 5
            "  up: ../outside.gltf\n");      // line 6
  Content c;
  const std::vector<std::string> lines = failedLoad(c, dir);
  // Five entries and four errors: chair must add none. As an ASSERT it also guards the indexing
  // that follows.
  ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
  const std::string file = (dir.path / "assets.yaml").string();
  // The column is that of the value, not the key: two spaces and "gone: " take eight characters,
  // so the path starts at 9. For "empty" it is 10 and for "up" 7.
  EXPECT_EQ(lines[0], file + ":3:9: error: model 'gone': cannot read " + (dir.path / "models/none.gltf").string() + ": no such file");
  // rfind with position 0 tests for a prefix, which leaves the parser's own wording at the end of
  // the message open.
  EXPECT_EQ(lines[1].rfind(file + ":4:9: error: model 'junk': cannot read " + (dir.path / "models/junk.gltf").string() + ": ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], file + ":5:10: error: model 'empty': " + (dir.path / "models/empty.gltf").string() + " holds no triangles");
  EXPECT_EQ(lines[3].rfind(file + ":6:7: error: model 'up': ", 0), 0u) << lines[3];
  // The load as a whole failed, yet the good entry is kept and can be looked up.
  const Model* chair = c.assets().find<Model>("chair");
  ASSERT_NE(chair, nullptr);
  EXPECT_EQ(chair->indices.size() % 3, 0u);
  EXPECT_NEAR(chair->boundsMin.y, 0.0f, 1e-5f);
  EXPECT_NEAR(chair->boundsMax.y, 0.9f, 1e-5f);
  EXPECT_NEAR(chair->boundsMax.x - chair->boundsMin.x, 0.45f, 1e-5f);
}

TEST(RenderAssets, ASpritesBorderMustBeFourPixelCountsInsideItsRect) {
  TempDir dir;
  writeMapFolder(dir);
  dir.write("assets.yaml",
            "textures:\n"
            "  map: pictures/map.png\n"
            "sprites:\n"
            "  wide: {texture: map, border: [2, 0, 3, 0]}\n"     // line 4: 5 of 4 pixels across
            "  negative: {texture: map, border: [0, -1, 0, 0]}\n"  // line 5
            "  short: {texture: map, border: [1, 1]}\n");        // line 6
  Content c;
  const std::vector<std::string> lines = failedLoad(c, dir);
  const std::string file = (dir.path / "assets.yaml").string();
  // The first two have four numbers but break the range rule; the third has only two, so it gets
  // the message about the form of the lists. Each column points at the opening bracket of the
  // border value.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       file + ":4:32: error: picture 'wide': border [left, bottom, right, top] must be pixels inside the rect",
                       file + ":5:36: error: picture 'negative': border [left, bottom, right, top] must be pixels inside the rect",
                       file + ":6:33: error: picture 'short': rect is [x, y, width, height], pivot [x, y] and border [left, bottom, right, top]",
                   }));
  // A refused sprite is not stored, not even without its border.
  EXPECT_EQ(c.assets().find<Sprite>("wide"), nullptr);
}

TEST(RenderAssets, BadEntriesAreReportedWithFileLineAndColumn) {
  TempDir dir;
  dir.write("build.yaml", "scenes: []\n");
  dir.write("assets.yaml",
            "textures:\n"
            "  up: ../outside.png\n"              // line 2
            "  abs: /etc/hostname\n"              // line 3
            "  gone: pictures/none.png\n"         // line 4
            "materials:\n"
            "  odd: {shader: Nope}\n"             // line 6
            "  typo: {colour: [1, 0, 0]}\n"       // line 7
            "sprites:\n"
            "  big: {texture: up, rect: [0, 0, 9, 9]}\n");  // line 9
  Content c;
  const std::vector<std::string> lines = failedLoad(c, dir);
  // Looks for one message that has both the line number and the wording; the column is not
  // compared.
  auto has = [&](int line, const std::string& part) {
    const std::string prefix = (dir.path / "assets.yaml").string() + ":" + std::to_string(line) + ":";
    for (auto& l : lines)
      if (l.rfind(prefix, 0) == 0 && l.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has(2, "leaves the content folder"));
  EXPECT_TRUE(has(3, "is absolute"));
  EXPECT_TRUE(has(4, "cannot read"));
  EXPECT_TRUE(has(6, "no shader named 'Nope'"));
  EXPECT_TRUE(has(7, "unknown key 'colour'"));
  EXPECT_TRUE(has(9, "no texture named 'up'"));
  // One message for each bad entry, so a duplicate or an extra follow-on error fails the test.
  EXPECT_EQ(lines.size(), 6u);
}

// A picture's size is read from its header before anything is decoded: one that states more
// pixels than the limits (a small file can claim 23000 x 23000) is refused at its entry, and so
// is a file over the byte limit, unread.
TEST(RenderAssets, PicturesOverTheStatedSizeAreRefusedFromTheirHeader) {
  TempDir dir;
  const auto header = [](uint32_t w, uint32_t h) {
    // The length is given explicitly, here and for the five bytes further down: those contain
    // zeros, at which a plain literal would be cut short.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto u32 = [&](uint32_t v) {
      // PNG numbers are big-endian, so the highest byte goes first: 23000 is 0x59D8 and is written
      // as 00 00 59 D8.
      for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xff);
    };
    // The length of the IHDR data: four bytes each for width and height, then five single-byte
    // settings.
    u32(13);
    png += "IHDR";
    u32(w);
    u32(h);
    png += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, which the decoder would take at this size
    u32(0);                                           // the checksum is not what is tested
    // With the zeros the file comes to 33 + 65536 = 65569 bytes, far below the byte limit, so only
    // the stated dimensions can cause the refusal.
    return png + std::string(64 * 1024, '\0');
  };
  std::filesystem::create_directories(dir.path / "pictures");
  dir.write("pictures/bomb.png", header(23000, 23000));
  // One pixel over the side limit but only 8193 pixels in all, so the side limit is tested alone.
  // The next file is the reverse: both sides are allowed, but 8192 * 8192 = 67108864 exceeds the
  // 16777216 total.
  dir.write("pictures/wide.png", header(Texture2D::kMaxSide + 1, 1));
  dir.write("pictures/many.png", header(Texture2D::kMaxSide, Texture2D::kMaxSide));
  dir.write("pictures/huge.png", "");
  // Growing the empty file to 32 * 1024 * 1024 + 1 = 33554433 bytes puts it one byte over the
  // limit without writing that much text.
  std::filesystem::resize_file(dir.path / "pictures/huge.png", Texture2D::kMaxFileBytes + 1);
  dir.write("build.yaml", "scenes: []\n");
  dir.write("assets.yaml",
            "textures:\n"
            "  bomb: pictures/bomb.png\n"   // line 2
            "  wide: pictures/wide.png\n"   // line 3
            "  many: pictures/many.png\n"   // line 4
            "  huge: pictures/huge.png\n");  // line 5
  Content c;
  Diagnostics d;
  EXPECT_FALSE(c.load(dir.path, d));
  std::vector<std::string> lines;
  for (auto& x : d) lines.push_back(x.format());
  const std::string at = (dir.path / "assets.yaml").string() + ":";
  // ElementsAre checks count and order too: exactly four messages, in the order of the entries.
  EXPECT_THAT(lines, testing::ElementsAre(
                         at + "2:9: error: texture 'bomb': the picture is 23000 x 23000 pixels; pictures are at most 8192 "
                              "pixels a side and 16777216 pixels in all",
                         testing::HasSubstr(at + "3:9: error: texture 'wide': the picture is 8193 x 1 pixels"),
                         testing::HasSubstr(at + "4:9: error: texture 'many': the picture is 8192 x 8192 pixels"),
                         testing::HasSubstr(at + "5:9: error: texture 'huge': ")));
  EXPECT_THAT(lines.back(), testing::HasSubstr("holds 33554433 bytes; pictures are at most 32 MB"));
}

}  // namespace

namespace {

TEST(Camera, ScreenPointsAndRaysMeetAgain) {
  Harness h;
  GameObject& eye = h.scene->createObject("Eye");
  eye.setPosition({1, 2, 3});
  Camera& cam = eye.add<Camera>();
  // Twice as wide as high, so a mix-up of the axes or a lost aspect shows in the results below.
  cam.screenSize = {800, 400};
  cam.fieldOfView = 90.0f;
  h.start();
  Ray centre = cam.ScreenPointToRay({400, 200});
  EXPECT_NEAR(glm::length(centre.direction - glm::vec3(0, 0, 1)), 0.0f, 1e-5) << "the middle looks straight ahead";
  // Screen y grows upwards, so 400 is the top edge. The field of view is the vertical one: half of
  // 90 degrees is 45.
  Ray top = cam.ScreenPointToRay({400, 400});
  EXPECT_NEAR(glm::degrees(std::atan2(top.direction.y, top.direction.z)), 45.0f, 1e-3) << "the top edge is half the field of view up";
  Ray right = cam.ScreenPointToRay({800, 200});
  // At the right edge the slope is tan(45°) times the aspect, 1 * 800/400 = 2.
  EXPECT_NEAR(right.direction.x / right.direction.z, 2.0f, 1e-4) << "the sides spread by the aspect";
  // Takes a point ten units along each ray and projects it back to the pixel it came from. The
  // points lie off centre, where an error in scale or sign would show.
  for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(123, 321), glm::vec2(799, 5)}) {
    const glm::vec3 s = cam.WorldToScreenPoint(cam.ScreenPointToRay(p).point(10.0f));
    EXPECT_NEAR(s.x, p.x, 1e-2);
    EXPECT_NEAR(s.y, p.y, 1e-2);
    EXPECT_GT(s.z, 0.0f) << "in front";
  }
  // A quarter turn about x takes the forward axis +z to -y and leaves the right axis on x.
  eye.setRotation(glm::quat(glm::radians(glm::vec3(90, 0, 0))));  // looking down
  EXPECT_NEAR(glm::length(cam.ScreenPointToRay({400, 200}).direction - glm::vec3(0, -1, 0)), 0.0f, 1e-5);
  // The eye is at height 2, so this point is 8 above it and has a negative depth along the
  // downward view.
  EXPECT_LT(cam.WorldToScreenPoint({1, 10, 3}).z, 0.0f) << "above a camera that looks down is behind it";
  cam.orthographic = true;
  const Ray o = cam.ScreenPointToRay({800, 200});
  EXPECT_NEAR(glm::length(o.direction - glm::vec3(0, -1, 0)), 0.0f, 1e-5) << "orthographic rays are parallel";
  // orthographicSize is half the view's height; times the aspect of 2 it is half the width. The
  // ray at the right edge therefore starts that far from the eye's x of 1, and it is the origin,
  // not the direction, that changes across the screen.
  EXPECT_NEAR(o.origin.x - 1.0f, cam.orthographicSize * 2.0f, 1e-4);
}

}  // namespace

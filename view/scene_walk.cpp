// The scene walk: what a picture of the current scene holds, without OpenGL.
#include <algorithm>
#include <cctype>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "host/core/gameobject.hpp"
#include "host/core/run_context.hpp"
#include "host/core/scene.hpp"
#include "host/platform/input.hpp"
#include "host/fps/flashlight.hpp"
#include "host/platform/camera.hpp"
#include "host/platform/physics.hpp"
#include "host/platform/render.hpp"
#include "host/platform/model.hpp"
#include "host/platform/ui.hpp"
#include "view/frame.hpp"

namespace dread::view {
namespace {

// The match ignores case and finds the word anywhere, so `word` has to be lower case:
// "LeftForeArm" answers to "arm". The cast through unsigned char matters because tolower is
// undefined for negative values, which plain char can hold for bytes above 127.
bool named(const std::string& name, const char* word) {
  std::string lower(name.size(), ' ');
  std::transform(name.begin(), name.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find(word) != std::string::npos;
}

// Directions count 0 = x, 1 = y, 2 = z, and any other number is treated as y. The quarter turn for
// x sends +y to -x, which makes no difference because both shapes are symmetric end to end.
glm::mat4 along(int direction) {
  // Unit cylinders and capsules stand along y; turn them onto x or z.
  if (direction == 0) return glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(0, 0, 1));
  if (direction == 2) return glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0));
  return glm::mat4(1.0f);
}

// A capsule of `radius` and total `height` along `direction`, as a cylinder and two spheres.
template <class Out>
void capsule(const glm::mat4& world, glm::vec3 center, float radius, float height, int direction, Out&& emit) {
  // The height includes the round ends: radius 0.5 and height 2 give a body of 1 with spheres
  // centred at -0.5 and +0.5, so the tips lie at -1 and +1. A height under two radii gives a body
  // of 0, and both spheres fall on the centre as one ball.
  const float body = std::max(height - 2.0f * radius, 0.0f);
  const glm::mat4 base = glm::translate(world, center) * along(direction);
  emit(Shape::Cylinder, glm::scale(base, glm::vec3(2.0f * radius, body, 2.0f * radius)));
  for (float end : {-0.5f, 0.5f})
    emit(Shape::Sphere, glm::scale(glm::translate(base, glm::vec3(0, end * body, 0)), glm::vec3(2.0f * radius)));
}

// The volume that gives an unnamed mesh its shape, or false.
template <class Out>
bool colliderShape(const GameObject& o, const glm::mat4& world, Out&& emit) {
  // One volume at most is emitted, and the order of the tests decides which: an object with both a
  // box and a capsule is shown as its box. A character controller comes last and stands along y.
  if (auto* b = o.get<BoxCollider>()) {
    emit(Shape::Box, glm::scale(glm::translate(world, b->center), b->size));
    return true;
  }
  if (auto* s = o.get<SphereCollider>()) {
    emit(Shape::Sphere, glm::scale(glm::translate(world, s->center), glm::vec3(2.0f * s->radius)));
    return true;
  }
  if (auto* c = o.get<CapsuleCollider>()) {
    capsule(world, c->center, c->radius, c->height, c->direction, emit);
    return true;
  }
  if (auto* c = o.get<CharacterController>()) {
    capsule(world, c->center, c->radius, c->height, 1, emit);
    return true;
  }
  return false;
}

// The primitive of a mesh renderer: its mesh name, else its object's volume, else its object's name.
template <class Out>
void meshShape(const MeshRenderer& r, const GameObject& o, const glm::mat4& world, Out&& emit) {
  // With no mesh name, the five words below are looked for in the object's name before its volume
  // is asked. An unnamed mesh on an object called "BigSphere" is a sphere even if it carries a box
  // collider.
  const std::string& name = r.mesh.empty() ? o.name() : r.mesh;
  const bool byMesh = !r.mesh.empty();
  if (named(name, "capsule")) return capsule(world, glm::vec3(0.0f), 0.5f, 2.0f, 1, emit);
  if (named(name, "sphere")) return emit(Shape::Sphere, world);
  // The unit shapes are scaled here to the size the mesh name implies: a cylinder becomes 2 tall
  // and 1 wide, a plane 10 by 10. The object's own scale in `world` applies on top.
  if (named(name, "cylinder")) return emit(Shape::Cylinder, glm::scale(world, glm::vec3(1, 2, 1)));
  if (named(name, "plane")) return emit(Shape::Plane, glm::scale(world, glm::vec3(10, 1, 10)));
  if (named(name, "quad")) return emit(Shape::Quad, world);
  // Cube and box count only as mesh names. An object merely called "Box" falls through to its
  // collider, which knows the real size and centre, and becomes a plain unit box only without one.
  if (byMesh && (named(name, "cube") || named(name, "box"))) return emit(Shape::Box, world);
  if (!colliderShape(o, world, emit)) emit(Shape::Box, world);
}

// Limb shades of a figure, so that arms read against the chest: by the limb's name.
glm::vec4 limbTint(const std::string& name) {
  // The first match wins and the words are found inside longer names, so "UpperArm" and "Forearm"
  // share the arm shade. A name with none of these words keeps the material's colour unchanged.
  if (named(name, "head")) return {1.15f, 1.1f, 1.05f, 1.0f};
  if (named(name, "arm") || named(name, "hand")) return {0.85f, 0.85f, 0.85f, 1.0f};
  if (named(name, "leg") || named(name, "foot") || named(name, "hips")) return {0.7f, 0.68f, 0.66f, 1.0f};
  return glm::vec4(1.0f);
}

// Collects one frame into `out` while the scene is walked: object() for the world, finishLights()
// once after it, then ui() for each canvas. walkScene fills it by position in braces, so a field
// added or moved here must be matched there.
struct Walker {
  Frame& out;
  const WalkOptions& options;
  const RenderSettings* settings = nullptr;
  // lightOf[i] is the component behind out.lights[i]. The pairing holds only until finishLights
  // adds a sun or sorts, since neither step touches this list.
  std::vector<const Light*> lightOf;  // beside out.lights
  // The lights owned by enabled Flashlight components. They are kept until the walk is over
  // because a flashlight may be met before or after the light it points to.
  std::vector<const Light*> flashlights;
  bool pointer = false;     // a run's pointer is known
  bool pointerHeld = false;
  glm::vec2 pointerAt{0.0f};  // in the canvas being walked

  // A character drawn from its limbs: the colliders below the character object (the skin's parent).
  // False when it has none, and the skin stays its bounds.
  bool figure(const GameObject& skin, const Material* m, bool transparent) {
    // Limbs are usually siblings of the skin, so the search starts at the skin's parent; a skin
    // without one searches its own children. The starting object's own collider is never drawn as
    // a limb.
    const GameObject* root = skin.parent() ? skin.parent() : &skin;
    bool any = false;
    // A lambda cannot name itself, so it is handed in as `self` to recurse. The written return
    // type is needed too: without it the type would not be known yet at the inner call.
    auto limbs = [&](auto& self, const GameObject& o) -> void {
      for (auto& ch : o.children()) {
        // An inactive limb takes everything below it out of the figure as well.
        if (!ch->activeInHierarchy()) continue;
        const glm::mat4 world = ch->localToWorld();
        const glm::vec4 tint = limbTint(ch->name());
        // Limbs take the skin's material with their own shade and are always marked as casting
        // shadows, whatever the skin's own setting. One emitted volume is enough to replace the
        // bounds box.
        if (colliderShape(*ch, world, [&](Shape sh, const glm::mat4& model) {
              out.meshes.push_back({sh, model, m, transparent, true, tint});
            }))
          any = true;
        self(self, *ch);
      }
    };
    limbs(limbs, *root);
    return any;
  }

  void light(const Light& l, const GameObject& o) {
    // A light turned down to zero is not recorded at all. It takes no place among the kMaxLights,
    // and a scene without settings whose lights are all out still gets the sun from finishLights.
    if (l.intensity <= 0.0f) return;
    LightItem li;
    li.kind = l.type == LightType::Directional ? LightItem::Kind::Directional
              : l.type == LightType::Spot      ? LightItem::Kind::Spot
                                               : LightItem::Kind::Point;
    li.position = o.position();
    li.direction = glm::normalize(o.forward());
    li.color = glm::vec3(l.color);
    li.intensity = l.intensity;
    li.range = std::max(l.range, 0.01f);
    // spotAngle is the full cone, so it is halved: 60 degrees gives an outer edge at 30 and an
    // inner one at 24, where the fade begins. The clamp keeps the half angle between 0.5 and 89.5
    // degrees, so the outer cosine stays above zero.
    const float half = glm::radians(std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f);
    li.cosOuter = std::cos(half);
    li.cosInner = std::cos(half * 0.8f);
    // Point lights are never marked for shadows, even when the component asks for them.
    li.shadows = l.shadows && li.kind != LightItem::Kind::Point;
    // Both lists must grow together; finishLights looks up the component by the light's index.
    out.lights.push_back(li);
    lightOf.push_back(&l);
  }

  // Walks depth first and draws parents before children. An inactive object ends its whole branch,
  // while a disabled component is passed over and the object's other components and children still
  // count.
  void object(const GameObject& o) {
    if (!o.activeInHierarchy()) return;
    const glm::mat4 world = o.localToWorld();
    for (auto& c : o.components()) {
      const Behaviour* b = c.get();
      if (!b->enabled()) continue;
      if (auto* mr = dynamic_cast<const MeshRenderer*>(b)) {
        const Material* m = mr->sharedMaterial();
        // Alpha of 0.999 and more counts as opaque, so a colour that is 1 but for rounding is not
        // treated as see-through. A renderer without a material is opaque.
        const bool transparent = m && m->color().a < 0.999f;
        if (const Model* fitted = mr->model) {
          // The renderer keeps a model fitted to the unit box, so culling and shadows treat it as a box.
          const glm::vec3 size = glm::max(fitted->boundsMax - fitted->boundsMin, glm::vec3(1e-4f));
          // The unit box is moved to the middle of the model's bounds and stretched to their size:
          // bounds from (0,0,0) to (2,4,2) give centre (1,2,1) and scale (2,4,2). The floor of
          // 1e-4 on each side keeps the matrix invertible for a flat model, whose thickness would
          // be 0.
          const glm::mat4 fit = glm::scale(glm::translate(world, (fitted->boundsMin + fitted->boundsMax) * 0.5f), size);
          out.meshes.push_back({Shape::Box, fit, m, transparent, mr->castShadows, glm::vec4(1.0f), fitted});
        } else {
          meshShape(*mr, o, world, [&](Shape s, const glm::mat4& model) {
            out.meshes.push_back({s, model, m, transparent, mr->castShadows, glm::vec4(1.0f)});
          });
        }
      } else if (auto* sr = dynamic_cast<const SkinnedMeshRenderer*>(b)) {
        const Material* m = sr->sharedMaterial();
        const bool transparent = m && m->color().a < 0.999f;
        // The bounds box is drawn only when no limb volume was found; otherwise skin and limbs
        // would cover each other.
        if (!figure(o, m, transparent))
          out.meshes.push_back({Shape::Box, glm::scale(glm::translate(world, sr->boundsCenter), sr->boundsSize), m, transparent,
                                sr->castShadows, glm::vec4(1.0f)});
      } else if (auto* l = dynamic_cast<const Light*>(b)) {
        light(*l, o);
      } else if (auto* rs = dynamic_cast<const RenderSettings*>(b); rs && !settings) {
        // The first enabled settings in walk order win; later ones are ignored.
        settings = rs;
      } else if (auto* fl = dynamic_cast<const Flashlight*>(b)) {
        if (const Light* own = fl->light.get()) flashlights.push_back(own);
      }
    }
    // Wireframes are gathered for this object only, since the recursion below reaches the children
    // by itself.
    if (options.volumes) volumes(o, world);
    // Branches that carry a canvas belong to the interface and are left to ui(), which walks them
    // in sorting order after the world.
    for (auto& ch : o.children())
      if (!ch->get<Canvas>()) object(*ch);
  }

  // The scene's settings, the flashlight's mark, and at most kMaxLights lights near the eye.
  void finishLights() {
    // This has to come first: lightOf matches out.lights by index only as long as nothing has been
    // added or reordered.
    for (size_t i = 0; i < out.lights.size(); ++i)
      out.lights[i].flashlight = std::find(flashlights.begin(), flashlights.end(), lightOf[i]) != flashlights.end();
    if (settings) {
      out.ambient = glm::vec3(settings->ambientLight);
      out.toneMapped = true;
      // A negative exposure counts as 0. The fog's end below is likewise kept at least 0.01 past
      // its start, so the fog range never has zero or negative length.
      out.exposure = std::max(settings->exposure, 0.0f);
      out.fog = settings->fog;
      out.fogColor = glm::vec3(settings->fogColor);
      out.fogStart = settings->fogStartDistance;
      out.fogEnd = std::max(settings->fogEndDistance, settings->fogStartDistance + 0.01f);
      // What lies beyond every surface: the fog, or the ambient's darkness.
      out.clearColor = glm::vec4(out.fog ? out.fogColor : out.ambient * 0.5f, 1.0f);
    } else if (out.lights.empty()) {
      // A block-out: one sun from above behind the left shoulder.
      LightItem sun;
      // This light is added only when the scene has neither settings nor a lit light. A scene with
      // settings and no lights stays as dark as its ambient.
      sun.kind = LightItem::Kind::Directional;
      sun.direction = -glm::normalize(glm::vec3(0.3f, 0.8f, -0.5f));
      sun.color = glm::vec3(0.85f);
      out.lights.push_back(sun);
    }
    // The flashlight and directional lights first, then the lights whose reach comes nearest the eye.
    const glm::vec3 eye = out.eye;
    // Distance to the edge of the light's range, negative when the eye is inside it. A light 30
    // away with range 25 scores 5 and comes before one 10 away with range 4, which scores 6. The
    // two large negative values put the flashlight ahead of directional lights and both ahead of
    // the rest.
    auto reach = [&](const LightItem& l) {
      if (l.flashlight) return -2e9f;
      if (l.kind == LightItem::Kind::Directional) return -1e9f;
      return glm::length(l.position - eye) - l.range;
    };
    // The stable sort keeps walk order among equal scores, so the choice of lights does not depend
    // on the sort. The cut must follow it, as it drops the tail.
    std::stable_sort(out.lights.begin(), out.lights.end(), [&](const LightItem& a, const LightItem& b) { return reach(a) < reach(b); });
    if (out.lights.size() > kMaxLights) out.lights.resize(kMaxLights);
  }

  // Adds a wireframe for each enabled volume of the object: green for solid, yellow for triggers,
  // blue for character controllers. Unlike colliderShape it takes all of them, not just the first.
  void volumes(const GameObject& o, const glm::mat4& world) {
    for (auto& c : o.components()) {
      const Behaviour* b = c.get();
      if (!b->enabled()) continue;
      glm::vec4 colour(0.2f, 1.0f, 0.3f, 1.0f);
      if (auto* col = dynamic_cast<const Collider*>(b); col && col->isTrigger) colour = {1.0f, 0.8f, 0.1f, 1.0f};
      // `colour` is captured by reference, so the change to blue further down still reaches the
      // wires emitted after it.
      auto emit = [&](Shape s, const glm::mat4& model) { out.wires.push_back({s, model, colour}); };
      if (auto* bc = dynamic_cast<const BoxCollider*>(b)) emit(Shape::Box, glm::scale(glm::translate(world, bc->center), bc->size));
      else if (auto* sc = dynamic_cast<const SphereCollider*>(b))
        emit(Shape::Sphere, glm::scale(glm::translate(world, sc->center), glm::vec3(2.0f * sc->radius)));
      else if (auto* cc = dynamic_cast<const CapsuleCollider*>(b)) capsule(world, cc->center, cc->radius, cc->height, cc->direction, emit);
      else if (auto* ch = dynamic_cast<const CharacterController*>(b)) {
        colour = {0.3f, 0.6f, 1.0f, 1.0f};
        capsule(world, ch->center, ch->radius, ch->height, 1, emit);
      }
    }
  }

  // ---- the user interface, in the ray cast's order ----

  struct CanvasAt {
    const GameObject* object;
    const Canvas* canvas;
    size_t index;
  };

  // The search stops at the first enabled canvas on each branch, so a canvas nested inside it is
  // drawn as part of the outer one and not a second time. A disabled canvas does not stop it:
  // canvases below are still found.
  static void findCanvases(const GameObject& o, std::vector<CanvasAt>& found) {
    if (!o.activeInHierarchy()) return;
    if (const Canvas* c = o.get<Canvas>(); c && c->enabled()) {
      found.push_back({&o, c, found.size()});
      return;
    }
    for (auto& ch : o.children()) findCanvases(*ch, found);
  }

  // A button's look: the tint of its state, the pointer's place (canvas units) deciding hovered and held.
  template <class Pressable>
  glm::vec4 stateTint(const Pressable& b, const Rect& r) const {
    // A control that is not interactable shows its disabled colour even under the pointer. Without
    // a known pointer the normal colour is used, so hover and press never show then.
    if (!b.interactable) return b.disabledColor;
    if (!pointer || !r.contains(pointerAt)) return b.normalColor;
    return pointerHeld ? b.pressedColor : b.highlightedColor;
  }
  // Gives the factor for the image on the same object. An enabled button comes before an enabled
  // toggle, and with neither the factor is white, which leaves the image's colour alone.
  glm::vec4 buttonTint(const GameObject& o, const Rect& r) const {
    if (const Button* button = o.get<Button>(); button && button->enabled()) return stateTint(*button, r);
    if (const Toggle* toggle = o.get<Toggle>(); toggle && toggle->enabled()) return stateTint(*toggle, r);
    return glm::vec4(1.0f);
  }

  // A toggle's switch at the right end of its rectangle: a track in the state's colour, the knob at
  // the right end when on, the left when off.
  void toggleLook(const Toggle& tg, const Rect& r, const Rect& px, const Rect& clip, bool clipped, glm::vec2 toTarget) {
    // `r` is in canvas units and serves the pointer test, `px` is the same rectangle in target
    // pixels and serves drawing. At a scale of 1, a row 50 high and 200 wide gets an inset of 10
    // and a track 30 high and 57 wide, ending 10 short of the right edge.
    const float inset = std::min(px.height * 0.2f, 12.0f * toTarget.y);
    const float h = std::max(0.0f, px.height - 2 * inset);
    const float w = std::min(h * 1.9f, std::max(0.0f, px.width - 2 * inset));
    const Rect track{px.x + px.width - inset - w, px.y + inset, w, h};
    const glm::vec4 dim = tg.interactable ? glm::vec4(1.0f) : glm::vec4(0.7f, 0.7f, 0.7f, 0.6f);
    out.ui.push_back({UiItem::Kind::Image, track, clip, clipped, (tg.isOn ? tg.onColor : tg.offColor) * dim, nullptr, nullptr, toTarget.y});
    // Continuing with a track 30 high, the gap is 3.6 and the knob a square of 22.8.
    const float pad = h * 0.12f, side = std::max(0.0f, h - 2 * pad);
    const Rect knob{tg.isOn ? track.x + track.width - pad - side : track.x + pad, track.y + pad, side, side};
    glm::vec4 tint(1.0f);
    // Hover and press answer over the whole row, not only over the switch. The hover factor goes
    // above 1, hence the cap at 1 when the knob is pushed.
    if (tg.interactable && pointer && r.contains(pointerAt)) tint = pointerHeld ? glm::vec4(0.78f, 0.78f, 0.78f, 1.0f) : glm::vec4(1.1f, 1.05f, 0.95f, 1.0f);
    out.ui.push_back({UiItem::Kind::Image, knob, clip, clipped, glm::min(tg.knobColor * tint * dim, glm::vec4(1.0f)), nullptr, nullptr, toTarget.y});
  }

  // A picture over `px`: whole, or, sliced, as nine parts whose corners keep the picture's border.
  void image(const Image& img, const Rect& px, const Rect& clip, bool clipped, glm::vec4 color, glm::vec2 toTarget) {
    const Sprite* sp = img.picture;
    const Texture2D* tex = sp ? sp->texture : nullptr;
    // Without a usable texture the item is one plain rectangle in the colour. Leaving here also
    // keeps the divisions by the texture size below away from zero.
    if (!tex || tex->width() <= 0 || tex->height() <= 0) {
      out.ui.push_back({UiItem::Kind::Image, px, clip, clipped, color, sp, nullptr, toTarget.y});
      return;
    }
    const glm::vec2 size(static_cast<float>(tex->width()), static_cast<float>(tex->height()));
    const glm::vec4 b = sp->border;
    // Texture coordinates are the sprite's rectangle over the texture's size: pixels 32 to 64 of
    // 128 become 0.25 to 0.5. A sliced picture with no border has nothing to keep and is drawn
    // whole as well.
    if (img.type != "Sliced" || b == glm::vec4(0.0f)) {
      out.ui.push_back({UiItem::Kind::Image, px, clip, clipped, color, sp, nullptr, toTarget.y, sp->rect.min() / size, sp->rect.max() / size});
      return;
    }
    // Border in target pixels, shrunk alike on both sides when the rectangle is smaller than the two together.
    glm::vec4 e = b * glm::vec4(toTarget.x, toTarget.y, toTarget.x, toTarget.y);
    // Two borders of 20 in a width of 30 give a factor of 0.75, so each becomes 15 and they meet
    // without overlapping. The axes shrink independently.
    const float sx = e.x + e.z > px.width ? px.width / (e.x + e.z) : 1.0f;
    const float sy = e.y + e.w > px.height ? px.height / (e.y + e.w) : 1.0f;
    e *= glm::vec4(sx, sy, sx, sy);
    // Four cuts per axis bound the three columns and rows. The picture's cuts use the unshrunk
    // border, so a squeezed corner still shows its whole corner picture.
    const float xs[4] = {px.x, px.x + e.x, px.x + px.width - e.z, px.x + px.width};
    const float ys[4] = {px.y, px.y + e.y, px.y + px.height - e.w, px.y + px.height};
    const float us[4] = {sp->rect.x, sp->rect.x + b.x, sp->rect.x + sp->rect.width - b.z, sp->rect.x + sp->rect.width};
    const float vs[4] = {sp->rect.y, sp->rect.y + b.y, sp->rect.y + sp->rect.height - b.w, sp->rect.y + sp->rect.height};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        const Rect part{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
        // Parts with no area are left out, such as the middle when the borders fill the width, or
        // an edge whose border is 0.
        if (part.width <= 0.0f || part.height <= 0.0f) continue;
        out.ui.push_back({UiItem::Kind::Image, part, clip, clipped, color, sp, nullptr, toTarget.y,
                          glm::vec2(us[i], vs[j]) / size, glm::vec2(us[i + 1], vs[j + 1]) / size});
      }
  }

  // A slider's fill up to its value and its handle at the value, over the track (its own image), left to right.
  void sliderLook(const Slider& s, const Rect& r, const Rect& px, const Rect& clip, bool clipped,
                  glm::vec2 toTarget) {
    // Equal ends would divide by zero and are read as 0. Reversed ends work: from 10 down to 0, a
    // value of 4 gives -6 / -10 = 0.6.
    const float span = s.maxValue - s.minValue;
    const float t = span != 0.0f ? std::clamp((s.value - s.minValue) / span, 0.0f, 1.0f) : 0.0f;
    const float inset = std::min(px.height * 0.25f, 4.0f * toTarget.y);
    const Rect track{px.x + inset, px.y + inset, std::max(0.0f, px.width - 2 * inset), std::max(0.0f, px.height - 2 * inset)};
    if (t > 0.0f) out.ui.push_back({UiItem::Kind::Image, {track.x, track.y, track.width * t, track.height}, clip, clipped, s.fillColor, nullptr, nullptr, toTarget.y});
    const float side = px.height * 1.5f;
    const float hx = track.x + track.width * t;
    // The handle is centred on the value and is 1.5 times the rectangle's height, so it stands out
    // a quarter of that height above and below.
    const Rect handle{hx - side * 0.35f, px.center().y - side * 0.5f, side * 0.7f, side};
    // The handle answers the pointer as a button does.
    glm::vec4 tint(1.0f);
    // The pointer counts anywhere on the slider's rectangle, not just on the handle.
    if (pointer && r.contains(pointerAt)) tint = pointerHeld ? glm::vec4(0.78f, 0.78f, 0.78f, 1.0f) : glm::vec4(1.1f, 1.05f, 0.95f, 1.0f);
    out.ui.push_back({UiItem::Kind::Image, handle, clip, clipped, glm::min(s.handleColor * tint, glm::vec4(1.0f)), nullptr, nullptr, toTarget.y});
  }

  // Draws one object and then its children, so children lie over their parent and later siblings
  // over earlier ones. `parent` is in canvas units, `clip` in target pixels, and `clip` means
  // nothing while `clipped` is false.
  void ui(const GameObject& o, const Rect& parent, const Rect& clip, bool clipped, glm::vec2 toTarget, bool root) {
    if (!o.activeInHierarchy()) return;
    const RectTransform* t = o.get<RectTransform>();
    // The canvas object itself fills the canvas's rectangle. An object without a RectTransform
    // passes its parent's rectangle on unchanged.
    const Rect r = root || !t ? parent : placeRect(t, o, parent);
    const Rect px{r.x * toTarget.x, r.y * toTarget.y, r.width * toTarget.x, r.height * toTarget.y};
    bool masks = false;
    // Components draw in the order they sit on the object, so a slider's fill and handle cover its
    // track only if the track image comes before the slider.
    for (auto& c : o.components()) {
      const Behaviour* b = c.get();
      if (!b->enabled()) continue;
      if (auto* img = dynamic_cast<const Image*>(b)) {
        image(*img, px, clip, clipped, img->color * buttonTint(o, r), toTarget);
      } else if (auto* txt = dynamic_cast<const Text*>(b)) {
        if (!txt->text().empty()) out.ui.push_back({UiItem::Kind::Text, px, clip, clipped, txt->color, nullptr, txt, toTarget.y});
      } else if (auto* slider = dynamic_cast<const Slider*>(b)) {
        sliderLook(*slider, r, px, clip, clipped, toTarget);
      } else if (auto* toggle = dynamic_cast<const Toggle*>(b)) {
        toggleLook(*toggle, r, px, clip, clipped, toTarget);
      } else if (dynamic_cast<const RectMask2D*>(b)) {
        // The mask is only noted here and takes effect for the children; the object's own image
        // and text keep the clip they came with.
        masks = true;
      }
    }
    Rect childClip = clip;
    if (masks) {
      // Nested masks intersect: 0 to 100 with 80 to 150 leaves 80 to 100. If they do not meet, the
      // width or height becomes 0 while `clipped` stays true for the children, so an empty clip is
      // not taken for no clip.
      if (clipped) {
        const glm::vec2 lo = glm::max(clip.min(), px.min()), hi = glm::min(clip.max(), px.max());
        childClip = {lo.x, lo.y, std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)};
      } else {
        childClip = px;
      }
    }
    for (auto& ch : o.children()) ui(*ch, r, childClip, clipped || masks, toTarget, false);
  }
};

}  // namespace

const Camera* viewCamera() { return Camera::rendering(); }

// Refills `out` from nothing on each call. Without a camera the world, its lights and its
// wireframes are skipped, and the interface is still walked.
void walkScene(const Scene& scene, const Camera* camera, int width, int height, Frame& out, const WalkOptions& options) {
  out.clear();
  out.width = width;
  out.height = height;
  Walker w{out, options, nullptr, {}, {}, false, false, glm::vec2(0.0f)};
  if (camera) {
    const GameObject& co = camera->gameObject();
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    // Camera space looks along +z with y up; OpenGL's eye space looks along -z.
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::mat4_cast(glm::inverse(co.rotation())) *
                           glm::translate(glm::mat4(1.0f), -co.position());
    // The near plane is kept above 0, which a perspective needs, and the far plane at least twice
    // as far: near 0.1 with far 0.05 uses 0.2.
    const float nearClip = std::max(camera->nearClip, 1e-4f);
    const float farClip = std::max(camera->farClip, nearClip * 2.0f);
    // orthographicSize is half the height seen; the width follows from the aspect. A size of 5 at
    // 16:9 shows 10 units by about 17.8.
    const glm::mat4 proj = camera->orthographic
                               ? glm::ortho(-camera->orthographicSize * aspect, camera->orthographicSize * aspect,
                                            -camera->orthographicSize, camera->orthographicSize, nearClip, farClip)
                               : glm::perspective(glm::radians(std::clamp(camera->fieldOfView, 1.0f, 179.0f)), aspect, nearClip, farClip);
    out.viewProjection = proj * view;
    out.hasCamera = true;
    out.eye = co.position();
    for (auto& root : scene.roots())
      if (!root->get<Canvas>()) w.object(*root);
    // Runs once after all roots, as choosing lights needs the complete list, and after out.eye is
    // set, from which the distances are measured.
    w.finishLights();
  }
  std::vector<Walker::CanvasAt> canvases;
  for (auto& root : scene.roots()) Walker::findCanvases(*root, canvases);
  // Lower sorting orders first, then hierarchy order: what the ray cast finds on top is drawn last.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Walker::CanvasAt& a, const Walker::CanvasAt& b) { return a.canvas->sortingOrder < b.canvas->sortingOrder; });
  for (auto& c : canvases) {
    const float s = c.canvas->scale();
    const glm::vec2 screen = glm::max(c.canvas->pixelSize(), glm::vec2(1.0f));
    // The factor leads from canvas units through screen pixels to the target: canvas scale 2, a
    // screen 1920 wide and a target 960 wide give 2 * 960 / 1920 = 1. The floor of 1 on the screen
    // size avoids dividing by zero.
    const glm::vec2 toTarget(s * static_cast<float>(width) / screen.x, s * static_cast<float>(height) / screen.y);
    if (RunContext* run = RunContext::currentOrNull()) {
      w.pointer = true;
      // The mouse is divided by this canvas's scale to reach its units, so it is worked out again
      // for each canvas before ui() tests rectangles against it.
      w.pointerAt = run->input().mousePosition() / s;
      w.pointerHeld = run->input().getMouseButton(0);
    }
    w.ui(*c.object, c.canvas->rect(), Rect{}, false, toTarget, true);
  }
}

}  // namespace dread::view

/*
 * Turns static calls into calls on the current run. The run is fetched through rt() at the moment
 * of the call and never kept here, so no function holds a stale one. The only state is a shared
 * empty list for tag searches without a scene. Functions that need the scene themselves check it
 * for null and answer in their own way: the build index becomes -1, a tag search comes back empty,
 * and making an object throws.
 */
#include "host/services.hpp"

#include <stdexcept>
#include <vector>

#include "host/runtime.hpp"
#include "host/platform/store.hpp"

namespace dread {

// This and time() ask the clock through a method, because the answer depends on whether a physics
// hook is running; the neighbours that read plain fields give the same answer in both places.
float Time::deltaTime() { return rt().time.delta(); }
float Time::unscaledDeltaTime() { return rt().time.unscaledDeltaTime; }
double Time::unscaledTime() { return rt().time.unscaledTime; }
int64_t Time::frameCount() { return rt().time.frame; }
double Time::time() { return rt().time.now(); }
// Built from the `time` field and not from now(), so it does not switch to the physics clock
// inside physics hooks. With time 12.5 and a level loaded at 10.0 it gives 2.5.
double Time::timeSinceLevelLoad() { return rt().time.time - rt().time.levelLoadTime; }
float Time::timeScale() { return rt().time.timeScale; }
void Time::setTimeScale(float s) { rt().setTimeScale(s); }
float Time::fixedDeltaTime() { return rt().time.fixedDeltaTime; }

void SceneManager::LoadScene(std::string_view name) { rt().requestScene(name); }
void SceneManager::LoadScene(int buildIndex) { rt().requestScene(buildIndex); }
int SceneManager::activeBuildIndex() {
  Scene* s = rt().scene();
  // Build index 0 is an ordinary value, so a missing scene is told apart by -1; check for it
  // before using the result as an index.
  return s ? s->buildIndex() : -1;
}

void Application::Quit() { rt().quit(); }
const std::string& Application::platform() { return rt().settings.platform; }

void Application::OpenURL(std::string_view url) { rt().openURL(url); }
const std::string& Application::makerSite() { return rt().content.makerSite; }

void Debug::Log(std::string line) { rt().log(std::move(line)); }
void Debug::LogWarning(std::string line) { rt().warn(std::move(line)); }

GameObject& Objects::Create(std::string name, GameObject* parent) {
  Scene* s = rt().scene();
  // The result is a reference, which cannot stand for "no object", so a missing scene has to end
  // in an exception.
  if (!s) throw std::logic_error("no scene to make an object in");
  return s->createObject(std::move(name), parent);
}
void Objects::Destroy(GameObject& o) { rt().destroy(o); }

void Calls::Guarded(Behaviour& b, const char* where, const std::function<void()>& f) { rt().guarded(b, where, f); }
GameObject& Objects::Instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation) {
  return rt().instantiate(original, position, rotation);
}

const std::vector<GameObject*>& Objects::FindGameObjectsWithTag(TagId tag) {
  // Static because the function returns a reference: a local list would be gone by the time the
  // caller read it.
  static const std::vector<GameObject*> none;
  Scene* s = rt().scene();
  return s ? s->findWithTag(tag) : none;
}
const std::vector<GameObject*>& Objects::FindGameObjectsWithTag(std::string_view tag) {
  // The text is interned on every call; code that searches often can keep the TagId and call the
  // other overload directly.
  return FindGameObjectsWithTag(internTag(tag));
}

// This and the two calls below draw from the same generator, so an added or removed draw changes
// what later callers get.
float RunRandom::value() { return rt().random.value(); }
float RunRandom::Range(float lo, float hi) { return rt().random.range(lo, hi); }
glm::vec3 RunRandom::insideUnitSphere() { return rt().random.insideUnitSphere(); }

float Controls::GetAxis(std::string_view name) { return rt().input().getAxis(name); }
bool Controls::GetButton(std::string_view name) { return rt().input().getButton(name); }
bool Controls::GetButtonDown(std::string_view name) { return rt().input().getButtonDown(name); }
bool Controls::GetButtonUp(std::string_view name) { return rt().input().getButtonUp(name); }
bool Controls::GetKey(KeyCode k) { return rt().input().getKey(k); }
bool Controls::GetKeyDown(KeyCode k) { return rt().input().getKeyDown(k); }
bool Controls::GetMouseButton(int button) { return rt().input().getMouseButton(button); }
bool Controls::GetMouseButtonDown(int button) { return rt().input().getMouseButtonDown(button); }
glm::vec2 Controls::mousePosition() { return rt().input().mousePosition(); }
bool Controls::cursorLocked() { return rt().input().cursorLocked(); }
bool Controls::cursorVisible() { return rt().input().cursorVisible(); }
void Controls::setCursor(bool locked, bool visible) {
  auto& r = rt();
  // Both flags must match for the call to be dropped, so behaviours may call this every frame
  // without filling the timeline with repeats.
  if (locked == r.input().cursorLocked() && visible == r.input().cursorVisible()) return;
  r.input().setCursor(locked, visible);
  // Checked before the text is put together, so a run without a timeline does not pay for it.
  // Locking and hiding the cursor reports "locked, hidden", with both flags as data.
  if (r.timeline.enabled())
    r.timeline.emit("cursor", "", std::string(locked ? "locked" : "free") + (visible ? ", visible" : ", hidden"),
                    {{"locked", locked}, {"visible", visible}});
}

float AudioListener::volume() { return rt().listenerVolume(); }
void AudioListener::setVolume(float v) { rt().setListenerVolume(v); }

bool Prefs::HasKey(std::string_view key) { return rt().store.HasKey(key); }
int32_t Prefs::GetInt(std::string_view key, int32_t fallback) { return rt().store.GetInt(key, fallback); }
float Prefs::GetFloat(std::string_view key, float fallback) { return rt().store.GetFloat(key, fallback); }
std::string Prefs::GetString(std::string_view key, std::string fallback) {
  return rt().store.GetString(key, std::move(fallback));
}
void Prefs::SetInt(std::string_view key, int32_t v) { rt().store.SetInt(key, v); }
void Prefs::SetFloat(std::string_view key, float v) { rt().store.SetFloat(key, v); }
void Prefs::SetString(std::string_view key, std::string_view v) { rt().store.SetString(key, v); }
// The PrefKey overloads go to the same store as the ones that take a name, with the same
// fallbacks.
bool Prefs::HasKey(const PrefKey& key) { return rt().store.HasKey(key); }
int32_t Prefs::GetInt(const PrefKey& key, int32_t fallback) { return rt().store.GetInt(key, fallback); }
float Prefs::GetFloat(const PrefKey& key, float fallback) { return rt().store.GetFloat(key, fallback); }
std::string Prefs::GetString(const PrefKey& key, std::string fallback) {
  return rt().store.GetString(key, std::move(fallback));
}
void Prefs::SetInt(const PrefKey& key, int32_t v) { rt().store.SetInt(key, v); }
void Prefs::SetFloat(const PrefKey& key, float v) { rt().store.SetFloat(key, v); }
void Prefs::SetString(const PrefKey& key, std::string_view v) { rt().store.SetString(key, v); }

}  // namespace dread

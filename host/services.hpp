#pragma once
// The engine-wide services as behaviours call them: time, scenes, objects,
// input, the application, the debug log, the listener volume and the
// preference store. Each forwards to the current run; behaviours reach the run
// through nothing else.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/core/gameobject.hpp"
#include "host/core/run_static.hpp"
#include "host/platform/input.hpp"

namespace dread {

enum class KeyCode : int32_t;  // host/platform/input.hpp
class GameObject;

struct Time {
  static float deltaTime();          // scaled; the physics step inside physics hooks
  static float unscaledDeltaTime();
  static double unscaledTime();      // real seconds since the run began; runs on while paused
  static int64_t frameCount();       // frames begun in this run (0 in the first)
  static double time();              // scaled game time; the physics time inside physics hooks
  static double timeSinceLevelLoad();
  static float timeScale();
  static void setTimeScale(float s);
  static float fixedDeltaTime();
};

struct SceneManager {
  // Returns at once; the scene changes at the end of the frame.
  static void LoadScene(std::string_view name);
  static void LoadScene(int buildIndex);
  static int activeBuildIndex();
};

struct Application {
  static void Quit();
  static const std::string& platform();  // "Android" or "IPhonePlayer"
  // Asks the device to open a web address: recorded on the timeline, never opened.
  static void OpenURL(std::string_view url);
  // The project setting `makerSite` of build.yaml: the maker's https base address.
  static const std::string& makerSite();
};

struct Debug {
  static void Log(std::string line);
  static void LogWarning(std::string line);
};

// Scene objects made and removed by behaviours.
struct Objects {
  static void Destroy(GameObject& o);  // at the end of the frame
  // A copy of a template (or of a scene object) at a world pose, in the current scene.
  static GameObject& Instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation);
  // The current scene's objects that bear the tag and are active in the hierarchy,
  // including those destroyed this frame (they go at its end). Empty without a scene.
  static const std::vector<GameObject*>& FindGameObjectsWithTag(TagId tag);
  static const std::vector<GameObject*>& FindGameObjectsWithTag(std::string_view tag);
  // A new empty object in the current scene, below `parent` (null: at the root).
  static GameObject& Create(std::string name, GameObject* parent);
};

// The run's one seeded generator, so a playtest plays the same every time.
struct RunRandom {
  static float value();  // uniform in [0, 1]
  static float Range(float lo, float hi);
  static glm::vec3 insideUnitSphere();
};

// The input layer as behaviours read it.
struct Controls {
  static float GetAxis(std::string_view name);
  static bool GetButton(std::string_view name);
  static bool GetButtonDown(std::string_view name);
  static bool GetButtonUp(std::string_view name);
  static bool GetKey(KeyCode k);
  static bool GetKeyDown(KeyCode k);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static glm::vec2 mousePosition();
  static bool cursorLocked();
  static bool cursorVisible();
  static void setCursor(bool locked, bool visible);  // timeline `cursor` on a change
};

// A call into another behaviour, guarded as the host guards hooks: a missing
// reference stops it there with one warning naming that behaviour, and the
// caller goes on.
struct Calls {
  static void Guarded(Behaviour& b, const char* where, const std::function<void()>& f);
};

struct AudioListener {
  static float volume();
  static void setVolume(float v);
};

class PrefKey;

struct Prefs {
  static bool HasKey(std::string_view key);
  static int32_t GetInt(std::string_view key, int32_t fallback = 0);
  static float GetFloat(std::string_view key, float fallback = 0.0f);
  static std::string GetString(std::string_view key, std::string fallback = "");
  static void SetInt(std::string_view key, int32_t v);
  static void SetFloat(std::string_view key, float v);
  static void SetString(std::string_view key, std::string_view v);
  // Through a key interned once (`static const PrefKey kLevel{"Level"};`): no name lookup.
  static bool HasKey(const PrefKey& key);
  static int32_t GetInt(const PrefKey& key, int32_t fallback = 0);
  static float GetFloat(const PrefKey& key, float fallback = 0.0f);
  static std::string GetString(const PrefKey& key, std::string fallback = "");
  static void SetInt(const PrefKey& key, int32_t v);
  static void SetFloat(const PrefKey& key, float v);
  static void SetString(const PrefKey& key, std::string_view v);
};

}  // namespace dread

#pragma once
// Content that scenes name but do not own: clips, pictures, materials, fonts,
// surface programs. Assets are read from the content folder once per run and
// live for the whole run; fields hold plain pointers to them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace dread {

struct Asset {
  std::string name;
  virtual ~Asset() = default;
};

template <class T>
struct AssetKind;  // ::label, e.g. "audio clip"; specialised beside each asset type

// A clip names its sound file in assets.yaml; its length, channels and rate come
// from the file's header. A clip given by a length alone (test content) is silent.
struct AudioClip final : Asset {
  float length = 0.0f;  // seconds
  std::string file;     // the sound file (absolute); empty: silent
  int channels = 0;     // 1 mono (positional sounds), 2 stereo (music)
  int sampleRate = 0;
  int64_t frames = 0;
  // Where assets.yaml names the clip, for the checker's messages.
  std::string declaredIn;
  int line = 0, column = 0;
};
template <>
struct AssetKind<AudioClip> {
  static constexpr const char* label = "audio clip";
  static constexpr const char* section = "clips";
};

class Assets {
 public:
  template <class T>
  const T* find(std::string_view name) const {
    return static_cast<const T*>(find(typeid(T), name));
  }
  // The same by the kind's C++ type, for the one codec of every asset kind.
  const Asset* find(std::type_index kind, std::string_view name) const {
    auto it = byKind_.find(kind);
    if (it == byKind_.end()) return nullptr;
    auto a = it->second.find(name);
    return a == it->second.end() ? nullptr : a->second.get();
  }
  template <class T>
  T* findMutable(std::string_view name) {
    return const_cast<T*>(find<T>(name));
  }
  template <class T>
  T& add(std::unique_ptr<T> a) {
    T& ref = *a;
    byKind_[typeid(T)][a->name] = std::move(a);
    return ref;
  }
  template <class T>
  std::vector<std::string> names() const {
    return names(typeid(T));
  }
  std::vector<std::string> names(std::type_index kind) const {
    std::vector<std::string> out;
    auto it = byKind_.find(kind);
    if (it != byKind_.end())
      for (auto& [n, _] : it->second) out.push_back(n);
    return out;
  }

 private:
  std::map<std::type_index, std::map<std::string, std::unique_ptr<Asset>, std::less<>>> byKind_;
};

}  // namespace dread

// Lists every behaviour class of the game (the classes of namespace dread::game
// in the registry: not the host's services, the framework's stand-ins or test
// doubles) that no scene of a content folder's build manifest uses.
//
//   unplaced_classes CONTENT_DIR [--expect-unplaced FILE]
//
// Exit 0 when every class is placed. With --expect-unplaced, FILE names the
// classes still waiting for a level, one a line ('#' starts a comment): the run
// passes only when exactly those are unplaced, so the list has to shrink as
// classes get placed and can never hide a new one.
#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "host/core/registry.hpp"
#include "host/files/yamlfile.hpp"

namespace fs = std::filesystem;

namespace {

std::string demangled(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

// Component type keys of every object, child and template below `node`.
void collectTypes(const dread::yaml::Node& node, std::set<std::string>& types) {
  if (node.IsMap()) {
    for (const auto& kv : node) {
      if (kv.first.IsScalar() && kv.first.Scalar() == "components" && kv.second.IsSequence()) {
        for (const auto& c : kv.second) {
          if (c.IsScalar()) types.insert(c.Scalar());
          else if (c.IsMap())
            for (const auto& e : c) types.insert(e.first.Scalar());
        }
      } else {
        collectTypes(kv.second, types);
      }
    }
  } else if (node.IsSequence()) {
    for (const auto& n : node) collectTypes(n, types);
  }
}

std::set<std::string> readList(const fs::path& file) {
  std::set<std::string> names;
  std::ifstream in(file);
  if (!in) {
    std::cerr << file.string() << ": cannot be read\n";
    std::exit(2);
  }
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    const auto b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos) continue;
    names.insert(line.substr(b, line.find_last_not_of(" \t\r") + 1 - b));
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--expect-unplaced")) {
    std::cerr << "usage: unplaced_classes CONTENT_DIR [--expect-unplaced FILE]\n";
    return 2;
  }
  const fs::path content = argv[1];
  std::set<std::string> used;
  int scenes = 0;
  dread::Diagnostics errors;
  dread::yaml::Document manifest;
  if (dread::loadYamlFile(content, content / "build.yaml", "the build manifest", manifest, errors))
    for (const auto& s : manifest.root()["scenes"]) {
      dread::yaml::Document scene;
      if (!dread::loadYamlFile(content, content / "scenes" / (s.Scalar() + ".yaml"), "a scene file", scene, errors)) break;
      collectTypes(scene.root(), used);
      ++scenes;
    }
  if (!errors.empty()) {
    std::cerr << content.string() << ": the manifest or a scene cannot be read: " << errors.front().format() << "\n";
    return 2;
  }
  if (scenes == 0) {
    std::cerr << content.string() << ": the manifest lists no scene\n";
    return 2;
  }

  std::set<std::string> game, unplaced;
  for (const auto* t : dread::Registry::get().all()) {
    if (demangled(t->cpp.name()).rfind("dread::game::", 0) != 0) continue;
    game.insert(t->name);
    if (!used.count(t->name)) unplaced.insert(t->name);
  }
  if (game.empty()) {
    std::cerr << "no class of the game is registered\n";
    return 2;
  }
  std::cout << game.size() << " classes of the game, " << scenes << " scenes, " << game.size() - unplaced.size()
            << " classes placed\n";

  int faults = 0;
  if (argc == 2) {
    for (const auto& n : unplaced) {
      std::cout << "not in any scene of the game: " << n << "\n";
      ++faults;
    }
  } else {
    const auto expected = readList(argv[3]);
    for (const auto& n : unplaced)
      if (!expected.count(n)) {
        std::cout << "not in any scene of the game: " << n << "\n";
        ++faults;
      }
    for (const auto& n : expected) {
      if (!game.count(n)) {
        std::cout << "listed as unplaced but no class of the game: " << n << "\n";
        ++faults;
      } else if (!unplaced.count(n)) {
        std::cout << "now placed, strike it from the list of unplaced classes: " << n << "\n";
        ++faults;
      } else {
        std::cout << "still unplaced: " << n << "\n";
      }
    }
  }
  return faults == 0 ? 0 : 1;
}

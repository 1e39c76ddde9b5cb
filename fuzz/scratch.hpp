#pragma once
// A folder of the fuzz target's own under the system's temporary folder, made on
// first use and removed when the process ends, so replays leave nothing behind.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace dread::fuzz {

inline const std::filesystem::path& scratchFolder(const char* name) {
  struct Folder {
    std::filesystem::path path;
    explicit Folder(const char* n)
        : path(std::filesystem::temp_directory_path() / ("dread-" + std::string(n) + "-" + std::to_string(::getpid()))) {
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder(name);
  return folder.path;
}

}  // namespace dread::fuzz

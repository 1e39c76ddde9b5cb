#pragma once
// Where the `snapshot` playtest step writes its pictures (`dread run --snapshots DIR`).
#include <filesystem>

namespace dread {

void setSnapshotFolder(std::filesystem::path folder);
const std::filesystem::path& snapshotFolder();  // default: "snapshots" in the working folder

}  // namespace dread

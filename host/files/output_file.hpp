#pragma once
// Files the commands write (pictures, recordings, traces, reports): written whole or not at all.
// The bytes go to a temporary file beside the target; every write, the flush to disk and the
// close are checked, and only then is the temporary renamed over the target, so a full disk or a
// size limit leaves the previous file (or none) in place, never a truncated one. A target that
// exists and is not a regular file (/dev/stdout, a pipe, /dev/full) is written in place, still
// checked. Errors read "PATH: error: cannot write WHAT: REASON".
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace dread {

class OutputFile {
 public:
  // `what` names the file in errors: "cannot write the picture: ...".
  explicit OutputFile(std::filesystem::path target, std::string what = "the file");
  ~OutputFile();  // an uncommitted temporary is removed; the target is left as it was
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary (or opens the special file). False with the error.
  bool open(std::string& error);
  bool isOpen() const;
  // The file's stream; writes after the first failure are dropped, and commit() reports it.
  std::ostream& stream();
  void write(std::string_view bytes) { stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size())); }
  // Flushes, syncs, closes and renames into place. False, with the error, when any step failed;
  // the temporary is then removed.
  bool commit(std::string& error);
  const std::filesystem::path& target() const { return target_; }

 private:
  class Buffer;
  void discard();
  std::filesystem::path target_, temporary_;
  std::string what_;
  std::unique_ptr<Buffer> buffer_;
  std::unique_ptr<std::ostream> stream_;
  int fd_ = -1;
  bool inPlace_ = false;
};

// Writes `bytes` to `target` through an OutputFile. False with the error.
bool writeOutputFile(const std::filesystem::path& target, std::string_view bytes, const std::string& what,
                     std::string& error);

// When `output` is the same file as one of `inputs` (or names it through another path or a link),
// the error that refuses it: "OUTPUT: error: OPTION would overwrite its input INPUT"; else "".
std::string overwritesInput(const std::filesystem::path& output, const std::string& option,
                            const std::vector<std::filesystem::path>& inputs);

}  // namespace dread

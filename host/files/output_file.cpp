/*
 * Collects output in a memory buffer, sends it to a descriptor and puts the result in place once
 * each checked step has worked. open() chooses between a temporary and the special file itself,
 * then hands the descriptor to a Buffer that an ostream writes through. The first write error
 * stays in the Buffer, so callers can write without checking and learn of it from commit().
 * discard() is the shared clean-up of the destructor, of a second open() and of commit().
 */
#include "host/files/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <streambuf>
#include <system_error>

namespace dread {

namespace fs = std::filesystem;

// Writes straight to the descriptor through a small buffer and keeps the first error (errno).
class OutputFile::Buffer final : public std::streambuf {
 public:
  explicit Buffer(int fd) : fd_(fd) { setp(data_, data_ + sizeof data_); }
  int error() const { return error_; }
  bool drain() {
    const char* p = pbase();
    size_t n = static_cast<size_t>(pptr() - pbase());
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped: of 65536
    // bytes with 4096 taken, the next call asks for 61440. An interrupted call is simply repeated.
    while (n > 0 && error_ == 0) {
      const ssize_t w = ::write(fd_, p, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
      } else if (w == 0) {
        // A zero return sets no errno and would keep the loop turning, so it counts as an I/O
        // error.
        error_ = EIO;
      } else {
        p += w;
        n -= static_cast<size_t>(w);
      }
    }
    // The buffer is emptied even after an error; with error_ set the loop above is skipped, so
    // later bytes are dropped.
    setp(data_, data_ + sizeof data_);
    return error_ == 0;
  }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    // A call with eof is a plain request to drain, and returning eof itself would mean failure.
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  int fd_;
  int error_ = 0;
  char data_[1 << 16];
};

OutputFile::OutputFile(fs::path target, std::string what) : target_(std::move(target)), what_(std::move(what)) {}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::isOpen() const { return fd_ >= 0; }

namespace {
std::string failed(const fs::path& p, const std::string& what, int err) {
  return p.string() + ": error: cannot write " + what + ": " + std::strerror(err);
}
}  // namespace

bool OutputFile::open(std::string& error) {
  discard();
  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = target_.string() + ": error: cannot write " + what_ + ": it is a folder";
    return false;
  }
  // Renaming over a device or pipe would replace it with a regular file, so those are opened
  // directly.
  inPlace_ = exists && !S_ISREG(st.st_mode);
  if (inPlace_) {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) {
      error = failed(target_, what_, errno);
      return false;
    }
  } else {
    // The temporary shares the target's folder because a rename cannot cross file systems.
    const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    std::string name = (dir / ("." + target_.filename().string() + ".XXXXXX")).string();
    // The X's are overwritten in place, so name holds the real path afterwards.
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
      error = failed(target_, what_, errno) + " (making a temporary file in " + dir.string() + ")";
      return false;
    }
    temporary_ = name;
    // mkstemp makes the file private; the result gets the mode a plain create would give it, or
    // the mode of the file it replaces.
    mode_t mode = 0;
    if (exists) {
      mode = st.st_mode & 07777;
    } else {
      // The mask can be read only by setting it, hence the second call that puts it back. A mask
      // of 022 gives 0666 & ~022 = 0644.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
  }
  buffer_ = std::make_unique<Buffer>(fd_);
  stream_ = std::make_unique<std::ostream>(buffer_.get());
  return true;
}

std::ostream& OutputFile::stream() {
  if (!stream_) {
    // Never opened: a stream that drops everything, and commit() says the file was not open.
    static thread_local std::ostream nowhere(nullptr);
    return nowhere;
  }
  return *stream_;
}

bool OutputFile::commit(std::string& error) {
  if (fd_ < 0) {
    error = target_.string() + ": error: cannot write " + what_ + ": it was never opened";
    return false;
  }
  int err = 0;
  stream_->flush();
  // flush() does nothing on a stream that has already failed, so drain() is asked directly and
  // gives back the kept error.
  if (!buffer_->drain()) err = buffer_->error();
  // Pipes and many devices refuse fsync, so a target written in place goes without it.
  if (err == 0 && !inPlace_ && ::fsync(fd_) != 0) err = errno;
  if (::close(fd_) != 0 && err == 0) err = errno;
  // Cleared even when close failed, so that discard() does not close the same number again.
  fd_ = -1;
  if (err == 0 && !inPlace_) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) err = errno;
    else temporary_.clear();
  }
  if (err != 0) {
    error = failed(target_, what_, err);
    discard();
    return false;
  }
  discard();
  return true;
}

void OutputFile::discard() {
  // The stream points into the buffer, so it goes first.
  stream_.reset();
  buffer_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool writeOutputFile(const fs::path& target, std::string_view bytes, const std::string& what, std::string& error) {
  OutputFile f(target, what);
  if (!f.open(error)) return false;
  f.write(bytes);
  return f.commit(error);
}

std::string overwritesInput(const fs::path& output, const std::string& option, const std::vector<fs::path>& inputs) {
  for (const fs::path& in : inputs) {
    if (in.empty()) continue;
    std::error_code ec;
    // An output that does not exist yet matches nothing, and a failed comparison counts as no
    // match.
    if (fs::equivalent(output, in, ec) && !ec)
      return output.string() + ": error: " + option + " would overwrite its input " + in.string();
  }
  return {};
}

}  // namespace dread

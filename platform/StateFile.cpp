/*
 * Keeps small files whole through POSIX calls: the reader returns the full text or nothing, and
 * the writer fills a sibling temporary and renames it into place, so the path holds either the old
 * text or the new.
 */
#include "platform/StateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

std::optional<std::string> ReadStateFile(const std::string& path, std::string& error, size_t cap) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, so fstat gets to reject
  // it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    // A file that does not exist leaves `error` untouched, which tells it apart from a failure.
    if (errno != ENOENT) error = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct ::stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > cap) {
    error = path + ": not a plain file of at most " + std::to_string(cap) + " bytes";
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = path + ": " + std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, size_t(n));
    // The file can grow after fstat, so the cap is checked on what was really read.
    if (text.size() > cap) {
      error = path + ": larger than " + std::to_string(cap) + " bytes";
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  return text;
}

bool WriteStateFile(const std::string& path, const std::string& text, std::string& error) {
  const std::string tmp = path + ".tmp";
  ::unlink(tmp.c_str());  // a left-over (or planted) temporary is never written through
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = tmp + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += size_t(n);
  }
  // Flushed before the rename, so the final name never points at data still unwritten.
  ok = ok && ::fsync(fd) == 0;
  if (!ok) error = tmp + ": " + std::strerror(errno);
  ::close(fd);
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    error = path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

}  // namespace plat

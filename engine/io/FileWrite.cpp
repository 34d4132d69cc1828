/*
 * Replaces files in one step and appends to files, without following a link at the final name.
 * Both paths write through one loop that finishes short writes, and both report failure as text
 * built from errno. A replacement is complete and flushed under a temporary name before it takes
 * the real one, so that order must stay.
 */
#include "engine/io/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace eng {

namespace {

std::string Errno() {
  return std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  // A write may take fewer bytes than asked, so each round goes on from what is done.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero return sets no errno, so one is given here for the caller's message.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// A name beside `path` that no one else picks: the process, a counter and random bits.
std::string TemporaryName(const std::string& path) {
  // The counter is shared by all threads, so two of them in one process get different names; the
  // generator is per thread and needs no lock.
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}() ^
                                      uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())};
  char tail[64];
  std::snprintf(tail, sizeof tail, ".tmp-%ld-%u-%08llx", long(::getpid()), counter.fetch_add(1),
                static_cast<unsigned long long>(random() & 0xffffffffull));
  return path + tail;
}

std::string Folder(const std::string& path) {
  // "data/save" gives "data", "/save" gives "/" and a bare "save" gives ".".
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error, unsigned mode) {
  std::string tmp;
  int fd = -1;
  // O_EXCL with O_CREAT never follows a link and never opens what is there: a name already taken is
  // another's, and another fresh name is tried.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    tmp = TemporaryName(path);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    // Only a taken name is worth another try; other errors end the loop with errno intact for the
    // message.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = "cannot write " + tmp + ": " + Errno();
    return false;
  }
  auto fail = [&](const char* what) {
    // The message is built first, as close and unlink may change errno.
    error = std::string(what) + " " + tmp + ": " + Errno();
    ::close(fd);
    ::unlink(tmp.c_str());
    return false;
  };
  if (!WriteAll(fd, bytes)) return fail("cannot write");
  // Flushed before the rename, or a crash could leave the real name on incomplete contents.
  if (::fsync(fd) != 0) return fail("cannot flush");
  ::close(fd);
  // rename replaces a link at `path` itself, never the file it points to.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    error = "cannot replace " + path + ": " + Errno();
    ::unlink(tmp.c_str());
    return false;
  }
  // The new file is already in place, so failing to open or flush the folder is not reported as an
  // error.
  const int dir = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool AppendToFile(const std::string& path, std::string_view bytes, std::string& error) {
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errno == ELOOP ? path + " is a link; nothing written" : "cannot write " + path + ": " + Errno();
    return false;
  }
  struct ::stat st {};
  // The descriptor is checked before any byte goes out, as O_NOFOLLOW alone still lets a device
  // through.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + " is not a regular file; nothing written";
    ::close(fd);
    return false;
  }
  const bool ok = WriteAll(fd, bytes);
  // Bytes written before the error stay in the file.
  if (!ok) error = "cannot write " + path + ": " + Errno();
  ::close(fd);
  return ok;
}

}  // namespace eng

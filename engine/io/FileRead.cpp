/*
 * Reads a regular file whole into memory, up to a size cap. The name is checked first, then the
 * opened descriptor is checked again, so the decision rests on the file that is really read. The
 * read loop enforces the cap once more, because a file can grow meanwhile. On failure the output
 * is left empty.
 */
#include "engine/io/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

FileRead Refuse(FileRead status, std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return status;
}

// The file at `path` as `st` describes it may be read whole under `cap`.
FileRead Check(const std::string& path, const struct ::stat& st, size_t cap, std::string* why) {
  if (!S_ISREG(st.st_mode)) return Refuse(FileRead::NotRegular, why, path + " is " + KindOf(st.st_mode));
  // A negative size is tested before the cast, which would turn it into a huge unsigned number.
  if (st.st_size < 0 || uint64_t(st.st_size) > cap)
    return Refuse(FileRead::TooLarge, why, path + " is larger than " + std::to_string(cap) + " bytes");
  return FileRead::Ok;
}

}  // namespace

FileRead ReadWholeFile(const std::string& path, const FileReadOptions& options, std::string& out,
                       std::string* why) {
  out.clear();
  struct ::stat st {};
  // lstat describes a link itself, so Check refuses it as not regular; stat describes its target.
  const int found = options.followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (found != 0) {
    // ENOTDIR means a parent in the path is not a folder, so nothing can exist by that name. `why`
    // stays untouched here.
    if (errno == ENOENT || errno == ENOTDIR) return FileRead::Missing;
    return Refuse(FileRead::Failed, why, path + " cannot be read: " + std::strerror(errno));
  }
  if (FileRead s = Check(path, st, options.cap, why); s != FileRead::Ok) return s;

  // Non-blocking and not following a link: a FIFO or link swapped in since the check is still refused.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (options.followLinks ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    if (errno == ENOENT) return FileRead::Missing;
    if (errno == ELOOP) return Refuse(FileRead::NotRegular, why, path + " is a link");
    return Refuse(FileRead::Failed, why, path + " cannot be read: " + std::strerror(errno));
  }
  // Closes the descriptor on every return below.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::fstat(fd, &st) != 0)
    return Refuse(FileRead::Failed, why, path + " cannot be read: " + std::strerror(errno));
  if (FileRead s = Check(path, st, options.cap, why); s != FileRead::Ok) return s;

  // One byte past the cap is asked for, so a file that grew since the check is caught too.
  out.resize(size_t(st.st_size) + 1 > options.cap ? options.cap + 1 : size_t(st.st_size) + 1);
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.clear();
      return Refuse(FileRead::Failed, why, path + " cannot be read: " + std::strerror(errno));
    }
    // End of file. The spare byte in the buffer lets an unchanged file reach this read without the
    // buffer growing.
    if (n == 0) break;
    done += size_t(n);
    // Full but within the cap means the file grew. With 100 bytes expected and a cap of 150, the
    // buffer goes from 101 to 151, and filling that proves the file too large.
    if (done == out.size() && done <= options.cap) out.resize(std::min(options.cap + 1, out.size() * 2));
  }
  if (done > options.cap) {
    out.clear();
    return Refuse(FileRead::TooLarge, why,
                  path + " is larger than " + std::to_string(options.cap) + " bytes");
  }
  out.resize(done);
  return FileRead::Ok;
}

}  // namespace eng

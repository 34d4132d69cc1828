#pragma once
#include <string>

struct sqlite3;
struct sqlite3_file;

namespace plat {

// An SQLite file layer over another that writes each frame of a WAL file, its 24-byte header and its page, with
// one system call where SQLite makes two: a commit of one page then costs one write to the log instead of two.
// A header is held back only until the next call on its file: the page that follows it goes out with it, and
// any other call (a read, a sync, a size, a close, a write elsewhere) writes the header first. SQLite also
// rewrites a header on its own at the end of a commit, rarely (a transaction that wrote a page twice); that
// header waits for `FlushHeld`, which the store calls after every commit, so a commit is in the file when its
// call returns, as it is without the layer. Every other file passes straight to the layer below.
class WalFrameVfs {
 public:
  static constexpr int kFrameHeaderBytes = 24;

  // The layer's name over the SQLite file layer `base` (empty: the system's default), registered on first
  // use; empty when `base` is unknown.
  static std::string Over(const std::string& base);
  // Writes a header `db`'s log still holds back (nothing when it holds none, or is not on this layer);
  // SQLite's result code.
  static int FlushHeld(sqlite3* db);
  // The same for one log file opened through the layer (anything else: nothing).
  static int FlushHeld(sqlite3_file* log);
};

}  // namespace plat

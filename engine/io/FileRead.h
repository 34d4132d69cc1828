#pragma once
#include <cstddef>
#include <string>

namespace eng {

// Whole-file reads of the game's own files (its data and cloud folders, its assets). Only a regular file
// is read: a link, a FIFO, a device or a folder is refused without being opened blocking, so a pipe or
// /dev/zero placed under a file's name can neither hang the game nor fill its memory. The size is checked
// before anything is read, and never more than the cap is read.
enum class FileRead {
  Ok,
  Missing,     // nothing by that name
  NotRegular,  // a link (unless followed), FIFO, device, socket or folder
  TooLarge,    // more than the cap
  Failed       // could not be opened or read (permission, I/O)
};

// Caps for the game's assets: texts (catalogue, materials, ids, captions), sounds and fonts.
constexpr size_t kTextAssetCap = 1024 * 1024;
constexpr size_t kSoundAssetCap = 64 * 1024 * 1024;
constexpr size_t kFontAssetCap = 64 * 1024 * 1024;

struct FileReadOptions {
  size_t cap = 0;            // the most bytes read; a larger file is TooLarge
  bool followLinks = false;  // assets only: a packager may link files into place; the target must be regular
};

// Reads `path` into `out` (cleared first). `why`, when given, gets a reason fit for the log on anything but
// Ok and Missing: "<path> is a FIFO", "<path> is larger than 3145728 bytes".
FileRead ReadWholeFile(const std::string& path, const FileReadOptions& options, std::string& out,
                       std::string* why = nullptr);

// An asset's text whole (links followed, the target a regular file of at most kTextAssetCap bytes); false
// when it is missing or cannot be read so.
inline bool ReadTextAsset(const std::string& path, std::string& out) {
  return ReadWholeFile(path, {.cap = kTextAssetCap, .followLinks = true}, out) == FileRead::Ok;
}

}  // namespace eng

#pragma once
#include <string>
#include <string_view>

namespace eng {

// Writes into the game's own folders (data and cloud folders) that never go through a link: a synced
// folder holding "<name>.tmp -> /etc/passwd" must not make the game write anywhere else.

// Replaces `path` with `bytes` in one step: a temporary file created new beside it (a fresh name, never
// following a link, never reusing what is there), written, flushed to disk and renamed over `path`; then
// the folder is flushed so the rename lasts. A failure leaves the old file whole and `error` says why.
// `mode` is the new file's permission bits (before the umask): 0600 for what only this user may read.
bool ReplaceFile(const std::string& path, std::string_view bytes, std::string& error, unsigned mode = 0644);

// Appends `bytes` to `path`, creating it when missing; refused when `path` is anything but a regular file
// (a link, a FIFO, a device, a folder). `error` says why.
bool AppendToFile(const std::string& path, std::string_view bytes, std::string& error);

}  // namespace eng

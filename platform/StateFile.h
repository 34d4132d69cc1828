#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace plat {

// A small file of the data folder that holds state the player cannot easily make again (the device id
// the game server knows this machine by). Read only when it is a plain file of at most `cap` bytes;
// written whole (a private temporary file, flushed, renamed over it), readable by this user alone.
std::optional<std::string> ReadStateFile(const std::string& path, std::string& error, size_t cap = 1024 * 1024);
bool WriteStateFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace plat

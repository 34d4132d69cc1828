#pragma once
#include <string>

namespace plat {

// Where the game keeps its files: $XDG_DATA_HOME/norrik, else $HOME/.local/share/norrik, else
// ./norrik-data. The folder may not exist yet.
std::string DefaultDataDir();

}  // namespace plat

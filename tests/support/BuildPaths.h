#pragma once

// The programs this build made that tests start, and the checkout the build came from. Only
// BuildPaths.cpp is compiled with these folders' paths, so every other test object is the same whichever
// folder the checkout and its build stand in (and the compiler cache serves it to a fresh clone).
namespace buildpaths {

const char* NorrikBinary();  // the game
const char* ServerBinary();  // norrik-server
const char* SourceDir();     // the checkout

}  // namespace buildpaths

#include "game/runner/iOSPlugin.h"

// iOSPlugin has nothing beyond its header; the file keeps the one-pair-per-class layout.

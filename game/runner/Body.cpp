#include "game/runner/Body.h"

// Body has nothing beyond its header; the file keeps the one-pair-per-class layout.

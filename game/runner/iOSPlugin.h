#pragma once
#include "engine/core/Component.h"

namespace game {

// Marks where the native iOS plug-in attaches; it has no behaviour of its own.
class iOSPlugin : public eng::Component {};

}  // namespace game

#pragma once
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

// Analytics events: a name and a property set. Track returns at once and never blocks a frame; delivery is
// the implementation's business. A service of the world.
class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void Track(const std::string& event, const nlohmann::ordered_json& properties) = 0;
  virtual size_t sentCount() const = 0;    // events delivered (uploaded, or written to the local file)
  virtual size_t queuedCount() const = 0;  // events waiting, in flight included
};

}  // namespace eng

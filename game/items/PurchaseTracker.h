#pragma once
#include <string>

namespace game {

// Where the shop reports each purchase as an analytics event named after the item. The analytics
// service publishes one as a world service; with none published, purchases are not tracked.
class PurchaseTracker {
 public:
  virtual ~PurchaseTracker() = default;
  virtual void TrackItem(const std::string& eventName) = 0;
};

}  // namespace game

#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace game {

class Coin;

// Keeper of the gems made once per launch: lives across scene loads so a reloaded game scene finds
// the same gem objects instead of making new ones.
class CoinReferences : public eng::Component {
 public:
  std::vector<eng::Handle<Coin>> pooledCoins;  // every kept gem; an empty handle is a gem destroyed since

  void Awake() override;
};

}  // namespace game

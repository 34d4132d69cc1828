#pragma once
#include <string>

#include "engine/core/Component.h"

namespace game {

// Where a circular list takes its entries from: how many there are now, what each says, and which
// game index each stands for. The list asks again every frame, so a bank may change its length at will.
class ListBank : public eng::Component {
 public:
  virtual int GetListLength() = 0;
  virtual std::string GetListContent(int i) = 0;
  virtual int GetIndex(int i) = 0;
  // The list reports the entry the player settled on.
  virtual void GetSelectedContentID(int /*id*/) {}
};

}  // namespace game

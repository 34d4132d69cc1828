#include "game/items/LockerButton.h"

#include "engine/core/World.h"
#include "game/items/Locker.h"

namespace game {

Locker* LockerButton::FindLocker() {
  if (!locker) locker = world().FindObjectOfType<Locker>(true);
  return locker.get();
}

void LockerButton::Start() {
  FindLocker();
}

void LockerButton::OpenSubMenu() {
  // A tab pressed by code in the frame its panel opened has not started yet.
  if (Locker* l = FindLocker()) l->UpdateButtons(transform().GetSiblingIndex());
}

void LockerButton::Apply() {
  if (Locker* l = FindLocker(); l && textAsset) l->ApplyItem(*textAsset);
}

}  // namespace game

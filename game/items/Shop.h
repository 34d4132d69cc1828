#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"

namespace game {

class Locker;

// The store panel's skin page, from before the item catalogue: one of three fixed skins, browsed with
// arrows and put on the runner; the choice is stored under "skin", each skin's ownership under its name.
class Shop : public eng::Component {
 public:
  static constexpr int kSkinCount = 3;

  std::string blue, red, green;  // the skins' pictures (image picture names)
  eng::Handle<eng::Image> shirtPic;
  eng::Handle<eng::Text> itemLabel;
  eng::Handle<eng::Text> selectText;  // "Select" for an owned skin
  eng::Handle<eng::Text> tprice;      // "Owned" for an owned skin
  eng::Handle<eng::GameObject> skinPanel;
  // The runner's renderer that wears the skin, as its two material slots: head and body. Our runner is
  // built of parts, so each slot is the part renderer it stands for (the hair, the t-shirt).
  struct SkinSlots {
    eng::Handle<eng::MeshRenderer> head, body;
  } sk;
  // The locker, whose stored outfit the skin goes into (the parts named like the two slots): the runner
  // then wears whatever the player chose last, here or in the locker. Without one, the skin goes on the
  // slots alone.
  eng::Handle<Locker> locker;
  // Stored once the stored skin is part of the stored outfit; until then (a skin chosen before the two
  // were one) the start puts it there.
  static constexpr const char* kSkinInOutfitKey = "skinInOutfit";
  std::vector<eng::MaterialPtr> head_materials, body_materials;  // by skin number
  std::array<std::string, kSkinCount> skinNames{};               // "Blue", "Red", "Green" once created
  int32_t shownSkin = 0;

  Shop();
  void Start() override;

  void Right();
  void Left();
  void ChangeShirtPic(int number);
  void ApplyShirt();
  bool SkinOwned(const std::string& name) const;
  void Buy(const std::string& name);
  void SwitchToShirt();
};

}  // namespace game

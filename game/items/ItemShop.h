#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Prefab.h"
#include "engine/render/MeshRenderer.h"
#include "engine/services/Clock.h"
#include "engine/ui/Widgets.h"
#include "game/items/TextAsset.h"

namespace eng {
class AudioSource;
}

namespace game {

class Locker;
class MyListBank;
class PopupManager;
class TimeManager;
class UIManager;

// The daily item shop: ten deals a day drawn from the sellable catalogue with the day number as seed
// (twenty fixed ones while no day is known), a preview of the chosen deal on the shop's own models, buying
// with coins, and the countdown to the next change of deals at local midnight.
class ItemShop : public eng::Component {
 public:
  std::vector<eng::Handle<eng::GameObject>> bodies;  // runner models; bodies[0] previews clothing
  std::vector<eng::Handle<eng::GameObject>> cars;    // car shells; children 0 and 1 are the doors
  std::vector<eng::Handle<eng::GameObject>> planes;  // planes[0] is shown and hidden itself
  std::vector<eng::Handle<eng::GameObject>> tanks;   // the parent of tanks[0] is the tank root
  TextAssetPtr currentPreviewItem;                   // none until the first preview
  TextAssetPtr enteredPreivewItem;                   // the deal pressed last
  eng::Handle<Locker> locker;
  eng::Handle<eng::Image> preview;  // its parent's image shows the rarity background
  eng::PrefabPtr buttonTemplate;
  eng::Handle<eng::GameObject> forSaleButtons;  // the two-column grid of deal buttons
  std::vector<TextAssetPtr> textAsset;          // today's deals in draw order
  eng::Handle<eng::Text> flagText;              // countdown to the next deals
  eng::Handle<MyListBank> myListBank;
  eng::Handle<eng::Button> animatedBuyButton;  // its click grants the previewed item
  eng::Handle<eng::AudioSource> attmeptBuyAudioSource;
  eng::Handle<eng::AudioSource> boughtAudioSource;  // the purchase's own sound
  eng::Handle<UIManager> uiManager;
  eng::Handle<eng::Text> price;
  eng::Handle<PopupManager> popupManager;
  std::string arrow;  // picture of the not-enough-coins popup
  eng::Handle<eng::GameObject> highlightCoin;
  eng::Handle<TimeManager> timeManager;
  eng::Handle<eng::Text> todayDealsInfoText;

  // The flag stored just before the shop reloads the scene; nothing reads it back.
  static constexpr const char* kReturnFlagKey = "ShopReturn";
  static constexpr float kForSaleWidth = 900.0f;
  // What the price line of an owned item reads, on its deal card and in the preview.
  static constexpr const char* kOwnedText = "OWNED";

  void Press();
  void UpdateButtons() { PopulateButtons(); }
  void PopulateButtons();
  void PreviewItem(const TextAssetPtr& file);
  void AttemptBuy();
  void Buy();
  void SaveItemsToCloud();
  // Stores the return flag, asks for the shop to open after the load, and reloads "Game".
  void GoBackToShopV2();
  void ApplyMaterial(eng::MeshRenderer* renderer, const std::string& materialName);
  void UpdateLockerPart(eng::GameObject* target);

  void Update() override;

  // Height of the deal grid for n deals: rows of 400 with 15 between and 160 of margins.
  static float ForSaleHeight(int n);
  // Time left until local midnight as "hh:mm:ss", from a local time of day.
  static std::string CountdownText(int hour, int minute, int second);
  // The countdown as it reads now, shown or not (reports).
  std::string Countdown() const;
  bool IsOwned(const TextAsset& file) const;
  // "Shop/Thumbnails/<thumbnail>" when that picture exists; empty (no picture) otherwise.
  static std::string ThumbnailPicture(const std::string& thumbnail);
  // The picture path when its file exists under the assets; empty otherwise.
  static std::string ExistingPicture(const std::string& picture);
  // The rarity background of an importance; empty when the locker has none for it.
  std::string Background(int importance) const;

 private:
  // The device's local time now, from the world's clock; midnight 1970 when it has none.
  eng::LocalDateTime LocalNow() const;
  eng::GameObject* CarRoot() const;
  eng::GameObject* TankRoot() const;
  eng::Routine LoadGame();
  void ShowShortOfCoins();

  int countdownShown_ = -1;  // the local second of day the countdown text was last built for
  int dealsDay_ = -1;        // the local day of the month of the last opening: its deals are that day's
};

}  // namespace game

#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/services/GameServices.h"

namespace eng {
class World;
}

namespace plat {

// The game services' own screens (achievements, leaderboard), drawn over the game on a canvas of
// their own: a dimmed backdrop that takes every pointer, a card with a title, a summary line, the
// rows, and the close button "OverlayCloseButton". Showing one replaces the one shown.
class ServicesOverlay {
 public:
  static constexpr int kSortOrder = 1000;  // above every game canvas
  static constexpr size_t kMaxRows = 27;

  explicit ServicesOverlay(eng::World& world) : world_(world) {}
  ~ServicesOverlay();

  void Show(const std::string& title, const std::string& summary, const std::vector<std::string>& rows);
  void Close();
  bool shown() const { return bool(root_); }
  // What the shown screen says; nothing when none is up.
  std::optional<eng::GameServicesScreen> screen() const;

 private:
  eng::World& world_;
  eng::Handle<eng::GameObject> root_;
  eng::GameServicesScreen shownScreen_;
};

}  // namespace plat

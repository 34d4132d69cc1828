#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/services/GameServices.h"
#include "engine/ui/Widgets.h"

namespace eng {
class World;
}

namespace plat {

// The game services' own screens (achievements, leaderboard), drawn over the game on a canvas of
// their own: a dimmed backdrop that takes every pointer, a card with a title, a summary line, the
// rows, and the close button "OverlayCloseButton". Showing one replaces the one shown. With `onRow` the rows
// are buttons ("Row0", "Row1", ...) that call it with their index.
class ServicesOverlay {
 public:
  static constexpr int kSortOrder = 1000;  // above every game canvas
  static constexpr size_t kMaxRows = 27;

  explicit ServicesOverlay(eng::World& world) : world_(world) {}
  ~ServicesOverlay();

  void Show(const std::string& title, const std::string& summary, const std::vector<std::string>& rows,
            std::function<void(size_t row)> onRow = {});
  // Changes the summary line of the screen shown.
  void SetSummary(const std::string& summary);
  void Close();
  bool shown() const { return bool(root_); }
  // What the shown screen says; nothing when none is up.
  std::optional<eng::GameServicesScreen> screen() const;

 private:
  eng::World& world_;
  eng::Handle<eng::GameObject> root_;
  eng::Handle<eng::Text> summary_;
  eng::GameServicesScreen shownScreen_;
};

}  // namespace plat

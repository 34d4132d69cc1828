#pragma once
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace game {

class ListBank;
class ListBox;

// A horizontal list that wraps around: drags scroll it, a release snaps the nearest entry to the centre.
// Its boxes are recycled: box k sits k - (boxes / 2) places from the centre and shows the bank's entry
// there. The bank's length is read every frame, so the centred position always lies within it.
class CircularList : public eng::DragReceiver {
 public:
  eng::Handle<ListBank> bank;
  std::vector<eng::Handle<ListBox>> boxes;  // left to right; an odd count keeps one in the centre
  float boxSpacing = 300.0f;                // canvas units between box centres
  float snapRate = 12.0f;                   // per second: share of the remaining way covered by the snap

  // Content position (0 .. length - 1) of the centred box; -1 while the bank is empty.
  int GetCenteredContentID() const;
  // Moves by whole entries (arrow buttons); negative moves left.
  void Step(int entries);
  // Puts content position `position` in the centre at once, without a move on screen: for a bank that
  // took an entry out and renumbered the ones after it.
  void SetCentre(int position);
  // Neither dragged nor still snapping or stepping.
  bool Settled() const { return !dragging_ && scroll_ == target_; }
  float scroll() const { return scroll_; }  // entries scrolled, fractional while dragging or snapping

  void OnEnable() override;
  void Update() override;
  void OnBeginDrag(const eng::PointerEventData& e) override;
  void OnDrag(const eng::PointerEventData& e) override;
  void OnEndDrag(const eng::PointerEventData& e) override;

 private:
  void Layout();
  static int Wrap(long position, int length);

  float scroll_ = 0.0f;
  float target_ = 0.0f;
  bool dragging_ = false;
  int reportedCentre_ = -1;
  std::vector<int> shownPosition_;
  std::vector<std::string> shownContent_;
};

}  // namespace game

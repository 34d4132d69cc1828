/*
 * Builds a modal screen out of engine UI objects under a single root and keeps a text copy of what
 * it shows. Show tears down any earlier screen, builds the new tree between BeginBuild and
 * EndBuild, and only then stores the handles and the copy. The root handle decides whether a
 * screen counts as shown: SetSummary and screen() do nothing useful without it, and Close resets
 * it.
 */
#include "platform/shared/ServicesOverlay.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBuilders.h"
#include "engine/ui/Widgets.h"

namespace plat {

namespace {
const glm::vec4 kBackdrop{0.02f, 0.03f, 0.08f, 0.78f};
const glm::vec4 kCard{0.10f, 0.13f, 0.24f, 1.0f};
const glm::vec4 kRow{1.0f, 1.0f, 1.0f, 0.07f};
const glm::vec4 kTitle{1.00f, 0.82f, 0.24f, 1.0f};
const glm::vec4 kText{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kMuted{0.72f, 0.78f, 0.90f, 1.0f};
const glm::vec4 kClose{0.86f, 0.30f, 0.32f, 1.0f};  // white on it reads at 4:1

// On the 1080 by 1920 reference canvas this leaves 60 units free at each side and 100 above and
// below.
constexpr float kCardWidth = 960.0f, kCardHeight = 1720.0f;
// 27 rows fit between the summary and the close button.
constexpr float kRowHeight = 42.0f, kRowGap = 4.0f, kRowsTop = -270.0f;

using eng::ui::Label;
using eng::ui::Node;
using eng::ui::Paint;
}  // namespace

ServicesOverlay::~ServicesOverlay() {
  Close();
}

// Does nothing when the handle is empty, so Show, the destructor and the close button can call it
// whether or not a screen is up.
void ServicesOverlay::Close() {
  if (eng::GameObject* o = root_.get()) world_.Destroy(o);
  root_.Reset();
}

std::optional<eng::GameServicesScreen> ServicesOverlay::screen() const {
  // Close leaves shownScreen_ filled, so this check keeps the texts of a closed screen from being
  // reported.
  if (!root_) return std::nullopt;
  return shownScreen_;
}

void ServicesOverlay::SetSummary(const std::string& summary) {
  if (!root_) return;
  shownScreen_.summary = summary;
  if (eng::Text* t = summary_.get()) t->text = summary;
}

void ServicesOverlay::Show(const std::string& title, const std::string& summary,
                           const std::vector<std::string>& rows, std::function<void(size_t)> onRow) {
  Close();
  eng::World& w = world_;
  w.BeginBuild();
  eng::GameObject* root = w.CreateObject("ServicesOverlay");
  auto* canvas = root->AddComponent<eng::Canvas>();
  canvas->sortOrder = kSortOrder;
  canvas->referenceResolution = {1080.0f, 1920.0f};
  eng::GameObject* backdrop = w.CreateObject("Backdrop", &root->transform);
  backdrop->AddComponent<eng::RectTransform>()->stretch = true;
  Paint(backdrop, kBackdrop, 0.0f, true);  // swallows taps and swipes meant for the game beneath

  eng::GameObject* card = Node(w, "Card", root, {0.5f, 0.5f}, {0.0f, 0.0f}, {kCardWidth, kCardHeight});
  Paint(card, kCard, 48.0f, true);
  Label(Node(w, "Title", card, {0.5f, 1.0f}, {0.0f, -90.0f}, {kCardWidth - 80.0f, 110.0f}), title, 84.0f,
        kTitle, true);
  eng::Text* summaryText =
      Label(Node(w, "Summary", card, {0.5f, 1.0f}, {0.0f, -190.0f}, {kCardWidth - 80.0f, 60.0f}), summary,
            44.0f, kMuted, false);
  summaryText->shrinkToFit = true;

  // Rows past kMaxRows are neither drawn nor kept in the copy.
  const size_t shownRows = std::min(rows.size(), kMaxRows);
  for (size_t i = 0; i < shownRows; ++i) {
    // Measured down from the card's top in steps of 46: row 0 is at -270, row 1 at -316 and the
    // last, row 26, at -1466.
    const float y = kRowsTop - float(i) * (kRowHeight + kRowGap);
    eng::GameObject* row =
        Node(w, "Row" + std::to_string(i), card, {0.5f, 1.0f}, {0.0f, y}, {kCardWidth - 100.0f, kRowHeight});
    Paint(row, kRow, 14.0f, bool(onRow));
    // Each button keeps its own copy of onRow and its index, since both are needed long after Show
    // has returned.
    if (onRow) row->AddComponent<eng::Button>()->AddListener([onRow, i] { onRow(i); });
    Label(Node(w, "Text", row, {0.0f, 0.5f}, {28.0f, 0.0f}, {kCardWidth - 160.0f, kRowHeight}, {0.0f, 0.5f}),
          rows[i], 40.0f, kText, false, eng::TextAlign::Left)  // 14 CSS pixels on a 390-pixel-wide phone
        ->shrinkToFit = true;
  }

  eng::GameObject* close =
      Node(w, "OverlayCloseButton", card, {0.5f, 0.0f}, {0.0f, 110.0f}, {420.0f, 130.0f});
  Paint(close, kClose, 65.0f, true);
  auto* button = close->AddComponent<eng::Button>();
  eng::GameObject* caption = w.CreateObject("Caption", &close->transform);
  caption->AddComponent<eng::RectTransform>()->stretch = true;
  Label(caption, "CLOSE", 60.0f, kText, true);
  w.EndBuild();
  root_ = root;
  summary_ = summaryText;
  // Only the rows drawn are copied, so screen() matches what the player sees.
  shownScreen_ = {title, summary, std::vector<std::string>(rows.begin(), rows.begin() + long(shownRows))};
  button->AddListener([this] { Close(); });
}

}  // namespace plat

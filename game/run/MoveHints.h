#pragma once
#include <array>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"
#include "game/run/MoveAsked.h"

namespace eng {
class KeyValueStore;
}

namespace game {

class Norrik;
class GameManager;
class SettingsManager;

// The first runs' hints: as each move is first needed (the nearest obstacle ahead in the runner's way
// asks for it), a gesture over the track shows it, with the key that does it, until the player has made
// the move once; a move made is stored ("movesLearned") and its hint never shows again. It reads only the
// track, the runner and the stored preferences, so a replay shows the same hints. It never pauses the run.
class MoveHints : public eng::Component {
 public:
  // Scene-set.
  eng::Handle<Norrik> norrik;
  eng::Handle<GameManager> gameManager;
  eng::Handle<SettingsManager> settings;  // the language of the texts
  eng::Handle<eng::GameObject> hint;      // shown while a hint is up
  eng::Handle<eng::Text> caption, keyLine;
  std::array<eng::Handle<eng::GameObject>, kMoveCount> gestures;  // by move
  std::array<eng::Handle<eng::GameObject>, kMoveCount> fingers;   // the moving fingertip of each

  static constexpr const char* LearnedKey = "movesLearned";  // bit 1 column, 2 jump, 4 slide
  static constexpr float kLeadSeconds = 2.2f;  // a hint comes this long before its obstacle, at the latest
                                               // as soon as the obstacle is laid
  static constexpr float kFingerCycle = 1.1f;  // seconds of one stroke of the gesture

  static bool Learned(const eng::KeyValueStore& prefs, Move move);
  static void Learn(eng::KeyValueStore& prefs, Move move);
  // SETTINGS' SHOW HINTS AGAIN: every move is taught again from the next obstacle on.
  static void ShowAgain(eng::KeyValueStore& prefs);

  std::optional<Move> Shown() const { return visible_ ? shown_ : std::nullopt; }
  // The texts of a move's hint in the language shown (English when `english`).
  static std::string CaptionText(Move move, bool english);
  static std::string KeyText(const eng::World& world, Move move, bool english);

  void Update() override;

 private:
  void WatchMoves();
  void Show(bool visible);
  bool English() const;

  std::optional<Move> shown_;  // the hint up until its move is made
  bool visible_ = false;
  bool watching_ = false;  // the moves are being watched: the runner is alive in a run
  int lastLine_ = 0;
  bool lastJumping_ = false, lastSliding_ = false, lastOnFoot_ = true;
  float stroke_ = 0.0f;
  std::optional<Move> drawnMove_;  // what the hint's texts and gesture show
  bool drawnEnglish_ = true;
};

}  // namespace game

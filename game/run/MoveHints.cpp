#include "game/run/MoveHints.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/services/KeyValueStore.h"
#include "game/run/GameManager.h"
#include "game/runner/Norrik.h"
#include "game/ui/Access.h"
#include "game/ui/SettingsManager.h"

namespace game {

namespace {

constexpr float kStrokeLength = 46.0f;  // canvas units the fingertip travels along its arrow

int Bit(Move move) {
  return 1 << int(move);
}

}  // namespace

bool MoveHints::Learned(const eng::KeyValueStore& prefs, Move move) {
  return (prefs.GetInt(LearnedKey, 0) & Bit(move)) != 0;
}

void MoveHints::Learn(eng::KeyValueStore& prefs, Move move) {
  if (!Learned(prefs, move)) prefs.SetInt(LearnedKey, prefs.GetInt(LearnedKey, 0) | Bit(move));
}

void MoveHints::ShowAgain(eng::KeyValueStore& prefs) {
  prefs.DeleteKey(LearnedKey);
}

std::string MoveHints::CaptionText(Move move, bool english) {
  switch (move) {
    case Move::Column:
      return english ? "SWIPE SIDEWAYS TO DODGE" : "GLISEAZĂ LATERAL SĂ OCOLEȘTI";
    case Move::Jump:
      return english ? "SWIPE UP TO JUMP" : "GLISEAZĂ ÎN SUS CA SĂ SARI";
    case Move::Slide:
      return english ? "SWIPE DOWN TO SLIDE" : "GLISEAZĂ ÎN JOS CA SĂ ALUNECI";
  }
  return {};
}

std::string MoveHints::KeyText(const eng::World& world, Move move, bool english) {
  std::string keys;
  switch (move) {
    case Move::Column:
      keys = Access::BoundKeyName(world, RunnerKey::Left) + " / " +
             Access::BoundKeyName(world, RunnerKey::Right);
      break;
    case Move::Jump:
      keys = Access::BoundKeyName(world, RunnerKey::Jump);
      break;
    case Move::Slide:
      keys = Access::BoundKeyName(world, RunnerKey::Slide);
      break;
  }
  return (english ? "or press " : "sau apasă ") + keys;
}

bool MoveHints::English() const {
  const SettingsManager* s = settings.get();
  return !s || s->languageIndex == 1;
}

// A move counts once the runner makes it in a run: a change of column, a jump or a slide begun while alive.
// The run's own opening jump, the return to the middle after a continue and the jump out of a vehicle that
// struck something are not the player's: a jump or a slide counts only begun on foot.
void MoveHints::WatchMoves() {
  Norrik* n = norrik.get();
  if (!n || !n->runStarted || n->dead) {
    watching_ = false;
    return;
  }
  const bool jumping = n->jumpWatch.running(), sliding = n->slideWatch.running(), onFoot = n->OnFoot();
  if (watching_) {
    eng::KeyValueStore& prefs = world().prefs();
    if (n->currentLine != lastLine_) Learn(prefs, Move::Column);
    if (jumping && !lastJumping_ && onFoot && lastOnFoot_) Learn(prefs, Move::Jump);
    if (sliding && !lastSliding_ && onFoot && lastOnFoot_) Learn(prefs, Move::Slide);
  }
  watching_ = true;
  lastLine_ = n->currentLine;
  lastJumping_ = jumping;
  lastSliding_ = sliding;
  lastOnFoot_ = onFoot;
}

void MoveHints::Update() {
  WatchMoves();
  const int learned = world().prefs().GetInt(LearnedKey, 0);  // read once a step
  bool wanted[kMoveCount];
  bool any = false;
  for (int m = 0; m < kMoveCount; ++m) any |= (wanted[m] = (learned & Bit(Move(m))) == 0);
  if (shown_ && !wanted[int(*shown_)]) shown_.reset();  // done: the hint goes
  Norrik* n = norrik.get();
  GameManager* gm = gameManager.get();
  const float speed = GameManager::shared(world()).speed;
  const bool onTrack = any && n && gm && watching_ && n->OnFoot() && speed > 0.1f;
  if (onTrack)
    if (eng::GameObject* land = gm->landContainer.get())
      if (auto next = NextAskingObstacle(*land, n->transform().position(), n->currentLine,
                                         speed * kLeadSeconds, wanted))
        shown_ = next->move;
  Show(onTrack && shown_.has_value());
}

void MoveHints::Show(bool visible) {
  eng::GameObject* root = hint.get();
  if (visible != visible_ || (root && root->activeSelf() != visible)) {
    visible_ = visible;
    if (root) root->SetActive(visible);
  }
  if (!visible) {
    stroke_ = 0.0f;
    drawnMove_.reset();
    return;
  }
  const Move move = *shown_;
  const bool english = English();
  if (move != drawnMove_ || english != drawnEnglish_) {  // the texts change only with the move or language
    drawnMove_ = move;
    drawnEnglish_ = english;
    if (eng::Text* t = caption.get()) t->text = CaptionText(move, english);
    if (eng::Text* t = keyLine.get()) t->text = KeyText(world(), move, english);
    for (int m = 0; m < kMoveCount; ++m)
      if (eng::GameObject* g = gestures[size_t(m)].get()) g->SetActive(m == int(move));
  }
  // The fingertip strokes along the arrow, from its tail to its head, and starts again.
  stroke_ = std::fmod(stroke_ + world().time.unscaledDeltaTime / kFingerCycle, 1.0f);
  if (eng::GameObject* f = fingers[size_t(move)].get()) {
    const float along = (stroke_ - 0.5f) * 2.0f * kStrokeLength;
    glm::vec3& p = f->transform.localPosition;
    p = move == Move::Column ? glm::vec3(along, 0.0f, 0.0f)
                             : glm::vec3(0.0f, move == Move::Jump ? along : -along, 0.0f);
  }
}

}  // namespace game

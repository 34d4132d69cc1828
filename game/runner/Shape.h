#pragma once
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

namespace game {

// One of the runner's four forms (on foot, car, plane, tank), each a child object of the runner.
class Shape : public eng::Component {
 public:
  eng::Handle<eng::Animator> animator;
  float translateFactor = 1.0f;  // multiplies the column-change time

  virtual int extraSpeed() const { return 0; }  // added to the base speed
  virtual void CloseDieEffect();
  virtual void PlaySound();
  virtual void DieEffect();

 protected:
  eng::AudioSource* OwnAudio() const;
};

}  // namespace game

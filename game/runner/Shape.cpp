/*
 * Default sounds of a form: closing the death effect plays its own audio source, dying stops it,
 * and without a source both stay silent.
 */
#include "game/runner/Shape.h"

#include "engine/core/World.h"

namespace game {

eng::AudioSource* Shape::OwnAudio() const {
  return GetComponent<eng::AudioSource>();
}

void Shape::CloseDieEffect() {
  PlaySound();
}

void Shape::PlaySound() {
  if (eng::AudioSource* a = OwnAudio()) a->Play();
}

void Shape::DieEffect() {
  if (eng::AudioSource* a = OwnAudio()) a->Stop();
  world().log.Debug("Am murit baza");
}

}  // namespace game

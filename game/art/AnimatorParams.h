/*
 * Looks up each shared animator parameter by its string and keeps the id in one inline constant,
 * so every source that includes this header uses the same object.
 */
#pragma once
#include "engine/anim/Animator.h"

namespace game::params {

// The animator parameters the runner, its forms and the obstacles share, resolved once at load.
inline const eng::Animator::Id jump = eng::Animator::ParameterId("jump");
inline const eng::Animator::Id slide = eng::Animator::ParameterId("slide");
inline const eng::Animator::Id backFlip = eng::Animator::ParameterId("backFlip");
inline const eng::Animator::Id fall = eng::Animator::ParameterId("fall");
inline const eng::Animator::Id dead = eng::Animator::ParameterId("dead");
inline const eng::Animator::Id left = eng::Animator::ParameterId("left");
inline const eng::Animator::Id right = eng::Animator::ParameterId("right");
// The string passed starts with a capital while the constant does not; changing its case asks for
// a different name.
inline const eng::Animator::Id frontFall = eng::Animator::ParameterId("FrontFall");
inline const eng::Animator::Id leftFall = eng::Animator::ParameterId("LeftFall");
inline const eng::Animator::Id rightFall = eng::Animator::ParameterId("RightFall");

}  // namespace game::params

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"

using eng::Animator;

// Ids are shared by every animator; each animator keeps its own values, and a bool, a float and a
// trigger of one name stay separate values.
TEST(Animator, IdsAreSharedAndValuesAreEachAnimatorsOwn) {
  const Animator::Id jump = Animator::ParameterId("test.jump");
  EXPECT_EQ(Animator::ParameterId("test.jump"), jump);
  EXPECT_NE(Animator::ParameterId("test.slide"), jump);

  Animator a, b;
  a.SetBool(jump, true);
  EXPECT_TRUE(a.GetBool("test.jump"));
  EXPECT_FALSE(b.GetBool(jump));
  EXPECT_FALSE(a.IsTriggerSet(jump));
  EXPECT_EQ(a.GetFloat(jump), 0.0f);

  a.SetTrigger("test.jump");
  a.SetTrigger(jump);
  a.SetFloat(jump, 2.5f);
  EXPECT_TRUE(a.GetBool(jump));
  EXPECT_EQ(a.GetFloat("test.jump"), 2.5f);
  EXPECT_EQ(a.TriggerCount(jump), 2);
  EXPECT_TRUE(a.ConsumeTrigger(jump));
  EXPECT_FALSE(a.ConsumeTrigger("test.jump"));
  a.SetTrigger(jump);
  a.ResetTrigger(jump);
  EXPECT_FALSE(a.IsTriggerSet(jump));
  EXPECT_EQ(a.TriggerCount(jump), 3);
  EXPECT_EQ(b.TriggerCount(jump), 0);
}

// A parameter an animator never had reads as unset, by id or by name, and resetting it adds nothing.
TEST(Animator, UnsetParametersReadAsDefaults) {
  Animator a;
  const Animator::Id late = Animator::ParameterId("test.neverSetHere");
  a.ResetTrigger(late);
  EXPECT_FALSE(a.GetBool(late));
  EXPECT_EQ(a.GetFloat("test.neverSetHere"), 0.0f);
  EXPECT_FALSE(a.ConsumeTrigger(late));
  EXPECT_EQ(a.TriggerCount(late), 0);
}

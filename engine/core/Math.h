#pragma once

namespace eng {

// The functions the game's rules compute with, written here so every build and every C library gives the same
// bits: each works in double precision on IEEE operations only (add, multiply, divide, square root, exact
// scaling) and rounds once to float. Within an ulp of the correctly rounded value.
namespace math {

float Sin(float x);
float Cos(float x);
float Exp(float x);
float Log(float x);  // natural logarithm; NaN below 0, -inf at 0
float Pow(float x, float y);
float Atan2(float y, float x);
float Asin(float x);  // NaN outside [-1, 1]

}  // namespace math
}  // namespace eng

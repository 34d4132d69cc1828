#include "engine/core/Math.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace eng::math {

namespace {

constexpr double kPi = 3.141592653589793238;
constexpr double kHalfPi = 1.570796326794896619;
// pi/2 in three parts, each exactly representable, so k * part is exact for the k the rules meet.
constexpr double kHalfPi1 = 1.5707963267341256e+00;
constexpr double kHalfPi2 = 6.0771005065061922e-11;
constexpr double kHalfPi3 = 2.0222662487959506e-21;
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLn2 = 0.6931471805599453094;

// Round to the nearest integer, ties away from zero, by exact operations only.
double RoundHalfAway(double v) {
  return v >= 0 ? std::floor(v + 0.5) : -std::floor(-v + 0.5);
}

// sin and cos of r with |r| <= pi/4, by their Taylor series (last term below 1e-17).
double SinPoly(double r) {
  const double r2 = r * r;
  double p = 1.0 / 1307674368000.0;  // 1/15!
  p = p * -r2 + 1.0 / 6227020800.0;
  p = p * -r2 + 1.0 / 39916800.0;
  p = p * -r2 + 1.0 / 362880.0;
  p = p * -r2 + 1.0 / 5040.0;
  p = p * -r2 + 1.0 / 120.0;
  p = p * -r2 + 1.0 / 6.0;
  return r - r * r2 * p;
}

double CosPoly(double r) {
  const double r2 = r * r;
  double p = 1.0 / 20922789888000.0;  // 1/16!
  p = p * -r2 + 1.0 / 87178291200.0;
  p = p * -r2 + 1.0 / 479001600.0;
  p = p * -r2 + 1.0 / 3628800.0;
  p = p * -r2 + 1.0 / 40320.0;
  p = p * -r2 + 1.0 / 720.0;
  p = p * -r2 + 1.0 / 24.0;
  p = p * -r2 + 0.5;
  return 1.0 - r2 * p;
}

// x = k * pi/2 + r with |r| <= pi/4 (to a few ulps for |x| up to 2^20 pi/2, enough for any angle the game uses).
double Reduce(double x, long long& k) {
  const double q = RoundHalfAway(x / kHalfPi);
  k = static_cast<long long>(q);
  return ((x - q * kHalfPi1) - q * kHalfPi2) - q * kHalfPi3;
}

double SinD(double x) {
  long long k;
  const double r = Reduce(x, k);
  switch (k & 3) {
    case 0:
      return SinPoly(r);
    case 1:
      return CosPoly(r);
    case 2:
      return -SinPoly(r);
    default:
      return -CosPoly(r);
  }
}

double CosD(double x) {
  long long k;
  const double r = Reduce(x, k);
  switch (k & 3) {
    case 0:
      return CosPoly(r);
    case 1:
      return -SinPoly(r);
    case 2:
      return -CosPoly(r);
    default:
      return SinPoly(r);
  }
}

double ExpD(double x) {
  if (x > 709.0) return std::numeric_limits<double>::infinity();
  if (x < -745.0) return 0.0;
  const double k = RoundHalfAway(x / kLn2);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= 0.35
  double p = 1.0 / 6227020800.0;                   // 1/13!
  for (double d : {479001600.0, 39916800.0, 3628800.0, 362880.0, 40320.0, 5040.0, 720.0, 120.0, 24.0, 6.0,
                   2.0, 1.0, 1.0})
    p = p * r + 1.0 / d;
  return std::ldexp(p, int(k));
}

double LogD(double x) {
  int e;
  double m = std::frexp(x, &e);  // x = m * 2^e, m in [0.5, 1)
  if (m < 0.70710678118654752) {
    m *= 2.0;
    --e;
  }
  // log m = 2 atanh(s), s = (m - 1) / (m + 1), |s| <= 0.172.
  const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
  double p = 1.0 / 23.0;
  for (double d : {21.0, 19.0, 17.0, 15.0, 13.0, 11.0, 9.0, 7.0, 5.0, 3.0, 1.0}) p = p * s2 + 1.0 / d;
  return double(e) * kLn2Hi + (double(e) * kLn2Lo + 2.0 * s * p);
}

// atan t for t >= 0: t halved in angle three times (to at most tan(pi/16)), then its series.
double AtanPositive(double t) {
  bool inverted = false;
  if (t > 1.0) {
    t = 1.0 / t;
    inverted = true;
  }
  for (int i = 0; i < 3; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
  const double t2 = t * t;
  double p = 1.0 / 21.0;
  for (double d : {19.0, 17.0, 15.0, 13.0, 11.0, 9.0, 7.0, 5.0, 3.0}) p = -p * t2 + 1.0 / d;
  const double a = 8.0 * (t - t * t2 * p);
  return inverted ? kHalfPi - a : a;
}

double Atan2D(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
  if (y == 0.0) {
    if (std::signbit(x)) return std::copysign(kPi, y);
    return y;  // keeps the sign of zero
  }
  if (x == 0.0) return std::copysign(kHalfPi, y);
  if (std::isinf(x) || std::isinf(y)) {
    const double ax = std::isinf(x) ? (x > 0 ? 0.0 : kPi) : 0.0;
    if (std::isinf(y)) return std::copysign(std::isinf(x) ? (x > 0 ? kPi / 4 : 3 * kPi / 4) : kHalfPi, y);
    return std::copysign(ax, y);
  }
  const double a = AtanPositive(std::fabs(y) / std::fabs(x));
  const double r = x > 0 ? a : kPi - a;
  return std::copysign(r, y);
}

}  // namespace

float Sin(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  if (x == 0.0f) return x;  // keeps the sign of zero
  if (std::fabs(x) < 1e-4f) return float(double(x) - double(x) * double(x) * double(x) / 6.0);
  return float(SinD(x));
}

float Cos(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  return float(CosD(x));
}

float Exp(float x) {
  if (std::isnan(x)) return x;
  return float(ExpD(x));
}

float Log(float x) {
  if (std::isnan(x) || x < 0.0f) return std::numeric_limits<float>::quiet_NaN();
  if (x == 0.0f) return -std::numeric_limits<float>::infinity();
  if (std::isinf(x)) return x;
  return float(LogD(x));
}

float Pow(float x, float y) {
  if (y == 0.0f || x == 1.0f) return 1.0f;
  if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<float>::quiet_NaN();
  const bool yInteger = std::floor(y) == y;
  const bool yOdd = yInteger && std::fabs(y) < 16777216.0f && (static_cast<long long>(y) & 1) != 0;
  if (x == 0.0f) {
    if (y < 0.0f)
      return yOdd ? std::copysign(std::numeric_limits<float>::infinity(), x)
                  : std::numeric_limits<float>::infinity();
    return yOdd ? x : 0.0f;
  }
  if (x < 0.0f && !yInteger) return std::numeric_limits<float>::quiet_NaN();
  if (std::isinf(x) || std::isinf(y)) return std::pow(x, y);  // exact special values, the same everywhere
  const double r = ExpD(double(y) * LogD(std::fabs(double(x))));
  return float(x < 0.0f && yOdd ? -r : r);
}

float Atan2(float y, float x) {
  return float(Atan2D(y, x));
}

float Asin(float x) {
  if (std::isnan(x) || x < -1.0f || x > 1.0f) return std::numeric_limits<float>::quiet_NaN();
  const double d = x;
  return float(Atan2D(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

}  // namespace eng::math

/*
 * Two paths start from sRGB in 0..1, and both go through linear light first. Simulate applies a
 * matrix there and returns to sRGB, while ToLab goes on through XYZ to CIELAB, the form DeltaE2000
 * takes. To judge two colours as a player with a dichromacy sees them, send both through Simulate,
 * then ToLab, then DeltaE2000.
 */
#pragma once
// Colour science for the tests that look at rendered pictures: how a colour reads to a player with a
// dichromacy (the Machado, Oliveira and Fernandes simulation at full severity, on linear sRGB) and how far
// apart two colours look (CIEDE2000 on CIELAB under D65).
#include <glm/glm.hpp>

#include <array>
#include <cmath>

namespace colour {

// A new value also needs its place in kVisions, Name and Simulate. Without that, Name would call
// it "normal" and Simulate would use the tritanopia matrix.
enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
inline constexpr std::array<Vision, 4> kVisions{Vision::Normal, Vision::Protanopia, Vision::Deuteranopia,
                                                Vision::Tritanopia};

inline const char* Name(Vision v) {
  switch (v) {
    case Vision::Protanopia:
      return "protanopia";
    case Vision::Deuteranopia:
      return "deuteranopia";
    case Vision::Tritanopia:
      return "tritanopia";
    default:
      return "normal";
  }
}

inline double ToLinear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
inline double ToSrgb(double c) {
  // The matrices can lead out of range: pure blue under protanopia gives a linear red of -0.204868
  // and a blue of 1.051998, which become 0 and 1.
  c = std::fmin(1.0, std::fmax(0.0, c));
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// sRGB in 0..1 as the player with that vision sees it, in sRGB 0..1.
inline glm::dvec3 Simulate(Vision v, glm::dvec3 srgb) {
  // Rows of the matrices, applied to linear RGB.
  static const double kProtan[9] = {0.152286, 1.052583,  -0.204868, 0.114503, 0.786281,
                                    0.099216, -0.003882, -0.048116, 1.051998};
  static const double kDeutan[9] = {0.367322, 0.860646,  -0.227968, 0.280085, 0.672501,
                                    0.047413, -0.011820, 0.042940,  0.968881};
  static const double kTritan[9] = {1.255528, -0.076749, -0.178779, -0.078411, 0.930809,
                                    0.147602, 0.004733,  0.691367,  0.303900};
  const double* m = v == Vision::Protanopia ? kProtan : v == Vision::Deuteranopia ? kDeutan : kTritan;
  // Returns the input untouched, so the matrix chosen above for Normal is never applied.
  if (v == Vision::Normal) return srgb;
  const glm::dvec3 l{ToLinear(srgb.x), ToLinear(srgb.y), ToLinear(srgb.z)};
  // Each row sums to 1 within rounding, so greys stay grey.
  const glm::dvec3 s{m[0] * l.x + m[1] * l.y + m[2] * l.z, m[3] * l.x + m[4] * l.y + m[5] * l.z,
                     m[6] * l.x + m[7] * l.y + m[8] * l.z};
  return {ToSrgb(s.x), ToSrgb(s.y), ToSrgb(s.z)};
}

// sRGB 0..1 to CIELAB (D65 white).
inline glm::dvec3 ToLab(glm::dvec3 srgb) {
  const double r = ToLinear(srgb.x), g = ToLinear(srgb.y), b = ToLinear(srgb.z);
  // The divisors are the sums of their rows, so white gives x = y = z = 1 and lands on L = 100
  // with a and b at 0, within rounding.
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

// The CIEDE2000 colour difference of two CIELAB colours (kL = kC = kH = 1).
inline double DeltaE2000(glm::dvec3 lab1, glm::dvec3 lab2) {
  const double pi = 3.14159265358979323846;
  auto deg = [pi](double r) { return r * 180.0 / pi; };
  auto rad = [pi](double d) { return d * pi / 180.0; };
  const double c1 = std::hypot(lab1.y, lab1.z), c2 = std::hypot(lab2.y, lab2.z);
  const double cBar = (c1 + c2) / 2.0;
  const double c7 = std::pow(cBar, 7.0);
  // Falls from 0.5 at no chroma towards 0 at high chroma, so a is stretched by up to 1.5 for
  // colours near grey.
  const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + std::pow(25.0, 7.0))));
  const double a1 = (1.0 + g) * lab1.y, a2 = (1.0 + g) * lab2.y;
  const double cp1 = std::hypot(a1, lab1.z), cp2 = std::hypot(a2, lab2.z);
  auto hue = [&](double b, double a) {
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = deg(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
  };
  const double hp1 = hue(lab1.z, a1), hp2 = hue(lab2.z, a2);
  const double dL = lab2.x - lab1.x, dC = cp2 - cp1;
  double dh = 0.0;
  if (cp1 * cp2 != 0.0) {
    // Takes the short way round the circle: from 350 to 10 degrees is -340, which becomes 20.
    dh = hp2 - hp1;
    if (dh > 180.0) dh -= 360.0;
    if (dh < -180.0) dh += 360.0;
  }
  const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(rad(dh / 2.0));
  const double lBar = (lab1.x + lab2.x) / 2.0, cpBar = (cp1 + cp2) / 2.0;
  // A grey has hue 0, so with a grey in the pair the sum is simply the other colour's hue.
  // Otherwise the mean is taken across the short arc: 350 and 10 give (360 - 360) / 2 = 0, not
  // 180.
  double hBar = hp1 + hp2;
  if (cp1 * cp2 != 0.0) {
    if (std::fabs(hp1 - hp2) <= 180.0)
      hBar = (hp1 + hp2) / 2.0;
    else
      hBar = hp1 + hp2 < 360.0 ? (hp1 + hp2 + 360.0) / 2.0 : (hp1 + hp2 - 360.0) / 2.0;
  }
  const double t = 1.0 - 0.17 * std::cos(rad(hBar - 30.0)) + 0.24 * std::cos(rad(2.0 * hBar)) +
                   0.32 * std::cos(rad(3.0 * hBar + 6.0)) - 0.20 * std::cos(rad(4.0 * hBar - 63.0));
  const double dTheta = 30.0 * std::exp(-std::pow((hBar - 275.0) / 25.0, 2.0));
  const double cp7 = std::pow(cpBar, 7.0);
  const double rc = 2.0 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7.0)));
  const double l50 = (lBar - 50.0) * (lBar - 50.0);
  const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
  const double sc = 1.0 + 0.045 * cpBar, sh = 1.0 + 0.015 * cpBar * t;
  // Couples chroma and hue differences, mostly for blues: dTheta peaks at 30 for a mean hue of 275
  // degrees and fades quickly on both sides.
  const double rt = -std::sin(rad(2.0 * dTheta)) * rc;
  return std::sqrt((dL / sl) * (dL / sl) + (dC / sc) * (dC / sc) + (dH / sh) * (dH / sh) +
                   rt * (dC / sc) * (dH / sh));
}

}  // namespace colour

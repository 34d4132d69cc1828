// The things on the track stay apart in colour for every player: a run frame drawn offscreen (Mesa) with one
// of each obstacle, collectible and power-up token in turn in front of the runner, each object's colour
// read from the picture (the pixels it changes, their most common coloured shade), then each colour vision simulated
// over those colours and the CIEDE2000 difference taken between every two kinds of thing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "game/art/CollectibleArt.h"
#include "game/art/ModelSpawner.h"
#include "game/art/ObstacleArt.h"
#include "game/runner/Norrik.h"
#include "tests/support/ColourVision.h"
#include "tests/support/RenderedGameFixture.h"

namespace {

using colour::Vision;

// The smallest difference two kinds of thing may show under any colour vision: clearly told apart at a
// glance (2.3 is a just noticeable difference).
constexpr double kLeastDifference = 12.0;

class PaletteVisionTest : public RenderedGameFixture {
 protected:
  PaletteVisionTest() : RenderedGameFixture(540, 960) {}
  void SetUp() override {
    prefs = eng::MakeMemoryStore();
    prefs->SetInt("acceptTerms", 1);
    RenderedGameFixture::SetUp();
  }
};

// An object's colour among the pixels it changed, as sRGB 0..1; the count of those pixels.
glm::dvec3 ObjectColour(const std::vector<uint8_t>& with, const std::vector<uint8_t>& without,
                        size_t& count) {
  std::map<int, std::pair<glm::dvec3, int>> bins;
  count = 0;
  for (size_t i = 0; i + 3 < with.size(); i += 4) {
    const int d = std::abs(with[i] - without[i]) + std::abs(with[i + 1] - without[i + 1]) +
                  std::abs(with[i + 2] - without[i + 2]);
    if (d < 24) continue;
    ++count;
    const int bin = (with[i] >> 4) << 8 | (with[i + 1] >> 4) << 4 | (with[i + 2] >> 4);
    auto& b = bins[bin];
    b.first += glm::dvec3(with[i], with[i + 1], with[i + 2]) / 255.0;
    ++b.second;
  }
  // A thing is told by its colour, not by the black, white or grey it shares with most things: the most common
  // coloured shade (chroma 20 or more) when a fifth of its pixels or more are coloured, else its most common.
  auto chroma = [](glm::dvec3 c) {
    const glm::dvec3 lab = colour::ToLab(c);
    return std::hypot(lab.y, lab.z);
  };
  std::pair<glm::dvec3, int> best{glm::dvec3(0.0), 0}, bestColoured{glm::dvec3(0.0), 0};
  int coloured = 0;
  for (const auto& [bin, b] : bins) {
    if (b.second > best.second) best = b;
    if (chroma(b.first / double(b.second)) < 20.0) continue;
    coloured += b.second;
    if (b.second > bestColoured.second) bestColoured = b;
  }
  if (size_t(coloured) * 5 >= count && bestColoured.second) best = bestColoured;
  return best.second ? best.first / double(best.second) : glm::dvec3(0.0);
}

TEST_F(PaletteVisionTest, ObstaclesCollectiblesAndTokensStayApartUnderEveryColourVision) {
  Frames(2);
  Tap("PlayButton");
  Seconds(1.5f);
  auto* runner = Find<game::Norrik>("Norrik");
  ASSERT_NE(runner, nullptr);
  const glm::vec3 feet = runner->transform().position() - glm::vec3(0.0f, 0.45f, 0.0f);
  const auto empty = Render();

  struct Sample {
    const char* kind;  // things of one kind may share colours
    const char* name;
    std::function<art::ModelNode()> model;
    float lift;  // above the track
  };
  const Sample samples[] = {
      {"obstacle", "low barrier", art::ObstacleArt::LowBarrier, 0.0f},
      {"obstacle", "high bar", art::ObstacleArt::HighBar, 0.0f},
      {"obstacle", "rock wall", art::ObstacleArt::RockWall, 0.0f},
      {"obstacle", "fence", art::ObstacleArt::Fence, 0.0f},
      {"obstacle", "crate", art::ObstacleArt::Crate, 0.0f},
      {"obstacle", "cones", art::ObstacleArt::ConePair, 0.0f},
      {"obstacle", "pond", art::ObstacleArt::WaterPool, 0.4f},
      {"coin", "coin", art::CollectibleArt::Coin, 0.8f},
      {"gem", "gem", art::CollectibleArt::Gem, 0.8f},
      {"heart", "heart", art::CollectibleArt::Heart, 0.8f},
      {"token", "car key", [] { return art::CollectibleArt::Token("key"); }, 0.8f},
      {"token", "cap", [] { return art::CollectibleArt::Token("hat"); }, 0.8f},
      {"token", "shell", [] { return art::CollectibleArt::Token("bullet"); }, 0.8f},
  };
  std::vector<glm::dvec3> colours;
  for (const Sample& s : samples) {
    eng::GameObject* o = art::SpawnModel(world(), s.model(), nullptr);
    o->transform.SetPosition(feet + glm::vec3(0.0f, s.lift, 5.0f));
    const auto with = Render();
    o->SetActive(false);
    size_t count = 0;
    colours.push_back(ObjectColour(with, empty, count));
    if (std::getenv("NORRIK_PRINT_COLOURS"))
      std::printf("%-12s %02X%02X%02X (%zu pixels)\n", s.name, int(colours.back().x * 255 + 0.5),
                  int(colours.back().y * 255 + 0.5), int(colours.back().z * 255 + 0.5), count);
    EXPECT_GT(count, 400u) << s.name << " hardly shows in the frame";
  }

  for (Vision v : colour::kVisions) {
    double least = 1e9;
    std::string pair;
    for (size_t i = 0; i < colours.size(); ++i)
      for (size_t j = i + 1; j < colours.size(); ++j) {
        if (std::string(samples[i].kind) == samples[j].kind) continue;
        const double d = colour::DeltaE2000(colour::ToLab(colour::Simulate(v, colours[i])),
                                            colour::ToLab(colour::Simulate(v, colours[j])));
        if (std::getenv("NORRIK_PRINT_COLOURS") && d < 20.0)
          std::printf("  %s: %s / %s %.1f\n", colour::Name(v), samples[i].name, samples[j].name, d);
        if (d < least) least = d, pair = std::string(samples[i].name) + " / " + samples[j].name;
      }
    std::printf("%-12s smallest CIEDE2000 %.1f (%s)\n", colour::Name(v), least, pair.c_str());
    EXPECT_GE(least, kLeastDifference) << colour::Name(v) << ": " << pair;
  }
}

// The difference and the simulation are the published ones: reference pairs of the CIEDE2000 paper's data,
// and the simulations' fixed points (black and white stay, a dichromat's confusion pair meets).
TEST(ColourVision, DifferenceAndSimulationMatchTheirReferences) {
  struct Pair {
    glm::dvec3 a, b;
    double expected;
  } pairs[] = {{{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
               {{50.0, -1.3802, -84.2814}, {50.0, 0.0, -82.7485}, 1.0000},
               {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
               {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
               {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373}};
  for (const Pair& p : pairs) EXPECT_NEAR(colour::DeltaE2000(p.a, p.b), p.expected, 1e-4);
  for (Vision v : colour::kVisions) {
    SCOPED_TRACE(colour::Name(v));
    for (double grey : {0.0, 1.0}) {
      const glm::dvec3 s = colour::Simulate(v, glm::dvec3(grey));
      EXPECT_NEAR(s.x, grey, 0.01);
      EXPECT_NEAR(s.y, grey, 0.01);
      EXPECT_NEAR(s.z, grey, 0.01);
    }
  }
  // Red and green of one lightness are hard to tell apart without red or green cones, easy with them.
  const glm::dvec3 red{0.80, 0.45, 0.20}, green{0.55, 0.55, 0.20};
  auto diff = [&](Vision v) {
    return colour::DeltaE2000(colour::ToLab(colour::Simulate(v, red)),
                              colour::ToLab(colour::Simulate(v, green)));
  };
  EXPECT_LT(diff(Vision::Deuteranopia), diff(Vision::Normal) / 2.0);
  EXPECT_LT(diff(Vision::Protanopia), diff(Vision::Normal) / 2.0);
}

}  // namespace

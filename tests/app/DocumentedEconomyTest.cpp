#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/GameSession.h"
#include "app/Options.h"
#include "tests/support/BuildPaths.h"

namespace {

namespace fs = std::filesystem;

std::string EconomyPage() {
  std::ifstream in(std::string(buildpaths::SourceDir()) + "/docs/economy.md");
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The coins the economy page says the bot collected, by seed: seeds 1 to 3 in ten minutes, 4 to 6 in thirty.
std::map<uint32_t, int> DocumentedCoins() {
  const std::string readme = EconomyPage();
  std::smatch m;
  const std::regex runs(
      "collected (\\d+), (\\d+) and (\\d+) coins in three ten-minute runs .*? and (\\d+), (\\d+) and (\\d+) "
      "in three "
      "thirty-minute runs");
  if (!std::regex_search(readme, m, runs)) return {};
  std::map<uint32_t, int> coins;
  for (uint32_t seed = 1; seed <= 6; ++seed) coins[seed] = std::stoi(m[seed]);
  return coins;
}

// The economy page's price of each rarity, from its economy table.
std::map<int, int> DocumentedPrices() {
  const std::string readme = EconomyPage();
  std::map<int, int> prices;
  const std::regex row("\\| [a-z]+ \\((\\d)\\) \\| (-|(\\d+) coins?) \\|");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), row); it != std::sregex_iterator(); ++it)
    prices[std::stoi((*it)[1])] = (*it)[3].matched ? std::stoi((*it)[3]) : 0;
  return prices;
}

// The coins of `norrik --headless --autoplay --seconds S --seed N` on a new player's folder.
int CoinsCollected(float seconds, uint32_t seed) {
  const fs::path dir = fs::temp_directory_path() /
                       ("norrik-economy-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
  fs::remove_all(dir);
  app::Options o;
  o.headless = o.autoplay = true;
  o.seconds = seconds;
  o.seed = seed;
  o.seedGiven = true;
  o.dataDir = dir.string();
  app::GameSession::Config config = app::SessionConfig(o);
  config.echoLog = false;
  std::ostringstream report;
  {
    app::GameSession session(config);
    std::streambuf* out = std::cout.rdbuf(report.rdbuf());
    const int status = app::RunHeadless(session, o);
    std::cout.rdbuf(out);
    EXPECT_EQ(status, 0);
  }
  fs::remove_all(dir);
  return nlohmann::json::parse(report.str())["coins"];
}

class DocumentedEconomyTest : public ::testing::TestWithParam<uint32_t> {};

// Each of the runs the economy's prices were set from still collects what the economy page says.
TEST_P(DocumentedEconomyTest, TheBotCollectsTheCoinsThePageSays) {
  const uint32_t seed = GetParam();
  const std::map<uint32_t, int> documented = DocumentedCoins();
  ASSERT_EQ(documented.size(), 6u) << "the economy page's runs were not found";
  EXPECT_EQ(CoinsCollected(seed <= 3 ? 600.0f : 1800.0f, seed), documented.at(seed));
}

INSTANTIATE_TEST_SUITE_P(Runs, DocumentedEconomyTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// Every item of the catalogue costs what the economy page's table gives its rarity.
TEST(DocumentedPricesTest, EveryItemCostsItsRaritysPrice) {
  const std::map<int, int> prices = DocumentedPrices();
  ASSERT_EQ(prices.size(), 4u) << "the economy page's price table was not found";
  int items = 0;
  for (const auto& entry :
       fs::recursive_directory_iterator(std::string(buildpaths::SourceDir()) + "/assets/Shop/Items")) {
    if (entry.path().extension() != ".json" || entry.path().filename() == "Catalogue.json") continue;
    std::ifstream in(entry.path());
    const auto item = nlohmann::json::parse(in);
    ++items;
    EXPECT_EQ(item["price"].get<int>(), prices.at(item["importance"].get<int>())) << entry.path().filename();
  }
  EXPECT_GT(items, 0);
}

}  // namespace

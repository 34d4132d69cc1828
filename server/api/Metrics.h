#pragma once
#include <array>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace srv {

// Counts for /metrics, by route template (never the raw path, so a client cannot grow the table): requests
// by method and status, and a latency histogram per route.
class Metrics {
 public:
  void Record(const std::string& method, const std::string& route, int status, double seconds);
  std::string Prometheus() const;

  static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1.0,  2.5};

 private:
  struct Histogram {
    std::array<uint64_t, kBuckets.size()> below{};
    uint64_t count = 0;
    double sum = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::tuple<std::string, std::string, int>, uint64_t> requests_;
  std::map<std::string, Histogram> latency_;
};

}  // namespace srv

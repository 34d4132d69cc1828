/*
 * Counts answered requests and their durations, and renders both as Prometheus text. Record
 * updates the two maps together, so a route found in one is in the other. A single mutex guards
 * them, and Prometheus holds it while rendering, so the figures of one scrape agree.
 */
#include "server/api/Metrics.h"

#include <cstdio>

namespace srv {

void Metrics::Record(const std::string& method, const std::string& route, int status, double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++requests_[{route, method, status}];
  Histogram& h = latency_[route];
  // Buckets are cumulative, as the format requires: with bounds of 0.1, 0.5 and 1, a time of 0.3
  // raises the last two.
  for (size_t i = 0; i < kBuckets.size(); ++i)
    if (seconds <= kBuckets[i]) ++h.below[i];
  ++h.count;
  h.sum += seconds;
}

std::string Metrics::Prometheus() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  out += "# HELP norrik_http_requests_total Requests answered, by route, method and status.\n";
  out += "# TYPE norrik_http_requests_total counter\n";
  for (const auto& [key, n] : requests_) {
    const auto& [route, method, status] = key;
    out += "norrik_http_requests_total{route=\"" + route + "\",method=\"" + method + "\",status=\"" +
           std::to_string(status) + "\"} " + std::to_string(n) + "\n";
  }
  out += "# HELP norrik_http_errors_total Requests answered with a status of 500 or above, by route.\n";
  out += "# TYPE norrik_http_errors_total counter\n";
  std::map<std::string, uint64_t> errors;
  for (const auto& [key, n] : requests_)
    if (std::get<2>(key) >= 500) errors[std::get<0>(key)] += n;
  // Walks latency_ rather than errors, so a route without errors still gets a line: errors[route]
  // creates a zero for it.
  for (const auto& [route, h] : latency_)
    out += "norrik_http_errors_total{route=\"" + route + "\"} " + std::to_string(errors[route]) + "\n";
  out +=
      "# HELP norrik_http_request_duration_seconds Time from the request's headers to its answer, by "
      "route.\n";
  out += "# TYPE norrik_http_request_duration_seconds histogram\n";
  char num[32];
  for (const auto& [route, h] : latency_) {
    for (size_t i = 0; i < kBuckets.size(); ++i) {
      std::snprintf(num, sizeof num, "%g", kBuckets[i]);
      out += "norrik_http_request_duration_seconds_bucket{route=\"" + route + "\",le=\"" + num + "\"} " +
             std::to_string(h.below[i]) + "\n";
    }
    // The total count serves as the +Inf bucket, which takes in times above the last bound.
    out += "norrik_http_request_duration_seconds_bucket{route=\"" + route + "\",le=\"+Inf\"} " +
           std::to_string(h.count) + "\n";
    std::snprintf(num, sizeof num, "%.6f", h.sum);
    out += "norrik_http_request_duration_seconds_sum{route=\"" + route + "\"} " + num + "\n";
    out += "norrik_http_request_duration_seconds_count{route=\"" + route + "\"} " + std::to_string(h.count) +
           "\n";
  }
  return out;
}

}  // namespace srv

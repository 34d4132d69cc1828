/*
 * Hands lines to the sink and keeps them in a bounded buffer that Drain empties.
 */
#include "engine/core/Log.h"

namespace eng {

void Log::Info(const std::string& line) {
  if (sink_) sink_(line);
  Keep(line);
}

void Log::Debug(const std::string& line) {
  if (sink_ && verbose_) sink_(line);
  Keep(line);
}

void Log::Keep(const std::string& line) {
  // At 20000 lines the oldest 10000 go in one erase, so most calls shift nothing.
  if (pending_.size() >= kMaxPending) pending_.erase(pending_.begin(), pending_.begin() + kMaxPending / 2);
  pending_.push_back(line);
}

std::vector<std::string> Log::Drain() {
  std::vector<std::string> out;
  out.swap(pending_);
  return out;
}

bool Log::Contains(const std::string& text) const {
  for (const auto& l : pending_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace eng

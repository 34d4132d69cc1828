/*
 * Builds the text of the achievements screen from the milestones: an id in `unlocked` or `sending`
 * that matches none of them is ignored. A milestone is delivered, being sent or locked, and the
 * first two count as unlocked in the summary.
 */
#include "platform/shared/AchievementList.h"

#include <algorithm>

namespace plat {

std::string GroupedNumber(int64_t n) {
  const bool negative = n < 0;
  // The magnitude as unsigned: the lowest value has no positive twin.
  const std::string digits = std::to_string(negative ? 0 - uint64_t(n) : uint64_t(n));
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // In 12340 three digits are left at i = 2, which gives 12,340. Testing i first keeps 100 from
    // starting with a comma.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return negative ? "-" + out : out;
}

eng::GameServicesScreen AchievementScreen(const std::vector<Milestone>& milestones,
                                          const std::vector<std::string>& unlocked, int64_t followers,
                                          const std::vector<std::string>& sending) {
  auto has = [](const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  };
  eng::GameServicesScreen s;
  s.title = "ACHIEVEMENTS";
  size_t count = 0;
  const Milestone* next = nullptr;
  for (const Milestone& m : milestones) {
    const bool done = has(unlocked, m.id) || (!m.otherId.empty() && has(unlocked, m.otherId));
    // An id in both lists shows as delivered, and the id of either platform is enough.
    const bool queued = !done && (has(sending, m.id) || (!m.otherId.empty() && has(sending, m.otherId)));
    if (done || queued) ++count;
    // The first locked row becomes the summary's goal, so it is the nearest one only if the
    // milestones come in ascending order.
    if (!done && !queued && !next) next = &m;
    std::string row = m.title + "   ";
    if (done)
      row += "UNLOCKED";
    else if (queued)
      row += "UNLOCKED (sending)";
    else
      row += "locked   " + GroupedNumber(std::clamp<int64_t>(followers, 0, m.followers)) + " / " +
             GroupedNumber(m.followers);
    s.rows.push_back(std::move(row));
  }
  s.summary = std::to_string(count) + " of " + std::to_string(milestones.size()) + " unlocked";
  if (next)
    s.summary += "   next: " + GroupedNumber(std::max<int64_t>(followers, 0)) + " / " +
                 GroupedNumber(next->followers) + " followers";
  return s;
}

}  // namespace plat

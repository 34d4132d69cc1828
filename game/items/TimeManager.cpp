/*
 * Asks a web service for the time and publishes the resulting day of the year, both in the state
 * shared through the world and under the stored "day" key. UpdateDay starts the Fetch routine,
 * which waits for the reply and then either publishes a valid date or resets the day to -1 and
 * deletes the stored one. The shop hears of the result through the updateButtons callback. The
 * fetching flag is up from the start of Fetch until it ends or the component is disabled.
 */
#include "game/items/TimeManager.h"

#include "engine/core/World.h"
#include "engine/services/HttpClient.h"
#include "engine/services/KeyValueStore.h"
#include "engine/services/SystemClock.h"
#include "game/items/TimeReply.h"
#include "game/items/TimeServiceSettings.h"
#include "game/services/MixpanelManager.h"

namespace game {

namespace {
constexpr size_t kMaxReplyBytes = 64 * 1024;  // a time is a dozen characters; anything huge is not one
constexpr size_t kMaxLoggedReply = 200;

// The reply as one printable log line: control bytes become '?', long bodies are cut.
std::string Printable(const std::string& body) {
  // Replacing control bytes keeps a reply with line breaks on one log line; bytes from 0x80 up
  // pass through, so UTF-8 text survives unless the cut splits a character.
  std::string out;
  for (size_t i = 0; i < body.size() && i < kMaxLoggedReply; ++i) {
    const unsigned char c = static_cast<unsigned char>(body[i]);
    out.push_back(c < 0x20 || c == 0x7f ? '?' : char(c));
  }
  if (body.size() > kMaxLoggedReply) out += "...";
  return out;
}
}  // namespace

void TimeManager::Awake() {
  if (serviceUrl.empty())
    if (const auto* settings = world().GetService<TimeServiceSettings>()) serviceUrl = settings->url;
}

const eng::Clock& TimeManager::clock() const {
  // Static because the function returns a reference, which must stay valid after the call when the
  // world has no clock service.
  static const eng::SystemClock deviceClock;
  const eng::Clock* c = world().GetService<eng::Clock>();
  return c ? *c : deviceClock;
}

std::string TimeManager::AttemptPrefix() const {
  return "SHOP: ATTEMPT " + std::to_string(shared(world()).currenAttempNumber);
}

void TimeManager::Track(const std::string& eventName) {
  MixpanelManager::TrackItem(world(), eventName);
}

void TimeManager::UpdateDay() {
  StartRoutine(Fetch());
}

void TimeManager::UpdateDay(float delay) {
  Invoke([this] { UpdateDay(); }, delay);
}

void TimeManager::GiveDefaultShop() {
  Track("Time API Fail");
  UseDefaultShop();
}

// Shared and stored day are cleared together, so a day from an earlier fetch cannot outlive a
// failed one.
void TimeManager::UseDefaultShop() {
  shared(world()).lastDayUpdate = -1;
  shared(world()).day = -1;
  world().prefs().DeleteKey("day");
}

std::optional<eng::LocalDateTime> TimeManager::UnixTimeStampToDateTime(double seconds,
                                                                       const eng::Clock& clock,
                                                                       eng::Log* log) {
  auto local = clock.ToLocal(seconds);
  if (local && log) log->Debug(std::to_string(local->hour) + " " + std::to_string(local->minute));
  return local;
}

eng::Routine TimeManager::Fetch() {
  fetching_ = true;
  eng::HttpResponse reply;
  if (serviceUrl.empty()) {
    // A missing address is turned into a network error without sending anything, so it takes the
    // same failure path as a lost connection.
    reply = eng::HttpResponse::NetworkError("no time service configured ([time_service] url)");
  } else {
    eng::HttpRequest request;
    // kPath begins with a slash, so trailing ones are dropped here to avoid a double slash in the
    // address.
    std::string base = serviceUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    request.url = base + kPath;
    request.timeoutSeconds = timeoutSeconds;
    request.maxReplyBytes = kMaxReplyBytes;
    reply = co_await eng::WaitForReply{world().GetService<eng::HttpClient>(), std::move(request)};
  }

  if (reply.networkError) {
    world().log.Info("SHOP: time service: " + reply.error);
    world().log.Info(AttemptPrefix() + " network error");
    GiveDefaultShop();
    // After a network error the buttons are refreshed even if some are already placed, unlike at
    // the end of the routine.
    if (updateButtons) updateButtons();
    fetching_ = false;
    co_return;
  }

  world().log.Debug(Printable(reply.body));
  Track("Time API Succes");
  const std::optional<double> seconds = ReadTimeReply(reply.body);
  std::optional<eng::LocalDateTime> date;
  if (seconds) date = UnixTimeStampToDateTime(*seconds, clock(), &world().log);
  if (!seconds) {
    // A word, an empty body, an error or login page: no time, so no day of the year to draw deals with.
    // The reply itself came, so no failure event.
    world().log.Info(AttemptPrefix() + " reply is not a time");
    UseDefaultShop();
  } else if (date) {
    shared(world()).day = date->dayOfYear;
    world().prefs().SetInt("day", shared(world()).day);
    const auto today = clock().LocalNow();
    // The two numbers differ in kind: with service and device both on 1 February, day is 32 and
    // lastDayUpdate is 1.
    shared(world()).lastDayUpdate = today ? today->day : -1;
    world().log.Info(AttemptPrefix() + " FETCHED DAY " + std::to_string(shared(world()).day));
  } else {
    world().log.Info(AttemptPrefix() + " EXCEPTION ");
    GiveDefaultShop();
  }
  world().log.Debug(AttemptPrefix() + " finally ");
  // Deal buttons already in place are left alone; without a placedButtons callback the container
  // counts as empty.
  if (!placedButtons || placedButtons() == 0) {
    world().log.Debug(AttemptPrefix() + " placing buttons for day " + std::to_string(shared(world()).day));
    if (updateButtons) updateButtons();
  }
  fetching_ = false;
}

}  // namespace game

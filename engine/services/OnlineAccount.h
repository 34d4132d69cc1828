#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

// The player's account on the game's server, as settings show it: the display name on the leaderboards and
// the link code that moves the account to another device. Present only when the game services are the
// server's. Answers arrive later, on the main thread, between frames.
class OnlineAccount {
 public:
  struct Status {
    bool signedIn = false;
    bool offline = false;           // the last request found no server
    std::string account;            // the server's id of the account, empty until signed in
    std::string name;               // the display name, empty when none was chosen
    std::string linkCode;           // the code shown to type on another device, empty when none
    int64_t linkCodeExpiresMs = 0;  // Unix milliseconds when that code stops working
  };
  // Done: whether it worked, and what to tell the player either way.
  using Answer = std::function<void(bool ok, const std::string& message)>;

  virtual ~OnlineAccount() = default;
  virtual Status AccountStatus() const = 0;
  // 1 to 20 letters, digits, spaces and "_-."; unique on the server.
  virtual void SetDisplayName(const std::string& name, Answer answer) = 0;
  // A fresh code for another device; the status holds it once the answer says ok.
  virtual void RequestLinkCode(Answer answer) = 0;
  // Moves this device to the account that showed `code` (8 characters, single use, 10 minutes).
  virtual void LinkWithCode(const std::string& code, Answer answer) = 0;
};

}  // namespace eng

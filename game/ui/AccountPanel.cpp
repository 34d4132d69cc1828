/*
 * Drives the account page: it asks for a name or link code, sends requests to the online account
 * and shows the answers. Each action is a chain of callbacks that hold a handle to the panel and
 * look it up again, because typing and server replies come later. Say shows the progress of a
 * request, while Update redraws the status, name and code from the account on every call.
 */
#include "game/ui/AccountPanel.h"

#include <algorithm>
#include <chrono>

#include "engine/core/World.h"
#include "engine/services/OnlineAccount.h"
#include "game/ui/TextEntry.h"

namespace game {

namespace {
std::string MinutesLeft(int64_t expiresMs, int64_t nowMs) {
  // Rounds up to whole minutes and never goes below 1: 60000 ms left gives 1, 60001 gives 2, and a
  // code already past its time still shows 1.
  const int64_t minutes = std::max<int64_t>(1, (expiresMs - nowMs + 59999) / 60000);
  return std::to_string(minutes) + " min";
}

// Uses the wall clock because the result is compared with linkCodeExpiresMs; both must count
// milliseconds from the same epoch.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void AccountPanel::Say(const std::string& text) {
  // Kept apart from the widget so that lastMessage() works even when no message text is set in the
  // scene.
  message_ = text;
  if (eng::Text* t = message.get()) t->text = text;
}

void AccountPanel::ChangeName() {
  eng::OnlineAccount* account = world().GetService<eng::OnlineAccount>();
  TextEntry* e = entry.get();
  if (!account || !e) return;
  const eng::Handle<AccountPanel> self(this);
  e->Ask("YOUR NAME", kNameCharacters, 20, account->AccountStatus().name, [self](const std::string& typed) {
    AccountPanel* p = self.get();
    // The account is fetched anew once the player has finished typing, as the panel or the service
    // may be gone by then.
    eng::OnlineAccount* a = p ? p->world().GetService<eng::OnlineAccount>() : nullptr;
    if (!a) return;
    p->Say("Sending...");
    // The reply's text is shown whether the change succeeded or not, so the flag is ignored.
    a->SetDisplayName(typed, [self](bool, const std::string& said) {
      if (AccountPanel* q = self.get()) q->Say(said);
    });
  });
}

void AccountPanel::ShowCode() {
  eng::OnlineAccount* account = world().GetService<eng::OnlineAccount>();
  if (!account) return;
  Say("Asking for a code...");
  const eng::Handle<AccountPanel> self(this);
  // On success the message gives only directions; the code itself appears when Update finds it in
  // the account status.
  account->RequestLinkCode([self](bool ok, const std::string& said) {
    if (AccountPanel* p = self.get())
      p->Say(ok ? "On your other device: Settings, ACCOUNT, ENTER A CODE, and type it within 10 minutes."
                : said);
  });
}

void AccountPanel::EnterCode() {
  eng::OnlineAccount* account = world().GetService<eng::OnlineAccount>();
  TextEntry* e = entry.get();
  if (!account || !e) return;
  const eng::Handle<AccountPanel> self(this);
  // The alphabet leaves out 0, 1, I, L and O, which are easily misread when copying from another
  // screen.
  e->Ask("CODE FROM YOUR OTHER DEVICE", kCodeAlphabet, 8, "", [self](const std::string& typed) {
    AccountPanel* p = self.get();
    eng::OnlineAccount* a = p ? p->world().GetService<eng::OnlineAccount>() : nullptr;
    if (!a) return;
    p->Say("Checking the code...");
    a->LinkWithCode(typed, [self](bool ok, const std::string& said) {
      AccountPanel* q = self.get();
      if (!q) return;
      q->Say(said);
      // Runs only for an accepted code and after the message is set. It is the last step, so
      // nothing here touches the panel after the scene's own code has run.
      if (ok && q->onLinked) q->onLinked();
    });
  });
}

void AccountPanel::Update() {
  const eng::OnlineAccount* account = world().GetService<eng::OnlineAccount>();
  std::string statusText, nameText = "Name: -", codeText = "Code: -";
  if (!account) {
    statusText = "Progress stays on this device: no game server is set.";
  } else {
    const eng::OnlineAccount::Status s = account->AccountStatus();
    // Offline is tested first, so it wins even if the account also counts as signed in.
    statusText = s.offline    ? "OFFLINE: the game server cannot be reached."
                 : s.signedIn ? "Online: your progress follows your account."
                              : "Signing in to the game server...";
    nameText = "Name: " + (s.name.empty() ? std::string("(none yet)") : s.name);
    if (!s.linkCode.empty())
      codeText = "Code: " + s.linkCode + "  (" + MinutesLeft(s.linkCodeExpiresMs, NowMs()) + ")";
  }
  if (eng::Text* t = status.get()) t->text = statusText;
  if (eng::Text* t = name.get()) t->text = nameText;
  if (eng::Text* t = code.get()) t->text = codeText;
  // The buttons depend only on whether an account service exists; they stay usable while it is
  // offline or signing in.
  for (const auto* b : {&nameButton, &showCodeButton, &enterCodeButton})
    if (eng::Button* button = b->get()) button->interactable = account != nullptr;
}

}  // namespace game

// The driver script: every line of any bytes parses to a checked command or a message, and whatever
// it carries prints as JSON without throwing.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/ScriptCommand.h"
#include "engine/io/Json.h"
#include "engine/io/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::string error;
    const auto cmd = app::ParseScriptLine(line, error);
    if (!cmd) {
      if (error.empty()) __builtin_trap();  // a refusal always says why
      continue;
    }
    if (cmd->frames < 0 || cmd->frames > app::ScriptCommand::kMaxFrames) __builtin_trap();
    if (!eng::IsValidUtf8(cmd->name)) __builtin_trap();
    nlohmann::ordered_json j;
    j["pref"] = cmd->name;
    std::visit([&](const auto& v) { j["value"] = v; }, cmd->value);
    eng::DumpJson(j);
  }
  // Stored bytes reach the output without passing the parser: they must print too.
  eng::DumpJson(nlohmann::ordered_json{{std::string(reinterpret_cast<const char*>(data), size), 1}});
  return 0;
}

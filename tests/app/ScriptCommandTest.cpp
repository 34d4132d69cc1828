/*
 * Checks the script parser on single lines, without a game session: which lines it accepts, what
 * they turn into and which message a refused one leaves. ParseScriptLine returns a command, or
 * nothing and the reason in the error string, and the tests pin down both outcomes. The last test
 * covers the UTF-8 check by itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/ScriptCommand.h"
#include "engine/io/Utf8.h"

namespace {

using app::ParseScriptLine;
using app::ScriptCommand;
using K = ScriptCommand::Kind;

// Every bounded argument at its bound (accepted) and just past it (refused with a message).
TEST(ScriptCommandTest, BoundedArgumentsAtAndPastTheirBounds) {
  struct Case {
    const char* line;
    bool ok;
    // Compared for every accepted line, so the setpref cases also expect 0 here.
    long frames;          // when ok
    // Only a part of the error has to match, so most cases leave out the quoted argument.
    const char* message;  // when refused
  };
  // A wait is stored as frames at 60 a second: 3600 seconds give 216000, the same upper bound that
  // frames has. The nan case matters because nan is neither below 0 nor above 3600, so a check for
  // being outside the range would let it through.
  const Case cases[] = {
      {"wait 0", true, 0, ""},
      {"wait 3600", true, 216000, ""},
      {"wait 3600.01", false, 0, "wait: not a number of seconds from 0 to 3600: 3600.01"},
      {"wait -0.01", false, 0, "wait: not a number"},
      {"wait 1e12", false, 0, "wait: not a number"},
      {"wait 1e18", false, 0, "wait: not a number"},
      {"wait nan", false, 0, "wait: not a number"},
      {"wait inf", false, 0, "wait: not a number"},
      {"wait 1e999", false, 0, "wait: not a number"},
      {"frames 0", true, 0, ""},
      {"frames 216000", true, 216000, ""},
      {"frames 216001", false, 0, "frames: not a frame count from 0 to 216000: 216001"},
      {"frames 2147483648", false, 0, "frames: not a frame count"},
      {"frames 99999999999999999999", false, 0, "frames: not a frame count"},
      {"frames -1", false, 0, "frames: not a frame count"},
      {"frames 1.5", false, 0, "frames: not a frame count"},
      {"setpref coin int 2147483647", true, 0, ""},
      {"setpref coin int 2147483648", false, 0, "setpref: not an int"},
      {"setpref coin int -2147483649", false, 0, "setpref: not an int"},
      {"setpref metric float 3.4e38", true, 0, ""},
      {"setpref metric float 3.5e38", false, 0, "setpref: not a float"},
      {"setpref metric float nan", false, 0, "setpref: not a float"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error;
    const auto cmd = ParseScriptLine(c.line, error);
    // Stops the test on a mismatch, so cmd surely holds a command where it is dereferenced below.
    ASSERT_EQ(cmd.has_value(), c.ok) << error;
    if (c.ok)
      EXPECT_EQ(cmd->frames, c.frames);
    else
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(ScriptCommandTest, KeyNamesAreThoseTheGameKnows) {
  for (const char* name :
       {"Left", "Right", "Up", "Down", "Space", "Escape", "Return", "Tab", "C", "Z", "0", "F1", "F12"}) {
    std::string error;
    const auto cmd = ParseScriptLine(std::string("key ") + name, error);
    ASSERT_TRUE(cmd) << name << ": " << error;
    EXPECT_EQ(cmd->kind, K::Key);
    EXPECT_EQ(cmd->name, name);
  }
  // Names are case-sensitive and matched whole: C is a key but c is not, and F01 does not stand
  // for F1.
  for (const char* name : {"Nope", "left", "c", "F0", "F13", "F01", "Esc", "AB"}) {
    std::string error;
    EXPECT_FALSE(ParseScriptLine(std::string("key ") + name, error)) << name;
    EXPECT_NE(error.find("key: unknown key name '" + std::string(name) + "'"), std::string::npos) << error;
  }
}

TEST(ScriptCommandTest, LinesThatAreNotUtf8AreRefusedWhole) {
  // The bad bytes sit in a key, a string value, a button name and ahead of the command, and the
  // outcome must be the same for each.
  for (const char* line : {"pref \xff", "setpref name string Norrik\xc3", "tap Play\xed\xa0\x80", "\x80 dump",
                           "setpref \xc0\xaf int 1"}) {
    std::string error;
    EXPECT_FALSE(ParseScriptLine(line, error));
    // Compared whole, so the message cannot quote any of the bad bytes.
    EXPECT_EQ(error, "the line is not valid UTF-8 text");
  }
  std::string error;
  // Only the first "string" is the type. The spaces around the value and the carriage return are
  // dropped, the spaces inside it stay.
  const auto cmd = ParseScriptLine("setpref name string  string Norrik \xc3\xb1 \xf0\x9f\x8f\x83 \r", error);
  ASSERT_TRUE(cmd) << error;
  EXPECT_EQ(cmd->name, "name");
  EXPECT_EQ(std::get<std::string>(cmd->value), "string Norrik \xc3\xb1 \xf0\x9f\x8f\x83")
      << "the value is the rest of the line, even when it repeats the type word";
}

TEST(Utf8Test, AcceptsWellFormedAndRefusesEveryMalformedKind) {
  // The last two are edges: the highest code point, U+10FFFF, and U+D7FF, just below the
  // surrogates. The list below holds the value just past each.
  for (const char* ok :
       {"", "plain", "\xc3\xb1", "\xe2\x82\xac", "\xf0\x9f\x8f\x83", "\xf4\x8f\xbf\xbf", "\xed\x9f\xbf"})
    EXPECT_TRUE(eng::IsValidUtf8(ok)) << ok;
  const char* bad[] = {
      "\x80",              // a lone continuation byte
      "\xc3",              // cut short
      "\xe2\x82",          // cut short
      "\xc3\x28",          // a lead byte without its continuation
      "\xc0\x80",          // overlong NUL
      "\xe0\x80\xaf",      // overlong slash
      "\xf0\x8f\xbf\xbf",  // overlong
      "\xed\xa0\x80",      // a surrogate
      "\xf4\x90\x80\x80",  // above U+10FFFF
      "\xf8\x88\x80\x80\x80",
      "\xff",
  };
  // PrintToString escapes the bytes, which would not be readable as text in a failure message.
  for (const char* b : bad) EXPECT_FALSE(eng::IsValidUtf8(b)) << testing::PrintToString(std::string(b));
}

}  // namespace

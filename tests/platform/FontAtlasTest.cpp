/*
 * Checks the shared font atlas from its glyphs up to laid-out text: which letters are baked, how
 * text is measured, where lines break and how UTF-8 is decoded. Widths are compared with each
 * other rather than with exact values, so the tests do not depend on the font's precise metrics.
 */
#include <gtest/gtest.h>

#include "platform/gl/FontAtlas.h"

namespace {

const plat::FontAtlas& Atlas() {
  return plat::FontAtlas::Shared();
}

TEST(FontAtlasTest, BakesEveryLetterTheTextsUse) {
  ASSERT_TRUE(Atlas().Ok()) << Atlas().Error();
  for (bool bold : {false, true}) {
    // Includes s and t with a comma below (0x219, 0x21B) as well as their cedilla forms (0x15F,
    // 0x163), since texts may use either.
    for (uint32_t cp : {uint32_t('A'), uint32_t('z'), 0xE9u, 0x103u, 0xE2u, 0xEEu, 0x219u, 0x21Bu, 0x15Fu,
                        0x163u, 0x218u, 0x21Au, 0x2026u})
      EXPECT_TRUE(Atlas().HasGlyph(cp, bold)) << std::hex << cp << " bold " << bold;
  }
  EXPECT_FALSE(Atlas().HasGlyph(0x4E2D, false));  // CJK is not baked
}

TEST(FontAtlasTest, MeasureScalesWithSizeAndBoldIsWider) {
  const glm::vec2 small = plat::MeasureText("Coins 120", 20.0f, false);
  const glm::vec2 large = plat::MeasureText("Coins 120", 40.0f, false);
  EXPECT_GT(small.x, 40.0f);
  EXPECT_NEAR(large.x, 2.0f * small.x, 0.5f);
  EXPECT_NEAR(small.y, 20.0f, 0.5f);
  EXPECT_GT(plat::MeasureText("Coins 120", 20.0f, true).x, small.x);
  EXPECT_EQ(plat::MeasureText("", 20.0f, false).x, 0.0f);
}

TEST(FontAtlasTest, LinesBreakAtNewlinesAndBetweenWordsWhenWrapping) {
  std::vector<plat::FontAtlas::Line> lines;
  // A wrap width of 0 turns wrapping off, leaving only newlines to break lines.
  Atlas().BreakLines("one\ntwo", 20.0f, false, 0.0f, lines);
  ASSERT_EQ(lines.size(), 2u);

  const std::string text = "the quick brown fox jumps over the lazy dog";
  const float oneLine = plat::MeasureText(text, 20.0f, false).x;
  Atlas().BreakLines(text, 20.0f, false, oneLine * 0.4f, lines);
  // Two lines of at most 40% hold no more than 80% of the text, so a third is needed.
  ASSERT_GE(lines.size(), 3u);
  for (const auto& l : lines) {
    EXPECT_LE(l.width, oneLine * 0.4f + 0.01f);
    // Begin and end are byte offsets into the text, end exclusive; the space at a break belongs to
    // neither line.
    const std::string_view s(text.data() + l.begin, l.end - l.begin);
    EXPECT_NE(s.front(), ' ');
    EXPECT_NE(s.back(), ' ');
  }
  const glm::vec2 wrapped = plat::MeasureText(text, 20.0f, false, oneLine * 0.4f);
  EXPECT_GT(wrapped.y, 2.5f * 20.0f);

  // A single word wider than the box is broken inside rather than overflowing without end.
  Atlas().BreakLines("aaaaaaaaaaaaaaaaaaaa", 20.0f, false, 50.0f, lines);
  EXPECT_GE(lines.size(), 3u);
}

TEST(FontAtlasTest, Utf8DecodingSurvivesMalformedInput) {
  struct Case {
    std::string bytes;
    std::vector<uint32_t> codepoints;
  } cases[] = {
      {"a\xC8\x99", {'a', 0x219}},  // ș
      {"\xE2\x80\xA6", {0x2026}},   // …
      {"\xC8", {0xFFFD}},           // cut short at the end
      {"\xC8"
       "a",
       {0xFFFD, 'a'}},                 // continuation missing
      {"\x80\xFF", {0xFFFD, 0xFFFD}},  // stray bytes
      {"\xC0\xAF", {0xFFFD}},          // overlong
      {"\xED\xA0\x80", {0xFFFD}},      // surrogate
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> got;
    // The decoder moves i itself, so it must advance on malformed bytes too or this loop would
    // never end. For C8 followed by 'a' it consumes only C8, and 'a' is decoded next.
    for (size_t i = 0; i < c.bytes.size();) got.push_back(plat::FontAtlas::DecodeUtf8(c.bytes, i));
    EXPECT_EQ(got, c.codepoints) << c.bytes;
  }
}

}  // namespace

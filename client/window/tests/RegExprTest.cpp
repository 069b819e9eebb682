// The window's own expression engine against the standard library's
// ECMAScript engine, which agrees with Perl on everything this grammar has.
#include "window/RegExpr.h"

#include <gtest/gtest.h>

#include <regex>

TEST(RegExprTest, FindsWhatTheLibraryEngineFinds) {
  const char* Patterns[] = {
      "\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}", "\\D+", "a+b", "x?y{2,}", "\\w+\\s\\S", "\\d{2}", ".\\.", "ab*c",
  };
  const char* Texts[] = {
      "", "10.0.0.1", " 10.0.0.1", "10.0.0.1 ", "1234.5.6.78", "1.2.3", "a.b.c.d", "300.1.2.3x", "aab aaab",
      "xyyy yy", "word  x", "12345", "服务器 1.2.3.4", "abbbbd abbc", "\n.",
  };
  for (const char* Pattern : Patterns) {
    // One engine serves all texts of a pattern, so state left behind by one Exec would show up at
    // the next text.
    TRegExpr Mine;
    ASSERT_TRUE(Mine.SetExpression(Pattern)) << Pattern;
    std::regex Theirs(Pattern);
    for (const char* Text : Texts) {
      std::string T(Text);
      std::smatch M;
      bool Found = std::regex_search(T, M, Theirs);
      EXPECT_EQ(Mine.Exec(T), Found) << Pattern << " in [" << T << "]";
      // After a failed search Match must be empty, not the match of an earlier text.
      EXPECT_EQ(Mine.Match(), Found ? M.str() : std::string()) << Pattern << " in [" << T << "]";
    }
  }
}

TEST(RegExprTest, RefusesWhatItCannotReadAndThenMatchesNothing) {
  // The last three are valid for the library's engine but outside this grammar; "a{3,1}" has its
  // bounds reversed.
  for (const char* Bad : {"\\", "+a", "a{", "a{2", "a{3,1}", "a{x}", "(a)", "[ab]", "a|b"}) {
    TRegExpr E;
    EXPECT_FALSE(E.SetExpression(Bad)) << Bad;
    EXPECT_FALSE(E.Exec("a aa b")) << Bad;
  }
}

TEST(RegExprTest, LongRunsNeedNoStackPerCharacter) {
  TRegExpr E;
  ASSERT_TRUE(E.SetExpression("\\D+"));
  std::string Long(1 << 20, 'x');
  // The search has to step over the two digits first, so the match is the 1,048,576 characters
  // after them and its size equals that of Long.
  ASSERT_TRUE(E.Exec("12" + Long));
  EXPECT_EQ(E.Match().size(), Long.size());
}

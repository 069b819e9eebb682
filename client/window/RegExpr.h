// The window's regular-expression object: the small engine the address
// check needs, with Perl-style classes, counted repetition, an unanchored
// search and the text of the first match.
//
// Grammar: a sequence of atoms, each optionally followed by a quantifier.
//   atoms       \d (digit)  \D (not a digit)  \w \W \s \S  .  an escaped
//               character (\. \\ ...)  any other byte as itself
//   quantifiers *  +  ?  {n}  {n,}  {n,m}   (greedy)
// Bytes are compared as bytes, so code page 936 texts pass through whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TRegExpr {
 public:
  // Compiles Pattern; false (and an expression that never matches) when it
  // is not of the grammar above.
  bool SetExpression(const std::string& Pattern);

  // Searches Text for the leftmost match; the longest one the greedy
  // quantifiers give from there, as Perl would.
  bool Exec(const std::string& Text);

  // The text of the first match of the last Exec ("" when none).
  const std::string& Match() const { return FMatch; }

 private:
  enum class TClass { Byte, Any, Digit, NotDigit, Word, NotWord, Space, NotSpace };
  struct TAtom {
    TClass Class;
    char Byte;
    size_t Min;
    size_t Max;  // npos: no upper bound
  };

  static bool Accepts(const TAtom& Atom, unsigned char C);
  // Length of the match of atoms [Index, end) at Text[Pos...], or npos.
  size_t MatchFrom(size_t Index, const std::string& Text, size_t Pos) const;

  std::vector<TAtom> FAtoms;
  bool FValid = false;
  std::string FMatch;
};

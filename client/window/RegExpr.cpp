/*
 * Compiles a small Perl-like pattern into a list of atoms and searches texts with it by
 * backtracking. SetExpression has to succeed before Exec can find anything; it stores each atom
 * with its least and greatest repeat count. Exec tries each start position in turn through
 * MatchFrom, which matches one atom and calls itself for the rest. The matched text stays in
 * FMatch until the next Exec.
 */
#include "window/RegExpr.h"

#include <cctype>

namespace {

bool ReadCount(const std::string& P, size_t& I, size_t& Value) {
  size_t Start = I;
  Value = 0;
  while (I < P.size() && P[I] >= '0' && P[I] <= '9') {
    Value = Value * 10 + static_cast<size_t>(P[I] - '0');
    // Checked after each digit, so Value cannot overflow however long the number is. The text
    // 65536 is refused at its last digit.
    if (Value > 65535) return false;
    ++I;
  }
  return I > Start;
}

}  // namespace

bool TRegExpr::SetExpression(const std::string& Pattern) {
  FAtoms.clear();
  // Stays false until the whole pattern is read, so an early return leaves an expression that Exec
  // refuses, even if some atoms are already stored.
  FValid = false;
  size_t I = 0;
  while (I < Pattern.size()) {
    TAtom Atom{TClass::Byte, 0, 1, 1};
    char C = Pattern[I++];
    if (C == '\\') {
      if (I == Pattern.size()) return false;
      char E = Pattern[I++];
      switch (E) {
        case 'd': Atom.Class = TClass::Digit; break;
        case 'D': Atom.Class = TClass::NotDigit; break;
        case 'w': Atom.Class = TClass::Word; break;
        case 'W': Atom.Class = TClass::NotWord; break;
        case 's': Atom.Class = TClass::Space; break;
        case 'S': Atom.Class = TClass::NotSpace; break;
        // Any other escaped character stands for itself: \. is a dot, and \n is the letter n, not
        // a line feed.
        default: Atom.Byte = E; break;
      }
    } else if (C == '.') {
      Atom.Class = TClass::Any;
    } else if (C == '*' || C == '+' || C == '?' || C == '{' || C == '(' || C == ')' || C == '[' ||
               C == '|' || C == '^' || C == '$') {
      // Quantifiers with nothing to repeat, and constructs this engine has no use for.
      return false;
    } else {
      Atom.Byte = C;
    }
    // An atom takes at most one quantifier. In a+? the question mark starts the next round of the
    // loop and is refused there, so lazy quantifiers are not accepted.
    if (I < Pattern.size()) {
      char Q = Pattern[I];
      if (Q == '*') {
        Atom.Min = 0, Atom.Max = std::string::npos, ++I;
      } else if (Q == '+') {
        Atom.Min = 1, Atom.Max = std::string::npos, ++I;
      } else if (Q == '?') {
        Atom.Min = 0, Atom.Max = 1, ++I;
      } else if (Q == '{') {
        ++I;
        if (!ReadCount(Pattern, I, Atom.Min)) return false;
        Atom.Max = Atom.Min;
        if (I < Pattern.size() && Pattern[I] == ',') {
          ++I;
          Atom.Max = std::string::npos;
          if (I < Pattern.size() && Pattern[I] != '}' && (!ReadCount(Pattern, I, Atom.Max) || Atom.Max < Atom.Min))
            return false;
        }
        if (I == Pattern.size() || Pattern[I] != '}') return false;
        ++I;
      }
    }
    FAtoms.push_back(Atom);
  }
  FValid = true;
  return true;
}

bool TRegExpr::Accepts(const TAtom& Atom, unsigned char C) {
  bool Digit = C >= '0' && C <= '9';
  bool Word = Digit || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_';
  bool Space = C == ' ' || (C >= '\t' && C <= '\r');
  switch (Atom.Class) {
    case TClass::Byte: return C == static_cast<unsigned char>(Atom.Byte);
    case TClass::Any: return C != '\n';
    case TClass::Digit: return Digit;
    case TClass::NotDigit: return !Digit;
    case TClass::Word: return Word;
    case TClass::NotWord: return !Word;
    case TClass::Space: return Space;
    case TClass::NotSpace: return !Space;
  }
  return false;
}

size_t TRegExpr::MatchFrom(size_t Index, const std::string& Text, size_t Pos) const {
  if (Index == FAtoms.size()) return 0;
  const TAtom& Atom = FAtoms[Index];
  // Take as many as the atom allows, then give back one at a time. The
  // recursion is as deep as the pattern is long, never as the text.
  size_t Count = 0;
  while (Count < Atom.Max && Pos + Count < Text.size() &&
         Accepts(Atom, static_cast<unsigned char>(Text[Pos + Count])))
    ++Count;
  // Nothing follows the last atom that could need bytes back, so its greedy count is final.
  if (Index + 1 == FAtoms.size()) return Count >= Atom.Min ? Count : std::string::npos;
  // For \d+5 on 1256, \d+ first takes all four digits. It gives back until it holds 12, where the
  // 5 matches, and the result is 2 + 1 = 3.
  for (;; --Count) {
    if (Count < Atom.Min) return std::string::npos;
    size_t Rest = MatchFrom(Index + 1, Text, Pos + Count);
    if (Rest != std::string::npos) return Count + Rest;
    // Count is unsigned; without this stop, a least count of 0 would let the decrement wrap round.
    if (Count == 0) return std::string::npos;
  }
}

bool TRegExpr::Exec(const std::string& Text) {
  FMatch.clear();
  if (!FValid) return false;
  // The bound includes the end of Text so that an empty text is tried once: \d* then succeeds with
  // an empty match.
  for (size_t Start = 0; Start <= Text.size(); ++Start) {
    size_t Length = MatchFrom(0, Text, Start);
    if (Length != std::string::npos) {
      FMatch = Text.substr(Start, Length);
      return true;
    }
  }
  return false;
}

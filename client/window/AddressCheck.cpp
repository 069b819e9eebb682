/*
 * Runs two separate searches, one for the address and one for the first separator, and requires
 * both.
 */
#include "window/AddressCheck.h"

#include "window/RegExpr.h"

bool IsIPAddress(const std::string& Text) {
  TRegExpr RegExpr;
  RegExpr.SetExpression("\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}");
  bool HasAddress = RegExpr.Exec(Text);
  RegExpr.SetExpression("\\D+");
  if (!RegExpr.Exec(Text)) return false;
  return RegExpr.Match() == "." && HasAddress;
}

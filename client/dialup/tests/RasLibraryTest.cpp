/*
 * Checks how TRasLibrary finds its functions: in rasapi32.dll first, trying the name with "A"
 * appended before the name as given, then in rnaph.dll by the given name only. The first lookup
 * that succeeds binds the library, and later lookups stay with it. A fake loader offers chosen
 * exports and records loads, lookups and frees, so the tests compare the path taken as well as the
 * result. The last test calls wrapper methods against the fake RAS to see that each reaches its
 * function.
 */
#include "dialup/testing/FakeRas.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

namespace {

// Distinct addresses to stand for exports.
void ExportOne() {}
void ExportTwo() {}
// These addresses are only compared, never called; One and Two tell which of two exports was
// chosen.
FARPROC One() { return reinterpret_cast<FARPROC>(&ExportOne); }
FARPROC Two() { return reinterpret_cast<FARPROC>(&ExportTwo); }

using TExports = std::map<std::string, FARPROC>;

// The message GetRasProc raises, or "" when it returns an address.
std::string Bind(TRasLibrary& ras, const std::string& name, FARPROC* found = nullptr) {
  // When the lookup throws, found keeps its old value, so it means something only after a result
  // of "".
  try {
    FARPROC p = ras.GetRasProc(name);
    EXPECT_NE(p, nullptr);
    if (found) *found = p;
    return "";
  } catch (const Exception& e) {
    return e.what();
  }
}

// HaveRasapi and HaveRnaph tell a library that cannot be loaded from one that loads but exports
// nothing: the first case has no rasapi32.dll, the last has an empty one.
struct TFailureCase {
  const char* Title;
  bool HaveRasapi;
  TExports Rasapi;
  bool HaveRnaph;
  TExports Rnaph;
  const char* Name;
  const char* Message;
  std::vector<std::string> Loads;
};

TEST(GetRasProc, FirstBindingFailuresLeaveItUnbound) {
  const TFailureCase cases[] = {
      {"no rasapi32.dll; rnaph.dll is not tried", false, {}, true, {{"RasDialA", One()}}, "RasDialA",
       "Error opening rasapi.dll", {"rasapi32.dll"}},
      {"rasapi32.dll lacks both forms, no rnaph.dll", true, {{"RasHangUpA", One()}}, false, {}, "RasDialA",
       "Error opening rnaph.dll", {"rasapi32.dll", "rnaph.dll"}},
      {"neither library has it", true, {{"RasHangUpA", One()}}, true, {{"RasHangUpA", One()}}, "RasDialA",
       "Function RasDialA not found!", {"rasapi32.dll", "rnaph.dll"}},
      {"rnaph.dll only has the A form", true, {}, true, {{"RasDeleteEntryA", One()}}, "RasDeleteEntry",
       "Function RasDeleteEntry not found!", {"rasapi32.dll", "rnaph.dll"}},
  };
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.Title);
    TFakeLoader loader;
    if (c.HaveRasapi) loader.AddLibrary("rasapi32.dll", c.Rasapi);
    if (c.HaveRnaph) loader.AddLibrary("rnaph.dll", c.Rnaph);
    TRasLibrary ras(loader);
    EXPECT_EQ(Bind(ras, c.Name), c.Message);
    EXPECT_EQ(loader.Loads, c.Loads);
    // A library that loaded but lacked the function does not count as bound, so both flags stay
    // false even after rnaph.dll was opened.
    EXPECT_FALSE(ras.RasLoaded());
    EXPECT_FALSE(ras.RasIsRnaph());
    // Unbound: the next call starts again with rasapi32.dll.
    loader.Loads.clear();
    // The same message a second time shows that the first failure left nothing behind that changes
    // the search.
    EXPECT_EQ(Bind(ras, c.Name), c.Message);
    EXPECT_EQ(loader.Loads.front(), "rasapi32.dll");
    EXPECT_EQ(loader.Frees, 0);
  }
}

TEST(GetRasProc, BindsRasapi32AndAppendsAFirst) {
  TFakeLoader loader;
  loader.AddLibrary("rasapi32.dll", {{"RasHangUpA", One()}, {"RasDeleteEntryA", Two()}, {"RasDeleteEntry", One()}});
  loader.AddLibrary("rnaph.dll", {{"RasHangUpA", Two()}});
  TRasLibrary ras(loader);

  FARPROC p = nullptr;
  EXPECT_EQ(Bind(ras, "RasHangUpA", &p), "");
  EXPECT_EQ(p, One());
  EXPECT_TRUE(ras.RasLoaded());
  EXPECT_FALSE(ras.RasIsRnaph());
  // "A" is appended even to a name that already ends in it: "RasHangUpAA" is tried and missed,
  // then "RasHangUpA" is found.
  EXPECT_EQ(loader.Lookups, (std::vector<std::string>{"RasHangUpAA", "RasHangUpA"}));

  // The form with "A" wins over the plain export.
  loader.Lookups.clear();
  EXPECT_EQ(Bind(ras, "RasDeleteEntry", &p), "");
  EXPECT_EQ(p, Two());
  EXPECT_EQ(loader.Lookups, (std::vector<std::string>{"RasDeleteEntryA"}));
  // The rnaph.dll offered here is never opened, because the first lookup already succeeded in
  // rasapi32.dll.
  EXPECT_EQ(loader.Loads, (std::vector<std::string>{"rasapi32.dll"}));
}

TEST(GetRasProc, PlainExportOfRasapi32BindsOnFirstCall) {
  TFakeLoader loader;
  loader.AddLibrary("rasapi32.dll", {{"RasDial", One()}});
  TRasLibrary ras(loader);
  FARPROC p = nullptr;
  // "RasDialA" is missing, so the plain name is tried in the same library before any thought of
  // rnaph.dll.
  EXPECT_EQ(Bind(ras, "RasDial", &p), "");
  EXPECT_EQ(p, One());
  EXPECT_TRUE(ras.RasLoaded());
  EXPECT_EQ(loader.Loads.size(), 1u);
}

TEST(GetRasProc, FallsBackToRnaphAndNeverAppendsAThere) {
  TFakeLoader loader;
  loader.AddLibrary("rasapi32.dll", {{"RasHangUpA", One()}});
  loader.AddLibrary("rnaph.dll", {{"RasDial", Two()}, {"RasDeleteEntryA", One()}, {"RasDeleteEntry", Two()}});
  TRasLibrary ras(loader);

  FARPROC p = nullptr;
  EXPECT_EQ(Bind(ras, "RasDial", &p), "");
  EXPECT_EQ(p, Two());
  EXPECT_TRUE(ras.RasLoaded());
  EXPECT_TRUE(ras.RasIsRnaph());
  // The first two lookups go to rasapi32.dll, with and without the "A"; the third is the single
  // try in rnaph.dll.
  EXPECT_EQ(loader.Lookups, (std::vector<std::string>{"RasDialA", "RasDial", "RasDial"}));

  loader.Lookups.clear();
  // The "A" form is there too and would give One; getting Two shows that rnaph.dll is asked for
  // the plain name only.
  EXPECT_EQ(Bind(ras, "RasDeleteEntry", &p), "");
  EXPECT_EQ(p, Two());
  EXPECT_EQ(loader.Lookups, (std::vector<std::string>{"RasDeleteEntry"}));
  // A name rasapi32.dll has is still looked up in rnaph.dll only.
  EXPECT_EQ(Bind(ras, "RasHangUp"), "Function RasHangUp not found!");
  EXPECT_TRUE(ras.RasIsRnaph());
  EXPECT_EQ(loader.Loads, (std::vector<std::string>{"rasapi32.dll", "rnaph.dll"}));
  EXPECT_EQ(loader.Frees, 0);
}

// The fallback belongs to the first binding. Once rasapi32.dll is bound, a missing function is an
// error even though rnaph.dll exports it, since a switch would mix functions and handles of two
// libraries.
TEST(GetRasProc, LaterMissingFunctionKeepsTheBinding) {
  TFakeLoader loader;
  loader.AddLibrary("rasapi32.dll", {{"RasHangUpA", One()}});
  loader.AddLibrary("rnaph.dll", {{"RasGetConnectStatusA", One()}});
  TRasLibrary ras(loader);
  ASSERT_EQ(Bind(ras, "RasHangUpA"), "");
  HMODULE bound = ras.RasLibHandle();

  loader.Lookups.clear();
  EXPECT_EQ(Bind(ras, "RasGetConnectStatusA"), "Function RasGetConnectStatusA not found!");
  EXPECT_EQ(loader.Lookups, (std::vector<std::string>{"RasGetConnectStatusAA", "RasGetConnectStatusA"}));
  EXPECT_TRUE(ras.RasLoaded());
  EXPECT_FALSE(ras.RasIsRnaph());
  EXPECT_EQ(ras.RasLibHandle(), bound);
  EXPECT_EQ(loader.Loads.size(), 1u);
  EXPECT_EQ(Bind(ras, "RasHangUpA"), "");
}

TEST(GetRasProc, OptionalStatisticsExportIsNoError) {
  TFakeLoader loader;
  loader.AddLibrary("rasapi32.dll", {{"RasHangUpA", One()}});
  TRasLibrary ras(loader);
  ASSERT_EQ(Bind(ras, "RasHangUpA"), "");
  TRasStats stats{};
  // The missing function comes back as an error code here instead of an exception, so a caller can
  // do without the counters.
  EXPECT_EQ(ras.RasGetConnectionStatistics(nullptr, &stats), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(ras.RasLoaded());
}

TEST(CallThrough, EachOperationBindsAndCallsItsFunctionOnce) {
  TFakeRas fake;
  TRasLibrary ras(fake.Loader());
  fake.ErrorTexts[691] = "denied";
  char text[100] = {};
  EXPECT_EQ(ras.RasGetErrorStringA(691, text, sizeof text), 0u);
  EXPECT_STREQ(text, "denied");
  // No connection has the handle 0x55. The particular error codes here and below show that the
  // fake function was reached and its result handed back unchanged.
  EXPECT_EQ(ras.RasHangUpA(reinterpret_cast<THRasConn>(0x55)), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(ras.RasDeleteEntry(nullptr, "none"), static_cast<DWORD>(ERROR_CANNOT_FIND_PHONEBOOK_ENTRY));
  // RasDeleteEntry is recorded with an "A" because that form is looked up first.
  EXPECT_EQ(fake.Calls, (std::vector<std::string>{"RasGetErrorStringA", "RasHangUpA", "RasDeleteEntryA"}));
}

}  // namespace

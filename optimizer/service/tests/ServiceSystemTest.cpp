// The service layer against the system's own service control manager, with
// throw-away services of our own (kv_throwaway_service.exe beside this
// program). Creating a service is not an operation of the optimizer, so the
// fixtures call CreateServiceA and ChangeServiceConfig2A directly.
#include "knowledge/KnowledgeBase.h"
#include "knowledge/configfile/ConfigurationFile.h"
#include "service/ServiceManager.h"
#include "service/ServiceTexts.h"
#include "service/SystemServiceControl.h"
#include "framework/testing/FakeMessageBox.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Only the ASCII letters A to Z are folded, so "RpcSs" becomes "rpcss" and every other byte stays
// as it is.
std::string Lowered(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The folder is cut from this program's own path with its last backslash kept: from "C:\t\a.exe"
// the first five characters, "C:\t\", remain and the service program's name is appended. The
// working directory therefore plays no part.
std::string ThrowawayProgram() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string self(path, length);
  return self.substr(0, self.find_last_of('\\') + 1) + "kv_throwaway_service.exe";
}

// Services the tests create and remove, all running our own program.
class ThrowawayServices {
 public:
  ThrowawayServices() : m_scm(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)) {}
  // Runs even when a failed ASSERT leaves the test early, so no test has to clean up itself. The
  // services go before the manager handle is closed, because Remove opens them through that
  // handle.
  ~ThrowawayServices() {
    for (const auto& name : m_created) Remove(name);
    if (m_scm) CloseServiceHandle(m_scm);
  }

  // False when a service of that name exists and is not one of ours.
  bool Create(const std::string& name, DWORD startType) {
    // A service left under this name by an aborted run is cleared away first, while one that runs
    // another program is left untouched and makes Create fail.
    if (!RemoveIfOurs(name)) return false;
    // Program path and service name are quoted separately, so a name with spaces such as "VMware
    // NAT Service" still reaches the program as one argument.
    const std::string command = "\"" + ThrowawayProgram() + "\" \"" + name + "\"";
    SC_HANDLE service = CreateServiceA(m_scm, name.c_str(), ("Kelvane test " + name).c_str(),
                                       SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, startType,
                                       SERVICE_ERROR_IGNORE, command.c_str(), nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
    if (!service) return false;
    // An open handle would keep a deleted service in the system's database, so only the name is
    // remembered for the clean-up.
    CloseServiceHandle(service);
    m_created.push_back(name);
    return true;
  }

  // The text is taken by value because SERVICE_DESCRIPTIONA wants a pointer to writable
  // characters.
  void SetDescription(const std::string& name, std::string text) {
    SC_HANDLE service = OpenServiceA(m_scm, name.c_str(), SERVICE_CHANGE_CONFIG);
    SERVICE_DESCRIPTIONA description = {&text[0]};
    ChangeServiceConfig2A(service, SERVICE_CONFIG_DESCRIPTION, &description);
    CloseServiceHandle(service);
  }

 private:
  bool RemoveIfOurs(const std::string& name) {
    SC_HANDLE service = OpenServiceA(m_scm, name.c_str(), SERVICE_ALL_ACCESS);
    // Any failure to open counts as a free name; CreateServiceA then has the last word.
    if (!service) return true;
    // The query places the strings behind the structure in the same buffer, hence the room far
    // beyond the size of the structure itself.
    BYTE buffer[8192];
    DWORD needed = 0;
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer);
    // Ownership is judged by the program in the command line, not by the service's name. A failed
    // query gives false, so a service that cannot be identified is never deleted.
    bool ours = QueryServiceConfigA(service, config, sizeof buffer, &needed) &&
                std::string(config->lpBinaryPathName).find("kv_throwaway_service") !=
                    std::string::npos;
    CloseServiceHandle(service);
    if (ours) Remove(name);
    return ours;
  }

  // The results of stopping and deleting are ignored: a service that is already stopped refuses
  // the stop, and one that the test itself deleted may no longer open at all. The system completes
  // a deletion only once the service has stopped and its last handle is closed.
  void Remove(const std::string& name) {
    SC_HANDLE service = OpenServiceA(m_scm, name.c_str(), SERVICE_ALL_ACCESS);
    if (!service) return;
    SERVICE_STATUS status;
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    ::DeleteService(service);
    CloseServiceHandle(service);
  }

  SC_HANDLE m_scm;
  std::vector<std::string> m_created;
};

class ServiceSystemTest : public ::testing::Test {
 protected:
  ServiceSystemTest() : manager(system, boxes) {}

  // Polls the service until it reaches state; false after ten seconds.
  bool WaitForState(const std::string& name, DWORD state) {
    // A thousand rounds with a 10 ms sleep make up the ten seconds. The service is opened afresh
    // each round, and a failed open or query merely counts as "not there yet".
    for (int i = 0; i < 1000; ++i) {
      ServiceState current;
      int code = manager.OpenServiceByName(name, kAccessRead);
      if (code == 0) code = manager.QueryStatus(&current);
      manager.CloseService();
      if (code == 0 && current.currentState == state) return true;
      Sleep(10);
    }
    return false;
  }

  // Returns the first nonzero code: when the open fails, the step does not run and the open's code
  // comes back. CloseService follows in either case, so steps must not close the service or return
  // with another one open.
  int OnService(const std::string& name, DWORD access, const std::function<int()>& step) {
    int code = manager.OpenServiceByName(name, access);
    if (code == 0) code = step();
    manager.CloseService();
    return code;
  }

  DWORD StartTypeOf(const std::string& name) {
    ServiceConfig config;
    // Real start types run from 0 to 4, so this value marks a service that could not be opened,
    // and a snapshot does not mistake it for a genuine type.
    config.startType = 0xFFFFFFFF;
    OnService(name, kAccessRead, [&] { return manager.QueryConfig(&config); });
    return config.startType;
  }

  // Snapshots are compared as whole maps, so a service that appears, vanishes or changes its start
  // type between two of them counts as a difference. The check inside is an EXPECT because ASSERT
  // can only be used in functions returning void.
  std::map<std::string, DWORD> AllStartTypes() {
    std::vector<ServiceEntry> services;
    EXPECT_EQ(0, manager.EnumerateServices(kListSystemServices, &services));
    std::map<std::string, DWORD> types;
    for (const auto& service : services) types[service.serviceName] = StartTypeOf(service.serviceName);
    return types;
  }

  // The process id keeps two test programs running at once apart: process 4120 with the role
  // "Life" gets "KvTest4120Life".
  std::string Name(const char* role) {
    return "KvTest" + std::to_string(GetCurrentProcessId()) + role;
  }

  // The manager is constructed from system and boxes, so both must be declared before it; members
  // are built in this order and destroyed in reverse.
  CSystemServiceControl system;
  CFakeMessageBox boxes;
  CServiceManager manager;
  ThrowawayServices throwaway;
};

TEST_F(ServiceSystemTest, EnumeratesServicesAndDriversWithTheirDetails) {
  ASSERT_TRUE(manager.HasManager());
  std::vector<ServiceEntry> services, drivers;
  ASSERT_EQ(0, manager.EnumerateServices(kListSystemServices, &services));
  ASSERT_EQ(0, manager.EnumerateServices(kListDrivers, &drivers));
  ASSERT_FALSE(services.empty());
  ASSERT_FALSE(drivers.empty());
  // The type is a set of bits, so it is masked rather than compared: an interactive service of
  // type 0x110 still shares bit 0x10 with SERVICE_WIN32 (0x30).
  for (const auto& entry : services) EXPECT_NE(0u, entry.status.dwServiceType & SERVICE_WIN32);
  for (const auto& entry : drivers) EXPECT_NE(0u, entry.status.dwServiceType & SERVICE_DRIVER);

  std::set<std::string> names;
  for (const auto& entry : services) {
    SCOPED_TRACE(entry.serviceName);
    names.insert(Lowered(entry.serviceName));
    ASSERT_EQ(0, manager.OpenServiceByName(entry.serviceName, kAccessDetail));
    ServiceState state;
    ServiceConfig config;
    std::string description;
    EXPECT_EQ(0, manager.QueryStatus(&state));
    // Only running or not running is compared, since the list and this query are taken at
    // different moments and the transitional states may differ.
    EXPECT_EQ(entry.status.dwCurrentState == SERVICE_RUNNING,
              state.currentState == SERVICE_RUNNING);
    EXPECT_EQ(0, manager.QueryConfig(&config));
    EXPECT_EQ(entry.displayName, config.displayName);
    EXPECT_FALSE(config.binaryPath.empty());
    EXPECT_EQ(0, manager.QueryDescription(&description));
    manager.CloseService();
  }
  EXPECT_TRUE(names.count("rpcss"));

  ASSERT_EQ(0, manager.OpenServiceByName("RpcSs", kAccessDetail));
  ServiceConfig config;
  EXPECT_EQ(0, manager.QueryConfig(&config));
  EXPECT_STREQ("本地系统", LogonTypeName(config.accountName)) << config.accountName;
  manager.CloseService();
  // A missing service is reported through the code 1060 (no such service) alone; the check below
  // shows that no message box came up.
  EXPECT_EQ(1060, manager.OpenServiceByName("KvNoSuchService", kAccessRead));
  EXPECT_TRUE(boxes.shown.empty());
}

// Each step opens the service with the access constant meant for that operation, so a constant
// lacking a needed right would show up here as an error code. The steps build on each other: a
// control is sent only after the previous state has been reached.
TEST_F(ServiceSystemTest, ThrowawayServiceRunsThroughItsWholeLife) {
  const std::string name = Name("Life");
  ASSERT_TRUE(throwaway.Create(name, SERVICE_DEMAND_START));
  ServiceStatusRecord status{};

  EXPECT_EQ(0, OnService(name, kAccessStart, [&] { return manager.Start(); }));
  ASSERT_TRUE(WaitForState(name, SERVICE_RUNNING));
  // Starting a running service gives 1056, already running. Further down, 1062 means not started
  // and 1058 means disabled.
  EXPECT_EQ(1056, OnService(name, kAccessStart, [&] { return manager.Start(); }));

  EXPECT_EQ(0, OnService(name, kAccessPauseContinue,
                         [&] { return manager.Control(SERVICE_CONTROL_PAUSE, &status); }));
  ASSERT_TRUE(WaitForState(name, SERVICE_PAUSED));
  EXPECT_EQ(0, OnService(name, kAccessPauseContinue,
                         [&] { return manager.Control(SERVICE_CONTROL_CONTINUE, &status); }));
  ASSERT_TRUE(WaitForState(name, SERVICE_RUNNING));
  EXPECT_EQ(0, OnService(name, kAccessStop,
                         [&] { return manager.Control(SERVICE_CONTROL_STOP, &status); }));
  ASSERT_TRUE(WaitForState(name, SERVICE_STOPPED));
  EXPECT_EQ(1062, OnService(name, kAccessStop,
                            [&] { return manager.Control(SERVICE_CONTROL_STOP, &status); }));

  // The numbers are the system's own start types: 2 automatic, 3 on demand, 4 disabled.
  EXPECT_EQ(0, OnService(name, kAccessChangeStartType, [&] { return manager.SetStartType(4); }));
  EXPECT_EQ(SERVICE_DISABLED, StartTypeOf(name));
  EXPECT_EQ(1058, OnService(name, kAccessStart, [&] { return manager.Start(); }));
  EXPECT_EQ(0, OnService(name, kAccessChangeStartType, [&] { return manager.SetStartType(2); }));
  EXPECT_EQ(SERVICE_AUTO_START, StartTypeOf(name));
  // 7 is no start type, so 87 (invalid parameter) comes back. The service stays on automatic,
  // which is why the start below can succeed.
  EXPECT_EQ(87, OnService(name, kAccessChangeStartType, [&] { return manager.SetStartType(7); }));

  // Deleted while it runs: stopped first.
  EXPECT_EQ(0, OnService(name, kAccessStart, [&] { return manager.Start(); }));
  ASSERT_TRUE(WaitForState(name, SERVICE_RUNNING));
  EXPECT_EQ(0, OnService(name, kAccessDelete, [&] { return manager.StopAndDelete(); }));
  int code = 0;
  // The service may still open for a while after the deletion, until its process has ended and the
  // last handle is closed. The loop therefore waits for 1060 instead of checking once.
  for (int i = 0; i < 1000 && code != 1060; ++i, Sleep(10)) {
    code = manager.OpenServiceByName(name, kAccessRead);
    manager.CloseService();
  }
  EXPECT_EQ(1060, code);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ServiceSystemTest, StoppedServiceIsDeletedAndDescriptionsAreReadWhole) {
  const std::string name = Name("Text");
  ASSERT_TRUE(throwaway.Create(name, SERVICE_DEMAND_START));
  std::string description;
  EXPECT_EQ(0, OnService(name, kAccessDetail, [&] { return manager.QueryDescription(&description); }));
  // A service without a description gives an empty text and the code 0, not an error.
  EXPECT_EQ("", description);

  // The text is long enough to need a large buffer, and its distinct first and last characters
  // would expose a cut at either end. In a two-byte code page each pair of characters replaces
  // exactly four bytes, so the length stays 5000.
  std::string large(5000, 'k');
  large.replace(0, 4, "服务");
  large.replace(4996, 4, "结束");
  throwaway.SetDescription(name, large);
  EXPECT_EQ(0, OnService(name, kAccessDetail, [&] { return manager.QueryDescription(&description); }));
  EXPECT_EQ(large, description);

  // The service was never started, yet the answer must be 0: having nothing to stop must not
  // prevent the deletion.
  EXPECT_EQ(0, OnService(name, kAccessDelete, [&] { return manager.StopAndDelete(); }));
}

TEST_F(ServiceSystemTest, ExportThenImportLeavesEveryStartTypeAsItWas) {
  const std::string automatic = Name("Auto"), disabled = Name("Off");
  ASSERT_TRUE(throwaway.Create(automatic, SERVICE_AUTO_START));
  ASSERT_TRUE(throwaway.Create(disabled, SERVICE_DISABLED));
  // Taken after both services were created, so the snapshot includes them.
  const std::map<std::string, DWORD> before = AllStartTypes();
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "kv-system-config.svc";
  std::vector<int> reported;

  ASSERT_TRUE(WriteConfigurationFile(manager, path,
                                     [&](int code) { reported.push_back(code); }));
  // Binary mode keeps the "\r\n" line ends that the searches below look for.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  EXPECT_NE(std::string::npos, bytes.find(automatic + "&自动\r\n"));
  EXPECT_NE(std::string::npos, bytes.find(disabled + "&已禁用\r\n"));

  // Both services are moved to types they did not have, automatic to disabled and disabled to on
  // demand. The ASSERT_NE then proves the change took hold; without it, an import that does
  // nothing could pass.
  OnService(automatic, kAccessChangeStartType, [&] { return manager.SetStartType(4); });
  OnService(disabled, kAccessChangeStartType, [&] { return manager.SetStartType(3); });
  ASSERT_NE(before, AllStartTypes());
  EXPECT_TRUE(configfile::ApplyConfigurationFile(manager, path, boxes));

  EXPECT_EQ(before, AllStartTypes());
  EXPECT_TRUE(reported.empty());
  EXPECT_TRUE(boxes.shown.empty());
  std::remove(path.c_str());
}

// A file with a NUL inside a line, a Ctrl-Z and an unknown word changes
// exactly the services its text names, and nothing else on the system.
TEST_F(ServiceSystemTest, AFileChangesExactlyTheServicesItsTextNames) {
  const std::string named = Name("Named"), nul = Name("Nul"), word = Name("Word"),
                    beforeStop = Name("BeforeStop"), afterStop = Name("AfterStop");
  for (const std::string& name : {named, nul, word, beforeStop, afterStop}) {
    ASSERT_TRUE(throwaway.Create(name, SERVICE_DEMAND_START)) << name;
  }
  // The expectation is the state of the whole system with two entries replaced, so a change to any
  // other listed service fails the test too.
  std::map<std::string, DWORD> expected = AllStartTypes();
  expected[named] = SERVICE_DISABLED;
  expected[beforeStop] = SERVICE_AUTO_START;
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "kv-system-text.svc";
  {
    // The block closes the stream, which writes the file out before it is applied.
    std::ofstream out(path, std::ios::binary);
    // Only the first and fourth lines take effect. The NUL ends the second line's text before its
    // "&", "停用" is not a known word, and Ctrl-Z ends the text after the fourth line's value, so
    // the fifth is not reached. The NUL is written as a std::string because a plain literal would
    // stop at it.
    out << named << "&已禁用\r\n"
        << nul << std::string(1, '\0') << "junk&已禁用\r\n"
        << word << "&停用\r\n"
        << beforeStop << "&自动\x1A\r\n"
        << afterStop << "&已禁用\r\n";
  }

  EXPECT_TRUE(configfile::ApplyConfigurationFile(manager, path, boxes));

  EXPECT_EQ(expected, AllStartTypes());
  EXPECT_TRUE(boxes.shown.empty());
  std::remove(path.c_str());
}

// What the quick configuration does for the fifth profile, on throw-away
// services that carry names of the knowledge base.
TEST_F(ServiceSystemTest, ProfileFiveSetsTheKnowledgeBaseStartTypes) {
  // Spelled in lower case because the names are looked up through Lowered.
  const std::set<std::string> wanted = {"alerter", "messenger", "appmgmt", "imapiservice",
                                        "themes", "vmware nat service"};
  // Each service starts out with a start type other than its profile's.
  std::map<std::string, DWORD> expected;
  for (UINT id = IDS_FIRST_SERVICE_ADVICE; id <= IDS_LAST_SERVICE_ADVICE; ++id) {
    ServiceAdviceRecord record;
    ASSERT_TRUE(ServiceAdviceRecord::Load(id, record)) << id;
    const std::string name = record.ServiceName();
    const DWORD startType = ProfileStartType(record, 5);
    // The name is tested first, so Create is not called for the other records. The opposite start
    // type is chosen on purpose: a profile value of 3 starts out as 2, and an automatic one as 4,
    // so the right result can only come from the walk below.
    if (wanted.count(Lowered(name)) &&
        throwaway.Create(name, startType == SERVICE_AUTO_START ? SERVICE_DISABLED
                                                               : SERVICE_AUTO_START)) {
      expected[name] = startType;
    }
  }
  if (expected.empty()) GTEST_SKIP() << "the system has services of all these names";

  // The profile walk: every record in id order, services that cannot be
  // opened skipped.
  for (UINT id = IDS_FIRST_SERVICE_ADVICE; id <= IDS_LAST_SERVICE_ADVICE; ++id) {
    ServiceAdviceRecord record;
    ServiceAdviceRecord::Load(id, record);
    // Restricts the walk to the services created above; real services of the system keep their
    // start types.
    if (!expected.count(record.ServiceName())) continue;
    EXPECT_EQ(0, OnService(record.ServiceName(), kAccessChangeStartType, [&] {
      return manager.SetStartType(ProfileStartType(record, 5));
    }));
  }

  for (const auto& [name, startType] : expected) EXPECT_EQ(startType, StartTypeOf(name)) << name;
  // The loop above takes its expectation from ProfileStartType itself and would not notice a wrong
  // value there, so three results are also fixed by hand. Names not created on this system are
  // passed over.
  const std::map<std::string, DWORD> known = {
      {"Alerter", SERVICE_DISABLED}, {"AppMgmt", SERVICE_DEMAND_START}, {"Themes", SERVICE_AUTO_START}};
  for (const auto& [name, startType] : known) {
    if (expected.count(name)) {
      EXPECT_EQ(startType, expected[name]) << name;
    }
  }
}

}  // namespace

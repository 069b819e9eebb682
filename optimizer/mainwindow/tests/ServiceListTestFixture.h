// What the list logic tests share: the in-memory service control manager
// behind the window's CServiceManager and its slot, the rows as a vector
// and a main window that records what it is asked.
#pragma once

#include "mainwindow/ServiceListReader.h"
#include "mainwindow/ServiceSlot.h"
#include "mainwindow/testing/RecordingServiceWindow.h"
#include "mainwindow/testing/VectorServiceRows.h"
#include "service/ServiceManager.h"
#include "framework/testing/FakeMessageBox.h"
#include "service/testing/FakeServiceControl.h"

#include <gtest/gtest.h>

#include <string>

inline FakeService Service(const std::string& name, DWORD state = SERVICE_STOPPED,
                           DWORD startType = SERVICE_DEMAND_START,
                           const std::string& account = "LocalSystem") {
  FakeService service;
  service.name = name;
  service.state = state;
  service.startType = startType;
  service.account = account;
  return service;
}

inline FakeService Driver(const std::string& name, DWORD state, DWORD startType) {
  FakeService service = Service(name, state, startType, "");
  service.serviceType = SERVICE_KERNEL_DRIVER;
  return service;
}

class ServiceListFixture : public ::testing::Test {
 protected:
  // Stops and deletes a service the way another program would.
  void RemoveFromManager(const std::string& name) {
    scm.Find(name)->state = SERVICE_STOPPED;
    SC_HANDLE manager = scm.OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    SC_HANDLE service = scm.OpenServiceA(manager, name.c_str(), SERVICE_ALL_ACCESS);
    scm.DeleteService(service);
    scm.CloseServiceHandle(service);
    scm.CloseServiceHandle(manager);
    ASSERT_EQ(nullptr, scm.Find(name));
  }

  CFakeServiceControl scm;
  CFakeMessageBox boxes;
  CServiceManager manager{scm, boxes};
  CServiceSlot slot{manager};
  // Without a registry: every start type is read through the manager.
  CServiceListReader reader{manager, nullptr};
  CVectorServiceRows rows;
  CRecordingServiceWindow window;
};

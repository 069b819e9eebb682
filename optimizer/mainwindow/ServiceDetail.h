// The detail pane of the selected service: the text panel (static 1013),
// the path and security verdict (static 1017), the dependency tree (control
// 1019) and whether the service may be deleted (menu item 32789). Built as
// data that the window writes into its controls.
#pragma once

#include "knowledge/KnowledgeBase.h"
#include "mainwindow/ServiceRows.h"
#include "mainwindow/ServiceSlot.h"

#include <string>
#include <vector>

// Roots of the dependency tree, top to bottom.
constexpr char kDependsOnRoot[] = "★此服务依赖于以下服务";
constexpr char kDependentsRoot[] = "★以下服务依赖于此服务";

struct ServiceDetail {
  std::string panelText;   // static 1013
  std::string detailText;  // static 1017
  // Children of kDependsOnRoot (at most one) and of kDependentsRoot, each
  // already "◇ " + name. Every tree item carries item value 0, image 4 and
  // selected image 3.
  std::vector<std::string> dependsOn;
  std::vector<std::string> dependents;
  // False for a knowledge-base record with the protection mark: menu item
  // 32789 is then disabled and grayed.
  bool deleteAllowed = true;
};

// "安全" when the lower-cased path contains one of the safe names, the
// serious warning when it contains none of them but a suspicious name,
// "未知" otherwise.
const char* SecurityVerdict(const std::string& strExecutablePath);

// The panel text from its parts: "无" stands for an empty group.
std::string DetailPanelText(const std::string& strDescription, const std::string& strGroup,
                            const std::string& strAccount, const std::string& strAdvice);
// The path text with the verdict of the path.
std::string DetailPathText(const std::string& strExecutablePath);

// The pane for row nSelectedItem (a valid row). Sets the control state of
// the row through window.SetControlState before it reads the rest, and
// reports failures through window.ReportServiceError. When the open fails
// its failure is reported once and no call is made on the service: the
// pane then holds the knowledge-base advice and empty service texts, and
// the control state is 0; a service that no longer exists (1060) is not
// reported (the refresh removes its row). Holds the slot throughout.
namespace servicelist {
ServiceDetail ShowServiceDetail(int nSelectedItem, CServiceSlot& slot, const IServiceRows& rows,
                                IServiceWindow& window,
                                const CKnowledgeSource& knowledge = ProgramKnowledge());
}  // namespace servicelist

// The main window's own texts in one place: the list's column headings, the
// category tree, the buttons' tips, the labels beside the detail pane, the
// dependency tree's roots, the operations' messages and the warnings. Plain
// constants, so that the window and its window-independent logic (and the
// tests of both) name the same text.
#pragma once

// Column headings of the service list, left to right.
constexpr char kHeadingDisplayName[] = "服务显示名称";
constexpr char kHeadingServiceName[] = "服务名";
constexpr char kHeadingState[] = "状态";
constexpr char kHeadingStartType[] = "启动类型";
constexpr char kHeadingGroup[] = "启动组";
constexpr char kHeadingLogon[] = "登录类型";

// The category tree: two roots, their groups and the groups' items.
constexpr char kTreeSystemServices[] = "Windows系统服务";
constexpr char kTreeDrivers[] = "Windows驱动服务";
constexpr char kTreeStates[] = "运行状态";
constexpr char kTreeStartTypes[] = "启动类型";
constexpr char kTreeLogons[] = "登录类型";
constexpr char kTreeRunning[] = "已启动";
constexpr char kTreePaused[] = "已暂停";
constexpr char kTreeStopped[] = "已停止";
constexpr char kTreeAutomatic[] = "自动";
constexpr char kTreeManual[] = "手动";
constexpr char kTreeDisabled[] = "已禁用";
constexpr char kTreeSystemStart[] = "系统加载";
constexpr char kTreeBootStart[] = "引导加载";
constexpr char kTreeLocalSystem[] = "本地系统";
constexpr char kTreeLocalService[] = "本地服务";
constexpr char kTreeNetworkService[] = "网络服务";

// Tips of the picture buttons.
constexpr char kTipImport[] = "导入服务配置";
constexpr char kTipExport[] = "导出服务配置";
constexpr char kTipStart[] = "启动服务";
constexpr char kTipPause[] = "暂停服务";
constexpr char kTipStop[] = "停止服务";

// The labels beside the detail text and the dependency tree, one character
// a line.
constexpr const char* kDetailLabel[4] = {"详", "细", "信", "息"};
constexpr const char* kDependencyLabel[4] = {"依", "赖", "关", "系"};

// The count line under the list: the number of rows and the category's
// name, by the category tree's item values (ServiceList.h).
constexpr char kCountLineFormat[] = "共有%d项%s服务";
struct CategoryCountName {
  int nCategory;
  const char* pszName;
};
constexpr CategoryCountName kCountLineNames[] = {
    {1000, "全部系统"},   {1001, "已启动系统"}, {1002, "已暂停系统"},   {1003, "已停止系统"},
    {1004, "自动系统"},   {1005, "手动系统"},   {1006, "已禁用系统"},   {1007, "本地系统"},
    {1008, "本地"},       {1009, "网络"},       {1010, "全部驱动"},     {1011, "已启动驱动"},
    {1012, "已暂停驱动"}, {1013, "已停止驱动"}, {1014, "自动驱动"},     {1015, "手动驱动"},
    {1016, "已禁用驱动"}, {1017, "系统加载驱动"}, {1018, "引导加载驱动"},
};

// The detail pane: the text panel's headings, the path and its security
// verdict, and the mark before each service of the dependency tree.
constexpr char kDetailDescription[] = "★服务描述:";
constexpr char kDetailGroup[] = "★启动组:";
constexpr char kDetailNoGroup[] = "无";
constexpr char kDetailLogon[] = "★登录类型:";
constexpr char kDetailAdvice[] = "★补充:";
constexpr char kDetailPath[] = "★文件路径:";
constexpr char kDetailSecurity[] = "★安全等级:";
constexpr char kVerdictSafe[] = "安全";
constexpr char kVerdictSuspicious[] = "严重警告 (此服务为非正常服务,有可能是木马或病毒!)";
constexpr char kVerdictUnknown[] = "未知";
constexpr char kTreeItemMark[] = "◇ ";

// Roots of the dependency tree, top to bottom.
constexpr char kDependsOnRoot[] = "★此服务依赖于以下服务";
constexpr char kDependentsRoot[] = "★以下服务依赖于此服务";

// Messages of the operations, shown as notices (ShowNotice, AskNotice).
constexpr char kTextSelectService[] = "请选择服务!";
constexpr char kTextSelectMatchingService[] = "请选择相应的服务!";  // button 1020
constexpr char kTextUnknownError[] = "未知错误!";
constexpr char kTextDeleteQuestion[] =
    "警告:删除此服务将会造成此服务不可恢复,并有可能造成系统故障,您是否有200%的把握?";
constexpr char kTextDeleted[] = "删除成功!";
// The state column while a pause or a continue is under way (the start's
// and the stop's are the system's state names, service/ServiceTexts.h).
constexpr char kTextPausePending[] = "正在暂停";
constexpr char kTextContinuePending[] = "正在继续";
// A change made whose record could not be completed.
constexpr char kTextJournalNotFinished[] = "更改已经完成, 但结果未能写入更改记录。";
// An undo that did not get as far as its first service.
constexpr char kTextUndoNotRun[] = "撤销未能进行, 没有更改任何服务。";

// What started a change, as the change journal names it: the type buttons
// and menu items with the start type's name, a profile with its number and
// name, an import with its path, the wizard, an undo in the history (before
// " 撤销更改 N") and a deletion.
constexpr char kTickedRowsSource[] = "启动类型按钮: ";
constexpr char kSelectedRowSource[] = "启动类型菜单: ";
constexpr char kProfileSource[] = "快速配置 ";
constexpr char kImportSource[] = "导入配置 ";
constexpr char kWizardSource[] = "优化向导";
constexpr char kHistorySource[] = "更改记录";
constexpr char kDeleteSource[] = "删除服务";

// The title of the about box.
constexpr char kAboutTitle[] = "关于";

// Shown when a category of drivers is clicked.
constexpr char kDriverWarning[] =
    "警告:如果您不是资深人士,请不要随意操作驱动服务,否则会造成系统严重错误!一切后果由用户自己承担!";
constexpr char kWarningCaption[] = "警告";

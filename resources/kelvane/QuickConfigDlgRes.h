// The quick configuration: five profiles, an explanation beside each, a
// note, "应用" (IDOK) and "取消". Control ids name controls of this template only (the wizard's
// answers have the numbers of the first three profiles).
#pragma once

#define IDD_QUICKCONFIG 162
#define IDC_PROFILE_FIRST 1028       // profiles 1-5: 1028-1032
#define IDC_QUICKCONFIG_CANCEL 1033
#define IDC_PROFILE_TEXT_FIRST 1050  // the explanations beside the profiles: 1050-1054
#define IDC_QUICKCONFIG_NOTE 1055

// The optimization wizard: a question, the services it is about, three
// answers, "退出", "上一步" and "下一步". Control ids name controls of this template only
// (the answers have the numbers of the quick configuration's first three
// profiles).
#pragma once

#define IDD_OPTIMIZE_WIZARD 173
#define IDC_ANSWER_YES 1028
#define IDC_ANSWER_NO 1029
#define IDC_ANSWER_LATER 1030
#define IDC_WIZARD_NEXT 1034
#define IDC_WIZARD_PREVIOUS 1035
#define IDC_WIZARD_QUESTION 1036
#define IDC_WIZARD_SERVICES 1037
#define IDC_WIZARD_EXIT 1038

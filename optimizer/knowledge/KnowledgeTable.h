// The knowledge-base records compiled into the code, generated at build time
// from knowledge.txt (the same file the program's string table is made from).
#pragma once

struct KnowledgeString {
  unsigned nId;
  const char* pszText;  // code page 936
};

// In ascending id order.
extern const KnowledgeString g_knowledgeStrings[];
extern const unsigned g_knowledgeStringCount;

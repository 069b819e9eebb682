// Texts of the programs under test are in the ANSI code page (936); the
// probes print them as UTF-8 for the scripts.
#pragma once

#include <windows.h>

#include <string>

inline std::string ToUtf8(const std::string& ansi) {
  int nWide = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  std::wstring wide(nWide, L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &wide[0], nWide);
  int nBytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(nBytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &utf8[0], nBytes, nullptr, nullptr);
  utf8.resize(nBytes > 0 ? nBytes - 1 : 0);
  return utf8;
}

// Pictures of windows for a person to look at, in the window tests of both
// programs: a window copied from the screen into a bitmap and saved as a
// 24-bit BMP file beside the test program.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

// The folder of the running program, with its final backslash.
inline std::string ProgramFolder() {
  char szPath[MAX_PATH] = {};
  DWORD nLength = ::GetModuleFileNameA(nullptr, szPath, MAX_PATH);
  std::string strPath(szPath, nLength);
  return strPath.substr(0, strPath.find_last_of('\\') + 1);
}

// Saves hWnd as strName (a file name) in the program's folder; false when
// the window could not be drawn or the file not written.
inline bool SaveWindowPicture(HWND hWnd, const std::string& strName) {
  RECT rc;
  if (!::GetWindowRect(hWnd, &rc)) return false;
  const int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
  if (cx <= 0 || cy <= 0) return false;
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = cx;
  header.biHeight = cy;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  void* pBits = nullptr;
  HDC hScreen = ::GetDC(nullptr);
  HBITMAP hBitmap = ::CreateDIBSection(hScreen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                       &pBits, nullptr, 0);
  HDC hMem = ::CreateCompatibleDC(hScreen);
  ::ReleaseDC(nullptr, hScreen);
  if (!hBitmap || !hMem) return false;
  HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
  if (!::IsWindowVisible(hWnd)) ::ShowWindow(hWnd, SW_SHOWNOACTIVATE);
  ::SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // What the window shows on the screen, as it was drawn.
  HDC hWindow = ::GetWindowDC(hWnd);
  bool bDrawn = ::BitBlt(hMem, 0, 0, cx, cy, hWindow, 0, 0, SRCCOPY) != FALSE;
  ::ReleaseDC(hWnd, hWindow);
  ::GdiFlush();
  const DWORD nStride = ((static_cast<DWORD>(cx) * 3 + 3) / 4) * 4;
  const DWORD nImage = nStride * static_cast<DWORD>(cy);
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + nImage;
  header.biSizeImage = nImage;
  bool bWritten = false;
  if (bDrawn) {
    if (std::FILE* out = std::fopen((ProgramFolder() + strName).c_str(), "wb")) {
      bWritten = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&header, sizeof header, 1, out) == 1 &&
                 std::fwrite(pBits, 1, nImage, out) == nImage;
      bWritten = std::fclose(out) == 0 && bWritten;
    }
  }
  ::SelectObject(hMem, hOld);
  ::DeleteDC(hMem);
  ::DeleteObject(hBitmap);
  return bWritten;
}

// The colours of the skinned look.
#pragma once

#include <windows.h>

// Background of static texts, radio buttons and group boxes, and of the frame's body.
constexpr COLORREF kPanelColor = RGB(93, 183, 255);
// Text of static texts, radio buttons and group boxes, and button captions.
constexpr COLORREF kPanelTextColor = RGB(30, 62, 147);
constexpr COLORREF kTitleTextColor = RGB(255, 255, 255);
constexpr COLORREF kHeaderTextColor = RGB(0, 0, 0);
// Pixels of this colour in the dialog push-button bitmaps are not drawn.
constexpr COLORREF kTransparentKey = RGB(255, 0, 0);

// The Wine prefixes the scripts lay out (scripts/winerun) must draw the
// programs' Chinese legibly: every face the programs ask for, at the sizes
// they ask for, comes out as the Song-style stand-in for SimSun, drawn from
// a bitmap strike of that very pixel size. A scalable outline drawn at 12
// pixels without anti-aliasing loses thin strokes (已 reads like 巳).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

const char StandIn[] = "AR PL UMing CN";

struct FontCase {
  const char* Face;
  int Height;
  int Weight;
  BYTE Charset;
  const char* UsedFor;
};

// What the programs create (their faces and heights), and the stock font
// Kelvane's list header selects.
const FontCase Cases[] = {
    {"宋体", -12, FW_NORMAL, DEFAULT_CHARSET, "Kelvane's dialogs (9 points)"},
    {"宋体", -14, FW_NORMAL, DEFAULT_CHARSET, "Dialnest's window"},
    {"宋体", 14, FW_NORMAL, DEFAULT_CHARSET, "Dialnest's message box"},
    {"SimSun", -12, FW_NORMAL, DEFAULT_CHARSET, "the English name of the same face"},
    {"宋体_GB2312", -12, FW_BOLD, GB2312_CHARSET, "Kelvane's titles"},
    {"MS Sans Serif", -11, FW_NORMAL, DEFAULT_CHARSET, "Dialnest's labels"},
    {"MS Shell Dlg", -12, FW_NORMAL, DEFAULT_CHARSET, "dialogs of the system"},
    {"Tahoma", -11, FW_NORMAL, DEFAULT_CHARSET, "texts of the system"},
};

std::uint32_t Tag(const char (&Name)[5]) {
  return static_cast<std::uint32_t>(Name[0]) | Name[1] << 8 | Name[2] << 16 | Name[3] << 24;
}

// The pixel sizes of the bitmap strikes of the font selected into Dc (its
// EBLC table: a count at offset 4, then 48-byte size records whose last
// bytes but one and two are the horizontal and vertical pixel sizes).
std::set<int> BitmapStrikes(HDC Dc) {
  std::set<int> Sizes;
  const DWORD Size = GetFontData(Dc, Tag("EBLC"), 0, nullptr, 0);
  if (Size == GDI_ERROR || Size < 8) return Sizes;
  std::vector<unsigned char> Table(Size);
  GetFontData(Dc, Tag("EBLC"), 0, Table.data(), Size);
  const std::uint32_t Count = Table[4] << 24 | Table[5] << 16 | Table[6] << 8 | Table[7];
  for (std::uint32_t I = 0; I < Count && 8 + 48 * (I + 1) <= Size; ++I) Sizes.insert(Table[8 + 48 * I + 45]);
  return Sizes;
}

std::string FamilyName(HDC Dc) {
  const UINT Size = GetOutlineTextMetricsA(Dc, 0, nullptr);
  if (Size == 0) return "";
  std::vector<char> Buffer(Size);
  auto* Metrics = reinterpret_cast<OUTLINETEXTMETRICA*>(Buffer.data());
  if (!GetOutlineTextMetricsA(Dc, Size, Metrics)) return "";
  return Buffer.data() + reinterpret_cast<std::uintptr_t>(Metrics->otmpFamilyName);
}

class CjkFont : public ::testing::Test {
 protected:
  void SetUp() override { Dc = CreateCompatibleDC(nullptr); }
  void TearDown() override { DeleteDC(Dc); }

  // The family and the pixel size (em height) of Font as drawn, and whether
  // the font has a bitmap strike of that size.
  void ExpectStandInWithStrike(HFONT Font, const std::string& What) {
    HGDIOBJ Old = SelectObject(Dc, Font);
    TEXTMETRICA Metrics = {};
    GetTextMetricsA(Dc, &Metrics);
    const int PixelSize = Metrics.tmHeight - Metrics.tmInternalLeading;
    EXPECT_EQ(FamilyName(Dc), StandIn) << What;
    const std::set<int> Strikes = BitmapStrikes(Dc);
    EXPECT_TRUE(Strikes.count(PixelSize)) << What << ": no bitmap strike of " << PixelSize << " pixels";
    SelectObject(Dc, Old);
  }

  HDC Dc = nullptr;
};

TEST_F(CjkFont, EveryFaceOfTheProgramsIsTheSongStandInDrawnFromABitmapStrike) {
  for (const FontCase& Case : Cases) {
    HFONT Font = CreateFontA(Case.Height, 0, 0, 0, Case.Weight, FALSE, FALSE, FALSE, Case.Charset,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_DONTCARE, Case.Face);
    ASSERT_TRUE(Font);
    ExpectStandInWithStrike(Font, std::string(Case.Face) + " " + std::to_string(Case.Height) + ", " + Case.UsedFor);
    DeleteObject(Font);
  }
}

TEST_F(CjkFont, TheDefaultGuiFontIsTheSongStandIn) {
  ExpectStandInWithStrike(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), "DEFAULT_GUI_FONT");
}

}  // namespace

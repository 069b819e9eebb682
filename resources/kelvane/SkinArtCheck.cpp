// The skin loads its frame, title icon and list header by number, as it is
// built apart from these resources; the numbers must be the ones the
// resource script gives those pictures.
#include "skin/SkinDialog.h"
#include "skin/SkinListCtrl.h"

#include "ArtRes.h"

static_assert(kFrameBitmapId == IDB_FRAME, "the skin's frame is not the script's IDB_FRAME");
static_assert(kTitleIconId == IDR_MAINFRAME, "the skin's title icon is not the script's IDR_MAINFRAME");
static_assert(kHeaderBitmapId == IDB_HEADER_NORMAL, "the skin's list header is not the script's IDB_HEADER_NORMAL");
static_assert(kHeaderPressedBitmapId == IDB_HEADER_PRESSED,
              "the skin's pressed list header is not the script's IDB_HEADER_PRESSED");

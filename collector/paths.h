// The URLs the program fetches and the picture files it writes.
#pragma once

#include "platform/runtime/types.h"

namespace collector {

rt::GbkText HeroListUrl();
rt::GbkText HeroPageUrl(const rt::GbkText& heroId);
rt::GbkText HeroIconUrl(const rt::GbkText& heroId);
rt::GbkText SkinPictureUrl(const rt::GbkText& heroId, int skinNumber);  // skinNumber from 1

// A name from the web made exactly one path component: every character a Windows file name
// can't hold (codes 1-31 and \ / : * ? " < > |) becomes "_", and a name that is then empty
// or only dots and blanks becomes "_". A two-byte GBK character stays whole, whatever its
// second byte.
rt::GbkText MakePathComponent(const rt::GbkText& name);

// runDirectory + "/皮肤资源/" + hero, and that + "/" + skin + ".jpg", both names made one
// component.
rt::GbkText HeroFolder(const rt::GbkText& runDirectory, const rt::GbkText& heroName);
rt::GbkText SkinFile(const rt::GbkText& runDirectory, const rt::GbkText& heroName,
                     const rt::GbkText& skinName);

}  // namespace collector

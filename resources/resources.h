// The program's built-in pictures, sound and unit skins: constant data, shared by every
// caller and thread, never changed or freed. Each accessor builds its value once, on the
// first call. Pictures are PNG; skins are in the kit's skin format.
#pragma once

#include "platform/runtime/types.h"

namespace resources {

// 70 x 70 RGBA: a teal disc with a white check above the caption "下载完成".
const rt::Bytes& DoneMarkImage();
// RIFF/WAVE, PCM mono 22050 Hz 16-bit, 24593 samples: a short chime that fades out.
const rt::Bytes& DoneSound();
// Skin "默认皮肤按钮": two 90 x 30 faces captioned "立即下载", normal and lighter.
const rt::Bytes& DownloadButtonSkin();
// 90 x 90 RGBA: black at alpha 71 with a white four-arrow expand sign in the middle.
const rt::Bytes& HoverOverlayImage();
// 1000 x 650 RGB: the dark title strip with the program's title over a light ground.
const rt::Bytes& WindowBackground();
// Skin "exui默认窗口皮肤": one picture, the window background.
const rt::Bytes& WindowSkin();
// Skin "默认皮肤按钮": two 30 x 30 orange discs bearing a white "<".
const rt::Bytes& BackButtonSkin();
// Skin "默认皮肤按钮": two 90 x 26 faces captioned "全部下载".
const rt::Bytes& DownloadAllButtonSkin();
// Skin "EX_UI默认皮肤_图标列表框", no pictures.
const rt::Bytes& HeroListSkin();
// Skin "EX_UI默认皮肤_普通列表框", no pictures.
const rt::Bytes& SkinListSkin();

}  // namespace resources

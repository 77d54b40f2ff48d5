// The units of MainWindow the program drives, and the texts it shows in them.
#pragma once

#include "platform/runtime/unit_ref.h"

namespace collector {

inline const char kMainWindow[] = "MainWindow";

inline const rt::UnitRef kPages{kMainWindow, "选择夹EX1"};
inline const rt::UnitRef kHeroCountLabel{kMainWindow, "标签英雄总数量"};
inline const rt::UnitRef kHeroProgressLabel{kMainWindow, "标签正在加载当前英雄"};
inline const rt::UnitRef kHeroGrid{kMainWindow, "图标列表框资源加载"};
inline const rt::UnitRef kBackButton{kMainWindow, "按钮EX1"};
inline const rt::UnitRef kSkinCountLabel{kMainWindow, "标签皮肤总数量"};
inline const rt::UnitRef kSkinProgressLabel{kMainWindow, "标签正在加载当前皮肤"};
inline const rt::UnitRef kSkinList{kMainWindow, "列表框EX1"};
inline const rt::UnitRef kDownloadAllButton{kMainWindow, "按钮EX2"};

// Unit property numbers.
constexpr int kPropCurrentPage = 16;   // SelectthefolderEx: the page shown
constexpr int kPropText = 20;          // LabelEx: the caption
constexpr int kPropCursor = 13;        // IcoListboxEx: a Windows cursor id in 4 bytes
constexpr int kPropCurrentItem = 16;   // both lists: the current item
constexpr int kPropScrollStyle = 26;   // IcoListboxEx: the scroll bar's style value

constexpr int kHeroPage = 0;
constexpr int kSkinPage = 1;

constexpr int kCursorHand = 0x7F89;
constexpr int kCursorArrow = 0x7F00;

}  // namespace collector

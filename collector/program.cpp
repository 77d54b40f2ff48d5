/*
 * Brings the program up in a fixed order (runtime, globals, window, message loop) and handles the
 * window's own events. The table below ties the handler names to functions, and the runtime
 * receives it before the window is loaded.
 */
#include "collector/program.h"

#include "collector/downloads.h"
#include "collector/globals.h"
#include "collector/hero_list.h"
#include "collector/units.h"
#include "platform/kit/kit.h"
#include "platform/runtime/codepage.h"
#include "resources/main_window.h"

namespace collector {

using namespace rt::literals;

namespace {

const rt::Handler kHandlers[] = {
    {"OnMainWindowCreated", OnMainWindowCreated},
    {"OnHeroItemClick", OnHeroItemClick},
    {"OnHeroItemEnter", OnHeroItemEnter},
    {"OnHeroItemLeave", OnHeroItemLeave},
    {"OnHeroListMouseHover", OnHeroListMouseHover},
    {"OnBackClick", OnBackClick},
    {"OnSkinListMouseHover", OnSkinListMouseHover},
    {"OnDownloadAllClick", OnDownloadAllClick},
};

// Moves the focus to the list only when the event reports 1; other values leave it where it was.
void FocusList(const rt::UnitRef& list, std::int32_t entered) {
  if (entered != 1) return;
  kit::ControlSetFocusControl(kit::ControlGetBindControl(rt::GetUnitHandle(list)));
}

}  // namespace

std::span<const rt::Handler> Handlers() { return kHandlers; }

std::int32_t ProgramStart() { return ProgramStart(Handlers(), {}); }

std::int32_t ProgramStart(std::span<const rt::Handler> handlers, rt::RuntimeOptions options) {
  rt::InitRuntime(resources::MainWindowTemplate(), handlers, options);
  // Must come before the window is loaded, whose creation handler starts a worker that uses the
  // globals.
  InitGlobals();
  rt::AddExitCallback(FreeGlobals);
  LoadStartWindow();
  rt::RunMessageLoop();
  return 0;
}

void LoadStartWindow() { rt::LoadWindow(kMainWindow, {}, false); }

// Resets the labels to their captions without a number; the skin rows are left for the next
// LoadHeroSkins to replace.
void OnBackClick(std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  rt::WriteUnitProperty(kPages, kPropCurrentPage, kHeroPage);
  rt::WriteUnitProperty(kSkinCountLabel, kPropText, "皮肤总数量："_gbk);
  rt::WriteUnitProperty(kSkinProgressLabel, kPropText, "正在加载当前皮肤数："_gbk);
}

void OnHeroListMouseHover(std::int32_t entered, std::int32_t, std::int32_t, std::int32_t) {
  FocusList(kHeroGrid, entered);
}

void OnSkinListMouseHover(std::int32_t entered, std::int32_t, std::int32_t, std::int32_t) {
  FocusList(kSkinList, entered);
}

}  // namespace collector

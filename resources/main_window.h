// The stored form of MainWindow: its units (pages, positions, sizes, texts, fonts, colours,
// skins) and which handler each unit event runs, by the handler's name.
#pragma once

#include "platform/runtime/app/app.h"

namespace resources {

const rt::WindowTemplate& MainWindowTemplate();

}  // namespace resources

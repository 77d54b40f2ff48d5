#include "resources/resources.h"

#include <cstddef>

// The arrays made from resources/data/ by the build, one per file.
#define RESOURCES_EMBEDDED(symbol)        \
  namespace resources::embedded {         \
  extern const unsigned char symbol[];    \
  extern const std::size_t symbol##_size; \
  }

RESOURCES_EMBEDDED(background_png)
RESOURCES_EMBEDDED(done_mark_png)
RESOURCES_EMBEDDED(done_sound_wav)
RESOURCES_EMBEDDED(hover_overlay_png)
RESOURCES_EMBEDDED(download_button_exsk)
RESOURCES_EMBEDDED(download_all_button_exsk)
RESOURCES_EMBEDDED(back_button_exsk)
RESOURCES_EMBEDDED(window_exsk)
RESOURCES_EMBEDDED(hero_list_exsk)
RESOURCES_EMBEDDED(skin_list_exsk)
#undef RESOURCES_EMBEDDED

namespace resources {

// Each value is made once and deliberately never destroyed: worker threads may still read
// it while the process ends.
#define RESOURCES_ACCESSOR(name, symbol)                                                       \
  const rt::Bytes& name() {                                                                    \
    static const rt::Bytes& bytes = *new rt::Bytes(embedded::symbol, embedded::symbol##_size); \
    return bytes;                                                                              \
  }

RESOURCES_ACCESSOR(WindowBackground, background_png)
RESOURCES_ACCESSOR(DoneMarkImage, done_mark_png)
RESOURCES_ACCESSOR(DoneSound, done_sound_wav)
RESOURCES_ACCESSOR(HoverOverlayImage, hover_overlay_png)
RESOURCES_ACCESSOR(DownloadButtonSkin, download_button_exsk)
RESOURCES_ACCESSOR(DownloadAllButtonSkin, download_all_button_exsk)
RESOURCES_ACCESSOR(BackButtonSkin, back_button_exsk)
RESOURCES_ACCESSOR(WindowSkin, window_exsk)
RESOURCES_ACCESSOR(HeroListSkin, hero_list_exsk)
RESOURCES_ACCESSOR(SkinListSkin, skin_list_exsk)
#undef RESOURCES_ACCESSOR

}  // namespace resources

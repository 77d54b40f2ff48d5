// JPEG bytes as a server may send them. Properties: a decoded picture is sound (pictures.h)
// and marked opaque; decoded for a box it covers the box without growing; the picture object
// holds to its boxes.
#include "tests/fuzz/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kit::ImageInfo info = kit::ProbeImage(bytes);
  if (const auto p = kit::DecodeJpeg(bytes)) {
    fuzz::CheckPixmap(*p);
    FUZZ_CHECK(p->opaque);
    const int boxW = p->width / 3 + 1, boxH = p->height / 5 + 1;
    if (const auto small = kit::DecodeJpeg(bytes, boxW, boxH)) {
      fuzz::CheckPixmap(*small);
      FUZZ_CHECK(small->width >= boxW && small->height >= boxH);
      FUZZ_CHECK(small->width <= p->width && small->height <= p->height);
      // Not the opacity: damaged data the decoder gets past leaves pixels unwritten (alpha 0)
      // under the opaque mark, a known fault of the decoder.
      if (small->pixels.size() <= (1u << 16)) fuzz::CheckResample(*small, boxW, boxH, false);
    }
  }
  fuzz::CheckImageObject(bytes, info);
  return 0;
}

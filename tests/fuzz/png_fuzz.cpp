// PNG bytes as a server may send them. Properties: a decoded picture is sound (pictures.h),
// says it is opaque exactly when every alpha is 255, has the size the probe read, and
// encodes and decodes back to the same pixels; the picture object holds to its boxes.
#include "tests/fuzz/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kit::ImageInfo info = kit::ProbeImage(bytes);
  if (const auto p = kit::DecodePng(bytes)) {
    fuzz::CheckPixmap(*p);
    FUZZ_CHECK(p->opaque == fuzz::AllOpaque(*p));
    if (info.format == kit::ImageFormat::Png) {
      FUZZ_CHECK(info.width == p->width && info.height == p->height);
    }
    if (p->pixels.size() <= (1u << 16)) {
      const std::string again = kit::EncodePng(p->pixels.data(), p->width, p->height);
      const auto back = kit::DecodePng(again);
      FUZZ_CHECK(back && back->width == p->width && back->height == p->height);
      FUZZ_CHECK(back->pixels == p->pixels);
      fuzz::CheckResample(*p, p->width / 3 + 1, p->height * 2);
    }
  }
  fuzz::CheckImageObject(bytes, info);
  return 0;
}

// JPEG bytes as a server may send them. Properties: a decoded picture is sound (pictures.h),
// has the size the probe read and is opaque in every pixel; decoded for a box it covers the
// box without growing; the same bytes decode the same whatever picture was decoded before
// them; the picture object holds to its boxes.
#include <turbojpeg.h>

#include <vector>

#include "tests/fuzz/pictures.h"

namespace {

// A 16 x 16 JPEG with tables of its own (quality, flags: TJFLAG_*).
std::string Picture(int quality, int flags) {
  std::vector<unsigned char> rgb(16 * 16 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i * 7);
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, rgb.data(), 16, 0, 16, TJPF_RGB, &out, &size, TJSAMP_420, quality, flags);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  tjDestroy(tj);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string before[2] = {Picture(95, 0), Picture(5, TJFLAG_PROGRESSIVE)};
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kit::ImageInfo info = kit::ProbeImage(bytes);
  FUZZ_CHECK(kit::DecodeJpeg(before[0]));
  const auto p = kit::DecodeJpeg(bytes);
  if (p) {
    fuzz::CheckPixmap(*p);
    FUZZ_CHECK(info.format == kit::ImageFormat::Jpeg);
    FUZZ_CHECK(info.width == p->width && info.height == p->height);
    FUZZ_CHECK(p->opaque && fuzz::AllOpaque(*p));
    const int boxW = p->width / 3 + 1, boxH = p->height / 5 + 1;
    if (const auto small = kit::DecodeJpeg(bytes, boxW, boxH)) {
      fuzz::CheckPixmap(*small);
      FUZZ_CHECK(small->width >= boxW && small->height >= boxH);
      FUZZ_CHECK(small->width <= p->width && small->height <= p->height);
      FUZZ_CHECK(small->opaque && fuzz::AllOpaque(*small));
      if (small->pixels.size() <= (1u << 16)) fuzz::CheckResample(*small, boxW, boxH);
    }
  }
  FUZZ_CHECK(kit::DecodeJpeg(before[1]));
  const auto again = kit::DecodeJpeg(bytes);
  FUZZ_CHECK(again.has_value() == p.has_value());
  if (p) FUZZ_CHECK(again->pixels == p->pixels);
  fuzz::CheckImageObject(bytes, info);
  return 0;
}

#include "platform/kit/image.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/kit/limits.h"

namespace kit {

std::atomic<int> Image::live_{0};

namespace {

std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
int BigEndian16(const unsigned char* p) { return (p[0] << 8) | p[1]; }

bool SizeAccepted(std::int64_t w, std::int64_t h) {
  return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
}

// Deflate makes at most about 1032 bytes of one byte of its input: a PNG's image data must be
// large enough to inflate to the pixel bits its header claims.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// JPEG's Huffman coding spends at least one bit on each 8 x 8 block (its DC code).
constexpr std::uint64_t kMinScanBitsPerBlock = 1;

ImageInfo ProbePng(const unsigned char* p, std::size_t n) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n < 8 || std::memcmp(p, kSignature, 8) != 0) return {};
  std::size_t at = 8;
  ImageInfo info;
  bool first = true;
  std::uint64_t bitsPerPixel = 0, dataBytes = 0;
  while (n - at >= 12) {
    const std::uint32_t len = BigEndian32(p + at);
    const unsigned char* type = p + at + 4;
    if (len > 0x7FFFFFFFu || len > n - at - 12) return {};
    if (first) {
      if (std::memcmp(type, "IHDR", 4) != 0 || len != 13) return {};
      info.width = static_cast<int>(std::min<std::uint32_t>(BigEndian32(p + at + 8), 0x7FFFFFFF));
      info.height = static_cast<int>(std::min<std::uint32_t>(BigEndian32(p + at + 12), 0x7FFFFFFF));
      static constexpr int kChannels[7] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
      const int colourType = p[at + 17];
      bitsPerPixel = std::uint64_t{p[at + 16]} * (colourType <= 6 ? kChannels[colourType] : 0);
      first = false;
    }
    if (std::memcmp(type, "IDAT", 4) == 0) dataBytes += len;
    if (std::memcmp(type, "IEND", 4) == 0) {
      if (SizeAccepted(info.width, info.height)) {
        const std::uint64_t pixelBytes =
            std::uint64_t(info.width) * std::uint64_t(info.height) * bitsPerPixel / 8;
        if (pixelBytes > dataBytes * kMaxInflateRatio + 1024) return {};  // a header's empty claim
      }
      info.format = ImageFormat::Png;
      return info;
    }
    at += 12 + len;
  }
  return {};  // no IEND: truncated
}

bool IsStartOfFrame(int m) {
  return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

ImageInfo ProbeJpeg(const unsigned char* p, std::size_t n) {
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return {};
  std::size_t at = 2;
  ImageInfo info;
  bool haveFrame = false, huffman = false;
  std::uint64_t scanBytes = 0;
  while (at < n) {
    if (p[at] != 0xFF) return {};
    while (at < n && p[at] == 0xFF) ++at;  // fill bytes
    if (at >= n) return {};
    const int marker = p[at++];
    if (marker == 0xD9) {  // EOI
      if (!haveFrame) return {};
      if (huffman && SizeAccepted(info.width, info.height)) {
        const std::uint64_t blocks = std::uint64_t((info.width + 7) / 8) * std::uint64_t((info.height + 7) / 8);
        if (scanBytes * 8 < blocks * kMinScanBitsPerBlock) return {};  // a header's empty claim
      }
      info.format = ImageFormat::Jpeg;
      return info;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0x00 || marker == 0xD8) return {};
    if (n - at < 2) return {};
    const std::size_t len = static_cast<std::size_t>(BigEndian16(p + at));
    if (len < 2 || len > n - at) return {};
    if (IsStartOfFrame(marker)) {
      // One frame to a picture: the decoder follows the first and fails at a second.
      if (haveFrame || len < 7) return {};
      info.height = BigEndian16(p + at + 3);
      info.width = BigEndian16(p + at + 5);
      haveFrame = true;
      huffman = marker < 0xC8;  // 0xC9 and up code arithmetically
    }
    at += len;
    if (marker == 0xDA) {  // SOS: entropy-coded data up to the next real marker
      if (!haveFrame) return {};
      const std::size_t scanStart = at;
      for (;;) {
        const void* ff = std::memchr(p + at, 0xFF, n - at);
        if (!ff) return {};  // ends inside the scan: truncated
        at = static_cast<std::size_t>(static_cast<const unsigned char*>(ff) - p);
        if (at + 1 >= n) return {};
        const int next = p[at + 1];
        if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) {
          at += (next == 0xFF) ? 1 : 2;
          continue;
        }
        break;  // a marker: back to the marker walk
      }
      scanBytes += at - scanStart;
    }
  }
  return {};
}

// A turbojpeg decompressor for one picture. A handle keeps the quantization and Huffman tables
// of the pictures it decoded, so a picture lacking its own would be decoded with those of the
// picture before it.
struct Decompressor {
  tjhandle h = tjInitDecompress();
  Decompressor() = default;
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  ~Decompressor() {
    if (h) tjDestroy(h);
  }
};

// Contributions of source samples to each output sample, weights summing to 1 << shift.
struct Taps {
  int stride = 0;
  std::vector<int> start;
  std::vector<int> count;
  std::vector<std::uint32_t> weight;  // stride per output sample
};

Taps MakeTaps(int src, int dst, int shift) {
  Taps t;
  const double scale = static_cast<double>(src) / dst;
  t.stride = scale > 1.0 ? static_cast<int>(std::ceil(scale)) + 1 : 2;
  t.start.resize(static_cast<std::size_t>(dst));
  t.count.resize(static_cast<std::size_t>(dst));
  t.weight.assign(static_cast<std::size_t>(dst) * static_cast<std::size_t>(t.stride), 0);
  std::vector<double> w(static_cast<std::size_t>(t.stride));
  for (int i = 0; i < dst; ++i) {
    int first, n = 0;
    if (scale > 1.0) {  // shrinking: the share of each source sample inside the output's span
      const double lo = i * scale, hi = (i + 1) * scale;
      first = static_cast<int>(std::floor(lo));
      const int last = std::min(src, static_cast<int>(std::ceil(hi)));
      for (int j = first; j < last && n < t.stride; ++j)
        w[static_cast<std::size_t>(n++)] = (std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j))) / scale;
    } else {  // growing: linear between the two nearest samples
      const double c = (i + 0.5) * scale - 0.5;
      const int j0 = static_cast<int>(std::floor(c));
      const double f = c - j0;
      first = std::clamp(j0, 0, src - 1);
      if (std::clamp(j0 + 1, 0, src - 1) == first) {
        w[0] = 1.0;
        n = 1;
      } else {
        w[0] = 1.0 - f;
        w[1] = f;
        n = 2;
      }
    }
    t.start[static_cast<std::size_t>(i)] = first;
    t.count[static_cast<std::size_t>(i)] = n;
    std::uint32_t* out = &t.weight[static_cast<std::size_t>(i) * static_cast<std::size_t>(t.stride)];
    std::int64_t sum = 0;
    int best = 0;
    for (int k = 0; k < n; ++k) {
      out[k] = static_cast<std::uint32_t>(std::lround(w[static_cast<std::size_t>(k)] * (1 << shift)));
      sum += out[k];
      if (out[k] > out[best]) best = k;
    }
    out[best] = static_cast<std::uint32_t>(out[best] + ((1 << shift) - sum));  // exact unit sum
  }
  return t;
}

}  // namespace

ImageInfo ProbeImage(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() > kMaxEncodedBytes) return {};
  ImageInfo info = ProbePng(p, bytes.size());
  if (info.format == ImageFormat::None) info = ProbeJpeg(p, bytes.size());
  if (info.format != ImageFormat::None && !SizeAccepted(info.width, info.height)) return {};
  return info;
}

std::optional<Pixmap> DecodePng(std::string_view bytes) {
  // The walk over the chunks first: nothing is reserved for pixels the data can't hold.
  if (ProbeImage(bytes).format != ImageFormat::Png) return std::nullopt;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  if (!SizeAccepted(image.width, image.height)) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
  Pixmap p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  if (!png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  png_image_free(&image);
  p.UpdateOpaque();
  return p;
}

std::optional<Pixmap> DecodeJpeg(std::string_view bytes, int boxW, int boxH) {
  const ImageInfo info = ProbeImage(bytes);
  if (info.format != ImageFormat::Jpeg) return std::nullopt;  // as for PNG
  const Decompressor tj;
  if (!tj.h) return std::nullopt;
  auto* src = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
  const auto size = static_cast<unsigned long>(bytes.size());
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(tj.h, src, size, &w, &h, &subsamp, &colorspace) != 0) return std::nullopt;
  if (w != info.width || h != info.height) return std::nullopt;  // not the frame the probe read
  // The smallest scale that still covers the box; the area filter takes it the rest of the way.
  int outW = w, outH = h;
  if (boxW > 0 && boxH > 0) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; i < count; ++i) {
      const int sw = TJSCALED(w, factors[i]), sh = TJSCALED(h, factors[i]);
      if (sw >= boxW && sh >= boxH && static_cast<std::int64_t>(sw) * sh <
                                          static_cast<std::int64_t>(outW) * outH) {
        outW = sw;
        outH = sh;
      }
    }
  }
  Pixmap p;
  p.width = outW;
  p.height = outH;
  p.opaque = true;
  // Zeroed: alpha 0 marks a pixel the decoder didn't write. It writes no more than outW x outH
  // pixels at this pitch, whatever the bytes say.
  p.pixels.resize(static_cast<std::size_t>(outW) * static_cast<std::size_t>(outH));
  if (tjDecompress2(tj.h, src, size, reinterpret_cast<unsigned char*>(p.pixels.data()), outW,
                    outW * 4, outH, TJPF_BGRA, 0) != 0) {
    // Damaged data. The decoder may have got past it or stopped, and its error code can't
    // tell which once a warning came first; the pixels can: it writes whole rows, opaque.
    // Shown as decoded only when all of them were written.
    if (!std::all_of(p.pixels.begin(), p.pixels.end(), [](std::uint32_t px) { return px >> 24 == 0xFF; }))
      return std::nullopt;
  }
  return p;
}

Pixmap Resample(const Pixmap& src, int w, int h) {
  Pixmap out;
  if (w <= 0 || h <= 0 || src.width <= 0 || src.height <= 0) return out;
  out.width = w;
  out.height = h;
  out.opaque = src.opaque;
  if (w == src.width && h == src.height) {
    out.pixels = src.pixels;
    return out;
  }
  out.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // Colour is weighted by alpha: a transparent pixel's colour must not bleed into its neighbours.
  const std::vector<std::uint32_t>* from = &src.pixels;
  std::vector<std::uint32_t> premultiplied;
  if (!src.opaque) {
    premultiplied.resize(src.pixels.size());
    for (std::size_t i = 0; i < src.pixels.size(); ++i) {
      const std::uint32_t p = src.pixels[i], a = p >> 24;
      auto mul = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
      premultiplied[i] = (a << 24) | mul(16) | mul(8) | mul(0);
    }
    from = &premultiplied;
  }
  // Down first, over the bytes of whole rows (every channel alike) with 8-bit weights into 8.8
  // fixed point, which vectorises well; then across with 12-bit weights, only for the rows left.
  constexpr int kDownShift = 8, kAcrossShift = 12;
  const Taps down = MakeTaps(src.height, h, kDownShift);
  const Taps across = MakeTaps(src.width, w, kAcrossShift);
  const std::size_t rowBytes = static_cast<std::size_t>(src.width) * 4;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(from->data());
  std::vector<std::uint16_t> mid(rowBytes);
  constexpr int kAcross = kAcrossShift + 8;
  constexpr std::uint32_t kHalf = 1u << (kAcross - 1);
  for (int y = 0; y < h; ++y) {
    const auto yi = static_cast<std::size_t>(y);
    const std::uint32_t* wt = &down.weight[yi * static_cast<std::size_t>(down.stride)];
    const std::uint8_t* row = bytes + static_cast<std::size_t>(down.start[yi]) * rowBytes;
    const auto w0 = static_cast<std::uint16_t>(wt[0]);
    for (std::size_t i = 0; i < rowBytes; ++i) mid[i] = static_cast<std::uint16_t>(row[i] * w0);
    for (int k = 1; k < down.count[yi]; ++k) {
      row += rowBytes;
      const auto wk = static_cast<std::uint16_t>(wt[k]);
      for (std::size_t i = 0; i < rowBytes; ++i) mid[i] = static_cast<std::uint16_t>(mid[i] + row[i] * wk);
    }
    std::uint32_t* o = out.pixels.data() + yi * static_cast<std::size_t>(w);
    auto ch = [](std::uint32_t c) { return std::min<std::uint32_t>(255, (c + kHalf) >> kAcross); };
    for (int x = 0; x < w; ++x) {
      const auto xi = static_cast<std::size_t>(x);
      const std::uint32_t* wx = &across.weight[xi * static_cast<std::size_t>(across.stride)];
      const std::uint16_t* m = &mid[static_cast<std::size_t>(across.start[xi]) * 4];
      std::uint32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
      if (src.opaque) {  // alpha is 255 throughout: three channels to weigh
        for (int k = 0; k < across.count[xi]; ++k, m += 4) {
          c0 += m[0] * wx[k];
          c1 += m[1] * wx[k];
          c2 += m[2] * wx[k];
        }
        o[x] = 0xFF000000u | (ch(c2) << 16) | (ch(c1) << 8) | ch(c0);
        continue;
      }
      for (int k = 0; k < across.count[xi]; ++k, m += 4) {
        c0 += m[0] * wx[k];
        c1 += m[1] * wx[k];
        c2 += m[2] * wx[k];
        c3 += m[3] * wx[k];
      }
      o[x] = (ch(c3) << 24) | (ch(c2) << 16) | (ch(c1) << 8) | ch(c0);
    }
  }
  if (!src.opaque) {
    for (auto& p : out.pixels) {
      const std::uint32_t a = p >> 24;
      if (a == 0) {
        p = 0;
        continue;
      }
      auto un = [&](int shift) {
        return std::min<std::uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift;
      };
      p = (a << 24) | un(16) | un(8) | un(0);
    }
  }
  return out;
}

std::string EncodePng(const std::uint32_t* pixels, int width, int height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::shared_ptr<Image> Image::FromBytes(std::string_view bytes, int width, int height) {
  const ImageInfo info = ProbeImage(bytes);
  if (info.format == ImageFormat::None) return nullptr;
  const bool sized = width > 0 && height > 0;
  if (sized && (width > kMaxScaledSide || height > kMaxScaledSide)) return nullptr;
  std::shared_ptr<Image> img(new Image);
  if (info.format == ImageFormat::Jpeg && !sized) {
    // Decoded when its boxes are known.
    img->width_ = info.width;
    img->height_ = info.height;
    img->jpeg_ = std::make_shared<const std::string>(bytes);
    return img;
  }
  std::optional<Pixmap> px = info.format == ImageFormat::Png
                                 ? DecodePng(bytes)
                                 : DecodeJpeg(bytes, width, height);
  if (!px) return nullptr;
  if (sized && (px->width != width || px->height != height)) px = Resample(*px, width, height);
  img->width_ = px->width;
  img->height_ = px->height;
  img->base_ = std::make_shared<const Pixmap>(std::move(*px));
  return img;
}

std::shared_ptr<Image> Image::DeferredPng(std::string_view bytes) {
  const ImageInfo info = ProbeImage(bytes);
  if (info.format != ImageFormat::Png) return nullptr;
  std::shared_ptr<Image> img(new Image);
  img->width_ = info.width;
  img->height_ = info.height;
  img->png_ = std::make_shared<const std::string>(bytes);
  return img;
}

Image::~Image() { --live_; }

std::shared_ptr<const Pixmap> Image::ForBox(int w, int h) {
  if (w <= 0 || h <= 0 || w > kMaxScaledSide || h > kMaxScaledSide) return nullptr;
  std::lock_guard lock(m_);
  if (png_) {
    if (std::optional<Pixmap> px = DecodePng(*png_)) {
      base_ = std::make_shared<const Pixmap>(std::move(*px));
    } else {
      broken_ = true;
    }
    png_.reset();
  }
  if (base_ && base_->width == w && base_->height == h) return base_;
  if (broken_) return nullptr;
  std::shared_ptr<const Pixmap> largest;
  for (auto it = boxes_.begin(); it != boxes_.end();) {
    auto p = it->second.lock();
    if (!p) {
      it = boxes_.erase(it);
      continue;
    }
    if (it->first == std::pair{w, h}) return p;
    if (!largest || p->Bytes() > largest->Bytes()) largest = p;
    ++it;
  }
  std::optional<Pixmap> made;
  if (jpeg_) {
    made = DecodeJpeg(*jpeg_, w, h);
    if (made && (made->width != w || made->height != h)) made = Resample(*made, w, h);
  } else if (base_) {
    made = Resample(*base_, w, h);
  } else if (largest) {
    made = Resample(*largest, w, h);
  }
  if (!made || made->pixels.empty()) {
    broken_ = true;
    return nullptr;
  }
  auto shared = std::make_shared<const Pixmap>(std::move(*made));
  boxes_.emplace_back(std::pair{w, h}, shared);
  return shared;
}

void Image::DropSource() {
  std::lock_guard lock(m_);
  const bool anyBox = std::any_of(boxes_.begin(), boxes_.end(),
                                  [](const auto& b) { return !b.second.expired(); });
  if (!anyBox) return;
  jpeg_.reset();
  // Big decoded pixels go too; the boxes made from them stay.
  constexpr std::size_t kKeepDecodedBytes = 256u << 10;
  if (base_ && base_->Bytes() > kKeepDecodedBytes) base_.reset();
}

}  // namespace kit

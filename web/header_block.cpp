#include "web/header_block.h"

#include <string>

#include "platform/runtime/codepage.h"
#include "platform/runtime/commands.h"

namespace web {
namespace {

using rt::GbkText;

const GbkText kLineBreak("\r\n");
const GbkText kColon(":");

inline char Raise(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

GbkText HeaderName(const GbkText& line) {
  const int colon = rt::FindText(line, kColon);
  return colon < 1 ? GbkText() : rt::TrimSpaces(rt::TextLeft(line, colon - 1));
}

GbkText HeaderValue(const GbkText& line) {
  const int colon = rt::FindText(line, kColon);
  return colon < 1 ? GbkText() : rt::TrimSpaces(GbkText(line.view().substr(colon)));
}

GbkText CapitalizeFirst(const GbkText& text) {
  if (text.empty()) return {};
  std::string out = text.str();
  out[0] = Raise(out[0]);
  return GbkText(std::move(out));
}

GbkText NormalizeHeaderCase(const GbkText& block) {
  std::string out;
  out.reserve(block.size());
  for (const GbkText& piece : rt::SplitText(block, kLineBreak)) {
    const int colon = rt::FindText(piece, kColon);
    if (colon < 1) continue;
    if (!out.empty()) out += "\r\n";
    const std::size_t lineStart = out.size();
    out += piece.view();
    // Raise the name's first byte and every byte that follows a '-', walking characters so
    // that the second byte of a two-byte character is never taken for either.
    const std::string_view name = piece.view().substr(0, static_cast<std::size_t>(colon - 1));
    bool partStart = true;
    for (std::size_t c = 0; c < name.size();) {
      const std::size_t len = rt::cp::CharLen(name, c);
      if (partStart) out[lineStart + c] = Raise(out[lineStart + c]);
      partStart = len == 1 && name[c] == '-';
      c += len;
    }
  }
  return GbkText(std::move(out));
}

HeaderPairs SplitHeaderBlock(const GbkText& block) {
  HeaderPairs pairs;
  if (rt::FindText(block, kLineBreak) < 1) {
    pairs.emplace_back(HeaderName(block), HeaderValue(block));
    return pairs;
  }
  for (const GbkText& piece : rt::SplitText(block, kLineBreak)) {
    if (piece.empty()) continue;
    GbkText name = HeaderName(piece), value = HeaderValue(piece);
    // Of a block of several lines, a plain "Connection: keep-alive" line is not passed on.
    if (name == GbkText("Connection") && value == GbkText("keep-alive")) continue;
    pairs.emplace_back(std::move(name), std::move(value));
  }
  return pairs;
}

}  // namespace web

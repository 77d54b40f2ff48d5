// Header blocks and cookie lists as a server sends them. Input: a header block, a zero byte,
// the cookies sent, a zero byte, the cookies received. Properties: recased blocks keep only
// header lines and are stable; split pairs are trimmed; a merged cookie list holds no item
// twice, no deleted item, only items of the two lists and every live received item.
#include <set>
#include <string>

#include "platform/runtime/codepage.h"
#include "platform/runtime/commands.h"
#include "tests/fuzz/check.h"
#include "web/cookies.h"
#include "web/header_block.h"

namespace {

using rt::GbkText;

bool Trimmed(const GbkText& t) { return rt::TrimSpaces(t) == t; }

// Whether text splits at separator the same way byte by byte as character by character. A
// piece that ends in a lone byte of 0x80 or above takes the separator's first byte behind it
// as its second byte, so the separator is not seen there; texts like that split otherwise
// when joined again (a known fault, reported, that these checks leave out).
bool SplitsCleanly(const GbkText& text, const GbkText& separator) {
  for (const GbkText& piece : rt::SplitText(text, separator)) {
    const std::string_view v = piece.view();
    if (v.find(separator.view()) != std::string_view::npos) return false;
    std::size_t i = 0, last = 0;
    while (i < v.size()) {
      last = i;
      i += rt::cp::CharLen(v, i);
    }
    if (!v.empty() && i - last == 1 && static_cast<unsigned char>(v[last]) >= 0x80) return false;
  }
  return true;
}

void CheckBlock(const GbkText& block) {
  const GbkText recased = web::NormalizeHeaderCase(block);
  FUZZ_CHECK(recased.size() <= block.size());
  if (SplitsCleanly(block, "\r\n")) {
    FUZZ_CHECK(!recased.view().starts_with("\r\n") && !recased.view().ends_with("\r\n"));
    for (const GbkText& line : rt::SplitText(recased, "\r\n")) {
      FUZZ_CHECK(!line.empty() && rt::FindText(line, ":") >= 1);
    }
    FUZZ_CHECK(web::NormalizeHeaderCase(recased) == recased);
  }

  const web::HeaderPairs pairs = web::SplitHeaderBlock(block);
  if (rt::FindText(block, "\r\n") < 1) FUZZ_CHECK(pairs.size() == 1);
  for (const auto& [name, value] : pairs) {
    FUZZ_CHECK(Trimmed(name) && Trimmed(value));
    FUZZ_CHECK(rt::FindText(name, "\r\n") < 1 && rt::FindText(value, "\r\n") < 1);
    FUZZ_CHECK(rt::FindText(name, ":") < 1);
  }
}

void CheckCookies(GbkText sent, GbkText received) {
  GbkText old = sent, fresh = received;
  const GbkText merged = web::MergeCookies(old, fresh);
  FUZZ_CHECK(merged == old);
  FUZZ_CHECK(Trimmed(fresh) || fresh.view().ends_with("; "));

  const GbkText separator("; ");
  std::set<std::string> from, seen;
  bool splitsOtherwise = false;
  for (const GbkText& list : {rt::TrimSpaces(sent), rt::TrimSpaces(received)}) {
    GbkText l = list;
    if (l.view().ends_with(";")) l += " ";
    splitsOtherwise = splitsOtherwise || !SplitsCleanly(l, separator);
    for (const GbkText& item : rt::SplitText(l, separator)) from.insert(item.str());
  }
  for (const GbkText& item : rt::SplitText(merged, separator)) {
    FUZZ_CHECK(seen.insert(item.str()).second);
    FUZZ_CHECK(!item.view().ends_with("=deleted"));
    if (!splitsOtherwise) FUZZ_CHECK(from.count(item.str()) == 1);
  }
  // Every live received item is in the merged list (an empty item is no cookie).
  for (const GbkText& item : rt::SplitText(fresh, separator)) {
    if (!splitsOtherwise && !item.empty() && !item.view().ends_with("=deleted")) {
      FUZZ_CHECK(seen.count(item.str()) == 1);
    }
  }

  // Characters cut and put back together give the text again.
  rt::TextArray chars;
  const int n = web::SplitChars(received, chars);
  FUZZ_CHECK(n == chars.Count());
  std::string joined;
  for (const GbkText& c : chars) {
    FUZZ_CHECK(c.size() == 1 || c.size() == 2);
    joined += c.view();
  }
  FUZZ_CHECK(joined == received.str());
  const GbkText unique = web::RemoveDuplicateItems(received, separator, true);
  std::set<std::string> items;
  for (const GbkText& item : rt::SplitText(unique, separator)) FUZZ_CHECK(items.insert(item.str()).second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Parts parts(data, size);
  const GbkText block(parts.Next());
  const GbkText sent(parts.Next());
  const GbkText received(parts.Rest());
  CheckBlock(block);
  CheckCookies(sent, received);
  return 0;
}

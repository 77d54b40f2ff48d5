// Request header blocks: lines of "name: value" joined by CR LF. A block without CR LF is a
// single line. The first ':' of a line ends its name; names and values are trimmed of blanks
// and full-width blanks. Every routine leaves its argument unchanged and returns new texts
// owned by the caller.
#pragma once

#include <utility>
#include <vector>

#include "platform/runtime/types.h"

namespace web {

// The part of line in front of its first ':', trimmed; empty when there is no ':'.
rt::GbkText HeaderName(const rt::GbkText& line);
// The part of line behind its first ':', trimmed; empty when there is no ':'.
rt::GbkText HeaderValue(const rt::GbkText& line);
// text with its first byte raised when it is a-z; nothing else changes.
rt::GbkText CapitalizeFirst(const rt::GbkText& text);
// The header lines of block (lines holding a ':') with the first byte of the name and every
// byte behind a '-' in it raised; no byte is lowered. Lines without ':' and empty lines are
// dropped; the lines are joined by CR LF with none at either end.
rt::GbkText NormalizeHeaderCase(const rt::GbkText& block);

using HeaderPairs = std::vector<std::pair<rt::GbkText, rt::GbkText>>;
// The (name, value) pairs of block in order. A single-line block gives exactly one pair,
// two empty texts when it holds no ':'. A block of several lines skips its empty lines and
// a line that is exactly "Connection" / "keep-alive" after trimming; a line without ':'
// gives two empty texts.
HeaderPairs SplitHeaderBlock(const rt::GbkText& block);

}  // namespace web

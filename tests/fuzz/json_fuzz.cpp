// The JSON reader and the path reads over what it read. Input: a path, a zero byte, the
// document text (GBK). Properties: what the reader keeps writes out as text that reads back
// to the same text; the reads by path agree with each other.
#include <string>

#include "json/script_json.h"
#include "tests/fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Parts parts(data, size);
  const rt::GbkText path(parts.Next());
  const rt::GbkText text(parts.Rest());

  json::ScriptJson doc;
  json::ScriptErrorInfo info;
  const bool ok = doc.Parse(text, false, &info);
  if (info.Number != 0) {
    FUZZ_CHECK(!ok && info.Number == 1 && info.Line >= 1 && info.Column >= 1);
  }

  // Round trip: the written text reads back (directly) to a document that writes the same.
  const rt::GbkText written = doc.ToText();
  if (!written.empty()) {
    json::ScriptJson again;
    json::ScriptErrorInfo againInfo;
    again.Parse(written, true, &againInfo);
    FUZZ_CHECK(againInfo.Number == 0);
    FUZZ_CHECK(again.ToText() == written);
  }

  // Reads by path agree with each other.
  const std::int32_t type = doc.GetType(path);
  FUZZ_CHECK(type >= -1 && type <= 6 && type != 3);
  FUZZ_CHECK(doc.Exists(path) == (type > 0));
  rt::GbkText normalized = path;
  FUZZ_CHECK(doc.NormalizePath(normalized) == (type > 0));
  if (type > 0) FUZZ_CHECK(doc.GetType(normalized) == type);
  const std::int32_t count = doc.GetArrayCount(path);
  FUZZ_CHECK(count >= 0);
  if (type != 5) FUZZ_CHECK(count == 0);
  rt::TextArray names, values;
  const std::int32_t memberCount = doc.GetMemberNames(names, path);
  FUZZ_CHECK(memberCount == names.Count());
  if (type != 4) FUZZ_CHECK(memberCount == 0);
  const std::int32_t valueCount = doc.GetAllValues(values, path, true);
  FUZZ_CHECK(valueCount == values.Count());
  doc.GetText(path);
  doc.GetText(path, true);
  doc.GetNumber(path);
  if (count > 0) doc.GetArrayItemText(count - 1, path, true);
  if (type == 4 || type == 5) {
    // An object or array copied out by GetObject writes the same as in place.
    FUZZ_CHECK(doc.GetObject(path).ToText() == doc.GetJsonText(path));
  }
  return 0;
}

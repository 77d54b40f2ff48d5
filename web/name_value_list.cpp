/*
 * Keeps pairs in two parallel arrays that grow and shrink together, so one 1-based index addresses
 * both halves of a pair. Lookup, overwrite and removal share a linear search that stops at the
 * first match, while the renderers walk the arrays in insertion order. Each renderer writes a
 * separator after every pair and cuts the last one off at the end.
 */
#include "web/name_value_list.h"

#include <string>

#include "platform/runtime/commands.h"
#include "web/code_pages.h"
#include "web/text_cut.h"
#include "web/url_codec.h"

namespace web {
namespace {

using rt::GbkText;

// 1-based index of the first element equal to name, 0 when there is none.
int IndexOf(const rt::TextArray& names, const GbkText& name) {
  // Counting from 1 matches the arrays' indexing and leaves 0 free, so callers can test the result
  // directly as a condition.
  int k = 1;
  for (const GbkText& n : names) {
    if (n == name) return k;
    ++k;
  }
  return 0;
}

// Stored bytes percent-encoded as they are: unreserved characters kept, no conversion.
GbkText Encoded(const GbkText& text) { return UrlEncode(text, true, false); }

}  // namespace

void NameValueList::Add(const GbkText& name, const GbkText& value, rt::OptionalParam<bool> utf8) {
  // Lookups don't convert their argument, so a non-ASCII name stored this way is found only by its
  // UTF-8 bytes.
  if (utf8.value_or(false)) {
    names_.Append(TextToUtf8(name));
    values_.Append(TextToUtf8(value));
  } else {
    names_.Append(name);
    values_.Append(value);
  }
}

void NameValueList::AddQuery(const GbkText& query, rt::OptionalParam<bool> utf8) {
  const GbkText eq("=");
  for (const GbkText& piece : rt::SplitText(query, GbkText("&")))
    Add(TextBefore(piece, eq), TextAfter(piece, eq), utf8);
}

GbkText NameValueList::Get(const GbkText& name) const {
  const int k = IndexOf(names_, name);
  return k ? values_[k] : GbkText();
}

void NameValueList::Set(const GbkText& name, const GbkText& value) {
  // Later pairs of the same name keep their values.
  if (const int k = IndexOf(names_, name))
    values_[k] = value;
  else
    Add(name, value);
}

GbkText NameValueList::ToQueryString(rt::OptionalParam<bool> encode) const {
  const bool enc = encode.value_or(false);
  std::string out;
  for (int k = 1; k <= names_.Count(); ++k) {
    // The encoded temporary lives until the end of the statement, so its view is still valid while
    // the bytes are appended.
    out += enc ? Encoded(names_[k]).view() : names_[k].view();
    out += '=';
    out += enc ? Encoded(values_[k]).view() : values_[k].view();
    out += '&';
  }
  if (!out.empty()) out.pop_back();
  return GbkText(std::move(out));
}

GbkText NameValueList::ToHeaderText(rt::OptionalParam<bool> encode) const {
  const bool enc = encode.value_or(false);
  std::string out;
  for (int k = 1; k <= names_.Count(); ++k) {
    out += names_[k].view();
    out += ": ";
    out += enc ? Encoded(values_[k]).view() : values_[k].view();
    out += "\r\n";
  }
  // The check matters for an empty list, where size() - 2 would wrap around.
  if (!out.empty()) out.resize(out.size() - 2);
  return GbkText(std::move(out));
}

void NameValueList::GetNames(rt::TextArray& target) const { target = names_; }

void NameValueList::GetValues(rt::TextArray& target) const { target = values_; }

void NameValueList::Clear() {
  names_.Clear();
  values_.Clear();
}

void NameValueList::Remove(const GbkText& name) {
  if (const int k = IndexOf(names_, name)) {
    names_.RemoveAt(k);
    values_.RemoveAt(k);
  }
}

GbkText NameValueList::ToJsonText() const {
  std::string out = "{";
  for (int k = 1; k <= names_.Count(); ++k) {
    out += '"';
    out += names_[k].view();
    out += "\":\"";
    out += EscapeQuotes(values_[k]).view();
    out += "\",";
  }
  // With one pair the text is {"a":"1", here and loses its final comma; an empty list leaves just
  // "{", which has none to cut.
  GbkText text(std::move(out));
  TrimAffix(text, GbkText(","));
  return text + GbkText("}");
}

GbkText NameValueList::EscapeQuotes(const GbkText& text) {
  return ReplaceMany(text, {}, {}, {}, GbkText("\""), GbkText("\\\""));
}

GbkText NameValueList::TrimAffix(GbkText& text, const GbkText& affix) {
  const std::string_view a = affix.view();
  if (!a.empty()) {
    std::string_view t = text.view();
    if (t.ends_with(a)) t.remove_suffix(a.size());
    if (t.starts_with(a)) t.remove_prefix(a.size());
    // The sizes differ exactly when something was cut. The new text is built from the view before
    // the assignment replaces the bytes it points into.
    if (t.size() != text.size()) text = GbkText(t);
  }
  return text;
}

}  // namespace web

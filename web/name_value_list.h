// An ordered list of name/value text pairs, rendered as a query string, a header block or a
// flat JSON object. Names need not be unique; a lookup takes the first pair of a name, and
// names compare byte for byte. The list owns copies of its texts; a copy of a list is
// independent of it. One thread at a time.
#pragma once

#include "platform/runtime/types.h"

namespace web {

class NameValueList {
 public:
  // Appends (name, value); with utf8 both are stored as their UTF-8 bytes.
  void Add(const rt::GbkText& name, const rt::GbkText& value,
           rt::OptionalParam<bool> utf8 = {});
  // Adds a pair for every "&"-separated piece of query: the name in front of the piece's
  // first "=", the value behind its last "=" (both empty without "="). Nothing is decoded.
  void AddQuery(const rt::GbkText& query, rt::OptionalParam<bool> utf8 = {});
  // The value of the first pair named name; empty when there is none.
  rt::GbkText Get(const rt::GbkText& name) const;
  // Gives the first pair named name the value; appends (name, value) when there is none.
  void Set(const rt::GbkText& name, const rt::GbkText& value);
  // "name=value" joined by "&"; with encode names and values are percent-encoded as stored.
  rt::GbkText ToQueryString(rt::OptionalParam<bool> encode = {}) const;
  // "name: value" lines joined by CR LF, none at the end; with encode values are
  // percent-encoded, names never.
  rt::GbkText ToHeaderText(rt::OptionalParam<bool> encode = {}) const;
  // target becomes a copy of the names / values; what it held is dropped.
  void GetNames(rt::TextArray& target) const;
  void GetValues(rt::TextArray& target) const;
  void Clear();
  // Removes the first pair named name; nothing when there is none.
  void Remove(const rt::GbkText& name);
  // {"name":"value",...} on one line. Values get a backslash before every double quote and
  // are otherwise copied as they are (they are taken to be JSON string content already);
  // names are written unchanged.
  rt::GbkText ToJsonText() const;

  // A copy of text with a backslash in front of every double quote.
  static rt::GbkText EscapeQuotes(const rt::GbkText& text);
  // Removes affix once from the end of text, then once from its start (bytes, exact);
  // text receives the result and a copy is returned.
  static rt::GbkText TrimAffix(rt::GbkText& text, const rt::GbkText& affix);

 private:
  rt::TextArray names_;   // parallel: pair k is (names_[k], values_[k])
  rt::TextArray values_;
};

}  // namespace web

// ScriptJson: one JSON document, read and changed by path. Paths are member names, dotted
// paths and "[n]" indexes from 0 ("cname", "[0].cname", "a.b[2]"), made absolute against the
// document variable "da": a path whose first step is da and that leads somewhere from the
// root with da standing for the root is already absolute; any other path is taken from the
// root. So "da" alone is the root (unless the root is null or holds nothing) and a member
// named da is "da.da".
//
// The document is held natively: no script engine, no path or value is ever run as code.
// Texts cross the class's boundary as GBK and are Unicode inside; a character GBK lacks comes
// back as "?". Stored plain texts keep backslashes as U+2400, which every text read gives
// back as a backslash. Copies made by Copy share the document until one of them parses.
//
// Failures are results, never reports: false, "", 0, -1 from GetType, an empty list, or a
// sub-document holding null or nothing. A ScriptJson belongs to one thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/runtime/types.h"

namespace json {

class Value;
struct Document;

// What Parse reports of its reading, on request. A failed reading fills Number 1, Source
// "JSON", Description (what the reader met, in English), Line and Column (from 1, counting
// characters; in the content of a top-level JSON string when the failure lies there, the
// description then saying so); HelpFile, HelpContext and Text stay empty and 0. A successful
// reading leaves every field empty or 0.
struct ScriptErrorInfo {
  std::int32_t Number = 0;
  rt::GbkText Source;
  rt::GbkText Description;
  rt::GbkText HelpFile;
  std::int32_t HelpContext = 0;
  rt::GbkText Text;
  std::int32_t Line = 0;
  std::int32_t Column = 0;
};

// The handle GetEngine gives. Documents here live in the object itself, so there is no
// engine to hand out and the handle is always empty.
class ComObject {
 public:
  bool IsEmpty() const { return true; }
};

class ScriptJson {
 public:
  // A new document holding an empty object.
  ScriptJson();
  ~ScriptJson();
  // Moving leaves the source without a document: every operation on it then gives its
  // failure value, as for a document whose engine could not be made.
  ScriptJson(ScriptJson&&) noexcept;
  ScriptJson& operator=(ScriptJson&&) noexcept;
  ScriptJson(const ScriptJson&) = delete;
  ScriptJson& operator=(const ScriptJson&) = delete;

  // A second object on the same document: each sees the other's writes until one parses.
  ScriptJson Copy() const;
  // Gives this object a fresh document of its own holding an empty object.
  void Init();
  // Reads text into a fresh document: directly with isScript, else by unwrapping reading (a
  // blank text is nothing; a top-level JSON string's content is read once more). A failed
  // reading leaves null. True when the document now holds neither null nor nothing.
  bool Parse(const rt::GbkText& text, bool isScript = false,
             ScriptErrorInfo* errorInfo = nullptr);
  // The document's JSON text; "" when the root holds nothing.
  rt::GbkText ToText() const;
  // path := its absolute form; whether it leads to a value other than null or nothing.
  bool NormalizePath(rt::GbkText& path) const;
  const rt::GbkText& VarName() const;
  ComObject GetEngine() const { return {}; }

  // Reads.
  bool Exists(const rt::GbkText& path = {}) const;
  // 0 null or nothing, 1 boolean, 2 number, 4 object, 5 array, 6 text, -1 the path can't be
  // followed or is no path.
  std::int32_t GetType(const rt::GbkText& path = {}) const;
  rt::GbkText GetText(const rt::GbkText& path = {}, bool asJson = false) const;
  rt::GbkText GetArrayItemText(std::int32_t index = 0, const rt::GbkText& path = {},
                               bool asJson = false) const;
  rt::GbkText GetJsonText(const rt::GbkText& path = {}) const;
  double GetNumber(const rt::GbkText& path = {}) const;
  std::int32_t GetArrayCount(const rt::GbkText& path = {}) const;
  std::int32_t GetMemberNames(rt::TextArray& names, const rt::GbkText& path = {}) const;
  std::int32_t GetAllValues(rt::TextArray& values, const rt::GbkText& path = {},
                            bool recursive = false) const;
  // A new document holding a copy of the value, made by writing its JSON text and reading
  // that back by unwrapping reading.
  ScriptJson GetObject(const rt::GbkText& path = {}) const;
  ScriptJson GetArrayItemObject(std::int32_t index = 0, const rt::GbkText& path = {}) const;

  // Writes. Only the last step of a path can be new. Each gives false when it fails (and then
  // changes nothing), else its result taken as a boolean.
  bool Clear();
  bool SetValue(const rt::GbkText& path = {}, const rt::GbkText& value = {},
                bool isScript = false);
  bool SetScriptValue(const rt::GbkText& path = {}, const rt::GbkText& script = {});
  bool SetNumber(const rt::GbkText& path = {}, double number = 0);
  bool AddArrayMember(const rt::GbkText& value = {}, const rt::GbkText& path = {},
                      bool isScript = false, bool atFront = false);
  bool SetArrayItem(std::int32_t index = 0, const rt::GbkText& path = {},
                    const rt::GbkText& value = {}, bool isScript = false);
  bool RemoveArrayItem(std::int32_t index = 0, const rt::GbkText& path = {});
  bool DeleteMember(const rt::GbkText& path = {});

 private:
  explicit ScriptJson(std::shared_ptr<Document> doc);
  Value* Root() const;
  // A new document read back from the JSON text of v (null: a document holding nothing).
  static ScriptJson SubDocument(const Value* v);

  std::shared_ptr<Document> doc_;
};

}  // namespace json

#include "json/script_json.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "json/gbk.h"
#include "json/limits.h"
#include "json/path.h"
#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/commands.h"

namespace json {

struct Document {
  Value root = Value::NewObject();
};

namespace {

constexpr std::u16string_view kVarName = u"da";

std::u16string Unicode(const rt::GbkText& t) { return rt::cp::GbkToUtf16(t.view()); }

rt::GbkText Gbk(std::u16string_view s, bool placeholder) {
  std::string out;
  out.reserve(s.size() * 2);
  gbk::AppendText(out, s, placeholder);
  return rt::GbkText(std::move(out));
}

// The absolute form of a caller's path, as steps from the root. A path whose first step is
// "da" and that leads to a value (neither null nor nothing) with that step standing for the
// root is already absolute; any other path is taken from the root.
Path Absolute(Value& root, const rt::GbkText& text, bool* wasAbsolute = nullptr) {
  Path p(Unicode(text));
  if (p.FirstIsName(kVarName)) {
    Path q = p;
    q.DropFirst();
    if (Follow(q, root, q.steps().size()).Present()) {
      if (wasAbsolute) *wasAbsolute = true;
      return q;
    }
  }
  if (wasAbsolute) *wasAbsolute = false;
  return p;
}

Lookup Find(const Path& p, Value& root) { return Follow(p, root, p.steps().size()); }

// The path's value, or null when the path can't be followed or the place holds nothing.
const Value* Found(const Lookup& l) {
  return l.followed && l.value && !l.value->IsNothing() ? l.value : nullptr;
}

// Text to number as the platform converts it: blanks around, an optional sign, digits with
// an optional point (a digit on at least one side) and an optional exponent.
bool TextAsNumber(std::u16string_view s, double& out) {
  std::size_t i = 0, n = s.size();
  while (i < n && (s[i] == u' ' || s[i] == u'\t')) ++i;
  while (n > i && (s[n - 1] == u' ' || s[n - 1] == u'\t')) --n;
  std::string a;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    if (s[i] == u'-') a += '-';
    ++i;
  }
  auto digits = [&](std::string& into) {
    const std::size_t start = i;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') into += static_cast<char>(s[i++]);
    return i - start;
  };
  std::size_t count = digits(a);
  a += '.';
  if (i < n && s[i] == u'.') {
    ++i;
    count += digits(a);
  }
  if (count == 0) return false;
  a += '0';
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    a += 'e';
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
      if (s[i] == u'-') a += '-';
      ++i;
    }
    if (digits(a) == 0) return false;
  }
  if (i != n) return false;
  out = DecimalToDouble(a);
  return true;
}

bool TextAsBoolean(std::u16string_view s) {
  std::size_t i = 0, n = s.size();
  while (i < n && (s[i] == u' ' || s[i] == u'\t')) ++i;
  while (n > i && (s[n - 1] == u' ' || s[n - 1] == u'\t')) --n;
  if (n - i == 4) {
    bool word = true;
    for (std::size_t k = 0; k < 4; ++k)
      word = word && (s[i + k] | 0x20) == u"true"[k];
    if (word) return true;
  }
  double d;
  return TextAsNumber(s, d) && d != 0;
}

// A value taken as a number: booleans as -1 and 0; objects and arrays (the platform's own
// case) as 0.
double AsNumber(const Value& v) {
  double d = 0;
  switch (v.kind()) {
    case Kind::Number: return v.number();
    case Kind::Boolean: return v.boolean() ? -1 : 0;
    case Kind::Text: return TextAsNumber(v.text(), d) ? d : 0;
    default: return 0;
  }
}

// A value taken as a boolean; objects and arrays (the platform's own case) are true.
bool AsBoolean(const Value& v) {
  switch (v.kind()) {
    case Kind::Boolean: return v.boolean();
    case Kind::Number: return v.number() != 0;
    case Kind::Text: return TextAsBoolean(v.text());
    case Kind::Array:
    case Kind::Object: return true;
    default: return false;
  }
}

// The place at the end of an absolute path, for a store: the root, a member of an object
// (made, holding nothing, when new), or a place of an array (the array lengthened to reach
// it). Null when the path is no path, its parent can't be followed or is null or nothing,
// or the place would lie at or beyond kMaxGrownArrayLength. noEffect: the parent is an array
// and the last step a name, or the parent is a text, number or boolean.
Value* Place(const Path& p, Value& root, bool& noEffect) {
  noEffect = false;
  if (!p.valid()) return nullptr;
  const auto& steps = p.steps();
  if (steps.empty()) return &root;
  const Lookup parent = Follow(p, root, steps.size() - 1);
  if (!parent.Present()) return nullptr;
  Value& pv = *parent.value;
  const Step& last = steps.back();
  if (pv.kind() == Kind::Object) return &pv.object().Slot(p.Name(last));
  if (pv.kind() == Kind::Array && last.isIndex) {
    auto& items = pv.array().items;
    if (last.index >= items.size()) {
      if (last.index >= kMaxGrownArrayLength) return nullptr;
      items.resize(last.index + 1);
    }
    return &items[last.index];
  }
  noEffect = true;
  return nullptr;
}

// Stores v at the path; gives false when the store fails. A store without effect succeeds.
bool Store(const Path& p, Value& root, Value v) {
  bool noEffect;
  Value* place = Place(p, root, noEffect);
  if (place) *place = std::move(v);
  return place || noEffect;
}

// Merges source into target (an object, or an array reached on the way) in member order,
// changing target in place:
// - an array target gains the elements of an array source at its end; a source that is no
//   array adds nothing (our choice);
// - an object target takes each member of the source (the places of an array source, named
//   by their digits): a missing member, or one holding nothing, a text, a boolean or a number
//   (our choice: replaced like a text, where the script library stopped with a failure),
//   becomes the source's member; an object or array member merges with it; a null member
//   can't take members, so the merge stops there with false, the members before it merged;
// - a null, text, number or boolean source has no members and changes nothing (our choice
//   for null).
// Works without recursion; source is consumed.
bool Merge(Value& target, Value& source) {
  struct Frame {
    Value* target;
    Value* source;
    std::size_t next;
  };
  std::vector<Frame> open{{&target, &source, 0}};
  char digits[24];
  while (!open.empty()) {
    Frame& f = open.back();
    Value& s = *f.source;
    if (f.target->kind() == Kind::Array) {
      auto& items = f.target->array().items;
      if (s.kind() == Kind::Array)
        for (Value& e : s.array().items) items.push_back(std::move(e));
      open.pop_back();
      continue;
    }
    Object& t = f.target->object();
    const std::size_t count = s.kind() == Kind::Object  ? s.object().size()
                              : s.kind() == Kind::Array ? s.array().items.size()
                                                        : 0;
    if (f.next == count) {
      open.pop_back();
      continue;
    }
    const std::size_t k = f.next++;
    std::u16string name;
    Value* sv;
    if (s.kind() == Kind::Object) {
      name = s.object().members()[k].name;
      sv = &s.object().members()[k].value;
    } else {
      const char* end = std::to_chars(digits, digits + sizeof digits, k).ptr;
      name.assign(static_cast<const char*>(digits), end);
      sv = &s.array().items[k];
    }
    Value* tm = t.Find(name);
    if (tm && tm->IsContainer()) {
      open.push_back({tm, sv, 0});  // f is not used after this
      continue;
    }
    if (tm && tm->kind() == Kind::Null) return false;
    t.Slot(name) = std::move(*sv);
  }
  return true;
}

rt::GbkText RelativeForm(const rt::GbkText& path) {
  if (path.empty()) return rt::GbkText("da");
  if (path.byte(0) == '[') return rt::GbkText("da") + path;
  return rt::GbkText("da.") + path;
}

}  // namespace

ScriptJson::ScriptJson() : doc_(std::make_shared<Document>()) {}
ScriptJson::ScriptJson(std::shared_ptr<Document> doc) : doc_(std::move(doc)) {}
ScriptJson::~ScriptJson() = default;
ScriptJson::ScriptJson(ScriptJson&&) noexcept = default;
ScriptJson& ScriptJson::operator=(ScriptJson&&) noexcept = default;

Value* ScriptJson::Root() const { return doc_ ? &doc_->root : nullptr; }

ScriptJson ScriptJson::Copy() const { return ScriptJson(doc_); }

void ScriptJson::Init() { doc_ = std::make_shared<Document>(); }

const rt::GbkText& ScriptJson::VarName() const {
  static const rt::GbkText name("da");
  return name;
}

bool ScriptJson::Parse(const rt::GbkText& text, bool isScript, ScriptErrorInfo* errorInfo) {
  if (!doc_) return false;
  doc_ = std::make_shared<Document>();
  Value v;
  ReadFailure failure;
  const bool ok = isScript ? ReadDirect(text.view(), v, &failure)
                           : ReadUnwrapping(text.view(), v, &failure);
  doc_->root = ok ? std::move(v) : Value::Null();
  if (errorInfo) {
    *errorInfo = ScriptErrorInfo();
    if (!ok) {
      errorInfo->Number = 1;
      errorInfo->Source = "JSON";
      std::string why = failure.inContent ? "in the content of the text: " : "";
      why += failure.description;
      errorInfo->Description = rt::GbkText(std::move(why));
      errorInfo->Line = failure.line;
      errorInfo->Column = failure.column;
    }
  }
  return !doc_->root.IsVoid();
}

rt::GbkText ScriptJson::ToText() const {
  if (!doc_) return {};
  std::string out;
  WriteJson(doc_->root, out);
  return rt::GbkText(std::move(out));
}

bool ScriptJson::NormalizePath(rt::GbkText& path) const {
  if (!doc_) {
    path = RelativeForm(path);
    return false;
  }
  bool wasAbsolute;
  const Path p = Absolute(doc_->root, path, &wasAbsolute);
  if (!wasAbsolute) path = RelativeForm(path);
  return Find(p, doc_->root).Present();
}

bool ScriptJson::Exists(const rt::GbkText& path) const {
  if (!doc_) return false;
  return Find(Absolute(doc_->root, path), doc_->root).Present();
}

std::int32_t ScriptJson::GetType(const rt::GbkText& path) const {
  if (!doc_) return -1;
  const Lookup l = Find(Absolute(doc_->root, path), doc_->root);
  if (!l.followed) return -1;
  if (!l.value) return 0;
  switch (l.value->kind()) {
    case Kind::Boolean: return 1;
    case Kind::Number: return 2;
    case Kind::Object: return 4;
    case Kind::Array: return 5;
    case Kind::Text: return 6;
    default: return 0;
  }
}

rt::GbkText ScriptJson::GetText(const rt::GbkText& path, bool asJson) const {
  if (!doc_) return {};
  const Value* v = Found(Find(Absolute(doc_->root, path), doc_->root));
  if (!v) return {};
  std::string out;
  if (asJson)
    WriteJson(*v, out);
  else
    AppendValueText(*v, out);
  return rt::GbkText(std::move(out));
}

rt::GbkText ScriptJson::GetArrayItemText(std::int32_t index, const rt::GbkText& path,
                                         bool asJson) const {
  if (!doc_) return {};
  Path p = Absolute(doc_->root, path);
  p.AppendIndex(index);
  const Value* v = Found(Find(p, doc_->root));
  if (!v) return {};
  if (!asJson) return v->kind() == Kind::Text ? Gbk(v->text(), true) : rt::GbkText();
  std::string out;
  WriteJson(*v, out);
  return rt::GbkText(std::move(out));
}

rt::GbkText ScriptJson::GetJsonText(const rt::GbkText& path) const { return GetText(path, true); }

double ScriptJson::GetNumber(const rt::GbkText& path) const {
  if (!doc_) return 0;
  const Value* v = Found(Find(Absolute(doc_->root, path), doc_->root));
  return v ? AsNumber(*v) : 0;
}

std::int32_t ScriptJson::GetArrayCount(const rt::GbkText& path) const {
  if (!doc_) return 0;
  const Value* v = Found(Find(Absolute(doc_->root, path), doc_->root));
  if (!v || v->kind() != Kind::Array) return 0;
  return static_cast<std::int32_t>(std::min<std::size_t>(v->array().items.size(), INT32_MAX));
}

std::int32_t ScriptJson::GetMemberNames(rt::TextArray& names, const rt::GbkText& path) const {
  // The names are joined with CR LF and split again, so a name holding CR LF comes back in
  // pieces and an empty last name is lost, as callers of the joined list have always seen.
  std::string joined;
  const Value* v = doc_ ? Found(Find(Absolute(doc_->root, path), doc_->root)) : nullptr;
  if (v && v->kind() == Kind::Object) {
    bool first = true;
    for (const Member& m : v->object().members()) {
      if (!first) joined += "\r\n";
      first = false;
      gbk::AppendText(joined, m.name, false);
    }
  }
  names = rt::SplitText(rt::GbkText(std::move(joined)), rt::GbkText("\r\n"));
  return names.Count();
}

std::int32_t ScriptJson::GetAllValues(rt::TextArray& values, const rt::GbkText& path,
                                      bool recursive) const {
  using namespace rt::literals;
  const rt::GbkText& separator = "[2020年7月20日20时0分0秒]"_gbk;
  // Leaves in order, depth first; joined with the separator and split again, so a leaf that
  // holds the separator comes back in pieces and an empty last leaf is lost.
  std::string joined;
  bool first = true;
  auto leaf = [&](const Value& v) {
    if (!first) joined += separator.view();
    first = false;
    char buf[32];
    switch (v.kind()) {
      case Kind::Text: gbk::AppendText(joined, v.text(), false); break;
      case Kind::Number: joined.append(buf, FormatNumber(v.number(), buf)); break;
      default: joined += v.boolean() ? "true" : "false"; break;
    }
  };
  const Value* v = doc_ ? Found(Find(Absolute(doc_->root, path), doc_->root)) : nullptr;
  if (v && v->IsContainer()) {
    struct Frame {
      const Value* container;
      std::size_t next;
    };
    std::vector<Frame> open{{v, 0}};
    while (!open.empty()) {
      Frame& f = open.back();
      const Value* c = f.container;
      const std::size_t count =
          c->kind() == Kind::Array ? c->array().items.size() : c->object().size();
      if (f.next == count) {
        open.pop_back();
        continue;
      }
      const Value& e = c->kind() == Kind::Array ? c->array().items[f.next]
                                                : c->object().members()[f.next].value;
      ++f.next;
      if (e.IsContainer()) {
        if (recursive) open.push_back({&e, 0});
      } else if (!e.IsVoid()) {
        leaf(e);
      }
    }
  }
  values = rt::SplitText(rt::GbkText(std::move(joined)), separator);
  return values.Count();
}

ScriptJson ScriptJson::SubDocument(const Value* v) {
  std::u16string text;
  if (v) WriteJson(*v, text);
  ScriptJson sub;
  Value read;
  sub.doc_->root = ReadUnwrapping(std::u16string_view(text), read) ? std::move(read)
                                                                    : Value::Null();
  return sub;
}

ScriptJson ScriptJson::GetObject(const rt::GbkText& path) const {
  return SubDocument(doc_ ? Found(Find(Absolute(doc_->root, path), doc_->root)) : nullptr);
}

ScriptJson ScriptJson::GetArrayItemObject(std::int32_t index, const rt::GbkText& path) const {
  if (!doc_) return SubDocument(nullptr);
  Path p = Absolute(doc_->root, path);
  p.AppendIndex(index);
  return SubDocument(Found(Find(p, doc_->root)));
}

bool ScriptJson::Clear() {
  if (!doc_) return false;
  doc_->root = Value::NewObject();
  return true;
}

bool ScriptJson::SetValue(const rt::GbkText& path, const rt::GbkText& value, bool isScript) {
  if (!doc_) return false;
  Value& root = doc_->root;
  const Path p = Absolute(root, path);
  if (!isScript) {
    // A plain text keeps its backslashes as the placeholder U+2400.
    std::u16string text = Unicode(value);
    std::replace(text.begin(), text.end(), u'\\', gbk::kPlaceholder);
    const bool result = TextAsBoolean(text);
    return Store(p, root, Value::Text(std::move(text))) && result;
  }
  const Lookup l = Find(p, root);
  if (l.Present() && l.value->kind() == Kind::Object) {
    Value source;
    if (!ReadDirect(value.empty() ? std::string_view("{}") : value.view(), source)) return false;
    return Merge(*l.value, source);
  }
  // Anywhere else the value is read by unwrapping reading and stored; an empty value (our
  // choice) leaves the place holding nothing, as SetScriptValue does with an empty script.
  Value v;
  if (!ReadUnwrapping(value.view(), v)) return false;
  const bool result = AsBoolean(v);
  return Store(p, root, std::move(v)) && result;
}

bool ScriptJson::SetScriptValue(const rt::GbkText& path, const rt::GbkText& script) {
  if (!doc_) return false;
  Value v;
  if (!ReadUnwrapping(script.view(), v)) return false;
  const bool result = AsBoolean(v);
  return Store(Absolute(doc_->root, path), doc_->root, std::move(v)) && result;
}

bool ScriptJson::SetNumber(const rt::GbkText& path, double number) {
  if (!doc_ || !std::isfinite(number)) return false;
  // Stored as the decimal of 13 significant digits nearest to the number.
  double stored = 0;
  if (!ReadNumber(rt::ToText(number).view(), stored)) return false;
  return Store(Absolute(doc_->root, path), doc_->root, Value::Number(stored)) && stored != 0;
}

bool ScriptJson::AddArrayMember(const rt::GbkText& value, const rt::GbkText& path,
                                bool isScript, bool atFront) {
  if (!doc_) return false;
  Value& root = doc_->root;
  const Path p = Absolute(root, path);
  Value element;
  const bool hasElement = !isScript || !value.empty();  // empty with isScript: no element
  if (!isScript)
    element = Value::Text(Unicode(value));
  else if (hasElement && !ReadDirect(value.view(), element))
    return false;
  bool noEffect;
  Value* target = Place(p, root, noEffect);
  if (!target) return false;  // includes a name step on an array and a scalar parent
  if (target->kind() != Kind::Array) *target = Value::NewArray();
  auto& items = target->array().items;
  if (hasElement) {
    if (atFront)
      items.insert(items.begin(), std::move(element));
    else
      items.push_back(std::move(element));
  }
  // The result is the new element count, taken as a boolean, at the front as at the end.
  return !items.empty();
}

bool ScriptJson::SetArrayItem(std::int32_t index, const rt::GbkText& path,
                              const rt::GbkText& value, bool isScript) {
  if (!doc_) return false;
  Path p = Absolute(doc_->root, path);
  p.AppendIndex(index);
  Value v;
  if (!isScript)
    v = Value::Text(Unicode(value));
  else if (value.empty() || !ReadDirect(value.view(), v))
    return false;
  const bool result = AsBoolean(v);
  return Store(p, doc_->root, std::move(v)) && result;
}

bool ScriptJson::RemoveArrayItem(std::int32_t index, const rt::GbkText& path) {
  if (!doc_) return false;
  const Lookup l = Find(Absolute(doc_->root, path), doc_->root);
  if (!l.followed || !l.value || l.value->kind() != Kind::Array) return false;
  auto& items = l.value->array().items;
  const std::int64_t size = static_cast<std::int64_t>(items.size());
  const std::int64_t at = index < 0 ? std::max<std::int64_t>(0, size + index) : index;
  if (at < size) items.erase(items.begin() + at);
  return true;  // the list of removed elements, an array, taken as a boolean
}

bool ScriptJson::DeleteMember(const rt::GbkText& path) {
  if (!doc_) return false;
  const Path p = Absolute(doc_->root, path);
  if (!p.valid() || p.steps().empty()) return false;  // no path, or the root
  const Lookup parent = Follow(p, doc_->root, p.steps().size() - 1);
  if (!parent.Present()) return false;
  Value& pv = *parent.value;
  const Step& last = p.steps().back();
  if (pv.kind() == Kind::Object) {
    pv.object().Remove(p.Name(last));
  } else if (pv.kind() == Kind::Array && last.isIndex && last.index < pv.array().items.size()) {
    pv.array().items[last.index] = Value();  // the place holds nothing; the count stays
  }
  return true;
}

}  // namespace json

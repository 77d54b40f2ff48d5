// The document model: null, booleans, numbers, texts (UTF-16 code units, lone surrogates
// kept), arrays whose places may hold nothing, and objects of ordered, distinctly named
// members that may hold nothing. Values own their children; moving is cheap, copying is not
// offered. Destroying a value of any depth uses no recursion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace json {

enum class Kind : std::uint8_t { Nothing, Null, Boolean, Number, Text, Array, Object };

class Array;
class Object;

class Value {
 public:
  Value() noexcept : kind_(Kind::Nothing), number_(0) {}
  ~Value() { Reset(); }
  Value(Value&& o) noexcept { MoveFrom(o); }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      Reset();
      MoveFrom(o);
    }
    return *this;
  }
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;

  static Value Null() { return Value(Kind::Null); }
  static Value Boolean(bool b) {
    Value v(Kind::Boolean);
    v.boolean_ = b;
    return v;
  }
  static Value Number(double n) {
    Value v(Kind::Number);
    v.number_ = n;
    return v;
  }
  static Value Text(std::u16string s) {
    Value v(Kind::Text);
    new (&v.text_) std::u16string(std::move(s));
    return v;
  }
  static Value NewArray();
  static Value NewObject();

  Kind kind() const { return kind_; }
  bool IsNothing() const { return kind_ == Kind::Nothing; }
  // Null or nothing: the values that can't be followed further and that Exists rejects.
  bool IsVoid() const { return kind_ == Kind::Nothing || kind_ == Kind::Null; }
  bool IsContainer() const { return kind_ == Kind::Array || kind_ == Kind::Object; }

  bool boolean() const { return boolean_; }
  double number() const { return number_; }
  const std::u16string& text() const { return text_; }
  std::u16string& text() { return text_; }
  Array& array() { return *array_; }
  const Array& array() const { return *array_; }
  Object& object() { return *object_; }
  const Object& object() const { return *object_; }

 private:
  explicit Value(Kind k) noexcept : kind_(k), number_(0) {}
  void Reset() noexcept {
    if (kind_ == Kind::Text)
      text_.~basic_string();
    else if (IsContainer())
      ReleaseContainer();
    kind_ = Kind::Nothing;
  }
  void MoveFrom(Value& o) noexcept {
    kind_ = o.kind_;
    switch (kind_) {
      case Kind::Text:
        new (&text_) std::u16string(std::move(o.text_));
        o.text_.~basic_string();
        break;
      case Kind::Array: array_ = o.array_; break;
      case Kind::Object: object_ = o.object_; break;
      case Kind::Boolean: boolean_ = o.boolean_; break;
      case Kind::Number: number_ = o.number_; break;
      default: break;  // null and nothing carry nothing
    }
    o.kind_ = Kind::Nothing;
  }
  void ReleaseContainer() noexcept;
  // Moves the container children of this array or object into pending.
  void TakeContainerChildren(std::vector<Value>& pending) noexcept;

  Kind kind_;
  union {
    bool boolean_;
    double number_;
    std::u16string text_;
    Array* array_;
    Object* object_;
  };
};

class Array {
 public:
  std::vector<Value> items;
};

struct Member {
  std::u16string name;
  Value value;
};

// Members in order with distinct names. Large objects keep an open-addressing index of
// member positions so lookups stay O(1). Removing a member of a large object only marks it;
// the marked members are dropped together when they make up half the object or when the
// members are next looked at in order, so removing members one by one stays O(1) a call.
class Object {
 public:
  const std::vector<Member>& members() const {
    Compact();
    return members_;
  }
  std::vector<Member>& members() {
    Compact();
    return members_;
  }
  std::size_t size() const { return members_.size() - (removed_ ? removed_->count : 0); }

  Value* Find(std::u16string_view name);
  const Value* Find(std::u16string_view name) const {
    return const_cast<Object*>(this)->Find(name);
  }
  // The member of that name: an existing one keeps its place, a new one (holding nothing)
  // goes to the end.
  Value& Slot(std::u16string_view name);
  void Remove(std::u16string_view name);

 private:
  std::ptrdiff_t IndexOf(std::u16string_view name) const;
  std::size_t SlotOf(std::size_t position) const;
  // Drops the marked members and makes the index anew.
  void Compact() const;
  void Rebuild() const;
  void AddToIndex(std::size_t position) const;

  // Mutable for Compact, which changes how the members are kept, not which they are. A
  // document belongs to one thread, so a reader never races it.
  struct Removed {
    std::vector<bool> marks;  // per member
    std::size_t count = 0;
  };
  mutable std::vector<Member> members_;
  mutable std::vector<std::uint32_t> index_;  // position + 1 per slot, 0 free, kGone removed
  mutable std::unique_ptr<Removed> removed_;  // only while some members are marked removed
};

inline Value Value::NewArray() {
  Value v(Kind::Array);
  v.array_ = new Array;
  return v;
}
inline Value Value::NewObject() {
  Value v(Kind::Object);
  v.object_ = new Object;
  return v;
}

}  // namespace json

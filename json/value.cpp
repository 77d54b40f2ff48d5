#include "json/value.h"

#include "json/limits.h"

namespace json {

void Value::TakeContainerChildren(std::vector<Value>& pending) noexcept {
  if (kind_ == Kind::Array) {
    for (Value& v : array_->items)
      if (v.IsContainer()) pending.push_back(std::move(v));
  } else {
    for (Member& m : object_->members())
      if (m.value.IsContainer()) pending.push_back(std::move(m.value));
  }
}

// A deep tree is taken apart from a list of pending containers instead of by recursion:
// each container gives up its container children before it is deleted, so no destructor
// below this one ever meets a nested container.
void Value::ReleaseContainer() noexcept {
  std::vector<Value> pending;
  TakeContainerChildren(pending);
  while (!pending.empty()) {
    Value v = std::move(pending.back());
    pending.pop_back();
    v.TakeContainerChildren(pending);
  }  // v, now shallow, is destroyed here
  if (kind_ == Kind::Array)
    delete array_;
  else
    delete object_;
}

namespace {
std::size_t HashName(std::u16string_view name) {
  std::uint64_t h = 1469598103934665603ull;
  for (char16_t c : name) h = (h ^ c) * 1099511628211ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}
}  // namespace

namespace {
constexpr std::uint32_t kGone = 0xFFFFFFFF;  // an index slot whose member was removed
}  // namespace

std::ptrdiff_t Object::IndexOf(std::u16string_view name) const {
  if (index_.empty()) {
    for (std::size_t i = 0; i < members_.size(); ++i)
      if (members_[i].name == name) return static_cast<std::ptrdiff_t>(i);
    return -1;
  }
  const std::size_t mask = index_.size() - 1;
  for (std::size_t s = HashName(name) & mask;; s = (s + 1) & mask) {
    const std::uint32_t p = index_[s];
    if (p == 0) return -1;
    if (p != kGone && members_[p - 1].name == name) return p - 1;
  }
}

std::size_t Object::SlotOf(std::size_t position) const {
  const std::size_t mask = index_.size() - 1;
  std::size_t s = HashName(members_[position].name) & mask;
  while (index_[s] != position + 1) s = (s + 1) & mask;
  return s;
}

void Object::AddToIndex(std::size_t position) const {
  const std::size_t mask = index_.size() - 1;
  std::size_t s = HashName(members_[position].name) & mask;
  while (index_[s] != 0) s = (s + 1) & mask;
  index_[s] = static_cast<std::uint32_t>(position + 1);
}

void Object::Rebuild() const {
  index_.clear();
  if (members_.size() <= kObjectIndexThreshold) return;
  std::size_t n = 32;
  while (n < members_.size() * 2) n *= 2;
  index_.assign(n, 0);
  for (std::size_t i = 0; i < members_.size(); ++i) AddToIndex(i);
}

void Object::Compact() const {
  if (!removed_) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < members_.size(); ++i)
    if (!removed_->marks[i]) {
      if (kept != i) members_[kept] = std::move(members_[i]);
      ++kept;
    }
  members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(kept), members_.end());
  removed_.reset();
  Rebuild();
}

Value* Object::Find(std::u16string_view name) {
  const std::ptrdiff_t i = IndexOf(name);
  return i < 0 ? nullptr : &members_[static_cast<std::size_t>(i)].value;
}

Value& Object::Slot(std::u16string_view name) {
  if (const std::ptrdiff_t i = IndexOf(name); i >= 0)
    return members_[static_cast<std::size_t>(i)].value;
  // Room for more members from the second one on: an object of one member (all of them, in
  // a deeply nested document) keeps room for just that one.
  if (members_.size() == 1) members_.reserve(8);
  members_.push_back(Member{std::u16string(name), Value()});
  if (removed_) removed_->marks.push_back(false);
  if (index_.empty() ? members_.size() > kObjectIndexThreshold
                     : members_.size() * 2 > index_.size())
    removed_ ? Compact() : Rebuild();  // Compact makes the index anew too
  else if (!index_.empty())
    AddToIndex(members_.size() - 1);
  return members_.back().value;
}

void Object::Remove(std::u16string_view name) {
  const std::ptrdiff_t i = IndexOf(name);
  if (i < 0) return;
  const auto p = static_cast<std::size_t>(i);
  if (index_.empty()) {  // small: no index to keep
    members_.erase(members_.begin() + i);
    return;
  }
  index_[SlotOf(p)] = kGone;
  if (!removed_) {
    removed_ = std::make_unique<Removed>();
    removed_->marks.assign(members_.size(), false);
  }
  removed_->marks[p] = true;
  members_[p].value = Value();  // what it held goes now
  if (++removed_->count * 2 >= members_.size()) Compact();
}

}  // namespace json

// The scene and the kit's commands. Every command takes the kit lock for its change and lets
// it go before anything of the program's runs; pictures are decoded outside the lock.
#include "platform/kit/engine.h"

#include <algorithm>
#include <cstring>

#include "platform/kit/geometry.h"
#include "platform/kit/limits.h"
#include "platform/runtime/codepage.h"

namespace kit {
namespace detail {

// The first call creates the engine, and the language makes that creation thread-safe, so the
// scene and its lock can be used before StartEngine adds a backend.
Engine& E() {
  static Engine* engine = new Engine;  // never destroyed: workers may outlive main
  return *engine;
}

// Call with the lock held and use the pointer only while holding it: DestroyWindowNow may free the
// window as soon as the lock is released.
Window* FindWindow(std::string_view id) {
  for (auto& w : E().windows) {
    if (w->id == id) return w.get();
  }
  return nullptr;
}

Unit* FindUnit(const rt::UnitRef& ref) {
  Window* w = FindWindow(ref.window);
  if (!w) return nullptr;
  auto it = w->byId.find(ref.unit);
  return it == w->byId.end() ? nullptr : it->second;
}

// A control handle is simply the handle of a list unit. Handles of other unit types give null
// here, so the item and element commands can't reach them.
Unit* FindControl(KitControl ctl) {
  auto it = E().units.find(ctl);
  if (it == E().units.end() || !IsList(*it->second)) return nullptr;
  return it->second;
}

// Lock held. The mark stays on the window even when there is no backend to wake yet.
void Touch(Window* w) {
  if (!w) return;
  w->dirty = true;
  if (E().backend) E().backend->Wake();
}

// Call without the lock, because handlers and routines may use kit commands that take it. Within
// one call the handler and routine come first, then minimising, then closing, so a handler still
// finds its window in place.
void RunCalls(Calls& calls) {
  for (Call& c : calls) {
    if (c.handler) c.handler(c.arg, 0, 0, 0);
    if (c.routine) {
      const auto& a = c.args;
      c.routine(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    }
    if (!c.minimiseWindow.empty()) {
      std::lock_guard lock(E().lock);
      // Looked up by id again, since the handler just run may have destroyed the window.
      if (Window* w = FindWindow(c.minimiseWindow)) {
        w->minimised = true;
        if (E().backend) E().backend->Minimise(*w);
      }
    }
    if (!c.closeWindow.empty()) DestroyWindowNow(c.closeWindow);
  }
  calls.clear();
}

// Pass now as true only on the GUI thread with the lock released; otherwise the calls are queued
// and run in RunPosted.
void RunCallsOnGui(Calls calls, bool now) {
  if (calls.empty()) return;
  if (now) {
    RunCalls(calls);
  } else {
    // The lambda is mutable because RunCalls empties the list it is given.
    Post([calls = std::move(calls)]() mutable { RunCalls(calls); });
  }
}

// Takes the lock itself, so it must not be called with the lock held. Tasks posted before there is
// a backend wait in the queue.
void Post(std::function<void()> task) {
  {
    std::lock_guard lock(E().lock);
    E().posted.push_back(std::move(task));
    if (E().backend) E().backend->Wake();
  }
  E().postedCv.notify_all();
}

// Runs tasks in the order posted until the queue is empty, including those that a running task
// adds.
void RunPosted() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(E().lock);
      if (E().posted.empty()) return;
      // Moved out before the lock is released, so the task runs unlocked and can post more work or
      // use kit commands.
      task = std::move(E().posted.front());
      E().posted.pop_front();
    }
    task();
  }
}

void DestroyWindowNow(std::string_view id) {
  std::unique_ptr<Window> gone;
  {
    std::lock_guard lock(E().lock);
    auto& ws = E().windows;
    auto it = std::find_if(ws.begin(), ws.end(), [&](auto& w) { return w->id == id; });
    // An id already gone is ignored, so a window whose destruction was queued twice does no harm
    // the second time.
    if (it == ws.end()) return;
    gone = std::move(*it);
    ws.erase(it);
    // The handles go under the same lock as the window, so FindControl can't return a unit that is
    // about to be freed.
    for (auto& u : gone->units) E().units.erase(u->handle);
    if (E().backend) E().backend->DestroyNative(*gone);
  }
  E().postedCv.notify_all();
  // Units, rows and their pictures are freed here, outside the lock.
}

namespace {

std::int32_t Opt(const OptInt& v, std::int32_t fallback = 0) { return v.value_or(fallback); }

// The list, item and element a data command addresses; null when any is missing.
ElementData* FindData(KitControl ctl, std::int32_t item, std::int32_t element, Unit** unit = nullptr,
                      ElementDecl** decl = nullptr) {
  Unit* u = FindControl(ctl);
  if (!u || item < 0 || element < 0) return nullptr;
  auto& l = u->list;
  if (item >= static_cast<std::int32_t>(l.items.size()) ||
      element >= static_cast<std::int32_t>(l.layout.size())) {
    return nullptr;
  }
  if (unit) *unit = u;
  if (decl) *decl = &l.layout[static_cast<std::size_t>(element)];
  // The layout's bounds check serves for the item too, because InsertItems and ControlInsertElem
  // keep one data entry per layout element in each item.
  auto& data = l.items[static_cast<std::size_t>(item)].data;
  return &data[static_cast<std::size_t>(element)];
}

// Replaces the whole declaration of an existing element slot; slots themselves come from
// ControlInsertElem. An index outside the layout gives 0.
std::int32_t DeclareElement(KitControl ctl, std::int32_t element, ElementDecl decl) {
  std::lock_guard lock(E().lock);
  Unit* u = FindControl(ctl);
  if (!u || element < 0 || element >= static_cast<std::int32_t>(u->list.layout.size())) return 0;
  auto& slot = u->list.layout[static_cast<std::size_t>(element)];
  // The previous declaration ends up in the parameter, which outlives the lock guard, so its font
  // and skin are released after unlocking.
  std::swap(slot, decl);
  // Pictures already given keep their element but are remade for a new box at the next paint.
  for (auto& item : u->list.items) {
    auto& d = item.data[static_cast<std::size_t>(element)];
    d.cache = {};
  }
  Touch(u->window);
  return 1;
}

// Omitted optional numbers become 0. A negative width or height also becomes 0, and large ones are
// cut to kMaxScaledSide.
ElementDecl MakeDecl(ElementKind kind, OptInt mask, ElementRoutine routine, OptInt flags, OptInt x,
                     OptInt y, std::int32_t w, std::int32_t h, OptInt extra) {
  ElementDecl d;
  d.kind = kind;
  d.mask = Opt(mask);
  d.routine = routine;
  d.flags = Opt(flags);
  d.x = Opt(x);
  d.y = Opt(y);
  d.w = std::clamp(w, 0, kMaxScaledSide);
  d.h = std::clamp(h, 0, kMaxScaledSide);
  d.extra = Opt(extra);
  return d;
}

// Appends the rows at the end and returns the index of the first: inserting 3 into a list of 5
// returns 5 and makes rows 5 to 7. An omitted count means 1; a count out of range, an unknown unit
// or another unit type gives -1.
std::int32_t InsertItems(const rt::UnitRef& ref, UnitType type, OptInt count, OptInt rowHeight) {
  const std::int32_t n = Opt(count, 1);
  if (n < 1 || n > kMaxItemsPerInsert) return -1;
  std::lock_guard lock(E().lock);
  Unit* u = FindUnit(ref);
  if (!u || u->type != type) return -1;
  auto& l = u->list;
  const auto first = static_cast<std::int32_t>(l.items.size());
  const std::int32_t height =
      type == UnitType::ListboxEx ? std::clamp(Opt(rowHeight, kDefaultRowHeight), 1, kMaxScaledSide)
                                  : 0;
  for (std::int32_t i = 0; i < n; ++i) {
    Item item;
    item.height = height <= 0 && type == UnitType::ListboxEx ? kDefaultRowHeight : height;
    // One blank entry per declared element, as FindData relies on.
    item.data.resize(l.layout.size());
    l.items.push_back(std::move(item));
  }
  // Only ListboxEx rows carry heights of their own, so only there do the row tops have to follow a
  // change of rows.
  if (type == UnitType::ListboxEx) RebuildTops(*u);
  Touch(u->window);
  return first;
}

}  // namespace
}  // namespace detail

using namespace detail;

// ---- Engine and windows ----

bool StartEngine(Backend backend) {
  Engine& e = E();
  {
    std::lock_guard lock(e.lock);
    // A later start succeeds and keeps the running backend, even when it asks for the other kind.
    if (e.started) return true;
  }
  std::unique_ptr<BackendImpl> impl =
      backend == Backend::Window ? MakeWindowBackend() : MakeHeadlessBackend();
  // Nothing has been stored yet, so a failed start can be tried again.
  if (!impl) return false;
  std::lock_guard lock(e.lock);
  e.backend = std::move(impl);
  e.kind = backend;
  // The starting thread becomes the GUI thread. DestroyWindow and SetUnitProperty compare against
  // it to choose between acting at once and posting.
  e.gui = std::this_thread::get_id();
  e.started = true;
  return true;
}

bool EngineStarted() {
  std::lock_guard lock(E().lock);
  return E().started;
}

// Builds and checks the whole window privately, then registers it under the lock. A failure before
// that point just frees the half-built window and leaves the scene as it was.
bool CreateWindow(const WindowSpec& spec) {
  auto w = std::make_unique<Window>();
  w->id = spec.id;
  w->geometry = {spec.x, spec.y, std::clamp(spec.width, 1, kMaxScaledSide),
                 std::clamp(spec.height, 1, kMaxScaledSide)};
  w->title = spec.title;
  if (spec.id.empty()) return false;
  // Units first, then their pages: a unit may name a page of a container listed after it.
  for (const UnitSpec& s : spec.units) {
    // Unit ids must be present and distinct within the window, because byId and the commands
    // address units by them.
    if (s.id.empty() || w->byId.count(s.id)) return false;
    auto u = std::make_unique<Unit>();
    u->type = s.type;
    u->id = s.id;
    u->window = w.get();
    u->rect = {s.x, s.y, std::max(0, s.width), std::max(0, s.height)};
    u->utf8 = rt::Utf8(s.text);
    // A font that is absent or can't be parsed falls back to the default FontSpec instead of
    // failing the window.
    u->font = s.font.empty() ? FontSpec{} : ParseFontDescriptor(s.font).value_or(FontSpec{});
    u->colour = s.colour;
    u->align = s.align;
    if (!s.skin.empty()) u->skin = ParseSkin(s.skin.view());
    u->grid = s.grid;
    // Cells are at least one pixel each way and gaps are never negative, whatever the spec says.
    u->grid.itemWidth = std::max(1, u->grid.itemWidth);
    u->grid.itemHeight = std::max(1, u->grid.itemHeight);
    u->grid.gapAcross = std::max(0, u->grid.gapAcross);
    u->grid.gapDown = std::max(0, u->grid.gapDown);
    if (!s.grid.itemFont.empty()) u->itemFont = ParseFontDescriptor(s.grid.itemFont);
    u->pages = s.pages;
    u->currentPage = s.currentPage;
    u->visible = s.visible;
    u->enabled = s.enabled;
    // The first WindowEx unit listed becomes the frame; later ones are ordinary units.
    if (s.type == UnitType::WindowEx && !w->frame) w->frame = u.get();
    w->byId.emplace(u->id, u.get());
    w->units.push_back(std::move(u));
  }
  for (std::size_t i = 0; i < spec.units.size(); ++i) {
    const std::string& page = spec.units[i].page;
    if (page.empty()) continue;
    // Index i fits both lists, since the loop above adds one unit per spec, in order, or gives up.
    Unit* u = w->units[i].get();
    for (auto& c : w->units) {
      if (c->type != UnitType::SelectthefolderEx || c.get() == u) continue;
      // The first other container that lists the page takes the unit, and the page's position
      // there becomes its page number. A page that no container lists fails the window.
      auto it = std::find(c->pages.begin(), c->pages.end(), page);
      if (it == c->pages.end()) continue;
      u->container = c.get();
      u->page = static_cast<int>(it - c->pages.begin());
      break;
    }
    if (!u->container) return false;
  }
  // A container inside itself through its pages would never end a walk upwards.
  for (auto& u : w->units) {
    int depth = 0;
    for (Unit* c = u->container; c; c = c->container) {
      // A chain without a loop has fewer containers than the window has units. Two units inside
      // each other reach depth 3, which is more than 2, and are refused.
      if (++depth > static_cast<int>(w->units.size())) return false;
    }
  }
  std::lock_guard lock(E().lock);
  // Checked under the same lock that adds the window, so two threads can't both create one with
  // this id.
  if (!E().started || FindWindow(spec.id)) return false;
  for (auto& u : w->units) {
    u->handle = E().nextUnitHandle++;
    E().units.emplace(u->handle, u.get());
  }
  if (!E().backend->CreateNative(*w)) {
    // The handles must be withdrawn, or the engine would keep pointers to units freed on return.
    for (auto& u : w->units) E().units.erase(u->handle);
    return false;
  }
  // Before the move below, which leaves w empty. The units' window pointers stay valid, since only
  // the owning pointer moves.
  Touch(w.get());
  E().windows.push_back(std::move(w));
  return true;
}

// True means the window was found. From another thread it may still exist on return, until the GUI
// thread runs the posted task.
bool DestroyWindow(std::string_view windowId) {
  bool gui = false;
  {
    std::lock_guard lock(E().lock);
    if (!FindWindow(windowId)) return false;
    gui = std::this_thread::get_id() == E().gui;
  }
  // The window system's windows go on the GUI thread only.
  if (gui) {
    DestroyWindowNow(windowId);
  } else {
    // The id is copied because the caller's text may be gone when the task runs.
    Post([id = std::string(windowId)] { DestroyWindowNow(id); });
  }
  return true;
}

// Works from a copy of the ids, because DestroyWindowNow takes the lock and changes the window
// list. It destroys on the calling thread and posts nothing.
void DestroyAllWindows() {
  std::vector<std::string> ids;
  {
    std::lock_guard lock(E().lock);
    for (auto& w : E().windows) ids.push_back(w->id);
  }
  for (const auto& id : ids) DestroyWindowNow(id);
}

bool WindowExists(std::string_view windowId) {
  std::lock_guard lock(E().lock);
  return FindWindow(windowId) != nullptr;
}

int WindowCount() {
  std::lock_guard lock(E().lock);
  return static_cast<int>(E().windows.size());
}

bool BindUnitEvent(const rt::UnitRef& ref, int event, UnitEventHandler handler) {
  std::lock_guard lock(E().lock);
  Unit* u = FindUnit(ref);
  if (!u || event < 0 || event >= static_cast<int>(u->handlers.size())) return false;
  // One handler per event: a new binding replaces the earlier one.
  u->handlers[static_cast<std::size_t>(event)] = handler;
  return true;
}

std::int32_t UnitHandle(const rt::UnitRef& ref) {
  std::lock_guard lock(E().lock);
  Unit* u = FindUnit(ref);
  return u ? u->handle : 0;
}

namespace detail {
namespace {

// The number properties other than a container's page; lock held.
bool SetOtherProperty(Unit& u, int property, std::int32_t value) {
  if (property == kPropCurrent && IsList(u)) {
    const auto count = static_cast<std::int32_t>(u.list.items.size());
    // An index outside the rows clears the selection and still counts as success: with 3 rows, 3
    // or -5 becomes -1.
    u.list.current = (value >= 0 && value < count) ? value : -1;
    Touch(u.window);
    return true;
  }
  if (property == kPropScrollStyle && u.type == UnitType::IcoListboxEx) {
    u.list.scrollStyle = value;
    return true;
  }
  return false;
}

}  // namespace
}  // namespace detail

bool SetUnitProperty(const rt::UnitRef& ref, int property, std::int32_t value) {
  Calls calls;
  bool gui = false;
  {
    std::lock_guard lock(E().lock);
    Unit* u = FindUnit(ref);
    if (!u) return false;
    if (property != kPropCurrent || u->type != UnitType::SelectthefolderEx) {
      return SetOtherProperty(*u, property, value);
    }
    // Choosing the page already shown succeeds without a repaint or pointer events.
    if (u->currentPage == value) return true;
    u->currentPage = value;
    // The pointer leaves the page going away and enters the one coming.
    OnSceneChanged(*u->window, calls);
    Touch(u->window);
    gui = std::this_thread::get_id() == E().gui;
  }
  // Run after the lock is released, as RunCalls requires; from another thread the calls are posted
  // to the GUI thread.
  RunCallsOnGui(std::move(calls), gui);
  return true;
}

bool SetUnitProperty(const rt::UnitRef& ref, int property, const rt::GbkText& value) {
  std::string utf8 = rt::Utf8(value);
  std::lock_guard lock(E().lock);
  Unit* u = FindUnit(ref);
  if (!u || property != kPropText ||
      (u->type != UnitType::LabelEx && u->type != UnitType::ButtonEx)) {
    return false;
  }
  // Setting the same text again succeeds but causes no repaint.
  if (u->utf8 != utf8) {
    u->utf8 = std::move(utf8);
    Touch(u->window);
  }
  return true;
}

bool SetUnitProperty(const rt::UnitRef& ref, int property, const rt::Bytes& value) {
  std::lock_guard lock(E().lock);
  Unit* u = FindUnit(ref);
  if (!u || property != kPropCursor || u->type != UnitType::IcoListboxEx || value.size() < 4) {
    return false;
  }
  // The first four bytes, lowest first: 1, 2, 0, 0 gives 513. Widening to unsigned before shifting
  // keeps a high fourth byte from overflowing a signed int.
  const std::int32_t id = static_cast<std::int32_t>(
      std::uint32_t{value[0]} | (std::uint32_t{value[1]} << 8) | (std::uint32_t{value[2]} << 16) |
      (std::uint32_t{value[3]} << 24));
  // Any id other than the hand selects the arrow.
  u->list.cursor = id == kCursorHand ? kCursorHand : kCursorArrow;
  Window* w = u->window;
  // With the pointer already over this list, the window's cursor changes now instead of at the
  // next entry.
  if (w->hoverUnit == u) w->cursor = u->list.cursor;
  Touch(w);
  return true;
}

bool ShowMessageBox(const std::string& title, const std::string& text) {
  BackendImpl* b = nullptr;
  {
    std::lock_guard lock(E().lock);
    if (!E().started || E().kind != Backend::Window) return false;
    b = E().backend.get();
  }
  // Called without the lock, so commands on other threads can go on while the box is up. A
  // headless or unstarted engine has returned false by now.
  return b->MessageBox(title, text);
}

void RunLoop() {
  BackendImpl* b = nullptr;
  {
    std::lock_guard lock(E().lock);
    if (!E().started) return;
    b = E().backend.get();
  }
  // The lock must be free here: posted tasks and kit commands take it while the loop runs.
  b->RunLoop();
}

// ---- The kit's commands ----

KitControl ControlGetBindControl(std::int32_t unitHandle) {
  std::lock_guard lock(E().lock);
  // The control is the same number as the unit handle; this only confirms that it names a list.
  return FindControl(unitHandle) ? unitHandle : 0;
}

std::int32_t ControlSetFocusControl(KitControl ctl) {
  std::lock_guard lock(E().lock);
  Unit* u = FindControl(ctl);
  if (!u) return 0;
  u->window->focus = u;
  return 1;
}

std::int32_t ControlInsertElem(KitControl ctl, std::int32_t /*layout*/, std::int32_t /*subItem*/,
                               std::int32_t position, std::int32_t count) {
  // Declared before the lock guard and so destroyed after it: the old declarations are freed
  // unlocked.
  std::vector<ElementDecl> old;
  std::lock_guard lock(E().lock);
  Unit* u = FindControl(ctl);
  if (!u || count < 1) return 0;
  auto& l = u->list;
  // With no rows, a new call replaces the layout instead of extending it: asking for 3 elements
  // twice leaves 3, not 6.
  if (l.items.empty()) old.swap(l.layout);  // declared again for the items to come
  const auto size = static_cast<std::int32_t>(l.layout.size());
  // Subtracting from the limit avoids the overflow that size + count could have with a huge count.
  if (count > kMaxElementSlots - size) return 0;
  // A position outside the layout means the end. Otherwise elements from that position on move up
  // by count, and so do their indices.
  const std::int32_t at = (position < 0 || position > size) ? size : position;
  l.layout.insert(l.layout.begin() + at, static_cast<std::size_t>(count), ElementDecl{});
  // Rows get blanks at the same place, so each entry still belongs to its declaration.
  for (auto& item : l.items) {
    item.data.insert(item.data.begin() + at, static_cast<std::size_t>(count), ElementData{});
  }
  Touch(u->window);
  return 1;
}

std::int32_t ControlSetElemAttribute_Imsge(KitControl ctl, std::int32_t, std::int32_t,
                                           std::int32_t element, OptInt mask,
                                           ElementRoutine routine, OptInt flags, OptInt x,
                                           OptInt y, std::int32_t width, std::int32_t height,
                                           OptInt extra) {
  return DeclareElement(
      ctl, element,
      MakeDecl(ElementKind::Picture, mask, routine, flags, x, y, width, height, extra));
}

std::int32_t ControlSetElemAttribute_Text(KitControl ctl, std::int32_t, std::int32_t,
                                          std::int32_t element, OptInt mask,
                                          ElementRoutine routine, OptInt flags, OptInt x,
                                          OptInt y, std::int32_t width, std::int32_t height,
                                          OptInt extra, const rt::Bytes& font, OptInt format) {
  ElementDecl d = MakeDecl(ElementKind::Text, mask, routine, flags, x, y, width, height, extra);
  d.font = ParseFontDescriptor(font);  // the kit keeps a font of its own
  d.format = Opt(format);
  return DeclareElement(ctl, element, std::move(d));
}

std::int32_t ControlSetElemAttribute_Button(KitControl ctl, std::int32_t, std::int32_t,
                                            std::int32_t element, OptInt mask,
                                            ElementRoutine routine, OptInt flags, OptInt x,
                                            OptInt y, std::int32_t width, std::int32_t height,
                                            OptInt extra, const rt::Bytes& skin,
                                            const rt::Bytes& font) {
  ElementDecl d = MakeDecl(ElementKind::Button, mask, routine, flags, x, y, width, height, extra);
  // A skin that can't be parsed leaves the button without skin pictures; the declaration still
  // goes ahead.
  if (auto s = ParseSkin(skin.view())) d.skin = std::move(s->pictures);
  d.font = ParseFontDescriptor(font);
  // Buttons take no format from the caller; their text uses this fixed one.
  d.format = kTextFormatCentredLine;
  return DeclareElement(ctl, element, std::move(d));
}

namespace {

// Gives an element its picture: the box is looked up under the lock, the pixels for it are
// made outside it, and the element takes the picture in one step.
std::int32_t SetPicture(KitControl ctl, std::int32_t item, std::int32_t element,
                        std::int32_t shown, std::int32_t flag2,
                        const std::function<std::shared_ptr<Image>(int, int)>& picture) {
  int w = 0, h = 0;
  {
    std::lock_guard lock(E().lock);
    Unit* u = nullptr;
    ElementDecl* decl = nullptr;
    if (!FindData(ctl, item, element, &u, &decl)) return 0;
    const Rect box = ElementBox(*u, *decl, ItemRect(*u, item));
    w = box.w;
    h = box.h;
  }
  // A null image is not an error: the element then loses its old picture and the command still
  // returns 1.
  std::shared_ptr<Image> image = picture(w, h);
  std::shared_ptr<const Pixmap> pixels = image ? image->ForBox(w, h) : nullptr;
  // The replaced picture is moved into these, which are declared before the lock guard, so its
  // pixels are freed after unlocking.
  std::shared_ptr<Image> oldImage;
  std::shared_ptr<const Pixmap> oldPixels;
  std::lock_guard lock(E().lock);
  Unit* u = nullptr;
  // Looked up afresh, because the row, element or window may have gone while the picture was being
  // made unlocked.
  ElementData* d = FindData(ctl, item, element, &u);
  if (!d) return 0;
  oldImage = std::move(d->picture);
  oldPixels = std::move(d->pixels);
  d->picture = std::move(image);
  d->pixels = std::move(pixels);
  d->shown = shown != 0;
  d->flag2 = flag2;
  Touch(u->window);
  return 1;
}

}  // namespace

std::int32_t ControlSetElemData_Imsge(KitControl ctl, std::int32_t, std::int32_t item,
                                      std::int32_t, std::int32_t element, OptInt,
                                      std::int32_t shown, OptInt flag2, KitImageHandle picture) {
  std::shared_ptr<Image> image;
  if (picture != 0) {
    std::lock_guard lock(E().lock);
    auto it = E().images.find(picture);
    // The handle table doesn't keep the picture alive by this reference, so a handle whose picture
    // has gone gives null, like handle 0 or an unknown one, and clears the element.
    if (it != E().images.end()) image = it->second.image.lock();
  }
  const std::int32_t r = SetPicture(ctl, item, element, shown, Opt(flag2),
                                    [&](int, int) { return image; });
  // A picture whose loader has let it go keeps only what its boxes need.
  if (image) {
    std::lock_guard lock(E().lock);
    auto it = E().images.find(picture);
    // Must follow SetPicture, which needs the source to make the pixels for the box. An empty held
    // means DestroyImageEx has already been called.
    if (it != E().images.end() && !it->second.held) image->DropSource();
  }
  return r;
}

std::int32_t ControlSetElemData_Imsge(KitControl ctl, std::int32_t, std::int32_t item,
                                      std::int32_t, std::int32_t element, OptInt,
                                      std::int32_t shown, OptInt flag2, const rt::Bytes& png) {
  return SetPicture(ctl, item, element, shown, Opt(flag2), [&](int w, int h) {
    // Empty or undecodable bytes give a null image, which clears the element's picture.
    std::shared_ptr<Image> image = png.empty() ? nullptr : Image::FromBytes(png.view(), 0, 0);
    if (image) {
      // The box's pixels are made while the source is still there; dropping it then saves memory,
      // as no handle can ask for this picture again.
      image->ForBox(w, h);
      image->DropSource();
    }
    return image;
  });
}

namespace {

// Gives a text or button element its text, shown flag and whatever else `more` sets.
template <class Fn>
std::int32_t SetTextData(KitControl ctl, std::int32_t item, std::int32_t element,
                         std::int32_t shown, OptInt flag2, const rt::GbkText& text, Fn&& more) {
  std::string utf8 = rt::Utf8(text);
  std::lock_guard lock(E().lock);
  Unit* u = nullptr;
  ElementData* d = FindData(ctl, item, element, &u);
  if (!d) return 0;
  // Both forms are kept: ControlGetElemData_Text gives back the text as it was set, with no
  // conversion from UTF-8.
  d->text = text;
  d->utf8 = std::move(utf8);
  d->shown = shown != 0;
  d->flag2 = Opt(flag2);
  // Runs with the lock held, so it should only set fields and not call kit commands.
  more(*d);
  Touch(u->window);
  return 1;
}

}  // namespace

std::int32_t ControlSetElemData_Text(KitControl ctl, std::int32_t, std::int32_t item,
                                     std::int32_t, std::int32_t element, OptInt,
                                     std::int32_t shown, OptInt flag2, const rt::GbkText& text,
                                     OptInt colour) {
  return SetTextData(ctl, item, element, shown, flag2, text, [&](ElementData& d) {
    const auto c = static_cast<std::uint32_t>(Opt(colour));
    // An omitted or zero colour means opaque black; other values are taken as they are, alpha
    // included.
    d.colour = c == 0 ? 0xFF000000u : c;
  });
}

std::int32_t ControlSetElemData_Button(KitControl ctl, std::int32_t, std::int32_t item,
                                       std::int32_t, std::int32_t element, OptInt,
                                       std::int32_t shown, OptInt flag2, const rt::GbkText& text,
                                       OptInt value, OptInt flag3) {
  return SetTextData(ctl, item, element, shown, flag2, text, [&](ElementData& d) {
    d.value = Opt(value);
    d.flag3 = Opt(flag3);
  });
}

rt::GbkText ControlGetElemData_Text(KitControl ctl, std::int32_t, std::int32_t item, std::int32_t,
                                    std::int32_t element, OptInt) {
  std::lock_guard lock(E().lock);
  ElementData* d = FindData(ctl, item, element);
  // Returned by value under the lock, so later changes to the row don't affect the caller. A
  // missing row or element gives an empty text.
  return d ? d->text : rt::GbkText();
}

std::int32_t InsertItem_ListboxEx(const rt::UnitRef& unit, OptInt, OptInt count, OptInt, OptInt,
                                  OptInt, OptInt, OptInt rowHeight) {
  return InsertItems(unit, UnitType::ListboxEx, count, rowHeight);
}

std::int32_t InsertItem_IcoListboxEx(const rt::UnitRef& unit, OptInt, OptInt count, OptInt, OptInt,
                                     OptInt, OptInt) {
  // These rows pass no height and get 0; the unit's grid gives the cell size.
  return InsertItems(unit, UnitType::IcoListboxEx, count, {});
}

std::int32_t DeleteItem_ListboxEx(const rt::UnitRef& unit, OptInt index, OptInt) {
  std::vector<Item> gone;  // freed outside the lock
  Calls calls;
  {
    std::lock_guard lock(E().lock);
    Unit* u = FindUnit(unit);
    if (!u || !IsList(*u)) return 0;
    auto& l = u->list;
    // An omitted or negative index deletes all the rows, which succeeds on an empty list too. An
    // index past the end changes nothing and gives 0.
    const std::int32_t i = Opt(index, -1);
    if (i >= static_cast<std::int32_t>(l.items.size())) return 0;
    // The pointer leaves the rows as they stand, then finds the row now under it.
    LeaveItems(*u, calls);
    if (i < 0) {
      gone.swap(l.items);
    } else {
      gone.push_back(std::move(l.items[static_cast<std::size_t>(i)]));
      l.items.erase(l.items.begin() + i);
    }
    if (u->type == UnitType::ListboxEx) RebuildTops(*u);
    const auto n = static_cast<std::int32_t>(l.items.size());
    // A selection now past the end is cleared: with 5 rows and row 4 current, deleting one leaves
    // 4 rows and no selection.
    if (l.current >= n) l.current = -1;
    // A press begun before the deletion is forgotten, as its index could now name another row.
    l.pressItem = l.pressElement = -1;
    // Needs the rebuilt tops and the new row count, and comes before OnSceneChanged because
    // scrolling decides which row lies under the pointer.
    ClampScroll(*u);
    OnSceneChanged(*u->window, calls);
    Touch(u->window);
  }
  // Posted even on the GUI thread: the caller may hold a lock of its own that the calls take.
  RunCallsOnGui(std::move(calls), false);
  return 1;
}

std::int32_t GetItemCount_ListboxEx(const rt::UnitRef& unit) {
  std::lock_guard lock(E().lock);
  Unit* u = FindUnit(unit);
  return u && IsList(*u) ? static_cast<std::int32_t>(u->list.items.size()) : 0;
}

KitImageHandle LoadImageEx(const rt::Bytes& data, OptInt, OptInt width, OptInt height, OptInt,
                           OptInt, OptInt, OptInt) {
  const int w = Opt(width), h = Opt(height);
  // Decoded before taking the lock, so a large picture doesn't hold up other commands; data that
  // can't be decoded gives 0.
  std::shared_ptr<Image> image = Image::FromBytes(data.view(), w, h);
  if (!image) return 0;
  std::lock_guard lock(E().lock);
  Engine& e = E();
  // Handles of pictures already gone are swept from time to time; handles are never reused.
  if (e.images.size() >= 2 * e.imagesAtLastSweep + 64) {
    std::erase_if(e.images, [](const auto& kv) { return kv.second.image.expired(); });
    e.imagesAtLastSweep = e.images.size();
  }
  // Handles stay above zero, because 0 reports failure here and means no picture in
  // ControlSetElemData_Imsge.
  if (e.nextImage <= 0) e.nextImage = 1;
  const KitImageHandle handle = e.nextImage++;
  // One reference holds the picture until DestroyImageEx; the other only watches it, so elements
  // can keep it alive after that.
  e.images[handle] = ImageEntry{image, image};
  return handle;
}

std::int32_t DestroyImageEx(KitImageHandle handle) {
  std::shared_ptr<Image> dropped;  // freed outside the lock when it was the last reference
  std::lock_guard lock(E().lock);
  auto it = E().images.find(handle);
  // A second destroy of the same handle gives 0, even while elements still show the picture.
  if (it == E().images.end() || !it->second.held) return 0;
  dropped = std::move(it->second.held);
  dropped->DropSource();
  // A count of 1 means no element uses the picture, so its entry can go now. Otherwise the entry
  // stays until a sweep in LoadImageEx finds the picture gone.
  if (dropped.use_count() == 1) E().images.erase(it);
  return 1;
}

}  // namespace kit

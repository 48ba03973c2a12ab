#pragma once
// Live components of one kind, kept by the components themselves: each puts
// itself on while live and takes itself off again, so code that needs "every
// X" or "the first X" reads a list instead of searching the scene.
//
//   struct Drivers : eng::LiveSet<AIDriver> {};   // one per engine, made on first use
//   eng::live<AIDriver>(engine).add(this, gameObject()->id());
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/engine.h"

namespace eng {

// In the order their objects were made (by id; several on one object in the
// order they were listed), so what reads them never depends on the order
// things were switched on.
template <class T>
class LiveList {
 public:
  void add(T* c, uint64_t objectId) {
    if (std::find_if(items_.begin(), items_.end(), [&](const Entry& e) { return e.item == c; }) != items_.end()) return;
    auto at = std::upper_bound(items_.begin(), items_.end(), objectId,
                               [](uint64_t id, const Entry& e) { return id < e.objectId; });
    items_.insert(at, Entry{c, objectId});
    dirty_ = true;
  }
  void remove(T* c) {
    if (std::erase_if(items_, [&](const Entry& e) { return e.item == c; })) dirty_ = true;
  }
  const std::vector<T*>& items() const {
    if (dirty_) {
      view_.clear();
      for (auto& e : items_) view_.push_back(e.item);
      dirty_ = false;
    }
    return view_;
  }
  auto begin() const { return items().begin(); }
  auto end() const { return items().end(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

 private:
  struct Entry {
    T* item;
    uint64_t objectId;
  };
  std::vector<Entry> items_;
  mutable std::vector<T*> view_;
  mutable bool dirty_ = false;
};

// One engine's list of live T, held by the engine as a system.
template <class T>
class LiveSet : public System {
 public:
  LiveList<T> list;
};

// The engine's list of live T, made on first use.
template <class T>
LiveList<T>& live(Engine& e) {
  return e.ownedSystem<LiveSet<T>>().list;
}
// Puts a component on its engine's list / takes it off (a no-op when no list was made).
template <class T>
void putLive(T* c) {
  live<T>(c->engine()).add(c, c->gameObject()->id());
}
template <class T>
void takeLive(T* c) {
  if (auto* s = c->engine().template system<LiveSet<T>>()) s->list.remove(c);
}

namespace detail {
// Where an object stands in hierarchy order: its top object's place among the
// roots, then its place among each parent's children, top down.
inline std::vector<size_t> hierarchyPlace(const GameObject* o) {
  std::vector<size_t> place;
  for (; o; o = o->parent()) {
    const auto& row = o->parent() ? o->parent()->children() : o->engine().roots();
    place.push_back(size_t(std::find(row.begin(), row.end(), o) - row.begin()));
  }
  std::reverse(place.begin(), place.end());
  return place;
}
}  // namespace detail

// The live T whose objects are active in the hierarchy and not destroyed, in
// hierarchy order: what a scene search for T finds, in its order (several on
// one object in their listed order).
template <class T>
std::vector<T*> liveInHierarchyOrder(Engine& e) {
  std::vector<std::pair<std::vector<size_t>, T*>> found;
  if (auto* s = e.template system<LiveSet<T>>())
    for (T* c : s->list) {
      const GameObject* o = c->gameObject();
      if (o->activeInHierarchy() && !o->destroyed()) found.emplace_back(detail::hierarchyPlace(o), c);
    }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T*> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(f.second);
  return out;
}

}  // namespace eng

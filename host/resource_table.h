// ResourceTable holds the host-side objects a page refers to by number (an update, downloaded bytes),
// one table per window. It owns them until the page closes them or the process ends. Each entry keeps
// its type: asking for an id as another type finds nothing, as an unknown id does.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>

namespace cambrel::host {

class ResourceTable {
 public:
  template <class T>
  std::uint32_t add(std::shared_ptr<T> resource) {
    resources_.emplace(next_, std::any(std::move(resource)));
    return next_++;
  }
  // Any number the page sends is looked up; one that was never handed out, or that names an object of
  // another type, finds nothing.
  template <class T>
  std::shared_ptr<T> get(std::uint64_t rid) const {
    const auto it = resources_.find(rid);
    if (it == resources_.end()) return nullptr;
    const auto* held = std::any_cast<std::shared_ptr<T>>(&it->second);
    return held ? *held : nullptr;
  }
  bool close(std::uint64_t rid) { return resources_.erase(rid) > 0; }

 private:
  std::uint32_t next_ = 1;
  std::map<std::uint64_t, std::any> resources_;
};

}  // namespace cambrel::host

// ResourceTable holds the host-side objects a page refers to by number (an update, downloaded bytes),
// one table per window. It owns them until the page closes them or the process ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace cambrel::host {

class ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<void> resource) {
    resources_.emplace(next_, std::move(resource));
    return next_++;
  }
  // Any number the page sends is looked up; one that was never handed out finds nothing.
  std::shared_ptr<void> get(std::uint64_t rid) const {
    const auto it = resources_.find(rid);
    return it == resources_.end() ? nullptr : it->second;
  }
  bool close(std::uint64_t rid) { return resources_.erase(rid) > 0; }

 private:
  std::uint32_t next_ = 1;
  std::map<std::uint64_t, std::shared_ptr<void>> resources_;
};

}  // namespace cambrel::host

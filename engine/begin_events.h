// The begin events of items that nothing stands in the way of, handed to the
// calling thread in slots that are used again. A slot's name keeps its
// buffer from item to item, and the call handed over holds only the slot, so
// that it fits std::function's own storage: an item's event then allocates
// nothing on the plug-in's thread that the calling thread would free.
#ifndef TAVRO_ENGINE_BEGIN_EVENTS_H_
#define TAVRO_ENGINE_BEGIN_EVENTS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/env.h"

namespace tavro {

class TBeginEvents {
 public:
  struct Event {
    uint64_t Size = 0;
    LocalDateTime Time;
    std::u16string Destination;
    EntryKind Existing = EntryKind::kNone;
  };

  // The next slot, on the thread that makes the events; nullptr while the
  // calling thread still has it (every slot waits: the event is made the
  // ordinary way).
  Event* Take() {
    if (slots_ == nullptr) slots_ = std::make_unique<Slot[]>(kSlots);
    Slot& slot = slots_[next_ % kSlots];
    if (slot.busy.load(std::memory_order_acquire)) return nullptr;
    ++next_;
    slot.busy.store(true, std::memory_order_relaxed);
    return &slot;
  }
  // On the calling thread, once the event has run.
  static void Give(Event* event) { static_cast<Slot*>(event)->busy.store(false, std::memory_order_release); }

 private:
  // More than the calling thread's queue holds of them.
  static constexpr size_t kSlots = 128;
  struct Slot : Event {
    std::atomic<bool> busy{false};
  };
  std::unique_ptr<Slot[]> slots_;
  uint64_t next_ = 0;
};

}  // namespace tavro

#endif  // TAVRO_ENGINE_BEGIN_EVENTS_H_

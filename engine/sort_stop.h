// Asking whether to stop during a long sort, which has no items of its own.
#pragma once

#include <cstdint>
#include <functional>

namespace zerkalon {

// Ends a sort whose stop question said yes.
struct SortStopped {};

// Asks `stop` once every kAskEvery calls of Due() and throws SortStopped on
// yes; nothing when there is no question. A comparison costs tens of
// nanoseconds, so the questions come well under a millisecond apart and
// cost nothing measurable.
class StopAsker {
public:
    explicit StopAsker(const std::function<bool()>& stop) : stop_(stop) {}
    void Due() {
        if (++calls_ % kAskEvery == 0 && stop_ && stop_()) throw SortStopped{};
    }

private:
    static constexpr std::uint32_t kAskEvery = 4096;
    const std::function<bool()>& stop_;
    std::uint32_t calls_ = 0;
};

}  // namespace zerkalon

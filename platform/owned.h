// One move-only owner for every kind of handle; the deleter is a template parameter, so copying
// an owner is a compile error and every handle is released exactly once. The registry keys'
// traits are here, closing through the platform, so that the memory platform and the real one
// hand out keys that close alike; the Windows handles' traits are in platform/win32/handles.h.
#pragma once

#include "platform/platform.h"

#include <utility>

namespace mendrake::platform {

template <typename T, typename Traits> class Owned {
  public:
    Owned() = default;
    explicit Owned(T value) : value_(value) {}
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : value_(std::exchange(other.value_, Traits::invalid())) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset();
            value_ = std::exchange(other.value_, Traits::invalid());
        }
        return *this;
    }
    T get() const { return value_; }
    T* put() {
        reset();
        return &value_;
    }
    // Gives up ownership without closing.
    T release() { return std::exchange(value_, Traits::invalid()); }
    explicit operator bool() const { return value_ != Traits::invalid(); }
    void reset() {
        if (value_ != Traits::invalid()) {
            Traits::close(value_);
            value_ = Traits::invalid();
        }
    }

  private:
    T value_ = Traits::invalid();
};

// An open registry key (never a predefined root), closed through the platform that is installed.
struct KeyTraits {
    static Hkey invalid() { return 0; }
    static void close(Hkey key);
};

using OwnedKey = Owned<Hkey, KeyTraits>;

} // namespace mendrake::platform

/*
 * Holds a cancel callback and runs it at most once, on cancel(), on destruction or when another
 * handle is assigned over it.
 */
#pragma once
#include <functional>
#include <utility>

namespace orv {

// RAII handle of a stream listener: cancels on destruction. Move-only.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    // A moved-from std::function has unspecified contents, so the source is emptied explicitly and
    // cannot cancel too.
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        // Emptied before the call, so a cancel() made from inside the callback does nothing.
        if (auto c = std::exchange(cancel_, {}))
            c();
    }
    bool active() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

} // namespace orv

#pragma once
#include "core/async/stream.h"

#include <QObject>

#include <concepts>
#include <utility>

namespace orv {

// Non-template base of every Cubit and Bloc so views can connect uniformly.
class StateHolderBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~StateHolderBase() override;

    bool isClosed() const { return closed_; }
    // Ends the holder: no state is emitted afterwards and in-flight results
    // are dropped. Subclasses cancel their subscriptions in onClose().
    void close();

Q_SIGNALS:
    void stateChanged();
    void closedChanged();

protected:
    virtual void onClose() {}

private:
    bool closed_ = false;
};

// A state holder driven by methods.
template <typename State>
class Cubit : public StateHolderBase {
public:
    explicit Cubit(State initial, QObject* parent = nullptr)
        : StateHolderBase(parent), state_(std::move(initial)) {}

    const State& state() const { return state_; }

    // Current state first, then every change.
    Stream<State> stateStream() const
    {
        auto changes = changes_.stream();
        const Cubit* self = this;
        return Stream<State>([self, changes](Listener<State> l) {
            l.onData(self->state_);
            return changes.listen(l.onData, l.onError);
        });
    }

protected:
    void emitState(State next)
    {
        if (isClosed())
            return;
        if constexpr (std::equality_comparable<State>) {
            if (next == state_)
                return;
        }
        state_ = std::move(next);
        changes_.add(state_);
        Q_EMIT stateChanged();
    }

    // Changes the state where it lies and publishes it: a large state (a
    // list of hundreds of rows) is not copied for a change to one row. It is
    // published whether it changed or not, so only states without equality.
    template <typename Change>
        requires(!std::equality_comparable<State>)
    void updateState(Change&& change)
    {
        if (isClosed())
            return;
        std::forward<Change>(change)(state_);
        changes_.add(state_);
        Q_EMIT stateChanged();
    }

private:
    State state_;
    StreamController<State> changes_;
};

} // namespace orv

#pragma once
#include "core/async/stream.h"

#include <QObject>

namespace orv {

// Non-template base so Qt code can connect to any observable's change.
class ObservableBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void changed();
};

// An observable value for flags and counters. valueStream() delivers the
// current value first, then every change; changes() only the changes.
template <typename T>
class Observable : public ObservableBase {
public:
    explicit Observable(T initial = T{}, QObject* parent = nullptr)
        : ObservableBase(parent), value_(std::move(initial)) {}

    const T& value() const { return value_; }

    void set(T v)
    {
        if constexpr (std::equality_comparable<T>) {
            if (v == value_)
                return;
        }
        value_ = std::move(v);
        changes_.add(value_);
        Q_EMIT changed();
    }

    Stream<T> changes() const { return changes_.stream(); }

    Stream<T> valueStream() const
    {
        auto changes = changes_.stream();
        const Observable* self = this;
        return Stream<T>([self, changes](Listener<T> l) {
            if (l.onData)
                l.onData(self->value_);
            return changes.listen(l.onData, l.onError);
        });
    }

private:
    T value_;
    StreamController<T> changes_;
};

} // namespace orv

#pragma once
#include "core/error/failure.h"

#include <QString>

#include <optional>

namespace orv {

// What the secure store holds for one token. An empty text is no token. A
// read the store could not answer says nothing about what it holds: it is
// neither a session nor the lack of one, and nothing is deleted for it.
class StoredToken {
public:
    enum class State { Absent, Present, Failed };

    static StoredToken absent() { return StoredToken(State::Absent, {}, {}); }
    static StoredToken present(QString token)
    {
        if (token.isEmpty())
            return absent();
        return StoredToken(State::Present, std::move(token), {});
    }
    static StoredToken failed(Failure why) { return StoredToken(State::Failed, {}, std::move(why)); }

    State state() const { return state_; }
    bool isPresent() const { return state_ == State::Present; }
    bool isAbsent() const { return state_ == State::Absent; }
    bool isFailed() const { return state_ == State::Failed; }
    // Never empty when present; empty otherwise.
    const QString& token() const { return token_; }
    // Why the store could not be read, when it could not.
    const Failure& failure() const { return failure_; }
    // The token when present.
    std::optional<QString> value() const { return isPresent() ? std::optional<QString>(token_) : std::nullopt; }

    bool operator==(const StoredToken&) const = default;

private:
    StoredToken(State state, QString token, Failure failure)
        : state_(state), token_(std::move(token)), failure_(std::move(failure))
    {
    }

    State state_;
    QString token_;
    Failure failure_;
};

} // namespace orv

#pragma once
#include "core/error/failure.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace orv {

// Steps for a state holder that runs one action at a time. Its state keeps
// `actionStatus` (an enum with idle, inProgress, success and error), `lastOp`
// and `actionError`; the outcome stays until a view resets it.
namespace action {

struct NoChange {
    template <typename State>
    void operator()(State&) const {}
};

template <typename State>
bool running(const State& s)
{
    using Status = std::remove_cvref_t<decltype(s.actionStatus)>;
    return s.actionStatus == Status::inProgress;
}

// Marks `op` started from the current state, with `change` applied; answers
// false, emitting nothing, while another action runs.
template <typename Emit, typename Op, typename Change = NoChange>
bool begin(const Emit& emit, Op op, Change&& change = {})
{
    if (running(emit.state()))
        return false;
    auto next = emit.state();
    using Status = std::remove_cvref_t<decltype(next.actionStatus)>;
    next.actionStatus = Status::inProgress;
    next.lastOp = op;
    next.actionError.reset();
    change(next);
    emit(std::move(next));
    return true;
}

// Ends `op` from the current state: success, or error with its failure; then
// `change` applies what the outcome brings.
template <typename Emit, typename Op, typename Change = NoChange>
void finish(const Emit& emit, Op op, std::optional<Failure> error, Change&& change = {})
{
    auto next = emit.state();
    using Status = std::remove_cvref_t<decltype(next.actionStatus)>;
    next.actionStatus = error ? Status::error : Status::success;
    next.lastOp = op;
    next.actionError = std::move(error);
    change(next);
    emit(std::move(next));
}

// The failure of a result, or none.
template <typename Result>
std::optional<Failure> failureOf(const Result& result)
{
    return result ? std::nullopt : std::optional<Failure>(result.error());
}

} // namespace action

// Puts a load's answer into the state: the value with success, or failure
// (and the failure itself where the state keeps it).
template <typename State, typename Status, typename Value, typename Result>
void settleLoad(State& s, Result&& result, Status State::*status, Value State::*value,
                std::optional<Failure> State::*error = nullptr)
{
    if (result) {
        s.*status = Status::success;
        s.*value = std::move(*result);
        if (error)
            (s.*error).reset();
    } else {
        s.*status = Status::failure;
        if (error)
            s.*error = result.error();
    }
}

} // namespace orv

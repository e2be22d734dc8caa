#pragma once
#include "core/bloc/state_holder.h"

#include <QCoroTask>
#include <QPointer>

#include <deque>
#include <variant>

namespace orv {

enum class EventHandling {
    Concurrent,  // every event runs at once
    Sequential,  // one at a time, in arrival order
    Restartable, // a new event supersedes the running one; its emits are dropped
};

// A state holder driven by events. Event is usually a std::variant of the
// event structs; each alternative gets one handler.
template <typename Event, typename State>
class Bloc : public Cubit<State> {
public:
    using Cubit<State>::Cubit;

    // Handed to a handler; emits are ignored once the run is superseded or
    // the bloc is closed. Handlers check isDone() after every co_await
    // before touching the bloc.
    class Emitter {
    public:
        bool isDone() const { return !bloc_ || bloc_->isClosed() || *generation_ != mine_; }
        void operator()(State s) const
        {
            if (!isDone())
                bloc_->emitState(std::move(s));
        }
        const State& state() const { return bloc_->state(); }
        // The state changed where it lies; see Cubit::updateState.
        template <typename Change>
        void update(Change&& change) const
        {
            if (!isDone())
                bloc_->updateState(std::forward<Change>(change));
        }

    private:
        friend class Bloc;
        Emitter(Bloc* bloc, std::shared_ptr<quint64> generation)
            : bloc_(bloc), generation_(std::move(generation)), mine_(*generation_) {}
        QPointer<Bloc> bloc_;
        std::shared_ptr<quint64> generation_;
        quint64 mine_;
    };

    void add(Event event)
    {
        if (this->isClosed())
            return;
        auto it = handlers_.find(eventIndex(event));
        if (it == handlers_.end())
            return;
        it->second->dispatch(this, std::move(event));
    }

protected:
    template <typename E>
    void on(std::function<QCoro::Task<>(const E&, Emitter)> handler,
            EventHandling handling = EventHandling::Concurrent)
    {
        auto h = std::make_shared<Handler>();
        h->handling = handling;
        // The event is copied into the coroutine frame: the caller's copy is gone
        // by the time the handler resumes.
        h->run = [handler](Event e, Emitter em) -> QCoro::Task<> {
            co_await handler(std::get<E>(e), em);
        };
        handlers_[indexOf<E>()] = std::move(h);
    }

    // Synchronous handler.
    template <typename E>
    void onSync(std::function<void(const E&, Emitter)> handler)
    {
        on<E>([handler](const E& e, Emitter em) -> QCoro::Task<> {
            handler(e, em);
            co_return;
        });
    }

    void onClose() override
    {
        for (auto& [i, h] : handlers_) {
            ++*h->generation;
            h->queue.clear();
        }
    }

private:
    struct Handler {
        EventHandling handling = EventHandling::Concurrent;
        std::function<QCoro::Task<>(Event, Emitter)> run;
        std::shared_ptr<quint64> generation = std::make_shared<quint64>(0);
        std::deque<Event> queue;
        bool busy = false;

        void dispatch(Bloc* bloc, Event e)
        {
            switch (handling) {
            case EventHandling::Concurrent:
                run(e, Emitter(bloc, generation));
                break;
            case EventHandling::Restartable:
                ++*generation;
                run(e, Emitter(bloc, generation));
                break;
            case EventHandling::Sequential:
                queue.push_back(std::move(e));
                if (!busy)
                    drain(bloc);
                break;
            }
        }

        void drain(Bloc* bloc)
        {
            if (queue.empty() || bloc->isClosed())
                return;
            busy = true;
            Event next = std::move(queue.front());
            queue.pop_front();
            runSequential(this, QPointer<Bloc>(bloc), std::move(next));
        }

        static QCoro::Task<> runSequential(Handler* self, QPointer<Bloc> bloc, Event e)
        {
            // The handler record lives as long as the bloc does.
            co_await self->run(e, Emitter(bloc.data(), self->generation));
            if (!bloc)
                co_return;
            self->busy = false;
            self->drain(bloc.data());
        }
    };

    template <typename E>
    static std::size_t indexOf()
    {
        if constexpr (requires { std::variant_size<Event>::value; }) {
            return variantIndex<E>(std::make_index_sequence<std::variant_size_v<Event>>{});
        } else {
            return 0;
        }
    }

    template <typename E, std::size_t... I>
    static std::size_t variantIndex(std::index_sequence<I...>)
    {
        std::size_t result = 0;
        ((std::is_same_v<E, std::variant_alternative_t<I, Event>> ? (result = I, true) : false) || ...);
        return result;
    }

    static std::size_t eventIndex(const Event& e)
    {
        if constexpr (requires { e.index(); })
            return e.index();
        else
            return 0;
    }

    std::map<std::size_t, std::shared_ptr<Handler>> handlers_;
};

} // namespace orv

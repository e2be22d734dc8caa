/*
 * Turns the page's events into states. A load goes through ContactsLoading to a list or an error.
 * Create, update and delete share one path: beginChange copies the loaded state, changes_ goes up
 * and a busy state is emitted, the use case is awaited, and finishChange lowers changes_ and lays
 * the result over the current list. The handlers share changes_, from which isMutating is worked
 * out.
 */
#include "features/contacts/presentation/state/contacts_bloc.h"

#include "features/contacts/domain/usecases/contact_use_cases.h"

namespace orv {

namespace {

// The busy state of a change over S, or none when no list is loaded.
std::optional<ContactsLoaded> beginChange(const ContactsState& current)
{
    const auto* loaded = std::get_if<ContactsLoaded>(&current);
    if (!loaded)
        return std::nullopt;
    // A copy, because the handler's next emit replaces the state this pointer looks into.
    return *loaded;
}

} // namespace

ContactsBloc::ContactsBloc(std::shared_ptr<GetContactsUseCase> getContacts,
                           std::shared_ptr<CreateContactUseCase> createContact,
                           std::shared_ptr<UpdateContactUseCase> updateContact,
                           std::shared_ptr<DeleteContactUseCase> deleteContact, QObject* parent)
    : Bloc(ContactsState{ContactsInitial{}}, parent),
      getContacts_(std::move(getContacts)),
      createContact_(std::move(createContact)),
      updateContact_(std::move(updateContact)),
      deleteContact_(std::move(deleteContact))
{
    on<ContactsLoadRequested>([this](const ContactsLoadRequested&, Emitter em) { return onLoad(em); });
    // The coroutine handlers take their event by value, since e is a reference and they go on
    // after this call has returned.
    on<ContactsCreateRequested>([this](const ContactsCreateRequested& e, Emitter em) { return onCreate(e, em); });
    on<ContactsUpdateRequested>([this](const ContactsUpdateRequested& e, Emitter em) { return onUpdate(e, em); });
    on<ContactsDeleteRequested>([this](const ContactsDeleteRequested& e, Emitter em) { return onDelete(e, em); });
    onSync<ContactsMutationErrorDismissed>(
        [this](const ContactsMutationErrorDismissed&, Emitter em) { onErrorDismissed(em); });
}

ContactsBloc::~ContactsBloc() = default;

QCoro::Task<> ContactsBloc::onLoad(Emitter emit)
{
    emit(ContactsState{ContactsLoading{}});
    // The local pointer keeps the use case through the wait; after it, isDone is asked before any
    // member is touched.
    auto useCase = getContacts_;
    auto contacts = co_await useCase->call();
    if (emit.isDone())
        co_return;
    // A load does not wait for running changes: with one create still out, changes_ is 1 and the
    // fresh list starts busy.
    if (contacts)
        emit(ContactsState{ContactsLoaded{std::move(*contacts), std::nullopt, changes_ > 0, std::nullopt}});
    else
        emit(ContactsState{ContactsError{contacts.error()}});
}

// Ends one change and must run once for each ++changes_. With a delete and a create under way
// changes_ is 2; the delete ends first, leaving 1 and a busy list without its contact, then the
// create is laid over that list and leaves 0.
template <typename T, typename Apply>
ContactsState ContactsBloc::finishChange(const ContactsLoaded& start, const Result<T>& result,
                                         ContactsMutationType type, Apply apply)
{
    --changes_;
    // Over the list current now, so a change that ended meanwhile stays.
    const auto* current = std::get_if<ContactsLoaded>(&state());
    // start serves when a reload has replaced the list with a loading or error state meanwhile.
    const ContactsLoaded& base = current ? *current : start;
    const bool mutating = changes_ > 0;
    // A failure leaves the list as it is and does not call apply, so the callers' lambdas may
    // dereference their result.
    if (!result)
        return base.copyWith(result.error(), mutating);
    return ContactsLoaded{apply(base.contacts), std::nullopt, mutating, type};
}

QCoro::Task<> ContactsBloc::onCreate(ContactsCreateRequested event, Emitter emit)
{
    const auto start = beginChange(state());
    if (!start)
        co_return;
    ++changes_;
    emit(ContactsState{start->copyWith(std::nullopt, true)});
    auto useCase = createContact_;
    auto created = co_await useCase->call(event.name, event.phone, event.specialty, event.notes);
    if (emit.isDone())
        co_return;
    emit(finishChange(*start, created, ContactsMutationType::created, [&created](QList<Contact> list) {
        // Put first because afterMutation selects contacts.first() as the new contact.
        list.prepend(*created);
        return list;
    }));
}

QCoro::Task<> ContactsBloc::onUpdate(ContactsUpdateRequested event, Emitter emit)
{
    const auto start = beginChange(state());
    if (!start)
        co_return;
    ++changes_;
    emit(ContactsState{start->copyWith(std::nullopt, true)});
    auto useCase = updateContact_;
    auto updated = co_await useCase->call(event.id, event.name, event.phone, event.specialty, event.notes);
    if (emit.isDone())
        co_return;
    const qint64 id = event.id;
    emit(finishChange(*start, updated, ContactsMutationType::updated, [&updated, id](QList<Contact> list) {
        // Looked up by the requested id; if a reload or delete has dropped the contact meanwhile,
        // it is not added back.
        for (Contact& c : list) {
            if (c.id == id)
                c = *updated;
        }
        return list;
    }));
}

QCoro::Task<> ContactsBloc::onDelete(ContactsDeleteRequested event, Emitter emit)
{
    const auto start = beginChange(state());
    if (!start)
        co_return;
    ++changes_;
    emit(ContactsState{start->copyWith(std::nullopt, true)});
    auto useCase = deleteContact_;
    auto deleted = co_await useCase->call(event.id);
    if (emit.isDone())
        co_return;
    const qint64 id = event.id;
    emit(finishChange(*start, deleted, ContactsMutationType::deleted, [id](QList<Contact> list) {
        list.removeIf([id](const Contact& c) { return c.id == id; });
        return list;
    }));
}

// Drops the error but keeps the list and the busy flag; without a loaded list it does nothing.
void ContactsBloc::onErrorDismissed(Emitter emit)
{
    if (const auto* loaded = std::get_if<ContactsLoaded>(&state()))
        emit(ContactsState{loaded->copyWith(std::nullopt)});
}

} // namespace orv

#pragma once
#include "features/contacts/presentation/state/contacts_event.h"
#include "features/contacts/presentation/state/contacts_state.h"

#include "core/bloc/bloc.h"
#include "core/error/result.h"

#include <memory>

namespace orv {

class CreateContactUseCase;
class DeleteContactUseCase;
class GetContactsUseCase;
class UpdateContactUseCase;

// The contacts page's directory. Changes run only over a loaded list, each
// starting at once; each result is applied to the list current when it
// arrives, so overlapping changes keep each other's, and the list stays busy
// until the last of them ends.
class ContactsBloc : public Bloc<ContactsEvent, ContactsState> {
    Q_OBJECT
public:
    ContactsBloc(std::shared_ptr<GetContactsUseCase> getContacts, std::shared_ptr<CreateContactUseCase> createContact,
                 std::shared_ptr<UpdateContactUseCase> updateContact,
                 std::shared_ptr<DeleteContactUseCase> deleteContact, QObject* parent = nullptr);
    ~ContactsBloc() override;

    // The loaded state, if that is the current one.
    const ContactsLoaded* loaded() const { return std::get_if<ContactsLoaded>(&state()); }

private:
    QCoro::Task<> onLoad(Emitter emit);
    QCoro::Task<> onCreate(ContactsCreateRequested event, Emitter emit);
    QCoro::Task<> onUpdate(ContactsUpdateRequested event, Emitter emit);
    QCoro::Task<> onDelete(ContactsDeleteRequested event, Emitter emit);
    void onErrorDismissed(Emitter emit);
    template <typename T, typename Apply>
    ContactsState finishChange(const ContactsLoaded& start, const Result<T>& result, ContactsMutationType type,
                               Apply apply);

    std::shared_ptr<GetContactsUseCase> getContacts_;
    std::shared_ptr<CreateContactUseCase> createContact_;
    std::shared_ptr<UpdateContactUseCase> updateContact_;
    std::shared_ptr<DeleteContactUseCase> deleteContact_;
    // Changes still waiting for their answer.
    int changes_ = 0;
};

} // namespace orv

#pragma once
#include "features/contacts/domain/entities/contact.h"

#include "core/error/failure.h"

#include <QList>

#include <optional>
#include <variant>

namespace orv {

enum class ContactsMutationType { created, updated, deleted };

struct ContactsInitial {};
struct ContactsLoading {};
struct ContactsLoaded {
    // In display order: the service's, with contacts created here first.
    QList<Contact> contacts;
    // The failure of the last change.
    std::optional<Failure> mutationError;
    bool isMutating = false;
    // The change this one state reports as just done.
    std::optional<ContactsMutationType> lastMutation;

    // Keeps the list; never carries lastMutation over.
    ContactsLoaded copyWith(std::optional<Failure> error, std::optional<bool> mutating = std::nullopt) const
    {
        return ContactsLoaded{contacts, std::move(error), mutating.value_or(isMutating), std::nullopt};
    }
};
struct ContactsError {
    Failure failure;
};

// No equality: every emit reaches the listeners, even one equal in content.
struct ContactsState : std::variant<ContactsInitial, ContactsLoading, ContactsLoaded, ContactsError> {
    using variant::variant;
    friend bool operator==(const ContactsState&, const ContactsState&) = delete;
};

} // namespace orv

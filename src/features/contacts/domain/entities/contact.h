#pragma once
#include <QString>

namespace orv {

// Where the service keeps a contact; only clinic contacts are edited here.
enum class ContactSource { clinic, personal };

// The wire form: the member's name.
QString contactSourceName(ContactSource source);

// A professional contact of the clinic's directory. No value equality:
// screens match contacts by id.
struct Contact {
    qint64 id = 0;
    // International form for numbers saved by this client.
    QString phone;
    QString name;
    QString specialty;
    QString notes;
    ContactSource source = ContactSource::clinic;
};

} // namespace orv

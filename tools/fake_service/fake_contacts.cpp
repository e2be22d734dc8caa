/*
 * Answers the list, create, update and delete routes of a clinic's contact directory from lists
 * held in memory, one per clinic. Each handler first lets refuse() or addressed() turn the request
 * down; create and update then pass the body through fields(), so nothing is stored until the
 * checks have passed. The routes call back into this object through a captured pointer, so it has
 * to live as long as the service may still answer requests.
 */
#include "fake_contacts.h"

#include "fake_session.h"

namespace orv::fake {

FakeContacts::FakeContacts(FakeService& service, const FakeSession* session) : session_(session)
{
    const QString base = QStringLiteral("/{clinicId}/contacts/");
    const QString one = base + QStringLiteral("{contactId}/");
    service.route(QStringLiteral("GET"), base, [this](const FakeRequest& r) { return list(r); });
    service.route(QStringLiteral("POST"), base, [this](const FakeRequest& r) { return create(r); });
    service.route(QStringLiteral("PATCH"), one, [this](const FakeRequest& r) { return update(r); });
    service.route(QStringLiteral("DELETE"), one, [this](const FakeRequest& r) { return remove(r); });
}

// "0770 111 2233" loses its spaces to become "07701112233", and its leading 0 is then swapped for
// the country prefix, giving "+9647701112233". Spaces go first, so one in front of the 0 does not
// hide it. This form serves comparisons; the stored text stays as it was typed.
QString FakeContacts::normalisedPhone(const QString& phone)
{
    QString out;
    for (const QChar c : phone) {
        if (c.isSpace())
            continue;
        out += c.isDigit() ? QChar(u'0' + c.digitValue()) : c;
    }
    if (out.startsWith(u'0'))
        out = QStringLiteral("+964") + out.mid(1);
    return out;
}

qint64 FakeContacts::add(qint64 clinicId, Json contact)
{
    const qint64 id = nextId_++;
    const auto text = [&contact](const char* key) { return contact.value(key, Json(std::string())); };
    clinics_[clinicId].append(Json{{"id", id},
                                   {"phone", text("phone")},
                                   {"name", text("name")},
                                   {"specialty", text("specialty")},
                                   {"notes", text("notes")},
                                   {"source", contact.value("source", Json("clinic"))}});
    return id;
}

Json FakeContacts::contact(qint64 clinicId, qint64 contactId) const
{
    for (const Json& c : clinics_.value(clinicId)) {
        if (c["id"] == contactId)
            return c;
    }
    return Json();
}

// A pass means the clinic number parsed, which is what lets the handlers dereference
// intParam("clinicId") without asking again.
std::optional<FakeAnswer> FakeContacts::refuse(const FakeRequest& request) const
{
    if (session_) {
        if (auto user = session_->authenticate(request); !user)
            return user.error();
    }
    if (!request.intParam("clinicId"))
        return FakeAnswer::error(404, "NOT_FOUND");
    return std::nullopt;
}

// The pointer leads into the clinic's list and holds only until that list changes. contains()
// comes before operator[], which would otherwise add an empty list for an unknown clinic.
std::expected<Json*, FakeAnswer> FakeContacts::addressed(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return std::unexpected(*refused);
    const auto clinicId = request.intParam("clinicId");
    const auto contactId = request.intParam("contactId");
    if (contactId && clinics_.contains(*clinicId)) {
        for (Json& c : clinics_[*clinicId]) {
            if (c["id"] == *contactId && c["source"] != "personal")
                return &c;
        }
    }
    return std::unexpected(FakeAnswer::error(404, "CONTACT_NOT_FOUND"));
}

std::expected<Json, FakeAnswer> FakeContacts::fields(const FakeRequest& request, qint64 clinicId,
                                                     std::optional<qint64> self) const
{
    const auto name = request.jsonText("name");
    const auto phone = request.jsonText("phone");
    if (!name || !phone || name->trimmed().isEmpty() || phone->trimmed().isEmpty())
        return std::unexpected(FakeAnswer::error(400, "VALIDATION_ERROR"));
    const QString normalised = normalisedPhone(*phone);
    for (const Json& c : clinics_.value(clinicId)) {
        // Ids count up from 7001, so -1 matches none and a create is compared with the whole list,
        // personal contacts included. An update leaves out the contact itself, or saving it with
        // its phone unchanged would be refused as a duplicate.
        if (c["id"] != self.value_or(-1) && normalisedPhone(toQString(c["phone"].get<std::string>())) == normalised)
            return std::unexpected(FakeAnswer::error(409, "CONTACT_DUPLICATE"));
    }
    return Json{{"name", toStd(*name)},
                {"phone", toStd(*phone)},
                {"specialty", toStd(request.jsonText("specialty").value_or(QString()))},
                {"notes", toStd(request.jsonText("notes").value_or(QString()))}};
}

FakeAnswer FakeContacts::list(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return *refused;
    Json out = Json::array();
    for (const Json& c : clinics_.value(*request.intParam("clinicId")))
        out.push_back(c);
    return FakeAnswer::json(200, out);
}

FakeAnswer FakeContacts::create(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return *refused;
    const qint64 clinicId = *request.intParam("clinicId");
    auto given = fields(request, clinicId, std::nullopt);
    if (!given)
        return given.error();
    // New contacts are the clinic's, listed first.
    const qint64 id = add(clinicId, *given);
    clinics_[clinicId].move(clinics_[clinicId].size() - 1, 0);
    return FakeAnswer::json(201, contact(clinicId, id));
}

FakeAnswer FakeContacts::update(const FakeRequest& request)
{
    auto found = addressed(request);
    if (!found)
        return found.error();
    Json& stored = **found;
    auto given = fields(request, *request.intParam("clinicId"), stored["id"].get<qint64>());
    if (!given)
        return given.error();
    // Only the four keys from fields() are written, so "id" and "source" survive. A body without
    // "specialty" or "notes" stores them as empty texts, not as they were.
    for (const auto& [key, value] : given->items())
        stored[key] = value;
    return FakeAnswer::json(200, stored);
}

FakeAnswer FakeContacts::remove(const FakeRequest& request)
{
    auto found = addressed(request);
    if (!found)
        return found.error();
    // The id is copied out first, because found points into the list that removeIf() is about to
    // change.
    const qint64 id = (**found)["id"].get<qint64>();
    auto& contacts = clinics_[*request.intParam("clinicId")];
    contacts.removeIf([id](const Json& c) { return c["id"] == id; });
    return FakeAnswer::json(204, Json());
}

} // namespace orv::fake

/*
 * Answers a drug name search and an interaction check from two lists kept in memory. The
 * constructor registers both handlers on the service, and they hold a pointer to this object, so
 * it has to stay at its address while the service takes requests. Each handler asks the session
 * first when one was given, then checks the input, then scans the lists as they stand at that
 * moment, so drugs and pairs can be added between requests.
 */
#include "fake_medicine.h"

#include "fake_session.h"

#include <QUrlQuery>

namespace orv::fake {

FakeMedicine::FakeMedicine(FakeService& service, const FakeSession* session) : session_(session)
{
    service.route(QStringLiteral("GET"), QStringLiteral("/medicine/autocomplete/"),
                  [this](const FakeRequest& r) { return autocomplete(r); });
    service.route(QStringLiteral("POST"), QStringLiteral("/medicine/ddi/"),
                  [this](const FakeRequest& r) { return interactions(r); });
}

std::optional<QString> FakeMedicine::nameOf(qint64 id) const
{
    for (const FakeDrug& drug : drugs_) {
        if (drug.id == id)
            return drug.name;
    }
    return std::nullopt;
}

FakeAnswer FakeMedicine::autocomplete(const FakeRequest& request) const
{
    if (session_) {
        if (auto user = session_->authenticate(request); !user)
            return user.error();
    }
    // Trimming comes after decoding, so a q made of encoded spaces counts as empty and gets 400
    // instead of matching names that contain a space.
    const QString q = QUrlQuery(request.query).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
    if (q.isEmpty())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    Json results = Json::array();
    for (const FakeDrug& drug : drugs_) {
        if (!drug.name.contains(q, Qt::CaseInsensitive))
            continue;
        results.push_back(Json{{"id", drug.id},
                               {"name", toStd(drug.name)},
                               {"type", drug.product ? "product" : "compound"},
                               {"scientific_name", drug.scientificName ? Json(toStd(*drug.scientificName)) : Json()},
                               {"is_controlled", drug.controlledCategory.has_value()},
                               {"controlled_category",
                                drug.controlledCategory ? Json(toStd(*drug.controlledCategory)) : Json()}});
    }
    return FakeAnswer::json(200, Json{{"results", std::move(results)}});
}

FakeAnswer FakeMedicine::interactions(const FakeRequest& request) const
{
    if (session_) {
        if (auto user = session_->authenticate(request); !user)
            return user.error();
    }
    // A body that is not an object, or has no drug_ids, becomes null here and fails the array
    // check below.
    const Json ids = request.json.is_object() ? request.json.value("drug_ids", Json()) : Json();
    if (!ids.is_array())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    QList<qint64> asked;
    for (const Json& id : ids) {
        if (!id.is_number_integer())
            return FakeAnswer::error(400, "VALIDATION_ERROR");
        if (!asked.contains(id.get<qint64>()))
            asked.append(id.get<qint64>());
    }
    Json results = Json::object();
    for (const qint64 id : asked) {
        Json entries = Json::array();
        for (const FakeInteraction& i : interactions_) {
            // A pair counts when both its drugs were asked for. With pair 1-2 and ids [1, 2], drug
            // 1 lists 2 with descriptionForFirst and drug 2 lists 1 with descriptionForSecond;
            // with ids [1] alone neither test holds.
            const bool first = i.first == id && asked.contains(i.second);
            const bool second = i.second == id && asked.contains(i.first);
            if (!first && !second)
                continue;
            const qint64 other = first ? i.second : i.first;
            entries.push_back(Json{{"drug_id", other},
                                   {"drug_name", toStd(nameOf(other).value_or(QString()))},
                                   {"description", toStd(first ? i.descriptionForFirst : i.descriptionForSecond)},
                                   {"effect_type", toStd(i.effectType)}});
        }
        // A drug without a match gets no key at all, so no interactions means an empty object.
        if (!entries.empty())
            results[std::to_string(id)] = std::move(entries);
    }
    return FakeAnswer::json(200, Json{{"results", std::move(results)}});
}

} // namespace orv::fake

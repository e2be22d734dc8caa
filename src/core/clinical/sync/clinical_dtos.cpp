/*
 * Converts the service's JSON into blueprint, patient and visit values, throwing
 * ClinicalFormatError at the first member of the wrong shape. The public parsers unwrap the
 * optional body, then go down level by level through small checked readers, whose path argument
 * serves only the error text. A missing member and a JSON null look the same to those readers. A
 * throw abandons the whole reply, so callers never receive a partly filled result.
 */
#include "core/clinical/sync/clinical_dtos.h"

#include "clinical_data/errors.h"
#include "core/json/service_time.h"

namespace orv::clinical::ClinicalDtos {

namespace {

// member and body return references to this null, so it has to outlive their calls; a local value
// would leave them dangling.
const Json kNull;

QString kindOf(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::null: return QStringLiteral("null");
    case Json::value_t::boolean: return QStringLiteral("boolean");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return QStringLiteral("integer");
    case Json::value_t::number_float: return QStringLiteral("number");
    case Json::value_t::string: return QStringLiteral("string");
    case Json::value_t::array: return QStringLiteral("list");
    case Json::value_t::object: return QStringLiteral("object");
    default: return QStringLiteral("unknown");
    }
}

[[noreturn]] void fail(const QString& path, const char* expected, const Json& got)
{
    // The message names the place and both types, as in "visit.visit_id: expected an integer, got
    // string". The value itself is left out.
    throw ClinicalFormatError(path + QStringLiteral(": expected ") + QLatin1String(expected) +
                              QStringLiteral(", got ") + kindOf(got));
}

// The member, or null when absent.
const Json& member(const Json& object, const char* key)
{
    // Callers check for an object first, so that a wrong type is reported as such and not as a
    // missing member.
    const auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

const Json& object(const Json& v, const QString& path)
{
    if (!v.is_object())
        fail(path, "an object", v);
    return v;
}

const Json& list(const Json& v, const QString& path)
{
    if (!v.is_array())
        fail(path, "a list", v);
    return v;
}

QString text(const Json& v, const QString& path)
{
    // Null fails here too, which makes the member required; optText is the variant that lets it be
    // absent.
    if (!v.is_string())
        fail(path, "a string", v);
    return toQString(v.get_ref<const std::string&>());
}

std::optional<QString> optText(const Json& v, const QString& path)
{
    if (v.is_null())
        return std::nullopt;
    return text(v, path);
}

qint64 integer(const Json& v, const QString& path)
{
    // This check comes first because is_number_integer also accepts unsigned values:
    // 9223372036854775808 would pass it and turn negative in the conversion.
    if (v.is_number_unsigned() && v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        fail(path, "an integer", v);
    // A number written with a fraction is refused, even 3.0.
    if (!v.is_number_integer())
        fail(path, "an integer", v);
    return v.get<qint64>();
}

std::optional<QDateTime> optTimestamp(const Json& v, const QString& path)
{
    if (v.is_null())
        return std::nullopt;
    if (!v.is_string())
        fail(path, "a timestamp", v);
    // The view points into a temporary string that lives until the end of this statement, so the
    // parsing has to happen within it.
    const auto parsed = parseServiceTime(QStringView(toQString(v.get_ref<const std::string&>())));
    if (!parsed)
        fail(path, "a timestamp", v);
    return *parsed;
}

QDateTime timestamp(const Json& v, const QString& path)
{
    if (v.is_null())
        fail(path, "a timestamp", v);
    // Null was refused above and bad text throws inside optTimestamp, so the optional always holds
    // a value here.
    return *optTimestamp(v, path);
}

// A reply without a body is treated as null, so the parsers report it as "expected an object, got
// null".
const Json& body(const std::optional<Json>& b) { return b ? *b : kNull; }

PropertyValue property(const Json& v, const char* timeKey)
{
    PropertyValue p;
    p.propertyKey = text(member(v, "property_key"), QStringLiteral("property.property_key"));
    const Json& value = member(v, "value");
    // A null value leaves the property present but without a value; anything else must be an
    // object.
    if (!value.is_null())
        p.value = object(value, QStringLiteral("property.value"));
    p.qualityTier = optText(member(v, "quality_tier"), QStringLiteral("property.quality_tier"));
    // Patient properties carry their time as updated_at and visit properties as recorded_at; both
    // end up in recordedAt.
    p.recordedAt = optTimestamp(member(v, timeKey), QStringLiteral("property.") + QLatin1String(timeKey));
    const Json& readable = member(v, "readable");
    if (!readable.is_null() && !readable.is_boolean())
        fail(QStringLiteral("property.readable"), "a boolean", readable);
    // A missing flag means readable, so only an explicit false hides the property.
    p.readable = readable.is_null() || readable.get<bool>();
    return p;
}

QList<PropertyValue> properties(const Json& v, const QString& path, const char* timeKey)
{
    QList<PropertyValue> out;
    for (const Json& element : list(v, path))
        out.push_back(property(object(element, path + QStringLiteral("[]")), timeKey));
    return out;
}

PatientSnapshot patient(const Json& v)
{
    const Json& o = object(v, QStringLiteral("patient"));
    return PatientSnapshot{integer(member(o, "patient_id"), QStringLiteral("patient.patient_id")),
                           properties(member(o, "properties"), QStringLiteral("patient.properties"), "updated_at")};
}

// A visit of the current-visits reply or of a history page.
VisitRecord visit(const Json& o, qint64 patientId, bool withClosing)
{
    VisitRecord r;
    // The patient comes from the caller: parseCurrentVisits reads it from each visit, while a
    // history page gets it as an argument.
    r.patientId = patientId;
    r.visit.visitId = integer(member(o, "visit_id"), QStringLiteral("visit.visit_id"));
    r.visit.createdAt = timestamp(member(o, "created_at"), QStringLiteral("visit.created_at"));
    // closed_at is read only for history pages; for current visits it is ignored even when
    // present.
    if (withClosing)
        r.closedAt = optTimestamp(member(o, "closed_at"), QStringLiteral("visit.closed_at"));
    r.visit.properties = properties(member(o, "properties"), QStringLiteral("visit.properties"), "recorded_at");
    return r;
}

BlueprintComponent component(const Json& o)
{
    // Braced initialisers run in order, so of several bad members the first one listed is
    // reported.
    return BlueprintComponent{
        text(member(o, "component_id"), QStringLiteral("component.component_id")),
        int(integer(member(o, "version"), QStringLiteral("component.version"))),
        text(member(o, "property_key"), QStringLiteral("component.property_key")),
        text(member(o, "collection"), QStringLiteral("component.collection")),
        optText(member(o, "group_id"), QStringLiteral("component.group_id")),
    };
}

BlueprintStage stage(const Json& o)
{
    // The fields go by position, with the English label before the Arabic one.
    BlueprintStage s{text(member(o, "stage"), QStringLiteral("stage.stage")),
                     text(member(o, "label_en"), QStringLiteral("stage.label_en")),
                     text(member(o, "label_ar"), QStringLiteral("stage.label_ar")),
                     {}};
    for (const Json& c : list(member(o, "components"), QStringLiteral("stage.components")))
        s.components.push_back(component(object(c, QStringLiteral("stage.components[]"))));
    return s;
}

} // namespace

QList<BlueprintStage> parseBlueprint(const std::optional<Json>& reply)
{
    const Json& o = object(body(reply), QStringLiteral("blueprint"));
    // Stages and their components keep the order of the reply, which resolveStages and
    // renderGroups carry on to the views.
    QList<BlueprintStage> stages;
    for (const Json& s : list(member(o, "stages"), QStringLiteral("blueprint.stages")))
        stages.push_back(stage(object(s, QStringLiteral("blueprint.stages[]"))));
    return stages;
}

WorkingSetReply parseWorkingSet(const std::optional<Json>& reply)
{
    const Json& o = object(body(reply), QStringLiteral("working set"));
    WorkingSetReply out;
    out.generatedAt = timestamp(member(o, "generated_at"), QStringLiteral("working set.generated_at"));
    for (const Json& p : list(member(o, "patients"), QStringLiteral("working set.patients")))
        out.patients.push_back(patient(p));
    return out;
}

CurrentVisitsReply parseCurrentVisits(const std::optional<Json>& reply)
{
    const Json& o = object(body(reply), QStringLiteral("current visits"));
    CurrentVisitsReply out;
    out.generatedAt = timestamp(member(o, "generated_at"), QStringLiteral("current visits.generated_at"));
    for (const Json& v : list(member(o, "visits"), QStringLiteral("current visits.visits"))) {
        const Json& vo = object(v, QStringLiteral("current visits.visits[]"));
        const qint64 patientId = integer(member(vo, "patient_id"), QStringLiteral("visit.patient_id"));
        out.visits.push_back(visit(vo, patientId, false));
    }
    return out;
}

PatientSnapshot parsePatient(const std::optional<Json>& reply) { return patient(body(reply)); }

VisitHistoryPage parseVisitPage(const std::optional<Json>& reply, qint64 patientId)
{
    const Json& o = object(body(reply), QStringLiteral("visit page"));
    VisitHistoryPage out;
    // The paging numbers are taken as sent and are not compared with the number of results.
    out.total = int(integer(member(o, "total"), QStringLiteral("visit page.total")));
    out.page = int(integer(member(o, "page"), QStringLiteral("visit page.page")));
    out.pageSize = int(integer(member(o, "page_size"), QStringLiteral("visit page.page_size")));
    for (const Json& v : list(member(o, "results"), QStringLiteral("visit page.results")))
        out.visits.push_back(visit(object(v, QStringLiteral("visit page.results[]")), patientId, true));
    return out;
}

} // namespace orv::clinical::ClinicalDtos

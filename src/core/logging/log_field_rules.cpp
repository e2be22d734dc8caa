#include "core/logging/log_field_rules.h"

#include <QSet>
#include <QString>

namespace orv::LogFieldRules {

namespace {

struct ShownKey {
    const char* key;
    const char* why;
};

// Every key whose text may reach the log, with why it names nobody. A key
// missing here is masked: add one only when its text can never hold a name,
// a number to reach someone, a note, a letter or a clinical value.
constexpr ShownKey kShownKeys[] = {
    // Ids and references: numbers or opaque keys of the service's records.
    {"id", "a record's number"},
    {"uuid", "a record's opaque key"},
    {"ids", "record numbers"},
    {"clinic_id", "a clinic's number"},
    {"patient_id", "a patient's number, never their name"},
    {"visit_id", "a visit's number"},
    {"client_visit_id", "the key this machine gave a visit"},
    {"doctor_id", "a doctor's number"},
    {"user_id", "a user's number"},
    {"role_id", "a role's number"},
    {"lab_id", "a lab's number"},
    {"lab_test_id", "a catalogue test's number"},
    {"contact_id", "a directory entry's number"},
    {"drug_id", "a catalogue drug's number"},
    {"drug_ids", "catalogue drug numbers"},
    {"referral_id", "a referral's number"},
    {"reservation_id", "a booking's number"},
    {"conversation_id", "a conversation's number"},
    {"component_id", "a clinical component's catalogue name"},
    {"property_key", "a clinical property's catalogue name, not its value"},
    {"property_keys", "clinical property catalogue names"},
    {"template_key", "a report template's catalogue name"},
    {"idempotency_key", "a random key of one action"},
    {"seq", "a frame's sequence number"},
    // Codes, states and enum values the service defines.
    {"code", "an error or result code"},
    {"status", "a record's state"},
    {"state", "a record's state"},
    {"type", "a frame's or record's kind"},
    {"event", "a frame's kind"},
    {"message_type", "a message's kind"},
    {"notification_type", "a notification's kind"},
    {"role", "a role's key"},
    {"permissions", "permission keys"},
    {"stage", "a clinical stage's key"},
    {"stage_write", "clinical stage keys"},
    {"collection", "a clinical collection's key"},
    {"collections", "clinical collection keys"},
    {"collection_read", "clinical collection keys"},
    {"source", "where a booking came from"},
    {"booking_source", "where a booking came from"},
    {"contact_source", "which directory an entry is in"},
    {"urgency", "a referral's urgency"},
    {"payment_method", "cash or card"},
    {"method", "cash or card"},
    {"direction", "inbound or outbound"},
    {"channel", "a messaging line's kind"},
    {"chat_state", "a conversation's state"},
    {"language", "a language code"},
    {"quality_tier", "how a clinical value was obtained"},
    {"effect_type", "an interaction's severity class"},
    {"relevance", "an interaction's relevance class"},
    {"mime_type", "a file's media type"},
    {"order_by", "a sort key"},
    {"order_dir", "a sort direction"},
    {"ordering", "a sort key"},
    // Versions and tags of the service's data.
    {"version", "a version number"},
    {"component_version", "a clinical component's version"},
    {"blueprint_etag", "a blueprint's tag"},
    // Times of records (a date of birth is masked: it is no record's time).
    {"date", "a booking's day"},
    {"timestamp", "when a frame was sent"},
    {"created_at", "when a record was made"},
    {"updated_at", "when a record changed"},
    {"recorded_at", "when a value was recorded"},
    {"signed_at", "when a record was signed"},
    {"revoked_at", "when a record was revoked"},
    {"closed_at", "when a visit was closed"},
    {"expires_at", "when a link or code expires"},
    {"read_at", "when a notification was read"},
    {"sent_at", "when a message was sent"},
    {"arrived_at", "when a patient arrived"},
    {"generated_at", "when a draft was made"},
    {"last_visit_at", "when a patient last came"},
    {"last_inbound_at", "when a patient last wrote"},
    {"last_updated", "when a record changed"},
    {"title_overridden_at", "when a title was set"},
    {"snapshot_erased_at", "when a clinic's snapshot was reset"},
    {"blueprint_fetched_at", "when a blueprint was fetched"},
    {"working_set_generated_at", "when a working set was built"},
    {"current_visits_generated_at", "when the open visits were listed"},
    {"closed_recorded_at", "when a visit's closing was recorded"},
};

QString normalized(std::string_view key)
{
    QString normal = QString::fromUtf8(key.data(), qsizetype(key.size())).toLower();
    normal.remove(u'_');
    normal.remove(u'-');
    return normal;
}

// Keys are compared lower-cased with "_" and "-" removed, so "patientId",
// "patient_id" and "patient-id" meet the same entry.
const QSet<QString>& shownKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> out;
        for (const auto& entry : kShownKeys)
            out.insert(normalized(entry.key));
        return out;
    }();
    return keys;
}

// Masked whatever their value is, so a phone sent as a number or a clinical
// reading sent as a map never passes.
const QSet<QString>& wholeValueKeys()
{
    static const QSet<QString> keys{
        QStringLiteral("name"),        QStringLiteral("firstname"),   QStringLiteral("lastname"),
        QStringLiteral("fullname"),    QStringLiteral("displayname"), QStringLiteral("phone"),
        QStringLiteral("phonenumber"), QStringLiteral("mobile"),      QStringLiteral("email"),
        QStringLiteral("dob"),         QStringLiteral("dateofbirth"), QStringLiteral("nationalid"),
        QStringLiteral("password"),    QStringLiteral("pin"),         QStringLiteral("token"),
        QStringLiteral("accesstoken"), QStringLiteral("refreshtoken"), QStringLiteral("otp"),
        QStringLiteral("notes"),       QStringLiteral("body"),        QStringLiteral("title"),
        QStringLiteral("value"),       QStringLiteral("values"),
        // Pre-signed storage addresses carry their credential in the query.
        QStringLiteral("url"),         QStringLiteral("uploadurl"),
    };
    return keys;
}

bool wholeValueKey(QStringView normal)
{
    // Names, numbers and notes arrive under many prefixes ("patient_name",
    // "author_phone", "visit_notes").
    static constexpr QLatin1StringView kSuffixes[] = {QLatin1StringView("name"), QLatin1StringView("phone"),
                                                      QLatin1StringView("mobile"), QLatin1StringView("notes")};
    if (wholeValueKeys().contains(normal.toString()))
        return true;
    for (const auto suffix : kSuffixes)
        if (normal.endsWith(suffix))
            return true;
    return false;
}

} // namespace

bool masksWholeValue(std::string_view key)
{
    const QString normal = normalized(key);
    if (wholeValueKey(normal))
        return true;
    // With a language suffix: "full_name_ar", "title_en".
    const QStringView view(normal);
    return (view.endsWith(u"ar") || view.endsWith(u"en")) && view.size() > 2 && wholeValueKey(view.chopped(2));
}

bool showsText(std::string_view key)
{
    return !masksWholeValue(key) && shownKeys().contains(normalized(key));
}

} // namespace orv::LogFieldRules

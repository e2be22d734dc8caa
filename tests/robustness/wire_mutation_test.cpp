// Every wire reader and frame decoder, fed what a broken proxy, a
// half-deployed service or a hostile peer sends: each answer ends in the
// reader's own failure or in a value, never in another exception.
#include "robustness/wire_fixtures.h"
#include "support/virtual_time.h"

#include "core/auth/auth_interceptors.h"
#include "core/booking/queue_entry_model.h"
#include "core/clinical/drain/outbox_drain.h"
#include "core/error/transport_failure.h"
#include "core/clinical/sync/clinical_dtos.h"
#include "core/json/answer_text.h"
#include "core/live/live_socket_connection.h"
#include "core/live/ws_frame_gate.h"
#include "core/logging/log_redactor.h"
#include "core/network/http_transport.h"
#include "core/updater/update_feed.h"
#include "clinical_data/errors.h"
#include "features/account/data/mappers/account_mappers.h"
#include "features/active_visit/data/datasources/visits_table_remote_data_source.h"
#include "features/prescribing/data/mappers/prescription_mappers.h"
#include "features/auth/data/models/auth_models.h"
#include "features/catalogue/data/models/catalogue_item_model.h"
#include "features/chief_complaints/data/models/chief_complaint_model.h"
#include "features/clinic_members/data/models/clinic_members_model.h"
#include "features/clinic_roles/data/models/clinic_roles_model.h"
#include "features/clinical_settings/data/models/clinical_settings_model.h"
#include "features/contacts/data/mappers/contact_mapper.h"
#include "features/conversations/data/mappers/conversation_mappers.h"
#include "features/conversations/data/models/conversation_socket_event.h"
#include "features/lab_referrals/data/mappers/lab_mapper.h"
#include "features/lab_referrals/data/mappers/lab_referral_mapper.h"
#include "features/medical_reports/data/models/medical_report_model.h"
#include "features/medicine/data/mappers/medicine_mappers.h"
#include "features/notifications/data/mappers/notification_mapper.h"
#include "features/patients/domain/wire/patient_mappers.h"
#include "features/payments/data/mappers/payment_summary_mapper.h"
#include "features/queue/data/models/queue_socket_event.h"
#include "features/reservations/data/mappers/reservation_mappers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <typeinfo>
#include <variant>

namespace orv {
namespace {

using namespace test::wire;

// The failures a reader is allowed to end in.
enum Named : unsigned {
    // Each kind is its own bit, so a row can combine several with | and readOnce can test one with
    // &. JsonShape | DateTime is 3, for instance, and 3 & QueueEventShape is 0. A new kind needs
    // an unused bit and a catch branch of its own in readOnce.
    JsonShape = 1u << 0,              // JsonFormatError
    DateTime = 1u << 1,               // DateTimeFormatError
    QueueEventShape = 1u << 2,        // QueueEventFormatError
    ConversationEventShape = 1u << 3, // ConversationEventFormatError
    NotificationEventShape = 1u << 4, // NotificationEventFormatError
    ClinicalShape = 1u << 5,          // clinical::ClinicalFormatError
};

// How a body reaches its reader: an HTTP answer decoded by the transport
// (undecodable gives null), the clinical adapter's optional body, a text
// frame of a live channel through its decoder and its sequence gate, or the
// answer's bytes themselves (a reader that parses them: the reader gets them
// as a JSON text value).
enum class Road { Http, ClinicalHttp, Frame, Bytes };

using Reader = std::function<void(const Json&)>;

// One row of the table. The fixture must be valid JSON text that the reader accepts, since the
// mutations are built from it; road picks the path through feed(); named is the mask of Named bits
// the reader may throw. A mask of 0 means the reader has to return for every input, with no
// exception at all.
struct ReaderCase {
    const char* name;
    const char* fixture;
    Road road;
    unsigned named;
    Reader read;
};

// For answers whose root is a bare array. Each model is handed to read before the next item is
// parsed, so when the third item is broken the first two have already been mapped.
template <typename Model, typename Read>
void eachOf(const Json& body, Read read)
{
    for (const JsonView& item : JsonView(body).array())
        read(Model::fromJson(item));
}

// A null body, whether it was sent as null or could not be decoded, becomes "no body". Other
// values, an empty object or array included, stay present.
std::optional<Json> clinicalBody(const Json& data) { return data.is_null() ? std::nullopt : std::optional<Json>(data); }

// Works only on a JSON text value, because get<std::string>() throws on other types. The rows that
// use it are on Road::Bytes, where feed() and the test wrap the raw bytes in such a value first.
QByteArray bytesOf(const Json& text) { return QByteArray::fromStdString(text.get<std::string>()); }

// Puts the mutated body inside a 400 answer, so that the error-code reader gets it in the form of
// a failed request.
HeapOptional<HttpResponse> errorAnswer(const Json& body)
{
    HttpResponse answer;
    answer.status = 400;
    answer.data = body;
    return HeapOptional<HttpResponse>(std::move(answer));
}

// One virtual clock shared by the readers that need one. It is static because a reference is
// returned, which has to stay valid after the call.
const Clock& clock()
{
    static test::VirtualTime time;
    return time;
}

// Builds the table the test walks. Where a row goes on to toEntity, the mapper is under test as
// well: a value that parses but breaks the mapping counts just like a parse failure. Row order
// matters for reproduction, because the test hands out seeds in sequence, and a row inserted in
// the middle changes the random choices of those after it.
std::vector<ReaderCase> readers()
{
    using namespace clinical::ClinicalDtos;
    return {
        {"queue entry", kQueueEntry, Road::Http, JsonShape | DateTime,
         [](const Json& b) { QueueEntryModelMapper::toEntity(QueueEntryModel::fromJson(b)); }},
        {"queue page", kQueuePage, Road::Http, JsonShape | DateTime,
         [](const Json& b) {
             for (const auto& m : QueuePageResponse::fromJson(b).results)
                 QueueEntryModelMapper::toEntity(m);
         }},
        {"queue snapshot frame", kQueueSnapshotFrame, Road::Frame, JsonShape | DateTime | QueueEventShape,
         [](const Json& b) { queueSocketEventFromJson(JsonView(b)); }},
        {"queue update frame", kQueueUpdateFrame, Road::Frame, JsonShape | DateTime | QueueEventShape,
         [](const Json& b) {
             // A mutation can turn the frame into another kind of event, so the variant is asked
             // with get_if and the entry is mapped only when it is still an update. std::get would
             // throw bad_variant_access here, which no mask allows.
             const auto e = queueSocketEventFromJson(JsonView(b));
             if (const auto* u = std::get_if<QueueUpdateEvent>(&e))
                 u->entry.toEntity(u->entry.arrivedAt, 11, std::nullopt, u->entry.requiresVitals.value_or(false));
         }},
        {"queue remove frame", kQueueRemoveFrame, Road::Frame, JsonShape | DateTime | QueueEventShape,
         [](const Json& b) { queueSocketEventFromJson(JsonView(b)); }},
        {"queue payment frame", kQueuePaymentFrame, Road::Frame, JsonShape | DateTime | QueueEventShape,
         [](const Json& b) { queueSocketEventFromJson(JsonView(b)); }},
        {"queue vitals frame", kQueueVitalsFrame, Road::Frame, JsonShape | DateTime | QueueEventShape,
         [](const Json& b) { queueSocketEventFromJson(JsonView(b)); }},
        {"queue clinical data frame", kQueueClinicalFrame, Road::Frame, JsonShape | DateTime | QueueEventShape,
         [](const Json& b) { queueSocketEventFromJson(JsonView(b)); }},
        {"conversation page", kConversation, Road::Http, JsonShape,
         [](const Json& b) {
             // The fixture is a single conversation. It is read first as the one item of a page
             // built around it, then directly as the whole body, so a mutation of its root is also
             // a mutation of a list item. If the page read throws, the direct read is not reached.
             Json page = {{"results", Json::array({b})}, {"total", 1}};
             const auto read = [](const JsonView& j) { return ConversationModel::fromJson(j, clock()); };
             for (const auto& m : readPage<ConversationModel>(JsonView(page), read).results)
                 ConversationModelMapper::toEntity(m);
             ConversationModelMapper::toEntity(ConversationModel::fromJson(JsonView(b), clock()));
         }},
        {"conversation snapshot frame", kConversationSnapshotFrame, Road::Frame, JsonShape | ConversationEventShape,
         [](const Json& b) {
             // The event is kept in a local because the snapshot pointer looks into it; other
             // kinds of event end here without being mapped.
             const auto e = readConversationSocketEvent(JsonView(b), clock());
             if (const auto* snapshot = std::get_if<ConversationSnapshotFrame>(&e)) {
                 for (const auto& m : snapshot->entries)
                     ConversationModelMapper::toEntity(m);
             }
         }},
        {"conversation updated frame", kConversationUpdatedFrame, Road::Frame, JsonShape | ConversationEventShape,
         [](const Json& b) { readConversationSocketEvent(JsonView(b), clock()); }},
        {"conversation message frame", kConversationMessageFrame, Road::Frame, JsonShape | ConversationEventShape,
         [](const Json& b) {
             const auto e = readConversationSocketEvent(JsonView(b), clock());
             if (const auto* m = std::get_if<ConversationMessageFrame>(&e))
                 ConversationMessageModelMapper::toEntity(m->message);
         }},
        {"conversation status frame", kConversationStatusFrame, Road::Frame, JsonShape | ConversationEventShape,
         [](const Json& b) { readConversationSocketEvent(JsonView(b), clock()); }},
        {"notification", kNotification, Road::Http, JsonShape,
         [](const Json& b) { NotificationModelMapper::toEntity(NotificationModel::fromJson(JsonView(b), clock())); }},
        {"notification snapshot frame", kNotificationSnapshotFrame, Road::Frame, JsonShape | NotificationEventShape,
         [](const Json& b) {
             const auto e = readNotificationSocketEvent(JsonView(b), clock());
             if (const auto* snapshot = std::get_if<NotificationSnapshotEvent>(&e)) {
                 for (const auto& m : snapshot->entries)
                     NotificationModelMapper::toEntity(m);
             }
         }},
        {"notification frame", kNotificationFrame, Road::Frame, JsonShape | NotificationEventShape,
         [](const Json& b) { readNotificationSocketEvent(JsonView(b), clock()); }},
        {"patient profile", kPatientProfile, Road::Http, JsonShape,
         [](const Json& b) { PatientFullProfileModelMapper::toEntity(PatientFullProfileModel::fromJson(JsonView(b))); }},
        {"patients page", kPatientsPage, Road::Http, JsonShape,
         [](const Json& b) {
             // Each patient goes through both mappings, since a value that suits one could still
             // break the other.
             for (const auto& m : PatientsPageModel::fromJson(JsonView(b)).results) {
                 PatientModelMapper::toEntity(m);
                 PatientModelMapper::toProfileEntity(m);
             }
         }},
        {"patient attachments", kPatientAttachments, Road::Http, JsonShape,
         [](const Json& b) {
             eachOf<PatientAttachmentModel>(b, [](const auto& m) { PatientAttachmentModelMapper::toEntity(m); });
         }},
        {"download link", kDownloadLink, Road::Http, JsonShape, [](const Json& b) { (void)answerText(b, "url"); }},
        {"letter draft", kLetterDraft, Road::Http, JsonShape, [](const Json& b) { (void)answerText(b, "letter"); }},
        {"upload address", kUploadUrl, Road::Http, JsonShape, [](const Json& b) { UploadUrlModel::fromJson(JsonView(b)); }},
        {"referral", kReferral, Road::Http, JsonShape,
         [](const Json& b) { ReferralModelMapper::toEntity(ReferralModel::fromJson(JsonView(b))); }},
        {"prescription", kPrescription, Road::Http, JsonShape,
         [](const Json& b) { PrescriptionModelMapper::toEntity(PrescriptionModel::fromJson(JsonView(b))); }},
        {"lab referral", kLabReferral, Road::Http, JsonShape | DateTime,
         [](const Json& b) { LabReferralModelMapper::toEntity(LabReferralModel::fromJson(JsonView(b))); }},
        {"labs", kLabs, Road::Http, JsonShape,
         [](const Json& b) { eachOf<LabModel>(b, [](const auto& m) { LabModelMapper::toEntity(m); }); }},
        {"lab tests", kLabTests, Road::Http, JsonShape,
         [](const Json& b) { eachOf<LabTestModel>(b, [](const auto& m) { LabTestModelMapper::toEntity(m); }); }},
        {"medical report", kMedicalReport, Road::Http, JsonShape,
         [](const Json& b) { MedicalReportModel::fromJson(JsonView(b)).toEntity(); }},
        {"report templates", kReportTemplates, Road::Http, JsonShape,
         [](const Json& b) {
             for (const auto& m : readModelList<MedicalReportTemplateModel>(b))
                 m.toEntity();
         }},
        {"report draft", kReportDraft, Road::Http, JsonShape,
         [](const Json& b) { ReportDraftModel::fromJson(JsonView(b)).toEntity(); }},
        {"contacts", kContacts, Road::Http, JsonShape,
         [](const Json& b) { eachOf<ContactModel>(b, [](const auto& m) { ContactModelMapper::toEntity(m); }); }},
        {"reservation", kReservation, Road::Http, JsonShape | DateTime,
         [](const Json& b) { ReservationModelMapper::toEntity(ReservationModel::fromJson(b)); }},
        {"payment summary", kPaymentSummary, Road::Http, JsonShape,
         [](const Json& b) { PaymentSummaryModelMapper::toEntity(PaymentSummaryModel::fromJson(b)); }},
        {"clinic roles", test::wire::kClinicRoles, Road::Http, JsonShape, [](const Json& b) { ClinicRolesModel::fromJson(b); }},
        {"clinic members", kClinicMembers, Road::Http, JsonShape,
         [](const Json& b) {
             // The models are dropped at once: with no mapping step in this row, only the parse
             // can fail.
             for (const JsonView& item : JsonView(b).array())
                 MemberOutModel::fromJson(item);
         }},
        {"member created", kMemberCreated, Road::Http, JsonShape,
         [](const Json& b) { MemberCreatedOutModel::fromJson(JsonView(b)); }},
        {"clinical settings", kClinicalSettings, Road::Http, JsonShape,
         [](const Json& b) { ClinicalSettingsModel::fromJson(JsonView(b)); }},
        {"clinical blueprint", kBlueprint, Road::ClinicalHttp, ClinicalShape,
         [](const Json& b) { parseBlueprint(clinicalBody(b)); }},
        {"clinical working set", kWorkingSet, Road::ClinicalHttp, ClinicalShape,
         [](const Json& b) { parseWorkingSet(clinicalBody(b)); }},
        {"clinical current visits", kCurrentVisits, Road::ClinicalHttp, ClinicalShape,
         [](const Json& b) { parseCurrentVisits(clinicalBody(b)); }},
        {"clinical patient snapshot", kClinicalPatient, Road::ClinicalHttp, ClinicalShape,
         [](const Json& b) { parsePatient(clinicalBody(b)); }},
        {"clinical visit page", kVisitPage, Road::ClinicalHttp, ClinicalShape,
         [](const Json& b) { parseVisitPage(clinicalBody(b), 1101); }},
        {"account", kAccount, Road::Http, JsonShape,
         [](const Json& b) { AccountModelMapper::toEntity(AccountModel::fromJson(b)); }},
        {"token pair", kTokenPair, Road::Http, JsonShape, [](const Json& b) { TokenPairResponse::fromJson(b); }},
        {"medicine search", kMedicineResults, Road::Http, JsonShape,
         [](const Json& b) {
             for (const auto& m : medicineResultsFromJson(b))
                 MedicineModelMapper::toEntity(m);
         }},
        {"drug interactions", kDrugInteractions, Road::Http, JsonShape,
         [](const Json& b) { dedupeDrugInteractions(drugInteractionAnswerFromJson(b)); }},
        {"catalogue", kCatalogue, Road::Http, JsonShape,
         [](const Json& b) { CatalogueItemModel::listFromJson(JsonView(b)); }},
        {"chief complaints", kChiefComplaints, Road::Http, JsonShape,
         [](const Json& b) { ChiefComplaintModel::listFromJson(JsonView(b)); }},
        {"update feed", kUpdateFeed, Road::Bytes, 0, [](const Json& b) { (void)parseUpdateFeed(bytesOf(b)); }},
        {"error body", kErrorBody, Road::Http, 0, [](const Json& b) { (void)extractApiCode(errorAnswer(b)); }},
        {"outbox rejection", kRejection, Road::ClinicalHttp, 0,
         [](const Json& b) { clinical::OutboxDrain::rejectionOf({422, clinicalBody(b), {}}); }},
        {"refresh answer", kTokenPair, Road::Http, 0, [](const Json& b) { (void)readRefreshAnswer(b); }},
        {"visits table", kVisitsTable, Road::Http, JsonShape, [](const Json& b) { visitsTableRowsFromJson(b); }},
    };
}

// One mutated input: a value put in place of the decoded body, or the bytes
// that come over the wire.
struct Mutation {
    // Names the place and the change for the failure message, such as "/a/0 dropped".
    std::string what;
    // The alternative held decides how much of the road is travelled. A Json goes to the reader as
    // if already decoded, while a std::string still has to pass the decoder. Malformed JSON can
    // therefore only be given as a string.
    std::variant<Json, std::string> input;
};

// 262,144 bytes.
constexpr std::size_t kLongText = 1 << 18;
// Written out as text this is 100,000 opening and 100,000 closing brackets, so about 200 kB for
// each input that uses it.
constexpr int kDeepNesting = 100'000;

// nested(3) gives [[[]]], which is valid JSON: only the depth is unusual, not the syntax.
std::string nested(int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); }

// Lists each position in the document, parents before children and containers as well as leaves.
// {"a":[1,2]} gives the root, /a, /a/0 and /a/1. It recurses once per level, so it is meant for
// the fixtures themselves and not for the deeply nested inputs.
void collectPointers(const Json& value, const Json::json_pointer& at, std::vector<Json::json_pointer>& out)
{
    out.push_back(at);
    if (value.is_object()) {
        for (const auto& [key, child] : value.items())
            collectPointers(child, at / key, out);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            collectPointers(value[i], at / i, out);
    }
}

// Makes the whole list of broken inputs for one fixture: first the changes at each position in the
// document, then damage to its text. The fixture must parse, or Json::parse throws out of here.
// With the same standard library, the same fixture and seed give the same list, so a reported
// failure can be repeated.
std::vector<Mutation> mutationsOf(const std::string& fixture, std::uint32_t seed)
{
    const Json base = Json::parse(fixture);
    std::vector<Json::json_pointer> pointers;
    collectPointers(base, Json::json_pointer(), pointers);
    std::mt19937 random(seed);
    std::vector<Mutation> out;

    // Starts from a fresh copy of the base each time, so one input carries one change and a
    // failure points to a single cause. With the root pointer the entire document is replaced.
    const auto replaced = [&](const Json::json_pointer& at, Json value) {
        Json copy = base;
        copy[at] = std::move(value);
        return copy;
    };
    // One value for each kind of JSON value apart from null, which has its own case below. The two
    // numbers are separate types in the library, a signed integer and a floating-point number,
    // though type_name() calls both "number", so their labels look alike.
    const Json others[] = {"text", 7, 7.5, true, Json::array(), Json::object()};
    // The edges of the number types: the largest and smallest signed 64-bit values, the first
    // value past the signed range, the unsigned maximum, huge finite doubles, negative zero and
    // the non-finite values. JSON has no notation for the last three, so dump() writes them as
    // null and their labels end in "= null".
    const Json numbers[] = {std::numeric_limits<qint64>::max(),
                            std::numeric_limits<qint64>::min(),
                            std::uint64_t(std::numeric_limits<qint64>::max()) + 1,
                            std::numeric_limits<std::uint64_t>::max(),
                            1e308,
                            -1e308,
                            -0.0,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    // Two bytes per letter over 131,072 rounds: 262,144 bytes in UTF-8 but 131,072 characters once
    // decoded, so byte length and text length differ.
    std::string longText;
    for (std::size_t i = 0; i < kLongText / 2; ++i)
        longText += "\xD8\xA8"; // Arabic letter beh

    for (const auto& at : pointers) {
        // The root pointer prints as an empty string, so it is shown as "$" in the labels.
        const std::string where = at.to_string().empty() ? "$" : at.to_string();
        const Json& original = base[at];
        // The root has no parent to be erased from; an absent body is covered by the text cases
        // further down.
        if (!at.empty()) {
            Json copy = base;
            const auto parent = at.parent_pointer();
            // An object loses the member by its key. In an array the last pointer token is an
            // index written as text, so "2" becomes 2, and the later elements move up by one.
            if (copy[parent].is_object())
                copy[parent].erase(at.back());
            else
                copy[parent].erase(std::stoul(at.back()));
            out.push_back({where + " dropped", std::move(copy)});
        }
        // Replacing null with null would only feed the unchanged fixture again.
        if (!original.is_null())
            out.push_back({where + " null", replaced(at, nullptr)});
        for (const Json& other : others) {
            // The comparison is by exact library type. A parsed 5 is an unsigned integer while the
            // 7 above is signed, so a whole-number field also receives 7, a plain change of value.
            if (other.type() != original.type())
                out.push_back({where + " as " + other.type_name(), replaced(at, other)});
        }
        // Each number is put at each position, so fields that hold text, lists or objects get them
        // as well as the numeric ones.
        for (const Json& n : numbers)
            out.push_back({where + " = " + n.dump(), replaced(at, n)});
        out.push_back({where + " very long text", replaced(at, std::string(kLongText, 'x'))});
        // A placeholder swapped for brackets in the text: deeper than a
        // document of values could be built here.
        {
            // The mark is searched for with its quotes, so the quoted text as a whole gives way to
            // the brackets and a real array stands in its place. The result is passed on as text
            // and so has to get through the decoder.
            Json copy = replaced(at, "@@nested@@");
            std::string text = copy.dump();
            const std::string mark = "\"@@nested@@\"";
            // About one position in four gets the full 100,000 levels and the rest get 64. That
            // tests both an extreme and a moderate depth without a 200 kB input at each position.
            const int depth = std::uniform_int_distribution<int>(0, 3)(random) == 0 ? kDeepNesting : 64;
            text.replace(text.find(mark), mark.size(), nested(depth));
            out.push_back({where + " nested " + std::to_string(depth) + " deep", text});
        }
    }

    // The text itself.
    const std::string text = base.dump();
    // The cases from here on damage base.dump(), the compact form of the fixture, so offsets in
    // the labels count bytes of that text and not of the fixture as written.
    out.push_back({"empty body", std::string()});
    out.push_back({"blank body", std::string(" \r\n\t")});
    out.push_back({"byte order mark", "\xEF\xBB\xBF" + text});
    out.push_back({"whole body nested", nested(kDeepNesting)});
    // Spaces after a complete value are allowed in JSON, so the body turns invalid only at the
    // final x, and a parser has to cross all 262,144 spaces to find that out.
    out.push_back({"long text after the body", text + std::string(kLongText, ' ') + "x"});
    // Valid JSON whose root is one long text, so the decoder accepts the syntax and the reader
    // meets the wrong root type.
    out.push_back({"body in a long text", "\"" + longText + "\""});
    // A cut lies between 0 and size - 1, so at least one byte is lost; a cut at 0 gives the empty
    // body again, and two draws may coincide.
    for (int i = 0; i < 8; ++i) {
        const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
        out.push_back({"truncated at " + std::to_string(cut), text.substr(0, cut)});
    }
    out.push_back({"last byte cut", text.substr(0, text.size() - 1)});
    // Each entry is malformed as UTF-8. None contains a zero byte, so the insert below, which
    // reads up to the terminator, takes each one whole.
    const char* badUtf8[] = {"\xFF", "\xC3\x28", "\xED\xA0\x80", "\xC0\xAF", "\x80", "\xF4\x90\x80\x80", "\xE2\x82"};
    // Byte offsets that lie inside a quoted text, keys included. For {"a":"b"} they are 2 and 6.
    // Bad bytes put there leave the JSON structure intact, so it is the encoding that is wrong and
    // not the syntax around it.
    std::vector<std::size_t> insideStrings;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A quote after a backslash belongs to the text, so it does not toggle the state and is
        // listed like other content. The delimiting quotes are not listed, which means an empty
        // text offers no offset.
        if (text[i] == '"' && (i == 0 || text[i - 1] != '\\'))
            inString = !inString;
        else if (inString)
            insideStrings.push_back(i);
    }
    for (const char* bad : badUtf8) {
        // The empty case has to be split off: size() - 1 on an empty list would wrap around to a
        // huge upper bound and index past the end.
        const std::size_t at = insideStrings.empty()
            ? 0
            : insideStrings[std::uniform_int_distribution<std::size_t>(0, insideStrings.size() - 1)(random)];
        std::string broken = text;
        broken.insert(at, bad);
        out.push_back({"invalid UTF-8 at " + std::to_string(at), broken});
    }
    return out;
}

// Sends the bytes through the transport's own JSON decoding, dressed as a successful JSON answer.
// The caller runs this before readOnce is entered, so an exception from the decoder would not be
// sorted there but would leave feed().
Json decodeHttp(const std::string& bytes)
{
    HttpResponse response;
    response.status = 200;
    response.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
    response.raw = QByteArray::fromStdString(bytes);
    response.request.responseType = ResponseType::Json;
    decodeJsonBody(response);
    return response.data;
}

// The default is a pass, which is why return {} means success throughout; problem is filled only
// together with ok = false.
struct Outcome {
    bool ok = true;
    QString problem;
};

// Runs the reader and sorts what it threw.
Outcome readOnce(const ReaderCase& reader, const Json& body)
{
    // An expected failure is a pass only if the row lists its kind. A queue reader whose mask is
    // JsonShape | DateTime | QueueEventShape, 7 in all, may throw those three, but a
    // ConversationEventFormatError (8) from it is reported.
    const auto refused = [&](unsigned kind, const char* type) -> Outcome {
        if (reader.named & kind)
            return {};
        return {false, QStringLiteral("threw ") + QLatin1String(type) + QStringLiteral(", not its own failure")};
    };
    // The first matching branch wins, so the named types have to stand ahead of std::exception,
    // which would otherwise catch those that derive from it and report them as escaped.
    try {
        reader.read(body);
        return {};
    } catch (const DateTimeFormatError&) {
        return refused(DateTime, "DateTimeFormatError");
    } catch (const JsonFormatError&) {
        return refused(JsonShape, "JsonFormatError");
    } catch (const QueueEventFormatError&) {
        return refused(QueueEventShape, "QueueEventFormatError");
    } catch (const ConversationEventFormatError&) {
        return refused(ConversationEventShape, "ConversationEventFormatError");
    } catch (const NotificationEventFormatError&) {
        return refused(NotificationEventShape, "NotificationEventFormatError");
    } catch (const clinical::ClinicalFormatError&) {
        return refused(ClinicalShape, "ClinicalFormatError");
    } catch (const std::exception& e) {
        // Catching by reference keeps the dynamic type, so typeid names the exception really
        // thrown. The message is cut to 200 characters because it may quote part of a very long
        // input.
        return {false, QStringLiteral("escaped ") + QString::fromLatin1(typeid(e).name()) + QStringLiteral(": ")
                           + QString::fromUtf8(e.what()).left(200)};
    } catch (...) {
        return {false, QStringLiteral("escaped a non-standard exception")};
    }
}

// A frame goes as the channel hands it over (text decoded from UTF-8), through
// the decoder and a fresh gate, twice: the replay meets the gate's sequence
// check after the frame's own number.
Outcome readFrame(const ReaderCase& reader, const QString& text)
{
    // A frame the decoder turns down is a good ending: the reader would not be given it.
    const auto decoded = decodeLiveFrame(text);
    if (!decoded)
        return {};
    test::VirtualTime time;
    // A new gate for each frame, so no sequence number from an earlier mutation can influence
    // whether this one is accepted.
    WsFrameGate gate([] {}, Logger(QStringLiteral("WS")), time);
    for (int pass = 0; pass < 2; ++pass) {
        try {
            // A refused frame is not shown to the reader, and that counts as a pass too. The loop
            // goes on to the second pass even after a refusal.
            if (!gate.accept(*decoded))
                continue;
        } catch (const std::exception& e) {
            // The gate has no permitted failures: it must answer true or false, so an exception of
            // any standard type is a problem here, even one the row's mask lists.
            return {false, QStringLiteral("the gate threw ") + QString::fromUtf8(e.what()).left(200)};
        }
        // Kept outside the try above, so that what the reader throws is judged by its own mask and
        // not blamed on the gate.
        if (Outcome o = readOnce(reader, *decoded); !o.ok)
            return o;
    }
    return {};
}

// Verbose logging shows every body and frame through the redactor.
Outcome redactOnce(const QString& text)
{
    // Only the absence of an exception is checked; the redacted text is discarded. The input may
    // be broken JSON, so the redactor has to cope with text that does not parse.
    try {
        (void)LogRedactor::redactJsonString(text);
        return {};
    } catch (const std::exception& e) {
        return {false, QStringLiteral("the log redactor threw ") + QString::fromUtf8(e.what()).left(200)};
    }
}

// Takes one mutation down the reader's road. Wherever there is text, it goes through the log
// redactor first, and the first problem found ends the run for that input.
Outcome feed(const ReaderCase& reader, const Mutation& m)
{
    if (reader.road == Road::Bytes) {
        // A value text cannot carry (a non-finite number) is written as null.
        const Json* value = std::get_if<Json>(&m.input);
        const std::string bytes = value ? value->dump() : std::get<std::string>(m.input);
        if (Outcome o = redactOnce(QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))); !o.ok)
            return o;
        // The text value holds the bytes as they are, malformed UTF-8 included, and bytesOf()
        // gives the same bytes back to the parser.
        return readOnce(reader, Json(bytes));
    }
    if (const Json* value = std::get_if<Json>(&m.input)) {
        // Both HTTP roads skip decoding here. They differ only inside the row's own lambda, where
        // the clinical ones turn null into an absent body.
        if (reader.road != Road::Frame)
            return readOnce(reader, *value);
        // A decoded value that text cannot carry (a non-finite number) still
        // meets the gate and the reader.
        test::VirtualTime time;
        WsFrameGate gate([] {}, Logger(QStringLiteral("WS")), time);
        // The reader goes first here, unlike in readFrame, so it sees the value even when the gate
        // would refuse it. The gate then gets the same value twice, the second time as a repeat of
        // its own sequence number.
        if (Outcome o = readOnce(reader, *value); !o.ok)
            return o;
        try {
            (void)gate.accept(*value);
            (void)gate.accept(*value);
        } catch (const std::exception& e) {
            return {false, QStringLiteral("the gate threw ") + QString::fromUtf8(e.what()).left(200)};
        }
        return {};
    }
    // std::get cannot throw at this point, since the Json alternative has returned above.
    const std::string& bytes = std::get<std::string>(m.input);
    if (reader.road == Road::Frame) {
        // fromUtf8 puts replacement characters where the bytes are malformed, so the frame decoder
        // meets those instead of the raw bytes. On the HTTP road the raw bytes go to the decoder,
        // and only the redactor sees the converted text.
        const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        if (Outcome o = redactOnce(text); !o.ok)
            return o;
        return readFrame(reader, text);
    }
    if (Outcome o = redactOnce(QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))); !o.ok)
        return o;
    return readOnce(reader, decodeHttp(bytes));
}

// Walks the table, proves each fixture readable, then feeds the reader all of its mutations.
// Failures are non-fatal, so one bad reader does not hide the results of the others.
TEST(WireMutationTest, EveryReaderEndsInItsOwnFailureOrAValue)
{
    const auto table = readers();
    // Goes up by one for each row that gets as far as its mutations: 74 for the first, 75 for the
    // second. A row skipped for an unreadable fixture does not use one up.
    std::uint32_t seed = 74;
    int fed = 0;
    for (const ReaderCase& reader : table) {
        SCOPED_TRACE(reader.name);
        // The fixture itself reads: the mutations start from a valid answer.
        bool wholeRead = true;
        try {
            // Mirrors feed(): a reader on Road::Bytes gets the fixture's text wrapped in a JSON
            // text value, the others get it parsed.
            reader.read(reader.road == Road::Bytes ? Json(std::string(reader.fixture)) : Json::parse(reader.fixture));
        } catch (const std::exception& e) {
            wholeRead = false;
            ADD_FAILURE() << "fixture does not read: " << e.what();
        }
        // With a fixture that does not read, refusals of its mutations would prove nothing, so the
        // row is left after the failure recorded above.
        if (!wholeRead)
            continue;
        int failures = 0;
        for (const Mutation& m : mutationsOf(reader.fixture, seed++)) {
            ++fed;
            const Outcome o = feed(reader, m);
            // The count rises only on a failure, because && stops early on a pass. The first five
            // are printed in full and later ones only counted: with seven failures there are five
            // messages, and the check after the loop reports 7.
            if (!o.ok && ++failures <= 5)
                ADD_FAILURE() << reader.name << ", " << m.what << ": " << o.problem.toStdString();
        }
        EXPECT_EQ(failures, 0) << reader.name;
    }
    // Keeps the test from passing without having fed a single input, as it would with an empty
    // table.
    EXPECT_GT(fed, 0);
}

} // namespace
} // namespace orv

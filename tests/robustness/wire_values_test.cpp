// The queue's answers and frames, the update feed, error bodies and the
// session's tokens, read for their values.
#include "robustness/wire_values.h"

#include "core/auth/auth_interceptors.h"
#include "core/booking/queue_entry_model.h"
#include "core/clinical/drain/outbox_drain.h"
#include "core/error/transport_failure.h"
#include "core/updater/update_feed.h"
#include "features/active_visit/data/datasources/visits_table_remote_data_source.h"
#include "features/auth/data/models/auth_models.h"
#include "features/payments/data/mappers/payment_summary_mapper.h"
#include "features/queue/data/models/queue_socket_event.h"
#include "features/reservations/data/mappers/reservation_mappers.h"

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace orv {
namespace {

using namespace test::wire;

// Keeps two kinds of absence apart. An entry with no payment gives null for the whole, while a
// payment with no method still gives its amounts and a null method. The body's net has a path in
// the cases but no key here, so its value is not compared.
Json paymentFields(const std::optional<Payment>& payment)
{
    if (!payment)
        return nullptr;
    return {{"collected", payment->collected},
            {"refunded", payment->refunded},
            {"method", payment->method ? wireText(paymentMethodWireText(*payment->method)) : Json(nullptr)}};
}

// Both the HTTP answers and the socket frames end here, so one set of keys serves kHttpEntry and
// kFrameEntry, and a field added here has to be added to both. Age is kept as text, "61" and not
// 61, whereas the state is the enum's number. The booking source is turned back into its wire
// text, which lets the expected values say walk_in.
Json entryFields(const QueueEntry& e)
{
    return {{"id", e.id},
            {"patient", wireOpt(e.patientId)},
            {"clinic", e.clinicId},
            {"doctor", e.doctorId},
            {"date", wireText(e.date)},
            {"name", wireText(e.fullName)},
            {"phone", wireText(e.phone)},
            {"age", wireText(e.age)},
            {"gender", wireText(e.gender)},
            {"booking_order", e.bookingOrder},
            {"call_order", e.callOrder},
            {"state", int(e.state)},
            {"notes", wireText(e.notes)},
            {"created_at", wireTime(e.createdAt)},
            {"arrived_at", wireOptTime(e.arrivedAt)},
            {"created_by", wireOpt(e.createdBy)},
            {"source", e.bookingSource ? wireText(bookingSourceWireText(*e.bookingSource)) : Json(nullptr)},
            {"payment", paymentFields(e.payment)},
            {"requires_vitals", e.requiresVitals}};
}

// A frame entry as the queue lists it on its first sight (the repository's
// mapping): its own arrival and vitals flag, the clinic of the channel, no
// payment read yet.
Json frameEntryFields(const QueueSocketEntry& s)
{
    // The clinic is passed in, and the 11 has to match the clinic of kFrameEntry. A vitals flag
    // that is not sent counts as false, which is what the /entries/0/requires_vitals triple of the
    // snapshot case expects.
    return entryFields(s.toEntity(s.arrivedAt, 11, std::nullopt, s.requiresVitals.value_or(false)));
}

// Puts each kind of frame under a key of its own, so a frame taken for the wrong kind fails even
// when the contents agree: the vitals and clinical data frames both come down to patient 70 and
// differ in the result by their key alone.
Json queueFrameFields(const Json& body)
{
    // Held in a named variable because the pointers from std::get_if below point into it.
    // std::get_if gives null when another alternative is held, so the kinds can be tried one after
    // the other without throwing.
    const QueueSocketEvent event = queueSocketEventFromJson(JsonView(body));
    if (const auto* snapshot = std::get_if<QueueSnapshotEvent>(&event)) {
        // Started as an array because a default Json is null; a snapshot with no entries then
        // gives an empty list.
        Json entries = Json::array();
        for (const auto& s : snapshot->entries)
            entries.push_back(frameEntryFields(s));
        return {{"snapshot", entries}};
    }
    if (const auto* update = std::get_if<QueueUpdateEvent>(&event))
        return {{"update", frameEntryFields(update->entry)}};
    if (const auto* removed = std::get_if<QueueRemoveEvent>(&event))
        return {{"remove", removed->id}};
    // The event's payment goes through the same paymentFields as a queue entry's, which has no key
    // for refunds, so the triple for /payment/refunds expects the payment unchanged at 25000, 0
    // and cash.
    if (const auto* payment = std::get_if<QueuePaymentUpdatedEvent>(&event))
        return {{"payment", {{"id", payment->id}, {"payment", paymentFields(payment->payment)}}}};
    if (const auto* vitals = std::get_if<QueueVitalsUpdatedEvent>(&event))
        return {{"vitals", vitals->patientId}};
    // The last kind is fetched with std::get, which throws std::bad_variant_access if the event
    // holds something else. A kind added to the variant needs its own branch before this line.
    return {{"clinical", std::get<QueueClinicalDataUpdatedEvent>(event).patientId}};
}

Json updateFeedFields(const Json& body)
{
    const auto feed = parseUpdateFeed(QByteArray::fromStdString(body.dump()));
    // The parser reports a refusal in its result, so the failure is turned into RefusedByValue
    // here, with the parser's message. The lines below read through feed and need it to hold a
    // value.
    if (!feed)
        throw RefusedByValue(toStd(feed.error().message));
    // toHex writes two lower-case digits per byte, so a digest of 32 bytes comes out as the 64
    // characters expected.
    return {{"version", wireText(feed->version.toString())},
            {"url", wireText(feed->url.toString())},
            {"size", feed->size},
            {"sha256", feed->sha256.toHex().toStdString()}};
}

// What an error answer's body gives the failure: its code, or none.
Json apiCodeFields(const Json& body)
{
    HttpResponse answer;
    answer.status = 400;
    answer.data = body;
    // The answer is moved because it isn't used again. The code is optional: the triple for /code
    // expects null and not a refusal.
    return {{"code", wireOpt(extractApiCode(HeapOptional<HttpResponse>(std::move(answer))))}};
}

Json rejectionFields(const Json& body)
{
    // The status in the result is the 422 given here, not something read from the body. For the
    // detail, the triples expect "Out of range" to stay when the path is /title and "Bad" when it
    // is /description, so the description comes first and another text stands in for it.
    const auto r = clinical::OutboxDrain::rejectionOf(clinical::ClinicalHttpResponse{422, body, {}});
    return {{"status", r.httpStatus}, {"code", wireOpt(r.code)}, {"detail", wireOpt(r.detail)}};
}

// The reader tells of a missing pair by an empty result, which becomes an exception here, as it
// does for the update feed. tokenPairFields needs no such step, because
// TokenPairResponse::fromJson throws by itself. Both read the same body and have the same expected
// pair, so the two readers are held to one answer.
Json refreshFields(const Json& body)
{
    const auto tokens = readRefreshAnswer(body);
    if (!tokens)
        throw RefusedByValue("no renewed pair");
    return {{"access", wireText(tokens->access)}, {"refresh", wireText(tokens->refresh)}};
}

Json tokenPairFields(const Json& body)
{
    const auto pair = TokenPairResponse::fromJson(body);
    return {{"access", wireText(pair.accessToken)}, {"refresh", wireText(pair.refreshToken)}};
}

// The rows are copied out as they come and compared with the parsed body itself, so the case
// expects the reader to keep each row, its contents and the order.
Json visitsTableFields(const Json& body)
{
    Json rows = Json::array();
    for (const auto& row : visitsTableRowsFromJson(body))
        rows.push_back(row);
    return rows;
}

// Rows go through the same mapper and entryFields as a single queue entry. The body's page and
// page_size are not in the result, so their values are not compared.
Json queuePageFields(const Json& body)
{
    const auto page = QueuePageResponse::fromJson(body);
    return {{"total", page.total}, {"results", wireList(page.results, [](const QueueEntryModel& m) {
                 return entryFields(QueueEntryModelMapper::toEntity(m));
             })}};
}

// The body's state is shown as status, as the enum's number. Clinic, doctor and call order have
// paths in the case, but the result has no key for them and their values are not compared.
Json reservationFields(const Json& body)
{
    const Reservation r = ReservationModelMapper::toEntity(ReservationModel::fromJson(body));
    return {{"id", r.id},
            {"date", wireText(r.date)},
            {"booking_order", r.bookingOrder},
            {"name", wireText(r.fullName)},
            {"phone", wireText(r.phone)},
            {"age", wireText(r.age)},
            {"gender", wireText(r.gender)},
            {"notes", wireText(r.notes)},
            {"status", int(r.status)},
            {"patient", wireOpt(r.patientId)}};
}

Json paymentSummaryFields(const Json& body)
{
    const PaymentSummary s = PaymentSummaryModelMapper::toEntity(PaymentSummaryModel::fromJson(body));
    // The net is taken as read and not added up here. The expected numbers do agree with each
    // other: 125000 + 50000 collected less 5000 + 0 refunded gives 170000.
    return {{"cash", s.cashCollected},     {"card", s.cardCollected}, {"cash_refunded", s.cashRefunded},
            {"card_refunded", s.cardRefunded}, {"net", s.net},        {"entries", s.entryCount},
            {"free", s.freeVisits}};
}

// The entry of kQueueEntry, as the queue shows it.
const Json kHttpEntry = {{"id", 812},
                         {"patient", 7001},
                         {"clinic", 11},
                         {"doctor", 501},
                         {"date", "2026-03-02"},
                         {"name", "Huda Salman"},
                         {"phone", "+9647734445566"},
                         {"age", "61"},
                         {"gender", "female"},
                         {"booking_order", 4},
                         {"call_order", 6},
                         {"state", int(QueueEntryState::waiting)},
                         {"notes", "Lab results"},
                         {"created_at", "2026-03-01T10:00:00.000Z"},
                         {"arrived_at", "2026-03-02T05:31:00.250Z"},
                         {"created_by", 101},
                         {"source", "walk_in"},
                         {"payment", {{"collected", 25000}, {"refunded", 5000}, {"method", "card"}}},
                         {"requires_vitals", true}};

// The entry of the snapshot frame, on first sight.
const Json kFrameEntry = {{"id", 9},
                          {"patient", 70},
                          {"clinic", 11},
                          {"doctor", 501},
                          {"date", "2026-03-02"},
                          {"name", "Ali Hasan"},
                          {"phone", "+9647701112233"},
                          {"age", "30"},
                          {"gender", "male"},
                          {"booking_order", 2},
                          {"call_order", 3},
                          {"state", int(QueueEntryState::waiting)},
                          {"notes", "Fasting"},
                          {"created_at", "2026-03-02T08:00:00.000Z"},
                          {"arrived_at", "2026-03-02T08:10:00.000Z"},
                          {"created_by", nullptr},
                          {"source", "walk_in"},
                          {"payment", nullptr},
                          {"requires_vitals", true}};

// goldenWith takes the changes first and the entry they are laid over last. The queue page's entry
// is kHttpEntry with, among others, a null patient and the source reservation; the update frame's
// is kFrameEntry with state done. What isn't named comes from the base, so an edit to the name in
// kHttpEntry changes what two cases expect, and both bodies have to follow.
std::vector<ValueCase> valueCases()
{
    return {
        {"queue entry", kQueueEntry,
         [](const Json& b) { return entryFields(QueueEntryModelMapper::toEntity(QueueEntryModel::fromJson(b))); },
         kHttpEntry,
         {{"/notes", "/notes", ""},
          {"/gender", "/gender", ""},
          {"/patient", "/patient", nullptr},
          {"/arrived_at", "/arrived_at", nullptr},
          {"/created_by", "/created_by", nullptr},
          {"/booking_source", "/source", nullptr},
          {"/payment", "/payment", nullptr},
          {"/payment/collected", "/payment/collected", 0},
          {"/payment/payment_method", "/payment/method", nullptr},
          {"/requires_vitals", "/requires_vitals", false}},
         {"/id", "/clinic", "/doctor", "/date", "/booking_order", "/call_order", "/full_name", "/phone", "/state",
          "/created_at", "/payment/refunded", "/payment/net"}},
        // A zone-less time is UTC, and an age of "61.0" is 61.
        {"queue page", kQueuePage, queuePageFields,
         {{"total", 1},
          {"results", Json::array({goldenWith({{"/patient", nullptr},
                                               {"/state", int(QueueEntryState::inProgress)},
                                               {"/notes", ""},
                                               {"/created_at", "2026-03-01T10:00:00.000Z"},
                                               {"/arrived_at", nullptr},
                                               {"/created_by", nullptr},
                                               {"/source", "reservation"},
                                               {"/payment", nullptr},
                                               {"/requires_vitals", false}},
                                              kHttpEntry)})}},
         {{"/results/0/booking_source", "/results/0/source", nullptr}},
         {"/total", "/page", "/page_size", "/results", "/results/0", "/results/0/id", "/results/0/state"},
         {"/results/0/booking_source", "/results/0/gender"}},
        {"reservation", kReservation, reservationFields,
         {{"id", 301},
          {"date", "2026-03-03"},
          {"booking_order", 2},
          {"name", "Ali Hasan"},
          {"phone", "+9647701112233"},
          {"age", "30"},
          {"gender", "male"},
          {"notes", "Morning"},
          {"status", int(ReservationStatus::pending)},
          {"patient", 70}},
         {{"/age", "/age", ""}, {"/gender", "/gender", ""}, {"/notes", "/notes", ""}, {"/patient", "/patient", nullptr}},
         {"/id", "/clinic", "/doctor", "/date", "/booking_order", "/call_order", "/full_name", "/phone", "/state",
          "/created_by", "/created_at"},
         {"/gender", "/notes", "/booking_source", "/patient"}},
        {"payment summary", kPaymentSummary, paymentSummaryFields,
         {{"cash", 125000},
          {"card", 50000},
          {"cash_refunded", 5000},
          {"card_refunded", 0},
          {"net", 170000},
          {"entries", 14},
          {"free", 2}},
         {{"/cash_collected", "/cash", 0},
          {"/card_collected", "/card", 0},
          {"/cash_refunded", "/cash_refunded", 0}},
         {"/date", "/net", "/entry_count", "/free_visits"},
         {"/cash_collected", "/card_refunded"}},
        {"queue snapshot frame", kQueueSnapshotFrame, queueFrameFields,
         {{"snapshot", Json::array({kFrameEntry})}},
         {{"/entries/0/notes", "/snapshot/0/notes", ""},
          {"/entries/0/gender", "/snapshot/0/gender", ""},
          {"/entries/0/patient", "/snapshot/0/patient", nullptr},
          {"/entries/0/arrived_at", "/snapshot/0/arrived_at", nullptr},
          {"/entries/0/requires_vitals", "/snapshot/0/requires_vitals", false},
          {"/entries/0/booking_source", "/snapshot/0/source", nullptr}},
         {"/type", "/entries", "/entries/0/id", "/entries/0/state", "/entries/0/full_name", "/entries/0/phone",
          "/entries/0/doctor", "/entries/0/date", "/entries/0/created_at"}},
        {"queue update frame", kQueueUpdateFrame, queueFrameFields,
         {{"update", goldenWith({{"/state", int(QueueEntryState::done)},
                                  {"/notes", ""},
                                  {"/arrived_at", nullptr},
                                  {"/requires_vitals", false},
                                  {"/source", nullptr}},
                                 kFrameEntry)}},
         {{"/notes", "/update/notes", ""}, {"/patient", "/update/patient", nullptr}},
         {"/id", "/booking_order", "/call_order", "/state", "/full_name", "/created_at"}},
        {"queue remove frame", kQueueRemoveFrame, queueFrameFields, {{"remove", 9}}, {}, {"/type", "/id"}},
        {"queue payment frame", kQueuePaymentFrame, queueFrameFields,
         {{"payment", {{"id", 9}, {"payment", {{"collected", 25000}, {"refunded", 0}, {"method", "cash"}}}}}},
         {{"/payment/payment_method", "/payment/payment/method", nullptr},
          {"/payment/collected", "/payment/payment/collected", 0},
          {"/payment/refunds", "/payment/payment", {{"collected", 25000}, {"refunded", 0}, {"method", "cash"}}}},
         {"/id", "/payment", "/payment/refunded", "/payment/net"}},
        {"queue vitals frame", kQueueVitalsFrame, queueFrameFields, {{"vitals", 70}}, {}, {"/patient"}},
        {"queue clinical data frame", kQueueClinicalFrame, queueFrameFields, {{"clinical", 70}}, {}, {"/patient"}},
        {"update feed", kUpdateFeed, updateFeedFields,
         {{"version", "1.4.0"},
          {"url", "https://releases.example/orvessa-1.4.0.exe"},
          {"size", 123},
          {"sha256", "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"}},
         {},
         {"/version", "/url", "/size", "/sha256"}},
        {"error body", kErrorBody, apiCodeFields, {{"code", "PATIENT_NOT_FOUND"}}, {{"/code", "/code", nullptr}}, {}},
        {"outbox rejection", kRejection, rejectionFields,
         {{"status", 422}, {"code", "VALIDATION_ERROR"}, {"detail", "Out of range"}},
         {{"/code", "/code", nullptr}, {"/title", "/detail", "Out of range"}, {"/description", "/detail", "Bad"}},
         {}},
        {"refresh answer", kTokenPair, refreshFields, {{"access", "a.b.c"}, {"refresh", "d.e.f"}}, {},
         {"/access_token", "/refresh_token"}},
        {"sign-in token pair", kTokenPair, tokenPairFields, {{"access", "a.b.c"}, {"refresh", "d.e.f"}}, {},
         {"/access_token", "/refresh_token"}},
        {"visits table", kVisitsTable, visitsTableFields, Json::parse(kVisitsTable), {}, {"/0"}},
    };
}

ORV_WIRE_VALUE_TESTS(WireValuesTest, valueCases)

// An empty token is no session: stored, the next start would find none.
TEST(WireValuesTest, AnEmptyTokenRenewsAndSignsInNothing)
{
    // One token is empty and the other filled in each body, so each token is tested by itself;
    // with both empty, a reader that looked at just one of them would still pass.
    const Json bodies[] = {Json{{"access_token", ""}, {"refresh_token", "d.e.f"}},
                           Json{{"access_token", "a.b.c"}, {"refresh_token", ""}}};
    for (const Json& body : bodies) {
        SCOPED_TRACE(body.dump());
        // The two readers refuse in different ways, an empty result on renewal and a
        // JsonFormatError at sign-in, so each needs its own check. EXPECT lets the second run
        // after the first has failed.
        EXPECT_FALSE(readRefreshAnswer(body));
        EXPECT_THROW(TokenPairResponse::fromJson(body), JsonFormatError);
    }
}

} // namespace
} // namespace orv

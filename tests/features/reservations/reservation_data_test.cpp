/*
 * Checks the reservation data layer from both ends: which HTTP request each repository call sends,
 * and what entity or Failure comes out of each answer. The fixture's service logs requests,
 * answers from its own bookings and can be scripted to answer otherwise, while preferences hold
 * the clinic and the doctor last booked. The last two tests need no service and feed JSON straight
 * to the models and mappers. The same booking JSON is also read as a queue entry, to pin down
 * where the two readers differ.
 */
#include "features/reservations/data/mappers/reservation_mappers.h"
#include "features/reservations/domain/usecases/reservation_use_cases.h"
#include "features/reservations/reservation_service_fixture.h"

#include <functional>

namespace orv {
namespace {

using namespace std::chrono_literals;

class ReservationDataTest : public test::ReservationServiceFixture {};

TEST_F(ReservationDataTest, EachOperationSendsItsMethodPathAndBody)
{
    // The edit, arrive and cancel rows share this booking, and its id becomes part of their
    // expected paths.
    const auto id = addBooking(QStringLiteral("2026-03-02")).id;
    const QString booking = QStringLiteral("/11/reservations/%1/").arg(id);
    // Builds a call to be run later from the table. The inner lambda copies the arguments, because
    // they are gone once this helper has returned; captured by reference they would dangle.
    const auto created = [this](QString phone, std::optional<QString> gender, std::optional<QString> notes,
                                BookingSource source) {
        return [=, this] {
            test::await(repository->createReservation(source, QStringLiteral("2026-03-02"), 501,
                                                      QStringLiteral("Ali Jabbar"), gender, notes, phone));
        };
    };
    const auto updated = [this, id](Json changes) {
        return [=, this] { test::await(repository->updateReservation(id, changes)); };
    };
    struct Case {
        const char* what;
        std::function<void()> call;
        QString request;
        Json body;
    };
    // An absent filter and an empty one send the same query. On creation an empty gender or note
    // is left out of the body, while an edit keeps null and "" because there they erase a stored
    // value. Local phones are made international: 0770 123 4567 loses its spaces and its leading 0
    // and becomes +9647701234567, also when typed in Arabic-Indic or Persian digits. A null body
    // marks a request that carries none.
    const Case cases[] = {
        {"list without filter",
         [this] { test::await(repository->getReservations(QStringLiteral("2026-03-02"), std::nullopt)); },
         QStringLiteral("GET /11/reservations/?booking_source=reservation&date=2026-03-02"), nullptr},
        {"list with an empty filter",
         [this] { test::await(repository->getReservations(QStringLiteral("2026-03-02"), QString())); },
         QStringLiteral("GET /11/reservations/?booking_source=reservation&date=2026-03-02"), nullptr},
        {"list of one state",
         [this] { test::await(repository->getReservations(QStringLiteral("2026-03-02"), QStringLiteral("present"))); },
         QStringLiteral("GET /11/reservations/?booking_source=reservation&date=2026-03-02&state=present"), nullptr},
        {"create, local phone with spaces, empty gender and notes",
         created(QStringLiteral("0770 123 4567"), QString(), QString(), BookingSource::reservation),
         QStringLiteral("POST /11/reservations/"),
         Json::parse(R"({"doctor_id":501,"date":"2026-03-02","full_name":"Ali Jabbar","phone":"+9647701234567",
                         "booking_source":"reservation"})")},
        {"create a walk-in, Arabic-Indic digits, gender and notes",
         created(QStringLiteral("٠٧٧٠١٢٣٤٥٦٧"), QStringLiteral("male"), QStringLiteral("Knee"), BookingSource::walkIn),
         QStringLiteral("POST /11/reservations/"),
         Json::parse(R"({"doctor_id":501,"date":"2026-03-02","full_name":"Ali Jabbar","phone":"+9647701234567",
                         "booking_source":"walk_in","gender":"male","notes":"Knee"})")},
        {"create, international phone kept",
         created(QStringLiteral("+9647701234567"), std::nullopt, std::nullopt, BookingSource::reservation),
         QStringLiteral("POST /11/reservations/"),
         Json::parse(R"({"doctor_id":501,"date":"2026-03-02","full_name":"Ali Jabbar","phone":"+9647701234567",
                         "booking_source":"reservation"})")},
        {"edit: null gender, empty notes, local phone in Persian digits",
         updated(Json::parse(R"({"gender":null,"notes":"","phone":"۰۷۷۰ ۱۲۳ ۴۵۶۷"})")), QStringLiteral("PATCH ") + booking,
         Json::parse(R"({"gender":null,"notes":"","phone":"+9647701234567"})")},
        {"edit: the name only", updated(Json{{"full_name", "Zainab A. Ali"}}), QStringLiteral("PATCH ") + booking,
         Json{{"full_name", "Zainab A. Ali"}}},
        {"arrive", [this, id] { test::await(repository->arriveReservation(id, 7001)); },
         QStringLiteral("POST ") + booking + QStringLiteral("arrive/"), Json{{"patient_id", 7001}}},
        {"cancel", [this, id] { test::await(repository->cancelReservation(id)); },
         QStringLiteral("POST ") + booking + QStringLiteral("cancel/"), nullptr},
    };
    // The rows run in order against one booking, and the answers are not looked at, so a refusal
    // by the service does not matter here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the log would still hold the request of the row before, and the comparison
        // with a single request would fail.
        service.clearLog();
        c.call();
        ASSERT_EQ(sent(), QStringList{c.request});
        // dump() keeps the key order, so this compares it too.
        EXPECT_EQ(service.requests().first().json.dump(), c.body.dump());
    }
}

TEST_F(ReservationDataTest, NothingIsSentWithoutASelectedClinic)
{
    // Clearing the preferences drops the selected clinic, whose id (11) begins the request paths.
    ASSERT_TRUE(preferences->clear());
    // The booking exists on the service, so the failures below cannot come from an unknown id.
    const auto id = addBooking(QStringLiteral("2026-03-02")).id;
    const Failure none = Failure::noClinicSelected();
    EXPECT_EQ(test::await(repository->getReservations(QStringLiteral("2026-03-02"), std::nullopt)).error(), none);
    EXPECT_EQ(test::await(repository->createReservation(BookingSource::walkIn, QStringLiteral("2026-03-02"), 501,
                                                        QStringLiteral("A"), std::nullopt, std::nullopt,
                                                        QStringLiteral("07701234567")))
                  .error(),
              none);
    EXPECT_EQ(test::await(repository->updateReservation(id, Json{{"notes", "x"}})).error(), none);
    EXPECT_EQ(test::await(repository->cancelReservation(id)).error(), none);
    EXPECT_EQ(test::await(repository->arriveReservation(id, 1)).error(), none);
    // The refusal has to come from the client itself: a request that went out and failed would
    // show up in the log.
    EXPECT_TRUE(service.requests().isEmpty());
    // The creation above named doctor 501, yet a creation that never left must not be remembered.
    EXPECT_FALSE(preferences->getLastSelectedDoctorId());
}

// Three creations name three doctors, 502, 503 and 501, so the remembered id tells which of them
// was stored last: 502 after the first, 503 after the second and still 503 after the third.
TEST_F(ReservationDataTest, ACreationAnswersItsQueueEntryAndRemembersTheDoctorEvenWhenUnreadable)
{
    CreateReservationUseCase create(repository);
    const auto entry = test::await(create.call(BookingSource::walkIn, QStringLiteral("2026-03-02"), 502,
                                               QStringLiteral("Ali Jabbar"), QStringLiteral("male"), std::nullopt,
                                               QStringLiteral("07701234567")));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->bookingSource, BookingSource::walkIn);
    // It is the first booking of that day on the service, hence number 1.
    EXPECT_EQ(entry->bookingOrder, 1);
    EXPECT_FALSE(entry->patientId);
    EXPECT_EQ(entry->createdBy, 101);
    EXPECT_EQ(preferences->getLastSelectedDoctorId(), 502);

    // Valid JSON, but without most of the keys a booking must have.
    Json unreadable = Json::parse(R"({"id": 1, "state": "pending"})");
    service.script(QStringLiteral("POST"), QStringLiteral("/11/reservations/"), {.status = 201, .body = unreadable});
    const auto failed = test::await(create.call(BookingSource::reservation, QStringLiteral("2026-03-02"), 503,
                                                QStringLiteral("Ali Jabbar"), std::nullopt, std::nullopt,
                                                QStringLiteral("07701234567")));
    EXPECT_EQ(failed.error(), Failure::invalidResponse());
    // The 201 means that the service did take the booking, so its doctor is remembered although
    // the answer could not be read.
    EXPECT_EQ(preferences->getLastSelectedDoctorId(), 503);

    // A refused creation stored nothing on the service, so the doctor stays.
    service.script(QStringLiteral("POST"), QStringLiteral("/11/reservations/"),
                   {.status = 400, .body = Json{{"code", "VALIDATION_ERROR"}}});
    EXPECT_EQ(test::await(create.call(BookingSource::reservation, QStringLiteral("2026-03-02"), 501,
                                      QStringLiteral("Ali"), std::nullopt, std::nullopt, QStringLiteral("0770")))
                  .error(),
              (Failure{FailureKind::Validation, QStringLiteral("VALIDATION_ERROR")}));
    EXPECT_EQ(preferences->getLastSelectedDoctorId(), 503);
}

TEST_F(ReservationDataTest, RefusalsAndMalformedAnswersBecomeTheirFailures)
{
    // One booking in each state that matters: the pending one may be edited, the present one
    // refuses an edit and a second arrival, the cancelled one refuses a second cancel.
    const auto pendingId = addBooking(QStringLiteral("2026-03-02")).id;
    const auto presentId = addBooking(QStringLiteral("2026-03-02"), "present", 7001).id;
    const auto cancelledId = addBooking(QStringLiteral("2026-03-02"), "cancelled").id;
    // The bad answers are made from a complete booking by changing one key at a time, so each
    // failure can be traced to that key.
    const Json good = bookings.find(11, pendingId)->toJson();
    Json withoutCreator = good;
    withoutCreator.erase("created_by");
    Json nullCreator = good;
    nullCreator["created_by"] = nullptr;
    Json badTime = good;
    badTime["created_at"] = "03/01/2026";
    const QString list = QStringLiteral("/11/reservations/");

    // Calls that return a list and calls that return one booking share this table, so the list
    // calls are narrowed to a single Reservation result.
    struct Case {
        const char* what;
        std::function<Result<Reservation>()> call;
        Failure failure;
    };
    // Scripts the list answer at the moment the row runs, not when the table is built; otherwise
    // the rows would set up their answers for the same path all at once.
    const auto listing = [this, list](Json body) {
        // The return type is spelled out because the two return statements yield different types,
        // a failure and a Reservation.
        return [=, this]() -> Result<Reservation> {
            service.script(QStringLiteral("GET"), list, {.status = 200, .body = body});
            auto r = test::await(repository->getReservations(QStringLiteral("2026-03-02"), std::nullopt));
            if (!r)
                return fail(r.error());
            return r->value(0);
        };
    };
    const Failure invalid = Failure::invalidResponse();
    // The code sent by the service survives in the Failure, but the kind differs: an edit in the
    // wrong state is a Validation failure, while an unknown, already cancelled or already
    // checked-in booking is a Server failure. One bad element spoils the whole list wherever it
    // stands, so the bad one comes last in one row and first in another.
    const Case cases[] = {
        {"edit of a booking no longer pending",
         [&] { return test::await(repository->updateReservation(presentId, Json{{"notes", "x"}})); },
         {FailureKind::Validation, QStringLiteral("RESERVATION_INVALID_STATE")}},
        {"edit of an unknown booking", [&] { return test::await(repository->updateReservation(1, Json{{"notes", "x"}})); },
         {FailureKind::Server, QStringLiteral("RESERVATION_NOT_FOUND")}},
        {"cancel twice", [&] { return test::await(repository->cancelReservation(cancelledId)); },
         {FailureKind::Server, QStringLiteral("RESERVATION_ALREADY_CANCELLED")}},
        {"arrive twice", [&] { return test::await(repository->arriveReservation(presentId, 7001)); },
         {FailureKind::Server, QStringLiteral("RESERVATION_ALREADY_CHECKED_IN")}},
        {"one element without created_by", listing(Json::array({good, withoutCreator})), invalid},
        {"one element with created_by null", listing(Json::array({nullCreator, good})), invalid},
        {"an unparsable created_at", listing(Json::array({badTime})), invalid},
        {"an object instead of a list", listing(good), invalid},
        {"a list of numbers", listing(Json::array({1, 2})), invalid},
        {"an edit answered with a list",
         [&] {
             // The edit itself is allowed, since the booking is pending; it is the shape of the
             // answer, a list in place of one object, that makes it fail.
             service.script(QStringLiteral("PATCH"), QStringLiteral("/11/reservations/%1/").arg(pendingId),
                            {.status = 200, .body = Json::array({good})});
             return test::await(repository->updateReservation(pendingId, Json{{"notes", "x"}}));
         },
         invalid},
        {"a dropped connection",
         [&] {
             // Every try is dropped: the client may send a request again on a fresh connection.
             service.script(QStringLiteral("GET"), list, {.drop = true, .times = 0});
             auto r = test::await(repository->getReservations(QStringLiteral("2026-03-02"), std::nullopt));
             // The drop is scripted without a limit, so it has to be removed here or it would also
             // hit later list requests.
             service.clearScripts();
             return r ? Result<Reservation>(r->value(0)) : fail(r.error());
         },
         Failure::network()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = c.call();
        // Stops before error() is read from a result that holds a value.
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), c.failure) << result.error().kindName().toStdString() << " " << result.error().code.toStdString();
    }
}

// Strict keys must be present and of the right type. Lenient keys may be absent and then read as
// empty, but a value of the wrong type is still refused.
TEST(ReservationModelTest, ReadsStrictKeysAndLenientOnes)
{
    const Json full = Json::parse(R"({"id": 9, "clinic": 11, "doctor": 501, "date": "2026-03-02",
        "booking_order": 3, "call_order": 5, "full_name": "Zainab Ali", "phone": "+9647712223344", "age": 7,
        "gender": "female", "notes": "n", "state": "in_progress", "booking_source": "reservation",
        "patient": 7001, "created_by": 101, "created_at": "2026-03-01T10:00:00Z"})");
    const Reservation r = ReservationModelMapper::toEntity(ReservationModel::fromJson(full));
    EXPECT_EQ(r.id, 9);
    EXPECT_EQ(r.bookingOrder, 3);
    EXPECT_EQ(r.status, ReservationStatus::inProgress);
    EXPECT_EQ(r.patientId, 7001);
    // The age arrives as a number here and is kept as text.
    EXPECT_EQ(r.age, QStringLiteral("7"));

    Json lenient = full;
    for (const char* key : {"age", "gender", "notes", "booking_source", "patient"})
        lenient.erase(key);
    const Reservation l = ReservationModelMapper::toEntity(ReservationModel::fromJson(lenient));
    EXPECT_TRUE(l.age.isEmpty() && l.gender.isEmpty() && l.notes.isEmpty() && !l.patientId);

    for (const char* key : {"id", "clinic", "doctor", "date", "booking_order", "call_order", "full_name", "phone",
                            "state", "created_by", "created_at"}) {
        // Null, a text and a fraction. The six integer keys must refuse all three, 1.5 included,
        // and the five text keys refuse null and 1.5, which makes 6 * 3 + 5 * 2 = 28 bad values.
        for (const Json& bad : {Json(), Json("x"), Json(1.5)}) {
            if (std::string(key) == "full_name" || std::string(key) == "phone" || std::string(key) == "date" ||
                std::string(key) == "state" || std::string(key) == "created_at") {
                // For a text key "x" has the right type, so it is no bad value for this check.
                if (bad.is_string())
                    continue;
            }
            // Each round starts from the full booking again, so exactly one key is wrong.
            Json j = full;
            j[key] = bad;
            EXPECT_THROW(ReservationModel::fromJson(j), JsonFormatError) << key << " = " << bad.dump();
        }
        Json j = full;
        j.erase(key);
        EXPECT_THROW(ReservationModel::fromJson(j), JsonFormatError) << key << " missing";
    }
    for (const char* key : {"gender", "notes", "booking_source", "patient"}) {
        Json j = full;
        // An array fits none of these keys, so being optional does not excuse it.
        j[key] = Json::array();
        EXPECT_THROW(ReservationModel::fromJson(j), JsonFormatError) << key;
    }
}

TEST(ReservationModelTest, AgesAndStatesOfBothReaders)
{
    // Whole numbers print without a decimal part, fractions keep theirs, text passes through
    // unchanged and null becomes empty.
    const std::pair<Json, const char*> ages[] = {{42, "42"}, {42.5, "42.5"}, {"7", "7"}, {nullptr, ""}, {"5 months", "5 months"}};
    const Json base = Json::parse(R"({"id": 9, "clinic": 11, "doctor": 501, "date": "2026-03-02",
        "booking_order": 3, "call_order": 5, "full_name": "Z", "phone": "+964", "state": "pending",
        "created_by": 101, "created_at": "2026-03-01T10:00:00Z"})");
    for (const auto& [age, text] : ages) {
        Json j = base;
        j["age"] = age;
        EXPECT_EQ(ReservationModel::fromJson(j).age, QString::fromLatin1(text)) << age.dump();
    }

    // The booking reader has no synonym for done; the queue's reader does.
    const std::tuple<const char*, ReservationStatus, ReservationStatus> states[] = {
        {"pending", ReservationStatus::pending, ReservationStatus::pending},
        {"present", ReservationStatus::present, ReservationStatus::present},
        {"waiting", ReservationStatus::waiting, ReservationStatus::waiting},
        {"in_progress", ReservationStatus::inProgress, ReservationStatus::inProgress},
        {"done", ReservationStatus::done, ReservationStatus::done},
        {"cancelled", ReservationStatus::cancelled, ReservationStatus::cancelled},
        {"complete", ReservationStatus::pending, ReservationStatus::done},
        {"", ReservationStatus::pending, ReservationStatus::pending},
        {"Present", ReservationStatus::pending, ReservationStatus::pending},
    };
    Json entry = base;
    // A whole number sent as a double must still read as "30", not "30.0".
    entry["age"] = 30.0;
    // Each text goes through both readers. "complete" is pending for a booking but done for a
    // queue entry. An empty or unknown text falls back to pending in both, and "Present" counts as
    // unknown because case matters.
    for (const auto& [text, asBooking, asEntry] : states) {
        Json j = base;
        j["state"] = text;
        EXPECT_EQ(ReservationModelMapper::toEntity(ReservationModel::fromJson(j)).status, asBooking) << text;
        entry["state"] = text;
        const Reservation fromEntry =
            reservationFromQueueEntry(QueueEntryModelMapper::toEntity(QueueEntryModel::fromJson(entry)));
        EXPECT_EQ(fromEntry.status, asEntry) << text;
        EXPECT_EQ(fromEntry.age, QStringLiteral("30"));
    }
}

} // namespace
} // namespace orv

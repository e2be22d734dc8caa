/*
 * Runs the queue's WebSocket data source against a fake service and turns what a listener receives
 * into short text lines, so that order and count can be compared as one list. A test opens a
 * connection, provokes frames through REST calls or directly on the server's socket, then waits
 * until the expected line is in seen. The log records of the "WS" logger are gathered beside it in
 * lines. The client clock is moved by hand, so the watchdog window passes without real waiting.
 * The last test needs no connection and checks only how an entry is read from JSON.
 */
#include "features/queue/data/datasources/queue_web_socket_data_source.h"
#include "features/queue/queue_service_fixture.h"

#include "core/logging/app_log.h"

namespace orv {
namespace {

using namespace std::chrono_literals;

// What a listener of one connection saw, one line per delivery.
QString describe(const QueueSocketEvent& event)
{
    // The final else takes whatever is not named before it, so a new event type with a patientId
    // would be described as "clinical" until it gets a branch of its own.
    return std::visit(
        [](const auto& e) -> QString {
            using E = std::decay_t<decltype(e)>;
            // if constexpr is required here: the alternatives have different fields, and a plain
            // if would have to compile e.entries for every one of them.
            if constexpr (std::is_same_v<E, QueueSnapshotEvent>)
                return QStringLiteral("snapshot %1").arg(e.entries.size());
            else if constexpr (std::is_same_v<E, QueueUpdateEvent>)
                return QStringLiteral("update %1 %2").arg(e.entry.id).arg(e.entry.state);
            else if constexpr (std::is_same_v<E, QueueRemoveEvent>)
                return QStringLiteral("remove %1").arg(e.id);
            else if constexpr (std::is_same_v<E, QueuePaymentUpdatedEvent>)
                return QStringLiteral("payment %1 %2").arg(e.id).arg(e.payment.collected);
            else if constexpr (std::is_same_v<E, QueueVitalsUpdatedEvent>)
                return QStringLiteral("vitals %1").arg(e.patientId);
            else
                return QStringLiteral("clinical %1").arg(e.patientId);
        },
        event);
}

// Each test gets its own channel, stream and two records: seen for what the listener got, lines
// for what was logged.
class QueueChannelTest : public test::QueueServiceFixture {
protected:
    void SetUp() override
    {
        QueueServiceFixture::SetUp();
        // The error text is joined to the message with " | ", so one comparison covers both, as in
        // "dropped frame | Unknown event type: queue_reset".
        logs = LogHub::instance().records().listen([this](const LogRecord& r) {
            if (r.loggerName == QLatin1String("WS"))
                lines << r.message + (r.error ? QStringLiteral(" | ") + *r.error : QString());
        });
    }
    // Verbose is set through a static call and outlives the test object, so a test that stops
    // halfway with it on must not pass it to the next one.
    void TearDown() override { test::await(AppLog::setVerbose(false)); }

    void open(const QString& token)
    {
        // The query is there for the log check: a connection is expected to be logged with "?…" in
        // place of "?x=1".
        const QString address = service.socketUrl(QStringLiteral("/ws/11/queue/")).toString() + QStringLiteral("?x=1");
        stream = channel.connect(address, HttpHeaders{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}});
        sub = stream.listen({.onEvent = [this](const QueueSocketEvent& e) { seen << describe(e); },
                             .onError =
                                 [this](std::exception_ptr e) {
                                     // Handlers are tried from the top, so the two specific types
                                     // have to stand before the general one.
                                     try {
                                         std::rethrow_exception(e);
                                     } catch (const QueueWebSocketAuthExpired&) {
                                         seen << QStringLiteral("auth expired");
                                     } catch (const QueueWebSocketClinicForbidden&) {
                                         seen << QStringLiteral("forbidden");
                                     } catch (const std::exception&) {
                                         seen << QStringLiteral("error");
                                     }
                                 },
                             .onDone = [this] { seen << QStringLiteral("end"); }});
    }
    // Clear seen before calling this a second time. With an old snapshot line still first, the
    // wait would be over before the new connection has delivered anything.
    void openAndSnapshot()
    {
        open(tokens.accessToken.value());
        waitUntil([&] { return !seen.isEmpty() && seen.first().startsWith(QStringLiteral("snapshot")); });
    }
    // Looked up afresh on each call, so a test that reconnects does not hold on to the socket of
    // the connection before.
    fake::FakeSocket* socket() const { return queue.sockets(11).value(0); }

    std::shared_ptr<WsChannelFactory> factory = std::make_shared<WsChannelFactory>(clientTime);
    // Uses factory in its initializer, so factory has to be declared above it. Both get
    // clientTime, which is why advancing that one clock moves the watchdog.
    QueueWebSocketDataSource channel{factory, clientTime};
    QueueEventStream stream;
    Subscription sub;
    QStringList seen;
    QStringList lines;
    // Declared after lines and therefore destroyed before it, since its listener appends to lines.
    Subscription logs;
};

TEST_F(QueueChannelTest, ChangesOverRestArriveAsEventsInOrderAndHeartbeatsKeepTheWatchdogAway)
{
    const qint64 id = addEntry("present", "Zainab Ali").id;
    openAndSnapshot();
    ASSERT_TRUE(socket());
    EXPECT_EQ(service.requests().last().headers.value(QStringLiteral("Authorization")),
              QStringLiteral("Bearer ") + *tokens.accessToken);

    ASSERT_TRUE(test::await(remote->pay(11, id, 25000, QStringLiteral("Visit"), PaymentMethod::cash, QString())));
    ASSERT_TRUE(test::await(remote->call(11, id)));
    // These two frames are written straight to the socket, between two REST calls, so the list
    // below also proves their place in the order.
    socket()->send(Json{{"type", "vitals_updated"}, {"patient", 7001}});
    socket()->send(Json{{"type", "clinical_data_updated"}, {"patient", 7001}});
    ASSERT_TRUE(test::await(remote->remove(11, id)));
    // The paid arrival moves on to waiting before it is called in.
    waitUntil([&] { return seen.size() == 7; });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("snapshot 1"), QStringLiteral("payment %1 25000").arg(id),
                                 QStringLiteral("update %1 waiting").arg(id),
                                 QStringLiteral("update %1 in_progress").arg(id), QStringLiteral("vitals 7001"),
                                 QStringLiteral("clinical 7001"), QStringLiteral("remove %1").arg(id)}));

    // Heartbeats every 60 s keep it open well past the 90 s window.
    for (int i = 0; i < 4; ++i) {
        // Four rounds make 240 s, far more than the window, but no single silence exceeds 60 s.
        // The short wait lets the heartbeat arrive before the clock moves again; without it two
        // steps could add up to 120 s of silence.
        clientTime.advance(60s);
        socket()->sendHeartbeat();
        QTest::qWait(20);
    }
    EXPECT_TRUE(socket()->isOpen());
    EXPECT_EQ(seen.size(), 7);
    // Silence past the window ends it from the client's side at once.
    clientTime.advance(WsFrameGate::kWindow + 1s);
    waitUntil([&] { return seen.last() == QLatin1String("end"); });
    // Seven events and the end make 8: a timeout adds no error line of its own.
    EXPECT_EQ(seen.size(), 8);
    // No close code came from the server, so the log has null in its place.
    EXPECT_TRUE(lines.contains(QStringLiteral("closed code=null")));
}

TEST_F(QueueChannelTest, UnreadableFramesAreDroppedAndTheConnectionStaysUntilTheSequenceBreaks)
{
    addEntry();
    openAndSnapshot();
    // An unknown type and a mistyped key advance the sequence; the next frame is delivered.
    socket()->send(Json{{"type", "queue_reset"}});
    // The id is text here and a number in the next frame; only the number is accepted.
    socket()->send(Json{{"type", "remove"}, {"id", "9001"}});
    socket()->send(Json{{"type", "remove"}, {"id", 9001}});
    waitUntil([&] { return seen.size() == 2; });
    EXPECT_EQ(seen.last(), QStringLiteral("remove 9001"));
    EXPECT_TRUE(lines.contains(QStringLiteral("dropped frame | Unknown event type: queue_reset")));
    // Text that is not JSON never reaches the gate: the frame after it has a gap.
    socket()->sendText(QStringLiteral("not json"));
    // Uses up a place in the sequence for the raw text above, so the frame for 9002 arrives one
    // further on than the client expects.
    socket()->skip();
    socket()->send(Json{{"type", "remove"}, {"id", 9002}});
    waitUntil([&] { return seen.last() == QLatin1String("end"); });
    // 9002 is absent: the frame that reveals the gap ends the stream and is not delivered itself.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("snapshot 1"), QStringLiteral("remove 9001"), QStringLiteral("end")}));
}

TEST_F(QueueChannelTest, EachCloseCodeGivesItsErrorBeforeTheEnd)
{
    addEntry();
    struct Case {
        int code;
        // What must follow the snapshot line, complete and in order.
        QStringList tail;
    };
    const Case cases[] = {{1000, {QStringLiteral("end")}},
                          {4001, {QStringLiteral("auth expired"), QStringLiteral("end")}},
                          {4003, {QStringLiteral("forbidden"), QStringLiteral("end")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Without this the wait for "end" would be met by the previous round's line.
        seen.clear();
        openAndSnapshot();
        socket()->close(c.code);
        waitUntil([&] { return seen.contains(QStringLiteral("end")); });
        // Leaves time for a surplus line after the end, which the comparison would then catch.
        QTest::qWait(20);
        EXPECT_EQ(seen.mid(1), c.tail);
        // lines is not cleared between rounds, but each round has a different code, so an earlier
        // round cannot satisfy this.
        EXPECT_TRUE(lines.contains(QStringLiteral("closed code=%1").arg(c.code)));
    }
    // The service refuses a token it does not know, and a clinic withdrawn from the user.
    seen.clear();
    // Plain open, because a refused connection never brings the snapshot that openAndSnapshot
    // waits for.
    open(QStringLiteral("at_unknown"));
    waitUntil([&] { return seen.contains(QStringLiteral("end")); });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("auth expired"), QStringLiteral("end")}));
    seen.clear();
    queue.forbidClinic(11);
    // The token is valid this time, so the refusal comes from the clinic alone.
    open(*tokens.accessToken);
    waitUntil([&] { return seen.contains(QStringLiteral("end")); });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("forbidden"), QStringLiteral("end")}));
}

TEST_F(QueueChannelTest, AHalfOpenLinkEndsWithinTheWatchdogWindow)
{
    addEntry();
    openAndSnapshot();
    socket()->goHalfOpen();
    // One second past the window is enough; the end comes without an error line, as for any
    // timeout.
    clientTime.advance(WsFrameGate::kWindow + 1s);
    waitUntil([&] { return seen.contains(QStringLiteral("end")); });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("snapshot 1"), QStringLiteral("end")}));
}

TEST_F(QueueChannelTest, DisconnectEndsTheStreamAndLogsNothingPersonal)
{
    addEntry();
    openAndSnapshot();
    // Switched on after the snapshot, so the frames of the next entry are the ones whose content
    // gets logged.
    test::await(AppLog::setVerbose(true));
    const qint64 id = addEntry("present", "Huda Salman").id;
    ASSERT_TRUE(test::await(remote->call(11, id)));
    waitUntil([&] { return seen.size() == 2; });
    channel.disconnect();
    waitUntil([&] { return seen.last() == QLatin1String("end"); });
    EXPECT_TRUE(lines.contains(QStringLiteral("disconnected")));
    EXPECT_TRUE(lines.contains(QStringLiteral("connected ") +
                               service.socketUrl(QStringLiteral("/ws/11/queue/")).toString() + QStringLiteral("?…")));
    const QString all = lines.join(QLatin1Char('\n'));
    // Shows that frames really were logged; otherwise the search for secrets below would pass on
    // an empty log.
    EXPECT_TRUE(all.contains(QStringLiteral("← ")));
    for (const QString& secret : {*tokens.accessToken, QStringLiteral("Huda"), QStringLiteral("Zainab"),
                                  QStringLiteral("7712223344"), QStringLiteral("Knee pain")})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString();

    // With verbose off no frame content is logged at all.
    lines.clear();
    test::await(AppLog::setVerbose(false));
    seen.clear();
    openAndSnapshot();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith(QStringLiteral("← ")); }));
}

TEST_F(QueueChannelTest, AConnectionLetGoReportsNothingMore)
{
    addEntry();
    openAndSnapshot();
    bool firstEnded = false;
    // A second listener on the first stream, kept apart from sub, which the next open replaces.
    Subscription first = stream.listen({.onDone = [&] { firstEnded = true; }});
    // A newer connection replaces it, and a disconnect lets the newer one go.
    seen.clear();
    openAndSnapshot();
    // Down to one socket: the replaced connection has been closed on the server's side too.
    waitUntil([&] { return queue.sockets(11).size() == 1; });
    channel.disconnect();
    waitUntil([&] { return queue.sockets(11).isEmpty(); });
    QTest::qWait(20);
    EXPECT_FALSE(firstEnded);
    // The single "end" belongs to the newer connection and comes from disconnect; the first one
    // stays silent.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("snapshot 1"), QStringLiteral("end")}));
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const QString& l) { return l.startsWith(QStringLiteral("closed code=")); }));
}

TEST(QueueSocketEntryTest, ReadsTheChannelsEntryAndBuildsTheEntityFromTheCallersValues)
{
    // Holds a key the entry does not use, "clinic", to show that extra keys do not stop the
    // reading.
    const Json full = Json::parse(R"({"id": 9, "booking_order": 2, "call_order": 3, "state": "complete",
        "full_name": "A", "phone": "+964", "patient": 5, "doctor": 501, "notes": null, "age": 30.0, "gender": null,
        "date": "2026-03-02", "created_at": "2026-03-02T08:00:00", "arrived_at": "2026-03-02T09:00:00Z",
        "requires_vitals": true, "booking_source": "walk_in", "clinic": "ignored"})");
    const auto e = QueueSocketEntry::fromJson(JsonView(full));
    // A number in the JSON becomes text without its fraction: 30.0 gives "30".
    EXPECT_EQ(e.age, QStringLiteral("30"));
    EXPECT_EQ(e.notes, QString());
    EXPECT_EQ(e.requiresVitals, true);
    // The text has no zone and is taken as UTC, so 08:00 stays 08:00.
    EXPECT_EQ(e.createdAt, QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
    // The arguments win over the JSON: arrivedAt stays empty and requiresVitals is false, although
    // the channel's entry carries a time and true.
    const QueueEntry q = e.toEntity(std::nullopt, 11, Payment{100, 0, PaymentMethod::cash}, false);
    EXPECT_EQ(q.state, QueueEntryState::done);
    EXPECT_EQ(q.bookingSource, BookingSource::walkIn);
    EXPECT_FALSE(q.arrivedAt);
    EXPECT_FALSE(q.requiresVitals);
    EXPECT_EQ(q.payment->collected, 100);
    EXPECT_EQ(q.clinicId, 11);
    EXPECT_FALSE(q.createdBy);

    struct Bad {
        const char* what;
        const char* key;
        Json value;
    };
    // A null value means "remove the key", so the doctor case tests a missing key, not a null one.
    const Bad bad[] = {{"real id", "id", 9.5}, {"text call order", "call_order", "3"}, {"missing doctor", "doctor", nullptr},
                       {"numeric phone", "phone", 7}, {"text vitals", "requires_vitals", "yes"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        Json j = full;
        if (b.value.is_null())
            j.erase(b.key);
        else
            j[b.key] = b.value;
        EXPECT_THROW(QueueSocketEntry::fromJson(JsonView(j)), JsonFormatError);
    }
    Json badDate = full;
    // Text is the right type for this key, so the failure is one of date format and has its own
    // exception type.
    badDate["arrived_at"] = "soon";
    EXPECT_THROW(QueueSocketEntry::fromJson(JsonView(badDate)), DateTimeFormatError);
    EXPECT_THROW(queueSocketEventFromJson(JsonView(Json{{"type", 3}})), JsonFormatError);
    EXPECT_THROW(queueSocketEventFromJson(JsonView(Json::parse(R"({"type":"payment_updated","id":1,"payment":{"net":1}})"))),
                 JsonFormatError);
}

} // namespace
} // namespace orv

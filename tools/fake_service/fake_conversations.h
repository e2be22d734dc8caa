#pragma once
#include "fake_service.h"

#include "core/time/clock.h"

#include <QList>
#include <QMap>
#include <QSet>

#include <expected>
#include <utility>

namespace orv::fake {

class FakeSession;

// The clinics' patient conversations: the live channel
// "/ws/{clinic}/conversations/" (a "snapshot" after every connect, scripted
// frames after), the page of conversations, paged messages and free-form
// replies. Tokens are checked through the session when one is given.
class FakeConversations {
public:
    explicit FakeConversations(FakeService& service, const FakeSession* session = nullptr,
                               const Clock& clock = SystemClock::instance());

    // A conversation object as the service sends it, without "last_message".
    void addConversation(qint64 clinicId, Json conversation);
    // Stored under its "conversation_id"; gets an "id" when it has none.
    Json addMessage(qint64 clinicId, Json message);
    // With its newest message as "last_message".
    Json conversation(qint64 clinicId, qint64 conversationId) const;
    Json inbox(qint64 clinicId) const;
    int messageCount(qint64 clinicId, qint64 conversationId) const;

    // New channels of the clinic are refused with 4003, open ones closed so.
    void withdrawAccess(qint64 clinicId);
    void restoreAccess(qint64 clinicId) { withdrawn_.remove(clinicId); }

    // While held, new channels get no "snapshot" (a test's first frame is its own).
    void holdSnapshots(bool hold) { holdSnapshots_ = hold; }

    // The clinic's open channels, oldest first.
    QList<FakeSocket*> sockets(qint64 clinicId) const;
    int openSocketCount() const;
    void push(qint64 clinicId, const Json& frame);
    void pushConversationUpdated(qint64 clinicId, qint64 conversationId);
    // Stores the message and sends its "message" frame.
    void pushMessage(qint64 clinicId, Json message);
    void pushMessageStatus(qint64 clinicId, qint64 conversationId, qint64 messageId, const QString& status,
                           std::optional<QString> error = std::nullopt);

private:
    struct Thread {
        Json conversation;
        QList<Json> messages; // oldest first
    };

    std::optional<FakeAnswer> refuse(const FakeRequest& request) const;
    // The (clinic, conversation) a request names, or its refusal.
    std::expected<std::pair<qint64, qint64>, FakeAnswer> threadOf(const FakeRequest& request) const;
    FakeAnswer list(const FakeRequest& request) const;
    FakeAnswer messages(const FakeRequest& request) const;
    FakeAnswer send(const FakeRequest& request);
    static std::optional<qint64> clinicOfPath(const QString& path);
    QString nowStamp() const;

    FakeService* service_;
    const FakeSession* session_;
    const Clock* clock_;
    QMap<qint64, QMap<qint64, Thread>> clinics_;
    QSet<qint64> withdrawn_;
    qint64 nextMessageId_ = 100000;
    bool holdSnapshots_ = false;
};

// Each demo clinic's inbox: a conversation open for free-form replies with a
// long thread, one that only takes templates and a one-way one.
void addDemoConversations(FakeConversations& conversations, const Clock& clock = SystemClock::instance());

} // namespace orv::fake

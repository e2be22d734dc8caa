#pragma once
#include "fake_service.h"

#include "core/time/clock.h"

#include <QList>
#include <QMap>

namespace orv::fake {

class FakeSession;

// Each user's notifications: GET "/notifications/" and POST
// "/notifications/{id}/read" for the user the access token names, and the
// channel "/ws/notifications/" (a "snapshot" on every connect, then one
// "notification" frame per push; the session refuses an expired token with
// 4001). The control POST "/__fake/notifications" pushes one to a user:
// {"user_id" or "phone", "title", "body", "notification_type", "read_at"};
// DELETE "/__fake/notifications" with {"user_id" or "phone"} forgets all of
// the user's.
class FakeNotifications {
public:
    FakeNotifications(FakeService& service, const FakeSession& session, const Clock& clock = SystemClock::instance());

    // Stored for the user, newest first, in place of one of the same id;
    // gets an "id" and "created_at" when
    // it has none. Answers the stored object.
    Json add(qint64 userId, Json notification);
    // Stores it and sends it to the user's open channels.
    Json push(qint64 userId, Json notification);
    Json list(qint64 userId) const;
    // The user's open channels, oldest first.
    QList<FakeSocket*> sockets(qint64 userId) const;
    int openSocketCount() const;
    // While held, new channels get no "snapshot".
    void holdSnapshots(bool hold) { holdSnapshots_ = hold; }

private:
    FakeAnswer listRoute(const FakeRequest& request) const;
    FakeAnswer markRead(const FakeRequest& request);
    FakeAnswer pushControl(const FakeRequest& request);
    FakeAnswer clearControl(const FakeRequest& request);
    std::optional<qint64> userOf(const Json& control) const;
    std::optional<qint64> userOfSocket(const FakeSocket* socket) const;
    QString nowStamp() const;

    FakeService* service_;
    const FakeSession* session_;
    const Clock* clock_;
    QMap<qint64, QList<Json>> byUser_;
    // The user each channel was opened for, by its token at the time.
    QList<std::pair<QPointer<FakeSocket>, qint64>> owners_;
    qint64 nextId_ = 5000;
    bool holdSnapshots_ = false;
};

// Different notifications for the two signed-in demo users: a few read and
// unread ones of today and earlier days, one about a cancellation.
void addDemoNotifications(FakeNotifications& notifications, const Clock& clock = SystemClock::instance());

} // namespace orv::fake

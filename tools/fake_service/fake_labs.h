#pragma once
#include "fake_service.h"

#include "core/time/clock.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <optional>

namespace orv::fake {

class FakeSession;

// The lab routes: each clinic's labs with their test menus, the shared test
// catalogue (search by case-insensitive substring, create), a patient's lab
// referrals (create, read, revoke) and the download links of result files.
// The files themselves are served here too, behind signed-looking loopback
// links under "/__fake/lab-files". The lab's side (viewing, adding results,
// expiry) is played by the hook methods, or by POST "/__fake/lab-referral"
// with {"referral_id", "status": "viewed" | "results_added" | "expired",
// "notes": [text…], "files": [file name…]}.
class FakeLabs {
public:
    // With a session, every route needs a valid access token.
    explicit FakeLabs(FakeService& service, const FakeSession* session = nullptr,
                      const Clock& clock = SystemClock::instance());

    std::chrono::seconds referralLifetime = std::chrono::hours(24 * 30);
    // How long a result file's download link opens the file (then 403).
    std::chrono::seconds linkLifetime = std::chrono::seconds(900);

    qint64 addLab(qint64 clinicId, const QString& name, const QString& phone, const QList<qint64>& menu = {});
    qint64 addCatalogueTest(const QString& name, const std::optional<QString>& code = std::nullopt);
    // The lab's menu as test ids, in menu order.
    QList<qint64> menuOf(qint64 labId) const;
    // The referral as the routes answer it; null when unknown.
    Json referral(qint64 id) const;

    // A referral as if sent earlier, for demo data; 0 for an unknown lab.
    qint64 addReferral(qint64 clinicId, qint64 patientId, std::optional<qint64> visitId, qint64 labId,
                       const QString& urgency, const QString& notes, const QList<qint64>& testIds,
                       const QDateTime& createdAt);
    // The lab's side of a referral; false for an unknown one.
    bool markViewed(qint64 referralId);
    // Results: notes and file names; a file's ending decides its bytes
    // (".png", ".jpg"/".jpeg", else a PDF).
    bool addResults(qint64 referralId, const QStringList& notes, const QStringList& fileNames);
    bool expire(qint64 referralId);

private:
    struct Lab {
        qint64 id = 0;
        qint64 clinicId = 0;
        QString name;
        QString phone;
        QList<qint64> menu;
    };
    struct Test {
        qint64 id = 0;
        QString name;
        std::optional<QString> code;
    };
    struct File {
        qint64 id = 0;
        QString name;
        QString signature;
    };
    struct Referral {
        qint64 clinicId = 0;
        qint64 patientId = 0;
        Json json;
        QList<File> files;
    };

    FakeAnswer labs(const FakeRequest& r) const;
    FakeAnswer createLab(const FakeRequest& r);
    FakeAnswer menu(const FakeRequest& r) const;
    FakeAnswer attach(const FakeRequest& r);
    FakeAnswer detach(const FakeRequest& r);
    FakeAnswer search(const FakeRequest& r) const;
    FakeAnswer createTest(const FakeRequest& r);
    FakeAnswer patientReferrals(const FakeRequest& r) const;
    FakeAnswer createReferral(const FakeRequest& r);
    FakeAnswer getReferral(const FakeRequest& r) const;
    FakeAnswer revoke(const FakeRequest& r);
    FakeAnswer fileLink(const FakeRequest& r) const;
    FakeAnswer fileBytes(const FakeRequest& r) const;
    FakeAnswer hook(const FakeRequest& r);

    std::optional<FakeAnswer> refuse(const FakeRequest& r) const;
    static QString linkSignature(const File& file, qint64 expires);
    Lab* labOf(const FakeRequest& r);
    const Lab* labOf(const FakeRequest& r) const;
    Referral* referralOf(const FakeRequest& r);
    const Test* test(qint64 id) const;
    Json testJson(const Test& t) const;
    QString now() const;

    FakeService* service_;
    const FakeSession* session_;
    const Clock* clock_;
    QList<Lab> labs_;
    QList<Test> catalogue_;
    QHash<qint64, Referral> referrals_;
    QList<qint64> referralOrder_;
    qint64 nextLabId_ = 301;
    qint64 nextTestId_ = 501;
    qint64 nextReferralId_ = 701;
    qint64 nextItemId_ = 9001;
    qint64 nextNoteId_ = 1;
    qint64 nextFileId_ = 801;
};

// A shared catalogue of twenty tests and two labs with menus in demo clinic
// 11; the other demo clinics have no labs.
void addDemoLabs(FakeLabs& labs);

} // namespace orv::fake

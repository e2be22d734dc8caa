// The referral tab: the composer of a patient without referrals, the filled
// form, and the list with a card opened on its replies. The state holder's
// sends answer at once with fixed referrals, so the list is filled the way a
// user fills it.
#include "gallery.h"

#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/referrals/domain/usecases/referral_use_cases.h"
#include "features/referrals/presentation/state/referral_bloc.h"
#include "features/referrals/presentation/widgets/referral_tab.h"
#include "features/referrals/presentation/widgets/referral_composer.h"

#include "core/time/clock.h"
#include "core/time/random_source.h"
#include "core/analytics/analytics_service.h"
#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QTimeZone>

namespace orv::gallery {
namespace {

// Nine o'clock UTC on a day of 2026, so at(3, 10) is 10 March. A month and day that do not exist
// give an invalid date.
QDateTime at(int month, int day) { return QDateTime(QDate(2026, month, day), QTime(9, 0), QTimeZone::utc()); }

// Plays the server for sends. Each createReferral ignores what was asked and hands out the next
// prepared referral, so the list a page ends up with depends on the order given to the
// constructor, not on the requests.
class SentReferrals final : public ReferralRepository {
public:
    explicit SentReferrals(QList<Referral> answers) : answers_(std::move(answers)) {}
    QCoro::Task<Result<Referral>> createReferral(qint64, ContactSource, QString, qint64, QList<qint64>, QList<qint64>,
                                                 ReferralUrgency, QString) override
    {
        // takeFirst() needs a non-empty list, so a send beyond the prepared answers fails as a
        // network error instead.
        if (answers_.isEmpty())
            co_return fail(Failure::network());
        co_return answers_.takeFirst();
    }
    QCoro::Task<Result<Referral>> getReferral(qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<void>> revokeReferral(qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<QString>> generateLetterDraft(qint64, QString, qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<QString>> getAttachmentDownloadUrl(qint64 fileId, qint64) override
    {
        // Built from the file id alone. No file has to exist there, since tabIn supplies the
        // pictures itself.
        co_return QStringLiteral("https://files.example/reply/%1").arg(fileId);
    }

private:
    QList<Referral> answers_;
};

// The contact chosen in the form. replied() takes its name from here too, so the answered card and
// the form show the same doctor.
Contact doctor(const Look& look)
{
    Contact c;
    c.id = 7001;
    c.name = look.pick(QStringLiteral("Dr. Samir Younis"), QStringLiteral("د. سمير يونس"));
    c.specialty = look.pick(QStringLiteral("Cardiology"), QStringLiteral("أمراض القلب"));
    c.phone = QStringLiteral("+9647801112233");
    return c;
}

// Three visits, newest first: id 50 on 10 March, 49 on 10 February and 48 on 10 January. Other
// functions here refer to these ids and to the attachment ids derived from them.
QList<Visit> visits(const Look& look)
{
    QList<Visit> out;
    const char* titles[] = {"Palpitations", "Follow-up", "Blood test review"};
    const char* arTitles[] = {"خفقان", "مراجعة", "مراجعة تحليل الدم"};
    for (int i = 0; i < 3; ++i) {
        Visit v;
        v.id = 50 - i;
        v.createdAt = at(3 - i, 10);
        v.title = look.pick(QString::fromUtf8(titles[i]), QString::fromUtf8(arTitles[i]));
        // Integer division gives the first two visits two files and the last one: 2 - 0/2 and 2 -
        // 1/2 are both 2, 2 - 2/2 is 1. File ids are the visit id times ten plus k, so visit 50
        // holds 500 and 501, and visit 48 only 480.
        for (int k = 0; k < 2 - i / 2; ++k)
            v.attachments.append(VisitAttachment{v.id * 10 + k, v.id, k ? QStringLiteral("ecg.png") : QStringLiteral("labs.pdf"),
                                                 k ? QStringLiteral("image/png") : QStringLiteral("application/pdf"),
                                                 v.createdAt});
        out.append(v);
    }
    return out;
}

// The referral with a full story: urgent, in progress, with a letter, a note and two reply files.
// listWithReplies finds its card by the id 61.
Referral replied(const Look& look)
{
    Referral r;
    r.id = 61;
    r.contactName = doctor(look).name;
    r.urgency = ReferralUrgency::urgent;
    r.state = ReferralState::inProgress;
    r.letter = look.pick(QStringLiteral("Kindly assess for palpitations over three weeks; ECG shows occasional PVCs."),
                         QStringLiteral("أرجو تقييم الخفقان منذ ثلاثة أسابيع؛ يظهر تخطيط القلب انقباضات متفرقة."));
    r.createdAt = at(3, 5);
    r.expiresAt = at(4, 4);
    r.token = QStringLiteral("demo");
    // These ids must exist in visits(): two visits, and 500, which is labs.pdf of visit 50.
    r.sharedVisits = {50, 49};
    r.sharedAttachments = {500};
    r.notes = {ReferralNote{look.pick(QStringLiteral("Seen today. Echo normal; no further action needed."),
                                      QStringLiteral("تمت المعاينة اليوم. صدى القلب طبيعي؛ لا حاجة لإجراء آخر.")),
                            r.contactName, at(3, 7)}};
    r.attachments = {ReferralAttachment{1, QStringLiteral("reply-photo.png"), QStringLiteral("image/png"), r.contactName},
                     ReferralAttachment{2, QStringLiteral("reply-report.pdf"), QStringLiteral("application/pdf"), r.contactName}};
    return r;
}

// The plain counterpart of replied(): no notes, no files and an empty letter, with state and
// urgency left at what Referral starts with. The name carries an emoji in both languages.
Referral waiting(const Look& look)
{
    Referral r;
    r.id = 62;
    r.contactName = look.pick(QStringLiteral("Dr. Huda Karim 🩺"), QStringLiteral("د. هدى كريم 🩺"));
    r.letter = QString();
    r.createdAt = at(3, 9);
    r.expiresAt = at(4, 8);
    return r;
}

// Wires a state holder whose referral calls all reach one SentReferrals, so the sends draw on a
// single list of answers. The holder is created with the window as its last argument and returned
// as a raw pointer that no caller here deletes.
ReferralBloc* holder(QWidget& window, QList<Referral> sends)
{
    // Static, so that it outlives this call; the preferences service built on it is still in use
    // after the function returns. Later calls get the same store, along with anything already
    // written to it.
    static MemoryPreferenceStore store;
    auto preferences = std::make_shared<ClinicPreferencesService>(store);
    auto referrals = std::make_shared<SentReferrals>(std::move(sends));
    // Both stay null, so the use cases built on them have no repository behind them. A page added
    // here must not lead to patient, visit file or contact calls.
    std::shared_ptr<PatientRepository> noPatients;
    std::shared_ptr<ContactRepository> noContacts;
    return new ReferralBloc(
        std::make_shared<GetPatientProfileUseCase>(noPatients), std::make_shared<GetContactsUseCase>(noContacts),
        std::make_shared<CreateContactUseCase>(noContacts), std::make_shared<CreateReferralUseCase>(referrals),
        ListedDoctorReferrals{std::make_shared<GetReferralUseCase>(referrals),
                              std::make_shared<RevokeReferralUseCase>(referrals),
                              std::make_shared<GetReferralAttachmentUrlUseCase>(referrals)},
        preferences, std::make_shared<GetVisitAttachmentUrlUseCase>(noPatients),
        std::make_shared<GenerateReferralLetterDraftUseCase>(referrals), silentAnalytics(), SecureRandom::instance(), &window);
}

QImage picture()
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(QColor(0x7A, 0xA8, 0xF0));
    return image;
}

// Finishes without suspending, so a card gets its picture without waiting for a download.
QCoro::Task<std::optional<QImage>> shownPicture() { co_return picture(); }

// Puts the tab edge to edge in the window. The 5 is the same number listWithReplies sends in its
// create request, and 50 is the id of the newest visit from visits().
ReferralTab* tabIn(QWidget& window, ReferralBloc& bloc, const Look& look)
{
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    ReferralCardServices services;
    services.clock = &SystemClock::instance();
    // The address is ignored: whatever image is asked for, the same plain square comes back.
    services.images = [](QString) { return shownPicture(); };
    auto* tab = new ReferralTab(bloc, 5, 50, visits(look), std::nullopt, false, 34, QStringLiteral("female"),
                                std::move(services), &window);
    column->addWidget(tab);
    return tab;
}

// Runs the events waiting in the queue. It goes round three times because handling one event can
// queue another, such as a state change followed by a relayout.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

const Register emptyTab(QStringLiteral("referral-tab-composer"), {900, 760}, [](QWidget& window, const Look& look) {
    tabIn(window, *holder(window, {}), look);
});

// The contact and the delivery are sent to the state holder before the tab is built, and settle()
// then lets both take effect before the composer is asked for. The rest is typed straight into the
// composer's fields.
const Register filledForm(QStringLiteral("referral-tab-filled"), {900, 1500}, [](QWidget& window, const Look& look) {
    ReferralBloc* bloc = holder(window, {});
    bloc->add(ReferralContactSelected{doctor(look)});
    bloc->add(ReferralDeliveryChanged{ReferralDelivery::printedQr});
    ReferralTab* tab = tabIn(window, *bloc, look);
    settle();
    ReferralComposer* c = tab->composer();
    // Without a composer there is nothing to fill, and the page stays as the tab built it.
    if (!c)
        return;
    c->setUrgency(ReferralUrgency::urgent);
    c->letterField()->setPlainText(look.pick(QStringLiteral("Dear colleague,\n\nKindly assess for palpitations.\n\nKind regards"),
                                             QStringLiteral("زميلي العزيز،\n\nأرجو تقييم الخفقان.\n\nمع التقدير")));
    // One list serves the toggles and setVisits, so both speak of the same ids. vs[1] is the
    // follow-up, visit 49, and its first file is 490, labs.pdf. The visits are handed over last,
    // once the toggles have changed what is open and chosen.
    const QList<Visit> vs = visits(look);
    c->share().toggleExpanded(vs[1].id);
    c->share().toggleAttachment(vs[1], vs[1].attachments[0].id);
    c->setVisits(vs);
});

// Fills the list by sending twice. The answers come out in the order given here: first 62 from
// waiting(), then 61 from replied().
const Register listWithReplies(QStringLiteral("referral-tab-list"), {900, 1100}, [](QWidget& window, const Look& look) {
    ReferralBloc* bloc = holder(window, {waiting(look), replied(look)});
    ReferralTab* tab = tabIn(window, *bloc, look);
    // The count matches the two prepared answers; a third round would get a network failure.
    for (int i = 0; i < 2; ++i) {
        bloc->add(ReferralContactSelected{doctor(look)});
        // The urgency, letter and lists sent here do not show up on the cards, because
        // createReferral ignores its arguments.
        bloc->add(ReferralCreateRequested{5, ReferralUrgency::normal, QString(), {}, {}});
        settle();
        // Clears the outcome of this send before the next round selects a contact again. The
        // settle() before it lets the send finish first, and the one after it lets the reset take
        // effect.
        bloc->add(ReferralActionStatusReset{});
        settle();
    }
    // The card exists only if the second send went through, hence the check. 61 is the referral
    // with notes and reply files to show when opened.
    if (ReferralCard* card = tab->card(61))
        card->setExpanded(true);
    settle();
});

} // namespace
} // namespace orv::gallery

// The referral tab's dialogs and share panel, over a state holder whose
// letter drafts answer at once, fail, or never answer.
#include "gallery.h"

#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/referrals/domain/usecases/referral_use_cases.h"
#include "features/referrals/presentation/state/referral_bloc.h"
#include "features/referrals/presentation/widgets/add_contact_dialog.h"
#include "features/referrals/presentation/widgets/referral_letter_dialog.h"
#include "features/referrals/presentation/widgets/referral_share_panel.h"
#include "features/referrals/presentation/widgets/referral_badges.h"

#include "core/time/random_source.h"
#include "core/analytics/analytics_service.h"
#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QFuture>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPromise>

namespace orv::gallery {
namespace {

// How the repository treats a request for a letter draft: return the text, return a server
// failure, or stay waiting so that the loading state remains on screen.
enum class Draft { answers, fails, hangs };

// Only generateLetterDraft depends on the mode; the other calls fail as network errors. The
// dialogs shown over it can therefore reach their draft states, but no referral can be created.
class DraftingReferrals final : public ReferralRepository {
public:
    DraftingReferrals(Draft mode, QString letter) : mode_(mode), letter_(std::move(letter)) {}
    QCoro::Task<Result<Referral>> createReferral(qint64, ContactSource, QString, qint64, QList<qint64>, QList<qint64>,
                                                 ReferralUrgency, QString) override
    {
        co_return fail(Failure::network());
    }
    QCoro::Task<Result<Referral>> getReferral(qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<void>> revokeReferral(qint64) override { co_return fail(Failure::network()); }
    QCoro::Task<Result<QString>> generateLetterDraft(qint64, QString, qint64) override
    {
        // Nothing in this class starts or finishes hold_, so the coroutine stays suspended here
        // and the dialog keeps loading. The event loop goes on running, since awaiting does not
        // block the thread.
        if (mode_ == Draft::hangs) {
            QFuture<void> never = hold_.future();
            co_await never;
        }
        // A server failure with its own code, unlike the plain network failure of the other calls.
        if (mode_ == Draft::fails)
            co_return fail(Failure{FailureKind::Server, QStringLiteral("LETTER_GENERATION_FAILED")});
        co_return letter_;
    }
    QCoro::Task<Result<QString>> getAttachmentDownloadUrl(qint64, qint64) override { co_return fail(Failure::network()); }

private:
    Draft mode_;
    QString letter_;
    // Has to be a member and not a local of the coroutine's caller: a QPromise destroyed
    // unfinished cancels its future, which would end the wait.
    QPromise<void> hold_;
};

// Builds a state holder around one DraftingReferrals. The letter is prepared in the language of
// the look for every mode, though with Draft::fails it is not returned.
ReferralBloc* holder(QWidget& window, Draft mode, const Look& look)
{
    // Shared by all pages in this file and alive until the program ends, so the preferences
    // service can go on using it after this function returns.
    static MemoryPreferenceStore store;
    auto preferences = std::make_shared<ClinicPreferencesService>(store);
    const QString letter = look.pick(
        QStringLiteral("Dear colleague,\n\nI am referring Sara, 34, for palpitations over the last three weeks, worse "
                       "on exertion. ECG shows sinus rhythm with occasional PVCs; TSH and Hb are normal.\n\nI would "
                       "be grateful for an echocardiogram and your advice.\n\nKind regards,\nDr. Layla Hassan"),
        QStringLiteral("زميلي العزيز،\n\nأحيل إليك المريضة سارة، ٣٤ سنة، لخفقان متكرر منذ ثلاثة أسابيع يزداد مع "
                       "الجهد. تخطيط القلب: نظم جيبي مع انقباضات بطينية متفرقة؛ TSH والهيموغلوبين طبيعيان.\n\n"
                       "أرجو إجراء تخطيط صدى القلب وتقديم التوصية.\n\nمع التقدير،\nد. ليلى حسن"));
    auto referrals = std::make_shared<DraftingReferrals>(mode, letter);
    // No repository stands behind the patient and contact use cases, so the pages here must stop
    // short of saving a contact or loading a patient.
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

// Finds the dialog now open over the window. The result is null when no modal is open or when its
// content is of another type, so callers check it before use. Dialog must be a QObject class with
// Q_OBJECT for the cast to work.
template <typename Dialog>
Dialog* shown(QWidget& window)
{
    ResponsiveModal* modal = ResponsiveModal::current(&window);
    return modal ? qobject_cast<Dialog*>(modal->content()) : nullptr;
}

const Register addDoctor(QStringLiteral("referral-add-doctor"), {900, 640}, [](QWidget& window, const Look& look) {
    showAddContactDialog(&window, *holder(window, Draft::answers, look));
});

// Submits the dialog with an unfinished phone number and nothing typed elsewhere, to bring up its
// messages. The Arabic look types Arabic-Indic digits. The input has to stay invalid: an accepted
// contact would go on to a use case without a repository.
const Register addDoctorMessages(QStringLiteral("referral-add-doctor-messages"), {900, 640},
                                 [](QWidget& window, const Look& look) {
                                     showAddContactDialog(&window, *holder(window, Draft::answers, look));
                                     if (auto* d = shown<AddContactDialog>(window)) {
                                         d->phoneField()->input()->setText(
                                             look.pick(QStringLiteral("0770 12"), QStringLiteral("٠٧٧٠ ١٢")));
                                         d->submit();
                                     }
                                 });

// Opens the letter dialog and, if generate is set, takes it one step further by filling in a
// reason and asking for a draft. What then shows follows from mode: the review, the failure or the
// loading state. hasLetter tells the dialog whether the form already holds a letter.
void letterIn(QWidget& window, const Look& look, Draft mode, bool generate, bool hasLetter)
{
    ReferralBloc* bloc = holder(window, mode, look);
    showReferralAiLetterDialog(&window, *bloc, hasLetter, 5, 50);
    // Can be looked up only after the dialog has been shown, since it is found through the
    // window's current modal.
    auto* d = shown<ReferralAiLetterDialog>(window);
    if (!d || !generate)
        return;
    // The reason goes in before generate(), so that the request starts from a filled field.
    d->reasonInput()->setPlainText(look.pick(QStringLiteral("Palpitations for three weeks, worse on exertion."),
                                             QStringLiteral("خفقان منذ ثلاثة أسابيع يزداد مع الجهد.")));
    d->generate();
}

// Stops at the first step, so the mode plays no part here.
const Register letterReason(QStringLiteral("referral-letter-reason"), {900, 640},
                            [](QWidget& w, const Look& look) { letterIn(w, look, Draft::answers, false, false); });
const Register letterLoading(QStringLiteral("referral-letter-loading"), {900, 640},
                             [](QWidget& w, const Look& look) { letterIn(w, look, Draft::hangs, true, false); });
const Register letterFailed(QStringLiteral("referral-letter-failed"), {900, 640},
                            [](QWidget& w, const Look& look) { letterIn(w, look, Draft::fails, true, false); });
const Register letterReview(QStringLiteral("referral-letter-review"), {900, 640},
                            [](QWidget& w, const Look& look) { letterIn(w, look, Draft::answers, true, false); });
const Register letterConfirm(QStringLiteral("referral-letter-confirm"), {900, 640}, [](QWidget& w, const Look& look) {
    // hasLetter is true, so accepting the draft runs into a letter that is already there. No
    // events are processed before accept(), which relies on Draft::answers returning its text
    // without suspending.
    letterIn(w, look, Draft::answers, true, true);
    if (auto* d = shown<ReferralAiLetterDialog>(w))
        d->accept();
});

// The visit id is 0 for every file, so the panel's callbacks have to tell files apart by their own
// id.
VisitAttachment file(qint64 id, const char* name, const char* type)
{
    return VisitAttachment{.id = id, .visitId = 0, .fileName = QString::fromUtf8(name), .mimeType = QString::fromUtf8(type)};
}

// Shows the panel without a state holder: its input is assembled by hand from four visits that
// differ in title, files and how much of them is chosen.
const Register sharePanel(QStringLiteral("referral-share-panel"), {560, 620}, [](QWidget& window, const Look& look) {
    struct Choice {
        QSet<qint64> whole{31};
        QSet<qint64> files{11, 31};
        QSet<qint64> expanded{1};
    };
    // Static because the panel keeps using the callbacks after this function has returned. It also
    // lets them read the choice without capturing anything.
    static Choice choice;
    // The current visit, with neither title nor files. It is recognised by its id through
    // currentVisitId, not by its place in the list, where it comes second.
    Visit current;
    current.id = 3;
    current.createdAt = QDateTime::currentDateTime();
    // Partly chosen: of its files 11, 12 and 13 only 11 is in choice.files. It is also the one
    // visit in choice.expanded, so its files are listed.
    Visit partial;
    partial.id = 1;
    partial.title = look.pick(QStringLiteral("Follow-up"), QStringLiteral("مراجعة"));
    partial.createdAt = QDateTime(QDate(2026, 11, 4), QTime(10, 0));
    // An image, a PDF and a document. The PDF has a general MIME type and an upper-case ending, so
    // only its name tells what it is.
    partial.attachments = {file(11, "x-ray.png", "image/png"), file(12, "lab-results.PDF", "application/octet-stream"),
                           file(13, "discharge-summary.docx", "application/vnd.openxmlformats")};
    Visit whole;
    whole.id = 2;
    whole.createdAt = QDateTime(QDate(2026, 9, 24), QTime(10, 0));
    whole.attachments = {file(31, "ecg.jpg", "image/jpeg")};
    // An earlier visit with no title and no files, so there is nothing in it to choose apart from
    // the visit.
    Visit bare;
    bare.id = 4;
    bare.createdAt = QDateTime(QDate(2026, 8, 14), QTime(10, 0));
    ReferralShareInput in;
    in.visits = {partial, current, whole, bare};
    in.currentVisitId = 3;
    // Fixed answers, not worked out from choice.files, so the two must be kept in step. Visit 2
    // counts as whole because its only file, 31, is chosen; visit 1 is partial because only one of
    // its three files is.
    in.isWhole = [](const Visit& v) { return v.id == 2; };
    in.isPartial = [](const Visit& v) { return v.id == 1; };
    in.isExpanded = [](qint64 id) { return choice.expanded.contains(id); };
    // The visit id is not needed, as the file ids do not repeat between visits.
    in.isFileSelected = [](qint64, qint64 f) { return choice.files.contains(f); };
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(20, 20, 20, 20);
    auto* panel = new ReferralSharePanel(&window);
    column->addWidget(panel);
    column->addStretch(1);
    panel->setInput(std::move(in));
});

// One row of state badges and one row of urgency tags. Each row ends in a stretch, so the badges
// keep their own width and stay at the leading edge.
const Register badges(QStringLiteral("referral-badges"), {520, 200}, [](QWidget& window, const Look&) {
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* states = new QHBoxLayout;
    states->setSpacing(6);
    for (const ReferralState s : {ReferralState::sent, ReferralState::opened, ReferralState::active,
                                  ReferralState::inProgress, ReferralState::declined, ReferralState::revoked,
                                  ReferralState::expired})
        states->addWidget(new ReferralStatusBadge(s, {}, &window));
    // The second argument carries the text of a state the enum does not know. The badges above
    // leave it empty because their state says enough.
    states->addWidget(new ReferralStatusBadge(ReferralState::unknown, QStringLiteral("on_hold"), &window));
    states->addStretch(1);
    column->addLayout(states);
    auto* urgencies = new QHBoxLayout;
    urgencies->setSpacing(6);
    for (const ReferralUrgency u : {ReferralUrgency::low, ReferralUrgency::normal, ReferralUrgency::urgent})
        urgencies->addWidget(new ReferralUrgencyTag(u, {}, &window));
    // The enum value is unknown even though the text reads URGENT, so this tag can be compared
    // with the real urgent one before it.
    urgencies->addWidget(new ReferralUrgencyTag(ReferralUrgency::unknown, QStringLiteral("URGENT"), &window));
    urgencies->addStretch(1);
    column->addLayout(urgencies);
    column->addStretch(1);
});

} // namespace
} // namespace orv::gallery

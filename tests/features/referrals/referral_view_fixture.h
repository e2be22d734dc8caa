/*
 * Gives referral widget tests their sample data and a base fixture in which little moves by
 * itself: answers are completed by hand, animations are off and overlay timers run on virtual
 * time. A test adds an event or clicks a widget, completes the waiting answer, then calls settle()
 * before it reads the widgets. start() does this for the first load. The animation switch and the
 * timer source are shared by the whole process, so TearDown() has to put both back.
 */
#pragma once
// A real referral state holder over repositories answered by hand, a shown
// window under the offscreen platform, and the print collaborators.
#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/referrals/domain/usecases/referral_use_cases.h"
#include "features/referrals/presentation/state/referral_bloc.h"
#include "referral_fakes.h"

#include "core/platform/preference_store.h"
#include "core/print/paper_size.h"
#include "core/print/print_service.h"
#include "core/print/sheet_printing.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/responsive_modal.h"
#include "support/recording_analytics.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QTimeZone>
#include <QTest>

#include <gtest/gtest.h>

namespace orv::test {

// Deferred deletions are sent explicitly because processEvents() alone does not run those posted
// outside an event loop. Work posted in one round gets its turn in the next, up to three deep; a
// longer chain needs another call.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Fixed year and UTC, so the dates do not depend on the day or the time zone of the machine.
inline QDateTime utc(int month, int day, int hour = 9)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0), QTimeZone::utc());
}

inline Contact doctor(qint64 id, QString name, QString specialty = {}, QString phone = QStringLiteral("+9647701234567"))
{
    Contact c;
    c.id = id;
    c.name = std::move(name);
    c.specialty = std::move(specialty);
    c.phone = std::move(phone);
    return c;
}

// Attachment ids are the visit id times ten plus the index: visit 10 with two files gets 100 and
// 101. Past ten files they would run into those of the next visit.
inline Visit visitWith(qint64 id, int files, int month = 3, int day = 1)
{
    Visit v;
    v.id = id;
    v.createdAt = utc(month, day);
    v.title = QStringLiteral("Visit %1").arg(id);
    for (int i = 0; i < files; ++i)
        v.attachments.append(VisitAttachment{id * 10 + i, id, QStringLiteral("file-%1.pdf").arg(id * 10 + i),
                                             QStringLiteral("application/pdf"), v.createdAt});
    return v;
}

// Belongs to patient 5, the one start() loads, and runs for 30 days, from 5 March to 4 April.
inline Referral sentReferral(qint64 id, QString doctorName = QStringLiteral("Dr. Samir"))
{
    Referral r;
    r.id = id;
    r.contactName = std::move(doctorName);
    r.patientId = 5;
    r.letter = QStringLiteral("Please assess.");
    r.token = QStringLiteral("tok-%1").arg(id);
    r.createdAt = utc(3, 5);
    r.expiresAt = utc(4, 4);
    return r;
}

class ReferralViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        TransientOverlay::setTimerSource(&time);
        window.resize(1100, 900);
        window.show();
        // Waits until the window is really exposed, since the tests click on widgets and check
        // their visibility.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // current() gives the next modal only after the finished one has gone, hence the settle()
        // in each round.
        while (ResponsiveModal* modal = ResponsiveModal::current(&window)) {
            modal->finish();
            settle();
        }
        if (AppSnackbarCard* card = AppSnackbar::current())
            card->deleteLater();
        settle();
        // The source is a member of this fixture, so overlays must not keep a pointer to it after
        // the test.
        TransientOverlay::setTimerSource(nullptr);
        Motion::setEnabled(true);
    }

    // Starts the holder and answers the patient file and the contacts.
    void start(QList<Referral> referrals, QList<Contact> doctors = {})
    {
        bloc.add(ReferralStarted{5, 41, QStringLiteral("male")});
        PatientFullProfile profile;
        profile.id = 5;
        profile.referrals = std::move(referrals);
        patients->profile.complete(profile);
        contacts->list.complete(doctors);
        settle();
    }

    SheetPrinting printing() { return {paperSizes, printer, preferences}; }
    // A card that exists but is no longer shown counts as no snackbar and gives an empty string.
    QString snackbar() const
    {
        AppSnackbarCard* card = AppSnackbar::current();
        return card && card->isShown() ? card->message() : QString();
    }
    // Null both when no modal is open and when the open one holds another kind of content.
    template <typename Dialog>
    Dialog* shown() const
    {
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        return modal ? qobject_cast<Dialog*>(modal->content()) : nullptr;
    }
    static void click(QWidget* w)
    {
        // A null widget fails the test but returns from this helper only; the caller goes on.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    // Members are destroyed in reverse order: the window and the widgets in it go first, then the
    // holder, and the fakes, stores and clock they use go last.
    VirtualTime time;
    std::shared_ptr<HeldPatients> patients = std::make_shared<HeldPatients>();
    std::shared_ptr<HeldContacts> contacts = std::make_shared<HeldContacts>();
    std::shared_ptr<HeldReferrals> referrals = std::make_shared<HeldReferrals>();
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::shared_ptr<PaperSizeService> paperSizes = std::make_shared<PaperSizeService>(store);
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    ReferralBloc bloc{std::make_shared<GetPatientProfileUseCase>(patients),
                      std::make_shared<GetContactsUseCase>(contacts),
                      std::make_shared<CreateContactUseCase>(contacts),
                      std::make_shared<CreateReferralUseCase>(referrals),
                      ListedDoctorReferrals{std::make_shared<GetReferralUseCase>(referrals),
                                            std::make_shared<RevokeReferralUseCase>(referrals),
                                            std::make_shared<GetReferralAttachmentUrlUseCase>(referrals)},
                      preferences,
                      std::make_shared<GetVisitAttachmentUrlUseCase>(patients),
                      std::make_shared<GenerateReferralLetterDraftUseCase>(referrals),
                      std::make_shared<RecordingAnalytics>(),
                      SecureRandom::instance()};
    QWidget window;
};

} // namespace orv::test

// The prescription's preview beside the editor, the read-only view of a
// saved prescription with its action rail, and the print, send and revoke
// controls, offscreen over a stub visit page, the real prescription holder on
// scripted repositories, the recording print service and virtual time.
#include "features/prescribing/presentation/widgets/prescription_preview.h"

#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/prescribing/presentation/widgets/prescription_controls.h"
#include "features/prescribing/presentation/widgets/prescription_tab.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "core/l10n/digit_localization.h"
#include "core/platform/preference_store.h"
#include "core/print/paper_size.h"
#include "core/print/paper_size_dialog.h"
#include "core/print/print_service.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/responsive_modal.h"
#include "features/prescribing/prescription_tab_fixture.h"
#include "support/scoped_time_zone.h"
#include "support/task_runner.h"
#include "core/print/sheet_test_support.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

const QString kPrescriptionPreviewSign = kSignRight;
// Paired below with a false licence flag, this gives a user who may print but is offered neither
// Send nor Revoke.
const QSet<QString> kFrontDeskRights{QStringLiteral("prescription.read")};
// Shown when a draft's inactive Print or Send is tapped. The next three answer other states:
// `kExpired` for a link past its time, `kUnavailable` when nothing is held or the page has not
// loaded, and `kNoLink` when a signed prescription lacks its token or its expiry.
const QString kSignFirst = QStringLiteral("Sign the prescription to enable printing and sharing");
const QString kExpired =
    QStringLiteral("This prescription's share link has expired and can no longer be printed or shared.");
const QString kUnavailable = QStringLiteral("Share link unavailable. Sign the prescription to print or share.");
const QString kNoLink = QStringLiteral("This prescription has no share link, so it can't be printed or shared.");
// The virtual clock starts on 1 Jan 2026, 09:00 UTC.
const QDateTime kSignedAt(QDate(2025, 12, 31), QTime(21, 30), Qt::UTC);

// The second capability argument is the physician licence on file. The default is a doctor who has
// one, so a test passes `caps` only when it needs fewer rights.
ActiveVisitLoaded prescriptionPreviewPage(ClinicCapabilities caps = ClinicCapabilities(kDoctorRights, true))
{
    return stubPage(std::move(caps));
}

PrescriptionLineItem prescriptionPreviewItem(const QString& name, const QString& dose)
{
    PrescriptionLineItem i;
    i.drugName = name;
    i.dose = dose;
    i.form = DrugForm::capsule;
    i.frequency = DrugFrequency::thriceDaily;
    i.duration = QStringLiteral("7 days");
    return i;
}

// Everything but `draft` is signed. `expired`, `noExpiry`, `noToken` and `revoked` each differ
// from `shareable` in one field, so a changed result can be put down to that field.
enum class Kind { draft, shareable, expired, noExpiry, noToken, revoked };

// Builds one prescription by starting from a draft and adding to it. Id 9 reappears in the
// expected "send #9", "revoke #9" and "prescription-9", and visit 70 is the key under which the
// page files it, so changing either number means changing those expectations.
Prescription prescriptionPreviewPrescription(Kind kind)
{
    Prescription p;
    p.id = 9;
    p.visitId = 70;
    p.createdAt = kSignedAt.addSecs(-600);
    p.lineItems = {prescriptionPreviewItem(QStringLiteral("Amoxil"), QStringLiteral("500 mg"))};
    if (kind == Kind::draft)
        return p;
    p.signedAt = kSignedAt;
    p.token = QStringLiteral("tok-9");
    // Thirty days after 21:30 UTC on 31 Dec is 21:30 UTC on 30 Jan 2026, well ahead of the virtual
    // clock.
    p.expiresAt = kSignedAt.addDays(30);
    // One hour after signing is 22:30 UTC on 31 Dec, ten and a half hours before the virtual clock
    // starts, so the link has lapsed from the first moment of a test.
    if (kind == Kind::expired)
        p.expiresAt = kSignedAt.addSecs(3600);
    if (kind == Kind::noExpiry)
        p.expiresAt.reset();
    if (kind == Kind::noToken)
        p.token.reset();
    // The token and the future expiry stay in place, so the revoked state has to win over a link
    // that would otherwise be usable.
    if (kind == Kind::revoked)
        p.revokedAt = kSignedAt.addSecs(60);
    return p;
}

// Each test calls `open` to build a window around a tab, then clicks and types into it and reads
// the widgets, the toast, the print jobs and the repository log. `open` may be called repeatedly:
// it replaces the window, the harness and the visit, while the preference store, the services over
// it and the printer last for the whole test.
class PrescriptionPreviewTest : public ::testing::Test {
protected:
    // The motion switch is global, so the destructor turns it back on for whatever runs next.
    PrescriptionPreviewTest() { Motion::setEnabled(false); }
    ~PrescriptionPreviewTest() override
    {
        // The toast and the window go while motion is still off, and before the members they were
        // built over are destroyed.
        delete AppSnackbar::current();
        window.reset();
        Motion::setEnabled(true);
    }

    // Builds the tab in a fresh window and returns it. `held` seeds the bloc and the page alike,
    // and an empty `loaded` leaves the visit page unset, which is how the "not loaded" cases are
    // made. The returned tab belongs to the window and dies with the next `open`.
    PrescriptionTab* open(bool readOnly, std::optional<Prescription> held, std::optional<ActiveVisitLoaded> loaded = prescriptionPreviewPage(),
                          const QLocale& locale = QLocale(QLocale::English), QSize size = QSize(1100, 900))
    {
        // The old widgets were built over the old harness, so they must go before the next line
        // replaces it.
        window.reset();
        h = std::make_unique<Harness>(held);
        // Files the prescription under its visit too, so the page and the bloc tell the same
        // story.
        if (held && loaded)
            loaded->prescriptionsByVisit.insert(held->visitId, *held);
        visit = std::make_shared<StubVisit>();
        if (loaded)
            visit->set(*loaded);
        PrescriptionTabServices services = tabServices(*h, visit);
        // These come from the fixture, not from the new harness, so a paper size or clinic saved
        // before `open` is still in force afterwards.
        services.printing = {paperSizes, printer, preferences};
        services.analytics = h->analytics;
        window = std::make_unique<QWidget>();
        // Locale and direction are set before the tab exists, so it is built with the language
        // under test already in place.
        window->setLocale(locale);
        window->setLayoutDirection(locale.language() == QLocale::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        const QList<PrescriptionDrug> drugs = held ? prescriptionDrugsOf(held->lineItems) : QList<PrescriptionDrug>{};
        tab = new PrescriptionTab(drugs, readOnly, services, window.get());
        layout->addWidget(tab);
        window->show();
        // `click` sends its events through the native window handle, so the window has to be
        // exposed first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        return tab;
    }
    // `preview` and `actions` are for a tab opened for editing, `readOnly` and `rail` for one
    // opened read-only. All of them go through `tab`, so none may be called after a test has
    // deleted it.
    PrescriptionPreview* preview() const { return tab->editor()->preview(); }
    PreviewActions* actions() const { return preview()->actions(); }
    ReadOnlyPrescription* readOnly() const { return tab->readOnlyView(); }
    HistoryActionRail* rail() const { return readOnly()->rail(); }

    // Clicks the window at the widget's centre instead of calling the widget, so the press lands
    // on whatever really lies there. `w` must be a descendant of the window for `mapTo` to work.
    // Events are processed first to settle the layout, and again afterwards to let the reaction
    // run.
    void click(QWidget* w)
    {
        QApplication::processEvents();
        const QPoint at = w->mapTo(window.get(), w->rect().center());
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Sends one key event per character straight to the input, so no focus is needed. The key code
    // is unknown and only the text counts, which lets Arabic be typed the same way. Existing
    // content is kept, as nothing is cleared first.
    static void type(QWidget* input, const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    ResponsiveModal* modal() const { return ResponsiveModal::current(window.get()); }
    // An empty string means no toast is showing, so tests compare with `QString()` to assert
    // silence.
    QString toast() const { return AppSnackbar::current() ? AppSnackbar::current()->message() : QString(); }
    void clearToast() { delete AppSnackbar::current(); }
    // Reads the current harness's analytics, so the list starts afresh with each `open`.
    QStringList printedEvents() const
    {
        QStringList out;
        for (const QString& c : h->analytics->calls)
            if (c.startsWith(QStringLiteral("capture prescription_printed")))
                out << c;
        return out;
    }

    // Declared before the two services constructed over it, so it exists before them and outlives
    // them.
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::shared_ptr<PaperSizeService> paperSizes = std::make_shared<PaperSizeService>(store);
    std::shared_ptr<RecordingPrintService> printer = std::make_shared<RecordingPrintService>();
    std::shared_ptr<StubVisit> visit;
    // Replaced by every `open`, so the repository log, the recorded analytics and the virtual
    // clock start again with it. The printer above does not, which is why some tests clear its
    // jobs by hand.
    std::unique_ptr<Harness> h;
    // Declared after the harness and the services, so it is destroyed before them.
    std::unique_ptr<QWidget> window;
    // Not owned here: the window is its parent. A test that deletes the tab sets this to null or
    // to a new tab.
    PrescriptionTab* tab = nullptr;
};

// ---------------------------------------------------------------- preview

TEST_F(PrescriptionPreviewTest, TheActionsFollowTheStatusAndTheAmendment)
{
    // `shown` must list names in the order of the `controls` table below, since the two lists are
    // compared whole.
    struct Case {
        const char* what;
        std::optional<Prescription> held;
        bool amend;
        QString chip;
        QString signature;
        QStringList shown;
    };
    const std::vector<Case> cases{
        {"nothing held", std::nullopt, false, QStringLiteral("DRAFT"), QStringLiteral("Doctor signature"),
         {QStringLiteral("save"), QStringLiteral("sign"), QStringLiteral("print"), QStringLiteral("share"),
          QStringLiteral("hint")}},
        {"a draft", prescriptionPreviewPrescription(Kind::draft), false, QStringLiteral("DRAFT"), QStringLiteral("Doctor signature"),
         {QStringLiteral("save"), QStringLiteral("sign"), QStringLiteral("print"), QStringLiteral("share"),
          QStringLiteral("hint")}},
        {"signed", prescriptionPreviewPrescription(Kind::shareable), false, QStringLiteral("SIGNED"), QStringLiteral("Signed"),
         {QStringLiteral("print"), QStringLiteral("share"), QStringLiteral("edit"), QStringLiteral("revoke")}},
        {"amending", prescriptionPreviewPrescription(Kind::shareable), true, QStringLiteral("SIGNED"), QStringLiteral("Signed"),
         {QStringLiteral("resign"), QStringLiteral("cancel")}},
        {"revoked", prescriptionPreviewPrescription(Kind::revoked), false, QStringLiteral("REVOKED"), QStringLiteral("Revoked"),
         {QStringLiteral("revokedNote")}},
    };
    for (const Case& c : cases) {
        open(false, c.held);
        if (c.amend) {
            // Starts the amendment through the bloc, so this row checks how the buttons follow the
            // state, not what the Edit button does.
            h->bloc.add(PrescriptionAmendStarted{});
            QApplication::processEvents();
        }
        const PreviewActions* a = actions();
        const std::vector<std::pair<QString, QWidget*>> controls{
            {QStringLiteral("save"), a->saveButton()},     {QStringLiteral("sign"), a->signButton()},
            {QStringLiteral("print"), a->printButton()},   {QStringLiteral("share"), a->shareButton()},
            {QStringLiteral("edit"), a->editButton()},     {QStringLiteral("revoke"), a->revoke()},
            {QStringLiteral("hint"), a->hint()},           {QStringLiteral("resign"), a->resignButton()},
            {QStringLiteral("cancel"), a->cancelButton()}, {QStringLiteral("revokedNote"), a->revokedNote()}};
        QStringList shown;
        for (const auto& [name, w] : controls)
            if (w->isVisible())
                shown << name;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(preview()->likeness()->chip()->label(), c.chip) << c.what;
        EXPECT_EQ(preview()->likeness()->signature()->label(), c.signature) << c.what;
        // Print is active just where Edit is offered, that is when signed and not being amended.
        // For a draft it is visible but inactive, which is what makes the tap further down
        // possible.
        EXPECT_EQ(a->printButton()->isActive(), c.shown.contains(QStringLiteral("edit"))) << c.what;
    }

    // Without the right to sign, Send is not offered, as Revoke is not.
    for (const auto kind : {Kind::draft, Kind::shareable}) {
        open(false, prescriptionPreviewPrescription(kind), prescriptionPreviewPage(ClinicCapabilities(kFrontDeskRights, false)));
        EXPECT_TRUE(actions()->printButton()->isVisible());
        EXPECT_FALSE(actions()->shareButton()->isVisible());
        EXPECT_FALSE(actions()->revoke()->isVisible());
    }

    // A draft's disabled print and send say how to enable them, and send nothing.
    open(false, prescriptionPreviewPrescription(Kind::draft));
    // An inactive button still takes the tap and answers with a toast, so it must not be turned
    // into a plainly disabled widget.
    click(actions()->printButton());
    EXPECT_EQ(toast(), kSignFirst);
    clearToast();
    click(actions()->shareButton()->button());
    EXPECT_EQ(toast(), kSignFirst);
    EXPECT_TRUE(printer->jobs.empty());
    EXPECT_TRUE(h->rx->log.isEmpty());
}

TEST_F(PrescriptionPreviewTest, TheLikenessFollowsTheNamedLinesAsTheyAreTyped)
{
    open(false, std::nullopt);
    EditablePrescription* editor = tab->editor();
    PrescriptionLikeness* likeness = preview()->likeness();
    EXPECT_TRUE(likeness->showsNoDrugs());
    // Three cards with three roles: the first gets only spaces, the second becomes Zinc and the
    // third Amoxil. Only the last two may appear in the likeness.
    editor->addLine();
    editor->addLine();
    editor->addLine();
    type(editor->column()->cards()[0]->nameField()->input(), QStringLiteral("   "));
    EXPECT_TRUE(likeness->showsNoDrugs()) << "blank names are no drugs";

    type(editor->column()->cards()[1]->nameField()->input(), QStringLiteral("Zinc"));
    type(editor->column()->cards()[1]->doseInput()->input(), QStringLiteral("5 ml"));
    type(editor->column()->cards()[2]->nameField()->input(), QStringLiteral("<b>Amoxil</b>"));
    type(editor->column()->cards()[2]->notesInput()->input(), QStringLiteral("بعد الأكل"));
    EXPECT_FALSE(likeness->showsNoDrugs());
    // A row holds the number, the name with its dose, the form with its frequency, and the notes
    // if there are any. Zinc sits on the second card yet is numbered 1, because the blank card is
    // skipped before counting.
    const QList<QStringList> rows = likeness->drugRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("1."), QStringLiteral("Zinc 5 ml"),
                                    QStringLiteral("Tablet · 1×/day")}));
    // The tags come back as typed, so a drug name is not taken for markup. The space at the end is
    // the gap before a dose, which is empty here.
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("2."), QStringLiteral("<b>Amoxil</b> "),
                                    QStringLiteral("Tablet · 1×/day"), QStringLiteral("بعد الأكل")}));

    // Typing appends, so "5 ml" becomes "5 ml0". The likeness is read straight after the key, with
    // no save in between.
    type(editor->column()->cards()[1]->doseInput()->input(), QStringLiteral("0"));
    EXPECT_EQ(likeness->drugRows()[0][1], QStringLiteral("Zinc 5 ml0"));
    click(editor->column()->cards()[1]->removeButton());
    ASSERT_EQ(likeness->drugRows().size(), 1);
    EXPECT_EQ(likeness->drugRows()[0][0], QStringLiteral("1.")) << "numbers follow the named lines";

    // In Arabic a typed duration is isolated, so "7 days" does not read "days 7".
    open(false, std::nullopt, prescriptionPreviewPage(), QLocale(QLocale::Arabic));
    tab->editor()->addLine();
    type(tab->editor()->column()->cards()[0]->nameField()->input(), QStringLiteral("Zinc"));
    type(tab->editor()->column()->cards()[0]->durationInput()->input(), QStringLiteral("7 days"));
    // `value` gives an empty result where a row or column is missing, so a shortfall fails the
    // expectation below instead of indexing out of range.
    const QString detail = preview()->likeness()->drugRows().value(0).value(2);
    // The Arabic comma is followed by U+2068, which opens a first-strong isolate, and U+2069,
    // which closes it.
    EXPECT_TRUE(detail.endsWith(QStringLiteral("، ") + QChar(0x2068) + QStringLiteral("7 days") + QChar(0x2069)))
        << detail.toStdString();
}

TEST_F(PrescriptionPreviewTest, PatientRowsShowTheAgeAndTheLocalDate)
{
    // Set before any date is built, so the local midnight below and the dates on screen both use
    // Baghdad time, three hours ahead of UTC.
    const ScopedTimeZone baghdad("Asia/Baghdad");
    struct Case {
        const char* what;
        std::optional<ActiveVisitLoaded> loaded;
        QLocale locale;
        QString patient;
        QString age;
    };
    // From 1 Aug 2025 to the virtual 1 Jan 2026 is five months, so the age is told in months
    // rather than as zero years.
    ActiveVisitLoaded months = prescriptionPreviewPage();
    months.patient.dateOfBirth = QDateTime(QDate(2025, 8, 1), QTime(0, 0));
    ActiveVisitLoaded noAge = prescriptionPreviewPage();
    noAge.patient.age.reset();
    ActiveVisitLoaded three = prescriptionPreviewPage();
    three.patient.age = 3;
    const QLocale en(QLocale::English);
    const QLocale ar(QLocale::Arabic);
    const QString lrm(QChar(0x200E));
    // A missing age shows a dash, whether the page is absent or merely lacks the value. In Arabic
    // the 3 becomes U+0663 between two left-to-right marks, while the patient's name stays as
    // entered.
    const std::vector<Case> cases{
        {"not loaded", std::nullopt, en, QString(), QStringLiteral("—")},
        {"no age", noAge, en, QStringLiteral("Sara Ali"), QStringLiteral("—")},
        {"three years", three, en, QStringLiteral("Sara Ali"), QStringLiteral("3")},
        {"three years in Arabic", three, ar, QStringLiteral("Sara Ali"), lrm + QChar(0x0663) + lrm},
        {"five months", months, en, QStringLiteral("Sara Ali"), QStringLiteral("5 months")},
    };
    for (const Case& c : cases) {
        open(false, std::nullopt, c.loaded, c.locale);
        const PreviewPatientInfo* info = preview()->likeness()->patientInfo();
        EXPECT_EQ(info->patientText(), c.patient) << c.what;
        EXPECT_EQ(info->ageText(), c.age) << c.what;
    }

    // Today is the user's day: 1 Jan 2026 09:00 UTC is noon in Baghdad.
    open(false, std::nullopt);
    EXPECT_EQ(preview()->likeness()->patientInfo()->dateText(), QStringLiteral("1 Jan 2026"));
    // A prescription signed 21:30 UTC on 31 Dec is signed on 1 Jan in Baghdad.
    open(true, prescriptionPreviewPrescription(Kind::shareable));
    EXPECT_EQ(readOnly()->sheet()->patientInfo()->dateText(), QStringLiteral("1 Jan 2026"));
    // The link ends at 21:30 UTC on 30 Jan, which is 00:30 on 31 Jan in Baghdad, so the validity
    // moves by a day just as the signing date does.
    EXPECT_EQ(readOnly()->sheet()->validity()->text(), QStringLiteral("Valid until 31 Jan 2026"));
}

TEST_F(PrescriptionPreviewTest, TheClinicNameIsAskedAgainWhenTheClinicChanges)
{
    (void)preferences->saveClinic(ClinicSelection{.id = 21, .name = QStringLiteral("Nour Clinic")});
    open(false, std::nullopt);
    // Kept across the clinic change so the last expectation can compare pointers: the same widget
    // must show the new name, not a rebuilt one.
    PreviewHeader* header = preview()->likeness()->header();
    EXPECT_EQ(header->clinicName(), QStringLiteral("Nour Clinic"));
    (void)preferences->saveClinic(ClinicSelection{.id = 22, .name = QStringLiteral("Dijla Clinic")});
    EXPECT_EQ(header->clinicName(), QStringLiteral("Dijla Clinic"));
    EXPECT_EQ(preview()->likeness()->header(), header) << "refreshed in place";
}

// ---------------------------------------------------------------- read-only view

TEST_F(PrescriptionPreviewTest, TheRailOffersWhatStillMakesSense)
{
    // `actions` decides how much of a row is checked: when it is false the loop skips `active`,
    // `revoke` and `note`. `revoke` also stands for Send, since both need the right to sign.
    struct Case {
        const char* what;
        std::optional<Prescription> held;
        ClinicCapabilities caps;
        bool actions;
        bool active;
        bool revoke;
        QString note; // the rail's note; empty: none
        bool revokedNote;
        QString validity;
    };
    const ClinicCapabilities doctor(kDoctorRights, true);
    const std::vector<Case> cases{
        {"signed and shareable", prescriptionPreviewPrescription(Kind::shareable), doctor, true, true, true, {}, false,
         QStringLiteral("Valid until 30 Jan 2026")},
        {"front desk", prescriptionPreviewPrescription(Kind::shareable), ClinicCapabilities(kFrontDeskRights, false), true, true, false,
         {}, false, QStringLiteral("Valid until 30 Jan 2026")},
        // Signed and not revoked: a signer may revoke it whatever its link.
        {"expired", prescriptionPreviewPrescription(Kind::expired), doctor, true, false, true, kExpired, false,
         QStringLiteral("Link expired on 31 Dec 2025")},
        {"expired, front desk", prescriptionPreviewPrescription(Kind::expired), ClinicCapabilities(kFrontDeskRights, false), true, false,
         false, kExpired, false, QStringLiteral("Link expired on 31 Dec 2025")},
        {"without expiry", prescriptionPreviewPrescription(Kind::noExpiry), doctor, true, false, true, kNoLink, false, QString()},
        {"without token", prescriptionPreviewPrescription(Kind::noToken), doctor, true, false, true, kNoLink, false,
         QStringLiteral("Valid until 30 Jan 2026")},
        {"revoked", prescriptionPreviewPrescription(Kind::revoked), doctor, false, false, false, {}, true, QString()},
        {"draft", prescriptionPreviewPrescription(Kind::draft), doctor, false, false, false, {}, false, QString()},
        {"none", std::nullopt, doctor, false, false, false, {}, false, QString()},
    };
    for (const Case& c : cases) {
        open(true, c.held, prescriptionPreviewPage(c.caps));
        EXPECT_EQ(rail()->showsActions(), c.actions) << c.what;
        EXPECT_EQ(rail()->revokedNote()->isVisible(), c.revokedNote) << c.what;
        EXPECT_EQ(readOnly()->sheet()->validity()->text(), c.validity) << c.what;
        // A revoked prescription, a draft and an empty view offer no actions, so there are no
        // buttons to examine.
        if (!c.actions)
            continue;
        EXPECT_EQ(rail()->printButton()->isActive(), c.active) << c.what;
        EXPECT_EQ(rail()->revoke()->isVisible(), c.revoke) << c.what;
        EXPECT_EQ(rail()->shareButton()->isVisible(), c.revoke) << "sending needs the right to sign: " << c.what;
        EXPECT_EQ(rail()->expiredNote()->isVisible(), !c.note.isEmpty()) << c.what;
        if (!c.note.isEmpty()) {
            EXPECT_EQ(rail()->expiredNote()->text(), c.note) << c.what;
        }
        // Tapping an inactive button must repeat the very text of the rail's note, so the two
        // cannot drift apart. The toast is cleared before each tap, or the answer to Print would
        // pass for the answer to Send.
        if (!c.active) {
            clearToast();
            click(rail()->printButton());
            EXPECT_EQ(toast(), c.note) << c.what;
            // Send is visible only to a signer, so for the front desk there is nothing to click.
            if (c.revoke) {
                clearToast();
                click(rail()->shareButton()->button());
                EXPECT_EQ(toast(), c.note) << c.what;
            }
        }
    }
    EXPECT_TRUE(printer->jobs.empty());
    EXPECT_TRUE(h->rx->log.isEmpty());

    // Without a held prescription the page's selected one is shown.
    ActiveVisitLoaded withSelected = prescriptionPreviewPage();
    // Key 70 is the visit whose prescription the page shows. The bloc holds nothing here, so the
    // REVOKED chip can only have come from the page.
    withSelected.prescriptionsByVisit.insert(70, prescriptionPreviewPrescription(Kind::revoked));
    open(true, std::nullopt, withSelected);
    EXPECT_EQ(readOnly()->sheet()->chip()->label(), QStringLiteral("REVOKED"));
    EXPECT_TRUE(rail()->revokedNote()->isVisible());
}

TEST_F(PrescriptionPreviewTest, TheRailStandsBesideTheSheetFrom560Wide)
{
    // The switch lies between 599 and 600. Side by side the view needs a 320 sheet, a gap of 20
    // and a 220 rail, 560 in all, and a 600 window has that with 40 to spare.
    for (const auto& [width, beside] : std::vector<std::pair<int, bool>>{{599, false}, {600, true}, {900, true}}) {
        open(true, prescriptionPreviewPrescription(Kind::shareable), prescriptionPreviewPage(), QLocale(QLocale::English), QSize(width, 800));
        EXPECT_EQ(readOnly()->railBeside(), beside) << width;
        // An ancestor shared by the sheet and the rail. Both rectangles are mapped into it, as
        // positions relative to different parents could not be compared.
        QWidget* content = readOnly()->sheet()->parentWidget()->parentWidget();
        const QRect sheet(readOnly()->sheet()->mapTo(content, QPoint()), readOnly()->sheet()->size());
        const QRect railBox(rail()->mapTo(content, QPoint()), rail()->size());
        if (beside) {
            EXPECT_EQ(railBox.width(), 220) << width;
            EXPECT_EQ(railBox.top(), sheet.top()) << width;
            // `QRect::right()` is the last pixel inside the rectangle, one less than left plus
            // width, so an exact gap of 20 meets this with one pixel over.
            EXPECT_GE(railBox.left(), sheet.right() + 20) << width;
        } else {
            EXPECT_GE(railBox.top(), sheet.bottom() + 16) << width;
        }
        // At 600 the rail squeezes the sheet to 320. At 599 the rail has moved below and at 900
        // there is room for both, so in either case the sheet is 460 wide.
        EXPECT_EQ(sheet.width(), width == 600 ? 320 : 460) << width;
    }
    // Narrowing the shown view moves the rail under the sheet.
    window->resize(599, 800);
    // The resize must reach the layout before the new arrangement can be read.
    QApplication::processEvents();
    EXPECT_FALSE(readOnly()->railBeside());
}

// ---------------------------------------------------------------- print

TEST_F(PrescriptionPreviewTest, PrintGatesWarnBeforeAnyQuestion)
{
    (void)test::await(paperSizes->save(PaperSize::a4));
    // A paper size has been saved above, so the print path has no reason to ask for one and the
    // warning is the only thing a row can produce.
    struct Case {
        const char* what;
        std::optional<Prescription> held;
        std::optional<ActiveVisitLoaded> loaded;
        QString warning;
    };
    const std::vector<Case> cases{
        {"nothing held", std::nullopt, prescriptionPreviewPage(), kUnavailable},
        {"page not loaded", prescriptionPreviewPrescription(Kind::shareable), std::nullopt, kUnavailable},
        {"expired", prescriptionPreviewPrescription(Kind::expired), prescriptionPreviewPage(), kExpired},
        {"no expiry", prescriptionPreviewPrescription(Kind::noExpiry), prescriptionPreviewPage(), kNoLink},
        {"no token", prescriptionPreviewPrescription(Kind::noToken), prescriptionPreviewPage(), kNoLink},
    };
    for (const Case& c : cases) {
        open(false, c.held, c.loaded);
        clearToast();
        // Calls the print routine directly, because the button would stop some of these cases
        // earlier: with nothing held it is inactive and answers with the "sign first" text, never
        // reaching this check.
        test::await(printPrescription(tab, *tab->editor()->findChild<PrescriptionEnvironment*>()));
        EXPECT_EQ(toast(), c.warning) << c.what;
    }
    // An enabled print in the preview still looks at the link.
    open(false, prescriptionPreviewPrescription(Kind::expired));
    // Here Print stays active on an expired link, unlike in the read-only rail, so the warning has
    // to come from the print path itself.
    ASSERT_TRUE(actions()->printButton()->isActive());
    clearToast();
    click(actions()->printButton());
    EXPECT_EQ(toast(), kExpired);
    EXPECT_TRUE(printer->jobs.empty());
    EXPECT_TRUE(printedEvents().isEmpty());
}

TEST_F(PrescriptionPreviewTest, PrintSendsTheSheetUnderItsJobNameAndRecordsIt)
{
    (void)preferences->saveClinic(ClinicSelection{.id = 21, .name = QStringLiteral("Nour Clinic")});
    // One run prints on A4 and the other is cancelled on A5, so together they cover both formats
    // and both outcomes.
    struct Case {
        PaperSize size;
        bool cancel;
        PageFormat format;
    };
    for (const Case& c : {Case{PaperSize::a4, false, PageFormat::a4()}, Case{PaperSize::a5, true, PageFormat::a5()}}) {
        (void)test::await(paperSizes->save(c.size));
        open(false, prescriptionPreviewPrescription(Kind::shareable));
        // The printer outlives `open`, so the first run's job must be cleared before a single job
        // can be expected.
        printer->jobs.clear();
        printer->cancel = c.cancel;
        // Taken after `open`, which brought new analytics, so the comparison below concerns this
        // click alone.
        const qsizetype events = printedEvents().size();
        click(actions()->printButton());
        ASSERT_EQ(printer->jobs.size(), 1u);
        EXPECT_EQ(printer->jobs[0].jobName, QStringLiteral("prescription-9"));
        EXPECT_EQ(printer->jobs[0].initialFormat, c.format);
        // A cancelled job has still reached the print service, which is why one job is expected in
        // both runs. Only the analytics event tells them apart.
        if (c.cancel) {
            EXPECT_EQ(printedEvents().size(), events) << "a cancelled print is not a print";
            continue;
        }
        EXPECT_EQ(printedEvents().size(), events + 1) << "a print is recorded";
        // The event identifies the patient by number. The name must not appear in analytics.
        EXPECT_TRUE(printedEvents().back().contains(QStringLiteral("\"patient_id\":12")));
        EXPECT_FALSE(printedEvents().back().contains(QStringLiteral("Sara")));
    }
    // Sizes are in points, 72 to the inch. 210 mm is 210 / 25.4 × 72 = 595.28, which is both the
    // width of A4 and the height of A5, and the 20 mm margin comes to 56.69.
    EXPECT_NEAR(PageFormat::a4().size.width(), 595.28, 0.01);
    EXPECT_NEAR(PageFormat::a5().size.height(), 595.28, 0.01);
    EXPECT_NEAR(PageFormat::a4().margins.left(), 56.69, 0.01);

    // The A4 sheet opens and carries the drug and the clinic.
    printer->cancel = false;
    (void)test::await(paperSizes->save(PaperSize::a4));
    printer->jobs.clear();
    // Prints again from the tab the A5 run left open. The saved size has changed since, but no new
    // tab is needed.
    click(actions()->printButton());
    ASSERT_EQ(printer->jobs.size(), 1u);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("rx.pdf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(printer->jobs[0].pdf);
    // Closed before the tool runs, so the whole document is on disk. The "-" argument makes
    // `pdftotext` write to standard output, where it can be searched.
    f.close();
    const QString text = test::runTool(QStringLiteral("pdftotext"), {f.fileName(), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Amoxil"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nour Clinic"))) << text.toStdString();
}

TEST_F(PrescriptionPreviewTest, ADismissedPaperQuestionPrintsNothingAndAFailureIsTold)
{
    // The store is new and no paper size has been saved, so Print has to ask first.
    open(false, prescriptionPreviewPrescription(Kind::shareable));
    click(actions()->printButton());
    ASSERT_TRUE(modal()) << "no paper remembered: the question";
    modal()->dismiss();
    QApplication::processEvents();
    EXPECT_TRUE(printer->jobs.empty());
    // Dismissing the question is a choice, not an error, so it passes without a message.
    EXPECT_EQ(toast(), QString());

    (void)test::await(paperSizes->save(PaperSize::a5));
    // The job is still handed to the printer, which then reports failure. That is why one job is
    // expected together with an error toast and no analytics event.
    printer->failPrint = true;
    click(actions()->printButton());
    ASSERT_EQ(printer->jobs.size(), 1u);
    EXPECT_EQ(toast(), QStringLiteral("Couldn't print. Try again."));
    EXPECT_TRUE(printedEvents().isEmpty()) << "a failed print is not recorded";

    // The view closed while the question is open: nothing more happens.
    (void)store.remove(QLatin1String(PaperSizeService::kKey));
    // The remembered size has just been removed, so the next click asks again and leaves the print
    // waiting for an answer.
    printer->failPrint = false;
    printer->jobs.clear();
    clearToast();
    click(actions()->printButton());
    ResponsiveModal* question = modal();
    ASSERT_TRUE(question);
    auto* dialog = qobject_cast<PaperSizeDialog*>(question->content());
    // The question belongs to the window and outlives the tab. Answering it afterwards resumes a
    // print whose view is gone, and that must neither touch the deleted tab nor print nor show a
    // toast.
    delete tab;
    tab = nullptr;
    if (dialog)
        question->finish(PaperSize::a4);
    QApplication::processEvents();
    EXPECT_TRUE(printer->jobs.empty());
    EXPECT_EQ(toast(), QString());
}

// ---------------------------------------------------------------- send

TEST_F(PrescriptionPreviewTest, SendingCountsDownFiveMinutesInBothLanguages)
{
    const QString lrm(QChar(0x200E));
    for (const QLocale& locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        const bool arabic = locale.language() == QLocale::Arabic;
        open(false, prescriptionPreviewPrescription(Kind::shareable), prescriptionPreviewPage(), locale);
        ShareButton* share = actions()->shareButton();
        // Builds the expected label from a plain clock text. "4:59" gives "Resend in 4:59" in
        // English, and in Arabic the translated phrase with Arabic digits between left-to-right
        // marks, which keep the minutes ahead of the seconds. The `QString(...)` around each sum
        // gives both returns the same type.
        const auto clockText = [&](const char* ascii) {
            if (arabic)
                return QString(QStringLiteral("إعادة الإرسال خلال ") + lrm + arabicizeDigits(QString::fromLatin1(ascii)) + lrm);
            return QString(QStringLiteral("Resend in ") + QString::fromLatin1(ascii));
        };
        EXPECT_EQ(share->button()->label(), arabic ? QStringLiteral("إرسال إلى المريض") : QStringLiteral("Send to patient"));
        EXPECT_FALSE(share->timerRunning());
        click(share->button());
        QApplication::processEvents();
        EXPECT_EQ(h->rx->log, QStringList{QStringLiteral("send #9")});
        // The clock has not moved since the send, so the full 300 seconds are shown.
        EXPECT_EQ(share->button()->label(), clockText("5:00"));
        EXPECT_TRUE(share->note()->isVisible());
        EXPECT_TRUE(share->timerRunning());
        h->time.advance(1s);
        EXPECT_EQ(share->button()->label(), clockText("4:59"));
        // 55 seconds have passed, leaving 245, which is 4:05. This checks that single-digit
        // seconds are padded with a zero.
        h->time.advance(54s);
        EXPECT_EQ(share->button()->label(), clockText("4:05"));
        h->time.advance(5s);
        EXPECT_EQ(share->button()->label(), clockText("4:00"));

        // A tap during the countdown sends nothing.
        click(share->button());
        QApplication::processEvents();
        EXPECT_EQ(h->rx->log.size(), 1);

        // 60 seconds have gone already, so 239 more leave exactly one. The final step of one
        // second then brings the total to 300 and restores the original label.
        h->time.advance(239s);
        EXPECT_EQ(share->button()->label(), clockText("0:01"));
        h->time.advance(1s);
        EXPECT_EQ(share->button()->label(), arabic ? QStringLiteral("إرسال إلى المريض") : QStringLiteral("Send to patient"));
        EXPECT_FALSE(share->isCountingDown());
        EXPECT_FALSE(share->timerRunning()) << "the timer stops with the countdown";
        EXPECT_FALSE(share->note()->isVisible());
    }
}

TEST_F(PrescriptionPreviewTest, ATabClosedDuringTheCountdownLeavesCleanly)
{
    // The tab's own timer source, held by nothing but its services.
    open(false, prescriptionPreviewPrescription(Kind::shareable));
    PrescriptionTabServices services = tabServices(*h, visit);
    // Starts at the harness clock's present time, so both agree on whether the link is still
    // valid.
    auto timers = std::make_shared<VirtualTime>(h->time.now());
    // Watches the timer source without owning it. After the move below only `services` holds it,
    // and then the tab, so it can tell whether anything outlives the tab.
    std::weak_ptr<VirtualTime> alive = timers;
    services.timers = std::move(timers);
    delete tab;
    // Replaces the tab that `open` made, in the same window. `tab` must be reassigned because
    // `actions` reads through it.
    tab = new PrescriptionTab({}, false, std::move(services), window.get());
    window->layout()->addWidget(tab);
    click(actions()->shareButton()->button());
    QApplication::processEvents();
    // Without a running countdown the deletion below would prove nothing about closing in the
    // middle of one.
    ASSERT_TRUE(actions()->shareButton()->timerRunning());
    delete tab;
    tab = nullptr;
    // Fails if a pending timer or a captured pointer still keeps the source alive once the tab is
    // gone.
    EXPECT_TRUE(alive.expired());
}

TEST_F(PrescriptionPreviewTest, ARateLimitedSendCountsDownAndSendWaitsForOtherActions)
{
    open(false, prescriptionPreviewPrescription(Kind::shareable));
    ShareButton* share = actions()->shareButton();
    // Scripts the next send to be refused with this code. The call is still written to the log,
    // which accounts for the single "send #9" counted at the end.
    h->rx->failures[QStringLiteral("send")] = {QStringLiteral("PRESCRIPTION_SEND_RATE_LIMITED")};
    click(share->button());
    QApplication::processEvents();
    // A refusal for sending too often starts the same five-minute wait as a successful send.
    EXPECT_TRUE(share->isCountingDown());
    EXPECT_EQ(share->button()->label(), QStringLiteral("Resend in 5:00"));
    EXPECT_EQ(toast(), QStringLiteral("This prescription was sent recently. Please wait a few minutes before sending again."));

    // While a revoke runs, send is inert and revoke reads busy.
    h->time.advance(300s);
    // The countdown must be over first. Otherwise it, and not the running revoke, could be what
    // stops the send.
    ASSERT_FALSE(share->isCountingDown());
    // While the gate holds, a repository call is logged but its answer is kept back, which freezes
    // the revoke halfway so the busy state can be examined.
    h->rx->gate.holding = true;
    click(actions()->revokeButton());
    click(qobject_cast<RevokeConfirmDialog*>(modal()->content())->revokeButton());
    QApplication::processEvents();
    ASSERT_EQ(h->rx->log.last(), QStringLiteral("revoke #9"));
    EXPECT_EQ(actions()->revokeButton()->label(), QStringLiteral("Revoking…"));
    EXPECT_TRUE(actions()->revokeButton()->isBusy());
    click(share->button());
    QApplication::processEvents();
    // The one entry is the refused send from the start of the test, so the tap during the revoke
    // added nothing.
    EXPECT_EQ(h->rx->log.count(QStringLiteral("send #9")), 1);
    // Cleared before the release, so the gate is open again when the waiting revoke is let
    // through.
    h->rx->gate.holding = false;
    h->rx->gate.release();
    QApplication::processEvents();
    EXPECT_TRUE(actions()->revokedNote()->isVisible());
}

// ---------------------------------------------------------------- revoke in the rail

TEST_F(PrescriptionPreviewTest, TheRailRevokesOnlyAfterConfirmation)
{
    open(true, prescriptionPreviewPrescription(Kind::shareable));
    ASSERT_TRUE(rail()->revoke()->isVisible());
    click(rail()->revoke()->button());
    auto* question = qobject_cast<RevokeConfirmDialog*>(modal()->content());
    // Asserted before use, because a failed cast would leave a null pointer for the clicks that
    // follow.
    ASSERT_TRUE(question);
    EXPECT_EQ(question->cancelButton()->label(), QStringLiteral("Cancel"));
    click(question->cancelButton());
    // Neither opening the question nor cancelling it may reach the repository. The full comparison
    // further down then shows that confirming sends exactly one revoke.
    EXPECT_TRUE(h->rx->log.isEmpty());
    click(rail()->revoke()->button());
    click(qobject_cast<RevokeConfirmDialog*>(modal()->content())->revokeButton());
    QApplication::processEvents();
    EXPECT_EQ(h->rx->log, QStringList{QStringLiteral("revoke #9")});
    EXPECT_TRUE(rail()->revokedNote()->isVisible());
    // The sheet must follow the revoke as well as the rail, without the view being reopened.
    EXPECT_EQ(readOnly()->sheet()->signature()->label(), QStringLiteral("Revoked"));

    // Without a licence on file it is there but off, and says why.
    open(true, prescriptionPreviewPrescription(Kind::shareable), prescriptionPreviewPage(ClinicCapabilities(kDoctorRights, false)));
    ASSERT_TRUE(rail()->revoke()->isVisible());
    // This button is truly disabled and gives its reason in a tooltip, unlike the inactive Print
    // and Send, which stay clickable and answer with a toast.
    EXPECT_FALSE(rail()->revoke()->button()->isEnabled());
    EXPECT_EQ(rail()->revoke()->button()->toolTip(),
              QStringLiteral("This needs a physician licence on file. Contact Orvessa to have yours recorded."));
}

} // namespace

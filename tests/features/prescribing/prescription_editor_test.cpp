// The prescription editor offscreen over a stub visit page and the real
// prescription holder on scripted repositories: its rules on lines (unsaved
// changes, interaction requests, loading, amending), the drug cards, the
// controls and the messages of finished actions.
#include "features/prescribing/presentation/widgets/prescription_tab.h"

#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/prescribing/presentation/widgets/drug_interaction_banner.h"
#include "features/prescribing/presentation/widgets/prescribing_bits.h"
#include "features/prescribing/presentation/widgets/prescription_preview.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/visit_draft_registry.h"
#include "features/prescribing/prescription_tab_fixture.h"
#include "support/scoped_time_zone.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

namespace {

const QString kSign = kSignRight;

// The page most tests open on: full doctor rights, with true standing for a licence on file. Tests
// of the controls pass narrower capabilities to see what is hidden or disabled.
ActiveVisitLoaded prescriptionEditorPage(ClinicCapabilities caps = ClinicCapabilities(kDoctorRights, true))
{
    return stubPage(std::move(caps));
}

// Form, frequency and duration are the same fixed values that line() sets, so a saved drug and an
// editor line built from the same name and dose differ only in what a test changes on purpose.
// Without a drugId the drug stands outside the catalogue.
PrescriptionDrug drug(qint64 id, const QString& name, const QString& dose, std::optional<qint64> drugId = std::nullopt)
{
    PrescriptionDrug d;
    d.id = id;
    d.name = name;
    d.dose = dose;
    d.drugId = drugId;
    d.form = DrugForm::capsule;
    d.frequency = DrugFrequency::thriceDaily;
    d.duration = QStringLiteral("7 days");
    return d;
}

// A line as a stored prescription carries it. The override name and the notes stay unset, so a
// test that needs them fills them in afterwards.
PrescriptionLineItem item(const QString& name, const QString& dose, std::optional<qint64> drugId = std::nullopt)
{
    PrescriptionLineItem i;
    i.drugName = name;
    i.drugId = drugId;
    i.dose = dose;
    i.form = DrugForm::capsule;
    i.frequency = DrugFrequency::thriceDaily;
    return i;
}

// With signedToo false the result is a draft: no signing time, no token and no expiry. With true
// it is signed half an hour after it was created.
Prescription prescription(qint64 id, qint64 visitId, QList<PrescriptionLineItem> lines, bool signedToo)
{
    Prescription p;
    p.id = id;
    p.visitId = visitId;
    p.createdAt = QDateTime(QDate(2026, 1, 4), QTime(21, 0), Qt::UTC);
    if (signedToo) {
        p.signedAt = QDateTime(QDate(2026, 1, 4), QTime(21, 30), Qt::UTC);
        p.token = QStringLiteral("tok");
        // Counted from the signing time, not from creation: signed on 4 January at 21:30 UTC, it
        // expires on 3 February at 21:30 UTC.
        p.expiresAt = p.signedAt->addDays(30);
    }
    p.lineItems = std::move(lines);
    return p;
}

// The ids 31 and 40 are what the interaction tests expect to find in the recorded checks, so
// changing one here means changing the expected lists too.
const Medicine kAmoxil{.id = 31, .name = QStringLiteral("Amoxil"), .type = MedicineType::product};
// The controlled flag and its category have to reach the line when this medicine is chosen, and
// leave it again when the name is typed over.
const Medicine kWarfarin{.id = 40, .name = QStringLiteral("Warfarin"), .isControlled = true,
                         .controlledCategory = QStringLiteral("Schedule IV")};

// Each call makes a new record with no drugId, so a test can change its copy freely. A line meant
// to match a catalogue drug must be given the id by the caller.
std::shared_ptr<DrugFormData> line(const QString& name, const QString& dose = QString(), const QString& notes = QString())
{
    auto l = std::make_shared<DrugFormData>();
    l->name = name;
    l->dose = dose;
    l->notes = notes;
    l->form = DrugForm::capsule;
    l->frequency = DrugFrequency::thriceDaily;
    l->duration = QStringLiteral("7 days");
    return l;
}

// ---------------------------------------------------------------- rules on lines

TEST(PrescriptionEditingRules, UnsavedChangesCompareOnlyNamedLinesByTheirTrimmedTexts)
{
    const QList<PrescriptionDrug> saved{drug(1, QStringLiteral("Amoxil"), QStringLiteral("1 capsule"), 31)};
    // Returns an unlinked line, so a case meant to equal the saved one must set drugId to 31
    // first. Leaving that out is itself the case of a line unlinked from the catalogue.
    const auto same = [] { return line(QStringLiteral("Amoxil"), QStringLiteral("1 capsule")); };
    struct Case {
        const char* what;
        // A function and not a ready list, so the records are built when the loop reaches the case
        // and no case sees the changes of another.
        std::function<DrugLines()> lines;
        bool dirty;
    };
    // Blank names are dropped before comparing. One named line plus two blank ones still equals
    // the one saved drug, while a single blank line leaves nothing to set against that drug and so
    // counts as a change.
    const std::vector<Case> cases{
        {"the saved line", [&] { auto l = same(); l->drugId = 31; return DrugLines{l}; }, false},
        {"plus a blank line", [&] { auto l = same(); l->drugId = 31; return DrugLines{l, line(QString()), line(QStringLiteral("   "))}; }, false},
        {"spaces around the note and dose",
         [&] { auto l = same(); l->drugId = 31; l->dose = QStringLiteral(" 1 capsule "); l->notes = QStringLiteral("  "); return DrugLines{l}; }, false},
        {"unlinked from the catalogue", [&] { return DrugLines{same()}; }, true},
        {"another dose", [&] { auto l = same(); l->drugId = 31; l->dose = QStringLiteral("2 capsules"); return DrugLines{l}; }, true},
        {"another frequency", [&] { auto l = same(); l->drugId = 31; l->frequency = DrugFrequency::weekly; return DrugLines{l}; }, true},
        {"a note", [&] { auto l = same(); l->drugId = 31; l->notes = QStringLiteral("x"); return DrugLines{l}; }, true},
        {"a second named line", [&] { auto l = same(); l->drugId = 31; return DrugLines{l, line(QStringLiteral("Zinc"))}; }, true},
        {"only blank lines", [&] { return DrugLines{line(QStringLiteral(" "))}; }, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linesDifferFromDrugs(c.lines(), saved), c.dirty) << c.what;

    // Amending compares with the snapshot, whatever was saved.
    const DrugLines snapshot{line(QStringLiteral("Zinc"), QStringLiteral("5 ml")), line(QString())};
    // The padded name is trimmed and the blank line of the snapshot is ignored, which leaves one
    // equal line on each side.
    EXPECT_FALSE(linesDifferFromSnapshot({line(QStringLiteral(" Zinc "), QStringLiteral("5 ml"))}, snapshot));
    EXPECT_TRUE(linesDifferFromSnapshot({line(QStringLiteral("Zinc"), QStringLiteral("10 ml"))}, snapshot));
    // Removing everything is a change as long as the snapshot holds a named line.
    EXPECT_TRUE(linesDifferFromSnapshot({}, snapshot));
}

TEST(PrescriptionEditingRules, LineItemsCarryTrimmedTextsAndANameOverrideOnlyWithoutACatalogueDrug)
{
    auto free = line(QStringLiteral("  Zinc drops "), QStringLiteral(" 5 ml "), QStringLiteral(" shake "));
    // The id of an editor line is a number of the editor's own. The item made from it must carry
    // none, as checked below, or the number could be taken for the id of a stored item.
    free->id = 7;
    const PrescriptionLineItem a = toLineItem(*free);
    EXPECT_EQ(a.drugName, QStringLiteral("Zinc drops"));
    // The free text name is sent twice, as the name and as the override, because there is no
    // catalogue id to take a name from. The linked line below has drugId 31 and gets no override.
    EXPECT_EQ(a.drugNameOverride, QStringLiteral("Zinc drops"));
    EXPECT_EQ(a.dose, QStringLiteral("5 ml"));
    EXPECT_EQ(a.notes, QStringLiteral("shake"));
    EXPECT_FALSE(a.id);
    auto linked = line(QStringLiteral("Amoxil"));
    linked->drugId = 31;
    EXPECT_FALSE(toLineItem(*linked).drugNameOverride);
    EXPECT_EQ(toLineItem(*linked).drugId, 31);
    // Of three lines the two without a name are left out, so just the linked one becomes an item.
    EXPECT_EQ(submittableItems({line(QString()), linked, line(QStringLiteral("  "))}).size(), 1);
    // Lines exist here, but none has a name, and that is what decides whether there is something
    // to submit.
    EXPECT_FALSE(canSubmitDrugs({line(QStringLiteral(" ")), line(QString())}));
}

TEST(PrescriptionEditingRules, AddingLoadedLinesSkipsOnlyTheSameNameDoseFormAndFrequency)
{
    // The upper case spelling is deliberate: names are matched without regard to case or outer
    // spaces, and the line already in the editor keeps its own spelling.
    DrugLines lines{line(QStringLiteral("AMOXIL"), QStringLiteral("500mg"))};
    auto otherForm = line(QStringLiteral("Amoxil"), QStringLiteral("500mg"));
    // The same name, dose and frequency in another form is a different medication, so this line
    // has to be added.
    otherForm->form = DrugForm::syrup;
    const DrugLines loaded{line(QStringLiteral(" amoxil "), QStringLiteral("500mg")),  // same: skipped
                           line(QStringLiteral("Amoxil"), QStringLiteral("500 mg")),   // other dose text
                           otherForm,
                           line(QStringLiteral("Zinc"), QStringLiteral("5 ml")),
                           line(QStringLiteral("Zinc"), QStringLiteral("5 ml"))};       // twice in the load: once
    // The list is extended in place, existing lines first. One line plus five loaded gives four:
    // the padded amoxil matches what is there, and the second Zinc matches the first, which was
    // added a moment before. So the comparison must run against the growing list, not against the
    // lines as they were at the start. Doses are compared as text, which makes 500mg and 500 mg
    // two doses.
    addLoadedLines(lines, loaded);
    QStringList got;
    for (const auto& l : lines)
        got << l->name + u'|' + l->dose + u'|' + drugFormWireValue(l->form);
    EXPECT_EQ(got, (QStringList{QStringLiteral("AMOXIL|500mg|capsule"), QStringLiteral("Amoxil|500 mg|capsule"),
                                QStringLiteral("Amoxil|500mg|syrup"), QStringLiteral("Zinc|5 ml|capsule")}));
}

TEST(PrescriptionEditingRules, TheLastPrescriptionIsTheLatestCreatedOfAnotherVisit)
{
    QHash<qint64, Prescription> byVisit;
    byVisit[70] = prescription(3, 70, {}, false);
    // Moves visit 70 to 9 January, later than the other two. It would win if the current visit
    // were not left out.
    byVisit[70].createdAt = byVisit[70].createdAt.addDays(5);
    byVisit[60] = prescription(2, 60, {}, false); // a draft counts
    byVisit[50] = prescription(1, 50, {}, true);
    byVisit[50].createdAt = byVisit[60].createdAt; // a tie: the first met stays
    EXPECT_EQ(latestOtherPrescription(byVisit, 70)->id, 1);
    // One second is enough to decide between visits 60 and 50, and the draft now wins over the
    // signed prescription.
    byVisit[60].createdAt = byVisit[60].createdAt.addSecs(1);
    EXPECT_EQ(latestOtherPrescription(byVisit, 70)->id, 2);
    // Without a current visit nothing is left out, so the latest of the three, that of visit 70,
    // is found.
    EXPECT_EQ(latestOtherPrescription(byVisit, std::nullopt)->id, 3);
    // When the current visit has the only prescription there is nothing earlier to offer, and the
    // result is empty.
    EXPECT_FALSE(latestOtherPrescription({{70, byVisit[70]}}, 70));
}

TEST(PrescriptionEditingRules, NotesWarnOnLatinGreekAndCyrillicLettersOnly)
{
    // Digits of both kinds, spaces and punctuation pass beside Arabic. The multiplication and
    // division signs warn although they are not letters: their code points, U+00D7 and U+00F7, lie
    // among the accented Latin letters. A check by letter category instead of by range would let
    // them through and fail here.
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("بعد الأكل ٣ مرات 2"), false}, {QStringLiteral("بعد الأكل ×"), true},
        {QStringLiteral("÷ ٢"), true}, {QStringLiteral("x"), true}, {QStringLiteral("é"), true},
        {QStringLiteral("μg"), true}, {QStringLiteral("мг"), true}, {QStringLiteral("- , . ( )"), false},
        {QString(), false}};
    for (const auto& [text, warns] : cases)
        EXPECT_EQ(hasNonArabicLetter(text), warns) << text.toStdString();
}

TEST(PrescriptionEditingRules, FinishedActionsReadByOperationAndCodeInBothLanguages)
{
    using Kind = PrescriptionToast::Kind;
    const auto& en = AppLocalizations::of(QLocale(QLocale::English));
    const auto& ar = AppLocalizations::of(QLocale(QLocale::Arabic));
    // One finished action and what it should say. The first four fields build the bloc state, the
    // rest is the expected message; voided stands for an amendment that had already revoked the
    // old prescription when it failed.
    struct Case {
        PrescriptionActionStatus status;
        PrescriptionOp op;
        QString code;
        bool voided;
        Kind kind;
        const char* english;
        const char* arabic;
    };
    const auto S = PrescriptionActionStatus::success;
    const auto E = PrescriptionActionStatus::error;
    // The operation is looked at together with the code. PRESCRIPTION_ALREADY_SIGNED has its own
    // text when revoking but falls back to the general failure text when sending. An amendment
    // whose old prescription was voided gets a special fallback, yet a code with its own text
    // still comes first, as the voided case with PRESCRIPTION_NOT_SIGNED shows. The rate limit is
    // the one failure shown as a warning.
    const std::vector<Case> cases{
        {S, PrescriptionOp::sign, {}, false, Kind::success, "Signed", "موقّعة"},
        {S, PrescriptionOp::amend, {}, false, Kind::success, "Prescription updated", "تم تحديث الوصفة"},
        {S, PrescriptionOp::revoke, {}, false, Kind::success, "Revoked", "ملغاة"},
        {S, PrescriptionOp::send, {}, false, Kind::success, "Prescription sent to the patient", "تم إرسال الوصفة إلى المريض"},
        {S, PrescriptionOp::save, {}, false, Kind::success, "Prescription saved", "تم حفظ الوصفة"},
        {E, PrescriptionOp::send, QStringLiteral("PRESCRIPTION_SEND_RATE_LIMITED"), false, Kind::warning,
         "This prescription was sent recently. Please wait a few minutes before sending again.",
         "تم إرسال هذه الوصفة مؤخرًا. الرجاء الانتظار بضع دقائق قبل إعادة الإرسال."},
        {E, PrescriptionOp::send, QStringLiteral("PRESCRIPTION_NOT_SIGNED"), false, Kind::error,
         "This prescription isn't signed yet.", "لم يتم توقيع هذه الوصفة بعد."},
        {E, PrescriptionOp::send, QStringLiteral("PRESCRIPTION_ALREADY_REVOKED"), false, Kind::error,
         "This prescription has been revoked, so it can't be sent.", "تم إلغاء هذه الوصفة، لذا لا يمكن إرسالها."},
        {E, PrescriptionOp::send, QStringLiteral("PRESCRIPTION_TOKEN_EXPIRED"), false, Kind::error,
         "This prescription's share link has expired and can no longer be printed or shared.",
         "انتهت صلاحية رابط مشاركة هذه الوصفة ولم يعد بالإمكان طباعتها أو مشاركتها."},
        {E, PrescriptionOp::send, QStringLiteral("CLINIC_ACCESS_DENIED"), false, Kind::error,
         "You don't have permission to send this prescription.", "ليس لديك صلاحية لإرسال هذه الوصفة."},
        {E, PrescriptionOp::send, QStringLiteral("VISIT_NOT_FOUND"), false, Kind::error,
         "This prescription is no longer available.", "هذه الوصفة لم تعد متاحة."},
        {E, PrescriptionOp::send, QStringLiteral("PRESCRIPTION_ALREADY_SIGNED"), false, Kind::error,
         "Couldn't send the prescription. Try again.", "تعذّر إرسال الوصفة. حاول مرة أخرى."},
        {E, PrescriptionOp::save, QStringLiteral("PRESCRIPTION_DOCTOR_REQUIRED"), false, Kind::error,
         "Only doctors can save prescriptions.", "يمكن للأطباء فقط حفظ الوصفات."},
        {E, PrescriptionOp::revoke, QStringLiteral("PRESCRIPTION_ALREADY_SIGNED"), false, Kind::error,
         "This prescription is already signed.", "هذه الوصفة موقّعة بالفعل."},
        {E, PrescriptionOp::amend, QStringLiteral("PRESCRIPTION_NOT_SIGNED"), true, Kind::error,
         "This prescription isn't signed yet.", "لم يتم توقيع هذه الوصفة بعد."},
        {E, PrescriptionOp::sign, QStringLiteral("network_error"), false, Kind::error,
         "Couldn't sign prescription. Try again.", "تعذّر توقيع الوصفة. حاول مرة أخرى."},
        {E, PrescriptionOp::revoke, QStringLiteral("invalid_response"), false, Kind::error,
         "Couldn't revoke prescription. Try again.", "تعذّر إلغاء الوصفة. حاول مرة أخرى."},
        {E, PrescriptionOp::amend, QStringLiteral("unexpected"), true, Kind::error,
         "The old prescription was voided, but the new one couldn't be created. Try again.",
         "تم إلغاء الوصفة القديمة، لكن تعذّر إنشاء الوصفة الجديدة. حاول مرة أخرى."},
        {E, PrescriptionOp::amend, QStringLiteral("network_error"), false, Kind::error,
         "Couldn't update the prescription. Try again.", "تعذّر تحديث الوصفة. حاول مرة أخرى."},
        {E, PrescriptionOp::save, QStringLiteral("network_error"), false, Kind::error,
         "Couldn't save prescription. Try again.", "تعذّر حفظ الوصفة. حاول مرة أخرى."},
    };
    for (const Case& c : cases) {
        PrescriptionState s;
        s.actionStatus = c.status;
        s.lastOp = c.op;
        s.amendVoided = c.voided;
        // Successful cases have no code, so their state carries no error at all instead of an
        // error with an empty code.
        if (!c.code.isEmpty())
            s.actionError = failureWithCode(c.code);
        const auto english = prescriptionResultToast(s, en);
        const auto arabic = prescriptionResultToast(s, ar);
        // Stops the test when either message is missing, since both are dereferenced right after.
        ASSERT_TRUE(english && arabic) << c.english;
        EXPECT_EQ(english->kind, c.kind) << c.english;
        EXPECT_EQ(english->message, QString::fromUtf8(c.english));
        EXPECT_EQ(arabic->message, QString::fromUtf8(c.arabic)) << c.english;
    }
    // An action still running, or none started, yields no message; otherwise a toast would appear
    // on state changes that finish nothing.
    PrescriptionState running;
    running.actionStatus = PrescriptionActionStatus::inProgress;
    running.lastOp = PrescriptionOp::save;
    EXPECT_FALSE(prescriptionResultToast(running, en));
    EXPECT_FALSE(prescriptionResultToast(PrescriptionState{}, en));
}

// ---------------------------------------------------------------- the editor

class PrescriptionEditorTest : public ::testing::Test {
protected:
    // The switch is global to the process, so the destructor has to turn it on again for tests
    // that follow. With motion off, a test can look at cards and dialogs right after a click
    // instead of waiting for an animation.
    PrescriptionEditorTest() { Motion::setEnabled(false); }
    // The message card goes first, because AppSnackbar::current() is shared by the process and a
    // leftover would be read by toast() in the next test. The window goes next, while the harness,
    // the stub page and the registry that its widgets use are still alive.
    ~PrescriptionEditorTest() override
    {
        if (auto* card = AppSnackbar::current())
            delete card;
        window.reset();
        Motion::setEnabled(true);
    }

    // Builds a fresh harness, window and tab, and may be called repeatedly in one test; logs and
    // recorded checks then start empty again. A held prescription is given both to the harness and
    // to the page, so the two agree. The returned editor belongs to the tab and is gone after the
    // next open() or after the tab is deleted.
    EditablePrescription* open(QList<PrescriptionDrug> drugs = {}, std::optional<Prescription> held = std::nullopt,
                               std::optional<ActiveVisitLoaded> loaded = prescriptionEditorPage(),
                               const QLocale& locale = QLocale(QLocale::English))
    {
        // The old widgets must go before the harness they were built on is replaced in the next
        // statement.
        window.reset();
        h = std::make_unique<Harness>(held);
        if (held) {
            // A page is needed here just to have something to insert into. If the caller asked for
            // no page, the copy is thrown away below and the visit stays without one.
            ActiveVisitLoaded withHeld = loaded.value_or(prescriptionEditorPage());
            withHeld.prescriptionsByVisit.insert(held->visitId, *held);
            loaded = loaded ? std::optional(withHeld) : std::nullopt;
        }
        // Without a page the stub is left as it was, which for the first open() of a test means
        // not loaded.
        if (loaded)
            visit->set(*loaded);
        PrescriptionTabServices services = tabServices(*h, visit);
        window = std::make_unique<QWidget>();
        // Locale and direction are set before the tab is built, so its texts are made in the right
        // language from the start.
        window->setLocale(locale);
        window->setLayoutDirection(locale.language() == QLocale::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        window->resize(1100, 900);
        // This is the single place where the fixture's registry is tied to the window. The isDirty
        // checks depend on it, and it is set up before the tab that reports its changes.
        new VisitDraftScope(&registry, window.get());
        auto* layout = new QVBoxLayout(window.get());
        tab = new PrescriptionTab(std::move(drugs), false, services, window.get());
        layout->addWidget(tab);
        window->show();
        // Clicks go through the native window handle, so the window has to be exposed first.
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return tab->editor();
    }
    EditablePrescription* editor() const { return tab->editor(); }
    QList<EditableDrugCard*> cards() const { return editor()->column()->cards(); }
    // An index out of range gives a null pointer, so a test whose card count may be wrong asserts
    // the count before using a card.
    EditableDrugCard* card(int i) const { return cards().value(i); }
    PreviewActions* actions() const { return editor()->actions(); }

    // A click as the user makes it: through the window, at the widget's centre.
    void click(QWidget* w)
    {
        // Lets pending layout work finish first. A card added a moment ago may not have its final
        // place yet, and the mapped point would then hit something else.
        QApplication::processEvents();
        const QPoint at = w->mapTo(window.get(), w->rect().center());
        // The event goes to the window, and Qt finds the widget under the point. A direct event to
        // w would skip that search and could reach a widget the user cannot click, which would
        // make the tests of the locked column and the disabled buttons worthless.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Each character travels as the text of its own key event with an unknown key code, so Arabic
    // is typed the same way as Latin. The input handler runs after every character, which the note
    // warning test needs. Text lands at the caret, so it is appended to what a fresh input shows.
    static void type(QWidget* input, const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Backspace removes what stands before the caret, so this undoes the last characters that
    // type() put in.
    static void erase(QWidget* input, int count)
    {
        for (int i = 0; i < count; ++i)
            QTest::keyClick(input, Qt::Key_Backspace);
    }
    // Asked anew after each click, because every question opens a modal of its own; the result is
    // null when none is open.
    ResponsiveModal* modal() const { return ResponsiveModal::current(window.get()); }
    // An empty string stands for no message on screen, which is how the tests check that nothing
    // was said.
    QString toast() const { return AppSnackbar::current() ? AppSnackbar::current()->message() : QString(); }
    // Removes the card at once, so that a later toast() can only report something that came after
    // this point. Deleting a null pointer is allowed, so it may be called with nothing shown.
    void clearToast()
    {
        delete AppSnackbar::current();
    }
    // Names in the order of the editor's lines, blank ones included, read from the records and not
    // from the cards.
    QStringList names() const
    {
        QStringList out;
        for (const auto& l : editor()->lines())
            out << l->name;
        return out;
    }

    std::shared_ptr<StubVisit> visit = std::make_shared<StubVisit>();
    std::unique_ptr<Harness> h;
    // Declared before the window and therefore destroyed after it: the editor clears its unsaved
    // mark when it goes, and the registry must still exist then.
    VisitDraftRegistry registry;
    std::unique_ptr<QWidget> window;
    // Owned by the window. A test that deletes it early must set it to null, as editor() and
    // cards() go through this pointer.
    PrescriptionTab* tab = nullptr;
};

TEST_F(PrescriptionEditorTest, InteractionsAreAskedOnlyWhenTheDistinctCatalogueDrugsChange)
{
    open();
    click(editor()->column()->addButton()->box());
    click(editor()->column()->addButton()->box());
    ASSERT_EQ(cards().size(), 2);
    card(0)->chooseMedicine(kAmoxil);
    card(1)->chooseMedicine(kWarfarin);
    // Both medicines were chosen without the clock moving, so they fall within one delay and lead
    // to one request with both ids, not one request per choice.
    h->time.advance(PrescriptionBloc::kInteractionDelay);
    EXPECT_EQ(h->medicine->checks, (QList<QList<qint64>>{{31, 40}}));
    EXPECT_EQ(h->state().interactions.size(), 1);

    // Doses and notes never ask again.
    type(card(0)->doseInput()->input(), QStringLiteral("1 capsule"));
    type(card(1)->notesInput()->input(), QStringLiteral("بعد الأكل"));
    h->time.advance(1s);
    EXPECT_EQ(h->medicine->checks.size(), 1);

    // Typing over a chosen name unlinks it: one catalogue drug is left, the list clears.
    type(card(1)->nameField()->input(), QStringLiteral("x"));
    EXPECT_FALSE(card(1)->line()->drugId);
    EXPECT_FALSE(card(1)->line()->isControlled);
    // Enough time for a request, if one were due. With fewer than two catalogue drugs there is no
    // pair to check, and the old finding must not stay on screen.
    h->time.advance(1s);
    EXPECT_TRUE(h->state().interactions.isEmpty());

    card(1)->chooseMedicine(kWarfarin);
    h->time.advance(1s);
    // Two in total, the first pair and this one, which also shows that clearing the list in
    // between sent no request.
    EXPECT_EQ(h->medicine->checks.size(), 2);
    EXPECT_EQ(h->state().interactions.size(), 1);
    click(card(1)->removeButton());
    h->time.advance(1s);
    EXPECT_EQ(cards().size(), 1);
    EXPECT_TRUE(h->state().interactions.isEmpty());
}

TEST_F(PrescriptionEditorTest, ALoadOfThePagesPrescriptionChecksOnlyLinesCheckedBeforeAndOnlyWhenShown)
{
    // Saved lines are not checked at the start, and a load does not change that.
    open({drug(1, QStringLiteral("Amoxil"), QStringLiteral("1 capsule"), 31),
          drug(2, QStringLiteral("Warfarin"), QStringLiteral("5 mg"), 40)});
    // A load event with no prescription in it, as if the page had nothing stored for this visit.
    // It must not cause a first check of lines the user has not touched.
    h->bloc.add(PrescriptionLoaded{std::nullopt});
    h->time.advance(1s);
    EXPECT_TRUE(h->medicine->checks.isEmpty());

    click(editor()->column()->addButton()->box());
    // Three linked lines now hold 31, 40 and 31 again. The repeated id is sent once, so the
    // request reads {31, 40}, as the comparison further down confirms.
    card(2)->chooseMedicine(kAmoxil);
    h->time.advance(PrescriptionBloc::kInteractionDelay);
    ASSERT_EQ(h->medicine->checks.size(), 1);
    ASSERT_EQ(h->state().interactions.size(), 1);

    // Another visit chosen (the tab hidden) and this one again: the load
    // dropped the interactions of the unchanged lines; they come back.
    tab->hide();
    h->bloc.add(PrescriptionLoaded{std::nullopt});
    // The clock moves on while the tab is hidden, to prove that the request waits for the tab to
    // be shown and is not merely late.
    h->time.advance(1s);
    EXPECT_TRUE(h->state().interactions.isEmpty());
    EXPECT_EQ(h->medicine->checks.size(), 1);
    tab->show();
    h->time.advance(PrescriptionBloc::kInteractionDelay);
    EXPECT_EQ(h->medicine->checks, (QList<QList<qint64>>{{31, 40}, {31, 40}}));
    EXPECT_EQ(h->state().interactions.size(), 1);

    // A load while the editor stays shown checks once the page has settled.
    h->bloc.add(PrescriptionLoaded{std::nullopt});
    // Events run before the clock is moved, so that a delay started from the event loop is already
    // counting when time advances. In the other order the advance could pass before there was
    // anything to wait for.
    QApplication::processEvents();
    h->time.advance(PrescriptionBloc::kInteractionDelay);
    EXPECT_EQ(h->medicine->checks.size(), 3);
    EXPECT_EQ(h->state().interactions.size(), 1);
}

TEST_F(PrescriptionEditorTest, EveryCardShowsItsOwnRecordAfterRemovingReplacingAndRestoring)
{
    // The saved line 100 and a new line (also numbered 100) share an id.
    open({drug(1, QStringLiteral("Amoxil"), QStringLiteral("1 capsule"), 31),
          drug(100, QStringLiteral("Zinc drops"), QStringLiteral("5 ml"))});
    click(editor()->column()->addButton()->box());
    // Confirms the clash the test is built on: numbering of new lines starts at 100 and here meets
    // a saved line with that id. Cards therefore have to be matched to their lines by record,
    // since a match by id would remove or show the wrong one.
    ASSERT_EQ(editor()->lines().back()->id, 100);
    type(card(2)->nameField()->input(), QStringLiteral("Vitamin D"));

    // Removing the first card leaves the others with their own values, renumbered.
    click(card(0)->removeButton());
    QApplication::processEvents();
    ASSERT_EQ(cards().size(), 2);
    // The number in the header is the position in the list, not the id, so it moves up when an
    // earlier card is removed.
    EXPECT_EQ(card(0)->headerText(), QStringLiteral("Drug 1"));
    EXPECT_EQ(card(0)->nameField()->text(), QStringLiteral("Zinc drops"));
    EXPECT_EQ(card(0)->doseInput()->text(), QStringLiteral("5 ml"));
    EXPECT_EQ(card(1)->headerText(), QStringLiteral("Drug 2"));
    EXPECT_EQ(card(1)->nameField()->text(), QStringLiteral("Vitamin D"));

    // Removing the new line 100 removes one card, not the saved line 100 too.
    click(card(1)->removeButton());
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Zinc drops")});
    EXPECT_EQ(card(0)->nameField()->text(), QStringLiteral("Zinc drops"));

    // A typed card that is kept is the same widget with its caret where it was.
    EditableDrugCard* kept = card(0);
    type(kept->doseInput()->input(), QStringLiteral(" x2"));
    EXPECT_EQ(card(0), kept);
    EXPECT_EQ(kept->doseInput()->text(), QStringLiteral("5 ml x2"));
    // The four characters of the saved dose plus the three typed ones put the caret at 7. A card
    // rebuilt on each change would lose that place while the user is typing.
    EXPECT_EQ(kept->doseInput()->input()->cursorPosition(), 7);
}

TEST_F(PrescriptionEditorTest, ReplacingWithTheLastPrescriptionShowsTheLoadedValuesInEveryInput)
{
    ActiveVisitLoaded p = prescriptionEditorPage();
    Prescription earlier = prescription(5, 60, {item(QStringLiteral("Omeprazole"), QStringLiteral("20 mg"), 9)}, true);
    earlier.lineItems[0].notes = QStringLiteral("قبل الفطور");
    // Differs from the frequency of the line being replaced, so an input that kept its old value
    // would be noticed.
    earlier.lineItems[0].frequency = DrugFrequency::onceDaily;
    // The second item has no name and no catalogue id, just the override set next. Its card must
    // show the override as the name and mark it as off the catalogue.
    earlier.lineItems << item(QString(), QStringLiteral("5 ml"));
    earlier.lineItems.back().drugNameOverride = QStringLiteral("Zinc drops");
    p.prescriptionsByVisit.insert(60, earlier);
    open({drug(1, QStringLiteral("Amoxil"), QStringLiteral("1 capsule"), 31)}, std::nullopt, p);
    // Gives the old card a note typed by hand. After replacing, the input has to show the loaded
    // note and not what the user had entered.
    type(card(0)->notesInput()->input(), QStringLiteral("بعد"));

    click(editor()->column()->loadButton()->card());
    ASSERT_TRUE(modal());
    auto* dialog = qobject_cast<LoadChoiceDialog*>(modal()->content());
    ASSERT_TRUE(dialog);
    click(dialog->replaceButton());
    QApplication::processEvents();
    ASSERT_EQ(cards().size(), 2);
    EXPECT_EQ(card(0)->nameField()->text(), QStringLiteral("Omeprazole"));
    EXPECT_EQ(card(0)->doseInput()->text(), QStringLiteral("20 mg"));
    EXPECT_EQ(card(0)->notesInput()->text(), QStringLiteral("قبل الفطور"));
    EXPECT_EQ(card(0)->frequencyDropdown()->combo()->currentText(), QStringLiteral("1×/day"));
    EXPECT_EQ(card(0)->line()->drugId, 9);
    EXPECT_EQ(card(1)->nameField()->text(), QStringLiteral("Zinc drops"));
    EXPECT_TRUE(card(1)->offCatalogChip());
    // Loaded lines are numbered like new ones: Omeprazole takes 100 and Zinc drops 101. The ids of
    // the earlier prescription's items are not carried over.
    EXPECT_EQ(card(1)->line()->id, 101);
}

TEST_F(PrescriptionEditorTest, LoadingAsksOnlyWithLinesAndAChoiceMadeTooLateChangesNothing)
{
    // The date on the load card is given in local time, so the zone is fixed here instead of being
    // left to the machine. Baghdad is three hours ahead of UTC, which turns 21:30 into 00:30 of
    // the next day.
    ScopedTimeZone baghdad("Asia/Baghdad");
    ActiveVisitLoaded p = prescriptionEditorPage();
    p.prescriptionsByVisit.insert(
        60, prescription(5, 60, {item(QStringLiteral("Amoxil"), QStringLiteral("500mg"), 31),
                                 item(QStringLiteral("Zinc"), QStringLiteral("5 ml"))},
                         true));
    open({}, std::nullopt, p);
    // Signed at 21:30 UTC on the 4th: the 5th in Baghdad.
    EXPECT_EQ(editor()->column()->loadButton()->dateText(), QStringLiteral("5 Jan 2026"));

    // Without lines the load replaces at once.
    click(editor()->column()->loadButton()->card());
    EXPECT_FALSE(modal());
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Amoxil"), QStringLiteral("Zinc")}));

    // With lines it asks; Cancel and a dismissal change nothing; Add to existing adds what is new.
    type(card(1)->doseInput()->input(), QStringLiteral("0"));
    click(editor()->column()->loadButton()->card());
    ASSERT_TRUE(modal());
    click(qobject_cast<LoadChoiceDialog*>(modal()->content())->cancelButton());
    QApplication::processEvents();
    EXPECT_FALSE(modal());
    click(editor()->column()->loadButton()->card());
    modal()->dismiss();
    QApplication::processEvents();
    EXPECT_EQ(cards().size(), 2);
    click(editor()->column()->loadButton()->card());
    click(qobject_cast<LoadChoiceDialog*>(modal()->content())->addButton());
    QApplication::processEvents();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Amoxil"), QStringLiteral("Zinc"), QStringLiteral("Zinc")}));

    // The editor goes while the question is open: the answer does nothing.
    click(editor()->column()->loadButton()->card());
    // Kept in a variable because the question outlives the editor: the modal belongs to the
    // window, and the test still has to answer it after the tab is deleted.
    ResponsiveModal* question = modal();
    ASSERT_TRUE(question);
    delete tab;
    tab = nullptr;
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::prescription));
    // Gives the answer that would replace the lines. There is nothing left to compare, so the test
    // passes by getting through this and the events after it without touching the deleted editor.
    question->finish(true);
    QApplication::processEvents();
}

TEST_F(PrescriptionEditorTest, TheLoadCardIsMutedWithoutAnEarlierPrescription)
{
    open();
    // Held across the change of page below, so the same button has to become active by itself when
    // an earlier prescription turns up.
    LoadPrescriptionButton* load = editor()->column()->loadButton();
    EXPECT_FALSE(load->isActive());
    EXPECT_EQ(load->card()->toolTip(), QStringLiteral("No earlier prescription to load"));
    click(load->card());
    EXPECT_FALSE(modal());
    EXPECT_TRUE(editor()->lines().empty());

    // A prescription without lines of another visit loads nothing, without a question.
    ActiveVisitLoaded p = prescriptionEditorPage();
    Prescription empty = prescription(5, 60, {}, false);
    p.prescriptionsByVisit.insert(60, empty);
    // The stub announces the new page to the open editor; nothing is rebuilt by the test.
    visit->set(p);
    ASSERT_TRUE(load->isActive());
    // The card is active because a prescription exists, even one without lines. Loading it leaves
    // the empty editor empty.
    click(load->card());
    EXPECT_FALSE(modal());
    EXPECT_TRUE(editor()->lines().empty());
}

TEST_F(PrescriptionEditorTest, UnsavedChangesFollowTheNamedLinesAndClearWhenTheEditorGoes)
{
    open({drug(1, QStringLiteral("Amoxil"), QStringLiteral("1 capsule"), 31)});
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::prescription));
    click(editor()->column()->addButton()->box());
    // An added line counts once it has a name, so pressing Add alone must not make the page warn
    // about unsaved changes.
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::prescription));
    type(card(1)->nameField()->input(), QStringLiteral("Z"));
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::prescription));
    erase(card(1)->nameField()->input(), 1);
    // The mark follows a comparison with the saved lines, not the fact that something was typed,
    // so undoing the text clears it.
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::prescription));
    type(card(0)->notesInput()->input(), QStringLiteral("  "));
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::prescription));
    type(card(0)->doseInput()->input(), QStringLiteral("s"));
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::prescription));
    // Deleted while the dose still differs. If the mark stayed, the page would go on reporting
    // changes of an editor that no longer exists.
    delete tab;
    tab = nullptr;
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::prescription));
}

TEST_F(PrescriptionEditorTest, TheNoteWarningComesOncePerTurnFromArabicToLatin)
{
    open();
    click(editor()->column()->addButton()->box());
    QLineEdit* notes = card(0)->notesInput()->input();
    const QString warning = QStringLiteral("Please write the note in Arabic — it's shown to the patient.");
    type(notes, QStringLiteral("بعد الأكل "));
    EXPECT_EQ(toast(), QString());
    type(notes, QStringLiteral("x"));
    EXPECT_EQ(toast(), warning);
    clearToast();
    // The note already holds a Latin letter, so further ones stay silent. The warning belongs to
    // the step from a clean text to one that warns, not to each key.
    type(notes, QStringLiteral("yz"));
    EXPECT_EQ(toast(), QString());
    // Takes out x, y and z. Coming back to Arabic says nothing, but it arms the warning for the
    // next foreign character.
    erase(notes, 3);
    EXPECT_EQ(toast(), QString());
    type(notes, QStringLiteral("×"));
    EXPECT_EQ(toast(), warning);
    clearToast();
    erase(notes, 1);
    type(notes, QStringLiteral("÷"));
    EXPECT_EQ(toast(), warning);
    // The warning does not block or alter the note: what was typed is kept in the line, the sign
    // included.
    EXPECT_EQ(card(0)->line()->notes, QStringLiteral("بعد الأكل ÷"));
}

TEST_F(PrescriptionEditorTest, ALockedColumnIsDimmedAndIgnoresClicks)
{
    const Prescription held = prescription(9, 70, {item(QStringLiteral("Amoxil"), QStringLiteral("1 capsule"), 31)}, true);
    ActiveVisitLoaded p = prescriptionEditorPage();
    // An earlier prescription of another visit is added so that the load card would have something
    // to load. Without it the click below would do nothing even in an unlocked column.
    p.prescriptionsByVisit.insert(60, prescription(5, 60, {item(QStringLiteral("Zinc"), QStringLiteral("5 ml"))}, true));
    open(prescriptionDrugsOf(held.lineItems), held, p);
    DrugFormColumn* column = editor()->column();
    EXPECT_TRUE(column->isLocked());
    EXPECT_DOUBLE_EQ(column->contentOpacity(), 0.55);
    click(column->addButton()->box());
    click(card(0)->removeButton());
    click(column->loadButton()->card());
    // The dose input is clicked last; gaining focus would mean it could still be typed into.
    click(card(0)->doseInput()->input());
    EXPECT_EQ(editor()->lines().size(), 1u);
    EXPECT_FALSE(modal());
    EXPECT_FALSE(card(0)->doseInput()->input()->hasFocus());
}

TEST_F(PrescriptionEditorTest, ControlsFollowLinesRightsAndTheRunningAction)
{
    // One set of rights and drug names with the expected buttons. A missing right hides Sign,
    // while a missing licence leaves it visible but disabled, with the reason in its tooltip.
    struct Case {
        const char* what;
        ClinicCapabilities caps;
        QStringList names;
        bool saveActive;
        bool signShown;
        bool signActive;
        QString tooltip;
    };
    const QString licence = QStringLiteral("This needs a physician licence on file. Contact Orvessa to have yours recorded.");
    const QSet<QString> noSign{QStringLiteral("prescription.read"), QStringLiteral("prescription.write")};
    const std::vector<Case> cases{
        {"blank lines only", ClinicCapabilities(kDoctorRights, true), {QString(), QStringLiteral("  ")}, false, true, false, {}},
        {"one named line", ClinicCapabilities(kDoctorRights, true), {QString(), QStringLiteral("Zinc")}, true, true, true, {}},
        {"no right to sign", ClinicCapabilities(noSign, true), {QStringLiteral("Zinc")}, true, false, false, {}},
        {"no licence on file", ClinicCapabilities(kDoctorRights, false), {QStringLiteral("Zinc")}, true, true, false, licence},
    };
    for (const Case& c : cases) {
        QList<PrescriptionDrug> drugs;
        for (const QString& n : c.names)
            drugs << drug(drugs.size() + 1, n, QString());
        open(drugs, std::nullopt, prescriptionEditorPage(c.caps));
        EXPECT_TRUE(actions()->saveButton()->isVisible()) << c.what;
        EXPECT_EQ(actions()->saveButton()->isEnabled(), c.saveActive) << c.what;
        EXPECT_EQ(actions()->signButton()->isVisible(), c.signShown) << c.what;
        // The enabled state is checked for a visible button only, since it tells the user nothing
        // when the button is hidden.
        if (c.signShown) {
            EXPECT_EQ(actions()->signButton()->isEnabled(), c.signActive) << c.what;
        }
        EXPECT_EQ(actions()->signButton()->toolTip(), c.tooltip) << c.what;
        EXPECT_FALSE(actions()->editButton()->isVisible()) << c.what;
    }

    // While a save runs only it reads busy; everything waits.
    open({drug(1, QString(), QString()), drug(2, QStringLiteral(" Zinc "), QStringLiteral("5 ml"))});
    // Holds the repository's answer back, so that the state in the middle of a save can be looked
    // at.
    h->rx->gate.holding = true;
    click(actions()->saveButton());
    EXPECT_TRUE(actions()->saveButton()->isBusy());
    EXPECT_EQ(actions()->saveButton()->label(), QStringLiteral("Saving…"));
    EXPECT_FALSE(actions()->signButton()->isEnabled());
    EXPECT_EQ(actions()->signButton()->label(), QStringLiteral("Sign prescription"));
    // A click during the save must be dropped and not queued. The log below has a single create,
    // so no sign followed once the save was through.
    click(actions()->signButton());
    h->rx->gate.holding = false;
    h->rx->gate.release();
    QApplication::processEvents();
    EXPECT_EQ(h->rx->log, QStringList{QStringLiteral("create")});
    ASSERT_TRUE(h->state().prescription);
    // The blank first line is left out and the padded name is trimmed on the way to the
    // repository.
    EXPECT_EQ(h->state().prescription->lineItems.size(), 1);
    EXPECT_EQ(h->state().prescription->lineItems[0].drugName, QStringLiteral("Zinc"));
    EXPECT_EQ(toast(), QStringLiteral("Prescription saved"));
    EXPECT_EQ(actions()->saveButton()->label(), QStringLiteral("Save draft"));

    // Signing: the cards lock and Edit takes the place of save and sign.
    click(actions()->signButton());
    QApplication::processEvents();
    // Signing stores the lines first and then signs. The draft already has id 100 from the save,
    // so it is updated and no second prescription is created.
    EXPECT_EQ(h->rx->log, (QStringList{QStringLiteral("create"), QStringLiteral("update #100"), QStringLiteral("sign #100")}));
    EXPECT_TRUE(editor()->column()->isLocked());
    EXPECT_FALSE(actions()->saveButton()->isVisible());
    EXPECT_TRUE(actions()->editButton()->isVisible());
    EXPECT_TRUE(actions()->editButton()->isEnabled());
    EXPECT_EQ(toast(), QStringLiteral("Signed"));
}

TEST_F(PrescriptionEditorTest, AnUnknownFormOrFrequencyIsShownKeptAndChosenBeforeSigning)
{
    // What the service sent and what the lists should show. An empty formText with knownForm false
    // means the value came empty, while with knownForm true the text is not used.
    struct Case {
        const char* what;
        bool knownForm, knownFrequency;
        const char* formText;      // as the service sent it
        const char* frequencyText;
        const char* formShown;
        const char* frequencyShown;
    };
    for (const Case& c : {Case{"both unknown", false, false, "caplet", "every_6_hours", "caplet", "every_6_hours"},
                          Case{"form unknown", false, true, "caplet", "", "caplet", ""},
                          Case{"frequency unknown", true, false, "", "every_6_hours", "", "every_6_hours"},
                          // Empty is not stated: shown as such, not as tablet or once daily.
                          Case{"both empty", false, false, "", "", "Form not stated", "Frequency not stated"}}) {
        SCOPED_TRACE(c.what);
        // The raw text is kept inside the value, so it can be shown and written back unchanged.
        const DrugFormValue form = DrugFormValue::unknown(QString::fromLatin1(c.formText));
        const DrugFrequencyValue frequency = DrugFrequencyValue::unknown(QString::fromLatin1(c.frequencyText));
        PrescriptionDrug d = drug(1, QStringLiteral("Zinc"), QStringLiteral("5 ml"));
        if (!c.knownForm)
            d.form = form;
        if (!c.knownFrequency)
            d.frequency = frequency;
        open({d});
        QComboBox* forms = card(0)->formDropdown()->combo();
        QComboBox* frequencies = card(0)->frequencyDropdown()->combo();
        EXPECT_EQ(forms->currentText(), c.knownForm ? QStringLiteral("Capsule") : QString::fromLatin1(c.formShown));
        EXPECT_EQ(frequencies->currentText(),
                  c.knownFrequency ? QStringLiteral("3×/day") : QString::fromLatin1(c.frequencyShown));
        // Nine known choices, plus a tenth entry for the value as it came when it is not one of
        // them. The same holds for the frequencies.
        EXPECT_EQ(forms->count(), c.knownForm ? 9 : 10);
        EXPECT_EQ(frequencies->count(), c.knownFrequency ? 9 : 10);

        // Signing asks for a known value and sends nothing.
        click(actions()->signButton());
        EXPECT_EQ(toast(), QStringLiteral("Choose a form and a frequency from the list for every medication before signing."));
        EXPECT_TRUE(h->rx->log.isEmpty());

        // A draft keeps the values as they came.
        clearToast();
        click(actions()->saveButton());
        ASSERT_EQ(h->rx->log, QStringList{QStringLiteral("create")});
        // Read from the repository, not from the editor, to prove that the unknown value survived
        // the trip and was not replaced by a default.
        const PrescriptionLineItem saved = h->rx->stored(100).lineItems.value(0);
        EXPECT_EQ(saved.form, c.knownForm ? DrugFormValue(DrugForm::capsule) : form);
        EXPECT_EQ(saved.frequency, c.knownFrequency ? DrugFrequencyValue(DrugFrequency::thriceDaily) : frequency);

        // Known choices sign; the value as it came stays a choice until then.
        forms = card(0)->formDropdown()->combo();
        frequencies = card(0)->frequencyDropdown()->combo();
        frequencies->setCurrentIndex(1);
        // The last entry is the unknown value when there is one, otherwise the last known form,
        // lotion. Choosing it must bring back the value as it came, even after the frequency was
        // changed.
        forms->setCurrentIndex(forms->count() - 1);
        EXPECT_EQ(editor()->lines()[0]->form, c.knownForm ? DrugFormValue(DrugForm::lotion) : form);
        // The first entry is tablet. Together with the second frequency, twice daily, both values
        // are now known, so signing may go ahead.
        forms->setCurrentIndex(0);
        click(actions()->signButton());
        QApplication::processEvents();
        EXPECT_EQ(h->rx->log.last(), QStringLiteral("sign #100"));
        EXPECT_EQ(h->rx->stored(100).lineItems.value(0).form, DrugFormValue(DrugForm::tablet));
        EXPECT_EQ(h->rx->stored(100).lineItems.value(0).frequency, DrugFrequencyValue(DrugFrequency::twiceDaily));
    }
}

TEST_F(PrescriptionEditorTest, SaveAndSignSendNothingWithoutALoadedPageOrACurrentVisit)
{
    open({drug(1, QStringLiteral("Zinc"), QString())}, std::nullopt, std::nullopt);
    // Called on the editor directly, because the test is about its own guard and not about whether
    // a button can be pressed.
    editor()->save();
    editor()->sign();
    ActiveVisitLoaded noVisit = prescriptionEditorPage();
    // A loaded page may still have no visit to write to. Nothing must be created then, since a
    // prescription belongs to a visit.
    noVisit.currentVisitId.reset();
    visit->set(noVisit);
    editor()->save();
    editor()->sign();
    QApplication::processEvents();
    EXPECT_TRUE(h->rx->log.isEmpty());
}

TEST_F(PrescriptionEditorTest, EditAsksFirstAndReSignWarnsUntilSomethingChanged)
{
    const Prescription held = prescription(9, 70, {item(QStringLiteral("Amoxil"), QStringLiteral("1 capsule"), 31)}, true);
    open(prescriptionDrugsOf(held.lineItems), held);
    ASSERT_TRUE(actions()->editButton()->isVisible());

    // Keep as is, or a dismissal, leaves the prescription signed and locked.
    click(actions()->editButton());
    ASSERT_TRUE(modal());
    auto* question = qobject_cast<AmendConfirmDialog*>(modal()->content());
    ASSERT_TRUE(question);
    click(question->keepButton());
    click(actions()->editButton());
    modal()->dismiss();
    QApplication::processEvents();
    EXPECT_FALSE(h->state().amending);
    EXPECT_TRUE(editor()->column()->isLocked());

    click(actions()->editButton());
    click(qobject_cast<AmendConfirmDialog*>(modal()->content())->continueButton());
    QApplication::processEvents();
    ASSERT_TRUE(h->state().amending);
    EXPECT_FALSE(editor()->column()->isLocked());
    EXPECT_TRUE(actions()->resignButton()->isVisible());
    EXPECT_FALSE(actions()->editButton()->isVisible());
    // Amending compares with the snapshot taken at the question, so entering it does not count as
    // a change.
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::prescription));

    // The button can be pressed although nothing changed; the editor answers with a message
    // instead of voiding a signed prescription for nothing.
    click(actions()->resignButton());
    EXPECT_EQ(toast(), QStringLiteral("No changes to re-sign. Edit a medication first, or cancel."));
    // Adding a blank line and then removing Amoxil leaves one line without a name. That does
    // differ from the snapshot, so the other refusal applies: there is nothing to sign.
    click(editor()->column()->addButton()->box());
    click(card(0)->removeButton());
    click(actions()->resignButton());
    EXPECT_EQ(toast(), QStringLiteral("Add at least one medication before re-signing."));
    EXPECT_TRUE(h->rx->log.isEmpty());

    // Cancel brings back the lines as they were at the question.
    click(actions()->cancelButton());
    QApplication::processEvents();
    EXPECT_FALSE(h->state().amending);
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(card(0)->nameField()->text(), QStringLiteral("Amoxil"));
    EXPECT_EQ(card(0)->doseInput()->text(), QStringLiteral("1 capsule"));
    EXPECT_TRUE(editor()->column()->isLocked());
    // The snapshot lasts as long as the amendment. One left behind would be used as the basis of
    // later comparisons.
    EXPECT_FALSE(editor()->amendSnapshot());

    // A changed dose re-signs: the old one is voided and the new one signed.
    click(actions()->editButton());
    click(qobject_cast<AmendConfirmDialog*>(modal()->content())->continueButton());
    QApplication::processEvents();
    type(card(0)->doseInput()->input(), QStringLiteral("s"));
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::prescription));
    click(actions()->resignButton());
    QApplication::processEvents();
    // The order matters: the old prescription is voided before the new one exists. A failure in
    // between leaves the visit without a signed prescription, which is why a failed amendment has
    // a message of its own for that case.
    EXPECT_EQ(h->rx->log, (QStringList{QStringLiteral("revoke #9"), QStringLiteral("create"), QStringLiteral("sign #100")}));
    EXPECT_EQ(toast(), QStringLiteral("Prescription updated"));
    EXPECT_FALSE(editor()->amendSnapshot());
    // After re-signing the editor goes on showing the amended lines and does not fall back to
    // those of the snapshot.
    EXPECT_EQ(card(0)->doseInput()->text(), QStringLiteral("1 capsules"));
}

TEST_F(PrescriptionEditorTest, AQuestionAnsweredAfterTheEditorWentChangesNothing)
{
    const Prescription held = prescription(9, 70, {item(QStringLiteral("Amoxil"), QStringLiteral("1 capsule"), 31)}, true);
    open(prescriptionDrugsOf(held.lineItems), held);
    click(actions()->editButton());
    ResponsiveModal* question = modal();
    ASSERT_TRUE(question);
    // The tab goes while the question is still open. The bloc lives on in the harness, so a late
    // yes could still start an amendment there if the answer were not tied to the editor.
    delete tab;
    tab = nullptr;
    question->finish(true);
    QApplication::processEvents();
    EXPECT_FALSE(h->state().amending);
}

TEST_F(PrescriptionEditorTest, CardsSpeakArabicAndShowNamesAsPlainText)
{
    open({drug(1, QStringLiteral("<b>Zinc</b>"), QString())}, std::nullopt, prescriptionEditorPage(), QLocale(QLocale::Arabic));
    // The number is an Arabic-Indic one between two left-to-right marks. The marks are invisible
    // but part of the string, so a comparison without them fails.
    EXPECT_EQ(card(0)->headerText(), QStringLiteral("دواء ") + QChar(0x200E) + QChar(0x0661) + QChar(0x200E));
    // The tags stay as typed. Names are free text, and read as rich text this one would lose its
    // tags and appear in bold.
    EXPECT_EQ(card(0)->nameField()->text(), QStringLiteral("<b>Zinc</b>"));
    ASSERT_TRUE(card(0)->offCatalogChip());
    EXPECT_EQ(card(0)->offCatalogChip()->text(), QStringLiteral("خارج القائمة"));
    EXPECT_EQ(card(0)->formDropdown()->combo()->currentText(), QStringLiteral("كبسولة"));
    EXPECT_EQ(actions()->saveButton()->label(), QStringLiteral("حفظ المسودة"));
    // Choosing from the catalogue gives the line an id, so the chip for controlled medicines
    // replaces the one for drugs off the list. The label is translated, the category is shown as
    // the catalogue has it.
    card(0)->chooseMedicine(kWarfarin);
    ASSERT_TRUE(card(0)->controlledChip());
    EXPECT_EQ(card(0)->controlledChip()->text(), QStringLiteral("مادة خاضعة للرقابة · Schedule IV"));
    EXPECT_FALSE(card(0)->offCatalogChip());
}

TEST_F(PrescriptionEditorTest, RevokeIsOfferedToSignersOnlyAndActsOnlyWhenConfirmed)
{
    const Prescription held = prescription(9, 70, {item(QStringLiteral("Amoxil"), QStringLiteral("1 capsule"), 31)}, true);
    const QString licence = QStringLiteral("This needs a physician licence on file. Contact Orvessa to have yours recorded.");
    // The same rule as for signing: without the right the button is hidden, without a licence it
    // is shown but disabled and says why.
    struct Case {
        const char* what;
        ClinicCapabilities caps;
        bool shown;
        bool active;
        QString tooltip;
    };
    const std::vector<Case> cases{
        {"a physician who signs", ClinicCapabilities(kDoctorRights, true), true, true, {}},
        {"no licence on file", ClinicCapabilities(kDoctorRights, false), true, false, licence},
        {"a writer without the right to sign",
         ClinicCapabilities({QStringLiteral("prescription.read"), QStringLiteral("prescription.write")}, true), false, false, {}},
    };
    for (const Case& c : cases) {
        open(prescriptionDrugsOf(held.lineItems), held, prescriptionEditorPage(c.caps));
        EXPECT_EQ(actions()->revokeButton()->isVisible(), c.shown) << c.what;
        if (c.shown) {
            EXPECT_EQ(actions()->revokeButton()->isEnabled(), c.active) << c.what;
            EXPECT_EQ(actions()->revokeButton()->toolTip(), c.tooltip) << c.what;
        }
    }

    open(prescriptionDrugsOf(held.lineItems), held);
    EXPECT_EQ(actions()->revokeButton()->label(), QStringLiteral("Revoke"));
    click(actions()->revokeButton());
    auto* question = qobject_cast<RevokeConfirmDialog*>(modal()->content());
    ASSERT_TRUE(question);
    // Cancel and a dismissal are both tried, and the log after them must still be empty, because a
    // revocation is sent only on the explicit button of the question.
    click(question->cancelButton());
    click(actions()->revokeButton());
    modal()->dismiss();
    QApplication::processEvents();
    EXPECT_TRUE(h->rx->log.isEmpty());

    h->rx->gate.holding = true;
    click(actions()->revokeButton());
    click(qobject_cast<RevokeConfirmDialog*>(modal()->content())->revokeButton());
    QApplication::processEvents();
    // The call is logged when it starts, so it is visible while the answer is still held back and
    // the button reads busy.
    EXPECT_EQ(h->rx->log, QStringList{QStringLiteral("revoke #9")});
    EXPECT_EQ(actions()->revokeButton()->label(), QStringLiteral("Revoking…"));
    EXPECT_TRUE(actions()->revokeButton()->isBusy());
    // Amending would revoke the same prescription, so Edit has to wait until the running
    // revocation is finished.
    EXPECT_FALSE(actions()->editButton()->isEnabled());
    h->rx->gate.holding = false;
    h->rx->gate.release();
    QApplication::processEvents();
    EXPECT_EQ(h->state().status(), PrescriptionStatus::Revoked);
    EXPECT_EQ(toast(), QStringLiteral("Revoked"));
    // A revoked prescription can be neither revoked again nor amended, so both buttons disappear
    // instead of being disabled.
    EXPECT_FALSE(actions()->revokeButton()->isVisible());
    EXPECT_FALSE(actions()->editButton()->isVisible());
}

} // namespace

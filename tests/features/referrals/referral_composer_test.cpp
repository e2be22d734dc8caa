// The referral composer over the real state holder: the draft flag against a
// real draft registry, the doctor picker, what a send carries, and the form
// after a send.
#include "features/referrals/presentation/widgets/referral_composer.h"

#include "features/referrals/presentation/widgets/referral_letter_dialog.h"
#include "features/referrals/presentation/widgets/referral_share_panel.h"

#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/visit_draft_registry.h"
#include "referral_view_fixture.h"
#include "support/discard_question.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace orv {
namespace {

using namespace Qt::StringLiterals;
using test::doctor;
using test::settle;
using test::visitWith;

// Drives the composer against the fixture's state holder, whose service calls wait for the test's
// answers. The form's own fields live in the composer, while the chosen doctor lives in the holder
// and outlasts any one composer.
class ReferralComposerTest : public test::ReferralViewFixture {
protected:
    void SetUp() override
    {
        ReferralViewFixture::SetUp();
        // Ties the registry to the window before a composer is created inside it, so that the
        // composer's draft flag ends up in this registry.
        scope = std::make_unique<VisitDraftScope>(&registry, &window);
        new QVBoxLayout(&window);
    }
    void TearDown() override
    {
        // The close callback captures this fixture and the composer uses the holder, so it goes
        // while both still exist.
        delete composer;
        ReferralViewFixture::TearDown();
    }
    // Replaces the composer but not the holder: a doctor chosen earlier is still chosen in the new
    // one. The closed counter is not reset either.
    ReferralComposer* make(std::optional<qint64> current, QList<Visit> visits)
    {
        delete composer;
        composer = new ReferralComposer(bloc, 5, current, std::move(visits), [this] { ++closed; }, &window);
        window.layout()->addWidget(composer);
        composer->show();
        settle();
        return composer;
    }
    bool dirty() const { return registry.isDirty(VisitDraftSlot::referral); }

    // Declared before the scope that points at it, so it is destroyed after the scope.
    VisitDraftRegistry registry;
    std::unique_ptr<VisitDraftScope> scope;
    QPointer<ReferralComposer> composer;
    // Counts the close callback, which runs after a successful send as well as from the cross.
    int closed = 0;
};

TEST_F(ReferralComposerTest, TheDraftFlagFollowsTheDoctorLetterUrgencyAndShare)
{
    start({}, {doctor(1, u"Dr. Huda"_s)});
    // File ids follow from the visit id: visit 10 with two files has 100 and 101, and visit 11
    // with one file has 110.
    const Visit current = visitWith(10, 2);
    const Visit past = visitWith(11, 1, 2);
    // Steps act on one and the same composer, so each starts from what the ones before it left.
    // Reordering them changes what the expected flags mean.
    struct Step {
        const char* what;
        std::function<void(ReferralComposer&)> act;
        bool dirty;
    };
    // Dirty means different from the starting form, not touched: the current visit shared whole,
    // no letter and normal urgency. That is why undoing a change gives false again, and why
    // unticking a file that was shared by default gives true.
    const Step steps[] = {
        {"opened inside a visit with two files", [](ReferralComposer&) {}, false},
        {"one file of the current visit unticked", [&](ReferralComposer& c) { c.share().toggleAttachment(current, 100); }, true},
        {"ticked again", [&](ReferralComposer& c) { c.share().toggleAttachment(current, 100); }, false},
        {"a file of a past visit ticked", [&](ReferralComposer& c) { c.share().toggleAttachment(past, 110); }, true},
        {"unticked: its empty entry counts as nothing", [&](ReferralComposer& c) { c.share().toggleAttachment(past, 110); }, false},
        {"the past visit unselected", [&](ReferralComposer& c) { c.share().selectWholeVisit(past, false); }, false},
        {"the current visit unselected", [&](ReferralComposer& c) { c.share().toggleVisit(current); }, true},
        {"selected whole again", [&](ReferralComposer& c) { c.share().toggleVisit(current); }, false},
        {"a letter of only spaces", [](ReferralComposer& c) { c.letterField()->setPlainText(u"   \n "_s); }, false},
        {"a letter", [](ReferralComposer& c) { c.letterField()->setPlainText(u"Chest pain"_s); }, true},
        {"the letter cleared", [](ReferralComposer& c) { c.letterField()->clear(); }, false},
        {"urgency low", [](ReferralComposer& c) { c.setUrgency(ReferralUrgency::low); }, true},
        {"urgency urgent", [](ReferralComposer& c) { c.setUrgency(ReferralUrgency::urgent); }, true},
        {"urgency normal", [](ReferralComposer& c) { c.setUrgency(ReferralUrgency::normal); }, false},
        {"a doctor chosen", [](ReferralComposer& c) { QTest::mouseClick(c.contactRows().at(0), Qt::LeftButton); }, true},
    };
    ReferralComposer* c = make(10, {current, past});
    for (const Step& s : steps) {
        s.act(*c);
        // Share changes reach the registry with the next build of the form.
        c->setUrgency(c->urgency());
        settle();
        EXPECT_EQ(dirty(), s.dirty) << s.what;
    }
    // The last step left the slot dirty, so the check below shows that the destructor clears it.
    delete composer;
    settle();
    EXPECT_FALSE(dirty()) << "a composer that goes leaves the slot clean";
    make(10, {current, past});
    EXPECT_TRUE(dirty()) << "the chosen doctor stays in the holder: a new composer is a draft at once";
}

TEST_F(ReferralComposerTest, ThePickerSearchesNamesAndSpecialtiesAndTellsWhatItLacks)
{
    // The composer exists before any loading is started, so the same picker passes through
    // loading, failure, an empty list and a filled one.
    ReferralComposer* c = make(10, {visitWith(10, 0)});
    bloc.add(ReferralStarted{5, std::nullopt, std::nullopt});
    settle();
    EXPECT_TRUE(c->pickerLoading());
    EXPECT_FALSE(c->pickerMessage());
    // A start asks for both the profile and the contacts, so both are answered in every round.
    // Here only the contacts fail, and the picker names just that.
    patients->profile.complete(PatientFullProfile{});
    contacts->list.complete(fail(Failure::unexpected()));
    settle();
    EXPECT_EQ(c->pickerMessage(), u"Couldn't load doctors."_s);
    EXPECT_TRUE(c->addDoctorButton()->isVisible()) << "Add doctor stays available";

    bloc.add(ReferralStarted{5, std::nullopt, std::nullopt});
    patients->profile.complete(PatientFullProfile{});
    // A list that loaded but is empty gets its own message, distinct from the failed load above
    // and from a search without hits.
    contacts->list.complete(QList<Contact>{});
    settle();
    EXPECT_EQ(c->pickerMessage(), u"No saved doctors yet — add one to refer."_s);

    bloc.add(ReferralStarted{5, std::nullopt, std::nullopt});
    patients->profile.complete(PatientFullProfile{});
    // One doctor has an Arabic name with an emoji and one has no specialty, so the search also
    // meets text outside plain Latin and an empty field.
    contacts->list.complete(QList<Contact>{doctor(1, u"Dr. Huda Karim"_s, u"Cardiology"_s, u"+9647700000001"_s),
                                           doctor(2, u"د. سامر 🩺"_s, u"Dermatology"_s, u"+9647700000002"_s),
                                           doctor(3, u"Dr. Ali"_s, QString(), u"+9647700000003"_s)});
    settle();
    struct Case {
        QString query;
        QList<qint64> shown;
    };
    // The query is trimmed and matched anywhere in the text, ignoring case: "  logy " finds
    // Cardiology and Dermatology. A blank query filters nothing, and "dr." misses the second
    // doctor, whose title is in Arabic.
    const Case cases[] = {
        {QString(), {1, 2, 3}},
        {u"   "_s, {1, 2, 3}},
        {u"CARDIO"_s, {1}},
        {u"  logy "_s, {1, 2}},
        {u"سامر"_s, {2}},
        {u"dr."_s, {1, 3}},
        {u"0770"_s, {}},
        {u"nobody"_s, {}},
    };
    for (const Case& k : cases) {
        // Rows are read right after the text is set, without settling, so the filter has to work
        // at once.
        c->searchField()->setText(k.query);
        QList<qint64> shown;
        for (ReferralContactRow* row : c->contactRows())
            shown << row->contact().id;
        EXPECT_EQ(shown, k.shown) << k.query.toStdString();
        EXPECT_EQ(c->pickerMessage(), k.shown.isEmpty() ? std::optional(u"No doctors match your search."_s) : std::nullopt)
            << k.query.toStdString();
    }
}

TEST_F(ReferralComposerTest, ASendCarriesTheFormAsChosenAndASecondPressWaits)
{
    start({}, {doctor(7, u"Dr. Huda"_s)});
    const Visit current = visitWith(10, 2);
    const Visit past = visitWith(11, 2, 2);
    ReferralComposer* c = make(10, {current, past});
    EXPECT_FALSE(c->formPart()->isVisible()) << "the rest of the form waits for a doctor";
    click(c->contactRows().at(0));
    settle();
    ASSERT_TRUE(c->formPart()->isVisible());
    EXPECT_EQ(c->sendButton()->label(), u"Send referral"_s);
    click(c->deliveryRows().at(1));
    settle();
    EXPECT_EQ(c->sendButton()->label(), u"Send & print"_s);
    // The delivery choice is stored when the row is clicked, before anything is sent.
    EXPECT_EQ(store.getString(u"referralDelivery"_s), u"printedQr"_s);

    c->setUrgency(ReferralUrgency::urgent);
    c->letterField()->setPlainText(u"  Please see.  "_s);
    EXPECT_EQ(c->shareSummary(), u"Will share: 1 visit record · 2 files"_s);
    // From the default files 100 and 101, this adds 111 and the next line removes 100. That leaves
    // 101 and 111, with visit 10 as the only record, so the summary reads the same as before.
    c->share().toggleAttachment(past, 111);
    c->share().toggleAttachment(current, 100);
    c->setUrgency(c->urgency());
    settle();
    EXPECT_EQ(c->shareSummary(), u"Will share: 1 visit record · 2 files"_s)
        << "a past visit's file ticked shares that file, not the visit's record";
    // Adds visit 11's record with its files. Unticking 110 then leaves 101 and 111, now under two
    // visit records.
    c->share().toggleVisit(past);
    c->share().toggleAttachment(past, 110);
    c->setUrgency(c->urgency());
    settle();
    EXPECT_EQ(c->shareSummary(), u"Will share: 2 visit records · 2 files"_s);
    // Ticking 110 again puts it behind 111, which is why the request lists 101,111,110 and not the
    // files in ascending order.
    c->share().toggleAttachment(past, 110);
    click(c->sendButton());
    // Pressed again with no settling in between, so the first press must block the second before
    // the event loop runs.
    click(c->sendButton());
    settle();
    ASSERT_EQ(referrals->created.log.size(), 1) << "the second press waits for the first send";
    EXPECT_EQ(referrals->created.log[0], u"send|7|clinic|  Please see.  |5|101,111,110|10,11|2"_s)
        << "letter as typed; visits in the order chosen; files grouped by visit entry";
    EXPECT_TRUE(c->sendButton()->isBusy());

    // Only the successful answer closes the composer and resets the form. Until then the button
    // stays busy.
    referrals->created.complete(test::sentReferral(90, u"Dr. Huda"_s));
    settle();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(c->urgency(), ReferralUrgency::normal);
    EXPECT_TRUE(c->letterField()->toPlainText().isEmpty());
    EXPECT_TRUE(c->share().isDefault(current)) << "the form is back to the default share";
    EXPECT_TRUE(printer->jobs.empty()) << "the composer itself prints nothing";
}

TEST_F(ReferralComposerTest, AFailedSendKeepsTheFormAndChangeClearsIt)
{
    start({}, {doctor(7, u"Dr. Huda"_s)});
    ReferralComposer* c = make(10, {visitWith(10, 1)});
    click(c->contactRows().at(0));
    settle();
    c->letterField()->setPlainText(u"Letter"_s);
    c->setUrgency(ReferralUrgency::low);
    // Sends through the method and not the button. The failed answer must leave the letter and the
    // doctor in place, so that the user can try again.
    c->send();
    referrals->created.complete(fail(Failure::network()));
    settle();
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(c->letterField()->toPlainText(), u"Letter"_s);
    EXPECT_TRUE(bloc.state().selectedContact);

    // The filter text matches no doctor. If Change left it in the field, the picker would come
    // back with no rows, and the count of one below would fail.
    c->searchField()->setText(u"x"_s);
    click(c->changeButton());
    settle();
    EXPECT_FALSE(bloc.state().selectedContact);
    EXPECT_TRUE(c->letterField()->toPlainText().isEmpty());
    EXPECT_EQ(c->urgency(), ReferralUrgency::normal);
    EXPECT_TRUE(c->searchField()->text().isEmpty());
    EXPECT_EQ(c->contactRows().size(), 1) << "the picker again, unfiltered";
}

TEST_F(ReferralComposerTest, SendWaitsWhileACardsCancelRuns)
{
    start({}, {doctor(7, u"Dr. Huda"_s)});
    ReferralComposer* c = make(10, {visitWith(10, 1)});
    click(c->contactRows().at(0));
    settle();
    // Starts a cancel from elsewhere on the same holder. It handles one such action at a time, so
    // the composer has to show that a send is not possible now.
    bloc.add(ReferralRevokeRequested{41});
    settle();
    ASSERT_EQ(referrals->revoked.log.size(), 1);
    EXPECT_FALSE(c->sendButton()->isEnabled()) << "the holder would drop it";
    EXPECT_FALSE(c->sendButton()->isBusy()) << "nothing is being sent";
    click(c->sendButton());
    settle();
    EXPECT_TRUE(referrals->created.log.isEmpty());
    // Finishing the revoke leads to a read of the referral, which is answered next. Even though
    // that read fails, sending must become possible again.
    referrals->revoked.complete({});
    settle();
    referrals->read.complete(fail(Failure::network()));
    settle();
    EXPECT_TRUE(c->sendButton()->isEnabled());
    click(c->sendButton());
    settle();
    EXPECT_EQ(referrals->created.log.size(), 1);
}

TEST_F(ReferralComposerTest, DraftingWithAiNeedsAVisitAndTheCurrentVisitFollowsItsFiles)
{
    start({}, {doctor(7, u"Dr. Huda"_s)});
    // No current visit at all, though the patient has one: drafting is refused with a message and
    // nothing is shared by default.
    ReferralComposer* outside = make(std::nullopt, {visitWith(11, 1)});
    EXPECT_FALSE(outside->generateIsAccent());
    EXPECT_TRUE(outside->share().sharedVisitIds().isEmpty()) << "nothing chosen without a current visit";
    outside->generateLetter();
    EXPECT_EQ(snackbar(), u"Open a referral inside a visit to draft with AI."_s);
    EXPECT_FALSE(shown<ReferralAiLetterDialog>());

    // The current visit's id is given but is not in the list. Drafting depends on the id alone, so
    // the dialog opens, while the default share finds no visit to take.
    ReferralComposer* missing = make(10, {visitWith(11, 1)});
    EXPECT_TRUE(missing->generateIsAccent());
    EXPECT_TRUE(missing->share().sharedVisitIds().isEmpty()) << "a current visit missing from the list";
    missing->generateLetter();
    settle();
    EXPECT_TRUE(shown<ReferralAiLetterDialog>());
    // Closes the dialog before make() replaces the composer that opened it.
    ResponsiveModal::current(&window)->finish();
    settle();

    // Whole: a new file joins; trimmed: it does not.
    ReferralComposer* c = make(10, {visitWith(10, 2)});
    // A fresh object with the same id and one more file. The share was whole, so 102 joins 100 and
    // 101.
    c->setVisits({visitWith(10, 3)});
    EXPECT_EQ(test::ids(c->share().sharedFileIds()), u"100,101,102"_s);
    // Matching goes by id, as this is yet another object for visit 10. Without 101 the share
    // counts as trimmed, so the later file 103 stays out and 100 and 102 remain.
    c->share().toggleAttachment(visitWith(10, 3), 101);
    c->setVisits({visitWith(10, 4)});
    EXPECT_EQ(test::ids(c->share().sharedFileIds()), u"100,102"_s);
}

TEST_F(ReferralComposerTest, AnArabicPageStartsTheLetterAtTheRightEdge)
{
    // Set before the composer is made, so the letter field is built in a right-to-left window.
    window.setLayoutDirection(Qt::RightToLeft);
    start({}, {doctor(7, u"Dr. Huda"_s)});
    ReferralComposer* c = make(10, {visitWith(10, 1)});
    click(c->contactRows().at(0));
    settle();
    c->letterField()->setPlainText(u"يرجى تقييم المريض"_s);
    settle();
    // naturalTextRect() is the extent of the text itself, so it tells where the words stand within
    // the line. The line exists only once the document is laid out, hence the settling before.
    const QRectF line = c->letterField()->document()->firstBlock().layout()->lineAt(0).naturalTextRect();
    EXPECT_GT(line.right(), c->letterField()->viewport()->width() - 16) << "the text ends at the right edge";
    EXPECT_GT(line.left(), 40) << "and does not start at the left";
    window.setLayoutDirection(Qt::LeftToRight);
}

TEST_F(ReferralComposerTest, AFileWithoutALinkSaysSo)
{
    start({}, {doctor(7, u"Dr. Huda"_s)});
    const Visit current = visitWith(10, 1);
    ReferralComposer* c = make(10, {current});
    c->openAttachment(current, current.attachments[0]);
    // The request names visit 10 and file 100. Asserted, because the next line answers that very
    // call.
    ASSERT_EQ(patients->fileUrl.log, QStringList{u"file 5 10 100"_s});
    patients->fileUrl.complete(fail(Failure::network()));
    settle();
    EXPECT_EQ(snackbar(), u"Couldn't open the file. Try again."_s);
}

// The cross asks first while a letter, an urgency or a share choice would go
// with the composer (the chosen doctor stays in the holder), in the page's
// language; only "Discard" closes it.
TEST_F(ReferralComposerTest, TheCrossAsksBeforeALetterUrgencyOrShareIsDropped)
{
    start({}, {doctor(1, u"Dr. Huda"_s)});
    const Visit current = visitWith(10, 2);
    struct Case {
        const char* entered; // "", "doctor", "letter", "urgency", "share"
        const char* answer;  // none: no question
        int closes;
    };
    // Order matters: the doctor chosen in the second row stays in the holder, so the later rows
    // start with the full form open. The same holds for the whole Arabic round.
    const Case cases[] = {
        {"", nullptr, 1},        {"doctor", nullptr, 1},   {"letter", "keep", 0}, {"letter", "confirm", 1},
        {"urgency", "keep", 0},  {"urgency", "confirm", 1}, {"share", "confirm", 1},
    };
    const std::pair<QLocale, QString> languages[] = {
        {QLocale(QLocale::English), u"Discard this referral?"_s},
        {QLocale(QLocale::Arabic, QLocale::Iraq), u"تجاهل هذه الإحالة؟"_s},
    };
    for (const auto& [locale, title] : languages) {
        // Set before make(), so the composer and its question start out in this language.
        window.setLocale(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + " " + c.entered + " " + (c.answer ? c.answer : "-"));
            ReferralComposer* form = make(10, {current});
            // Cleared per row because make() leaves it alone, so each row can expect a plain 0 or
            // 1.
            closed = 0;
            const std::string entered = c.entered;
            // In the second round the doctor is already chosen and no picker row is there to
            // click. The row then enters nothing new, and the cross must still close without a
            // question.
            if (entered == "doctor" && !bloc.state().selectedContact)
                click(form->contactRows().at(0));
            else if (entered == "letter")
                form->letterField()->setPlainText(u"Chest pain"_s);
            else if (entered == "urgency")
                form->setUrgency(ReferralUrgency::urgent);
            else if (entered == "share")
                form->share().toggleVisit(current);
            settle();
            click(form->closeControl());
            settle();
            auto* question = window.findChild<DestructiveConfirm*>();
            // Asserted, since the answer below is needed only when a question exists. A null
            // answer in the table stands for no question.
            ASSERT_EQ(question != nullptr, c.answer != nullptr);
            if (question) {
                EXPECT_TRUE(test::discardQuestionTexts(question).contains(title));
                // While the question is open the composer must not have closed yet.
                EXPECT_EQ(closed, 0);
                test::answerDiscardQuestion(&window, question, QString::fromLatin1(c.answer));
                settle();
            }
            EXPECT_EQ(closed, c.closes);
            // After "keep" the letter has to be there unchanged, not merely the composer still
            // open.
            if (entered == "letter" && !c.closes) {
                EXPECT_EQ(form->letterField()->toPlainText(), u"Chest pain"_s);
            }
        }
    }
}

} // namespace
} // namespace orv

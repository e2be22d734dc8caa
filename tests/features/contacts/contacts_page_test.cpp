// The contacts page: its width rule, the search filter, the form's start
// values, checks and what Save sends, the listener's page-state moves, and
// one run of the real page against the local test service.
#include "features/contacts/presentation/state/contacts_bloc.h"
#include "features/contacts/presentation/widgets/contacts_layout_rules.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_detail_view.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_form_view.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/contact_visuals.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/delete_dialog.h"
#include "features/contacts/presentation/widgets/contacts_master_detail_layout/list_panel.h"
#include "features/contacts/presentation/pages/contacts_windows_page.h"

#include "features/contacts/data/datasources/contact_remote_data_source.h"
#include "features/contacts/data/repositories/contact_repository_impl.h"
#include "features/contacts/domain/usecases/contact_use_cases.h"

#include "core/l10n/app_localizations.h"
#include "core/phone/phone_numbers.h"
#include "core/platform/url_launcher.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/shared_controls.h"
#include "fake_contacts.h"
#include "support/held_calls.h"
#include "support/leave_table.h"
#include "support/routed_page.h"
#include "support/signed_in_service.h"
#include "support/text_line_place.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;

namespace {

// The default number is a complete Iraqi one in international form, which the page shows as
// 07701234567.
Contact contactsPageContact(qint64 id, QString name, QString specialty = {}, ContactSource source = ContactSource::clinic,
                QString phone = QStringLiteral("+9647701234567"))
{
    return Contact{.id = id, .phone = std::move(phone), .name = std::move(name), .specialty = std::move(specialty),
                   .notes = {}, .source = source};
}

QList<qint64> contactsPageIds(const QList<Contact>& list)
{
    QList<qint64> out;
    for (const Contact& c : list)
        out << c.id;
    return out;
}

TEST(ContactsLayoutRulesTest, MarginsAndListWidthFollowTheWindowWidth)
{
    struct Case {
        double window;
        int side, vertical, gap;
        double list;
    };
    // The margins change between 839 and 840, the list width at a lower point. At 780 and 700 it
    // is 38 percent of the window less both side margins: (780 - 32) * 0.38 = 284.24. At 500 that
    // would be 177.84, so the lower limit of 220 holds; from 800 up it is 340.
    const Case cases[] = {
        {1440, 24, 32, 20, 340}, {1000, 24, 32, 20, 340}, {840, 24, 32, 20, 340},   {839, 16, 20, 16, 340},
        {800, 16, 20, 16, 340},  {780, 16, 20, 16, 284.24}, {700, 16, 20, 16, 253.84}, {500, 16, 20, 16, 220},
        {320, 16, 20, 16, 220},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const ContactsFrameMetrics m = contactsFrameMetrics(c.window);
        EXPECT_EQ(m.sideMargin, c.side);
        EXPECT_EQ(m.verticalMargin, c.vertical);
        EXPECT_EQ(m.headerGap, c.gap);
        // The share is a product of doubles, so it is compared with a small tolerance.
        EXPECT_NEAR(m.listWidth, c.list, 1e-9);
    }
}

TEST(ContactsLayoutRulesTest, SearchMatchesNameOrSpecialtyInAnyCaseAsTyped)
{
    const QList<Contact> all{contactsPageContact(1, QStringLiteral("Dr. Samir Younis"), QStringLiteral("Cardiology")),
                             contactsPageContact(2, QStringLiteral("Noor"), QStringLiteral("Dermatology")),
                             contactsPageContact(3, QStringLiteral("Dr. Card (ENT)"), QString()),
                             contactsPageContact(4, QStringLiteral("Kareem"), QStringLiteral("Orthopaedics"))};
    // The search text is not trimmed: a single space finds the names that contain one, and " card"
    // finds "Dr. Card" but not "Cardiology", which has no space before it. Phone numbers are not
    // searched. Characters with a meaning in patterns are taken literally, so "(" finds "(ENT)"
    // and ".*" finds nothing.
    const std::pair<QString, QList<qint64>> cases[] = {
        {QString(), {1, 2, 3, 4}},
        {QStringLiteral("CARD"), {1, 3}},
        {QStringLiteral("ology"), {1, 2}},
        {QStringLiteral(" "), {1, 3}},
        {QStringLiteral(" card"), {3}},
        {QStringLiteral("7701234567"), {}},
        {QStringLiteral("("), {3}},
        {QStringLiteral(".*"), {}},
        {QStringLiteral("[a-z]"), {}},
    };
    for (const auto& [search, expected] : cases) {
        SCOPED_TRACE(search.toStdString());
        EXPECT_EQ(contactsPageIds(filterContacts(all, search)), expected);
    }
}

TEST(ContactFormRulesTest, StartValuesComeFromTheStoredNumber)
{
    struct Case {
        std::optional<Contact> contact;
        const char* region;
        QString phone;
    };
    // A stored +964 number is shown in its local form with the leading 0, and another country's
    // number selects that country. A number stored without a plus is not split, even when it
    // begins with 964: it is shown as it stands, under Iraq.
    const Case cases[] = {
        {std::nullopt, "IQ", QString()},
        {contactsPageContact(1, QStringLiteral("A"), {}, ContactSource::clinic, QStringLiteral("+9647701234567")), "IQ",
         QStringLiteral("07701234567")},
        {contactsPageContact(1, QStringLiteral("A"), {}, ContactSource::clinic, QStringLiteral("+962791234567")), "JO",
         splitPhoneE164(QStringLiteral("+962791234567"))->second},
        {contactsPageContact(1, QStringLiteral("A"), {}, ContactSource::clinic, QStringLiteral("07701234567")), "IQ",
         QStringLiteral("07701234567")},
        {contactsPageContact(1, QStringLiteral("A"), {}, ContactSource::clinic, QStringLiteral("9647701234567")), "IQ",
         QStringLiteral("9647701234567")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contact ? c.contact->phone.toStdString() : "adding");
        const ContactFormStart start = contactFormStart(c.contact);
        EXPECT_EQ(start.country.regionCode, QString::fromLatin1(c.region));
        EXPECT_EQ(start.phone, c.phone);
    }
    // The expected text of the Jordan row comes from splitPhoneE164 itself, so this checks
    // separately that the split really takes the plus and country code off.
    EXPECT_FALSE(splitPhoneE164(QStringLiteral("+962791234567"))->second.startsWith(u'+'));
}

TEST(ContactFormRulesTest, ChecksAndWhatSaveSends)
{
    // The messages are compared as English text, so the language is fixed here and not left to the
    // machine's.
    const QLocale en(QLocale::English);
    const PhoneCountry iraq = kDefaultPhoneCountry();
    const PhoneCountry jordan = *findPhoneCountry(QStringLiteral("JO"));
    struct Case {
        QString name;
        QString phone;
        PhoneCountry country;
        const char* nameError;
        const char* phoneError;
    };
    // A text of blanks counts as missing. Iraq has its own rule and message: "0770 123 45" has
    // nine digits and not eleven. Jordan gets the general message. Arabic digits pass the same
    // check as Latin ones, and both fields can report an error at once.
    const Case cases[] = {
        {QStringLiteral("   "), QStringLiteral("07701234567"), iraq, "Name is required", ""},
        {QStringLiteral("Dr. A"), QStringLiteral("  "), iraq, "", "Phone number is required"},
        {QStringLiteral("Dr. A"), QStringLiteral("0770 123 45"), iraq, "", "Must be 11 digits starting with 07"},
        {QStringLiteral("Dr. A"), QStringLiteral("07701234567"), iraq, "", ""},
        {QStringLiteral("Dr. A"), QStringLiteral("٠٧٧٠١٢٣٤٥٦٧"), iraq, "", ""},
        {QStringLiteral("Dr. A"), QStringLiteral("123"), jordan, "", "Enter a valid phone number"},
        {QString(), QString(), iraq, "Name is required", "Phone number is required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone.toStdString());
        const auto errors = validateContactForm(en, c.name, c.phone, c.country);
        // A field without an error has no entry, and value() then gives an empty string, which
        // equals the "" in the table.
        EXPECT_EQ(errors.value(QStringLiteral("name")), QString::fromUtf8(c.nameError));
        EXPECT_EQ(errors.value(QStringLiteral("phone")), QString::fromUtf8(c.phoneError));
    }
    // All four texts are trimmed, so a lone line break in the notes becomes empty. The number is
    // converted with the chosen country: 07701234567 in Arabic digits goes out as +9647701234567.
    const ContactFormValues sent = contactFormValues(QStringLiteral("  Dr. A  "), QStringLiteral("٠٧٧٠١٢٣٤٥٦٧"), iraq,
                                                     QStringLiteral(" ENT "), QStringLiteral("\n"));
    EXPECT_EQ(sent.name, u"Dr. A");
    EXPECT_EQ(sent.phone, u"+9647701234567");
    EXPECT_EQ(sent.specialty, u"ENT");
    EXPECT_EQ(sent.notes, QString());
    // A number the parser rejects goes as typed, trimmed.
    EXPECT_EQ(contactFormValues(QStringLiteral("A"), QStringLiteral(" abc "), iraq, {}, {}).phone, u"abc");
}

TEST(ContactsPageStateTest, AChangeMovesThePageOnFromItsStateOfThatMoment)
{
    // Contact 9 stands first, where the bloc puts a new one. Nothing else in the call tells
    // afterMutation which contact was created, so the two have to agree on that place.
    const QList<Contact> list{contactsPageContact(9, QStringLiteral("New")), contactsPageContact(1, QStringLiteral("A"))};
    ContactsPageState editing{1, ContactsDetailMode::edit, list[1], {}};
    ContactsPageState adding{std::nullopt, ContactsDetailMode::add, std::nullopt, QStringLiteral("x")};
    // The user picked another contact while the create was saved.
    ContactsPageState movedOn{1, ContactsDetailMode::view, std::nullopt, {}};

    const ContactsPageState created = afterMutation(adding, ContactsMutationType::created, list);
    EXPECT_EQ(created.selectedId, 9);
    EXPECT_EQ(created.mode, ContactsDetailMode::view);
    // The search text is not part of what a change resets, so the list stays filtered as it was.
    EXPECT_EQ(created.search, u"x");
    EXPECT_EQ(afterMutation(movedOn, ContactsMutationType::created, list).selectedId, 9);

    const ContactsPageState updated = afterMutation(editing, ContactsMutationType::updated, list);
    EXPECT_EQ(updated.selectedId, 1);
    EXPECT_EQ(updated.mode, ContactsDetailMode::view);
    // The contact held for editing has to go with the edit mode, or the page state would still
    // carry the values from before the update.
    EXPECT_FALSE(updated.editing.has_value());

    // Contact 1 is selected and still in the list handed in, yet the selection is cleared: a
    // delete ends on the empty detail side without looking the contact up.
    const ContactsPageState deleted = afterMutation(movedOn, ContactsMutationType::deleted, list);
    EXPECT_FALSE(deleted.selectedId.has_value());
    EXPECT_EQ(deleted.mode, ContactsDetailMode::empty);
}

// The logged texts carry no operation name, as each operation has a log of its own. An update
// reads "1|name|phone|specialty|notes", a delete just "1".
class ContactsPageHeldDirectory final : public ContactRepository {
public:
    test::HeldCalls<QList<Contact>> list;
    test::HeldCalls<Contact> created;
    test::HeldCalls<Contact> updated;
    test::HeldCalls<void> deleted;
    QCoro::Task<Result<QList<Contact>>> getContacts() override { return list.call(QStringLiteral("list")); }
    QCoro::Task<Result<Contact>> createContact(QString name, QString phone, QString specialty, QString notes) override
    {
        return created.call(QStringList{name, phone, specialty, notes}.join(u'|'));
    }
    QCoro::Task<Result<Contact>> updateContact(qint64 id, QString name, QString phone, QString specialty,
                                               QString notes) override
    {
        return updated.call(QStringList{QString::number(id), name, phone, specialty, notes}.join(u'|'));
    }
    QCoro::Task<Result<void>> deleteContact(qint64 id) override { return deleted.call(QString::number(id)); }
};

// The page over a directory whose answers the test hands in.
class ContactsPageTest : public ::testing::Test {
protected:
    std::shared_ptr<ContactsPageHeldDirectory> directory = std::make_shared<ContactsPageHeldDirectory>();
    std::shared_ptr<ContactsBloc> bloc = std::make_shared<ContactsBloc>(
        std::make_shared<GetContactsUseCase>(directory), std::make_shared<CreateContactUseCase>(directory),
        std::make_shared<UpdateContactUseCase>(directory), std::make_shared<DeleteContactUseCase>(directory));
    // Keeps the addresses it is asked to open in its list, so a test can read them and no other
    // program starts.
    RecordingUrlLauncher launcher;
    // Declared last and so destroyed first, while the bloc, the launcher and the directory it was
    // built on still exist.
    std::unique_ptr<ContactsWindowsPage> page;

    void SetUp() override
    {
        // The page asks for the list by itself once it is set up, so the tests answer with
        // loadWith() without sending a load first. The empty function is what the page's back
        // would call.
        page = std::make_unique<ContactsWindowsPage>(bloc, launcher, [] {});
        page->resize(1200, 800);
        page->show();
    }
    ContactsMasterDetailLayout& layout() const { return *page->layoutView(); }
    // Null when the detail side shows another kind of widget, so the tests also use it to ask
    // which view is up. The pointer has to be fetched again after a change of mode, which can
    // replace the widget.
    template <typename T>
    T* detail() const { return qobject_cast<T*>(layout().detail()); }
    // Answers the list call that is waiting, so each use needs a load before it: the page's first
    // one, a retry or a newly pushed page.
    void loadWith(QList<Contact> contacts) { directory->list.complete(std::move(contacts)); }
};

TEST_F(ContactsPageTest, ShowsLoadingThenTheErrorWithARetryThenTheEmptyDirectory)
{
    EXPECT_EQ(layout().bodyState(), u"loading");
    directory->list.complete(fail(Failure::network()));
    EXPECT_EQ(layout().bodyState(), u"error");
    auto* error = page->findChild<Qv2ErrorState*>();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->titleLabel()->text(), u"Couldn't load contacts");
    // The retry sends a second list call, and it is that one which loadWith() answers below.
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    EXPECT_EQ(layout().bodyState(), u"loading");
    loadWith({});
    // An empty directory is not a state of the whole body: the card is shown, and the list panel
    // inside it says that there is nothing.
    EXPECT_EQ(layout().bodyState(), u"card");
    EXPECT_EQ(layout().listPanel()->shownState(), u"empty");
    EXPECT_NE(detail<ContactsSelectPrompt>(), nullptr);
}

TEST_F(ContactsPageTest, ASelectionSurvivesASearchThatHidesItAndAPersonalContactIsReadOnly)
{
    loadWith({contactsPageContact(1, QStringLiteral("Dr. Samir"), QStringLiteral("Cardiology")),
              contactsPageContact(2, QStringLiteral("Dr. Yusuf"), QString(), ContactSource::personal)});
    layout().selectContact(1);
    layout().listPanel()->searchField()->setText(QStringLiteral("yus"));
    // "yus" matches contact 2 alone, so the selected contact 1 is no longer among the rows while
    // the detail side still shows it.
    EXPECT_EQ(layout().listPanel()->model()->rowCount(), 1);
    ASSERT_NE(detail<ContactDetailView>(), nullptr);
    EXPECT_EQ(detail<ContactDetailView>()->contact().id, 1);
    layout().listPanel()->searchField()->setText(QStringLiteral("zzz"));
    // Told apart from "empty": there are contacts, but none fits the search.
    EXPECT_EQ(layout().listPanel()->shownState(), u"noMatch");

    layout().selectContact(2);
    auto* view = detail<ContactDetailView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->badge()->text(), u"Personal");
    // For a personal contact the two buttons do not exist at all; they are not merely hidden or
    // inactive. Code that uses these getters has to expect null.
    EXPECT_EQ(view->editButton(), nullptr);
    EXPECT_EQ(view->deleteButton(), nullptr);
    // Empty specialty and notes: only the phone row under the divider.
    EXPECT_EQ(view->fieldLabels(), QStringList{QStringLiteral("Phone Number")});
}

TEST_F(ContactsPageTest, TheFormChecksOnSaveAndAgainAfterACountryChangeOnlyOnceSaveWasPressed)
{
    loadWith({});
    layout().startAdd();
    auto* form = detail<ContactFormView>();
    ASSERT_NE(form, nullptr);
    form->phoneField()->setText(QStringLiteral("12345"));
    // 12345 is no valid number in either country, but Save has not been pressed yet, so the change
    // of country must not bring up an error.
    form->selectCountry(*findPhoneCountry(QStringLiteral("JO")));
    EXPECT_TRUE(form->errorOf(QStringLiteral("phone")).isEmpty());
    form->submit();
    EXPECT_EQ(form->errorOf(QStringLiteral("name")), u"Name is required");
    EXPECT_EQ(form->errorOf(QStringLiteral("phone")), u"Enter a valid phone number");
    // After the first Save a change of country checks again at once: the same 12345 now gets the
    // Iraqi message in place of the general one, without another submit.
    form->selectCountry(kDefaultPhoneCountry());
    EXPECT_EQ(form->errorOf(QStringLiteral("phone")), u"Must be 11 digits starting with 07");
    // No country given means that the choice stays as it was, here Iraq.
    form->selectCountry(std::nullopt);
    EXPECT_EQ(form->country().regionCode, u"IQ");
    // The failed checks stopped the submit before the bloc, so no create reached the directory.
    EXPECT_TRUE(directory->created.log.isEmpty());
}

TEST_F(ContactsPageTest, APastedNumberKeepsAllItsDigitsAndIsSentInInternationalForm)
{
    // Separators go and the digits stay: a length limit applied to the raw text would cut the last
    // ones off. A +964 number turns into the local form, and +962 switches the country to Jordan
    // and leaves 791234567. Arabic digits stay as pasted in the field and become Latin when sent.
    const struct {
        const char* pasted;
        const char* shown;
        const char* country;
        const char* sent;
    } cases[] = {
        {"0770-123-4567", "07701234567", "IQ", "+9647701234567"},
        {"+964 770 123 4567", "07701234567", "IQ", "+9647701234567"},
        {"٠٧٧٠-١٢٣-٤٥٦٧", "٠٧٧٠١٢٣٤٥٦٧", "IQ", "+9647701234567"},
        {"+962 (79) 123-4567", "791234567", "JO", "+962791234567"},
    };
    loadWith({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        // Each row starts a new form, so the country that one paste selected does not carry over
        // into the next.
        layout().startAdd();
        auto* form = detail<ContactFormView>();
        ASSERT_NE(form, nullptr);
        form->nameField()->setText(QStringLiteral("Dr. Rana"));
        form->phoneField()->setFocus();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        form->phoneField()->paste();
        EXPECT_EQ(form->phoneField()->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(form->country().regionCode, QString::fromUtf8(c.country));
        form->submit();
        // Guards the last() below: if the checks had refused the number, the log would be empty on
        // the first row.
        ASSERT_FALSE(directory->created.log.isEmpty());
        EXPECT_EQ(directory->created.log.last(), QStringLiteral("Dr. Rana|") + QString::fromUtf8(c.sent) + u"||");
        // Ends the save before the next row begins. The size of the log serves as the id, so the
        // four contacts get 1 to 4.
        directory->created.complete(contactsPageContact(int(directory->created.log.size()), QStringLiteral("Dr. Rana")));
    }
}

TEST_F(ContactsPageTest, OnAnArabicPageTypedNotesStartAtTheRight)
{
    // Set before the form is built, so the notes field takes the direction over from the page.
    page->setLayoutDirection(Qt::RightToLeft);
    loadWith({});
    layout().startAdd();
    auto* form = detail<ContactFormView>();
    ASSERT_NE(form, nullptr);
    test::expectTypedLinesStartAtTheRight(form->notesField());
}

TEST_F(ContactsPageTest, WhileSavingBothButtonsAreInactiveAndAFailureKeepsTheValues)
{
    loadWith({contactsPageContact(1, QStringLiteral("Dr. Samir"))});
    layout().selectContact(1);
    layout().startEdit(detail<ContactDetailView>()->contact());
    auto* form = detail<ContactFormView>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->phoneField()->text(), u"07701234567");
    form->nameField()->setText(QStringLiteral("  Dr. Samir Y  "));
    form->submit();
    // The name is trimmed on its way out, while the field keeps its spaces, as the check after the
    // failure shows. The number goes back from 07701234567 to its international form.
    EXPECT_EQ(directory->updated.log.last(), u"1|Dr. Samir Y|+9647701234567||");
    // Inactive and busy are separate marks: Save has both while the call runs, and Cancel is
    // inactive as well, so the form cannot be left by it.
    EXPECT_FALSE(form->saveButton()->isActive());
    EXPECT_TRUE(form->saveButton()->isBusy());
    EXPECT_FALSE(form->cancelButton()->isActive());

    directory->updated.complete(fail(Failure{FailureKind::Server, QStringLiteral("CONTACT_DUPLICATE")}));
    // The very same widget, not a new form with equal values: that is how whatever was typed
    // outlives the failure.
    ASSERT_EQ(detail<ContactFormView>(), form);
    EXPECT_TRUE(form->saveButton()->isActive());
    EXPECT_EQ(form->nameField()->text(), u"  Dr. Samir Y  ");
    ASSERT_NE(AppSnackbar::current(), nullptr);
    EXPECT_EQ(AppSnackbar::current()->message(), u"A contact with this phone number already exists.");
    // The message is up, and the error has already been cleared from the bloc's state, so a later
    // state does not bring it up a second time.
    EXPECT_FALSE(bloc->loaded()->mutationError.has_value());

    // The form can be sent again just as it is, without reopening it.
    form->submit();
    directory->updated.complete(contactsPageContact(1, QStringLiteral("Dr. Samir Y")));
    EXPECT_EQ(AppSnackbar::current()->message(), u"Contact updated");
    EXPECT_EQ(layout().pageState().mode, ContactsDetailMode::view);
    EXPECT_EQ(layout().pageState().selectedId, 1);
    ASSERT_NE(detail<ContactDetailView>(), nullptr);
    EXPECT_EQ(detail<ContactDetailView>()->contact().name, u"Dr. Samir Y");
}

TEST_F(ContactsPageTest, AddWhileEditingStartsAnEmptyFormAndCancelShowsThePrompt)
{
    loadWith({contactsPageContact(1, QStringLiteral("Dr. Samir"))});
    layout().selectContact(1);
    layout().startEdit(detail<ContactDetailView>()->contact());
    // Leaving an edit goes back to the contact that was being edited. Leaving an add, at the end
    // of this test, goes to the prompt.
    layout().cancelForm();
    EXPECT_EQ(detail<ContactDetailView>()->contact().id, 1);
    layout().startEdit(detail<ContactDetailView>()->contact());
    layout().addButton()->press();
    auto* form = detail<ContactFormView>();
    ASSERT_NE(form, nullptr);
    // The detail side held a form before and holds one now, so its kind has to be checked: an edit
    // form reused for adding would still carry contact 1.
    EXPECT_FALSE(form->isEdit());
    EXPECT_TRUE(form->nameField()->text().isEmpty());
    form->cancelButton()->press();
    // Contact 1 is not shown again: starting to add gave up the selection, so Cancel has nothing
    // to return to.
    EXPECT_NE(detail<ContactsSelectPrompt>(), nullptr);
}

// Save and Cancel are in view, without scrolling, and clear of the floating
// add button, in small and large windows and in both directions.
TEST_F(ContactsPageTest, TheFormsActionsStayInViewAndClearOfTheAddButton)
{
    loadWith({contactsPageContact(1, QStringLiteral("Dr. Samir"))});
    for (const QSize size : {QSize(960, 640), QSize(1200, 800), QSize(800, 600)}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            page->setLayoutDirection(direction);
            page->resize(size);
            layout().addButton()->press();
            // Lets the pending layout work run, so that the positions read below are those of the
            // new size and direction.
            QApplication::processEvents();
            auto* form = detail<ContactFormView>();
            ASSERT_NE(form, nullptr);
            QWidget* add = layout().addButton();
            // Each widget's own position is relative to its parent. Mapped to the page, the
            // rectangles share one coordinate system and can be compared.
            const QRect addRect(add->mapTo(page.get(), QPoint(0, 0)), add->size());
            for (QWidget* action : {static_cast<QWidget*>(form->saveButton()), static_cast<QWidget*>(form->cancelButton())}) {
                const QRect r(action->mapTo(page.get(), QPoint(0, 0)), action->size());
                EXPECT_FALSE(r.intersects(addRect)) << size.width() << "x" << size.height() << " " << direction;
                // isVisibleTo() alone is not enough: it also holds for a widget that lies outside
                // the page's area or is scrolled away.
                EXPECT_TRUE(page->rect().contains(r)) << size.width() << "x" << size.height() << " " << direction;
                EXPECT_TRUE(action->isVisibleTo(page.get()));
            }
            // Closes the form, so the next pass opens a new one under its own size and direction.
            form->cancelButton()->press();
        }
    }
}

TEST_F(ContactsPageTest, ACreateSelectsTheNewContactEvenWhenTheUserMovedOn)
{
    loadWith({contactsPageContact(1, QStringLiteral("Dr. Samir"))});
    layout().startAdd();
    auto* form = detail<ContactFormView>();
    form->nameField()->setText(QStringLiteral("Dr. Noor"));
    form->phoneField()->setText(QStringLiteral("07705550142"));
    form->submit();
    // The save is still unanswered here, so the selection moves to contact 1 while the create
    // runs. Its answer then takes the selection over to 5.
    layout().selectContact(1);
    directory->created.complete(contactsPageContact(5, QStringLiteral("Dr. Noor"), {}, ContactSource::clinic,
                                        QStringLiteral("+9647705550142")));
    EXPECT_EQ(layout().pageState().selectedId, 5);
    EXPECT_EQ(detail<ContactDetailView>()->contact().id, 5);
    EXPECT_EQ(AppSnackbar::current()->message(), u"Contact added");
}

// The page pushed over the window: a typed form asks before the page's back
// or the window's close drops it; a form whose save runs does not.
TEST_F(ContactsPageTest, ATypedFormAsksBeforeThePagesBackOrTheWindowsClose)
{
    // Answers the first page's list call before that page goes. The directory is shared with the
    // pages pushed below, and an open call of the old page would still be waiting in it.
    loadWith({});
    page.reset();
    // Each page closes its holder as it goes: every push gets a new one.
    test::RoutedPageWindow routed([&](QWidget* parent) -> QWidget* {
        auto held = std::make_shared<ContactsBloc>(
            std::make_shared<GetContactsUseCase>(directory), std::make_shared<CreateContactUseCase>(directory),
            std::make_shared<UpdateContactUseCase>(directory), std::make_shared<DeleteContactUseCase>(directory));
        return new ContactsWindowsPage(held, launcher, [] { RootNavigator::popNearest(nullptr); }, parent);
    });
    // Looked up on each use and not kept, because every push builds another page and the form
    // comes and goes with its mode.
    const auto shown = [&] { return qobject_cast<ContactsWindowsPage*>(routed.page()); };
    const auto form = [&] { return qobject_cast<ContactFormView*>(shown()->layoutView()->detail()); };
    test::LeavePlace place;
    // The locale is set before the push, so the page is built in the language under test. The new
    // page's own list call is then answered, and the contact is opened for editing.
    place.open = [&](const QLocale& locale) {
        routed.window()->setLocale(locale);
        routed.push();
        loadWith({contactsPageContact(1, QStringLiteral("Dr. Samir"))});
        shown()->layoutView()->selectContact(1);
        shown()->layoutView()->startEdit(contactsPageContact(1, QStringLiteral("Dr. Samir")));
    };
    place.window = [&] { return routed.window(); };
    // Real key presses in one field, so that the form differs from the values it started with.
    place.type = [&] { QTest::keyClicks(form()->specialtyField(), QStringLiteral("Cardiology")); };
    place.isOpen = [&] { return routed.isOpen(); };
    // Both ways out have to lead to the same question: the page's own back button and the closing
    // of the whole window.
    place.ways = {
        {"back", [&] { QTest::mouseClick(shown()->findChild<AppBackButton*>()->button(), Qt::LeftButton); }},
        {"window", [&] { routed.closeWindow(); }},
    };
    place.cleanUp = [&] { routed.reset(); };
    test::expectLeaveTable(place);

    routed.push();
    loadWith({});
    shown()->layoutView()->startAdd();
    form()->nameField()->setText(QStringLiteral("Dr. Noor"));
    form()->phoneField()->setText(QStringLiteral("07705550142"));
    // The create is left unanswered on purpose, so the save is still running when the page is
    // left.
    form()->submit();
    routed.back();
    test::leaveTableSettle();
    EXPECT_EQ(routed.window()->findChild<DestructiveConfirm*>(), nullptr) << "what is being saved is not lost";
    // The page is gone without a question, although its form holds typed text and the create has
    // not come back.
    EXPECT_EQ(routed.page(), nullptr);
}

TEST_F(ContactsPageTest, TheDeleteDialogClosesOnSuccessAndStaysOnAFailure)
{
    loadWith({contactsPageContact(1, QStringLiteral("Dr. Samir")), contactsPageContact(2, QStringLiteral("Dr. Noor"))});
    layout().selectContact(1);
    QTest::mouseClick(detail<ContactDetailView>()->deleteButton(), Qt::LeftButton);
    auto* modal = ResponsiveModal::current(page.get());
    ASSERT_NE(modal, nullptr);
    auto* dialog = qobject_cast<ContactDeleteDialog*>(modal->content());
    ASSERT_NE(dialog, nullptr);
    dialog->deleteButton()->press();
    // The request goes out on the press, while the dialog stays open and waits for the answer.
    EXPECT_EQ(directory->deleted.log.last(), u"1");
    EXPECT_TRUE(dialog->deleteButton()->isBusy());
    EXPECT_FALSE(dialog->cancelButton()->isActive());
    directory->deleted.complete(fail(Failure::network()));
    // The same dialog and not a new one: after a failure its delete button is active again, and
    // the second press below uses it.
    EXPECT_EQ(ResponsiveModal::current(page.get()), modal);
    EXPECT_TRUE(dialog->deleteButton()->isActive());

    dialog->deleteButton()->press();
    directory->deleted.complete({});
    // deleteLater() acts when its event is delivered, and no event loop runs at this point.
    // Without this line the closed dialog could still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ResponsiveModal::current(page.get()), nullptr);
    EXPECT_EQ(AppSnackbar::current()->message(), u"Contact deleted");
    EXPECT_FALSE(layout().pageState().selectedId.has_value());
    // Contact 2 is still in the list but is not selected in place of the deleted one.
    EXPECT_NE(detail<ContactsSelectPrompt>(), nullptr);
    EXPECT_EQ(contactsPageIds(bloc->loaded()->contacts), (QList<qint64>{2}));
}

TEST_F(ContactsPageTest, ThePhoneRowShowsTheLocalFormCopiesLatinDigitsAndOpensWhatsApp)
{
    // The locale decides which digits the label shows, so it is set before the contact is opened.
    page->setLocale(QLocale(QLocale::Arabic, QLocale::Iraq));
    loadWith({contactsPageContact(1, QStringLiteral("Dr. Samir"))});
    layout().selectContact(1);
    ContactPhoneField* phone = detail<ContactDetailView>()->phoneField();
    // Marked left to right inside the Arabic text.
    EXPECT_EQ(phone->numberLabel()->text(), u"\u200E٠٧٧٠١٢٣٤٥٦٧\u200E");
    // Emptied first, so that a text left from an earlier copy cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(phone->numberLabel(), Qt::LeftButton);
    // The digits are converted back for the clipboard, and the direction marks around the label's
    // text are not copied along.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"07701234567");
    EXPECT_EQ(AppSnackbar::current()->message(), u"تم النسخ!");

    // Emptied again for the last check of this test: opening the chat must not copy the number as
    // well.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(phone->whatsAppButton(), Qt::LeftButton);
    ASSERT_EQ(launcher.opened.size(), 1);
    // The link needs the international digits, 9647701234567, and neither the local 0770 form nor
    // the Arabic digits of the label.
    EXPECT_TRUE(launcher.opened[0].toString().contains(u"9647701234567"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

// The real page, data layer and HTTP against the local test service.
TEST(ContactsPageServiceTest, AddEditADuplicateAndDelete)
{
    test::SignedInService svc;
    ASSERT_TRUE(svc.listening);
    fake::FakeContacts directory{svc.service, &svc.session};
    // Stored before the page is built, because the page loads the list as it starts.
    directory.add(11, Json{{"name", "Dr. Samir Younis"}, {"phone", "+9647801112233"}, {"specialty", "Cardiology"}});
    auto repository = std::make_shared<ContactRepositoryImpl>(
        std::make_shared<ContactRemoteDataSourceImpl>(svc.api->http()), svc.preferences);
    auto bloc = std::make_shared<ContactsBloc>(
        std::make_shared<GetContactsUseCase>(repository), std::make_shared<CreateContactUseCase>(repository),
        std::make_shared<UpdateContactUseCase>(repository), std::make_shared<DeleteContactUseCase>(repository));
    RecordingUrlLauncher launcher;
    ContactsWindowsPage page(bloc, launcher, [] {});
    page.resize(1200, 800);
    page.show();
    auto& layout = *page.layoutView();
    // Checks loaded() first, since it is null until the list has arrived.
    const auto idle = [&] { return bloc->loaded() && !bloc->loaded()->isMutating; };
    // The answers come over a real connection, so the event loop has to run; qWaitFor() keeps it
    // going until the condition holds or five seconds are over.
    ASSERT_TRUE(QTest::qWaitFor(idle, 5000));
    ASSERT_EQ(bloc->loaded()->contacts.size(), 1);

    layout.startAdd();
    auto* form = qobject_cast<ContactFormView*>(layout.detail());
    // Typed key by key, so the fields handle the input as they would a user's. The spaces around
    // the name are there to be trimmed before sending.
    QTest::keyClicks(form->nameField(), QStringLiteral("  Dr. Noor Al-Rawi "));
    QTest::keyClicks(form->phoneField(), QStringLiteral("07705550142"));
    QTest::keyClicks(form->specialtyField(), QStringLiteral("Dermatology"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // The count is part of the condition because idle() also holds after a save that failed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && bloc->loaded()->contacts.size() == 2; }, 5000));
    EXPECT_EQ(svc.service.requests().last().json.dump(),
              R"({"name":"Dr. Noor Al-Rawi","phone":"+9647705550142","specialty":"Dermatology","notes":""})");
    // The new contact stands first in the list, so this is the id the service gave it.
    const qint64 noor = bloc->loaded()->contacts.first().id;
    EXPECT_EQ(layout.pageState().selectedId, noor);

    // Her number changed to Dr. Samir's: the service refuses it.
    auto* view = qobject_cast<ContactDetailView*>(layout.detail());
    layout.startEdit(view->contact());
    // Fetched again, because starting the edit puts a new form in the place of the contact's view.
    form = qobject_cast<ContactFormView*>(layout.detail());
    // Dr. Samir's stored +9647801112233 in its local form: the two meet once the form has
    // converted it.
    form->phoneField()->setText(QStringLiteral("07801112233"));
    form->submit();
    // Waits for an error in particular, since the message about the added contact may still be
    // showing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return AppSnackbar::current() && AppSnackbar::current()->variant() == AppSnackbarVariant::error; }, 5000));
    EXPECT_EQ(AppSnackbar::current()->message(), u"A contact with this phone number already exists.");
    EXPECT_EQ(layout.detail(), form);
    form->phoneField()->setText(QStringLiteral("07705550143"));
    form->submit();
    // The bloc is idle after the refused save too; the return to view mode is what tells that this
    // one went through.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && layout.pageState().mode == ContactsDetailMode::view; }, 5000));
    // Read from the service's own store, so it shows what was really saved and not just what the
    // bloc holds.
    EXPECT_EQ(directory.contact(11, noor)["phone"], "+9647705550143");

    view = qobject_cast<ContactDetailView*>(layout.detail());
    view->phoneField()->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"07705550143");
    // Opened directly and not through the view's button, whose click the delete dialog test
    // covers.
    ContactDeleteDialog::open(&layout, *bloc, view->contact());
    auto* dialog = qobject_cast<ContactDeleteDialog*>(ResponsiveModal::current(&page)->content());
    dialog->deleteButton()->press();
    // Down from two contacts to one, which together with idle() means that the delete was accepted
    // and applied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle() && bloc->loaded()->contacts.size() == 1; }, 5000));
    EXPECT_TRUE(directory.contact(11, noor).is_null());
    EXPECT_EQ(layout.pageState().mode, ContactsDetailMode::empty);
}

} // namespace

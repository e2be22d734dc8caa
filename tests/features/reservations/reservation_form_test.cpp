/*
 * Drives the create and edit reservation forms as a user would, with key presses and clicks in a
 * shown window, against the fixture's service. A create runs from the typed fields through the
 * checks on submit and the bloc to a POST, then to a callback that opens the created dialog; an
 * edit sends a PATCH with the changed keys. Tests follow the bloc's state through loaded(), and
 * hold() with releaseOnce() keeps an answer back so that the busy state can be looked at. Doctors
 * are stored in the preferences before a form is opened, because the form picks its doctor from
 * there.
 */
#include "features/reservations/presentation/widgets/reservation_form.h"

#include "core/widgets/modal_kit/modal_actions.h"
#include "features/reservations/presentation/widgets/reservation_created_dialog.h"

#include "features/reservations/reservation_view_fixture.h"

#include "core/l10n/digit_localization.h"
#include "core/phone/country_dial_chip.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "support/text_line_place.h"
#include "support/qstring_printer.h"
#include "support/leave_table.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace orv {
namespace {

ClinicDoctor doctor(qint64 id, const char* name)
{
    return ClinicDoctor{.id = id, .name = QString::fromUtf8(name)};
}

// Adds to the view fixture the openers for both modals, typing helpers and two lists that record
// the names passed to the success callbacks. An empty list therefore proves that a callback did
// not run.
class ReservationFormTest : public test::ReservationViewFixture {
protected:
    // Stores the clinic with its doctors, and the last and own doctor only when given. It returns
    // void because ASSERT_TRUE needs that; a failed assertion leaves just this helper, not the
    // calling test.
    void setDoctors(QList<ClinicDoctor> doctors, std::optional<qint64> last = std::nullopt,
                    std::optional<qint64> own = std::nullopt)
    {
        ClinicSelection clinic;
        clinic.id = 11;
        clinic.name = QStringLiteral("Hassan Family Clinic");
        clinic.doctors = std::move(doctors);
        ASSERT_TRUE(preferences->saveClinic(clinic));
        if (last) {
            ASSERT_TRUE(preferences->saveLastSelectedDoctorId(*last));
        }
        if (own) {
            ASSERT_TRUE(preferences->saveDoctorId(*own));
        }
    }

    // Opens the form with a callback that records the name and then shows the created dialog on
    // the same window, so after a success current() is that dialog. Returns null if no modal came
    // up or if its content is of another type.
    CreateReservationModal* openCreate(const QString& date = kDay)
    {
        ResponsiveModal* modal = showCreateReservationModal(
            window.get(), bloc.get(), preferences.get(), &clientTime, false, date,
            [this](const QString& name, const Reservation& created) {
                createdNames << name;
                showReservationCreatedDialog(window.get(), created, false, {});
            });
        settle();
        return modal ? qobject_cast<CreateReservationModal*>(modal->content()) : nullptr;
    }

    // The counterpart for edits: its callback only records the name, so after a saved edit no
    // modal is left.
    EditReservationModal* openEdit(const Reservation& r)
    {
        ResponsiveModal* modal = showEditReservationModal(window.get(), bloc.get(), false, r,
                                                          [this](const QString& name) { savedNames << name; });
        settle();
        return modal ? qobject_cast<EditReservationModal*>(modal->content()) : nullptr;
    }

    // Typed key by key; QTest has no keys for Arabic-Indic digits, so those
    // go as key events carrying their text.
    static void type(QLineEdit* field, const QString& text)
    {
        // Selecting everything and deleting it first makes the text replace what the field held;
        // an empty text just clears the field.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(field, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    void fill(ReservationCreateForm* form, const QString& name, const QString& phone)
    {
        type(form->nameField(), name);
        type(form->phoneField(), phone);
    }

    // The reference points into the loaded state, so take a copy if the booking is needed after
    // that state may have changed.
    const Reservation& listed(qint64 id)
    {
        for (const Reservation& r : loaded()->reservations) {
            if (r.id == id)
                return r;
        }
        ADD_FAILURE() << "no booking " << id;
        // ADD_FAILURE() does not end the function, so something must be returned; being static, it
        // outlives the call.
        static Reservation none;
        return none;
    }

    QStringList createdNames;
    QStringList savedNames;
};

TEST_F(ReservationFormTest, TheDoctorIsPreselectedByTheOnlyThenTheLastThenTheOwnOne)
{
    struct Case {
        const char* what;
        QList<ClinicDoctor> doctors;
        std::optional<qint64> last;
        std::optional<qint64> own;
        bool offered;
        std::optional<qint64> chosen;
    };
    const QList<ClinicDoctor> two = {doctor(501, "Dr. Hassan"), doctor(502, "Dr. Layla")};
    // A single doctor wins even over stored ids 777 and 888, which are not in the clinic. With two
    // doctors a stored id counts only if it is listed: 999 as the last falls through to the own
    // 501, and 999 with 998 leaves nobody chosen.
    const Case cases[] = {
        {"exactly one: no field, that one booked", {doctor(501, "Dr. Hassan")}, 777, 888, false, 501},
        {"none: the field with an empty menu", {}, 501, 502, true, std::nullopt},
        {"the last and the own listed: the last", two, 502, 501, true, 502},
        {"the last gone: the own", two, 999, 501, true, 501},
        {"neither listed: none", two, 999, 998, true, std::nullopt},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setDoctors(c.doctors, c.last, c.own);
        CreateReservationModal* modal = openCreate();
        ASSERT_NE(modal, nullptr);
        ReservationCreateForm* form = modal->form();
        EXPECT_EQ(form->doctorDropdown() != nullptr, c.offered);
        EXPECT_EQ(form->effectiveDoctorId(), c.chosen);
        if (form->doctorDropdown()) {
            EXPECT_EQ(form->doctorDropdown()->doctors().size(), c.doctors.size());
            // The placeholder stands exactly when no doctor could be preselected.
            EXPECT_EQ(form->doctorDropdown()->showsPlaceholder(), !c.chosen);
        }
        fill(form, QStringLiteral("Ali Jabbar"), QStringLiteral("07701234567"));
        // Name and phone are valid, so the doctor alone decides whether this submit goes through.
        form->submit();
        EXPECT_EQ(form->fieldErrors().value(QStringLiteral("doctor")),
                  c.chosen ? QString() : QStringLiteral("Select a doctor"));
        // When no doctor was chosen nothing is being created, and the wait ends at once.
        waitUntil([this] { return !loaded()->isCreating; });
        // This is the created dialog after a success and the form itself after a refusal; either
        // has to go before the next row opens its own form.
        if (ResponsiveModal* open = current())
            open->dismiss();
        settle();
    }
}

// A typed booking is asked about before the cross, Escape or a click
// outside drops it.
TEST_F(ReservationFormTest, ATypedBookingAsksBeforeEveryWayOut)
{
    // Found in the window: the question is the current modal while it asks.
    const auto shell = [&] { return window->findChild<CreateReservationModal*>(); };
    // Describes this form to the shared leave check: how to open it in a given language, type into
    // it, tell whether it is up and try each way out. The check itself runs in expectLeaveTable().
    test::LeavePlace place;
    place.open = [&](const QLocale& locale) {
        // The locale is set before the form is opened, so that the form is built in that language.
        window->setLocale(locale);
        openCreate();
    };
    place.window = [&] { return window.get(); };
    place.type = [&] { type(shell()->form()->nameField(), QStringLiteral("Ali")); };
    place.isOpen = [&] { return shell() != nullptr; };
    place.ways = {
        {"cross", [&] { QTest::mouseClick(shell()->closeButton(), Qt::LeftButton); }},
        {"escape", [&] { QTest::keyClick(shell(), Qt::Key_Escape); }},
        {"barrier", [&] { QTest::mouseClick(shell(), Qt::LeftButton, {}, QPoint(3, 3)); }},
    };
    // Closes a form that is still up. The modal is looked up from its content, because current()
    // may be the question and not the form.
    place.cleanUp = [&] {
        if (CreateReservationModal* open = shell())
            ResponsiveModal::of(open)->dismiss();
    };
    test::expectLeaveTable(place);
    // Neither leaving nor staying may create a booking.
    EXPECT_TRUE(createdNames.isEmpty());
}

TEST_F(ReservationFormTest, FieldsAreCheckedFromTheFirstSubmitOnInBothLanguages)
{
    setDoctors({doctor(501, "Dr. Hassan")});
    start();
    struct Case {
        const char* what;
        QLocale::Language language;
        QString name;
        QString phone;
        QMap<QString, QString> errors;
    };
    // Names are measured after trimming, between 2 and 60 characters. Sixty letters with a space
    // on each side are 62 characters and pass, one more letter makes 61 and fails, and "  A  "
    // counts as one.
    const QString sixty(60, QLatin1Char('a'));
    const QString iraqiRule = QStringLiteral("Must be 11 digits starting with 07");
    const Case cases[] = {
        {"a valid booking", QLocale::English, QStringLiteral("Ali Jabbar"), QStringLiteral("07701234567"), {}},
        {"one letter with spaces around it", QLocale::English, QStringLiteral("  A  "), QStringLiteral("07701234567"),
         {{QStringLiteral("name"), QStringLiteral("2–60 characters required")}}},
        {"60 characters after trimming", QLocale::English, QStringLiteral(" ") + sixty + QStringLiteral(" "),
         QStringLiteral("07701234567"), {}},
        {"61 characters", QLocale::English, sixty + QStringLiteral("b"), QStringLiteral("07701234567"),
         {{QStringLiteral("name"), QStringLiteral("2–60 characters required")}}},
        {"Arabic-Indic digits", QLocale::English, QStringLiteral("Ali Jabbar"), QStringLiteral("٠٧٧٠١٢٣٤٥٦٧"), {}},
        {"Persian digits", QLocale::English, QStringLiteral("Ali Jabbar"), QStringLiteral("۰۷۷۰۱۲۳۴۵۶۷"), {}},
        {"a short Iraqi number", QLocale::English, QStringLiteral("Ali Jabbar"), QStringLiteral("0770123"),
         {{QStringLiteral("phone"), iraqiRule}}},
        {"both wrong, in Arabic", QLocale::Arabic, QStringLiteral("ع"), QString(),
         {{QStringLiteral("name"), QStringLiteral("٢–٦٠ حرف مطلوب")},
          {QStringLiteral("phone"), QStringLiteral("يجب أن يكون ١١ رقم يبدأ بـ ٠٧")}}},
    };
    int posts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each row, in that row's language, because the expected messages depend
        // on it.
        showWindow(c.language, 1200);
        // Holding the answer keeps a valid submit from closing the form.
        if (c.errors.isEmpty())
            hold("POST", QStringLiteral("/11/reservations/"));
        CreateReservationModal* modal = openCreate();
        ASSERT_NE(modal, nullptr);
        ReservationCreateForm* form = modal->form();
        fill(form, c.name, c.phone);
        EXPECT_TRUE(form->fieldErrors().isEmpty()) << "nothing is checked before the first submit";
        form->submit();
        EXPECT_EQ(form->fieldErrors(), c.errors);
        // Error labels may exist while hidden, so those visible within the form are counted and
        // compared with the number of errors.
        const auto shownErrors = form->body()->findChildren<QLabel*>(QStringLiteral("queueModalFieldError"));
        EXPECT_EQ(std::count_if(shownErrors.cbegin(), shownErrors.cend(),
                                [form](const QLabel* l) { return l->isVisibleTo(form); }),
                  c.errors.size());
        if (c.errors.isEmpty()) {
            // Sent requests add up over the rows, so posts tells which POST is to be released: 1
            // for the first valid row, 2 for the next, and so on.
            releaseOnce("POST", QStringLiteral("/11/reservations/"), ++posts);
            waitUntil([this] { return !loaded()->isCreating; });
        }
        if (ResponsiveModal* open = current())
            open->dismiss();
        settle();
    }
    // Four of the eight rows are valid: the plain booking, the 60 letters and the two with
    // non-Latin digits. The other four must send nothing.
    EXPECT_EQ(bodiesOf("POST", QStringLiteral("/11/reservations/")).size(), 4);
}

TEST_F(ReservationFormTest, OnAnArabicPageTypedNotesStartAtTheRight)
{
    setDoctors({doctor(501, "Dr. Hassan")});
    start();
    showWindow(QLocale::Arabic, 1200);
    CreateReservationModal* modal = openCreate();
    ASSERT_NE(modal, nullptr);
    test::expectTypedLinesStartAtTheRight(modal->form()->notesField());
}

TEST_F(ReservationFormTest, ErrorsFollowEveryChangeOnceShownAndACountryChangeIsCheckedAtOnce)
{
    setDoctors({doctor(501, "Dr. Hassan"), doctor(502, "Dr. Layla")});
    start();
    // An empty date together with two doctors and no stored choice leaves all four required fields
    // wrong at once.
    CreateReservationModal* modal = openCreate(QString());
    ReservationCreateForm* form = modal->form();
    form->submit();
    // The errors are kept in a QMap, whose keys come out sorted, so this order is alphabetical and
    // not that of the fields.
    EXPECT_EQ(form->fieldErrors().keys(), (QStringList{QStringLiteral("date"), QStringLiteral("doctor"),
                                                       QStringLiteral("name"), QStringLiteral("phone")}));
    // The argument is a position in the list: 1 is the second doctor, 502.
    form->doctorDropdown()->choose(1);
    EXPECT_EQ(form->effectiveDoctorId(), 502);
    EXPECT_FALSE(form->fieldErrors().contains(QStringLiteral("doctor")));
    type(form->nameField(), QStringLiteral("Ali Jabbar"));
    EXPECT_FALSE(form->fieldErrors().contains(QStringLiteral("name")));
    // Replaces the real date picker by one that answers at once with the day after the first
    // allowed one. The range handed to it runs from today in local time to 365 days later.
    form->dateField()->setDatePicker([](QWidget*, QDate first, QDate last, QDate, DayPicked done) {
        EXPECT_EQ(last, first.addDays(365));
        done(first.addDays(1));
    });
    form->dateField()->pick();
    EXPECT_FALSE(form->fieldErrors().contains(QStringLiteral("date")));
    EXPECT_EQ(form->dateField()->firstDate(), clientTime.now().toLocalTime().date());
    EXPECT_EQ(form->dateField()->shownText(),
              clientTime.now().toLocalTime().date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")));

    // A Berlin number fails as Iraqi and passes once Germany is chosen.
    type(form->phoneField(), QStringLiteral("03012345678"));
    // The number does have 11 digits, but it starts with 03.
    EXPECT_EQ(form->fieldErrors().value(QStringLiteral("phone")), QStringLiteral("Must be 11 digits starting with 07"));
    // No key is pressed here: choosing the country alone must run the check again, with the number
    // left as typed.
    form->selectCountry(*findPhoneCountry(QStringLiteral("DE")));
    EXPECT_EQ(form->phoneField()->text(), QStringLiteral("03012345678"));
    EXPECT_TRUE(form->fieldErrors().isEmpty());
    EXPECT_EQ(form->countryChip()->country().regionCode, QStringLiteral("DE"));
    // Going back to the default country brings the error back just as promptly.
    form->selectCountry(kDefaultPhoneCountry());
    EXPECT_EQ(form->fieldErrors().value(QStringLiteral("phone")), QStringLiteral("Must be 11 digits starting with 07"));
}

TEST_F(ReservationFormTest, ThePhoneFieldKeepsEveryDigitOfAPastedNumberUpToTheCountrysCount)
{
    setDoctors({doctor(501, "Dr. Hassan")});
    start();
    ReservationCreateForm* form = openCreate()->form();
    QLineEdit* phone = form->phoneField();
    // The phone field stays left to right so that the digits keep their order; this window is not
    // the Arabic one.
    EXPECT_EQ(phone->layoutDirection(), Qt::LeftToRight);
    // A no-break space, which the field puts between digit groups when the pasted text had spaces.
    const QChar group(u'\u00A0');
    struct Case {
        const char* country;
        QString pasted;
        QString kept;
        const char* countryAfter;
    };
    // Signs and letters are dropped before the length is limited, so separators cost no digits.
    // +964 is turned into the local leading 0. The German row holds 17 digits and keeps the first
    // 15. A pasted +49 switches the country to DE and loses its dial code, without a 0 being
    // added.
    const Case cases[] = {
        {"IQ", QStringLiteral("+964-770-123-4567 ext"), QStringLiteral("07701234567"), "IQ"},
        {"IQ", QStringLiteral("0770-123-4567"), QStringLiteral("07701234567"), "IQ"},
        {"IQ", QStringLiteral("٠٧٧٠ ١٢٣ ٤٥٦٧"), QStringLiteral("٠٧٧٠") + group + QStringLiteral("١٢٣") + group + QStringLiteral("٤٥٦٧"), "IQ"},
        {"DE", QStringLiteral("0151-2345-6789-0123-4"), QStringLiteral("015123456789012"), "DE"},
        {"IQ", QStringLiteral("+49 30 12345678"), QStringLiteral("3012345678"), "DE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        // Set anew for each row, because a pasted dial code can change the country.
        form->selectCountry(*findPhoneCountry(QString::fromLatin1(c.country)));
        phone->clear();
        // insert() puts the whole text in at once, like a paste, while type() goes key by key.
        phone->insert(c.pasted);
        EXPECT_EQ(phone->text(), c.kept);
        EXPECT_EQ(form->countryChip()->country().regionCode, QString::fromLatin1(c.countryAfter));
    }
    // The last row left Germany selected, so the placeholder is read only after going back to the
    // default country.
    form->selectCountry(kDefaultPhoneCountry());
    EXPECT_EQ(phone->placeholderText(), QStringLiteral("07XX XXX XXXX"));
}

TEST_F(ReservationFormTest, TheDateShowsInTheLanguagesDigits)
{
    setDoctors({doctor(501, "Dr. Hassan")});
    start();
    for (const auto& [language, shown] : {std::pair{QLocale::English, QString(kDay)},
                                          std::pair{QLocale::Arabic, StringLocalization::toLocalizedDate(
                                                                         kDay, QLocale(QLocale::Arabic))}}) {
        // Done anew for each language, since the form takes its digits from the locale of its
        // window.
        showWindow(language, 1200);
        CreateReservationModal* modal = openCreate();
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->form()->dateField()->shownText(), shown);
        EXPECT_FALSE(modal->form()->dateField()->showsPlaceholder());
        current()->dismiss();
        settle();
    }
    // Makes sure that the expected Arabic text really has an Arabic-Indic zero (U+0660); if it
    // were still in Latin digits, the comparison above would prove nothing.
    EXPECT_TRUE(StringLocalization::toLocalizedDate(kDay, QLocale(QLocale::Arabic)).contains(u'\u0660'));
}

TEST_F(ReservationFormTest, ACreateReachesTheServiceAndTheCreatedDialogShowsItsNumber)
{
    setDoctors({doctor(501, "Dr. Hassan")});
    // Two bookings already on that day, so the new one must get number 3.
    addBooking(kDay);
    addBooking(kDay);
    start();
    CreateReservationModal* modal = openCreate();
    ReservationCreateForm* form = modal->form();
    // The spaces around the name and the Arabic-Indic digits must both be gone in the request: the
    // phone arrives as +9647701234567.
    fill(form, QStringLiteral("  Ali Jabbar "), QStringLiteral("٠٧٧٠١٢٣٤٥٦٧"));
    QTest::mouseClick(form->genderPicker()->segment(QStringLiteral("female")), Qt::LeftButton);
    // The second click on the same segment is meant: it must leave the choice as it is.
    QTest::mouseClick(form->genderPicker()->segment(QStringLiteral("female")), Qt::LeftButton);
    EXPECT_EQ(form->gender(), QStringLiteral("female")) << "a gender is never set back to none";
    form->submit();
    waitUntil([this] { return !createdNames.isEmpty(); });
    settle();

    const QList<Json> sent = bodiesOf("POST", QStringLiteral("/11/reservations/"));
    // Exactly one request, so a submit does not book twice.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]["phone"], "+9647701234567");
    EXPECT_EQ(sent[0]["full_name"], "Ali Jabbar");
    EXPECT_EQ(sent[0]["doctor_id"], 501);
    EXPECT_EQ(sent[0]["gender"], "female");
    EXPECT_EQ(createdNames, QStringList{QStringLiteral("Ali Jabbar")});
    auto* dialog = qobject_cast<ReservationCreatedDialog*>(current()->content());
    ASSERT_NE(dialog, nullptr) << "the form's modal is closed and the created dialog is up";
    ASSERT_TRUE(loaded()->lastCreated);
    EXPECT_EQ(loaded()->lastCreated->bookingOrder, 3);
    EXPECT_EQ(dialog->numberPanel()->numberText(), QStringLiteral("3"));
}

TEST_F(ReservationFormTest, AfterASuccessTheFieldsAreEmptyButTheDateAndDoctorStay)
{
    setDoctors({doctor(501, "Dr. Hassan"), doctor(502, "Dr. Layla")}, 502);
    start();
    // The form as the modal holds it, kept open by an opener that does not close it.
    std::optional<Reservation> created;
    // The callback only stores the booking, so the form stays alive after the success and its
    // cleared fields can be read.
    ReservationCreateForm form(bloc.get(), false, kDay, std::nullopt, preferences.get(), &clientTime,
                               [&](const QString&, const std::optional<Reservation>& r) { created = r; }, {}, {},
                               window.get());
    form.show();
    fill(&form, QStringLiteral("Ali Jabbar"), QStringLiteral("07701234567"));
    form.selectCountry(*findPhoneCountry(QStringLiteral("DE")));
    form.selectCountry(kDefaultPhoneCountry());
    form.notesField()->setPlainText(QStringLiteral("  first visit  "));
    form.submit();
    waitUntil([&] { return created.has_value(); });
    // Notes are trimmed before they are sent, inside as well as out of a modal.
    EXPECT_EQ(bodiesOf("POST", QStringLiteral("/11/reservations/")).value(0)["notes"], "first visit");
    EXPECT_TRUE(form.nameField()->text().isEmpty());
    EXPECT_TRUE(form.phoneField()->text().isEmpty());
    EXPECT_TRUE(form.notesField()->toPlainText().isEmpty());
    EXPECT_TRUE(form.gender().isEmpty());
    EXPECT_EQ(form.country(), kDefaultPhoneCountry());
    EXPECT_TRUE(form.fieldErrors().isEmpty());
    // Date and doctor survive the reset, so a second booking for the same day and doctor needs
    // only the patient's details.
    EXPECT_EQ(form.date(), kDay);
    EXPECT_EQ(form.effectiveDoctorId(), 502);
    // Errors are no longer shown: typing checks nothing until the next submit.
    type(form.nameField(), QStringLiteral("A"));
    // One letter is below the minimum of 2, so an error would show here if the fields were still
    // being checked.
    EXPECT_TRUE(form.fieldErrors().isEmpty());
}

// The body must hold just the keys whose value differs from the stored booking. An edit without a
// difference closes the modal, sends nothing and reports nothing.
TEST_F(ReservationFormTest, AnEditSendsOnlyTheChangedKeysInOrder)
{
    struct Case {
        const char* what;
        QString storedPhone;
        std::function<void(ReservationCreateForm*)> change;
        std::optional<Json> sent; // none: closed with nothing sent
    };
    // In the last row the field shows the same 07712223344 as in the others, but the stored
    // 9647712223344 has no +. The form compares the international number, +9647712223344, with the
    // stored text, so the phone is sent although nobody touched it.
    const Case cases[] = {
        {"no change", QStringLiteral("+9647712223344"), [](ReservationCreateForm*) {}, std::nullopt},
        {"only the notes emptied", QStringLiteral("+9647712223344"),
         [](ReservationCreateForm* f) { f->notesField()->clear(); }, Json{{"notes", ""}}},
        {"name, phone and gender", QStringLiteral("+9647712223344"),
         [](ReservationCreateForm* f) {
             type(f->nameField(), QStringLiteral("Zainab Kareem"));
             type(f->phoneField(), QStringLiteral("07801112222"));
             QTest::mouseClick(f->genderPicker()->segment(QStringLiteral("male")), Qt::LeftButton);
         },
         Json{{"full_name", "Zainab Kareem"}, {"phone", "+9647801112222"}, {"gender", "male"}}},
        {"a stored phone without + left as shown", QStringLiteral("9647712223344"), [](ReservationCreateForm*) {},
         Json{{"phone", "+9647712223344"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::FakeBooking& stored = addBooking(kDay);
        // The stored booking is changed before start(), so that the app loads these values and the
        // form compares against them.
        stored.phone = c.storedPhone;
        stored.notes = QStringLiteral("first visit");
        start();
        const qint64 id = stored.id;
        EditReservationModal* modal = openEdit(listed(id));
        ASSERT_NE(modal, nullptr);
        ReservationCreateForm* form = modal->form();
        // The stored international number is shown in its local form: the dial code goes and a
        // leading 0 comes in.
        EXPECT_EQ(form->phoneField()->text(), QStringLiteral("07712223344"));
        EXPECT_EQ(form->country(), kDefaultPhoneCountry());
        // An edit cannot move a booking to another day or doctor, so those fields do not exist and
        // their getters return null.
        EXPECT_EQ(form->dateField(), nullptr);
        EXPECT_EQ(form->doctorDropdown(), nullptr);
        c.change(form);
        savedNames.clear();
        form->submit();
        // Only a row that sends something reaches the success callback; waiting for it in the
        // first row would never succeed.
        if (c.sent)
            waitUntil([&] { return !savedNames.isEmpty(); });
        settle();
        EXPECT_EQ(current(), nullptr) << "the modal closes";
        // Each round adds its own booking, and the path contains its id, so bodies from earlier
        // rounds are not counted here.
        const QList<Json> bodies = bodiesOf("PATCH", bookingPath(id));
        if (!c.sent) {
            EXPECT_TRUE(bodies.isEmpty());
            EXPECT_TRUE(savedNames.isEmpty()) << "no message";
            continue;
        }
        ASSERT_EQ(bodies.size(), 1);
        // Comparing the dumped text checks the order of the keys as well as their values.
        EXPECT_EQ(bodies[0].dump(), c.sent->dump());
        EXPECT_EQ(savedNames.size(), 1);
    }
}

TEST_F(ReservationFormTest, AnEditNoLongerAllowedClosesTheModalWithoutAnInlineError)
{
    const qint64 id = addBooking(kDay).id;
    start();
    // A copy, taken while the booking is still pending; the form is opened with this outdated
    // version.
    const Reservation shown = listed(id);
    // Checked in elsewhere meanwhile: the service refuses the edit.
    bookings.find(11, id)->state = QStringLiteral("present");
    EditReservationModal* modal = openEdit(shown);
    // The form goes away with its modal, and a QPointer turns null then instead of dangling.
    QPointer<ReservationCreateForm> form = modal->form();
    form->notesField()->setPlainText(QStringLiteral("late"));
    form->submit();
    // This refusal lands in actionError, which belongs to the page, and the form closes. The 422
    // further down lands in updateError, which the open form shows itself.
    waitUntil([this] { return loaded()->actionError.has_value(); });
    settle();
    EXPECT_EQ(current(), nullptr);
    EXPECT_TRUE(savedNames.isEmpty());
    EXPECT_EQ(loaded()->actionError->code, QStringLiteral("RESERVATION_INVALID_STATE"));

    // Any other refusal stays in the form, under its fields.
    service.script(QStringLiteral("PATCH"), bookingPath(id), {.status = 422, .body = Json{{"code", "VALIDATION_ERROR"}}});
    bookings.find(11, id)->state = QStringLiteral("pending");
    bloc->add(ReservationUpdateErrorDismissed{});
    modal = openEdit(shown);
    modal->form()->notesField()->setPlainText(QStringLiteral("late"));
    modal->form()->submit();
    waitUntil([this] { return loaded()->updateError.has_value(); });
    settle();
    // The same modal must still be up, not a newly opened one.
    ASSERT_EQ(qobject_cast<EditReservationModal*>(current()->content()), modal);
    ASSERT_NE(modal->form()->inlineError(), nullptr);
    EXPECT_EQ(modal->form()->inlineError()->label()->text(), QStringLiteral("Please check your input and try again."));
    // What was typed is kept, so the user can correct it and submit again.
    EXPECT_EQ(modal->form()->notesField()->toPlainText(), QStringLiteral("late"));
}

TEST_F(ReservationFormTest, WhileBusyTheFormRefusesInputAndEscapeButTheShellStillCloses)
{
    setDoctors({doctor(501, "Dr. Hassan")});
    start();
    // Set before the submit, so the answer cannot arrive while the busy form is being checked.
    hold("POST", QStringLiteral("/11/reservations/"));
    CreateReservationModal* modal = openCreate();
    ReservationCreateForm* form = modal->form();
    fill(form, QStringLiteral("Ali Jabbar"), QStringLiteral("07701234567"));
    form->submit();
    waitUntil([this] { return loaded()->isCreating; });
    ASSERT_TRUE(form->busy());
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(form->body()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // Busy is shown by fading the fields, and clicks pass through them without effect.
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.6);
    EXPECT_TRUE(form->body()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(form->actions()->busy());

    QTest::keyClick(modal, Qt::Key_Escape);
    settle();
    EXPECT_NE(current(), nullptr) << "Escape is refused while busy";
    QTest::mouseClick(form->actions()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_NE(current(), nullptr) << "so is Cancel";

    // The close button belongs to the modal's shell and not to the form, so the form's busy state
    // does not block it.
    QTest::mouseClick(modal->closeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(current(), nullptr) << "the close button still closes";
    // The request still ends in the holder; no created dialog is shown.
    releaseOnce("POST", QStringLiteral("/11/reservations/"));
    waitUntil([this] { return !loaded()->isCreating; });
    settle();
    // The form was closed before the answer came, so its success callback must not run even though
    // the booking went through.
    EXPECT_TRUE(createdNames.isEmpty());
    EXPECT_EQ(current(), nullptr);
}

// A refresh brings a new state while the create is still under way. The form must not take that
// state for its own success.
TEST_F(ReservationFormTest, ARefreshAnsweredDuringAHeldCreateDoesNotCompleteTheForm)
{
    setDoctors({doctor(501, "Dr. Hassan")});
    start();
    hold("POST", QStringLiteral("/11/reservations/"));
    CreateReservationModal* modal = openCreate();
    fill(modal->form(), QStringLiteral("Ali Jabbar"), QStringLiteral("07701234567"));
    modal->form()->submit();
    waitUntil([this] { return loaded()->isCreating; });
    bloc->add(ReservationRefreshRequested{});
    // One GET comes from start() and the second from the refresh, so two mean that the refresh has
    // reached the service.
    waitUntil([this] { return service.countOf(QStringLiteral("GET"), QStringLiteral("/11/reservations/")) >= 2; });
    settled();
    settle();
    EXPECT_TRUE(createdNames.isEmpty());
    // Still busy after the refresh, because only the answer to the POST may end the wait.
    EXPECT_TRUE(modal->form()->busy());
    releaseOnce("POST", QStringLiteral("/11/reservations/"));
    waitUntil([this] { return !createdNames.isEmpty(); });
    // One entry, so the callback ran once and the refresh did not add a second call.
    EXPECT_EQ(createdNames, QStringList{QStringLiteral("Ali Jabbar")});
}

TEST_F(ReservationFormTest, TheScrollHintShowsWhileMoreFieldsLieBelowAndScrollsOn)
{
    setDoctors({doctor(501, "Dr. Hassan"), doctor(502, "Dr. Layla")});
    // The window is only 420 px high, which limits the card to 85 percent of that, 357 px, and
    // forces the fields to scroll.
    showWindow(QLocale::English, 1000, 420);
    start();
    CreateReservationModal* modal = openCreate();
    ReservationScrollableFields* fields = modal->form()->scrollableFields();
    EXPECT_LE(modal->card()->height(), int(420 * 0.85));
    settle();
    QScrollBar* bar = fields->verticalScrollBar();
    // The rest of the test needs more hidden content than the threshold, or the hint would rightly
    // stay away.
    ASSERT_GT(bar->maximum(), ReservationScrollableFields::kHintThreshold);
    EXPECT_TRUE(fields->hintShown());
    // A visible hint takes clicks; once hidden it lets them through, so it does not block the
    // fields beneath it.
    EXPECT_FALSE(fields->hint()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // One press moves by 80 percent of the visible height, so a fifth of the previous view stays
    // in sight. Near the end the step is cut to what is left.
    const int step = int(fields->viewport()->height() * 0.8);
    QTest::mouseClick(fields->hint()->button(), Qt::LeftButton);
    EXPECT_EQ(bar->value(), std::min(step, bar->maximum()));
    bar->setValue(bar->maximum() - ReservationScrollableFields::kHintThreshold);
    EXPECT_FALSE(fields->hintShown()) << "8 px or less remaining hides it";
    EXPECT_TRUE(fields->hint()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // One pixel more than the threshold remains below, which is the smallest distance at which the
    // hint must come back.
    bar->setValue(bar->maximum() - ReservationScrollableFields::kHintThreshold - 1);
    EXPECT_TRUE(fields->hintShown());

    // A tall window shows every field: no hint.
    window->resize(1000, 1400);
    settle();
    EXPECT_FALSE(fields->hintShown());
}

} // namespace
} // namespace orv

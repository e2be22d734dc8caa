// The "Edit patient" form offscreen: the checks from the first Save, only
// changed fields sent, seeding from stored values, the two frames by window
// width, the toast after the modal closed, and a refusal of the local
// service shown in the form.
#include "patient_fakes.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"
#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/data/repositories/patient_repository_impl.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/patients/presentation/entry/edit_patient_basic_info_cubit.h"
#include "features/patients/presentation/entry/edit_patient_basic_info_form.h"
#include "core/widgets/modal_kit/modal_actions.h"
#include "core/widgets/modal_kit/modal_shell.h"
#include "core/phone/country_dial_chip.h"
#include "core/phone/country_picker_sheet.h"
#include "fake_patients.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/held_calls.h"
#include "support/virtual_time.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"
#include "support/leave_table.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace orv::fake;
using namespace std::chrono_literals;

// Records what each save sends and holds its answer.
class RecordingPatientRepository final : public test::FakePatientRepository {
public:
    // One entry for each save, the id and then the changed fields, such as "5 full_name=Ali
    // Hasan". A field passed as nullopt leaves no trace, so comparing an entry also proves what
    // was not sent.
    QStringList sent;
    test::HeldCalls<PatientProfile> answers;

    QCoro::Task<Result<PatientProfile>> updateBasicInfo(qint64 id, std::optional<QString> name,
                                                        std::optional<QString> gender,
                                                        std::optional<QString> phone) override
    {
        // The order in the entry is name, phone, gender, which differs from the parameter order;
        // expectations with several fields must follow it.
        QStringList keys;
        if (name)
            keys << u"full_name=" + *name;
        if (phone)
            keys << u"phone=" + *phone;
        if (gender)
            keys << u"gender=" + *gender;
        sent << QString::number(id) + u' ' + keys.join(u',');
        // The save stays pending until the test completes the call, which lets a test look at the
        // form while it is saving.
        return answers.call(sent.last());
    }
};

PatientProfile editPatientFormProfile(qint64 id, QString name, QString phone = QStringLiteral("+9647701234567"))
{
    PatientProfile p;
    p.id = id;
    p.fullName = std::move(name);
    p.phone = std::move(phone);
    return p;
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

// Key by key, as a keyboard types (any script).
void typeText(QLineEdit* edit, const QString& text)
{
    // Sends one event for each UTF-16 unit, so a character made of two units would arrive in
    // halves; such text goes through retype instead.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(edit, &press);
    }
}

// Replaces the text as one input (so a character of two UTF-16 units stays whole).
void retype(QLineEdit* edit, const QString& text)
{
    // Select all and Backspace empty the field first, so passing an empty string simply clears it.
    // The input goes through key events, as a user's would, rather than through setText.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
}

class EditPatientFormTest : public ::testing::Test {
protected:
    // The motion switch is global to the process, so TearDown turns it back on for the tests that
    // follow.
    void SetUp() override { Motion::setEnabled(false); }
    void TearDown() override
    {
        // The modal goes first, while the window and its task still exist. A leftover toast is
        // then deleted, because a later test may expect that there is none.
        closeModal();
        if (auto* toast = AppSnackbar::current())
            delete toast;
        Motion::setEnabled(true);
    }

    // Dismisses the open modal, lets its task finish, then drops the task before the window it was
    // started on. With nothing open each step is skipped, so both open() and TearDown can call it
    // freely.
    void closeModal()
    {
        if (window) {
            if (auto* modal = ResponsiveModal::current(window.get()))
                modal->dismiss();
        }
        // The limit of 20 rounds keeps a modal that does not finish from hanging the test; its
        // task is dropped all the same.
        for (int i = 0; i < 20 && task && !task->isReady(); ++i)
            QApplication::processEvents();
        task.reset();
        window.reset();
    }

    // Opens the form over a window of that width for the stored values.
    EditPatientBasicInfoModal* open(int width, QString name, QString phone, std::optional<QString> gender,
                                    bool arabic = false)
    {
        // A test may open the form repeatedly; each call starts with a new window, so pointers
        // from an earlier call must not be kept.
        closeModal();
        window = std::make_unique<QWidget>();
        window->setLocale(QLocale(arabic ? QLocale::Arabic : QLocale::English));
        window->setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        window->resize(width, 760);
        window->show();
        saved.clear();
        // Takes the repository as it is at this moment, which is how a derived fixture puts its
        // own behind the form by replacing the member in SetUp.
        auto cubit = std::make_shared<EditPatientBasicInfoCubit>(std::make_shared<UpdatePatientBasicInfoUseCase>(repository));
        task.emplace(showEditPatientBasicInfoModal(window.get(), cubit, std::move(name), std::move(gender),
                                                   [this](PatientProfile p) {
                                                       // Notes at the moment of the callback whether the
                                                       // modal was still visible, since afterwards the
                                                       // order of closing and reporting could no longer be
                                                       // told.
                                                       auto* modal = ResponsiveModal::current(window.get());
                                                       savedWhileOpen << (modal && modal->isVisible());
                                                       saved << p;
                                                   },
                                                   5, std::move(phone)));
        QApplication::processEvents();
        // Null when no modal was created, which callers that use the result assert against.
        return window->findChild<EditPatientBasicInfoModal*>();
    }
    // Looked up anew on each call because open() replaces the window. The result is null once the
    // form has been deleted.
    EditPatientBasicInfoForm* form() const { return window->findChild<EditPatientBasicInfoForm*>(); }
    void save() { click(form()->actions()->confirmButton()); }
    bool isOpen() const
    {
        // A widget closed with deleteLater stays a child of the window until its deferred delete
        // is delivered. Delivering it here keeps a closed form from counting as open, and it also
        // means that this query can destroy widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChild<EditPatientBasicInfoForm*>() != nullptr;
    }
    QString error(ModalFormField* field) const
    {
        // A field without an error label reads as an empty string, so tests compare text alone.
        return field->errorLabel() ? field->errorLabel()->text() : QString();
    }

    // Held by its interface so that a derived fixture can swap it. The cast in recording() is
    // valid only while the recorder made here is still in place.
    std::shared_ptr<PatientRepository> repository = std::make_shared<RecordingPatientRepository>();
    RecordingPatientRepository& recording() { return static_cast<RecordingPatientRepository&>(*repository); }
    // Declared before the task so that, should both still be set at destruction, the task is
    // destroyed before the window.
    std::unique_ptr<QWidget> window;
    std::optional<QCoro::Task<>> task;
    QList<PatientProfile> saved;
    QList<bool> savedWhileOpen;
};

// The rows share one open form, and their order matters: the first is refused on Save, which turns
// on the live checks that the valid rows rely on.
TEST_F(EditPatientFormTest, ChecksShowFromTheFirstSaveAndThenFollowTheTyping)
{
    open(900, QStringLiteral("Ali Hassan"), QStringLiteral("+9647701234567"), QStringLiteral("male"));
    struct Case {
        const char* name;
        QString fullName;
        QString phone;
        QString nameError;
        QString phoneError;
    };
    const QString nameMessage = QStringLiteral("2–60 characters required");
    const QString phoneMessage = QStringLiteral("Must be 11 digits starting with 07");
    // Thirty placeholders each become an emoji of two UTF-16 units, giving 60 units, the longest
    // name accepted. The added x makes 61, which shows that the limit counts units and not visible
    // characters.
    const QString emoji60 = QString(30, QChar(0)).replace(QChar(0), QStringLiteral("😀"));
    const Case cases[] = {
        {"one letter, spaces around it", QStringLiteral("  A  "), QStringLiteral("07701234567"), nameMessage, {}},
        {"61 units of emoji", emoji60 + u'x', QStringLiteral("07701234567"), nameMessage, {}},
        {"60 units", emoji60, QStringLiteral("07701234567"), {}, {}},
        {"a short phone", QStringLiteral("Ali"), QStringLiteral("0770"), {}, phoneMessage},
        {"Arabic-Indic digits", QStringLiteral("Ali"), QStringLiteral("٠٧٧٠١٢٣٤٥٦٧"), {}, {}},
    };
    // Before the first Save nothing shows, whatever is typed.
    retype(form()->nameInput(), QStringLiteral("A"));
    EXPECT_EQ(error(form()->nameField()), QString());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form()->nameInput()->setText(c.fullName);
        form()->phoneInput()->setText(c.phone);
        // A valid row is not saved, because that would send a request and leave the form waiting
        // for its held answer. Typing the name again is enough, as the live checks are already on.
        if (c.nameError.isEmpty() && c.phoneError.isEmpty()) {
            retype(form()->nameInput(), c.fullName);
            EXPECT_TRUE(form()->errors().isEmpty());
            continue;
        }
        save();
        EXPECT_EQ(error(form()->nameField()), c.nameError);
        EXPECT_EQ(error(form()->phoneField()), c.phoneError);
    }
    // Several saves were pressed above, yet the checks stopped each one before the repository.
    EXPECT_TRUE(recording().sent.isEmpty());

    // Live after the first Save: a correction clears the message at once.
    retype(form()->nameInput(), QStringLiteral("A"));
    EXPECT_EQ(error(form()->nameField()), nameMessage);
    // The two letters are added to the A already there and make "Ali", which is long enough.
    typeText(form()->nameInput(), QStringLiteral("li"));
    EXPECT_EQ(error(form()->nameField()), QString());

    // Letters never reach the phone field.
    retype(form()->phoneInput(), QString());
    // The plus and the minus are dropped along with the letters when typed, so only 0, 7, 7, 7 and
    // 0 remain.
    typeText(form()->phoneInput(), QStringLiteral("07a7b+7-0"));
    EXPECT_EQ(form()->phoneInput()->text(), QStringLiteral("07770"));
}

TEST_F(EditPatientFormTest, SaveSendsOnlyWhatChangedAndNothingChangedClosesWithoutARequest)
{
    open(900, QStringLiteral("Ali Hassan"), QStringLiteral("+9647701234567"), QStringLiteral("other"));
    // The picker shows no choice for "other", and the save below proves that this alone does not
    // count as a change to send.
    EXPECT_EQ(form()->genderPicker()->chosen(), std::nullopt) << "a stored gender other than male or female";
    // Differs from the stored name only by outer spaces, which are trimmed before comparing, so
    // the save has nothing to send and closes with neither callback nor toast.
    retype(form()->nameInput(), QStringLiteral("  Ali Hassan "));
    save();
    EXPECT_TRUE(recording().sent.isEmpty());
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(AppSnackbar::current(), nullptr);

    struct Case {
        const char* name;
        std::function<void(EditPatientBasicInfoForm*)> edit;
        QString sent;
    };
    const Case cases[] = {
        {"only the gender", [](EditPatientBasicInfoForm* f) { click(f->genderPicker()->segment(QStringLiteral("female"))); },
         QStringLiteral("5 gender=female")},
        {"the name trimmed", [](EditPatientBasicInfoForm* f) { retype(f->nameInput(), QStringLiteral(" Ali Hasan ")); },
         QStringLiteral("5 full_name=Ali Hasan")},
        {"the phone in Arabic-Indic digits, sent as E.164",
         [](EditPatientBasicInfoForm* f) { retype(f->phoneInput(), QStringLiteral("٠٧٨٠ ١١١ ٢٢٣٣")); },
         QStringLiteral("5 phone=+9647801112233")},
        {"another country and number",
         [](EditPatientBasicInfoForm* f) {
             // The country is set before the number is typed. The leading 0 of 07911 123456 gives
             // way to +44, so +447911123456 is sent.
             f->setCountry(*findPhoneCountry(QStringLiteral("GB")));
             retype(f->phoneInput(), QStringLiteral("07911 123456"));
         },
         QStringLiteral("5 phone=+447911123456")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder outlives each opening of the form, so the previous row's entry has to go
        // before this row is compared.
        recording().sent.clear();
        open(900, QStringLiteral("Ali Hassan"), QStringLiteral("+9647701234567"), std::nullopt);
        c.edit(form());
        save();
        // Comparing the whole list also proves that one click on Save made exactly one call.
        EXPECT_EQ(recording().sent, QStringList{c.sent});
        // The answer is still held here, so the form and its buttons must both show the save in
        // progress.
        EXPECT_TRUE(form()->saving());
        EXPECT_TRUE(form()->actions()->busy());
        // Releases the held answer so that the save can end before the next row closes this form
        // and opens another.
        recording().answers.complete(editPatientFormProfile(5, QStringLiteral("Ali Hasan")));
    }
}

TEST_F(EditPatientFormTest, StoredValuesSeedTheFieldsAndTheCountry)
{
    struct Case {
        QString stored;
        QString region;
        QString shown;
    };
    // An Iraqi number is shown in its national form with a leading 0, so +9647701234567 becomes
    // 07701234567, while the Egyptian one is shown without a 0. The malformed third value is still
    // shown for correction: its spaces go and 1234 becomes 01234.
    const Case cases[] = {
        {QStringLiteral("+9647701234567"), QStringLiteral("IQ"), QStringLiteral("07701234567")},
        {QStringLiteral("+201001234567"), QStringLiteral("EG"), QStringLiteral("1001234567")},
        {QStringLiteral("+964 12 34"), QStringLiteral("IQ"), QStringLiteral("01234")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        open(900, QStringLiteral("  Sara Ali "), c.stored, QStringLiteral("female"));
        EXPECT_EQ(form()->country().regionCode, c.region);
        EXPECT_EQ(form()->countryChip()->country().regionCode, c.region);
        EXPECT_EQ(form()->phoneInput()->text(), c.shown);
        // The name is seeded exactly as stored, outer spaces included; trimming belongs to saving.
        EXPECT_EQ(form()->nameInput()->text(), QStringLiteral("  Sara Ali "));
        EXPECT_EQ(form()->genderPicker()->chosen(), QStringLiteral("female"));
        EXPECT_EQ(form()->phoneInput()->layoutDirection(), Qt::LeftToRight);
    }
}

TEST_F(EditPatientFormTest, APastedNumberKeepsAllItsDigitsAndMayBringItsCountry)
{
    // The pasted texts are longer than the digits they carry: 0770-123-4567 has 13 characters for
    // 11 digits. A length limit applied before the separators are removed would cut off the end of
    // the number.
    const struct {
        const char* pasted;
        const char* shown;
        const char* region;
    } cases[] = {
        {"0770-123-4567", "07701234567", "IQ"},
        {"+964 (770) 123-4567", "07701234567", "IQ"},
        {"+20 100 123 4567", "1001234567", "EG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        open(900, QStringLiteral("Sara Ali"), QStringLiteral("+9647709999999"), QStringLiteral("female"));
        form()->phoneInput()->setFocus();
        // With everything selected, the paste replaces the stored number instead of adding to it.
        form()->phoneInput()->selectAll();
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        form()->phoneInput()->paste();
        EXPECT_EQ(form()->phoneInput()->text(), QString::fromUtf8(c.shown));
        // The form starts with an Iraqi number, so EG in the last row can only come from the
        // pasted +20.
        EXPECT_EQ(form()->country().regionCode, QString::fromUtf8(c.region));
        EXPECT_EQ(form()->countryChip()->country().regionCode, QString::fromUtf8(c.region));
    }
}

TEST_F(EditPatientFormTest, ACountryPickedFromTheFilteredListIsTheFormsCountry)
{
    open(1200, QStringLiteral("Ali Hassan"), QStringLiteral("+9647701234567"), QStringLiteral("male"));
    click(form()->countryChip());
    // Lets the overlay appear before it is looked up.
    QApplication::processEvents();
    CountryPickerOverlay* overlay = CountryPickerOverlay::current();
    ASSERT_NE(overlay, nullptr);
    QTest::keyClicks(overlay->sheet()->searchField(), QStringLiteral("Jordan"));
    QListWidget* list = overlay->sheet()->list();
    // Stops here unless the filter left a single row, since the click below takes the first row
    // for Jordan.
    ASSERT_EQ(list->count(), 1);
    const QPoint row = list->visualItemRect(list->item(0)).center();
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    // As the event loop does: the overlay is gone before anything queued to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The choice reaches the form through queued events, and a few rounds deliver those that are
    // queued by others.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(form()->country().regionCode, QStringLiteral("JO"));
    EXPECT_EQ(form()->countryChip()->country().regionCode, QStringLiteral("JO"));
}

TEST_F(EditPatientFormTest, NarrowWindowsGetTheSheetAndWideOnesTheDialog)
{
    // 599 and 600 are the two sides of the boundary: the sheet is used below 600 and the dialog
    // from 600 up.
    auto* narrow = open(599, QStringLiteral("Ali Hassan"), QStringLiteral("+9647701234567"), std::nullopt);
    ASSERT_NE(narrow, nullptr);
    EXPECT_TRUE(narrow->isSheet());
    EXPECT_NE(window->findChild<MobileModalSheet*>(), nullptr);

    auto* wide = open(600, QStringLiteral("Ali Hassan"), QStringLiteral("+9647701234567"), std::nullopt);
    ASSERT_NE(wide, nullptr);
    EXPECT_FALSE(wide->isSheet());
    EXPECT_LE(wide->shell()->card()->width(), EditPatientBasicInfoModal::kMaxWidth);
    // Its close button closes it.
    click(wide->shell()->closeButton());
    // Nothing was typed, so the cross closes the form at once without asking.
    EXPECT_FALSE(isOpen());
}

// A typed name or phone is asked about before the cross, Escape, a click
// outside or the sheet's cross drops it.
TEST_F(EditPatientFormTest, ATypedChangeAsksBeforeEveryWayOut)
{
    // One width on each side of the 600 boundary, so both the dialog and the sheet go through the
    // whole table.
    for (const int width : {900, 480}) {
        SCOPED_TRACE(width);
        test::LeavePlace place;
        place.open = [&](const QLocale& locale) {
            open(width, QStringLiteral("Ali Hassan"), QStringLiteral("+9647701234567"), QStringLiteral("male"),
                 locale.language() == QLocale::Arabic);
        };
        // Passed as a function because each opening makes a new window, and a stored pointer would
        // dangle after the next one.
        place.window = [&] { return window.get(); };
        place.type = [&] { retype(form()->phoneInput(), QStringLiteral("07709876543")); };
        place.isOpen = [&] { return isOpen(); };
        // Also looked up at the time of use, for the same reason; the ways below run after later
        // openings too.
        const auto modal = [&] { return window->findChild<EditPatientBasicInfoModal*>(); };
        // The two frames have different widgets for the cross, for taking Escape and for the area
        // outside the card, so each way picks its target by width. The casts give both branches of
        // a conditional one pointer type. The point (3, 3) lies in the corner, away from the card.
        place.ways = {
            {"cross", [&] { click(width > 600 ? static_cast<QWidget*>(modal()->findChild<ModalShell*>()->closeButton())
                                              : modal()->findChild<MobileModalSheet*>()->closeButton()); }},
            {"escape", [&] { QTest::keyClick(width > 600 ? static_cast<QWidget*>(modal()->findChild<ModalShell*>())
                                                         : ResponsiveModal::current(window.get()), Qt::Key_Escape); }},
            {"barrier", [&] { QTest::mouseClick(width > 600 ? static_cast<QWidget*>(modal()->findChild<ModalShell*>())
                                                            : ResponsiveModal::current(window.get()),
                                                Qt::LeftButton, {}, QPoint(3, 3)); }},
        };
        place.cleanUp = [&] { closeModal(); };
        test::expectLeaveTable(place);
    }
    EXPECT_TRUE(recording().sent.isEmpty()) << "a dismissal sends nothing";
}

// Runs in Arabic with the answer held, so the form can be checked before and after the save
// completes.
TEST_F(EditPatientFormTest, SuccessClosesFirstThenHandsOnTheProfileOnceAndToastsItsName)
{
    open(900, QStringLiteral("Ali Hassan"), QStringLiteral("+9647701234567"), std::nullopt, true);
    retype(form()->nameInput(), QStringLiteral("علي حسن"));
    save();
    // While saving the back action cannot close it.
    window->findChild<EditPatientBasicInfoModal*>()->cancel();
    EXPECT_TRUE(isOpen());
    // The answer carries a longer name than the one typed, which shows that the toast takes its
    // name from the returned profile and not from the field.
    recording().answers.complete(editPatientFormProfile(5, QStringLiteral("علي حسن الكبير")));
    EXPECT_FALSE(isOpen());
    ASSERT_EQ(saved.size(), 1);
    // A single false means that the callback ran once and that the modal was no longer visible by
    // then.
    EXPECT_EQ(savedWhileOpen, QList<bool>{false});
    ASSERT_NE(AppSnackbar::current(), nullptr);
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("تم تحديث بيانات علي حسن الكبير"));
}

// ---- against the local test service

class EditPatientServiceTest : public EditPatientFormTest {
protected:
    // Builds the real client stack in order: the service listens before its address is read, the
    // tokens are set before the client is made, and the clinic is saved before a request needs it.
    void SetUp() override
    {
        EditPatientFormTest::SetUp();
        ASSERT_TRUE(service.listen());
        session.addUser(QStringLiteral("+9647700000001"), Json{{"id", 101}, {"full_name", "Dr. Layla Hassan"}});
        const auto pair = session.signIn(QStringLiteral("+9647700000001"));
        tokens.accessToken = pair.accessToken;
        tokens.refreshToken = pair.refreshToken;
        status.setAuthenticated();
        api = std::make_unique<ApiClient>(tokens, status, *clinicPrefs,
                                          HttpClientOptions{service.baseUrl(), 30s, 30s, 30s}, clientTime, clientTime);
        ClinicSelection clinic;
        // The same clinic number under which the patients are added below.
        clinic.id = 11;
        ASSERT_TRUE(clinicPrefs->saveClinic(clinic));
        auto remote = std::make_shared<PatientRemoteDataSourceImpl>(api->http(), clientTime);
        // Replaces the recorder, so recording() must not be called in tests of this fixture; they
        // look at the requests the service received instead.
        repository = std::make_shared<PatientRepositoryImpl>(remote, clinicPrefs);
        patients.addPatient(11, Json{{"id", 5}, {"full_name", "Ali Hassan"}, {"phone", "+9647701234567"}});
        // This second patient exists for her phone number, which the tests enter for patient 5 to
        // provoke a refusal.
        patients.addPatient(11, Json{{"id", 6}, {"full_name", "Zainab Ali"}, {"phone", "+9647703334444"}});
    }

    void waitUntil(const std::function<bool()>& done)
    {
        // Gives up after 400 waits of 5 ms, about 2 seconds, without reporting it, so callers
        // check the condition again afterwards.
        for (int i = 0; i < 400 && !done(); ++i)
            QTest::qWait(5);
    }

    // The service and the client each have their own clock, so moving one leaves the other where
    // it is.
    test::VirtualTime serviceTime;
    test::VirtualTime clientTime;
    FakeService service{serviceTime};
    FakeSession session{service};
    FakePatients patients{service, &session};
    MemoryAuthLocalDataSource tokens;
    AuthStatusNotifier status;
    std::unique_ptr<ApiClient> api;
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> clinicPrefs = std::make_shared<ClinicPreferencesService>(store);
};

TEST_F(EditPatientServiceTest, ADuplicatePhoneIsRefusedInTheFormAndTheNextEditClearsIt)
{
    open(900, QStringLiteral("Ali Hassan"), QStringLiteral("+9647701234567"), std::nullopt);
    // The national form of +9647703334444, which already belongs to patient 6. The form's own
    // checks accept it, so the refusal comes from the service.
    retype(form()->phoneInput(), QStringLiteral("07703334444"));
    save();
    waitUntil([this] { return form()->failureBox() != nullptr; });
    ASSERT_NE(form()->failureBox(), nullptr);
    EXPECT_FALSE(form()->failureBox()->label()->text().isEmpty());
    EXPECT_TRUE(isOpen());
    // The refused number stays in the field so that the user can correct it.
    EXPECT_EQ(form()->phoneInput()->text(), QStringLiteral("07703334444"));
    const auto& last = service.requests().last();
    EXPECT_EQ(last.method, QStringLiteral("PATCH"));
    // The name was left alone, so the body holds the phone and nothing else.
    EXPECT_EQ(last.json, (Json{{"phone", "+9647703334444"}}));

    // One edit is enough to remove the failure box, without another save.
    QTest::keyClick(form()->phoneInput(), Qt::Key_Backspace);
    EXPECT_EQ(form()->failureBox(), nullptr);

    retype(form()->phoneInput(), QStringLiteral("07709998888"));
    retype(form()->nameInput(), QStringLiteral("Ali H. Hassan"));
    save();
    waitUntil([this] { return !saved.isEmpty(); });
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].fullName, QStringLiteral("Ali H. Hassan"));
    // Both fields changed this time, and both travel in one request.
    EXPECT_EQ(service.requests().last().json, (Json{{"full_name", "Ali H. Hassan"}, {"phone", "+9647709998888"}}));
    ASSERT_NE(AppSnackbar::current(), nullptr);
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Ali H. Hassan's details updated"));
}

// The form laid out whole in both frames and the four looks.
TEST_F(EditPatientServiceTest, TheFormLaysOutInItsLooksAndFrames)
{
    // Two themes, two languages and two widths make eight passes, each checked in three states:
    // freshly seeded, with errors, and refused by the service.
    for (const bool dark : {false, true}) {
        for (const bool arabic : {false, true}) {
            // Applied before the form is opened, so its widgets are created under the look being
            // checked.
            AppTheme::apply(AppTheme::of(dark, QLocale(arabic ? QLocale::Arabic : QLocale::English)), qApp);
            for (const int width : {900, 420}) {
                const QString look = QString::fromLatin1(arabic ? "ar" : "en") + (dark ? u"-dark" : u"-light")
                                     + (width < 600 ? u"-sheet" : u"-dialog");
                open(width, QStringLiteral("Ali Hassan"), QStringLiteral("+9647701234567"), QStringLiteral("male"), arabic);
                test::expectSoundLayout(*window, QStringLiteral("edit-patient-1-seeded-") + look);
                test::expectEveryControlFound(*window, QStringLiteral("edit-patient-1-seeded-") + look);
                // The one-letter name makes the save fail in the form, so no request is sent while
                // the foreign number is on display.
                retype(form()->nameInput(), QStringLiteral("A"));
                form()->setCountry(*findPhoneCountry(QStringLiteral("GB")));
                retype(form()->phoneInput(), QStringLiteral("07911 123456"));
                save();
                // The errors bring the scroll bar in; the body takes its width on the next pass.
                QApplication::processEvents();
                QApplication::processEvents();
                test::expectSoundLayout(*window, QStringLiteral("edit-patient-2-errors-foreign-") + look);
                test::expectEveryControlFound(*window, QStringLiteral("edit-patient-2-errors-foreign-") + look);
                // The country goes back before the number is typed, since 07703334444 matches
                // patient 6 only as an Iraqi number. With the stored name restored as well, the
                // phone is the only change.
                form()->setCountry(kDefaultPhoneCountry());
                retype(form()->nameInput(), QStringLiteral("Ali Hassan"));
                retype(form()->phoneInput(), QStringLiteral("07703334444"));
                save();
                // A refusal changes nothing in the service, so the same number is a duplicate
                // again in the next pass.
                waitUntil([this] { return form()->failureBox() != nullptr; });
                QApplication::processEvents();
                test::expectSoundLayout(*window, QStringLiteral("edit-patient-3-duplicate-") + look);
                test::expectEveryControlFound(*window, QStringLiteral("edit-patient-3-duplicate-") + look);
                EXPECT_NE(form()->failureBox(), nullptr);
            }
        }
    }
    // The theme belongs to the whole application, so the light English one is put back for later
    // tests.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

} // namespace
} // namespace orv

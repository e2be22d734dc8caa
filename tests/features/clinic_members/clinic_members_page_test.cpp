// The staff page and its dialogs over the real state holder and the local
// test service's demo staff of clinic 11.
#include "features/clinic_members/presentation/state/clinic_members_bloc.h"
#include "features/clinic_members/presentation/pages/clinic_members_windows_page.h"
#include "features/clinic_members/presentation/pages/clinic_members_windows_page/add_member_dialog.h"
#include "features/clinic_members/presentation/pages/clinic_members_windows_page/member_list.h"

#include "members_stack.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/phone/country_dial_chip.h"
#include "core/phone/phone_input_filter.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/shared_controls.h"
#include "support/qstring_printer.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::clinic_members;
using namespace orv::test;

namespace {

// Path of the whole staff collection, used for the GET and POST scripts and counts. One member's
// path is this plus the user id and a slash, so the removal test holds /11/settings/members/9001/.
const QString kMembers = QStringLiteral("/11/settings/members/");
// Demo staff of clinic 11 besides the signed-in doctor.
constexpr qint64 kZainab = 9001;

// Builds an expected error map to compare with the dialog's errors(). The keys are field names
// such as "phone"; if a key is listed twice, the later text replaces the earlier one.
QHash<QString, QString> messages(std::initializer_list<std::pair<const char*, QString>> list)
{
    QHash<QString, QString> out;
    for (const auto& [key, text] : list)
        out.insert(QString::fromLatin1(key), text);
    return out;
}

class ClinicMembersPageTest : public ::testing::Test {
protected:
    // Nothing here waits for the first load, so a test that reads the roster has to call
    // waitLoaded() before it does.
    void SetUp() override { open(); }

    // Can be called again inside a test to start over with a fresh window, holder and page on the
    // same stack. What the service already holds, scripted answers included, carries over to the
    // new page.
    void open()
    {
        // The page is a child of the window and dies with it. Clearing the pointer before the
        // window is replaced keeps it from pointing at a deleted page.
        page = nullptr;
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        bloc = std::make_shared<ClinicMembersBloc>(stack.members);
        page = new ClinicMembersWindowsPage(bloc, window.get());
        layout->addWidget(page);
        window->show();
    }

    // True only when the roster is loaded, no write is running and the result of the last write
    // has been cleared again. Loading, error and forbidden states count as unsettled because
    // loaded() is null for them.
    bool settled() const
    {
        const auto* l = loaded();
        return l && !l->writing() && !l->mutationError && !l->addResult && !l->roleChangedName && !l->removedName;
    }
    // Needs the roster pane on the page as well as a settled state. A failed ASSERT here leaves
    // only this helper: the calling test is marked as failed but carries on with its next line.
    void waitLoaded() { ASSERT_TRUE(QTest::qWaitFor([&] { return page->roster() && settled(); }, 5000)); }
    void waitIdle() { ASSERT_TRUE(QTest::qWaitFor([&] { return settled(); }, 5000)); }
    // Points into the holder's current state and is null for any other kind of state. Read it
    // afresh after each step instead of keeping the pointer across a state change.
    const ClinicMembersLoaded* loaded() const { return std::get_if<ClinicMembersLoaded>(&bloc->state()); }
    // Dereferences loaded() unchecked, so it may be called only while the roster is loaded.
    // openAdd() and roleId() inherit that condition.
    const QList<ClinicRoleOption>& options() const { return loaded()->roster.roleOptions; }

    // Looks the row up anew on each call, so it follows the roster as it changes. Null means that
    // no row has this user, which is how the removal test sees that Zainab is gone. The page must
    // already show its roster.
    MemberRow* row(qint64 userId) const
    {
        for (MemberRow* r : page->roster()->rows())
            if (r->member().userId == userId)
                return r;
        return nullptr;
    }

    // Gives null both when no modal was opened and when the modal's content is something other
    // than the add dialog.
    AddMemberDialog* openAdd()
    {
        ResponsiveModal* modal = page->openAddMemberDialog(options());
        return modal ? qobject_cast<AddMemberDialog*>(modal->content()) : nullptr;
    }

    // The name is set in one go, but the phone number is typed key by key. QLineEdit does not run
    // its validator on setText(), so only typing sends the number through the field's input
    // filter.
    static void fill(AddMemberDialog* d, const QString& name, const QString& phone)
    {
        d->nameField()->edit()->setText(name);
        d->phoneField()->edit()->clear();
        QTest::keyClicks(d->phoneField()->edit(), phone);
    }

    // Takes the id from the loaded options by English name, so the tests do not depend on fixed
    // role ids. A name that no option carries gives 0.
    qint64 roleId(const char* nameEn) const
    {
        for (const auto& o : options())
            if (o.nameEn == QLatin1String(nameEn))
                return o.id;
        return 0;
    }

    // An empty string means that no snackbar is showing, so a comparison with an expected message
    // fails cleanly instead of reading a null pointer.
    QString snackbar() const { return AppSnackbar::current() ? AppSnackbar::current()->message() : QString(); }
    // Counts every add request since the stack was made, refused ones included. It does not start
    // again at zero when a dialog is closed or open() is called.
    int posts() const { return stack.service.countOf(QStringLiteral("POST"), kMembers); }

    // Members are destroyed in reverse order: the window with its page first, then the holder,
    // then the stack whose repository the holder was built on. Keep the stack declared first.
    MembersStack stack;
    std::shared_ptr<ClinicMembersBloc> bloc;
    std::unique_ptr<QWidget> window;
    ClinicMembersWindowsPage* page = nullptr;
};

} // namespace

// Runs the page against three scripted answers to its first request. Only a 403 that carries
// PERMISSION_DENIED leads to the managers notice; a bare 403 and a 500 both end in the error view,
// from which a retry must bring the roster.
TEST_F(ClinicMembersPageTest, TheServicesRefusalShowsManagersOnlyAndAnyOtherFailureTheErrorWithItsRetry)
{
    // The null pointers steer the checks: a case without forbiddenTitle is expected to show the
    // error view, and one without errorMessage leaves the wording of the error unchecked.
    struct Case {
        const char* name;
        int status;
        Json body;
        const char* forbiddenTitle;
        const char* errorMessage;
    };
    const Case cases[] = {
        {"refused", 403, Json{{"code", "PERMISSION_DENIED"}}, "Managers only", nullptr},
        {"forbidden without the code", 403, Json::object(), nullptr,
         "You don't have permission to do this."},
        {"server", 500, Json(), nullptr, nullptr},
    };
    // The load started by SetUp has to finish first. Otherwise its request could take the refusal
    // scripted for the first case.
    waitLoaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted before open(), so that the answer is in place when the new page asks for the
        // staff.
        stack.service.script(QStringLiteral("GET"), kMembers, fake::FakeScript{.status = c.status, .body = c.body});
        open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !std::holds_alternative<ClinicMembersLoading>(bloc->state()); }, 5000));
        // Gives the event loop one more pass after the state has changed, before the page's title
        // and body are read.
        QTest::qWait(0);
        EXPECT_EQ(page->title(), u"Staff");
        // The body is one widget, so at most one of the two casts succeeds, and that tells which
        // view the page chose.
        auto* forbidden = qobject_cast<CenteredNotice*>(page->body());
        auto* error = qobject_cast<Qv2ErrorState*>(page->body());
        if (c.forbiddenTitle) {
            ASSERT_NE(forbidden, nullptr);
            EXPECT_EQ(forbidden->title(), QString::fromUtf8(c.forbiddenTitle));
            EXPECT_EQ(forbidden->message(), u"Only a clinic manager can add or remove staff.");
            EXPECT_TRUE(forbidden->findChildren<Qv2Hover*>().isEmpty());
            continue;
        }
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->titleLabel()->text(), u"Couldn't load staff");
        if (c.errorMessage) {
            EXPECT_EQ(error->messageLabel()->text(), QString::fromUtf8(c.errorMessage));
        }
        // The scripted refusal was used up by the first request, so the retry reaches the demo
        // data and the three staff members appear.
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        waitLoaded();
        EXPECT_EQ(page->roster()->rows().size(), 3);
    }
}

// Reads the demo rows as the page shows them, then feeds an edited copy of the state to a separate
// pane for two cases the demo staff do not cover. The holder's own state stays untouched.
TEST_F(ClinicMembersPageTest, RowsShowRoleBadgesAndTheLocalPhoneAndANotOfferedRoleMakesNoManager)
{
    waitLoaded();
    MemberRow* doctor = row(fake::kDemoOneClinicUserId);
    ASSERT_NE(doctor, nullptr);
    EXPECT_TRUE(doctor->avatar()->isManagerTile());
    QStringList badges;
    for (auto* b : doctor->badges())
        badges << b->label();
    EXPECT_EQ(badges, (QStringList{QStringLiteral("Physician"), QStringLiteral("Manager")}));
    EXPECT_EQ(row(kZainab)->roleText(), u"Secretary");
    EXPECT_TRUE(row(kZainab)->showsDot());
    EXPECT_EQ(row(kZainab)->phoneText(), u"07801112211");
    EXPECT_FALSE(row(kZainab)->avatar()->isManagerTile());
    EXPECT_TRUE(row(kZainab)->badges().isEmpty());

    // A role without names, and one the options do not hold.
    ClinicMembersLoaded state = *loaded();
    // The second member loses both role names and must show neither text nor dot. The first keeps
    // its names but gets a role id outside the options, so it has one badge left and no manager
    // tile.
    state.roster.members[1].roleNameAr.clear();
    state.roster.members[1].roleNameEn = QString();
    state.roster.members[0].roleId = 999999;
    // A pane outside the page takes its content from setState() alone, so the edited state can be
    // shown without a request.
    RosterPane pane({});
    pane.setState(state);
    EXPECT_TRUE(pane.rows()[1]->roleText().isEmpty());
    EXPECT_FALSE(pane.rows()[1]->showsDot());
    EXPECT_FALSE(pane.rows()[0]->avatar()->isManagerTile());
    EXPECT_EQ(pane.rows()[0]->badges().size(), 1);
}

// Feeds a separate pane with made-up rosters, so it needs neither the loaded staff nor
// waitLoaded().
TEST_F(ClinicMembersPageTest, TheCountTakesEveryPluralFormWithTheLanguagesDigits)
{
    // One count for each Arabic plural category: 0 is zero, 1 one, 2 two, 3 few, 11 many and 100
    // other. The forms for 0, 1 and 2 are words alone; from 3 on the number appears in
    // Arabic-Indic digits.
    const std::pair<int, const char*> cases[] = {
        {0, "لا أعضاء"}, {1, "عضو واحد"}, {2, "عضوان"}, {3, "٣ أعضاء"}, {11, "١١ عضوًا"}, {100, "١٠٠ عضو"},
    };
    RosterPane pane({});
    pane.setLocale(QLocale(QLocale::Arabic, QLocale::Iraq));
    for (const auto& [count, expected] : cases) {
        SCOPED_TRACE(count);
        // A new state for each count with user ids from 1 to count, so no two members of a roster
        // share an id.
        ClinicMembersLoaded state;
        for (int i = 0; i < count; ++i)
            state.roster.members.append(ClinicMember{.userId = i + 1, .fullName = QStringLiteral("M"), .phone = {},
                                                     .roleId = 0, .roleNameAr = {}, .roleNameEn = {}});
        pane.setState(state);
        // The expected Arabic text goes through bidiIsolate() because the pane's text carries the
        // same isolation. The English text further down is compared without it.
        EXPECT_EQ(pane.countText(), bidiIsolate(QString::fromUtf8(expected)));
        EXPECT_EQ(pane.emptyNotice() != nullptr, count == 0);
    }
    // The same pane switches language and gets an empty roster, which must bring the English
    // wording of both the count and the empty notice.
    pane.setLocale(QLocale(QLocale::English));
    pane.setState(ClinicMembersLoaded{});
    EXPECT_EQ(pane.countText(), u"No members");
    ASSERT_NE(pane.emptyNotice(), nullptr);
    EXPECT_EQ(pane.emptyNotice()->title(), u"No staff yet");
    EXPECT_NE(pane.emptyAddButton(), nullptr);
}

// Holds the service's answer in both halves, so the page can be examined while the write is still
// running. Between them, the completed add has to leave the page ready for the removal.
TEST_F(ClinicMembersPageTest, AnyWriteTurnsEveryWriteControlOffAndOnlyTheBusyMembersRowSpins)
{
    waitLoaded();
    // Some rows may have no change button, and those are passed over. Where there is one, the
    // remove button is expected too and both must be off.
    const auto allOff = [&] {
        EXPECT_FALSE(page->roster()->addButton()->isEnabled());
        for (MemberRow* r : page->roster()->rows()) {
            if (r->changeRoleButton()) {
                EXPECT_FALSE(r->changeRoleButton()->isEnabled());
                EXPECT_FALSE(r->removeButton()->isEnabled());
            }
        }
    };
    // An add in flight: no row spins.
    stack.hold(QStringLiteral("POST"), kMembers);
    AddMemberDialog* add = openAdd();
    ASSERT_NE(add, nullptr);
    fill(add, QStringLiteral("Ali Hadi"), QStringLiteral("07812345678"));
    add->selectRole(roleId("Secretary"));
    // Two calls are needed: the first checks the input and moves to the confirming step, the
    // second sends the request.
    add->submit();
    add->submit();
    // Checked without running the event loop in between, so the state must already say adding when
    // submit() returns.
    ASSERT_TRUE(loaded()->adding);
    allOff();
    for (MemberRow* r : page->roster()->rows())
        EXPECT_EQ(r->spinner(), nullptr);
    // Arrival is judged by a request count above zero. That holds the release back correctly only
    // for the first POST of a test; after an earlier one it would release at once.
    stack.releaseWhenArrived(QStringLiteral("POST"), kMembers);
    waitIdle();
    EXPECT_EQ(snackbar(), u"Ali Hadi added to your clinic.");

    // A removal: its confirmation sends at once and closes; the row spins.
    const QString path = kMembers + QString::number(kZainab) + QLatin1Char('/');
    stack.hold(QStringLiteral("DELETE"), path);
    ResponsiveModal* confirm = page->openRemoveMemberDialog(row(kZainab)->member());
    ASSERT_NE(confirm, nullptr);
    auto* body = confirm->findChild<QLabel*>(QStringLiteral("removeMemberBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->text(), u"Zainab Ali will lose access to this clinic. Their past records and history stay.");
    // The click may delete the dialog, so it is watched through a QPointer. Already deleted and
    // merely hidden both count as closed.
    QPointer<ResponsiveModal> guard(confirm);
    QTest::mouseClick(confirm->findChild<DialogActions*>()->confirmButton(), Qt::LeftButton);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
    // The answer is still held here, so the busy id must be set by the click itself and not by the
    // service's reply.
    ASSERT_EQ(loaded()->busyUserId, kZainab);
    allOff();
    // Compares the presence of a spinner with the id in each row, which fails both for a missing
    // spinner at Zainab and for an extra one elsewhere.
    for (MemberRow* r : page->roster()->rows())
        EXPECT_EQ(r->spinner() != nullptr, r->member().userId == kZainab);
    stack.releaseWhenArrived(QStringLiteral("DELETE"), path);
    waitIdle();
    EXPECT_EQ(snackbar(), u"Zainab Ali was removed from your clinic.");
    EXPECT_EQ(row(kZainab), nullptr);
    EXPECT_TRUE(page->roster()->addButton()->isEnabled());
}

// Calls membersNotice() directly with made-up states, without a page or service. The cases with
// two results set show which one wins.
TEST(ClinicMembersNoticeTest, AFailureWinsOverEveryOtherNoticeAndEachHasItsTextInBothLanguages)
{
    const ClinicMember ali{.userId = 7, .fullName = QStringLiteral("Ali"), .phone = {}, .roleId = 1,
                           .roleNameAr = {}, .roleNameEn = {}};
    const Failure exists{FailureKind::Validation, QStringLiteral("MEMBER_ALREADY_EXISTS")};
    // A field left out of the state's initializer keeps its default, so each case names only the
    // results that matter to it.
    struct Case {
        const char* name;
        ClinicMembersLoaded state;
        AppSnackbarVariant variant;
        const char* en;
        const char* ar;
    };
    // The order shown is failure over removal, an added member over a role change, and a role
    // change over a removal. The name X belongs to the losing result and must not turn up in the
    // text. The flag in AddMemberResult picks the wording: true for a new account, false for an
    // existing one.
    const Case cases[] = {
        {"failure and removal",
         {.mutationError = exists, .removedName = QStringLiteral("Ali")},
         AppSnackbarVariant::error,
         "That person is already a member of this clinic.",
         "هذا الشخص عضو في هذه العيادة بالفعل."},
        {"added new", {.addResult = AddMemberResult{ali, true}, .roleChangedName = QStringLiteral("X")},
         AppSnackbarVariant::success, "Ali added to your clinic.", "تمت إضافة Ali إلى عيادتك."},
        {"added existing", {.addResult = AddMemberResult{ali, false}}, AppSnackbarVariant::success,
         "Ali already has an account — added to your clinic.", "لدى Ali حساب بالفعل — تمت إضافته إلى عيادتك."},
        {"role changed", {.roleChangedName = QStringLiteral("Ali"), .removedName = QStringLiteral("X")},
         AppSnackbarVariant::success, "Ali's role was updated.", "تم تحديث دور Ali."},
        {"removed", {.removedName = QStringLiteral("Ali")}, AppSnackbarVariant::success,
         "Ali was removed from your clinic.", "تمت إزالة Ali من عيادتك."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto en = membersNotice(c.state, AppLocalizations::of(QLocale(QLocale::English)));
        const auto ar = membersNotice(c.state, AppLocalizations::of(QLocale(QLocale::Arabic)));
        // Both results are optional and are dereferenced below, so the case stops here if either
        // is missing.
        ASSERT_TRUE(en && ar);
        EXPECT_EQ(en->variant, c.variant);
        EXPECT_EQ(en->message, QString::fromUtf8(c.en));
        EXPECT_EQ(ar->message, QString::fromUtf8(c.ar));
    }
    // A state without any result gives no notice at all.
    EXPECT_FALSE(membersNotice(ClinicMembersLoaded{}, AppLocalizations::of(QLocale(QLocale::English))));
}

// Bad input must stay unmarked until the first submit; from then on each change is checked again.
// The table covers the first submit, the part after it the later changes.
TEST_F(ClinicMembersPageTest, TheAddDialogChecksFromTheFirstSubmitOnAndAgainOnEveryChange)
{
    waitLoaded();
    const QString jordan = QStringLiteral("JO");
    struct Case {
        const char* name;
        QString fullName, phone;
        const char* region;
        bool role;
        QHash<QString, QString> errors;
    };
    const QString name = QStringLiteral("A name is required");
    const QString required = QStringLiteral("A phone number is required");
    const QString iraqi = QStringLiteral("Must be 11 digits starting with 07");
    const QString other = QStringLiteral("Enter a valid phone number");
    // The two Iraqi cases break one rule each: 0781234 starts with 07 but has 7 digits,
    // 08123456789 has 11 digits but starts with 08. A name or phone made of spaces counts as
    // missing.
    const Case cases[] = {
        {"all empty", {}, {}, "IQ", false,
         messages({{"name", name}, {"phone", required}, {"role", QStringLiteral("Choose a role")}})},
        {"blank name, spaces for a phone", QStringLiteral("  "), QStringLiteral("   "), "IQ", true,
         messages({{"name", name}, {"phone", required}})},
        {"short Iraqi number", QStringLiteral("Ali"), QStringLiteral("0781234"), "IQ", true,
         messages({{"phone", iraqi}})},
        {"Iraqi number not starting 07", QStringLiteral("Ali"), QStringLiteral("08123456789"), "IQ", true,
         messages({{"phone", iraqi}})},
        {"Jordanian number too short", QStringLiteral("Ali"), QStringLiteral("0791"), "JO", true,
         messages({{"phone", other}})},
    };
    // Each case opens a dialog of its own, because one that has been submitted already checks on
    // every change and could no longer show the silent state before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddMemberDialog* d = openAdd();
        ASSERT_NE(d, nullptr);
        // The country is chosen before the number is typed, since the phone field's limit depends
        // on it.
        d->selectCountry(*findPhoneCountry(QString::fromLatin1(c.region)));
        fill(d, c.fullName, c.phone);
        if (c.role)
            d->selectRole(roleId("Secretary"));
        EXPECT_TRUE(d->errors().isEmpty());
        // isVisibleTo() asks whether the label would show if the dialog did, so the answer does
        // not depend on the window being on screen.
        EXPECT_FALSE(d->nameField()->errorLabel()->isVisibleTo(d));
        d->submit();
        // Compares the whole map, so an unexpected extra error fails the case as well as a missing
        // one.
        EXPECT_EQ(d->errors(), c.errors);
        EXPECT_EQ(d->phoneField()->errorLabel()->isVisibleTo(d), c.errors.contains(QStringLiteral("phone")));
        ResponsiveModal::of(d)->dismiss();
    }

    // After a failed submit: typing a name clears its message at once; a
    // country change checks the same number again for that country.
    AddMemberDialog* d = openAdd();
    // 0791234567 has 10 digits: too short for Iraq, which wants 11, but accepted for Jordan. The
    // same input can therefore lose its error through the country change alone.
    fill(d, {}, QStringLiteral("0791234567"));
    d->submit();
    EXPECT_EQ(d->errors().value(QStringLiteral("phone")), iraqi);
    d->nameField()->edit()->setText(QStringLiteral("Ali"));
    EXPECT_FALSE(d->errors().contains(QStringLiteral("name")));
    d->selectCountry(*findPhoneCountry(jordan));
    EXPECT_FALSE(d->errors().contains(QStringLiteral("phone")));
    // The cast is unchecked, so the field must keep using this validator class. With Jordan
    // selected its limit is 15.
    EXPECT_EQ(static_cast<const LimitedPhoneInputFilter*>(d->phoneField()->edit()->validator())->limit(), 15);
    EXPECT_EQ(d->phoneField()->edit()->placeholderText().isEmpty(), false);
    d->selectRole(roleId("Secretary"));
    EXPECT_TRUE(d->errors().isEmpty());
    // Every submit above failed its checks, and clearing the last error does not send anything by
    // itself.
    EXPECT_EQ(posts(), 0);
}

// Follows a number from the field to the request: what the filter keeps while typing and pasting,
// and what the service finally receives.
TEST_F(ClinicMembersPageTest, ThePhoneFieldKeepsEveryDigitUpToTheCountrysCountAndSendsLatinDigits)
{
    waitLoaded();
    AddMemberDialog* d = openAdd();
    QLineEdit* phone = d->phoneField()->edit();
    EXPECT_EQ(phone->placeholderText(), u"07XX XXX XXXX");
    EXPECT_EQ(phone->layoutDirection(), Qt::LeftToRight);
    // Typed spaces come out as no-break spaces, so the groups stay together on one line.
    QTest::keyClicks(phone, QStringLiteral("0781 234 5678"));
    EXPECT_EQ(phone->text(), u"0781\u00A0234\u00A05678");
    phone->clear();
    // The letters and the hyphen are dropped while the digits keep their order: 7, 8 and 1 remain.
    QTest::keyClicks(phone, QStringLiteral("o7a8-1"));
    EXPECT_EQ(phone->text(), u"781");
    phone->clear();
    // insert() puts the whole text in at once, as a paste does, and unlike setText() it goes
    // through the validator. All 11 digits must survive the removal of the hyphens.
    phone->insert(QStringLiteral("0781-234-5678"));
    EXPECT_EQ(phone->text(), u"07812345678");
    phone->clear();
    // The country code gives way to the national leading zero: +964 781 234 5678 becomes
    // 07812345678.
    phone->insert(QStringLiteral("(+964) 781 234 5678"));
    EXPECT_EQ(phone->text(), u"07812345678");
    phone->clear();
    // Arabic-Indic and Persian digits mixed, as a pasted number may come.
    phone->insert(QString::fromUtf8("٠٧۸١٢٣٤٥٦٧٨"));
    // The field keeps the digits in the script they came in, even mixed. They turn into Latin
    // digits only in the request.
    EXPECT_EQ(phone->text(), QString::fromUtf8("٠٧۸١٢٣٤٥٦٧٨"));
    d->nameField()->edit()->setText(QStringLiteral("  Noor Saad "));
    d->selectRole(roleId("Secretary"));

    // Add, then give access; a further press while it runs sends nothing.
    stack.hold(QStringLiteral("POST"), kMembers);
    // The first press only moves on to the confirming step, the second sends, and the submit()
    // after it meets a dialog that is already busy. That is why one POST is expected in the end.
    QTest::mouseClick(d->actions()->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(posts(), 0);
    QTest::mouseClick(d->actions()->confirmButton(), Qt::LeftButton);
    d->submit();
    EXPECT_TRUE(d->isBusy());
    EXPECT_FALSE(d->nameField()->isEnabled());
    EXPECT_FALSE(d->roleField()->isEnabled());
    EXPECT_FALSE(d->actions()->cancelButton()->isEnabled());
    EXPECT_TRUE(d->actions()->confirmButton()->isBusy());
    stack.releaseWhenArrived(QStringLiteral("POST"), kMembers);
    waitIdle();
    EXPECT_EQ(posts(), 1);
    // The digits read 07812345678; the leading 0 goes and +964 takes its place. last() works
    // because the add is the final request of the test, and a missing field would read as an empty
    // string and fail.
    EXPECT_EQ(stack.service.requests().last().json.value("phone", std::string()), "+9647812345678");
    // The spaces typed around the name are trimmed before sending.
    EXPECT_EQ(stack.service.requests().last().json.value("full_name", std::string()), "Noor Saad");
    EXPECT_EQ(ResponsiveModal::current(page), nullptr);
    EXPECT_EQ(snackbar(), u"Noor Saad added to your clinic.");
}

TEST_F(ClinicMembersPageTest, TheLastStepShowsTheNumberAndRoleAndOnlyItsConfirmGivesAccess)
{
    // Both languages run in the same window with the same holder, so each round has to leave no
    // dialog behind.
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(language);
        // A widget passes its locale on to its children, so setting it on the window reaches the
        // page.
        window->setLocale(QLocale(language));
        waitLoaded();
        AddMemberDialog* d = openAdd();
        fill(d, QStringLiteral("Noor Saad"), QStringLiteral("0781 234 5678"));
        d->selectRole(roleId("Secretary"));
        d->submit();
        ASSERT_TRUE(d->isConfirming());
        EXPECT_FALSE(d->nameField()->isVisibleTo(d));
        ASSERT_NE(d->reviewNumber(), nullptr);
        EXPECT_TRUE(d->reviewNumber()->isVisibleTo(d));
        // The review shows the number without the spaces typed into the field and in the digits of
        // the language.
        EXPECT_EQ(d->reviewNumber()->shownText(),
                  StringLocalization::toLocalized(QStringLiteral("07812345678"), QLocale(language)));
        const bool arabic = language == QLocale::Arabic;
        EXPECT_EQ(d->reviewLabel()->text(),
                  arabic ? QStringLiteral("يستطيع Noor Saad الدخول إلى هذه العيادة بهذا الرقم بدور سكرتير فورًا.")
                         : QStringLiteral("Noor Saad can sign in to this clinic with this number as Secretary right away."));
        EXPECT_EQ(d->actions()->cancelButton()->label(), arabic ? QStringLiteral("رجوع") : QStringLiteral("Back"));

        // Back: the fields as they were, nothing sent.
        QTest::mouseClick(d->actions()->cancelButton(), Qt::LeftButton);
        EXPECT_FALSE(d->isConfirming());
        EXPECT_TRUE(d->nameField()->isVisibleTo(d));
        // Going back leaves the field's own text as it was typed, no-break spaces included, rather
        // than the ungrouped form from the review.
        EXPECT_EQ(d->phoneField()->text(), u"0781\u00A0234\u00A05678");
        EXPECT_EQ(posts(), 0);
        ResponsiveModal::of(d)->dismiss();
        // Lets the dismissed dialog be deleted before the next language opens its own.
        QTest::qWait(0);
    }
}

// Sends two adds: one for a person who already has an account and one the service refuses. Only
// the first closes its dialog and adds a row.
TEST_F(ClinicMembersPageTest, AnExistingAccountIsNamedSoAndARefusedAddKeepsTheDialogWithItsInput)
{
    waitLoaded();
    AddMemberDialog* d = openAdd();
    fill(d, QStringLiteral("Omar"), QStringLiteral("07709876543"));
    d->selectRole(roleId("Medical assistant"));
    d->submit();
    d->submit();
    waitIdle();
    // The notice takes the name from the service's answer, not the "Omar" that was typed.
    EXPECT_EQ(snackbar(), u"Dr. Omar Khalil already has an account — added to your clinic.");
    EXPECT_NE(row(fake::kDemoThreeClinicsUserId), nullptr);

    // Zainab's number is already on the roster.
    d = openAdd();
    EXPECT_EQ(window->focusWidget(), d->nameField()->edit());
    // Watches the modal, because the rest of the test has to tell an open dialog from one that was
    // deleted.
    QPointer<ResponsiveModal> modal(ResponsiveModal::of(d));
    fill(d, QStringLiteral("Zainab again"), QStringLiteral("07801112211"));
    d->selectRole(roleId("Secretary"));
    d->submit();
    d->submit();
    waitIdle();
    EXPECT_EQ(snackbar(), u"That person is already a member of this clinic.");
    // d is used directly below, so the test stops here if the refusal closed the dialog and took
    // its content with it.
    ASSERT_FALSE(modal.isNull());
    EXPECT_FALSE(d->isBusy());
    EXPECT_FALSE(d->isConfirming()) << "back at the fields to correct them";
    EXPECT_TRUE(d->actions()->confirmButton()->isEnabled());
    EXPECT_EQ(d->nameField()->text(), u"Zainab again");
    EXPECT_EQ(d->phoneField()->text(), u"07801112211");
    // The snackbar lies above the open dialog.
    EXPECT_GT(window->children().indexOf(AppSnackbar::current()), window->children().indexOf(modal.data()));

    // Neither a tap on the barrier nor Escape closes it; Cancel does.
    QTest::mouseClick(modal.data(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(d->nameField()->edit(), Qt::Key_Escape);
    // Without this pass of the event loop a close that was only queued would go unnoticed, and the
    // next check would prove nothing.
    QTest::qWait(0);
    ASSERT_FALSE(modal.isNull());
    QTest::mouseClick(d->actions()->cancelButton(), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_TRUE(modal.isNull());
    // The accepted add and the refused one; the tries to close the dialog sent nothing.
    EXPECT_EQ(posts(), 2);
}

TEST_F(ClinicMembersPageTest, ChangeRoleSendsOnlyAChangedRoleAndClosesEitherWay)
{
    waitLoaded();
    // Counts PUT requests on any path, adding 1 for each match. The total runs through the whole
    // test, so the single change expected near the end also proves that the earlier saves sent
    // nothing.
    const auto changes = [&] {
        int n = 0;
        for (const auto& r : stack.service.requests())
            n += r.method == u"PUT";
        return n;
    };
    // A copy, because it is used again after the roster has changed. Its role id stays that of
    // Secretary throughout.
    const ClinicMember zainab = row(kZainab)->member();
    ResponsiveModal* modal = page->openChangeRoleDialog(zainab, options());
    auto* d = qobject_cast<ChangeRoleDialog*>(modal->content());
    EXPECT_EQ(d->lineLabel()->text(), u"Choose a new role for Zainab Ali.");
    EXPECT_EQ(d->roleField()->shownText(), u"Secretary");
    QPointer<ResponsiveModal> guard(modal);
    // Saving with the role untouched closes the dialog without a request.
    d->save();
    QTest::qWait(0);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(changes(), 0);

    // A role the options do not hold: the placeholder, and nothing to save.
    ClinicMember stray = zainab;
    // An id that is not among the options, so the dialog has no current role to show.
    stray.roleId = 999999;
    d = qobject_cast<ChangeRoleDialog*>(page->openChangeRoleDialog(stray, options())->content());
    EXPECT_TRUE(d->roleField()->showsPlaceholder());
    EXPECT_EQ(d->roleField()->shownText(), u"Choose a role");
    d->save();

    // The picker: the current role marked; closing it outside keeps the choice.
    d = qobject_cast<ChangeRoleDialog*>(page->openChangeRoleDialog(zainab, options())->content());
    // The sheet is not returned by pickRole(); it has to be fetched through current().
    d->pickRole();
    RolePickerSheet* sheet = RolePickerSheet::current(page);
    ASSERT_NE(sheet, nullptr);
    QStringList marked;
    for (auto* r : sheet->rows())
        if (r->isSelected())
            marked << *r->option().nameEn;
    EXPECT_EQ(marked, QStringList{QStringLiteral("Secretary")});
    // The point lies in the sheet's corner, outside its content, so this counts as a tap beside
    // the choices.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(d->roleId(), zainab.roleId);
    d->pickRole();
    // The first sheet was closed by the tap, so the new one must be fetched before its rows are
    // read.
    sheet = RolePickerSheet::current(page);
    RolePickerRow* assistant = nullptr;
    for (auto* r : sheet->rows())
        if (r->option().nameEn == u"Medical assistant")
            assistant = r;
    ASSERT_NE(assistant, nullptr);
    QTest::mouseClick(assistant, Qt::LeftButton);
    EXPECT_EQ(d->roleField()->shownText(), u"Medical assistant");
    d->save();
    // Waits for the write to begin first. Otherwise waitIdle() could be satisfied by the settled
    // state from before the save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded()->busyUserId == kZainab; }, 5000));
    waitIdle();
    EXPECT_EQ(changes(), 1);
    EXPECT_EQ(snackbar(), u"Zainab Ali's role was updated.");
    EXPECT_EQ(row(kZainab)->roleText(), u"Medical assistant");

    // The change dialog closes on a tap outside.
    guard = page->openChangeRoleDialog(zainab, options());
    // The corner of the modal lies outside the dialog's content. Here a tap closes it, while the
    // add dialog stays open under the same tap.
    QTest::mouseClick(guard.data(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::qWait(0);
    EXPECT_TRUE(guard.isNull());
}

// The page's screens laid out whole in the four looks.
TEST(ClinicMembersScreens, TheScreensLayOutInTheFourLooks)
{
    // Runs the event loop three times, so that events posted by one pass are handled by the next,
    // and then gives the window to the two layout checks under the given name.
    const auto save = [&](QWidget& window, const QString& name) {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        test::expectSoundLayout(window, name);
        test::expectEveryControlFound(window, name);
    };
    for (const char* lang : {"en", "ar"}) {
        for (const bool dark : {false, true}) {
            const QLocale locale(QString::fromLatin1(lang));
            // Theme and default locale are set before any widget of this look is built. Both apply
            // to the whole process and stay at the last look, Arabic and dark, when the test ends.
            AppTheme::apply(AppTheme::of(dark, locale), qApp);
            QLocale::setDefault(locale);
            const QString look = QString::fromLatin1(lang) + (dark ? u"-dark" : u"-light");
            // A new stack for each look, so every round starts again from the demo staff with
            // nothing scripted.
            MembersStack stack;
            QWidget window;
            window.resize(1000, 720);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto bloc = std::make_shared<ClinicMembersBloc>(stack.members);
            auto* page = new ClinicMembersWindowsPage(bloc, &window);
            layout->addWidget(page);
            window.show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->roster() != nullptr; }, 5000));
            save(window, QStringLiteral("staff-%1-1-roster").arg(look));

            const auto& options = std::get<ClinicMembersLoaded>(bloc->state()).roster.roleOptions;
            ResponsiveModal* modal = page->openAddMemberDialog(options);
            auto* add = qobject_cast<AddMemberDialog*>(modal->content());
            // Only a 7-digit number is filled in, so the submit leaves the name, the phone and the
            // role with an error each.
            add->phoneField()->edit()->setText(QStringLiteral("0781 234"));
            add->submit();
            save(window, QStringLiteral("staff-%1-2-add-errors").arg(look));
            add->pickRole();
            save(window, QStringLiteral("staff-%1-3-role-picker").arg(look));
            RolePickerSheet::current(page)->choose(options.first().id);
            // With a role chosen, this input passes the dialog's own checks. The number is
            // Zainab's, so it is the service that refuses it.
            add->nameField()->edit()->setText(QStringLiteral("Zainab again"));
            add->phoneField()->edit()->setText(QStringLiteral("07801112211"));
            add->submit();
            save(window, QStringLiteral("staff-%1-4-add-confirm").arg(look));
            // The second submit sends the request; the one before only opened the confirming step.
            add->submit();
            ASSERT_TRUE(QTest::qWaitFor([&] { return AppSnackbar::current() != nullptr; }, 5000));
            save(window, QStringLiteral("staff-%1-4-add-refused").arg(look));
            // A refused add leaves its dialog open, so it must be closed before the next one is
            // shown.
            modal->dismiss();

            const ClinicMember second = std::get<ClinicMembersLoaded>(bloc->state()).roster.members[1];
            page->openChangeRoleDialog(second, options);
            save(window, QStringLiteral("staff-%1-5-change-role").arg(look));
            ResponsiveModal::current(page)->dismiss();
            page->openRemoveMemberDialog(second);
            save(window, QStringLiteral("staff-%1-6-remove").arg(look));
            ResponsiveModal::current(page)->dismiss();

            stack.service.script(QStringLiteral("GET"), kMembers,
                                 fake::FakeScript{.status = 403, .body = Json{{"code", "PERMISSION_DENIED"}}});
            // The first holder is already loaded, so a second one is made to meet the refusal
            // scripted just above.
            auto bloc2 = std::make_shared<ClinicMembersBloc>(stack.members);
            auto* forbidden = new ClinicMembersWindowsPage(bloc2, &window);
            // replaceWidget() only takes the old page out of the layout. It would remain a child
            // of the window, so it is deleted as well.
            layout->replaceWidget(page, forbidden);
            delete page;
            ASSERT_TRUE(QTest::qWaitFor([&] { return std::holds_alternative<ClinicMembersForbidden>(bloc2->state()); }, 5000));
            save(window, QStringLiteral("staff-%1-7-forbidden").arg(look));
            // current() is not tied to one window. A snackbar left over would satisfy the next
            // look's wait before its own refusal had arrived.
            if (AppSnackbar::current())
                AppSnackbar::current()->hide();
        }
    }
}

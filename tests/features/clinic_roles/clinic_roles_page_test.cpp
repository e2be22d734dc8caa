// The roles page and its editor over the real state holder and the local
// test service's demo roles of clinic 11 (the doctor's role is its only
// managing role; "Front desk lead" is custom).
#include "features/clinic_roles/presentation/state/clinic_roles_bloc.h"
#include "features/clinic_roles/presentation/pages/clinic_roles_windows_page.h"
#include "features/clinic_roles/presentation/pages/clinic_roles_windows_page/role_editor.h"

#include "admin_service_stack.h"

#include "core/l10n/digit_localization.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/centered_notice.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/shared_controls.h"
#include "support/accessibility_sweep.h"
#include "support/leave_table.h"
#include "support/qstring_printer.h"
#include "support/routed_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::clinic_roles;
using namespace orv::test;

namespace {

// Paths for scripting and holding answers start at the clinic id, while the entries of stack.log()
// also carry the leading /api.
const QString kRoles = QStringLiteral("/11/settings/roles/");
QString rolePath(qint64 id) { return QStringLiteral("/11/settings/roles/%1/").arg(id); }

class ClinicRolesPageTest : public ::testing::Test {
protected:
    // Opens the page without waiting for its answer, so a test calls waitLoaded() before it
    // touches the editor.
    void SetUp() override { open(); }

    void TearDown() override
    {
        // Answers still on their way arrive before the service's clock goes.
        stack.release();
        // One turn of the event loop lets the answers just released be delivered while the page,
        // the bloc and the stack still exist.
        QTest::qWait(0);
    }

    // Builds a new window, bloc and page over the same stack. Whatever a test changed or scripted
    // in the service is therefore what the new page meets on its first load.
    void open()
    {
        // The page is a child of the old window and dies with it on the next line, so the plain
        // pointer is cleared first.
        page = nullptr;
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        bloc = std::make_shared<ClinicRolesBloc>(stack.roles);
        page = new ClinicRolesWindowsPage(bloc, window.get());
        layout->addWidget(page);
        window->show();
    }

    // Points into the bloc's current state and is null in any other state. Ask again after each
    // wait instead of keeping the pointer, as a new state replaces the old one.
    const ClinicRolesLoaded* loaded() const { return std::get_if<ClinicRolesLoaded>(&bloc->state()); }
    // A refused write counts as finished only when its error has left the state too, not as soon
    // as the busy flag drops.
    bool idle() const { return loaded() && !loaded()->busy && !loaded()->mutationError; }
    // Waits for the editor as well as the state, because the page may build it later than the bloc
    // reports the data. A failed ASSERT leaves only this helper; the calling test goes on.
    void waitLoaded() { ASSERT_TRUE(QTest::qWaitFor([&] { return page->editor() && idle(); }, 5000)); }
    void waitIdle() { ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 5000)); }
    RoleEditor* editor() const { return page->editor(); }

    qint64 roleId(const char* nameEn) const
    {
        // Reads the loaded document, not the draft, so a role is found by its last saved English
        // name even while another is being typed. It needs a loaded state, and gives 0 when no
        // role matches.
        for (const auto& r : loaded()->data->roles)
            if (r.nameEn == QLatin1String(nameEn))
                return r.id;
        return 0;
    }

    // Sends a real mouse click to the middle of the widget, so a disabled control ignores it as it
    // would for a user.
    static void click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    void tapTile(const char* nameEn) { click(editor()->tile(roleId(nameEn))); }
    void tapRow(const char* key) { click(editor()->permissionRow(QLatin1String(key))); }
    void type(RoleNameField* field, const QString& text)
    {
        // As typed over a selection of everything (QTest types only ASCII).
        field->edit()->selectAll();
        // Inserting replaces the selection, so an empty text clears the field.
        field->edit()->insert(text);
    }

    // Null while no question is open, which is how the tests assert that nobody was asked.
    ResponsiveModal* confirmation() const { return ResponsiveModal::current(page); }
    void answer(bool yes)
    {
        ResponsiveModal* modal = confirmation();
        ASSERT_NE(modal, nullptr);
        click(modal->content()->findChild<QWidget*>(yes ? QStringLiteral("confirmYes") : QStringLiteral("confirmCancel")));
        // The modal has to be gone before the test goes on, or the next confirmation() could still
        // return this one. The extra turn afterwards lets queued work run.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !confirmation(); }, 5000));
        QTest::qWait(0);
    }

    // Counts every request since the stack was made, refused ones included. Reopening the page
    // does not start it again from zero, so the expected numbers add up over a test.
    int writes() const
    {
        int n = 0;
        for (const auto& r : stack.service.requests())
            n += r.method != QLatin1String("GET");
        return n;
    }
    QString snackbar() const { return AppSnackbar::current() ? AppSnackbar::current()->message() : QString(); }

    // Declared first and so destroyed last: the window with its page goes before the bloc, and the
    // bloc before the service it talks to.
    AdminServiceStack stack;
    std::shared_ptr<ClinicRolesBloc> bloc;
    std::unique_ptr<QWidget> window;
    ClinicRolesWindowsPage* page = nullptr;
};

} // namespace

TEST_F(ClinicRolesPageTest, TheServicesRefusalShowsManagersOnlyAndAnyOtherFailureTheErrorWithItsRetry)
{
    // The page opened by SetUp() must have its answer before a script is set, or its own request
    // could use up the scripted one.
    waitLoaded();
    EXPECT_EQ(page->title(), u"Roles & permissions");
    struct Case {
        const char* name;
        int status;
        Json body;
        bool forbidden;
    };
    // The status alone does not decide: a 403 shows the managers' notice only together with
    // PERMISSION_DENIED. With an empty body the same 403 gives the ordinary error with its retry.
    const Case cases[] = {
        {"refused", 403, Json{{"code", "PERMISSION_DENIED"}}, true},
        {"forbidden without the code", 403, Json::object(), false},
        {"server", 500, Json(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before open(), since the page loads as it opens. The script answers that one
        // request, so the retry further down reaches the real demo roles.
        stack.service.script(QStringLiteral("GET"), kRoles, fake::FakeScript{.status = c.status, .body = c.body});
        open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !std::holds_alternative<ClinicRolesLoading>(bloc->state()); }, 5000));
        // The state has changed by now; this turn gives the page time to swap its body before the
        // test looks at it.
        QTest::qWait(0);
        if (c.forbidden) {
            auto* notice = qobject_cast<CenteredNotice*>(page->body());
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->title(), u"Managers only");
            EXPECT_EQ(notice->text(), u"Only a clinic manager can edit roles and permissions.");
            continue;
        }
        auto* error = qobject_cast<Qv2ErrorState*>(page->body());
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->titleLabel()->text(), u"Couldn't load roles");
        QTest::mouseClick(error->retryButton(), Qt::LeftButton);
        waitLoaded();
        EXPECT_EQ(editor()->selectedRoleId(), loaded()->data->roles.first().id);
    }
}

TEST_F(ClinicRolesPageTest, SaveReactsOnlyToARealChangeOfTheDraft)
{
    waitLoaded();
    test::expectEveryControlFound(*window, QStringLiteral("roles, en"));
    // One sequence of edits on "Front desk lead" (Arabic name "مسؤول الاستقبال",
    // holding patient.read_profile and report.read) per row.
    struct Step {
        // A null field leaves that control alone, while an empty string is an edit of its own that
        // clears the name.
        const char* nameAr = nullptr;
        const char* nameEn = nullptr;
        const char* toggle = nullptr;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool dirty;
    };
    // Dirty means different from the stored role, not touched at some point. Toggling visit.close
    // twice ends where it began, and names are compared without their outer blanks, so spaces
    // around the stored Arabic name change nothing.
    const Case cases[] = {
        {"untouched", {}, false},
        {"a permission added", {{.toggle = "visit.close"}}, true},
        {"a permission added and taken away again", {{.toggle = "visit.close"}, {.toggle = "visit.close"}}, false},
        {"a permission taken away and given back", {{.toggle = "report.read"}, {.toggle = "report.read"}}, false},
        {"the English name changed", {{.nameEn = "Reception"}}, true},
        {"the English name typed back", {{.nameEn = "Reception"}, {.nameEn = "Front desk lead"}}, false},
        {"only blanks around the name", {{.nameAr = "  مسؤول الاستقبال "}}, false},
        {"the Arabic name cleared", {{.nameAr = ""}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selecting the role again drops the last case's edits.
        tapTile("Front desk lead");
        for (const Step& s : c.steps) {
            if (s.nameAr)
                type(editor()->nameArField(), QString::fromUtf8(s.nameAr));
            if (s.nameEn)
                type(editor()->nameEnField(), QString::fromUtf8(s.nameEn));
            if (s.toggle)
                tapRow(s.toggle);
        }
        EXPECT_EQ(editor()->dirty(), c.dirty);
        EXPECT_EQ(editor()->saveButton()->isEnabled(), c.dirty);
    }
    // A cleared Arabic name asks for one and sends nothing.
    click(editor()->saveButton());
    // Relies on the last row of the table having left the Arabic name empty. That draft is dirty,
    // so the button is enabled and the click gets as far as the check of the name.
    EXPECT_EQ(editor()->nameArField()->error(), u"A role name is required");
    EXPECT_EQ(writes(), 0);
    // A new role is dirty only with an Arabic name.
    click(editor()->newRoleButton());
    EXPECT_TRUE(editor()->creating());
    EXPECT_TRUE(editor()->newRoleButton()->isHighlighted());
    EXPECT_TRUE(editor()->nameArField()->edit()->hasFocus());
    type(editor()->nameEnField(), QStringLiteral("Nurse"));
    tapRow("visit.close");
    // An English name and a ticked permission are not enough to make a new role dirty; the Arabic
    // name typed next is what enables saving.
    EXPECT_FALSE(editor()->dirty());
    type(editor()->nameArField(), QStringLiteral("ممرض"));
    EXPECT_TRUE(editor()->dirty());
    // "New role" again starts from nothing.
    click(editor()->newRoleButton());
    EXPECT_TRUE(editor()->nameArField()->edit()->text().isEmpty());
    EXPECT_TRUE(editor()->draft().permissions.isEmpty());
}

TEST_F(ClinicRolesPageTest, CreateSelectsTheNewRoleAndSendsNoBlankEnglishName)
{
    waitLoaded();
    // Kept as a number, because the answer to the write replaces the document it was counted from.
    const int before = int(loaded()->data->roles.size());
    click(editor()->newRoleButton());
    EXPECT_NE(editor()->customNote(), nullptr);
    // There is nothing stored to delete yet, so the button does not exist at all, rather than
    // being disabled.
    EXPECT_EQ(editor()->deleteButton(), nullptr);
    EXPECT_EQ(editor()->saveButton()->label(), u"Create role");
    type(editor()->nameArField(), QStringLiteral(" ممرض "));
    // Ticked in reverse alphabetical order on purpose, so that the sorted list in the request
    // proves the sorting. The repository sends permissions in the order it gets them, so the
    // sorting happens before it.
    tapRow("visit.read_notes");
    tapRow("patient.read_profile");
    click(editor()->saveButton());
    waitIdle();
    QTest::qWait(0);

    // Read only after the wait, so it refers to the document from the answer. The service puts the
    // new role at the end, which is why last() is the created one.
    const auto& roles = loaded()->data->roles;
    ASSERT_EQ(int(roles.size()), before + 1);
    EXPECT_EQ(editor()->selectedRoleId(), roles.last().id);
    EXPECT_FALSE(editor()->creating());
    EXPECT_EQ(editor()->nameArField()->edit()->text(), u"ممرض");
    EXPECT_FALSE(editor()->dirty());
    // Trimmed, sorted, and no English name at all.
    EXPECT_EQ(stack.log().last(),
              u"POST /api/11/settings/roles/ {\"name_ar\":\"ممرض\",\"permissions\":[\"patient.read_profile\",\"visit.read_notes\"]}");
    // The created custom role may be deleted; the standard ones never.
    ASSERT_NE(editor()->deleteButton(), nullptr);
    tapTile("Doctor");
    EXPECT_EQ(editor()->deleteButton(), nullptr);
    EXPECT_EQ(editor()->customNote(), nullptr);
}

TEST_F(ClinicRolesPageTest, RemovingTheOnlyManagementAsksFirstAndCancelSendsNothing)
{
    waitLoaded();
    tapTile("Doctor");
    // Unticks the management right that the stored role holds, in the draft only; the question
    // comes when saving.
    tapRow("clinic.manage_roles");
    click(editor()->saveButton());
    ASSERT_NE(confirmation(), nullptr);
    auto* message = confirmation()->content()->findChild<QLabel*>(QStringLiteral("confirmMessage"));
    EXPECT_TRUE(message->text().startsWith(u"This is the only role that can manage the clinic."));
    answer(false);
    EXPECT_EQ(writes(), 0);
    EXPECT_TRUE(editor()->dirty());

    // Confirmed, the service refuses: its message shows and the draft stays.
    click(editor()->saveButton());
    answer(true);
    waitIdle();
    QTest::qWait(0);
    // The refused update counts as a write. The cancelled attempt before it sent nothing, so the
    // total is 1.
    EXPECT_EQ(writes(), 1);
    EXPECT_FALSE(snackbar().isEmpty());
    EXPECT_TRUE(editor()->dirty());

    // With a second managing role nobody is asked.
    click(editor()->newRoleButton());
    type(editor()->nameArField(), QStringLiteral("مدير"));
    tapRow("clinic.manage_roles");
    click(editor()->saveButton());
    waitIdle();
    tapTile("Doctor");
    // Selecting the tile again loaded the stored role, in which the right is still ticked, since
    // the service refused to remove it. This tap therefore unticks it; on the old draft it would
    // have ticked it again.
    tapRow("clinic.manage_roles");
    click(editor()->saveButton());
    // Asserted straight after the click, before any waiting, because a question would already be
    // open at this point.
    EXPECT_EQ(confirmation(), nullptr);
    waitIdle();
    // One refused update, one creation and one accepted update.
    EXPECT_EQ(writes(), 3);
}

TEST_F(ClinicRolesPageTest, RestrictedPermissionsNeverChangeAndGoBackAsTheyWere)
{
    waitLoaded();
    tapTile("Doctor");
    PermissionRow* sign = editor()->permissionRow(QStringLiteral("prescription.sign"));
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->restricted());
    EXPECT_TRUE(sign->ticked());
    EXPECT_FALSE(sign->lockTooltip().isEmpty());
    tapRow("prescription.sign");
    // The row is looked up again rather than reusing the pointer from before the tap, so the check
    // holds even if the editor rebuilds its rows.
    EXPECT_TRUE(editor()->permissionRow(QStringLiteral("prescription.sign"))->ticked());
    EXPECT_FALSE(editor()->dirty());

    // Changing the name makes the role saveable. An update sends the full permission list, so the
    // restricted key has to travel with it although the user cannot change it; left out, the role
    // would lose it.
    type(editor()->nameEnField(), QStringLiteral("Physician"));
    click(editor()->saveButton());
    waitIdle();
    EXPECT_TRUE(stack.log().last().contains(u"\"prescription.sign\""));
    // The answer replaces the draft.
    EXPECT_EQ(editor()->nameEnField()->edit()->text(), u"Physician");
    EXPECT_FALSE(editor()->dirty());
}

TEST_F(ClinicRolesPageTest, WhileAWriteRunsNothingReactsAndARefusedDeleteKeepsTheRole)
{
    waitLoaded();
    const qint64 custom = roleId("Front desk lead");
    // A member in the custom role: the service refuses its deletion.
    ASSERT_TRUE(stack.admin.setMemberRole(11, 9001, custom));
    // Reopened so that the page loads the document with the new member in it. The role's id stays
    // the same.
    open();
    waitLoaded();
    tapTile("Front desk lead");
    // Set before the click: the service keeps the answer back until release(), which leaves the
    // page in its busy state for as long as the checks need.
    stack.hold(QStringLiteral("DELETE"), rolePath(custom));
    // The button works although the role has a member. The editor asks its question and leaves the
    // refusal to the service.
    click(editor()->deleteButton());
    auto* message = confirmation()->content()->findChild<QLabel*>(QStringLiteral("confirmMessage"));
    EXPECT_TRUE(message->text().startsWith(u"\"Front desk lead\" will be removed."));
    answer(true);
    ASSERT_TRUE(editor()->busy());

    // The save button shows the busy state for a running delete too, not just for a save.
    EXPECT_TRUE(editor()->saveButton()->isBusy());
    EXPECT_FALSE(editor()->nameArField()->edit()->isEnabled());
    EXPECT_FALSE(editor()->nameEnField()->edit()->isEnabled());
    EXPECT_FALSE(editor()->newRoleButton()->isEnabled());
    // A copy, so the comparison below is with the draft as it was and not with the live one.
    const RoleDraft before = editor()->draft();
    tapTile("Doctor");
    click(editor()->newRoleButton());
    tapRow("visit.close");
    click(editor()->deleteButton());
    // None of the four clicks above may have had an effect: the selection, the mode and the
    // permissions are unchanged, and no second question has opened.
    EXPECT_EQ(editor()->selectedRoleId(), custom);
    EXPECT_FALSE(editor()->creating());
    EXPECT_EQ(editor()->draft().permissions, before.permissions);
    EXPECT_EQ(confirmation(), nullptr);

    // Makes sure the request has reached the service before its answer is let go.
    ASSERT_TRUE(stack.arrived(QStringLiteral("DELETE"), rolePath(custom)));
    stack.release();
    waitIdle();
    QTest::qWait(0);
    // Only the confirmed delete was sent; the clicks made while it ran added no write.
    EXPECT_EQ(writes(), 1);
    EXPECT_EQ(snackbar(), u"This role is in use. Move its members to another role first.");
    EXPECT_NE(editor()->tile(custom), nullptr);
    EXPECT_EQ(editor()->selectedRoleId(), custom);

    // Without members it goes, and the first role is selected.
    ASSERT_TRUE(stack.admin.setMemberRole(11, 9001, roleId("Secretary")));
    // The member was moved directly in the service and the page was not reloaded, so the deletion
    // succeeds on the service's current data rather than on what the page last read.
    click(editor()->deleteButton());
    answer(true);
    waitIdle();
    QTest::qWait(0);
    EXPECT_EQ(editor()->tile(custom), nullptr);
    EXPECT_EQ(editor()->selectedRoleId(), loaded()->data->roles.first().id);
}

namespace {

// The editor alone over a document of its own, in Arabic.
class RoleEditorArabicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Locale and direction are set before the editor is created, so it inherits both from its
        // parent from the start.
        window.setLocale(QLocale(QLocale::Arabic, QLocale::Iraq));
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(1100, 700);
        auto* layout = new QVBoxLayout(&window);
        // The callback stands in for the bloc: events are counted and go no further, so the editor
        // changes only through calls made on it and clicks.
        editor = new RoleEditor([this](const ClinicRolesEvent&) { ++sent; }, &window);
        layout->addWidget(editor);
        window.show();
    }

    QWidget window;
    RoleEditor* editor = nullptr;
    int sent = 0;
};

} // namespace

TEST_F(RoleEditorArabicTest, MemberCountsTakeThePluralFormsAndBlankArabicLabelsFallBackToEnglish)
{
    auto data = std::make_shared<ClinicRolesData>();
    // One count for each Arabic plural form: zero, one, two, few (3), many (11) and other (100).
    // The first three are words without a digit; the rest carry Arabic-Indic digits.
    const std::pair<int, const char*> counts[] = {
        {0, "لا أعضاء"}, {1, "عضو واحد"}, {2, "عضوان"}, {3, "٣ أعضاء"}, {11, "١١ عضوًا"}, {100, "١٠٠ عضو"},
    };
    // The id is the count plus one, so the role without members gets id 1 instead of 0, and the
    // loop below finds each tile by the same sum.
    for (const auto& [count, text] : counts)
        data->roles.append(RoleDefinition{.id = count + 1, .nameAr = QStringLiteral("دور"), .nameEn = QStringLiteral("Role"),
                                          .templateKey = std::nullopt, .permissions = {}, .isSystem = false,
                                          .memberCount = count, .managesClinic = false});
    // Both ways of having no Arabic text are here: the domain's name is a single blank and the
    // permission's label a null string. The description does have Arabic text, so it must not fall
    // back along with the label.
    data->domains.append(PermissionDomain{
        QStringLiteral("Patients"), QStringLiteral(" "),
        {CataloguePermission{QStringLiteral("patient.read_profile"), QStringLiteral("View profiles"), QString(),
                             QStringLiteral("Open a file."), QStringLiteral("فتح الملف."), false}}});
    editor->setDocument(data, false);

    for (const auto& [count, text] : counts) {
        SCOPED_TRACE(count);
        RoleTile* tile = editor->tile(count + 1);
        ASSERT_NE(tile, nullptr);
        // The left-to-right mark is an invisible character that may accompany the number; it is
        // taken out so that only the visible text is compared.
        EXPECT_EQ(tile->countText().remove(QChar(0x200E)), QString::fromUtf8(text));
        EXPECT_EQ(tile->kindText(), u"مخصّص");
    }
    PermissionRow* row = editor->permissionRow(QStringLiteral("patient.read_profile"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->labelText(), u"View profiles");
    EXPECT_EQ(row->descriptionText(), u"فتح الملف.");
    editor->select(1);
    // Lets the editor lay out the newly selected role before the sweep looks for its controls.
    QApplication::processEvents();
    test::expectEveryControlFound(window, QStringLiteral("roles, ar"));
    // The Arabic display name in quotes of its own.
    EXPECT_EQ(deleteRoleMessage(editor->locale(), data->roles.first()),
              u"سيُحذف «دور». لا يمكن حذف دور لا يزال له أعضاء — انقلهم إلى دور آخر أولًا.");
}

TEST_F(RoleEditorArabicTest, AnEmptyDocumentShowsOnlyNewRoleAndThePrompt)
{
    editor->setDocument(std::make_shared<ClinicRolesData>(), false);
    EXPECT_TRUE(editor->tiles().isEmpty());
    ASSERT_NE(editor->selectPrompt(), nullptr);
    EXPECT_EQ(qobject_cast<CenteredNotice*>(editor->selectPrompt())->title(), u"اختر دورًا");
    // With no role selected there are no name fields, so code that reaches for them must first
    // make sure of a selection.
    EXPECT_EQ(editor->nameArField(), nullptr);
    EXPECT_FALSE(editor->dirty());
}

// The page pushed over the window: an edited role asks before the page's
// back or the window's close drops it; a save on its way does not.
TEST_F(ClinicRolesPageTest, AnEditedRoleAsksBeforeThePagesBackOrTheWindowsClose)
{
    // SetUp() has already opened a page in the plain window. Both go, because this test needs the
    // page on a route that can be left.
    window.reset();
    page = nullptr;
    // The factory stores each page it makes, and its bloc, in the fixture's members, so helpers
    // such as waitLoaded() and tapTile() work on the routed page.
    test::RoutedPageWindow routed([&](QWidget* parent) -> QWidget* {
        bloc = std::make_shared<ClinicRolesBloc>(stack.roles);
        page = new ClinicRolesWindowsPage(bloc, parent);
        return page;
    });
    test::LeavePlace place;
    // The locale is set before the page is pushed, so the page is built in that language. The tile
    // is still found by its English name, because the lookup goes through the document and not the
    // displayed text.
    place.open = [&](const QLocale& locale) {
        routed.window()->setLocale(locale);
        routed.push();
        waitLoaded();
        tapTile("Front desk lead");
    };
    place.window = [&] { return routed.window(); };
    // Any difference from the stored name makes the draft dirty, which is what brings up the
    // question on leaving.
    place.type = [&] { type(editor()->nameEnField(), QStringLiteral("Desk lead")); };
    place.isOpen = [&] { return routed.isOpen(); };
    // Two ways out with one expected behaviour: the page's own back button, and closing the window
    // around it.
    place.ways = {
        {"back", [&] { click(page->findChild<AppBackButton*>()->button()); }},
        {"window", [&] { routed.closeWindow(); }},
    };
    place.cleanUp = [&] { routed.reset(); };
    test::expectLeaveTable(place);
    // Leaving, whether confirmed or not, must never save the edit by itself.
    EXPECT_EQ(writes(), 0);
}

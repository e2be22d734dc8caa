/*
 * Runs the settings page, with its bloc and repository, against the local service and checks what
 * a user sees and can click. A click goes through the bloc to the service, and the new state makes
 * the page rebuild its content, so after a step the tests call settle() and look their widgets up
 * again. The clinic refresh finishes at once here, which leaves the service's answer as the thing
 * to wait for. Overlays take their time from the stack, so a message does not run out while a test
 * reads it.
 */
#include "features/clinical_settings/presentation/state/clinical_settings_bloc.h"
#include "features/clinical_settings/presentation/pages/clinical_settings_windows_page.h"
#include "features/clinical_settings/presentation/pages/permission_grid.h"
#include "features/clinical_settings/presentation/pages/picker_section.h"
#include "features/clinical_settings/presentation/pages/section_card.h"

#include "clinical_settings_stack.h"
#include "support/accessibility_sweep.h"
#include "support/layout_check.h"

#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/destructive_confirm.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace clinical_settings;
using Look = PermissionCell::Look;

class ClinicalSettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        // A pointer into this fixture, so TearDown must clear it before the stack is destroyed.
        TransientOverlay::setTimerSource(&stack.serviceTime);
        window.resize(1000, 2400);
        window.show();
    }
    void TearDown() override
    {
        // Goes first, while the stack its bloc talks to still exists. Deleting a child takes it
        // out of the window, so the window does not delete it again; null is fine for a test that
        // has cleared the pointer.
        delete page;
        TransientOverlay::setTimerSource(nullptr);
        Motion::setEnabled(true);
    }

    void open(const char* phone = fake::kDemoOneClinicPhone)
    {
        (void)phone;
        auto bloc = std::make_shared<ClinicalSettingsBloc>(stack.repository, []() -> QCoro::Task<> { co_return; });
        // The window is the parent, but this pointer is what the tests use: calling open() twice
        // needs a delete in between, or two pages would lie in one window.
        page = new ClinicalSettingsWindowsPage(bloc, &window);
        page->resize(window.size());
        page->show();
        settle();
    }
    // The state's answer is in and the page has rebuilt.
    void settle()
    {
        // Forbidden counts as settled because no document follows it; an error state would run
        // into the timeout.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto* l = std::get_if<ClinicalSettingsLoaded>(&page->bloc().state());
                return (l && !l->busyKey) || std::holds_alternative<ClinicalSettingsForbidden>(page->bloc().state());
            },
            5000));
        QApplication::processEvents();
        // processEvents() can leave objects passed to deleteLater() in place. Flushing them here
        // keeps findChild() from returning a row of replaced content; take no widget pointer
        // across a settle().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PropertyRow* row(const char* key) const
    {
        return page->content()->findChild<PropertyRow*>(QStringLiteral("propertyRow:") + QLatin1String(key));
    }
    QStringList shownRows() const
    {
        QStringList out;
        for (PropertyRow* r : page->picker()->rows())
            out << r->propertyKey();
        return out;
    }
    const ClinicalSettingsLoaded* loaded() const { return std::get_if<ClinicalSettingsLoaded>(&page->bloc().state()); }

    test::ClinicalSettingsStack stack;
    QWidget window;
    ClinicalSettingsWindowsPage* page = nullptr;
};

TEST_F(ClinicalSettingsPageTest, OptionalFieldsWaitBehindTheToggleExceptInThePastHistory)
{
    open();
    ASSERT_TRUE(page->picker());
    // Optional and not collected: hidden, except smoking in the past history;
    // heart rate is optional but collected.
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("date_of_birth"), QStringLiteral("weight"), QStringLiteral("height"),
                                        QStringLiteral("systolic_bp"), QStringLiteral("heart_rate"), QStringLiteral("allergies"),
                                        QStringLiteral("chronic_diseases"), QStringLiteral("smoking")}));
    ASSERT_TRUE(page->picker()->optionalToggle());
    // The 3 are occupation, temperature and waist; smoking is optional and unticked too but
    // already shown, so it is not counted.
    EXPECT_EQ(page->picker()->optionalToggle()->accessibleName(), QStringLiteral("Show optional fields (3)"));
    EXPECT_FALSE(page->picker()->resetLink()) << "the clinic inherits the defaults";

    QTest::mouseClick(page->picker()->optionalToggle(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(page->optionalOpen());
    EXPECT_EQ(shownRows().mid(8), (QStringList{QStringLiteral("occupation"), QStringLiteral("temperature"),
                                               QStringLiteral("waist")}));
    EXPECT_EQ(page->picker()->optionalToggle()->accessibleName(), QStringLiteral("Hide optional fields"));

    // Heart rate unticked: it joins the hidden ones; the list stays open and
    // a reset is offered.
    QTest::mouseClick(row("heart_rate"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(page->optionalOpen());
    EXPECT_EQ(page->picker()->optionalToggle()->accessibleName(), QStringLiteral("Hide optional fields"));
    // Still eleven rows: without heart_rate the leading group shrinks from eight to seven, and
    // heart_rate reappears between occupation and temperature instead of at the end.
    EXPECT_EQ(shownRows().mid(7), (QStringList{QStringLiteral("occupation"), QStringLiteral("heart_rate"),
                                               QStringLiteral("temperature"), QStringLiteral("waist")}));
    ASSERT_TRUE(page->picker()->resetLink());
    EXPECT_FALSE(row("heart_rate")->checkBox()->ticked());
}

TEST_F(ClinicalSettingsPageTest, AResetDiscardsTheClinicsChoiceOnlyWhenConfirmed)
{
    open();
    // Only a clinic with a choice of its own has a reset link, so one is made first.
    QTest::mouseClick(row("heart_rate"), Qt::LeftButton);
    settle();
    const auto deletes = [this] {
        int n = 0;
        for (const auto& r : stack.service.requests())
            n += r.method == QLatin1String("DELETE");
        return n;
    };
    // Keep comes first: it leaves the choice and the link in place, so the second pass can ask
    // again and confirm.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        ASSERT_TRUE(page->picker()->resetLink());
        QTest::mouseClick(page->picker()->resetLink(), Qt::LeftButton);
        QApplication::processEvents();
        auto* question = window.findChild<DestructiveConfirm*>();
        ASSERT_TRUE(question);
        EXPECT_EQ(deletes(), 0) << "nothing is sent while asking";
        QTest::mouseClick(confirm ? question->confirmButton() : question->keepButton(), Qt::LeftButton);
        QApplication::processEvents();
        // Clears the closed question away, or the second pass could find the first one and click a
        // dead button.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
        EXPECT_EQ(deletes(), confirm ? 1 : 0);
    }
    EXPECT_FALSE(page->picker()->resetLink()) << "the defaults apply again";
    EXPECT_TRUE(row("heart_rate")->checkBox()->ticked());
}

TEST_F(ClinicalSettingsPageTest, ARefusedChangeShowsItsMessageOnceAndChangesNothing)
{
    open();
    QTest::mouseClick(page->picker()->optionalToggle(), Qt::LeftButton);
    settle();
    QTest::mouseClick(row("temperature"), Qt::LeftButton);
    settle();
    // Still there because its timers run on the stack's time, which this test does not advance.
    ASSERT_TRUE(AppSnackbar::current());
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Clinic settings can only narrow the defaults, not add to them."));
    EXPECT_EQ(AppSnackbar::current()->variant(), AppSnackbarVariant::error);
    // The page hands the error back after showing it, so a later rebuild does not bring the same
    // message up again.
    EXPECT_FALSE(loaded()->mutationError) << "dismissed once shown";
    EXPECT_FALSE(row("temperature")->checkBox()->ticked());
    EXPECT_TRUE(page->optionalOpen());
}

TEST_F(ClinicalSettingsPageTest, CellsAreDecidedBusyThenFixedThenUnavailable)
{
    open();
    PermissionGridSection* recording = page->grid(true);
    PermissionGridSection* viewing = page->grid(false);
    ASSERT_TRUE(recording && viewing);
    struct Case {
        PermissionGridSection* grid;
        const char* row;
        ClinicRole role;
        // No value means that the grid has no cell there at all, which differs from a cell shown
        // as unavailable.
        std::optional<Look> look;
        QString tooltip;
    };
    // The secretary shows both forms of no: an unavailable cell for examination, none at all for
    // past_medical_history. The medical assistant's vitals cell is fixed in the viewing grid
    // because that role records there.
    const Case cases[] = {
        {recording, "check_in", ClinicRole::doctor, Look::forced, QStringLiteral("Doctors always have full access.")},
        {recording, "examination", ClinicRole::medicalAssistant, Look::checkBox, QString()},
        {recording, "examination", ClinicRole::secretary, Look::unavailable, QStringLiteral("Not available for this role")},
        {recording, "past_medical_history", ClinicRole::secretary, std::nullopt, QString()},
        {viewing, "vitals", ClinicRole::medicalAssistant, Look::forced,
         QStringLiteral("This role records here, so it can view this. Change it under Recording permissions.")},
        {viewing, "history", ClinicRole::secretary, Look::unavailable, QStringLiteral("Not available for this role")},
    };
    for (const Case& c : cases) {
        PermissionCell* cell = c.grid->cell(QLatin1String(c.row), c.role);
        SCOPED_TRACE(std::string(c.row) + " " + clinicRoleWireText(c.role).toStdString());
        if (!c.look) {
            EXPECT_FALSE(cell);
            continue;
        }
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->look(), *c.look);
        EXPECT_EQ(cell->toolTip(), c.tooltip);
        EXPECT_EQ(cell->hasTap(), *c.look == Look::checkBox);
    }
    // Fixed and unavailable cells never send anything.
    stack.service.clearLog();
    // The log was emptied first because opening the page has already sent a GET.
    QTest::mouseClick(recording->cell(QStringLiteral("check_in"), ClinicRole::doctor), Qt::LeftButton);
    QTest::mouseClick(recording->cell(QStringLiteral("examination"), ClinicRole::secretary), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(stack.service.requests().isEmpty());
}

TEST_F(ClinicalSettingsPageTest, EverythingIsInertWhileAWriteRuns)
{
    open();
    const QString path = test::ClinicalSettingsStack::path("stages/examination/");
    stack.hold(QStringLiteral("PUT"), path);
    QTest::mouseClick(page->grid(true)->cell(QStringLiteral("examination"), ClinicRole::medicalAssistant), Qt::LeftButton);
    // settle() cannot be used here, as it waits for the busy key to go; these two lines do only
    // its rebuilding part.
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(loaded() && loaded()->busyKey);
    EXPECT_EQ(page->grid(true)->cell(QStringLiteral("examination"), ClinicRole::medicalAssistant)->look(), Look::busy);
    for (PropertyRow* r : page->picker()->rows()) {
        EXPECT_FALSE(r->hasTap()) << r->propertyKey().toStdString();
        EXPECT_DOUBLE_EQ(r->checkBox()->shownOpacity(), 0.5);
    }
    for (PermissionCell* cell : page->content()->findChildren<PermissionCell*>())
        EXPECT_FALSE(cell->hasTap()) << cell->objectName().toStdString();
    // The request has to arrive before release(), since its delay counts from there.
    ASSERT_TRUE(stack.arrived(QStringLiteral("PUT"), path));
    stack.release();
    settle();
    EXPECT_TRUE(page->grid(true)->cell(QStringLiteral("examination"), ClinicRole::medicalAssistant)->hasTap());
    EXPECT_TRUE(row("weight")->hasTap());
}

TEST_F(ClinicalSettingsPageTest, ArabicLabelsFallBackToEnglishWhenBlank)
{
    window.setLocale(QLocale(QLocale::Arabic));
    open();
    QTest::mouseClick(page->picker()->optionalToggle(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->picker()->optionalToggle()->accessibleName(), QStringLiteral("إخفاء الحقول الاختيارية"));
    auto label = [&](const char* key) { return row(key)->findChild<QLabel*>(QStringLiteral("propertyLabel"))->text(); };
    EXPECT_EQ(label("weight"), QStringLiteral("الوزن"));
    // Waist has no Arabic label in the demo document, so the English one is shown on the Arabic
    // page.
    EXPECT_EQ(label("waist"), QStringLiteral("Waist circumference"));
}

// The demo clinic's stages carry English descriptions only: on an Arabic page
// they stand at the start edge under their stage's name.
TEST_F(ClinicalSettingsPageTest, ThePageLaysOutInFourLooks)
{
    for (const bool arabic : {false, true}) {
        for (const bool dark : {false, true}) {
            const QLocale locale(arabic ? QLocale::Arabic : QLocale::English);
            // Theme, locale and direction are set before open(), so each of the four rounds
            // measures a page built under them.
            AppTheme::apply(AppTheme::of(dark, locale), qApp);
            window.setLocale(locale);
            window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            // Null in the first round; after that it removes the page of the round before, since
            // open() only replaces the pointer.
            delete page;
            open();
            test::expectSoundLayout(*page, QStringLiteral("clinical-settings-%1-%2")
                                               .arg(arabic ? u"ar" : u"en", dark ? u"dark" : u"light"));
            test::expectEveryControlFound(*page, QStringLiteral("clinical-settings-%1-%2")
                                                     .arg(arabic ? u"ar" : u"en", dark ? u"dark" : u"light"));
        }
    }
    // The theme belongs to the whole application and would carry over into later tests; locale and
    // direction go with the window.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

TEST_F(ClinicalSettingsPageTest, AManagerWhoIsNotADoctorSeesTheNotice)
{
    delete page;
    page = nullptr;
    test::ClinicalSettingsStack manager(fake::kDemoManagerPhone, 22);
    auto bloc = std::make_shared<ClinicalSettingsBloc>(manager.repository, []() -> QCoro::Task<> { co_return; });
    page = new ClinicalSettingsWindowsPage(bloc, &window);
    page->show();
    settle();
    ASSERT_TRUE(page->content());
    EXPECT_EQ(page->content()->objectName(), QStringLiteral("clinicalSettingsForbidden"));
    EXPECT_EQ(page->content()->findChild<QLabel*>(QStringLiteral("noticeTitle"))->text(), QStringLiteral("Doctors only"));
    // The page must go before the local stack does. Clearing the pointer keeps TearDown from
    // deleting it twice.
    delete page;
    page = nullptr;
}

} // namespace
} // namespace orv

/*
 * Opens the contact modal over a plain window and checks its form, colours, links and copied
 * number. A test calls open(), which sets the theme and window size, shows the modal and processes
 * events until it is laid out, then works on the returned widget. Links end in a recording
 * launcher, so no app is started. The width decides the form: 600 gives the card and 599 the
 * sheet.
 */
#include "core/contact/contact_call_modal.h"

#include "core/platform/url_launcher.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_action_pills.h"
#include "core/widgets/responsive_modal.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

// Motion is off so that opening and closing need no animation time. The theme is set on the whole
// application, so TearDown puts the light English one back for the tests that follow.
class ContactCallModalTest : public ::testing::Test {
protected:
    void SetUp() override { Motion::setEnabled(false); }
    void TearDown() override { AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp); }

    ContactCallModal* open(int width, std::optional<QString> gender = std::nullopt, bool dark = false,
                           QString name = QStringLiteral("Sara Ali"))
    {
        // The modal takes the brightness of the theme it opens under.
        AppTheme::apply(AppTheme::of(dark, QLocale(QLocale::English)), qApp);
        window.resize(width, 700);
        window.show();
        // The continuation holds its own copy of the pointer and each call makes a new flag, so a
        // late close of an earlier modal cannot set the flag of the current one.
        closed = std::make_shared<bool>(false);
        showContactCallModal(&window, std::move(gender), std::move(name), QStringLiteral("+9647701234567"),
                             QStringLiteral("Contact"), {&launcher, QStringLiteral("https://chat.example/"), &time})
            .then([flag = closed] { *flag = true; });
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(); // a form replaced on show is gone, layouts are done
        modal = ResponsiveModal::current(&window);
        return modal ? window.findChild<ContactCallModal*>() : nullptr;
    }
    template <typename T>
    T* part(ContactCallModal* m, const char* name)
    {
        return m->findChild<T*>(QString::fromUtf8(name));
    }
    void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    QWidget window;
    RecordingUrlLauncher launcher;
    test::VirtualTime time;
    ResponsiveModal* modal = nullptr;
    // Shared: the modal may end after the fixture is gone.
    std::shared_ptr<bool> closed;
};

TEST_F(ContactCallModalTest, WideWindowsGetTheCardWithoutCall)
{
    auto* m = open(600);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(modal->form(), ResponsiveModal::Form::dialog);
    EXPECT_TRUE(m->isCard());
    EXPECT_EQ(part<QWidget>(m, "contactCallCall"), nullptr);
    EXPECT_NE(part<QWidget>(m, "contactCallWhatsApp"), nullptr);
    m->whatsApp();
    ASSERT_EQ(launcher.opened.size(), 1);
    // The number takes two forms: international without the plus for WhatsApp, and local with 0 in
    // place of +964 for a call.
    EXPECT_EQ(launcher.opened[0].toString(), QStringLiteral("whatsapp://send?phone=9647701234567"));
    EXPECT_TRUE(ResponsiveModal::current(&window)); // stays open after WhatsApp

    modal->dismiss();
    // The flag is set by the future's continuation, so events are processed before it is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(*closed);
}

TEST_F(ContactCallModalTest, NarrowWindowsGetTheSheetWithCallOnTheCallersBrightness)
{
    for (bool dark : {true, false}) {
        auto* m = open(599, std::nullopt, dark);
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->isCard());
        EXPECT_EQ(modal->form(), ResponsiveModal::Form::sheet);
        EXPECT_EQ(modal->surfaceColor().rgba(), Qv2Palette(dark).appBg().rgba());
        launcher.opened.clear();
        tap(part<QWidget>(m, "contactCallCall"));
        ASSERT_EQ(launcher.opened.size(), 1);
        EXPECT_EQ(launcher.opened[0].toString(), QStringLiteral("tel:07701234567"));
        // The modal must be gone before the next round, since open() looks up the window's current
        // one.
        modal->dismiss();
        QCoreApplication::processEvents();
    }
}

TEST_F(ContactCallModalTest, TheEmblemFollowsTheGenderText)
{
    const Qv2Palette p(false);
    // The match is exact and case-sensitive: Male with a capital falls to the neutral pill, as do
    // an unknown text and no text.
    const std::pair<std::optional<QString>, Qv2Pill> cases[] = {
        {QStringLiteral("male"), p.genderMale()},
        {QStringLiteral("female"), p.genderFemale()},
        {std::nullopt, p.numNeutral()},
        {QStringLiteral("Male"), p.numNeutral()},
        {QStringLiteral("unknown"), p.numNeutral()},
    };
    for (const auto& [gender, pill] : cases) {
        SCOPED_TRACE(gender.value_or(QStringLiteral("<none>")).toStdString());
        GenderAvatar avatar(gender, 34);
        EXPECT_EQ(avatar.fill().rgba(), pill.bg.rgba());
        EXPECT_EQ(avatar.iconColor().rgba(), pill.fg.rgba());
    }
}

TEST_F(ContactCallModalTest, TheNumberShowsLocallyAndCopiesInAsciiDigits)
{
    window.setLocale(QLocale(QLocale::Arabic));
    auto* m = open(800);
    ASSERT_NE(m, nullptr);
    auto* number = part<NumberPanel>(m, "contactCallNumber");
    ASSERT_NE(number, nullptr);
    // The escapes are the Arabic digits for 0770. Just this run is checked, so the layout of the
    // remaining digits is left open.
    EXPECT_TRUE(number->shownText().contains(QStringLiteral("\u0660\u0667\u0667\u0660"))); // ٠٧٧٠…
    part<CopyNumberButton>(m, "contactCallCopy")->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("07701234567"));
    window.setLocale(QLocale(QLocale::English));
}

TEST_F(ContactCallModalTest, ALongNameIsCutAfterTwoLines)
{
    const QString longName = QStringLiteral("Abdulrahman ").repeated(12).trimmed();
    auto* m = open(800, QStringLiteral("male"), false, longName);
    ASSERT_NE(m, nullptr);
    auto* name = m->findChild<QWidget*>(QStringLiteral("contactCallName"));
    ASSERT_NE(name, nullptr);
    const QFontMetrics fm(name->font());
    // The upper bound shows the cut, the lower one that the name did wrap; without it a name cut
    // after one line would pass too.
    EXPECT_LE(name->height(), 2 * fm.lineSpacing());
    EXPECT_GT(name->height(), fm.lineSpacing());
}

} // namespace
} // namespace orv

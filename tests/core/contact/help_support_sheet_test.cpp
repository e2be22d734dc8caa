/*
 * Clicks the help button in a wide and in a narrow window, checks which parts the card and the
 * sheet show, and then runs the WhatsApp and cancel actions on each.
 */
#include "core/contact/help_support_sheet.h"

#include "core/platform/url_launcher.h"
#include "core/widgets/responsive_modal.h"

#include "support/virtual_time.h"

#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(HelpSupportSheetTest, TheFormFollowsTheWindowWidth)
{
    struct Case {
        int width;
        bool card;
    };
    for (const Case c : {Case{1280, true}, Case{500, false}}) {
        test::VirtualTime time;
        RecordingUrlLauncher launcher;
        QWidget window;
        window.resize(c.width, 800);
        window.show();
        // The button lives on the stack and also has a parent, so it is declared after the window:
        // it is destroyed first and the window does not delete it again.
        HelpSupportIconButton button(44, {QStringLiteral("+9647700000000"), QString(), &launcher, &time}, &window);
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        ASSERT_NE(modal, nullptr) << c.width;
        auto* sheet = modal->findChild<HelpSupportSheet*>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->isCard(), c.card);
        EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("helpSupportCall")) != nullptr, !c.card);
        EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("helpSupportNote")) != nullptr, c.card);
        EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("helpSupportSubtitle")) != nullptr, !c.card);

        // Cancel closes the modal; WhatsApp keeps it open.
        sheet->whatsApp();
        EXPECT_EQ(launcher.opened.size(), 1);
        EXPECT_FALSE(modal->result().isFinished());
        // Copied first, so the check after cancel() does not touch a modal that may be gone.
        const QFuture<std::any> result = modal->result();
        sheet->cancel();
        EXPECT_TRUE(result.isFinished());
    }
}

} // namespace
} // namespace orv

/*
 * Opens the dialog that follows a new booking in a real window and checks its layout, its texts
 * and the ways it closes. Host owns the window, puts the dialog up through
 * showReservationCreatedDialog() and hands back the modal's content for the checks. The table of
 * sizes and languages runs with motion off, so the badge has its final scale as soon as the dialog
 * is open.
 */
#include "features/reservations/presentation/widgets/reservation_created_dialog.h"

#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace orv;

namespace {

Reservation booking(qint64 number, QString name = QStringLiteral("Zainab Ali"))
{
    Reservation r;
    r.id = 9001;
    r.date = QStringLiteral("2026-03-10");
    r.bookingOrder = number;
    r.fullName = std::move(name);
    return r;
}

// The window lives as long as the Host, so a Host must stay in scope while the dialog pointer from
// open() is in use.
struct Host {
    QWidget window;
    Host(QLocale::Language language, int width)
    {
        const bool arabic = language == QLocale::Arabic;
        window.setLocale(QLocale(language));
        window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(width, 800);
        window.show();
    }
    // Returns null when no modal came up or when it holds something other than this dialog. Events
    // run once first, so that posted show and layout events are handled before a test reads sizes.
    ReservationCreatedDialog* open(const Reservation& r, std::function<void()> onDone = {})
    {
        ResponsiveModal* modal = showReservationCreatedDialog(&window, r, false, std::move(onDone));
        QCoreApplication::processEvents();
        return modal ? qobject_cast<ReservationCreatedDialog*>(modal->content()) : nullptr;
    }
};

TEST(ReservationCreatedDialogTest, TheNumberFitsItsPanelAndReadsInTheUiLanguage)
{
    struct Case {
        QLocale::Language language;
        int windowWidth;
        qint64 number;
        const char* numberText;
        const char* label;
        const char* date;
        bool scaled;
    };
    // Fifteen digits are shrunk even at 1200 px, because the card stops growing at kMaxCardWidth,
    // and seven digits are shrunk at 360 px. Arabic numbers are wrapped in left-to-right marks
    // (U+200E), and the Arabic date puts the day first.
    const Case cases[] = {
        {QLocale::English, 1200, 7, "7", "RESERVATION NUMBER", "2026-03-10", false},
        {QLocale::English, 1200, 123456789012345, "123,456,789,012,345", "RESERVATION NUMBER", "2026-03-10", true},
        {QLocale::English, 360, 1234567, "1,234,567", "RESERVATION NUMBER", "2026-03-10", true},
        {QLocale::Arabic, 1200, 1234, "\u200E١,٢٣٤\u200E", "رقم الحجز", "١٠-٠٣-٢٠٢٦", false},
        {QLocale::Arabic, 1200, 123456789012345, "\u200E١٢٣,٤٥٦,٧٨٩,٠١٢,٣٤٥\u200E", "رقم الحجز", "١٠-٠٣-٢٠٢٦", true},
    };
    // Motion is a global switch, so its value is kept here and put back at the end for the tests
    // that follow.
    const bool motion = Motion::enabled();
    Motion::setEnabled(false);
    for (const Case& c : cases) {
        Host host(c.language, c.windowWidth);
        ReservationCreatedDialog* dialog = host.open(booking(c.number));
        ASSERT_NE(dialog, nullptr);
        EXPECT_LE(dialog->card()->width(), ReservationCreatedDialog::kMaxCardWidth);
        EXPECT_LE(dialog->card()->width(), c.windowWidth - 2 * ReservationCreatedDialog::kSideMargin);
        const ReservationNumberPanel* panel = dialog->numberPanel();
        EXPECT_EQ(panel->numberText(), QString::fromUtf8(c.numberText)) << c.number;
        EXPECT_EQ(panel->labelText(), QString::fromUtf8(c.label));
        EXPECT_EQ(dialog->dateItem()->text(), QString::fromUtf8(c.date));
        const QRectF number = panel->numberRect();
        EXPECT_GE(number.left(), 0) << c.number;
        EXPECT_LE(number.right(), panel->width()) << c.number;
        EXPECT_LE(number.bottom(), panel->height()) << c.number;
        // The width the number would take at its full size, measured with the panel's own font, to
        // compare with the width it really got.
        const double natural = QFontMetricsF(qv2Tabular(qv2Text(panel, {.size = ReservationNumberPanel::kNumberSize,
                                                                        .weight = weight::extraBold}))
                                                 .font(panel->font()))
                                   .horizontalAdvance(panel->numberText());
        // Half a pixel of slack keeps rounding in the font metrics from counting as shrinking.
        EXPECT_EQ(number.width() < natural - 0.5, c.scaled) << c.number << " " << number.width() << " " << natural;
        EXPECT_EQ(dialog->badgeScale(), 1.0);
    }
    // With motion the badge grows from nothing.
    Motion::setEnabled(true);
    Host host(QLocale::English, 1200);
    EXPECT_EQ(host.open(booking(7))->badgeScale(), 0.0);
    Motion::setEnabled(motion);
}

TEST(ReservationCreatedDialogTest, ALongNameIsCutAndTheDateStaysWhole)
{
    Host host(QLocale::English, 1200);
    ReservationCreatedDialog* dialog =
        host.open(booking(12, QStringLiteral("Zainab Abdulrahman Mohammed Hussein Al-Khafaji Al-Baghdadi")));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->nameItem()->shownText().endsWith(QChar(0x2026))) << dialog->nameItem()->shownText().toStdString();
    EXPECT_EQ(dialog->dateItem()->shownText(), QStringLiteral("2026-03-10"));
    // The united rectangle spans both items and the gap between them, so the pair is measured as
    // one row.
    EXPECT_LE(dialog->nameItem()->geometry().united(dialog->dateItem()->geometry()).width(),
              dialog->card()->width());
}

TEST(ReservationCreatedDialogTest, TheBackdropAndDoneCloseItTheCardDoesNot)
{
    enum class Press { card, backdrop, done, escape };
    for (const Press press : {Press::card, Press::backdrop, Press::done, Press::escape}) {
        Host host(QLocale::English, 1200);
        int done = 0;
        ReservationCreatedDialog* dialog = host.open(booking(12), [&] { ++done; });
        ASSERT_NE(dialog, nullptr);
        switch (press) {
        case Press::card:
            QTest::mouseClick(dialog->card(), Qt::LeftButton, {}, QPoint(10, 10));
            break;
        case Press::backdrop:
            // The point is in the dialog's own coordinates: its corner, outside the card.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        case Press::done:
            QTest::mouseClick(dialog->doneButton(), Qt::LeftButton);
            break;
        case Press::escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        }
        QCoreApplication::processEvents();
        // processEvents() can leave objects given to deleteLater() alive when no event loop is
        // running, so deferred deletes are delivered by hand before the modal is looked up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool closes = press != Press::card;
        // Backdrop, Done and Escape must each run the callback exactly once; a click on the card
        // must not run it.
        EXPECT_EQ(done, closes ? 1 : 0) << int(press);
        EXPECT_EQ(ResponsiveModal::current(&host.window) == nullptr, closes) << int(press);
    }
}

} // namespace

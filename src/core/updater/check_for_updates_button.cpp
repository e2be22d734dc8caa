/*
 * Paints a centred icon-and-label row and runs the manual update check as a coroutine when tapped.
 * One flag, checking_, drives the label, the colour and whether the icon or the spinner shows, and
 * it also blocks a second check. The spinner is a child widget laid over a gap left in the painted
 * row, so painting also positions it.
 */
#include "core/updater/check_for_updates_button.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/updater/windows_update_controller.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QEvent>
#include <QPainter>

namespace orv {

namespace {
constexpr double kIcon = 15;
constexpr double kGap = 6;
} // namespace

CheckForUpdatesButton::CheckForUpdatesButton(QWidget* parent) : CheckForUpdatesButton(windowsUpdater(), parent) {}

CheckForUpdatesButton::CheckForUpdatesButton(WindowsUpdateController& controller, QWidget* parent)
    : Qv2Hover(parent), controller_(&controller)
{
    spinner_ = new Qv2Spinner(int(kIcon), 1.8, this);
    spinner_->hide();
    setOnTap([this] { check(); });
}

QString CheckForUpdatesButton::label() const
{
    const auto& l10n = AppLocalizations::of(locale());
    return checking_ ? l10n.updateChecking() : l10n.updateCheckButton();
}

QColor CheckForUpdatesButton::color() const
{
    const Qv2Palette p = Qv2Palette::of(this);
    if (checking_)
        return p.mutedLight();
    return hovered() ? QColor::fromRgba(brand::primary) : p.muted();
}

QCoro::Task<> CheckForUpdatesButton::check()
{
    if (checking_)
        co_return;
    // The button may be destroyed while the check is awaited. The guarded pointer turns null then,
    // and the coroutine ends without touching members.
    QPointer<CheckForUpdatesButton> self(this);
    // Set before the first suspension, so a tap that arrives during the check finds the flag and
    // returns at once.
    checking_ = true;
    spinner_->show();
    update();
    try {
        co_await runManualUpdateCheck(QPointer<QWidget>(this), *controller_);
    } catch (...) {
        // The check logs its own errors; the button only has to come back.
    }
    if (!self)
        co_return;
    checking_ = false;
    spinner_->hide();
    update();
}

QSize CheckForUpdatesButton::sizeHint() const
{
    // Measures both labels and takes the wider, so the button keeps its size when the text swaps.
    // A 100 px label gives 15 + 6 + 100 + 20 = 141 px.
    const QFontMetrics fm(qv2Text(this, {.size = 13, .weight = weight::semibold}).font(font()));
    const int text = std::max(fm.horizontalAdvance(AppLocalizations::of(locale()).updateCheckButton()),
                              fm.horizontalAdvance(AppLocalizations::of(locale()).updateChecking()));
    return {int(kIcon + kGap) + text + 20, 34};
}

void CheckForUpdatesButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = color();
    const TextStyle style = qv2Text(this, {.size = 13, .weight = weight::semibold, .color = c});
    RowPieces pieces;
    if (checking_)
        pieces.push_back(RowPiece::gap(kIcon));
    else
        pieces.push_back(RowPiece::icon(icons::refresh(), kIcon, c));
    pieces.push_back(RowPiece::gap(kGap));
    pieces.push_back(RowPiece::text(label(), style));
    paintRow(p, this, rect(), pieces);
    if (checking_) {
        // The spinner stands where the icon would be.
        const QSizeF row = measureRow(this, pieces);
        // The leftover width is split evenly. With a 200 px button and a 120 px row, start is 40;
        // right-to-left puts the spinner's left edge at 200 - 40 - 15 = 145.
        const double start = (width() - row.width()) / 2;
        const double x = layoutDirection() == Qt::RightToLeft ? width() - start - kIcon : start;
        spinner_->move(int(x), int((height() - kIcon) / 2));
    }
}

void CheckForUpdatesButton::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    // The size hint depends on the translated labels, so the layout has to ask for it again.
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        updateGeometry();
}

} // namespace orv

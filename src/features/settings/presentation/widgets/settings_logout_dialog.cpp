/*
 * Builds the sign-out confirmation card and the coroutine that shows it in a modal and turns its
 * outcome into a bool. The constructor lays out the tile, two labels and two painted buttons, then
 * refresh() fills the labels; the buttons look up their text and colours each time they paint. A
 * tap goes through close(), which either finishes the surrounding ResponsiveModal with true or
 * dismisses it, and showSettingsLogoutConfirm() resumes with that answer.
 */
#include "features/settings/presentation/widgets/settings_logout_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace orv {

SettingsLogoutDialog::SettingsLogoutDialog(QWidget* parent) : QWidget(parent)
{
    markModalCard(this, {.radius = 18});
    setObjectName(QStringLiteral("SettingsLogoutDialog"));
    setMaximumWidth(kWidth);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(24, 24, 24, 20);
    col->setSpacing(0);

    auto* tile = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
        const Qv2Pill red = Qv2Palette::of(this).pillRed();
        paintBox(p, QRectF(r), 14, red.bg);
        p.save();
        // The mirroring applies to the icon alone, so it comes after the box and is undone by
        // restore().
        rtl::mirrorPainter(p, layoutDirection(), r.width());
        // An inset of 13 on each side of the 50 tile leaves a 24 icon.
        paintIcon(p, QStringLiteral("log-out"), QRectF(r).adjusted(13, 13, -13, -13), red.fg);
        p.restore();
    }, this);
    tile->setFixedSize(50, 50);
    col->addWidget(tile, 0, Qt::AlignHCenter);
    col->addSpacing(16);
    title_ = new QLabel(this);
    message_ = new QLabel(this);
    for (QLabel* l : {title_, message_}) {
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
    }
    col->addWidget(title_);
    col->addSpacing(8);
    col->addWidget(message_);
    col->addSpacing(22);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    cancel_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        // The half-point inset leaves room at the edge for the border; the confirm button has no
        // border and fills its whole rectangle.
        paintBox(p, QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 12, hovered ? pal.btnHover() : pal.btnGhostBg(),
                 pal.btnGhostBorder());
        paintRow(p, cancel_, QRectF(r),
                 {RowPiece::text(AppLocalizations::of(locale()).settingsSignOutCancel(),
                                 qv2Text(this, {.size = 14, .weight = weight::semibold, .color = &Qv2Palette::btnText}))});
    }, this);
    cancel_->setObjectName(QStringLiteral("settingsLogoutCancel"));
    cancel_->setOnTap([this] { close(false); });
    confirm_ = new Qv2HoverBox([this](QPainter& p, const QRect& r, bool hovered, bool) {
        const Qv2Palette pal = Qv2Palette::of(this);
        QColor fill = pal.danger();
        if (hovered)
            fill = fill.darker(112);
        paintBox(p, QRectF(r), 12, fill);
        paintRow(p, confirm_, QRectF(r),
                 {RowPiece::text(AppLocalizations::of(locale()).settingsSignOutTitle(),
                                 qv2Text(this, {.size = 14, .weight = weight::bold, .color = QColor(Qt::white)}))});
    }, this);
    confirm_->setObjectName(QStringLiteral("settingsLogoutConfirm"));
    confirm_->setOnTap([this] { close(true); });
    for (Qv2HoverBox* b : {cancel_, confirm_}) {
        b->setFixedHeight(44);
        // The same stretch for both buttons shares the row's width evenly between them.
        buttons->addWidget(b, 1);
    }
    col->addLayout(buttons);
    refresh();
}

QString SettingsLogoutDialog::message() const { return message_->text(); }

// The labels keep the text and style they were given, so a change of locale, palette or font has
// to set them again here.
void SettingsLogoutDialog::refresh()
{
    const auto& l10n = AppLocalizations::of(locale());
    title_->setText(l10n.settingsSignOutTitle());
    message_->setText(l10n.settingsSignOutQuestion());
    applyTextStyle(title_, qv2Text(this, {.size = 18, .weight = weight::extraBold, .color = &Qv2Palette::heading}));
    applyTextStyle(message_, qv2Text(this, {.size = 14, .weight = weight::medium, .color = &Qv2Palette::muted}));
    update();
}

void SettingsLogoutDialog::close(bool confirmed)
{
    // The modal is looked up at the time of the tap; a dialog placed outside one finds none, and
    // its buttons then do nothing.
    ResponsiveModal* modal = ResponsiveModal::of(this);
    if (!modal)
        return;
    if (confirmed)
        modal->finish(true);
    else
        modal->dismiss();
}

void SettingsLogoutDialog::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange)
        refresh();
}

QCoro::Task<bool> showSettingsLogoutConfirm(QWidget* context)
{
    // Named, not a temporary inside co_await (GCC 12).
    const ResponsiveModal::Builder builder = [](QWidget* host) -> QWidget* {
        auto* dialog = new SettingsLogoutDialog(host);
        // Taken once, when the dialog is built. A window 360 wide gives a minimum of 312, which
        // keeps 48 free; one 1000 wide gives 400, equal to the maximum, so the card's width is
        // then fixed.
        dialog->setMinimumWidth(qMin(SettingsLogoutDialog::kWidth, host->window()->width() - 48));
        return dialog;
    };
    const std::optional<bool> answer = co_await showResponsiveModal<bool>(context, builder);
    // A dismissed modal leaves the optional empty, which counts as not confirmed.
    co_return answer.value_or(false);
}

} // namespace orv

/*
 * Builds the support sheet, opens it in a modal and draws the button that leads to it.
 * showHelpSupportSheet puts a HelpSupportSheet in a ResponsiveModal and gives it a close callback,
 * which Cancel and the sheet's shell both use. The content is made afresh by rebuild, which picks
 * the card or the bottom sheet from the window width and keeps the choice in card_. Resizing,
 * showing and language changes lead back to rebuild, and the first two do so only when card_ no
 * longer fits the window.
 */
#include "features/auth/presentation/shared/help_support_sheet.h"
#include "core/widgets/launch_context.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/util/launchers.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_action_pills.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/responsive_modal.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

namespace {

QString headset() { return QStringLiteral("headset"); }

class SupportAvatar : public QWidget {
public:
    SupportAvatar(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) { setFixedSize(76, 76); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qv2Palette(dark_).navActiveBg());
        p.drawEllipse(QRectF(rect()));
        // The icon is 44 % of the circle: 76 * 0.44 = 33.44, which leaves a margin of 21.28 on
        // each side.
        const double s = 33.44;
        paintIcon(p, headset(), QRectF((width() - s) / 2, (height() - s) / 2, s, s),
                  QColor::fromRgba(brand::primaryDark));
    }

private:
    bool dark_;
};

QLabel* centredText(QWidget* parent, const QString& t, const TextStyle& style, QColor color)
{
    auto* l = new QLabel(t, parent);
    // Plain text keeps characters such as < or & in a translation from being read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(style.font(parent->font()));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return l;
}

} // namespace

HelpSupportSheet::HelpSupportSheet(bool isDark, std::function<void()> onClose, HelpSupportDeps deps, QWidget* parent)
    : QWidget(parent), isDark_(isDark), onClose_(std::move(onClose)), deps_(std::move(deps))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The form follows the size of the window, not of the sheet, hence the filter on the window.
    // Without a parent the sheet is its own window and there is nothing else to watch.
    if (window() != this)
        window()->installEventFilter(this);
    rebuild();
}

// A sheet without a parent is measured by its own width. The limit belongs to the card: 600 gives
// the card, 599 the bottom sheet.
bool HelpSupportSheet::wideWindow() const
{
    const QWidget* w = window();
    return (w && w != this ? w->width() : width()) >= kWideBreakpoint;
}

void HelpSupportSheet::whatsApp()
{
    // Without a launcher the pill is still shown, but a tap does nothing.
    if (deps_.launcher)
        launchWhatsApp(*deps_.launcher, snackbarLaunchContext(this), deps_.supportPhoneNumber, deps_.clickToChatUrl);
}

void HelpSupportSheet::call()
{
    if (deps_.launcher)
        launchPhoneCall(*deps_.launcher, snackbarLaunchContext(this), deps_.supportPhoneNumber);
}

void HelpSupportSheet::cancel()
{
    if (onClose_)
        onClose_();
}

void HelpSupportSheet::rebuild()
{
    const auto& l10n = AppLocalizations::of(locale());
    const Qv2Palette pal(isDark_);
    // Set before anything is laid out, because margins, type sizes, actions and the shell below
    // read it, and the resize and show handlers compare the window with it.
    card_ = wideWindow();
    // The old form is deleted only once control is back in the event loop, as a rebuild can start
    // inside event handling. By then form_ points to the new form.
    if (form_)
        form_->deleteLater();

    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(card_ ? 24 : 20, card_ ? 24 : 8, card_ ? 24 : 20, card_ ? 20 : 16);
    col->setSpacing(0);
    col->addWidget(new SupportAvatar(isDark_, body), 0, Qt::AlignHCenter);
    col->addSpacing(16);
    col->addWidget(centredText(body, l10n.helpSupportTitle(),
                               qv2Text(this, {.size = card_ ? 21.0 : 20.0, .weight = weight::extraBold,
                                              .height = card_ ? std::nullopt : std::optional<double>(1.2),
                                              .letterSpacing = -0.3}),
                               pal.heading()));
    if (!card_) {
        col->addSpacing(6);
        auto* subtitle = centredText(body, l10n.helpSupportSubtitle(),
                                     qv2Text(this, {.size = 13, .weight = weight::semibold, .height = 1.4}),
                                     pal.muted());
        subtitle->setObjectName(QStringLiteral("helpSupportSubtitle"));
        col->addWidget(subtitle);
    }
    col->addSpacing(card_ ? 18 : 16);
    auto* number = new NumberPanel(deps_.supportPhoneNumber, isDark_, card_, body);
    number->setObjectName(QStringLiteral("helpSupportNumber"));
    col->addWidget(number);

    if (card_) {
        col->addSpacing(14);
        auto* note = centredText(body, l10n.helpSupportDesktopNote(),
                                 qv2Text(this, {.size = 13, .weight = weight::medium, .height = 1.4}), pal.muted());
        note->setObjectName(QStringLiteral("helpSupportNote"));
        col->addWidget(note);
        col->addSpacing(20);
        auto* wa = new Qv2FilledPill(l10n.helpSupportWhatsApp(), QColor::fromRgba(brand::messaging),
                                     QColor::fromRgba(brand::messagingHover),
                                     withOpacity(QColor::fromRgba(brand::messaging), 0.3), [this] { whatsApp(); },
                                     icons::chat(), body);
        wa->setObjectName(QStringLiteral("helpSupportWhatsApp"));
        col->addWidget(wa);
    } else {
        col->addSpacing(22);
        auto* row = new QHBoxLayout();
        row->setSpacing(10);
        auto* callPill = new Qv2TintPill(l10n.helpSupportCall(), icons::phone(), pal.btnGhostBg(), pal.btnHover(),
                                         QColor::fromRgba(brand::primary), pal.btnGhostBorder(), [this] { call(); },
                                         body);
        callPill->setObjectName(QStringLiteral("helpSupportCall"));
        auto* wa = new Qv2TintPill(l10n.helpSupportWhatsApp(), icons::chat(), pal.btnGhostBg(), pal.btnHover(),
                                   pal.doneChipText(), pal.btnGhostBorder(), [this] { whatsApp(); }, body);
        wa->setObjectName(QStringLiteral("helpSupportWhatsApp"));
        // Equal stretch shares the row evenly where the pills' size limits allow: 340 wide less
        // the gap of 10 gives 165 each.
        row->addWidget(callPill, 1);
        row->addWidget(wa, 1);
        col->addLayout(row);
    }
    col->addSpacing(10);
    // timers is dereferenced without a check, so unlike launcher it must not be null; the default
    // in HelpSupportDeps meets this.
    auto* copy = new CopyNumberButton(deps_.supportPhoneNumber, isDark_, body, *deps_.timers);
    copy->setObjectName(QStringLiteral("helpSupportCopy"));
    col->addWidget(copy);
    col->addSpacing(6);
    auto* cancelPill = new Qv2TextPill(l10n.helpSupportCancel(), pal.muted(), [this] { cancel(); }, !card_, body);
    cancelPill->setObjectName(QStringLiteral("helpSupportCancel"));
    col->addWidget(cancelPill);

    // Both shells get the same cancel callback as the pill, so closing through it ends in onClose_
    // in either form.
    if (card_)
        form_ = new ContactCardShell(isDark_, 364, [this] { cancel(); }, body, this);
    else
        form_ = new MobileModalSheet(l10n.helpSupportTitle(), body, isDark_, [this] { cancel(); }, false, false, this);
    layout()->addWidget(form_);
}

// Only crossing the breakpoint rebuilds: from 900 to 700 the form stays, from 700 to 500 it
// changes once. The event is passed on, so the window still handles its own resize.
bool HelpSupportSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Resized across the breakpoint while open: the other form.
    if (watched == window() && event->type() == QEvent::Resize && wideWindow() != card_)
        rebuild();
    return QWidget::eventFilter(watched, event);
}

void HelpSupportSheet::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The constructor chose the form from the width it found then. If that has changed by the time
    // the sheet is shown, the form is built again.
    if (wideWindow() != card_)
        rebuild();
}

void HelpSupportSheet::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Texts are copied into the widgets when they are built, so a new language needs a new form.
    if (e->type() == QEvent::LocaleChange)
        rebuild();
}

void showHelpSupportSheet(QWidget* context, const HelpSupportDeps& deps)
{
    const bool dark = Qv2Palette::of(context).isDark();
    ResponsiveModal::open(
        context,
        [dark, deps](QWidget* host) -> QWidget* {
            // The callback may run after the host is gone; the guard is then null and nothing
            // happens. The modal is looked up from the host at closing time.
            QPointer<QWidget> guard(host);
            return new HelpSupportSheet(
                dark,
                [guard] {
                    if (guard) {
                        if (ResponsiveModal* modal = ResponsiveModal::of(guard))
                            modal->dismiss();
                    }
                },
                deps, host);
        },
        Qv2Palette(dark).appBg());
}

HelpSupportIconButton::HelpSupportIconButton(int size, HelpSupportDeps deps, QWidget* parent)
    : QWidget(parent), size_(size), deps_(std::move(deps))
{
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    setToolTip(AppLocalizations::of(locale()).helpSupportTitle());
}

void HelpSupportIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const double s = 24;
    paintIcon(p, headset(), QRectF((width() - s) / 2, (height() - s) / 2, s, s), Qv2Palette::of(this).navText());
}

void HelpSupportIconButton::mouseReleaseEvent(QMouseEvent* e)
{
    // Releasing outside the button cancels the tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        showHelpSupportSheet(this, deps_);
}

void HelpSupportIconButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange)
        setToolTip(AppLocalizations::of(locale()).helpSupportTitle());
}

} // namespace orv

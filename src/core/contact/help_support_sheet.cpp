/*
 * Shows the support number with its ways of contact, and the headset button that opens it. A tap
 * on HelpSupportIconButton calls showHelpSupportSheet, which has ResponsiveModal build a
 * HelpSupportSheet; that supplies ContactModalBase with the heading, the texts and the launch
 * calls. The HelpSupportDeps are copied from button to builder to sheet, but the launcher and
 * timers in them are bare pointers that must outlive their users.
 */
#include "core/contact/help_support_sheet.h"
#include "core/widgets/launch_context.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/util/launchers.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/responsive_modal.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

namespace {

// Shared by the avatar and the button so both show the same icon.
QString headset() { return QStringLiteral("headset"); }

class SupportAvatar : public QWidget {
public:
    explicit SupportAvatar(QWidget* parent) : QWidget(parent) { setFixedSize(76, 76); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qv2Palette::of(this).navActiveBg());
        p.drawEllipse(QRectF(rect()));
        const double s = 33.44;
        // Centred by halving what is left over: (76 - 33.44) / 2 puts the icon 21.28 from each
        // edge. The circle follows the palette, while the icon keeps one brand colour.
        paintIcon(p, headset(), QRectF((width() - s) / 2, (height() - s) / 2, s, s),
                  QColor::fromRgba(brand::primaryDark));
    }
};

} // namespace

HelpSupportSheet::HelpSupportSheet(std::function<void()> onClose, HelpSupportDeps deps, QWidget* parent)
    : ContactModalBase(std::move(onClose), parent), deps_(std::move(deps))
{
    // Needs deps_ set, and belongs in this constructor because virtual calls from the base one
    // would not reach the overrides here.
    rebuild();
}

void HelpSupportSheet::whatsApp()
{
    if (deps_.launcher)
        launchWhatsApp(*deps_.launcher, snackbarLaunchContext(this), deps_.supportPhoneNumber, deps_.clickToChatUrl);
}

void HelpSupportSheet::call()
{
    if (deps_.launcher)
        launchPhoneCall(*deps_.launcher, snackbarLaunchContext(this), deps_.supportPhoneNumber);
}

void HelpSupportSheet::buildHeading(QVBoxLayout* col, QWidget* body)
{
    const auto& l10n = AppLocalizations::of(locale());
    const bool card = isCard();
    // Left, top, right, bottom: the card gets 24, 24, 24, 20 and the sheet 20, 8, 20, 16.
    col->setContentsMargins(card ? 24 : 20, card ? 24 : 8, card ? 24 : 20, card ? 20 : 16);
    col->addWidget(new SupportAvatar(body), 0, Qt::AlignHCenter);
    col->addSpacing(16);
    // The height is wrapped in std::optional because nullopt and a bare 1.2 have no common type
    // for the conditional; the card leaves it unset.
    col->addWidget(styledLabel(l10n.helpSupportTitle(),
                               qv2Text(this, {.size = card ? 21.0 : 20.0, .weight = weight::extraBold,
                                              .color = &Qv2Palette::heading,
                                              .height = card ? std::nullopt : std::optional<double>(1.2),
                                              .letterSpacing = -0.3}),
                               body, {.wrap = true, .alignment = Qt::AlignCenter}));
    if (!card) {
        col->addSpacing(6);
        auto* subtitle = styledLabel(l10n.helpSupportSubtitle(),
                                     qv2Text(this, {.size = 13, .weight = weight::semibold,
                                                    .color = &Qv2Palette::muted, .height = 1.4}),
                                     body, {.wrap = true, .alignment = Qt::AlignCenter});
        subtitle->setObjectName(QStringLiteral("helpSupportSubtitle"));
        col->addWidget(subtitle);
    }
}

// Matched by position with the fields of Actions, so keep the order; the support number stands
// where the contact modal puts the person's phone.
ContactModalBase::Actions HelpSupportSheet::actions() const
{
    const auto& l10n = AppLocalizations::of(locale());
    return {deps_.supportPhoneNumber, l10n.helpSupportDesktopNote(), l10n.helpSupportWhatsApp(),
            l10n.helpSupportCall(),   l10n.helpSupportCancel(),      QStringLiteral("helpSupport"),
            deps_.timers};
}

QString HelpSupportSheet::sheetTitle() const { return AppLocalizations::of(locale()).helpSupportTitle(); }

void showHelpSupportSheet(QWidget* context, const HelpSupportDeps& deps)
{
    // Not awaited, unlike in showContactCallModal: the caller carries on while the modal is open.
    ResponsiveModal::open(
        context,
        [deps](QWidget* host) -> QWidget* {
            // Reads null once the host is destroyed, so a late close is ignored.
            QPointer<QWidget> guard(host);
            return new HelpSupportSheet(
                [guard] {
                    if (guard) {
                        if (ResponsiveModal* modal = ResponsiveModal::of(guard))
                            modal->dismiss();
                    }
                },
                deps, host);
        },
        &Qv2Palette::appBg);
}

HelpSupportIconButton::HelpSupportIconButton(int size, HelpSupportDeps deps, QWidget* parent)
    : Qv2Hover(parent), size_(size), deps_(std::move(deps))
{
    setFixedSize(size, size);
    setOnTap([this] { showHelpSupportSheet(this, deps_); });
    setToolTip(AppLocalizations::of(locale()).helpSupportTitle());
}

void HelpSupportIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The icon stays 24 whatever the button's size: a 40 wide button leaves 8 on each side.
    const double s = 24;
    paintIcon(p, headset(), QRectF((width() - s) / 2, (height() - s) / 2, s, s), Qv2Palette::of(this).navText());
}

void HelpSupportIconButton::changeEvent(QEvent* e)
{
    Qv2Hover::changeEvent(e);
    // The tooltip is a stored text, so it has to be fetched again when the language changes.
    if (e->type() == QEvent::LocaleChange)
        setToolTip(AppLocalizations::of(locale()).helpSupportTitle());
}

} // namespace orv

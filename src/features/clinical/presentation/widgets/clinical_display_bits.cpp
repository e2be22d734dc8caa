/*
 * Small display pieces shared by the clinical widgets: badge, captions, placeholder, notice and
 * chip colours. Those derived from ClinicalBit build their children once and put texts and colours
 * in refresh(), which their constructors call last and a language or palette change calls again.
 * The sending flag travels down the widget tree: a ClinicalSendingProvider listens to a stream,
 * and a sync badge looks up its nearest provider, reads the flag and follows the signal.
 */
#include "features/clinical/presentation/widgets/clinical_display_bits.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>

namespace orv {

namespace {

const AppLocalizations& l10n(const QWidget* w) { return AppLocalizations::of(w->locale()); }

// A small icon-only button; the tooltip names it.
class IconButton : public QAbstractButton {
public:
    IconButton(QString icon, int side, QWidget* parent) : QAbstractButton(parent), icon_(std::move(icon)), side_(side)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Three pixels on each side leave room for the hover disc: a 14 pixel icon gets a 20 pixel
        // button and is drawn at 3,3.
        setFixedSize(side + 6, side + 6);
    }
    void setColor(QColor c)
    {
        color_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus())
            paintBox(p, rect(), height() / 2.0, withOpacity(color_, 0.12));
        const QRectF box((width() - side_) / 2.0, (height() - side_) / 2.0, side_, side_);
        paintIcon(p, icon_, box, color_);
    }
    // A plain widget is not repainted when the pointer enters or leaves, and the paint code
    // depends on underMouse().
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QString icon_;
    int side_;
    QColor color_;
};

} // namespace

ClinicalSendingProvider::ClinicalSendingProvider(Stream<bool> sending, QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child)
{
    setObjectName(QStringLiteral("ClinicalSendingProvider"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    // The listener holds the widget through a QPointer, so a value that arrives after the widget
    // is gone is dropped.
    QPointer<ClinicalSendingProvider> self(this);
    subscription_ = sending.listen([self](const bool& value) {
        if (!self || self->sending_ == value)
            return;
        // A repeat of the current value emits nothing. The flag is set before the signal, so a
        // slot that asks sending() gets the new value.
        self->sending_ = value;
        Q_EMIT self->sendingChanged(value);
    });
}

ClinicalSendingProvider* ClinicalSendingScope::nearest(const QWidget* widget)
{
    // The search starts at the parent, so a provider asked about itself finds the next one above;
    // with nested providers the closest wins.
    for (auto* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* provider = qobject_cast<ClinicalSendingProvider*>(w))
            return provider;
    }
    return nullptr;
}

bool ClinicalSendingScope::of(const QWidget* widget)
{
    // Without a provider above, nothing counts as being sent. This reads the flag once; following
    // it takes the signal.
    const auto* provider = nearest(widget);
    return provider && provider->sending();
}

ClinicalIcon::ClinicalIcon(QString name, int side, QWidget* parent) : QWidget(parent), name_(std::move(name)), side_(side)
{
    setFixedSize(side, side);
}

void ClinicalIcon::set(QString name, QColor color)
{
    name_ = std::move(name);
    color_ = color;
    update();
}

void ClinicalIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintIcon(p, name_, rect(), color_);
}

void ClinicalBit::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

ClinicalSyncBadge::ClinicalSyncBadge(clinical::SyncState state, QWidget* parent)
    : ClinicalBit(parent), state_(state), row_(new QHBoxLayout(this)), icon_(new ClinicalIcon({}, 12, this)),
      spinner_(new Qv2Spinner(10, 1.6, this)), label_(styledLabel(QString(), {}, this))
{
    setObjectName(QStringLiteral("ClinicalSyncBadge"));
    row_->setContentsMargins(7, 2, 8, 2);
    row_->setSpacing(4);
    row_->addWidget(icon_);
    row_->addWidget(spinner_);
    row_->addWidget(label_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Bound before the first refresh() so that it draws the right state; this may already call
    // refresh(), hence the children are made first.
    bindScope();
    refresh();
}

QString ClinicalSyncBadge::text() const { return state_ == clinical::SyncState::synced ? QString() : label_->text(); }
bool ClinicalSyncBadge::showsSpinner() const { return !spinner_->isHidden(); }

// ParentChange reaches just the widget whose own parent changed. Polish and Show cover a badge
// whose ancestor was placed under a provider later.
bool ClinicalSyncBadge::event(QEvent* e)
{
    // The scope is found again wherever the badge ends up in the tree.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Polish || e->type() == QEvent::Show)
        bindScope();
    return ClinicalBit::event(e);
}

void ClinicalSyncBadge::bindScope()
{
    auto* scope = ClinicalSendingScope::nearest(this);
    // The old connection is cut first, or the badge would follow two providers after a move. With
    // the same provider the connection is kept, so repeated events do not stack up slots.
    if (scope != scope_) {
        disconnect(scopeConnection_);
        scope_ = scope;
        if (scope)
            scopeConnection_ = connect(scope, &ClinicalSendingProvider::sendingChanged, this, [this](bool sending) {
                sending_ = sending;
                refresh();
            });
    }
    // The signal tells of changes after the connection was made, so the current flag is read here;
    // it is false when no provider is found.
    const bool sending = scope && scope->sending();
    if (sending != sending_) {
        sending_ = sending;
        refresh();
    }
}

void ClinicalSyncBadge::refresh()
{
    using clinical::SyncState;
    const auto p = Qv2Palette::of(this);
    const auto& l = l10n(this);
    // Nothing is shown for a synced entry: the badge shrinks to zero and hides, and its label
    // stays empty.
    if (state_ == SyncState::synced) {
        setFixedSize(0, 0);
        hide();
        return;
    }
    pill_ = state_ == SyncState::rejected ? p.pillRed() : p.pillNeutral();
    // Only a pending badge follows the flag. With sending on, pending shows the spinner and the
    // sending text, while rejected keeps its warning; once sending goes off, pending returns to
    // the clock and the waiting text.
    const bool spinning = state_ == SyncState::pending && sending_;
    spinner_->setColor(pill_.fg);
    spinner_->setVisible(spinning);
    icon_->setVisible(!spinning);
    icon_->set(state_ == SyncState::rejected ? icons::warning() : icons::clock(), pill_.fg);
    applyTextStyle(label_, qv2Text(this, {.size = 11, .weight = weight::bold, .color = pill_.fg}));
    label_->setText(state_ == SyncState::rejected ? l.clinicalSyncNotSent()
                    : spinning                    ? l.clinicalSyncSending()
                                                  : l.clinicalSyncWaiting());
    updateGeometry();
    update();
}

void ClinicalSyncBadge::paintEvent(QPaintEvent*)
{
    if (state_ == clinical::SyncState::synced)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, rect(), height() / 2.0, pill_.bg);
}

// The match is exact and case sensitive. A tier that is missing or not in this list gives no
// label, so the caption hides instead of showing the raw word.
std::optional<QString> clinicalTierLabelOf(const QLocale& locale, const std::optional<QString>& tier)
{
    if (!tier)
        return std::nullopt;
    const auto& l = AppLocalizations::of(locale);
    if (*tier == QLatin1String("documented"))
        return l.clinicalTierDocumented();
    if (*tier == QLatin1String("measured"))
        return l.clinicalTierMeasured();
    if (*tier == QLatin1String("reported"))
        return l.clinicalTierReported();
    if (*tier == QLatin1String("estimated"))
        return l.clinicalTierEstimated();
    if (*tier == QLatin1String("extracted"))
        return l.clinicalTierExtracted();
    return std::nullopt;
}

ClinicalTierCaption::ClinicalTierCaption(std::optional<QString> tier, QWidget* parent)
    : QLabel(parent), tier_(std::move(tier))
{
    setObjectName(QStringLiteral("ClinicalTierCaption"));
    setTextFormat(Qt::PlainText);
    refresh();
}

void ClinicalTierCaption::changeEvent(QEvent* e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

void ClinicalTierCaption::refresh()
{
    const auto caption = clinicalTierLabelOf(locale(), tier_);
    applyTextStyle(this, qv2Text(this, {.size = 11, .weight = weight::medium, .color = Qv2Palette::of(this).mutedLight()}));
    setText(caption.value_or(QString()));
    // Visibility is set on each refresh, so a hide() from outside is undone by the next language
    // change if the tier has a label.
    setVisible(caption.has_value());
}

ClinicalRedactedValue::ClinicalRedactedValue(QWidget* parent)
    : ClinicalBit(parent), icon_(new ClinicalIcon(QStringLiteral("eye-off"), 15, this)), label_(styledLabel(QString(), {}, this))
{
    setObjectName(QStringLiteral("ClinicalRedactedValue"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(icon_);
    row->addWidget(label_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    refresh();
}

void ClinicalRedactedValue::refresh()
{
    const QColor muted = Qv2Palette::of(this).muted();
    icon_->set(QStringLiteral("eye-off"), muted);
    applyTextStyle(label_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = muted}));
    label_->setText(l10n(this).clinicalRedacted());
}

ClinicalUnsupportedField::ClinicalUnsupportedField(QWidget* parent)
    : ClinicalBit(parent), icon_(new ClinicalIcon(QStringLiteral("circle-help|help-circle"), 15, this)),
      label_(styledLabel(QString(), {}, this))
{
    setObjectName(QStringLiteral("ClinicalUnsupportedField"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(icon_);
    row->addWidget(label_, 1);
    label_->setWordWrap(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    refresh();
}

void ClinicalUnsupportedField::refresh()
{
    const auto p = Qv2Palette::of(this);
    // Reuses the name given in the constructor, so the icon is chosen in one place.
    icon_->set(icon_->name(), p.muted());
    applyTextStyle(label_, qv2Text(this, {.size = 13, .weight = weight::medium, .color = &Qv2Palette::muted}));
    label_->setText(l10n(this).clinicalUnsupported());
    // The background is painted from the palette, so new colours need a repaint as well.
    update();
}

void ClinicalUnsupportedField::paintEvent(QPaintEvent*)
{
    const auto palette = Qv2Palette::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, rect(), 10, palette.btnGhostBg(), palette.btnGhostBorder());
}

ClinicalOutdatedNotice::ClinicalOutdatedNotice(bool visible, std::function<void()> onClose, bool floating,
                                               QWidget* parent)
    : ClinicalBit(parent), floating_(floating), icon_(new ClinicalIcon(QStringLiteral("download"), 15, this)),
      label_(styledLabel(QString(), {}, this))
{
    setObjectName(QStringLiteral("ClinicalOutdatedNotice"));
    auto* row = new QHBoxLayout(this);
    // Tested before the move below empties onClose. The right margin is smaller with a button, as
    // that brings 3 pixels of its own around the cross.
    row->setContentsMargins(12, 8, onClose ? 6 : 12, 8);
    row->setSpacing(8);
    row->addWidget(icon_);
    // Floating, the notice is as wide as its one line of text; inline it fills the width and the
    // text wraps.
    row->addWidget(label_, floating ? 0 : 1);
    label_->setWordWrap(!floating);
    if (onClose) {
        auto* close = new IconButton(icons::close(), 14, this);
        connect(close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] { onClose(); });
        row->addWidget(close);
        close_ = close;
    }
    if (floating) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setOffset(0, 6);
        shadow->setBlurRadius(18);
        setGraphicsEffect(shadow);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Set once here; refresh() leaves visibility alone, so a notice hidden by its owner stays
    // hidden on a language change.
    setVisible(visible);
    refresh();
}

void ClinicalOutdatedNotice::refresh()
{
    const auto amber = Qv2Palette::of(this).pillAmber();
    icon_->set(QStringLiteral("download"), amber.fg);
    applyTextStyle(label_, qv2Text(this, {.size = 12.5, .weight = weight::semibold, .color = amber.fg}));
    label_->setText(l10n(this).clinicalOutdated());
    // IconButton has no Q_OBJECT, so qobject_cast cannot pick it out. The static cast holds
    // because the constructor stores nothing else in close_, and a null pointer stays null.
    if (auto* close = static_cast<IconButton*>(close_)) {
        close->setColor(amber.fg);
        close->setToolTip(l10n(this).clinicalClose());
        close->setAccessibleName(l10n(this).clinicalClose());
    }
    // An inline notice has no effect set; the cast then gives null and the step is skipped.
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect()))
        shadow->setColor(withOpacity(QColor(Qt::black), 0.12));
    update();
}

void ClinicalOutdatedNotice::paintEvent(QPaintEvent*)
{
    const auto amber = Qv2Palette::of(this).pillAmber();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (floating_)
        paintBox(p, rect(), 10, amber.bg, withOpacity(amber.fg, 0.35));
    else
        paintBox(p, rect(), 10, amber.bg);
}

Qv2Pill clinicalChipPill(const QWidget* widget, ClinicalChipTone tone)
{
    const auto p = Qv2Palette::of(widget);
    switch (tone) {
    case ClinicalChipTone::danger:
        return p.pillRed();
    case ClinicalChipTone::warning:
        return p.pillAmber();
    // Neutral leaves the switch for the shared return, which also serves a value outside the enum.
    case ClinicalChipTone::neutral:
        break;
    }
    return p.pillNeutral();
}

} // namespace orv

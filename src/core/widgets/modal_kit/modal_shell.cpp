/*
 * Provides the frame of a modal dialog and the parts its forms are built from: a labelled field,
 * an error box, a patient line, a gender picker and the styling of line edits. The shell has no
 * layout of its own; placeCard() sets the card's geometry whenever the shell is resized or the
 * title or body changes. A click on the cross goes to the modal around the shell if there is one,
 * where the shell has registered its close(); that runs onClose_ only once the content's leave
 * guard agrees.
 */
#include "core/widgets/modal_kit/modal_shell.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"
#include "core/widgets/responsive_modal.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// The card keeps every press to itself; the modal paints it.
class ModalCard final : public QWidget {
public:
    explicit ModalCard(QWidget* parent) : QWidget(parent) { markModalCard(this, {.border = true}); }

protected:
    // A plain QWidget ignores mouse presses, which passes them on to its parent; accepting them
    // ends them at the card.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};

} // namespace

ModalShell::ModalShell(QString title, QWidget* child, bool dark, std::function<void()> onClose,
                       int maxWidth, std::optional<int> maxHeight, bool scrollable, QWidget* parent)
    : QWidget(parent), dark_(dark), onClose_(std::move(onClose)), maxWidth_(maxWidth), maxHeight_(maxHeight),
      card_(new ModalCard(this))
{
    setObjectName(QStringLiteral("QueueModalShellV2"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleRoleOf(this, QAccessible::Dialog);
    const Qv2Palette p(dark);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout();
    titleRow->setContentsMargins(24, 20, 16, 0);
    titleRow->setSpacing(8);
    auto* titleLabel = styledLabel(title, qv2Text(this, {.size = 17, .weight = weight::extraBold, .color = &Qv2Palette::heading,
                                                         .letterSpacing = -0.3}),
                                   card_);
    titleLabel->setObjectName(QStringLiteral("queueModalTitle"));
    title_ = titleLabel;
    titleLabel->setWordWrap(true);
    titleRow->addWidget(titleLabel, 1);
    // The palette is copied into the callback, so the cross keeps the colours of the dark flag
    // given at construction.
    close_ = new Qv2HoverBox([p](QPainter& painter, const QRect& r, bool hovered, bool pressed) {
        painter.setRenderHint(QPainter::Antialiasing);
        if (pressed)
            paintBox(painter, QRectF(r), 8, p.pillRed().fg);
        else if (hovered)
            paintBox(painter, QRectF(r), 8, p.btnHover());
        // center() of a 30 px box is 14 in whole pixels, so the 15 px icon starts at 14 - 7.5 +
        // 0.5 = 7 and ends at 22.
        const QRectF icon(r.center().x() - 7.5 + 0.5, r.center().y() - 7.5 + 0.5, 15, 15);
        paintIcon(painter, icons::close(), icon, pressed ? QColor(Qt::white) : p.muted());
    }, card_);
    close_->setObjectName(QStringLiteral("queueModalClose"));
    close_->setFixedSize(30, 30);
    close_->setOnTap([this] { requestClose(); });
    labelIcon(close_, [this] { return AppLocalizations::of(close_->locale()).modalCloseTooltip(); });
    titleRow->addWidget(close_, 0, Qt::AlignTop);
    // The title row must stay item 0 of the column and the body or its scroll area item 1, since
    // placeCard() fetches them by index.
    column->addLayout(titleRow);

    // Made without a parent; the scroll area's setWidget() or the setParent() below takes
    // ownership.
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("queueModalBody"));
    // The card follows the body's height as it changes (an error line shown).
    body->installEventFilter(this);
    bodyLayout_ = new QVBoxLayout(body);
    bodyLayout_->setContentsMargins(24, 18, 24, 24);
    bodyLayout_->setSpacing(0);
    // Without a child the body starts empty and can be filled through addToBody().
    if (child)
        bodyLayout_->addWidget(child);
    if (scrollable) {
        scroll_ = new QScrollArea(card_);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setWidget(body);
        // The card shows through; setWidget() turns the body's fill on.
        scroll_->setAutoFillBackground(false);
        scroll_->viewport()->setAutoFillBackground(false);
        body->setAutoFillBackground(false);
        column->addWidget(scroll_, 1);
    } else {
        body->setParent(card_);
        column->addWidget(body, 1);
    }
}

// A longer title may wrap onto more lines, so the card's height has to be worked out again.
void ModalShell::setTitle(const QString& title)
{
    title_->setText(title);
    placeCard();
}

void ModalShell::addToBody(QWidget* child)
{
    bodyLayout_->addWidget(child);
    placeCard();
}

void ModalShell::placeCard()
{
    // The card is as wide as maxWidth_ allows after both side margins. With maxWidth_ 480 in a
    // shell 1000 wide, margins permitting, it is 480 wide and starts at (1000 - 480) / 2 = 260.
    // The max() keeps a shell narrower than its margins from giving a negative width.
    const int width = std::max(0, std::min(maxWidth_, this->width() - 2 * kSideMargin));
    const int limit = maxCardHeight();
    // The title row, then the body at its own height (not a scroll area's hint).
    QLayoutItem* titleRow = card_->layout()->itemAt(0);
    // With a scroll area the inner widget is measured, as the area's own hint does not tell how
    // tall the content is.
    QWidget* body = scroll_ ? scroll_->widget() : card_->layout()->itemAt(1)->widget();
    // Wrapped labels need more height the narrower the card is, so the height is asked for this
    // width where the item supports it.
    const int titleHeight = titleRow->hasHeightForWidth() ? titleRow->heightForWidth(width) : titleRow->sizeHint().height();
    const int bodyHeight = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    const int wanted = titleHeight + bodyHeight;
    // Content of 700 under a limit of 600 gives a card of 600, and a scrollable body then scrolls
    // within it. Shorter content keeps its own height.
    const int height = std::min(wanted, limit);
    card_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

// Hands over a copy of onClose_, so after the user chose to keep editing, a later close can still
// run it.
void ModalShell::close()
{
    leaveThroughGuard(this, onClose_);
}

// With a modal the request goes through requestDismiss(), the modal's own entry for dismissals; a
// shell used without one closes directly.
void ModalShell::requestClose()
{
    if (ResponsiveModal* modal = attachedModal())
        modal->requestDismiss();
    else
        close();
}

// Finds the modal around the shell and registers close() with it once per modal, so a repeated
// show or close does not register again. The callback holds the shell by QPointer because the
// modal may outlive it.
ResponsiveModal* ModalShell::attachedModal()
{
    ResponsiveModal* modal = ResponsiveModal::of(this);
    if (modal && modal != attached_) {
        attached_ = modal;
        modal->setDismissRequest([self = QPointer<ModalShell>(this)] {
            if (self)
                self->close();
        });
    }
    return modal;
}

// Attaching waits for the show, when the shell has its place in the modal. It cannot wait for the
// cross, since a dismissal may also start in the modal.
void ModalShell::showEvent(QShowEvent* e)
{
    attachedModal();
    QWidget::showEvent(e);
}

void ModalShell::resizeEvent(QResizeEvent*) { placeCard(); }

// Catches the body's layout requests, sent when its content changes size, and passes the event on
// so the body still handles it.
bool ModalShell::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::LayoutRequest && watched != this)
        placeCard();
    return QWidget::eventFilter(watched, e);
}

// Layout requests that reach the shell itself also place the card anew, as no layout of the shell
// would do it.
bool ModalShell::event(QEvent* e)
{
    if (e->type() == QEvent::LayoutRequest)
        placeCard();
    return QWidget::event(e);
}

// ---- form field ---------------------------------------------------------------

ModalFormField::ModalFormField(QString label, QWidget* child, bool dark, std::optional<QString> error,
                               QWidget* parent)
    : QWidget(parent)
{
    const Qv2Palette p(dark);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    label_ = styledLabel(label, qv2Text(this, {.size = 12.5, .weight = weight::bold, .color = &Qv2Palette::btnSubtleText}),
                         this);
    column->addWidget(label_);
    column->addSpacing(6);
    if (child) {
        column->addWidget(child);
        nameByLabel(label_, child);
    }
    // A widget and not layout spacing, so that setError() can hide the gap together with the error
    // line.
    gap_ = new QWidget(this);
    gap_->setFixedHeight(5);
    column->addWidget(gap_);
    error_ = styledLabel(QString(), qv2Text(this, {.size = 12, .weight = weight::semibold, .color = p.pillRed().fg}),
                         this);
    error_->setObjectName(QStringLiteral("queueModalFieldError"));
    error_->setWordWrap(true);
    column->addWidget(error_);
    setError(std::move(error));
}

// Without a value both the gap and the line are hidden and take no room. An empty string becomes a
// single space, so the field keeps the height it has with a one-line error.
void ModalFormField::setError(std::optional<QString> error)
{
    gap_->setVisible(error.has_value());
    error_->setVisible(error.has_value());
    // An empty text still takes its line.
    error_->setText(error ? (error->isEmpty() ? QStringLiteral(" ") : *error) : QString());
}

void ModalFormField::setLabel(const QString& label)
{
    label_->setText(label);
    // The field the label names follows it.
    if (QWidget* field = label_->buddy())
        nameByLabel(label_, field);
}

// isVisibleTo() tells whether the line is switched on within the field, even while the dialog
// itself is not shown yet; isVisible() would be false then.
QLabel* ModalFormField::errorLabel() const { return error_->isVisibleTo(this) ? error_ : nullptr; }

// ---- inline error -------------------------------------------------------------

namespace {
// Used both for the text margin and for painting the icon, which have to agree.
constexpr int kAlertIcon = 16;
}

ModalInlineError::ModalInlineError(QString message, bool dark, QWidget* parent, InlineErrorLook look)
    : QWidget(parent), look_(std::move(look))
{
    auto* layout = new QVBoxLayout(this);
    // With a left inset of 12 the text starts at 12 + 16 + 8 = 36, while the icon fills 12 to 28
    // and 8 stay free between them.
    QMargins insets = look_.insets;
    // The icon is painted in the leading margin.
    if (look_.alertIcon)
        insets.setLeft(insets.left() + kAlertIcon + 8);
    layout->setContentsMargins(insets);
    TextSpec style = look_.text;
    // The error red replaces any colour that the look's text style brings along.
    style.color = Qv2Palette(dark).pillRed().fg;
    label_ = styledLabel(message, qv2Text(this, style), this);
    label_->setObjectName(QStringLiteral("queueModalInlineError"));
    label_->setWordWrap(true);
    if (look_.alignment)
        label_->setAlignment(look_.alignment);
    layout->addWidget(label_);
}

void ModalInlineError::paintEvent(QPaintEvent*)
{
    const Qv2Pill red = Qv2Palette::of(this).pillRed();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, QRectF(rect()), look_.radius, red.bg);
    if (look_.alertIcon) {
        const int start = look_.insets.left();
        // Painter coordinates are not mirrored for right-to-left, so the icon's x is worked out by
        // hand: at width 300 and inset 12 it is 300 - 12 - 16 = 272.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF icon(rtl ? width() - start - kAlertIcon : start, look_.insets.top() + 1, kAlertIcon, kAlertIcon);
        paintIcon(painter, icons::circleAlert(), icon, red.fg);
    }
}

// ---- patient line -------------------------------------------------------------

ModalPatientLine::ModalPatientLine(bool dark, QString name, std::optional<Qv2Pill> pill, QWidget* parent)
    : QWidget(parent), dark_(dark), name_(std::move(name)), pill_(pill.value_or(Qv2Palette(dark).numNeutral()))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const Qv2Pill tilePill = pill_;
    auto* tile = new Qv2HoverBox([tilePill](QPainter& painter, const QRect& r, bool, bool) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(r), 8, tilePill.bg);
        paintIcon(painter, QStringLiteral("user"), QRectF(r.center().x() - 7, r.center().y() - 7, 15, 15), tilePill.fg);
    }, this);
    tile->setFixedSize(30, 30);
    row->addWidget(tile);
    label_ = styledLabel(QString(), qv2Text(this, {.size = 14.5, .weight = weight::bold, .color = Qv2Palette(dark).text()}),
                         this);
    label_->setObjectName(QStringLiteral("queueModalPatientName"));
    // The label's width hint must not count, or a long name would widen the dialog instead of
    // being cut in resizeEvent().
    label_->setMinimumWidth(1);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label_->setText(name_);
    row->addWidget(label_, 1);
}

// The text as last cut to the line's width, which may be shorter than the name given.
QString ModalPatientLine::shownName() const { return label_->text(); }

void ModalPatientLine::resizeEvent(QResizeEvent*)
{
    // One line, cut with an ellipsis.
    const int available = std::max(0, width() - 40);
    label_->setText(QFontMetrics(label_->font()).elidedText(name_, Qt::ElideRight, available));
    // At the start edge of the line whatever the script of the name.
    keepTextAtStartEdge(label_);
}

// ---- gender picker ------------------------------------------------------------

ModalGenderPicker::ModalGenderPicker(QString value, bool dark, std::function<void(const QString&)> onChanged,
                                     QWidget* parent)
    : QWidget(parent), dark_(dark), value_(std::move(value)), onChanged_(std::move(onChanged))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Builds one half of the picker. wire is the value it stands for, compared with value_ on each
    // paint, so a new choice needs only a repaint.
    const auto segment = [this](const QString& wire, const QString& icon) {
        auto* box = new Qv2HoverBox([this, wire, icon](QPainter& painter, const QRect& r, bool hovered, bool) {
            const Qv2Palette p(dark_);
            const bool chosen = value_ == wire;
            const Qv2Pill pill = wire == QLatin1String("male") ? p.genderMale() : p.genderFemale();
            painter.setRenderHint(QPainter::Antialiasing);
            // The inset of 0.7 is half the 1.4 border, which keeps a stroke centred on the edge
            // inside the box.
            if (chosen)
                paintBox(painter, QRectF(r).adjusted(0.7, 0.7, -0.7, -0.7), 10, pill.bg, pill.fg, 1.4);
            else
                paintBox(painter, QRectF(r), 10, hovered ? p.btnHover() : p.btnGhostBg(), p.btnGhostBorder());
            // Labels are looked up while painting, so a language change needs just the repaint
            // that changeEvent() requests.
            const AppLocalizations& l10n = AppLocalizations::of(locale());
            const QString label = wire == QLatin1String("male") ? l10n.queueGenderMale() : l10n.queueGenderFemale();
            const QColor color = chosen ? pill.fg : p.muted();
            paintRow(painter, this, QRectF(r).adjusted(8, 0, -8, 0),
                     {RowPiece::icon(icon, 16, color), RowPiece::gap(7),
                      RowPiece::text(label, qv2Text(this, {.size = 13, .weight = weight::bold, .color = color}))});
        }, this);
        box->setObjectName(QStringLiteral("queueGender_") + wire);
        box->setFixedHeight(44);
        // A tap only reports the value; value_ stays as it is until the owner calls setValue(), so
        // the owner can decline the change.
        box->setOnTap([this, wire] {
            if (onChanged_)
                onChanged_(wire);
        });
        return box;
    };
    male_ = segment(QStringLiteral("male"), QStringLiteral("user-round|user"));
    female_ = segment(QStringLiteral("female"), QStringLiteral("user-round|user"));
    row->addWidget(male_, 1);
    row->addWidget(female_, 1);
}

// Does not call onChanged_, so an owner can call it from that callback without a loop. A value
// other than "male" or "female" leaves both halves unmarked.
void ModalGenderPicker::setValue(QString value)
{
    value_ = std::move(value);
    male_->update();
    female_->update();
}

// A value such as "other" is kept in value_ but is no choice here and gives nullopt.
std::optional<QString> ModalGenderPicker::chosen() const
{
    if (value_ == QLatin1String("male") || value_ == QLatin1String("female"))
        return value_;
    return std::nullopt;
}

// Gives nullptr for any value but the two known ones, so callers have to check.
Qv2HoverBox* ModalGenderPicker::segment(const QString& value) const
{
    return value == QLatin1String("male") ? male_ : value == QLatin1String("female") ? female_ : nullptr;
}

void ModalGenderPicker::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::LayoutDirectionChange) {
        male_->update();
        female_->update();
    }
    QWidget::changeEvent(e);
}

// ---- text fields --------------------------------------------------------------

void modalInputDecoration(QLineEdit* field, bool dark, const QString& hint, bool hasError)
{
    // Colours and error state are written into the style sheet as they are now; a change of theme
    // or error needs another call. An error keeps the border red with focus too.
    const Qv2Palette p(dark);
    const QColor border = hasError ? p.pillRed().fg : p.btnGhostBorder();
    const QColor focus = hasError ? p.pillRed().fg : QColor::fromRgba(brand::primary);
    field->setPlaceholderText(hint);
    // The five texts go into one arg() call, which fills all places in a single pass. HexArgb
    // keeps the alpha of the colours, which the plain name() would drop.
    field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: %3px solid %4; border-radius: 10px;"
                                        " padding: 12px 13px; font-size: 14px; }"
                                        " QLineEdit:focus { border: 1.4px solid %5; }")
                             .arg(p.btnGhostBg().name(QColor::HexArgb), p.text().name(QColor::HexArgb),
                                  hasError ? QStringLiteral("1.4") : QStringLiteral("1"),
                                  border.name(QColor::HexArgb), focus.name(QColor::HexArgb)));
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, p.mutedLight());
    field->setPalette(palette);
    field->setProperty("queueModalError", hasError);
}

} // namespace orv

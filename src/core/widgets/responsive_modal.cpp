/*
 * Shows content over a window as a centred dialog, a bottom sheet or a filling layer, and supplies
 * the sheet, contact card, number and copy button used as such content. open() and openFilling()
 * build the content into a frame, place it and take the focus; a press beside the card or Escape
 * goes through requestDismiss(), and finish() delivers the result once. ContactModalBase builds
 * its body inside a card or a sheet by the window's width, and builds it anew when that choice or
 * the locale changes.
 */
#include "core/widgets/responsive_modal.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/util/iraqi_phone.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/navigator.h"
#include "core/widgets/qv2_widgets/qv2_action_pills.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollArea>

namespace orv {

using namespace std::chrono_literals;

// ---- ResponsiveModal

namespace {

constexpr char kCardLook[] = "orvModalCardLook";

// The list holds radius, sheet fill, border and inset, in the order markModalCard() writes them. A
// widget without the property is not a card, which differs from a card with the default look.
std::optional<ModalCardLook> cardLookOf(const QWidget* w)
{
    const QVariant v = w->property(kCardLook);
    if (!v.isValid())
        return std::nullopt;
    const QVariantList parts = v.toList();
    return ModalCardLook{parts.value(0).toDouble(), parts.value(1).toBool(), parts.value(2).toBool(),
                         parts.value(3).toDouble()};
}

// The content itself, else the first marked widget inside it.
QWidget* markedCardIn(QWidget* content)
{
    if (!content)
        return nullptr;
    if (cardLookOf(content))
        return content;
    for (QWidget* w : content->findChildren<QWidget*>()) {
        if (cardLookOf(w))
            return w;
    }
    return nullptr;
}

} // namespace

void markModalCard(QWidget* card, ModalCardLook look)
{
    if (!card)
        return;
    card->setProperty(kCardLook, QVariantList{look.radius, look.sheetFill, look.border, look.inset});
    // A card marked once its modal is up is taken over here; one marked before it has a modal
    // above it is found by markedCardIn() when the modal opens.
    if (ResponsiveModal* modal = ResponsiveModal::of(card)) {
        modal->card_ = card;
        modal->update();
    }
}

ResponsiveModal::ResponsiveModal(QWidget* window, Form form, std::optional<Qv2Color> surface)
    : QWidget(window), form_(form), surface_(std::move(surface)), frame_(new QWidget(this)),
      promise_(std::make_shared<QPromise<std::any>>())
{
    setObjectName(QStringLiteral("ResponsiveModal"));
    promise_->start();
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleRoleOf(this, QAccessible::Dialog);
    auto* layout = new QVBoxLayout(frame_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The modal covers the window but is in no layout of it, so eventFilter() has to follow the
    // window's size.
    window->installEventFilter(this);
}

// Closing the window under an open modal still ends its result as dismissed;
// a future without a result would be read by whoever awaits it.
ResponsiveModal::~ResponsiveModal()
{
    // finish() may have given the result already, and a promise takes no more results after that.
    if (!promise_->future().isFinished()) {
        promise_->addResult(std::any{});
        promise_->finish();
    }
}

ResponsiveModal* ResponsiveModal::open(QWidget* context, const Builder& builder, std::optional<Qv2Color> surface)
{
    QWidget* window = RootNavigator::windowFor(context);
    if (!window || !builder)
        return nullptr;
    // The width at opening decides between dialog and sheet; place() works with that form and does
    // not choose again. The modal is made before its content so that the builder has the frame to
    // build in.
    auto* modal = new ResponsiveModal(window, formFor(window->width()), surface);
    modal->content_ = builder(modal->frame_);
    if (modal->content_)
        modal->frame_->layout()->addWidget(modal->content_);
    modal->card_ = markedCardIn(modal->content_);
    // Content that grows (a message under a field) gets its room.
    modal->frame_->installEventFilter(modal);
    // Placed before it is shown, so it does not first appear at a default size. The focus taken
    // below brings Escape to keyPressEvent().
    modal->place();
    modal->show();
    modal->raise();
    modal->setFocus();
    return modal;
}

// The frame takes the whole window here, so its size does not depend on the content and its layout
// requests need no filter. fills_ has to be set before place() reads it.
ResponsiveModal* ResponsiveModal::openFilling(QWidget* context, const Builder& builder)
{
    QWidget* window = RootNavigator::windowFor(context);
    if (!window || !builder)
        return nullptr;
    auto* modal = new ResponsiveModal(window, formFor(window->width()), std::nullopt);
    modal->fills_ = true;
    modal->content_ = builder(modal->frame_);
    if (modal->content_) {
        modal->frame_->layout()->addWidget(modal->content_);
        // Keys go to the content, Escape included.
        modal->setFocusProxy(modal->content_);
    }
    modal->card_ = markedCardIn(modal->content_);
    modal->place();
    modal->show();
    modal->raise();
    modal->setFocus();
    return modal;
}

// The search starts at the widget itself, so a modal passed in is its own answer.
ResponsiveModal* ResponsiveModal::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* m = qobject_cast<ResponsiveModal*>(const_cast<QWidget*>(w)))
            return m;
    }
    return nullptr;
}

ResponsiveModal* ResponsiveModal::current(const QWidget* context)
{
    QWidget* window = RootNavigator::windowFor(context);
    if (!window)
        return nullptr;
    // raise() moves a widget to the end of its parent's child list, so with several modals open
    // the last one is on top.
    const auto all = window->findChildren<ResponsiveModal*>(QString(), Qt::FindDirectChildrenOnly);
    return all.isEmpty() ? nullptr : all.last();
}

QWidget* ResponsiveModal::card() const { return card_.data(); }

// While busy, requestDismiss() does nothing; finish() still works, so the running task can end the
// modal itself.
void ResponsiveModal::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    Q_EMIT busyChanged(busy);
}

QColor ResponsiveModal::surfaceColor() const { return surface_ ? surface_->of(this) : Qv2Palette::of(this).card(); }

// The first result wins and later calls are ignored. The modal hides at once but is deleted from
// the event loop, because the call may come from a handler of one of its own children.
void ResponsiveModal::finish(std::any result)
{
    if (promise_->future().isFinished())
        return;
    promise_->addResult(std::move(result));
    promise_->finish();
    hide();
    deleteLater();
}

void ResponsiveModal::place()
{
    QWidget* window = parentWidget();
    setGeometry(window->rect());
    if (fills_) {
        frame_->setGeometry(rect());
    } else if (form_ == Form::dialog) {
        // A window of 800 by 600 allows at most 752 by 552, which leaves 24 on each side. A hint
        // of 400 by 300 then lands at 200, 150.
        const QSize hint = frame_->sizeHint().boundedTo(window->size() - QSize(48, 48));
        frame_->setGeometry(QRect(QPoint(), hint).translated((width() - hint.width()) / 2, (height() - hint.height()) / 2));
    } else {
        // The sheet takes the height its content needs, at the bottom.
        const int h = qMin(frame_->sizeHint().height(), height());
        frame_->setGeometry(0, height() - h, width(), h);
    }
}

// Only a filling modal is affected; paintEvent() draws the barrier for the other forms in either
// case.
void ResponsiveModal::setBarrierShown(bool shown)
{
    if (shown == barrierShown_)
        return;
    barrierShown_ = shown;
    update();
}

// The one barrier of every dialog, question and sheet over the window, and
// the card under a dialog's content (the sheet's surface in the sheet form).
void ResponsiveModal::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Qv2Palette pal = Qv2Palette::of(this);
    if (!fills_ || barrierShown_)
        p.fillRect(rect(), pal.modalBarrier());
    if (form_ == Form::sheet && !fills_) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Winding: the square lower corners add to the rounded rectangle
        // instead of cutting their overlap out of it.
        path.setFillRule(Qt::WindingFill);
        const QRectF r = frame_->geometry();
        // Rounds all four corners, then the rectangle from 16 down squares the lower two, where
        // the sheet meets the window's edge.
        path.addRoundedRect(r, 16, 16);
        path.addRect(r.adjusted(0, 16, 0, 0));
        p.fillPath(path.simplified(), surfaceColor());
        return;
    }
    // With no marked card, or one that is hidden or already deleted, the barrier is all there is
    // to paint.
    QWidget* c = card();
    if (!c || !c->isVisible())
        return;
    const ModalCardLook look = cardLookOf(c).value_or(ModalCardLook{});
    // The card may sit deep inside the content, so its corner is mapped up to the modal. With an
    // inset of 10, a 400 by 300 card at 200, 150 is painted as 380 by 280 at 210, 160.
    const QRectF r = QRectF(QPointF(c->mapTo(this, QPoint(0, 0))), QSizeF(c->size()))
                         .adjusted(look.inset, look.inset, -look.inset, -look.inset);
    paintBox(p, r, look.radius, look.sheetFill ? pal.sheet() : pal.card(), look.border ? pal.cardBorder() : QColor());
}

bool ResponsiveModal::besideCard(const QPoint& pos) const
{
    // The whole card widget counts, the inset strip around its painted box included. Without a
    // card the frame stands in for it.
    if (const QWidget* c = card())
        return !QRect(c->mapTo(this, QPoint(0, 0)), c->size()).contains(pos);
    return !frame_->geometry().contains(pos);
}

void ResponsiveModal::mousePressEvent(QMouseEvent* e)
{
    // A filling modal without a card has no outside to press, as its frame covers everything.
    if ((!fills_ || card()) && barrierDismisses_ && besideCard(e->position().toPoint()))
        requestDismiss();
}

// The order matters: a busy modal refuses, then a dismissRequest_ handler takes the decision over
// entirely, and only without one is the content's leave guard asked.
void ResponsiveModal::requestDismiss()
{
    if (busy_)
        return;
    if (dismissRequest_) {
        dismissRequest_();
        return;
    }
    // The modal may be gone by the time the callback runs; the QPointer turns that late call into
    // nothing.
    leaveThroughGuard(content_, [self = QPointer<ResponsiveModal>(this)] {
        if (self)
            self->dismiss();
    });
}

void ResponsiveModal::keyPressEvent(QKeyEvent* e)
{
    // Without a card, a filling modal passes Escape on like any other key.
    if (e->key() == Qt::Key_Escape && (!fills_ || card())) {
        requestDismiss();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Both cases only place the modal again. The events are not consumed, so the window and the frame
// still handle them.
bool ResponsiveModal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    if (watched == frame_ && event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::eventFilter(watched, event);
}

// ---- MobileModalSheet

MobileModalSheet::MobileModalSheet(QString title, QWidget* child, std::function<void()> onClose, bool scrollable,
                                   bool showHeader, QWidget* parent)
    : QWidget(parent), child_(child)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    // The grab handle, a bar of 40 by 4 in the middle. Like the other painted parts here it reads
    // the palette while painting, so it follows the theme.
    auto* handle = new Qv2HoverBox([this](QPainter& painter, const QRect& r, bool, bool) {
        paintBox(painter, QRectF(r.center().x() - 20, r.top(), 40, 4), 2, Qv2Palette::of(this).border());
    }, this);
    handle->setFixedHeight(4);
    column->addWidget(handle);

    if (showHeader) {
        header_ = new QWidget(this);
        auto* row = new QHBoxLayout(header_);
        row->setContentsMargins(20, 8, 12, 8);
        title_ = styledLabel(title, qv2Text(this, {.size = 17, .weight = weight::bold, .color = &Qv2Palette::heading}), header_);
        row->addWidget(title_, 1);
        auto* close = new Qv2HoverBox([this](QPainter& painter, const QRect& r, bool, bool pressed) {
            const Qv2Palette p = Qv2Palette::of(this);
            paintBox(painter, r, 8, pressed ? p.pillRed().fg : p.btnGhostBg());
            paintIcon(painter, icons::close(), QRectF(r.center().x() - 9, r.center().y() - 9, 18, 18),
                      pressed ? QColor(Qt::white) : p.muted());
        }, header_);
        close->setFixedSize(40, 40);
        // Closing goes through the leave guard with the sheet as its subject, so onClose is handed
        // over and not called directly.
        close->setOnTap([this, onClose = std::move(onClose)] { leaveThroughGuard(this, onClose); });
        labelIcon(close, [close] { return AppLocalizations::of(close->locale()).modalCloseTooltip(); });
        close_ = close;
        row->addWidget(close);
        column->addWidget(header_);
        auto* divider = new Qv2HoverBox([this](QPainter& painter, const QRect& r, bool, bool) {
            painter.fillRect(r, Qv2Palette::of(this).divider());
        }, this);
        divider->setFixedHeight(1);
        column->addWidget(divider);
    }

    auto* body = new QWidget(this);
    auto* inset = new QVBoxLayout(body);
    inset->setContentsMargins(20, 16, 20, 20);
    inset->addWidget(child);
    if (scrollable) {
        auto* scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // The body is resized to the viewport's width, so the sheet scrolls only up and down.
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(body);
        scroll->viewport()->setAutoFillBackground(false);
        // QScrollArea::setWidget() turns background filling on for its widget, so this has to come
        // after it; otherwise the body would cover the surface painted behind the sheet.
        body->setAutoFillBackground(false);
        column->addWidget(scroll, 1);
    } else {
        column->addWidget(body, 1);
    }
}

// A sheet built without a header has no title label, and the call then does nothing.
void MobileModalSheet::setTitle(const QString& title)
{
    if (title_)
        title_->setText(title);
}

QSize MobileModalSheet::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    // In a window 800 high the sheet asks for at most 720, which keeps part of the page in sight.
    // A sheet that is its own window has nothing to measure against and keeps its hint.
    if (const QWidget* w = window(); w && w != this)
        s.setHeight(qMin(s.height(), int(w->height() * 0.9)));
    return s;
}

// ---- ContactCardShell

ContactCardShell::ContactCardShell(int maxWidth, std::function<void()> onClose, QWidget* child, QWidget* parent)
    : QWidget(parent), maxWidth_(maxWidth), onClose_(std::move(onClose)),
      card_(new Qv2HoverBox([this](QPainter& p, const QRect& r, bool, bool) {
          const Qv2Palette pal = Qv2Palette::of(this);
          paintBox(p, r, 26, pal.card(), pal.cardBorder());
      }, this)),
      enter_(new AnimatedValue(this, 0.0, 220, QEasingCurve::OutCubic, [this](double) { resizeEvent(nullptr); }))
{
    // The child goes into the painted card, not into the shell, which has no layout; resizeEvent()
    // sets the card's place by hand.
    auto* inset = new QVBoxLayout(card_);
    inset->setContentsMargins(28, 30, 28, 24);
    inset->addWidget(child);
    // Content that grows or shrinks after opening (rows arriving) resizes the card.
    class Follower final : public QObject {
    public:
        // Owned by the shell, so the shell pointer it holds stays valid.
        Follower(ContactCardShell* shell, QWidget* card) : QObject(shell), shell_(shell) { card->installEventFilter(this); }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::LayoutRequest) {
                shell_->updateGeometry();
                // The new hint may leave the shell's size as it was, and then Qt sends no resize;
                // this event of equal size runs the placement anyway.
                QResizeEvent again(shell_->size(), shell_->size());
                QCoreApplication::sendEvent(shell_, &again);
            }
            return false;
        }

    private:
        ContactCardShell* shell_;
    };
    new Follower(this, card_);
    // Every step of the 220 ms animation calls resizeEvent(), which moves the card up into place.
    enter_->animateTo(1.0);
}


// The event is not read, as the animation passes null.
void ContactCardShell::resizeEvent(QResizeEvent*)
{
    // At least 24 is kept on each side: with a maximum of 364, a shell 1000 wide gives a card of
    // 364 at 318, and one 400 wide gives 352 at 24.
    const int w = qMin(maxWidth_, width() - 48);
    const int h = qMin(card_->sizeHint().height(), height());
    // Starts 8 below the centre, is 4 below at the halfway value and ends at 0.
    const int rise = qRound(8 * (1.0 - enter_->value()));
    card_->setGeometry((width() - w) / 2, (height() - h) / 2 + rise, w, h);
    update();
}

QSize ContactCardShell::sizeHint() const
{
    const int w = maxWidth_ + 48;
    // Wrapped text needs more height in a narrow card, so the height is asked for at the card's
    // full width when the layout supports that.
    const int h = card_->hasHeightForWidth() ? card_->heightForWidth(maxWidth_) : card_->sizeHint().height();
    return {w, h + 48};
}

// The modal around it dims the window already; a second fill here would
// darken a ring around the card.
void ContactCardShell::paintEvent(QPaintEvent*) {}

// The shell also covers the area around the card and takes the presses there, so it has to report
// them itself; the modal underneath does not get them.
void ContactCardShell::mousePressEvent(QMouseEvent* e)
{
    if (!card_->geometry().contains(e->position().toPoint()) && onClose_)
        onClose_();
}

// ---- NumberPanel

NumberPanel::NumberPanel(QString number, bool large, QWidget* parent)
    : QWidget(parent), number_(std::move(number)), large_(large), label_(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    const int inset = large ? 18 : 16;
    layout->setContentsMargins(inset, inset, inset, inset);
    label_->setAlignment(Qt::AlignCenter);
    // Keeps the groups of the number in their order on a right-to-left page.
    label_->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(label_);
    refresh();
}

QString NumberPanel::shownText() const { return label_->text(); }

// number_ stays as it was given and the shown text is made from it each time, so a locale change
// does not convert text already converted.
void NumberPanel::refresh()
{
    label_->setText(phoneGroupsInOrder(LocalizedPhoneDisplay::toLocalizedPhone(number_, locale())));
    applyTextStyle(label_, qv2Tabular(qv2Text(this, {.size = large_ ? 26.0 : 22.0, .weight = weight::extraBold,
                                                     .color = &Qv2Palette::text, .letterSpacing = large_ ? 1.0 : 0.5})));
}

void NumberPanel::paintEvent(QPaintEvent*)
{
    const Qv2Palette p = Qv2Palette::of(this);
    QPainter painter(this);
    paintBox(painter, rect(), large_ ? 16 : 14, large_ ? p.numNeutral().bg : p.card(), p.border());
}

void NumberPanel::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange)
        refresh();
}

// ---- CopyNumberButton

CopyNumberButton::CopyNumberButton(QString number, TimerSource& timers, QWidget* parent)
    : QWidget(parent), number_(std::move(number)), timers_(&timers),
      pill_(new Qv2OutlinePill({}, {}, {}, [this] { copy(); }, this))
{
    // The pill is created empty; refresh() gives it its first text, icon and colour.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pill_);
    refresh();
}

void CopyNumberButton::copy()
{
    // The clipboard gets its own form, made from number_ and passed through latinizeDigits(), not
    // the localized text the panel shows.
    QGuiApplication::clipboard()->setText(latinizeDigits(iraqiPhoneToLocal(number_)));
    copied_ = true;
    refresh();
    // Each press has its own wait; the first one to end clears the mark.
    std::weak_ptr<int> alive = alive_;
    // The timer can outlast the button, and the weak pointer expires with it, so a late call
    // leaves before touching any member. Pressed at 0 s and again at 1.5 s, the mark goes at 2 s.
    timers_->start(2s, [this, alive] {
        if (alive.expired())
            return;
        copied_ = false;
        refresh();
    });
}

// copied_ alone picks the content, so a locale or palette change during the wait keeps the copied
// mark.
void CopyNumberButton::refresh()
{
    const AppLocalizations& l10n = AppLocalizations::of(locale());
    if (copied_)
        pill_->setContent(l10n.copyNumberCopied(), icons::check(), &Qv2Palette::doneChipText);
    else
        pill_->setContent(l10n.copyNumber(), icons::copy(), &Qv2Palette::btnText);
}

void CopyNumberButton::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange || e->type() == QEvent::PaletteChange)
        refresh();
}

// ---- ContactModalBase

ContactModalBase::ContactModalBase(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), onClose_(std::move(onClose))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Only the window that holds the modal at this moment is watched; showEvent() checks the width
    // again.
    if (window() != this)
        window()->installEventFilter(this);
}

bool ContactModalBase::wideWindow() const
{
    const QWidget* w = window();
    // A width equal to the breakpoint counts as wide. With no window around it, the widget's own
    // width decides.
    return (w && w != this ? w->width() : width()) >= kWideBreakpoint;
}

void ContactModalBase::cancel()
{
    if (onClose_)
        onClose_();
}

void ContactModalBase::rebuild()
{
    // Set first, because addActions() reads it for spacing, sizes and the choice of buttons.
    card_ = wideWindow();
    // Deleted later, not now, since a handler inside the old form may still be running.
    if (form_)
        form_->deleteLater();

    // Made without a parent; the shell or the sheet takes it over when it adds it to its layout.
    auto* body = new QWidget();
    auto* col = new QVBoxLayout(body);
    col->setSpacing(0);
    buildHeading(col, body);
    addActions(col, body);

    // The sheet is made with neither scroll area nor header, so its title is not shown and the
    // close control is the cancel pill from addActions().
    if (card_)
        form_ = new ContactCardShell(364, [this] { cancel(); }, body, this);
    else
        form_ = new MobileModalSheet(sheetTitle(), body, [this] { cancel(); }, false, false, this);
    layout()->addWidget(form_);
}

void ContactModalBase::addActions(QVBoxLayout* col, QWidget* body)
{
    const Actions a = actions();
    // Joins the prefix from actions() and the part, so the same part has the same object name in
    // both forms.
    auto named = [&a](QWidget* w, const char* part) {
        w->setObjectName(a.namePrefix + QLatin1String(part));
        return w;
    };

    col->addSpacing(card_ ? 18 : 16);
    col->addWidget(named(new NumberPanel(a.phone, card_, body), "Number"));
    // The card shows a note and one filled WhatsApp pill; the sheet has no note and puts call and
    // WhatsApp side by side in equal widths. Copy and cancel follow in both.
    if (card_) {
        col->addSpacing(14);
        col->addWidget(named(styledLabel(a.note,
                                         qv2Text(this, {.size = 13, .weight = weight::medium,
                                                        .color = &Qv2Palette::muted, .height = 1.4}),
                                         body, {.wrap = true, .alignment = Qt::AlignCenter}),
                             "Note"));
        col->addSpacing(20);
        col->addWidget(named(new Qv2FilledPill(a.whatsApp, QColor::fromRgba(brand::messaging),
                                               QColor::fromRgba(brand::messagingHover),
                                               withOpacity(QColor::fromRgba(brand::messaging), 0.3),
                                               [this] { whatsApp(); }, icons::chat(), body),
                             "WhatsApp"));
    } else {
        col->addSpacing(22);
        auto* row = new QHBoxLayout();
        row->setSpacing(10);
        row->addWidget(named(new Qv2TintPill(a.call, icons::phone(), &Qv2Palette::btnGhostBg, &Qv2Palette::btnHover,
                                             QColor::fromRgba(brand::primary), &Qv2Palette::btnGhostBorder,
                                             [this] { call(); }, body),
                             "Call"),
                       1);
        row->addWidget(named(new Qv2TintPill(a.whatsApp, icons::chat(), &Qv2Palette::btnGhostBg, &Qv2Palette::btnHover,
                                             &Qv2Palette::doneChipText, &Qv2Palette::btnGhostBorder, [this] { whatsApp(); }, body),
                             "WhatsApp"),
                       1);
        col->addLayout(row);
    }
    col->addSpacing(10);
    // actions() has to supply timers, as the pointer is dereferenced without a check.
    col->addWidget(named(new CopyNumberButton(a.phone, *a.timers, body), "Copy"));
    col->addSpacing(6);
    col->addWidget(named(new Qv2TextPill(a.cancel, &Qv2Palette::muted, [this] { cancel(); }, !card_, body), "Cancel"));
}

bool ContactModalBase::eventFilter(QObject* watched, QEvent* event)
{
    // Resized across the breakpoint while open: the other form.
    if (watched == window() && event->type() == QEvent::Resize && wideWindow() != card_)
        rebuild();
    return QWidget::eventFilter(watched, event);
}

void ContactModalBase::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The window may have changed its width since the form was built; the same form is kept when
    // the choice still holds.
    if (wideWindow() != card_)
        rebuild();
}

void ContactModalBase::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // The texts are read from actions() while building, so a new language needs a new form.
    if (e->type() == QEvent::LocaleChange)
        rebuild();
}

} // namespace orv

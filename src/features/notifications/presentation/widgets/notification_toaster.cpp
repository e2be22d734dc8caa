/*
 * Shows arriving notifications as a stack of animated cards at the window's bottom right. A state
 * change reaches NotificationToastHost, which compares arrival ticks and passes the newest arrival
 * to the NotificationToaster singleton. That keeps one NotificationToastStack as a layer over the
 * current window, and the stack creates, places and deletes the AnimatedToast cards. A card calls
 * back into its stack to be removed, to report a tap and to refresh the layer's mask as it moves.
 * The host sets the timer source and the holder before the first toast can be shown.
 */
#include "features/notifications/presentation/widgets/notification_toaster.h"

#include "features/notifications/presentation/state/notifications_bloc.h"
#include "features/notifications/presentation/widgets/notification_visuals.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/theme/rtl.h"
#include "core/widgets/navigator.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"

#include <QCoroTask>
#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>
#include <utility>

namespace orv {

using namespace std::chrono_literals;

namespace {
constexpr auto kLife = 6s;
constexpr int kInMs = 300;
constexpr int kOutMs = 220;
constexpr int kGlideMs = 320;
constexpr double kNotificationToasterRadius = 14;
constexpr double kBorder = 1.5;
constexpr double kShadowOffset = 10;
constexpr double kShadowBlur = 24;

// Layout of the card's parts, left to right; mirrored in right to left.
constexpr double kPadX = 14;
// Heights are measured from the card's top: the header ends at 9 + 18 = 27, the divider lies at 32
// and the tile spans 39 to 79. Moving one part means checking those below it.
constexpr double kPadTop = 9;
constexpr double kNotificationToasterHeaderHeight = 18;
constexpr double kDividerY = 32;
constexpr double kBodyY = 39;
constexpr double kTileSide = 40;
constexpr double kViewHeight = 26;
} // namespace

namespace notifications_detail {

AnimatedToast::AnimatedToast(AppNotification notification, NotificationToastStack& stack, TimerSource& timers,
                             QWidget* parent)
    : QWidget(parent), notification_(std::move(notification)), stack_(&stack), closeTimer_(timers),
      entry_(new QVariantAnimation(this)),
      y_(new AnimatedValue(this, 0, kGlideMs, QEasingCurve::OutExpo, [this](double) { place(); }))
{
    // The widget is larger than the card; the margins around it leave room for the shadow.
    // cardRect gives the card's place inside.
    resize(kCardWidth + 2 * kMarginSide, kCardHeight + kMarginTop + kMarginBottom);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    entry_->setStartValue(0.0);
    entry_->setEndValue(1.0);
    connect(entry_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        entrance_ = v.toDouble();
        place();
        update();
    });
    if (Motion::enabled()) {
        entry_->setDuration(kInMs);
        entry_->start();
    } else {
        // No animation runs, so valueChanged will not set the final value; without this the card
        // would stay invisible outside its place.
        entrance_ = 1.0;
    }
    armTimer();
}

void AnimatedToast::replace(AppNotification notification)
{
    // Slot and entrance stay as they are, so an update changes the text in place without sliding
    // in again.
    notification_ = std::move(notification);
    // Under the mouse the toast waits for the mouse to leave, as always.
    if (!underMouse())
        armTimer();
    update();
}

void AnimatedToast::armTimer()
{
    closeTimer_.start(kLife, [this] { close(); });
}

void AnimatedToast::setSlot(double cardBottom, bool glide)
{
    const double top = cardBottom - kCardHeight - kMarginTop;
    if (glide)
        y_->animateTo(top);
    else
        y_->jumpTo(top);
    // x depends on the window's width. A resize that changes only the width leaves y as it was, so
    // the card is placed here in any case.
    place();
}

double AnimatedToast::slotBottom() const
{
    // The inverse of setSlot, read from the glide's target: during a glide it tells where the card
    // will end, not where it is now.
    return y_->target() + kMarginTop + kCardHeight;
}

void AnimatedToast::place()
{
    if (!parentWidget())
        return;
    // The card's right edge 20 from the window's, in both languages.
    const double baseX = parentWidget()->width() - NotificationToastStack::kEdge - kCardWidth - kMarginSide;
    // At entrance 0 the card sits 1.1 card widths right of its place, at 1 exactly in it. The
    // curve is steep at first: at 0.5 it has reached about 0.97, so only some 3% of a card width
    // is left.
    const double slide = QEasingCurve(QEasingCurve::OutExpo).valueForProgress(entrance_);
    const double offset = (1.0 - slide) * 1.1 * kCardWidth;
    move(int(std::lround(baseX + offset)), int(std::lround(y_->value())));
    // The layer is clipped to the toasts' rectangles, so the mask has to follow each move or the
    // card would be cut off at its old position.
    stack_->updateMask();
}

QRectF AnimatedToast::cardRect() const
{
    return QRectF(kMarginSide, kMarginTop, kCardWidth, kCardHeight);
}

QRectF AnimatedToast::mirrored(const QRectF& r) const
{
    if (!rtl::isRtl(this))
        return r;
    const QRectF card = cardRect();
    // Reflects the rectangle about the card's vertical centre line and keeps its width. In a card
    // from 0 to 100, a part at 10 to 30 lands at 70 to 90.
    return QRectF(card.left() + card.right() - r.right(), r.top(), r.width(), r.height());
}

QRectF AnimatedToast::closeRect() const
{
    const QRectF card = cardRect();
    // Serves both painting and hit testing. The box ends 10 from the card's edge, and the cross is
    // drawn 3 further in, so the clickable area is larger than the drawn cross.
    return mirrored(QRectF(card.right() - kPadX - 20 + 4, card.top() + kPadTop - 1, 20, 20));
}

QRectF AnimatedToast::viewRect() const
{
    const QRectF card = cardRect();
    const QFont f = qv2Text(this, {.size = 12, .weight = weight::bold}).font(font());
    // The pill grows with the translated label plus 12 on each side. It is centred on the tile: 39
    // + (40 - 26) / 2 puts it 46 below the card's top.
    const double w = QFontMetricsF(f).horizontalAdvance(AppLocalizations::of(locale()).notificationsToastView()) + 24;
    return mirrored(QRectF(card.right() - kPadX - w, card.top() + kBodyY + (kTileSide - kViewHeight) / 2, w,
                           kViewHeight));
}

void AnimatedToast::close()
{
    if (leaving_)
        return;
    // From here on a second close does nothing, clicks are ignored, leaving with the mouse does
    // not restart the timer, and push makes a new card instead of reusing this one.
    leaving_ = true;
    closeTimer_.stop();
    QPointer<AnimatedToast> self(this);
    const auto done = [self] {
        if (self)
            self->stack_->remove(self.data());
    };
    // A toast that is not on screen, for example while the layer still waits for its fonts, has no
    // exit to show and is removed at once.
    if (!Motion::enabled() || !isVisible()) {
        done();
        return;
    }
    entry_->stop();
    entry_->setStartValue(entrance_);
    entry_->setEndValue(0.0);
    // The exit starts from the entrance reached so far and takes a matching share of the time:
    // closed at 0.5 it runs 110 ms. The minimum of 1 keeps the duration positive at entrance 0.
    entry_->setDuration(std::max(1, int(kOutMs * entrance_)));
    // Connected only now, after the stop, so the end of the entrance does not remove the toast.
    connect(entry_, &QVariantAnimation::finished, this, done);
    entry_->start();
}

void AnimatedToast::open()
{
    closeTimer_.stop();
    const AppNotification n = notification_;
    stack_->onOpened(n);
    // Removal uses deleteLater, so this object is still alive while the mouse handler that called
    // open returns.
    stack_->remove(this);
}

void AnimatedToast::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    // Hovering stops the countdown, and leaveEvent starts it again with the full six seconds
    // rather than the remaining time.
    closeTimer_.stop();
}

void AnimatedToast::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    pressed_ = false;
    if (!leaving_)
        armTimer();
}

void AnimatedToast::mousePressEvent(QMouseEvent* e)
{
    // A press counts only on the card, not in the shadow margin. The release must land on it too,
    // so dragging off the card cancels the click.
    pressed_ = e->button() == Qt::LeftButton && cardRect().contains(e->position());
    e->accept();
}

void AnimatedToast::mouseReleaseEvent(QMouseEvent* e)
{
    const bool wasPressed = std::exchange(pressed_, false);
    e->accept();
    if (!wasPressed || leaving_ || e->button() != Qt::LeftButton || !cardRect().contains(e->position()))
        return;
    // Only the cross closes; a click anywhere else on the card opens it, so the View pill needs no
    // hit test of its own.
    if (closeRect().contains(e->position()))
        close();
    else
        open();
}

QPixmap AnimatedToast::shadow(bool dark)
{
    // The widget's size is fixed at construction, so the theme is the only thing that makes the
    // cached picture out of date.
    if (!shadow_.isNull() && shadowDark_ == dark)
        return shadow_;
    // A blurred card: drawn small and scaled up smoothly.
    constexpr double scale = 0.25;
    QImage small(QSize(int(width() * scale), int(height() * scale)), QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter p(&small);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Qt::black, dark ? 0.5 : 0.16));
        const QRectF r = cardRect().translated(0, kShadowOffset).adjusted(kShadowBlur / 4, kShadowBlur / 4,
                                                                          -kShadowBlur / 4, -kShadowBlur / 4);
        p.drawRoundedRect(r, kNotificationToasterRadius, kNotificationToasterRadius);
    }
    // The shape painted at a quarter of the size is halved again and then stretched to full size;
    // the smooth interpolation between the few pixels is what blurs the edges.
    QImage blurred = small.scaled(QSize(int(width() * scale / 2), int(height() * scale / 2)), Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation)
                         .scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shadow_ = QPixmap::fromImage(blurred);
    shadowDark_ = dark;
    return shadow_;
}

void AnimatedToast::paintEvent(QPaintEvent*)
{
    const Qv2Palette palette = Qv2Palette::of(this);
    const AppLocalizations& l = AppLocalizations::of(locale());
    const bool rtl = rtl::isRtl(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Applies to everything painted below, shadow included. The card fades in faster than the
    // entrance value rises: at 0.5 it is already 0.75 opaque.
    p.setOpacity(QEasingCurve(QEasingCurve::OutQuad).valueForProgress(entrance_));
    p.drawPixmap(0, 0, shadow(palette.isDark()));

    const QRectF card = cardRect();
    QPainterPath path;
    path.addRoundedRect(card.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2), kNotificationToasterRadius, kNotificationToasterRadius);
    p.fillPath(path, palette.card());
    p.setPen(QPen(palette.cardBorder(), kBorder));
    p.drawPath(path);

    const double x0 = card.left() + kPadX;
    const double x1 = card.right() - kPadX;
    const double headerY = card.top() + kPadTop;
    // Edges as seen: the painter would mirror a plain left in right to left.
    const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);

    // Header: logo, brand, dot and the close cross.
    const QRectF logo = mirrored(QRectF(x0, headerY, 18, 18));
    p.save();
    p.translate(logo.topLeft());
    OrvessaLogo::paint(p, 18, 5, 0.85);
    p.restore();
    const QFont brandFont = qv2Text(this, {.size = 12.5, .weight = weight::bold}).font(font());
    p.setFont(brandFont);
    p.setPen(palette.heading());
    const QString brand = l.notificationsToastBrand();
    const double brandWidth = QFontMetricsF(brandFont).horizontalAdvance(brand) + 2;
    p.drawText(mirrored(QRectF(x0 + 26, headerY, brandWidth, kNotificationToasterHeaderHeight)), int(Qt::AlignVCenter | start), brand);
    const QRectF cross = closeRect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(brand::primary));
    // cross is already mirrored, so the dot is placed for each direction by hand, on the inner
    // side of the cross with a gap of 8.
    p.drawEllipse(rtl ? QRectF(cross.right() + 8, headerY + 6, 6, 6) : QRectF(cross.left() - 14, headerY + 6, 6, 6));
    paintIcon(p, icons::close(), cross.adjusted(3, 3, -3, -3), palette.muted());

    // Divider.
    p.fillRect(QRectF(x0, card.top() + kDividerY, x1 - x0, 1), palette.divider());

    // Body: tile, title, text and the View pill.
    const double bodyY = card.top() + kBodyY;
    paintNotificationTypeTile(p, mirrored(QRectF(x0, bodyY, kTileSide, kTileSide)), 19, notification_.type, palette);
    const QRectF view = viewRect();
    const double textX = x0 + kTileSide + 12;
    // The pill's start edge in the left-to-right layout.
    const double textRight = (rtl ? card.left() + card.right() - view.right() : view.left()) - 12;
    // A long View label can use up the room for the text; the floor of 10 keeps the width passed
    // to eliding and wrapping positive.
    const double textWidth = std::max(10.0, textRight - textX);
    const QFont titleFont = qv2Text(this, {.size = 13.5, .weight = weight::bold}).font(font());
    const QFont bodyFont = qv2Text(this, {.size = 12}).font(font());
    const double titleLine = QFontMetricsF(titleFont).height();
    const double bodyLine = QFontMetricsF(bodyFont).height();
    p.setFont(titleFont);
    p.setPen(palette.heading());
    const QString title = QFontMetricsF(titleFont).elidedText(QString(notification_.title).replace(u'\n', u' '),
                                                              Qt::ElideRight, textWidth);
    // The service's texts keep their own direction, at the interface's start edge.
    QTextOption option(Qt::AlignVCenter | start);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(notification_.title.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    p.drawText(mirrored(QRectF(textX, bodyY - 1, textWidth, titleLine)), title, option);
    p.setFont(bodyFont);
    p.setPen(palette.muted());
    option.setTextDirection(notification_.body.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // The title starts 1 above bodyY. With a title line of 16 it ends at bodyY + 15 and the body
    // starts at bodyY + 16.
    double y = bodyY - 1 + titleLine + 1;
    for (const QString& line : wrapTextLines(notification_.body, bodyFont, textWidth, 2)) {
        p.drawText(mirrored(QRectF(textX, y, textWidth, bodyLine)), line, option);
        y += bodyLine;
    }

    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(brand::primary));
    p.drawRoundedRect(view, kViewHeight / 2, kViewHeight / 2);
    p.setFont(qv2Text(this, {.size = 12, .weight = weight::bold}).font(font()));
    p.setPen(Qt::white);
    p.drawText(view, Qt::AlignCenter, l.notificationsToastView());
}

} // namespace notifications_detail

using notifications_detail::AnimatedToast;

namespace {
// The coroutine outlives the call, so it takes its arguments by value. The layer may be deleted
// along with its window during the wait; the check after it is what lets the callback use its
// pointer without testing it.
QCoro::Task<> loadFonts(QPointer<NotificationToastStack> stack, std::function<void()> then)
{
    co_await AppText::preload();
    if (stack)
        then();
}
} // namespace

NotificationToastStack::NotificationToastStack(QWidget* window, TimerSource& timers)
    : QWidget(window), window_(window), timers_(&timers)
{
    setObjectName(QStringLiteral("notificationToastLayer"));
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    window->installEventFilter(this);
    hide();
    QPointer<NotificationToastStack> self(this);
    loadFonts(self, [self] { self->fontsLoaded(); });
}

void NotificationToastStack::fontsLoaded()
{
    // Toasts pushed before this moment are already in the list with their timers running; the
    // layout now makes the layer visible.
    fontsReady_ = true;
    layoutToasts(false);
}

void NotificationToastStack::push(const AppNotification& notification)
{
    for (AnimatedToast* toast : toasts_) {
        // One notification keeps one card: a repeated id refreshes the existing one. A card on its
        // way out is skipped, so the repeat gets a new card.
        if (toast->notification().id == notification.id && !toast->isLeaving()) {
            toast->replace(notification);
            return;
        }
    }
    auto* toast = new AnimatedToast(notification, *this, *timers_, this);
    toasts_.append(toast);
    while (toasts_.size() > kMaxToasts) {
        // Pushed out: gone at once, no exit.
        AnimatedToast* oldest = toasts_.takeFirst();
        oldest->hide();
        oldest->deleteLater();
    }
    // The newest lands in its place; the older ones glide up.
    toast->setSlot(height() - kEdge, false);
    // The new card is last in the list and already at the bottom slot, so only the others have a
    // distance to glide.
    layoutToasts(true);
    // Qt does not show a child that is added to an already visible parent, so this call is needed.
    toast->show();
}

void NotificationToastStack::remove(qint64 id)
{
    // Works on a copy because the inner remove takes entries out of toasts_ during the loop.
    for (AnimatedToast* toast : QList<AnimatedToast*>(toasts_))
        if (toast->notification().id == id)
            remove(toast);
}

void NotificationToastStack::removeAll()
{
    for (AnimatedToast* toast : std::exchange(toasts_, {})) {
        toast->hide();
        toast->deleteLater();
    }
    layoutToasts(false);
}

void NotificationToastStack::remove(AnimatedToast* toast)
{
    // A toast no longer in the list was already handed to deleteLater, so a second removal, such
    // as a late end of its exit, does nothing.
    if (!toasts_.removeOne(toast))
        return;
    toast->hide();
    toast->deleteLater();
    layoutToasts(true);
}

void NotificationToastStack::onOpened(const AppNotification& notification)
{
    if (auto* bloc = NotificationToaster::instance().bloc())
        bloc->add(NotificationMarkReadRequested{notification.id});
    auto& signal = notificationOpenSignal();
    // The value is a counter: raising it makes each opening a change, even when the same
    // notification is opened twice.
    signal.set(signal.value() + 1);
}

void NotificationToastStack::layoutToasts(bool glide)
{
    if (window_)
        setGeometry(window_->rect());
    const qsizetype n = toasts_.size();
    // The list runs from oldest to newest and the newest sits lowest. With three toasts the
    // offsets are 2, 1 and 0 steps up from the bottom edge.
    for (qsizetype i = 0; i < n; ++i)
        toasts_[i]->setSlot(height() - kEdge - double(kStep) * double(n - 1 - i), glide);
    updateMask();
    const bool visible = fontsReady_ && n > 0;
    setVisible(visible);
    // Widgets added to the window later would otherwise lie above the layer.
    if (visible)
        raise();
}

void NotificationToastStack::updateMask()
{
    // The layer covers the whole window, so the mask lets clicks outside the toasts reach the
    // widgets below. With no toasts the old mask stays, and layoutToasts hides the layer.
    QRegion region;
    for (AnimatedToast* toast : toasts_)
        region += toast->geometry();
    if (!region.isEmpty())
        setMask(region);
}

bool NotificationToastStack::eventFilter(QObject* watched, QEvent* event)
{
    // Follows the window without gliding, so the cards keep to the corner while it is being
    // resized. The event itself is passed on.
    if (watched == window_ && event->type() == QEvent::Resize)
        layoutToasts(false);
    return QWidget::eventFilter(watched, event);
}

NotificationToaster& NotificationToaster::instance()
{
    static NotificationToaster toaster;
    return toaster;
}

void NotificationToaster::setTimerSource(TimerSource* timers)
{
    timers_ = timers;
}

void NotificationToaster::setBloc(NotificationsBloc* bloc)
{
    bloc_ = bloc;
}

void NotificationToaster::clear()
{
    if (stack_)
        stack_->removeAll();
}

void NotificationToaster::show(const AppNotification& notification)
{
    // Without a window the arrival is dropped, not kept for later.
    QWidget* window = RootNavigator::window();
    if (!window)
        return;
    // A layer belongs to one window, so a different root window gets a new one. timers_ is
    // dereferenced here and must have been set by then.
    if (!stack_ || stack_->parentWidget() != window) {
        // One layer for the life of the window, above everything in it.
        stack_ = new NotificationToastStack(window, *timers_);
    }
    stack_->push(notification);
}

NotificationToastHost::NotificationToastHost(QWidget* child, NotificationsBloc& bloc, TimerSource& timers,
                                             QWidget* parent)
    : QWidget(parent), bloc_(&bloc), child_(child), lastTick_(bloc.state().arrivedTick)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    NotificationToaster::instance().setBloc(&bloc);
    NotificationToaster::instance().setTimerSource(&timers);
    connect(&bloc, &StateHolderBase::stateChanged, this, [this] {
        if (!bloc_)
            return;
        const NotificationsState& s = bloc_->state();
        // Loads and read marks emit states too; an unchanged tick means there is nothing new to
        // show. A step from 5 to 6 shows lastArrived, while a fall from 5 to 0 clears the stack.
        if (s.arrivedTick == lastTick_)
            return;
        // The tick only falls when the holder forgot a signed-out user.
        const bool signedOut = s.arrivedTick < lastTick_;
        lastTick_ = s.arrivedTick;
        if (signedOut) {
            NotificationToaster::instance().clear();
            return;
        }
        if (s.lastArrived)
            NotificationToaster::instance().show(*s.lastArrived);
    });
}

NotificationToastHost::~NotificationToastHost() = default;

} // namespace orv

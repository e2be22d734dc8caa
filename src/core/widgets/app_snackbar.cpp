/*
 * Shows short-lived messages over a window and guards the exit by the back key. The card and the
 * toast share TransientOverlay: start() places and fades in, a life timer calls dismiss(), and an
 * exit timer calls finish(), which emits the signal and schedules deletion. Every step of the
 * card's fade places it again, so it slides as it appears. One pointer per kind remembers the
 * overlay on screen, and a new message deletes the old one first. DoubleBackToExitScope feeds back
 * presses to DoubleBackToExit, which shows the toast on the first press and allows the exit on a
 * second one soon after.
 */
#include "core/widgets/app_snackbar.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/rtl.h"
#include "core/time/process_time.h"
#include "core/widgets/navigator.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace orv {

using namespace std::chrono_literals;

namespace {

constexpr int kPadH = 16;
constexpr int kPadV = 13;
constexpr int kIcon = 20;
// A 16 pixel cross with 4 pixels on each side, 24 in all; paintEvent takes the same 4 off again.
constexpr int kClose = 16 + 2 * 4;

TimerSource*& timerSourceRef()
{
    static TimerSource* source = nullptr;
    return source;
}

// The QPointer becomes null when the card deletes itself, so current() never returns a dead card.
QPointer<AppSnackbarCard>& currentCard()
{
    static QPointer<AppSnackbarCard> c;
    return c;
}

QPointer<ExitToast>& currentToast()
{
    static QPointer<ExitToast> t;
    return t;
}

constexpr const char* kSnackbarsBelow = "orvSnackbarsBelow";
constexpr int kCardTop = 12;

// How far down the window the card starts: below every shown title band
// that lies across its columns.
int cardTop(const QWidget* window, int left, int width)
{
    int top = kCardTop;
    // The search is recursive, so a band may sit at any depth. The window() test leaves out bands
    // in separate windows that are merely children of this one.
    for (const QWidget* band : window->findChildren<QWidget*>()) {
        if (!band->property(kSnackbarsBelow).toBool() || !band->isVisible() || band->window() != window->window())
            continue;
        const QRect r(band->mapTo(window, QPoint(0, 0)), band->size());
        // right() is the last column inside the band: a band at 0 of width 100 ends at 99 and does
        // not touch a card starting at 100.
        if (r.right() < left || r.left() >= left + width)
            continue;
        // bottom() is inclusive as well: a band of height 56 at the top has bottom 55, so the card
        // starts at 55 + 1 + 12 = 68.
        top = std::max(top, r.bottom() + 1 + kCardTop);
    }
    return top;
}

TextStyle messageStyle(const QWidget* w)
{
    return qv2Text(w, {.size = 14, .weight = weight::semibold, .color = QColor(Qt::white)});
}

} // namespace

AppSnackbarStyle appSnackbarStyle(AppSnackbarVariant variant)
{
    switch (variant) {
    case AppSnackbarVariant::success:
        return {QColor::fromRgba(0xFF2E9E6B), icons::circleCheck(), 3s};
    case AppSnackbarVariant::warning:
        return {QColor::fromRgba(0xFFA06A08), icons::warning(), 4s};
    case AppSnackbarVariant::error:
        return {QColor::fromRgba(0xFFDC2626), icons::circleAlert(), 6s};
    case AppSnackbarVariant::info:
        // Leaves the switch for the common return, which also covers a value outside the
        // enumeration.
        break;
    }
    return {QColor::fromRgba(0xFF3B72D9), icons::info(), 4s};
}

// ---- TransientOverlay

TransientOverlay::TransientOverlay(QWidget* window, std::chrono::milliseconds fade, std::chrono::milliseconds life)
    : QWidget(window), fade_(fade), life_(life),
      opacity_(new AnimatedValue(this, 0.0, int(fade.count()), QEasingCurve::OutCubic, [this](double) { stepped(); })),
      lifeTimer_(timerSource()), exitTimer_(timerSource())
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The filter lets the overlay follow changes of the window's size.
    window->installEventFilter(this);
}

// Timers take their source when an overlay is constructed, so a replacement must be set earlier
// and affects only later overlays. Null brings back the process timers.
void TransientOverlay::setTimerSource(TimerSource* source) { timerSourceRef() = source; }

TimerSource& TransientOverlay::timerSource()
{
    return timerSourceRef() ? *timerSourceRef() : processTimers();
}

double TransientOverlay::opacity() const { return opacity_->value(); }

// Called at the end of the subclass constructors, because place() measures the message, which must
// be set by then.
void TransientOverlay::start()
{
    shown_ = true;
    place();
    raise();
    QWidget::show();
    opacity_->animateTo(1.0);
    lifeTimer_.start(life_, [this] { dismiss(); });
}

void TransientOverlay::dismiss()
{
    // An active exit timer means the overlay is already leaving; a second dismissal must not
    // restart the fade.
    if (!shown_ || exitTimer_.active())
        return;
    lifeTimer_.stop();
    opacity_->animateTo(0.0);
    // The timer, not the animation, ends the overlay, and it runs for the same time as the fade.
    exitTimer_.start(fade_, [this] { finish(); });
}

void TransientOverlay::finish()
{
    if (!shown_)
        return;
    // Cleared before the signal, so a receiver that calls dismiss() again returns at once.
    shown_ = false;
    Q_EMIT dismissed();
    hide();
    // finish() runs inside the callback of exitTimer_, a member of this object, so deletion waits
    // for the event loop.
    deleteLater();
}

bool TransientOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && shown_)
        place();
    return QWidget::eventFilter(watched, event);
}

// ---- AppSnackbarCard

AppSnackbarCard::AppSnackbarCard(QWidget* window, AppSnackbarVariant variant, QString message)
    : TransientOverlay(window, 250ms, appSnackbarStyle(variant).duration), variant_(variant),
      message_(std::move(message))
{
    setObjectName(QStringLiteral("AppSnackbarCard"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 51));
    shadow->setOffset(0, 10);
    shadow->setBlurRadius(24);
    setGraphicsEffect(shadow);
    start();
}

// Runs opposite to the opacity: 1 when invisible, 0 when fully shown.
double AppSnackbarCard::slide() const { return 1.0 - opacity(); }

QSize AppSnackbarCard::cardSize(int maxWidth) const
{
    const QFontMetrics fm(messageStyle(this).font(font()));
    // Everything beside the text: 32 + 20 + 10 + 6 + 24 = 92, so a card of 440 leaves 348 for the
    // message. textRect() subtracts the same parts, and the two must change together.
    const int fixed = 2 * kPadH + kIcon + 10 + 6 + kClose;
    const int textMax = qMax(40, maxWidth - fixed);
    const auto wrapped = [&](int width) { return fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, message_); };
    QRect text = wrapped(textMax);
    // A wrapped message takes the narrowest width that keeps its number of
    // lines, so its lines come out even instead of one word left alone.
    if (text.height() > fm.height() * 3 / 2) {
        // Binary search in which `hi` always keeps the line count: it starts at the full width and
        // moves only to widths that passed. For 348 it begins with 116 to 348 and tries 232 first.
        int lo = textMax / 3;
        int hi = textMax;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (wrapped(mid).height() <= text.height())
                hi = mid;
            else
                lo = mid + 1;
        }
        text = wrapped(hi);
    }
    const int h = std::max({text.height(), kIcon, kClose}) + 2 * kPadV;
    // The extra pixel keeps the drawn text from wrapping earlier than it was measured.
    return {qMin(maxWidth, text.width() + fixed + 1), h};
}

void AppSnackbarCard::place()
{
    QWidget* w = parentWidget();
    // Windows from 600 up give at most 440; narrower ones leave 32 in total at the sides, so 375
    // gives 343.
    const int maxWidth = w->width() >= 600 ? 440 : qMax(0, w->width() - 32);
    const QSize s = cardSize(maxWidth);
    const int x = (w->width() - s.width()) / 2;
    // The card starts one full height above its resting place; at opacity 0.5 a card 50 high sits
    // 25 higher.
    const int y = cardTop(w, x, s.width()) - int(slide() * s.height());
    setGeometry(x, y, s.width(), s.height());
}

void AppSnackbarCard::stepped()
{
    place();
    update();
}

QRect AppSnackbarCard::textRect() const
{
    // Written for left-to-right and then mapped by the layout direction, as are the icon and the
    // close button, so the three stay consistent.
    const QRect logical(kPadH + kIcon + 10, kPadV, width() - 2 * kPadH - kIcon - 10 - 6 - kClose, height() - 2 * kPadV);
    return rtl::visual(layoutDirection(), rect(), logical);
}

QRect AppSnackbarCard::closeRect() const
{
    const QRect logical(width() - kPadH - kClose, (height() - kClose) / 2, kClose, kClose);
    return rtl::visual(layoutDirection(), rect(), logical);
}

void AppSnackbarCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    const AppSnackbarStyle style = appSnackbarStyle(variant_);
    paintBox(p, rect(), 14, style.color);
    const QRect icon = rtl::visual(layoutDirection(), rect(), QRect(kPadH, (height() - kIcon) / 2, kIcon, kIcon));
    paintIcon(p, style.icon, icon, Qt::white);
    p.setFont(messageStyle(this).font(font()));
    p.setPen(Qt::white);
    p.drawText(textRect(), Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeading, message_);
    const QRect close = closeRect();
    if (closePressed_)
        paintBox(p, close, 8, QColor(255, 255, 255, 40));
    paintIcon(p, icons::close(), QRectF(close).adjusted(4, 4, -4, -4), QColor(255, 255, 255, 204));
}

void AppSnackbarCard::mousePressEvent(QMouseEvent* e)
{
    // Remembers where the press began: only a press and a release both on the cross dismiss the
    // card.
    closePressed_ = closeRect().contains(e->position().toPoint());
    update();
}

void AppSnackbarCard::mouseReleaseEvent(QMouseEvent* e)
{
    const bool hit = closePressed_ && closeRect().contains(e->position().toPoint());
    closePressed_ = false;
    update();
    if (hit)
        dismiss();
}

// ---- AppSnackbar

void keepSnackbarsBelow(QWidget* band) { band->setProperty(kSnackbarsBelow, true); }

void AppSnackbar::success(const QWidget* c, const QString& m) { show(c, AppSnackbarVariant::success, m); }
void AppSnackbar::warning(const QWidget* c, const QString& m) { show(c, AppSnackbarVariant::warning, m); }
void AppSnackbar::error(const QWidget* c, const QString& m) { show(c, AppSnackbarVariant::error, m); }
void AppSnackbar::info(const QWidget* c, const QString& m) { show(c, AppSnackbarVariant::info, m); }

void AppSnackbar::show(const QWidget* context, AppSnackbarVariant variant, const QString& message)
{
    // The card on screen goes at once, without its exit.
    if (auto old = currentCard()) {
        // The pointer is cleared before the deletion, so nothing reached from the destructor finds
        // the old card through current(). finish() is not run.
        currentCard() = nullptr;
        delete old.data();
    }
    QWidget* window = RootNavigator::windowFor(context);
    if (!window)
        return;
    // The window becomes the parent and owner, and the constructor itself starts the display.
    currentCard() = new AppSnackbarCard(window, variant, message);
}

AppSnackbarCard* AppSnackbar::current() { return currentCard(); }

// ---- ExitToast

ExitToast::ExitToast(QWidget* window, QString message)
    : TransientOverlay(window, 200ms, 1800ms), message_(std::move(message))
{
    setObjectName(QStringLiteral("ExitToast"));
    // Clicks pass through to whatever lies beneath, so the toast never blocks the screen.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    start();
}

void ExitToast::show(const QWidget* context, const QString& message)
{
    if (auto old = currentToast()) {
        currentToast() = nullptr;
        delete old.data();
    }
    QWidget* window = RootNavigator::windowFor(context);
    if (!window)
        return;
    currentToast() = new ExitToast(window, message);
}

ExitToast* ExitToast::current() { return currentToast(); }

void ExitToast::place()
{
    QWidget* w = parentWidget();
    const QFontMetrics fm(messageStyle(this).font(font()));
    // Text gets 300 less 20 on each side, thus 260. The 41 and 24 added below are these margins
    // plus a spare pixel and 12 above and below, matching the insets in paintEvent.
    const QRect text = fm.boundingRect(QRect(0, 0, 300 - 40, 10000), Qt::TextWordWrap | Qt::AlignCenter, message_);
    const QSize s(qMin(300, text.width() + 41), text.height() + 24);
    setGeometry((w->width() - s.width()) / 2, (w->height() - s.height()) / 2, s.width(), s.height());
}

void ExitToast::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    paintBox(p, rect(), 24, QColor::fromRgba(0xFF3B403C));
    p.setFont(messageStyle(this).font(font()));
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(20, 12, -20, -12), Qt::TextWordWrap | Qt::AlignCenter, message_);
}

// ---- DoubleBackToExit

bool DoubleBackToExit::shouldExit(const QWidget* context, const QString& message)
{
    // A monotonic clock keeps the interval right when the system time is changed.
    const qint64 now = clock_->monotonicMs();
    // The limit is exclusive: a press exactly window_ after the last one counts as a first press
    // again and renews the toast.
    if (last_ && now - *last_ < window_.count())
        return true;
    last_ = now;
    ExitToast::show(context, message);
    return false;
}

DoubleBackToExitScope::DoubleBackToExitScope(QWidget* child, Clock& clock, std::function<void()> exitApp)
    : QObject(child), child_(child), guard_(clock), exitApp_(std::move(exitApp))
{
    if (!exitApp_)
        exitApp_ = [] { QApplication::quit(); };
    // Sees events sent to the child itself, including keys that inner widgets ignored and Qt
    // passed up to it.
    child_->installEventFilter(this);
}

void DoubleBackToExitScope::onBack()
{
    // Going back within the app comes first; the exit guard is asked only when nothing could be
    // popped.
    if (RootNavigator::popNearest(child_))
        return;
    const QString message = AppLocalizations::of(child_->locale()).exitPressBackAgain();
    if (guard_.shouldExit(child_, message))
        exitApp_();
}

bool DoubleBackToExitScope::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == child_) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Back) {
                onBack();
                // Consumes the key, so parents of the child do not handle the same press again.
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease
                   && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
            onBack();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orv

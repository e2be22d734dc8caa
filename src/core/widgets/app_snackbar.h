#pragma once
#include "core/time/clock.h"
#include "core/time/timer_source.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

namespace orv {

class AnimatedValue;

enum class AppSnackbarVariant { success, warning, error, info };

struct AppSnackbarStyle {
    QColor color;
    QString icon;
    std::chrono::milliseconds duration;
};

AppSnackbarStyle appSnackbarStyle(AppSnackbarVariant variant);

// A transient overlay over a window: fades in, waits, fades out and removes
// itself; every step checks it is still shown. Timing runs on a TimerSource.
class TransientOverlay : public QWidget {
    Q_OBJECT
public:
    // Starts the exit; the overlay is removed when it has run.
    void dismiss();
    bool isShown() const { return shown_; }
    double opacity() const;

    // Where overlays take their time from (tests pass virtual time).
    static void setTimerSource(TimerSource* source);
    static TimerSource& timerSource();

Q_SIGNALS:
    void dismissed();

protected:
    TransientOverlay(QWidget* window, std::chrono::milliseconds fade, std::chrono::milliseconds life);
    // Places the overlay in its window (on show and on every resize).
    virtual void place() = 0;
    // Each step of the fade.
    virtual void stepped() { update(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void start();

private:
    void finish();

    std::chrono::milliseconds fade_;
    std::chrono::milliseconds life_;
    AnimatedValue* opacity_;
    ScopedTimer lifeTimer_;
    ScopedTimer exitTimer_;
    bool shown_ = false;
};

// The coloured card of a snackbar.
class AppSnackbarCard : public TransientOverlay {
    Q_OBJECT
public:
    AppSnackbarCard(QWidget* window, AppSnackbarVariant variant, QString message);

    AppSnackbarVariant variant() const { return variant_; }
    QString message() const { return message_; }
    QRect closeRect() const;
    // Slide of the card: 0 in place, 1 one card height above.
    double slide() const;

protected:
    void place() override;
    void stepped() override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QSize cardSize(int maxWidth) const;
    QRect textRect() const;

    AppSnackbarVariant variant_;
    QString message_;
    bool closePressed_ = false;
};

// Marks a page's title band: a snackbar stands 12 px below it rather than
// over the title, while the band is shown under the card.
void keepSnackbarsBelow(QWidget* band);

// The one way to tell the user the outcome of an action. Only one card is
// shown at a time: a new one replaces the current one at once.
class AppSnackbar {
public:
    static void success(const QWidget* context, const QString& message);
    static void warning(const QWidget* context, const QString& message);
    static void error(const QWidget* context, const QString& message);
    static void info(const QWidget* context, const QString& message);
    static void show(const QWidget* context, AppSnackbarVariant variant, const QString& message);

    static AppSnackbarCard* current();
};

// A short centred toast that lets clicks through (the exit hint).
class ExitToast : public TransientOverlay {
    Q_OBJECT
public:
    static void show(const QWidget* context, const QString& message);
    static ExitToast* current();

    QString message() const { return message_; }

protected:
    void place() override;
    void paintEvent(QPaintEvent*) override;

private:
    ExitToast(QWidget* window, QString message);
    QString message_;
};

// Back twice within the window to exit.
class DoubleBackToExit {
public:
    explicit DoubleBackToExit(Clock& clock, std::chrono::milliseconds window = std::chrono::seconds(2))
        : clock_(&clock), window_(window) {}

    // True when this request is the second within the window; otherwise
    // shows the exit toast and gives false.
    bool shouldExit(const QWidget* context, const QString& message);

private:
    Clock* clock_;
    std::chrono::milliseconds window_;
    std::optional<qint64> last_;
};

// Guards a page against back requests (Escape, the Back key, the mouse's back
// button): a request pops the nearest navigator when it can, else asks for a
// second one within 2 s before the application quits.
class DoubleBackToExitScope : public QObject {
    Q_OBJECT
public:
    DoubleBackToExitScope(QWidget* child, Clock& clock, std::function<void()> exitApp = {});

    // One back request; always handled.
    void onBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* child_;
    DoubleBackToExit guard_;
    std::function<void()> exitApp_;
};

} // namespace orv

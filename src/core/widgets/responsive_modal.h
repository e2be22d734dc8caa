#pragma once
#include "core/theme/qv2_palette.h"
#include "core/time/timer_source.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QColor>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace orv {

class AnimatedValue;
class Qv2OutlinePill;
struct TextStyle;

// How the card of a dialog is drawn: corner radius, the sheet colour in
// place of the card colour, the card's border line, and how far inside the
// widget's edge the card runs (half a pixel puts a border on the pixel grid).
struct ModalCardLook {
    double radius = 16;
    bool sheetFill = false;
    bool border = false;
    double inset = 0;
};

// Marks a widget as the card of the modal it is shown in: the modal paints
// the card under it (not in the sheet form, whose surface the modal paints
// already), and a press beside it is a tap on the barrier. Marks before or
// after the widget is placed in its modal alike.
void markModalCard(QWidget* card, ModalCardLook look = {});

// The one dialog kit: every dialog, question and sheet over a window. A
// centred dialog when the window is at least 600 wide, else a bottom sheet.
// It paints the barrier and the card, and closes on a tap on the barrier or
// Escape (no result) once its content's leave guard lets go, never while
// busy; the content closes it with a result through finish().
class ResponsiveModal : public QWidget {
    Q_OBJECT
public:
    enum class Form { dialog, sheet };

    using Builder = std::function<QWidget*(QWidget* host)>;
    // The form for a window width.
    static Form formFor(int windowWidth) { return windowWidth >= 600 ? Form::dialog : Form::sheet; }

    static ResponsiveModal* open(QWidget* context, const Builder& builder,
                                 std::optional<Qv2Color> sheetSurfaceColor = std::nullopt);
    // Content that fills the window and lays its card out itself: the host
    // paints the barrier under it, and barrier taps and Escape are left to
    // the content, which decides when it may close, unless it marks its card
    // (markModalCard): then the host paints the card and closes on a press
    // beside it or Escape as for any dialog. form() still tells the window's
    // layout class.
    static ResponsiveModal* openFilling(QWidget* context, const Builder& builder);
    bool fills() const { return fills_; }
    // Off: a filling modal paints no barrier (content laid out as a sheet
    // that leaves the window undimmed).
    void setBarrierShown(bool shown);
    bool barrierShown() const { return barrierShown_; }
    // Off: a tap on the barrier leaves the modal open (Escape still closes it).
    void setBarrierDismisses(bool dismisses) { barrierDismisses_ = dismisses; }
    bool barrierDismisses() const { return barrierDismisses_; }
    // Set: Escape and the barrier taps that would dismiss run this instead,
    // and the content decides whether to close (a modal that must stay open
    // while its request runs).
    void setDismissRequest(std::function<void()> request) { dismissRequest_ = std::move(request); }
    // The way out of Escape, a barrier tap and a close control of the
    // content: nothing while busy, else the dismiss request when set, else
    // a dismissal once the content's leave guard lets go.
    void requestDismiss();
    // While busy (a dialog's request on its way) nothing closes the modal
    // but the content's own finish(); the kit's action rows follow it.
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    // The card marked inside the content, if any.
    QWidget* card() const;
    ~ResponsiveModal() override;
    // The modal that holds widget, if any.
    static ResponsiveModal* of(const QWidget* widget);
    // The modal currently open over the window of context.
    static ResponsiveModal* current(const QWidget* context);

    Form form() const { return form_; }
    QWidget* content() const { return content_; }
    QColor surfaceColor() const;
    QFuture<std::any> result() const { return promise_->future(); }

    void finish(std::any result = {});
    void dismiss() { finish({}); }
    // Sizes the frame again, after its content's size hint changed.
    void relayout() { place(); }

Q_SIGNALS:
    void busyChanged(bool busy);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ResponsiveModal(QWidget* window, Form form, std::optional<Qv2Color> surface);
    void place();
    bool besideCard(const QPoint& pos) const;
    friend void markModalCard(QWidget* card, ModalCardLook look);

    Form form_;
    bool fills_ = false;
    std::optional<Qv2Color> surface_;
    QWidget* frame_;
    QWidget* content_ = nullptr;
    std::shared_ptr<QPromise<std::any>> promise_;
    bool barrierDismisses_ = true;
    bool barrierShown_ = true;
    bool busy_ = false;
    std::function<void()> dismissRequest_;
    mutable QPointer<QWidget> card_;
};

// Opens builder's content as a dialog or a sheet and gives its result (none
// when dismissed).
template <typename T>
QCoro::Task<std::optional<T>> showResponsiveModal(QWidget* context, ResponsiveModal::Builder builder,
                                                  std::optional<Qv2Color> sheetSurfaceColor = std::nullopt)
{
    ResponsiveModal* modal = ResponsiveModal::open(context, builder, sheetSurfaceColor);
    if (!modal)
        co_return std::nullopt;
    QFuture<std::any> future = modal->result();
    const std::any value = co_await future;
    if (const T* v = std::any_cast<T>(&value))
        co_return *v;
    co_return std::nullopt;
}

// The frame of a bottom sheet: drag handle, optional header (title and
// close button, divider) and the content, never taller than 90 % of the
// window.
class MobileModalSheet : public QWidget {
    Q_OBJECT
public:
    MobileModalSheet(QString title, QWidget* child, std::function<void()> onClose, bool scrollable, bool showHeader,
                     QWidget* parent = nullptr);

    QWidget* header() const { return header_; }
    QWidget* closeButton() const { return close_; }
    QWidget* child() const { return child_; }
    QSize sizeHint() const override;
    void setTitle(const QString& title);

private:
    QLabel* title_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* close_ = nullptr;
    QWidget* child_;
};

// The card form of the help and contact modals: a dimmed area (a tap closes)
// with the card in its centre (taps on it are kept).
class ContactCardShell : public QWidget {
    Q_OBJECT
public:
    ContactCardShell(int maxWidth, std::function<void()> onClose, QWidget* child, QWidget* parent = nullptr);
    QWidget* card() const { return card_; }
    // The card and its margin: the modal it opens in sizes its frame by it.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    int maxWidth_;
    std::function<void()> onClose_;
    QWidget* card_;
    AnimatedValue* enter_;
};

// A telephone number shown large, in its local form and the UI's digits,
// always left to right.
class NumberPanel : public QWidget {
    Q_OBJECT
public:
    NumberPanel(QString number, bool large, QWidget* parent = nullptr);
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    QString number_;
    bool large_;
    QLabel* label_;
};

// "Copy number": puts the number's local form in ASCII digits on the
// clipboard and reads "Copied!" for 2 s after each press.
class CopyNumberButton : public QWidget {
    Q_OBJECT
public:
    CopyNumberButton(QString number, TimerSource& timers, QWidget* parent = nullptr);

    bool copied() const { return copied_; }
    Qv2OutlinePill* pill() const { return pill_; }
    void copy();

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    QString number_;
    TimerSource* timers_;
    Qv2OutlinePill* pill_;
    bool copied_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// What the help and the contact modals share: the card on windows at least
// 600 wide, the sheet on narrower ones, built again in the other form when
// the window is resized across or the language changes; and, under each
// one's own heading, the number panel, WhatsApp (with Call beside it in the
// sheet: a desktop cannot place calls), copy and cancel.
class ContactModalBase : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 600;

    bool isCard() const { return card_; }
    QWidget* form() const { return form_; }

    virtual void whatsApp() = 0;
    virtual void call() = 0;
    void cancel();

protected:
    // The shared part's texts; its widgets are named prefix + "Number",
    // "Note", "WhatsApp", "Call", "Copy" and "Cancel".
    struct Actions {
        QString phone;
        QString note, whatsApp, call, cancel;
        QString namePrefix;
        TimerSource* timers = nullptr;
    };

    ContactModalBase(std::function<void()> onClose, QWidget* parent);

    // Everything above the number panel, and the body's margins.
    virtual void buildHeading(QVBoxLayout* col, QWidget* body) = 0;
    virtual Actions actions() const = 0;
    virtual QString sheetTitle() const = 0;

    // Builds the form for the window's width; a subclass calls it once its
    // own members are set.
    void rebuild();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool wideWindow() const;
    void addActions(QVBoxLayout* col, QWidget* body);

    std::function<void()> onClose_;
    bool card_ = false;
    QWidget* form_ = nullptr;
};

} // namespace orv

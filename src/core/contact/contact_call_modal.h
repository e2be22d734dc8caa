#pragma once
#include "core/time/timer_source.h"

#include <QCoroTask>

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

class UrlLauncher;

struct ContactCallDeps {
    UrlLauncher* launcher = nullptr;
    // The messaging service's click-to-chat address (a setting of the build).
    QString clickToChatUrl;
    TimerSource* timers = &QtTimerSource::instance();
};

// The ways to reach one person: WhatsApp, a call (narrow windows only) and
// copying the number. Windows at least 600 wide get the card, narrower ones
// the sheet; it rebuilds in the other form when resized across.
class ContactCallModal : public QWidget {
    Q_OBJECT
public:
    ContactCallModal(QString name, QString phone, std::optional<QString> gender, bool isDark, QString title,
                     std::function<void()> onClose, ContactCallDeps deps, QWidget* parent = nullptr);

    bool isCard() const { return card_; }
    QWidget* form() const { return form_; }

    void whatsApp();
    void call();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool wideWindow() const;
    void rebuild();

    QString name_;
    QString phone_;
    std::optional<QString> gender_;
    bool isDark_;
    QString title_;
    std::function<void()> onClose_;
    ContactCallDeps deps_;
    bool card_ = false;
    QWidget* form_ = nullptr;
};

// The round emblem of the person's gender ("male", "female", anything else
// neutral).
class GenderAvatar : public QWidget {
    Q_OBJECT
public:
    GenderAvatar(std::optional<QString> gender, bool isDark, double iconSize, QWidget* parent = nullptr);
    QColor fill() const;
    QColor iconColor() const;
    QString icon() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QString> gender_;
    bool dark_;
    double iconSize_;
};

// Opens the modal over context's window; completes when it closes.
QCoro::Task<> showContactCallModal(QWidget* context, std::optional<QString> gender, bool isDark, QString name,
                                   QString phone, QString title, ContactCallDeps deps);

} // namespace orv

#pragma once
#include "core/time/timer_source.h"
#include "core/widgets/responsive_modal.h"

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
    // The copy button's timer; the session's, handed by whoever builds the page.
    TimerSource* timers = nullptr;
};

// The ways to reach one person: WhatsApp, a call (narrow windows only) and
// copying the number. Windows at least 600 wide get the card, narrower ones
// the sheet; it rebuilds in the other form when resized across.
class ContactCallModal : public ContactModalBase {
    Q_OBJECT
public:
    ContactCallModal(QString name, QString phone, std::optional<QString> gender, QString title,
                     std::function<void()> onClose, ContactCallDeps deps, QWidget* parent = nullptr);

    void whatsApp() override;
    void call() override;

protected:
    void buildHeading(QVBoxLayout* col, QWidget* body) override;
    Actions actions() const override;
    QString sheetTitle() const override { return title_; }

private:
    QString name_;
    QString phone_;
    std::optional<QString> gender_;
    QString title_;
    ContactCallDeps deps_;
};

// The round emblem of the person's gender ("male", "female", anything else
// neutral).
class GenderAvatar : public QWidget {
    Q_OBJECT
public:
    GenderAvatar(std::optional<QString> gender, double iconSize, QWidget* parent = nullptr);
    QColor fill() const;
    QColor iconColor() const;
    QString icon() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QString> gender_;
    double iconSize_;
};

// Opens the modal over context's window; completes when it closes.
QCoro::Task<> showContactCallModal(QWidget* context, std::optional<QString> gender, QString name,
                                   QString phone, QString title, ContactCallDeps deps);

} // namespace orv

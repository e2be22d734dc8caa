#pragma once
#include "features/notifications/presentation/state/notifications_bloc.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace orv {

class Clock;
class NotificationRow;
class Qv2RefreshButton;
class Qv2Spinner;
class TextButton;

namespace notifications_detail {

// The panel's header: title, unread count, mark-all and refresh.
class PanelHeader : public QWidget {
    Q_OBJECT
public:
    PanelHeader(NotificationsBloc& bloc, QWidget* parent = nullptr);
    void setState(const NotificationsState& state);

    QString titleText() const;
    // Empty while nothing is unread.
    QString countText() const;
    bool showsMarkAll() const;
    bool markAllBusy() const;
    TextButton* markAllButton() const { return markAll_; }
    Qv2RefreshButton* refreshButton() const { return refresh_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void relabel();

    QPointer<NotificationsBloc> bloc_;
    QLabel* title_;
    QLabel* count_;
    TextButton* markAll_;
    Qv2Spinner* markAllSpinner_;
    QWidget* markAllHost_;
    Qv2RefreshButton* refresh_;
};

// A thin line that runs while a reload happens over a shown list.
class LoadingStrip : public QWidget {
    Q_OBJECT
public:
    explicit LoadingStrip(QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return active_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool active_ = false;
    double phase_ = 0;
    QVariantAnimation* anim_;
};

} // namespace notifications_detail

// The notifications panel over the tab area. Every one built loads the
// list; the shell builds one per opening.
class NotificationsPage : public QWidget {
    Q_OBJECT
public:
    enum class Body { spinner, error, list, empty };

    NotificationsPage(NotificationsBloc& bloc, const Clock& clock, QWidget* parent = nullptr);

    notifications_detail::PanelHeader* header() const { return header_; }
    notifications_detail::LoadingStrip* loadingStrip() const { return strip_; }
    Body body() const { return body_; }
    // The list's group captions and rows, in order.
    QStringList groupCaptions() const;
    QList<NotificationRow*> rows() const;
    // The error view's message and retry.
    QString errorText() const;
    TextButton* retryButton() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void render();
    QWidget* buildList(const NotificationsState& state);
    QWidget* buildError(const NotificationsState& state);
    QWidget* buildEmpty();
    QWidget* buildSpinner();

    QPointer<NotificationsBloc> bloc_;
    const Clock* clock_;
    notifications_detail::PanelHeader* header_;
    notifications_detail::LoadingStrip* strip_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    Body body_ = Body::spinner;
};

} // namespace orv

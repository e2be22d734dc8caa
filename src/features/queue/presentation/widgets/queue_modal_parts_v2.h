#pragma once
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QWidget>

#include <functional>

class QLabel;

namespace orv {

class Qv2Spinner;

// A full-width primary-green button with an optional icon before the label;
// while busy a white ring replaces the content and taps do nothing.
class QueuePrimaryButtonV2 : public Qv2Hover {
    Q_OBJECT
public:
    QueuePrimaryButtonV2(QString icon, QString label, int height, bool dark, std::function<void()> onTap,
                         QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool busy() const { return busy_; }
    Qv2Spinner* ring() const { return ring_; }
    // The fill as painted now.
    QColor fill() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    QString label_;
    bool busy_ = false;
    std::function<void()> onTap_;
    Qv2Spinner* ring_;
};

// A plain text button in the subtle text colour.
class QueueTextButtonV2 : public Qv2Hover {
    Q_OBJECT
public:
    QueueTextButtonV2(QString label, bool dark, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    bool dark_;
};

// A green information box: an info icon and a wrapped text.
class QueueNoticeBoxV2 : public QWidget {
    Q_OBJECT
public:
    QueueNoticeBoxV2(QString text, bool dark, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool dark_;
    QLabel* label_;
};

} // namespace orv

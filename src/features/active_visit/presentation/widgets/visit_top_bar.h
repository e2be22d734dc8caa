#pragma once
#include "core/contact/help_support_sheet.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace orv {

class AnimatedValue;
class Qv2Hover;

// "Back to Queue" with its square chevron button; the whole row takes the tap.
class VisitBackButton : public QWidget {
    Q_OBJECT
public:
    VisitBackButton(bool dark, std::function<void()> onBack, QWidget* parent = nullptr);
    Qv2Hover* tapTarget() const { return row_; }

private:
    Qv2Hover* row_;
};

// A grey block pulsing between two greys, 1.2 s each way, for placeholders.
class PulsingBlock : public QWidget {
    Q_OBJECT
public:
    PulsingBlock(bool dark, QSize size, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool dark_;
    double radius_;
    AnimatedValue* pulse_;
};

// The count of waiting patients; a pulsing placeholder until the first count.
class WaitingCountPill : public QWidget {
    Q_OBJECT
public:
    WaitingCountPill(bool dark, std::optional<int> count, QWidget* parent = nullptr);
    QString text() const;
    bool placeholder() const { return !count_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool dark_;
    std::optional<int> count_;
};

// The 56-high bar over the page: back, the waiting count in the middle, a
// 120-wide end space with the help button against its end edge. Without a
// count slot it is the bar of the load-failed view, back only.
class VisitTopBar : public QWidget {
    Q_OBJECT
public:
    VisitTopBar(bool dark, std::optional<std::optional<int>> waiting, std::function<void()> onBack,
                QWidget* parent = nullptr, std::optional<HelpSupportDeps> help = std::nullopt);
    VisitBackButton* backButton() const { return back_; }
    WaitingCountPill* waitingPill() const { return pill_; }
    HelpSupportIconButton* helpButton() const { return help_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool dark_;
    VisitBackButton* back_;
    WaitingCountPill* pill_ = nullptr;
    HelpSupportIconButton* help_ = nullptr;
};

} // namespace orv

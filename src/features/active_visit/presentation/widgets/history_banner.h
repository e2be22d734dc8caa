#pragma once
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;

namespace orv {

class AnimatedValue;

// The amber band over a past visit's read-only tab: "Viewing visit from "
// and its date, and the read-only badge. It slides and fades in once when
// made; a new date only changes its text.
class HistoryBanner : public QWidget {
    Q_OBJECT
public:
    HistoryBanner(const QString& date, bool dark, QWidget* parent = nullptr);

    void setDate(const QString& date);
    QString text() const;
    // 0 at the start of the entrance, 1 in place.
    double entrance() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void place();

    QWidget* content_;
    QLabel* text_;
    QGraphicsOpacityEffect* fade_;
    AnimatedValue* entrance_;
};

} // namespace orv

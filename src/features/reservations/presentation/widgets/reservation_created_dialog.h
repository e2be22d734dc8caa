#pragma once
#include "features/reservations/domain/entities/reservation.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;

namespace orv {

class Qv2HoverBox;
class ResponsiveModal;

// The booking number of a new reservation, in very large green figures
// scaled down to fit the panel, never wrapped or cut.
class ReservationNumberPanel : public QWidget {
    Q_OBJECT
public:
    ReservationNumberPanel(qint64 bookingOrder, bool isDark, QWidget* parent = nullptr);
    QString numberText() const;
    QString labelText() const;
    // Where the number is drawn, inside the panel's own rectangle.
    QRectF numberRect() const;
    QSize sizeHint() const override { return {300, kHeight}; }
    QSize minimumSizeHint() const override { return {0, kHeight}; }

    static constexpr int kHeight = 132;
    static constexpr double kNumberSize = 60;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont numberFont() const;
    double numberScale() const;

    qint64 bookingOrder_;
    bool dark_;
};

// An icon and one line of text, cut with an ellipsis when too narrow.
class ReservationMetaItem : public QWidget {
    Q_OBJECT
public:
    ReservationMetaItem(QString icon, QString text, bool tabular, bool isDark, QWidget* parent = nullptr);
    QString text() const { return text_; }
    // The text as drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont textFont() const;
    QString icon_;
    QString text_;
    bool tabular_;
    bool dark_;
};

// The confirmation right after a booking was made: a success badge, the
// booking number to give the patient, the name and date, and Done. A click
// on the backdrop (or Escape) runs the done action too; one on the card
// does nothing.
class ReservationCreatedDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCardWidth = 392;
    static constexpr int kSideMargin = 24;

    ReservationCreatedDialog(const Reservation& reservation, bool isDark, std::function<void()> onDone,
                             QWidget* parent = nullptr);

    QWidget* card() const { return card_; }
    ReservationNumberPanel* numberPanel() const { return panel_; }
    ReservationMetaItem* nameItem() const { return name_; }
    ReservationMetaItem* dateItem() const { return date_; }
    Qv2HoverBox* doneButton() const { return done_; }
    // The success badge's scale, 0 to 1 (a little over while it settles).
    double badgeScale() const { return badgeScale_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    static QString calendarIconName();
    void placeCard();
    void done();

    bool dark_;
    std::function<void()> onDone_;
    QWidget* card_;
    QWidget* badge_;
    ReservationNumberPanel* panel_;
    ReservationMetaItem* name_;
    ReservationMetaItem* date_;
    Qv2HoverBox* done_;
    QVariantAnimation* grow_;
    double badgeScale_ = 0;
    bool grown_ = false;
};

// Opens the dialog over the context's window; Done, the backdrop and Escape
// close it, then run onDone.
ResponsiveModal* showReservationCreatedDialog(QWidget* context, const Reservation& reservation, bool isDark,
                                              std::function<void()> onDone);

} // namespace orv

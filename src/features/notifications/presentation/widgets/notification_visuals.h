#pragma once
#include "core/async/observable.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"

#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace orv {

enum class NotificationTypeIcon { calendar, paperPlane, group, bell };

// The first rule that matches the type: "appointment…", "referral…",
// "…checked_in…", anything else.
NotificationTypeIcon notificationTypeIcon(const QString& type);
QString notificationTypeIconName(NotificationTypeIcon icon);
// A type about a cancellation is marked red, whatever its icon.
bool notificationTypeIsCancel(const QString& type);

// The tile of a type: rounded, 1.5 border, the icon centred.
void paintNotificationTypeTile(QPainter& p, const QRectF& box, double iconSize, const QString& type,
                               const Qv2Palette& palette);

// Raised by one whenever a toast is opened; the window shell opens the
// notifications panel on each change.
Observable<int>& notificationOpenSignal();

// Plain text in a style, wrapped to the width and cut with an ellipsis
// after maxLines lines (0: all lines).
class ClampedText : public QWidget {
    Q_OBJECT
public:
    ClampedText(QString text, TextSpec spec, int maxLines, QWidget* parent = nullptr);

    void setText(QString text);
    void setSpec(TextSpec spec);
    QString text() const { return text_; }
    // The lines as painted at the current width.
    QStringList lines() const { return linesFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    QFont styledFont() const;
    QStringList linesFor(int width) const;

    QString text_;
    TextSpec spec_;
    int maxLines_;
};

} // namespace orv

#pragma once
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace orv {

class Qv2Spinner;

// The layout of the visit page's small dialogs on the modal's card (at most
// 400 wide, rounded 16): an optional badge, a heading, a message, further
// rows and a row of equal buttons. Locked while its request runs: the modal
// is busy and nothing but the dialog's answer closes it.
class VisitDialogCard : public QWidget {
    Q_OBJECT
public:
    explicit VisitDialogCard(QWidget* parent = nullptr);

    // A 48 px circle in the pill's background with a 24 px icon in its foreground.
    void addBadge(const QString& icon, Qv2Pill colors);
    QLabel* addHeading(const QString& text);
    QLabel* addMessage(const QString& text);
    void addRow(QWidget* row, int spacingBefore);
    // A box in the red pill colours, hidden until shown.
    QLabel* addErrorBox(int spacingBefore, double radius, QMargins insets);
    // Shows the box with the text, or hides it.
    void setError(QLabel* box, const std::optional<QString>& text);
    QHBoxLayout* addButtonRow(int spacingBefore);
    // A button of the row, taking an equal share of its width.
    static void addButton(QHBoxLayout* row, QWidget* button);

    void setLocked(bool locked);
    bool isLocked() const { return locked_; }
    // As wide as it may be (400), its wrapped texts laid out at that width.
    QSize sizeHint() const override;
    // Closes the modal that holds the card (with an answer when given).
    void close(std::optional<bool> answer = std::nullopt);

private:
    QVBoxLayout* column_;
    bool locked_ = false;
};

// A filled red button with white text; shows a spinner while busy.
class VisitDangerButton : public Qv2Hover {
    Q_OBJECT
public:
    VisitDangerButton(QString label, std::function<void()> onTap, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    QString label_;
    bool busy_ = false;
    Qv2Spinner* spinner_;
};

} // namespace orv

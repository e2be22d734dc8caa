#pragma once
#include <QWidget>

class QLabel;

namespace orv {

// A centred column for a page's whole-body notice: a 96 rounded tile with the
// icon, the title in large bold type and the text below it, at most 380 wide.
class CenteredNotice : public QWidget {
    Q_OBJECT
public:
    CenteredNotice(QString icon, const QString& title, const QString& text, QWidget* parent = nullptr);
    QString title() const;
    QString text() const;

private:
    QLabel* title_;
    QLabel* text_;
};

} // namespace orv

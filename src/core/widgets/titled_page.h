#pragma once
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace orv {

// The frame of a page opened from Settings: the main background and a centred
// column at most `maxWidth` wide holding the bordered back button, the title
// on one line, then the body the page puts in.
class TitledPage : public QWidget {
    Q_OBJECT
public:
    // `prefix` names the back button and the title ("<prefix>Back", "<prefix>Title").
    TitledPage(int maxWidth, const QString& prefix, QWidget* parent = nullptr);
    QString title() const;

protected:
    // Sets and styles the title; call it again when the look or the language changes.
    void setTitle(const QString& text);
    QVBoxLayout* bodyColumn() const { return bodyColumn_; }
    void paintEvent(QPaintEvent*) override;

private:
    QLabel* title_;
    QVBoxLayout* bodyColumn_;
};

} // namespace orv

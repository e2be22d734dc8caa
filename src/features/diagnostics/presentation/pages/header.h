#pragma once
#include <QWidget>

class QLabel;

namespace orv::diagnostics {

// The back button (pops the page when it can) and the title.
class Header : public QWidget {
    Q_OBJECT
public:
    explicit Header(QWidget* parent = nullptr);
    QString title() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    QLabel* title_;
};

} // namespace orv::diagnostics

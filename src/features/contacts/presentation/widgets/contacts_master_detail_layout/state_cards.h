#pragma once
#include <QWidget>

namespace orv {

class Qv2Spinner;

// The loading form of the master-detail card: on the list side a search bar
// and five rows in a half-transparent hover colour, a divider, and a spinner
// on the detail side.
class ContactsLoadingCard : public QWidget {
    Q_OBJECT
public:
    explicit ContactsLoadingCard(QWidget* parent = nullptr);
    void setListWidth(double width);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    double listWidth_ = 340;
    Qv2Spinner* spinner_;
};

} // namespace orv

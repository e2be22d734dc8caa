#pragma once
#include <QWidget>

#include <functional>
#include <memory>

namespace orv {

class ContactsBloc;
class ContactsMasterDetailLayout;
class UrlLauncher;

// "/contacts": the clinic's directory of professional contacts. The page
// starts its own state holder's load at once and closes it when it goes.
class ContactsWindowsPage : public QWidget {
    Q_OBJECT
public:
    ContactsWindowsPage(std::shared_ptr<ContactsBloc> bloc, UrlLauncher& launcher, std::function<void()> onBack,
                        QWidget* parent = nullptr);
    ~ContactsWindowsPage() override;

    ContactsBloc& bloc() const { return *bloc_; }
    ContactsMasterDetailLayout* layoutView() const { return layout_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::shared_ptr<ContactsBloc> bloc_;
    ContactsMasterDetailLayout* layout_;
};

} // namespace orv

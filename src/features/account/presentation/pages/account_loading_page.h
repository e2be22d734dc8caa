#pragma once
#include "features/account/presentation/entry/clinic_selection.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;

namespace orv {

class AccountBloc;
class AnalyticsService;
class ClinicPreferencesService;
class PageBody;
class Qv2ErrorState;

// The screen of "/account": loads the account once when created (and on
// Retry), stores the user and picks the clinic, or leaves the choice to the
// clinic picker.
class AccountLoadingPage : public QWidget {
    Q_OBJECT
public:
    AccountLoadingPage(std::shared_ptr<AccountBloc> bloc, std::shared_ptr<ClinicPreferencesService> prefs,
                       std::shared_ptr<AnalyticsService> analytics, PageNavigation navigation,
                       QWidget* parent = nullptr);

    bool showsError() const;
    QString errorMessage() const;
    void retry();

protected:
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    void onState();
    void refresh();

    std::shared_ptr<AccountBloc> bloc_;
    std::shared_ptr<ClinicPreferencesService> prefs_;
    std::shared_ptr<AnalyticsService> analytics_;
    PageNavigation nav_;
    bool left_ = false;

    PageBody* body_;
    QLabel* loadingText_;
    QPointer<Qv2ErrorState> errorCard_;
};

} // namespace orv

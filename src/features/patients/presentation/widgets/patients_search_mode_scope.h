#pragma once
#include "core/navigation/back_intercept_registry.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orv {

class PatientsBloc;

// Keeps the Patients tab's search mode from outliving a back action: while
// search mode is on, its exit is in BackInterceptRegistry, and Alt+Left,
// the back key and the mouse back button inside the tab leave search mode
// instead of going anywhere. Every tab reset leaves it too. The content is
// told of each change of the flag.
class PatientsSearchModeScope : public QWidget {
    Q_OBJECT
public:
    PatientsSearchModeScope(PatientsBloc& bloc, std::function<void(bool searchMode)> onModeChanged,
                            QWidget* parent = nullptr);
    ~PatientsSearchModeScope() override;

    bool searchMode() const { return searchMode_; }
    bool intercepting() const { return static_cast<bool>(intercept_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void setIntercept(bool on);
    void exitSearch();

    QPointer<PatientsBloc> bloc_;
    std::function<void(bool)> onModeChanged_;
    bool searchMode_ = false;
    BackInterceptRegistry::Handle intercept_;
    QMetaObject::Connection reset_;
};

} // namespace orv

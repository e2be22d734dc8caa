/*
 * Catches back actions while search mode is on and turns them into a request to leave it. follow()
 * watches the bloc, and on a change of mode it first adds or removes the interception and then
 * tells the content. Each way out only adds PatientsSearchModeExited; interception ends when the
 * resulting state comes back through follow().
 */
#include "features/patients/presentation/widgets/patients_search_mode_scope.h"

#include "features/patients/presentation/state/patients_bloc.h"
#include "features/patients/presentation/widgets/patients_tab_reset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace orv {

PatientsSearchModeScope::PatientsSearchModeScope(PatientsBloc& bloc, std::function<void(bool)> onModeChanged,
                                                 QWidget* parent)
    : QWidget(parent), bloc_(&bloc), onModeChanged_(std::move(onModeChanged))
{
    setObjectName(QStringLiteral("PatientsSearchModeScope"));
    // Added on each reset whatever the mode; the connection is kept so the destructor can cut it.
    reset_ = connect(&patientsTabResetSignal(), &ObservableBase::changed, this, [this] {
        if (bloc_)
            bloc_->add(PatientsSearchModeExited{});
    });
    connect(&bloc, &StateHolderBase::stateChanged, this, [this] { follow(); });
}

PatientsSearchModeScope::~PatientsSearchModeScope()
{
    // Cut here because the slot reads bloc_, which is already destroyed when QObject drops its
    // connections.
    disconnect(reset_);
    setIntercept(false);
}

void PatientsSearchModeScope::follow()
{
    const PatientsLoaded* loaded = bloc_ ? bloc_->state().loaded() : nullptr;
    const bool on = loaded && loaded->searchMode;
    if (on == searchMode_)
        return;
    // Stored before the callback runs, so searchMode() already gives the new value inside it.
    searchMode_ = on;
    setIntercept(on);
    if (onModeChanged_)
        onModeChanged_(on);
}

void PatientsSearchModeScope::setIntercept(bool on)
{
    // The handle doubles as the on flag, which keeps each registry entry and event filter paired
    // with one removal.
    if (on == intercepting())
        return;
    if (on) {
        QPointer<PatientsSearchModeScope> self(this);
        intercept_ = BackInterceptRegistry::add([self] {
            // A back action while this tab is hidden leaves its search mode alone.
            if (self && self->isVisible())
                self->exitSearch();
        });
        // Filters the whole application, so eventFilter() sees events for every widget and has to
        // turn the rest away quickly.
        qApp->installEventFilter(this);
    } else {
        BackInterceptRegistry::remove(intercept_);
        intercept_.reset();
        qApp->removeEventFilter(this);
    }
}

void PatientsSearchModeScope::exitSearch()
{
    if (bloc_)
        bloc_->add(PatientsSearchModeExited{});
}

bool PatientsSearchModeScope::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return false;
    // Qt also delivers input to the window object before the widget; that one is not a QWidget and
    // is passed over.
    auto* target = qobject_cast<QWidget*>(watched);
    // Only back actions aimed inside this tab, while it is shown.
    if (!target || !searchMode_ || !isVisible() || (target != this && !isAncestorOf(target)))
        return false;
    bool back = false;
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The platform's own back shortcut varies, so the back key and Alt+Left are tested as
        // well. Alt must be the only modifier.
        back = key->matches(QKeySequence::Back) || key->key() == Qt::Key_Back
            || (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier);
    } else {
        back = static_cast<QMouseEvent*>(event)->button() == Qt::BackButton;
        // The press is eaten too, so nothing under the pointer acts on it.
        if (back && type == QEvent::MouseButtonPress)
            return true;
    }
    if (!back)
        return false;
    // A key acts on its press, the mouse button on its release.
    exitSearch();
    return true;
}

} // namespace orv

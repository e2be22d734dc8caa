/*
 * Ties a notes state holder to the lifetime and visibility of a widget. The binding is sent on the
 * first show and, after that, on each real change through setBinding(); the destructor closes the
 * holder. Widgets below find it by walking up their parents with of().
 */
#include "features/visit_notes/presentation/entry/visit_notes_scope.h"

#include "features/visit_notes/presentation/entry/visit_notes_bloc.h"

#include <QVBoxLayout>

namespace orv {

VisitNotesScope::VisitNotesScope(std::shared_ptr<VisitNotesBloc> bloc, qint64 patientId,
                                 std::optional<qint64> visitId, std::optional<qint64> doctorId, QWidget* child,
                                 QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), patientId_(patientId), visitId_(visitId), doctorId_(doctorId)
{
    setObjectName(QStringLiteral("visit-notes-scope-") + QString::number(patientId));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

VisitNotesScope::~VisitNotesScope() { bloc_->close(); }

void VisitNotesScope::setBinding(std::optional<qint64> visitId, std::optional<qint64> doctorId)
{
    if (visitId == visitId_ && doctorId == doctorId_)
        return;
    // The values are stored even while the scope has not been shown, so the first show binds the
    // latest ones and sends no request for those in between.
    visitId_ = visitId;
    doctorId_ = doctorId;
    if (shown_)
        bind();
}

void VisitNotesScope::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the widget reappears; the flag lets the first one bind and
    // no other.
    if (shown_)
        return;
    shown_ = true;
    bind();
}

void VisitNotesScope::bind() { bloc_->add(VisitNotesBound{patientId_, visitId_, doctorId_}); }

VisitNotesBloc* VisitNotesScope::of(const QWidget* widget)
{
    // The walk starts at the widget itself. A null widget ends the loop at once and gives null.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* scope = qobject_cast<const VisitNotesScope*>(w))
            return scope->bloc_.get();
    }
    return nullptr;
}

} // namespace orv

#pragma once
#include "features/active_visit/presentation/entry/active_visit_state.h"

#include <QCoroTask>
#include <QList>

class QWidget;

namespace orv {

class ActiveVisitBloc;
class DocumentPicker;

// The files chosen in the system's open-file dialog (several, any type) as
// queued entries keyed by their full path; empty when cancelled. A failing
// dialog is logged as "file browser pick failed" under
// "VisitAttachmentPicker" and the error goes on to the caller.
QCoro::Task<QList<PendingAttachment>> pickVisitFilesFromBrowser(DocumentPicker& picker, QWidget* parent);
QCoro::Task<QList<PendingAttachment>> pickVisitFiles(DocumentPicker& picker, QWidget* parent);

// The panel's add action: without an open visit it only explains why; else
// the chosen files go to the page's holder. A failing dialog shows a toast
// while the view is still there.
QCoro::Task<> pickAndAddVisitFiles(QWidget* context, ActiveVisitBloc* bloc, DocumentPicker* picker);

} // namespace orv

/*
 * Finds a patient's scope by walking up the parent chain and gives callers below it one shared
 * report holder, created by the first call to bloc() that succeeds.
 */
#include "features/medical_reports/presentation/widgets/medical_report_scope.h"

#include "features/medical_reports/presentation/state/medical_report_bloc.h"

#include <QVBoxLayout>

namespace orv {

MedicalReportScope::MedicalReportScope(Factory factory, MedicalReportServices services, qint64 patientId,
                                       std::optional<int> age, std::optional<QString> gender, QWidget* child,
                                       QWidget* parent)
    : QWidget(parent), factory_(std::move(factory)), services_(std::move(services)), patientId_(patientId), age_(age),
      gender_(std::move(gender))
{
    setObjectName(keyFor(patientId));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

MedicalReportScope::~MedicalReportScope()
{
    // Other owners may still share the holder, so it is closed here rather than left to the last
    // release.
    if (bloc_)
        bloc_->close();
}

MedicalReportBloc* MedicalReportScope::bloc()
{
    // A factory that returns null leaves bloc_ empty, so the next call tries again. The started
    // event is added once, before the caller gets the holder.
    if (!bloc_ && factory_) {
        bloc_ = factory_();
        if (bloc_)
            bloc_->add(MedicalReportStarted{patientId_, age_, gender_});
    }
    return bloc_.get();
}

MedicalReportScope* MedicalReportScope::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* scope = qobject_cast<const MedicalReportScope*>(w))
            return const_cast<MedicalReportScope*>(scope);
    }
    return nullptr;
}

} // namespace orv

#pragma once
#include "features/medical_reports/presentation/state/template_state.h"

#include "core/bloc/state_holder.h"

#include <QCoroTask>

#include <memory>

namespace orv {

class CreateTemplateFromSampleUseCase;
class CreateTemplateUseCase;
class DeleteTemplateUseCase;
class GetTemplatesUseCase;
class UpdateTemplateUseCase;

// The clinic's report templates for one screen and the four changes to
// them, one at a time: a change asked while another runs does nothing.
// Loads are never blocked; the last answer to arrive sets the list.
class TemplateCubit final : public Cubit<TemplateState> {
    Q_OBJECT
public:
    TemplateCubit(std::shared_ptr<GetTemplatesUseCase> getTemplates, std::shared_ptr<CreateTemplateUseCase> create,
                  std::shared_ptr<CreateTemplateFromSampleUseCase> fromSample,
                  std::shared_ptr<UpdateTemplateUseCase> update, std::shared_ptr<DeleteTemplateUseCase> remove,
                  QObject* parent = nullptr);
    ~TemplateCubit() override;

    bool isBusy() const { return state().actionStatus == TemplateActionStatus::inProgress; }

    QCoro::Task<> load();
    QCoro::Task<> createTemplate(QString body, QString title);
    QCoro::Task<> createFromSample(QString sample);
    QCoro::Task<> updateTemplate(QString body, qint64 id, QString title);
    QCoro::Task<> deleteTemplate(qint64 id);
    void resetAction();

private:
    void begin(TemplateOp op, std::optional<qint64> busyId);
    void emitActionError(TemplateOp op, const Failure& failure, bool clearBusy = false);
    void created(TemplateOp op, const MedicalReportTemplate& t);

    std::shared_ptr<GetTemplatesUseCase> getTemplates_;
    std::shared_ptr<CreateTemplateUseCase> create_;
    std::shared_ptr<CreateTemplateFromSampleUseCase> fromSample_;
    std::shared_ptr<UpdateTemplateUseCase> update_;
    std::shared_ptr<DeleteTemplateUseCase> delete_;
};

} // namespace orv

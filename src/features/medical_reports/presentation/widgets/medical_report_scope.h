#pragma once
#include "core/print/sheet_printing.h"

#include <QFuture>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace orv {

class Clock;
class MedicalReportBloc;
class TemplateCubit;

// What the composer reaches outside through, handed down from the page
// factory: a new template holder per composer, the templates page, printing.
struct MedicalReportServices {
    std::function<std::shared_ptr<TemplateCubit>()> templates;
    // Opens the templates page; the future completes when it closes. Empty:
    // the root navigator's route.
    std::function<QFuture<std::any>()> openTemplates;
    SheetPrinting printing;
    std::shared_ptr<const Clock> clock;
};

// Holds one patient's report state holder around the workspace column,
// keyed "report-scope-<patient id>". The holder is made by the factory when
// something below first asks for it, started with the patient's id, age and
// gender, and closed when the scope goes.
class MedicalReportScope final : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<std::shared_ptr<MedicalReportBloc>()>;

    MedicalReportScope(Factory factory, MedicalReportServices services, qint64 patientId, std::optional<int> age,
                       std::optional<QString> gender, QWidget* child, QWidget* parent = nullptr);
    ~MedicalReportScope() override;

    static QString keyFor(qint64 patientId) { return QStringLiteral("report-scope-") + QString::number(patientId); }
    qint64 patientId() const { return patientId_; }
    MedicalReportBloc* bloc();
    const MedicalReportServices& services() const { return services_; }

    // The nearest scope at or above the widget; none without one.
    static MedicalReportScope* of(const QWidget* widget);

private:
    Factory factory_;
    MedicalReportServices services_;
    qint64 patientId_;
    std::optional<int> age_;
    std::optional<QString> gender_;
    std::shared_ptr<MedicalReportBloc> bloc_;
};

} // namespace orv

#pragma once
#include "features/medical_reports/domain/entities/medical_report.h"
#include "features/medical_reports/presentation/state/medical_report_state.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class AnimatedValue;
class MedicalReportBloc;
class MedicalReportScope;
class Qv2ErrorState;
class Qv2Spinner;

// One report: its title, the status and language badges, the creation date
// when it reads as one, and, at the end, a ring while it is busy (then it
// takes no presses) or the icon of what a press opens.
class MedicalReportCard final : public Qv2Hover {
    Q_OBJECT
public:
    MedicalReportCard(MedicalReport report, std::function<void()> onOpen, bool busy, QWidget* parent = nullptr);
    const MedicalReport& report() const { return report_; }
    bool isBusy() const { return busy_; }
    QStringList badgeTexts() const;
    // Empty when createdAt is not a date and time.
    QString dateText() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    MedicalReport report_;
    std::function<void()> onOpen_;
    bool busy_;
    QLabel* title_;
    QWidget* badges_;
    QLabel* date_;
    Qv2Spinner* ring_;
    QWidget* icon_;
};

// "Write Medical Report": a green pill with a sparkle, darker on hover,
// 96 % while pressed.
class MedicalReportComposeButton final : public Qv2Hover {
    Q_OBJECT
public:
    explicit MedicalReportComposeButton(std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void hoverStateChange() override;
    void paintEvent(QPaintEvent*) override;

private:
    AnimatedValue* hover_;
    AnimatedValue* scale_;
};

// The Reports tab: the reports of the visit in view and the control that
// starts a new one; a card opens its report in the composer.
class MedicalReportTab final : public QWidget {
    Q_OBJECT
public:
    enum class Section { loading, error, content };

    MedicalReportTab(MedicalReportScope& scope, qint64 patientId, std::optional<qint64> currentVisitId,
                     std::optional<qint64> historyVisitId, bool readOnly, QString patientName,
                     std::optional<int> patientAge, std::optional<QString> patientGender, QWidget* parent = nullptr);

    Section section() const { return section_; }
    QWidget* composeButton() const { return compose_; }
    Qv2ErrorState* errorState() const { return error_; }
    QString caption() const;
    QString countText() const;
    QList<MedicalReportCard*> cards() const { return cards_; }
    // The empty state's title and hint; empty when not shown.
    QString emptyTitle() const;
    QString emptyHint() const;

    void openComposer(std::optional<MedicalReport> existing);

protected:
    void changeEvent(QEvent* e) override;

private:
    void rebuild();
    QList<MedicalReport> shownReports(const MedicalReportState& s) const;

    QPointer<MedicalReportBloc> bloc_;
    qint64 patientId_;
    std::optional<qint64> currentVisitId_;
    std::optional<qint64> historyVisitId_;
    bool readOnly_;
    QString patientName_;
    std::optional<int> patientAge_;
    std::optional<QString> patientGender_;

    Section section_ = Section::loading;
    QScrollArea* scroll_;
    QWidget* page_ = nullptr;
    QWidget* compose_ = nullptr;
    Qv2ErrorState* error_ = nullptr;
    QLabel* caption_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    QList<MedicalReportCard*> cards_;
};

} // namespace orv

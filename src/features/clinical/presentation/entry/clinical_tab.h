#pragma once
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

class QVBoxLayout;

namespace orv {

class ClinicalStagesView;
class PageBody;
class Qv2ErrorState;

// The visit's Clinical tab for one patient: loads once (the first stages,
// a live stream and the app-outdated flag) in the active clinic, then shows
// the stages view, which records for the clinic it loaded with. Nothing
// without an engine or a clinic; a failed first read offers a retry.
class ClinicalTab : public QWidget {
    Q_OBJECT
public:
    enum class Phase { loading, nothing, failed, ready };

    explicit ClinicalTab(qint64 patientId, QWidget* parent = nullptr);

    Phase phase() const { return phase_; }
    ClinicalStagesView* stagesView() const;
    Qv2ErrorState* errorState() const;
    void retry();

private:
    static QCoro::Task<> load(QPointer<ClinicalTab> self, qint64 patientId);
    void startLoad();

    qint64 patientId_;
    Phase phase_ = Phase::loading;
    PageBody* body_;
    QPointer<ClinicalStagesView> view_;
    QPointer<Qv2ErrorState> error_;
};

} // namespace orv

#pragma once
#include <QWidget>

#include <memory>
#include <optional>

namespace orv {

class VisitNotesBloc;

// Holds the notes state holder of one patient's visit page around the
// page's content, keyed "visit-notes-scope-<patient id>": another patient
// gets another scope and another holder. It binds the holder when first
// shown and again whenever the visit or the doctor changes, and closes it
// when it goes.
class VisitNotesScope : public QWidget {
    Q_OBJECT
public:
    VisitNotesScope(std::shared_ptr<VisitNotesBloc> bloc, qint64 patientId, std::optional<qint64> visitId,
                    std::optional<qint64> doctorId, QWidget* child, QWidget* parent = nullptr);
    ~VisitNotesScope() override;

    // Rebinds when either value differs from what the scope was given.
    void setBinding(std::optional<qint64> visitId, std::optional<qint64> doctorId);

    VisitNotesBloc& bloc() const { return *bloc_; }
    // The holder of the nearest scope at or above the widget; none without one.
    static VisitNotesBloc* of(const QWidget* widget);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void bind();

    std::shared_ptr<VisitNotesBloc> bloc_;
    qint64 patientId_;
    std::optional<qint64> visitId_;
    std::optional<qint64> doctorId_;
    bool shown_ = false;
};

} // namespace orv

#pragma once
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace orv {

class ReferralBloc;

// Holds one patient's referral state holder around the workspace column,
// keyed "referral-scope-<patient id>". The holder is made by the factory
// when something below first asks for it, started with the patient's id,
// age and gender, and closed when the scope goes.
class ReferralScope : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<std::shared_ptr<ReferralBloc>()>;

    ReferralScope(Factory factory, qint64 patientId, std::optional<int> age, std::optional<QString> gender,
                  QWidget* child, QWidget* parent = nullptr);
    ~ReferralScope() override;

    ReferralBloc* bloc();
    // The holder of the nearest scope at or above the widget; none without one.
    static ReferralBloc* of(const QWidget* widget);

private:
    Factory factory_;
    qint64 patientId_;
    std::optional<int> age_;
    std::optional<QString> gender_;
    std::shared_ptr<ReferralBloc> bloc_;
};

} // namespace orv

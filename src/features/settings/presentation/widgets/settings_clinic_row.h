#pragma once
#include "features/settings/presentation/widgets/settings_row.h"

#include "core/async/subscription.h"

#include <memory>

namespace orv {

class ClinicPreferencesService;

// The selected clinic's name (up to two lines; "…" when none is stored) with
// the role's display name, read again on every change of the preferences'
// counter; a tap switches the clinic.
class SettingsClinicRow : public SettingsRow {
    Q_OBJECT
public:
    SettingsClinicRow(std::shared_ptr<ClinicPreferencesService> prefs, std::function<void()> onSwitchClinic,
                      QWidget* parent = nullptr);

    int reads() const { return reads_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    void read();

    std::shared_ptr<ClinicPreferencesService> prefs_;
    Subscription sub_;
    int reads_ = 0;
};

} // namespace orv

#pragma once
#include "features/clinical_settings/domain/entities/clinical_settings.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <functional>
#include <optional>

namespace orv::clinical_settings {

// Recording: rows are stages (write roles); viewing: collections (read roles).
enum class GridKind { recording, viewing };

// One role's cell, decided in this order: its write runs (a spinner), fixed
// for the role (a lock badge), not in the defaults (an empty box at 40 %),
// else a check box that asks for the opposite of its grant.
class PermissionCell : public Qv2Hover {
    Q_OBJECT
public:
    enum class Look { busy, forced, unavailable, checkBox };
    static constexpr int kColumnWidth = 96;

    PermissionCell(const RoleCell& cell, bool busy, bool enabled, std::function<void()> onTap, QWidget* parent = nullptr);
    Look look() const { return look_; }
    static Look decide(const RoleCell& cell, bool busy);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};

// One permission grid card: the role columns, then a row per stage or
// collection with its three cells.
class PermissionGridSection : public QWidget {
    Q_OBJECT
public:
    using Toggle = std::function<void(const QString& rowKey, ClinicRole role, bool granted)>;
    PermissionGridSection(GridKind kind, const QList<PermissionRow>& rows, const std::optional<QString>& busyKey,
                          bool enabled, Toggle toggle, QWidget* parent = nullptr);

    // The cell of a row and role, if the row has one.
    PermissionCell* cell(const QString& rowKey, ClinicRole role) const;
};

} // namespace orv::clinical_settings

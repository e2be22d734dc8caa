#pragma once
#include "features/clinic_roles/domain/entities/clinic_roles_data.h"
#include "features/clinic_roles/presentation/state/clinic_roles_event.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class Qv2RowButton;
class ResponsiveModal;

namespace clinic_roles {

// What the editor holds of a role while it is edited.
struct RoleDraft {
    QString nameAr;
    QString nameEn;
    QSet<QString> permissions;
};

// Whether saving would change anything: a new role needs a non-blank Arabic
// name; an existing one differs in a trimmed name (an absent English name is
// empty) or in its permissions as a set. Nothing selected is never dirty.
bool draftIsDirty(bool creating, const RoleDefinition* selected, const RoleDraft& draft);

// The keys in plain code-unit order, as the service is sent them.
QStringList sortedPermissions(const QSet<QString>& keys);

// "Delete this role?": the stored name in straight quotes, « » in Arabic.
QString deleteRoleMessage(const QLocale& locale, const RoleDefinition& role);

// "Cancel" first, then the red confirm; any other way out answers no. The
// answer comes only while `context` lives.
ResponsiveModal* openConfirmDialog(QWidget* context, const QString& title, const QString& message,
                                   const QString& confirmLabel, std::function<void(bool)> onAnswer);

// "New role": green while a new role is being made, half opacity and inert
// while a write runs.
class NewRoleButton : public Qv2Hover {
    Q_OBJECT
public:
    NewRoleButton(std::function<void()> onTap, QWidget* parent = nullptr);
    void setLook(bool highlighted, bool busy);
    bool isHighlighted() const { return highlighted_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool highlighted_ = false;
    bool busy_ = false;
};

// A role in the list: its name (with a shield when it manages the clinic),
// its member count and whether it is standard or custom.
class RoleTile : public Qv2Hover {
    Q_OBJECT
public:
    RoleTile(const RoleDefinition& role, bool selected, bool busy, std::function<void()> onTap,
             QWidget* parent = nullptr);
    qint64 roleId() const { return roleId_; }
    bool isSelected() const { return selected_; }
    bool showsShield() const { return shield_ != nullptr; }
    QString nameText() const;
    QString countText() const;
    QString kindText() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    qint64 roleId_;
    bool selected_;
    QLabel* name_;
    QWidget* shield_ = nullptr;
    QLabel* count_;
    QLabel* kind_;
};

// One permission of the catalogue with its tick box; a restricted one is
// dimmed, carries a lock and never changes.
class PermissionRow : public Qv2Hover {
    Q_OBJECT
public:
    PermissionRow(const CataloguePermission& permission, bool ticked, std::function<void(bool on)> onToggle,
                  QWidget* parent = nullptr);
    const QString& key() const { return key_; }
    bool ticked() const { return ticked_; }
    void setTicked(bool ticked);
    bool restricted() const { return restricted_; }
    void setBusy(bool busy);
    QString labelText() const;
    // Empty when the row shows no description.
    QString descriptionText() const;
    QString lockTooltip() const;

private:
    class Box;
    QString key_;
    bool ticked_;
    bool restricted_;
    Box* box_;
    QLabel* label_;
    QLabel* description_ = nullptr;
    QWidget* lock_ = nullptr;
};

// A capitalised label, the field and its error line.
class RoleNameField : public QWidget {
    Q_OBJECT
public:
    RoleNameField(const QString& label, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    void setError(std::optional<QString> error);
    std::optional<QString> error() const { return error_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restyle();
    QLineEdit* edit_;
    QLabel* errorLabel_;
    std::optional<QString> error_;
};

// The role list beside the detail of the selected or new role. It keeps the
// draft across the holder's states; a successful write (busy ending with a
// new document) selects what the write made or left.
class RoleEditor : public QWidget {
    Q_OBJECT
public:
    RoleEditor(std::function<void(ClinicRolesEvent)> send, QWidget* parent = nullptr);

    void setDocument(std::shared_ptr<const ClinicRolesData> data, bool busy);

    void select(qint64 roleId);
    void startCreate();
    void togglePermission(const QString& key, bool on);
    void save();
    void remove();

    std::optional<qint64> selectedRoleId() const { return selectedRoleId_; }
    bool creating() const { return creating_; }
    bool busy() const { return busy_; }
    bool dirty() const;
    RoleDraft draft() const;

    NewRoleButton* newRoleButton() const { return newRole_; }
    QList<RoleTile*> tiles() const { return tiles_; }
    RoleTile* tile(qint64 roleId) const;
    // Null while the select prompt shows.
    RoleNameField* nameArField() const { return nameAr_; }
    RoleNameField* nameEnField() const { return nameEn_; }
    QList<PermissionRow*> permissionRows() const { return rows_; }
    PermissionRow* permissionRow(const QString& key) const;
    QWidget* customNote() const { return customNote_; }
    QWidget* selectPrompt() const { return prompt_; }
    Qv2RowButton* saveButton() const { return save_; }
    // Null unless an existing custom role is edited.
    Qv2RowButton* deleteButton() const { return delete_; }

private:
    const RoleDefinition* selectedRole() const;
    void loadDraft(const RoleDefinition& role);
    void onWriteSucceeded(const ClinicRolesData& previous);
    void rebuildList();
    void rebuildDetail();
    void refresh();

    std::function<void(ClinicRolesEvent)> send_;
    std::shared_ptr<const ClinicRolesData> data_;
    bool busy_ = false;
    bool started_ = false;

    std::optional<qint64> selectedRoleId_;
    bool creating_ = false;
    bool submitted_ = false;
    QString draftAr_;
    QString draftEn_;
    QSet<QString> draftPermissions_;

    NewRoleButton* newRole_;
    QVBoxLayout* listColumn_;
    QList<RoleTile*> tiles_;
    QVBoxLayout* detailColumn_;
    QWidget* detail_ = nullptr;
    QWidget* prompt_ = nullptr;
    RoleNameField* nameAr_ = nullptr;
    RoleNameField* nameEn_ = nullptr;
    QWidget* customNote_ = nullptr;
    QList<PermissionRow*> rows_;
    Qv2RowButton* save_ = nullptr;
    Qv2RowButton* delete_ = nullptr;
};

} // namespace clinic_roles
} // namespace orv

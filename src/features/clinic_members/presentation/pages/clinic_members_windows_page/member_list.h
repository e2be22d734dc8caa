#pragma once
#include "features/clinic_members/presentation/state/clinic_members_state.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace orv {

class Qv2Spinner;

namespace clinic_members {

// A member is a manager when the first role option of its role manages the
// clinic; a role that is not offered makes no manager.
bool isManager(const ClinicMember& member, const QList<ClinicRoleOption>& roleOptions);

// What the page's rows ask of it.
struct MemberActions {
    std::function<void()> add;
    std::function<void(const ClinicMember&)> changeRole;
    std::function<void(const ClinicMember&)> remove;
};

// The accent "Add member" button with its plus; disabled it is drawn at
// half opacity and takes no taps.
class AddMemberButton : public Qv2Hover {
    Q_OBJECT
public:
    AddMemberButton(std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
};

// The list's parts take the theme as a flag: the list's transparent
// background would make them read a dark theme off its palette.

// A row's icon button; its text is the tooltip. Disabled at 40 %.
class RowIconButton : public Qv2Hover {
    Q_OBJECT
public:
    RowIconButton(QString icon, bool destructive, bool dark, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    bool destructive_;
    bool dark_;
};

class MemberAvatar : public QWidget {
    Q_OBJECT
public:
    MemberAvatar(bool manager, bool dark, QWidget* parent = nullptr);
    bool isManagerTile() const { return manager_; }
    QSize sizeHint() const override { return {42, 42}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool manager_;
    bool dark_;
};

// A small pill with an icon and a label.
class MemberBadge : public QWidget {
    Q_OBJECT
public:
    MemberBadge(QString label, QString icon, bool green, bool dark, QWidget* parent = nullptr);
    QString label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    QString icon_;
    bool green_;
    bool dark_;
};

class MemberRow : public QWidget {
    Q_OBJECT
public:
    MemberRow(const ClinicMember& member, const QList<ClinicRoleOption>& roleOptions, bool busy, bool enabled,
              bool dark, const MemberActions& actions, QWidget* parent = nullptr);

    const ClinicMember& member() const { return member_; }
    MemberAvatar* avatar() const { return avatar_; }
    QList<MemberBadge*> badges() const { return findChildren<MemberBadge*>(); }
    // The role name, or empty when the row shows none.
    QString roleText() const;
    QString phoneText() const;
    bool showsDot() const;
    RowIconButton* changeRoleButton() const { return change_; }
    RowIconButton* removeButton() const { return remove_; }
    Qv2Spinner* spinner() const { return spinner_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ClinicMember member_;
    bool dark_;
    MemberAvatar* avatar_;
    QLabel* role_ = nullptr;
    QWidget* dot_ = nullptr;
    QLabel* phone_;
    RowIconButton* change_ = nullptr;
    RowIconButton* remove_ = nullptr;
    Qv2Spinner* spinner_ = nullptr;
};

// A tile with an icon, a title, a message and an optional button, centred.
class CenteredNotice : public QWidget {
    Q_OBJECT
public:
    CenteredNotice(bool dark, QString icon, QString title, QString message, QWidget* action,
                   QWidget* parent = nullptr);
    QString title() const;
    QString message() const;

private:
    QLabel* title_;
    QLabel* message_;
};

// "Managers only".
CenteredNotice* forbiddenNotice(bool dark, const QLocale& locale, QWidget* parent);

class RosterPane : public QWidget {
    Q_OBJECT
public:
    RosterPane(MemberActions actions, QWidget* parent = nullptr);
    void setState(const ClinicMembersLoaded& state);

    QString countText() const;
    AddMemberButton* addButton() const { return add_; }
    // The empty roster's own "Add member", when shown.
    AddMemberButton* emptyAddButton() const { return emptyAdd_; }
    CenteredNotice* emptyNotice() const { return empty_; }
    QList<MemberRow*> rows() const { return rows_; }

private:
    MemberActions actions_;
    QLabel* count_;
    AddMemberButton* add_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    CenteredNotice* empty_ = nullptr;
    AddMemberButton* emptyAdd_ = nullptr;
    QList<MemberRow*> rows_;
};

} // namespace clinic_members
} // namespace orv

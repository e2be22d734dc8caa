#pragma once
#include "features/clinic_members/domain/entities/clinic_member.h"

#include "core/phone/phone_country.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QLocale;
class QValidator;

namespace orv {

class ClinicMembersBloc;
class CountryDialChip;
class LimitedPhoneInputFilter;
class NumberPanel;
class Qv2Spinner;

namespace clinic_members {

// The role's name as the pickers show it, or none when the id is not offered.
std::optional<QString> roleOptionName(const QLocale& locale, const QList<ClinicRoleOption>& options,
                                      std::optional<qint64> roleId);

// The add dialog's field messages, keyed "name", "phone" and "role".
QHash<QString, QString> computeAddMemberErrors(const QLocale& locale, const QString& name, const QString& phone,
                                               const PhoneCountry& country, std::optional<qint64> roleId);

// A dialog button: outlined (cancel) or filled in the accent or, when
// destructive, in red. Disabled it takes no taps; a disabled filled button
// is drawn at half opacity; busy, a white spinner stands for its label.
class DialogButton : public Qv2Hover {
    Q_OBJECT
public:
    DialogButton(bool filled, bool destructive, std::function<void()> onTap, QWidget* parent = nullptr);
    void setLabel(QString label);
    QString label() const { return label_; }
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    bool filled_;
    bool destructive_;
    QString label_;
    bool busy_ = false;
    Qv2Spinner* spinner_;
};

// Cancel and confirm side by side, of equal width.
class DialogActions : public QWidget {
    Q_OBJECT
public:
    DialogActions(QString cancelLabel, QString confirmLabel, std::function<void()> onCancel,
                  std::function<void()> onConfirm, bool destructive, QWidget* parent = nullptr);
    void setLabels(const QString& cancelLabel, const QString& confirmLabel);
    // Both buttons off, a spinner in the confirm button.
    void setBusy(bool busy);
    DialogButton* cancelButton() const { return cancel_; }
    DialogButton* confirmButton() const { return confirm_; }

private:
    DialogButton* cancel_;
    DialogButton* confirm_;
};

// A capitalised label, a filled field (an optional prefix before it, then
// left to right in every language) and the error under it.
class DialogTextField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool autofocus = false;
        QValidator* filter = nullptr;
        QWidget* prefix = nullptr;
        Qt::InputMethodHints keyboard = Qt::ImhNone;
    };
    DialogTextField(Options options, std::function<void()> onChanged, QWidget* parent = nullptr);

    void setTexts(const QString& label, const QString& hint);
    void setError(std::optional<QString> error);
    QLineEdit* edit() const { return edit_; }
    QLabel* errorLabel() const { return error_; }
    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    QLabel* label_;
    QWidget* box_;
    QLineEdit* edit_;
    QLabel* error_;
    QString labelText_;
    std::optional<QString> errorText_;
};

// "Role": the chosen role's name, or the placeholder, with a drop-down mark.
class RoleField : public QWidget {
    Q_OBJECT
public:
    RoleField(std::function<void()> onTap, QWidget* parent = nullptr);
    void setRoleName(std::optional<QString> name);
    void setError(std::optional<QString> error);
    QString shownText() const;
    bool showsPlaceholder() const { return !name_ || name_->isEmpty(); }
    Qv2Hover* box() const { return box_; }
    QLabel* errorLabel() const { return error_; }

protected:
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    QLabel* label_;
    Qv2Hover* box_;
    QLabel* error_;
    std::optional<QString> name_;
    std::optional<QString> errorText_;
};

// An information icon and text on an amber panel.
class AddNote : public QWidget {
    Q_OBJECT
public:
    explicit AddNote(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    QLabel* text_;
};

// The common frame of the page's dialogs: a rounded sheet surface of at
// most maxWidth.
class MembersDialogFrame : public QWidget {
    Q_OBJECT
public:
    MembersDialogFrame(int maxWidth, QWidget* parent);
    QSize sizeHint() const override;

private:
    int maxWidth_;
};

class AddMemberDialog : public MembersDialogFrame {
    Q_OBJECT
public:
    AddMemberDialog(ClinicMembersBloc& bloc, QList<ClinicRoleOption> roleOptions, QWidget* parent = nullptr);

    DialogTextField* nameField() const { return name_; }
    DialogTextField* phoneField() const { return phone_; }
    RoleField* roleField() const { return role_; }
    CountryDialChip* countryChip() const { return chip_; }
    DialogActions* actions() const { return actions_; }
    const QHash<QString, QString>& errors() const { return errors_; }
    const PhoneCountry& country() const { return country_; }
    bool isBusy() const { return busy_; }
    // The last step: the number and role shown once more before access is given.
    bool isConfirming() const { return confirming_; }
    QLabel* reviewLabel() const { return review_; }
    NumberPanel* reviewNumber() const { return reviewNumber_; }

    // The primary button: checks and shows the last step, then adds.
    void submit();
    // Back from the last step to the fields.
    void back();
    void pickCountry();
    void pickRole();
    void selectCountry(const std::optional<PhoneCountry>& country);
    void selectRole(std::optional<qint64> roleId);

protected:
    void changeEvent(QEvent* e) override;
    // Escape stays here: only Cancel closes the dialog.
    void keyPressEvent(QKeyEvent* e) override;

private:
    void onBlocState();
    void changed();
    void refresh();
    void close();
    void setConfirming(bool confirming);

    QPointer<ClinicMembersBloc> bloc_;
    QList<ClinicRoleOption> options_;
    PhoneCountry country_;
    std::optional<qint64> roleId_;
    bool submitted_ = false;
    bool busy_ = false;
    bool confirming_ = false;
    // The number as it will be sent, taken when the last step opened.
    QString pendingPhone_;
    QHash<QString, QString> errors_;
    QLabel* title_;
    DialogTextField* name_;
    CountryDialChip* chip_;
    LimitedPhoneInputFilter* phoneFilter_;
    DialogTextField* phone_;
    RoleField* role_;
    AddNote* note_;
    QWidget* fields_;
    QWidget* reviewBox_;
    QLabel* review_;
    NumberPanel* reviewNumber_ = nullptr;
    DialogActions* actions_;
};

class ChangeRoleDialog : public MembersDialogFrame {
    Q_OBJECT
public:
    ChangeRoleDialog(ClinicMembersBloc& bloc, ClinicMember member, QList<ClinicRoleOption> roleOptions,
                     QWidget* parent = nullptr);

    RoleField* roleField() const { return role_; }
    DialogActions* actions() const { return actions_; }
    QLabel* lineLabel() const { return line_; }
    std::optional<qint64> roleId() const { return roleId_; }

    void pickRole();
    void selectRole(std::optional<qint64> roleId);
    void save();

protected:
    void changeEvent(QEvent* e) override;

private:
    void refresh();
    void close();

    QPointer<ClinicMembersBloc> bloc_;
    ClinicMember member_;
    QList<ClinicRoleOption> options_;
    std::optional<qint64> roleId_;
    QLabel* title_;
    QLabel* line_;
    RoleField* role_;
    DialogActions* actions_;
};

// One role in the picker; the selected one is filled green with an accent
// border and a check mark.
class RolePickerRow : public Qv2Hover {
    Q_OBJECT
public:
    RolePickerRow(ClinicRoleOption option, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    const ClinicRoleOption& option() const { return option_; }
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ClinicRoleOption option_;
    bool selected_;
};

// The role picker: a bottom sheet over the window. A row closes it with its
// role's id; a tap outside or Escape closes it with none.
class RolePickerSheet : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<qint64>)>;
    static RolePickerSheet* open(QWidget* context, const QList<ClinicRoleOption>& options,
                                 std::optional<qint64> selected, Done done);
    static RolePickerSheet* current(const QWidget* context);

    QList<RolePickerRow*> rows() const { return rows_; }
    void choose(std::optional<qint64> roleId);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    RolePickerSheet(QWidget* host, const QList<ClinicRoleOption>& options, std::optional<qint64> selected,
                    Done done);

    QWidget* sheet_;
    QList<RolePickerRow*> rows_;
    Done done_;
    bool finished_ = false;
};

} // namespace clinic_members
} // namespace orv

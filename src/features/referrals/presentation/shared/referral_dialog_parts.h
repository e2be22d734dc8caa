#pragma once
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace orv {

// A label in small muted capitals over a filled input with its message under
// it; the border is red while a message is set, mint while focused. With a
// prefix the row is laid out left to right in both languages.
class ReferralDialogField : public QWidget {
    Q_OBJECT
public:
    explicit ReferralDialogField(QWidget* prefix = nullptr, QWidget* parent = nullptr);
    QLineEdit* input() const { return input_; }
    QString text() const;
    void setLabel(QString label);
    void setHint(const QString& hint);
    void setError(std::optional<QString> error);
    std::optional<QString> error() const { return error_; }
    QLabel* errorLabel() const { return errorLabel_; }

Q_SIGNALS:
    void changed();

protected:
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    QString labelText_;
    QLabel* label_;
    QLineEdit* input_;
    QLabel* errorLabel_;
    std::optional<QString> error_;
};

// The card every referral dialog is drawn on, in the theme's card colour;
// the sheet form draws its own surface.
class ReferralDialogCard : public QWidget {
    Q_OBJECT
public:
    explicit ReferralDialogCard(int maxWidth, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
    // Texts and colours again, after a language or theme change.
    virtual void refresh() = 0;
    // Closes the modal holding the card with the result, or none.
    void closeWith(std::any result);
};

// A mint tile with an icon, as the dialogs' headers show it.
class ReferralIconTile : public QWidget {
    Q_OBJECT
public:
    ReferralIconTile(QString icon, int side, int iconSide, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    int iconSide_;
    double radius_;
};

} // namespace orv

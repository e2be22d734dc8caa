#pragma once
#include <QLabel>
#include <QString>
#include <QWidget>

#include <any>
#include <optional>

class QLineEdit;

namespace orv {

// The sizes a referral dialog's field is drawn in: the lab's dialogs and the
// doctor's dialogs keep their own.
struct ReferralFieldLook {
    int labelGap = 7;
    double labelSize = 10.5;
    double labelLetterSpacing = 0.5;
    double inputSize = 13.5;
    double errorSize = 11.5;
    QString padding = QStringLiteral("8px 12px");
    // The palette's danger red rather than the red pill's text.
    bool dangerRed = true;
    // Selected text on a light mint; a disabled input keeps the plain border.
    bool tintSelection = true;
    bool plainDisabledBorder = false;
};

// A label in small muted capitals over a filled input with its message under
// it; the border is red while a message is set, mint while focused. With a
// prefix the row is laid out left to right in both languages.
class ReferralFormField : public QWidget {
    Q_OBJECT
public:
    explicit ReferralFormField(QWidget* prefix = nullptr, QWidget* parent = nullptr, ReferralFieldLook look = {});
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
    ReferralFieldLook look_;
    QString labelText_;
    QLabel* label_;
    QLineEdit* input_;
    QLabel* errorLabel_;
    std::optional<QString> error_;
};

// The card a referral dialog is drawn on, in the theme's card colour; the
// sheet form draws its own surface.
class ReferralDialogSurface : public QWidget {
    Q_OBJECT
public:
    explicit ReferralDialogSurface(int maxWidth, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* e) override;
    // Texts and colours again, after a language or theme change.
    virtual void refresh() = 0;
    // Closes the modal holding the card with the result, or none.
    void closeWith(std::any result);
};

} // namespace orv

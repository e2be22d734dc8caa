#pragma once
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class Qv2HoverBox;
class ResponsiveModal;

// The titled card of the queue's, reservations' and patients' dialogs, laid
// out in the window's filling modal: over the whole host and, centred in
// it, the card with its title, close button and body. The modal paints the
// card and takes a press beside it or Escape; those and the close button
// run onClose once the leave guard lets go, never while the modal is busy.
// Taps on the card stay on the card.
class ModalShell : public QWidget {
    Q_OBJECT
public:
    ModalShell(QString title, QWidget* child, bool dark, std::function<void()> onClose, int maxWidth,
               std::optional<int> maxHeight, bool scrollable, QWidget* parent = nullptr);

    // The card's height limit in a window this high when none is given.
    static int defaultMaxHeight(int windowHeight) { return std::max(200, windowHeight - 96); }
    static constexpr int kSideMargin = 24;

    QWidget* card() const { return card_; }
    Qv2HoverBox* closeButton() const { return close_; }
    QScrollArea* scrollArea() const { return scroll_; }
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }
    void setTitle(const QString& title);
    // Adds to the body (for a dialog that builds its body after the shell).
    void addToBody(QWidget* child);

protected:
    // The card's height limit now; a dialog whose limit follows the window
    // (a share of its height) gives it here.
    virtual int maxCardHeight() const { return maxHeight_.value_or(defaultMaxHeight(height())); }
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void placeCard();
    void close();
    void requestClose();
    // The modal the shell is in, made to close through the shell.
    ResponsiveModal* attachedModal();

    QPointer<ResponsiveModal> attached_;
    bool dark_;
    std::function<void()> onClose_;
    int maxWidth_;
    std::optional<int> maxHeight_;
    QWidget* card_;
    QLabel* title_;
    Qv2HoverBox* close_;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
};

// A labelled control, with an optional error line under it.
class ModalFormField : public QWidget {
    Q_OBJECT
public:
    ModalFormField(QString label, QWidget* child, bool dark, std::optional<QString> error = std::nullopt,
                   QWidget* parent = nullptr);
    void setError(std::optional<QString> error);
    void setLabel(const QString& label);
    // The error line, or null while there is none.
    QLabel* errorLabel() const;

private:
    QLabel* label_;
    QLabel* error_;
    QWidget* gap_;
};

// How a dialog's failure box is drawn; the defaults are the kit's dialogs'.
struct InlineErrorLook {
    TextSpec text{.size = 13, .weight = weight::semibold};
    Qt::Alignment alignment = {};
    double radius = 10;
    QMargins insets{12, 10, 12, 10};
    // The alert icon in the leading margin (the booking dialogs).
    bool alertIcon = false;
};

// A failure message inside a dialog, in a light red box, wrapped over as
// many lines as needed: the one failure box of every dialog.
class ModalInlineError : public QWidget {
    Q_OBJECT
public:
    ModalInlineError(QString message, bool dark, QWidget* parent = nullptr, InlineErrorLook look = {});
    QLabel* label() const { return label_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    InlineErrorLook look_;
    QLabel* label_;
};

// The line naming the patient at the top of a dialog.
class ModalPatientLine : public QWidget {
    Q_OBJECT
public:
    ModalPatientLine(bool dark, QString name, std::optional<Qv2Pill> pill = std::nullopt,
                     QWidget* parent = nullptr);
    QString shownName() const;
    Qv2Pill pill() const { return pill_; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    bool dark_;
    QString name_;
    Qv2Pill pill_;
    QLabel* label_;
};

// Male or female; a value is chosen only when it is exactly "male" or
// "female", and a tap hands the segment's value on (the picker never clears).
class ModalGenderPicker : public QWidget {
    Q_OBJECT
public:
    ModalGenderPicker(QString value, bool dark, std::function<void(const QString&)> onChanged,
                      QWidget* parent = nullptr);
    void setValue(QString value);
    const QString& value() const { return value_; }
    // "male" or "female" when one is chosen.
    std::optional<QString> chosen() const;
    Qv2HoverBox* segment(const QString& value) const;

protected:
    void changeEvent(QEvent* e) override;

private:
    bool dark_;
    QString value_;
    std::function<void(const QString&)> onChanged_;
    Qv2HoverBox* male_;
    Qv2HoverBox* female_;
};

// The look of the kit's text fields: filled, rounded, the error border red.
void modalInputDecoration(QLineEdit* field, bool dark, const QString& hint = {}, bool hasError = false);

} // namespace orv

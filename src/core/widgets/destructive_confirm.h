#pragma once
#include <QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;

#include <functional>

namespace orv {

class AppLocalizations;

// The question before a destructive action: a red alert square, the title,
// the text, and two equal buttons, the outlined "keep" and the red "confirm".
class DestructiveConfirm final : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString body;
        QString keep;
        QString confirm;
    };

    // The texts in a language: asked again after a language switch.
    using TextsOf = std::function<Texts(const AppLocalizations&)>;

    DestructiveConfirm(TextsOf texts, QWidget* parent = nullptr);
    QWidget* keepButton() const { return keep_; }
    QWidget* confirmButton() const { return confirm_; }

private:
    void applyTexts();

    TextsOf textsOf_;
    Texts texts_;
    QLabel* title_;
    QLabel* body_;
    QWidget* keep_;
    QWidget* confirm_;
};

// Shows the question in a modal at most 400 wide: true only for confirm;
// keep and a dismissal answer false.
QCoro::Task<bool> askDestructiveConfirm(QWidget* context, DestructiveConfirm::TextsOf texts);

// Opens the question card make builds in a modal at most maxWidth wide (or
// the window less 48): true only when the card finishes the modal with true.
QCoro::Task<bool> askCardQuestion(QWidget* context, std::function<QWidget*(QWidget* host)> make, int maxWidth = 400);

} // namespace orv

#pragma once
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace orv {

// The one-line text box of the clinical editors: ghost fill, the unit as a
// muted suffix, a 1 px border at rest (1.4 and red with an error) and a
// 1.4 border in green (red with an error) while focused. With a filter,
// characters it does not allow are dropped as they are typed or pasted.
class ClinicalInputBox : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString text;
        QString hint;
        QString unit;
        std::optional<QRegularExpression> allowed; // one allowed character
        Qt::InputMethodHints keyboard = Qt::ImhNone;
        std::function<void(const QString&)> onChanged;
        std::function<void()> onSubmit;
    };
    explicit ClinicalInputBox(Options options, QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QString text() const { return edit_->text(); }
    // Replaces the text with the caret at its end, as typing would.
    void setTextAsTyped(const QString& text);
    void setHasError(bool hasError);
    void setUnit(const QString& unit);
    void setHint(const QString& hint);
    bool hasError() const { return hasError_; }
    QColor borderColor() const;
    double borderWidth() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onEdited(const QString& raw);
    void restyle();

    Options options_;
    QLineEdit* edit_;
    QLabel* unit_;
    bool hasError_ = false;
};

} // namespace orv

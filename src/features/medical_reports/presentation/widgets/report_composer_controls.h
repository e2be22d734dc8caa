#pragma once
#include "features/medical_reports/domain/entities/medical_report.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPlainTextEdit;

namespace orv {

class AnimatedValue;
class Qv2Spinner;

// An icon: alone in the muted colour, or on a tile in the green chip's colours.
class ReportIcon final : public QWidget {
    Q_OBJECT
public:
    ReportIcon(int side, bool tile, QWidget* parent = nullptr);
    void setIcon(QString icon);
    QString icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    bool tile_;
};

// A full-width box in the red pill's colours: a warning triangle and the message.
class ReportErrorBanner final : public QWidget {
    Q_OBJECT
public:
    explicit ReportErrorBanner(QWidget* parent = nullptr);
    // None hides the banner.
    void setMessage(const std::optional<QString>& message);
    QString message() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    QLabel* text_;
};

// A switch whose active thumb is the brand green.
class ReportSwitch final : public Qv2Hover {
    Q_OBJECT
public:
    explicit ReportSwitch(std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return on_; }
    // As a tap: turns it over and reports the change.
    void flip();
    QSize sizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool on_ = false;
    std::function<void(bool)> onChanged_;
    AnimatedValue* thumb_;
};

// The label filling the row and the switch at its end.
class ReportToggleRow final : public QWidget {
    Q_OBJECT
public:
    explicit ReportToggleRow(std::function<void(bool)> onChanged, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    void setOn(bool on) { switch_->setOn(on); }
    bool isOn() const { return switch_->isOn(); }
    ReportSwitch* toggle() const { return switch_; }
    QLabel* label() const { return label_; }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QLabel* label_;
    ReportSwitch* switch_;
};

// Equal-width segments in a bordered box; the selected one is raised with a
// brand-green border and bold green text. A tap reports its value, also
// when it is already selected.
class ReportSegmented final : public QWidget {
    Q_OBJECT
public:
    ReportSegmented(std::function<void(int)> onSelected, QWidget* parent = nullptr);
    void setSegments(QList<std::pair<int, QString>> segments, int selected);
    int selected() const { return selected_; }
    QStringList labels() const;
    // The rectangle of the segment of that value, in this widget.
    QRect segmentRect(int value) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QRectF slot(double index) const;
    int indexOf(int value) const;

    std::function<void(int)> onSelected_;
    QList<std::pair<int, QString>> segments_;
    int selected_ = 0;
    AnimatedValue* raised_;
};

// The composer's buttons: 46 high and full width. Without an action they do
// not react, show the basic cursor and are drawn at 55 %.
class ReportButton : public Qv2Hover {
    Q_OBJECT
public:
    void setLabel(QString label, QString icon = {});
    void setAction(std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(action_); }
    QString label() const { return label_; }
    QSize sizeHint() const override;

protected:
    explicit ReportButton(QWidget* parent);
    void changeEvent(QEvent* e) override;
    void applyLook();
    virtual double restingOpacity() const { return hasAction() ? 1.0 : 0.55; }
    virtual bool tappable() const { return hasAction(); }

    QString label_;
    QString icon_;
    std::function<void()> action_;
};

// Brand-green fill (darker while hovered), icon and label in white. Busy: a
// white spinner and the busy label at full opacity, no action.
class ReportPrimaryButton final : public ReportButton {
    Q_OBJECT
public:
    explicit ReportPrimaryButton(QWidget* parent = nullptr);
    void setBusy(bool busy, QString busyLabel = {});
    bool isBusy() const { return busy_; }
    QString shownLabel() const { return busy_ && !busyLabel_.isEmpty() ? busyLabel_ : label_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    double restingOpacity() const override { return busy_ || hasAction() ? 1.0 : 0.55; }
    bool tappable() const override { return hasAction() && !busy_; }

private:
    void placeSpinner();
    bool busy_ = false;
    QString busyLabel_;
    Qv2Spinner* spinner_;
};

// The surface colour with a thin border, an optional icon and a bold label;
// `accent` draws the label in brand green (the Regenerate control, 44 high).
class ReportOutlinedButton final : public ReportButton {
    Q_OBJECT
public:
    explicit ReportOutlinedButton(QWidget* parent = nullptr, bool accent = false);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool accent_;
};

// A multi-line field under the locale of the report's language: its text runs
// in that language's direction whatever the interface's; the hint is the
// interface's. Enter starts a new line; no length limit; red border in error.
class ReportTextField final : public QWidget {
    Q_OBJECT
public:
    ReportTextField(int minLines, int maxLines, QWidget* parent = nullptr);
    QString text() const;
    void setText(const QString& text);
    void setHint(const QString& hint);
    // None: the interface's language and direction (the prompt).
    void setReportLanguage(std::optional<ReportLanguage> language);
    void setError(bool error);
    bool hasError() const { return error_; }
    void setReadOnly(bool readOnly);
    QPlainTextEdit* input() const { return edit_; }
    // Puts the text in and the caret, collapsed, at its end.
    void replaceText(const QString& text);

Q_SIGNALS:
    void textChanged();

protected:
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    QPlainTextEdit* edit_;
    int minLines_;
    int maxLines_;
    std::optional<ReportLanguage> language_;
    bool error_ = false;
};

} // namespace orv
